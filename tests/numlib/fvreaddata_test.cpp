// The entry FVreaddata in a temporary current directory: its echo files, the text table test_buff2, and
// its answers to missing or unwritable files.

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "lemvarin.h"
#include "library_dir.h"
#include "support/hostile_files.h"

namespace {

const std::string Header = ornHeader("   600", "  150000", "10:12:40 header of the test file");

uint16_t pattern(int rec, int j) {
    return static_cast<uint16_t>((rec * 37 + j * 11) % 20000);
}

std::string pad80(const std::string& s) {
    return (s + std::string(80, ' ')).substr(0, 80);
}

class FVreaddataTest : public LibraryDirTest {
protected:
    // IDSource.txt with `idLine` as its second line, Filename.txt with `name` as its first.
    static void inputs(const std::string& idLine, const std::string& name) {
        write("IDSource.txt", "data source\r\n" + idLine + "\r\n");
        write("Filename.txt", name + "\r\n");
    }
    static std::string e158(float v) {
        // 0.dddddddd E+ee, from the C library's d.ddddddd form.
        if (v == 0) return " 0.00000000E+00";
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.7E", v);
        const std::string s = buf;
        const int e = std::stoi(s.substr(s.find('E') + 1)) + 1;
        char out[32];
        std::snprintf(out, sizeof out, "%c0.%c%sE%c%02d", v < 0 ? '-' : ' ', s[0], s.substr(2, 7).c_str(),
                      e < 0 ? '-' : '+', std::abs(e));
        return out;
    }
};

TEST_F(FVreaddataTest, SourcesWithoutAReaderAnswerTwoAndWriteTheStateAsItIs) {
    // Nothing is read for them: the table is the state at load, and the answer says no file was read.
    const struct {
        const char *idLine, *id;
    } cases[] = {{"3", "   3"}, {" 0", "   0"}, {"-1", "  -1"}, {"99", "  99"}, {"  ", "   0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.idLine + "\"");
        inputs(c.idLine, "nothing.dat");
        EXPECT_EQ(FVreaddata(), 2);
        EXPECT_EQ(lines("test_buff2"), (std::vector<std::string>{"0", "0", "1E+30", "-1E+30"}));
        const auto filcar = lines("Filcar.txt");
        ASSERT_EQ(filcar.size(), 3u);
        EXPECT_EQ(filcar[1], "File name " + pad80("nothing.dat"));
        EXPECT_EQ(filcar[2].substr(0, 6), "Erreur");
        EXPECT_EQ(lines("FileTest1.txt"), (std::vector<std::string>{std::string("data type ") + c.id}));
        EXPECT_EQ(lines("FileTest2.txt"),
                  (std::vector<std::string>{pad80("nothing.dat"), pad80("nothing.dat"),
                                            std::string("data type ") + c.id}));
        EXPECT_FALSE(exists("nothing.dat"));
    }
}

TEST_F(FVreaddataTest, SourceOneWritesTheSampleFileAsEFormLinesAndLaterCallsRepeatIt) {
    std::filesystem::copy_file(VRAQ_DATA_DIR "/sample/KQsphere.dat", "KQsphere.dat");
    const std::string bytes = read("KQsphere.dat");
    inputs("1", "KQsphere.dat");
    ASSERT_EQ(FVreaddata(), 1);

    const auto table = lines("test_buff2");
    ASSERT_EQ(table.size(), 4u + 16384u);
    EXPECT_EQ(table[0], "128");
    EXPECT_EQ(table[1], "128");
    float vmin = 1e30f, vmax = -1e30f;
    for (int k = 0; k < 16384; ++k) {
        const auto hi = static_cast<unsigned char>(bytes[256 + 2 * k]);
        const auto lo = static_cast<unsigned char>(bytes[256 + 2 * k + 1]);
        const float v = hi >= 0x80 ? 0.0f : static_cast<float>(hi * 256 + lo);
        vmin = std::min(vmin, v);
        vmax = std::max(vmax, v);
        ASSERT_EQ(table[4 + k], e158(v)) << "value " << k + 1;
    }
    EXPECT_EQ(std::stof(table[2]), vmin);
    EXPECT_EQ(std::stof(table[3]), vmax);

    const auto filcar = lines("Filcar.txt");
    ASSERT_EQ(filcar.size(), 9u); // two lines, six of the reader, the header field
    EXPECT_EQ(filcar.back(), bytes.substr(0, 127) + std::string(5, '\0'));

    // Another source reads nothing (answer 2) and writes the last file's table again; source 4 its first
    // lines.
    inputs("3", "KQsphere.dat");
    ASSERT_EQ(FVreaddata(), 2);
    EXPECT_EQ(lines("test_buff2"), table);
    inputs("4", "KQsphere.dat");
    ASSERT_EQ(FVreaddata(), 2);
    EXPECT_EQ(lines("test_buff2"), std::vector<std::string>(table.begin(), table.begin() + 4));
}

TEST_F(FVreaddataTest, FixedFormsOfTheTable) {
    // A grid of zeros but for 128 and 32767: the E form of each and the free form of the extremes.
    write("zeros.dat", ornFile(Header, 32, [](int rec, int j) -> uint16_t {
              return rec == 2 && j == 1 ? 128 : rec == 3 && j == 2 ? 0x7FFF : 0;
          }));
    inputs("2", "zeros.dat");
    ASSERT_EQ(FVreaddata(), 1);
    const auto table = lines("test_buff2");
    ASSERT_EQ(table.size(), 4u + 4096u);
    EXPECT_EQ(std::vector<std::string>(table.begin(), table.begin() + 5),
              (std::vector<std::string>{"64", "64", "0", "32767", " 0.12800000E+03"}));
    EXPECT_EQ(table[5], " 0.00000000E+00");
    EXPECT_EQ(table[4 + 128 + 1], " 0.32767000E+05");
}

TEST_F(FVreaddataTest, IdColumnsAndNameWidth) {
    // A name fills at most 80 characters; trailing blanks, past the field too, are not part of the
    // file's name but stay in the echo lines as far as the field goes.
    const std::string name80 = std::string(76, 'n') + ".dat";
    const struct {
        std::string idLine, nameLine, file, echo;
    } cases[] = {
        {" 2", "two.dat", "two.dat", pad80("two.dat")},
        {"2 ", "two.dat   ", "two.dat", pad80("two.dat")},
        {"2", name80, name80, name80},
        {"2", name80 + "    ", name80, name80},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("\"" + c.idLine + "\" \"" + c.nameLine + "\"");
        write(c.file, ornFile(Header, 32, pattern));
        inputs(c.idLine, c.nameLine);
        ASSERT_EQ(FVreaddata(), 1);
        EXPECT_EQ(lines("test_buff2")[0], "64");
        EXPECT_EQ(lines("FileTest1.txt"), (std::vector<std::string>{"data type    2"}));
        EXPECT_EQ(lines("FileTest2.txt"), (std::vector<std::string>{c.echo, c.echo, "data type    2"}));
        EXPECT_EQ(lines("Filcar.txt")[1], "File name " + c.echo);
        std::filesystem::remove(c.file);
    }
}

TEST_F(FVreaddataTest, NameLongerThanItsFieldIsRefusedBeforeAnythingIsWritten) {
    // The file that the first 80 characters name is there: it must not be read in place of the one
    // named.
    const std::string name80 = std::string(76, 'n') + ".dat";
    write(name80, ornFile(Header, 32, pattern));
    for (const std::string& past : {std::string("X"), std::string("  .old")}) {
        SCOPED_TRACE(past);
        for (const char* output : {"FileTest1.txt", "FileTest2.txt", "test_buff2"})
            write(output, "earlier\r\n");
        inputs("2", name80 + past);
        EXPECT_EQ(FVreaddata(), 2);
        for (const char* output : {"FileTest1.txt", "FileTest2.txt", "test_buff2"})
            EXPECT_EQ(read(output), "earlier\r\n") << output;
        const auto filcar = lines("Filcar.txt");
        ASSERT_EQ(filcar.size(), 2u);
        EXPECT_EQ(filcar[0], "TEST_Filcar");
        EXPECT_EQ(filcar[1].substr(0, 6), "Erreur");
    }
}

TEST_F(FVreaddataTest, DataFilesThatAreNoOrnFilesAnswerTwoAndKeepTheTable) {
    const std::string full1 = ornFile(Header, 128, pattern), full2 = ornFile(Header, 32, pattern);
    const struct {
        const char *what, *id;
        std::string bytes;
        std::uintmax_t size; // 0: the bytes as they are; else the file grown (sparse) to this size
    } cases[] = {
        {"a gigabyte of NUL bytes", "1", "", std::uintmax_t{1} << 30},
        {"NUL bytes of the size of a file of source 1", "1", std::string(full1.size(), '\0'), 0},
        {"a file of source 1 short by its last byte", "1", full1.substr(0, full1.size() - 1), 0},
        {"a file of source 2 short by its last byte", "2", full2.substr(0, full2.size() - 1), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write("test_buff2", "previous table\r\n");
        write("data.dat", c.bytes);
        if (c.size) std::filesystem::resize_file("data.dat", c.size);
        inputs(c.id, "data.dat");
        EXPECT_EQ(FVreaddata(), 2);
        EXPECT_EQ(read("test_buff2"), "previous table\r\n");
        const auto filcar = lines("Filcar.txt");
        EXPECT_EQ(std::count_if(filcar.begin(), filcar.end(),
                                [](const std::string& l) { return l.find("error") != std::string::npos; }),
                  1);
    }
}

TEST_F(FVreaddataTest, LinesLongerThanTheCapAreRefused) {
    // The first line of IDSource.txt is not used, but it is read: the line cap holds there too.
    write("ok.dat", ornFile(Header, 32, pattern));
    write("Filename.txt", "ok.dat\r\n");
    const struct {
        const char* what;
        std::string idSource;
        int32_t answer;
    } cases[] = {
        {"a first line at the cap", std::string(numlib::MaxLine, 'x') + "\r\n2\r\n", 1},
        {"a first line past the cap", std::string(numlib::MaxLine + 1, 'x') + "\r\n2\r\n", 2},
        {"no line end at all", std::string(numlib::MaxLine + 1, 'x'), 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove("test_buff2");
        write("IDSource.txt", c.idSource);
        EXPECT_EQ(FVreaddata(), c.answer);
        EXPECT_EQ(exists("test_buff2"), c.answer == 1);
        EXPECT_EQ(lines("Filcar.txt").back().substr(0, 6) == "Erreur", c.answer == 2);
    }
}

TEST_F(FVreaddataTest, DataFileThatCannotBeOpenedCreatesNothingAndKeepsTheTable) {
    write("test_buff2", "previous table\r\n");
    inputs("1", "missing.dat");
    ASSERT_EQ(FVreaddata(), 2);
    EXPECT_FALSE(exists("missing.dat"));
    const auto filcar = lines("Filcar.txt");
    ASSERT_EQ(filcar.size(), 4u);
    EXPECT_EQ(filcar[2], "Erreur 1002");
    EXPECT_EQ(filcar[3], "Iostat = " + std::string(5, ' ') + "2");
    EXPECT_EQ(read("test_buff2"), "previous table\r\n");

    // Things under the name that are no file are missing files: no wait, no endless read.
    for (const auto& h : hostileKinds()) {
        SCOPED_TRACE(h.name);
        makeHostile("odd.dat", h.kind);
        inputs("1", "odd.dat");
        EXPECT_EQ(FVreaddata(), 2);
        EXPECT_EQ(lines("Filcar.txt")[2], "Erreur 1002");
        removeHostile("odd.dat");
    }
    EXPECT_EQ(read("test_buff2"), "previous table\r\n");
}

TEST_F(FVreaddataTest, ShortDataFileAnswersTwoAndKeepsTheTable) {
    write("test_buff2", "previous table\r\n");
    write("short.dat", ornFile(Header, 100, pattern));
    inputs("1", "short.dat");
    ASSERT_EQ(FVreaddata(), 2);
    EXPECT_EQ(read("test_buff2"), "previous table\r\n");
    const auto filcar = lines("Filcar.txt");
    EXPECT_EQ(std::count(filcar.begin(), filcar.end(), "MKQRWD error       0"), 1);
}

TEST_F(FVreaddataTest, MissingOrUnreadableInputsAnswerTwoWithAReason) {
    const struct {
        const char* what;
        const char* idSource; // nullptr: no IDSource.txt
        const char* filename; // nullptr: no Filename.txt
    } cases[] = {
        {"no IDSource.txt", nullptr, "a.dat\r\n"},
        {"no second line", "data source\r\n", "a.dat\r\n"},
        {"no digits", "data source\r\nab\r\n", "a.dat\r\n"},
        // An id that runs on past its two columns is not the id of those two.
        {"ten digits", "data source\r\n9999999999\r\n", "a.dat\r\n"},
        {"15 from column 2", "data source\r\n 15\r\n", "a.dat\r\n"},
        {"blank name", "data source\r\n1\r\n", "   \r\n"},
        {"no Filename.txt", "data source\r\n1\r\n", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove("IDSource.txt");
        std::filesystem::remove("Filename.txt");
        std::filesystem::remove("Filcar.txt");
        if (c.idSource) write("IDSource.txt", c.idSource);
        if (c.filename) write("Filename.txt", c.filename);
        EXPECT_EQ(FVreaddata(), 2);
        const auto filcar = lines("Filcar.txt");
        ASSERT_GE(filcar.size(), 2u);
        EXPECT_EQ(filcar[0], "TEST_Filcar");
        EXPECT_EQ(filcar.back().substr(0, 6), "Erreur");
        EXPECT_FALSE(exists("test_buff2"));
    }
}

TEST_F(FVreaddataTest, OutputsThatCannotBeWrittenAnswerTwo) {
    write("ok.dat", ornFile(Header, 32, pattern));
    for (const char* output : {"FileTest1.txt", "FileTest2.txt", "test_buff2", "Filcar.txt"}) {
        SCOPED_TRACE(output);
        std::filesystem::remove(output);
        std::filesystem::create_directory(output);
        inputs("2", "ok.dat");
        EXPECT_EQ(FVreaddata(), 2);
        if (std::string(output) != "Filcar.txt") {
            EXPECT_EQ(lines("Filcar.txt").back().substr(0, 6), "Erreur");
        }
        std::filesystem::remove(output);
    }
}

} // namespace
