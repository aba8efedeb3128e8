// Next, previous and another file of the data folder. Not while the data in force wait for their
// correction (the data input's OK, the several-files answer): the input they wait for stays the one read.

#include "app/serial_run.h"
#include "reduction/uncorrected_data.h"
#include "state/program_state.h"
#include "workspace/form3.h"

void Form3::Cnext_Click() {
    if (stopForUncorrectedData()) return;
    g.inextfile = 1;
    g.lstat = nextprev();
}

void Form3::Cprevious_Click() {
    if (stopForUncorrectedData()) return;
    g.inextfile = -1;
    g.lstat = nextprev();
}

void Form3::CotherFile_Click() {
    if (stopForUncorrectedData()) return;
    g.inextfile = 3;
    g.istat = nextprev();
}
