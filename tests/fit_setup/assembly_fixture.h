#pragma once
// The fit window with the program's start values, its handlers set, and a model of n parameter rows.

#include <string>

#include "app/defaults.h"
#include "fit_setup/fit_form.h"
#include "platform/forms/forms.h"
#include "platform/forms/message_box.h"
#include "state/program_state.h"
#include "support/program_dir.h"
#include "workspace/form3.h"

class AssemblyTest : public WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        // The workspace window holds the result rows; loading it runs the start-up first.
        forms::form<Form3>();
        VRQinit();
        // The names the rows of these tests show.
        g.sParName(1) = "X0";
        g.sParName(2) = "Y0";
        g.sParName(12) = "tilt";
        f = &forms::form<FFit>();
        f->connectAssemblyHandlers();
    }
    // A flat background and one function: n parameters, rows 0 .. n - 1, values 1 .. n.
    void model(int n) {
        g.npbck = 1;
        g.nptyp(0) = 1;
        g.nfunc = g.ipic = 1;
        g.nptyp(1) = static_cast<int16_t>(n - 1);
        g.MP = static_cast<int16_t>(n);
        int16_t first = 1; // rows made before stay
        while (first < n && f->TParValue.exists(first)) ++first;
        if (first < n) f->FitLoadFuncPar(first, static_cast<int16_t>(n - 1));
        for (int r = 0; r < n; ++r) {
            f->TParValue[r].Text(std::to_string(r + 1));
            f->LPar[r].Visible(true);
            f->TParValue[r].Visible(true);
            g.parr(r + 1) = r + 1;
        }
    }
    static int enter() { return 13; }
    FFit* f = nullptr;
};
