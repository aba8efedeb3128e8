#include "app/serial_run.h"

#include "platform/text_io.h"
#include "state/program_state.h"

int16_t storeSeqStep(const std::string& name) {
    textio::appendLine(g.CurrentDir + "datv/store_seq.txt", name);
    // The list holds the steps of one treatment; a longer one is still written to the file.
    if (g.nSeqSteps < g.SeqSteps.ubound()) {
        ++g.nSeqSteps;
        g.SeqSteps(g.nSeqSteps) = name;
    }
    return 0;
}

int16_t runSequence() { return 0; }
int16_t nextprev() { return 0; }
int16_t rerunProcess() { return 0; }
