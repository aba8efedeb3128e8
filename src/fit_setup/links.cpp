/*
 * Builds the dialog that ties one parameter to an earlier one, and stores the link when OK is
 * pressed. The number of the parameter to link comes in through g.j1, which the fit form's status
 * box sets before it shows the dialog. ClinkedOK_f checks the typed target and factors, writes the
 * link and the derived start value and limits into the shared parameter arrays, then copies them
 * into the fit form's row. A refused entry leaves those arrays untouched and the dialog open for
 * correction.
 */
#include "fit_setup/flinked_form.h"

#include <cfloat>
#include <cmath>
#include <optional>
#include <string>

#include "app/numeric_text.h"
#include "fit_setup/fit_form.h"
#include "platform/forms/message_box.h"
#include "platform/numtext.h"
#include "state/program_state.h"

namespace {

constexpr int32_t kWhite = forms::RGB(255, 255, 255);

} // namespace

FlinkedForm::FlinkedForm() : forms::Form("FlinkedForm") {
    Caption("Form2");
    setLoadsOnce(true);
    setGeometryTwips(0, 0, 9165, 2235);
    setCentred(true);
    for (forms::Control* c :
         std::initializer_list<forms::Control*>{&L_complete_textboxes, &LlinkedPar1, &TLinkedP1, &LlinkedPar2,
                                                &TlinkedP2, &LlinkedPar3, &TlinkedP3, &ClinkedOK, &CCancel}) {
        c->FontName("Calibri");
        c->FontSize(12);
        c->FontBold(true);
    }
    L_complete_textboxes.Caption("fill the text boxes");
    L_complete_textboxes.FontSize(13.5);
    L_complete_textboxes.Alignment(forms::Label::Center);
    L_complete_textboxes.Move(720, 240, 5900, 400);
    LlinkedPar1.FontSize(10.5);
    LlinkedPar1.BorderStyle(1);
    LlinkedPar1.Caption("parameter(");
    LlinkedPar2.BorderStyle(1);
    LlinkedPar2.Caption(" * parameter(");
    LlinkedPar3.BorderStyle(1);
    LlinkedPar3.Caption(")  +  ");
    for (forms::TextBox* box : {&TLinkedP1, &TlinkedP2, &TlinkedP3}) box->Alignment(2);
    TLinkedP1.Text("1");
    TlinkedP2.Text("1");
    TlinkedP3.Text("0");
    LlinkedPar1.Move(720, 900, 2000, 375);
    ClinkedOK.Caption("OK");
    ClinkedOK.Move(7080, 900, 1200, 375);
    CCancel.Caption("cancel");
    CCancel.Move(7080, 1440, 1200, 375);

    ClinkedOK.onClick = [this] { ClinkedOK_Click(); };
    CCancel.onClick = [this] { Ccancel_Click(); };
    TlinkedP2.onChange = [this] { TlinkedP2_Change(); };
}

void FlinkedForm::Form_Load() {
    // One row at the top 900, each control starting where the previous one ends.
    double left = LlinkedPar1.Left();
    // Widths in twips; with the first label at 720 the lefts run 720, 2720, 3220, 4670, 5020 and
    // 5620, so the row ends at 6620, short of the OK button at 7080.
    const struct {
        forms::Control* c;
        double width;
    } row[] = {{&LlinkedPar1, 2000}, {&TLinkedP1, 500},   {&LlinkedPar2, 1450},
               {&TlinkedP2, 350},    {&LlinkedPar3, 600}, {&TlinkedP3, 1000}};
    for (const auto& r : row) {
        r.c->Move(left, 900, r.width, 375);
        left += r.width;
    }
    // Load runs once, so this names the parameter of the first opening; for later ones the fit
    // form's CParStatus_Click rewrites the caption after Show.
    LlinkedPar1.Caption("parameter(" + plainText(g.j1) + ") = ");
    LlinkedPar2.Caption(" * parameter(");
    LlinkedPar3.Caption(")  +  ");
}

void FlinkedForm::Form_QueryUnload(int& cancel, int unloadMode) {
    // Only the user's close box is turned into a hide; an unload asked for by the program goes
    // through.
    if (unloadMode == forms::vbFormControlMenu) {
        cancel = 1;
        Hide();
    }
}

int16_t FlinkedForm::ClinkedOK_f() {
    const int16_t i = g.j1;
    FFit& fit = forms::form<FFit>();
    // Parameters count from 1 but the form's rows from 0, so parameter i sits in row i - 1.
    if (i < 1 || i > g.MP || !fit.TParValue.exists(i - 1)) {
        forms::MsgBox("There is no parameter " + plainText(i) + " to link");
        return kNoRow;
    }

    // The target: a whole number below i and within the model.
    const std::string targetText = TlinkedP2.Text();
    const std::optional<double> typed = typedNumber(targetText);
    if (!typed) {
        TlinkedP2.BackColor(g.colLinked);
        return kBadTarget;
    }
    const double rounded = std::nearbyint(*typed); // halves to even
    // Tested before the cast, because converting a double outside the 16-bit range is undefined;
    // 70000 stops here.
    if (rounded < -32768 || rounded > 32767) {
        TlinkedP2.BackColor(g.colLinked);
        forms::MsgBox("The parameter  " + targetText + "  is not valid it must be < " + plainText(i));
        return kBadTarget;
    }
    const auto j = static_cast<int16_t>(rounded);
    g.j2 = j;
    // Links point only to lower numbers, so a parameter can follow neither itself nor a later one,
    // and no loop can form.
    if (j >= i || j > g.MP) {
        TlinkedP2.BackColor(g.colLinked);
        forms::MsgBox("The parameter  " + plainText(j) + "  is not valid it must be < " + plainText(i));
        return kBadTarget;
    }
    // Also catches small fractions: 0.4 rounds to 0, which would address row -1 below.
    if (j <= 0) {
        forms::MsgBox("The target must have a positive rank:  " + plainText(j) + "  is not allowed");
        return kBadTarget;
    }

    // Every number is read before anything is stored.
    const std::optional<double> a =
        typedNumber(TLinkedP1.Text(), false, -FLT_MAX, FLT_MAX, sourceOf(TLinkedP1));
    if (!a) return kBadNumber;
    const std::optional<double> b =
        typedNumber(TlinkedP3.Text(), false, -FLT_MAX, FLT_MAX, sourceOf(TlinkedP3));
    if (!b) return kBadNumber;
    // The target's value is taken from its box, so an edit not yet in the table counts, and
    // parr(j) is brought up to date with it.
    const std::optional<double> target = rowBoxValue(fit.TParValue[j - 1]);
    if (!target) return kBadNumber;

    g.linkpar(i) = j;
    g.alink(i, 1) = *a;
    g.alink(i, 2) = *b;
    g.parr(j) = *target;
    g.parr(i) = g.parr(j) * *a + *b;
    // The limits are a third and three times the derived value: a target of 10 with a = 2 and b =
    // 1 gives 21, with limits 7 and 63.
    g.parlim(i, 1) = g.parr(i) / 3;
    g.parlim(i, 2) = g.parr(i) * 3;

    const int16_t row = static_cast<int16_t>(i - 1);
    fit.TParValue[row].Text(FD2exact(static_cast<float>(g.parr(i)), 10, 2));
    fit.TParLL[row].Text(FD2exact(static_cast<float>(g.parlim(i, 1)), 10, 2));
    fit.TParHL[row].Text(FD2exact(static_cast<float>(g.parlim(i, 2)), 10, 2));
    fit.LPar[row].BackColor(g.colLinked);
    fit.TParValue[row].BackColor(g.colLinked);
    fit.TParLL[row].BackColor(g.colLinked);
    fit.TParHL[row].BackColor(g.colLinked);
    Hide();
    return kLinked;
}

void FlinkedForm::ClinkedOK_Click() {
    g.istat = ClinkedOK_f();
}

void FlinkedForm::Ccancel_Click() {
    Hide();
}

void FlinkedForm::TlinkedP2_Change() {
    // Editing the target removes the colour a refused number left on the box.
    TlinkedP2.BackColor(kWhite);
}
