// Files that are not what their names claim, under the name of a data file or of a context file of the
// read entry: every read ends at once with a message (or goes on as for a missing context file), never
// waits on a pipe, never reads a device or a huge file whole, never keeps half a result.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "formats/read_entry.h"
#include "platform/forms/message_box.h"
#include "state/program_state.h"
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
    // A file of `bytes` blanks, on one line.
    std::string blanks(std::size_t bytes) const {
        const std::string p = path("tmp/blanks");
        writeTextFile(p, std::string(bytes, ' '));
        return p;
    }
};

} // namespace

TEST_F(HostileFilesTest, WhatIsNotAnOrdinaryFileIsAMissingDataFile) {
    for (const Source& s : kSources) {
        const std::string p = path("tmp/") + s.name;
        for (const HostileCase& h : hostileKinds()) {
            makeHostile(p, h.kind);
            expectRefused(s, p, 11, h.name);
            ASSERT_FALSE(forms::shownMessages().empty());
            EXPECT_EQ(forms::shownMessages()[0], "the following file was not found:\n\r" + p) << s.name;
            removeHostile(p);
        }
    }
}

TEST_F(HostileFilesTest, AFileOfBlanksIsRefusedAtOnce) {
    // Longer than any line of a text format and than any header, larger than any ORN file.
    const std::string source = blanks(3 << 20);
    for (const Source& s : kSources) {
        const std::string p = path("tmp/") + s.name;
        fs::create_hard_link(source, p);
        expectRefused(s, p, 10, "blanks");
        fs::remove(p);
    }
}

TEST_F(HostileFilesTest, AFileLargerThanItsFormatHoldsIsNotReadWhole) {
    // 4 GiB without a line end, held sparse on disk: a reader that loaded it, or scanned it to its end,
    // would not come back soon.
    const std::string source = path("tmp/huge");
    writeTextFile(source, "");
    fs::resize_file(source, (std::uintmax_t{4} << 30) + 1);
    for (const Source& s : kSources) {
        const std::string p = path("tmp/") + s.name;
        fs::create_hard_link(source, p);
        expectRefused(s, p, 10, "4 GiB");
        fs::remove(p);
    }
}

namespace {

class ContextFilesTest : public HostileFilesTest {
protected:
    void SetUp() override {
        HostileFilesTest::SetUp();
        g.idsource = 1;
        write("datv/MKQWavDist.txt", "6.5,4000\r\n");
        std::string centres;
        for (int slot = 1; slot <= 20; ++slot)
            centres += std::to_string(60 + slot) + " " + std::to_string(40 + slot) + " ";
        write("datv/MKQcentre.txt", centres + "\r\n");
        write("datv/MKQradBC.txt", "3.5 4.8\r\n");
        OrnRawFile fixture;
        fixture.trailer = "\r\n"; // no thickness, transmission or wavelength
        data = path("tmp/KQ000123.dat");
        writeBinaryFile(data, ornRawBytes(fixture));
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
        ASSERT_EQ(FVread(data, 5), 0);
    }
    // What each context file gives when it is read, and that it was not when it could not be.
    void expectContext(const std::string& file, bool read, const std::string& what) const {
        if (file == "MKQWavDist.txt") {
            EXPECT_EQ(g.EWav, read ? 6.5f : 5.0f) << what;
            EXPECT_EQ(g.EDist, read ? 4000.0f : 3000.0f) << what;
            EXPECT_EQ(g.Wav(5), read ? 6.5f : 0.0f) << what;
        } else if (file == "MKQcentre.txt") {
            EXPECT_EQ(g.Centre(5), read ? 65.0f : 0.0f) << what;
            EXPECT_EQ(g.Centre(25), read ? 45.0f : 0.0f) << what;
            EXPECT_EQ(g.ECentreX, read ? 65.0f : 7.0f) << what;
        } else {
            EXPECT_EQ(g.EradBC, read ? 3.5f : 2.0f) << what;
            EXPECT_EQ(g.Centre(45), read ? 3.5f : 2.0f) << what; // the radius the context holds
        }
        EXPECT_EQ(g.nx, 128) << what; // the data file is read all the same
    }
    std::string data;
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
    };
    for (const Case& c : cases) {
        const std::string p = path("datv/") + c.file, kept = read(std::string("datv/") + c.file);
        if (c.content.empty()) {
            fs::remove(p);
            fs::create_hard_link(source, p);
        } else {
            write(std::string("datv/") + c.file, c.content);
        }
        readWithOldContext();
        ASSERT_EQ(forms::shownMessages().size(), 1u) << c.file << ": " << c.what;
        EXPECT_EQ(forms::shownMessages()[0].rfind("The file datv/" + std::string(c.file), 0), 0u)
            << forms::shownMessages()[0];
        for (const char* other : kContextFiles)
            expectContext(other, other != std::string(c.file), std::string(c.file) + ": " + c.what);
        fs::remove(p);
        write(std::string("datv/") + c.file, kept);
    }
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
