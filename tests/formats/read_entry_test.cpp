#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/form1.h"
#include "formats/berlin.h"
#include "formats/caep.h"
#include "formats/esrf.h"
#include "formats/fits.h"
#include "formats/gkss.h"
#include "formats/ill.h"
#include "formats/julich.h"
#include "formats/julich_usans.h"
#include "formats/orn.h"
#include "formats/pnpi.h"
#include "formats/read_entry.h"
#include "formats/simple_1d.h"
#include "formats/tiff.h"
#include "input_classic/fenterdata.h"
#include "platform/forms/forms.h"
#include "platform/forms/message_box.h"
#include "platform/numtext.h"
#include "state/program_state.h"
#include "support/hostile_files.h"
#include "support/orn_fixtures.h"
#include "support/program_dir.h"

namespace {
class ReadEntryTest : public ReaderTest {
protected:
    void SetUp() override {
        ReaderTest::SetUp();
        g.idsource = 1;
        g.LCWavDist = "stored_values";
        g.LCCalMeth = "cell_by_cell";
        g.logFile = path("datv/log.txt");
        write("datv/MKQWavDist.txt", "6.5,4000\r\n");
        std::string centres;
        for (int slot = 1; slot <= 20; ++slot)
            centres += std::to_string(60 + slot) + " " + std::to_string(40 + slot) + " ";
        write("datv/MKQcentre.txt", centres + "\r\n");
        write("datv/MKQradBC.txt", "3.5 4.8\r\n");
        OrnRawFile fixture;
        fixture.trailer = "\r\n"; // no thickness, transmission or wavelength
        fixture.header.date = "12/05/1990";
        file = path("tmp/KQ000123.dat");
        writeBinaryFile(file, ornRawBytes(fixture));
    }
    std::string file;
};
} // namespace

TEST_F(ReadEntryTest, AReadFileIsCompletedFromTheContextFiles) {
    g.Centre(1) = 11;
    g.Centre(21) = 12;
    g.C_Centre(1) = "11";
    g.Centre(6) = 70;
    g.Centre(26) = 0; // one zero value: the pair is taken from the file
    EXPECT_EQ(FVread(file, 6), 0);
    EXPECT_EQ(g.Wav(6), 6.5f);
    EXPECT_EQ(g.Dist(6), 4000.0f);
    EXPECT_EQ(g.C_Dist(6), "4000");
    EXPECT_EQ(g.Centre(6), 66.0f);
    EXPECT_EQ(g.Centre(26), 46.0f);
    EXPECT_EQ(g.C_Centre(26), "46");
    EXPECT_EQ(g.Centre(1), 11.0f); // other slots keep the centres they had
    EXPECT_EQ(g.C_Centre(1), "11");
    EXPECT_EQ(g.Centre(5), 0.0f);
    EXPECT_EQ(g.ECentreX, 0.0f);   // data file 1 (slot 5) has none yet
    EXPECT_EQ(g.Centre(46), 3.5f); // radius
    EXPECT_EQ(g.EradBC, 3.5f);
    EXPECT_EQ(g.Ecell, 5.0f); // the format's cell size stays: the context's is not taken
    EXPECT_EQ(g.Thick(6), 1.0f);
    EXPECT_EQ(g.C_Thick(6), "1");
    EXPECT_EQ(g.Trans(6), 1.0f);
    EXPECT_EQ(g.nnormt, 0); // no calibration file named
    EXPECT_EQ(read("datv/log.txt"), "FVread " + file + " 6\r\n");
    const std::string log = read("DebugFile.txt");
    EXPECT_NE(log.find("In FVread start   idsource=1 jfich=6"), std::string::npos);
    EXPECT_NE(log.find("End of FVread"), std::string::npos);
    // Read again, the slot now holding the radius the first read completed: the same cell size.
    ASSERT_EQ(FVread(file, 6), 0);
    EXPECT_EQ(g.Ecell, 5.0f);
}

TEST_F(ReadEntryTest, TypedValuesAndSetValuesAreKept) {
    g.Wav(5) = 5;
    g.Dist(5) = 0; // distance missing: both values are read, the typed wavelength stays
    g.wavflag = 1;
    g.radBCflag = 1;
    g.Centre(45) = 0;
    g.Thick(5) = 2;
    ASSERT_EQ(FVread(file, 5), 0);
    EXPECT_EQ(g.Wav(5), 5.0f);
    EXPECT_EQ(g.Dist(5), 4000.0f);
    EXPECT_EQ(g.EWav, 6.5f);
    EXPECT_EQ(g.Centre(45), 0.0f);
    EXPECT_EQ(g.Thick(5), 2.0f);
    EXPECT_EQ(g.ECentreX, 65.0f);
    // With "data_file" nothing comes from the stored context.
    g.LCWavDist = "data_file";
    g.Wav(7) = 0;
    ASSERT_EQ(FVread(file, 7), 0);
    EXPECT_EQ(g.Wav(7), 0.0f);
}

// What a file does not give stands as the user left it, not as a file read before left it: a wavelength
// typed for the data files (or any value typed with "data_file") comes back after a file that gave its own,
// and the stored pair completes a slot the file and the user's values leave without a wavelength or a
// distance, on every read.
TEST_F(ReadEntryTest, WhatAFileDoesNotGiveStandsAsTypedNotAsAFileLeftIt) {
    OrnRawFile withLambda; // its trailer gives the wavelength 6.05, no ORN file gives a distance
    withLambda.header.date = "12/05/1990";
    const std::string lambda = path("tmp/KQ000124.dat");
    writeBinaryFile(lambda, ornRawBytes(withLambda));
    struct Case {
        const char* context;
        int16_t wavflag;
        float typedDist; // the wavelength 5 is typed, and this distance
        float wavWithLambda, distWithLambda, wavWithout, distWithout;
        const char* wavTypedAgain; // after 7.0 is typed
    };
    const Case cases[] = {
        // The stored pair for the missing distance; the typed wavelength where the file gives none.
        {"stored_values", 1, 0, 6.05f, 4000, 5, 4000, "7.0"},
        {"stored_values", 0, 0, 6.5f, 4000, 6.5f, 4000, "6.5"},
        // A distance typed too: the slot has a pair, the file gives its wavelength.
        {"stored_values", 0, 3000, 6.05f, 3000, 5, 3000, "7.0"},
        // What the file gives, and the typed values for the rest.
        {"data_file", 1, 0, 6.05f, 0, 5, 0, "7.0"},
    };
    int16_t s = 5; // a slot of its own for each case
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.context) + " wavflag " + std::to_string(c.wavflag) + " distance " +
                     std::to_string(c.typedDist));
        g.LCWavDist = c.context;
        g.wavflag = c.wavflag;
        g.Wav(s) = 5;
        g.C_Wav(s) = "5";
        g.Dist(s) = c.typedDist;
        g.C_Dist(s) = plainText(c.typedDist);
        for (int k = 0; k < 2; ++k) {
            ASSERT_EQ(FVread(lambda, s), 0);
            EXPECT_EQ(g.Wav(s), c.wavWithLambda);
            EXPECT_EQ(g.Dist(s), c.distWithLambda);
            ASSERT_EQ(FVread(file, s), 0);
            EXPECT_EQ(g.Wav(s), c.wavWithout);
            EXPECT_EQ(g.C_Wav(s), plainText(c.wavWithout));
            EXPECT_EQ(g.Dist(s), c.distWithout);
            EXPECT_EQ(g.C_Dist(s), plainText(c.distWithout));
        }
        // A value typed after a read is the one that stands.
        g.Wav(s) = 7;
        g.C_Wav(s) = "7.0";
        noteGiven(s, ReadValue::Wavelength);
        ASSERT_EQ(FVread(file, s), 0);
        EXPECT_EQ(g.C_Wav(s), c.wavTypedAgain);
        // A file that is not there changes neither.
        ASSERT_EQ(FVread(path("tmp/KQ999999.dat"), s), 11);
        EXPECT_EQ(g.C_Wav(s), c.wavTypedAgain);
        EXPECT_EQ(g.C_Dist(s), plainText(c.distWithout));
        ++s;
    }
}

TEST_F(ReadEntryTest, AReplayReadsNoContextFile) {
    g.iOldProcess = 1;
    ASSERT_EQ(FVread(file, 5), 0);
    EXPECT_EQ(g.Wav(5), 0.0f);
    EXPECT_EQ(g.Centre(5), 0.0f);
    EXPECT_EQ(g.Thick(5), 0.0f);
}

TEST_F(ReadEntryTest, APausedReplayTakesTheContextOfTheBackgroundFile) {
    g.iOldProcess = 4;
    g.iBckFile = 1;
    g.Wav(3) = 7;
    g.Dist(3) = 5000;
    g.Centre(3) = 60;
    g.Centre(23) = 61;
    g.Centre(43) = 5;
    g.Thick(3) = 0.2f;
    g.Thick(6) = 2;
    ASSERT_EQ(FVread(file, 5), 0);
    ASSERT_EQ(FVread(file, 6), 0);
    EXPECT_EQ(g.Wav(5), 7.0f);
    EXPECT_EQ(g.Dist(5), 5000.0f);
    EXPECT_EQ(g.Centre(25), 61.0f);
    EXPECT_EQ(g.Centre(45), 5.0f);
    EXPECT_EQ(g.C_Centre(45), "5");
    EXPECT_EQ(g.Thick(5), 0.2f); // 1.0 became the background's thickness
    EXPECT_EQ(g.Thick(6), 2.0f); // 2.0 stays
}

TEST_F(ReadEntryTest, NoSlotNoReaderNoFile) {
    struct Case {
        int16_t slot, id;
        std::string path;
        int16_t status;
        bool message;
    };
    const Case cases[] = {
        {21, 1, file, 10, false},
        {0, 1, file, 10, false},
        {5, 16, file, 10, true},
        {5, 1, path("tmp/KQ999999.dat"), 11, true},
    };
    for (const Case& c : cases) {
        forms::clearMessages();
        g.idsource = c.id;
        g.Thick(c.slot >= 1 && c.slot <= 20 ? c.slot : 5) = 0;
        EXPECT_EQ(FVread(c.path, c.slot), c.status) << c.slot << " " << c.id;
        EXPECT_EQ(forms::shownMessages().size(), c.message ? 1u : 0u) << c.slot << " " << c.id;
        EXPECT_EQ(g.Thick(5), 0.0f) << "no completion"; // nothing completed
    }
    EXPECT_EQ(g.nx, 0);
}

TEST_F(ReadEntryTest, ACalibrationFileSetsTheCalibrationType) {
    g.C_fn(2) = "KQ000002.dat";
    ASSERT_EQ(FVread(file, 2), 0);
    EXPECT_EQ(g.nnormt, 1);
    g.LCCalMeth = "line_column";
    ASSERT_EQ(FVread(file, 2), 0);
    EXPECT_EQ(g.nnormt, 2);
}

TEST_F(ReadEntryTest, AnEmptyCentreFileSaysSo) {
    write("datv/MKQcentre.txt", "\r\n");
    ASSERT_EQ(FVread(file, 5), 0);
    ASSERT_EQ(forms::shownMessages().size(), 1u);
    EXPECT_NE(forms::shownMessages()[0].find("MKQcentre.txt is empty"), std::string::npos);
    EXPECT_EQ(g.Centre(5), 0.0f);
    // A missing context file leaves the values as they are.
    std::filesystem::remove(path("datv/MKQWavDist.txt"));
    ASSERT_EQ(FVread(file, 6), 0);
    EXPECT_EQ(g.Wav(6), 0.0f);
}

// A file read without a centre, whose pair in the centre file has an empty item, is left without that
// coordinate: its text is empty (the input refuses an empty centre, naming its box), where a centre of 0,
// the detector's corner, was in force without a word. Blanks before the line's first item are no part of
// it: the items keep their places (slot 1's X was empty and every value after it one place on).
TEST_F(ReadEntryTest, AnEmptyItemOfTheCentreFileGivesNoCentre) {
    std::string centres = "  ";
    for (int slot = 1; slot <= 20; ++slot)
        centres +=
            (slot == 5 ? std::string() : std::to_string(60 + slot)) + " " + std::to_string(40 + slot) + " ";
    write("datv/MKQcentre.txt", centres + "\r\n");
    ASSERT_EQ(FVread(file, 5), 0);
    EXPECT_TRUE(forms::shownMessages().empty()) << forms::shownMessages()[0];
    EXPECT_EQ(g.C_Centre(5), "");
    EXPECT_EQ(g.Centre(25), 45.0f);
    EXPECT_EQ(g.C_Centre(25), "45");
    ASSERT_EQ(FVread(file, 1), 0);
    EXPECT_EQ(g.C_Centre(1), "61");
    EXPECT_EQ(g.Centre(21), 41.0f);
}

TEST_F(ReadEntryTest, OneReaderOfTheInstrumentDefaultsFile) {
    // The first line up to its first comma, without its leading blanks, split at single blanks: " 9" is a
    // radius of 9, and so is "9" alone. A damaged field is told and changes nothing; the other field is
    // still taken.
    struct Case {
        const char* line;
        float radius;
        bool message;
    };
    // The cell size is the format's, 5 mm, whatever the file gives.
    const Case cases[] = {
        {"6 9", 6, false}, {" 9", 9, false},      {"6", 6, false},    {"7,8 9", 2, true},
        {"x 9", 2, true},  {"3.5e38 9", 2, true}, {"6 nan", 6, true},
    };
    for (const Case& c : cases) {
        write("datv/MKQradBC.txt", std::string(c.line) + "\r\n");
        g.EradBC = 2;
        g.Centre(45) = 0;
        forms::clearMessages();
        ASSERT_EQ(FVread(file, 5), 0) << c.line;
        EXPECT_EQ(g.EradBC, c.radius) << c.line;
        EXPECT_EQ(g.Centre(45), c.radius) << c.line;
        EXPECT_EQ(g.Ecell, 5.0f) << c.line;
        ASSERT_EQ(forms::shownMessages().size(), c.message ? 1u : 0u) << c.line;
        if (c.message) {
            EXPECT_EQ(forms::shownMessages()[0].rfind("The file datv/MKQradBC.txt cannot be used", 0), 0u)
                << forms::shownMessages()[0];
        }
    }
}

namespace {

// The context files of the read entry damaged, or not files at all.
class ContextFilesTest : public ReadEntryTest {
protected:
    void SetUp() override {
        ReadEntryTest::SetUp();
        g.nx = 77;
    }
    // A file of `bytes` blanks, on one line.
    std::string blanks(std::size_t bytes) const {
        const std::string p = path("tmp/blanks");
        writeTextFile(p, std::string(bytes, ' '));
        return p;
    }
    // Reads the data file into slot 5 with the context values before set apart from those of the files.
    void readWithOldContext() {
        g.EWav = 5;
        g.EDist = 3000;
        g.EradBC = 2;
        g.ECentreX = 7;
        for (int i : {5, 25, 45}) g.Centre(i) = 0;
        g.Wav(5) = g.Dist(5) = 0;
        forms::clearMessages();
        ASSERT_EQ(FVread(file, 5), 0);
    }
    // What each context file gives when it is read, and that it was not when it could not be.
    void expectContext(const std::string& name, bool read, const std::string& what) const {
        if (name == "MKQWavDist.txt") {
            EXPECT_EQ(g.EWav, read ? 6.5f : 5.0f) << what;
            EXPECT_EQ(g.EDist, read ? 4000.0f : 3000.0f) << what;
            EXPECT_EQ(g.Wav(5), read ? 6.5f : 0.0f) << what;
        } else if (name == "MKQcentre.txt") {
            EXPECT_EQ(g.Centre(5), read ? 65.0f : 0.0f) << what;
            EXPECT_EQ(g.Centre(25), read ? 45.0f : 0.0f) << what;
            EXPECT_EQ(g.ECentreX, read ? 65.0f : 7.0f) << what;
        } else {
            EXPECT_EQ(g.EradBC, read ? 3.5f : 2.0f) << what;
            EXPECT_EQ(g.Centre(45), read ? 3.5f : 2.0f) << what; // the radius the context holds
        }
        EXPECT_EQ(g.nx, 128) << what; // the data file is read all the same
    }
};

const char* const kContextFiles[] = {"MKQWavDist.txt", "MKQcentre.txt", "MKQradBC.txt"};

} // namespace

TEST_F(ContextFilesTest, WhatIsNotAnOrdinaryFileIsAMissingContextFile) {
    for (const char* file : kContextFiles) {
        const std::string p = path("datv/") + file, kept = read(std::string("datv/") + file);
        for (const HostileCase& h : hostileKinds()) {
            makeHostile(p, h.kind);
            readWithOldContext();
            EXPECT_TRUE(forms::shownMessages().empty()) << file << " " << h.name;
            for (const char* other : kContextFiles)
                expectContext(other, other != std::string(file), std::string(file) + " " + h.name);
            removeHostile(p);
        }
        write(std::string("datv/") + file, kept);
    }
}

TEST_F(ContextFilesTest, ADamagedContextFileIsToldAndChangesNothing) {
    const std::string source = blanks(3 << 20);
    struct Case {
        const char* file;
        std::string content; // empty: the file of blanks
        const char* what;
    };
    std::string centres = "3.5e38";
    for (int k = 2; k <= 40; ++k) centres += " " + std::to_string(k);
    const Case cases[] = {
        {"MKQWavDist.txt", "", "blanks"},
        {"MKQWavDist.txt", "3.5e38,4000\r\n", "a wavelength beyond the single floats"},
        {"MKQWavDist.txt", "6.5,nan\r\n", "a distance that is no number"},
        {"MKQcentre.txt", "", "blanks"},
        {"MKQcentre.txt", centres + "\r\n", "a centre beyond the single floats"},
        {"MKQcentre.txt", "inf 2\r\n", "a centre that is no number"},
        {"MKQradBC.txt", "", "blanks"},
        {"MKQradBC.txt", "3.5e38 4.8\r\n", "a radius beyond the single floats"},
        {"MKQradBC.txt", "nan 4.8\r\n", "a radius that is no number"},
        // A value of any length is quoted short.
        {"MKQWavDist.txt", std::string(60000, '7') + "x,4000\r\n", "a wavelength of 60001 characters"},
        {"MKQradBC.txt", std::string(60000, '7') + "x 4.8\r\n", "a radius of 60001 characters"},
    };
    for (const Case& c : cases) {
        const std::string p = path("datv/") + c.file, kept = read(std::string("datv/") + c.file);
        if (c.content.empty()) {
            std::filesystem::remove(p);
            std::filesystem::create_hard_link(source, p);
        } else {
            write(std::string("datv/") + c.file, c.content);
        }
        readWithOldContext();
        ASSERT_EQ(forms::shownMessages().size(), 1u) << c.file << ": " << c.what;
        EXPECT_EQ(forms::shownMessages()[0].rfind("The file datv/" + std::string(c.file), 0), 0u)
            << forms::shownMessages()[0];
        EXPECT_LT(forms::shownMessages()[0].size(), 300u) << c.what;
        for (const char* other : kContextFiles)
            expectContext(other, other != std::string(c.file), std::string(c.file) + ": " + c.what);
        std::filesystem::remove(p);
        write(std::string("datv/") + c.file, kept);
    }
}

TEST(ReadEntryDispatch, EverySourceHasItsReader) {
    const std::pair<int16_t, FormatReader> table[] = {
        {0, FVreadORN},        {1, FVreadORN},   {2, FVreadORN},      {3, FVreadILL},   {4, FVreadESRF},
        {5, FVreadTIFF},       {6, FVreadFIT},   {7, FVreadSimple1D}, {8, FVreadBer},   {9, FVreadPNPI},
        {10, FVreadJul_USANS}, {11, FVreadGKSS}, {12, FVreadBer_1D},  {13, FVreadCAEP}, {14, FVreadJulich},
        {15, FVreadCAEP64},    {16, nullptr},
    };
    for (const auto& [id, reader] : table) EXPECT_EQ(readerOf(id), reader) << id;
}

namespace {
class ReadEntryWindowTest : public WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        forms::form<Form1>();
        forms::clearMessages();
    }
    void readSide(int side) {
        g.idsource = 9; // PNPI: a square list of any side
        std::string items;
        for (int k = 0; k < side * side; ++k) items += "1\n";
        write("tmp/map.txt", items);
        ASSERT_EQ(FVread(path("tmp/map.txt"), 5), 0);
        ASSERT_EQ(g.nx, side);
    }
};
} // namespace

TEST_F(ReadEntryWindowTest, AMapWiderThan128CellsOffersBinning) {
    FEnterData& f = forms::form<FEnterData>();
    f.EnterDataOK.Move(1000, 2000);
    f.EnterdataOKP.Move(2600, 2000);
    g.ytopRows = 3000;
    g.dyRow = 420;
    readSide(128);
    EXPECT_FALSE(f.Cbinning.Visible());
    EXPECT_EQ(f.EnterDataOK.Top(), 2000);
    readSide(129);
    EXPECT_TRUE(f.Cbinning.Visible());
    EXPECT_EQ(f.Cbinning.Top(), 3000 + 4 * 420);
    EXPECT_EQ(f.Cbinning.Left(), 1000);
    EXPECT_EQ(f.EnterDataOK.Top(), 3000 + 5 * 420);
    EXPECT_EQ(f.EnterdataOKP.Top(), 3000 + 5 * 420);
    EXPECT_EQ(f.EnterdataOKP.Left(), 2600);
}

TEST_F(ReadEntryWindowTest, AReadWithoutTheInputFormLoadsNoForm) {
    readSide(129);
    EXPECT_FALSE(forms::isLoaded<FEnterData>());
}
