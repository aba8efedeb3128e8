// The file table's centre and ratio boxes, the quit buttons and Escape.

#include "workspace/form3.h"

void Form3::TWC1_12_KeyPress(int, int&) {}
void Form3::TWC1_13_KeyPress(int, int&) {}
void Form3::TWC1_14_KeyPress(int, int&) {}
void Form3::CmdQuit_Click() {}
void Form3::CmdQuit_end_Click() {}
void Form3::Form_KeyPress(int&) {}
