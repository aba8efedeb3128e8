#include "reduction/uncorrected_data.h"

#include <string>

#include "app/logs.h"
#include "input_classic/fenterdata.h"
#include "platform/forms/message_box.h"
#include "reduction/fmult.h"
#include "state/program_state.h"

namespace {

const char* const kNewLine = "\n\r";

void log(const std::string& text) {
    g.istat = writeLog(text);
}

} // namespace

void filesReadNotCorrected() {
    g.uncorrected = Uncorrected::awaitingInputOK;
}

void severalFilesChoiceAwaited() {
    g.uncorrected = Uncorrected::awaitingMultChoice;
}

void correctionStarts() {
    if (g.uncorrected == Uncorrected::awaitingMultChoice) g.uncorrected = Uncorrected::awaitingInputOK;
}

void dataCorrected() {
    g.uncorrected = Uncorrected::no;
}

bool dataUncorrected() {
    return g.uncorrected != Uncorrected::no;
}

bool stopForUncorrectedData() {
    FEnterData* input = forms::isLoaded<FEnterData>() ? &forms::form<FEnterData>() : nullptr;
    switch (g.uncorrected) {
    case Uncorrected::no:
        return false;
    case Uncorrected::awaitingMultChoice: {
        log("Several data files wait for the several-files choice: nothing is regrouped");
        forms::MsgBox(
            std::string("You have entered several data files: choose first what to do with them, in the ") +
            "window that asks it." + kNewLine +
            "Until then the files are not corrected and nothing is regrouped from them.");
        FMult& ask = forms::form<FMult>();
        if (input != nullptr) ask.placeBeside(*input);
        ask.Show();
        return true;
    }
    case Uncorrected::awaitingInputOK:
        log("The files read wait for the data input's OK: nothing is regrouped");
        forms::MsgBox(
            std::string("The files read are not corrected yet: click \"OK\" in the data input (or ") +
            "\"Read files + OK\") to correct and show them." + kNewLine +
            "Until then the workspace shows the data corrected before, and nothing is regrouped, " +
            "fitted, drawn or recorded from the files read.");
        if (input != nullptr) input->Show();
        return true;
    }
    return false;
}
