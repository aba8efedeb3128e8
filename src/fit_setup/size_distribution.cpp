/*
 * Dialog that gives a function of the model a size distribution, changes its law or takes it away.
 * The slot comes from g.nupic when the dialog loads or becomes active. A chosen law is kept as a
 * width, the last parameter of the slot, so choosing one either renames that parameter or inserts
 * it, first in the tables and then on the form through insertParameterRow. Removing it undoes
 * both. The slot counts, g.MP, the parameter codes and the form rows must stay in step, which is
 * why the order of the steps matters in both handlers.
 */
#include "fit_setup/fdistrib.h"

#include <algorithm>
#include <optional>
#include <string>

#include "app/numeric_text.h"
#include "fit/model_layouts.h"
#include "fit_setup/fit_form.h"
#include "fit_setup/parameter_table.h"
#include "masking/distributions.h"
#include "platform/forms/message_box.h"
#include "platform/numtext.h"
#include "state/program_state.h"
#include "workspace/form3.h"

namespace {

constexpr int32_t kLightYellow = forms::RGB(255, 255, 192);
constexpr int32_t kRed = forms::RGB(255, 0, 0);
// The length of the tables, and so also the largest number of integration steps.
constexpr int16_t kMaxPoints = 256;

// The order counts: button i stands for law i + 1, whose parameter code is 13 + i.
const char* const kLawCaptions[8] = {"Gauss distribution",       "Schultz-Zimm distribution",
                                     "log-normal distribution",  "square distribution",
                                     "triangular distribution",  "Lifshitz-Slyozov distribution",
                                     "exp(-(r)^w) distribution", "1/(r)^w distribution"};

std::string parameterName(int16_t code) {
    return code >= g.sParName.lbound() && code <= g.sParName.ubound() ? g.sParName(code) : "";
}

bool isWidthCode(int16_t code) {
    return code >= 13 && code <= 20;
}

// Whether function slot s carries a distribution width: its last parameter is named after a law.
bool hasWidth(int16_t s) {
    const int16_t n = g.nptyp(s);
    // The count is tested first, so that a slot without parameters or one past the code table is
    // not read.
    return n >= 1 && n <= g.iparcode.ubound(2) && isWidthCode(g.iparcode(s, n));
}

// Number of the slot's last parameter.
int16_t lastParameterOf(int16_t s) {
    // The background comes before the functions. With one background row and slots of 3 and 4
    // parameters, slot 2 ends at parameter 8.
    int n = g.npbck;
    for (int16_t t = 1; t <= s; ++t) n += g.nptyp(t);
    return static_cast<int16_t>(n);
}

// The one-point table of slot s (s in the function rows 1..9).
void singlePoint(int16_t s) {
    for (int p = 1; p <= kMaxPoints; ++p) g.cdist(p, s) = g.bdist(p, s) = 0;
    g.cdist(1, s) = g.bdist(1, s) = 1;
    g.bdistmax(s) = 1;
}

// Sets the Dispersion box of slot s without its Click handler (which would show this dialog again).
void setBoxQuietly(FFit& fit, int16_t s, bool ticked) {
    // Without a box g.idisp is left alone too, unlike in setBox.
    if (!fit.CheckDisp.exists(s)) return;
    auto keep = fit.CheckDisp.onClick;
    fit.CheckDisp.onClick = nullptr;
    fit.CheckDisp[s].Value(ticked ? 1 : 0);
    fit.CheckDisp.onClick = keep;
    if (s >= g.idisp.lbound() && s <= g.idisp.ubound()) g.idisp(s) = ticked ? 1 : 0;
}

// Sets the box by code as a click would: its handler runs.
void setBox(FFit& fit, int16_t s, bool ticked) {
    // Written only when the state differs, so a box that is already right does not run its
    // handler.
    if (fit.CheckDisp.exists(s) && (fit.CheckDisp[s].Value() == 1) != ticked)
        fit.CheckDisp[s].Value(ticked ? 1 : 0);
    if (s >= g.idisp.lbound() && s <= g.idisp.ubound()) g.idisp(s) = ticked ? 1 : 0;
}

} // namespace

// The empty string for the other laws tells Bdistrib_Click to clear the image.
const char* distributionPicture(int16_t law) {
    switch (law) {
    case 1:
        return "dat_func/dispersion_Gaussian.jpg";
    case 2:
        return "dat_func/dispersion_Schultz-Zimm.jpg";
    case 3:
        return "dat_func/dispersion_log-normal.jpg";
    case 4:
        return "dat_func/dispersion_square.jpg";
    case 5:
        return "dat_func/dispersion_triangle.jpg";
    default:
        return "";
    }
}

FDistrib::FDistrib() : forms::Form("FDistrib") {
    Caption("Form2");
    setLoadsOnce(true);
    setGeometryTwips(600, 600, 10560, 6480);

    LDistribution.BackColor(kLightYellow);
    LDistribution.Alignment(forms::Label::Center);
    LDistribution.Caption("Choose a distribution");
    LDistribution.Move(960, 120, 2892, 504);
    for (int i = 0; i < 8; ++i) {
        forms::CommandButton& law = Cdistrib[i];
        law.Caption(kLawCaptions[i]);
        law.FontName("Arial Narrow");
        law.FontSize(10.5);
        law.FontBold(true);
        law.Move(960, 960 + 480 * i, 2892, 492);
        Bdistrib[i].Caption("");
        Bdistrib[i].Move(4440, 960 + 480 * i, 495, 495);
    }
    Label2.BackColor(kLightYellow);
    Label2.Caption("show description");
    Label2.Move(4200, 120, 1800, 300);
    ImageD.Stretch(true);
    ImageD.Move(5400, 1680, 3735, 2295);
    Label1.BackColor(kLightYellow);
    Label1.BorderStyle(1);
    Label1.Caption("integration steps:");
    Label1.Move(960, 5160, 1700, 372);
    Tninteg.Alignment(2);
    // Form_Load takes this text over into g.ninteg, so it is the number of steps at the start.
    Tninteg.Text("32");
    Tninteg.Move(2760, 5160, 972, 372);
    CnoDistrib.BackColor(kRed);
    CnoDistrib.Caption("no distribution");
    CnoDistrib.Move(960, 5880, 2892, 492);

    Cdistrib.onClick = [this](int index) { Cdistrib_Click(index); };
    Bdistrib.onClick = [this](int index) { Bdistrib_Click(index); };
    CnoDistrib.onClick = [this] { CnoDistrib_Click(); };
    Tninteg.onKeyPress = [this](int& key) { Tninteg_KeyPress(key); };
}

void FDistrib::Form_Load() {
    LDistribution.Caption("\n\rChoose a distribution\n\r");
    slot_ = g.nupic;
    // Puts the number in the box into effect before a law is chosen.
    g.istat = Tninteg_f();
}

void FDistrib::Form_Activate() {
    // The dialog is mostly hidden and not unloaded, so Form_Load need not run again for the next
    // function and the slot is taken afresh here.
    slot_ = g.nupic;
}

void FDistrib::Form_QueryUnload(int& cancel, int unloadMode) {
    if (unloadMode != forms::vbFormControlMenu) return;
    // The close button only hides the dialog, which keeps the number of steps typed in it.
    cancel = 1;
    Hide();
    // Closed without a choice: the box shows again whether the slot has a distribution.
    if (forms::isLoaded<FFit>() && slot_ >= 1 && slot_ <= g.nfunc)
        setBoxQuietly(forms::form<FFit>(), slot_, hasWidth(slot_));
}

void FDistrib::Tninteg_KeyPress(int& key) {
    if (key != 13) return;
    // The Enter key is used up here and does not reach the text box.
    key = 0;
    g.istat = Tninteg_f();
}

// Returns 0 when the number is taken as typed, 1 when it had to be changed and 2 when the text is
// no number; the old number then goes back into the box.
int16_t FDistrib::Tninteg_f() {
    const std::string text = Tninteg.Text();
    const std::optional<double> typed = typedNumber(text, true);
    if (!typed) {
        Tninteg.Text(plainText(g.ninteg));
        return 2;
    }
    // Limited before the cast, so a huge number cannot overflow int16_t. The cast cuts off
    // fractions: 300 becomes 256 and 40.7 becomes 40.
    const auto n = static_cast<int16_t>(std::clamp(*typed, 1.0, static_cast<double>(kMaxPoints)));
    int16_t status = 0;
    // True for a number out of range and for a fraction alike, so both are reported.
    if (n != *typed) {
        forms::MsgBox("The integration steps go from 1 to 256:  " + plainText(n) + "  is taken");
        Tninteg.Text(plainText(n));
        status = 1;
    }
    // The tables are built again only when the number really changes, and only for slots that have
    // a law.
    if (n != g.ninteg) {
        g.ninteg = n;
        // A table built over another count would be read over this one.
        for (int16_t s = 1; s <= layouts::kMaxDispersionSlot; ++s)
            if (g.idistrib(s) > 0) g.istat = distribWeights(s);
    }
    return status;
}

void FDistrib::Bdistrib_Click(int index) {
    // Laws 6 to 8 have no picture: the image is cleared.
    const char* file = distributionPicture(static_cast<int16_t>(index + 1));
    ImageD.Picture(*file != '\0' ? g.CurrentDir + file : std::string());
}

// Takes the law for the slot. All refusals come before the first change to the model, and each one
// hides the dialog.
void FDistrib::Cdistrib_Click(int index) {
    const int16_t s = slot_;
    const auto L = static_cast<int16_t>(index + 1);
    if (s < 1 || s > g.nfunc || L < 1 || L > 8) {
        Hide();
        return;
    }
    FFit& fit = forms::form<FFit>();
    // Read at the start, because it decides at the end whether the box still has to be ticked.
    const bool ticked = fit.CheckDisp.exists(s) && fit.CheckDisp[s].Value() == 1;
    auto refuse = [&](const std::string& message) {
        forms::MsgBox(message);
        // The box goes back to what the model has, not to what the user clicked.
        setBoxQuietly(fit, s, hasWidth(s));
        Hide();
    };
    // The copies lie at fixed distances of one block, so a row more in file 1 would shift them
    // against their originals.
    if (fit.repeatedCopiesExist()) {
        refuse("The functions are repeated for each data file: choose the size distributions before");
        return;
    }
    if (s > layouts::kMaxDispersionSlot) {
        refuse("A size distribution is possible for the functions 1 to 9 only");
        return;
    }
    g.idispstate = ticked ? 1 : 0;
    // Law 3 gives code 15; the eight laws cover 13 to 20.
    const auto code = static_cast<int16_t>(12 + L);
    if (hasWidth(s)) {
        // Another law for the width there is: its name, and the table over the new law.
        const int16_t R = lastParameterOf(s);
        g.idistrib(s) = L;
        g.iparcode(s, g.nptyp(s)) = code;
        // Parameters count from 1 and form rows from 0, so parameter R is row R - 1.
        if (fit.LPar.exists(R - 1)) fit.LPar[R - 1].Caption(parameterName(code));
        if (forms::isLoaded<Form3>() && g.LoadedPar(R - 1) == 1)
            forms::form<Form3>().LRpar[R - 1].Caption(parameterName(code));
        g.idispar(R, 1) = s;
        g.idispar(R, 2) = L;
        g.istat = distribWeights(s);
    } else {
        // Two limits: the parameters of the whole model and the codes one slot can hold.
        if (g.MP >= layouts::kMaxParameters || g.nptyp(s) >= g.iparcode.ubound(2)) {
            refuse("The model has " + plainText(g.MP) +
                   " parameters: there is no room for a distribution width");
            return;
        }
        g.idistrib(s) = L;
        // Raised before lastParameterOf is called, which then gives the number of the new
        // parameter. With one background row and slots of 3 and 4, a width for slot 1 becomes
        // parameter 5, and the old 5 moves to 6.
        ++g.nptyp(s);
        g.iparcode(s, g.nptyp(s)) = code;
        ++g.MP;
        const int16_t R = lastParameterOf(s);
        insertParameters(R, 1);
        // Links the parameter back to its slot and law; set after the insertion, when place R is
        // free for the width.
        g.idispar(R, 1) = s;
        g.idispar(R, 2) = L;
        g.ipdistrib(s) = 0;
        g.istat = distribWeights(s);
        // Needs g.MP already raised and the code in place, since the row takes its position and
        // name from them.
        g.lstat = fit.insertParameterRow(static_cast<int16_t>(R - 1), s);
    }
    if (!ticked) setBox(fit, s, true);
    g.idisp(s) = 1;
    g.idispstate = 1;
    Hide();
}

// Takes the law away, and the width parameter with it if the slot has one. A slot without a width
// just gets its box and table reset.
void FDistrib::CnoDistrib_Click() {
    const int16_t s = slot_;
    if (s < 1 || s > g.nfunc) return;
    FFit& fit = forms::form<FFit>();
    if (fit.repeatedCopiesExist()) {
        forms::MsgBox("The functions are repeated for each data file: choose the size distributions before");
        setBoxQuietly(fit, s, hasWidth(s));
        return;
    }
    // Stands at 2 while setBox unticks the box, because the handler runs then. The last line puts
    // it back to 0.
    g.idispstate = 2;
    if (s <= g.idistrib.ubound()) {
        g.idistrib(s) = 0;
        g.ipdistrib(s) = 0;
    }
    setBox(fit, s, false);
    if (fit.CheckDisp.exists(s)) fit.CheckDisp[s].Refresh();
    // Rows 10 and 11 of the tables are the resolutions: only the function rows are reset.
    if (s <= layouts::kMaxDispersionSlot) singlePoint(s);
    if (hasWidth(s)) {
        // Found while the width still counts; after the slot count drops the same call would give
        // the parameter before it.
        const int16_t R = lastParameterOf(s);
        // Cleared before the count drops, as the index would otherwise point at the parameter that
        // stays.
        g.iparcode(s, g.nptyp(s)) = 0;
        g.idispar(R, 1) = g.idispar(R, 2) = 0;
        --g.MP;
        --g.nptyp(s);
        removeParameter(R);
        g.nupic = s;
        g.lstat = fit.changeUnloadFuncPar(static_cast<int16_t>(R - 1), 1);
    }
    g.idispstate = 0;
}

// Adds a line at the end of the form, shifts the contents below the new place down and fills the
// freed line with the width. Returns 1 if the line cannot be made. The caller must have raised
// g.MP and stored the code of the width.
int16_t FFit::insertParameterRow(int16_t row, int16_t slot) {
    const auto last = static_cast<int16_t>(g.MP - 1);
    // The line above serves as the pattern for the new one, so row 0 cannot be inserted.
    if (row < 1 || last < row || !LRankPar.exists(static_cast<int16_t>(last - 1))) return 1;
    const auto before = static_cast<int16_t>(last - 1);
    const double oldLastTop = LRankPar[before].Top();
    g.lstat = FitLoadFuncPar(last, last);
    if (!LRankPar.exists(last)) return 1;

    // The new last line: the columns of the line above, one pitch lower.
    forms::Control* model[] = {&LRankPar[before],  &CParStatus[before], &CparstatusP[before], &LPar[before],
                               &TParValue[before], &TParLL[before],     &TParHL[before]};
    forms::Control* added[] = {&LRankPar[last],  &CParStatus[last], &CparstatusP[last], &LPar[last],
                               &TParValue[last], &TParLL[last],     &TParHL[last]};
    for (int c = 0; c < 7; ++c) {
        // This is its final place, as the loop over the tops below does not touch the last line.
        added[c]->Move(model[c]->Left(), oldLastTop + g.dyrow, model[c]->Width(), model[c]->Height());
        added[c]->Visible(true);
    }
    LRankPar[last].Caption(plainText(last + 1));
    // Filled only when empty, so that the three entries do not appear twice.
    if (CParStatus[last].ListCount() == 0)
        for (const char* item : {"fitted", "fixed", "linked"}) CParStatus[last].AddItem(item);

    // The contents move down, from the end up; every line from `row` on stands one pitch lower than the
    // line above it did, so the later header lines go one pitch down too.
    const bool results = forms::isLoaded<Form3>();
    moveRowsDown(row, 1);
    // Tops from the end up, each from the line above it before the move.
    for (int16_t j = before; j >= row; --j) {
        // Going upwards, line j - 1 still has its old top when it is read; downwards each shift
        // would add to the one before. A line above at 1200 with a pitch of 300 gives 1500, so the
        // width stands right under its function.
        const double top = LRankPar[j - 1].Top() + g.dyrow;
        for (forms::Control* c :
             std::initializer_list<forms::Control*>{&LRankPar[j], &CParStatus[j], &CparstatusP[j], &LPar[j],
                                                    &TParValue[j], &TParLL[j], &TParHL[j]})
            c->Top(top);
    }
    // Only functions after this slot move; its own header stays where it is.
    for (int16_t s = static_cast<int16_t>(slot + 1); s <= g.nfunc; ++s) {
        if (!CFuncName.exists(s)) continue;
        CFuncName[s].Top(CFuncName[s].Top() + g.dyrow);
        CheckDisp[s].Top(CheckDisp[s].Top() + g.dyrow);
        Ccofactor[s].Top(Ccofactor[s].Top() + g.dyrow);
    }
    // Rows added later start below the longer list.
    g.ytopnext += g.dyrow;

    // The width, the slot's last parameter: a fitted "0." row under the name of its law.
    const int16_t code = g.iparcode(slot, g.nptyp(slot));
    // The old contents of this line have moved one down, so they can be overwritten.
    CParStatus[row].Text("fitted");
    CparstatusP[row].Caption(">0");
    LPar[row].Caption(code >= 0 && code <= g.sParName.ubound() ? g.sParName(code) : "");
    TParValue[row].Text("0.");
    TParLL[row].Text("0.");
    TParHL[row].Text("0.");
    colourRow(row);
    // The results window has a label for this row only if it was loaded there.
    if (results && g.LoadedPar(row) == 1) forms::form<Form3>().LRpar[row].Caption(LPar[row].Caption());
    return 0;
}
