#pragma once
// The link dialog: parameter j1 of the fit form follows a lower-numbered parameter, value = a x value(j) + b.
// It is loaded once and afterwards only shown and hidden (OK, cancel and the close box hide it), so its
// boxes keep what was typed for the next link.

#include <cstdint>

#include "platform/forms/controls.h"

class FlinkedForm : public forms::Form {
public:
    FlinkedForm();

    forms::Label L_complete_textboxes{this, "L_complete_textboxes"};
    forms::Label LlinkedPar1{this, "LlinkedPar1"};
    forms::TextBox TLinkedP1{this, "TLinkedP1"};
    forms::Label LlinkedPar2{this, "LlinkedPar2"};
    forms::TextBox TlinkedP2{this, "TlinkedP2"};
    forms::Label LlinkedPar3{this, "LlinkedPar3"};
    forms::TextBox TlinkedP3{this, "TlinkedP3"};
    forms::CommandButton ClinkedOK{this, "ClinkedOK"};
    forms::CommandButton CCancel{this, "CCancel"};

    // Lays the equation row out and names parameter j1.
    void Form_Load() override;
    // The close box hides the window as cancel does.
    void Form_QueryUnload(int& cancel, int unloadMode) override;

    // Statuses of ClinkedOK_f.
    static constexpr int16_t kLinked = 0;
    static constexpr int16_t kBadTarget = 1; // j not below i, above MP, or not a 16-bit whole number
    static constexpr int16_t kBadNumber = 2; // a, b or the target's value box is not a number
    static constexpr int16_t kNoRow = 3;     // j1 names no row of the fit form

    // Checks the three boxes and stores the link of parameter j1; the dialog hides only when stored.
    int16_t ClinkedOK_f();
    void ClinkedOK_Click();
    void Ccancel_Click();
    void TlinkedP2_Change();
};
