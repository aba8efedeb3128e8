#include <gtest/gtest.h>

#include "formats/julich_usans.h"
#include "platform/forms/message_box.h"
#include "state/program_state.h"
#include "support/program_dir.h"

namespace {
class JulichUsansTest : public ReaderTest {};
} // namespace

TEST_F(JulichUsansTest, ValuesTimesAHundredRowByRowFromTheTop) {
    write("tmp/u.txt", "-1.5, 2\n3, 4.25\n");
    g.Ecell = 7;
    g.countTime(5) = 0;
    ASSERT_EQ(FVreadJul_USANS(path("tmp/u.txt"), 5), 1);
    EXPECT_EQ(g.nx, 2);
    EXPECT_EQ(g.ny, 2);
    EXPECT_EQ(g.inxny, 4);
    // Column 1 holds rows 1 and 2, then column 2.
    EXPECT_EQ(g.buffer(1), -150.0f);
    EXPECT_EQ(g.buffer(2), 300.0f);
    EXPECT_EQ(g.buffer(3), 200.0f);
    EXPECT_EQ(g.buffer(4), 425.0f);
    EXPECT_EQ(g.Imin, -150.0f);
    EXPECT_EQ(g.Imax, 425.0f);
    EXPECT_EQ(g.Ecell, 7.0f); // the format has no cell size of its own
    EXPECT_EQ(g.countTime(5), 1.0f);
    EXPECT_EQ(g.C_Monit(5), "1");
}

TEST_F(JulichUsansTest, RefusedAndMissingFilesChangeNothing) {
    write("tmp/good.txt", "1,2,3,4");
    ASSERT_EQ(FVreadJul_USANS(path("tmp/good.txt"), 5), 1);
    const Array1<float> before = g.buffer;
    g.Monit(5) = 9;
    struct Case {
        const char* name;
        const char* content;
        int status;
        const char* message; // its start
    };
    const Case cases[] = {
        {"word.txt", "1,2\nthree,4", 10, "Type of file : "},
        {"five.txt", "1,2,3,4,5", 10, "Type of file : "},
        {"blank.txt", "", 10, "Type of file : "},
        {"overflow.txt", "1,2,3,1E37", 10, "Type of file : "}, // x 100 leaves the single floats
        {"missing.txt", nullptr, 11, "the following file was not found:\n\r"},
    };
    for (const Case& c : cases) {
        if (c.content) write(std::string("tmp/") + c.name, c.content);
        forms::clearMessages();
        EXPECT_EQ(FVreadJul_USANS(path(std::string("tmp/") + c.name), 5), c.status) << c.name;
        ASSERT_EQ(forms::shownMessages().size(), 1u) << c.name;
        EXPECT_EQ(forms::shownMessages()[0].rfind(c.message, 0), 0u) << forms::shownMessages()[0];
        EXPECT_EQ(g.buffer, before) << c.name;
        EXPECT_EQ(g.Monit(5), 9.0f) << c.name;
    }
}
