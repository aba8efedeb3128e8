// Building the model on the fit window: the background, the functions, the statuses and positivity of
// the parameters, the per-function options, the unit shown and deleting the whole model.

#include <string>

#include "app/numeric_text.h"
#include "fit/model_layouts.h"
#include "fit_setup/fdistrib.h"
#include "fit_setup/fit_form.h"
#include "fit_setup/flinked_form.h"
#include "fit_setup/list_func.h"
#include "fit_setup/parameter_table.h"
#include "graphics/fmenuscal.h"
#include "input_classic/chosen_files.h"
#include "input_classic/fenterdata.h"
#include "masking/model_abscissa.h"
#include "platform/forms/message_box.h"
#include "platform/numtext.h"
#include "state/program_state.h"
#include "workspace/form3.h"

namespace {

constexpr int32_t kYellow = forms::RGB(255, 255, 0);
constexpr int32_t kWhite = forms::RGB(255, 255, 255);
constexpr int32_t kFunctionBlue = forms::RGB(116, 208, 241);

} // namespace

void FFit::Cbackground_Click() {
    g.MP = 0;
    g.npbck = 1;
    g.nptyp(0) = 1;
    g.lstat = CBackground_f(0, 0);
    g.ibacksub = 1;
    // A graph settings window loaded later reads the switch itself.
    if (forms::isLoaded<FMenuScal>()) forms::form<FMenuScal>().CBackSub.Caption("background_substraction_on");
    if (TParValue.exists(0) && Visible()) TParValue[0].SetFocus();
}

int16_t FFit::CBackground_f(int16_t first, int16_t last) {
    Fit_functions.Visible(true);
    FitLoadFunc();
    FitLoadFuncPar(first, last);
    FFitWindows_f(first, last);
    TParValue[0].Text("0");
    TParLL[0].Text("0");
    TParHL[0].Text("0");
    if (g.sBckmk == "mouse") {
        // The intensity of the map cell clicked before the button was pressed.
        if (forms::serviceMode() == forms::ServiceMode::Interactive) forms::form<Form3>().Show();
        const float v = g.Iclick;
        TParValue[0].Text(generalSingle(v));
        writeTypedBounds(0, v);
    }
    CParStatus[0].Text("fitted");
    return 0;
}

void FFit::Cbckgm_Click() {
    g.npbck = 3;
    g.nptyp(0) = 3;
    FitLoadFunc();
    FitLoadFuncPar(1, 2);
    FFitWindows_f(1, 2);
}

void FFit::CBckmk_Click() {
    if (g.sBckmk == "keyboard")
        g.sBckmk = "mouse";
    else if (g.sBckmk == "mouse")
        g.sBckmk = "keyboard";
    CBckmk.Caption(g.sBckmk);
}

void FFit::CCnotC_Click() {
    if (g.sCnotC == "not_centered")
        g.sCnotC = "centered";
    else if (g.sCnotC == "centered")
        g.sCnotC = "not_centered";
    CCnotC.Caption(g.sCnotC);
}

void FFit::Ccofactor_Click(int index) {
    if (index < g.sCofactor.lbound() || index > g.sCofactor.ubound() || !Ccofactor.exists(index)) return;
    g.sCofactor(index) = Ccofactor[index].Text();
    g.icofac(index) = static_cast<int16_t>(index);
}

void FFit::CheckDisp_Click(int index) {
    if (!CheckDisp.exists(index) || index < g.idisp.lbound() || index > g.idisp.ubound()) return;
    if (index > layouts::kMaxDispersionSlot) {
        // Only functions 1 to 9 have a distribution table; unticking comes back here quietly.
        g.idisp(index) = 0;
        if (CheckDisp[index].Value() != 0) {
            forms::MsgBox("A size distribution is possible for the functions 1 to " +
                          std::to_string(layouts::kMaxDispersionSlot) + " only");
            CheckDisp[index].Value(0);
        }
        return;
    }
    g.nupic = static_cast<int16_t>(index);
    g.idisp(index) = static_cast<int16_t>(CheckDisp[index].Value() == 1 ? 1 : 0);
    if (g.iOldProcess == 0) forms::form<FDistrib>().Show();
}

void FFit::CFuncName_Click(int index) {
    if (!CFuncName.exists(index)) return;
    g.istat = forms::form<ListFunc>().showModel(CFuncName[index].Caption(), g.iFuncSel);
}

void FFit::CparstatusP_Click(int index) {
    const int i = index + 1;
    if (i < 1 || i > layouts::kMaxParameters || !CparstatusP.exists(index)) return;
    int16_t& p = g.ipospar(i);
    if (p == 0) p = 2; // passes through 2 so that one click makes one step
    if (p == 1) {
        p = 0;
        CparstatusP[index].Caption("");
    } else if (p == 2) {
        p = 1;
        CparstatusP[index].Caption(">0");
    }
}

void FFit::CParStatus_Click(int index) {
    const int i = index + 1;
    if (i < 1 || i > layouts::kMaxParameters || !CParStatus.exists(index)) return;
    g.j1 = static_cast<int16_t>(i);
    const std::string text = CParStatus[index].Text();
    int32_t colour = 0;
    std::string meaning;
    if (text == "fixed") {
        colour = kYellow;
        g.ipa(i) = 0;
        meaning = "Yellow colour means the parameter is fixed";
    } else if (text == "fitted") {
        colour = kWhite;
        g.ipa(i) = 1;
        meaning = "White colour means the parameter will be fitted";
    } else if (text == "linked") {
        colour = g.colLinked;
        g.ipa(i) = 2;
        meaning = "Red colour means the parameter is linked";
    }
    if (!meaning.empty()) {
        colourRow(static_cast<int16_t>(index));
        if (text == "linked") {
            FlinkedForm& links = forms::form<FlinkedForm>();
            links.Show();
            links.LlinkedPar1.Caption("parameter(" + std::to_string(i) + ") = ");
            links.LlinkedPar2.Caption(" * parameter(");
            links.LlinkedPar3.Caption(")  +  ");
        }
        Lcolor_meaning.Caption(meaning);
        Lcolor_meaning.BackColor(colour);
        Lcolor_meaning.Top(10000);
    }
    Lcolor_meaning.Visible(true);
}

void FFit::CInputFunc_Click() {
    if (g.imult == 2) CMultipleFiles.BackColor(kFunctionBlue);
    g.lstat = CInputFunc_f();
}

int16_t FFit::CInputFunc_f() {
    forms::form<ListFunc>().Show();
    if (g.MP == 0) g.MP = g.npbck;
    for (int16_t k = 0; k < g.MP; ++k) {
        if (!TParValue.exists(k)) continue;
        TParValue[k].Text(checkNumText(TParValue[k].Text(), 16, sourceOf(TParValue[k])));
        if (g.badChar != "0") {
            forms::MsgBox("There is an invalid character:  " + g.badChar + "\n\r" + TParValue[k].Text());
            return 0;
        }
        if (TParValue[k].Text() == " ") {
            TParValue[k].Text("0.");
            TParLL[k].Text("0.");
            TParHL[k].Text("0.");
            CParStatus[k].Text("fitted");
        }
    }
    // The tilt and centre slots follow the functions: a new function needs its slot and a row.
    const int pseudo = (g.itilt != 0 ? 1 : 0) + (g.icentrefit != 0 ? 1 : 0);
    if (g.nfunc + pseudo >= layouts::kMaxSlots) {
        forms::MsgBox("The model holds " + std::to_string(layouts::kMaxSlots) + " functions at most");
        return 0;
    }
    if (g.MP >= layouts::kMaxParameters) {
        forms::MsgBox("The model holds " + std::to_string(layouts::kMaxParameters) + " parameters at most");
        return 0;
    }
    // The new slot takes the place after the functions: the tilt and centre slots move one on.
    movePseudoSlots(1);
    if (g.nfunc == 0) forgetModelGraph(g); // a new model, typed for the graph shown
    g.nfunc = static_cast<int16_t>(g.nfunc + 1);
    g.ipic = g.nfunc;
    showFitUnit();
    return 0;
}

void FFit::Cdelete_Click() {
    g.MP = 0;
    g.nfunc = 0;
    g.iresloaded = 0;
    FAction.Visible(false);
    for (int k = 1; k <= 10; ++k) g.LoadedFunc(k) = 0;
    for (int k = 1; k <= 43; ++k) g.LoadedPar(k) = 0;
    // The tilt, centre and size distributions of the model go with it: a new model would otherwise
    // count parameters that have no row and average its functions over the old widths.
    g.itilt = 0;
    g.icentrefit = 0;
    g.nfuncx = 0;
    g.sCentreFit = "no";
    for (int p = 1; p <= layouts::kMaxParameters; ++p) g.idispar(p, 1) = g.idispar(p, 2) = 0;
    for (int s = 1; s <= layouts::kMaxDispersionSlot; ++s) {
        g.idisp(s) = 0;
        g.idistrib(s) = 0;
        g.ipdistrib(s) = 0;
        for (int k = 1; k <= 256; ++k) g.cdist(k, s) = g.bdist(k, s) = k == 1 ? 1.0f : 0.0f;
        g.bdistmax(s) = 1;
    }
    const bool workspaceShown = forms::isLoaded<Form3>(), shown = Visible();
    forms::unload<Form3>();
    // This window goes too: the start-up routine builds it again in its first state.
    forms::unload<FFit>();
    g.istat = ::FitFormInit();
    // The new window's actions stay hidden until a model exists again.
    forms::form<FFit>().FAction.Visible(false);
    // The data in force drawn again: files chosen in the input form and not read stay chosen.
    if (forms::isLoaded<FEnterData>()) {
        const chosen_files::InForce inForce;
        g.istat = forms::form<FEnterData>().CreadFilesOKDraw_f();
    }
    // The user deleted a model, not the windows: both come back, empty.
    if (workspaceShown && !forms::isLoaded<Form3>()) forms::form<Form3>().Show();
    if (shown) forms::form<FFit>().Show();
}

void FFit::CFfitsUnit_Click() {
    // The values are taken in the model's unit whatever the button says: it names no other (the results
    // panel shows them in each unit, and takes a value typed there back in the model's).
    showFitUnit();
}
