// The rows that belong to no function: the global tilt of the model and the fitted centre. The model
// reads them from the end of the parameter list: the centre coordinates last, the tilt just before them.

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "fit/model_layouts.h"
#include "fit_setup/fit_form.h"
#include "fit_setup/parameter_table.h"
#include "platform/forms/message_box.h"
#include "platform/numtext.h"
#include "state/program_state.h"
#include "workspace/form3.h"

namespace {

constexpr int kEnter = 13;

// Bounds of a fitted centre coordinate: symmetric around the value, at least one cell either side, the
// same rule as layouts::centreBounds (the catalogue's installation of a model).
std::string rounded4(double v) {
    return generalDouble(std::round(v * 1e4) / 1e4);
}

// The centre rows present (0 when none): the count of the slot after the functions and the tilt.
int centreRowsPresent() {
    if (g.icentrefit != 1) return 0;
    const int slot = g.nfunc + 1 + (g.itilt == 1 ? 1 : 0);
    return slot <= layouts::kMaxSlots ? g.nptyp(slot) : 0;
}

} // namespace

void FFit::TTilt_KeyPress(int& key) {
    if (key != kEnter) return;
    key = 0;
    const auto v = strictNumber(TTilt.Text());
    if (!v) {
        forms::MsgBox("This is not a number:  " + TTilt.Text());
        return;
    }
    if (*v == 0) return;
    if (g.itilt == 0) g.itilt = -1;
    g.istat = TTiltCe_f();
}

int16_t FFit::TTiltCe_f() {
    if (g.nfuncx == 0) g.nfuncx = g.nfunc;
    // The background rows count from the moment something follows them, as for a function.
    if (g.MP == 0) g.MP = g.npbck;
    const bool tiltRequested = g.itilt < 0;
    const bool centreRequested = g.icentrefit < 0;
    const CentreCoordinates coordinates = centreCoordinates(g.imask);
    int d = 0;
    if (centreRequested) {
        if (coordinates.count == 0) {
            // Without a filter type no coordinate is defined: the model would read a centre it has not.
            g.icentrefit = 0;
            forms::MsgBox("A centre fit needs a filter (rectangle or sector): choose one first");
            if (!tiltRequested) return 0;
        } else {
            d = coordinates.count;
        }
    }
    const int created = (tiltRequested ? 1 : 0) + d;
    if (created > 0 && (g.MP + created > layouts::kMaxParameters || g.nfunc + 2 > layouts::kMaxSlots)) {
        forms::MsgBox("The model holds " + std::to_string(layouts::kMaxParameters) + " parameters at most");
        if (tiltRequested) g.itilt = 0;
        if (centreRequested) g.icentrefit = 0;
        return 0;
    }
    // A tilt asked for after the centre rows goes before them: they move one row down.
    const int centreBefore = tiltRequested ? centreRowsPresent() : 0;

    Form3& results = forms::form<Form3>();
    for (int k = 0; k < created; ++k) {
        g.nfuncx = static_cast<int16_t>(g.nfuncx + 1);
        const int16_t row = g.MP;
        FitLoadFuncPar(row, row);
        if (LPar.exists(row)) LPar[row].Visible(true);
        results.LRpar.Load(row);
        results.TRvaluei.Load(row);
        results.LRvaluef.Load(row);
        results.LRvaluer.Load(row);
        g.LoadedPar(row) = 1;
        g.MP = static_cast<int16_t>(g.MP + 1);
    }
    if (tiltRequested) g.itilt = 1;
    if (centreRequested && d > 0) g.icentrefit = 1;

    const auto setName = [&](int r, int code) {
        const std::string name = g.sParName(code);
        if (LPar.exists(r - 1)) LPar[r - 1].Caption(name);
        if (results.LRpar.exists(r - 1)) results.LRpar[r - 1].Caption(name);
    };

    if (centreBefore > 0) {
        // Parameters, statuses and the centre slot move one place on; the tilt takes the freed place.
        const int first = g.MP - centreBefore + 1; // the first centre parameter once moved
        for (int r = g.MP; r >= first; --r) {
            g.parr(r) = g.parr(r - 1);
            g.parlim(r, 1) = g.parlim(r - 1, 1);
            g.parlim(r, 2) = g.parlim(r - 1, 2);
            g.ipospar(r) = g.ipospar(r - 1);
        }
        const int slot = g.nfunc + 1;
        g.nptyp(slot + 1) = g.nptyp(slot);
        for (int k = 1; k <= centreBefore; ++k) {
            g.iparcode(slot + 1, k) = g.iparcode(slot, k);
            setName(first + k - 1, g.iparcode(slot + 1, k));
        }
    }

    if (g.icentrefit == 1 && centreRequested && d > 0) {
        const int slot = g.nfunc + 1 + g.itilt;
        g.nptyp(slot) = static_cast<int16_t>(d);
        for (int k = 0; k < d; ++k) {
            const int r = g.MP - d + 1 + k;
            const int16_t code = coordinates.code[k];
            g.parr(r) = centreStart(code);
            g.iparcode(slot, k + 1) = code;
            const auto [lo, hi] = layouts::centreBounds(g.parr(r));
            g.parlim(r, 1) = lo;
            g.parlim(r, 2) = hi;
            setName(r, code);
        }
    }
    // The number of centre rows that follow the tilt.
    const int di = centreRowsPresent();
    if (g.itilt == 1) {
        g.tilt = static_cast<float>(valText(TTilt.Text()));
        const int r = g.MP - di;
        g.parr(r) = g.tilt;
        g.parlim(r, 1) = 0.3 * g.tilt;
        g.parlim(r, 2) = 3 * g.tilt;
        g.nptyp(g.nfunc + 1) = 1;
        g.iparcode(g.nfunc + 1, 1) = 12;
        setName(r, 12);
    }
    g.nfuncx = static_cast<int16_t>(g.nfunc + (g.itilt == 1 ? 1 : 0) + (g.icentrefit == 1 ? 1 : 0));

    // Lay out again the rows of the tilt and the centre, one empty pitch above them.
    const int ki = g.MP - (g.itilt == 1 ? 1 : 0) - di;
    g.ytopnext = g.ytopnext + g.dyrow;
    g.istat = FFitWindows_f(static_cast<int16_t>(ki), static_cast<int16_t>(g.MP - 1));
    g.ytopnext = g.ytopnext - 2 * g.dyrow;
    for (int row = ki; row < g.MP; ++row) {
        const int p = row + 1;
        if (LRankPar.exists(row)) LRankPar[row].Caption(std::to_string(p));
        if (LPar.exists(row) && results.LRpar.exists(row)) LPar[row].Caption(results.LRpar[row].Caption());
        if (TParValue.exists(row)) {
            TParValue[row].Text(rounded4(g.parr(p)));
            TParLL[row].Text(rounded4(g.parlim(p, 1)));
            TParHL[row].Text(rounded4(g.parlim(p, 2)));
        }
        g.ipa(p) = 1;
        g.lpa(p) = static_cast<int16_t>(p);
        g.linkpar(p) = 0;
    }
    return 0;
}
