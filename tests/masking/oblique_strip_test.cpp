// The oblique_rectangle filter as a user finds it. It takes its corners from the first hole, whose cells that
// hole removed: applied after the hole it selects no cell, and says how to get its strip. The files read
// again give the cells back and keep the hole's corners: the filter then selects the strip, a sphere fitted
// to its curve reads the spheres' radius, and the replay and the serial run of that path give the same strip
// and fit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/utilities.h"
#include "fit_setup/fit_form.h"
#include "fit_setup/fit_model_fixture.h"
#include "masking/ffilter.h"
#include "masking/fhole.h"
#include "platform/forms/forms.h"
#include "platform/forms/message_box.h"
#include "reduction/fmult.h"
#include "results/result_units.h"
#include "state/program_state.h"
#include "support/classic_input.h"
#include "workspace/form3.h"

namespace {

using Cell = std::pair<int, int>;

constexpr double kRadius = 150; // A, the sample's spheres

// Made by tools/fit_reference/strip_sphere.py: the minimum of a background and a sphere over the 30-degree
// strip's curve on the "cell_number" graph (81 points), with its standard errors.
constexpr double kStripBackground = 10.91152004, kStripBackgroundError = 1.41;
constexpr double kStripIntensity = 31229.7881, kStripIntensityError = 868.8;
constexpr double kStripWidth = 2.587537151, kStripWidthError = 0.01169; // cells
constexpr double kStripKhi2 = 30.24625203;                              // over N - 3

// A strip 30 degrees to the rows through the beam centre (64.5, 64.5): an oblique hole from its corner
// (25, 33) along (97, 56), 30.0 degrees, to the opposite corner (104, 96); the middle of that diagonal is the
// centre.
const std::string kObliqueHoleLine = "oblique_rectangle 1 3 4 25 33 122 89 104 96 0 0 0 0 0 0 0 0 0 0 0 0 1";

// Independent selections, cell centres strictly inside. The strip of a rectangle hole is its inside, its
// sides left out.
bool inRectangleStrip(int x, int y) {
    return x > 40 && x < 80 && y > 20 && y < 50;
}
// The 30-degree strip in coordinates turned with it about the centre: along (97, 56) and across it. The
// offsets from the centre are doubled and the coordinates left times |(97, 56)|, so that they stay whole
// numbers; the far corner's offset from the first, (79, 63), gives the length and the width in those units.
bool inObliqueStrip(int x, int y) {
    const long dx = 2L * x - 129, dy = 2L * y - 129;
    const long along = dx * 97 + dy * 56, across = dy * 97 - dx * 56;
    const long length = 79L * 97 + 63L * 56, width = 63L * 97 - 79L * 56;
    return std::labs(along) < length && std::labs(across) < width;
}

struct HoleKind {
    const char* name;
    bool oblique; // the 30-degree hole of datv/Hole.txt, applied by "Go"; otherwise the rectangle clicked
    bool (*inside)(int x, int y);
};
const HoleKind kHoles[] = {{"the rectangle 40,20 80,50 clicked on the map", false, inRectangleStrip},
                           {"the 30-degree hole applied by Go", true, inObliqueStrip}};

const std::string kNoCell = "The filter selects no cell: there is no curve to show";
const std::string kCorners =
    "The oblique_rectangle takes its corners from the first hole, a rectangle made with the 'Hole' button";
const std::string kReadAgain =
    "read the files again ('Read files OK draw' in the data input, which applies the filter of the "
    "'mask/filter' window): the cells come back and the hole's corners stay";
// The first hole removed the strip's cells.
const std::string kRemovedMessage = kNoCell + "\n\r" + kCorners +
                                    ", and that hole removed the cells inside it" + "\n\rTo get its strip, " +
                                    kReadAgain + " ('Restore removed pixels' would take the corners away)";
// No hole holds corners.
const std::string kNoHoleMessage =
    kNoCell + "\n\r" + kCorners + "\n\rTo get its strip, make that hole, then " + kReadAgain;

class ObliqueStrip : public ClassicSampleTest {
protected:
    // A fresh program directory, the sample read and shown, the ring applied; the data as read kept.
    void start(bool serialRun = false) {
        ClassicSampleTest::SetUp();
        // A serial run over the sample twice: the same measurement again.
        if (serialRun) secondSample("sample/KQsphere.dat");
        f->CReadFiles_Click();
        f->EnterDataOK_Click();
        if (serialRun) forms::form<FMult>().CMult_Click(1);
        applyRing();
        asRead.assign(&g.SampleInt(1), &g.SampleInt(1) + static_cast<long>(g.nx) * g.ny);
    }
    void makeHole(const HoleKind& h) {
        if (h.oblique) {
            write("datv/Hole.txt", kObliqueHoleLine + "\r\n");
            forms::form<Form3>().Chole2_Click();
            return;
        }
        openHoleWindow();
        FHole& w = forms::form<FHole>();
        w.CRemPixM.Click();
        w.ComboRemPix.Text("rectangle");
        w.ComboRemPix.Click();
        holeMapClick(40, 20);
        holeMapClick(80, 50);
    }
    // The filter window: "oblique_rectangle" chosen, OK. False when the filter was refused.
    static bool applyOblique() {
        FFilter& w = forms::form<FFilter>();
        w.Show();
        w.CFilter.Text("oblique_rectangle");
        w.CFilter_Click();
        w.FCOK.Click();
        return !w.refused();
    }
    static void readFilesOKDraw() { forms::form<FEnterData>().CreadFilesOKDraw.Click(); }
    // The user's path: the hole, the filter refused, the files read again, the strip. The rectangle's user
    // closes the filter window and applies the filter again after reading; the other keeps it up, and the
    // reading applies it.
    void strip(const HoleKind& h) {
        makeHole(h);
        ASSERT_FALSE(applyOblique());
        if (!h.oblique) forms::form<FFilter>().FCcancel_Click();
        readFilesOKDraw();
        if (!h.oblique) {
            ASSERT_TRUE(applyOblique());
        }
        ASSERT_EQ(g.imask, 7);
    }
    // The cells selected, each with the intensity it had as read.
    std::set<Cell> selected() const {
        std::set<Cell> cells;
        for (int32_t k = 1; k <= g.icomax; ++k) {
            const int x = g.ixPix(k), y = g.iyPix(k);
            EXPECT_EQ(g.aPix(k), at(x, y)) << x << "," << y;
            cells.insert({x, y});
        }
        return cells;
    }
    // The cells of the independent selection that hold data as read.
    std::set<Cell> expected(const HoleKind& h) const {
        std::set<Cell> cells;
        for (int x = 1; x <= g.nx; ++x)
            for (int y = 1; y <= g.ny; ++y)
                if (h.inside(x, y) && at(x, y) != 0) cells.insert({x, y});
        return cells;
    }
    float at(int x, int y) const {
        return asRead[static_cast<size_t>(pixelIndex(static_cast<int16_t>(x), static_cast<int16_t>(y), 1) -
                                          1)];
    }
    // Background 7, a sphere of 37000 and 3 cells over the strip's curve, 20 cycles, RUN FIT.
    static void fitSphere() {
        ASSERT_TRUE(readmeSphereModel("1_dimension", "37000", "3", "20"));
        forms::clearMessages();
        forms::form<FFit>().FitOK_Click();
        ASSERT_EQ(g.ifitstat, 2) << (forms::shownMessages().empty() ? "" : forms::shownMessages().back());
    }
    // The width the panel shows in "A unit".
    static double widthInA() {
        Form3& panel = forms::form<Form3>();
        for (int i = 0; i < 4 && g.ResultsUnit != units::kA; ++i) panel.CResultsUnit_Click();
        EXPECT_EQ(g.ResultsUnit, units::kA);
        return std::stod(panel.LRvaluef[2].Caption());
    }
    std::vector<double> parameters() const {
        std::vector<double> p;
        for (int i = 1; i <= g.MP; ++i) p.push_back(g.parr(i));
        return p;
    }

    std::vector<float> asRead; // the first data file's map as read, before any hole
};

// The files read again after the hole give the strip's cells back with their data: the filter selects the
// cells that lie strictly inside the first hole, as an independent test of each cell centre finds them, and
// records itself after the data input.
TEST_F(ObliqueStrip, TheFilesReadAgainAfterTheHoleGiveTheStrip) {
    for (const HoleKind& h : kHoles) {
        SCOPED_TRACE(h.name);
        start();
        makeHole(h);
        const std::string history = readTextFile(g.histoPath);
        forms::clearMessages();
        ASSERT_FALSE(applyOblique());
        EXPECT_EQ(forms::shownMessages(), std::vector<std::string>{kRemovedMessage});
        EXPECT_EQ(readTextFile(g.histoPath), history);
        if (!h.oblique) forms::form<FFilter>().FCcancel_Click();

        forms::clearMessages();
        readFilesOKDraw();
        if (!h.oblique) {
            EXPECT_TRUE(applyOblique());
        }
        EXPECT_EQ(forms::shownMessages(), std::vector<std::string>{});
        EXPECT_EQ(g.imask, 7);
        const std::set<Cell> cells = selected(), strip = expected(h);
        EXPECT_TRUE(cells == strip) << cells.size() << " cells selected for " << strip.size();
        if (h.oblique) {
            // The strip through the centre leaves out the cells of the beam stop only.
            EXPECT_GT(strip.size(), 1400u);
        } else {
            EXPECT_EQ(cells.size(), 1131u) << "39 x 29 cells";
        }
        const std::string added = readTextFile(g.histoPath).substr(history.size());
        const size_t input = added.find("EnterData\r\n"),
                     filter = added.rfind("Filter\r\noblique_rectangle none");
        EXPECT_NE(input, std::string::npos) << added;
        EXPECT_NE(filter, std::string::npos) << added;
        EXPECT_LT(input, filter);
    }
}

// A sphere fitted to the strip's curve ends where scipy's minimum over the same curve lies, and reads the
// spheres' radius in "A unit".
TEST_F(ObliqueStrip, ASphereOnTheStripReadsTheSpheresRadius) {
    for (const HoleKind& h : kHoles) {
        SCOPED_TRACE(h.name);
        start();
        ASSERT_NO_FATAL_FAILURE(strip(h));
        ASSERT_NO_FATAL_FAILURE(fitSphere());
        if (h.oblique) {
            EXPECT_NEAR(g.parr(1), kStripBackground, 0.01 * kStripBackgroundError);
            EXPECT_NEAR(g.parr(2), kStripIntensity, 0.01 * kStripIntensityError);
            EXPECT_NEAR(g.parr(3), kStripWidth, 0.01 * kStripWidthError);
            EXPECT_NEAR(g.agopm + g.agopp, kStripKhi2, 1e-4);
        }
        EXPECT_NEAR(widthInA(), kRadius, 0.03 * kRadius);
    }
}

// The refusal says how to get the strip where reading the files again gives it: after the hole, and where
// no hole holds corners (none made, or the holes restored, which takes their corners away). Where the
// corners are there and the cells too, reading gives nothing more: the message says only that no cell is
// selected.
TEST_F(ObliqueStrip, TheRefusalSaysHowToGetTheStrip) {
    const HoleKind& rectangle = kHoles[0];
    const struct {
        const char* name;
        std::function<void()> before;
        bool refused; // the filter is refused; otherwise it was in force and is applied again by the step
        std::string message;
    } cases[] = {
        {"right after the hole", [&] { makeHole(rectangle); }, true, kRemovedMessage},
        {"before any hole", [] {}, true, kNoHoleMessage},
        {"the strip in force, the holes restored",
         [&] {
             ASSERT_NO_FATAL_FAILURE(strip(rectangle));
             forms::clearMessages();
             forms::form<FHole>().CRestRemPix.Click();
         },
         false, kNoHoleMessage},
        {"the hole again by Go over the strip in force",
         [&] {
             ASSERT_NO_FATAL_FAILURE(strip(rectangle));
             forms::clearMessages();
             forms::form<Form3>().Chole2_Click();
         },
         false, kRemovedMessage},
        {"a hole with no inside, the files read again",
         [&] {
             write("datv/Hole.txt", "rectangle 1 2 2 40 20 41 50 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1\r\n");
             forms::form<Form3>().Chole2_Click();
             readFilesOKDraw();
         },
         true, kNoCell},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        c.before();
        if (c.refused) {
            const std::string history = readTextFile(g.histoPath);
            forms::clearMessages();
            EXPECT_FALSE(applyOblique());
            EXPECT_EQ(readTextFile(g.histoPath), history);
            EXPECT_EQ(g.imask, 3);
        }
        // "End of managing holes" first, when the holes were restored.
        ASSERT_FALSE(forms::shownMessages().empty());
        EXPECT_EQ(forms::shownMessages().back(), c.message);
        if (!c.refused) {
            EXPECT_EQ(g.icomax, 0) << "the filter in force stays, with no cell";
        }
    }
}

// The history of the path, replayed after a restart in a fresh program directory (the hole, the files read
// again, the filter, the fit), gives the same strip and the same fit, bit for bit.
TEST_F(ObliqueStrip, TheReplayGivesTheSameStripAndFit) {
    for (const HoleKind& h : kHoles) {
        SCOPED_TRACE(h.name);
        start();
        ASSERT_NO_FATAL_FAILURE(strip(h));
        ASSERT_NO_FATAL_FAILURE(fitSphere());
        const std::set<Cell> cells = selected();
        const std::vector<double> fitted = parameters();
        const std::string history = readTextFile(g.histoPath);
        for (const char* record : {"Hole\r\n", "EnterData\r\n", "Filter\r\noblique_rectangle", "FitOK\r\n"})
            EXPECT_NE(history.find(record), std::string::npos) << record;

        EXPECT_EQ(replayInFreshProgram(history), std::vector<std::string>{});
        EXPECT_EQ(g.imask, 7);
        EXPECT_TRUE(selected() == cells);
        EXPECT_EQ(g.ifitstat, 2);
        EXPECT_EQ(parameters(), fitted);
    }
}

// A serial run prepared along the path (the sample twice, treated one after the other) plays it on the
// second file: the same strip, and the same fit in the second row of the results table.
TEST_F(ObliqueStrip, ASerialRunGivesTheNextFileTheStripAndItsFit) {
    for (const HoleKind& h : kHoles) {
        SCOPED_TRACE(h.name);
        start(true);
        ASSERT_NO_FATAL_FAILURE(strip(h));
        ASSERT_NO_FATAL_FAILURE(fitSphere());
        const std::set<Cell> cells = selected();
        ASSERT_TRUE(cells == expected(h));

        forms::clearMessages();
        const std::vector<std::vector<std::string>> rows = serialRunTable();
        EXPECT_EQ(forms::shownMessages(), std::vector<std::string>{});
        EXPECT_EQ(g.nseqrank, 3);
        EXPECT_EQ(g.imask, 7);
        EXPECT_TRUE(selected() == cells);
        ASSERT_EQ(rows.size(), 3u) << "the header and a row per file";
        ASSERT_EQ(rows[2].size(), rows[1].size());
        ASSERT_EQ(rows[1].size(), 10u);
        // The sums, the sum in the strip, the khi2, the background, the sphere's intensity and width; then
        // how each fit ended.
        for (size_t c = 1; c + 1 < rows[1].size(); ++c) {
            if (c == 6) continue;
            const double first = std::stod(rows[1][c]), second = std::stod(rows[2][c]);
            EXPECT_NEAR(second, first, 1e-3 * std::abs(first)) << "column " << c;
        }
        EXPECT_EQ(rows[2][6], "sphere");
        EXPECT_EQ(rows[1][9], "ends_well");
        EXPECT_EQ(rows[2][9], "ends_well");
        EXPECT_NEAR(widthInA(), kRadius, 0.03 * kRadius);
    }
}

} // namespace
