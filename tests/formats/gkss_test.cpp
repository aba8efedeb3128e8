/*
 * Writes small GKSS texts to disk, reads them with FVreadGKSS into a numbered slot, and checks
 * what arrives in the shared state g and in the recorded messages. The helpers build the text from
 * a spectrum plus optional monitor and time elements, so a test can spoil one part and keep the
 * rest valid. The return value tells the outcomes apart: 1 for a file read, 10 for one refused, 11
 * for one not found. State in g outlives a read, so fields are preset before the call to show what
 * the read itself changed.
 */
#include <gtest/gtest.h>

#include "formats/gkss.h"
#include "platform/forms/message_box.h"
#include "state/program_state.h"
#include "support/program_dir.h"

namespace {

// A GKSS file: monitor and real-time elements (left out when empty), then the spectrum element whose
// items follow its type line and end with the item "</value>" (left out with `closed` false).
std::string gkssText(const std::vector<std::string>& spectrum,
                     const std::string& monitor = "<value>123456</value>",
                     const std::string& realtime = "<value>600.4</value>", bool closed = true) {
    std::string t = "<?xml version=\"1.0\"?>\r\n<parameters>\r\n";
    // The caller passes the whole value line, tags included, so a test can also supply one with a
    // bad number or with no tags.
    if (!monitor.empty())
        t += "<parameter>\r\n<name>Monitorcounter 1</name>\r\n" + monitor + "\r\n</parameter>\r\n";
    if (!realtime.empty())
        t += "<parameter>\r\n<name>Realtime</name>\r\n" + realtime + "\r\n</parameter>\r\n";
    t += "<parameter>\r\n<name>spectrum</name>\r\n<type>int</type>\r\n";
    for (const std::string& s : spectrum) t += s + "\r\n";
    if (closed) t += "</value>\r\n</parameter>\r\n</parameters>\r\n";
    return t;
}

// "<value>99" (the opening tag's line), then 2 .. n.
std::vector<std::string> numbered(int n) {
    // 99 differs from every later number, so it would show up in the map if the reader kept the
    // first value.
    std::vector<std::string> s{"<value>99"};
    for (int k = 2; k <= n; ++k) s.push_back(std::to_string(k));
    return s;
}

class GkssTest : public ReaderTest {};

} // namespace

TEST_F(GkssTest, SpectrumMonitorAndTimeOfAFile) {
    write("tmp/run0042.xml", gkssText({"<value>99,2,3", "4,5", "6", "7,8,9,10"}));
    g.Trans(5) = 0;
    ASSERT_EQ(FVreadGKSS(path("tmp/run0042.xml"), 5), 1);
    // Ten values make a 3 x 3 map row by row; the first value is the second one; the tenth is left out.
    EXPECT_EQ(g.nx, 3);
    EXPECT_EQ(g.ny, 3);
    EXPECT_EQ(g.inxny, 9);
    // The list becomes the rows 2 2 3, 4 5 6 and 7 8 9; the buffer holds them column by column,
    // hence 2, 4, 7 first.
    const std::vector<float> expected{2, 4, 7, 2, 5, 8, 3, 6, 9};
    ASSERT_EQ(g.buffer.size(), 9);
    for (int i = 1; i <= 9; ++i) EXPECT_EQ(g.buffer(i), expected[static_cast<size_t>(i - 1)]) << i;
    EXPECT_EQ(g.Monit(5), 123456.0f);
    EXPECT_EQ(g.C_Monit(5), "123456");
    // C_Cartit is indexed in blocks of 25 slots: 8 * 25 + 5 is slot 5's monitor text, block 7 its
    // time, block 0 the file's name without extension.
    EXPECT_EQ(g.C_Cartit(8 * 25 + 5), "123456");
    EXPECT_EQ(g.countTime(5), 600.4f);
    EXPECT_EQ(g.C_Cartit(7 * 25 + 5), "600");
    EXPECT_EQ(g.C_Cartit(5), "run0042");
    EXPECT_EQ(g.Trans(5), 1.0f);
    EXPECT_EQ(g.C_Trans(5), "1");
    EXPECT_EQ(g.Ecell, 0.4f);
}

TEST_F(GkssTest, TheSideComesFromTheValueCountMissingCellsAreZero) {
    struct Case {
        int n, side;
    };
    // The sides match the square root of the count rounded to nearest: 3 gives 1.73, so 2, and 14
    // gives 3.74, so 4, while the ten values above give 3.16, so 3.
    for (const Case c : {Case{1, 1}, Case{3, 2}, Case{14, 4}, Case{16, 4}}) {
        write("tmp/s.xml", gkssText(numbered(c.n), "", ""));
        // Zeroed so that the 1 expected below must come from the read, as this file has no time
        // element.
        g.countTime(5) = 0;
        ASSERT_EQ(FVreadGKSS(path("tmp/s.xml"), 5), 1) << c.n;
        EXPECT_EQ(g.nx, c.side) << c.n;
        EXPECT_EQ(g.inxny, c.side * c.side) << c.n;
        ASSERT_EQ(g.buffer.size(), c.side * c.side) << c.n;
        // Value k (k >= 2) of list row r, column col sits at (col - 1) * side + r; the rest are 0.
        for (int k = 1; k <= c.side * c.side; ++k) {
            const int r = (k - 1) / c.side + 1, col = (k - 1) % c.side + 1;
            // With a single value there is no second one to copy into the first cell, so 0 is
            // expected there and not 99.
            const float want = k > c.n ? 0.0f : c.n == 1 ? 0.0f : k == 1 ? 2.0f : static_cast<float>(k);
            EXPECT_EQ(g.buffer((col - 1) * c.side + r), want) << c.n << " value " << k;
        }
        EXPECT_EQ(g.countTime(5), 1.0f);
    }
}

TEST_F(GkssTest, RefusedFilesLeaveTheBufferAndEmptyTheSlot) {
    write("tmp/good.xml", gkssText(numbered(4)));
    ASSERT_EQ(FVreadGKSS(path("tmp/good.xml"), 6), 1);
    // A copy of the good 2 x 2 map, against which the buffer is compared after each refusal.
    const Array1<float> before = g.buffer;
    struct Case {
        std::string content, why;
    };
    // Each entry breaks one thing and gives the reason that must end the message; 3.5e38 is a
    // well-formed number but exceeds the largest float, about 3.4e38.
    const Case cases[] = {
        {"<parameters>\r\n<name>Realtime</name>\r\n<value>1</value>\r\n</parameters>\r\n",
         "it has no spectrum element"},
        {gkssText(numbered(4), "<value>123456</value>", "<value>600</value>", false),
         "its spectrum has no end (</value>)"},
        {gkssText({"<value>1", "2", "x", "4"}), "its spectrum value \"x\" is not a whole number"},
        {gkssText({}), "its spectrum holds no values"},
        {gkssText(numbered(4), "<value>12a</value>"),
         "its monitor element \"<value>12a</value>\" holds no number"},
        {gkssText(numbered(4), "<value>1</value>", "600"), "its real time element \"600\" holds no number"},
        {"<name>spectrum</name>", "its spectrum has no end (</value>)"},
        {gkssText(numbered(4), "<value>3.5e38</value>"),
         "its monitor element \"<value>3.5e38</value>\" holds no number"},
    };
    for (const Case& c : cases) {
        write("tmp/bad.xml", c.content);
        // Non-zero presets, since the checks for an emptied slot would otherwise pass without the
        // reader doing anything.
        g.Monit(6) = 7;
        g.Thick(6) = 2;
        forms::clearMessages();
        EXPECT_EQ(FVreadGKSS(path("tmp/bad.xml"), 6), 10) << c.why;
        ASSERT_EQ(forms::shownMessages().size(), 1u) << c.why;
        EXPECT_EQ(forms::shownMessages()[0],
                  "Type of file : " + path("tmp/bad.xml") + " is unknown\n\r" + c.why);
        EXPECT_EQ(g.buffer, before) << c.why;
        EXPECT_EQ(g.Monit(6), 0.0f) << c.why;
        EXPECT_EQ(g.Thick(6), 0.0f) << c.why;
        EXPECT_EQ(g.C_Thick(6), "0") << c.why;
    }

    // Unlike a refused file, a missing one must leave the slot as it was, so this 7 has to
    // survive.
    g.Monit(6) = 7;
    forms::clearMessages();
    EXPECT_EQ(FVreadGKSS(path("tmp/none.xml"), 6), 11);
    ASSERT_EQ(forms::shownMessages().size(), 1u);
    EXPECT_EQ(forms::shownMessages()[0], "the following file was not found:\n\r" + path("tmp/none.xml"));
    EXPECT_EQ(g.Monit(6), 7.0f);
}
