#include <gtest/gtest.h>

#include <bit>
#include <filesystem>

#include "formats/orn.h"
#include "formats/read_entry.h"
#include "platform/forms/message_box.h"
#include "platform/numtext.h"
#include "platform/text_io.h"
#include "state/program_state.h"
#include "support/orn_fixtures.h"
#include "support/program_dir.h"

namespace {
class OrnTest : public ReaderTest {
protected:
    // Writes a raw file into the program directory and returns its path.
    std::string raw(const std::string& name, const OrnRawFile& fixture) {
        const std::string p = path("tmp/" + name);
        writeBinaryFile(p, ornRawBytes(fixture));
        return p;
    }
    // Counts numbered in file order: count n is n.
    static std::vector<uint32_t> numbered(int n, uint32_t scale = 1) {
        std::vector<uint32_t> c(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) c[static_cast<size_t>(i)] = static_cast<uint32_t>(i + 1) * scale;
        return c;
    }
};
} // namespace

TEST(OrnKind, TheNameSaysSizeCellAndLayout) {
    struct Case {
        const char* name;
        bool orn, corrected;
        int width, nx;
        float cell;
    };
    const Case cases[] = {
        {"KQ000123.dat", true, false, 2, 128, 5.0f}, {"kq000123.dat", true, false, 2, 128, 5.0f},
        {"Kq000123.DAT", true, false, 2, 128, 5.0f}, {"MO000123.32", true, false, 4, 128, 5.0f},
        {"mo000123.dat", false, false, 2, 0, 0.0f},  {"KE000001.dat", true, false, 2, 64, 10.0f},
        {"KQ000123.007", true, true, 0, 128, 5.0f},  {"KQ000123.100", true, false, 0, 128, 5.0f},
        {"KQ000123.dAT", true, false, 2, 128, 5.0f}, {"KQ000123.daT", true, false, 0, 128, 5.0f},
        {"XY000123.dat", false, false, 2, 0, 0.0f},
    };
    for (const Case& c : cases) {
        const OrnFileKind k = ornFileKind(c.name);
        EXPECT_EQ(k.ornPrefix, c.orn) << c.name;
        EXPECT_EQ(k.corrected, c.corrected) << c.name;
        EXPECT_EQ(k.countWidth, c.width) << c.name;
        EXPECT_EQ(k.nx, c.nx) << c.name;
        EXPECT_EQ(k.cellSize, c.cell) << c.name;
    }
}

TEST(OrnTrailer, KeysAndTheWavelengthPrecedence) {
    struct Case {
        const char* trailer;
        float lambda;
    };
    const Case cases[] = {
        {"\r\nLambda (Param) =6\r\n", 6.0f},
        {"\r\nLambda (lecture) =5.9\r\nLambda (Param) =6\r\n", 5.9f},
        {"\r\nLambda (Param) =6\r\nLambda (lecture) =0\r\n", 0.0f},
        {"\r\nLambda (Param) =6\r\nLambda (Param) =7\r\n", 6.0f},
        {"Lambda=6\r\n", 0.0f},                      // 10 characters: no value
        {"\r\nLambda (lecture)=5.9\r\n", 0.0f},      // the blank before "=" is part of the key
        {"Lambda (lecture) =5.9 \nThickness", 5.9f}, // no leading line break: nothing lost
    };
    for (const Case& c : cases) EXPECT_EQ(parseOrnTrailer(c.trailer).lambda, c.lambda) << c.trailer;
    const OrnTrailerValues v = parseOrnTrailer("\r\nThickness Sample = 0.2 \r\nTransmission =0.5\r\n");
    EXPECT_EQ(v.thickness, 0.2f);
    EXPECT_EQ(v.transmission, 0.5f);
}

TEST_F(OrnTest, RawCountsLandInTheirCells) {
    OrnRawFile fixture;
    fixture.counts = numbered(128 * 128);
    fixture.counts[5] = 65535;
    ASSERT_EQ(FVreadORN(raw("KQ000123.dat", fixture), 5), 0);
    EXPECT_EQ(g.nx, 128);
    EXPECT_EQ(g.ny, 128);
    EXPECT_EQ(g.inxny, 128 * 128);
    EXPECT_EQ(g.Ecell, 5.0f);
    EXPECT_EQ(g.geomPar(1), 5.0f);
    EXPECT_EQ(g.buffer(1), 1.0f);               // count 1: cell (1, 1)
    EXPECT_EQ(g.buffer(2), 129.0f);             // count nx + 1: cell (1, 2)
    EXPECT_EQ(g.buffer(129), 2.0f);             // count 2: cell (2, 1)
    EXPECT_EQ(g.buffer(5 * 128 + 1), 65535.0f); // count 6, high byte first
    EXPECT_EQ(g.buffer(128 * 128), 16384.0f);   // the last count: cell (nx, ny)
    EXPECT_EQ(g.calibrmark, " ");
    EXPECT_EQ(g.calibrdat, " ");
    EXPECT_EQ(g.Monit(5), 150000.0f);
    EXPECT_EQ(g.C_Monit(5), "150000");
    EXPECT_EQ(g.countTime(5), 600.0f);
    EXPECT_EQ(g.C_Cartit(7 * 25 + 5), "600"); // field 8
    EXPECT_EQ(g.C_Cartit(2 * 25 + 5), "sample water");
    EXPECT_EQ(g.C_Cartit(4 * 25 + 5), "12/05/2008");
    EXPECT_EQ(g.C_Cartit(9 * 25 + 5).size(), 127u);
    EXPECT_EQ(g.Thick(5), 0.1f);
    EXPECT_EQ(g.Trans(5), 0.85f);
    EXPECT_EQ(g.Wav(5), 6.05f);
    EXPECT_EQ(g.C_Wav(5), "6.05");
    EXPECT_EQ(g.ORNHeader.sampleName, "sample water");
    EXPECT_EQ(g.ORNtrailer, fixture.trailer);
    // A single-precision sum, as the Berlin headers have always carried it.
    EXPECT_NEAR(g.sumCounts, 128.0 * 128 * (128 * 128 + 1) / 2 - 6 + 65535, 1e-4 * g.sumCounts);
    // Other slots are not touched.
    EXPECT_EQ(g.Monit(6), 0.0f);
    EXPECT_EQ(g.C_Cartit(2 * 25 + 6), "");
}

// A data file's negative transmission means something (its intensities are inverted): its trailer gives
// it. A role's is refused, as one above 1 is.
TEST_F(OrnTest, ANegativeTransmissionIsADataFilesOnly) {
    OrnRawFile fixture;
    fixture.trailer = "\r\nThickness Sample =0.1\r\nTransmission =-0.83\r\nLambda (lecture) =6\r\n";
    const std::string file = raw("KQ000123.dat", fixture);
    ASSERT_EQ(FVreadORN(file, 5), 0);
    EXPECT_EQ(g.Trans(5), -0.83f);
    EXPECT_EQ(g.C_Trans(5), "-0.83");
    forms::clearMessages();
    for (const int16_t role : {1, 2, 3}) {
        g.Trans(role) = 0.5f;
        EXPECT_EQ(FVreadORN(file, role), 10) << role;
        EXPECT_EQ(
            forms::shownMessages(),
            std::vector<std::string>{"The file " + file +
                                     " is not a complete ORN file:\n\rits trailer line "
                                     "\"Transmission =-0.83\": the transmission must lie above 0 and at "
                                     "most 1"})
            << role;
        EXPECT_EQ(g.Trans(role), 0.5f) << role;
        forms::clearMessages();
    }
}

// A trailer's transmission or thickness is a number by the rule of every value, or the file is refused
// naming its trailer line: "1,5" was taken as 1, "1d3" as 1000, and "nan", "inf", "1e400", "0x10", "1e" or
// "½" as their leading number or 1, without a word. The slot keeps its values.
TEST_F(OrnTest, ATrailerValueThatIsNoNumberRefusesTheFile) {
    for (const char* key : {"Transmission =", "Thickness Sample ="})
        for (const char* text : {"1,5", "1d3", "nan", "inf", "1e400", "0x10", "1e", "\xC2\xBD"}) {
            const std::string line = std::string(key) + text;
            SCOPED_TRACE(line);
            OrnRawFile fixture;
            fixture.trailer = "\r\nThickness Sample =0.1\r\nTransmission =0.5\r\n" + line + "\r\n";
            const std::string file = raw("KQ000123.dat", fixture);
            g.Trans(5) = 0.25f;
            g.Thick(5) = 2.0f;
            forms::clearMessages();
            EXPECT_EQ(FVreadORN(file, 5), 10);
            EXPECT_EQ(forms::shownMessages(),
                      std::vector<std::string>{"The file " + file +
                                               " is not a complete ORN file:\n\rits trailer " + "line \"" +
                                               line + "\" holds no number"});
            EXPECT_EQ(g.Trans(5), 0.25f);
            EXPECT_EQ(g.Thick(5), 2.0f);
        }
    // Blanks around the number are no part of it; an empty value gives none, as a 0 does.
    OrnRawFile fixture;
    fixture.trailer = "\r\nThickness Sample = 0.2 \r\nTransmission =\r\nLambda (lecture) =6\r\n";
    g.Trans(5) = 0;
    ASSERT_EQ(FVreadORN(raw("KQ000124.dat", fixture), 5), 0);
    EXPECT_EQ(g.Thick(5), 0.2f);
    EXPECT_EQ(g.Trans(5), 1.0f);
}

// The sum of the counts is the single-precision sweep over the map from its first cell, bit for bit,
// for totals a float holds exactly and for totals it rounds on the way.
TEST_F(OrnTest, TheSumOfCountsIsTheSingleSweep) {
    struct Case {
        const char* what;
        uint32_t scale;
    };
    const Case cases[] = {{"a total of 2^24 at most", 1}, {"a rounded total", 977}};
    for (const Case& c : cases) {
        OrnRawFile fixture;
        fixture.width = 4;
        for (uint32_t i = 0; i < 128 * 128; ++i) fixture.counts.push_back((i * 37 + i / 128) % 128 * c.scale);
        ASSERT_EQ(FVreadORN(raw("KQ000007.32", fixture), 5), 0) << c.what;
        float sweep = 0;
        for (const float v : g.buffer) sweep += v;
        EXPECT_EQ(std::bit_cast<uint32_t>(g.sumCounts), std::bit_cast<uint32_t>(sweep)) << c.what;
    }
}

TEST_F(OrnTest, FourByteCountsInBothByteOrders) {
    struct Case {
        const char* name;
        bool bigEndian;
        std::string total, trailer;
    };
    const std::string longTrailer = "\r\n" + std::string(2000, 'x') + "\r\n";
    const Case cases[] = {
        {"KQ000001.32", true, "", "\r\n"},       // big-endian in a file shorter than 67000 bytes
        {"KQ000002.32", false, "", longTrailer}, // little-endian in a file longer than 67000 bytes
        {"KQ000003.32", false, "", "\r\n"},         {"KQ000004.32", true, "", longTrailer},
        {"MO000005.32", false, "", longTrailer},    // MO files are little-endian
        {"KQ000006.32", true, "134225920", "\r\n"}, // the header's total agrees
    };
    for (const Case& c : cases) {
        OrnRawFile fixture;
        fixture.width = 4;
        fixture.bigEndian = c.bigEndian;
        fixture.counts = numbered(128 * 128, 1000);
        fixture.header.totalSum = c.total;
        fixture.trailer = c.trailer;
        ASSERT_EQ(FVreadORN(raw(c.name, fixture), 5), 0) << c.name;
        EXPECT_EQ(g.buffer(1), 1000.0f) << c.name;
        EXPECT_EQ(g.buffer(2), 129000.0f) << c.name;
        EXPECT_EQ(g.buffer(128 * 128), 16384000.0f) << c.name;
    }
    // Counts that fit either way: the smaller sum wins, unless the header's total names the other.
    const std::string counts = std::string("\0\0\0\x01", 4) + std::string("\0\0\0\x02", 4);
    EXPECT_EQ(ornByteOrder(counts, 2, "KQ", ""), ByteOrder::Big);
    EXPECT_EQ(ornByteOrder(counts, 2, "KQ", "50331648"), ByteOrder::Little);
    EXPECT_EQ(ornByteOrder(counts, 2, "KQ", "3"), ByteOrder::Big);
    EXPECT_EQ(ornByteOrder(counts, 2, "MO", ""), ByteOrder::Little);
}

TEST_F(OrnTest, KeFilesAre64By64With10mmCells) {
    OrnRawFile fixture;
    fixture.nx = fixture.ny = 64;
    fixture.counts = numbered(64 * 64);
    ASSERT_EQ(FVreadORN(raw("KE000001.dat", fixture), 5), 0);
    EXPECT_EQ(g.nx, 64);
    EXPECT_EQ(g.Ecell, 10.0f);
    EXPECT_EQ(g.buffer(2), 65.0f);
}

TEST_F(OrnTest, TheCentreIsResetForOldFilesAndFilesWithoutOne) {
    struct Case {
        const char* date;
        const char* x0;
        const char* y0;
        bool reset;
    };
    const Case cases[] = {{"12/05/1994", "0064", "0063", true},
                          {"12/05/2001", "0064", "0063", false},
                          {"12/05/2001", "0000", "0000", true},
                          {"12/05/2001", "0000", "0063", false}};
    for (const Case& c : cases) {
        g.Centre(5) = 63.5f;
        g.Centre(25) = 62.0f;
        OrnRawFile fixture;
        fixture.header.date = c.date;
        fixture.header.x0 = c.x0;
        fixture.header.y0 = c.y0;
        ASSERT_EQ(FVreadORN(raw("KQ000123.dat", fixture), 5), 0);
        EXPECT_EQ(g.Centre(5) == 0 && g.Centre(25) == 0, c.reset) << c.date << " " << c.x0;
        EXPECT_EQ(g.C_Centre(5), c.reset ? "0" : "63.5");
    }
    // A replay keeps the replayed centre.
    g.iOldProcess = 1;
    OrnRawFile fixture;
    fixture.header.date = "12/05/1990";
    ASSERT_EQ(FVreadORN(raw("KQ000123.dat", fixture), 5), 0);
    EXPECT_EQ(g.Centre(5), 63.5f);
}

TEST_F(OrnTest, BadFilesAreRefusedWithoutTouchingTheData) {
    OrnRawFile good;
    good.counts = numbered(128 * 128);
    ASSERT_EQ(FVreadORN(raw("KQ000001.dat", good), 5), 0);
    const Array1<float> before = g.buffer;
    const float monitor = g.Monit(5);

    OrnRawFile badMonitor = good;
    badMonitor.header.monitorText = "12x";
    std::string truncated = ornRawBytes(good).substr(0, 256 + 1000);
    writeBinaryFile(path("tmp/KQ000002.dat"), truncated);
    writeBinaryFile(path("tmp/KQ000003.dat"), "");
    // A corrected file whose second value no single float holds.
    const auto corrected = [&](const std::string& values) {
        return ornHeaderRecord(good.header) + "\r\nR\r\n" + values +
               "\r\nC\r\n\r\nUncertainty table\r\n1 1 1\r\n";
    };
    writeBinaryFile(path("tmp/KE000007.001"), corrected("1 1e40 3"));
    OrnRawFile hugeLambda = good;
    hugeLambda.trailer = "\r\nThickness Sample =0.1\r\nLambda (lecture) =3.5e38\r\n";
    struct Case {
        std::string file;
        int status;
        std::string message; // start of the message shown
    };
    const Case cases[] = {
        {path("tmp/KQ000009.dat"), 11, "the following file was not found:\n\r" + path("tmp/KQ000009.dat")},
        {path("tmp/KQ000003.dat"), 11, "The filename : " + path("tmp/KQ000003.dat") + " cannot be found"},
        {path("tmp/KQ000002.dat"), 10,
         "The file " + path("tmp/KQ000002.dat") + " is not a complete ORN file"},
        {raw("KQ000004.dat", badMonitor), 10, "The file " + path("tmp/KQ000004.dat") + " is not a complete"},
        {raw("mo000005.dat", good), 10, "Are you sure this is a file with ORN format ?"},
        {raw("KQ000006.100", good), 10, ""}, // the wrong-kind message was shown once already
        {path("tmp/KE000007.001"), 10,
         "The file " + path("tmp/KE000007.001") +
             " is not a complete ORN file:\n\rits value 2 \"1e40\" is not a single-precision number"},
        {raw("KQ000008.dat", hugeLambda), 10,
         "The file " + path("tmp/KQ000008.dat") +
             " is not a complete ORN file:\n\rits trailer line \"Lambda (lecture) =3.5e38\" holds no number"},
    };
    for (const Case& c : cases) {
        forms::clearMessages();
        EXPECT_EQ(FVreadORN(c.file, 5), c.status) << c.file;
        if (c.message.empty()) {
            EXPECT_TRUE(forms::shownMessages().empty()) << c.file;
        } else {
            ASSERT_EQ(forms::shownMessages().size(), 1u) << c.file;
            EXPECT_EQ(forms::shownMessages()[0].rfind(c.message, 0), 0u) << forms::shownMessages()[0];
        }
        EXPECT_EQ(g.buffer, before) << c.file;
        EXPECT_EQ(g.Monit(5), monitor) << c.file;
    }
}

TEST_F(OrnTest, ACorrectedFileReadsBackWhatWasWritten) {
    OrnRawFile fixture;
    fixture.header.comment = "a, b";
    fixture.counts = numbered(128 * 128);
    ASSERT_EQ(FVreadORN(raw("KQ000123.dat", fixture), 6), 0);
    // Corrected values of every size, and the errors of data file 2 (slot 6).
    for (int i = 1; i <= g.inxny; ++i) {
        g.buffer(i) = (i % 7 - 3) * 0.0013f * static_cast<float>(i);
        g.SampleErr(i) = 99.0f;
        g.SampleErr(g.inxny + i) = 0.001f * static_cast<float>(i % 13) + 0.0004f;
    }
    g.ORNrec1 = ornHeaderRecord(fixture.header);
    g.ORNrec2 = std::string(128, 'R');
    g.sRefFile = "KQ000100.dat";
    g.C_Trans(6) = "0.85";
    g.nnormt = 1;
    g.Fw = 1.23456f;
    g.imult = 2;
    g.nfileStore = static_cast<int16_t>(textio::freeFile());
    const std::string out = path("tmp/KQ000123.001");
    ASSERT_EQ(textio::open(g.nfileStore, out, textio::OpenMode::Output), textio::OpenStatus::Ok);
    const Array1<float> written = g.buffer;
    EXPECT_EQ(FVwriteORNcorr(6), 0);
    textio::close(g.nfileStore);

    const std::string text = read("tmp/KQ000123.001");
    EXPECT_NE(text.find("\r\nreference file   KQ000100.dat\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\nnormalisation type cell_by_cell_calibration factor 1.2346\r\n"),
              std::string::npos);
    EXPECT_NE(text.find("\r\ntransmission 0.85 monitor 150000 distance  thickness 0.1\r\n"),
              std::string::npos);

    g.buffer.fill(0);
    ASSERT_EQ(FVreadORN(out, 6), 0);
    EXPECT_EQ(g.calibrmark, "CCCCCCCCCC");
    EXPECT_EQ(g.calibrdat, "C");
    // Equal to the seven digits written.
    for (int i = 1; i <= g.inxny; ++i) {
        ASSERT_EQ(generalSingle(g.buffer(i)), generalSingle(written(i))) << i;
        ASSERT_EQ(generalSingle(g.bufferu2(i)), generalSingle(g.SampleErr(g.inxny + i))) << i;
    }
    EXPECT_EQ(g.bufferu2(1), 0.0014f);                    // small values keep their digits
    EXPECT_EQ(g.ORNHeader.comment, "a, b              "); // the header line is read whole
    EXPECT_EQ(g.ORNtrailer, "Thickness Sample =0.1 \nTransmission =0.85 \nLambda (lecture) =6.05 \n");
    EXPECT_EQ(g.Thick(6), 0.1f); // the trailer's first line is read too
    EXPECT_EQ(g.Wav(6), 6.05f);
}

// Counts of 2 and 4 bytes in both orders, on maps that are neither square nor tile-sized, against the
// plain sweep over the file's order; the cells past a short block stay 0.
TEST(OrnCounts, RowsOfTheFileBecomeColumnsOfTheMap) {
    struct Case {
        int nx, ny, width;
        ByteOrder order;
        size_t missing; // bytes cut from the end of the block
    };
    const Case cases[] = {
        {128, 128, 4, ByteOrder::Little, 0},
        {37, 45, 4, ByteOrder::Big, 0},
        {64, 33, 2, ByteOrder::Big, 0},
        {45, 37, 2, ByteOrder::Little, 0},
        {37, 45, 4, ByteOrder::Little, 4 * 100 + 3},
        {40, 70, 2, ByteOrder::Big, 1},
        {3, 1, 4, ByteOrder::Big, 12},
    };
    for (const Case& c : cases) {
        const size_t n = static_cast<size_t>(c.nx) * static_cast<size_t>(c.ny);
        std::string bytes(n * static_cast<size_t>(c.width) - c.missing, '\0');
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 131 + i / 7) & 0xFF);
        const std::vector<uint32_t> got = decodeOrnCounts(bytes, c.nx, c.ny, c.width, c.order);
        ASSERT_EQ(got.size(), n);
        const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
        int wrong = 0;
        for (size_t i = 0; i < n; ++i) {
            uint32_t want = 0;
            if ((i + 1) * static_cast<size_t>(c.width) <= bytes.size())
                for (int k = 0; k < c.width; ++k) {
                    const int at = c.order == ByteOrder::Big ? k : c.width - 1 - k;
                    want = want << 8 | b[i * static_cast<size_t>(c.width) + static_cast<size_t>(at)];
                }
            const size_t cell =
                i % static_cast<size_t>(c.nx) * static_cast<size_t>(c.ny) + i / static_cast<size_t>(c.nx);
            if (got[cell] != want && wrong++ < 3)
                ADD_FAILURE() << c.nx << " x " << c.ny << " width " << c.width << ": count " << i << " is "
                              << got[cell] << ", not " << want;
        }
    }
}
