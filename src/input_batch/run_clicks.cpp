// Double clicks on the names of the batch window: run a file at once or add its rank to the selection.

#include "input_batch/fenterdata3.h"

#include "state/program_state.h"

void FEnterdata3::Tfilename_DblClick(int copy, int row) {}
void FEnterdata3::TFilenameT_DblClick(int copy, int row) {}
void FEnterdata3::TfilenameC_DblClick(int row) {}
void FEnterdata3::TfilenameC1_DblClick(int row) {}
void FEnterdata3::roleBox_DblClick(forms::ControlArray<forms::TextBox>& boxes, int box) {}

int16_t FEnterdata3::ViewRun(int16_t row) {
    return 0;
}
