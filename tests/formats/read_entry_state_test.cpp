// What a read sets is kept and put back as one: a file of every format read through the read entry, then
// undone, leaves the whole program state as it was. A value a reader comes to set outside what a read sets
// fails here, and the part of the program it belongs to is named.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/input_in_force.h"
#include "formats/read_entry.h"
#include "formats/read_entry_state.h"
#include "formats/scratch_read.h"
#include "platform/forms/message_box.h"
#include "state/program_state.h"
#include "support/berlin_fixtures.h"
#include "support/esrf_fixtures.h"
#include "support/fits_fixtures.h"
#include "support/ill_fixtures.h"
#include "support/orn_fixtures.h"
#include "support/program_dir.h"
#include "support/tiff_fixtures.h"

namespace {

// The parts of the program state that differ between a and b.
std::vector<std::string> differingParts(const ProgramState& a, const ProgramState& b) {
    std::vector<std::string> names;
    auto check = [&]<class Part>(const char* name, const Part*) {
        if (!(static_cast<const Part&>(a) == static_cast<const Part&>(b))) names.push_back(name);
    };
#define VRAQ_PART(P) check(#P, static_cast<const P*>(nullptr))
    VRAQ_PART(AppState);
    VRAQ_PART(FormatsState);
    VRAQ_PART(BerlinState);
    VRAQ_PART(ImageFormatsState);
    VRAQ_PART(TextFormatsState);
    VRAQ_PART(LabFormatsState);
    VRAQ_PART(ReductionState);
    VRAQ_PART(GraphicsState);
    VRAQ_PART(AxesState);
    VRAQ_PART(GraphState);
    VRAQ_PART(MapLayoutState);
    VRAQ_PART(SurfacesState);
    VRAQ_PART(InputClassicState);
    VRAQ_PART(MaskingState);
    VRAQ_PART(FitState);
    VRAQ_PART(ModelState);
    VRAQ_PART(EngineExtraState);
    VRAQ_PART(Model2DState);
    VRAQ_PART(FitSetupState);
    VRAQ_PART(ResultsState);
    VRAQ_PART(InputBatchState);
    VRAQ_PART(WorkspaceState);
#undef VRAQ_PART
    if (names.empty() && !(a == b)) names.push_back("a part not named here");
    return names;
}

std::string numbers(int n, const std::string& separator, int perLine) {
    std::string t;
    for (int k = 1; k <= n; ++k) t += std::to_string(k) + (k % perLine == 0 ? separator + "\r\n" : separator);
    return t;
}

class ReadEntryStateTest : public ReaderTest {
protected:
    // What every step leaves, a read as any other: the status, text and time of its last log line, and
    // the verdict of its last numeric check.
    static void leaveAsItWas(const ProgramState& before) {
        g.istat = before.istat;
        g.strlog = before.strlog;
        g.badChar = before.badChar;
        g.histoName = before.histoName;
        for (auto part : {&ProgramState::cYear, &ProgramState::cMonth, &ProgramState::cDay,
                          &ProgramState::cHour, &ProgramState::cMinute, &ProgramState::cSecond})
            g.*part = before.*part;
    }
    void SetUp() override {
        ReaderTest::SetUp();
        g.LCWavDist = "stored_values";
        g.LCCalMeth = "cell_by_cell";
        g.C_fn(2) = "water";   // a calibration named: a read sets its type
        batchInputTakesOver(); // the batch input's boxes take the context of a read
        g.logFile = path("datv/log.txt");
    }
    // A file of every data source, good to read, in the order of their ids (the ids 1 and 2 share the ORN
    // reader).
    struct Source {
        int16_t id;
        std::string file;
    };
    std::vector<Source> everySource() {
        std::vector<Source> s;
        const std::string orn = path("tmp/KQ000123.dat");
        writeBinaryFile(orn, ornRawBytes(OrnRawFile{}));
        s.push_back({1, orn});
        IllLayout ill;
        for (int k = 1; k <= 16; ++k) ill.values.push_back(std::to_string(k));
        s.push_back({3, file("012345", illFile(ill))});
        const std::string edf = path("tmp/image.edf");
        writeBinaryFile(edf, esrfBytes(esrfImage(4, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})));
        s.push_back({4, edf});
        writeGreyTiff(path("tmp/image.tif"), 6, 5);
        s.push_back({5, path("tmp/image.tif")});
        FitsFixture fits;
        fits.numbers = {{"MONITOR", 1000}, {"BEAMTP", 4}, {"CRPIX1", 50}, {"CRPIX2", 45}};
        writeFits(path("tmp/image.fits"), fits, [](long c, long r) { return double(c + r); });
        s.push_back({6, path("tmp/image.fits")});
        s.push_back({7, file("curve.txt", "0.01 100 1\r\n0.02 50 1\r\n0.03 25 1\r\n")});
        BerlinMapLayout berlin;
        berlin.side = 8;
        berlin.header = berlinMapHeader(8);
        berlin.values.assign(64, 3.0);
        s.push_back({8, file("D0012345.001", berlinMapText(berlin))});
        s.push_back({9, file("pnpi.txt", "1,2,3\r\n4,5,6\r\n7,8,9\r\n")});
        s.push_back({10, file("usans.txt", "1,2\r\n3,4\r\n")});
        s.push_back(
            {11, file("run0042.xml", "<parameters>\r\n<parameter>\r\n<name>Monitorcounter 1</name>\r\n"
                                     "<value>123456</value>\r\n</parameter>\r\n<parameter>\r\n"
                                     "<name>spectrum</name>\r\n<type>int</type>\r\n<value>99,2,3\r\n"
                                     "4,5,6,7,8,9,10\r\n</value>\r\n</parameter>\r\n</parameters>\r\n")});
        s.push_back({12, file("D0012346.001", berlinCurveText(berlinMapHeader(8), {0.01, 0.02, 0.03},
                                                              {3, 2, 1}, {1, 1, 1}, ","))});
        s.push_back({13, file("caep.txt", numbers(16, ",", 8))});
        s.push_back(
            {14, file("julich.dat", "KWS\r\n Mon 1 Monitor_3 counts\r\n 12 34 250000 5\r\n"
                                    "Detector data field (Data_Field of 16384 values\r\n--------\r\n(" +
                                        numbers(16384, " ", 8) + "End of data\r\n")});
        std::string caep64;
        for (int r = 1; r <= 64; ++r) caep64 += numbers(64, " ", 64);
        s.push_back({15, file("caep64.txt", caep64)});
        return s;
    }
};

} // namespace

// Each file read into a data slot and a role slot, then put back: not one value of the program differs.
TEST_F(ReadEntryStateTest, AReadOfEveryFormatIsUndoneWhole) {
    for (const Source& s : everySource()) {
        for (const int16_t slot : {5, 2}) {
            SCOPED_TRACE("data source " + std::to_string(s.id) + ", slot " + std::to_string(slot) + ": " +
                         s.file);
            g.idsource = s.id;
            forms::clearMessages();
            const ProgramState before = g;
            {
                ReadEntryState kept;
                ASSERT_LE(FVread(s.file, slot), 1);
                EXPECT_NE(g.nx, before.nx) << "the file was read";
                kept.putBack();
            }
            EXPECT_EQ(forms::shownMessages(), std::vector<std::string>{});
            leaveAsItWas(before);
            EXPECT_EQ(differingParts(g, before), std::vector<std::string>{});
        }
    }
}

// A reading that goes through keeps what it read; a detector buffer that no read filled is the one it
// found, not an empty one, and none is copied to be kept.
TEST_F(ReadEntryStateTest, AReadingThatGoesThroughKeepsWhatItReadAndTheBuffersNoReadFilled) {
    g.idsource = 1;
    const std::string orn = path("tmp/KQ000123.dat");
    writeBinaryFile(orn, ornRawBytes(OrnRawFile{}));
    g.bufferu2.redim(1, 3, 2.5f);
    g.bufferx.redim(1, 2, 0.5f);
    const float* errors = g.bufferu2.data();
    {
        ReadEntryState kept;
        EXPECT_EQ(g.bufferu2.size(), 0) << "taken, not copied";
        ASSERT_EQ(FVread(orn, 5), 0);
    }
    EXPECT_EQ(g.nx, 128);
    EXPECT_EQ(g.buffer.size(), 128 * 128);
    ASSERT_EQ(g.bufferu2.size(), 3); // a raw file gives no errors
    EXPECT_EQ(g.bufferu2.data(), errors);
    EXPECT_EQ(g.bufferu2(3), 2.5f);
    EXPECT_EQ(g.bufferx.size(), 2);
}
