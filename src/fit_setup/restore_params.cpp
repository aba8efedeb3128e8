// Putting earlier parameter values back into the rows: the start values of the last ten fits, or the
// present values.

#include "app/history.h"
#include "app/numeric_text.h"
#include "app/seq_steps.h"
#include "app/serial_run.h"
#include "fit_setup/fit_form.h"
#include "fit_setup/fit_records.h"
#include "platform/forms/forms.h"
#include "platform/forms/message_box.h"
#include "state/program_state.h"

namespace {

// Value v, v / 3 and 3 v into row r, each read back by the next RUN FIT as the same single float however
// small it is; false when the row has no boxes.
bool fillRow(FFit& f, int16_t r, double v) {
    if (!f.TParValue.exists(r) || !f.TParLL.exists(r) || !f.TParHL.exists(r)) return false;
    f.TParValue[r].Text(FD2exact(static_cast<float>(v), 10, 3));
    f.TParLL[r].Text(FD2exact(static_cast<float>(v / 3), 10, 3));
    f.TParHL[r].Text(FD2exact(static_cast<float>(v * 3), 10, 3));
    return true;
}

} // namespace

int16_t FFit::CRestPrevPar_f() {
    g.istat = 0;
    if (g.ilayer < 1 || g.ilayer > 10) g.ilayer = 1;
    // A layer fills the rows of the model it was taken from, not those of another one (with no rows
    // nothing is filled: the layer is only stepped).
    const std::string& sig = g.parsaveSig(g.ilayer);
    if (g.MP > 0 && !sig.empty() && sig != modelSignature()) {
        forms::MsgBox("These parameters belong to another model: they are not put back.");
        g.istat = 1;
        return 1;
    }
    for (int16_t i = 1; i <= g.MP; ++i) {
        if (!fillRow(*this, static_cast<int16_t>(i - 1), g.parsave(i, g.ilayer))) {
            forms::MsgBox("This action is not currently possible");
            g.istat = 1;
            return 1;
        }
    }
    ++g.ilayer;
    return 0;
}

void FFit::CRestPrevPar_Click() {
    g.istat = CRestPrevPar_f();
    if (g.istat > 0) return;
    if (!history::appendRecord(history::fitContextRecord(g.ilayer)))
        forms::MsgBox("The restore could not be written to the history file " + g.histoPath);
}

void FFit::CgoonPar_Click() {
    for (int16_t i = 1; i <= g.MP; ++i)
        if (!fillRow(*this, static_cast<int16_t>(i - 1), g.parr(i))) break;
}

int16_t replayFitContextRecord(const std::string&) {
    const int16_t status = forms::form<FFit>().CRestPrevPar_f();
    if (g.nseqrank > 0 && g.lastSeqStep != seqstep::FitContext) {
        g.lastSeqStep = seqstep::FitContext;
        g.istat = storeSeqStep(g.lastSeqStep);
    }
    return status;
}
