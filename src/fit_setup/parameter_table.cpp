/*
 * Shifts entries of the global parameter table and of the slot table when a parameter or slot is
 * added or taken away, and tells whether the table belongs to the data last read. Parameters are
 * copied whole and the links renumbered in a second pass, so a link follows its target. The state
 * is all in g, and callers set MP before the parameter moves.
 */
#include "fit_setup/parameter_table.h"

#include "fit/model_layouts.h"
#include "state/program_state.h"

namespace {

// The link is copied as it stands; insertParameters and removeParameter renumber it once all
// entries are in place.
void copyParameter(int16_t to, int16_t from) {
    g.parr(to) = g.parr(from);
    g.parr0(to) = g.parr0(from);
    g.ipa(to) = g.ipa(from);
    g.sParStatus(to) = g.sParStatus(from);
    g.linkpar(to) = g.linkpar(from);
    g.ipospar(to) = g.ipospar(from);
    for (int c = 1; c <= 2; ++c) {
        g.alink(to, c) = g.alink(from, c);
        g.parlim(to, c) = g.parlim(from, c);
        g.idispar(to, c) = g.idispar(from, c);
    }
}

void clearParameter(int16_t p) {
    g.parr(p) = g.parr0(p) = 0;
    g.ipa(p) = 1;
    g.sParStatus(p) = "fitted";
    g.linkpar(p) = 0;
    g.ipospar(p) = 1;
    g.alink(p, 1) = 1;
    g.alink(p, 2) = 0;
    g.parlim(p, 1) = g.parlim(p, 2) = 0;
    g.idispar(p, 1) = g.idispar(p, 2) = 0;
}

void copySlot(int to, int from) {
    g.nptyp(to) = g.nptyp(from);
    for (int k = g.iparcode.lbound(2); k <= g.iparcode.ubound(2); ++k)
        g.iparcode(to, k) = g.iparcode(from, k);
}

void clearSlot(int s) {
    g.nptyp(s) = 0;
    for (int k = g.iparcode.lbound(2); k <= g.iparcode.ubound(2); ++k) g.iparcode(s, k) = 0;
}

} // namespace

// Emptying the table (MP = 0) ends this as surely as reading other data does.
bool modelOfDataInForce() {
    return g.MP > 0 && g.modelData == g.dataRead;
}

bool fitOfDataInForce() {
    return g.icod >= 4 && modelOfDataInForce();
}

void insertParameters(int16_t at, int16_t count) {
    if (count <= 0) return;
    // Runs from the end so no entry is overwritten before it is copied: with MP 7, at 3 and count
    // 2, 7 takes 5, 6 takes 4 and 5 takes 3, then 3 and 4 are cleared.
    for (int16_t p = g.MP; p >= at + count; --p) copyParameter(p, static_cast<int16_t>(p - count));
    for (int16_t p = at; p < at + count; ++p) clearParameter(p);
    for (int16_t p = 1; p <= g.MP; ++p)
        if (g.linkpar(p) >= at) g.linkpar(p) = static_cast<int16_t>(g.linkpar(p) + count);
}

void removeParameter(int16_t at) {
    for (int16_t p = at; p <= g.MP; ++p) copyParameter(p, static_cast<int16_t>(p + 1));
    clearParameter(static_cast<int16_t>(g.MP + 1));
    for (int16_t p = 1; p <= g.MP; ++p) {
        if (g.linkpar(p) == at)
            g.linkpar(p) = 0;
        else if (g.linkpar(p) > at)
            --g.linkpar(p);
    }
}

PseudoRows pseudoRows() {
    PseudoRows p;
    if (g.itilt > 0 && g.nfunc + 1 <= g.nptyp.ubound()) p.tilt = g.nptyp(g.nfunc + 1);
    if (g.icentrefit > 0 && g.nfuncx > g.nfunc && g.nfuncx <= g.nptyp.ubound()) p.centre = g.nptyp(g.nfuncx);
    return p;
}

void movePseudoSlots(int by) {
    if (g.itilt != 1 && g.icentrefit != 1) return;
    const int first = g.nfunc + 1, last = g.nfuncx;
    if (last < first || by == 0 || last + by > layouts::kMaxSlots || first + by < 1) return;
    if (by > 0) {
        // Last slot first, as the ranges overlap: slots 3 and 4 moved by 1 become 4 and 5, and
        // slot 3 is cleared.
        for (int s = last; s >= first; --s) copySlot(s + by, s);
        for (int s = first; s < first + by; ++s) clearSlot(s);
    } else {
        for (int s = first; s <= last; ++s) copySlot(s + by, s);
        for (int s = last + by + 1; s <= last; ++s) clearSlot(s);
    }
    g.nfuncx = static_cast<int16_t>(last + by);
}

CentreCoordinates centreCoordinates(int16_t imask) {
    CentreCoordinates c;
    if (imask == 1 || imask == 2) {
        c.count = 1;
        c.code[0] = imask;
    } else if (imask > 2) {
        c.count = 2;
        c.code[0] = 1;
        c.code[1] = 2;
    }
    return c;
}

double centreStart(int16_t code) {
    const int first = g.Nbc + 1;
    // The Y coordinates stand 20 places after the X ones in Centre.
    return g.Centre(code == 2 ? first + 20 : first);
}
