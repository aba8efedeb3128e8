#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "formats/line_source.h"
#include "platform/text_io.h"
#include "support/hostile_files.h"
#include "support/program_dir.h"

namespace {

class LineSourceTest : public ProgramDirTest {
protected:
    // The items (or the lines) of a file read through a LineSource, and as the text layer reads them.
    template <class Next> static std::vector<std::string> all(Next next) {
        std::vector<std::string> out;
        std::string s;
        while (next(s)) out.push_back(s);
        return out;
    }
    void expectSameAsTheTextLayer(const std::string& text, const std::string& what) {
        const std::string p = path("tmp/t.txt");
        writeTextFile(p, text);
        textio::TextReader items(text), lines(text);
        const auto itemsWanted = all([&](std::string& s) { return items.readItem(s); });
        const auto linesWanted = all([&](std::string& s) { return lines.readLine(s); });
        LineSource file;
        ASSERT_EQ(file.open(p, UINT64_MAX), LineSource::Open::Ok) << what;
        EXPECT_EQ(all([&](std::string& s) { return file.readItem(s); }), itemsWanted) << what;
        file.rewind();
        EXPECT_EQ(all([&](std::string& s) { return file.readLine(s); }), linesWanted) << what;
        LineSource inMemory(text);
        EXPECT_EQ(all([&](std::string& s) { return inMemory.readItem(s); }), itemsWanted) << what;
    }
};

} // namespace

TEST_F(LineSourceTest, ItemsAndLinesAreThoseOfTheTextLayer) {
    const char* const texts[] = {
        "",
        "a",
        "a\r\n",
        "a\n\nb",
        "a\rb\r\n\r\nc",
        "1,2,3,\r\n\r\n4, 5.5 ,6\n7,8,2.5\n",
        "a,",
        "  x  ,\t y\t\r\n",
        "\"q,r\" tail, s\r\n\"open\r\nnext",
        ",,\n,",
        "   \r\n  \n",
    };
    for (const char* t : texts) expectSameAsTheTextLayer(t, t);

    // Lines across the bounds of the reader's 64 KiB buffer, the first one's CRLF split by one of them.
    std::string text = std::string(65535, 'x') + "\r\n";
    for (int k = 0; text.size() < 200000; ++k)
        text += std::string(static_cast<size_t>(k % 97), 'x') + ",y\r\n";
    expectSameAsTheTextLayer(text, "a long file");
}

TEST_F(LineSourceTest, ByteOrderMarkLongLinesAndFilesThatAreNone) {
    LineSource bom("\xEF\xBB\xBF"
                   "a,b\r\n");
    std::string s;
    ASSERT_TRUE(bom.readItem(s));
    EXPECT_EQ(s, "a");

    LineSource longLine("short\r\n" + std::string(101, 'x') + "\r\n", 100);
    ASSERT_TRUE(longLine.readLine(s));
    EXPECT_EQ(longLine.lineNumber(), 1u);
    try {
        longLine.readLine(s);
        ADD_FAILURE() << "a line beyond the limit is read";
    } catch (const NotOfKind& e) {
        EXPECT_EQ(e.why, "its line 2 is longer than 100 characters");
    }

    const std::string p = path("tmp/f.txt");
    writeTextFile(p, "0123456789");
    LineSource in;
    EXPECT_EQ(in.open(p, 9), LineSource::Open::TooLarge);
    EXPECT_EQ(in.open(p, 10), LineSource::Open::Ok);
    EXPECT_EQ(in.size(), 10u);
    EXPECT_EQ(in.open(path("tmp/none.txt"), 10), LineSource::Open::Missing);
    for (const HostileCase& h : hostileKinds()) {
        makeHostile(p, h.kind);
        EXPECT_EQ(in.open(p, UINT64_MAX), LineSource::Open::Missing) << h.name;
        std::string bytes = "old";
        EXPECT_EQ(readWholeFile(p, UINT64_MAX, bytes), LineSource::Open::Missing) << h.name;
        EXPECT_TRUE(bytes.empty()) << h.name;
        removeHostile(p);
    }
}
