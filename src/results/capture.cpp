// Captures of the workspace window with a line of results.

#include "app/form1.h"
#include "workspace/form3.h"

int16_t Form3::Bimage_f() { return 0; }
int16_t Form3::Bimage2_f() { return 0; }
void Form3::Bimage_Click() {}
void Form1::TimerCapture_Timer() {}
