#pragma once
// The run viewer: which kind of file of the chosen ranks (raw, transmission, corrected 1-D or 2-D) and
// how to run them (one file, several one after the other, several together), then the classic reading,
// correction and display of the selection.

#include <cstdint>
#include <string>

#include "platform/forms/controls.h"

// The kind of file the run viewer shows, from its four kind flags (None when no kind is chosen).
enum class RunFileKind { None, Raw, Transmission, Corrected1D, Corrected2D };
RunFileKind chosenRunFileKind();

// The full path of the file of `rank` of a kind. Raw and transmission files: copy `column` (1..5) of the
// run table, Dir_data + "/" + namePrefix + name + nameSuffix. Corrected files: from an acquisition
// command file (extInput ".sca"), whole names in Dir_data; placed by the name input as short names
// (sWhere "corr_data_1D" / "corr_data_2D"), prefix and suffix around them in the output folder; written
// by the collective correction, whole names in the output folder (Dir1DCorr, Dir2DCorr below the program
// directory). A rank outside 1..1000 has no name.
std::string runFilePath(RunFileKind kind, int32_t rank, int16_t column);
// The path of a corrected name (2-D or 1-D) by the rules above.
std::string correctedRunPath(const std::string& name, bool twoD);

// The data source chosen for the batch reads curves itself ("Berlin_1"): its corrected curves keep their
// reader. Every other source, the Berlin maps included, has its corrected curves read as simple 1-D
// files (the batch writes the Berlin ones as comma-separated points, which that reader takes).
bool berlinCurveSource();

class Frun : public forms::Form {
public:
    Frun();

    forms::Label Lrun{this, "Lrun"};
    forms::CommandButton CrawFiles{this, "CrawFiles"};       // "raw files"
    forms::CommandButton CtransFiles{this, "CtransFiles"};   // "transmission files"
    forms::CommandButton CcorrFiles1D{this, "CcorrFiles1D"}; // "1D corrected files"
    forms::CommandButton CcorrFiles2D{this, "CcorrFiles2D"}; // "2D corrected files"
    forms::CommandButton Crun1{this, "Crun1"};
    forms::CommandButton Crun11{this, "Crun11"};
    forms::CommandButton Crun16{this, "Crun16"};
    forms::Label Lfrom{this, "Lfrom"};
    forms::TextBox TfromC{this, "TfromC"};
    forms::Label Lto{this, "Lto"};
    forms::TextBox TtoC{this, "TtoC"};
    forms::Label LmanInput{this, "LmanInput"};
    forms::CommandButton Rselect{this, "Rselect"}; // "Run selection"
    forms::CommandButton Cselect{this, "Cselect"}; // "Clear selection"

    void Form_Load() override;
    void Form_KeyPress(int& key) override; // Escape ends the program
    void CrawFiles_Click();
    void CtransFiles_Click();
    void CcorrFiles1D_Click();
    void CcorrFiles2D_Click();
    void Crun1_Click();
    void Crun11_Click();
    void Crun16_Click();
    void Cselect_Click();
    void Rselect_Click() { Rselect_f(); }
    // Clears the selection; shows the selection controls in the several-files modes. Returns 0.
    int16_t Crun_f();
    // Runs the selection through the classic reading, correction and display. Returns 0.
    int16_t Rselect_f();

private:
    // One file-kind button: its flag, its colour, the mode buttons shown and the selection hidden.
    void chooseKind(forms::CommandButton& button, int16_t& flag);
    void chooseMode(int16_t run1, int16_t run11, int16_t run16, const std::string& word);
    void showSelectionControls(bool show);
    // The ranks of the from/to boxes into the selection; false (after the box's message) when a box does
    // not hold a whole number.
    bool selectBoxRange();
};
