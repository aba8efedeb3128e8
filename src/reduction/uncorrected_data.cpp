/*
 * Keeps the one state, g.uncorrected, that tells whether the data maps may be worked on and, if
 * not, what holds them back. Reading, confirming and correcting report here through small setters,
 * which all pass through one helper so that the state and the input record change together.
 * Commands such as the store dialog call stopForUncorrectedData() before they touch any data and
 * give up when it returns true. That guard picks its message and the window to show again from the
 * state alone; only dataCorrected() reports the maps as usable.
 */
#include "reduction/uncorrected_data.h"

#include <string>
#include <vector>

#include "app/input_record.h"
#include "app/logs.h"
#include "input_classic/fenterdata.h"
#include "platform/forms/message_box.h"
#include "reduction/fmult.h"
#include "state/program_state.h"

namespace {

const char* const kNewLine = "\n\r";
const char* const kUntilThen = "Until then the workspace shows the data corrected before, and nothing is "
                               "regrouped, fitted, drawn or recorded from the files read.";

void log(const std::string& text) {
    g.istat = writeLog(text);
}

// The values of the input's context that are 0, as a list ("wavelength and sample-detector distance").
std::vector<std::string> zeroContextValues() {
    std::vector<std::string> names;
    if (g.EWav == 0) names.push_back("wavelength");
    if (g.EDist == 0) names.push_back("sample-detector distance");
    if (g.Ecell == 0) names.push_back("detector cell size");
    return names;
}

// Joins with commas and a final "and": three names give "wavelength, sample-detector distance and
// detector cell size", two only the "and". The first name is tested before the last, so a single
// name gets no joiner.
std::string listed(const std::vector<std::string>& names) {
    std::string text;
    for (size_t i = 0; i < names.size(); ++i)
        text += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
    return text;
}

// What the correction of the files read waits for, and what the user is to do.
std::string waitingText() {
    // The values are looked at when the message is built, not when the correction failed. With
    // none at 0 any more, control falls through to the general text at the end.
    if (g.uncorrected == Uncorrected::contextUnusable) {
        // Values typed since the OK have not been taken yet: the OK is what remains to do.
        if (const std::vector<std::string> zero = zeroContextValues(); !zero.empty())
            return "The files read are not corrected: the data input's " + listed(zero) +
                   (zero.size() == 1 ? " is 0." : " are 0.") + kNewLine + "Enter " +
                   (zero.size() == 1 ? "it" : "them") +
                   " in the data input, then click \"OK\" to correct and show the files." + kNewLine +
                   kUntilThen;
    }
    if (g.uncorrected == Uncorrected::noCalibrationAverage)
        return "The files read are not corrected: the calibration file " + g.C_fn(2) +
               " gives no average (the calculated average is 0)." + kNewLine +
               "Choose another calibration file, or remove it, in the data input, then click \"OK\" to "
               "correct "
               "and show the files." +
               kNewLine + kUntilThen;
    if (g.uncorrected == Uncorrected::correctionRefused)
        return "The files read are not corrected:" + std::string(kNewLine) + g.correctionRefusal + kNewLine +
               "Change that value in the data input, then click \"OK\" to correct and show the files." +
               kNewLine + kUntilThen;
    return std::string("The files read are not corrected yet: click \"OK\" in the data input (or ") +
           "\"Read files + OK\") to correct and show them." + kNewLine + kUntilThen;
}

// Every change of the state of the data in force: the record of an input that waits for its correction takes
// its verdict from it.
void dataNow(Uncorrected state) {
    g.uncorrected = state;
    InputRecord::dataNow(state);
}

} // namespace

void filesReadNotCorrected() {
    dataNow(Uncorrected::awaitingInputOK);
}

void severalFilesChoiceAwaited() {
    dataNow(Uncorrected::awaitingMultChoice);
}

// The reason is stored unchecked: passing Uncorrected::no would open the guard on maps still as
// read.
void correctionImpossible(Uncorrected why) {
    dataNow(why);
}

void correctionStarts() {
    // Only the pending question is cleared. If the correction then stops early, the guard points
    // to the data input instead of asking again; a recorded refusal stays until another setter
    // replaces it.
    if (g.uncorrected == Uncorrected::awaitingMultChoice) dataNow(Uncorrected::awaitingInputOK);
}

void dataCorrected() {
    ++g.mapsCorrected;
    dataNow(Uncorrected::no);
}

bool dataUncorrected() {
    return g.uncorrected != Uncorrected::no;
}

// A context value of 0 (contextUnusable) does not count here, although it blocks the commands as
// well.
bool correctionRefusedInput() {
    return g.uncorrected == Uncorrected::correctionRefused ||
           g.uncorrected == Uncorrected::noCalibrationAverage;
}

bool stopForUncorrectedData() {
    // Null when the input window is not loaded; the message then appears without it.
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
    case Uncorrected::contextUnusable:
    case Uncorrected::noCalibrationAverage:
    case Uncorrected::correctionRefused:
        log("The files read wait for the data input: nothing is regrouped");
        forms::MsgBox(waitingText());
        if (input != nullptr) input->Show();
        return true;
    }
    // Each enumerator returns inside the switch. A new one without a case would end here and let
    // commands through.
    return false;
}
