#include <cmath>
#include <string>

#include "fit/model_entry.h"
#include "fit/model_layouts.h"
#include "fit_setup/fit_form.h"
#include "fit_setup/parameter_table.h"
#include "platform/forms/message_box.h"
#include "state/program_state.h"

namespace {

// The slot a refused model was to fill goes back to empty, and a slot that was just added is given
// back, so that no model number without rows stays in the table. A slot that already held a model keeps
// it (its rows still stand).
void clearRefusedSlot(int16_t slot, bool hadModel) {
    if (hadModel) return;
    if (slot >= 1 && slot <= g.ityp.ubound()) {
        g.ityp(slot) = 0;
        g.nptyp(slot) = 0;
        g.icetyp(slot) = 0;
        for (int k = g.iparcode.lbound(2); k <= g.iparcode.ubound(2); ++k) g.iparcode(slot, k) = 0;
    }
    if (slot == g.nfunc) {
        // The tilt and centre slots come back to the place the slot leaves.
        movePseudoSlots(-1);
        g.nfunc = static_cast<int16_t>(g.nfunc - 1);
        g.ipic = g.nfunc;
    }
}

int16_t refuse(int16_t slot, bool hadModel, const std::string& message) {
    forms::MsgBox(message);
    clearRefusedSlot(slot, hadModel);
    return 2;
}

bool hasDispersionBox(int16_t slot) {
    return slot >= g.idisp.lbound() && slot <= g.idisp.ubound() && g.idisp(slot) == 1;
}

} // namespace

int16_t FFit::prpaktf() {
    g.kdisp = 10;
    g.nint16 = 16;
    const int16_t slot = g.ipic;
    // A slot whose header line stands holds an installed model, which a refusal keeps.
    const bool hadModel = CFuncName.exists(slot);
    if (slot < 1 || slot > layouts::kMaxSlots)
        return refuse(slot, hadModel, layouts::limitMessage(slot, false, g.MP));
    // While a set-up is read, the reader makes the header lines; otherwise a slot with a header line
    // holds an installed model whose rows stand, and installing again would add a second set of rows.
    const bool reading = g.iOldProcess != 0 || g.iInputPar != 0 || g.iDemo != 0;
    if (hadModel && !reading)
        return refuse(slot, true,
                      "This function is installed already: \"Function\" adds a new one, \"DELETE\" starts "
                      "the model again");
    g.ifitclass = static_cast<int16_t>(std::nearbyint(g.ifonc / 100.0));
    const bool centred = g.sCnotC == "centered", notCentred = g.sCnotC == "not_centered";
    const bool ticked = hasDispersionBox(slot);
    const layouts::LayoutResult res =
        layouts::layoutOf(g.ifitclass, g.ityp(slot), notCentred, g.idimfunc, ticked, g.imask);
    if (res.refusal != layouts::Refusal::None)
        return refuse(slot, hadModel, layouts::refusalMessage(res.refusal));
    const layouts::Layout& L = res.layout;
    const std::string limit = layouts::limitMessage(slot, ticked && L.kdisp > 0, g.MP + L.count);
    if (!limit.empty()) return refuse(slot, hadModel, limit);

    if (centred) g.icetyp(slot) = 0;
    if (notCentred) g.icetyp(slot) = 1;
    if (slot <= g.idistrib.ubound()) g.idistrib(slot) = 0;
    g.nptyp(slot) = L.count;
    for (int k = g.iparcode.lbound(2); k <= g.iparcode.ubound(2); ++k) g.iparcode(slot, k) = L.code[k];
    if (L.kdisp > 0) g.kdisp = L.kdisp;

    // The slot's rows follow those of the background and of the functions before it, and come before the
    // rows of the tilt and of the centre, which the model reads last: those move down with their values.
    const PseudoRows pseudo = pseudoRows();
    const auto mp1 = static_cast<int16_t>(g.MP - pseudo.count());
    const auto mp2 = static_cast<int16_t>(mp1 + L.count - 1);
    g.MP = static_cast<int16_t>(g.MP + L.count);
    if (pseudo.count() > 0) {
        insertParameters(static_cast<int16_t>(mp1 + 1), L.count);
        g.lstat = FitLoadFuncPar(static_cast<int16_t>(g.MP - L.count), static_cast<int16_t>(g.MP - 1));
        moveRowsDown(mp1, L.count);
        // The slot's header line goes under the last row before its own.
        if (mp1 >= 1 && LRankPar.exists(static_cast<int16_t>(mp1 - 1)))
            g.ytopnext = static_cast<float>(LRankPar[static_cast<int16_t>(mp1 - 1)].Top());
    }
    // While a replay or a stored set-up is read, the reader creates the slot's controls itself.
    if (!reading) g.lstat = FitLoadFunc();
    if (pseudo.count() == 0) g.lstat = FitLoadFuncPar(mp1, mp2);
    g.istat = FFitWindows_f(mp1, mp2);
    layOutPseudoRows();

    if (CheckDisp.exists(slot)) {
        // The two power laws of the two-dimensional list admit no size distribution.
        CheckDisp[slot].Visible(!(g.idimfunc == 2 && (g.ityp(slot) == 3 || g.ityp(slot) == 4)));
    }
    if (TParValue.exists(mp1)) TParValue[mp1].SetFocus();
    return 0;
}

int16_t FFit::prpakt3() {
    g.kdisp = 10;
    g.nint16 = 16;
    g.lstat = prpaktf();
    if (g.lstat == 2) return 2;

    int total = g.npbck;
    for (int k = 1; k <= g.nfunc; ++k) total += g.nptyp(k);
    g.MP = static_cast<int16_t>(total);
    g.nfuncx = g.nfunc;

    // The pseudo-functions follow the model functions, each in its own slot. The tilt keeps the value its
    // row holds; the centre starts again from the beam centre, coded as the centre-fit entry codes it.
    auto newPseudoSlot = [](int16_t count) {
        g.nfuncx = static_cast<int16_t>(g.nfuncx + 1);
        g.nptyp(g.nfuncx) = count;
        for (int k = g.iparcode.lbound(2); k <= g.iparcode.ubound(2); ++k) g.iparcode(g.nfuncx, k) = 0;
    };
    if (g.itilt != 0) {
        newPseudoSlot(1);
        g.iparcode(g.nfuncx, 1) = 12;
        g.MP = static_cast<int16_t>(g.MP + 1);
    }
    const CentreCoordinates centre = centreCoordinates(g.imask);
    if (g.icentrefit != 0 && centre.count > 0) {
        newPseudoSlot(centre.count);
        for (int k = 0; k < centre.count; ++k) {
            g.MP = static_cast<int16_t>(g.MP + 1);
            g.iparcode(g.nfuncx, k + 1) = centre.code[k];
            g.parr(g.MP) = centreStart(centre.code[k]);
            const auto [low, high] = layouts::centreBounds(g.parr(g.MP));
            g.parlim(g.MP, 1) = low;
            g.parlim(g.MP, 2) = high;
        }
    }
    g.lstat = pwidc();
    return 0;
}
