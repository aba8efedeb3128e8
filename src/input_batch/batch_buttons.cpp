// Role, rank and option buttons, the lists and the action buttons of the batch window.

#include "input_batch/fenterdata3.h"

#include "state/program_state.h"

void FEnterdata3::Csubstract_Click() {}
void FEnterdata3::Ccalibrate_Click() {}
void FEnterdata3::Cbackground_Click() {}
void FEnterdata3::Ccadmium_Click() {}
void FEnterdata3::CTsubstract_Click() {}
void FEnterdata3::CTcalibrate_Click() {}
void FEnterdata3::CTbackground_Click() {}
void FEnterdata3::CemptyBeam_Click() {}
void FEnterdata3::Crank_Click(int row) {}
void FEnterdata3::CrankC_Click(int row) {}
void FEnterdata3::CrankT_Click(int row) {}
void FEnterdata3::Drank_Click() {}
void FEnterdata3::CwaterFactor_Click() {}
void FEnterdata3::CWnorm_Click() {}
void FEnterdata3::C1transFile_Click() {}
void FEnterdata3::BLunit_Click() {}
void FEnterdata3::CoutFormat_Click() {}
void FEnterdata3::Cwhere_Click() {}
void FEnterdata3::Datatype_Click() {}
void FEnterdata3::ComboCalcTrans_Click() {}
void FEnterdata3::CCalMethod_Click() {}
void FEnterdata3::CdialogboxData_Click() {}
void FEnterdata3::Cinput_Click() {}
void FEnterdata3::Cmorebuttons_Click() {}
void FEnterdata3::Csaveinput_Click() {}
void FEnterdata3::CShowRun_Click() {}

int16_t FEnterdata3::whiteRankButtons() {
    return 0;
}

int16_t FEnterdata3::showInputControls() {
    return 0;
}
