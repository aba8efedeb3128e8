#pragma once
// The size-distribution dialog of function slot nupic: one of eight laws, or none, and the number of
// integration steps. It is loaded once and shown again at each click of a Dispersion box; the close box
// hides it.

#include <cstdint>

#include "platform/forms/controls.h"

class FDistrib : public forms::Form {
public:
    FDistrib();

    forms::Label LDistribution{this, "LDistribution"};
    forms::ControlArray<forms::CommandButton> Cdistrib{this, "Cdistrib", {0, 1, 2, 3, 4, 5, 6, 7}};
    forms::ControlArray<forms::CommandButton> Bdistrib{this, "Bdistrib", {0, 1, 2, 3, 4, 5, 6, 7}};
    forms::Label Label2{this, "Label2"};
    forms::Image ImageD{this, "ImageD"};
    forms::Label Label1{this, "Label1"};
    forms::TextBox Tninteg{this, "Tninteg"};
    forms::CommandButton CnoDistrib{this, "CnoDistrib"};

    void Form_Load() override;
    // Takes the slot to edit (nupic) each time the dialog is shown: nupic is also the models' walking
    // index and the resolution entry's table number, so it may change while the dialog stays open.
    void Form_Activate() override;
    // The close box hides the dialog; the Dispersion box of the slot is put back to what the slot has.
    void Form_QueryUnload(int& cancel, int unloadMode) override;

    void Cdistrib_Click(int index);
    void CnoDistrib_Click();
    void Bdistrib_Click(int index);
    void Tninteg_KeyPress(int& key);
    // Reads the number of integration steps from Tninteg: a whole number, taken into 1..256 (the tables
    // hold 256 points); a refused text leaves ninteg and puts its value back in the box. Tables already
    // built are rebuilt over the new count (the Schultz-Zimm and log-normal rows take the count their width
    // needs, whatever ninteg says). 0 taken as typed, 1 clamped, 2 refused.
    int16_t Tninteg_f();

    // The slot the dialog edits.
    int16_t slot() const { return slot_; }

private:
    int16_t slot_ = 0;
};

// The file of the picture of law `law` (1..5) under the program directory; empty for the laws without one.
const char* distributionPicture(int16_t law);
