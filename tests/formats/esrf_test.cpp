/*
 * Checks FVreadESRF end to end: esrfImage describes a frame, esrfBytes turns it into a file image,
 * the fixture writes that under tmp, and the reader fills the shared state g, which the tests then
 * compare. The return value is 1 for a frame read, 10 for a malformed file and 11 for a path that
 * cannot be read as a file; a refusal must also leave g as it was. The later tests decode large
 * frames with the wide vectors allowed and forbidden, and demand the same bits as a plain loop.
 * That switch outlives a test, so those tests end by allowing the wide vectors again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <limits>

#include "formats/esrf.h"
#include "platform/forms/message_box.h"
#include "reduction/wide_vectors.h"
#include "state/program_state.h"
#include "support/esrf_fixtures.h"
#include "support/program_dir.h"

namespace {
class EsrfTest : public ReaderTest {
protected:
    // Returns the full path, which FVreadESRF takes and its messages quote. A second call with the
    // same name replaces the file, so loops over cases can reuse one name.
    std::string file(const std::string& name, const std::string& bytes) {
        const std::string p = path("tmp/" + name);
        writeTextFile(p, bytes);
        return p;
    }
    // Gives 1 to n in file order, so a cell's value is its own 1-based index in g.buffer and a
    // misplaced cell shows where it came from.
    static std::vector<double> numbered(int n) {
        std::vector<double> v;
        for (int i = 1; i <= n; ++i) v.push_back(i);
        return v;
    }
};
} // namespace

TEST_F(EsrfTest, Dim1IsTheRowAndTheHeaderValuesTakeTheProgramsUnits) {
    EsrfLayout layout = esrfImage(4, 3, numbered(12)); // 4 rows, 3 columns
    // Index 5 counts from 0, so this is buffer(6): column 2, row 2, as (2 - 1) * 4 + 2 = 6. Being
    // the only negative value, it must also become Imin.
    layout.values[5] = -2.5;
    // MalformedFilesAreRefusedWithAMessage cuts a file at byte 512 to keep only its header, which
    // relies on this size.
    ASSERT_EQ(esrfHeaderBytes(layout).size(), 512u);
    ASSERT_EQ(FVreadESRF(file("water.edf", esrfBytes(layout)), 5), 1);
    EXPECT_TRUE(forms::shownMessages().empty());
    EXPECT_EQ(g.nx, 3);
    EXPECT_EQ(g.ny, 4);
    EXPECT_EQ(g.inxny, 12);
    ASSERT_EQ(g.buffer.size(), 12);
    // The file's element order is the buffer's: pixel (column c, row r) at (c - 1) * ny + r.
    EXPECT_EQ(g.buffer(1), 1.0f);
    EXPECT_EQ(g.buffer(4), 4.0f);  // column 1, row 4
    EXPECT_EQ(g.buffer(5), 5.0f);  // column 2, row 1
    EXPECT_EQ(g.buffer(6), -2.5f); // column 2, row 2
    EXPECT_EQ(g.buffer(12), 12.0f);
    EXPECT_EQ(g.Imin, -2.5f);
    EXPECT_EQ(g.Imax, 12.0f);
    EXPECT_EQ(g.Ecell, 0.1f);
    // Metres in the header; the slot holds ångströms and millimetres like every other format.
    EXPECT_EQ(g.Wav(5), 1.0f);
    // Each number has a text twin that must agree with it, since both are set by the read.
    EXPECT_EQ(g.C_Wav(5), "1");
    EXPECT_EQ(g.Dist(5), 2500.0f);
    EXPECT_EQ(g.C_Dist(5), "2500");
    EXPECT_EQ(g.Monit(5), 1.0f);
    EXPECT_EQ(g.countTime(5), 1.0f);
    EXPECT_EQ(g.Trans(5), 1.0f);
    EXPECT_EQ(g.C_Monit(5), "1");
    EXPECT_EQ(g.C_Trans(5), "1");
    EXPECT_EQ(g.C_Centre(45), "0");
    // Slot 6 must stay empty: a read into slot 5 may not spill into its neighbour.
    EXPECT_EQ(g.Wav(6), 0.0f);
    EXPECT_EQ(g.C_Wav(6), "");
}

TEST_F(EsrfTest, DataTypesInBothByteOrders) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* type;
        bool bigEndian;
        std::vector<double> in;
        std::vector<float> out;
    };
    // The integer rows show the guard too. 4000000000 becomes 0, and so does -1000000001, although
    // its nearest float is -1e9: an integer is compared before it is rounded. 16777217 becomes
    // 16777216 because a float has 24 significant bits. 258 is 0x0102 and would read as 513 with
    // its bytes swapped.
    const Case cases[] = {
        {"FloatValue", false, {1.5, -2.25, 3e8, 1e-3}, {1.5f, -2.25f, 3e8f, 1e-3f}},
        {"FloatValue", true, {1.5, -2.25, 3e8, 1e-3}, {1.5f, -2.25f, 3e8f, 1e-3f}},
        {"CsngValue", true, {7, 0, -1, 2}, {7, 0, -1, 2}},
        // The guard: beyond +-1e9, and no number at all, count as 0.
        {"FloatValue", true, {2e9, -2e9, nan, 1e9}, {0, 0, 0, 1e9f}},
        {"DoubleValue", true, {0.1, -1e10, 123456.75, 5}, {0.1f, 0, 123456.75f, 5}},
        {"UnsignedShort", false, {0, 1, 65535, 258}, {0, 1, 65535, 258}},
        {"UnsignedShort", true, {0, 1, 65535, 258}, {0, 1, 65535, 258}},
        {"SignedShort", true, {-1, -32768, 32767, 5}, {-1, -32768, 32767, 5}},
        {"UnsignedLong", true, {4000000000.0, 1, 16777217, 7}, {0, 1, 16777216, 7}},
        {"SignedInteger", false, {-5, 1000000000, -1000000001, 3}, {-5, 1e9f, 0, 3}},
        {"UnsignedByte", false, {255, 0, 1, 128}, {255, 0, 1, 128}},
    };
    for (const Case& c : cases) {
        const std::string what = std::string(c.type) + (c.bigEndian ? " high byte first" : " low byte first");
        const EsrfLayout layout = esrfImage(2, 2, c.in, c.type, c.bigEndian);
        ASSERT_EQ(FVreadESRF(file("image.edf", esrfBytes(layout)), 5), 1) << what;
        // This compares by value, so it does not tell -0 from +0; the tests on large frames
        // compare bits for that.
        for (int i = 1; i <= 4; ++i) EXPECT_EQ(g.buffer(i), c.out[static_cast<size_t>(i - 1)]) << what << i;
    }
}

TEST_F(EsrfTest, ADetectorSizedSixteenBitImage) {
    std::vector<double> values(1024 * 512);
    // 7 and 65536 share no factor and the frame has 8 * 65536 cells, so each 16-bit value occurs
    // exactly 8 times. That is why the extremes below are 0 and 65535.
    for (size_t i = 0; i < values.size(); ++i) values[i] = static_cast<double>((i * 7) % 65536);
    EsrfLayout layout = esrfImage(1024, 512, values, "UnsignedShort", true);
    // The header is padded to another block size than in the other tests, so a reader that took
    // the data to start at byte 512 would fail here.
    layout.block = 1024;
    ASSERT_EQ(FVreadESRF(file("frelon.edf", esrfBytes(layout)), 6), 1);
    EXPECT_EQ(g.nx, 512);
    EXPECT_EQ(g.ny, 1024);
    EXPECT_EQ(g.inxny, 524288);
    // Column 4, row 7: buffer index 3079 is index 3078 counted from 0, and 3078 * 7 = 21546.
    EXPECT_EQ(g.buffer(1024 * 3 + 7), static_cast<float>(((1024 * 3 + 6) * 7) % 65536));
    EXPECT_EQ(g.buffer(524288), static_cast<float>((524287 * 7) % 65536));
    EXPECT_EQ(g.Imin, 0.0f);
    EXPECT_EQ(g.Imax, 65535.0f);
}

TEST_F(EsrfTest, HeaderLayouts) {
    struct Case {
        const char* what;
        std::function<void(EsrfLayout&)> change;
        bool crlf;
        float ecell, wav, dist;
    };
    // Swaps a key's entry for a whole header line, carried as the value of a pair with an empty
    // key, so that spacing can be chosen freely. The returned function captures by copy because it
    // runs after both arguments are gone.
    auto replaceLine = [](const std::string& key, const std::string& line) {
        return [=](EsrfLayout& s) {
            for (auto& kv : s.keys)
                if (kv.first == key) kv = {"", line};
        };
    };
    // The last three numbers are the expected cell size, wavelength and distance. A pixel size
    // that is absent or 0 gives a cell of 1, while 0.000172 m gives 0.172 mm. A wavelength of
    // 9.95058e-11 m gives 0.995058 Å.
    const Case cases[] = {
        {"as written", [](EsrfLayout&) {}, false, 0.1f, 1.0f, 2500.0f},
        {"no PSize_1", [](EsrfLayout& s) { s.erase("PSize_1"); }, false, 1.0f, 1.0f, 2500.0f},
        {"PSize_1 of 0", [](EsrfLayout& s) { s.set("PSize_1", "0"); }, false, 1.0f, 1.0f, 2500.0f},
        {"one character before PSize_1", replaceLine("PSize_1", "#PSize_1 = 0.000172 ;"), false, 0.172f, 1.0f,
         2500.0f},
        {"keys padded with blanks", replaceLine("Dim_2", "Dim_2         = 3 ;"), false, 0.1f, 1.0f, 2500.0f},
        {"semicolon stuck to the value", replaceLine("Dim_1", "Dim_1 = 4;"), false, 0.1f, 1.0f, 2500.0f},
        {"header not padded", [](EsrfLayout& s) { s.block = 0; }, false, 0.1f, 1.0f, 2500.0f},
        {"lines ended by CR LF", [](EsrfLayout&) {}, true, 0.1f, 1.0f, 2500.0f},
        {"a real wavelength", [](EsrfLayout& s) { s.set("WaveLength", "9.95058e-11"); }, false, 0.1f,
         0.995058f, 2500.0f},
        {"no wavelength, no distance",
         [](EsrfLayout& s) {
             // With both keys gone the slot keeps the 6 and 3000 put there before the read.
             s.erase("WaveLength");
             s.erase("SampleDistance");
         },
         false, 0.1f, 6.0f, 3000.0f},
    };
    for (const Case& c : cases) {
        EsrfLayout layout = esrfImage(4, 3, numbered(12));
        c.change(layout);
        std::string bytes = esrfBytes(layout);
        if (c.crlf) {
            // Only the header's line ends are changed. A byte of the binary block may equal a line
            // feed by chance, and expanding it would shift all the cells after it. The header
            // grows by one byte per line, so the data no longer start where the padding had put
            // them.
            const size_t header = esrfHeaderBytes(layout).size();
            std::string h;
            for (char ch : bytes.substr(0, header))
                h += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
            bytes = h + bytes.substr(header);
        }
        // Set anew for each case, to values no header here gives, so a kept value can be told from
        // one that was read.
        g.Wav(5) = 6.0f;
        g.Dist(5) = 3000.0f;
        ASSERT_EQ(FVreadESRF(file("layout.edf", bytes), 5), 1) << c.what;
        EXPECT_EQ(g.nx, 3) << c.what;
        EXPECT_EQ(g.ny, 4) << c.what;
        EXPECT_EQ(g.buffer(1), 1.0f) << c.what;
        EXPECT_EQ(g.buffer(12), 12.0f) << c.what;
        EXPECT_FLOAT_EQ(g.Ecell, c.ecell) << c.what;
        EXPECT_FLOAT_EQ(g.Wav(5), c.wav) << c.what;
        EXPECT_EQ(g.Dist(5), c.dist) << c.what;
    }
}

TEST_F(EsrfTest, MalformedFilesAreRefusedWithAMessage) {
    auto image = [](const std::function<void(EsrfLayout&)>& change) {
        EsrfLayout layout = esrfImage(4, 3, std::vector<double>(12, 1.0));
        change(layout);
        return esrfBytes(layout);
    };
    const std::string whole = image([](EsrfLayout&) {});
    struct Case {
        const char* what;
        std::string bytes;
    };
    // Two cases differ only in which limit they meet: 100000 x 100000 is 1e10 cells, beyond a
    // 32-bit count, while 40000 x 40000 is 1.6e9, which fits one but not the file's data for 12
    // cells. A wavelength of 1e30 m would be 1e40 Å and a distance of 1e36 m would be 1e39 mm,
    // both above the largest float, about 3.4e38.
    const Case cases[] = {
        {"empty", ""},
        {"a text file", "Q I error\n0.01 100 1\n"},
        {"no closing brace", "{\nDim_1 = 4 ;\nDim_2 = 3 ;\n"},
        {"Dim_1 without blanks", image([](EsrfLayout& s) {
             // Blanks around the equals sign are required, whereas HeaderLayouts shows that the
             // one before the semicolon may be missing.
             s.erase("Dim_1");
             s.keys.emplace_back("", "Dim_1=4;");
         })},
        {"no Dim_2", image([](EsrfLayout& s) { s.erase("Dim_2"); })},
        {"Dim_2 not whole", image([](EsrfLayout& s) { s.set("Dim_2", "2.5"); })},
        {"Dim_2 negative", image([](EsrfLayout& s) { s.set("Dim_2", "-3"); })},
        {"unknown data type", image([](EsrfLayout& s) { s.set("DataType", "ComplexValue"); })},
        {"no data type", image([](EsrfLayout& s) { s.erase("DataType"); })},
        {"unknown byte order", image([](EsrfLayout& s) { s.set("ByteOrder", "MiddleByteFirst"); })},
        {"binary block one byte short", whole.substr(0, whole.size() - 1)},
        {"only the header", whole.substr(0, 512)},
        {"more cells than a map holds", image([](EsrfLayout& s) {
             s.set("Dim_1", "100000");
             s.set("Dim_2", "100000");
         })},
        // Metres that no single float holds in mm and Å.
        {"a wavelength beyond the single floats in Å",
         image([](EsrfLayout& s) { s.set("WaveLength", "1e30"); })},
        {"a distance beyond the single floats in mm",
         image([](EsrfLayout& s) { s.set("SampleDistance", "1e36"); })},
        {"a huge image in a small file", image([](EsrfLayout& s) {
             s.set("Dim_1", "40000");
             s.set("Dim_2", "40000");
         })},
    };
    for (const Case& c : cases) {
        forms::clearMessages();
        // Marks the state with values no case would produce, so the checks after the call prove
        // that a refused file changed neither the map nor the slot.
        g.nx = 77;
        g.buffer.redim(1, 3, 5.0f);
        g.Wav(5) = 6.0f;
        const std::string p = file("bad.edf", c.bytes);
        EXPECT_EQ(FVreadESRF(p, 5), 10) << c.what;
        ASSERT_EQ(forms::shownMessages().size(), 1u) << c.what;
        // Only the beginning is compared, since the cause that follows differs from case to case.
        EXPECT_EQ(forms::shownMessages()[0].rfind("The file " + p + " is not a complete ESRF file:\n\r", 0),
                  0u)
            << forms::shownMessages()[0];
        EXPECT_EQ(g.nx, 77) << c.what;
        EXPECT_EQ(g.buffer.size(), 3) << c.what;
        EXPECT_EQ(g.Wav(5), 6.0f) << c.what;
    }
    forms::clearMessages();
    EXPECT_EQ(FVreadESRF(path("tmp/none.edf"), 5), 11);
    ASSERT_EQ(forms::shownMessages().size(), 1u);
    EXPECT_EQ(forms::shownMessages()[0], "the following file was not found:\n\r" + path("tmp/none.edf"));
    EXPECT_EQ(FVreadESRF(path("tmp"), 5), 11); // a folder
}

namespace {

// Reads the frame of `in` as `type` and checks each value against a plain cast of it and the extremes
// against a plain sweep.
void expectPlainCasts(const std::string& path, const std::vector<double>& in, const std::string& t,
                      const std::string& what) {
    // A failed ASSERT leaves only this helper, so the calling test goes on with its next frame.
    ASSERT_EQ(FVreadESRF(path, 5), 1) << what;
    ASSERT_EQ(g.buffer.size(), static_cast<long>(in.size())) << what;
    // Starting at the guard's own bounds is enough, because every wanted value lies within them.
    float lo = 1e9f, hi = -1e9f;
    int wrong = 0;
    for (size_t i = 0; i < in.size(); ++i) {
        // A FloatValue is rounded to a float before the guard sees it, so the expected value must
        // be as well. NaN fails both comparisons below and so becomes +0.
        const double v = t == "FloatValue" ? static_cast<double>(static_cast<float>(in[i])) : in[i];
        const float want = v >= -1e9 && v <= 1e9 ? static_cast<float>(v) : 0.0f;
        // std::min and std::max keep their first argument on a tie, and -0 ties with +0, so the
        // first zero met decides the sign of a zero extreme.
        lo = std::min(lo, want);
        hi = std::max(hi, want);
        const float got = g.buffer(static_cast<long>(i) + 1);
        // Bits are compared so that -0 and +0 count as different. Only the first three differences
        // are reported, which keeps a wholly wrong frame readable.
        if (std::bit_cast<uint32_t>(got) != std::bit_cast<uint32_t>(want) && wrong++ < 3)
            ADD_FAILURE() << what << ", value " << i << ": " << got << ", not " << want;
    }
    EXPECT_EQ(std::bit_cast<uint32_t>(g.Imin), std::bit_cast<uint32_t>(lo)) << what;
    EXPECT_EQ(std::bit_cast<uint32_t>(g.Imax), std::bit_cast<uint32_t>(hi)) << what;
}

} // namespace

// A frame larger than any piece the reader decodes at a time, in every data type and both byte orders,
// against a plain cast of each value and a plain sweep for the extremes; with and without the wider
// vectors.
TEST_F(EsrfTest, LargeFramesDecodeLikeAPlainCastOfEachValue) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const char* types[] = {"FloatValue",    "DoubleValue", "UnsignedByte", "SignedByte",
                           "UnsignedShort", "SignedShort", "UnsignedLong", "SignedInteger"};
    const int dim1 = 517, dim2 = 263; // odd sides, so no piece ends on a row
    for (const bool wide : {true, false})
        for (const char* type : types)
            for (const bool bigEndian : {false, true}) {
                wide_vectors::allow(wide);
                const std::string t = type;
                const bool floating = t == "FloatValue" || t == "DoubleValue";
                const bool isSigned = floating || t.rfind("Signed", 0) == 0;
                // The largest magnitude for the type. The 32-bit integers and the floating types
                // go well past 1e9, so many of their values meet the guard; bytes and shorts never
                // reach it.
                const double top = t.find("Byte") != std::string::npos    ? 127
                                   : t.find("Short") != std::string::npos ? 32767
                                   : floating                             ? 3e9
                                                                          : 2e9;
                std::vector<double> in(static_cast<size_t>(dim1) * dim2);
                for (size_t i = 0; i < in.size(); ++i) {
                    const double v = std::floor(static_cast<double>((i * 7919) % 1000003) / 1000003.0 * top);
                    // Every third value is negative where the type has a sign. A zero is left
                    // alone, as an integer type has no -0.
                    in[i] = isSigned && i % 3 == 1 && v != 0 ? -v : v;
                    // The fraction makes large doubles inexact as floats, so the narrowing has to
                    // round as a plain cast does.
                    if (floating) in[i] += 0.375;
                }
                if (floating) in[9] = nan, in[10] = 2e9, in[11] = -0.0;
                const EsrfLayout layout = esrfImage(dim1, dim2, in, type, bigEndian);
                expectPlainCasts(file("frame.edf", esrfBytes(layout)), in, t,
                                 t + (bigEndian ? " high" : " low") + " byte first" +
                                     (wide ? "" : ", narrow"));
            }
    wide_vectors::allow(true);
}

// Floats within the guard but for a few values at and just beyond its bounds, none that are no number,
// infinities, in runs the reader may take as they lie.
TEST_F(EsrfTest, RareValuesBeyondTheGuardAmongFloatsWithinIt) {
    const double inf = std::numeric_limits<double>::infinity();
    // Floats near 1e9 lie 64 apart, so this is 1000000064, the smallest float the guard turns into
    // 0.
    const double beyond = std::nextafter(1e9f, 2e9f);
    const int dim1 = 1031, dim2 = 300; // more than one piece
    std::vector<double> in(static_cast<size_t>(dim1) * dim2);
    // Gives halves from -20000 to 30001, all exact as floats and far inside the guard, so any
    // value that comes back as 0 in place of a rare one stands out.
    for (size_t i = 0; i < in.size(); ++i) in[i] = static_cast<double>((i * 7919) % 100003) * 0.5 - 20000.0;
    const std::vector<std::pair<size_t, double>> rare = {
        {63, 1e9},    {64, -1e9},     {127, beyond},  {128, -beyond},       {1000, std::nan("")},
        {70001, inf}, {140000, -inf}, {200000, -0.0}, {in.size() - 1, 3e38}};
    for (const bool wide : {true, false}) {
        wide_vectors::allow(wide);
        std::vector<double> v = in;
        expectPlainCasts(file("plain.edf", esrfBytes(esrfImage(dim1, dim2, v))), v, "FloatValue",
                         wide ? "all within" : "all within, narrow");
        // Each rare value is tried alone in a fresh copy, so a failure names the position that
        // caused it. A value beyond the guard turns into 0 and leaves the extremes alone, but 1e9
        // itself becomes Imax.
        for (const auto& [at, value] : rare) {
            v = in;
            v[at] = value;
            expectPlainCasts(file("rare.edf", esrfBytes(esrfImage(dim1, dim2, v))), v, "FloatValue",
                             "value " + std::to_string(at) + (wide ? "" : ", narrow"));
        }
        // All the rare values at once: the extremes are the bounds.
        v = in;
        for (const auto& [at, value] : rare) v[at] = value;
        expectPlainCasts(file("rare.edf", esrfBytes(esrfImage(dim1, dim2, v))), v, "FloatValue",
                         wide ? "all rare values" : "all rare values, narrow");
    }
    wide_vectors::allow(true);
}

// The extremes keep the sign of the first zero met when zero is one of them.
TEST_F(EsrfTest, ZeroExtremesKeepTheSignOfTheFirstZero) {
    struct Case {
        std::vector<double> in;
        float lo, hi;
    };
    const Case cases[] = {
        {{5, -0.0, 0.0, 7, 0.0, 2, 3, 4, 9, 1}, -0.0f, 9},
        {{5, 0.0, -0.0, 7, -0.0, 2, 3, 4, 9, 1}, 0.0f, 9},
        {{-5, -1, -2, -3, -4, -0.0, 0.0, -7, -8, -9}, -9, -0.0f},
        {{-5, -1, -2, -3, -4, 0.0, -0.0, -7, -8, -9}, -9, 0.0f},
        {{2e9, 3e9, -2e9, 4e9, 5e9, 6e9, 7e9, 8e9, 9e9, 1e10}, 0.0f, 0.0f}, // guarded values are +0
        {{1e9, 1e9, 1e9, 1e9, 1e9, 1e9, 1e9, 1e9, 1e9, 1e9}, 1e9f, 1e9f},
    };
    for (const bool wide : {true, false})
        for (const Case& c : cases) {
            wide_vectors::allow(wide);
            // The zeros in the middle of a long frame, where the reader sweeps many values at once.
            std::vector<double> in(4096, c.in[0]);
            // The filler is the case's first value, so except in the guarded case no zero comes
            // before those placed here, and the first one met is the case's own.
            for (size_t i = 0; i < c.in.size(); ++i) in[2000 + i] = c.in[i];
            ASSERT_EQ(FVreadESRF(file("zeros.edf", esrfBytes(esrfImage(64, 64, in))), 5), 1);
            // An ordinary comparison would accept either sign, as -0.0f == 0.0f.
            EXPECT_EQ(std::bit_cast<uint32_t>(g.Imin), std::bit_cast<uint32_t>(c.lo)) << c.in[1] << wide;
            EXPECT_EQ(std::bit_cast<uint32_t>(g.Imax), std::bit_cast<uint32_t>(c.hi)) << c.in[1] << wide;
        }
    wide_vectors::allow(true);
}
