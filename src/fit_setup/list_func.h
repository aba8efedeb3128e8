#pragma once
// The model catalogue: one entry per model of the current fit type, a description button beside each,
// and the two description pictures.

#include <cstdint>
#include <string>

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
    // Shows the catalogue on the entry of the model `name`: the last entry of that caption, else the
    // entry `fallback` (from 1; nothing when below 1), painted red, then described.
    int16_t showModel(const std::string& name, int16_t fallback);
    void CCancel_Click();
};
