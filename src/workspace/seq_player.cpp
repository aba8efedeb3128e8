// The serial run's button and the step player of its timer.

#include "workspace/form3.h"

void Form3::Cseq_Click() {}
void Form3::TimerSeq_Timer() {}
