// Cells a file gives as no finite number (a NaN, an infinity) hold no data: whatever reader reads them,
// they come out as cells without data (0), which the corrections, the map range, the curves and the khi2
// leave out; and the corrections make no such value from finite ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <fitsio.h>
#include <tiffio.h>

#include "fit_setup/fit_form.h"
#include "fit_setup/fit_model_fixture.h"
#include "formats/orn.h"
#include "formats/read_entry.h"
#include "platform/forms/message_box.h"
#include "state/program_state.h"
#include "support/classic_input.h"
#include "support/esrf_fixtures.h"
#include "workspace/form3.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr long kBlank = -2147483647; // the undefined value of the integer FITS images

// A map of 32-bit floating samples, row after row, as an image program writes it.
void writeFloatTiff(const std::string& path, int nx, int ny, const std::function<float(int, int)>& cell) {
    TIFF* tif = TIFFOpen(path.c_str(), "wl");
    ASSERT_NE(tif, nullptr);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(nx));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(ny));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t{32});
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t{1});
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_IEEEFP);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t{16});
    std::vector<float> row(static_cast<size_t>(nx));
    for (int y = 1; y <= ny; ++y) {
        for (int x = 1; x <= nx; ++x) row[static_cast<size_t>(x - 1)] = cell(x, y);
        ASSERT_EQ(TIFFWriteScanline(tif, row.data(), static_cast<uint32_t>(y - 1), 0), 1);
    }
    TIFFClose(tif);
}

// An image of 6 x 5 floating cells with a NaN, an infinity and a negative infinity among them, as each
// reader of floating images reads it through the read entry: those three are cells without data (0),
// every other cell is the file's.
using CellsWithoutData = ReaderTest;

TEST_F(CellsWithoutData, EveryFloatingImageReaderReadsThemAsCellsWithoutData) {
    constexpr int nx = 6, ny = 5;
    auto cell = [](int x, int y) -> float {
        if (x == 2 && y == 3) return kNaN;
        if (x == 4 && y == 1) return kInf;
        if (x == 6 && y == 5) return -kInf;
        return 10.0f * x + y + 0.5f;
    };
    const struct {
        const char* name;
        int16_t source;
        std::function<std::string()> write;
    } readers[] = {
        {"TIFF", 5,
         [&] {
             const std::string p = path("tmp/cells.tif");
             writeFloatTiff(p, nx, ny, cell);
             return p;
         }},
        {"ID01_ID02_(ESRF)", 4,
         [&] {
             std::vector<double> v; // Dim_1 (the rows) fastest
             for (int x = 1; x <= nx; ++x)
                 for (int y = 1; y <= ny; ++y) v.push_back(cell(x, y));
             return file("cells.edf", esrfBytes(esrfImage(ny, nx, v)));
         }},
    };
    for (const auto& r : readers) {
        SCOPED_TRACE(r.name);
        g.idsource = r.source;
        forms::clearMessages();
        const std::string p = r.write();
        EXPECT_EQ(FVread(p, 5), 1);
        EXPECT_TRUE(forms::shownMessages().empty()) << testing::PrintToString(forms::shownMessages());
        ASSERT_EQ(g.nx, nx);
        ASSERT_EQ(g.ny, ny);
        for (int x = 1; x <= nx; ++x)
            for (int y = 1; y <= ny; ++y) {
                const float want = std::isfinite(cell(x, y)) ? cell(x, y) : 0.0f;
                EXPECT_EQ(g.buffer((x - 1) * ny + y), want) << "cell " << x << ", " << y;
            }
    }
}

// A map as a camera writes it to a FITS file, row after row: 32-bit floats, or 32-bit integers with the
// BLANK value of undefined pixels.
void writeFitsImage(const std::string& path, int nx, int ny, bool floats,
                    const std::function<double(int, int)>& cell) {
    fitsfile* fp = nullptr;
    int status = 0;
    std::remove(path.c_str());
    long axes[2] = {nx, ny};
    fits_create_file(&fp, path.c_str(), &status);
    fits_create_img(fp, floats ? FLOAT_IMG : LONG_IMG, 2, axes, &status);
    if (!floats) {
        long blank = kBlank;
        fits_write_key(fp, TLONG, "BLANK", &blank, nullptr, &status);
    }
    std::vector<double> values;
    for (int y = 1; y <= ny; ++y)
        for (int x = 1; x <= nx; ++x) values.push_back(cell(x, y));
    fits_write_img(fp, TDOUBLE, 1, static_cast<LONGLONG>(values.size()), values.data(), &status);
    fits_close_file(fp, &status);
    ASSERT_EQ(status, 0) << path;
}

// The README's sample set as images a camera program would give: float TIFF images, or FITS images of
// floats or of integers, each role and the spheres read from their laboratory files and written again,
// the spheres with two cells of the ring replaced. A FITS image adds the camera's dark level to every
// cell, which the reader takes from the corners and subtracts again (the corners hold it alone). Then the
// README's treatment: the ring filter and the 2-D sphere fit.
class NonFiniteChain : public ClassicSampleTest {
protected:
    // The two cells of the ring (radii 20 and 30 cells from the centre 64.5, 64.5).
    static constexpr int kX1 = 85, kY1 = 65, kX2 = 64, kY2 = 95;
    static constexpr double kDark = 100;
    enum class Kind { tiff, fitsFloats, fitsIntegers };

    struct Outcome {
        std::vector<float> corrected; // the sample's corrected map
        int32_t selected = 0;         // cells in the pixel lists
        float Imin = 0, Imax = 0;
        double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
        std::vector<double> parameters;
        double khi2 = 0;
        int16_t status = 0;
        std::vector<std::string> messages;
    };

    // The treatment with the sphere file's two cells at `a` and `b`, or as measured.
    Outcome treat(double a, double b, bool measured = false, Kind kind = Kind::tiff) {
        Outcome o;
        TearDown();
        SetUp();
        const char* names[] = {"KQempty_cell", "KQwater", "KQbackground", "KQsphere"};
        const int16_t roleSlots[] = {1, 2, 3, static_cast<int16_t>(g.Nbc + 1)};
        for (int k = 0; k < 4; ++k) {
            const std::string image =
                path(std::string("tmp/") + names[k] + (kind == Kind::tiff ? ".tif" : ".fits"));
            EXPECT_EQ(FVreadORN(path(std::string("sample/") + names[k] + ".dat"), 20), 0);
            const std::vector<float> map(&g.buffer(1), &g.buffer(1) + g.inxny);
            const int nx = g.nx, ny = g.ny;
            const bool sphere = k == 3;
            auto cell = [&](int x, int y) -> double {
                if (sphere && !measured && x == kX1 && y == kY1) return a;
                if (sphere && !measured && x == kX2 && y == kY2) return b;
                const double v = map[static_cast<size_t>((x - 1) * ny + y - 1)];
                if (kind == Kind::tiff) return v;
                // The corners, which the reader blanks, hold the dark level alone.
                const int c = std::min(x, nx + 1 - x), r = std::min(y, ny + 1 - y);
                return c <= 44 && r <= 44 && c + r <= 45 ? kDark : v + kDark;
            };
            if (kind == Kind::tiff)
                writeFloatTiff(image, nx, ny, [&](int x, int y) { return static_cast<float>(cell(x, y)); });
            else
                writeFitsImage(image, nx, ny, kind == Kind::fitsFloats, cell);
            g.C_fn(roleSlots[k]) = image;
        }
        g.nc(g.Nbc + 1) = g.C_fn(g.Nbc + 1);
        g.LComboSource = kind == Kind::tiff ? "TIFF" : "FIT";
        g.idsource = kind == Kind::tiff ? 5 : 6;
        forms::clearMessages();
        f->CReadFiles_Click();
        f->EnterDataOK_Click();
        applyRing();
        o.corrected.assign(&g.SampleInt(1), &g.SampleInt(1) + g.nx * g.ny);
        o.selected = g.icomax;
        o.Imin = g.Imin;
        o.Imax = g.Imax;
        o.xmin = g.xmin;
        o.xmax = g.xmax;
        o.ymin = g.ymin;
        o.ymax = g.ymax;

        EXPECT_TRUE(readmeSphereModel("2_dim._XY", "30000", "3", "20"));
        forms::form<FFit>().FitOK_Click();
        for (int i = 1; i <= g.MP; ++i) o.parameters.push_back(g.parr(i));
        o.khi2 = g.khi2sum;
        o.status = g.ifitstat;
        o.messages = forms::shownMessages();
        return o;
    }

    // The fit with the two cells left out ends well, the two cells without data (0) in the corrected map.
    static void expectLeftOutAndEndsWell(const Outcome& left) {
        ASSERT_EQ(left.parameters.size(), 3u);
        EXPECT_EQ(left.status, 2) << testing::PrintToString(left.messages);
        EXPECT_EQ(left.corrected[static_cast<size_t>((kX1 - 1) * 128 + kY1 - 1)], 0);
        EXPECT_EQ(left.corrected[static_cast<size_t>((kX2 - 1) * 128 + kY2 - 1)], 0);
    }

    // The treatment ends as the one with the two cells left out, from the map to the verdict.
    static void expectSameAsLeftOut(const Outcome& bad, const Outcome& left) {
        EXPECT_EQ(bad.corrected, left.corrected);
        EXPECT_EQ(bad.selected, left.selected);
        for (const double v : {double(bad.Imin), double(bad.Imax), bad.xmin, bad.xmax, bad.ymin, bad.ymax})
            EXPECT_TRUE(std::isfinite(v)) << v;
        EXPECT_EQ(bad.Imax, left.Imax);
        EXPECT_EQ(bad.Imin, left.Imin);
        EXPECT_EQ(bad.ymax, left.ymax);
        EXPECT_EQ(bad.ymin, left.ymin);
        EXPECT_EQ(bad.parameters, left.parameters);
        EXPECT_EQ(bad.khi2, left.khi2);
        EXPECT_EQ(bad.status, left.status);
        EXPECT_EQ(bad.messages, left.messages);
    }
};

// The same fit with one NaN and one infinite cell in the ring ends where it ends with those two cells
// left out (read as cells without data), with the same khi2: no value that is no number reaches the map,
// its range, the graph's limits or the khi2, and no message blames the model.
TEST_F(NonFiniteChain, ANaNAndAnInfiniteCellAreLeftOutOfTheFit) {
    const Outcome left = treat(0, 0);
    expectLeftOutAndEndsWell(left);
    EXPECT_EQ(left.selected, treat(0, 0, true).selected - 2); // cells without data are not selected

    for (const auto& [a, b] : {std::pair{kNaN, kInf}, std::pair{-kInf, kNaN}}) {
        SCOPED_TRACE(std::to_string(a) + " and " + std::to_string(b));
        expectSameAsLeftOut(treat(a, b), left);
    }
}

// A FITS camera image's undefined pixels (NaN and infinite floats, the BLANK value of integers) in the
// ring: the fit ends where it ends with those two pixels left out (at the dark level, so 0, a cell without
// data, once the reader has subtracted it), with the same khi2 and verdict; not at 0 less the dark level.
TEST_F(NonFiniteChain, UndefinedFitsPixelsAreLeftOutOfTheFit) {
    const Outcome left = treat(kDark, kDark, false, Kind::fitsFloats);
    expectLeftOutAndEndsWell(left);

    const struct {
        const char* what;
        Kind kind;
        double a, b;
    } cases[] = {
        {"a NaN and an infinity", Kind::fitsFloats, kNaN, -kInf},
        {"the BLANK value", Kind::fitsIntegers, double(kBlank), double(kBlank)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        expectSameAsLeftOut(treat(c.a, c.b, false, c.kind), left);
    }
}

} // namespace
