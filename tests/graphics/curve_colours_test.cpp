#include <gtest/gtest.h>

#include <vector>

#include "graphics/curve_colours.h"
#include "state/program_state.h"

namespace {

class CurveColours : public ::testing::Test {
protected:
    void SetUp() override {
        g = ProgramState{};
        // The start-up rows: 4, 2, 3, then k + 1.
        for (long k = 1; k <= 16; ++k) g.ifiledraw(k) = static_cast<int32_t>(k + 1);
        g.ifiledraw(1) = 4;
        g.ifiledraw(2) = 2;
        g.ifiledraw(3) = 3;
        // Row k: red k, green 100 + k, blue 200 + k.
        for (long k = 1; k <= 16; ++k) {
            g.curveColors(k) = static_cast<int16_t>(k);
            g.curveColors(16 + k) = static_cast<int16_t>(100 + k);
            g.curveColors(32 + k) = static_cast<int16_t>(200 + k);
        }
    }
    static std::vector<int32_t> rows(int n) {
        std::vector<int32_t> r;
        for (long i = 1; i <= n; ++i) r.push_back(g.ifiledraw(i));
        return r;
    }
};

TEST_F(CurveColours, CurveCountByFilter) {
    struct Case {
        int16_t imask;
        int32_t ndlu;
        int16_t imult, nelem;
        float repeat25;
        int16_t nbCurves, perFile;
        bool ownRows; // curve n in row n
    };
    const std::vector<Case> cases = {
        {1, 1, 1, 0, 0, 1, 1, false}, // rectangle_H, one file
        {5, 2, 1, 0, 0, 4, 2, true},  // 2_rectangles, two files: more than 3 curves
        {0, 3, 2, 0, 0, 3, 1, true},  // several files in mode 2
        {0, 3, 1, 0, 0, 3, 1, false},
        {6, 1, 1, 0, 0, 0, 0, false}, // m_rectangles before the overlay counted them
        {6, 2, 1, 3, 0, 6, 3, true},
        {3, 2, 1, 0, 6, 6, 3, true},  // three sectors
        {4, 1, 1, 0, 5, 2, 2, false}, // 2.5 sectors rounds to 2
        {8, 1, 1, 0, 0, 1, 1, false}, // spikes
        {7, 2, 1, 0, 0, 2, 1, false},
        {2, 0, 1, 0, 0, 0, 0, false}, // no data file: no curve per file
        {9, 2, 1, 0, 0, 2, 1, false}, // an unknown kind counts one curve per file
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << "imask " << c.imask << " ndlu " << c.ndlu << " imult " << c.imult);
        SetUp();
        g.imask = c.imask;
        g.ndlu = c.ndlu;
        g.imult = c.imult;
        g.nelem = c.nelem;
        g.repeatTab(24) = c.repeat25;
        EXPECT_EQ(curvesPerFile(), c.perFile);
        EXPECT_EQ(g.nbCurves, c.nbCurves);
        EXPECT_EQ(rows(5),
                  c.ownRows ? (std::vector<int32_t>{1, 2, 3, 4, 5}) : (std::vector<int32_t>{4, 2, 3, 5, 6}));
    }
}

TEST_F(CurveColours, ColourOfACurveAndWrapPastSixteen) {
    g.imask = 1;
    g.ndlu = 1;
    curvesPerFile();
    struct Case {
        int16_t n;
        long row;
    };
    for (const Case& c : std::vector<Case>{{1, 4}, {2, 2}, {16, 17}, {17, 2}, {31, 17}, {32, 4}, {0, 4}}) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(curveColour(c.n), 0);
        // Row 17 does not exist: row ifiledraw(16) = 17 leaves the colour of the curve before.
        if (c.row > 16) continue;
        EXPECT_EQ(g.drawR, c.row);
        EXPECT_EQ(g.drawG, 100 + c.row);
        EXPECT_EQ(g.drawB, 200 + c.row);
    }
}

} // namespace
