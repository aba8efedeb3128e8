// The start panel's batch-input, fast-start, demonstration and help buttons.

#include "app/demo.h"
#include "app/form1.h"
#include "app/input_in_force.h"
#include "app/logs.h"
#include "input_batch/fenterdata3.h"
#include "input_batch/frun.h"
#include "input_classic/fenterdata.h"
#include "platform/forms/forms.h"
#include "platform/forms/message_box.h"
#include "platform/numtext.h"
#include "state/program_state.h"

namespace {
void log(const std::string& text) {
    g.istat = writeLog(text);
}
} // namespace

void Form1::FullSoft_Click() {
    writeJournal("DataInput click");
    g.MODEPROG = "0";
    log("inoirez=" + plainText(g.inoirez));
    // Once "classic" was chosen the batch input stays closed for the run.
    if (g.inoirez == 0) {
        // A new batch, also over a batch window still open: the window loads afresh with empty tables, as
        // one closed and opened again, and the run viewer of the batch before goes with it.
        forms::unload<Frun>();
        forms::unload<FEnterdata3>();
        FEnterdata3& batch = forms::form<FEnterdata3>();
        batchInputTakesOver();
        batch.Show();
    }
    log("end of fullsoft click");
}

void Form1::Cfastst_Click() {
    g.iOldProcess = 3;
    g.lstat = startafile();
}

void Form1::ExecDemo_Click() {
    forms::form<FEnterData>().Show();
    g.iDemo = 1;
    forms::form<Demo>().Show();
}

void Form1::CHelp1_Click() {
    FHelp1& help = forms::form<FHelp1>();
    if (!help.ImageHelp1.Picture(g.CurrentDir + kHelpPicture))
        log("Picture not found: " + g.CurrentDir + kHelpPicture);
    help.Show();
}
