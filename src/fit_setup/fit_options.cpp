// The options of a fit on the fit window: fit type, kernel, robust rule, centre fit, symmetry, cycles,
// precision, sampling, annealing and the two resolutions.

#include <initializer_list>
#include <string>

#include "app/numeric_text.h"
#include "fit_setup/fit_codes.h"
#include "fit_setup/fit_form.h"
#include "fit_setup/list_func.h"
#include "masking/distributions.h"
#include "platform/numtext.h"
#include "state/program_state.h"

namespace {

constexpr int kEnter = 13;

const char* const kNoEffect = "Recorded with the fit, but it has no effect on the fit or on the model";

} // namespace

void setListEntry(forms::ComboBox& list, int k, const std::string& text) {
    if (k < list.ListCount() && list.List(k) == text) return;
    // Taking out the entry shown would show the next one in its place.
    const std::string shown = list.Text();
    while (list.ListCount() < k) list.AddItem(" ");
    if (k < list.ListCount()) list.RemoveItem(k);
    list.AddItem(text, k);
    list.Text(shown);
}

void FFit::connectAssemblyHandlers() {
    Cbackground.onClick = [this] { Cbackground_Click(); };
    Cbckgm.onClick = [this] { Cbckgm_Click(); };
    CBckmk.onClick = [this] { CBckmk_Click(); };
    CCnotC.onClick = [this] { CCnotC_Click(); };
    CInputFunc.onClick = [this] { CInputFunc_Click(); };
    Cdelete.onClick = [this] { Cdelete_Click(); };
    CFfitsUnit.onClick = [this] { CFfitsUnit_Click(); };
    CFuncName.onClick = [this](int i) { CFuncName_Click(i); };
    CheckDisp.onClick = [this](int i) { CheckDisp_Click(i); };
    Ccofactor.onClick = [this](int i) { Ccofactor_Click(i); };
    Ccofactor.onChange = [this](int i) { Ccofactor_Click(i); };
    CparstatusP.onClick = [this](int i) { CparstatusP_Click(i); };
    CParStatus.onClick = [this](int i) { CParStatus_Click(i); };
    TParValue.onKeyPress = [this](int i, int& key) { TParValue_KeyPress(i, key); };
    TTilt.onKeyPress = [this](int& key) { TTilt_KeyPress(key); };

    ComboFitType.onClick = [this] { ComboFitType_Click(); };
    ComboFitType.onChange = [this] { ComboFitType_Change(); };
    ComboFitKernel.onClick = ComboFitKernel.onChange = [this] { ComboFitKernel_Click(); };
    ComboRobustFit.onClick = ComboRobustFit.onChange = [this] { ComboRobustFit_Click(); };
    ComboSymmetry.onClick = ComboSymmetry.onChange = [this] { ComboSymmetry_Click(); };
    ComboCyclesNb.onClick = ComboCyclesNb.onChange = [this] { ComboCyclesNb_Click(); };
    ComboPrecision.onClick = ComboPrecision.onChange = [this] { ComboPrecision_Click(); };
    ComboSampling.onClick = ComboSampling.onChange = [this] { ComboSampling_Click(); };
    ComboCentreFit.onClick = [this] { ComboCentreFit_Click(); };
    TsimulAnneal.onChange = [this] { TsimulAnneal_Change(); };
    TsimulAnneal.onKeyPress = [this](int& key) { TsimulAnneal_KeyPress(key); };
    TkResolution.onKeyPress = [this](int& key) { TkResolution_KeyPress(key); };
    TAresolution.onKeyPress = [this](int& key) { TAresolution_KeyPress(key); };
    LpropPar.onClick = [this] { LpropPar_Click(); };

    // These are kept in the records (older files hold them) but change nothing: shown, not offered.
    for (forms::Control* c :
         std::initializer_list<forms::Control*>{&ComboSampling, &TsimulAnneal, &ComboSimAnneal}) {
        c->Enabled(false);
        c->ToolTipText(kNoEffect);
    }
    // Its own hint says as much.
    ComboSimAnneal.ToolTipText("Simulated annealing. Not yet working.");
    // New cofactor boxes copy the lowest one; only "1" changes nothing, and nothing else does more.
    for (auto& [slot, box] : Ccofactor) {
        box->Enabled(false);
        box->ToolTipText("Cofactor: sin, cos and corr_hole are recorded with the fit but have no effect "
                         "on the model");
    }
}

void FFit::fillSymmetryList() {
    if (g.sFitType == "1_dimension" || g.idimfunc == 1) {
        if (g.imask == 4) {
            setListEntry(ComboSymmetry, 0, "none");
            setListEntry(ComboSymmetry, 1, "add_180°");
            setListEntry(ComboSymmetry, 2, " ");
            setListEntry(ComboSymmetry, 3, " ");
        } else {
            setListEntry(ComboSymmetry, 0, g.imask == 0 ? " none" : "none");
        }
    } else {
        setListEntry(ComboSymmetry, 0, "none");
        setListEntry(ComboSymmetry, 1, "versus_X_axis");
        setListEntry(ComboSymmetry, 2, "versus_Y_axis");
        setListEntry(ComboSymmetry, 3, "versus_Centre");
    }
}

void FFit::ComboFitType_Click() {
    g.sFitType = ComboFitType.Text();
    g.istat = FitUnLoadAll();
    // The model is empty: the window shows it so, or a function would be put over the old background row.
    // The proposal went with the model; the actions are offered again once a model exists, as after DELETE:
    // a fit of the empty model would show the results of the model gone.
    hideModelControls();
    FAction.Visible(false);
    // The tilt and centre rows went with the model: their options ask for none until chosen again.
    g.sCentreFit = "no";
    ComboCentreFit.Text("no");
    g.sTilt = "0.";
    TTilt.Text(g.sTilt);
    setFitTypeCodes(g.sFitType);
    // No tilt for a one-dimensional fit.
    TTilt.Visible(g.idimfunc != 1 && g.idimf != 1);
    fillSymmetryList();
    rebuildCatalogue();
    showFitUnit();
}

void FFit::ComboFitType_Change() {
    g.sFitType = ComboFitType.Text();
    setFitTypeCodes(g.sFitType);
    TTilt.Visible(g.idimfunc != 1 && g.idimf != 1);
    fillSymmetryList();
    rebuildCatalogue();
    showFitUnit();
}

void FFit::hideModelControls() {
    CInputFunc.Visible(false);
    CCnotC.Visible(false);
    Lfunc.Visible(false);
    Fit_functions.Visible(false);
}

void FFit::rebuildCatalogue() {
    // A catalogue already built lists the models of the type it was built for.
    if (forms::isLoaded<ListFunc>()) g.lstat = forms::form<ListFunc>().Cfunc_f();
}

void FFit::ComboFitKernel_Click() {
    g.sFitKernel = ComboFitKernel.Text();
}
void FFit::ComboRobustFit_Click() {
    g.sRobustFit = ComboRobustFit.Text();
}
void FFit::ComboSymmetry_Click() {
    g.sSymmetry = ComboSymmetry.Text();
}
void FFit::ComboCyclesNb_Click() {
    g.sCyclesNb = ComboCyclesNb.Text();
}
void FFit::ComboPrecision_Click() {
    g.sPrecision = ComboPrecision.Text();
}
void FFit::ComboSampling_Click() {
    g.sSampling = ComboSampling.Text();
}

void FFit::ComboCentreFit_Click() {
    g.sCentreFit = ComboCentreFit.Text();
    if (g.sCentreFit != "yes") return;
    if (g.icentrefit == 0) g.icentrefit = -1;
    g.istat = TTiltCe_f();
}

void FFit::TsimulAnneal_Change() {
    const std::string text = TsimulAnneal.Text();
    if (text == "none") return;
    // A text that is no number yet (being typed) keeps the value stored.
    if (const auto v = strictNumber(text)) g.sSimulAnneal = generalSingle(static_cast<float>(*v));
}

void FFit::TsimulAnneal_KeyPress(int& key) {
    if (key == kEnter) TsimulAnneal_Change();
}

void FFit::applyResolution(bool angular) {
    forms::TextBox& box = angular ? TAresolution : TkResolution;
    const auto v = typedNumber(box.Text());
    if (!v) return; // the message is shown; the resolution stays as it was
    const auto value = static_cast<float>(*v);
    int16_t& on = angular ? g.iaresol : g.ikresol;
    const int16_t other = angular ? g.ikresol : g.iaresol;
    (angular ? g.aresol : g.kresol) = value;
    if (value != 0) {
        on = 1;
        g.npresol = 15;
        g.nupic = angular ? 11 : 10;
        g.istat = distribWeights(g.nupic);
    } else {
        on = 0;
        if (other != 1) g.npresol = 0;
    }
}

void FFit::TkResolution_KeyPress(int& key) {
    if (key != kEnter) return;
    key = 0;
    applyResolution(false);
}

void FFit::TAresolution_KeyPress(int& key) {
    if (key != kEnter) return;
    key = 0;
    applyResolution(true);
}

void FFit::LpropPar_Click() {
    LpropPar.Visible(false);
}
