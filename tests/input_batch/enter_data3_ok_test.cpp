/*
 * Checks what confirming the batch window writes to disk: the small context files under datv, the
 * history file and the fast-start file. EnterData3OK_f takes its values from g and from the
 * window, so the fixture sets fixed ones and the tests compare the resulting text. The history
 * grows by one block per confirmation, while the fast-start file is replaced. A fast start or a
 * demonstration leaves both as they were but still writes context data.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/form1.h"
#include "batch_window.h"
#include "input_batch/fenterdata3.h"
#include "platform/forms/message_box.h"
#include "state/program_state.h"
#include "support/program_dir.h"

namespace {

class EnterData3OkTest : public OpenBatchWindowTest {
protected:
    // The base set-up runs first, so that the values given here are the ones a confirmation finds.
    void SetUp() override {
        OpenBatchWindowTest::SetUp();
        g.LCWavDist = "stored_values";
        g.ismooth = 0;
        g.tsmooth = 0;
        g.LCCalMeth = "cell_by_cell";
        g.EWav = 6;
        g.EDist = 2000;
        g.EradBC = 3;
        g.Ecell = 5;
        g.NbSamples = 2;
        g.IntType = "I";
        g.PalNameshort = "TK_13.pal";
        // The first value of a centre stands at s and the second at s + 20. Equal values in all
        // twenty slots make the centre file one repeated pair.
        for (int s = 1; s <= 20; ++s) {
            g.Centre(s) = 64.5f;
            g.Centre(s + 20) = 63;
        }
    }
    std::string history() const { return readTextFile(g.histoPath); }
    // The expected block without its keyword line. Its numbers are those of SetUp, so it fits only
    // a confirmation made before a test changes them.
    std::string block() const {
        return f_source() +
               " I TK_13.pal\r\nFiles\r\nConfiguration\r\n"
               "stored_values 0 0 cell_by_cell 6 2000 64.5 63 3 " +
               g.LComboSource + " 2 1 0 0 0.2 1 1\r\n"; // the threshold of the window's box
    }
    std::string f_source() const { return forms::form<FEnterdata3>().Datatype.Text(); }
};

std::string repeated(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

TEST_F(EnterData3OkTest, TheContextFilesHoldTheBatchContext) {
    g.Centre(g.Nbc + 2) = 10; // another data slot: the context centre is the first one's
    EXPECT_EQ(f().EnterData3OK_f(), 0);
    EXPECT_EQ(g.ECentreX, 64.5f);
    EXPECT_EQ(g.ECentreY, 63.0f);
    EXPECT_EQ(read("datv/CWavDist.txt"), "stored_values\r\n");
    EXPECT_EQ(read("datv/Csmooth.txt"), " 0 \r\n 0 \r\n");
    EXPECT_EQ(read("datv/CalMeth.txt"), "cell_by_cell\r\n");
    EXPECT_EQ(read("datv/MKQWavDist.txt"), " 6 \r\n 2000 \r\n");
    const std::string pair = "64.5 63 ";
    // The file holds twenty pairs: Nbc + 1 untouched ones, the changed one of slot Nbc + 2, and 18
    // - Nbc more.
    EXPECT_EQ(read("datv/MKQcentre.txt"),
              repeated(pair, g.Nbc + 1) + "10 63 " + repeated(pair, 18 - g.Nbc) + "\r\n");
    EXPECT_EQ(read("datv/MKQradBC.txt"), "3 5\r\n");
    EXPECT_EQ(read("datv/IDSource.txt"), g.LComboSource + "\r\n" + std::to_string(g.idsource) + "\r\n");
    EXPECT_TRUE(forms::shownMessages().empty());
}

// Every call records a whole block, keyword first, in a history file closed again after it.
TEST_F(EnterData3OkTest, EachCallRecordsAWholeBlock) {
    const std::string start = history();
    // Start-up has already written the keyword line, whose nine letters and line end make the 11
    // characters compared here. The first block therefore comes without a keyword.
    ASSERT_EQ(start.substr(start.size() - 11), "EnterData\r\n");
    f().EnterData3OK_f();
    const std::string once = history();
    ASSERT_EQ(once.substr(0, start.size()), start);
    const std::string first = once.substr(start.size());
    // A search from the end limited to position 0 can match only at the very start, so a result of
    // 0 means that the text begins with the block.
    EXPECT_EQ(first.rfind(block(), 0), 0u) << first;
    EXPECT_EQ(first.find("EnterData"), std::string::npos); // the start-up's keyword serves the first

    g.EWav = 5; // a second batch with another wavelength
    f().EnterData3OK_f();
    const std::string second = history().substr(once.size());
    EXPECT_EQ(second.rfind("EnterData\r\n" + f_source() + " I TK_13.pal\r\n", 0), 0u) << second;
    EXPECT_NE(second.find("cell_by_cell 5 2000"), std::string::npos);

    // The fast-start file holds the last block alone.
    const std::string fast = read("datv/FastStart.txt");
    EXPECT_EQ(fast.rfind("EnterData\r\n" + f_source(), 0), 0u) << fast;
    EXPECT_NE(fast.find("cell_by_cell 5 2000"), std::string::npos);
    EXPECT_EQ(fast.find("cell_by_cell 6 2000"), std::string::npos);
}

TEST_F(EnterData3OkTest, AFastStartOrADemonstrationRecordsNothing) {
    struct Case {
        int16_t iOldProcess, iDemo;
    };
    // Each condition is tried alone: iOldProcess at 3 or 4 without a demonstration, then a
    // demonstration with iOldProcess at 0.
    for (const Case& c : {Case{3, 0}, Case{4, 0}, Case{0, 1}}) {
        SCOPED_TRACE(c.iOldProcess * 10 + c.iDemo);
        write("datv/FastStart.txt", "kept\r\n");
        // Emptied beforehand, so the "3 5" found afterwards must come from this call and not from
        // an earlier round.
        write("datv/MKQradBC.txt", "");
        const std::string before = history();
        g.iOldProcess = c.iOldProcess;
        g.iDemo = c.iDemo;
        f().EnterData3OK_f();
        EXPECT_EQ(history(), before);
        EXPECT_EQ(read("datv/FastStart.txt"), "kept\r\n");
        EXPECT_EQ(read("datv/MKQradBC.txt"), "3 5\r\n");
    }
}

} // namespace
