#pragma once
// The model catalogue: one entry per model of the current fit type, a description button beside each,
// and the two description pictures.

#include <cstdint>

#include "platform/forms/controls.h"

class ListFunc : public forms::Form {
public:
    ListFunc();

    forms::ControlArray<forms::CommandButton> CFunc{this, "CFunc", {0, 1}};
    forms::ControlArray<forms::CommandButton> descriptor{this, "descriptor", {0, 1}};
    forms::Label Ldescriptor{this, "Ldescriptor"};
    forms::Image Image2{this, "Image2"};
    forms::Image Image3{this, "Image3"};
    forms::CommandButton CCancel{this, "CCancel"};

    void Form_Load() override;
    // Builds the catalogue for the current fit type.
    int16_t Cfunc_f();
    // The user chose entry index: the model goes into slot ipic and is installed.
    void CFunc_Click(int index);
    void descriptor_Click(int index);
    int16_t descriptor_f(int index);
    // Describes and highlights entry iFuncSel - 1.
    int16_t Cfunc2_f();
    void CCancel_Click();
};
