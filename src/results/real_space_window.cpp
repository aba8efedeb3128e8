// The real-space sketch on the workspace.

#include "workspace/form3.h"

int16_t Form3::fitresultsRS() { return 0; }
void Form3::CRS_Click() {}
void Form3::TscaleRS_KeyPress(int&) {}
int16_t Form3::RSmodeToggle() { return 0; }
