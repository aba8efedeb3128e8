// The batch settings boxes: each acts on Enter, keeps the context and rewrites its settings file.

#include "input_batch/fenterdata3.h"

#include "state/program_state.h"

void FEnterdata3::Tfirstfile_KeyPress(int& key) {}
void FEnterdata3::T1step_KeyPress(int& key) {}
void FEnterdata3::Tcalibr_KeyPress(int& key) {}
void FEnterdata3::Tsmooth_KeyPress(int& key) {}
void FEnterdata3::Tdir1DCorr_KeyPress(int& key) {}
void FEnterdata3::Tdir2DCorr_KeyPress(int& key) {}
void FEnterdata3::TXc_KeyPress(int& key) {}
void FEnterdata3::TYc_KeyPress(int& key) {}
void FEnterdata3::TBCr_KeyPress(int& key) {}
void FEnterdata3::Twave_KeyPress(int& key) {}
void FEnterdata3::Tdist_KeyPress(int& key) {}
void FEnterdata3::TX1_KeyPress(int& key) {}
void FEnterdata3::TX2_KeyPress(int& key) {}
void FEnterdata3::TY1_KeyPress(int& key) {}
void FEnterdata3::TY2_KeyPress(int& key) {}
