/*
 * Test fixture that fills the fit form without any clicks. SetUp() readies the program state and
 * the parameter names; build() then reads those names for its row labels, so it has to run after
 * SetUp(). Rows are numbered from 0 across the whole model, and g.MP serves as the running row
 * count from which each function's first row is taken.
 */
#pragma once
// A model put on the fit form as the assembly leaves it: a flat background, then functions with their
// rows named, valued and fitted; the program state set directly, the rows made by the form's own
// routines.

#include <string>
#include <vector>

#include "app/defaults.h"
#include "fit/model_layouts.h"
#include "fit_setup/fit_form.h"
#include "platform/forms/forms.h"
#include "platform/forms/message_box.h"
#include "state/program_state.h"
#include "support/program_dir.h"

// `values` needs at least as many entries as `codes`: build() reads both with the same index.
struct FormFunction {
    int16_t model;
    std::vector<int16_t> codes;
    std::vector<std::string> values;
};

class FormModelTest : public WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        ASSERT_EQ(VRQinit(), 0);
        const auto names = layouts::parameterNames();
        // Only blank names are filled, so a name already set is kept.
        for (int c = 0; c <= 20; ++c)
            if (g.sParName(c).empty()) g.sParName(c) = std::string(names[static_cast<size_t>(c)]);
        g.ifonc = 110;
        g.ifitclass = 1;
        g.idimfunc = 1;
        forms::clearMessages();
    }

    FFit& fit() { return forms::form<FFit>(); }

    // Both bounds get the same text as the value, which leaves the row no range between them.
    void row(int16_t r, const std::string& value, const std::string& status = "fitted") {
        FFit& f = fit();
        f.TParValue[r].Text(value);
        f.TParLL[r].Text(value);
        f.TParHL[r].Text(value);
        f.CParStatus[r].Text(status);
    }

    // A flat background of value `bg`, then the functions in slots 1, 2, ...
    void build(const std::string& bg, const std::vector<FormFunction>& functions) {
        FFit& f = fit();
        g.npbck = 1;
        g.nptyp(0) = 1;
        g.iparcode(0, 1) = 9;
        g.MP = 0;
        g.nfunc = 0;
        g.ipic = 0;
        f.FitLoadFunc();
        f.FitLoadFuncPar(0, 0);
        f.FFitWindows_f(0, 0);
        f.LPar[0].Caption(g.sParName(9));
        row(0, bg);
        g.MP = 1;
        for (const FormFunction& fn : functions) {
            const int16_t s = ++g.nfunc;
            g.ipic = s;
            g.ityp(s) = fn.model;
            g.icetyp(s) = 0;
            g.nptyp(s) = static_cast<int16_t>(fn.codes.size());
            // Codes are stored from index 1, while the vector counts from 0.
            for (size_t k = 0; k < fn.codes.size(); ++k) g.iparcode(s, static_cast<int>(k + 1)) = fn.codes[k];
            f.FitLoadFunc();
            // With functions of 2 and 3 codes, the first takes rows 1 to 2 (g.MP goes from 1 to 3)
            // and the second rows 3 to 5 (g.MP becomes 6).
            const int16_t first = g.MP;
            g.MP = static_cast<int16_t>(g.MP + fn.codes.size());
            f.FitLoadFuncPar(first, static_cast<int16_t>(g.MP - 1));
            f.FFitWindows_f(first, static_cast<int16_t>(g.MP - 1));
            for (size_t k = 0; k < fn.codes.size(); ++k) {
                const auto r = static_cast<int16_t>(first + k);
                f.LPar[r].Caption(g.sParName(fn.codes[k]));
                row(r, fn.values[k]);
            }
        }
        g.nfuncx = g.nfunc;
        // Drops messages shown while building, so a test sees just its own.
        forms::clearMessages();
    }
};
