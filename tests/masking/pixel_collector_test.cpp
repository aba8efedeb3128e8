/*
 * Checks MKQRGT, which turns the mask set in the program state g into lists of cells with a key,
 * an intensity, a variance and a weight. A test fills the detector, sets the mask tables through
 * the fixture's helpers, calls MKQRGT and reads the lists back through entries(). The state is
 * global and the helpers write into it directly, so the detector and the mask must be in place
 * before the call. With several files the file number is folded into the key, and fileOf() takes
 * it out again. The last two tests leave the state aside and hold the diagnostic file's formatter
 * to FD2pad's text.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "app/numeric_text.h"
#include "app/utilities.h"
#include "masking/pixel_collector.h"
#include "masking/sector_test.h"
#include "platform/forms/message_box.h"
#include "state/program_state.h"
#include "support/program_dir.h"

namespace {

// One collected cell. The defaulted comparison is exact on every field, doubles included, so an
// expected list has to repeat the collector's own rounding.
struct Entry {
    int32_t x, y;
    double key, a, var, w;
    bool operator==(const Entry&) const = default;
};

// GoogleTest finds this by argument-dependent lookup when a comparison fails, so it has to stay in
// Entry's namespace; without it the entries would be printed as raw bytes.
void PrintTo(const Entry& e, std::ostream* os) {
    *os << "(" << e.x << ", " << e.y << ") key " << e.key << " a " << e.a << " var " << e.var << " w " << e.w;
}

// Copies the lists in the order they were stored. They count from 1 and only the first icomax
// entries belong to the last run.
std::vector<Entry> entries() {
    std::vector<Entry> v;
    for (int32_t k = 1; k <= g.icomax; ++k)
        v.push_back({g.ixPix(k), g.iyPix(k), g.absPix(k), g.aPix(k), g.varPix(k), g.wPix(k)});
    return v;
}

// Data file of a key, as the regrouping and khi2 decode it.
int fileOf(double key) {
    // With two files the stride npixfile is 500000: key 500012.8 gives 1.00003, rounded to 1,
    // hence file 2, while key 30 gives file 1. This holds as long as a key within its file stays
    // below half the stride. After a run over one file the stride is 0, so call it only with
    // several files.
    return static_cast<int>(std::nearbyint(key / g.npixfile)) + 1;
}

} // namespace

// Sets the state MKQRGT reads to one two-dimensional file, one sector element, and neither Q
// extension nor subpixels. Tests change only what they are about; the helpers overwrite tables in
// g, so a later call replaces the mask of an earlier one.
class CollectorTest : public ProgramDirTest {
protected:
    void SetUp() override {
        ProgramDirTest::SetUp();
        // Base index of the per-file tables: file k is at Nbc + k, and in Centre its y coordinate
        // lies 20 places after its x.
        g.Nbc = 4;
        g.idimf = 2;
        g.ndlu = 1;
        g.imult = 1;
        g.qext = g.subpix = "OFF";
        g.degrad2 = static_cast<float>(std::numbers::pi / 180);
        // Entry 24 counts the values in the table, two angles per element, so 2 stands for a
        // single element.
        g.repeatTab(24) = 2;
    }
    // nx x ny cells per file; value(x, y, file), the error a tenth of it.
    void detector(int nx, int ny, int files, const std::function<float(int, int, int)>& value) {
        g.nx = nx;
        g.ny = ny;
        g.inxny = nx * ny;
        for (int f = 1; f <= files; ++f)
            for (int x = 1; x <= nx; ++x)
                for (int y = 1; y <= ny; ++y) {
                    // The map is stored file by file, column by column, with y running fastest and
                    // counting from 1. On 64 x 64 cells, (12, 33) is at 11 * 64 + 33 = 737 in the
                    // first file and at 737 + 4096 = 4833 in the second.
                    const int32_t p = ((f - 1) * nx + x - 1) * ny + y;
                    g.SampleInt(p) = value(x, y, f);
                    // The function is called a second time here, so one that draws random numbers
                    // gives an error unrelated to the intensity stored above.
                    g.SampleErr(p) = value(x, y, f) / 10;
                }
    }
    // Gives 16 files the same centre. A test whose files differ writes Centre itself.
    void centre(float xc, float yc) {
        for (int k = 1; k <= 16; ++k) {
            g.Centre(g.Nbc + k) = xc;
            g.Centre(g.Nbc + k + 20) = yc;
        }
    }
    // The bounds go in as first and last column, then first and last row, and both tables get the
    // same values.
    void rectangle(int16_t type, int x0, int x1, int y0, int y1) {
        g.imask = type;
        const int v[4] = {x0, x1, y0, y1};
        for (int i = 0; i < 4; ++i) g.IXM(i) = g.JXM(i) = v[i];
    }
    // A sector as the overlay leaves it, with the whole detector as its box.
    void sector(int16_t type, int s, int e, int outer, int inner = 0) {
        // The angles come first, then the outer radius before the inner one, and that pair twice.
        // JXM holds the box, which the tests narrow afterwards when the box itself matters.
        g.imask = type;
        const int v[6] = {s, e, outer, inner, outer, inner};
        for (int i = 0; i < 6; ++i) g.sectorTab(i) = g.IXM(i) = v[i];
        g.JXM(0) = 0;
        g.JXM(1) = g.nx;
        g.JXM(2) = 0;
        g.JXM(3) = g.ny;
    }
    // Writes one pair of angles per element and then the count of values. The count sits at index
    // 24, so at most 12 pairs fit before they would run into it.
    void repeated(std::initializer_list<std::pair<float, float>> pairs) {
        int k = 0;
        for (auto [a, b] : pairs) {
            g.repeatTab(2 * k) = a;
            g.repeatTab(2 * k + 1) = b;
            ++k;
        }
        g.repeatTab(24) = 2.0f * k;
    }
};

// Both bounds of a rectangle are included: 11 columns by 11 rows, less the empty cell (12, 33),
// leave 120 entries. The key of a cell is its column.
TEST_F(CollectorTest, ARectangleIsCollectedColumnByColumn) {
    detector(64, 64, 1, [](int x, int y, int) { return (x == 12 && y == 33) ? 0.0f : x * 100.0f + y; });
    rectangle(1, 10, 20, 30, 40);
    g.Monit(g.Nbc + 1) = 2;
    ASSERT_EQ(MKQRGT(), 0);

    std::vector<Entry> expected;
    double sum = 0;
    for (int x = 10; x <= 20; ++x)
        for (int y = 30; y <= 40; ++y) {
            if (x == 12 && y == 33) continue; // an empty cell is left out
            const double a = x * 100.0 + y;
            // The error is stored in single precision, so it is rounded to float before it is
            // squared in double; otherwise the exact comparison of variances would fail.
            const double e = static_cast<float>(a / 10);
            expected.push_back({x, y, static_cast<double>(x), a, e * e, 1.0});
            sum += a;
        }
    EXPECT_EQ(entries(), expected);
    EXPECT_EQ(g.icomax, 120);
    EXPECT_FLOAT_EQ(g.meanMask, static_cast<float>(sum / 120));
    EXPECT_FLOAT_EQ(g.totMask(g.Nbc + 1), static_cast<float>(sum));
    // The monitor of 2 set above divides the sum.
    EXPECT_FLOAT_EQ(g.SumMaskMonit, static_cast<float>(sum / 2));
    // The extremes are at opposite corners: cell (10, 30) holds 10 * 100 + 30 and cell (20, 40)
    // holds 20 * 100 + 40.
    EXPECT_EQ(g.Imin, 1030.0f);
    EXPECT_EQ(g.Imax, 2040.0f);
    EXPECT_EQ(g.absMin, 10.0f);
    EXPECT_EQ(g.absMax, 20.0f);
    EXPECT_EQ(g.npcurve, 360);
    // A single file needs no stride between files, and the keys stay plain.
    EXPECT_EQ(g.npixfile, 0);

    // The diagnostic file: one line per entry in FD2pad's columns.
    std::string text;
    // Numbers go through float before they are formatted, as in the file, since a double could
    // round to another last digit.
    for (int32_t k = 1; k <= g.icomax; ++k)
        text += FD2pad(static_cast<float>(k), 6, 0) + "  " + FD2pad(static_cast<float>(g.absPix(k)), 8, 2) +
                "  " + FD2pad(static_cast<float>(g.aPix(k)), 10, 2) + "\r\n";
    EXPECT_EQ(read("tmp/F_MKQRGT.txt"), text);
}

// The extension adds four columns on either side of 10 to 20 and no rows. Added cells are stored
// with intensity 0 whatever the detector holds there.
TEST_F(CollectorTest, TheQExtensionWidensTheRectangleWithEmptyCells) {
    detector(64, 64, 1,
             [](int x, int y, int) { return (x == 15 && y == 35) || (x == 16 && y == 35) ? 0.0f : 1.0f; });
    // The mark is the cell's own index. It separates a cell emptied by a hole, which is stored
    // with intensity 0, from (16, 35), which is just as empty but unmarked and is left out.
    g.removedMark(pixelIndex(15, 35, 1)) = pixelIndex(15, 35, 1); // emptied by a hole: still collected
    rectangle(1, 10, 20, 30, 40);
    g.qext = "ON";
    ASSERT_EQ(MKQRGT(), 0);
    std::set<int> columns;
    int inside = 0;
    for (const Entry& e : entries()) {
        columns.insert(e.x);
        EXPECT_GE(e.y, 30);
        EXPECT_LE(e.y, 40);
        const bool widening = e.x < 10 || e.x > 20;
        const bool emptied = e.x == 15 && e.y == 35;
        EXPECT_EQ(e.a, widening || emptied ? 0.0 : 1.0) << e.x << " " << e.y;
        EXPECT_FALSE(e.x == 16 && e.y == 35);
        if (!widening) ++inside;
    }
    EXPECT_EQ(*columns.begin(), 6);
    EXPECT_EQ(*columns.rbegin(), 24);
    // Columns 6 to 24 by 11 rows, less the unmarked empty cell: 208 entries.
    EXPECT_EQ(g.icomax, 19 * 11 - 1);
    // Only the cells of the box count in the mean.
    EXPECT_EQ(inside, 11 * 11 - 1);
    // The cell emptied by the hole counts in the mean with its 0, so 120 cells hold a sum of 119.
    EXPECT_FLOAT_EQ(g.meanMask, (inside - 1.0f) / inside);
}

// The mirror sends row y to 2 * yc - y. For yc = 64.5, rows 10 to 20 land on 109 to 119. For yc =
// 64.25 the bounds are 108.5 and 118.5, which must go to the even 108 and 118; rounding halves up
// would give 109 and 119.
TEST_F(CollectorTest, TheMirroredPassRoundsHalvesToEven) {
    detector(64, 128, 1, [](int, int, int) { return 1.0f; });
    struct Case {
        float yc;
        int first, last;
    };
    for (const Case c : {Case{64.5f, 109, 119}, Case{64.25f, 108, 118}}) {
        centre(32, c.yc);
        rectangle(1, 5, 6, 10, 20);
        g.isymfil = 1;
        ASSERT_EQ(MKQRGT(), 0);
        std::set<int> rows;
        // Rows above 64 can only come from the mirrored pass, as the rectangle itself ends at row
        // 20.
        for (const Entry& e : entries())
            if (e.y > 64) rows.insert(e.y);
        EXPECT_EQ(*rows.begin(), c.first) << c.yc;
        EXPECT_EQ(*rows.rbegin(), c.last) << c.yc;
        EXPECT_EQ(rows.size(), 11u);
    }
}

// Angles 10 to 30 reappear as 330 to 350. With the centre at 32.5 on 64 rows, row y mirrors
// exactly onto row 65 - y, and radius 25 stays inside the detector, so both halves must hold the
// same number of cells.
TEST_F(CollectorTest, AnXAxisMirrorTurnsASectorBelowTheAxis) {
    detector(64, 64, 1, [](int, int, int) { return 1.0f; });
    centre(32.5f, 32.5f);
    sector(3, 10, 30, 25);
    g.JXM(0) = g.JXM(2) = 1;
    g.isymfil = 1;
    ASSERT_EQ(MKQRGT(), 0);
    int above = 0, below = 0;
    for (const Entry& e : entries()) {
        double angle = std::atan2(e.y - 32.5, e.x - 32.5) * 180 / std::numbers::pi;
        // atan2 gives negative angles below the axis; they are brought to 0..360 to compare with
        // the sector's.
        if (angle < 0) angle += 360;
        if (angle < 180) {
            EXPECT_TRUE(angle >= 10 && angle <= 30) << angle;
            ++above;
        } else {
            EXPECT_TRUE(angle >= 330 && angle <= 350) << angle;
            ++below;
        }
        EXPECT_NEAR(e.key, std::hypot(e.x - 32.5, e.y - 32.5), 1e-4);
    }
    EXPECT_GT(above, 20);
    EXPECT_EQ(above, below);
}

// Each element gets its own band of npcurve keys: a cell at radius 10 has key 10 in the first
// quarter and 370 in the second. The half-cell centre keeps cells off the axes, so none lies on
// the border of a quarter, and a turn of 180 degrees maps one quarter onto the other, hence equal
// counts.
TEST_F(CollectorTest, SectorElementsTakeBandsOfKeys) {
    detector(64, 64, 1, [](int, int, int) { return 1.0f; });
    centre(32.5f, 32.5f);
    sector(3, 0, 90, 25);
    repeated({{0, 90}, {180, 270}});
    ASSERT_EQ(MKQRGT(), 0);
    EXPECT_EQ(g.ncurvMask, 2);
    EXPECT_EQ(g.npcurve, 360);
    EXPECT_EQ(g.xfileoffset, 720.0f);
    int second = 0;
    for (const Entry& e : entries()) {
        const bool lowerLeft = e.x < 32.5 && e.y < 32.5;
        EXPECT_EQ(e.key > 360, lowerLeft) << e.x << " " << e.y;
        const double r = e.key - (lowerLeft ? 360 : 0);
        EXPECT_NEAR(r, std::hypot(e.x - 32.5, e.y - 32.5), 1e-4);
        second += lowerLeft;
    }
    EXPECT_EQ(2 * second, g.icomax);
}

// Each curve's band of keys (and of curve points) holds every abscissa of its cells and a bin for every
// cell across the detector: the last column and row, the radius of the corner furthest from the beam;
// as far as the 11520 curve points leave room for the curves of every file, and never below 360.
TEST_F(CollectorTest, TheBandHoldsEveryAbscissaOfItsCurve) {
    struct Case {
        int nx, ny;
        float xc, yc;
        int elements, files, npcurve;
    };
    // The band reaches one past the largest of the last column, the last row and the furthest
    // radius. For 487 x 195 with the beam at (1, 1), the corner is hypot(486, 194) = 523.3 away,
    // which gives 525. The ceiling is 11520 / (elements * files): one column of 2048 rows with 6
    // elements gets 1920, and 2 elements in 16 files get 360.
    for (const Case c : {Case{128, 128, 64.5f, 64.5f, 1, 1, 360}, Case{16, 512, 8, 256, 1, 1, 513},
                         Case{16, 512, 8, 256, 6, 1, 513}, Case{1, 2048, 1, 1024, 6, 1, 1920},
                         Case{487, 195, 244, 98, 1, 1, 488}, Case{487, 195, 1, 1, 1, 1, 525},
                         Case{487, 195, 244, 98, 1, 16, 488}, Case{487, 195, 244, 98, 2, 16, 360},
                         Case{1024, 512, 512.5f, 256.5f, 1, 3, 1025}}) {
        SCOPED_TRACE(std::to_string(c.nx) + " x " + std::to_string(c.ny) + ", " + std::to_string(c.elements) +
                     " sectors, " + std::to_string(c.files) + " files");
        // All cells written are zero, so the expected band must come from the geometry and the
        // counts alone.
        detector(c.nx, c.ny, 1, [](int, int, int) { return 0.0f; });
        centre(c.xc, c.yc);
        g.ndlu = c.files;
        g.imult = c.files > 1 ? 2 : 1;
        sector(3, 0, 360, 10);
        g.repeatTab(24) = 2.0f * c.elements;
        for (int e = 0; e < c.elements; ++e) g.repeatTab(2 * e + 1) = 360;
        ASSERT_EQ(MKQRGT(), 0);
        EXPECT_EQ(g.npcurve, c.npcurve);
        EXPECT_EQ(g.ncurvMask, c.elements);
    }
}

// The intensity carries the file number in its thousands, and x + y is at most 128, so the file
// decoded from the key is checked against the data rather than against another key.
TEST_F(CollectorTest, KeysOfEveryFileDecodeBackToTheirFile) {
    // Two and three files: the whole detector of each, also its columns 1..15 and 49.. in rows 17..47.
    for (int files : {2, 3}) {
        detector(64, 64, files, [](int x, int y, int f) { return f * 1000.0f + x + y; });
        centre(32.5f, 32.5f);
        sector(3, 0, 360, 40);
        g.ndlu = files;
        g.imult = 2;
        ASSERT_EQ(MKQRGT(), 0);
        EXPECT_EQ(g.npixfile, files == 2 ? 500000 : 333334);
        // Files count from 1; slot 0 stays empty.
        std::vector<std::vector<Entry>> perFile(static_cast<size_t>(files + 1));
        for (const Entry& e : entries()) {
            const int f = fileOf(e.key);
            ASSERT_GE(f, 1);
            ASSERT_LE(f, files);
            EXPECT_EQ(e.a, f * 1000.0 + e.x + e.y);
            perFile[static_cast<size_t>(f)].push_back(e);
        }
        for (int f = 2; f <= files; ++f) {
            ASSERT_EQ(perFile[static_cast<size_t>(f)].size(), perFile[1].size());
            for (size_t i = 0; i < perFile[1].size(); ++i) {
                // The comparison is exact: once the stride is taken off, a later file must show
                // the very keys of the first, with no digits of the radius lost to the offset.
                EXPECT_EQ(perFile[static_cast<size_t>(f)][i].key - g.npixfile * (f - 1), perFile[1][i].key);
                EXPECT_EQ(perFile[static_cast<size_t>(f)][i].x, perFile[1][i].x);
            }
            EXPECT_TRUE(std::any_of(perFile[2].begin(), perFile[2].end(),
                                    [](const Entry& e) { return e.x < 16 && e.y >= 17 && e.y <= 47; }));
        }
        // Collecting must leave the number of files as it was set.
        EXPECT_EQ(g.ndlu, files);
    }
}

// With several files each takes the cells its own geometry selects: a sector about its own beam centre
// (side by side the map leaves the box of the last file drawn; embedded, the first's), a rectangle of the
// embedding modes where the first file's panel shows it, scaled about its own centre by its own cell
// ratio, whatever the panels' drawing offsets.
TEST_F(CollectorTest, EachFileTakesTheCellsItsOwnGeometrySelects) {
    using Cells = std::set<std::pair<int, int>>;
    // The second beam centre is moved by (6, -4) and the third equals the first, so the expected
    // cells of both follow from the first file's.
    const float centres[3][2] = {{64.5f, 64.5f}, {70.5f, 60.5f}, {64.5f, 64.5f}};
    auto setUpFiles = [&](int16_t imult) {
        detector(128, 128, 3, [](int, int, int) { return 1.0f; });
        for (int k = 1; k <= 3; ++k) {
            g.Centre(g.Nbc + k) = centres[k - 1][0];
            g.Centre(g.Nbc + k + 20) = centres[k - 1][1];
        }
        g.ndlu = 3;
        g.imult = imult;
        // The second file drawn at half the first's scale, the third at the same; the panels' offsets
        // as the map places them.
        g.dc = 2;
        g.dc5(g.Nbc + 1) = 2;
        g.dc5(g.Nbc + 2) = 1;
        g.dc5(g.Nbc + 3) = 2;
        g.tr(1, 1) = 0;
        g.tr(4, 1) = 0;
        g.tr(1, 2) = 2 * 64.5f - 70.5f - 1;
        g.tr(4, 2) = 2 * 64.5f + (60.5f - 128) + 2.4f;
    };
    auto cellsOfFile = [](int file) {
        Cells c;
        for (const Entry& e : entries())
            if (fileOf(e.key) == file) c.insert({e.x, e.y});
        return c;
    };
    auto shifted = [](const Cells& c, int dx, int dy) {
        Cells out;
        for (auto [x, y] : c) out.insert({x + dx, y + dy});
        return out;
    };

    // A ring of radii 10 to 40, its box as the map leaves it about the first file's centre.
    for (const int16_t imult : {2, 4, 5}) {
        SCOPED_TRACE(imult);
        setUpFiles(imult);
        sector(3, 0, 360, 40, 10);
        // This box is too small for the second file: its ring reaches column 110 and row 21,
        // beyond 106 and 24. A collection held to the box of the first file would lose those cells
        // and fail the shifted comparison below.
        const int box[4] = {24, 106, 24, 106};
        for (int i = 0; i < 4; ++i) g.JXM(i) = box[i];
        ASSERT_EQ(MKQRGT(), 0);
        const Cells first = cellsOfFile(1);
        EXPECT_EQ(first.size(), 4708u); // every cell of the ring (numpy)
        EXPECT_EQ(cellsOfFile(2), shifted(first, 6, -4));
        EXPECT_EQ(cellsOfFile(3), first);
    }

    // "rectangle_H" over columns 70 to 100 and rows 60 to 69: in the second file's cells 82 to 128 and 52
    // to 70 (distances from its centre twice the first's), in the third's the first's cells.
    setUpFiles(4);
    rectangle(1, 70, 100, 60, 69);
    ASSERT_EQ(MKQRGT(), 0);
    Cells second;
    // Column 70 lies 5.5 from the first centre, so 11 from the second: 81.5, rounded to 82. Column
    // 100 would land at 141.5 and is cut at the detector's edge, 128. Rows 60 and 69 go to 51.5
    // and 69.5, rounded to 52 and 70.
    for (int x = 82; x <= 128; ++x)
        for (int y = 52; y <= 70; ++y) second.insert({x, y});
    EXPECT_EQ(cellsOfFile(1).size(), 31u * 10u);
    EXPECT_EQ(cellsOfFile(2), second);
    EXPECT_EQ(cellsOfFile(3), cellsOfFile(1));
}

// Finding no cell is not an error: the call returns 0 and the extremes keep their starting values.
TEST_F(CollectorTest, NothingSelectedLeavesEmptyListsAndAnEmptyFile) {
    detector(32, 32, 1, [](int, int, int) { return 0.0f; });
    rectangle(1, 1, 32, 1, 32);
    // Marker values: with no entry the statistics must not be written, so both are expected back
    // unchanged.
    g.variance = 7;
    g.MSD = 8;
    // Old content must be replaced by an empty file, not left behind.
    write("tmp/F_MKQRGT.txt", "old");
    ASSERT_EQ(MKQRGT(), 0);
    EXPECT_EQ(g.icomax, 0);
    EXPECT_EQ(g.Imin, 1e30f);
    EXPECT_EQ(g.Imax, -1e30f);
    EXPECT_EQ(g.variance, 7.0f);
    EXPECT_EQ(g.MSD, 8.0f);
    EXPECT_EQ(read("tmp/F_MKQRGT.txt"), "");
}

// With the single element of the fixture type 8 selects nothing; a count of 4, two elements,
// selects each non-empty cell, all with key 1. Column 3 is empty, which leaves 15 columns of 16.
TEST_F(CollectorTest, SpikesCollectTheWholeDetectorOnlyWithSeveralElements) {
    detector(16, 16, 1, [](int x, int, int) { return x == 3 ? 0.0f : 2.0f; });
    g.imask = 8;
    ASSERT_EQ(MKQRGT(), 0);
    EXPECT_EQ(g.icomax, 0);
    g.repeatTab(24) = 4;
    ASSERT_EQ(MKQRGT(), 0);
    EXPECT_EQ(g.icomax, 15 * 16);
    for (const Entry& e : entries()) {
        EXPECT_EQ(e.key, 1.0);
        EXPECT_NE(e.x, 3);
    }
}

// The 1024 x 1024 cells are 1048576, more than the lists hold. Storing stops at the limit, the
// call returns 1, and icomax stays 0 so that the partly filled lists do not count as a result.
TEST_F(CollectorTest, TooManyPixelsStopsWithItsMessage) {
    detector(1024, 1024, 1, [](int, int, int) { return 1.0f; });
    rectangle(1, 1, 1024, 1, 1024);
    ASSERT_EQ(MKQRGT(), 1);
    ASSERT_EQ(forms::shownMessages().size(), 1u);
    EXPECT_EQ(forms::shownMessages()[0], "Too many pixels: more than 1000001 !");
    EXPECT_EQ(g.icomax, 0); // no pass finished
    EXPECT_EQ(g.Imin, 1e30f);
    EXPECT_EQ(g.Imax, -1e30f);
    // Stored up to the last entry the lists hold: column 977 holds entry 1000001.
    EXPECT_EQ(g.ixPix(1000001), 977);
    // The first 976 columns fill 999424 entries, so the last one is row 577 of column 977.
    EXPECT_EQ(g.iyPix(1000001), 1000001 - 976 * 1024);
    EXPECT_FALSE(fileExists(path("tmp/F_MKQRGT.txt")));
}

// The range 45 to 80 is cut at the last of the 50 points, which leaves 6 points per file and 12
// entries, the second file's after the first's.
TEST_F(CollectorTest, OneDimensionalDataTakeEveryPointOfTheRange) {
    g.idimf = 1;
    g.nx = 7; // the point count replaces it
    g.ny = 1;
    g.inxny = 50;
    for (int f = 1; f <= 2; ++f)
        for (int i = 1; i <= 50; ++i) {
            g.SampleInt((f - 1) * 50 + i) = f * 100.0f + i;
            g.SampleErr((f - 1) * 50 + i) = 0.5f;
        }
    g.imask = 1;
    g.JXM(0) = 45;
    g.JXM(1) = 80;
    g.ndlu = 2;
    g.imult = 2;
    // A marker to show that the weights are left alone. It is unrelated to the variance of 0.25
    // expected below, which is the error 0.5 squared.
    g.wPix(1) = 0.25;
    ASSERT_EQ(MKQRGT(), 0);
    EXPECT_EQ(g.nx, 50);
    ASSERT_EQ(g.icomax, 12);
    for (int32_t k = 1; k <= 12; ++k) {
        const int f = k <= 6 ? 1 : 2;
        // Entries 1 to 6 and 7 to 12 both run over points 45 to 50.
        const int i = 44 + (k - 1) % 6 + 1;
        EXPECT_EQ(g.ixPix(k), i);
        EXPECT_EQ(g.iyPix(k), 0);
        EXPECT_EQ(g.absPix(k), static_cast<float>(500000.0 * (f - 1) + i));
        EXPECT_EQ(g.aPix(k), f * 100.0 + i);
        EXPECT_EQ(g.varPix(k), 0.25);
        EXPECT_EQ(fileOf(g.absPix(k)), f);
    }
    EXPECT_EQ(g.wPix(1), 0.25); // not written for curves
    EXPECT_EQ(g.meanMask, 0.0f);
    EXPECT_EQ(g.SumMaskMonit, 0.0f);
    // The lowest value is point 45 of the first file, 100 + 45, and the highest point 50 of the
    // second, 200 + 50.
    EXPECT_EQ(g.Imin, 145.0f);
    EXPECT_EQ(g.Imax, 250.0f);
}

// Either curve of 600000 points would fit by itself; the limit applies to both together. The
// results stay at their starting values although the first curve had room.
TEST_F(CollectorTest, TooManyPointsOfCurvesStopAsForMaps) {
    g.idimf = 1;
    g.ny = 1;
    g.inxny = 600000;
    for (int i = 1; i <= 2 * 600000; ++i) g.SampleInt(i) = 1.0f + i % 7;
    g.imask = 1;
    g.JXM(0) = 1;
    g.JXM(1) = 600000;
    g.ndlu = 2;
    g.imult = 2;
    ASSERT_EQ(MKQRGT(), 1);
    EXPECT_EQ(forms::shownMessages(), std::vector<std::string>{"Too many pixels: more than 1000001 !"});
    EXPECT_EQ(g.icomax, 0);
    EXPECT_EQ(g.Imin, 1e30f);
    EXPECT_EQ(g.absMax, -1e30f);
}

// Type 4 takes the angle as key, and this sector runs through zero from 330 to 30. The centre is
// on a cell, so the cells to its right in row 32 have an angle of exactly 0 and must not be
// dropped at the wrap.
TEST_F(CollectorTest, ACellOnTheZeroRayOfAnAngleSectorIsCollected) {
    detector(64, 64, 1, [](int, int, int) { return 1.0f; });
    centre(32, 32);
    sector(4, 330, 30, 20, 5);
    ASSERT_EQ(MKQRGT(), 0);
    bool onRay = false;
    for (const Entry& e : entries()) {
        if (e.y == 32 && e.x > 32) {
            onRay = true;
            EXPECT_EQ(e.key, 0.0);
        }
        EXPECT_TRUE(e.key <= 30 || e.key >= 330) << e.key;
    }
    EXPECT_TRUE(onRay);
}

// The extension collects cells inside the inner radius 4 and out to 12 with intensity 0, while the
// ring between 4 and 10 keeps its 3. A mean of exactly 3 shows that the zone's zeros are not
// counted.
TEST_F(CollectorTest, QExtensionOfASectorEmptiesOnlyTheExtensionZone) {
    detector(64, 64, 1, [](int, int, int) { return 3.0f; });
    centre(32, 32);
    sector(3, 0, 360, 10, 4);
    g.qext = "ON";
    ASSERT_EQ(MKQRGT(), 0);
    int counted = 0;
    for (const Entry& e : entries()) {
        const double r = std::hypot(e.x - 32.0, e.y - 32.0);
        EXPECT_LE(r, 12.0);
        const bool zone = r > 10 || r < 4;
        EXPECT_EQ(e.a, zone ? 0.0 : 3.0) << r;
        counted += !zone;
    }
    EXPECT_GT(counted, 200);
    EXPECT_FLOAT_EQ(g.meanMask, 3.0f);
}

// Covers two divisions by zero. First only the added columns hold cells, so the mean has nothing
// to divide by. Then columns 10 to 13 alternate between -1 and +1: the mean is 0, each value lies
// 1 from it, and the ratio to the mean must come out as 0.
TEST_F(CollectorTest, StatisticsStayFiniteWithoutCountedCellsOrWithAZeroMean) {
    // Every stored cell in the extension zone: the box itself is empty.
    detector(64, 64, 1, [](int x, int, int) { return x >= 10 && x <= 20 ? 0.0f : 5.0f; });
    rectangle(1, 10, 20, 30, 40);
    g.qext = "ON";
    ASSERT_EQ(MKQRGT(), 0);
    EXPECT_GT(g.icomax, 0);
    EXPECT_EQ(g.meanMask, 0.0f);
    EXPECT_EQ(g.variance, 0.0f);
    EXPECT_EQ(g.msdRatio, 0.0f);
    // Intensities of +1 and -1: a zero mean.
    detector(64, 64, 1, [](int x, int, int) { return x % 2 ? 1.0f : -1.0f; });
    g.qext = "OFF";
    rectangle(1, 10, 13, 30, 40);
    ASSERT_EQ(MKQRGT(), 0);
    EXPECT_EQ(g.meanMask, 0.0f);
    EXPECT_EQ(g.variance, 1.0f);
    EXPECT_EQ(g.MSD, 1.0f);
    EXPECT_EQ(g.msdRatio, 0.0f);
}

TEST_F(CollectorTest, TheObliqueRectangleLeavesTheFileCountAlone) {
    detector(64, 64, 2, [](int, int, int) { return 1.0f; });
    g.imask = 7;
    g.ndlu = 2;
    g.imult = 2;
    // The keys are distances from this point; the centre tables are not set in this test.
    g.geomPar(28) = 32;
    g.geomPar(29) = 32;
    g.holeTab(0) = 4;                                          // an oblique rectangle in hole slot 1 ...
    const float corners[8] = {10, 10, 10, 20, 30, 20, 30, 10}; // ... whose first side runs along the rows
    for (int v = 1; v <= 8; ++v) g.holeParam(1, v) = corners[v - 1];
    const int16_t box[4] = {10, 30, 10, 20};
    for (int v = 1; v <= 4; ++v) g.holeScanBox(1, v) = box[v - 1];
    ASSERT_EQ(MKQRGT(), 0);
    EXPECT_EQ(g.ndlu, 2);
    // Cells on the sides are left out, which gives 19 x 9 = 171 for each file.
    EXPECT_EQ(g.icomax, 2 * 19 * 9); // the open box 11..29 x 11..19 of both files
    for (const Entry& e : entries()) {
        EXPECT_TRUE(e.x > 10 && e.x < 30 && e.y > 10 && e.y < 20);
        EXPECT_NEAR(e.key - g.npixfile * (fileOf(e.key) - 1), std::hypot(e.x - 32.0, e.y - 32.0), 1e-4);
    }
}

// An outer radius of 0 is refused with a return of 1 and no entries, unlike a valid mask that
// finds nothing.
TEST_F(CollectorTest, ASectorWithoutOuterRadiusStops) {
    detector(16, 16, 1, [](int, int, int) { return 1.0f; });
    sector(3, 0, 360, 0);
    EXPECT_EQ(MKQRGT(), 1);
    EXPECT_EQ(g.icomax, 0);
}

TEST_F(CollectorTest, ListsMatchTheCellTestCellByCell) {
    // The collection skips rows and clears only what an earlier run wrote; the lists must still be those
    // of the plain scan: every cell of the box through the cell test, in column-major order.
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> u(0, 1);
    // About a tenth of the cells are empty. The fixed seed repeats the same map on each run, and
    // the expected lists read intensity and error back from g, so the separate draws for the two
    // do no harm.
    detector(96, 80, 1, [&](int, int, int) { return u(rng) < 0.1f ? 0.0f : 1 + u(rng); });
    struct Case {
        int16_t type;
        int s, e, outer, inner;
        const char* subpix;
        const char* qext;
        float xc, yc;
    };
    const Case cases[] = {
        {3, 0, 360, 60, 0, "OFF", "OFF", 40.3f, 37.8f}, {3, 300, 45, 30, 6, "ON", "OFF", 47.5f, 41},
        {4, 10, 200, 35, 5, "OFF", "ON", 50, 39.5f},    {4, 0, 0, 25, 0, "ON", "ON", 44.7f, 40.2f},
        {3, 90, 90, 20, 3, "OFF", "OFF", 10, 10},       {3, 20, 160, 38, 0, "ON", "OFF", 45.5f, 30.2f},
        {3, 200, 350, 45, 4, "ON", "ON", 50.1f, 60.6f}};
    for (const Case& c : cases) {
        centre(c.xc, c.yc);
        sector(c.type, c.s, c.e, c.outer, c.inner);
        g.subpix = c.subpix;
        g.qext = c.qext;
        ASSERT_EQ(MKQRGT(), 0);
        std::vector<Entry> plain;
        for (int x = 1; x <= g.nx; ++x)
            for (int y = 1; y <= g.ny; ++y) {
                const int32_t p = pixelIndex(x, y, 1);
                if (g.SampleInt(p) == 0) continue;
                // The cell exactly on the beam centre is left out even where the sector test
                // accepts it. Among these cases only the centre (10, 10) falls on a cell.
                const bool centreCell = x == c.xc && y == c.yc;
                if (pixInSector(x, y, c.s, c.e, 1) != 0 || centreCell) continue;
                const double a = g.pixExt ? 0.0 : g.SampleInt(p);
                const double err = g.SampleErr(p);
                // pixInSector leaves the radius or angle, the extension flag and the cell's
                // fraction in g, so they must be read before the next cell is tested.
                plain.push_back({x, y, static_cast<double>(g.radav), a, err * err, g.cellFrac});
            }
        EXPECT_EQ(entries(), plain) << c.type << " " << c.s << ".." << c.e;
        // A small sector after a large one must leave no remains past its own end. The detector
        // has 96 x 80 = 7680 cells, so 8000 reaches past anything a case could have stored.
        for (int32_t k = g.icomax + 1; k <= 8000; ++k)
            ASSERT_TRUE(g.ixPix(k) == 0 && g.iyPix(k) == 0 && g.absPix(k) == 0 && g.aPix(k) == 0 &&
                        g.varPix(k) == 0)
                << k;
    }
}

TEST(CollectorFileTest, ColumnsAreFD2padsText) {
    // The diagnostic file's formatter against FD2pad itself, on values of every size and sign, halves
    // included.
    std::vector<float> values = {0.0f,       -0.0f,       0.005f,  0.015f,  0.025f,    -0.005f,
                                 1.005f,     2.5f,        12.345f, 99.995f, 999999.9f, 1234567.0f,
                                 9999999.0f, 12345678.0f, 1e20f,   -1e20f,  1e-30f,    500012.8f,
                                 1000001.0f, -123.456f,   0.125f,  0.375f};
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> mantissa(-10, 10);
    std::uniform_int_distribution<int> exponent(-6, 9);
    for (int i = 0; i < 20000; ++i)
        values.push_back(mantissa(rng) * std::pow(10.0f, static_cast<float>(exponent(rng))));
    for (int i = 0; i < 2000; ++i)
        values.push_back(std::nearbyint(mantissa(rng) * 1e5f) / 100); // exact halves
    // The first three formats are those of the file's columns; the last is narrower than many of
    // the values.
    for (float v : values)
        for (auto [digits, places] : {std::pair<int16_t, int32_t>{8, 2}, {10, 2}, {6, 0}, {3, 1}}) {
            std::string text;
            collector::appendFD2pad(text, v, digits, places);
            ASSERT_EQ(text, FD2pad(v, digits, places)) << v << " " << digits << " " << places;
        }
    const double keys[] = {1, 12.3456, 500012.8};
    const double values3[] = {0, -1.5, 1e9};
    // A number too wide for its column is not cut: 500012.80 takes nine characters in a column of
    // eight and pushes the rest along, while 1e9 is written without its decimals.
    EXPECT_EQ(collector::listText(keys, values3, 3), "     1      1.00        0.00\r\n"
                                                     "     2     12.35       -1.50\r\n"
                                                     "     3  500012.80  1000000000\r\n");
}

TEST(CollectorFileTest, ALongListIsTheSameTextAsLineByLine) {
    // There is no fixture here, so the test sets the message service itself and drops earlier
    // messages, or the final check for none could fail on another test's.
    forms::setServiceMode(forms::ServiceMode::Scripted);
    forms::clearMessages();
    const int32_t n = 60000;
    std::vector<double> keys(n), values(n);
    for (int32_t k = 0; k < n; ++k) {
        keys[static_cast<size_t>(k)] = 360.0 * (k % 7) + k * 0.01;
        values[static_cast<size_t>(k)] = (k % 13) * 1234.567 - 5000;
    }
    // Captures by reference, so the second call sees the value changed in between.
    auto lineByLine = [&] {
        std::string text;
        for (int32_t k = 1; k <= n; ++k)
            text += FD2pad(static_cast<float>(k), 6, 0) + "  " +
                    FD2pad(static_cast<float>(keys[static_cast<size_t>(k - 1)]), 8, 2) + "  " +
                    FD2pad(static_cast<float>(values[static_cast<size_t>(k - 1)]), 10, 2) + "\r\n";
        return text;
    };
    EXPECT_EQ(collector::listText(keys.data(), values.data(), n), lineByLine());
    // A value that is not finite goes through FD2pad itself, which writes it as such without a message.
    values[45000] = std::nan("");
    // The value that is not finite sits deep in the list, at entry 45001, and the lines before and
    // after it must keep their text.
    EXPECT_EQ(collector::listText(keys.data(), values.data(), n), lineByLine());
    EXPECT_NE(collector::listText(keys.data(), values.data(), n).find("       NaN\r\n"), std::string::npos);
    EXPECT_TRUE(forms::shownMessages().empty());
}
