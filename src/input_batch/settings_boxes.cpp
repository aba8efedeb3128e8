// The batch settings boxes: each acts on Enter, keeps the context and rewrites its settings file.

#include <QLineEdit>

#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "app/context_files.h"
#include "app/numeric_text.h"
#include "input_batch/fenterdata3.h"
#include "input_classic/enter_data_ok.h"
#include "input_classic/options.h"
#include "platform/forms/message_box.h"
#include "platform/numtext.h"
#include "state/program_state.h"

namespace {

constexpr int kEnter = 13;

void focusAndSelect(forms::TextBox& box) {
    box.SetFocus();
    if (auto* edit = qobject_cast<QLineEdit*>(box.widget())) edit->selectAll();
}

// What a box's value may be beside being a number.
enum class Allowed { any, aboveZero, notNegative };

// The name a message gives a settings box.
std::string boxName(const FEnterdata3& w, const forms::TextBox& box) {
    const std::pair<const forms::TextBox*, const char*> names[] = {
        {&w.TXc, "The beam centre Xc"},
        {&w.TYc, "The beam centre Yc"},
        {&w.TBCr, "The beam-catcher radius r"},
        {&w.Twave, "The wavelength"},
        {&w.Tdist, "The distance"},
        {&w.Tsmooth, "The smoothing threshold"},
        {&w.T1step, "The step"},
        {&w.TX1, "The summed area X1"},
        {&w.TX2, "The summed area X2"},
        {&w.TY1, "The summed area Y1"},
        {&w.TY2, "The summed area Y2"},
    };
    for (const auto& [b, name] : names)
        if (b == &box) return name;
    return "The box " + box.Name();
}

// The number in a box as a single float; nothing (after the program's message, which names the box) for
// a text that is not one or a value the box cannot take: the caller then keeps every value as it was.
std::optional<float> boxNumber(const FEnterdata3& w, const forms::TextBox& box,
                               Allowed allowed = Allowed::any) {
    TypedNumber n = checkTypedSingle(box.Text());
    if (n.value && allowed == Allowed::aboveZero && !(*n.value > 0))
        n = {std::nullopt, "it must be above 0:  " + box.Text()};
    if (n.value && allowed == Allowed::notNegative && *n.value < 0)
        n = {std::nullopt, "it must not be below 0 (0 lets the program choose):  " + box.Text()};
    const std::optional<double> v = shownIfRefused(n, boxName(w, box) + ": ");
    if (!v) return std::nullopt;
    return static_cast<float>(*v);
}

// datv/MKQcentre.txt with the context centre in every one of the 20 pairs.
void writeContextCentre() {
    std::string line;
    for (int s = 1; s <= 20; ++s) line += plainText(g.ECentreX) + " " + plainText(g.ECentreY) + " ";
    writeContextFile("datv/MKQcentre.txt", {line});
}

// The number in a box as the context value and as the value of the 20 slots at `offset` in Centre (0 the
// centre X, 20 the centre Y, 40 the beam-catcher radius). False when the box holds no number it can take.
bool takeForEverySlot(const FEnterdata3& w, const forms::TextBox& box, float& context, int offset,
                      Allowed allowed = Allowed::any) {
    const auto v = boxNumber(w, box, allowed);
    if (!v) return false;
    context = *v;
    for (int s = 1; s <= 20; ++s) g.Centre(s + offset) = context;
    return true;
}

} // namespace

void FEnterdata3::Tfirstfile_KeyPress(int& key) {
    if (key != kEnter) return;
    focusAndSelect(Tlastfile);
}

void FEnterdata3::T1step_KeyPress(int& key) {
    if (key != kEnter) return;
    if (T1step.Text().empty()) {
        g.Step1D = 0;
        return;
    }
    if (const auto v = boxNumber(*this, T1step, Allowed::notNegative)) g.Step1D = *v;
}

void FEnterdata3::Tcalibr_KeyPress(int& key) {
    if (key != kEnter) return;
    const std::optional<double> v = shownIfRefused(calThreshOfText(Tcalibr.Text()));
    if (!v) return;
    g.calThresh = static_cast<float>(*v);
    showCalThreshInInput();
}

void FEnterdata3::Tsmooth_KeyPress(int& key) {
    if (key != kEnter) return;
    const auto v = boxNumber(*this, Tsmooth);
    if (!v) return;
    g.tsmooth = *v;
    if (g.tsmooth == 0) g.ismooth = 0;
    if (g.tsmooth > 0) g.ismooth = 1;
    writeCsmooth();
}

void FEnterdata3::Tdir1DCorr_KeyPress(int& key) {
    if (key != kEnter) return;
    takeOutputFolder(Tdir1DCorr, g.Dir1DCorr);
}

void FEnterdata3::Tdir2DCorr_KeyPress(int& key) {
    if (key != kEnter) return;
    takeOutputFolder(Tdir2DCorr, g.Dir2DCorr);
}

void FEnterdata3::TXc_KeyPress(int& key) {
    if (key == kEnter && takeForEverySlot(*this, TXc, g.ECentreX, 0)) writeContextCentre();
}

void FEnterdata3::TYc_KeyPress(int& key) {
    if (key == kEnter && takeForEverySlot(*this, TYc, g.ECentreY, 20)) writeContextCentre();
}

void FEnterdata3::TBCr_KeyPress(int& key) {
    if (key == kEnter && takeForEverySlot(*this, TBCr, g.EradBC, 40, Allowed::aboveZero)) writeMKQradBC();
}

void FEnterdata3::Twave_KeyPress(int& key) {
    if (key != kEnter) return;
    const auto v = boxNumber(*this, Twave, Allowed::aboveZero);
    if (!v) return;
    g.EWav = *v;
    for (int s = 1; s <= 20; ++s) g.Wav(s) = g.EWav;
    writeMKQWavDist();
    showWaterFactor();
}

void FEnterdata3::Tdist_KeyPress(int& key) {
    if (key != kEnter) return;
    const auto v = boxNumber(*this, Tdist, Allowed::aboveZero);
    if (!v) return;
    const float millimetres = g.Lunit == "m" ? *v * 1000.0f : *v;
    if (!std::isfinite(millimetres)) {
        forms::MsgBox("The distance: " + std::string(kBeyondSingleRange) +
                      " in millimetres:  " + Tdist.Text());
        return;
    }
    g.EDist = millimetres;
    for (int s = 1; s <= 20; ++s) g.Dist(s) = g.EDist;
    writeMKQWavDist();
}

// Enter in one of the four corners of the summed area: the file takes the four texts, the focus goes to
// the next box and the calculation is offered once no coordinate is 0.
void FEnterdata3::summedAreaEnter(forms::TextBox& box, forms::TextBox* next) {
    // The file holds numbers only: a box that holds none is refused and nothing changes.
    for (const forms::TextBox* b : {&box, &TX1, &TX2, &TY1, &TY2})
        if (!boxNumber(*this, *b)) return;
    writeContextFile("datv/transarea.txt",
                     {TX1.Text() + " " + TX2.Text() + " " + TY1.Text() + " " + TY2.Text()});
    if (next) focusAndSelect(*next);
    double product = 1;
    for (const forms::TextBox* b : {&TX1, &TX2, &TY1, &TY2}) product *= strictNumber(b->Text()).value_or(0);
    if (product != 0) {
        CcalcTrans.Visible(true);
        ComboCalcTrans.Visible(true);
    } else if (!next) {
        forms::MsgBox("There is still at least one 0 coordinates");
    }
}

void FEnterdata3::TX1_KeyPress(int& key) {
    if (key == kEnter) summedAreaEnter(TX1, &TX2);
}
void FEnterdata3::TX2_KeyPress(int& key) {
    if (key == kEnter) summedAreaEnter(TX2, &TY1);
}
void FEnterdata3::TY1_KeyPress(int& key) {
    if (key == kEnter) summedAreaEnter(TY1, &TY2);
}
void FEnterdata3::TY2_KeyPress(int& key) {
    if (key == kEnter) summedAreaEnter(TY2, nullptr);
}
