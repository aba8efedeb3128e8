#pragma once
// The run viewer: which kind of file of the chosen ranks (raw, transmission, corrected 1-D or 2-D) and
// how to run them (one file, several one after the other, several together), then the classic reading,
// correction and display of the selection.

#include <cstdint>

#include "platform/forms/controls.h"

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
};
