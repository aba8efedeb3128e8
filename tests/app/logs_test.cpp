#include <gtest/gtest.h>

#include <filesystem>

#include "app/logs.h"
#include "platform/clock.h"
#include "platform/forms/message_box.h"
#include "state/program_state.h"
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
