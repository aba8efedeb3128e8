// Next, previous and another file of the data folder.

#include "workspace/form3.h"

void Form3::Cnext_Click() {}
void Form3::Cprevious_Click() {}
void Form3::CotherFile_Click() {}
