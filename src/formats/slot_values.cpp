/*
 * Copies one slot's values from the program state into a struct and writes them back on commit, so
 * that a reader can change the copy and simply drop it when the file fails.
 */
#include "formats/slot_values.h"

#include "state/program_state.h"

SlotValues SlotValues::of(int16_t s) {
    SlotValues v;
    v.s = s;
    // The header texts lie in blocks of 25, one block for each k: slot 3 finds its text 2 at (2 -
    // 1) * 25 + 3 = 28. Element 0 of cartit stays unused.
    for (int k = 1; k <= 10; ++k) v.cartit[static_cast<size_t>(k)] = g.C_Cartit((k - 1) * 25 + s);
    v.monit = g.Monit(s);
    v.countTime = g.countTime(s);
    v.trans = g.Trans(s);
    v.wav = g.Wav(s);
    v.dist = g.Dist(s);
    v.centreX = g.Centre(s);
    v.centreY = g.Centre(s + 20);
    v.radius = g.Centre(s + 40);
    v.cMonit = g.C_Monit(s);
    v.cTrans = g.C_Trans(s);
    v.cWav = g.C_Wav(s);
    v.cDist = g.C_Dist(s);
    v.cCentreX = g.C_Centre(s);
    v.cCentreY = g.C_Centre(s + 20);
    v.cRadius = g.C_Centre(s + 40);
    return v;
}

void SlotValues::commit() const {
    for (int k = 1; k <= 10; ++k) g.C_Cartit((k - 1) * 25 + s) = cartit[static_cast<size_t>(k)];
    g.Monit(s) = monit;
    g.countTime(s) = countTime;
    g.Trans(s) = trans;
    g.Wav(s) = wav;
    g.Dist(s) = dist;
    g.Centre(s) = centreX;
    g.Centre(s + 20) = centreY;
    g.Centre(s + 40) = radius;
    g.C_Monit(s) = cMonit;
    g.C_Trans(s) = cTrans;
    g.C_Wav(s) = cWav;
    g.C_Dist(s) = cDist;
    g.C_Centre(s) = cCentreX;
    g.C_Centre(s + 20) = cCentreY;
    g.C_Centre(s + 40) = cRadius;
}
