// The form's three reading buttons.
#include "app/logs.h"
#include "app/replay.h"
#include "app/serial_run.h"
#include "app/treatment_part.h"
#include "graphics/graph_renderer.h"
#include "input_classic/fenterdata.h"
#include "masking/curves.h"
#include "masking/ffilter.h"
#include "platform/forms/message_box.h"
#include "reduction/display_chain.h"
#include "reduction/fmult.h"
#include "reduction/read_files.h"
#include "state/program_state.h"

namespace {
void log(const std::string& text) {
    g.istat = writeLog(text);
}
const char* const kNewLine = "\n\r";

// The files chosen in the form are the ones read; files of another source than the data in force are read
// as their part, which begins at their OK, reads them.
void readChosenFiles() {
    const InputReading reading;
    CReadFiles_f();
}

// Reads the files, validates the input, lists the data folder and displays the data. With resume, a fast
// start waiting for this input goes on. False when the input was refused: a file the reader refused
// (wrong kind, missing) or an input the validation refused stops the chain there, with its message
// alone, so that nothing is validated, recorded, displayed or filtered for it.
bool readValidateAndList(FEnterData& form, const std::string& button, bool resume = false) {
    log(button + " starts");
    readChosenFiles();
    if (g.lsuccess == 10 || g.lsuccess == 11) return false;
    // The choice for several data files is the buttons' own, taken below: nothing is asked.
    g.lstat = form.EnterDataOK_f(false);
    g.istat = filesinDir(dataFilePath(1));
    if (g.lstat == 1) form.EnterDataOK.Cancel(true);
    // The boxes can be mended and the input given again.
    if (g.lstat != 0) return false;
    if (resume) resumeFastStart();
    g.imult = readButtonsMultChoice();
    g.istat = forms::form<FMult>().Cmult_f();
    return true;
}
} // namespace

void FEnterData::CReadFiles_Click() {
    log("Enterdata starts");
    readChosenFiles();
    for (forms::CommandButton* b :
         {&CReadFiles, &CreadFilesOK, &CreadFilesOKDraw, &DataFileName, &CDeleteFile})
        b->Visible(true);
    if (g.iHelpBeg == 1 && g.iOldProcess == 0) {
        Show();
        const std::string nl = kNewLine;
        forms::MsgBox(
            "Read the files " + nl + " - make sure all the context informations are right:" + nl +
            " - transmissions, wavelengths, distances, centre position and beam-catcher size" + nl +
            " - once you are happy with that, click on the 'OK' button" + nl +
            " - this will display the corrected data as a map" + nl +
            " - if you have input several data files the software will ask you what you want. You "
            "may :" +
            nl + "     - display up to 16 files side by side" + nl +
            "     - and then make a simultaneous data treatment for up to 3 files" + nl +
            "     - or 'embed' 2 or 3 files obtained at various distances and treat them together " + nl +
            "     - take care of any number of files one after the other (= sequence) ");
    }
}

void FEnterData::CreadFilesOK_Click() {
    if (!readValidateAndList(*this, "CreadFilesOK_Click", true))
        log("CreadFilesOK_Click: the input was refused");
    log("CreadFilesOK_Click ends");
}

// The filter is applied to the new data at once; the curves follow when a fit is set up.
int16_t FEnterData::CreadFilesOKDraw_f() {
    if (!readValidateAndList(*this, "CreadFilesOKdraw_Click")) {
        log("CreadFilesOKdraw_Click ends: the input was refused");
        return 0;
    }
    FFilter& filterWindow = forms::form<FFilter>();
    // Curves read are shown first over the display's own filter type; the filter applied to them now is
    // the one the window shows, as on the first reading.
    if (g.idimf == 1) g.imask = 0;
    g.istat = filterWindow.FCOK_f();
    filterWindow.Hide();
    if (g.icod > 3) {
        if (g.idebug > 0) log("In CreadFilesOKDraw_Click  call pgrg");
        g.istat = pgrg();
        if (g.idebug > 0) log("In CreadFilesOKDraw_Click  call DrawGraph");
        g.lstat = DRAWGRAPH();
    }
    log("CreadFilesOKdraw_Click ends");
    return 0;
}
