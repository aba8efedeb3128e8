// The start panel's batch-input, fast-start, demonstration and help buttons.

#include "app/form1.h"

void Form1::FullSoft_Click() {}
void Form1::Cfastst_Click() {}
void Form1::ExecDemo_Click() {}
void Form1::CHelp1_Click() {}
