#pragma once
// The context values of one slot that a reader may change: copied in before the file is read and stored
// back once it is read whole, so that a refused file leaves the slot as it was.

#include <array>
#include <cstdint>
#include <string>

struct SlotValues {
    int16_t s = 0;
    std::array<std::string, 11> cartit; // header texts 1..10
    float monit = 0, countTime = 0, trans = 0, wav = 0, dist = 0, centreX = 0, centreY = 0, radius = 0;
    std::string cMonit, cTrans, cWav, cDist, cCentreX, cCentreY, cRadius;

    static SlotValues of(int16_t s);
    void commit() const;
};
