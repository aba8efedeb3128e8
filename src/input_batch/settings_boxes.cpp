// The batch settings boxes: each acts on Enter, keeps the context and rewrites its settings file.

#include <QLineEdit>

#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/context_files.h"
#include "app/numeric_text.h"
#include "app/value_ranges.h"
#include "input_batch/fenterdata3.h"
#include "input_classic/enter_data_ok.h"
#include "input_classic/options.h"
#include "masking/filter.h"
#include "platform/forms/message_box.h"
#include "platform/numtext.h"
#include "state/program_state.h"

namespace {

constexpr int kEnter = 13;

void focusAndSelect(forms::TextBox& box) {
    box.SetFocus();
    if (auto* edit = qobject_cast<QLineEdit*>(box.widget())) edit->selectAll();
}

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

// The context value a settings box holds, if it holds one.
std::optional<ContextValue> contextKind(const FEnterdata3& w, const forms::TextBox& box) {
    if (&box == &w.TXc) return ContextValue::CentreX;
    if (&box == &w.TYc) return ContextValue::CentreY;
    if (&box == &w.TBCr) return ContextValue::Radius;
    if (&box == &w.Twave) return ContextValue::Wavelength;
    if (&box == &w.Tdist) return ContextValue::Distance;
    return std::nullopt;
}

// datv/MKQcentre.txt with the context centre in every one of the 20 pairs.
void writeContextCentre() {
    std::string line;
    for (int s = 1; s <= 20; ++s) line += plainText(g.ECentreX) + " " + plainText(g.ECentreY) + " ";
    writeContextFile("datv/MKQcentre.txt", {line});
}

// `value` as the context value and as the value of the 20 slots at `offset` in Centre (0 the centre X, 20
// the centre Y, 40 the beam-catcher radius).
void takeForEverySlot(float value, float& context, int offset) {
    context = value;
    for (int s = 1; s <= 20; ++s) g.Centre(s + offset) = context;
}

} // namespace

void FEnterdata3::Tfirstfile_KeyPress(int& key) {
    if (key != kEnter) return;
    focusAndSelect(Tlastfile);
}

TypedNumber FEnterdata3::checkSetting(const forms::TextBox& box) {
    const std::string naming = boxName(*this, box) + ": ";
    const auto named = [&naming](TypedNumber n) {
        if (!n.value) n.refusal = naming + n.refusal;
        return n;
    };
    // An empty step lets the regrouping choose it, as 0 does.
    if (&box == &T1step && box.Text().empty()) return {0.0, {}};
    const std::optional<ContextValue> kind = contextKind(*this, box);
    if (!kind) {
        TypedNumber n = checkTypedSingle(box.Text());
        if (n.value && &box == &T1step && *n.value < 0)
            n = {std::nullopt, "it must not be below 0 (0 lets the program choose):  " + box.Text()};
        return named(n);
    }
    const TypedNumber n = checkContextValue(*kind, box.Text());
    // The one-dimensional files are regrouped over the ring from the beam-catcher radius out, whose radius
    // the filter takes as a whole number of cells: a larger radius would give no one-dimensional file.
    if (n.value && &box == &TBCr &&
        !filter::wholeOf(filter::fullRing(static_cast<float>(*n.value), 0).boxes[2]))
        return {std::nullopt,
                naming + "The beam-catcher radius must lie from 0 to " +
                    plainText(std::numeric_limits<int16_t>::max()) +
                    " cells, where the ring of the one-dimensional files starts:  " + box.Text()};
    if (!n.value || &box != &Tdist || g.batchUnit != "m") return named(n);
    // A distance typed in metres is kept in millimetres, where its range lies.
    const float millimetres = static_cast<float>(*n.value) * 1000.0f;
    if (const auto why = contextValueRefusal(ContextValue::Distance, millimetres))
        return {std::nullopt, naming + "The distance " + *why + ":  " + box.Text() + " m"};
    return {millimetres, {}};
}

std::optional<float> FEnterdata3::settingOfBox(const forms::TextBox& box) {
    const std::optional<double> v = shownIfRefused(checkSetting(box));
    if (!v) return std::nullopt;
    return static_cast<float>(*v);
}

void FEnterdata3::takeSetting(const forms::TextBox& box, float value) {
    if (&box == &T1step) {
        g.Step1D = value;
    } else if (&box == &Tsmooth) {
        g.tsmooth = value;
        if (g.tsmooth == 0) g.ismooth = 0;
        if (g.tsmooth > 0) g.ismooth = 1;
        writeCsmooth();
    } else if (&box == &TXc || &box == &TYc) {
        const bool x = &box == &TXc;
        takeForEverySlot(value, x ? g.ECentreX : g.ECentreY, x ? 0 : 20);
        writeContextCentre();
    } else if (&box == &TBCr) {
        takeForEverySlot(value, g.EradBC, 40);
        writeMKQradBC();
    } else if (&box == &Twave) {
        g.EWav = value;
        for (int s = 1; s <= 20; ++s) g.Wav(s) = g.EWav;
        writeMKQWavDist();
        showWaterFactor();
    } else if (&box == &Tdist) {
        g.EDist = value;
        for (int s = 1; s <= 20; ++s) g.Dist(s) = g.EDist;
        writeMKQWavDist();
    }
}

std::optional<FEnterdata3::TypedSettings> FEnterdata3::typedSettings() {
    const int d1 = g.Nbc + 1; // the first data slot, whose context the correction takes
    const std::pair<const forms::TextBox*, float> boxes[] = {
        {&Twave, g.EWav},           {&Tdist, g.EDist},   {&TXc, g.Centre(d1)}, {&TYc, g.Centre(d1 + 20)},
        {&TBCr, g.Centre(d1 + 40)}, {&T1step, g.Step1D}, {&Tsmooth, g.tsmooth}};
    TypedSettings typed;
    for (const auto& [box, inForce] : boxes) {
        const std::optional<float> v = settingOfBox(*box);
        if (!v) return std::nullopt;
        if (*v != inForce) typed.emplace_back(box, *v);
    }
    return typed;
}

void FEnterdata3::settingEnter(forms::TextBox& box, int key) {
    if (key != kEnter) return;
    if (const std::optional<float> v = settingOfBox(box)) takeSetting(box, *v);
}

void FEnterdata3::T1step_KeyPress(int& key) {
    settingEnter(T1step, key);
}

void FEnterdata3::Tcalibr_KeyPress(int& key) {
    if (key != kEnter) return;
    const std::optional<double> v = shownIfRefused(calThreshOfText(Tcalibr.Text()));
    if (!v) return;
    g.calThresh = static_cast<float>(*v);
    showCalThreshInInput();
}

void FEnterdata3::Tsmooth_KeyPress(int& key) {
    settingEnter(Tsmooth, key);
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
    settingEnter(TXc, key);
}

void FEnterdata3::TYc_KeyPress(int& key) {
    settingEnter(TYc, key);
}

void FEnterdata3::TBCr_KeyPress(int& key) {
    settingEnter(TBCr, key);
}

void FEnterdata3::Twave_KeyPress(int& key) {
    settingEnter(Twave, key);
}

void FEnterdata3::Tdist_KeyPress(int& key) {
    settingEnter(Tdist, key);
}

// Enter in one of the four corners of the summed area: the file takes the four texts, the focus goes to
// the next box and the calculation is offered once no coordinate is 0.
void FEnterdata3::summedAreaEnter(forms::TextBox& box, forms::TextBox* next) {
    // The file holds numbers only: a box that holds none is refused and nothing changes.
    for (const forms::TextBox* b : {&box, &TX1, &TX2, &TY1, &TY2})
        if (!settingOfBox(*b)) return;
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
