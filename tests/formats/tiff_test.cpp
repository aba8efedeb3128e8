/*
 * Writes small TIFF images with known samples, reads them back with FVreadTIFF and compares the
 * global state g with what was written. sampleOf gives the pixel values for both sides: writeTiff
 * packs them into the file through pack, and the tests work out the expected cells from them. The
 * file holds rows, but g.buffer holds columns one after the other, with pixel (x, y) at (x - 1) *
 * height + y. Two damaged files are put together byte by byte instead. Tests of refused reads call
 * setEarlierRead before the read and expectUntouched after it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include <tiffio.h>

#include "formats/tiff.h"
#include "platform/forms/message_box.h"
#include "reduction/wide_vectors.h"
#include "state/program_state.h"
#include "support/program_dir.h"

namespace {

// A grey image as a camera or an image program writes it.
struct TiffFixture {
    const char* name = "image.tif";
    int width = 4, height = 3, bits = 8, samples = 1;
    bool bigEndian = false;
    uint16_t format = SAMPLEFORMAT_UINT;
    bool planes = false;
    uint16_t compression = COMPRESSION_NONE;
    // With the default height of 3 this gives a full strip and a last one of a single row.
    uint32_t rowsPerStrip = 2;
    uint32_t tileSide = 0; // 8-bit images only: in square tiles instead of strips
};

// Sample s (from 0) of pixel (x, y) (from 1), within the range of the sample width and kind; the high
// bit of 8- and 16-bit samples is set in places, so a signed reading would show.
double sampleOf(const TiffFixture& t, int x, int y, int s) {
    switch (t.bits) {
    case 4:
        // The result stays within 0 to 15, all that four bits hold.
        return (x * 3 + y + s) % 16;
    case 8:
        return t.format == SAMPLEFORMAT_INT ? (x * 37 + y * 11) % 256 - 128
                                            : (x * 37 + y * 11 + s * 50) % 256;
    // The remainder keeps the sign of the left side, so small x gives negative samples: pixel (1,
    // 1) is 613 - 2000 = -1387.
    case 16:
        return t.format == SAMPLEFORMAT_INT ? (x * 613 - y * 2000) % 32768
                                            : (x * 2971 + y * 613 + s * 5000) % 65536;
    default:
        // Multiples of 0.25 of this size are exact in a float, so they can be compared without a
        // tolerance.
        if (t.format == SAMPLEFORMAT_IEEEFP) return x * 0.25 - y * 1.5 + s;
        if (t.format == SAMPLEFORMAT_INT) return -100000.0 * x + y;
        // Floats of this size lie 256 apart, so neighbouring rows, which differ by 1, can round to
        // the same value while columns, 1000 apart, stay distinct. The check rounds the expected
        // value to float too.
        return 3000000000.0 + 1000.0 * x + y + s; // above 2^31
    }
}

// Puts `value` of `bits` bits at sample position i of a row, in the file's packing (most significant
// bits first within a byte for narrow samples).
void pack(std::vector<unsigned char>& row, const TiffFixture& t, size_t i, double value) {
    // The product is taken before the division, so two 4-bit samples share a byte: positions 2 and
    // 3 give 8 / 8 and 12 / 8, both byte 1.
    unsigned char* p = row.data() + i * static_cast<size_t>(t.bits) / 8;
    if (t.bits == 4) {
        // An even position fills the high half of the byte and an odd one the low half; the mask
        // keeps the neighbour already packed there.
        const auto v = static_cast<unsigned>(value);
        *p = static_cast<unsigned char>(i % 2 == 0 ? (*p & 0x0F) | (v << 4) : (*p & 0xF0) | v);
    } else if (t.bits == 8) {
        *p = static_cast<unsigned char>(static_cast<int>(value));
    } else if (t.bits == 16) {
        // The value goes through int because converting a negative floating value straight to an
        // unsigned type is undefined; -1387 becomes 64149, the same 16 bits.
        const auto v = static_cast<uint16_t>(static_cast<int>(value));
        std::memcpy(p, &v, 2);
    } else if (t.format == SAMPLEFORMAT_IEEEFP) {
        const auto v = static_cast<float>(value);
        std::memcpy(p, &v, 4);
    } else {
        // int64_t holds both the negative samples and those above 2^31, so the step to 32 unsigned
        // bits is well defined for either kind.
        const auto v = static_cast<uint32_t>(static_cast<int64_t>(value));
        std::memcpy(p, &v, 4);
    }
}

// The ASSERT macros leave with a plain return, so this has to be a void function; write() wraps it
// to hand back the path.
void writeTiff(const std::string& path, const TiffFixture& t) {
    // The second letter sets the byte order of the file. Samples are passed in the machine's own
    // order, and libtiff swaps them where the two differ.
    TIFF* tif = TIFFOpen(path.c_str(), t.bigEndian ? "wb" : "wl");
    ASSERT_NE(tif, nullptr);
    // TIFFSetField takes variable arguments and cannot convert them, so the casts supply the types
    // libtiff expects. The layout fields must be set before any strip or tile is written.
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(t.width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(t.height));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, static_cast<uint16_t>(t.bits));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, static_cast<uint16_t>(t.samples));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, t.samples == 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, t.planes ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, t.format);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, t.compression);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, t.rowsPerStrip);
    if (t.tileSide > 0) {
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, t.tileSide);
        TIFFSetField(tif, TIFFTAG_TILELENGTH, t.tileSide);
        // Tiles are written whole even where they pass the edge of the image: 40 x 20 pixels with
        // a side of 16 take three by two tiles. Index 17 in a tile is its second column and second
        // row.
        std::vector<unsigned char> tile(t.tileSide * t.tileSide);
        for (uint32_t y0 = 0; y0 < static_cast<uint32_t>(t.height); y0 += t.tileSide)
            for (uint32_t x0 = 0; x0 < static_cast<uint32_t>(t.width); x0 += t.tileSide) {
                for (uint32_t i = 0; i < tile.size(); ++i)
                    tile[i] = static_cast<unsigned char>(
                        sampleOf(t, int(x0 + i % t.tileSide + 1), int(y0 + i / t.tileSide + 1), 0));
                TIFFWriteTile(tif, tile.data(), x0, y0, 0, 0);
            }
        TIFFClose(tif);
        return;
    }
    // Separate planes take one pass per sample with one value a pixel; samples side by side take
    // one pass with all of them in the row. One of plane and s is therefore 0 whenever they are
    // added below.
    const int planes = t.planes ? t.samples : 1, perRow = t.planes ? 1 : t.samples;
    for (int plane = 0; plane < planes; ++plane)
        for (int y = 1; y <= t.height; ++y) {
            // A fresh row is built for each write since libtiff may swap bytes in the buffer it is
            // given. The zeros also clear the unused half byte of an odd 4-bit row.
            std::vector<unsigned char> row(static_cast<size_t>(TIFFScanlineSize(tif)), 0);
            for (int x = 1; x <= t.width; ++x)
                for (int s = 0; s < perRow; ++s)
                    pack(row, t, static_cast<size_t>((x - 1) * perRow + s), sampleOf(t, x, y, plane + s));
            // libtiff counts rows from 0. They are written from the top down, as compressed strips
            // have to be filled in order.
            ASSERT_EQ(TIFFWriteScanline(tif, row.data(), static_cast<uint32_t>(y - 1),
                                        static_cast<uint16_t>(plane)),
                      1);
        }
    TIFFClose(tif);
}

class TiffTest : public ReaderTest {
protected:
    // Fixtures keep the name image.tif unless they set another, so a later write replaces the file
    // of an earlier one.
    std::string write(const TiffFixture& t) {
        const std::string p = path("tmp/") + t.name;
        writeTiff(p, t);
        return p;
    }
    // What a refused read leaves: the buffer and the slot as they were.
    void expectUntouched() {
        // These are the marks of setEarlierRead, which has to run first. A successful read sets
        // Monit(5) to 1, so 0 shows that the slot defaults were not applied.
        EXPECT_EQ(g.nx, 7);
        EXPECT_EQ(g.buffer.size(), 7);
        EXPECT_EQ(g.Monit(5), 0.0f);
    }
    void setEarlierRead() {
        g.nx = 7;
        g.buffer.redim(1, 7, 2.0f);
    }
    // Reads the image and checks each pixel's first sample in its cell.
    void expectEverySample(const TiffFixture& t, const char* what);
};

} // namespace

// The images vary in sample width, sign, byte order, compression and strip height, and the whole
// list is read twice, with wide vectors allowed and without, so both settings must give the same
// cells.
TEST_F(TiffTest, EverySampleLandsInItsCell) {
    struct Case {
        TiffFixture t;
        const char* what;
    };
    // What is not passed keeps the fixture's defaults: one unsigned sample a pixel, little-endian,
    // uncompressed, two rows a strip.
    auto fixture = [](int w, int h, int bits) {
        TiffFixture t;
        t.width = w;
        t.height = h;
        t.bits = bits;
        return t;
    };
    std::vector<Case> cases;
    cases.push_back({fixture(4, 3, 8), "8 bits, one word a row"});
    cases.push_back({fixture(513, 5, 8), "8 bits, odd width: only the first sample of the last word"});
    // Unequal sides show up an exchange of x and y, which a square image could hide in its
    // dimensions.
    cases.push_back({fixture(300, 200, 16), "16 bits, not square"});
    cases.push_back({fixture(7, 4, 16), "16 bits, odd width"});
    cases.push_back({fixture(5, 6, 32), "32 bits unsigned, above 2^31"});
    {
        TiffFixture t = fixture(9, 4, 16);
        t.bigEndian = true;
        cases.push_back({t, "16 bits, big-endian"});
    }
    {
        TiffFixture t = fixture(9, 4, 32);
        t.bigEndian = true;
        cases.push_back({t, "32 bits, big-endian"});
    }
    {
        TiffFixture t = fixture(33, 17, 16);
        t.compression = COMPRESSION_LZW;
        t.rowsPerStrip = 5;
        cases.push_back({t, "16 bits, compressed strips"});
    }
    {
        // Samples run from 613 - 6000 = -5387 to 3678 - 2000 = 1678, so both signs occur.
        TiffFixture t = fixture(6, 3, 16);
        t.format = SAMPLEFORMAT_INT;
        cases.push_back({t, "16 bits signed"});
    }
    {
        // Samples run from 48 - 128 = -80 to 255 - 128 = 127, the top of the signed range.
        TiffFixture t = fixture(6, 3, 8);
        t.format = SAMPLEFORMAT_INT;
        cases.push_back({t, "8 bits signed"});
    }
    {
        TiffFixture t = fixture(6, 3, 32);
        t.format = SAMPLEFORMAT_IEEEFP;
        t.bigEndian = true;
        cases.push_back({t, "32-bit floating samples"});
    }
    {
        TiffFixture t = fixture(5, 4, 16);
        t.samples = 3;
        cases.push_back({t, "three samples a pixel side by side: the first"});
    }
    {
        TiffFixture t = fixture(5, 4, 8);
        t.samples = 3;
        t.planes = true;
        cases.push_back({t, "three planes: the first"});
    }
    {
        TiffFixture t = fixture(70, 45, 16);
        t.rowsPerStrip = 16;
        cases.push_back({t, "16 bits, a short last strip"});
    }
    {
        // 27 columns are three blocks of 8 and 3 more, 23 rows two blocks and 7 more. The strips
        // hold 10, 10 and 3 rows, so their ends do not fall on those of the blocks.
        TiffFixture t = fixture(27, 23, 16);
        t.format = SAMPLEFORMAT_INT;
        t.rowsPerStrip = 10;
        cases.push_back(
            {t, "16 bits signed in strips of 10 rows: blocks of 8 x 8 and the rows and columns beyond"});
    }
    {
        // 300 rows make 42 strips of 7 and a last one of 6.
        TiffFixture t = fixture(600, 300, 16);
        t.rowsPerStrip = 7;
        cases.push_back({t, "16 bits in strips of 7 rows, more than one band of strips"});
    }
    {
        TiffFixture t = fixture(20, 19, 16);
        t.samples = 3;
        t.planes = true;
        t.rowsPerStrip = 7;
        t.bigEndian = true;
        cases.push_back({t, "three planes of 16 bits in strips of 7 rows"});
    }
    {
        TiffFixture t = fixture(37, 41, 32);
        t.format = SAMPLEFORMAT_IEEEFP;
        t.samples = 3;
        t.rowsPerStrip = 41;
        cases.push_back({t, "three floating samples a pixel, one strip"});
    }
    {
        TiffFixture t = fixture(45, 70, 8);
        t.compression = COMPRESSION_PACKBITS;
        t.rowsPerStrip = 9;
        cases.push_back({t, "8 bits, packed strips"});
    }
    // Heights of whole cache lines of rows: with the wider vectors, turned a line of the map at a time.
    {
        // 320, like the heights of the cases after it, is a multiple of 16, the number of 4-byte
        // floats in a 64-byte cache line. Strips of 7 rows mostly end inside such a line, and the
        // last holds 5.
        TiffFixture t = fixture(603, 320, 16);
        t.rowsPerStrip = 7;
        cases.push_back({t, "16 bits, 320 rows in strips of 7: lines of rows carried from band to band"});
    }
    {
        TiffFixture t = fixture(37, 64, 16);
        t.format = SAMPLEFORMAT_INT;
        t.rowsPerStrip = 5;
        cases.push_back({t, "16 bits signed, 64 rows in one band, columns beyond the blocks"});
    }
    {
        TiffFixture t = fixture(8000, 32, 16);
        t.rowsPerStrip = 3;
        cases.push_back({t, "16 bits, long rows: bands of fewer rows than a line"});
    }
    {
        TiffFixture t = fixture(21, 48, 16);
        t.samples = 3;
        t.planes = true;
        t.rowsPerStrip = 16;
        cases.push_back({t, "three planes of 16 bits, 48 rows"});
    }
    {
        TiffFixture t = fixture(40, 32, 16);
        t.compression = COMPRESSION_LZW;
        t.rowsPerStrip = 6;
        cases.push_back({t, "16 bits, 32 rows in compressed strips"});
    }
    for (const bool wide : {true, false})
        for (Case& c : cases) {
            wide_vectors::allow(wide);
            SCOPED_TRACE(wide ? "wide vectors allowed" : "narrow vectors only");
            expectEverySample(c.t, c.what);
        }
    // The setting is global and the loop ends with it off, so it is put back for the reads that
    // follow.
    wide_vectors::allow(true);
    // The non-square case in the terms of the file: column 300 of row 1 at 299 x 200 + 1.
    g.buffer.redim(1, 1);
    // The cell is 59801 and the value 891913 % 65536 = 39945, above 32767, so a signed reading
    // would fail here too.
    ASSERT_EQ(FVreadTIFF(write(fixture(300, 200, 16)), 5), 1);
    EXPECT_EQ(g.buffer(299 * 200 + 1), static_cast<float>((300 * 2971 + 613) % 65536));
    EXPECT_TRUE(forms::shownMessages().empty());
}

void TiffTest::expectEverySample(const TiffFixture& t, const char* what) {
    // Shrinking the buffer first keeps values of the previous image from passing as those of this
    // one.
    g.buffer.redim(1, 1);
    ASSERT_EQ(FVreadTIFF(write(t), 5), 1) << what;
    ASSERT_EQ(g.nx, t.width) << what;
    ASSERT_EQ(g.ny, t.height) << what;
    ASSERT_EQ(g.inxny, t.width * t.height) << what;
    ASSERT_EQ(g.buffer.size(), g.inxny) << what;
    int wrong = 0;
    for (int x = 1; x <= t.width; ++x)
        for (int y = 1; y <= t.height; ++y)
            if (g.buffer((x - 1) * t.height + y) != static_cast<float>(sampleOf(t, x, y, 0)) && wrong++ < 3)
                ADD_FAILURE() << what << ": pixel (" << x << ", " << y << ") is "
                              << g.buffer((x - 1) * t.height + y) << ", not " << sampleOf(t, x, y, 0);
}

TEST_F(TiffTest, OtherSampleWidthsAreReadAsGreyLevels) {
    TiffFixture t;
    // An odd width ends the row in the middle of a byte. The 16 levels are spread over 0 to 255 by
    // a factor of 17: pixel (1, 1) holds 4 and is read as 68.
    t.width = 5;
    t.bits = 4;
    ASSERT_EQ(FVreadTIFF(write(t), 5), 1);
    for (int x = 1; x <= 5; ++x)
        for (int y = 1; y <= 3; ++y)
            EXPECT_EQ(g.buffer((x - 1) * 3 + y), 17.0f * static_cast<float>(sampleOf(t, x, y, 0)))
                << x << "," << y;
}

TEST_F(TiffTest, SlotDefaultsAndRawMarks) {
    g.calibrmark = "CCCCCCCCCC"; // a corrected file read before
    g.calibrdat = "C";
    g.Trans(5) = 0.4f;
    g.C_Trans(5) = "0.4";
    g.Monit(6) = 77;
    TiffFixture t;
    // One file serves both reads, so the different outcome for the transmission comes from
    // iOldProcess.
    const std::string file = write(t);
    ASSERT_EQ(FVreadTIFF(file, 5), 1);
    EXPECT_EQ(g.Ecell, 1.0f);
    EXPECT_EQ(g.calibrmark, "RRRRRRRRRR");
    EXPECT_EQ(g.calibrdat, " ");
    EXPECT_EQ(g.Monit(5), 1.0f);
    EXPECT_EQ(g.C_Monit(5), "1");
    EXPECT_EQ(g.countTime(5), 1.0f);
    EXPECT_EQ(g.Trans(5), 1.0f); // a fresh run
    EXPECT_EQ(g.C_Trans(5), "1");
    EXPECT_EQ(g.Monit(6), 77.0f);

    g.iOldProcess = 1; // a replay keeps the transmission
    g.Trans(5) = 0.4f;
    g.C_Trans(5) = "0.4";
    ASSERT_EQ(FVreadTIFF(file, 5), 1);
    EXPECT_EQ(g.Trans(5), 0.4f);
    EXPECT_EQ(g.C_Trans(5), "0.4");
}

// A TIFF file whose only strip lies beyond the end of the file.
std::string stripPastTheEnd() {
    // The length is given because the header contains zero bytes, which would end a plain string
    // literal early. It says little-endian, with the directory at byte 8.
    std::string b("II*\0\x08\0\0\0", 8);
    auto u16 = [&](unsigned v) { b += static_cast<char>(v & 0xFF), b += static_cast<char>(v >> 8); };
    auto u32 = [&](unsigned v) { u16(v & 0xFFFF), u16(v >> 16); };
    // Directory entries take 12 bytes: tag, type, count and a 4-byte value field. A 16-bit value
    // (type 3) sits in the first half of the field and is filled up with zeros.
    auto entry = [&](unsigned tag, unsigned type, unsigned value) {
        u16(tag), u16(type), u32(1);
        if (type == 3)
            u16(value), u16(0);
        else
            u32(value);
    };
    // The count must match the entries below, which stand in ascending order of tag. The file ends
    // after 8 + 2 + 9 x 12 + 4 = 122 bytes, well before the strip offset of 4000.
    u16(9);
    entry(256, 3, 8), entry(257, 3, 8), entry(258, 3, 8), entry(259, 3, 1), entry(262, 3, 1);
    entry(273, 4, 4000), entry(277, 3, 1), entry(278, 3, 8), entry(279, 4, 64);
    u32(0);
    return b;
}

// An 8 x 8 image of 8 bits in two strips of 4 rows whose second strip is cut short by the end of the file.
std::string secondStripCut() {
    std::string b("II*\0\x08\0\0\0", 8);
    auto u16 = [&](unsigned v) { b += static_cast<char>(v & 0xFF), b += static_cast<char>(v >> 8); };
    auto u32 = [&](unsigned v) { u16(v & 0xFFFF), u16(v >> 16); };
    auto entry = [&](unsigned tag, unsigned type, unsigned count, unsigned value) {
        u16(tag), u16(type), u32(count);
        if (type == 3 && count == 1)
            u16(value), u16(0);
        else
            u32(value);
    };
    // The two-value lists of offsets and byte counts do not fit in an entry, so the entries point
    // to them behind the directory: lists is 122 and data, 16 bytes on, is 138. Adding an entry
    // moves both.
    const unsigned lists = 8 + 2 + 9 * 12 + 4, data = lists + 16;
    u16(9);
    entry(256, 3, 1, 8), entry(257, 3, 1, 8), entry(258, 3, 1, 8), entry(259, 3, 1, 1), entry(262, 3, 1, 1);
    entry(273, 4, 2, lists), entry(277, 3, 1, 1), entry(278, 3, 1, 4), entry(279, 4, 2, lists + 8);
    u32(0);
    u32(data), u32(data + 32), u32(32), u32(32); // offsets and byte counts of the two strips
    // 42 of the 64 image bytes are written: the first strip whole and 10 bytes of the second.
    for (int i = 0; i < 32 + 10; ++i) b += static_cast<char>(i);
    return b;
}

TEST_F(TiffTest, ARowPastTheEndOfTheFileIsNamed) {
    setEarlierRead();
    const std::string file = path("tmp/cut2.tif");
    writeTextFile(file, secondStripCut());
    EXPECT_EQ(FVreadTIFF(file, 5), 10);
    ASSERT_EQ(forms::shownMessages().size(), 1u);
    // Row 5 is the first row of the second strip. Its own 8 bytes are in the file, but the strip
    // as a whole is not. The four good rows before it must not reach the buffer either.
    EXPECT_EQ(forms::shownMessages()[0],
              "La fonction readscanline ne fonctionne pas\n\r" + file + "\n\rrow 5 of 8");
    expectUntouched();
}

TEST_F(TiffTest, FailuresGiveTheirStatusAndLeaveTheBufferAsItWas) {
    struct Case {
        const char* name;
        std::string content; // empty: written by libtiff from `t`
        TiffFixture t;
        int32_t status;
        const char* message; // beginning of the message shown
    };
    TiffFixture tooLarge; // 2000 x 1000 pixels: more than the sample stack holds
    tooLarge.width = 2000;
    tooLarge.height = 1000;
    tooLarge.compression = COMPRESSION_LZW;
    tooLarge.rowsPerStrip = 100;
    TiffFixture tiled;
    tiled.width = 40;
    tiled.height = 20;
    tiled.tileSide = 16;
    const Case cases[] = {
        {"absent.tif", "", {}, 11, "the following file was not found:"},
        {"notes.tif", "these are notes, not an image\r\n", {}, 10, "Le fichier n'a pas pu etre ouvert."},
        {"empty.tif", std::string(), {}, 10, "Le fichier n'a pas pu etre ouvert."},
        {"header.tif", std::string("II*\0\x08\0\0\0", 8), {}, 10, "Le fichier n'a pas pu etre ouvert."},
        {"cut.tif", stripPastTheEnd(), {}, 10, "La fonction readscanline ne fonctionne pas"},
        {"large.tif", "", tooLarge, 10, "The file "},
        {"tiled.tif", "", tiled, 10,
         "La fonction readscanline ne fonctionne pas"}, // rows come in strips only
    };
    for (const Case& c : cases) {
        setEarlierRead();
        forms::clearMessages();
        const std::string file = path("tmp/") + c.name;
        // A width other than the default 4 marks the cases that libtiff writes, so a fixture added
        // to the table needs another width. absent.tif is picked out by name so that no file is
        // made for it.
        if (c.t.width != 4) {
            writeTiff(file, c.t);
        } else if (std::string(c.name) != "absent.tif") {
            writeTextFile(file, c.content);
        }
        EXPECT_EQ(FVreadTIFF(file, 5), c.status) << c.name;
        ASSERT_EQ(forms::shownMessages().size(), 1u) << c.name;
        // rfind from position 0 can match only at the start, so this tests the beginning of the
        // message and leaves the file name after it open.
        EXPECT_EQ(forms::shownMessages()[0].rfind(c.message, 0), 0u) << forms::shownMessages()[0];
        expectUntouched();
    }
}
