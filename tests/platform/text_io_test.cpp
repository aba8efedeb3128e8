/*
 * Checks the text layer at three levels: reader and writer objects, the functions that address
 * open files by number, and the helpers that test a path or split a line. The plain TEST cases
 * feed TextReader from strings in memory, while the TextIoTest cases work on files in the program
 * folder and compare the raw bytes as well as what is read back. Open file numbers are state
 * shared by the whole process, so the fixture clears them around each test and the numbered tests
 * can count on 1 being free first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/numtext.h"
#include "platform/text_io.h"
#include "support/hostile_files.h"
#include "support/program_dir.h"

using textio::OpenMode;
using textio::OpenStatus;
using textio::TextReader;
using textio::TextWriter;

namespace {

// The loop stops on the return value and not on an empty string, so empty items are collected too.
// The call that fails adds nothing.
std::vector<std::string> allItems(TextReader& r) {
    std::vector<std::string> items;
    std::string s;
    while (r.readItem(s)) items.push_back(s);
    return items;
}

// As with items, an empty line is an entry of its own and only a failed read ends the list.
std::vector<std::string> allLines(TextReader& r) {
    std::vector<std::string> lines;
    std::string s;
    while (r.readLine(s)) lines.push_back(s);
    return lines;
}

// Every test starts and ends with no file number in use.
class TextIoTest : public ProgramDirTest {
protected:
    void SetUp() override {
        ProgramDirTest::SetUp();
        textio::closeAll();
    }
    void TearDown() override {
        // Closed before the base class's TearDown, so that no numbered file is still open when it
        // runs.
        textio::closeAll();
        ProgramDirTest::TearDown();
    }
};

} // namespace

TEST(TextReader, ItemsEndAtCommasAndLineEnds) {
    struct Case {
        const char* text;
        std::vector<std::string> items;
    };
    // Blanks around an item are trimmed, but those inside quotes stay. After a closing quote
    // everything up to the next comma or line end is dropped, so "ab" followed by junk gives just
    // ab. A quote that is never closed runs to the end of its line, commas included.
    const Case cases[] = {
        {"a,b,c", {"a", "b", "c"}},
        {"1,2\r\n3\n4\r5", {"1", "2", "3", "4", "5"}},
        {"a\n\rb", {"a", "", "b"}}, // LF then CR are two line ends, not one
        {"\r\n\r\nx", {"", "", "x"}},
        {"a,,b", {"a", "", "b"}},
        {"a,\r\nb", {"a", "", "b"}}, // the line end ends the item after the comma
        {"a,", {"a"}},               // nothing follows the last comma
        {"  a b  ,\tb\t\r\n", {"a b", "b"}},
        {"a\r\n  ", {"a", ""}}, // blanks alone before the end of the file
        {"\"x, y\",z", {"x, y", "z"}},
        {"\" a \"", {" a "}},
        {"\"ab\"  junk, c", {"ab", "c"}},
        {"\"ab\"junk\r\nc", {"ab", "c"}},
        {"\"\",x", {"", "x"}},
        {"\"unclosed, still\r\nnext", {"unclosed, still", "next"}},
        {" 5 \r\n .5 \r\n-2.5 \r\n", {"5", ".5", "-2.5"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        TextReader r(c.text);
        EXPECT_EQ(allItems(r), c.items) << '"' << c.text << '"';
        // A failed read must coincide with eof, or a caller looping on eof would see a different
        // number of items than one looping on readItem.
        EXPECT_TRUE(r.eof()) << c.text;
    }
}

TEST(TextReader, WholeLinesKeepBlanksAndCommas) {
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    };
    // A line end closes a line and does not open another: the third text has three line ends and
    // gives three lines. A lone CR is therefore one empty line, while empty text has no line at
    // all.
    const Case cases[] = {
        {"  a, \"b\"  \r\nc", {"  a, \"b\"  ", "c"}},
        {"a\nb\rc\r\n", {"a", "b", "c"}},
        {"a\r\n\r\n\n", {"a", "", ""}},
        {"\r", {""}},
        {"", {}},
    };
    for (const Case& c : cases) {
        TextReader r(c.text);
        EXPECT_EQ(allLines(r), c.lines) << '"' << c.text << '"';
    }
    // Items and lines share the position: a line read after an item gets the rest of that line.
    TextReader r("1, rest of it\r\nnext");
    std::string s;
    // The item takes its comma with it but not the blank behind it, which is why the line read
    // next begins with a blank.
    ASSERT_TRUE(r.readItem(s));
    ASSERT_TRUE(r.readLine(s));
    EXPECT_EQ(s, " rest of it");
}

TEST(TextReader, ReadingPastTheEndFailsAndClearsTheTarget) {
    TextReader r("x\r\n");
    std::string s;
    double v = 7;
    ASSERT_TRUE(r.readItem(s));
    // True already after the only item, because reading it also consumed the CR LF behind it.
    EXPECT_TRUE(r.eof());
    // Filled again so that the next check can tell a cleared string from an untouched one.
    s = "stale";
    EXPECT_FALSE(r.readItem(s));
    EXPECT_EQ(s, "");
    EXPECT_FALSE(r.readLine(s));
    EXPECT_FALSE(r.readNumber(v));
    EXPECT_EQ(v, 7); // a failed read leaves the number alone
}

// Numbers are printed with a blank or minus in front and a blank behind, and without the zero
// before the decimal point. The reader has to strip those blanks, and both number parsers must
// accept the remaining text and give exactly the value printed.
TEST_F(TextIoTest, LinePrinterNumbersReadBackAsTheSameNumbers) {
    struct Case {
        double value;
        const char* item;
    };
    const Case cases[] = {
        {5, "5"},        {0.5, ".5"}, {-2.5, "-2.5"}, {-0.25, "-.25"}, {1.5e-5, "1.5E-05"},
        {1e20, "1E+20"}, {0, "0"},
    };
    TextWriter w;
    ASSERT_TRUE(w.openOutput(path("tmp/numbers.txt")));
    for (const Case& c : cases) {
        w.printNumber(c.value);
        w.printLine();
    }
    // Puts two numbers on one line with a comma between them, so the two readNumber calls below
    // must stop at the comma and at the line end. Both values are exact in binary, which allows
    // comparing with EXPECT_EQ.
    w.printNumber(3);
    w.print(",");
    w.printNumber(-4.5f);
    w.printLine();
    ASSERT_TRUE(w.close());
    // The first three lines take 5 + 6 + 7 = 18 bytes, counting the blanks and CR LF.
    EXPECT_EQ(read("tmp/numbers.txt").substr(0, 18), " 5 \r\n .5 \r\n-2.5 \r\n");

    TextReader r;
    ASSERT_TRUE(r.open(path("tmp/numbers.txt")));
    for (const Case& c : cases) {
        std::string item;
        ASSERT_TRUE(r.readItem(item));
        EXPECT_EQ(item, c.item);
        EXPECT_EQ(valText(item), c.value) << item;
        EXPECT_EQ(strictNumber(item), c.value) << item;
    }
    double three = 0;
    float minus = 0;
    ASSERT_TRUE(r.readNumber(three));
    ASSERT_TRUE(r.readNumber(minus));
    EXPECT_EQ(three, 3);
    EXPECT_EQ(minus, -4.5f);
    EXPECT_TRUE(r.eof());
}

TEST_F(TextIoTest, WriterPutsCrlfOnDiskTruncatesAndAppends) {
    // Longer than what is written next, so any bytes left from the old content would show in the
    // comparison.
    write("tmp/out.txt", "old content that must go\r\n");
    TextWriter w;
    ASSERT_TRUE(w.openOutput(path("tmp/out.txt")));
    w.print("a");
    w.print("b");
    w.printLine("c");
    w.printLine();
    ASSERT_TRUE(w.close());
    EXPECT_EQ(read("tmp/out.txt"), "abc\r\n\r\n");

    // Still readable after close. It is 0 because opening for output had emptied the file.
    EXPECT_EQ(w.sizeAtOpen(), 0u);
    ASSERT_TRUE(w.openAppend(path("tmp/out.txt")));
    // The file holds abc and two line ends: 3 + 2 + 2 = 7 bytes.
    EXPECT_EQ(w.sizeAtOpen(), 7u);
    w.printLine("d\ne"); // the text goes as it is: no translation of what the caller gives
    ASSERT_TRUE(w.close());
    EXPECT_EQ(read("tmp/out.txt"), "abc\r\n\r\nd\ne\r\n");

    // Append creates a missing file; more than a buffer's worth arrives whole and in order.
    ASSERT_TRUE(w.openAppend(path("tmp/big.txt")));
    EXPECT_EQ(w.sizeAtOpen(), 0u);
    // The loop builds 88,890 digits and 40,000 line end bytes, 128,890 in all.
    std::string expected;
    for (int i = 0; i < 20000; ++i) {
        w.printLine(std::to_string(i));
        expected += std::to_string(i) + "\r\n";
    }
    ASSERT_TRUE(w.close());
    EXPECT_EQ(read("tmp/big.txt"), expected);

    EXPECT_FALSE(w.openOutput(path("no_such_folder/out.txt")));
    EXPECT_FALSE(w.isOpen());
    w.printLine("ignored"); // writing to a closed writer does nothing
}

TEST_F(TextIoTest, FileNumbersAreHandedOutLowestFirstAndReused) {
    write("datv/in.txt", "first,1.5\r\nsecond line\r\n");
    EXPECT_EQ(textio::freeFile(), 1);
    ASSERT_EQ(textio::open(1, path("datv/in.txt"), OpenMode::Input), OpenStatus::Ok);
    // freeFile runs before open takes the number, so this file gets 2 and the next one 3.
    ASSERT_EQ(textio::open(textio::freeFile(), path("tmp/a.txt"), OpenMode::Output), OpenStatus::Ok);
    ASSERT_EQ(textio::open(textio::freeFile(), path("tmp/b.txt"), OpenMode::Output), OpenStatus::Ok);
    EXPECT_EQ(textio::freeFile(), 4);
    textio::close(2);
    EXPECT_EQ(textio::freeFile(), 2);
    textio::close(2); // not open: nothing happens
    textio::close(77);

    // A number in use stays with its file.
    EXPECT_EQ(textio::open(1, path("tmp/c.txt"), OpenMode::Output), OpenStatus::NumberInUse);
    // Valid numbers run from 1 to maxFileNumber; the values just outside both ends are refused.
    EXPECT_EQ(textio::open(0, path("datv/in.txt"), OpenMode::Input), OpenStatus::BadNumber);
    EXPECT_EQ(textio::open(textio::maxFileNumber + 1, path("datv/in.txt"), OpenMode::Input),
              OpenStatus::BadNumber);
    std::string s;
    double v = 0;
    // Item, number and line reads share one position per file number. The number read consumes the
    // first line's end, so the line read after it gets the second line whole.
    ASSERT_TRUE(textio::readItem(1, s));
    EXPECT_EQ(s, "first");
    ASSERT_TRUE(textio::readNumber(1, v));
    EXPECT_EQ(v, 1.5);
    ASSERT_TRUE(textio::readLine(1, s));
    EXPECT_EQ(s, "second line");
    EXPECT_TRUE(textio::eof(1));
    EXPECT_FALSE(textio::readItem(1, s));
    EXPECT_FALSE(textio::readLine(1, s));

    // Each number only goes the way it was opened.
    EXPECT_FALSE(textio::print(1, "x"));
    // 3 is open for output and 2 was closed above. Both just report failure, and eof of a number
    // that is not open is true, so a loop waiting for eof ends.
    EXPECT_FALSE(textio::readItem(3, s));
    EXPECT_FALSE(textio::printLine(2, "x"));
    EXPECT_TRUE(textio::eof(2));

    // With every number taken there is none free (0) until one is closed.
    for (int n = textio::freeFile(); n != 0; n = textio::freeFile())
        ASSERT_EQ(textio::open(n, path("datv/in.txt"), OpenMode::Input), OpenStatus::Ok);
    // The loop filled 2 and then 4 upwards, as 1 and 3 were still in use. The same input file may
    // be open under many numbers at once.
    EXPECT_TRUE(textio::isOpen(textio::maxFileNumber));
    EXPECT_EQ(textio::freeFile(), 0);
    textio::close(300);
    EXPECT_EQ(textio::freeFile(), 300);
}

TEST_F(TextIoTest, MissingInputFailsCleanlyAndCloseAllFlushesEverything) {
    EXPECT_EQ(textio::open(1, path("datv/missing.txt"), OpenMode::Input), OpenStatus::CannotOpen);
    EXPECT_EQ(textio::open(1, path("datv"), OpenMode::Input), OpenStatus::CannotOpen); // a folder
    // A failed open must not hold on to its number.
    EXPECT_FALSE(textio::isOpen(1));
    EXPECT_EQ(textio::freeFile(), 1);

    write("tmp/log.txt", "earlier\r\n");
    ASSERT_EQ(textio::open(1, path("tmp/new.txt"), OpenMode::Output), OpenStatus::Ok);
    ASSERT_EQ(textio::open(2, path("tmp/log.txt"), OpenMode::Append), OpenStatus::Ok);
    ASSERT_EQ(textio::open(3, path("tmp/log.txt"), OpenMode::Input), OpenStatus::Ok);
    // The blank after the equals sign comes from printNumber, which puts one where a minus would
    // stand.
    EXPECT_TRUE(textio::print(1, "x ="));
    EXPECT_TRUE(textio::printNumber(1, 0.5));
    EXPECT_TRUE(textio::printLine(1));
    EXPECT_TRUE(textio::printLine(2, "later"));
    // No file is closed by itself here, so the contents checked below depend on closeAll writing
    // out what is buffered.
    textio::closeAll();
    for (int n : {1, 2, 3}) EXPECT_FALSE(textio::isOpen(n));
    EXPECT_EQ(textio::freeFile(), 1);
    EXPECT_EQ(read("tmp/new.txt"), "x = .5 \r\n");
    EXPECT_EQ(read("tmp/log.txt"), "earlier\r\nlater\r\n");
}

// A pipe, a device or a folder under a file's name is a missing file, for reading and for writing; the
// test would hang on a pipe that the layer opened.
TEST_F(TextIoTest, WhatIsNotAnOrdinaryFileIsMissing) {
    const std::string p = path("datv/MKQcentre.txt");
    for (const auto& c : hostileKinds()) {
        SCOPED_TRACE(c.name);
        makeHostile(p, c.kind);
        EXPECT_FALSE(textio::isOrdinaryFile(p));
        EXPECT_FALSE(textio::isWritablePath(p));
        TextReader r;
        EXPECT_FALSE(r.open(p));
        TextWriter w;
        EXPECT_FALSE(w.openOutput(p));
        EXPECT_FALSE(w.openAppend(p));
        EXPECT_FALSE(textio::appendLine(p, "x"));
        EXPECT_EQ(textio::open(1, p, OpenMode::Input), OpenStatus::CannotOpen);
        EXPECT_EQ(textio::open(1, p, OpenMode::Output), OpenStatus::CannotOpen);
        // Clears the name for the next kind, and after the last one leaves nothing there for the
        // check behind the loop.
        removeHostile(p);
    }
    EXPECT_TRUE(textio::isWritablePath(p)); // nothing there: may be created
    write("datv/MKQcentre.txt", "64.5\r\n");
    EXPECT_TRUE(textio::isOrdinaryFile(p));
    TextReader r;
    EXPECT_TRUE(r.open(p));
    // The file has 6 bytes: a limit of 3 refuses it and a limit of 6 takes it, so the limit itself
    // is allowed. The refusal also drops what the previous open had loaded, hence eof.
    EXPECT_FALSE(r.open(p, 3)); // longer than the caller takes: nothing loaded
    EXPECT_TRUE(r.eof());
    EXPECT_TRUE(r.open(p, 6));
}

// Each blank separates two fields, so there is one field more than there are blanks: "3  5 " has
// three blanks and gives four fields, two of them empty. Empty text is one empty field.
TEST(TextFields, RecordLinesSplitAtSingleBlanks) {
    using V = std::vector<std::string>;
    EXPECT_EQ(textio::splitFields("a b c"), (V{"a", "b", "c"}));
    EXPECT_EQ(textio::splitFields(" 3"), (V{"", "3"}));
    EXPECT_EQ(textio::splitFields("3  5 "), (V{"3", "", "5", ""}));
    EXPECT_EQ(textio::splitFields(""), (V{""}));
}

TEST(TextFields, WordsSkipEveryRunOfBlanks) {
    using V = std::vector<std::string_view>;
    EXPECT_EQ(textio::wordsOf("  Dim_1 =\t1024 ;"), (V{"Dim_1", "=", "1024", ";"}));
    // CR is part of a word by default; a caller that wants it skipped passes its own set of
    // blanks, as in the next line.
    EXPECT_EQ(textio::wordsOf("a\rb"), (V{"a\rb"}));
    EXPECT_EQ(textio::wordsOf("a\rb ", " \t\r"), (V{"a", "b"}));
    EXPECT_EQ(textio::wordsOf(" \t "), V{});
}
