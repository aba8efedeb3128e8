// The start-up with something other than its installed file under one of the names it reads or writes:
// it reaches its window with the defaults.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <QWidget>

#include "app/form1.h"
#include "platform/forms/message_box.h"
#include "state/program_state.h"
#include "support/hostile_files.h"
#include "support/program_dir.h"

namespace fs = std::filesystem;

class StartupFilesTest : public WindowsTest {};

TEST_F(StartupFilesTest, AHostileFileUnderAStartUpNameStillGivesThePanel) {
    std::string hugeNumbers;
    while (hugeNumbers.size() < (1u << 20)) hugeNumbers += "NaN 3.5e38 garbage\r\n";
    struct Kind {
        std::string name;
        const HostileCase* hostile; // nullptr: an ordinary file of `text`
        std::string text;
    };
    std::vector<Kind> kinds;
    for (const HostileCase& h : hostileKinds()) kinds.push_back({h.name, &h, ""});
    kinds.push_back({"1 MB of blanks", nullptr, std::string(1 << 20, ' ')});
    kinds.push_back({"1 MB of bad numbers", nullptr, hugeNumbers});

    for (const char* file :
         {"datv/DIR_Filename.txt", "datv/NbSamples.txt", "datv/validChar.txt", "datv/colourTable.txt"}) {
        const bool table =
            std::string(file) == "datv/validChar.txt" || std::string(file) == "datv/colourTable.txt";
        for (const Kind& k : kinds) {
            SCOPED_TRACE(std::string(file) + " as " + k.name);
            SetUp();
            if (k.hostile)
                makeHostile(path(file), k.hostile->kind);
            else
                write(file, k.text);

            Form1& f = forms::form<Form1>();
            EXPECT_TRUE(f.widget()->isVisible());
            EXPECT_NE(read("DebugFile.txt").find("  end of Form1"), std::string::npos);
            EXPECT_EQ(read("tmp/st20180315_0907.txt"), "EnterData\r\n");
            // The defaults, the installed tables among them.
            EXPECT_EQ(g.Nbc, 4);
            EXPECT_EQ(g.validChars(11), ".");
            EXPECT_EQ(g.curveColors(1), 220);
            // The tables name themselves in one message; the other steps of the start-up show none.
            const std::vector<std::string> shown = forms::shownMessages();
            ASSERT_EQ(shown.size(), table ? 1u : 0u);
            if (table) {
                EXPECT_NE(shown[0].find(file), std::string::npos) << shown[0];
            }
            // What is not a file stays where it is; a file is written anew.
            EXPECT_EQ(fs::is_regular_file(path(file)), k.hostile == nullptr);
            if (std::string(file) == "datv/NbSamples.txt" && !k.hostile) {
                EXPECT_EQ(read(file), " 0 \r\n");
            }
            TearDown();
        }
    }
}
