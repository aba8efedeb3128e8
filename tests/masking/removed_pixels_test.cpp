#include <gtest/gtest.h>

#include <vector>

#include "masking/removed_pixels.h"
#include "state/program_state.h"

namespace {

// Hole h (1..10), value v (1..20).
int16_t& hole(int h, int v) {
    return g.holeTab((h - 1) + (v - 1) * 10);
}

} // namespace

class RemovedPixelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        g = ProgramState{};
        for (int32_t i = 1; i <= 20; ++i) g.SampleInt(i) = 10.0f * i;
    }
};

TEST_F(RemovedPixelsTest, APixelIsRecordedOnceAndGetsItsFirstValueBack) {
    g.SampleInt(7) = 5;
    for (int32_t index : {4, 7, 2, 7, 4, 4, 9, 2}) removePixel(index);
    ASSERT_EQ(g.nremoved, 4);
    const std::vector<int32_t> indexes = {4, 7, 2, 9};
    const std::vector<float> values = {40, 5, 20, 90};
    for (int32_t n = 1; n <= 4; ++n) {
        EXPECT_EQ(g.iremoved(n), indexes[n - 1]);
        EXPECT_EQ(g.vremoved(n), values[n - 1]);
        EXPECT_EQ(g.SampleInt(indexes[n - 1]), 0.0f);
    }
    EXPECT_EQ(g.SampleInt(3), 30.0f);

    EXPECT_EQ(resetRemovedPixels(), 0);
    EXPECT_EQ(g.nremoved, 0);
    for (int32_t n = 0; n < 4; ++n) {
        EXPECT_EQ(g.SampleInt(indexes[n]), values[n]);
        EXPECT_EQ(g.removedMark(indexes[n]), 0);
    }
}

TEST_F(RemovedPixelsTest, RestoreWalksTheListBackwards) {
    // Two records of one pixel, its values 5 then 0: the first removal's value must win.
    g.nremoved = 2;
    g.iremoved(1) = 7;
    g.vremoved(1) = 5;
    g.iremoved(2) = 7;
    g.vremoved(2) = 0;
    resetRemovedPixels();
    EXPECT_EQ(g.SampleInt(7), 5.0f);
}

TEST_F(RemovedPixelsTest, APixelRemovedAfterARestoreIsRecordedAgain) {
    removePixel(3);
    removePixel(9);
    resetRemovedPixels();
    g.SampleInt(3) = 8; // new data
    removePixel(3);
    ASSERT_EQ(g.nremoved, 1);
    EXPECT_EQ(g.iremoved(1), 3);
    EXPECT_EQ(g.vremoved(1), 8.0f);
    resetRemovedPixels();
    EXPECT_EQ(g.SampleInt(3), 8.0f);
    EXPECT_EQ(g.SampleInt(9), 90.0f);
}

TEST_F(RemovedPixelsTest, RestoreClearsTheHolesWhateverWasRemoved) {
    for (bool withRemovals : {false, true}) {
        SCOPED_TRACE(withRemovals);
        SetUp();
        for (int h = 1; h <= 10; ++h)
            for (int v = 1; v <= 20; ++v) hole(h, v) = static_cast<int16_t>(100 * h + v);
        g.isha = 3;
        // A record beyond nremoved is stale and must not be played back.
        g.iremoved(2) = 4;
        g.vremoved(2) = 99;
        if (withRemovals) removePixel(5);

        resetRemovedPixels();
        EXPECT_EQ(g.isha, 0);
        EXPECT_EQ(g.nremoved, 0);
        EXPECT_EQ(g.SampleInt(4), 40.0f);
        EXPECT_EQ(g.SampleInt(5), 50.0f);
        for (int h = 1; h <= 10; ++h)
            for (int v = 1; v <= 20; ++v) ASSERT_EQ(hole(h, v), v <= 10 ? 0 : 100 * h + v) << h << "," << v;
    }
}

// The beam catcher's cells are no hole: a restore gives back what the holes removed and leaves the cells
// under the beam catcher removed (0, marked, listed), also a cell a hole took before the mask came.
TEST_F(RemovedPixelsTest, RestoreLeavesTheBeamCatcherCellsRemoved) {
    for (int32_t index : {5, 6}) removePixel(index, Removal::BeamCatcher);
    for (int32_t index : {6, 8, 9}) removePixel(index); // holes, one over the beam catcher
    removePixel(9, Removal::BeamCatcher);
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        EXPECT_EQ(resetRemovedPixels(), 0);
        EXPECT_EQ(g.SampleInt(8), 80.0f);
        EXPECT_EQ(g.removedMark(8), 0);
        for (int32_t index : {5, 6, 9}) {
            EXPECT_EQ(g.SampleInt(index), 0.0f) << index;
            EXPECT_EQ(g.removedMark(index), index) << index;
        }
        EXPECT_EQ(g.nremoved, 3);
    }
    // A hole over the mask afterwards lists nothing new, and its restore still gives nothing back there.
    removePixel(5);
    removePixel(7);
    EXPECT_EQ(g.nremoved, 4);
    resetRemovedPixels();
    EXPECT_EQ(g.SampleInt(5), 0.0f);
    EXPECT_EQ(g.SampleInt(7), 70.0f);
}
