#include <gtest/gtest.h>

#include "formats/pnpi.h"
#include "platform/forms/message_box.h"
#include "state/program_state.h"
#include "support/program_dir.h"

namespace {
class PnpiTest : public ReaderTest {};
} // namespace

TEST_F(PnpiTest, TheFirstListedRowIsTheBottomRowOfTheMap) {
    // A byte-order mark is no item, nor are blank lines and a comma at a line end; 5.5 and 2.5 round
    // half to even.
    write("tmp/p1.txt", "\xEF\xBB\xBF"
                        "1,2,3,\r\n\r\n4, 5.5 ,6\n7,8,2.5\n");
    g.Monit(5) = 0;
    g.C_Monit(5) = "";
    g.Trans(5) = 0.5f;
    g.C_Trans(5) = "0.5";
    g.Centre(5 + 40) = 3;
    g.C_Centre(5 + 40) = "3";
    ASSERT_EQ(FVreadPNPI(path("tmp/p1.txt"), 5), 0);
    EXPECT_EQ(g.nx, 3);
    EXPECT_EQ(g.ny, 3);
    EXPECT_EQ(g.inxny, 9);
    // Column by column, rows 1..3: list row 3 is map row 1.
    const std::vector<float> expected{7, 4, 1, 8, 6, 2, 2, 6, 3};
    ASSERT_EQ(g.buffer.size(), 9);
    for (int i = 1; i <= 9; ++i) EXPECT_EQ(g.buffer(i), expected[static_cast<size_t>(i - 1)]) << i;
    EXPECT_EQ(g.Ecell, 4.5f);
    EXPECT_EQ(g.calibrmark, "RRRRRRRRRR");
    // The monitor and transmission are 1, texts and values alike (the values stayed as they were beside
    // texts saying 1); the beam-catcher radius stays, value and text.
    EXPECT_EQ(g.Monit(5), 1.0f);
    EXPECT_EQ(g.C_Monit(5), "1");
    EXPECT_EQ(g.Trans(5), 1.0f);
    EXPECT_EQ(g.C_Trans(5), "1");
    EXPECT_EQ(g.Centre(5 + 40), 3.0f);
    EXPECT_EQ(g.C_Centre(5 + 40), "3");
    EXPECT_TRUE(forms::shownMessages().empty());
}

TEST_F(PnpiTest, RefusedFilesLeaveTheBufferAndEmptyTheSlot) {
    write("tmp/good.txt", "1,2,3,4");
    ASSERT_EQ(FVreadPNPI(path("tmp/good.txt"), 6), 0);
    const Array1<float> before = g.buffer;
    struct Case {
        const char* name;
        const char* content;
        const char* why;
    };
    const Case cases[] = {
        {"letters.txt", "1,x,3,4", "\"x\" is not a whole number"},
        {"three.txt", "1,2\n3", "its 3 values do not make a square map"},
        {"empty.txt", "\r\n", "it holds no values"},
        {"huge.txt", "1,2,3,3000000000", "\"3000000000\" is not a whole number"},
    };
    for (const Case& c : cases) {
        write(std::string("tmp/") + c.name, c.content);
        g.Monit(6) = 7;
        g.Centre(6 + 40) = 3;
        g.C_Wav(6) = "6";
        forms::clearMessages();
        const std::string p = path(std::string("tmp/") + c.name);
        EXPECT_EQ(FVreadPNPI(p, 6), 10) << c.name;
        ASSERT_EQ(forms::shownMessages().size(), 1u) << c.name;
        EXPECT_EQ(forms::shownMessages()[0], "Type of file : " + p + " is unknown\n\r" + c.why);
        EXPECT_EQ(g.buffer, before) << c.name;
        EXPECT_EQ(g.Monit(6), 0.0f) << c.name;
        EXPECT_EQ(g.Centre(6 + 40), 0.0f) << c.name;
        EXPECT_EQ(g.C_Wav(6), "0") << c.name;
    }

    // A missing file is reported as missing and changes nothing.
    g.Monit(6) = 7;
    forms::clearMessages();
    EXPECT_EQ(FVreadPNPI(path("tmp/none.txt"), 6), 11);
    ASSERT_EQ(forms::shownMessages().size(), 1u);
    EXPECT_EQ(forms::shownMessages()[0], "the following file was not found:\n\r" + path("tmp/none.txt"));
    EXPECT_EQ(g.Monit(6), 7.0f);
    EXPECT_EQ(g.buffer, before);
}
