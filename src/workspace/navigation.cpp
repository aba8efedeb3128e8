// Next, previous and another file of the data folder.

#include "app/serial_run.h"
#include "state/program_state.h"
#include "workspace/form3.h"

void Form3::Cnext_Click() {
    g.inextfile = 1;
    g.lstat = nextprev();
}

void Form3::Cprevious_Click() {
    g.inextfile = -1;
    g.lstat = nextprev();
}

void Form3::CotherFile_Click() {
    g.inextfile = 3;
    g.istat = nextprev();
}
