// Files that are not what their names claim, under the name of a data file: every read ends at once
// with a message, never waits on a pipe, never reads a device or a huge file whole, never keeps half a
// result. (The read entry's context files: read_entry_test.cpp.)
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "formats/read_entry.h"
#include "platform/forms/message_box.h"
#include "state/program_state.h"
#include "support/esrf_fixtures.h"
#include "support/hostile_files.h"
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
