// The run viewer.

#include "input_batch/frun.h"

#include "state/program_state.h"

Frun::Frun() : forms::Form("Frun") {
    Caption("Frun");
    CrawFiles.onClick = [this] { CrawFiles_Click(); };
    CtransFiles.onClick = [this] { CtransFiles_Click(); };
    CcorrFiles1D.onClick = [this] { CcorrFiles1D_Click(); };
    CcorrFiles2D.onClick = [this] { CcorrFiles2D_Click(); };
    Crun1.onClick = [this] { Crun1_Click(); };
    Crun11.onClick = [this] { Crun11_Click(); };
    Crun16.onClick = [this] { Crun16_Click(); };
    Cselect.onClick = [this] { Cselect_Click(); };
    Rselect.onClick = [this] { Rselect_Click(); };
}

void Frun::Form_Load() {}
void Frun::Form_KeyPress(int& key) {}
void Frun::CrawFiles_Click() {}
void Frun::CtransFiles_Click() {}
void Frun::CcorrFiles1D_Click() {}
void Frun::CcorrFiles2D_Click() {}
void Frun::Crun1_Click() {}
void Frun::Crun11_Click() {}
void Frun::Crun16_Click() {}
void Frun::Cselect_Click() {}

int16_t Frun::Crun_f() {
    return 0;
}

int16_t Frun::Rselect_f() {
    return 0;
}
