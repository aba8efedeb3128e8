// Files that are not what their names claim, under the name of a data file: every read ends at once
// with a message, never waits on a pipe, never reads a device or a huge file whole, never keeps half a
// result. (The read entry's context files: read_entry_test.cpp.)
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "formats/read_entry.h"
#include "platform/forms/message_box.h"
#include "state/program_state.h"
#include "support/berlin_fixtures.h"
#include "support/esrf_fixtures.h"
#include "support/hostile_files.h"
#include "support/ill_fixtures.h"
#include "support/orn_fixtures.h"
#include "support/program_dir.h"

namespace fs = std::filesystem;

namespace {

// A file name each reader takes for one of its own (the ORN, ILL, Berlin and FITS readers look at names).
struct Source {
    int16_t id;
    const char* name;
};
const Source kSources[] = {
    {1, "KQ000001.dat"}, {2, "KE000001.dat"},  {3, "012345"},       {4, "image.edf"},   {5, "image.tif"},
    {6, "image.fit"},    {7, "curve.txt"},     {8, "D0000001.001"}, {9, "pnpi.txt"},    {10, "usans.txt"},
    {11, "gkss.xml"},    {12, "D0000001.txt"}, {13, "caep.txt"},    {14, "julich.dat"}, {15, "caep64.txt"},
};

class HostileFilesTest : public ReaderTest {
protected:
    void SetUp() override {
        ReaderTest::SetUp();
        g.LCWavDist = "stored_values";
        g.logFile = path("datv/log.txt");
        g.nx = 77;
        g.buffer.redim(1, 3, 5.0f);
    }
    // A read through the read entry into slot 5 that must end with `status` and one message, and leave
    // the buffer of the last file read as it was.
    void expectRefused(const Source& s, const std::string& file, int16_t status, const std::string& what) {
        forms::clearMessages();
        g.idsource = s.id;
        EXPECT_EQ(FVread(file, 5), status) << s.name << ": " << what;
        EXPECT_EQ(forms::shownMessages().size(), 1u) << s.name << ": " << what;
        EXPECT_EQ(g.nx, 77) << s.name << ": " << what;
        EXPECT_EQ(g.buffer.size(), 3) << s.name << ": " << what;
    }
    // Every source refuses (status 10) the file `source`, put under the source's own name.
    void everySourceRefuses(const std::string& source, const std::string& what) {
        for (const Source& s : kSources) {
            const std::string p = path("tmp/") + s.name;
            fs::create_hard_link(source, p);
            expectRefused(s, p, 10, what);
            fs::remove(p);
        }
    }
    // A file of `bytes` blanks, on one line.
    std::string blanks(std::size_t bytes) const {
        const std::string p = path("tmp/blanks");
        writeTextFile(p, std::string(bytes, ' '));
        return p;
    }
};

} // namespace

// Read as a missing file (status 11), and named for what it is: the file is there, but is none to read.
TEST_F(HostileFilesTest, WhatIsNotAnOrdinaryFileIsAMissingDataFile) {
    for (const Source& s : kSources) {
        const std::string p = path("tmp/") + s.name;
        for (const HostileCase& h : hostileKinds()) {
            makeHostile(p, h.kind);
            expectRefused(s, p, 11, h.name);
            ASSERT_FALSE(forms::shownMessages().empty());
            EXPECT_EQ(forms::shownMessages()[0],
                      "the following file is not an ordinary file (a pipe, a device or "
                      "a folder stands under its name):\n\r" +
                          p)
                << s.name;
            removeHostile(p);
        }
    }
}

TEST_F(HostileFilesTest, AFileOfBlanksIsRefusedAtOnce) {
    // Longer than any line of a text format and than any header, larger than any ORN file.
    everySourceRefuses(blanks(3 << 20), "blanks");
}

TEST_F(HostileFilesTest, AFileLargerThanItsFormatHoldsIsNotReadWhole) {
    // 4 GiB without a line end, held sparse on disk: a reader that loaded it, or scanned it to its end,
    // would not come back soon.
    const std::string source = path("tmp/huge");
    writeTextFile(source, "");
    fs::resize_file(source, (std::uintmax_t{4} << 30) + 1);
    everySourceRefuses(source, "4 GiB");
}

TEST_F(HostileFilesTest, TheLimitsOfAFormatAreCheckedAsTheValuesCome) {
    auto lines = [](std::size_t n, const std::string& line) {
        std::string t;
        t.reserve(n * (line.size() + 1));
        for (std::size_t k = 0; k < n; ++k) t += line + "\n";
        return t;
    };
    const std::string million = lines(1000000, "1");
    struct Case {
        Source source;
        std::string text;
        const char* why; // the end of the message
    };
    const Case cases[] = {
        {{9, "pnpi.txt"}, million + "1\n", "it holds more than 1000000 values"},
        {{10, "usans.txt"}, million + "1\n", "it holds more than 1000000 values"},
        {{11, "gkss.xml"},
         "<name>spectrum</name>\n<value>1\n" + million + "1\n</value>\n",
         "its spectrum holds more than 1000000 values"},
        {{8, "D0000001.001"},
         "%Counts\n" + lines(200001, "1 2 3 4 5 6 7 8"),
         "it holds more than 1600000 values"},
    };
    for (const Case& c : cases) {
        const std::string p = path("tmp/") + c.source.name;
        writeTextFile(p, c.text);
        expectRefused(c.source, p, 10, c.why);
        ASSERT_FALSE(forms::shownMessages().empty());
        const std::string& m = forms::shownMessages()[0];
        EXPECT_EQ(m.substr(m.size() - std::min(m.size(), std::string(c.why).size())), c.why) << m;
        fs::remove(p);
    }
    // At the limit the file is read.
    writeTextFile(path("tmp/pnpi.txt"), million);
    g.idsource = 9;
    EXPECT_EQ(FVread(path("tmp/pnpi.txt"), 5), 0);
    EXPECT_EQ(g.nx, 1000);
}

// A value of any length in a refused file is quoted by its first few dozen characters and "…", in the
// message and in the debug log: a file whose value had a million digits made a message of a million
// characters and a log line as long.
TEST_F(HostileFilesTest, AnOverlongValueIsQuotedShort) {
    const std::string x(100000, 'x'), nines(1000000, '9');
    std::string caep64 = "7" + x;
    for (int c = 2; c <= 64; ++c) caep64 += " 1";
    caep64 += "\r\n";
    EsrfLayout esrf = esrfImage(4, 3, std::vector<double>(12, 1.0));
    esrf.set("DataType", x.substr(0, 10000));
    struct Case {
        Source source;
        std::string text;
    };
    const Case cases[] = {
        {{13, "caep.txt"}, nines + ","},
        {{15, "caep64.txt"}, caep64},
        {{8, "D0000001.001"}, "DataSize=64\r\n%Counts\r\n1 2 3 4 5 6 7 " + x + "\r\n"},
        {{8, "D0000001.001"}, "Moni1=1" + std::string(300, '0') + "\r\n%Counts\r\n1 2 3 4 5 6 7 8\r\n"},
        {{12, "D0000001.txt"}, "Title=" + x + "\r\n%Counts\r\n1," + x + ",1\r\n"},
        {{9, "pnpi.txt"}, "1\r\n" + x + "\r\n"},
        {{10, "usans.txt"}, "1\r\n" + x + "\r\n"},
        {{11, "gkss.xml"}, "<name>spectrum</name>\n<value>1\n2\n" + x + "\n</value>\n"},
        {{14, "julich.dat"}, "a b c (Data_Field e " + x + "\r\n"},
        {{7, "curve.txt"}, "1 2 " + x + "\r\n"},
        {{1, "KQ000001.001"}, x + "\r\nrecord 2\r\n" + x + " 1 2\r\n\r\n"},
        {{4, "image.edf"}, esrfBytes(esrf)},
    };
    for (const Case& c : cases) {
        const std::string p = path("tmp/") + c.source.name;
        writeTextFile(p, c.text);
        const auto logSize = [this] {
            std::error_code ec;
            const auto n = fs::file_size(path("DebugFile.txt"), ec);
            return ec ? std::uintmax_t{0} : n;
        };
        const std::uintmax_t before = logSize();
        expectRefused(c.source, p, 10, c.source.name);
        ASSERT_FALSE(forms::shownMessages().empty());
        const std::string& m = forms::shownMessages()[0];
        EXPECT_LT(m.size(), p.size() + 200) << m.substr(0, 300);
        EXPECT_NE(m.find("…"), std::string::npos) << m.substr(0, 300);
        EXPECT_LT(logSize() - before, 3000u) << c.source.name;
        fs::remove(p);
    }
}

namespace {

// Files of each reader that gives context values from its header, with one value set (`change` edits the
// usual file of the reader).
std::string ornFile(const std::function<void(OrnRawFile&)>& change) {
    OrnRawFile f;
    f.nx = f.ny = 128;
    change(f);
    return ornRawBytes(f);
}
std::string illRun(const std::function<void(IllLayout&)>& change) {
    IllLayout l;
    l.values = {"1", "2", "3", "4"};
    change(l);
    return illFile(l);
}
std::string berlinCurve(const std::string& header) {
    return header + "%Counts\r\n0.01 1 0.1\r\n0.02 2 0.1\r\n0.03 3 0.1\r\n";
}
std::string berlin1D(const std::string& header) {
    return header + "%Counts\r\n0.01,1,0.1\r\n0.02,2,0.1\r\n";
}
std::string esrfFile(const std::string& key, const std::string& value) {
    EsrfLayout e = esrfImage(4, 3, std::vector<double>(12, 1.0));
    e.set(key, value);
    return esrfBytes(e);
}
std::string gkssFile(const std::string& monitor, const std::string& realtime) {
    return "<name>Monitorcounter 1</name>\r\n<value>" + monitor +
           "</value>\r\n<name>Realtime</name>\r\n<value>" + realtime +
           "</value>\r\n<name>spectrum</name>\r\n<type>int</type>\r\n<value>9\r\n2\r\n3\r\n4\r\n</value>\r\n";
}
std::string julichFile(const std::string& monitor, const std::string& time) {
    return "KWS\r\n Mon 1 Monitor_3 counts\r\n 12 34 " + monitor + " 5\r\nTime Real Live\r\n" + time +
           " 599\r\nDetector data field (Data_Field of 4 values\r\n--------\r\n(  1  2  3  4\r\n";
}

struct HeaderCase {
    Source source;
    std::string text;
    std::string why; // the end of the message; "": read
};

} // namespace

// A context value a file gives outside what it can mean (a negative monitor, a transmission above 1, a
// wavelength or distance not above 0, a number too small for a single float) was taken without a word and
// gave wrong results later: each reader refuses the file, naming the field and what the value must be,
// and takes nothing of it.
TEST_F(HostileFilesTest, AHeaderValueOutsideWhatItCanMeanRefusesTheFile) {
    const std::string floatLine = "line 28 of its floating-point block holds ";
    const HeaderCase cases[] = {
        {{1, "KQ000001.dat"},
         ornFile([](OrnRawFile& f) { f.header.monitorText = "  -50000"; }),
         "its header's monitor field \"-50000\": the monitor must be above 0"},
        {{1, "KQ000001.dat"},
         ornFile([](OrnRawFile& f) { f.header.countText = "  -600"; }),
         "its header's counting time field \"-600\": the counting time must not be below 0"},
        {{1, "KQ000001.dat"},
         ornFile([](OrnRawFile& f) { f.trailer = "\r\nTransmission =5\r\nLambda (lecture) =6\r\n"; }),
         "its trailer line \"Transmission =5\": the transmission must lie from -1 to 1 and not be 0 (below 0 "
         "the intensities are inverted)"},
        {{1, "KQ000001.dat"},
         ornFile([](OrnRawFile& f) { f.trailer = "\r\nTransmission =0.5\r\nLambda (lecture) =-6\r\n"; }),
         "its trailer line \"Lambda (lecture) =-6\": the wavelength must be above 0"},
        {{1, "KQ000001.dat"},
         ornFile([](OrnRawFile& f) { f.trailer = "\r\nThickness Sample =-0.1\r\nTransmission =0.5\r\n"; }),
         "its trailer line \"Thickness Sample =-0.1\": the thickness must be above 0"},
        {{1, "KQ000001.dat"},
         ornFile([](OrnRawFile& f) { f.trailer = "\r\nThickness Sample =1e-50\r\nTransmission =0.5\r\n"; }),
         "its trailer line \"Thickness Sample =1e-50\": the thickness is too small for a single float (below "
         "1.175495E-38)"},
        {{3, "012345"},
         illRun([](IllLayout& l) { l.countLine[5] = -250000; }),
         floatLine + "\"-2.50000000E+05\" as its value 6: the monitor must be above 0"},
        {{3, "012345"},
         illRun([](IllLayout& l) { l.countLine[3] = -6000; }),
         floatLine + "\"-6.00000000E+03\" as its value 4: the counting time must not be below 0"},
        {{3, "012345"},
         illRun([](IllLayout& l) { l.distance = -2.5; }),
         "line 33 of its floating-point block holds \"-2.50000000E+00\" as its value 1: the distance must "
         "lie above 0 and at most 1000000 mm"},
        {{3, "012345"},
         illRun([](IllLayout& l) { l.wavelength = -6; }),
         "line 38 of its floating-point block holds \"-6.00000000E+00\" as its value 3: the wavelength must "
         "be above 0"},
        {{3, "012345"},
         illRun([](IllLayout& l) { l.cell = 0; }),
         "line 38 of its floating-point block holds \"0.00000000E+00\" as its value 5: the cell size must be "
         "above 0"},
        {{8, "D0000001.001"}, berlinCurve("Moni1=-5\r\n"), "its Moni1 \"-5\": the monitor must be above 0"},
        {{8, "D0000001.001"},
         berlinCurve("Time=-600\r\n"),
         "its Time \"-600\": the counting time must not be below 0"},
        {{8, "D0000001.001"},
         berlinCurve("Lambda=-6\r\n"),
         "its Lambda \"-6\": the wavelength must be above 0"},
        {{8, "D0000001.001"},
         berlinCurve("SD=2000\r\n"),
         "its SD \"2000\": the distance must lie above 0 and at most 1000000 mm"},
        {{12, "D0000001.txt"},
         berlin1D("LambdaC=-6\r\n"),
         "its LambdaC \"-6\": the wavelength must be above 0"},
        {{12, "D0000001.txt"},
         berlin1D("SD=-1\r\n"),
         "its SD \"-1\": the distance must lie above 0 and at most 1000000 mm"},
        {{12, "D0000001.txt"},
         berlin1D("FromTime=10:30:00\r\nToTime=10:20:00\r\n"),
         "its start and end times give the counting time -600: the counting time must not be below 0"},
        {{4, "image.edf"},
         esrfFile("SampleDistance", "-2.5"),
         "its SampleDistance \"-2.5\": the distance must lie above 0 and at most 1000000 mm"},
        {{4, "image.edf"},
         esrfFile("WaveLength", "-1e-10"),
         "its WaveLength \"-1e-10\": the wavelength must be above 0"},
        {{4, "image.edf"},
         esrfFile("WaveLength", "1e-60"),
         "its WaveLength \"1e-60\": the wavelength is too small for a single float (below 1.175495E-38)"},
        {{4, "image.edf"},
         esrfFile("PSize_1", "-0.0001"),
         "its PSize_1 \"-0.0001\": the cell size must be above 0"},
        {{4, "image.edf"}, esrfFile("SampleDistance", "abc"), "its SampleDistance \"abc\" is not a number"},
        {{11, "gkss.xml"},
         gkssFile("-5", "600"),
         "its monitor element \"<value>-5</value>\": the monitor must be above 0"},
        {{11, "gkss.xml"},
         gkssFile("5", "-600"),
         "its real time element \"<value>-600</value>\": the counting time must not be below 0"},
        {{14, "julich.dat"},
         julichFile("-250000", "600"),
         "line 3 gives the monitor \"-250000\": the monitor must be above 0"},
        {{14, "julich.dat"},
         julichFile("250000", "-600"),
         "line 5 gives the counting time \"-600\": the counting time must not be below 0"},
    };
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.why);
        const std::string p = path("tmp/") + c.source.name;
        writeTextFile(p, c.text);
        g.Monit(5) = 3;
        g.countTime(5) = 10;
        g.Trans(5) = 0.5f;
        g.Wav(5) = 6;
        g.Dist(5) = 2000;
        g.Thick(5) = 0.2f;
        g.Ecell = 7;
        g.nx = 77;
        g.buffer.redim(1, 3, 5.0f);
        expectRefused(c.source, p, 10, c.why);
        if (forms::shownMessages().empty()) continue;
        const std::string& m = forms::shownMessages()[0];
        EXPECT_EQ(m.substr(m.size() - std::min(m.size(), c.why.size())), c.why) << m;
        EXPECT_EQ(g.Ecell, 7.0f);
        if (c.source.id == 11) continue; // a refused GKSS file leaves its slot empty
        EXPECT_EQ(g.Monit(5), 3.0f);
        EXPECT_EQ(g.countTime(5), 10.0f);
        EXPECT_EQ(g.Trans(5), 0.5f);
        EXPECT_EQ(g.Wav(5), 6.0f);
        EXPECT_EQ(g.Dist(5), 2000.0f);
        EXPECT_EQ(g.Thick(5), 0.2f);
        fs::remove(p);
    }
}

// The zeros a format gives for a value it does not give, or that its reader replaces, still read: the
// monitor, counting time or transmission of 0 become 1 (a Berlin monitor the counting time), a wavelength,
// distance or thickness of 0 is left to the read entry's completion, a pixel size of 0 is 1.
TEST_F(HostileFilesTest, ZerosThatStandForNoValueStillRead) {
    struct Case {
        Source source;
        std::string text;
        int16_t status;
        float monitor;
    };
    const Case cases[] = {
        {{1, "KQ000001.dat"},
         ornFile([](OrnRawFile& f) {
             f.trailer = "\r\nThickness Sample =0\r\nTransmission =0\r\nLambda (lecture) =0\r\n";
         }),
         0,
         150000},
        {{3, "012345"},
         illRun([](IllLayout& l) {
             l.countLine = {1, 2, 3000, 0, 100000, 0};
             l.distance = 0;
             l.wavelength = 0;
         }),
         1,
         1},
        {{8, "D0000001.001"}, berlinCurve("Moni1=0\r\nTime=600\r\nLambda=0\r\nSD=0\r\n"), 0, 600},
        {{12, "D0000001.txt"}, berlin1D("Moni1=0\r\nLambda=0\r\nSD=0\r\n"), 1, 1},
        {{4, "image.edf"}, esrfFile("PSize_1", "0"), 1, 1},
        {{4, "image.edf"}, esrfFile("SampleDistance", "0"), 1, 1},
        {{11, "gkss.xml"}, gkssFile("0", "0"), 1, 1},
        {{14, "julich.dat"}, julichFile("0", "0"), 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source.name);
        const std::string p = path("tmp/") + c.source.name;
        writeTextFile(p, c.text);
        g.Monit(5) = g.countTime(5) = g.Trans(5) = 0;
        g.idsource = c.source.id;
        forms::clearMessages();
        EXPECT_EQ(FVread(p, 5), c.status);
        EXPECT_EQ(forms::shownMessages(), std::vector<std::string>{});
        EXPECT_EQ(g.Monit(5), c.monitor);
        EXPECT_EQ(g.countTime(5) > 0, true);
        EXPECT_EQ(g.Trans(5), 1.0f);
        fs::remove(p);
    }
}
