// The unit button and the start-value edit of the results table.

#include "workspace/form3.h"

void Form3::CResultsUnit_Click() {}
void Form3::TRvaluei_KeyPress(int, int&) {}
