// The replay of a recorded fit block.

#include "app/history.h"
#include "fit_setup/fit_form.h"
#include "fit_setup/fit_records.h"
#include "platform/forms/forms.h"
#include "state/program_state.h"

int16_t replayFitRecord(history::ReplayReader& in, bool repeated, std::string* refusal) {
    // Loaded before the block is open, so that its Load does not read the block.
    FFit& f = forms::form<FFit>();
    const bool ownMode = g.iOldProcess <= 0 && g.iDemo <= 0 && g.iInputPar <= 0;
    if (ownMode) g.iOldProcess = 1;
    g.fitReader = &in;
    int16_t status = readFitContext();
    if (repeated && status == 0) g.sMultipleFiles = "repeated_function";
    if (status == 0) status = f.formLoad_f();
    g.fitReader = nullptr;
    // The set-up read back is collected and recorded again, as RUN FIT does before it runs; a block
    // without parameters is recorded as it was. A set-up the fit window refuses takes the block's model
    // away again, as a block that does not read does: the steps after it would play on a model never set up.
    if (status == 0 && g.MP > 0) {
        status = g.istat = playedSetUp(refusal);
        if (status != 0) f.clearRefusedBlock();
    } else if (status == 0) {
        writeFitRecords();
    }
    if (ownMode) g.iOldProcess = 0;
    return status;
}
