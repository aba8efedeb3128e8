// Typing a start value into a parameter row: the check of the text, the bounds a third and three times
// the value, and what the value means for the model (the width of a size distribution, the weights of
// the ellipsoid multiples, the spacing of a string of spheres).

#include <cfloat>
#include <optional>
#include <string>

#include "app/numeric_text.h"
#include "fit/model_layouts.h"
#include "fit_setup/fit_form.h"
#include "masking/distributions.h"
#include "platform/forms/message_box.h"
#include "platform/numtext.h"
#include "state/program_state.h"

namespace {

constexpr int kEnter = 13;

// The function slot (1..nfunc, at most the 9 with a distribution table) whose distribution width is
// parameter p, and the width's law; slot 0 when p is no width.
struct WidthRow {
    int16_t slot = 0, law = 0;
};

WidthRow widthOf(int p) {
    if (p < 1 || p > layouts::kMaxParameters) return {};
    if (g.idispar(p, 1) > 0) return {g.idispar(p, 1), g.idispar(p, 2)};
    // A width installed with the model's own layout: the slot's parameter named after a law.
    int last = g.npbck;
    for (int s = 1; s <= g.nfunc && s <= layouts::kMaxDispersionSlot; ++s) {
        const int first = last + 1;
        last += g.nptyp(s);
        if (p < first || p > last) continue;
        const int code = g.iparcode(s, p - first + 1);
        if (code >= 13 && code <= 20 && g.idistrib(s) > 0) return {static_cast<int16_t>(s), g.idistrib(s)};
        return {};
    }
    return {};
}

} // namespace

void FFit::TParValue_KeyPress(int index, int& key) {
    if (key != kEnter) return;
    key = 0;
    const int i = index + 1;
    if (i < 1 || i > layouts::kMaxParameters || !TParValue.exists(index)) return;
    if (g.ipa(i) == 2) {
        forms::MsgBox(
            "If you want to modify a linked parameter, you have to change its status to fitted or fixed");
        TParValue[index].Text(generalDouble(g.parr(i)));
        return;
    }
    const int16_t r = TParValue_f(static_cast<int16_t>(index));
    g.istat = r;
    if (index < g.MP - 1 && r == 0 && TParValue.exists(index + 1) && TParValue[index + 1].Visible())
        TParValue[index + 1].SetFocus();
    if (g.nptyp(1) > 0) FAction.Enabled(true);
}

int16_t FFit::TParValue_f(int16_t index) {
    if (!TParValue.exists(index)) return 1;
    forms::TextBox& box = TParValue[index];
    box.Text(checkNumText(box.Text(), 16, sourceOf(box)));
    if (badCharacter(box.Text())) {
        forms::MsgBox("There is an invalid character:  " + g.badChar + "\n\r" + box.Text());
        return 1;
    }
    if (beyondSingleRange(box.Text())) {
        forms::MsgBox(std::string(kBeyondSingleRange) + ":  " + box.Text());
        return 1;
    }
    const int n = g.MP > 0 ? g.MP : 1;
    for (int k = 0; k < n; ++k) {
        if (!TParValue.exists(k) || TParValue[k].Text() != " ") continue;
        TParValue[k].Text("0.");
        TParLL[k].Text("0.");
        TParHL[k].Text("0.");
        CParStatus[k].Text("fixed");
    }
    const std::string t = box.Text();
    float typed = 0;
    double exact = 0; // the typed number itself, which the bounds are worked out from
    if (t != "" && t != "." && t != " .") {
        exact = valText(t);
        typed = static_cast<float>(exact);
        if (index == 0) g.bckgValue = typed;
        if (typed < 0) {
            g.ipospar(index + 1) = 0;
            CparstatusP[index].Caption("");
        }
        // Only the width row of a slot says how wide its distribution is.
        g.idispstate = 0;
        const WidthRow w = widthOf(index + 1);
        if (w.slot > 0) {
            g.idistrib(w.slot) = w.law;
            g.ipdistrib(w.slot) = typed;
            g.nupic = w.slot;
            g.istat = distribWeights(w.slot);
        }
    }
    g.parTypedLast = typed;
    writeTypedBounds(index, exact);
    if (index == 0) {
        CInputFunc.Visible(true);
        CCnotC.Visible(true);
        Lfunc.Visible(true);
    }
    const std::string model = CFuncName.exists(g.ipic) ? CFuncName[g.ipic].Caption() : "";
    if (model == "spheres_string") {
        if (LPar[index].Caption() == "number" && typed > 1 && index >= 2 && TParValue.exists(index - 2)) {
            const auto a = static_cast<float>(valText(TParValue[index - 2].Text()));
            const auto b = static_cast<float>(valText(TParValue[index - 1].Text()));
            // Only a real spacing can be judged: no warning while a length is still 0.
            if (a > 0 && b > 0 && 1 / (b * (typed - 1)) < 2 / a) {
                forms::MsgBox("The spheres are too close: they interact");
                return 0;
            }
        }
    } else if (model == "ellipsoid_Vm") {
        if (index > 3 && index < 8) g.multWeight(index - 2) = valText(t);
    }
    return 0;
}

std::optional<double> rowBoxValue(const forms::TextBox& box) {
    const std::string text = box.Text();
    if (text.empty() || text == "." || text == " ." || text == " ") return 0.0;
    return typedNumber(text, false, -FLT_MAX, FLT_MAX, sourceOf(box));
}

void FFit::writeTypedBounds(int16_t r, double v) {
    // As many digits as the bound needs: a small value must not get the bounds 0 and 0.
    TParLL[r].Text(FD2exact(static_cast<float>(v / 3), 10, 2));
    TParHL[r].Text(FD2exact(static_cast<float>(v * 3), 10, 2));
}
