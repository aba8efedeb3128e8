// Typing in the cells of the batch tables, the role boxes and the thicknesses.

#include "input_batch/fenterdata3.h"

#include "state/program_state.h"

void FEnterdata3::Tfilename_KeyPress(int copy, int row, int& key) {}
void FEnterdata3::TFilenameT_KeyPress(int copy, int row, int& key) {}
void FEnterdata3::TfilenameC_KeyPress(int row, int& key) {}
void FEnterdata3::TfilenameC1_KeyPress(int row, int& key) {}
void FEnterdata3::Tsubstract_KeyPress(int box, int& key) {}
void FEnterdata3::Tcalibrate_KeyPress(int box, int& key) {}
void FEnterdata3::Tbackground_KeyPress(int box, int& key) {}
void FEnterdata3::Tcadmium_KeyPress(int box, int& key) {}
void FEnterdata3::TTsubstract_KeyPress(int box, int& key) {}
void FEnterdata3::TTcalibrate_KeyPress(int box, int& key) {}
void FEnterdata3::TTbackground_KeyPress(int box, int& key) {}
void FEnterdata3::Temptybeam_KeyPress(int box, int& key) {}
void FEnterdata3::TthckSample_KeyPress(int row, int& key) {}
void FEnterdata3::TthckSubstract_KeyPress(int& key) {}
void FEnterdata3::TthckCalibrate_KeyPress(int& key) {}
void FEnterdata3::TthckBackground_KeyPress(int& key) {}
void FEnterdata3::HScroll1_Change() {}

int16_t FEnterdata3::showTransControls() {
    return 0;
}
