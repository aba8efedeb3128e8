#pragma once
// The fit window: the fit context options, the model table (one header line per function slot, one row
// per parameter), the actions and the previous-parameter buttons. Its methods live in several files, one
// for each job: the form and its rows, the catalogue's installation of a model, the model assembly and
// the options, the launch, the records and their reading back, links, repeated functions, size
// distributions and the start-parameter proposal.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/forms/controls.h"

namespace history {
struct FileBlock;
}

// Entry k of a list set to `text`, blank entries put before it when the list is shorter. The text shown
// stays: a list made again for the data or the fit type keeps the user's choice, whatever entry held it.
void setListEntry(forms::ComboBox& list, int k, const std::string& text);

class FFit : public forms::Form {
public:
    FFit();

    // The fit context options (rows placed by FitFormInit).
    forms::Frame Fit_context{this, "Fit_context"};
    forms::Label LFitType{&Fit_context, "LFitType"};
    forms::ComboBox ComboFitType{&Fit_context, "ComboFitType"};
    forms::Label LFitKernel{&Fit_context, "LFitKernel"};
    forms::ComboBox ComboFitKernel{&Fit_context, "ComboFitKernel"};
    forms::Label LCentreFit{&Fit_context, "LCentreFit"};
    forms::ComboBox ComboCentreFit{&Fit_context, "ComboCentreFit"};
    forms::Label LRobustFit{&Fit_context, "LRobustFit"};
    forms::ComboBox ComboRobustFit{&Fit_context, "ComboRobustFit"};
    forms::Label LSymmetry{&Fit_context, "LSymmetry"};
    forms::ComboBox ComboSymmetry{&Fit_context, "ComboSymmetry"};
    forms::Label LCyclesNb{&Fit_context, "LCyclesNb"};
    forms::ComboBox ComboCyclesNb{&Fit_context, "ComboCyclesNb"};
    forms::Label LPrecision{&Fit_context, "LPrecision"};
    forms::ComboBox ComboPrecision{&Fit_context, "ComboPrecision"};
    forms::Label LSampling{&Fit_context, "LSampling"};
    forms::ComboBox ComboSampling{&Fit_context, "ComboSampling"};
    forms::Label LsimulAnneal{&Fit_context, "LsimulAnneal"};
    forms::TextBox TsimulAnneal{&Fit_context, "TsimulAnneal"};
    forms::ComboBox ComboSimAnneal{&Fit_context, "ComboSimAnneal"};
    forms::Label Lresolution{&Fit_context, "Lresolution"};
    forms::TextBox TkResolution{&Fit_context, "TkResolution"};
    forms::Label LAResol{&Fit_context, "LAResol"};
    forms::TextBox TAresolution{&Fit_context, "TAresolution"};
    forms::Label Ltilt{&Fit_context, "Ltilt"};
    forms::TextBox TTilt{&Fit_context, "TTilt"};
    forms::Label LMultipleFiles{&Fit_context, "LMultipleFiles"};
    forms::ComboBox CMultipleFiles{&Fit_context, "CMultipleFiles"};

    // The model table: headings, header lines of the slots (slot 0 the background), parameter rows
    // (row r shows parameter r + 1). Element 0 of each array is the design's; the rest are created.
    forms::Frame Fit_functions{this, "Fit_functions"};
    forms::Label LParValue{&Fit_functions, "LParValue"};
    forms::Label LParLL{&Fit_functions, "LParLL"};
    forms::Label LParHL{&Fit_functions, "LParHL"};
    forms::Label LDispersion{&Fit_functions, "LDispersion"};
    forms::Label Lcofactor{&Fit_functions, "Lcofactor"};
    forms::ControlArray<forms::CommandButton> CFuncName{&Fit_functions, "CFuncName", {0}};
    forms::ControlArray<forms::CheckBox> CheckDisp{&Fit_functions, "CheckDisp", {0}};
    forms::ControlArray<forms::ComboBox> Ccofactor{&Fit_functions, "Ccofactor", {0}};
    forms::CommandButton Cbckgm{&Fit_functions, "Cbckgm"};
    forms::ControlArray<forms::Label> LRankPar{&Fit_functions, "LRankPar", {0}};
    forms::ControlArray<forms::ComboBox> CParStatus{&Fit_functions, "CParStatus", {0}};
    forms::ControlArray<forms::CommandButton> CparstatusP{&Fit_functions, "CparstatusP", {0}};
    forms::ControlArray<forms::Label> LPar{&Fit_functions, "LPar", {0}};
    forms::ControlArray<forms::TextBox> TParValue{&Fit_functions, "TParValue", {0}};
    forms::ControlArray<forms::TextBox> TParLL{&Fit_functions, "TParLL", {0}};
    forms::ControlArray<forms::TextBox> TParHL{&Fit_functions, "TParHL", {0}};
    forms::Label Lcolor_meaning{&Fit_functions, "Lcolor_meaning"};

    // Building the model: background, functions, unit, DELETE and the start-parameter proposal.
    forms::Frame FModelBuild{this, "FModelBuild"};
    forms::CommandButton Cbackground{&FModelBuild, "Cbackground"};
    forms::Label LBack{&FModelBuild, "LBack"};
    forms::CommandButton CBckmk{&FModelBuild, "CBckmk"};
    forms::Label Lfunc{&FModelBuild, "Lfunc"};
    forms::CommandButton CInputFunc{&FModelBuild, "CInputFunc"};
    forms::CommandButton CCnotC{&FModelBuild, "CCnotC"};
    forms::CommandButton CFfitsUnit{&FModelBuild, "CFfitsUnit"};
    forms::CommandButton Cdelete{&FModelBuild, "Cdelete"};
    forms::CommandButton CproposeStPar{&FModelBuild, "CproposeStPar"};
    forms::CommandButton Cproposeandrun{&FModelBuild, "Cproposeandrun"};
    forms::Label LpropPar{&FModelBuild, "LpropPar"};

    // Actions: shown once a model exists.
    forms::Frame FAction{this, "FAction"};
    forms::CommandButton CTestF{&FAction, "CTestF"};
    forms::CommandButton FitOK{&FAction, "FitOK"};

    // Previous parameters.
    forms::Frame FParamProc{this, "FParamProc"};
    forms::CommandButton CInputPar{&FParamProc, "CInputPar"};
    forms::CommandButton CRestPrevPar{&FParamProc, "CRestPrevPar"};
    forms::CommandButton CgoonPar{&FParamProc, "CgoonPar"};

    // ---- The form and its rows (fit_form.cpp, param_rows.cpp).
    // Prepares the window for a new model; 0, or 1 when a step failed.
    int16_t FitFormInit();
    int16_t FitLoadFunc();
    int16_t FitLoadFuncPar(int16_t mp1, int16_t mp2);
    int16_t FFitWindows_f(int16_t ki, int16_t kf);
    int16_t FitUnLoadAll();
    // The header lines of slots first .. last and their results-panel labels removed where they exist.
    int16_t FitUnLoadFunc(int16_t first, int16_t last);
    int16_t FitUnLoadFuncPar(int16_t mp1, int16_t mp2);
    int16_t changeUnloadFuncPar(int16_t mp1, int16_t mp3);
    // Colours row r by its status text.
    void colourRow(int16_t r);
    // The contents of rows `at` .. MP - `count` - 1 (status, positivity, name, value and limits, and their
    // results-table rows) move `count` rows down; MP counts the rows they move to, which exist.
    void moveRowsDown(int16_t at, int16_t count);
    // Lays out again the rows of the tilt and of the centre, the last of the table, one empty pitch below
    // the functions; they keep their statuses and values.
    void layOutPseudoRows();
    // The close box hides the window: the model and the option lists stay for the next showing.
    void Form_QueryUnload(int& cancel, int unloadMode) override;

    // ---- Installing a model from the catalogue (install_model.cpp).
    // Installs model ityp(ipic) in slot ipic; 0, or 2 when the layout is refused (the slot is cleared).
    int16_t prpaktf();
    // Adds the tilt and fitted-centre rows.
    int16_t prpakt3();

    // ---- Model assembly, options, value entry, tilt and centre (model_assembly.cpp, fit_options.cpp,
    // value_entry.cpp, tilt_centre.cpp).
    void Cbackground_Click();
    int16_t CBackground_f(int16_t first, int16_t last);
    void Cbckgm_Click();
    void CInputFunc_Click();
    int16_t CInputFunc_f();
    void CBckmk_Click();
    void CCnotC_Click();
    void CFfitsUnit_Click();
    void Cdelete_Click();
    void CFuncName_Click(int index);
    void CparstatusP_Click(int index);
    void CParStatus_Click(int index);
    void Ccofactor_Click(int index);
    void CheckDisp_Click(int index);
    void ComboFitType_Click();
    void TParValue_KeyPress(int index, int& key);
    int16_t TParValue_f(int16_t index);
    // The default bounds of a typed start value v in row r: v / 3 and 3 v.
    void writeTypedBounds(int16_t r, double v);
    void TTilt_KeyPress(int& key);
    int16_t TTiltCe_f();
    // Sets the handlers of the controls above and marks the options that change no value (disabled,
    // with a tooltip); may run again.
    void connectAssemblyHandlers();
    void ComboFitType_Change();
    void ComboFitKernel_Click();
    void ComboRobustFit_Click();
    void ComboSymmetry_Click();
    void ComboCyclesNb_Click();
    void ComboPrecision_Click();
    void ComboSampling_Click();
    void ComboCentreFit_Click();
    void TsimulAnneal_Change();
    void TsimulAnneal_KeyPress(int& key);
    void TkResolution_KeyPress(int& key);
    void TAresolution_KeyPress(int& key);
    void LpropPar_Click();
    // The choices that follow the data loaded now (the window may have been set up before them): curves
    // read take the one-dimensional fit alone, without the tilt box; detector images take every fit type.
    // The unit button follows them.
    void followDataDimension();
    // The unit button names the unit in which the values typed for positions and widths are taken: that of
    // the abscissa the model runs over, or for a model still to be put that of the graph shown (FitUnit).
    void showFitUnit();
    // The symmetry list for the current fit type and filter.
    void fillSymmetryList();
    // The model catalogue, when it was built, built again for the fit type in force.
    void rebuildCatalogue();
    // The function controls and the table hidden, as on an empty form: "Background" comes first.
    void hideModelControls();
    // The k (angular when `angular`) resolution from its box's text.
    void applyResolution(bool angular);

    // ---- The launch (fit_launch.cpp).
    void FitOK_Click();
    // Turns the form into the parameter table and records it; 0, or 1 when a box is refused.
    int16_t FitOK_f();
    int16_t FitOK0_f();
    int16_t FitOK2_f();
    void CTestF_Click();
    // The action frame enabled and shown, with RUN FIT and the test calculation once the model has
    // parameters.
    void showFitActions();

    // ---- Records and reading them back (fit_records.cpp, fit_readback.cpp, restore_params.cpp).
    void Form_Load() override;
    int16_t formLoad_f();
    void CInputPar_Click();
    int16_t CInputPar_f();
    void CRestPrevPar_Click();
    int16_t CRestPrevPar_f();
    void CgoonPar_Click();
    // Installs the model of a block's parts (one per data file) on a cleared form; 0, or 1 when refused.
    int16_t installFitBlock(const std::vector<history::FileBlock>& files);
    // Clears the form and the table and names the line that cannot be taken; 1.
    int16_t refuseBlock(int32_t line, const std::string& text, const std::string& why);
    // The form and the table without the model of a block refused.
    void clearRefusedBlock();

    // ---- Links, repeated functions, size distributions (links.cpp, repeated_function.cpp,
    // size_distribution.cpp).
    void CMultipleFiles_Click();
    // Copies the model for every further data file ("repeated_function") or sets the single-function
    // mode; 0, or 1 when the copy is refused (a message says why; nothing changed).
    int16_t CMultipleFiles_f();
    // Whether the copies of a repeated function exist (the background copy of file 2 has its header).
    bool repeatedCopiesExist() const;
    // The copies' rows, header lines and results-panel entries removed: file 1's model alone stays.
    void removeRepeatedCopies();
    // A new row `row` inside slot `slot` (MP already counts it): the rows from there on, the later header
    // lines and the tilt and centre rows move one line down with their contents; the new row is a fitted
    // "0." row named by the slot's code at its place.
    int16_t insertParameterRow(int16_t row, int16_t slot);

    // ---- The start-parameter proposal (proposal.cpp).
    void CproposeStPar_Click();
    void Cproposeandrun_Click();
    int16_t CproposeStPar_f();
    // The steps both proposal buttons share: the centre search (a 7 x 7 centroid and the peak widths when
    // `widths`, else 3 x 3), the centre into the table, the proposal, the history record and the
    // serial-run step. True when a serial run is being prepared (the button then stops there).
    bool proposeFromMap(bool widths);
    // The two proposal buttons and their hint follow the model in the window, however it was put there
    // (the catalogue, a replayed or stored set-up): shown while one of its functions is a model the proposal
    // knows, hidden otherwise.
    void offerProposal();
};

// Prepares the fit window at start-up; 0 when it ran to its end.
int16_t FitFormInit();

// The number of a parameter row's box (value or bound) as RUN FIT takes it: 0 for a box left blank (or
// "."), else the typed number, an exponent typed by the user worked out as RUN FIT works it out; nothing
// once the message that refuses the text is shown.
std::optional<double> rowBoxValue(const forms::TextBox& box);
