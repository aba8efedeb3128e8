#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include <fitsio.h>

#include "formats/fits.h"
#include "platform/forms/message_box.h"
#include "platform/numtext.h"
#include "reduction/wide_vectors.h"
#include "state/program_state.h"
#include "support/fits_fixtures.h"
#include "support/program_dir.h"

namespace {

const std::string kLibraryError = "Attention, erreur lors de la lecture de l'image fit";

class FitsTest : public ReaderTest {
protected:
    std::string write(const std::string& name, const FitsFixture& f, const Pixels& value) {
        const std::string p = path("tmp/" + name);
        writeFits(p, f, value);
        return p;
    }
    static float cell(long c, long r) { return g.buffer((c - 1) * g.ny + r); }
    static std::string cartit(int k, int s) { return g.C_Cartit((k - 1) * 25 + s); }
};

// The bytes of a FITS file whose card `key` (in its first block) holds `value` after its "= ", its 80
// characters kept.
std::string cardSet(std::string bytes, const std::string& key, const std::string& value) {
    std::string name = key;
    name.resize(8, ' ');
    std::string card = name + "= " + value;
    card.resize(80, ' ');
    for (size_t at = 0; at + 80 <= 2880; at += 80)
        if (bytes.compare(at, 8, name) == 0) return bytes.replace(at, 80, card);
    ADD_FAILURE() << key << " not found";
    return bytes;
}

} // namespace

TEST(FitsGeometry, CutAndBinning) {
    struct Case {
        int nx, ny;
        float binning;
        bool cropped;
        int outNx, outNy;
    };
    const Case cases[] = {
        {520, 520, 1, true, 512, 512},   {521, 521, 1, true, 512, 512},  {520, 521, 1, true, 512, 512},
        {512, 512, 1, false, 512, 512},  {520, 512, 1, false, 520, 512}, {512, 512, 2, false, 256, 256},
        {520, 520, 4, true, 128, 128},   {7, 5, 2, false, 4, 2}, // 3.5 and 2.5 rounded to even
        {100, 90, 1.2f, false, 100, 90},
    };
    for (const Case& c : cases) {
        const FitsGeometry geo = fitsGeometry(c.nx, c.ny, c.binning);
        EXPECT_EQ(geo.cropped, c.cropped) << c.nx << "x" << c.ny;
        EXPECT_EQ(geo.nx, c.outNx) << c.nx << "x" << c.ny << " bin " << c.binning;
        EXPECT_EQ(geo.ny, c.outNy) << c.nx << "x" << c.ny << " bin " << c.binning;
    }
    // A position follows the cut (11 columns, 4 rows) and the binning (block centres).
    const FitsGeometry cut = fitsGeometry(520, 520, 1), cutBin2 = fitsGeometry(520, 520, 2),
                       bin4 = fitsGeometry(512, 512, 4);
    EXPECT_EQ(fitsMapPosition(262.5f, 1, cut), 251.5f);
    EXPECT_EQ(fitsMapPosition(255, 2, cut), 251.0f);
    EXPECT_EQ(fitsMapPosition(262.5f, 1, cutBin2), 126.0f);
    EXPECT_EQ(fitsMapPosition(1.5f, 1, fitsGeometry(512, 512, 2)), 1.0f); // between cells 1 and 2: cell 1
    EXPECT_EQ(fitsMapPosition(2.5f, 2, bin4), 1.0f);                      // the centre of cells 1..4
}

// The preparation written out cell by cell, in the order the program has always taken: the reference the
// prepared map must equal bit for bit.
FitsMap plainPreparation(const std::vector<int32_t>& pixels, int32_t nx, int32_t ny,
                         const FitsGeometry& geo) {
    Map2<float> work(geo.mapNx, geo.mapNy);
    auto pixel = [&](int32_t c, int32_t r) { return pixels[static_cast<size_t>((r - 1) * nx + (c - 1))]; };
    if (geo.cropped) {
        for (int32_t c = 12; c <= nx; ++c)
            for (int32_t r = 5; r <= 516; ++r)
                work(c - 11, r - 4) = std::max(static_cast<float>(pixel(c, r)), 0.0f);
    } else {
        for (int32_t c = 1; c <= nx; ++c)
            for (int32_t r = 1; r <= ny; ++r) work(c, r) = static_cast<float>(pixel(c, r));
    }
    auto corners = [&](auto f) {
        for (int32_t a = 1; a <= 44; ++a)
            for (int32_t b = 1; a + b <= 45; ++b)
                for (const int32_t c : {a, geo.mapNx + 1 - a})
                    for (const int32_t r : {b, geo.mapNy + 1 - b})
                        if (c >= 1 && c <= geo.mapNx && r >= 1 && r <= geo.mapNy) f(c, r);
    };
    double sum = 0;
    int32_t count = 0;
    corners([&](int32_t c, int32_t r) {
        if (work(c, r) != 0) sum += work(c, r), ++count;
    });
    FitsMap out;
    out.offset = count > 0 ? static_cast<float>(sum / count) : 0.0f;
    for (long i = 1; i <= work.size(); ++i) work.at(i) -= out.offset;
    corners([&](int32_t c, int32_t r) { work(c, r) = 0; });
    const int32_t n = geo.bin;
    out.map.resize(geo.nx, geo.ny);
    for (int32_t c = 1; c <= geo.nx; ++c)
        for (int32_t r = 1; r <= geo.ny; ++r) {
            float s = 0;
            for (int32_t i = (c - 1) * n + 1; i <= std::min(c * n, geo.mapNx); ++i)
                for (int32_t j = (r - 1) * n + 1; j <= std::min(r * n, geo.mapNy); ++j) s += work(i, j);
            out.map(c, r) = s;
        }
    return out;
}

TEST(FitsPreparation, EqualsThePlainCellByCellPreparation) {
    struct Case {
        int32_t nx, ny;
        float binning;
    };
    const Case cases[] = {
        {100, 90, 1}, {30, 20, 1},   {89, 1, 1},    {1, 60, 1},    {70, 130, 1},
        {100, 90, 3}, {521, 520, 1}, {520, 521, 2}, {512, 512, 1},
    };
    for (const bool wide : {true, false})
        for (const Case& c : cases) {
            wide_vectors::allow(wide);
            std::vector<int32_t> pixels(static_cast<size_t>(c.nx) * static_cast<size_t>(c.ny));
            for (size_t i = 0; i < pixels.size(); ++i)
                pixels[i] =
                    static_cast<int32_t>((i * 2654435761u) % 200003) - 1000; // some below 0, none a pattern
            const FitsGeometry geo = fitsGeometry(c.nx, c.ny, c.binning);
            const FitsMap want = plainPreparation(pixels, c.nx, c.ny, geo);
            const FitsMap got = prepareFitsImage(pixels, c.nx, c.ny, geo);
            const std::string what = std::to_string(c.nx) + " x " + std::to_string(c.ny) + " bin " +
                                     std::to_string(c.binning) + (wide ? ", 8 lanes" : ", 4 lanes");
            EXPECT_EQ(std::bit_cast<uint32_t>(got.offset), std::bit_cast<uint32_t>(want.offset)) << what;
            ASSERT_EQ(got.map.width(), want.map.width()) << what;
            ASSERT_EQ(got.map.height(), want.map.height()) << what;
            int wrong = 0;
            for (long i = 1; i <= want.map.size(); ++i)
                if (std::bit_cast<uint32_t>(got.map.at(i)) != std::bit_cast<uint32_t>(want.map.at(i)) &&
                    wrong++ < 3)
                    ADD_FAILURE() << what << ": cell " << i << " is " << got.map.at(i) << ", not "
                                  << want.map.at(i);
        }
    wide_vectors::allow(true);
}

// The mean's sum equals a plain sweep's bit for bit, whether the values allow adding them in lanes or
// not, in 4 lanes and in 8.
TEST(FitsPreparation, SumEqualsThePlainSweep) {
    struct Case {
        const char* what;
        size_t n;
        std::function<float(size_t)> value;
    };
    const Case cases[] = {
        {"counts less a dark offset", 262147, [](size_t i) { return float((i * 37) % 60000) - 1234.567f; }},
        {"counts, some below 0", 1003,
         [](size_t i) { return float(int((i * 2654435761u) % 200003) - 1000); }},
        {"zeros of both signs", 21, [](size_t i) { return i % 2 == 0 ? 0.0f : -0.0f; }},
        {"values from 1e-30 to 1e30: rounded sums", 5001,
         [](size_t i) { return std::ldexp(1.0f + float(i % 7) / 7, int(i % 200) - 100); }},
        {"near the largest float", 77, [](size_t i) { return 3e38f - float(i) * 1e36f; }},
        {"a tiny value among large ones", 4099,
         [](size_t i) { return i == 4000 ? 1e-20f : 1e6f + float(i); }},
        {"powers of two from 1/2 to 2^19", 3001, [](size_t i) { return std::ldexp(1.0f, int(i % 21) - 1); }},
        {"a subnormal among powers of two", 999,
         [](size_t i) { return i == 500 ? 1e-42f : std::ldexp(1.0f, int(i % 30)); }},
        {"an infinity", 40, [](size_t i) { return i == 17 ? INFINITY : float(i); }},
        {"no value", 0, [](size_t) { return 0.0f; }},
    };
    for (const bool wide : {true, false}) {
        wide_vectors::allow(wide);
        for (const Case& c : cases) {
            std::vector<float> values(c.n);
            for (size_t i = 0; i < c.n; ++i) values[i] = c.value(i);
            double plain = 0;
            for (const float v : values) plain += v;
            EXPECT_EQ(std::bit_cast<uint64_t>(sweepSum(values)), std::bit_cast<uint64_t>(plain))
                << c.what << (wide ? ", 8 lanes" : ", 4 lanes");
        }
    }
    wide_vectors::allow(true);
}

TEST(FitsKeywords, ValuesEndAtTheCommentTheCardOrTheLine) {
    // Cards of 80 characters without line ends, as in a file.
    auto card = [](std::string text) { return text.resize(80, ' '), text; };
    const std::string header = card("SIMPLE  =                    T") + card("NAMESAMP= 'water   '") +
                               card("MONITOR =                12345 / monitor counts") +
                               card("AQCDATE = '12/05/2008'") + card("WAVELENG=                  0.0") +
                               card("CRPIX1  =                262.5") + card("END");
    const FitsKeywords k = scanFitsKeywords(header);
    EXPECT_EQ(k.sampleName, " 'water   '" + std::string(60, ' ')); // to the end of its card
    EXPECT_EQ(k.monitor, "                12345 ");
    EXPECT_EQ(k.date, " '12");  // a slash in a quoted value ends it too
    EXPECT_FALSE(k.wavelength); // 0 is no wavelength
    EXPECT_EQ(valText(*k.centreX), 262.5);
    EXPECT_FALSE(k.time);
    // Text with line ends: a line ends a value; a keyword needs its eight characters before "=".
    const FitsKeywords t = scanFitsKeywords("MECOUNT = 600\r\nMONITOR=5\nWAVELENG= 6.5 / A\n");
    EXPECT_EQ(t.countTime, " 600");
    EXPECT_FALSE(t.monitor);
    EXPECT_EQ(t.wavelength, " 6.5 ");
}

TEST(FitsKeywords, ACardsNumber) {
    const std::pair<std::string, std::optional<float>> cases[] = {
        {"                4 ", 4},                                // up to a comment
        {"               100000" + std::string(50, ' '), 100000}, // to the end of the card
        {"              1.5E-05", 1.5e-5f},
        {"               1.5D+3", 1500}, // a FITS exponent
        {" '12      '", 12},             // a number written as a text
        {" '  7.5 '", 7.5},
        {" '12", 12}, // a text cut at a "/"
        // No number: a text, nothing, NaN, an infinity, numbers beyond the single floats.
        {" 'water   '", std::nullopt},
        {"", std::nullopt},
        {"    ", std::nullopt},
        {"   NaN", std::nullopt},
        {"  -inf", std::nullopt},
        {"  1e999", std::nullopt},
        {" 1" + std::string(69, '0'), std::nullopt},
        {" 12 x", std::nullopt},
    };
    for (const auto& [value, number] : cases) EXPECT_EQ(fitsCardNumber(value), number) << value;
}

// The instrument's numbers as cfitsio and astropy write them, with or without a comment (without one, the
// value runs to the end of its 80-character card), read once and twice: each is a value and the text of
// that value, never the card's padded text (a box that looks empty, a record that does not read back).
TEST_F(FitsTest, CardsGiveTheirNumbersWithOrWithoutComments) {
    for (const bool comments : {true, false}) {
        FitsFixture f;
        f.comments = comments;
        f.numbers = {{"MONITOR", 100000}, {"BEAMTP", 4},     {"MECOUNT", 600},
                     {"WAVELENG", 5.5},   {"CRPIX1", 200.5}, {"CRPIX2", 1.5}};
        const std::string file = write("camera.fits", f, [](long, long) { return 7.0; });
        for (int read = 1; read <= 2; ++read) {
            SCOPED_TRACE(std::string(comments ? "with" : "without") + " comments, read " +
                         std::to_string(read));
            ASSERT_EQ(FVreadFIT(file, 5), 0);
            EXPECT_EQ(g.Monit(5), 100000.0f);
            EXPECT_EQ(g.C_Monit(5), "100000");
            EXPECT_EQ(cartit(9, 5), "100000");
            EXPECT_EQ(g.countTime(5), 600.0f);
            EXPECT_EQ(cartit(8, 5), "600");
            EXPECT_EQ(g.Centre(45), 4.0f);
            EXPECT_EQ(g.C_Centre(45), "4");
            EXPECT_EQ(g.Wav(5), 5.5f);
            EXPECT_EQ(g.C_Wav(5), "5.5");
            EXPECT_EQ(g.C_Centre(5), "200.5");
            EXPECT_EQ(g.C_Centre(25), "1.5");
        }
    }
}

// A card's number is the single float its text writes, whichever way the text is written: that single is
// the value in force, and the text twin is a text that reads back as it (the wavelength's is written in
// seven digits, as the reader always wrote it). The singles were worked out of the decimal texts outside
// the program.
TEST_F(FitsTest, CardNumbersAreTheSinglesTheirTextsWrite) {
    FitsFixture plain;
    plain.numbers = {{"MONITOR", 5000}, {"MECOUNT", 600}, {"WAVELENG", 8},
                     {"BEAMTP", 4},     {"CRPIX1", 50},   {"CRPIX2", 45}};
    const std::string bytes = readTextFile(write("plain.fits", plain, [](long c, long) { return c; }));
    auto withCard = [&](const std::string& key, const std::string& value) {
        return cardSet(bytes, key, value);
    };
    // Where each card's value and text twin go in slot 5.
    struct Place {
        float* value;
        std::string* text;
    };
    auto placeOf = [&](const std::string& key) -> Place {
        if (key == "MONITOR") return {&g.Monit(5), &g.C_Monit(5)};
        if (key == "MECOUNT") return {&g.countTime(5), &g.C_Cartit(7 * 25 + 5)};
        if (key == "WAVELENG") return {&g.Wav(5), &g.C_Wav(5)};
        if (key == "BEAMTP") return {&g.Centre(45), &g.C_Centre(45)};
        if (key == "CRPIX1") return {&g.Centre(5), &g.C_Centre(5)};
        return {&g.Centre(25), &g.C_Centre(25)};
    };
    const float largest = 0x1.fffffep+127f; // 3.4028234663852886e+38
    struct Case {
        const char* key;
        std::string value; // as the card writes it
        float number;      // the single it writes
        std::string text;  // its text twin
    };
    const Case cases[] = {
        {"MONITOR", "0.1", 0x1.99999ap-4f, "0.1"},
        {"MONITOR", "1e-30", 0x1.4484cp-100f, "1E-30"},
        {"MONITOR", "64.5", 64.5f, "64.5"},
        {"MONITOR", "3.4028235E+38", largest, "3.4028235E+38"},
        {"MONITOR", "123456789", 123456792.0f, "1.2345679E+08"}, // beyond the singles' whole numbers
        {"MONITOR", "16777217", 16777216.0f, "16777216"},
        {"MONITOR", "'2.5E-3 '", 0x1.47ae14p-9f, "0.0025"}, // a number written as a text
        {"MONITOR", "1.5D+3", 1500.0f, "1500"},
        {"MECOUNT", "0.1", 0x1.99999ap-4f, "0.1"},
        {"MECOUNT", "1E-30", 0x1.4484cp-100f, "1E-30"},
        {"MECOUNT", "64.5", 64.5f, "64.5"},
        {"MECOUNT", "3.4028235E+38", largest, "3.4028235E+38"},
        {"MECOUNT", "123456789", 123456792.0f, "1.2345679E+08"},
        {"MECOUNT", "-0", 1.0f, "0"}, // no counting time: 1, the card's text kept
        {"WAVELENG", "0.1", 0x1.99999ap-4f, "0.1"},
        {"WAVELENG", "1e-30", 0x1.4484cp-100f, "1E-30"},
        {"WAVELENG", "64.5", 64.5f, "64.5"},
        {"WAVELENG", "3.4028235E+38", largest, "3.402823E+38"},
        {"WAVELENG", "123456789", 123456792.0f, "1.234568E+08"},
        {"BEAMTP", "0.1", 0x1.99999ap-4f, "0.1"},
        {"BEAMTP", "1e-30", 0x1.4484cp-100f, "1E-30"},
        {"BEAMTP", "64.5", 64.5f, "64.5"},
        {"BEAMTP", "3.4028235E+38", largest, "3.4028235E+38"},
        {"BEAMTP", "123456789", 123456792.0f, "1.2345679E+08"},
        {"CRPIX1", "0.1", 0x1.99999ap-4f, "0.1"},
        {"CRPIX1", "1e-30", 0x1.4484cp-100f, "1E-30"},
        {"CRPIX1", "64.5", 64.5f, "64.5"},
        {"CRPIX1", "-12.25", -12.25f, "-12.25"},
        {"CRPIX1", "19999", 19999.0f, "19999"},
        {"CRPIX2", "-0.1", -0x1.99999ap-4f, "-0.1"},
        {"CRPIX2", "-20000", -20000.0f, "-20000"},
        {"CRPIX2", "'64.5'", 64.5f, "64.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.value);
        writeTextFile(path("tmp/card.fits"), withCard(c.key, c.value));
        forms::clearMessages();
        ASSERT_EQ(FVreadFIT(path("tmp/card.fits"), 5), 0) << testing::PrintToString(forms::shownMessages());
        EXPECT_EQ(forms::shownMessages(), std::vector<std::string>{});
        const Place place = placeOf(c.key);
        EXPECT_EQ(std::bit_cast<uint32_t>(*place.value), std::bit_cast<uint32_t>(c.number)) << *place.value;
        EXPECT_EQ(*place.text, c.text);
        if (std::string(c.key) == "MONITOR") {
            EXPECT_EQ(cartit(9, 5), c.text);
        }
    }
}

TEST_F(FitsTest, CameraImageIsCutOffsetAndBlanked) {
    FitsFixture f;
    f.axes = {520, 520};
    f.texts = {{"NAMESAMP", "water"}, {"AQCDATE", "12/05/2008"}, {"AQCTIME", "10:11:12"}, {"BEAMTP", "12"}};
    f.numbers = {{"MECOUNT", 600}, {"MONITOR", 12345}, {"WAVELENG", 5.5}, {"CRPIX1", 262.5}, {"CRPIX2", 255}};
    // A dark level of 100 in the cut image's corners, a few negative values, one cell of interest.
    auto value = [](long c, long r) -> double {
        if (c == 100 && r == 200) return 5000;
        if (c == 300 && r == 300) return -7;
        return c < 12 || r < 5 ? -3 : 100;
    };
    // Two reads before leave the storage the camera image is read into full of other values.
    FitsFixture earlier;
    earlier.axes = {512, 512};
    const std::string other = write("earlier.fit", earlier, [](long c, long r) { return double(c * 3 + r); });
    for (int k = 0; k < 2; ++k) ASSERT_EQ(FVreadFIT(other, 5), 0);
    g.Monit(6) = 77;
    g.C_Cartit(2 * 25 + 6) = "other";
    ASSERT_EQ(FVreadFIT(write("camera.fit", f, value), 5), 0);
    EXPECT_EQ(g.nx, 512);
    EXPECT_EQ(g.ny, 512);
    EXPECT_EQ(g.inxny, 512 * 512);
    EXPECT_EQ(g.buffer.size(), 512 * 512);
    EXPECT_EQ(g.Ecell, 0.348f);
    EXPECT_EQ(g.dataExt, "fit");
    // Corners of the cut image hold 100 except columns 510..512, which the cut left 0: the offset is 100.
    EXPECT_EQ(cell(89, 196), 4900.0f);  // file (100, 200)
    EXPECT_EQ(cell(289, 296), -100.0f); // file (300, 300): -7 clipped to 0, then the offset
    EXPECT_EQ(cell(200, 200), 0.0f);
    EXPECT_EQ(cell(511, 200), -100.0f); // beyond the cut image
    EXPECT_EQ(cell(1, 1), 0.0f);        // corners blanked
    EXPECT_EQ(cell(44, 1), 0.0f);
    EXPECT_EQ(cell(45, 2), 0.0f); // outside the triangle: 100 less the offset
    EXPECT_EQ(cell(512, 1), 0.0f);
    EXPECT_EQ(cell(511, 44), -100.0f); // column 511 is 2 from the right: (2, 44) is outside
    EXPECT_EQ(cell(511, 43), 0.0f);    // ... and (2, 43) inside: blanked
    EXPECT_NE(readTextFile(path("DebugFile.txt")).find("FVreadFIT  averaged offset=100"), std::string::npos);

    // The slot's values from the keywords; the centre as the cut map has it.
    // Texts as the cards write them, up to the comment's "/" in column 32.
    EXPECT_EQ(cartit(3, 5), " 'water   '           ");
    EXPECT_EQ(g.FileDate, " '12");
    EXPECT_EQ(cartit(5, 5), " '12");
    EXPECT_EQ(cartit(6, 5), " '10:11:12'           ");
    EXPECT_EQ(g.countTime(5), 600.0f);
    EXPECT_EQ(cartit(8, 5), "600"); // numbers as their text
    EXPECT_EQ(g.Monit(5), 12345.0f);
    EXPECT_EQ(g.C_Monit(5), "12345");
    EXPECT_EQ(cartit(9, 5), "12345");
    EXPECT_EQ(g.Wav(5), 5.5f);
    EXPECT_EQ(g.C_Wav(5), "5.5");
    EXPECT_EQ(g.Centre(5), 251.5f);
    EXPECT_EQ(g.Centre(25), 251.0f);
    EXPECT_EQ(g.C_Centre(5), "251.5");
    EXPECT_EQ(g.C_Centre(25), "251");
    EXPECT_EQ(g.Centre(45), 12.0f); // a number written as a text
    EXPECT_EQ(g.C_Centre(45), "12");
    EXPECT_EQ(g.Trans(5), 1.0f);
    EXPECT_EQ(g.C_Trans(5), "1");
    EXPECT_EQ(g.C_Dist(5), "0");
    EXPECT_EQ(g.calibrmark, "RRRRRRRRRR");
    // Other slots are not touched.
    EXPECT_EQ(g.Monit(6), 77.0f);
    EXPECT_EQ(cartit(3, 6), "other");
}

TEST_F(FitsTest, BinningSumsBlocksAndMovesTheCentre) {
    FitsFixture f;
    f.axes = {512, 512};
    f.bitpix = LONG_IMG;
    f.numbers = {{"CRPIX1", 200.5}, {"CRPIX2", 100}};
    // Corners 0 (no offset); elsewhere a value that tells the cell, negatives kept (no cut).
    auto value = [](long c, long r) -> double {
        return inCorner(c, r, 512, 512) ? 0 : c * 1000 + r - 300000;
    };
    const std::string file = write("binned.FIT", f, value);
    for (int n : {2, 4}) {
        g.binning = static_cast<float>(n);
        ASSERT_EQ(FVreadFIT(file, 5), 0) << n;
        EXPECT_EQ(g.nx, 512 / n);
        EXPECT_EQ(g.ny, 512 / n);
        EXPECT_EQ(g.Ecell, 0.348f);
        int wrong = 0;
        for (long c = 1; c <= g.nx; ++c)
            for (long r = 1; r <= g.ny; ++r) {
                double sum = 0;
                for (long i = (c - 1) * n + 1; i <= c * n; ++i)
                    for (long j = (r - 1) * n + 1; j <= r * n; ++j) sum += value(i, j);
                if (cell(c, r) != static_cast<float>(sum) && wrong++ < 3)
                    ADD_FAILURE() << "bin " << n << " cell (" << c << ", " << r << ") " << cell(c, r)
                                  << " not " << sum;
            }
        // The centre is where the beam falls on the binned map, not the file's pixel position: 200.5, between
        // pixels 200 and 201, lies between binned cells 100 and 101 at 2 x 2.
        EXPECT_EQ(g.Centre(5), (200.5f + (n - 1) / 2.0f) / n);
        EXPECT_EQ(g.Centre(25), (100.0f + (n - 1) / 2.0f) / n);
        EXPECT_EQ(g.C_Centre(5), plainText(g.Centre(5)));
        if (n == 2) {
            EXPECT_EQ(g.C_Centre(5), "100.5");
        }
    }
}

TEST_F(FitsTest, PixelTypesAndScalingReadAlike) {
    struct Case {
        int bitpix;
        double bscale, bzero;
        double low, high; // the range the values span
    };
    const Case cases[] = {
        {BYTE_IMG, 1, 0, 0, 255},
        {SHORT_IMG, 1, 0, -32768, 32767},
        {USHORT_IMG, 1, 0, 0, 65535}, // BITPIX 16 with BZERO 32768
        {LONG_IMG, 1, 0, -2000000000, 2000000000},
        {FLOAT_IMG, 1, 0, -16000000, 16000000},
        {DOUBLE_IMG, 1, 0, -2000000000, 2000000000},
        {SHORT_IMG, 2, 100, -60000, 60000},
    };
    for (const Case& c : cases) {
        FitsFixture f;
        f.bitpix = c.bitpix;
        f.bscale = c.bscale;
        f.bzero = c.bzero;
        // Whole values in the type's range (even ones for BSCALE 2); every corner cell 0, so no offset.
        auto value = [&](long x, long y) -> double {
            if (inCorner(x, y, 100, 90)) return 0;
            const double t = ((x * 7919 + y * 104729) % 1000) / 999.0;
            return c.bzero + c.bscale * std::floor((c.low + t * (c.high - c.low) - c.bzero) / c.bscale);
        };
        ASSERT_EQ(FVreadFIT(write("image.fits", f, value), 5), 0) << c.bitpix;
        ASSERT_EQ(g.nx, 100);
        ASSERT_EQ(g.ny, 90);
        int wrong = 0;
        for (long x = 1; x <= 100; ++x)
            for (long y = 1; y <= 90; ++y)
                if (cell(x, y) != static_cast<float>(value(x, y)) && wrong++ < 3)
                    ADD_FAILURE() << "BITPIX " << c.bitpix << " (" << x << ", " << y << ") " << cell(x, y)
                                  << " not " << value(x, y);
    }
    EXPECT_NE(readTextFile(path("DebugFile.txt")).find("FVreadFIT  averaged offset=0"), std::string::npos);
}

TEST_F(FitsTest, MonitorAndWavelengthDefaults) {
    struct Case {
        std::vector<std::pair<std::string, double>> numbers;
        float monit;
        const char* cMonit; // nullptr: the card's own text
        float wav;
        const char* cWav;
    };
    const Case cases[] = {
        {{{"MONITOR", 0}}, 1, "1", 6, "6"},                        // monitor 0 becomes 1
        {{}, 1, "1", 6, "6"},                                      // no monitor card
        {{{"WAVELENG", 0}, {"MONITOR", 50}}, 50, nullptr, 6, "6"}, // a wavelength of 0 is none
        {{{"WAVELENG", 4.5}}, 1, "1", 4.5f, "4.5"},
        // Zeros a card may give: no counting time, no beam catcher, a centre at the edge; all read.
        {{{"MONITOR", 0}, {"MECOUNT", 0}, {"BEAMTP", 0}, {"CRPIX1", 0}}, 1, "1", 6, "6"},
    };
    for (const Case& c : cases) {
        // The slot as the input form left it: a wavelength typed, no monitor.
        g.Monit(7) = g.countTime(7) = g.Wav(7) = 0;
        g.C_Monit(7) = g.C_Cartit(8 * 25 + 7) = "";
        g.C_Wav(7) = "6";
        FitsFixture f;
        f.numbers = c.numbers;
        f.comments = false;
        ASSERT_EQ(FVreadFIT(write("image.fits", f, [](long, long) { return 0.0; }), 7), 0);
        EXPECT_EQ(g.Monit(7), c.monit);
        EXPECT_EQ(g.C_Monit(7), c.cMonit ? std::string(c.cMonit) : cartit(9, 7));
        EXPECT_EQ(valText(g.C_Monit(7)), c.monit);
        EXPECT_EQ(g.Wav(7), c.wav);
        EXPECT_EQ(g.C_Wav(7), c.cWav);
        EXPECT_EQ(g.countTime(7), 1.0f);
        EXPECT_EQ(cartit(5, 7), " ");
    }
}

// Bytes other than printable ASCII in a header (a FITS header holds none): a card whose value holds one is
// refused by its name, where the whole block of cards that held it vanished without a word, the monitor and
// the wavelength with it. In a comment, a COMMENT or a HISTORY card they are passed over and every card is
// read, line ends included.
TEST_F(FitsTest, BytesBeyondPrintableTextInTheHeader) {
    FitsFixture plain;
    plain.texts = {{"OBJECT", "water"}, {"OBSERVER", "someone"}};
    // Cards enough before the instrument's that these stand in the header's second block.
    for (int k = 10; k < 46; ++k) plain.numbers.push_back({"FILL" + std::to_string(k), k});
    for (const auto& card : std::vector<std::pair<std::string, double>>{
             {"MONITOR", 7000}, {"WAVELENG", 9}, {"CRPIX1", 50}, {"CRPIX2", 45}})
        plain.numbers.push_back(card);
    const std::string good = write("good.fits", plain, [](long c, long) { return c; });
    const std::string bytes = readTextFile(good);
    // The card of `key` replaced by `card` (80 characters); its number in the header, from 1.
    size_t number = 0;
    auto withCard = [&](const std::string& key, std::string card) {
        std::string name = key;
        name.resize(8, ' ');
        card.resize(80, ' ');
        std::string changed = bytes;
        for (size_t at = 0; at + 80 <= 2 * 2880; at += 80)
            if (changed.compare(at, 8, name) == 0) {
                number = at / 80 + 1;
                return changed.replace(at, 80, card);
            }
        ADD_FAILURE() << key << " not found";
        return changed;
    };
    ASSERT_LT(bytes.find("END     "), 2 * 2880);
    ASSERT_GT(bytes.find("MONITOR "), 2880);
    const std::string inValue = "holds a byte other than printable ASCII in its value: ";
    struct Case {
        std::string content;
        std::string why; // "": read
    };
    const Case cases[] = {
        {withCard("CRPIX2", "CRPIX2  = 'caf\xC3\xA9'"), "its card CRPIX2 " + inValue + "0xC3"},
        {withCard("CRPIX2", "CRPIX2  = \t45"), "its card CRPIX2 " + inValue + "0x09"},
        {withCard("OBJECT", "OBJECT  = 'caf\xC3\xA9'           / sample"),
         "its card OBJECT " + inValue + "0xC3"},
        // A "/" within quotes is part of the text.
        {withCard("OBJECT", "OBJECT  = 'a/b\x7F'"), "its card OBJECT " + inValue + "0x7F"},
        {withCard("MONITOR", "MONIT\xC3\xA9R=  7000"),
         "its card " + std::to_string(number) +
             " holds a byte other than printable ASCII in its keyword: 0xC3"},
        // Comments.
        {withCard("MONITOR", "MONITOR =                 7000 / caf\xC3\xA9 \t counts"), ""},
        {withCard("OBJECT", "OBJECT  = 'water'  / a/b \r\n caf\xC3\xA9"), ""},
        {withCard("OBJECT", "COMMENT   caf\xC3\xA9 = \t 5 / \n"), ""},
        {withCard("OBSERVER", std::string("HISTORY   \r\n caf\xC3\xA9 \x01 ") + '\0'), ""},
    };
    for (size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE("case " + std::to_string(k + 1) + ": " + c.why);
        // The slot as a file with MONITOR 5000 and WAVELENG 8 left it.
        ASSERT_EQ(FVreadFIT(write(
                                "before.fits",
                                [] {
                                    FitsFixture f;
                                    f.numbers = {{"MONITOR", 5000}, {"WAVELENG", 8}};
                                    return f;
                                }(),
                                [](long, long) { return 1.0; }),
                            5),
                  0);
        writeTextFile(path("tmp/odd.fits"), c.content);
        forms::clearMessages();
        const int32_t status = FVreadFIT(path("tmp/odd.fits"), 5);
        if (c.why.empty()) {
            EXPECT_EQ(status, 0);
            EXPECT_EQ(forms::shownMessages(), std::vector<std::string>{});
            EXPECT_EQ(g.Monit(5), 7000.0f);
            EXPECT_EQ(g.Wav(5), 9.0f);
            EXPECT_EQ(g.C_Centre(25), "45");
            continue;
        }
        EXPECT_EQ(status, 10);
        EXPECT_EQ(forms::shownMessages(),
                  std::vector<std::string>{kLibraryError + "\n\r" + path("tmp/odd.fits") + "\n\r" + c.why});
        EXPECT_EQ(g.Monit(5), 5000.0f);
        EXPECT_EQ(g.Wav(5), 8.0f);
    }
}

TEST_F(FitsTest, ImageInTheFirstExtension) {
    FitsFixture f;
    f.inExtension = true;
    f.axes = {120, 110};
    f.numbers = {{"MONITOR", 9}};
    ASSERT_EQ(FVreadFIT(write("extension.fits", f,
                              [](long c, long r) { return inCorner(c, r, 120, 110) ? 0 : c + r; }),
                        5),
              0);
    EXPECT_EQ(g.nx, 120);
    EXPECT_EQ(g.ny, 110);
    EXPECT_EQ(cell(60, 50), 110.0f);
    EXPECT_EQ(g.Monit(5), 9.0f);
}

TEST_F(FitsTest, FailuresGiveTheirStatusAndLeaveTheBufferAsItWas) {
    FitsFixture plain;
    const std::string good = write("good.fits", plain, [](long c, long) { return c; });
    const std::string bytes = readTextFile(good);
    FitsFixture cube;
    cube.axes = {20, 20, 3};
    write("cube.fits", cube, [](long, long) { return 1.0; });
    FitsFixture large; // 1300 x 1300: more than the sample stack, unless binned
    large.bitpix = BYTE_IMG;
    large.axes = {1300, 1300};
    write("large.fits", large, [](long c, long r) { return inCorner(c, r, 1300, 1300) ? 0.0 : 1.0; });
    write("data.Fit", plain, [](long, long) { return 1.0; });
    write("data.fts", plain, [](long, long) { return 1.0; });
    writeTextFile(path("tmp/cut_data.fits"), bytes.substr(0, 2880 + 5000));
    writeTextFile(path("tmp/cut_header.fits"), bytes.substr(0, 1000));
    writeTextFile(path("tmp/notes.fits"), "NAXIS   =   2 / not a FITS file\r\n");
    FitsFixture tiny;
    tiny.axes = {1, 1};
    write("tiny.fits", tiny, [](long, long) { return 1.0; });
    FitsFixture hugeMonitor; // a card value no single float holds
    hugeMonitor.numbers = {{"MONITOR", 3.5e38}};
    write("monitor.fits", hugeMonitor, [](long, long) { return 1.0; });

    struct Case {
        const char* name;
        float binning;
        int32_t status;
        std::string message; // beginning of the message shown
    };
    const std::string wrongKind =
        "Please check the data format box (top left)\r\nAre you sure this is a file with FIT format ?";
    const Case cases[] = {
        {"data.Fit", 1, 10, wrongKind},
        {"data.fts", 1, 10, wrongKind},
        {"absent.fits", 1, 11, "the following file was not found:"},
        {"notes.fits", 1, 10, kLibraryError},
        {"cut_header.fits", 1, 10, kLibraryError},
        {"cut_data.fits", 1, 10, kLibraryError},
        {"cube.fits", 1, 10, kLibraryError},
        {"large.fits", 1, 10, kLibraryError},
        {"tiny.fits", 4, 10, kLibraryError}, // nothing left once binned
        {"monitor.fits", 1, 10, kLibraryError},
    };
    for (const Case& c : cases) {
        g.nx = 7;
        g.buffer.redim(1, 7, 2.0f);
        g.binning = c.binning;
        g.FileDate = "before";
        forms::clearMessages();
        EXPECT_EQ(FVreadFIT(path("tmp/") + c.name, 5), c.status) << c.name;
        ASSERT_EQ(forms::shownMessages().size(), 1u) << c.name;
        EXPECT_EQ(forms::shownMessages()[0].rfind(c.message, 0), 0u) << forms::shownMessages()[0];
        EXPECT_EQ(g.nx, 7) << c.name;
        EXPECT_EQ(g.buffer.size(), 7) << c.name;
        EXPECT_EQ(g.Monit(5), 0.0f) << c.name;
        EXPECT_EQ(g.FileDate, "before") << c.name;
    }
    // The large image fits once binned by 2.
    g.binning = 2;
    ASSERT_EQ(FVreadFIT(path("tmp/large.fits"), 5), 0);
    EXPECT_EQ(g.nx, 650);
    EXPECT_EQ(cell(300, 300), 4.0f);
}

// A card of the instrument's numbers that gives no number, and a file whose data end before its header
// says: refused, the card or the cut named, and nothing of the file in force.
TEST_F(FitsTest, CardsWithoutANumberAndCutDataAreRefusedByName) {
    FitsFixture plain;
    plain.numbers = {{"MONITOR", 5000}, {"WAVELENG", 8}, {"CRPIX1", 50},
                     {"CRPIX2", 45},    {"BEAMTP", 4},   {"MECOUNT", 600}};
    const std::string good = write("good.fits", plain, [](long c, long) { return c; });
    const std::string bytes = readTextFile(good);
    auto withCard = [&](const std::string& key, const std::string& value) {
        return cardSet(bytes, key, value);
    };
    const size_t dataStart = 2880; // one block of cards
    ASSERT_EQ(bytes.find("END     "), bytes.rfind("END     "));
    ASSERT_LT(bytes.find("END     "), dataStart);
    struct Case {
        std::string content;
        std::string why;
    };
    const std::string cut = "its data are shorter than its header declares: the file holds ";
    const Case cases[] = {
        {withCard("MONITOR", "NaN"), "its card MONITOR \"NaN\" is not a number"},
        {withCard("MONITOR", "inf"), "its card MONITOR \"inf\" is not a number"},
        {withCard("MONITOR", "1e999"),
         "its card MONITOR \"1e999\" lies beyond the numbers a single float holds"},
        {withCard("MONITOR", "'abc'"), "its card MONITOR \"abc\" is not a number"},
        {withCard("MONITOR", ""), "its card MONITOR has no value"},
        {withCard("MONITOR", "1" + std::string(69, '0')), "its card MONITOR \"10000000000000000000"},
        {withCard("WAVELENG", "NaN"), "its card WAVELENG \"NaN\" is not a number"},
        {withCard("WAVELENG", "-Infinity"), "its card WAVELENG \"-Infinity\" is not a number"},
        {withCard("CRPIX1", "NaN"), "its card CRPIX1 \"NaN\" is not a number"},
        {withCard("CRPIX2", "1e40"), "its card CRPIX2 \"1e40\" lies beyond the numbers a single float holds"},
        {withCard("BEAMTP", "inf"), "its card BEAMTP \"inf\" is not a number"},
        {withCard("MECOUNT", "'600 s'"), "its card MECOUNT \"600 s\" is not a number"},
        // Numbers outside what the value can mean: a negative monitor turned half the cells negative, a
        // monitor too small for a single float made every cell 0 (1E-50 read as 0 became the monitor 1).
        {withCard("MONITOR", "-100000"), "its card MONITOR \"-100000\": the monitor must be above 0"},
        {withCard("MONITOR", "1e-45"),
         "its card MONITOR \"1e-45\": the monitor is too small for a single float (below 1.175495E-38)"},
        {withCard("MONITOR", "1E-50"),
         "its card MONITOR \"1E-50\": the monitor is too small for a single float (below 1.175495E-38)"},
        {withCard("MECOUNT", "-600"), "its card MECOUNT \"-600\": the counting time must not be below 0"},
        {withCard("BEAMTP", "-4"), "its card BEAMTP \"-4\": the beam-catcher radius must not be below 0"},
        {withCard("WAVELENG", "-8"), "its card WAVELENG \"-8\": the wavelength must be above 0"},
        {withCard("CRPIX1", "1e30"),
         "its card CRPIX1 \"1e30\": the centre X must lie from -20000 to 20000 cells"},
        {withCard("CRPIX2", "'-20001'"),
         "its card CRPIX2 \"-20001\": the centre Y must lie from -20000 to 20000 cells"},
        {bytes.substr(0, dataStart), cut + "2880 bytes, its header puts the end of its data at byte 20880"},
        {bytes.substr(0, dataStart + 1000),
         cut + "3880 bytes, its header puts the end of its data at byte 20880"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        writeTextFile(path("tmp/bad.fits"), c.content);
        g.nx = 7;
        g.buffer.redim(1, 7, 2.0f);
        g.Monit(5) = 3;
        g.C_Wav(5) = "6";
        g.Centre(5) = 64.5f;
        g.FileDate = "before";
        forms::clearMessages();
        EXPECT_EQ(FVreadFIT(path("tmp/bad.fits"), 5), 10);
        ASSERT_EQ(forms::shownMessages().size(), 1u);
        EXPECT_EQ(forms::shownMessages()[0].rfind(
                      kLibraryError + "\n\r" + path("tmp/bad.fits") + "\n\r" + c.why, 0),
                  0u)
            << forms::shownMessages()[0];
        if (c.why.find("1000000") != std::string::npos) {
            EXPECT_NE(forms::shownMessages()[0].find("lies beyond the numbers a single float holds"),
                      std::string::npos);
        }
        EXPECT_EQ(g.nx, 7);
        EXPECT_EQ(g.buffer.size(), 7);
        EXPECT_EQ(g.Monit(5), 3.0f);
        EXPECT_EQ(g.C_Wav(5), "6");
        EXPECT_EQ(g.Centre(5), 64.5f);
        EXPECT_EQ(g.FileDate, "before");
    }
    // The file whole reads.
    ASSERT_EQ(FVreadFIT(good, 5), 0);
    EXPECT_EQ(g.Monit(5), 5000.0f);
    EXPECT_EQ(g.Wav(5), 8.0f);
}

// A file that leaves no cell of its map with data (every pixel NaN, an infinity or the BLANK value, or all
// those the map keeps beyond its corners), and a file of values beyond the 32-bit integers: refused by the
// name of the file and the cause, in the one message and the debug log, the buffer and the slot as they
// were (the calibration's average, the pixel size and the filter came to nothing on them afterwards).
// One defined pixel between the corners is enough to read the file.
TEST_F(FitsTest, FilesWithoutAnyDefinedPixelAreRefusedByNameAndCause) {
    const double nan = std::nan(""), inf = HUGE_VAL;
    const std::string none = "it has no defined pixel: each is NaN, an infinity or its BLANK value",
                      beyondCorners = "no cell of its map beyond the corners holds defined pixels only: each "
                                      "takes a NaN, an infinity or its BLANK value";
    struct Case {
        const char* what;
        int bitpix;
        std::vector<long> axes;
        float binning;
        Pixels value;
        std::string why; // "": read
    };
    const Pixels undefined = [&](long, long) { return nan; },
                 infinities = [&](long c, long) { return c % 2 == 0 ? inf : -inf; },
                 blank = [](long, long) { return -32768.0; },
                 cornersOnly = [&](long c, long r) { return inCorner(c, r, 100, 90) ? 3.0 : nan; },
                 beyond = [](long c, long) { return c % 2 == 0 ? 1e39 : -1e39; },
                 onePixel = [&](long c, long r) { return c == 50 && r == 40 ? 7.0 : nan; };
    const std::string overflow = "a pixel value lies beyond the 32-bit integers, status 412 of the FITS "
                                 "library (datatype conversion overflow)";
    const Case cases[] = {
        {"NaN", FLOAT_IMG, {100, 90}, 1, undefined, none},
        {"infinities, binned by 2", DOUBLE_IMG, {100, 90}, 2, infinities, none},
        {"BLANK, binned by 4", SHORT_IMG, {100, 90}, 4, blank, none},
        {"NaN in a cut image", FLOAT_IMG, {520, 520}, 1, undefined, none},
        {"defined corners only", FLOAT_IMG, {100, 90}, 1, cornersOnly, beyondCorners},
        {"defined corners only, binned by 2", FLOAT_IMG, {100, 90}, 2, cornersOnly, beyondCorners},
        {"doubles beyond the 32-bit integers", DOUBLE_IMG, {100, 90}, 1, beyond, overflow},
        {"one defined pixel", FLOAT_IMG, {100, 90}, 1, onePixel, ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const std::string p = write("undefined.fits", imageOf(k.bitpix, k.axes), k.value);
        g.binning = k.binning;
        g.nx = 7;
        g.buffer.redim(1, 7, 2.0f);
        g.Monit(5) = 0;
        forms::clearMessages();
        const int32_t status = FVreadFIT(p, 5);
        if (k.why.empty()) {
            EXPECT_EQ(status, 0);
            EXPECT_EQ(cell(50, 40), 7.0f);
            EXPECT_EQ(forms::shownMessages(), std::vector<std::string>{});
            continue;
        }
        EXPECT_EQ(status, 10);
        EXPECT_EQ(forms::shownMessages(),
                  std::vector<std::string>{kLibraryError + "\n\r" + p + "\n\r" + k.why});
        EXPECT_NE(
            readTextFile(path("DebugFile.txt")).find("In FVreadFIT  refused " + p + ": " + k.why + "\r\n"),
            std::string::npos);
        EXPECT_EQ(g.nx, 7);
        EXPECT_EQ(g.buffer.size(), 7);
        EXPECT_EQ(g.Monit(5), 0.0f);
    }
    g.binning = 1;
}

// An undefined pixel (NaN, an infinity, the BLANK value) holds no data: its cell is a cell without data (0)
// wherever the cut and the turn into columns put it, not 0 less the dark offset; a binned cell that holds
// one has no data either, while its neighbours keep their sums. The dark level of the corners is 3.
TEST_F(FitsTest, UndefinedPixelsAreCellsWithoutData) {
    const double nan = std::nan(""), inf = HUGE_VAL;
    struct Case {
        const char* what;
        int bitpix;
        std::vector<long> axes;
        float binning;
        double undefined; // what the file holds at the undefined pixels
        long nc, nr;      // a cell beside the first of them, and
        float neighbour;  // its value
    };
    const Case cases[] = {
        {"NaN", FLOAT_IMG, {100, 90}, 1, nan, 51, 40, 51},
        {"infinity", FLOAT_IMG, {100, 90}, 1, inf, 51, 40, 51},
        {"negative infinity", DOUBLE_IMG, {100, 90}, 1, -inf, 51, 40, 51},
        {"BLANK", SHORT_IMG, {100, 90}, 1, -32768, 51, 40, 51},
        {"NaN in a cut image", FLOAT_IMG, {520, 520}, 1, nan, 51, 40, 51},
        {"BLANK in a binned image", SHORT_IMG, {100, 90}, 2, -32768, 26, 20, (51 + 52) * 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const FitsFixture f = imageOf(k.bitpix, k.axes);
        // Cells (50, 40) and (70, 60) of the cut map undefined; the cut's 11 columns and 4 rows before it.
        const bool cut = k.axes[0] == 520;
        const long dc = cut ? 11 : 0, dr = cut ? 4 : 0, mapNx = cut ? 512 : k.axes[0],
                   mapNy = cut ? 512 : k.axes[1];
        auto value = [&](long c, long r) -> double {
            c -= dc;
            r -= dr;
            if ((c == 50 && r == 40) || (c == 70 && r == 60)) return k.undefined;
            return inCorner(c, r, mapNx, mapNy) ? 3 : 3 + c;
        };
        g.binning = k.binning;
        ASSERT_EQ(FVreadFIT(write("undefined.fits", f, value), 5), 0);
        const long n = static_cast<long>(k.binning);
        EXPECT_EQ(cell((50 + n - 1) / n, (40 + n - 1) / n), 0.0f);
        EXPECT_EQ(cell((70 + n - 1) / n, (60 + n - 1) / n), 0.0f);
        EXPECT_EQ(cell(k.nc, k.nr), k.neighbour);
        EXPECT_NE(readTextFile(path("DebugFile.txt")).find("FVreadFIT  averaged offset=3\r"),
                  std::string::npos);
    }
    g.binning = 1;
}

// What the reader makes of any file equals, bit for bit, cfitsio's own reading of its values as 32-bit
// integers prepared cell by cell: files read straight from their bytes (BITPIX 32, 16, 8 unscaled, or
// with the offset of unsigned pairs or signed bytes) and
// files that go through cfitsio's conversion (scaled, floating, with a BLANK value, cut short), for
// every geometry of the preparation.
TEST_F(FitsTest, ImagesReadAsCfitsioConvertsThem) {
    struct Kind {
        const char* what;
        int bitpix;
        double bzero;
        double low, high;
        const char* blank = nullptr;
    };
    const Kind kinds[] = {
        {"32-bit", LONG_IMG, 0, -2147483648.0, 2147483647.0},
        {"16-bit", SHORT_IMG, 0, -32768, 32767},
        {"16-bit unsigned", USHORT_IMG, 0, 0, 65535},
        {"8-bit", BYTE_IMG, 0, 0, 255},
        {"8-bit signed", SBYTE_IMG, 0, -128, 127},
        {"16-bit with BZERO 1", SHORT_IMG, 1, -32767, 32768},
        {"32-bit with BZERO", LONG_IMG, 1000, -2147482648.0, 2147483647.0},
        {"16-bit with BLANK", SHORT_IMG, 0, -32767, 32767, "-32768"},
        {"floating", FLOAT_IMG, 0, -16000000, 16000000},
    };
    struct Geometry {
        long nx, ny;
        float binning;
    };
    const Geometry geometries[] = {
        {100, 90, 1}, {30, 20, 1},   {89, 1, 1},    {1, 60, 1},    {70, 130, 1},
        {100, 90, 3}, {521, 520, 1}, {520, 521, 2}, {512, 512, 1},
    };
    // The file's data unit whole, short of its last byte of padding, or short of its last value's byte.
    enum class Cut { none, padding, data };
    const std::string p = path("tmp/image.fits");
    size_t run = 0;
    for (const Kind& k : kinds)
        for (const Geometry& geo : geometries)
            for (const Cut cut : {Cut::none, Cut::padding, Cut::data}) {
                const bool wide = run++ % 2 == 0; // both kinds of lanes over the cases
                wide_vectors::allow(wide);
                if (cut != Cut::none && (geo.nx != 100 || geo.binning != 1)) continue;
                FitsFixture f;
                f.bitpix = k.bitpix;
                f.bzero = k.bzero;
                f.axes = {geo.nx, geo.ny};
                if (k.blank != nullptr) f.numbers = {{"BLANK", std::stod(k.blank)}};
                // Values over the type's whole range, every byte of them varied, none a pattern.
                writeFits(p, f, [&](long c, long r) {
                    const auto h = static_cast<uint32_t>((c * 7919 + r * 104729) * 2654435761u);
                    return std::floor(k.low + (k.high - k.low) * (h / 4294967295.0));
                });
                const size_t width = static_cast<size_t>(std::abs(k.bitpix) / 8);
                const size_t dataBytes = static_cast<size_t>(geo.nx * geo.ny) * width;
                std::string bytes = readTextFile(p);
                if (cut == Cut::padding) bytes.resize(bytes.size() - 1);
                if (cut == Cut::data) bytes.resize(bytes.size() - (bytes.size() - dataBytes) % 2880 - 1);
                if (cut != Cut::none) writeTextFile(p, bytes);

                fitsfile* fp = nullptr;
                int status = 0, anyNull = 0, zero = 0;
                std::vector<int32_t> pixels(static_cast<size_t>(geo.nx * geo.ny));
                fits_open_diskfile(&fp, p.c_str(), READONLY, &status);
                fits_read_img(fp, TINT, 1, static_cast<LONGLONG>(pixels.size()), &zero, pixels.data(),
                              &anyNull, &status);
                int ignored = 0;
                fits_close_file(fp, &ignored);

                const std::string what = std::string(k.what) + " " + std::to_string(geo.nx) + " x " +
                                         std::to_string(geo.ny) + " bin " + std::to_string(geo.binning) +
                                         " cut " + std::to_string(static_cast<int>(cut)) +
                                         (wide ? ", 8 lanes" : ", 4 lanes");
                g.binning = geo.binning;
                g.buffer.redim(1, 7, 2.0f);
                forms::clearMessages();
                const int32_t got = FVreadFIT(p, 5);
                if (status != 0) {
                    EXPECT_EQ(got, 10) << what;
                    EXPECT_EQ(g.buffer.size(), 7) << what;
                    ASSERT_EQ(forms::shownMessages().size(), 1u) << what;
                    EXPECT_EQ(forms::shownMessages()[0].rfind(kLibraryError, 0), 0u) << what;
                    continue;
                }
                ASSERT_EQ(got, 0) << what;
                const FitsGeometry geometry =
                    fitsGeometry(static_cast<int32_t>(geo.nx), static_cast<int32_t>(geo.ny), geo.binning);
                const FitsMap want = plainPreparation(pixels, static_cast<int32_t>(geo.nx),
                                                      static_cast<int32_t>(geo.ny), geometry);
                ASSERT_EQ(g.nx, want.map.width()) << what;
                ASSERT_EQ(g.ny, want.map.height()) << what;
                int wrong = 0;
                for (long i = 1; i <= want.map.size(); ++i)
                    if (std::bit_cast<uint32_t>(g.buffer(i)) != std::bit_cast<uint32_t>(want.map.at(i)) &&
                        wrong++ < 3)
                        ADD_FAILURE()
                            << what << ": cell " << i << " is " << g.buffer(i) << ", not " << want.map.at(i);
                // The mean in the debug log, as a plain sweep over the map gives it.
                double sum = 0;
                for (long i = 1; i <= want.map.size(); ++i) sum += want.map.at(i);
                const double mean = sum / static_cast<double>(want.map.size());
                const std::string log = readTextFile(path("DebugFile.txt"));
                const size_t at = log.rfind("Averaged Intensity of file  " + p + "  is: ");
                ASSERT_NE(at, std::string::npos) << what;
                EXPECT_EQ(log.substr(at, log.find('\r', at) - at),
                          "Averaged Intensity of file  " + p +
                              "  is: " + plainText(std::nearbyint(mean * 100) / 100))
                    << what;
            }
    wide_vectors::allow(true);
}
