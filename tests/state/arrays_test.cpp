#include <algorithm>

#include <gtest/gtest.h>

#include "state/arrays.h"
#include "state/program_state.h"

TEST(Arrays, Array1KeepsItsBounds) {
    Array1<int> a(0, 3, 7);
    EXPECT_EQ(a.lbound(), 0);
    EXPECT_EQ(a.ubound(), 3);
    EXPECT_EQ(a(0), 7);
    a(3) = 9;
    EXPECT_EQ(a[3], 9);
    a.redimPreserve(5);
    EXPECT_EQ(a(3), 9);
    EXPECT_EQ(a(5), 0);
}

// An array refilled for overwriting keeps storage that holds the new bounds; every other way of giving
// bounds still sets the values, whatever storage the array kept.
TEST(Arrays, Array1RefilledForOverwriteKeepsItsStorage) {
    Array1<float> a(1, 100, 5.0f);
    const float* storage = a.data();
    a.redimForOverwrite(0, 49);
    EXPECT_EQ(a.data(), storage);
    EXPECT_EQ(a.lbound(), 0);
    EXPECT_EQ(a.ubound(), 49);
    a.redimForOverwrite(1, 100);
    EXPECT_EQ(a.data(), storage);
    EXPECT_EQ(a.size(), 100);
    a.redimForOverwrite(1, 60);
    a.redimPreserve(100);
    EXPECT_EQ(a(60), 5.0f);
    EXPECT_EQ(a(61), 0.0f);
    EXPECT_EQ(a(100), 0.0f);
    a.redimForOverwrite(1, 10);
    a.redim(1, 100);
    EXPECT_EQ(std::count(a.begin(), a.end(), 0.0f), 100);
    a.redimForOverwrite(1, 1000); // beyond the storage: fresh
    EXPECT_EQ(a.size(), 1000);
    EXPECT_EQ(a(1000), 0.0f);

    Array1<float> b(0, 2, 1.0f);
    a.swap(b);
    EXPECT_EQ(a.lbound(), 0);
    EXPECT_EQ(a.size(), 3);
    EXPECT_EQ(b.size(), 1000);
}

TEST(Arrays, Array2IsColumnMajor) {
    Array2<int> a(1, 3, 0, 1);
    a(2, 0) = 1;
    a(1, 1) = 2;
    EXPECT_EQ(a.data()[1], 1); // first index runs fastest
    EXPECT_EQ(a.data()[3], 2);
}

TEST(Arrays, Map2IndexIsColumnTimesHeightPlusRow) {
    Map2<float> m(4, 3);
    m(2, 1) = 5;
    EXPECT_EQ(m.at((2 - 1) * 3 + 1), 5);
}

// Only builds with VRAQ_CHECK_BOUNDS (tests, debug builds) check the indexes; the others read past the
// array, which no test may do.
TEST(Arrays, IndexesOutsideTheBoundsThrowWhenChecked) {
#ifndef VRAQ_CHECK_BOUNDS
    GTEST_SKIP() << "this build does not check array indexes (configure with -DVRAQ_CHECK_BOUNDS=ON)";
#else
    Array1<int> a(0, 3);
    EXPECT_THROW(a(4), std::out_of_range);
    EXPECT_THROW(a(-1), std::out_of_range);
    Array2<int> b(1, 3, 0, 1);
    EXPECT_THROW(b(4, 0), std::out_of_range);
    EXPECT_THROW(b(1, 2), std::out_of_range);
    Map2<float> m(4, 3);
    EXPECT_THROW(m(5, 1), std::out_of_range);
    EXPECT_THROW(m(1, 0), std::out_of_range);
    EXPECT_THROW(m.at(13), std::out_of_range);
#endif
}

TEST(ProgramStateTest, AssigningAFreshStateClearsEverything) {
    g.nx = 128;
    g.parr(43) = 1.5;
    g.validChars(50) = "x";
    g.mapIdx.redim(1, 10, 3);
    g = ProgramState{};
    EXPECT_EQ(g.nx, 0);
    EXPECT_EQ(g.parr(43), 0.0);
    EXPECT_EQ(g.validChars(50), "");
    EXPECT_TRUE(g.mapIdx.empty());
    EXPECT_EQ(g.Centre.ubound(), 60);
}
