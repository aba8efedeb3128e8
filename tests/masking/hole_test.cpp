#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <QWidget>

#include "app/history.h"
#include "app/utilities.h"
#include "graphics/curve_colours.h"
#include "graphics/map_renderer.h"
#include "masking/ffilter.h"
#include "masking/fhole.h"
#include "masking/removed_pixels.h"
#include "platform/forms/message_box.h"
#include "platform/forms/screen.h"
#include "reduction/display_chain.h"
#include "reduction/read_files.h"
#include "state/program_state.h"
#include "support/classic_input.h"
#include "support/hostile_files.h"
#include "support/program_dir.h"
#include "workspace/form3.h"

namespace {

int16_t& hole(int h, int v) {
    return g.holeTab((h - 1) + (v - 1) * 10);
}

std::string zeros(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += " 0";
    return s;
}

bool wasShown(const std::string& message) {
    const auto& m = forms::shownMessages();
    return std::find(m.begin(), m.end(), message) != m.end();
}

using Cell = std::pair<int, int>;
using Shape = std::function<bool(int x, int y)>;

// Three data files of the sample set read, corrected and drawn, a filter across the map applied:
// holes are made as the user makes them, in the hole window.
class HoleOnTheSampleTest : public ClassicSampleTest {
protected:
    void SetUp() override {
        ClassicSampleTest::SetUp();
        g.LCCalMeth = "cell_by_cell";
        write("datv/VRQfilter.txt", "rectangle_H none 0 10 100 90 100\r\n");
        readSamples({"sample/KQsphere.dat", "sample/KQwater.dat", "sample/KQempty_cell.dat"});
        ASSERT_EQ(g.ndlu, 3);
        ASSERT_EQ(g.nx, 128);
        filter().FCOK_f();
        w = &forms::form<FHole>();
        forms::clearMessages();
        before = maps();
        for (size_t i = 0; i < before.size(); ++i)
            if (g.removedMark(static_cast<long>(i) + 1) != 0) beamCatcher.push_back(static_cast<long>(i));
        ASSERT_FALSE(beamCatcher.empty());
        historyBefore = readTextFile(g.histoPath);
    }
    void readSamples(const std::vector<std::string>& files) {
        for (size_t k = 0; k < files.size(); ++k) g.C_fn(g.Nbc + 1 + static_cast<int>(k)) = path(files[k]);
        g.ndlu = static_cast<int32_t>(files.size());
        g.NbSamples = static_cast<int16_t>(files.size() - 1);
        CReadFiles_f();
        ASSERT_EQ(g.lsuccess, 0);
        g.Trans(1) = 0.94f;
        g.Trans(2) = 0.52f;
        g.Trans(3) = 1;
        g.iContextOK = 1;
        ASSERT_EQ(EnterDatadisplay_f(), 0);
    }
    static FFilter& filter() { return forms::form<FFilter>(); }

    std::vector<float> maps() const {
        return {&g.SampleInt(1), &g.SampleInt(1) + static_cast<long>(g.ndlu) * g.nx * g.ny};
    }
    float at(const std::vector<float>& m, int x, int y, int file) const {
        return m[static_cast<size_t>(
            pixelIndex(static_cast<int16_t>(x), static_cast<int16_t>(y), static_cast<int16_t>(file)) - 1)];
    }
    // Every cell of every file: 0 inside the shape, its value before elsewhere (bit for bit).
    void expectRemoved(const Shape& inside, const std::vector<float>& from) const {
        const std::vector<float> now = maps();
        for (int f = 1; f <= g.ndlu; ++f)
            for (int x = 1; x <= g.nx; ++x)
                for (int y = 1; y <= g.ny; ++y) {
                    const float expected = inside(x, y) ? 0.0f : at(from, x, y, f);
                    const float got = at(now, x, y, f);
                    ASSERT_EQ(std::memcmp(&got, &expected, sizeof got), 0)
                        << "file " << f << " cell " << x << "," << y << ": " << got << " for " << expected;
                }
    }
    // The maps as they were before the holes, bit for bit: the cells under the beam catcher stay removed
    // (0 and marked, out of the curves) until the maps are corrected again.
    void expectGivenBack() const {
        const std::vector<float> now = maps();
        ASSERT_EQ(now.size(), before.size());
        EXPECT_EQ(std::memcmp(now.data(), before.data(), before.size() * sizeof(float)), 0);
        int unmarked = 0;
        for (long i : beamCatcher) unmarked += g.removedMark(i + 1) == 0;
        EXPECT_EQ(unmarked, 0);
        EXPECT_EQ(g.nremoved, static_cast<int32_t>(beamCatcher.size()));
    }
    // The sum of the selected intensities, as the filter last collected them.
    double selectedSum() const {
        double s = 0;
        for (int32_t i = 1; i <= g.icomax; ++i) s += g.aPix(i);
        return s;
    }

    void choose(const std::string& shape) {
        w->ComboRemPix.Text(shape);
        if (shape.empty()) w->ComboRemPix.ListIndex(4);
        w->ComboRemPix.Click();
    }
    void typeHole(const std::string& shape, const std::vector<std::pair<std::string, std::string>>& points) {
        w->CRemPixC.Click();
        choose(shape);
        for (size_t p = 0; p < points.size(); ++p) {
            w->xBox(static_cast<int>(p) + 1).Text(points[p].first);
            w->yBox(static_cast<int>(p) + 1).Text(points[p].second);
            w->CRemPixOK.Click();
        }
    }
    void clickHole(const std::string& shape, const std::vector<Cell>& cells) {
        w->CRemPixM.Click();
        choose(shape);
        for (const auto& [x, y] : cells) holeMapClick(static_cast<int16_t>(x), static_cast<int16_t>(y));
    }
    std::string recorded() const { return readTextFile(g.histoPath).substr(historyBefore.size()); }
    // The last "Hole" record of the history file: its two lines.
    std::string lastHoleRecord() const {
        const std::string h = readTextFile(g.histoPath);
        const size_t at = h.rfind("Hole\r\n");
        if (at == std::string::npos) return "";
        const size_t end = h.find("\r\n", at + 6);
        return h.substr(at, end == std::string::npos ? std::string::npos : end + 2 - at);
    }

    FHole* w = nullptr;
    std::vector<float> before;
    std::vector<long> beamCatcher; // cells removed before the holes (0-based)
    std::string historyBefore;
};

const Shape kRectangle = [](int x, int y) { return x >= 10 && x <= 30 && y >= 20 && y <= 40; };

} // namespace

TEST_F(HoleOnTheSampleTest, ATypedRectangleRemovesItsCellsInEveryFileAndIsRecorded) {
    const int32_t listed = g.nremoved;
    openHoleWindow();
    EXPECT_TRUE(w->Visible());
    EXPECT_FALSE(w->ComboRemPix.Visible());
    EXPECT_FALSE(w->CRemPixOK.Visible());
    w->CRemPixC.Click();
    choose("rectangle");
    EXPECT_EQ(g.isha, 1);
    EXPECT_EQ(w->LRemPix.Caption(), "Enter the lower left corner coordinates");
    EXPECT_TRUE(w->TRemPixX1.Visible());
    EXPECT_FALSE(w->TRemPixX2.Visible());
    w->TRemPixX1.Text("10");
    w->TRemPixY1.Text("20");
    w->CRemPixOK.Click();
    EXPECT_EQ(w->LRemPix.Caption(), "Enter the higher right corner coordinates");
    EXPECT_TRUE(w->TRemPixX2.Visible());
    w->TRemPixX2.Text("30");
    w->TRemPixY2.Text("40");
    EXPECT_EQ(w->TRemPixY2.KeyPress(13), 0); // Enter in the last Y box is OK
    EXPECT_FALSE(w->Visible());

    expectRemoved(kRectangle, before);
    // Each cell is listed once, with its value before.
    EXPECT_EQ(g.nremoved - listed, 3 * 21 * 21);
    EXPECT_EQ(g.vremoved(listed + 1), at(before, 10, 20, 1));

    const std::string line = "rectangle 1 2 2 10 20 30 40" + zeros(14) + " 3";
    EXPECT_EQ(lastHoleRecord(), "Hole\r\n" + line + "\r\n");
    EXPECT_EQ(read("datv/Hole.txt"), line + "\r\n");
    EXPECT_NE(recorded().find("Filter\r\nrectangle_H none 0 10 100 90 100"), std::string::npos);
    EXPECT_TRUE(forms::shownMessages().empty());

    // OK again (or Enter) after the hole is done makes no second hole.
    const std::string history = readTextFile(g.histoPath);
    w->CRemPixOK.Click();
    EXPECT_EQ(readTextFile(g.histoPath), history);
    EXPECT_EQ(g.isha, 1);

    // The next hole takes the next slot, from the window in its first state.
    openHoleWindow();
    EXPECT_FALSE(w->TRemPixX1.Visible());
    typeHole("single_pixel", {{"64", "100"}});
    EXPECT_EQ(g.isha, 2);
    EXPECT_EQ(lastHoleRecord(), "Hole\r\nsingle_pixel 2 1 10 64 100 64 100" + zeros(14) + " 3\r\n");
    EXPECT_EQ(at(maps(), 64, 100, 3), 0.0f);
}

// Mouse entry: the cells come from the map (clamped onto the detector); a circle keeps the cell that
// was clicked on its border. Closing the window does not end the hole.
TEST_F(HoleOnTheSampleTest, AClickedCircleKeepsItsBorderCell) {
    ASSERT_NE(at(before, 64, 69, 1), 0.0f);
    openHoleWindow();
    w->CRemPixM.Click();
    choose("circle");
    EXPECT_EQ(g.holeMouse, 1);
    EXPECT_EQ(w->LRemPix.Caption(), "Click on the centre");
    EXPECT_FALSE(w->CRemPixOK.Visible());
    holeMapClick(64, 64);
    EXPECT_EQ(w->LRemPix.Caption(), "Click on the circle border");
    forms::unload<FHole>(); // the close box
    forms::collectUnloaded();
    EXPECT_EQ(g.holeMouse, 1);
    holeMapClick(64, 69);
    EXPECT_EQ(g.holeMouse, 0);
    expectRemoved([](int x, int y) { return (x - 64) * (x - 64) + (y - 64) * (y - 64) < 25; }, before);
    EXPECT_EQ(lastHoleRecord(), "Hole\r\ncircle 1 2 1 64 64 64 69" + zeros(14) + " 3\r\n");

    // A click off the detector is its nearest cell.
    w = &forms::form<FHole>();
    const std::vector<float> circle = maps();
    clickHole("single_pixel", {{0, 500}});
    expectRemoved([](int x, int y) { return x == 1 && y == 128; }, circle);
    // A click while no hole waits is no point.
    const std::string history = readTextFile(g.histoPath);
    holeMapClick(10, 10);
    EXPECT_EQ(readTextFile(g.histoPath), history);
}

// A rectangle entered from another corner than its lower left one would remove no cell: the user is told
// so and which corner comes first, nothing is recorded or listed, and the rectangle is asked for again.
// A stored line with such corners replays as it always did.
TEST_F(HoleOnTheSampleTest, ARectangleFromAnotherCornerIsAskedForAgain) {
    const auto listedHoles = [] {
        Form3& panel = forms::form<Form3>();
        panel.Fitresults();
        std::vector<std::string> holes;
        for (const auto& [i, label] : panel.LMasktype)
            if (label->Visible() && label->Caption().rfind("hole", 0) == 0) holes.push_back(label->Caption());
        return holes;
    };
    const struct {
        bool typed;
        Cell first, second;
        const char* corners;
    } cases[] = {{false, {50, 50}, {30, 30}, "(50, 50) then (30, 30)"},
                 {true, {30, 50}, {50, 30}, "(30, 50) then (50, 30)"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.corners);
        openHoleWindow();
        forms::clearMessages();
        const auto& [x1, y1] = c.first;
        const auto& [x2, y2] = c.second;
        if (c.typed)
            typeHole("rectangle",
                     {{std::to_string(x1), std::to_string(y1)}, {std::to_string(x2), std::to_string(y2)}});
        else
            clickHole("rectangle", {c.first, c.second});
        EXPECT_EQ(forms::shownMessages(),
                  std::vector<std::string>{
                      std::string("This rectangle removes no cell: its corners are ") + c.corners +
                      ".\n\rGive its lower left corner first, then its upper right corner."});
        EXPECT_EQ(recorded().find("Hole"), std::string::npos);
        EXPECT_FALSE(fileExists(path("datv/Hole.txt")));
        EXPECT_EQ(maps(), before);
        EXPECT_EQ(listedHoles(), std::vector<std::string>{});
        // Asked for again from its first corner.
        EXPECT_EQ(g.isha, 1);
        EXPECT_EQ(g.holeInProgress, 1);
        EXPECT_TRUE(w->Visible());
        EXPECT_EQ(w->LRemPix.Caption(),
                  c.typed ? "Enter the lower left corner coordinates" : "Click on the lower left corner");
        EXPECT_EQ(g.holeMouse, c.typed ? 0 : 1);
    }
    // The corners in their order make the hole.
    w->TRemPixX1.Text("30");
    w->TRemPixY1.Text("30");
    w->CRemPixOK.Click();
    w->TRemPixX2.Text("50");
    w->TRemPixY2.Text("50");
    w->CRemPixOK.Click();
    const std::string line = "rectangle 1 2 2 30 30 50 50" + zeros(14) + " 3";
    EXPECT_EQ(lastHoleRecord(), "Hole\r\n" + line + "\r\n");
    EXPECT_EQ(listedHoles(), (std::vector<std::string>{"hole: rectangle"}));
    expectRemoved([](int x, int y) { return x >= 30 && x <= 50 && y >= 30 && y <= 50; }, before);

    // A stored line with its corners the other way round: applied (no cell), recorded again, no message.
    const std::vector<float> one = maps();
    forms::clearMessages();
    const std::string reversed = "rectangle 2 2 2 50 50 30 30" + zeros(14) + " 3";
    EXPECT_EQ(replayHoleRecord(reversed), 0);
    EXPECT_TRUE(forms::shownMessages().empty());
    EXPECT_EQ(lastHoleRecord(), "Hole\r\n" + reversed + "\r\n");
    EXPECT_EQ(read("datv/Hole.txt"), reversed + "\r\n");
    EXPECT_EQ(maps(), one);
}

TEST_F(HoleOnTheSampleTest, TwoHolesThenARestoreGiveBackEveryValue) {
    const double selected = selectedSum();
    typeHole("rectangle", {{"50", "85"}, {"70", "105"}});
    const int32_t afterFirst = g.nremoved;
    EXPECT_NE(selectedSum(), selected);
    // The second hole applies the first again: only its own new cells are listed.
    const std::vector<int32_t> marks(&g.removedMark(1), &g.removedMark(1) + 128 * 128);
    clickHole("circle", {{64, 64}, {64, 80}});
    int newCells = 0;
    for (int x = 1; x <= 128; ++x)
        for (int y = 1; y <= 128; ++y)
            if ((x - 64) * (x - 64) + (y - 64) * (y - 64) < 256 && marks[pixelIndex(x, y, 1) - 1] == 0)
                ++newCells;
    EXPECT_EQ(g.nremoved - afterFirst, 3 * newCells);
    EXPECT_EQ(g.isha, 2);
    const std::string holeFile = read("datv/Hole.txt");

    const std::string history = readTextFile(g.histoPath);
    w->CRestRemPix.Click();
    expectGivenBack();
    EXPECT_TRUE(wasShown("End of managing holes"));
    EXPECT_EQ(g.isha, 0);
    for (int i = 0; i < 200; ++i) ASSERT_EQ(g.holeTab(i), 0) << i;
    // The filter is applied again: the selected pixels hold the values given back, and none lies under
    // the beam catcher.
    EXPECT_EQ(selectedSum(), selected);
    int underBeamCatcher = 0;
    for (int32_t k = 1; k <= g.icomax; ++k)
        underBeamCatcher += g.removedMark(pixelIndex(static_cast<int16_t>(g.ixPix(k)),
                                                     static_cast<int16_t>(g.iyPix(k)), 1)) != 0;
    EXPECT_EQ(underBeamCatcher, 0);
    const std::string added = readTextFile(g.histoPath).substr(history.size());
    EXPECT_NE(added.find("Filter\r\n"), std::string::npos);
    EXPECT_EQ(lastHoleRecord(), "Hole\r\nrestore 1 2" + zeros(20) + "\r\n");
    EXPECT_EQ(read("datv/Hole.txt"), holeFile);

    // The series starts again at slot 1.
    typeHole("single_pixel", {{"3", "3"}});
    EXPECT_EQ(g.isha, 1);
}

// The oblique rectangle filter takes its corners from the first hole: its outline stands on the map
// where the hole's does, in the colour of the first curve, until a restore takes the corners away.
TEST_F(HoleOnTheSampleTest, TheObliqueFilterIsOutlinedOnTheFirstHole) {
    typeHole("rectangle", {{"40", "20"}, {"80", "50"}});
    FFilter& f = filter();
    f.CFilter.Text("oblique_rectangle");
    f.CFilter_Click();
    forms::clearMessages();
    // Its cells were removed by the hole itself: it selects none, and is refused with the way to its strip.
    ASSERT_EQ(f.FCOK_f(), FFilter::kCurvesFailed);
    const std::string none = "The filter selects no cell: there is no curve to show\n\rThe oblique_rectangle "
                             "takes its corners from the first hole, a rectangle made with the 'Hole' button";
    const std::string readAgain =
        "read the files again ('Read files OK draw' in the data input, which applies the filter of the "
        "'mask/filter' window): the cells come back and the hole's corners stay";
    EXPECT_TRUE(wasShown(none + ", and that hole removed the cells inside it\n\rTo get its strip, " +
                         readAgain + " ('Restore removed pixels' would take the corners away)"));
    EXPECT_EQ(readTextFile(g.histoPath).find("oblique_rectangle", historyBefore.size()), std::string::npos);
    // Its outline, as the map draws it for that filter.
    g.imask = 7;
    g.istat = DRAWMAP();

    curveColour(1);
    const QRgb outline = qRgb(g.drawR, g.drawG, g.drawB) & 0xFFFFFF;
    const QImage picture = forms::form<Form3>().pct.image();
    auto onOutline = [&](double x, double y) {
        // The border of cell column x or row y, on the picture.
        const int px = g.ixPanel1(1) + static_cast<int>(std::lround((x - 0.5) * g.dc + g.tr(1, 1)));
        const int py = g.iyPanel1(1) + static_cast<int>(std::lround((g.ny - y + 0.5) * g.dc + g.tr(4, 1)));
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                if ((picture.pixel(px + dx, py + dy) & 0xFFFFFF) == outline) return true;
        return false;
    };
    for (auto [x, y] : {std::pair{60.0, 20.0}, {60.0, 50.0}, {40.0, 35.0}, {80.0, 35.0}})
        EXPECT_TRUE(onOutline(x, y)) << x << "," << y;
    EXPECT_FALSE(onOutline(60, 35));

    // Restored holes leave the filter without corners, and the map without their outline.
    forms::clearMessages();
    w->CRestRemPix.Click();
    g.imask = 7;
    g.istat = DRAWMAP();
    const QImage restored = forms::form<Form3>().pct.image();
    EXPECT_TRUE(wasShown(none + "\n\rTo get its strip, make that hole, then " + readAgain));
    int outlined = 0;
    for (int x = 0; x < restored.width(); ++x)
        for (int y = 0; y < restored.height(); ++y) outlined += (restored.pixel(x, y) & 0xFFFFFF) == outline;
    EXPECT_LE(outlined, 1);
}

// The third point of a typed ellipse is read from a third pair of boxes.
TEST_F(HoleOnTheSampleTest, ATypedEllipseTakesItsShortAxisFromTheThirdPair) {
    typeHole("ellipse", {{"50", "50"}, {"60", "60"}});
    EXPECT_EQ(w->LRemPix.Caption(), "Enter the short axis end coordinates ");
    EXPECT_TRUE(w->TRemPixX3.Visible());
    EXPECT_TRUE(w->TRemPixY3.Visible());
    EXPECT_EQ(g.ipthole, 3);
    w->TRemPixX3.Text("48");
    w->TRemPixY3.Text("52");
    w->CRemPixOK.Click();
    EXPECT_FLOAT_EQ(g.holeParam(1, 3), std::sqrt(200.0f));
    EXPECT_FLOAT_EQ(g.holeParam(1, 4), std::sqrt(8.0f));
    EXPECT_EQ(lastHoleRecord(), "Hole\r\nellipse 1 3 3 50 50 60 60 48 52" + zeros(12) + " 3\r\n");
    const std::vector<float> now = maps();
    const double c = std::cos(M_PI / 4), s = std::sin(M_PI / 4);
    int removed = 0;
    for (int x = 1; x <= 128; ++x)
        for (int y = 1; y <= 128; ++y) {
            const double u = (x - 50) * c + (y - 50) * s, v = (x - 50) * s - (y - 50) * c;
            const double q = u * u / 200 + v * v / 8;
            if (q < 0.999) {
                ASSERT_EQ(at(now, x, y, 2), 0.0f) << x << "," << y;
                ++removed;
            } else if (q > 1.001) {
                ASSERT_EQ(at(now, x, y, 2), at(before, x, y, 2)) << x << "," << y;
            }
        }
    EXPECT_GT(removed, 60);
}

// What a user may type: empty boxes count as 0, a negative cell is said and taken, a text that is no
// whole number of cells is refused and the point asked again.
TEST_F(HoleOnTheSampleTest, TypedTextsAreCheckedBeforeTheyBecomeAPoint) {
    const std::string refused = "Not a valid pixel coordinate:  ";
    const struct {
        std::string x, y;
        bool taken;
        std::string message; // start of the message, "" for none
        Cell removed;        // {0, 0}: none
    } cases[] = {
        {"", "5", true, "", {1, 5}},
        {"7", "", true, "", {7, 1}},
        {"-3", "5", true, "Not a valid pixel coordinates", {1, 5}},
        {"12.5", "13.5", true, "", {12, 14}},
        {" 20 ", "21", true, "", {20, 21}},
        {"129", "5", true, "", {0, 0}},
        {"abc", "5", false, refused + "abc", {0, 0}},
        {"5", "4x", false, refused + "4x", {0, 0}},
        {"99999", "5", false, refused + "99999", {0, 0}},
        {"1e3", "5", true, "", {0, 0}},
        {"5", "1d1", false, refused + "1d1", {0, 0}}, // no box takes a D exponent: it was 10 here
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x + "," + c.y);
        w->CRestRemPix.Click(); // a fresh series for each case
        const std::vector<float> restored = maps();
        forms::clearMessages();
        typeHole("single_pixel", {{c.x, c.y}});
        const auto& shown = forms::shownMessages();
        if (c.message.empty()) {
            EXPECT_TRUE(shown.empty());
        } else {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].substr(0, c.message.size()), c.message);
        }
        EXPECT_EQ(g.holeInProgress, c.taken ? 0 : 1);
        if (!c.taken) {
            EXPECT_EQ(g.ipthole, 1);
            EXPECT_EQ(w->LRemPix.Caption(), "Enter the pixel coordinates");
            EXPECT_TRUE(w->CRemPixOK.Visible());
        }
        const Cell r = c.removed;
        expectRemoved([&](int x, int y) { return r.first != 0 && x == r.first && y == r.second; }, restored);
    }
}

// The series holds 10 holes: an 11th shape is refused with a message; an empty choice, or a hole left
// unfinished, keeps its slot for the next choice.
TEST_F(HoleOnTheSampleTest, TheSeriesHoldsTenHoles) {
    w->CRemPixC.Click();
    choose("");
    EXPECT_TRUE(wasShown("no shape selected"));
    EXPECT_EQ(g.isha, 1);
    EXPECT_EQ(hole(1, 1), 0);
    choose("circle"); // left unfinished: Cancel
    w->Ccancel.Click();
    EXPECT_FALSE(w->Visible());
    openHoleWindow();
    for (int k = 1; k <= 10; ++k) typeHole("single_pixel", {{std::to_string(k), "1"}});
    EXPECT_EQ(g.isha, 10);
    for (int k = 1; k <= 10; ++k) EXPECT_EQ(hole(k, 1), 10) << k;
    const std::vector<float> ten = maps();
    const std::string history = readTextFile(g.histoPath);
    forms::clearMessages();
    w->CRemPixC.Click();
    choose("rectangle");
    ASSERT_EQ(forms::shownMessages().size(), 1u);
    EXPECT_EQ(forms::shownMessages()[0].rfind("The series already holds 10 holes", 0), 0u);
    EXPECT_EQ(g.isha, 10);
    EXPECT_EQ(g.holeInProgress, 0);
    w->CRemPixOK.Click();
    EXPECT_EQ(readTextFile(g.histoPath), history);
    EXPECT_EQ(maps(), ten);
    expectRemoved([](int x, int y) { return x <= 10 && y == 1; }, before);
}

// A replayed line is applied and recorded again, and so is a replayed restore. "Go" applies
// datv/Hole.txt and records what it applied in the history file, leaving datv/Hole.txt as it is.
TEST_F(HoleOnTheSampleTest, ReplayedLinesAndGoAreRecorded) {
    // Slots 1 and 2 empty: the hole of slot 3 is applied all the same.
    const std::string line = "rectangle 3 2 2 10 20 30 40" + zeros(14) + " 1";
    EXPECT_EQ(replayHoleRecord(line), 0);
    expectRemoved(kRectangle, before);
    const std::string again = "rectangle 3 2 2 10 20 30 40" + zeros(14) + " 3";
    EXPECT_EQ(lastHoleRecord(), "Hole\r\n" + again + "\r\n");
    EXPECT_EQ(read("datv/Hole.txt"), again + "\r\n");
    EXPECT_EQ(g.isha, 3);

    // A replayed restore, without the message.
    g.iOldProcess = 1;
    EXPECT_EQ(replayHoleRecord("restore 1 2" + zeros(20)), 0);
    EXPECT_FALSE(wasShown("End of managing holes"));
    expectGivenBack();
    const std::string restore = "restore 1 " + std::to_string(g.holeNpt(1)) + zeros(20);
    EXPECT_EQ(lastHoleRecord(), "Hole\r\n" + restore + "\r\n");
    g.iOldProcess = 0;

    const std::vector<float> restored = maps();
    Form3& form3 = forms::form<Form3>();
    write("datv/Hole.txt", line + "\r\n");
    form3.Chole2.Click();
    expectRemoved(kRectangle, restored);
    EXPECT_EQ(g.bHoleGo, 0);
    EXPECT_EQ(lastHoleRecord(), "Hole\r\n" + again + "\r\n");
    EXPECT_EQ(read("datv/Hole.txt"), line + "\r\n");

    write("datv/Hole.txt", "restore 1 2" + zeros(20) + "\r\n");
    form3.Chole2.Click();
    expectGivenBack();
    EXPECT_EQ(g.isha, 0);
    EXPECT_EQ(lastHoleRecord(), "Hole\r\n" + restore + "\r\n");
    EXPECT_EQ(read("datv/Hole.txt"), "restore 1 2" + zeros(20) + "\r\n");

    // No file, an empty one, or something else under its name: nothing.
    for (const std::string& content : {std::string(), std::string("\r\n")}) {
        write("datv/Hole.txt", content);
        form3.Chole2.Click();
        EXPECT_EQ(g.isha, 0);
    }
    std::remove(path("datv/Hole.txt").c_str());
    form3.Chole2.Click();
    EXPECT_EQ(g.isha, 0);
    for (const HostileCase& h : hostileKinds()) {
        makeHostile(path("datv/Hole.txt"), h.kind);
        EXPECT_EQ(holeGo(), 0) << h.name;
        EXPECT_EQ(g.isha, 0) << h.name;
        removeHostile(path("datv/Hole.txt"));
    }
    expectGivenBack();
}

TEST_F(HoleOnTheSampleTest, AReplayedLineThatDoesNotReadIsIgnored) {
    const std::string tail = zeros(14) + " 3";
    const std::string lines[] = {
        "rectangle 1 2 2 10 20 30 40",                   // short
        "rectangle 1 2 2 10 20 30 40" + zeros(13),       // 22 fields
        "rectangle 0 2 2 10 20 30 40" + tail,            // slot 0
        "rectangle 11 2 2 10 20 30 40" + tail,           // slot 11
        "rectangle -3 2 2 10 20 30 40" + tail,           // negative slot
        "rectangle 1 32767 2 10 20 30 40" + tail,        // a point count no hole has
        "rectangle 1 2 2 10 20 30 x" + tail,             // not a number
        "rectangle 1 2 2 10 20 30 40000" + tail,         // not a 16-bit number
        "rectangle 1 2 2 10 20 30 40" + zeros(13) + " ", // empty last field
        "",
    };
    const std::string history = readTextFile(g.histoPath);
    for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        EXPECT_EQ(replayHoleRecord(line), 1);
        EXPECT_EQ(g.isha, 0);
        for (int i = 0; i < 200; ++i) ASSERT_EQ(g.holeTab(i), 0);
        EXPECT_NE(read("DebugFile.txt")
                      .find("Hole line ignored (23 fields, a slot 1 to 10 and at most 6 "
                            "points expected): " +
                            line),
                  std::string::npos);
    }
    EXPECT_EQ(readTextFile(g.histoPath), history);
    EXPECT_EQ(maps(), before);

    // The same through "Go".
    write("datv/Hole.txt", lines[2] + "\r\n");
    EXPECT_EQ(holeGo(), 1);
    EXPECT_EQ(maps(), before);
}

// The list of removed values refers to the maps it was made from: new sample files empty it, so that a
// restore puts nothing of the earlier maps into the new ones.
TEST_F(HoleOnTheSampleTest, ARestoreAfterNewFilesKeepsTheNewValues) {
    typeHole("rectangle", {{"10", "20"}, {"30", "40"}});
    readSamples({"sample/KQwater.dat", "sample/KQsphere.dat", "sample/KQbackground.dat"});
    const std::vector<float> fresh = maps();
    ASSERT_NE(at(fresh, 15, 25, 1), at(before, 15, 25, 1));
    w->CRestRemPix.Click();
    const std::vector<float> now = maps();
    for (int f = 1; f <= 3; ++f)
        for (int x = 10; x <= 30; ++x)
            for (int y = 20; y <= 40; ++y) ASSERT_EQ(at(now, x, y, f), at(fresh, x, y, f)) << x << "," << y;
}

// The buttons that open the window and replay the stored hole.
TEST_F(HoleOnTheSampleTest, TheButtonsOpenTheWindow) {
    forms::unload<FHole>();
    forms::collectUnloaded();
    filter().C_hole.Click();
    w = &forms::form<FHole>();
    EXPECT_TRUE(w->Visible());
    EXPECT_EQ(w->Caption(), "Form2");
    EXPECT_EQ(w->CRemPixC.Caption(), "Remove pixels\n\rusing coordinates");
    EXPECT_EQ(w->CRemPixM.Caption(), "Remove pixels\n\rusing mouse");
    ASSERT_EQ(w->ComboRemPix.ListCount(), 5);
    EXPECT_EQ(w->ComboRemPix.List(3), "ellipse");
    EXPECT_EQ(w->ComboRemPix.List(4), "");
    w->Hide();
    forms::form<Form3>().CHole.Click();
    EXPECT_TRUE(w->Visible());
    EXPECT_EQ(w->ComboRemPix.ListCount(), 5);
    // Enter in an X box moves to the Y box of its point; Enter there is OK.
    w->CRemPixC.Click();
    choose("rectangle");
    w->TRemPixX1.Text("10");
    w->TRemPixY1.Text("20");
    EXPECT_EQ(w->TRemPixX1.KeyPress(13), 0);
    EXPECT_EQ(w->TRemPixY1.KeyPress(13), 0);
    EXPECT_EQ(g.ipthole, 2);
    EXPECT_EQ(w->TRemPixY1.KeyPress('7'), '7');
}

// Opened from the filter window on a 1600 x 1000 screen, the hole window stands beside it, whole on the
// screen: neither covers the other.
TEST_F(HoleOnTheSampleTest, FromTheFilterWindowItOpensBesideIt) {
    forms::unload<FHole>();
    forms::unload<FFilter>();
    forms::collectUnloaded();
    forms::setScreen({15, 15, 1600 * 15, 1000 * 15});
    FFilter& f = filter();
    f.Show();
    f.C_hole.Click();
    w = &forms::form<FHole>();
    ASSERT_TRUE(w->Visible());
    const QRect hole = w->widget()->frameGeometry(), filterWindow = f.widget()->frameGeometry();
    EXPECT_FALSE(hole.intersects(filterWindow));
    EXPECT_TRUE(QRect(0, 0, 1600, 1000).contains(hole));
}

// No sample file loaded: a hole removes nothing and is recorded.
TEST_F(HoleOnTheSampleTest, WithoutSampleFilesAHoleIsStillRecorded) {
    g.ndlu = 0;
    typeHole("rectangle", {{"10", "20"}, {"30", "40"}});
    EXPECT_EQ(lastHoleRecord(), "Hole\r\nrectangle 1 2 2 10 20 30 40" + zeros(15) + "\r\n");
    g.ndlu = 3;
    EXPECT_EQ(maps(), before);
}

// The removal on its own, on four files of 512 x 512 cells (more cells than the selected-pixel lists
// hold): every index stays inside the maps, an empty slot does not stop the later ones.
TEST(HoleRemoval, HolesInTheLastOfFourLargeFilesStayInBounds) {
    g = ProgramState{};
    g.nx = g.ny = 512;
    g.ndlu = 4;
    const int32_t perFile = 512 * 512, cells = 4 * perFile;
    ASSERT_LE(cells, g.SampleInt.ubound());
    for (int32_t i = 1; i <= g.SampleInt.ubound(); ++i) g.SampleInt(i) = static_cast<float>(i % 9973) + 0.25f;
    const std::vector<float> before(&g.SampleInt(1), &g.SampleInt(1) + g.SampleInt.ubound());

    // Slot 1 empty; slot 2 a rectangle over the corner, slot 3 a circle across the edge, slot 4 a cell
    // beyond the detector, slot 5 a cell before it.
    const struct {
        int slot;
        int16_t values[7];
    } holes[] = {{2, {2, 500, 500, 600, 600}},
                 {3, {1, 512, 1, 512, 11}},
                 {4, {10, 513, 5, 513, 5}},
                 {5, {10, -4, -9, -4, -9}}};
    for (const auto& h : holes) {
        g.isha = static_cast<int16_t>(h.slot);
        for (int v = 1; v <= 7; ++v) hole(h.slot, v) = h.values[v - 1];
        gmenuhol2(4);
    }
    EXPECT_EQ(menuhol3(4, 0), 0);
    EXPECT_EQ(g.removedMark(cells), cells);
    EXPECT_EQ(hole(2, 20), 4);
    EXPECT_EQ(hole(1, 20), 0);
    const auto inside = [](int x, int y) {
        return (x >= 500 && y >= 500) || (x - 512) * (x - 512) + (y - 1) * (y - 1) < 100 ||
               (x == 1 && y == 1);
    };
    int32_t removed = 0;
    for (int32_t i = 1; i <= g.SampleInt.ubound(); ++i) {
        const bool inFile4 = i > 3 * perFile && i <= cells;
        const int32_t j = i - 3 * perFile - 1;
        const bool expected = inFile4 && inside(j / 512 + 1, j % 512 + 1);
        ASSERT_EQ(g.SampleInt(i) == 0.0f, expected) << i;
        removed += expected;
    }
    EXPECT_EQ(g.nremoved, removed);

    // All four files, then the restore: every value back, bit for bit.
    menuhol3(0, 4);
    EXPECT_EQ(g.nremoved, 4 * removed);
    resetRemovedPixels();
    EXPECT_EQ(std::memcmp(&g.SampleInt(1), before.data(), before.size() * sizeof(float)), 0);
}

// A hole recorded on a larger map lies beyond a smaller one when no cell it covers is on it; one that
// reaches the map (a circle whose edge crosses it, a single cell before the first column, which is taken
// as the first), a reversed rectangle inside it, and a restore are not.
TEST(HoleBeyondMap, OnlyAHoleThatReachesNoCellOfTheMap) {
    const struct {
        const char* line;
        bool beyond;
    } cases[] = {
        {"rectangle 1 2 2 70 10 90 20 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1", true},
        {"rectangle 1 2 2 30 40 10 20 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1", false},
        {"circle 1 2 1 80 32 100 32 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1", false},
        {"circle 1 2 1 90 32 100 32 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1", true},
        {"single_pixel 1 1 10 -5 7 -5 7 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1", false},
        {"single_pixel 1 1 10 65 7 65 7 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1", true},
        {"ellipse 1 3 3 32 -40 42 -40 32 -38 0 0 0 0 0 0 0 0 0 0 0 0 1", true},
        {"oblique 1 3 4 70 70 80 80 70 90 0 0 0 0 0 0 0 0 0 0 0 0 1", true},
        {"restore 1 2 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const auto r = history::parseHoleLine(c.line);
        ASSERT_TRUE(r);
        const auto why = holeBeyondMap(*r, 64, 64);
        EXPECT_EQ(why.has_value(), c.beyond);
        if (why) {
            EXPECT_NE(why->find("lies beyond the 64 x 64 map"), std::string::npos) << *why;
        }
    }
}
