/*
 * Brings up the program's first window and checks what the start-up leaves behind: the global
 * state g, the files under datv and tmp, the debug log, the recorded messages and the panel's
 * controls. The first forms::form<Form1>() call runs the whole start-up, so a test sets its files,
 * locale, screen or program directory before that call and reads the results after it. Later tests
 * go on from the started panel: they click, press Escape, close the window or start a second run
 * within the same minute.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <tuple>

#include <QWidget>

#include "app/form1.h"
#include "app/logs.h"
#include "app/startup.h"
#include "platform/clock.h"
#include "platform/forms/message_box.h"
#include "platform/forms/program_end.h"
#include "platform/forms/screen.h"
#include "platform/text_io.h"
#include "state/program_state.h"
#include "support/program_dir.h"

namespace fs = std::filesystem;

namespace {
// Without a line end, find gives npos and substr then returns the whole content, so an unfinished
// single line still compares as a first line.
std::string firstLine(const std::string& content) {
    return content.substr(0, content.find("\r\n"));
}
} // namespace

class StartupTest : public WindowsTest {};

// The three files written first hold leftovers of an earlier run, so the checks can tell what the
// start keeps (the data directory) from what it replaces (the program directory, the journal and
// the sequence).
TEST_F(StartupTest, AStartLeavesItsFilesWithTheirFirstLines) {
    write("datv/DIR_Filename.txt", "/old/program/\r\n/data/runs\r\n");
    write("datv/store_seq.txt", "DrawMap\r\n");
    write("datv/log.txt", "old journal\r\n");
    Form1& f = forms::form<Form1>();

    EXPECT_EQ(g.CurrentDir, dir);
    EXPECT_EQ(g.dirNameFull, dir);
    EXPECT_EQ(g.idebug, 1);
    EXPECT_EQ(g.exeName, "VRAQ_July_29.exe");
    EXPECT_EQ(f.LVersion.Caption(), "version: _July_29, 2022");
    EXPECT_EQ(firstLine(read("DebugFile.txt")), "run VRAQ_July_29.exe");
    EXPECT_EQ(read("datv/DebugKhi2.txt"), "datv/DebugKhi2.txt\r\n");
    EXPECT_EQ(read("datv/log.txt"), "Application starts\r\n");
    EXPECT_EQ(g.Dir_data, "/data/runs");
    // The second line is carried over, while the first, /old/program/ before the start, now holds
    // the current program directory.
    EXPECT_EQ(read("datv/DIR_Filename.txt"), dir + "\r\n/data/runs\r\n");
    EXPECT_EQ(read("datv/NbSamples.txt"), " 0 \r\n");
    EXPECT_EQ(read("datv/lastExec.txt"), read("datv/lastExecW.txt"));
    // The name is the clock's minute: 2018-03-15 09:07 gives st20180315_0907.txt.
    EXPECT_EQ(g.histoRunName, "st20180315_0907.txt");
    // The paths are joined without adding a separator, which works only because dir ends with a
    // slash.
    EXPECT_EQ(g.histoPath, dir + "tmp/st20180315_0907.txt");
    EXPECT_EQ(g.fastPath, dir + "datv/FastStart.txt");
    EXPECT_EQ(read("tmp/st20180315_0907.txt"), "EnterData\r\n");
    EXPECT_EQ(read("datv/MAPparameters.txt"), "MAPparameters\r\n");
    EXPECT_EQ(read("datv/GRAPHparameters.txt"), "GRAPHparameters\r\n");
    EXPECT_EQ(read("datv/store_seq.txt"), "");
    EXPECT_EQ(g.lastSeqStep, " ");
    EXPECT_EQ(g.nSeqSteps, 0);
    EXPECT_EQ(g.lsuccess, 0);
    EXPECT_EQ(g.Nbc, 4); // the defaults are in place
    // The first line is in the file by now, and the file must not stay open under this number.
    EXPECT_FALSE(textio::isOpen(g.nfHisto));

    // The debug log follows the steps in their order.
    const std::string log = read("DebugFile.txt");
    // Each search begins at the previous hit, so a line that is logged too early is not found and
    // fails the test. The ASSERT leaves the test before npos could serve as a start position.
    size_t at = 0;
    for (const char* line : {"Form1 1 CurrentDir = ", "Screen :", "form3ratio = 1", "Form1 point 1",
                             "Form1 3 Dir_data = /data/runs", "Form1 point 4", "Start of VRQinit",
                             "Form1 point 6", "Form1 point 7", "Ends loading form1", "  end of Form1"}) {
        at = log.find(line, at);
        ASSERT_NE(at, std::string::npos) << line;
    }

    // The panel as the user sees it.
    EXPECT_TRUE(f.widget()->isVisible());
    EXPECT_EQ(f.Caption(), "VRAQ");
    EXPECT_TRUE(f.FullSoft0.Visible());
    EXPECT_EQ(f.FullSoft.Caption(), "Full run new");
    EXPECT_FALSE(f.Cfastst.Visible());
    EXPECT_FALSE(f.BFilter.Visible());
    EXPECT_FALSE(f.Text1.Visible());
    // The four buttons stand in one column at a pitch of 700: 1600, 2300, 3000, 3700.
    EXPECT_EQ(f.FullSoft.Top(), 1600);
    EXPECT_EQ(f.CfullRun_b.Top(), 2300);
    EXPECT_EQ(f.ExecOldProcess.Top(), 3000);
    EXPECT_EQ(f.QOLMIR.Top(), 3700);
    EXPECT_EQ(f.FullSoft0.Left(), f.FullSoft.Left() + f.FullSoft.Width());
    EXPECT_EQ(f.FullSoft0.Height(), 600);
    EXPECT_EQ(f.Image0.Top(), 6100);
    EXPECT_FALSE(f.Image1.picture().isNull());
    EXPECT_FALSE(f.Image2.picture().isNull());
    EXPECT_EQ(f.Label1.Caption(), "\n\rSmall Angle Scattering\n\rdata view and data treatment");
    EXPECT_TRUE(forms::shownMessages().empty());
}

// The sample stands for a number as the locale prints it, and the message quotes the separator
// found in it. The program has to end before it writes anything under tmp or any of the parameter
// files.
TEST_F(StartupTest, ACommaLocaleEndsTheProgramBeforeTheHistoryFile) {
    forms::setLocaleSample("2,5");
    forms::form<Form1>();
    ASSERT_EQ(forms::shownMessages().size(), 1u);
    EXPECT_EQ(forms::shownMessages()[0],
              "The decimal separator is not a dot\n\rIt is ,\n\rPlease change it to a dot");
    EXPECT_TRUE(forms::programEnding());
    EXPECT_FALSE(forms::isLoaded<Form1>());
    EXPECT_FALSE(fs::exists(path("tmp/st20180315_0907.txt")));
    EXPECT_FALSE(fs::exists(path("datv/MAPparameters.txt")));
    EXPECT_FALSE(fs::exists(path("datv/FITdat.txt")));
}

// The ratio is the screen height over 16200, held at 1 for taller screens: 12000 gives about 0.74,
// and 20000 still gives 1. The font sizes depend on both inputs, as the last row shows: at the
// same height, 12 twips per pixel instead of 15 raises them from 5, 8, 11 to 7, 11, 14.
TEST_F(StartupTest, WindowScaleFollowsTheScreen) {
    struct Case {
        int height, twipsPerPixel;
        float ratio;
        int small, normal, large;
    };
    const Case cases[] = {
        {12000, 15, 12000.0f / 16200.0f, 4, 6, 8},
        {16200, 15, 1.0f, 5, 8, 11},
        {20000, 15, 1.0f, 5, 8, 11},
        {16200, 12, 1.0f, 7, 11, 14},
    };
    for (const Case& c : cases) {
        const WindowScale s = windowScale(c.height, c.twipsPerPixel);
        EXPECT_EQ(s.form3ratio, c.ratio) << c.height;
        // 15 twips per pixel give 0.8, and 12 give 1.
        EXPECT_EQ(s.screenratio, 12.0f / c.twipsPerPixel);
        EXPECT_EQ(std::tuple(s.fonth_small, s.fonth_normal, s.fonth_large),
                  std::tuple(c.small, c.normal, c.large))
            << c.height << " " << c.twipsPerPixel;
    }
    // The start takes them from the screen in force.
    forms::setScreen({15, 15, 1280 * 15, 800 * 15});
    // 800 pixels of 15 twips are 12000 twips, the first row of the table, hence the small font 4
    // and the large font 8 below.
    forms::form<Form1>();
    EXPECT_EQ(g.fonth_small, 4);
    EXPECT_EQ(g.fonth_large, 8);
    EXPECT_EQ(g.mapPanelW, 467);
}

TEST_F(StartupTest, TheProgramDirectoryEndsWithOneSlash) {
    // Cuts the final slash off dir; the start has to put it back, since file paths are made by
    // appending names directly to the directory.
    setProgramDirectory(dir.substr(0, dir.size() - 1));
    forms::form<Form1>();
    EXPECT_EQ(g.CurrentDir, dir);
}

// A reader that splits its input at commas would stop at "/data/run 3"; the line has to be read
// whole and written back whole.
TEST_F(StartupTest, ADataDirectoryWithACommaIsKeptWhole) {
    write("datv/DIR_Filename.txt", "/old/\r\n/data/run 3,4\r\n");
    forms::form<Form1>();
    EXPECT_EQ(g.Dir_data, "/data/run 3,4");
    EXPECT_EQ(read("datv/DIR_Filename.txt"), dir + "\r\n/data/run 3,4\r\n");
}

// A file far larger than two paths is no directory file: it is not loaded, and it is written anew.
TEST_F(StartupTest, AnOversizedDirectoryFileIsNotTaken) {
    // The first two lines are well formed, so the size alone can make the start drop /data/runs.
    write("datv/DIR_Filename.txt", "/old/\r\n/data/runs\r\n" + std::string(1 << 20, 'x'));
    forms::form<Form1>();
    EXPECT_EQ(g.Dir_data, "");
    EXPECT_EQ(read("datv/DIR_Filename.txt"), dir + "\r\n\r\n");
}

// The second start finds the name of this minute taken and adds _2 to it, leaving the first file
// as it was.
TEST_F(StartupTest, TwoStartsInOneMinuteKeepTwoHistoryFiles) {
    forms::form<Form1>();
    // The extra line marks the first run's file: overwriting it would lose "Filter", and reusing
    // it would add a second "EnterData".
    textio::appendLine(g.histoPath, "Filter");
    // The next run of the program.
    forms::unloadAll();
    // The old window has to be unloaded and collected before the next form<Form1>() call, which
    // here runs the start-up afresh.
    forms::collectUnloaded();
    forms::form<Form1>();
    EXPECT_EQ(read("tmp/st20180315_0907.txt"), "EnterData\r\nFilter\r\n");
    EXPECT_EQ(g.histoRunName, "st20180315_0907_2.txt");
    EXPECT_EQ(read("tmp/st20180315_0907_2.txt"), "EnterData\r\n");
    // Later time stamps rename histoName, never the run's own file.
    setClock([] { return DateTime{2018, 3, 15, 9, 8, 0}; });
    // Writing to the journal takes a new time stamp, so histoName moves on to 0908 while the run's
    // own name and path stay.
    writeLog("a minute later");
    EXPECT_EQ(g.histoName, "st20180315_0908.txt");
    EXPECT_EQ(g.histoRunName, "st20180315_0907_2.txt");
    EXPECT_EQ(g.histoPath, dir + "tmp/st20180315_0907_2.txt");
}

TEST_F(StartupTest, AnIncompleteInstallationStillStarts) {
    for (const char* missing : {"datv/DIR_Filename.txt", "datv/lastExecW.txt", "datv/brukvo.jpg",
                                "dat_func/VRAQ_Logo.jpg", "datv/UKflag_w128.jpg"})
        fs::remove(path(missing));
    // The history file belongs in tmp, so the start has to make the folder again before it can
    // write there.
    fs::remove_all(path("tmp"));
    Form1& f = forms::form<Form1>();
    EXPECT_TRUE(f.widget()->isVisible());
    EXPECT_EQ(g.Dir_data, "");
    EXPECT_EQ(read("datv/DIR_Filename.txt"), dir + "\r\n\r\n");
    EXPECT_EQ(read("tmp/st20180315_0907.txt"), "EnterData\r\n");
    // lastExec.txt is a copy of lastExecW.txt; with the source gone no copy appears, and the log
    // says so.
    EXPECT_FALSE(fs::exists(path("datv/lastExec.txt")));
    const std::string log = read("DebugFile.txt");
    EXPECT_NE(log.find("Picture not found: " + dir + "datv/brukvo.jpg"), std::string::npos);
    EXPECT_NE(log.find("datv/DIR_Filename.txt missing or short"), std::string::npos);
    EXPECT_NE(log.find("Cannot copy"), std::string::npos);
    EXPECT_NE(log.find("  end of Form1"), std::string::npos);
}

// Only switching the help on shows the message: after the second click the count is still one.
// Both clicks are journalled with the same text.
TEST_F(StartupTest, HelpForBeginnersToggles) {
    Form1& f = forms::form<Form1>();
    f.CfullRun_b.Click();
    EXPECT_EQ(g.iHelpBeg, 1);
    EXPECT_EQ(f.CfullRun_b.Caption(), "   Help for     beginners on");
    ASSERT_EQ(forms::shownMessages().size(), 1u);
    // rfind with position 0 looks only at the beginning, so this tests the prefix and leaves the
    // rest of the message open.
    EXPECT_EQ(forms::shownMessages()[0].rfind("VRAQ will guide you\n\rThe main steps are:\n\r", 0), 0u);
    f.CfullRun_b.Click();
    EXPECT_EQ(g.iHelpBeg, 0);
    EXPECT_EQ(f.CfullRun_b.Caption(), "   Help for     beginners off");
    EXPECT_EQ(forms::shownMessages().size(), 1u);
    EXPECT_EQ(read("datv/log.txt"), "Application starts\r\nDataInput click\r\nDataInput click\r\n");
}

// Key 27 is Escape. Quitting must also close files still open under a number, or text waiting in a
// buffer might not reach the disk.
TEST_F(StartupTest, EscapeQuitsCleanly) {
    Form1& f = forms::form<Form1>();
    const int n = textio::freeFile();
    ASSERT_EQ(textio::open(n, path("datv/open.txt"), textio::OpenMode::Output), textio::OpenStatus::Ok);
    textio::print(n, "kept");
    EXPECT_EQ(f.ExecOldProcess.KeyPress('a'), 'a'); // other keys do nothing
    EXPECT_FALSE(forms::programEnding());
    f.ExecOldProcess.KeyPress(27);
    EXPECT_TRUE(forms::programEnding());
    EXPECT_FALSE(forms::isLoaded<Form1>());
    EXPECT_FALSE(textio::isOpen(n));
    EXPECT_EQ(read("datv/open.txt"), "kept");
}

// After the close, asking for the window still gives a readable one, but must neither load it,
// show it nor run the start-up again.
TEST_F(StartupTest, TheCloseBoxQuitsAndTheStartUpRunsOnce) {
    Form1& f = forms::form<Form1>();
    f.CfullRun_b.Click(); // the session's state: help for beginners on
    // Taken after the click, so a repeated start-up, which begins the journal anew, would show as
    // a difference.
    const std::string journal = read("datv/log.txt");

    f.widget()->close(); // the window's close box
    EXPECT_TRUE(forms::programEnding());
    EXPECT_FALSE(forms::isLoaded<Form1>());
    // f is still used after the unload, so the window object has to outlive its loaded state.
    EXPECT_FALSE(f.widget()->isVisible());

    // The workspace's banner reads the panel's version label: that touch starts nothing again.
    EXPECT_EQ(forms::form<Form1>().LVersion.Caption(), "version: _July_29, 2022");
    forms::form<Form1>().Show();
    EXPECT_FALSE(forms::isLoaded<Form1>());
    EXPECT_FALSE(f.widget()->isVisible());
    EXPECT_EQ(g.iHelpBeg, 1);
    EXPECT_EQ(read("datv/log.txt"), journal);
    // A second start in this minute would have made the _2 file.
    EXPECT_FALSE(fs::exists(path("tmp/st20180315_0907_2.txt")));
    const std::string log = read("DebugFile.txt");
    EXPECT_EQ(log.find("run VRAQ_July_29.exe"), 0u);
    // Searching from position 1 skips the heading at 0, so any hit would be a second start.
    EXPECT_EQ(log.find("run VRAQ_July_29.exe", 1), std::string::npos);
    EXPECT_EQ(log.find("Ends loading form1"), log.rfind("Ends loading form1"));
}
