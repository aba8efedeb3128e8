// Each data file of several keeps the cells its own filter geometry selects, and its curve is regrouped
// from their whole radii: a byte copy of the sample loaded as the second file, in every several-files mode
// whose keys carry a file offset, gives the first file's cells, bins, counts and means.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "masking/curves.h"
#include "platform/forms/message_box.h"
#include "reduction/fmult.h"
#include "state/program_state.h"
#include "support/classic_input.h"
#include "support/orn_fixtures.h"

namespace {

struct Cell {
    int32_t x, y;
    double key, a, var, w;
    bool operator==(const Cell&) const = default;
};

struct Choice {
    int16_t mode;         // the several-files choice
    const char* abscissa; // of the graph: the bins follow it
};

class SeveralFilesCells : public ClassicSampleTest, public ::testing::WithParamInterface<Choice> {
protected:
    // The sample and a byte copy of it, read with the sample set's roles; the several-files choice `mode`
    // with forced ratios of 1, then the ring of radii 4 to 60 about the beam.
    void ringOverSampleAndCopy(int16_t mode) {
        writeBinaryFile(path("sample/KQsphere_copy.dat"), read("sample/KQsphere.dat"));
        g.LCCalMeth = "cell_by_cell";
        secondSample("sample/KQsphere_copy.dat");
        f->CReadFiles_Click();
        f->EnterDataOK_Click();
        for (int i = 1; i <= 3; ++i) g.angsolr(i) = 1;
        forms::form<FMult>().CMult_Click(mode);
        applyRing({"0", "360", "4", "60"});
    }
    // The selected cells of data file `file`, their keys less the file's offset.
    static std::vector<Cell> cellsOf(int file) {
        std::vector<Cell> cells;
        const double offset = static_cast<double>(g.npixfile) * (file - 1);
        for (int32_t k = 1; k <= g.icomax; ++k) {
            const double key = g.absPix(k) - offset;
            if (key < 0 || key >= 0.5 * g.npixfile) continue;
            cells.push_back({g.ixPix(k), g.iyPix(k), key, g.aPix(k), g.varPix(k), g.wPix(k)});
        }
        return cells;
    }
};

TEST_P(SeveralFilesCells, ACopyAsSecondFileGivesTheFirstFilesCellsAndCurve) {
    ringOverSampleAndCopy(GetParam().mode);
    graphScales(GetParam().abscissa, "I");
    ASSERT_EQ(g.istat, 0);
    ASSERT_EQ(g.ndlu, 2);
    const std::vector<Cell> first = cellsOf(1), second = cellsOf(2);
    // Every non-zero cell of the ring (the beam-catcher mask emptied those within 4 cells).
    EXPECT_EQ(first.size(), 11252u);
    EXPECT_EQ(second.size(), first.size());
    EXPECT_TRUE(second == first) << "the copy's cells differ from the sample's";
    EXPECT_EQ(g.totMask(g.Nbc + 2), g.totMask(g.Nbc + 1));

    // The copy's curve, its bins after the sample's, is the sample's bin for bin.
    const int32_t band = g.ncurvfile * g.npcurve;
    int32_t bins = 0;
    for (int32_t b = 1; b <= band; ++b) {
        if (g.wnt(b) == 0 && g.wnt(b + band) == 0) continue;
        ++bins;
        SCOPED_TRACE(b);
        ASSERT_EQ(g.wnt(b + band), g.wnt(b));
        ASSERT_EQ(g.sumnt(b + band), g.sumnt(b));
        ASSERT_EQ(g.ant(b + band), g.ant(b));
        ASSERT_EQ(g.qnt(b + band), g.qnt(b));
    }
    EXPECT_GT(bins, 50);
}

INSTANTIATE_TEST_SUITE_P(Modes, SeveralFilesCells,
                         ::testing::Values(Choice{2, "cell_number"}, Choice{2, "Q"}, Choice{4, "cell_number"},
                                           Choice{4, "Q"}, Choice{5, "cell_number"}, Choice{5, "Q"}),
                         [](const ::testing::TestParamInfo<Choice>& i) {
                             return "mode" + std::to_string(i.param.mode) + "_" +
                                    (i.param.abscissa[0] == 'Q' ? "Q" : "cells");
                         });

} // namespace
