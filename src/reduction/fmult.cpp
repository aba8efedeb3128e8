#include "reduction/fmult.h"

#include <algorithm>
#include <cfloat>
#include <string>

#include "app/history.h"
#include "app/logs.h"
#include "app/serial_run.h"
#include "fit_setup/fit_form.h"
#include "graphics/graph_renderer.h"
#include "input_classic/fenterdata.h"
#include "masking/curves.h"
#include "platform/numtext.h"
#include "reduction/correction.h"
#include "reduction/display_chain.h"
#include "reduction/read_files.h"
#include "reduction/uncorrected_data.h"
#include "state/program_state.h"
#include "workspace/form3.h"

namespace {

void log(const std::string& text) {
    g.istat = writeLog(text);
}

constexpr int32_t kCyan = forms::RGB(0, 255, 255);

// The fit mode and the fit window's list that shows it.
void fitMode(int16_t iparm) {
    g.iparm = iparm;
    forms::form<FFit>().CMultipleFiles.Text(iparm == 1 ? "repeated_function" : "single_function");
}

} // namespace

FMult::FMult() : forms::Form("FMult") {
    Caption("Form2");
    Width(7110);
    Height(6810);
    CMult.onClick = [this](int index) { CMult_Click(index); };
}

void FMult::Form_Load() {
    LMult.Caption("You have entered several data files \nWhat do you want to do :");
    LMult.Move(1000, 200, 5000, 600);
    const char* const captions[] = {" ",
                                    " Serial run",
                                    "Calculation\n\rover several data files",
                                    "Add the files\n\rthen make calculations",
                                    "Embed the files\n\rthen make calculations",
                                    "Embed the files, forced ratios\n\rthen make calculations"};
    for (int i = 0; i <= 5; ++i) {
        CMult[i].Move(1000, 1000 + 700 * i, 4000, 600);
        CMult[i].Caption(captions[i]);
    }
    CMult[0].Visible(false);
}

void FMult::CMult_Click(int index) {
    Hide();
    g.imult = static_cast<int16_t>(index);
    g.imultq = g.imult;
    g.istat = Cmult_f();
}

int16_t FMult::Cmult_f() {
    log("Cmult_f  imult=" + std::to_string(g.imult));
    return takeMultChoice(g.imult);
}

int16_t takeMultChoice(int16_t imult) {
    g.imult = g.imultq = imult;
    // The record is appended and the file closed at once, so nothing stays open between steps. It holds
    // the ratios of the first three data files, as it always has, and that of each further file loaded.
    history::MultipleDataFilesRecord record{g.imult, {}};
    for (int i = 1; i <= std::clamp<int32_t>(g.ndlu, 3, 20); ++i) record.ratios.push_back(g.angsolr(i));
    if (!history::appendRecord(history::multipleDataFilesRecord(record), g.iOldProcess < 3))
        log("Cmult_f: the history file did not take the Multiple_data_files record");

    // Every mode below 2 is the serial run.
    applyMultChoice(imult < 2 ? 1 : imult);
    g.imult = g.imultq = imult;
    g.lstat = EnterDatadisplay_f();
    // Curves already regrouped from the maps just corrected again are regrouped and drawn again, as the
    // filter applied again would: they are what a stored group or a fit takes next (the display draws the
    // curves read from files itself). Maps the display could not correct are not regrouped.
    if (g.idimf == 2 && g.icod >= 3 && g.imask > 0 && !dataUncorrected()) {
        g.istat = pgrg();
        g.lstat = DRAWGRAPH();
    }
    return 0;
}

std::optional<std::string> forcedRatioLeavesNoData(int32_t file, float ratio) {
    if (correctionKeepsAnIntensity(file, ratio).value_or(true)) return std::nullopt;
    // A file left no intensity under the ratio it has loses none to this one.
    if (file <= g.angsolr.ubound() && !correctionKeepsAnIntensity(file, g.angsolr(file)).value_or(true))
        return std::nullopt;
    return std::string("leaves the file no intensity: multiplied by it, every intensity of the file goes ") +
           (ratio > 1 ? "beyond " + exactSingle(FLT_MAX) : std::string("to 0"));
}

int16_t applyMultChoice(int16_t imult) {
    g.imult = imult;
    switch (imult) {
    case 1: {
        // One file at a time: the serial run takes them in turn, and the files read together leave the
        // first one alone for the treatment by hand.
        prepareSerialRun();
        if (g.ndlu > 1) keepFirstDataFile();
        g.ndlu = 1;
        fitMode(-1);
        Form3& w = forms::form<Form3>();
        w.Cseq.Visible(true);
        w.Cseq.BackColor(kCyan);
        break;
    }
    case 2:
    case 3:
        fitMode(1);
        g.istat = CreadFiles_mult(); // combines the errors for "Add the files" only
        break;
    case 4:
    case 5:
        fitMode(-1);
        break;
    default:
        break;
    }
    return 0;
}

int16_t readButtonsMultChoice() {
    return g.NbSamples + 1 > 16 ? 1 : 2;
}

int16_t validateInModeInForce() {
    const int16_t mode = g.imult;
    const int16_t status = forms::form<FEnterData>().EnterDataOK_f(false);
    if (status != 0) return status;
    if (g.ndlu > 1) g.istat = takeMultChoice(mode);
    return 0;
}
