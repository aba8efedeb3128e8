// The replay of a history file, of the fast-start file and of the demonstrations.

#include "app/form1.h"

int16_t Form1::startafile() { return 0; }
void Form1::ExecOldProcess_Click() {}
