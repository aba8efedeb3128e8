// The batch window's design, its load and layout, and the Escape key.

#include "input_batch/fenterdata3.h"

#include "state/program_state.h"

FEnterdata3::FEnterdata3() : forms::Form("FEnterdata3") {
    Caption("FEnterdata3");
    KeyPreview(true);
    wireHandlers();
}

void FEnterdata3::Form_Load() {}

int16_t FEnterdata3::Enterdata3init() {
    return 0;
}

void FEnterdata3::Form_KeyPress(int& key) {}
