#include <gtest/gtest.h>

#include <filesystem>

#include "app/logs.h"
#include "platform/clock.h"
#include "platform/forms/message_box.h"
#include "platform/text_io.h"
#include "state/program_state.h"
#include "support/hostile_files.h"
#include "support/program_dir.h"

class LogsTest : public ProgramDirTest {};

TEST_F(LogsTest, DebugLevelDecidesWhereALineGoes) {
    g.idebug = 0;
    EXPECT_EQ(writeLog("nothing"), 0);
    EXPECT_FALSE(std::filesystem::exists(path("DebugFile.txt")));

    g.idebug = 1;
    EXPECT_EQ(writeLog("STARTAFILE begins"), 0);
    EXPECT_EQ(writeLog(""), 0); // callers log empty separator lines
    EXPECT_EQ(read("DebugFile.txt"), "15/03/2018 09:07    STARTAFILE begins\r\n15/03/2018 09:07    \r\n");
    EXPECT_TRUE(forms::shownMessages().empty());

    g.idebug = 2;
    writeLog("shown too");
    ASSERT_EQ(forms::shownMessages().size(), 1u);
    EXPECT_EQ(forms::shownMessages()[0], "shown too");
    EXPECT_NE(read("DebugFile.txt").find("09:07    shown too\r\n"), std::string::npos);
}

TEST_F(LogsTest, TimeStampNamesTheHistoryFileOfTheMinute) {
    setClock([] { return DateTime{2018, 3, 5, 9, 7, 3}; });
    EXPECT_EQ(timeStamp(), "05/03/2018 09:07  ");
    EXPECT_EQ(g.histoName, "st20180305_0907.txt");
    EXPECT_EQ(g.cYear + g.cMonth + g.cDay + g.cHour + g.cMinute + g.cSecond, "20180305090703");

    setClock([] { return DateTime{2018, 12, 25, 23, 59, 59}; });
    EXPECT_EQ(timeStamp(), "25/12/2018 23:59  ");
    EXPECT_EQ(g.histoName, "st20181225_2359.txt");
}

TEST_F(LogsTest, JournalLinesHaveNoTimeStamp) {
    g.logFile = path("datv/log.txt");
    writeJournal("Application starts");
    writeJournal("DataInput click");
    EXPECT_EQ(read("datv/log.txt"), "Application starts\r\nDataInput click\r\n");
}

namespace {
// How many of this process's open files are `path`.
int openHandlesOn(const std::string& path) {
    int n = 0;
    std::error_code ec;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd", ec)) {
        std::error_code ignored;
        if (std::filesystem::read_symlink(fd.path(), ignored) == path) ++n;
    }
    return n;
}
} // namespace

// One open file for the whole run; each line is on disk as soon as writeLog returns.
TEST_F(LogsTest, DebugLogStaysOpenAndEachLineIsOnDiskAtOnce) {
    g.idebug = 1;
    writeLog("one");
    EXPECT_EQ(read("DebugFile.txt"), "15/03/2018 09:07    one\r\n");
    writeLog("two");
    writeLog("three");
    EXPECT_EQ(read("DebugFile.txt"),
              "15/03/2018 09:07    one\r\n15/03/2018 09:07    two\r\n15/03/2018 09:07    three\r\n");
    EXPECT_EQ(openHandlesOn(path("DebugFile.txt")), 1);

    // The start-up empties it through its own handle: the next line follows the new first line.
    textio::writeLines(path("DebugFile.txt"), {"run VRAQ_July_29.exe"});
    writeLog("after the start");
    EXPECT_EQ(read("DebugFile.txt"), "run VRAQ_July_29.exe\r\n15/03/2018 09:07    after the start\r\n");
    EXPECT_EQ(openHandlesOn(path("DebugFile.txt")), 1);
}

TEST_F(LogsTest, AnotherProgramDirectoryGetsItsOwnLog) {
    g.idebug = 1;
    writeLog("first directory");
    const std::string first = dir;
    const std::string second = makeProgramDir();
    g.dirNameFull = second;
    writeLog("second directory");
    EXPECT_EQ(readTextFile(second + "DebugFile.txt"), "15/03/2018 09:07    second directory\r\n");
    EXPECT_EQ(read("DebugFile.txt"), "15/03/2018 09:07    first directory\r\n");
    EXPECT_EQ(openHandlesOn(first + "DebugFile.txt"), 0);

    // A directory removed and made again under the same name: closeDebugLog lets the next line reach it.
    closeDebugLog();
    std::filesystem::remove_all(second);
    std::filesystem::create_directories(second);
    writeLog("made again");
    EXPECT_EQ(readTextFile(second + "DebugFile.txt"), "15/03/2018 09:07    made again\r\n");
    closeDebugLog();
    std::filesystem::remove_all(second);
}

// Something other than a file under the log's name: the lines are dropped, nothing waits or fails.
TEST_F(LogsTest, DebugLogUnderAHostileNameIsSkipped) {
    g.idebug = 1;
    for (const HostileCase& h : hostileKinds()) {
        SCOPED_TRACE(h.name);
        closeDebugLog();
        makeHostile(path("DebugFile.txt"), h.kind);
        EXPECT_EQ(writeLog("lost"), 0);
        removeHostile(path("DebugFile.txt"));
        writeLog("kept");
        EXPECT_EQ(read("DebugFile.txt"), "15/03/2018 09:07    kept\r\n");
        std::filesystem::remove(path("DebugFile.txt"));
    }
}

// A value is quoted whole up to 40 bytes, else by its first ones and "…", never half a UTF-8 character.
TEST(Excerpt, QuotesTheFirstFewDozenCharacters) {
    const std::string forty(40, 'a');
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {forty, forty},
        {forty + "b", forty + "…"},
        {std::string(39, 'a') + "é", std::string(39, 'a') + "…"},
        {std::string(1000000, '9'), std::string(40, '9') + "…"},
    };
    for (const auto& [text, shown] : cases) EXPECT_EQ(excerpt(text), shown) << text.size();
    EXPECT_EQ(quotedExcerpt(forty + "b"), "\"" + forty + "…\"");
}
