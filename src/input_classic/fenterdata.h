#pragma once
// The classic data-entry form: the data source, the files of each role with their context values, the
// correction options, and the OK step that hands the input over to the data reduction.
//
// Per-file slots of the program's arrays (C_fn, Monit, ... 1..20): reference 1, calibration 2,
// background 3, cadmium 4, data file k at Nbc + k; Centre/C_Centre: X of slot s at s, Y at s + 20,
// radius at s + 40. Data row r (0..15) of the form shows data file r + 1.
//
// Where the handlers live: fenterdata.cpp (design, load, Escape), source_table.cpp (Datatype),
// options.cpp (correction options), enter_data_ok.cpp (OK, "+"), value_entry.cpp (key handlers, cvf),
// file_choice.cpp (role buttons, choosers), restore.cpp (EnterData block), remove_files.cpp (delete).

#include <cstdint>
#include <optional>
#include <string>

#include "platform/forms/controls.h"

namespace history {
class ReplayReader;
}

class FEnterData : public forms::Form {
public:
    FEnterData();

    // Data source and title.
    forms::ComboBox Datatype{this, "Datatype", -1, forms::ComboBox::DropdownList};
    forms::Label EnterData{this, "EnterData"};

    // Set-up picture: a click in one of its four areas chooses a role.
    forms::Frame FSANS{this, "FSANS"};
    forms::PictureBox PctSANS1{&FSANS, "PctSANS1"};

    // Role buttons (a two-by-two grid over the picture's table).
    forms::CommandButton CInSample{this, "CInSample"};
    forms::CommandButton CInSubstract{this, "CInSubstract"};
    forms::CommandButton CInCalibrate{this, "CInCalibrate"};
    forms::CommandButton CInBackground{this, "CInBackground"};
    forms::CommandButton CInCadmium{this, "CInCadmium"}; // hidden, no action

    // Correction options.
    forms::Frame FContext{this, "FContext"}; // "Context source"
    forms::ComboBox CWDC{&FContext, "CWDC", -1, forms::ComboBox::DropdownList};
    forms::Frame FCalMethod{this, "FCalMethod"}; // "Calibration method"
    forms::ComboBox CCalMethod{&FCalMethod, "CCalMethod", -1, forms::ComboBox::DropdownList};
    forms::Label Lthreshold{&FCalMethod, "Lthreshold"};
    forms::TextBox TCalThresh{&FCalMethod, "TCalThresh"};
    forms::Frame Smoothing{this, "Smoothing"};
    forms::CommandButton Csmooth{&Smoothing, "Csmooth"};
    forms::TextBox Tsmooth{&Smoothing, "Tsmooth"};
    forms::CommandButton CnormMonit{this, "CnormMonit"};
    forms::Frame FCadmium{this, "FCadmium"}; // "cadmium correction"
    forms::Label LCadAV{&FCadmium, "LCadAV"};
    forms::TextBox TCadAv{&FCadmium, "TCadAv"};
    forms::Label LCadMon{&FCadmium, "LCadMon"};
    forms::TextBox TCadMon{&FCadmium, "TCadMon"};
    forms::Label LFW{this, "LFW"}; // "Fw ="
    forms::TextBox FW{this, "FW"};
    forms::CommandButton Cbinning{this, "Cbinning"};
    forms::CommandButton CmdQE{this, "CmdQE"};

    // Column labels above the rows.
    forms::Label LFileName{this, "LFileName"};
    forms::Label LMonitor{this, "LMonitor"};
    forms::Label LTrans{this, "LTrans"};
    forms::Label LWav{this, "LWav"};
    forms::Label Ldist{this, "Ldist"};
    forms::Label LCell{this, "LCell"};
    forms::Label CentrX{this, "CentrX"};
    forms::Label CentrY{this, "CentrY"};
    forms::Label CentrS{this, "CentrS"};
    forms::Label Lthick{this, "Lthick"};

    // Empty-beam row (slot 4 of the arrays, the cadmium slot): filled, never shown.
    forms::CommandButton EmptyBNa{this, "EmptyBNa"};
    forms::TextBox NEmptybeam{this, "NEmptybeam"};
    forms::TextBox MEmptyBeam{this, "MEmptyBeam"};
    forms::TextBox TEmptyBeam{this, "TEmptyBeam"};
    forms::TextBox WEmptybeam{this, "WEmptybeam"};
    forms::TextBox DEmptyBeam{this, "DEmptyBeam"};
    forms::TextBox CEmptybeam{this, "CEmptybeam"};
    forms::TextBox CentrXEmptyBeam{this, "CentrXEmptyBeam"};
    forms::TextBox CentrYEmptyBeam{this, "CentrYEmptyBeam"};
    forms::TextBox CentrSEmptyBeam{this, "CentrSEmptyBeam"};
    forms::TextBox ThEmptybeam{this, "ThEmptybeam"};

    // Reference row ("- substract", slot 1 of the arrays).
    forms::CommandButton RefFNa{this, "RefFNa"};
    forms::TextBox NReference{this, "NReference"};
    forms::TextBox MReference{this, "MReference"};
    forms::TextBox TReference{this, "TReference"};
    forms::TextBox Wreference{this, "Wreference"};
    forms::TextBox DReference{this, "DReference"};
    forms::TextBox Creference{this, "Creference"};
    forms::TextBox CentrXReference{this, "CentrXReference"};
    forms::TextBox CentrYReference{this, "CentrYReference"};
    forms::TextBox CentrSReference{this, "CentrSReference"};
    forms::TextBox ThReference{this, "ThReference"};

    // Calibration row (slot 2).
    forms::CommandButton CalFNa{this, "CalFNa"};
    forms::TextBox NCalibration{this, "NCalibration"};
    forms::TextBox MCalibration{this, "MCalibration"};
    forms::TextBox TCalibration{this, "TCalibration"};
    forms::TextBox WCalibration{this, "WCalibration"};
    forms::TextBox DCalibration{this, "DCalibration"};
    forms::TextBox CCalibration{this, "CCalibration"};
    forms::TextBox CentrXCalibration{this, "CentrXCalibration"};
    forms::TextBox CentrYCalibration{this, "CentrYCalibration"};
    forms::TextBox CentrSCalibration{this, "CentrSCalibration"};
    forms::TextBox ThCalibration{this, "ThCalibration"};

    // Background row (slot 3).
    forms::CommandButton EmptyCNa{this, "EmptyCNa"};
    forms::TextBox NBackground{this, "NBackground"};
    forms::TextBox MBackground{this, "MBackground"};
    forms::TextBox TBackground{this, "TBackground"};
    forms::TextBox WBackground{this, "WBackground"};
    forms::TextBox DBackground{this, "DBackground"};
    forms::TextBox CBackground{this, "CBackground"};
    forms::TextBox CentrXBackground{this, "CentrXBackground"};
    forms::TextBox CentrYBackground{this, "CentrYBackground"};
    forms::TextBox CentrSBackground{this, "CentrSBackground"};
    forms::TextBox ThBackground{this, "ThBackground"};

    // Data rows 0..15 (row r: data file r + 1, slot Nbc + r + 1 of the arrays).
    forms::CommandButton DataFileName{this, "DataFileName"};
    forms::ControlArray<forms::TextBox> NData{
        this, "NData", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}};
    forms::ControlArray<forms::TextBox> Mdata1{
        this, "Mdata1", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}};
    forms::ControlArray<forms::TextBox> TData1{
        this, "TData1", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}};
    forms::ControlArray<forms::TextBox> WData1{
        this, "WData1", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}};
    forms::ControlArray<forms::TextBox> DData1{
        this, "DData1", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}};
    forms::ControlArray<forms::TextBox> CData1{
        this, "CData1", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}};
    forms::ControlArray<forms::TextBox> CentrXData{
        this, "CentrXData", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}};
    forms::ControlArray<forms::TextBox> CentrYData{
        this, "CentrYData", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}};
    forms::ControlArray<forms::TextBox> CentrSData{
        this, "CentrSData", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}};
    forms::ControlArray<forms::TextBox> ThData1{
        this, "ThData1", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}};

    // Actions under the rows.
    forms::CommandButton CDeleteFile{this, "CDeleteFile"};
    forms::CommandButton CreadFilesOKDraw{this, "CreadFilesOKDraw"};
    forms::CommandButton CreadFilesOK{this, "CreadFilesOK"};
    forms::CommandButton CReadFiles{this, "CReadFiles"};
    forms::CommandButton EnterDataOK{this, "EnterDataOK"};
    forms::CommandButton EnterdataOKP{this, "EnterdataOKP"};

    // The open-file dialog of every role.
    forms::CommonDialog CommonDialog1{"CommonDialog1"};

    // Load and keys (fenterdata.cpp). The load runs at creation, and again from the replay when it
    // meets an EnterData block.
    void Form_Load() override;
    void Form_KeyPress(int& key) override; // Escape quits the program, or clicks a cancel button
    void Form_Activate() override;         // every show: the settings in force (options.cpp)

    // Data source (source_table.cpp).
    void Datatype_Click();

    // Correction options (options.cpp).
    void Cbinning_Click();
    void CCalMethod_Click();
    void TCalThresh_Change();
    void TCalThresh_KeyPress(int& key);
    // Why OK refuses the text of the calibration threshold's box: a number beyond the single floats (a text
    // that is no number counts as its numeric start, or 0). Nothing when OK takes it.
    std::optional<std::string> calThreshRefusal() const;
    void CnormMonit_Click();
    void Csmooth_Click();
    void CWDC_Click();
    void TCadAv_KeyPress(int& key);
    void TCadMon_KeyPress(int& key);
    void CmdQE_Click();
    // The calibration threshold box, the normalisation and the binning captions show the values the
    // corrections use.
    void showSettingsInForce();

    // Validation and the input record (enter_data_ok.cpp). 0 success, 1 a box of a role row empty (or
    // the smoothing threshold no number), 2 a data monitor empty, 3 a data file's beam-catcher radius 0.
    // Several data files are displayed once the several-files choice is taken: without askSeveralFiles
    // the caller takes it (the choice in force), and the question is not shown.
    int16_t EnterDataOK_f(bool askSeveralFiles = true);
    // The three reading buttons: read only; read and validate; read, validate, filter and curves.
    void CReadFiles_Click();
    void CreadFilesOK_Click();
    void CreadFilesOKDraw_Click() { CreadFilesOKDraw_f(); }
    int16_t CreadFilesOKDraw_f();
    void EnterDataOK_Click();
    void EnterdataOKP_Click();

    // Entry of per-file context values (value_entry.cpp). cvf: 0 valid text, 1 invalid (message shown, with
    // `naming` in front of it: the row, "The calibration: ", as OK names it).
    int16_t cvf(const std::string& text, const std::string& naming = {});
    void CentrXEmptyBeam_KeyPress(int& key);
    void CentrYEmptyBeam_KeyPress(int& key);
    void CentrSEmptyBeam_KeyPress(int& key);
    void ThEmptybeam_KeyPress(int& key);
    void MReference_KeyPress(int& key);
    void TReference_KeyPress(int& key);
    void Wreference_KeyPress(int& key);
    void DReference_KeyPress(int& key);
    void Creference_KeyPress(int& key);
    void CentrXReference_KeyPress(int& key);
    void CentrYReference_KeyPress(int& key);
    void CentrSReference_KeyPress(int& key);
    void ThReference_KeyPress(int& key);
    void MCalibration_KeyPress(int& key);
    void TCalibration_KeyPress(int& key);
    void WCalibration_KeyPress(int& key);
    void DCalibration_KeyPress(int& key);
    void CCalibration_KeyPress(int& key);
    void CentrXCalibration_KeyPress(int& key);
    void CentrYCalibration_KeyPress(int& key);
    void CentrSCalibration_KeyPress(int& key);
    void ThCalibration_KeyPress(int& key);
    void MBackground_KeyPress(int& key);
    void TBackground_KeyPress(int& key);
    void WBackground_KeyPress(int& key);
    void DBackground_KeyPress(int& key);
    void CBackground_KeyPress(int& key);
    void CentrXBackground_KeyPress(int& key);
    void CentrYBackground_KeyPress(int& key);
    void CentrSBackground_KeyPress(int& key);
    void ThBackground_KeyPress(int& key);
    void Mdata1_KeyPress(int index, int& key);
    void TData1_KeyPress(int index, int& key);
    void WData1_KeyPress(int index, int& key);
    void DData1_KeyPress(int index, int& key);
    void CData1_KeyPress(int index, int& key);
    void CentrXData_KeyPress(int index, int& key);
    void CentrYData_KeyPress(int index, int& key);
    void CentrSData_KeyPress(int index, int& key);
    void ThData1_KeyPress(int index, int& key);
    void FW_KeyPress(int& key); // with the cadmium boxes (options.cpp)

    // Choosing the files of each role (file_choice.cpp). Choosers: 0 taken (or no name, or the
    // dialog failed for good), 1 cancelled.
    int32_t RefFileName_f();
    int32_t CalFileName_f();
    int32_t BckFileName_f();
    int16_t DataFileName_f();
    void CInSample_Click();
    void CInSubstract_Click();
    void CInCalibrate_Click();
    void CInBackground_Click();
    void CalFNa_Click();
    void DataFileName_Click();
    // The data-file choice; `roleFlag`, when given, is the role's flag the sample button set for it.
    void chooseDataFiles(int16_t* roleFlag = nullptr);
    void PctSANS1_MouseDown(int button, int shift, double x, double y); // x, y in twips

    // Restoring the input from the EnterData block that follows in the replayed file (restore.cpp).
    // 0: go on with the display steps of the load; 1: the block's first line was empty (message
    // shown), the load ends. Throws std::exception on a short or malformed block: the load catches it
    // and reads the context files instead.
    int16_t restoreEnterData_f();
    // The same from a given reader; the one above reads from replayBlock, the replayed file that the
    // replay leaves positioned after the keyword line before it runs the load again (none: a failure).
    int16_t restoreEnterData_f(history::ReplayReader& in);
    history::ReplayReader* replayBlock = nullptr;

    // Removing files (remove_files.cpp).
    void CDeleteFile_Click();
    void NReference_Click();
    void NCalibration_Click();
    void NBackground_Click();
    void NData_Click(int index);

    // "classic" on the form loaded before: the input is the user's own again. It reads with the format its
    // list shows. When a batch put its files in force meanwhile (`afterBatch`), they are none of its own: the
    // form shows no file, and the next data file chosen is its first, as on a form loaded after the batch. A
    // choice of files the form holds stays as it is.
    void showOwnInput(bool afterBatch);

private:
    void loadSteps(int16_t heldSamples); // the load after its first step, inside the load's one catch
    void readContextFiles();
    void showHeldInput(int16_t heldSamples);
    void showContext();
};
