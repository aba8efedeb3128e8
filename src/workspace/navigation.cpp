// Next, previous and another file of the data folder. Not while several data files wait for the
// several-files answer: the input the answer corrects stays the one it asks about.

#include "app/serial_run.h"
#include "reduction/fmult.h"
#include "state/program_state.h"
#include "workspace/form3.h"

void Form3::Cnext_Click() {
    if (stopForSeveralFilesChoice()) return;
    g.inextfile = 1;
    g.lstat = nextprev();
}

void Form3::Cprevious_Click() {
    if (stopForSeveralFilesChoice()) return;
    g.inextfile = -1;
    g.lstat = nextprev();
}

void Form3::CotherFile_Click() {
    if (stopForSeveralFilesChoice()) return;
    g.inextfile = 3;
    g.istat = nextprev();
}
