#include "input_classic/options.h"

#include <QLineEdit>

#include <optional>
#include <string>

#include "app/context_files.h"
#include "app/logs.h"
#include "app/numeric_text.h"
#include "app/quit.h"
#include "input_classic/fenterdata.h"
#include "input_classic/value_entry.h"
#include "platform/forms/message_box.h"
#include "platform/numtext.h"
#include "platform/text_io.h"
#include "state/program_state.h"

namespace {

// The box of a constant of the correction, as its refusals name it.
const char* constantBoxName(ContextValue kind) {
    return kind == ContextValue::WaterFactor      ? "The water factor Fw"
           : kind == ContextValue::CadmiumAverage ? "The cadmium average"
                                                  : "The cadmium monitor";
}

// Enter in a box of the correction's constants: the value, or its refusal shown (a bad character in the
// input's own words, as in every box, the box named as OK names it).
bool takeConstant(forms::TextBox& box, ContextValue kind, float& value) {
    if (badCharacter(checkNumText(box.Text(), g.nValidNum, sourceOf(box)))) {
        forms::MsgBox(std::string(constantBoxName(kind)) + ": There is an invalid character:  " + g.badChar);
        return false;
    }
    const std::optional<double> v = shownIfRefused(correctionConstantOfBox(box, kind));
    if (!v) return false;
    value = static_cast<float>(*v);
    return true;
}

// Enter in a cadmium box: the checked text goes back into the box and, when valid, into the value.
bool takeCadmiumValue(forms::TextBox& box, ContextValue kind, float& value) {
    box.Text(checkNumText(box.Text(), g.nValidNum));
    return takeConstant(box, kind, value);
}

} // namespace

TypedNumber correctionConstantOfBox(const forms::TextBox& box, ContextValue kind) {
    const std::string text = withoutBlanks(box.Text());
    const bool waterFactor = kind == ContextValue::WaterFactor;
    if (waterFactor && text.empty()) return {1.0, {}};
    TypedNumber n = checkContextValue(kind, text, ValueEntry::Any, sourceOf(box));
    if (!n.value) {
        n.refusal = std::string(constantBoxName(kind)) + ": " + n.refusal;
    } else if (waterFactor && *n.value == 0) {
        n.value = 1.0;
    }
    return n;
}

const char* binningCaption(float binning) {
    if (binning == 1.0f) return "no binning";
    if (binning == 2.0f) return "2 x 2 binning";
    if (binning == 4.0f) return "4 x 4 binning";
    return nullptr;
}

OptionStep nextBinning(float binning) {
    if (binningCaption(binning) == nullptr) return {false, binning, ""};
    const float next = binning == 4.0f ? 1.0f : 2 * binning;
    return {true, next, binningCaption(next)};
}

const char* normMonitCaption(int16_t inormMonit) {
    switch (inormMonit) {
    case 0:
        return "norm monit off";
    case 1:
        return "norm to 1st monit";
    case 2:
        return "divide by monit";
    default:
        return nullptr;
    }
}

OptionStep nextNormMonit(int16_t inormMonit) {
    int16_t next = 0;
    switch (inormMonit) {
    case 1:
        next = 0;
        break;
    case 0:
        next = 2;
        break;
    case 2:
        next = 1;
        break;
    default:
        return {false, static_cast<float>(inormMonit), ""};
    }
    return {true, static_cast<float>(next), normMonitCaption(next)};
}

void showCalThreshInInput() {
    if (forms::isLoaded<FEnterData>()) forms::form<FEnterData>().showSettingsInForce();
}

void FEnterData::showSettingsInForce() {
    // The box's edits set the threshold: a text that already reads as it stays as typed. Otherwise it
    // shows the value, which keeps all its digits (the box rounds to seven).
    const std::optional<float> shown = singleOfText(TCalThresh.Text());
    if (!shown || *shown != g.calThresh) {
        const float inForce = g.calThresh;
        TCalThresh.Text(plainText(inForce));
        g.calThresh = inForce;
    }
    if (const char* caption = normMonitCaption(g.inormMonit)) CnormMonit.Caption(caption);
    if (const char* caption = binningCaption(g.binning)) Cbinning.Caption(caption);
    // So do the cadmium boxes, whose constants a batch may have set while the form was loaded: a text that
    // reads as the constant in force stays as it is (the "0." the boxes show at start for 0).
    for (const auto& [box, inForce] : {std::pair{&TCadAv, g.CadAv}, std::pair{&TCadMon, g.CadMon}}) {
        const std::optional<float> cadmium = singleOfText(box->Text());
        if ((!cadmium || *cadmium != inForce) && box->Text() != plainText(inForce))
            box->Text(plainText(inForce));
    }
}

void FEnterData::Form_Activate() {
    showSettingsInForce();
}

void writeCsmooth() {
    writeContextFile("datv/Csmooth.txt", {linePrinterText(g.ismooth), linePrinterText(g.tsmooth)});
}

void writeSettingLine(const std::string& relativePath, const std::string& line) {
    writeContextFile(relativePath, {line});
}

void FEnterData::Cbinning_Click() {
    const OptionStep step = nextBinning(g.binning);
    if (!step.changed) return;
    g.binning = step.value;
    Cbinning.Caption(step.caption);
}

void takeCalibrationMethod() {
    if (g.C_fn(2).empty()) return;
    if (g.LCCalMeth == "cell_by_cell") g.nnormt = 1;
    if (g.LCCalMeth == "line_column") g.nnormt = 2;
}

void FEnterData::CCalMethod_Click() {
    g.LCCalMeth = CCalMethod.Text();
    writeSettingLine("datv/CalMeth.txt", g.LCCalMeth);
    // The files already read are corrected with the method chosen, not with the one of their reading.
    takeCalibrationMethod();
}

TypedNumber calThreshOfText(const std::string& text) {
    TypedNumber n = checkTypedSingle(text);
    if (!n.value) n.refusal = "The calibration threshold: " + n.refusal;
    return n;
}

void FEnterData::TCalThresh_Change() {
    // Read at every edit, without a word: a text that is no threshold (yet) leaves the one in force, and
    // Enter or OK refuses it.
    if (const std::optional<double> v = calThreshOfText(TCalThresh.Text()).value)
        g.calThresh = static_cast<float>(*v);
}

void FEnterData::TCalThresh_KeyPress(int& key) {
    if (key != 13) return;
    if (const std::optional<double> v = shownIfRefused(calThreshOfText(TCalThresh.Text())))
        g.calThresh = static_cast<float>(*v);
}

std::optional<std::string> FEnterData::calThreshRefusal() const {
    const TypedNumber n = calThreshOfText(TCalThresh.Text());
    if (n.value) return std::nullopt;
    return n.refusal;
}

void FEnterData::CnormMonit_Click() {
    const OptionStep step = nextNormMonit(g.inormMonit);
    if (!step.changed) return;
    g.inormMonit = static_cast<int16_t>(step.value);
    CnormMonit.Caption(step.caption);
}

void FEnterData::Csmooth_Click() {
    if (g.ismooth == 1) {
        g.ismooth = 0;
        Csmooth.Caption("no smoothing");
    } else if (g.ismooth == 0 || g.ismooth == 2) {
        g.ismooth = 1;
        Csmooth.Caption("smooth data below : ");
    }
    Tsmooth.Visible(g.ismooth == 1);
    Tsmooth.Text(plainText(g.tsmooth));
    writeCsmooth();
}

void FEnterData::CWDC_Click() {
    g.LCWavDist = CWDC.Text();
    writeSettingLine("datv/CWavDist.txt", g.LCWavDist);
}

void FEnterData::TCadAv_KeyPress(int& key) {
    if (key != 13) return;
    if (!takeCadmiumValue(TCadAv, ContextValue::CadmiumAverage, g.CadAv)) return;
    TCadMon.SetFocus();
    if (auto* edit = qobject_cast<QLineEdit*>(TCadMon.widget())) edit->selectAll();
}

void FEnterData::TCadMon_KeyPress(int& key) {
    if (key != 13) return;
    takeCadmiumValue(TCadMon, ContextValue::CadmiumMonitor, g.CadMon);
}

// The water factor: an empty box shows "1.", a 0 gives 1 (the box keeps it).
void FEnterData::FW_KeyPress(int& key) {
    if (key != 13) return;
    if (FW.Text().empty()) FW.Text("1.");
    takeConstant(FW, ContextValue::WaterFactor, g.Fw);
}

void FEnterData::CmdQE_Click() {
    g.istat = quitprog();
    forms::unload<FEnterData>();
}
