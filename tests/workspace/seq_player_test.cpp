// The serial run's button and step timer: the bounded step list, clicks and ticks that come while a run
// plays or a step runs, and steps the player does not know.
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "app/form1.h"
#include "app/seq_steps.h"
#include "app/serial_run.h"
#include "platform/forms/forms.h"
#include "platform/forms/message_box.h"
#include "state/program_state.h"
#include "support/program_dir.h"
#include "workspace/form3.h"

class SeqPlayerTest : public WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        forms::form<Form1>();
        w = &forms::form<Form3>();
        forms::clearMessages();
        // Three files of a list whose steps read nothing: the rows come from the state as it is.
        for (int k = 1; k <= 3; ++k) g.nc(g.Nbc + k) = path("tmp/F" + std::to_string(k) + ".dat");
        g.C_fn(g.Nbc + 1) = g.nc(g.Nbc + 1);
        g.NbSamples = 2;
        g.nseqrank = 1;
    }
    void record(std::initializer_list<std::string_view> steps) {
        for (std::string_view s : steps) ASSERT_EQ(storeSeqStep(std::string(s)), 0);
    }
    void ticks(int n) {
        for (int i = 0; i < n; ++i) w->TimerSeq_Timer();
    }
    Form3* w = nullptr;
};

// The list holds 50 names: the 51st is refused with a message, in memory and in the file.
TEST_F(SeqPlayerTest, FiftyFirstStepIsRefused) {
    for (int i = 0; i < kMaxSeqSteps; ++i) ASSERT_EQ(storeSeqStep(i % 2 ? "Filter" : "Capture"), 0);
    EXPECT_TRUE(forms::shownMessages().empty());
    EXPECT_EQ(storeSeqStep("Model"), 1);
    EXPECT_EQ(g.nSeqSteps, kMaxSeqSteps);
    EXPECT_EQ(g.SeqSteps(kMaxSeqSteps), "Filter");
    ASSERT_EQ(forms::shownMessages().size(), 1u);
    EXPECT_EQ(forms::shownMessages()[0],
              "The serial run holds 50 steps at most: the step Model is not recorded");
    const std::string file = read("datv/store_seq.txt");
    EXPECT_EQ(file.find("Model"), std::string::npos);

    // "serial run" on a full list: its "EndSeq" is refused, and the end of the list ends each file.
    w->Cseq_Click();
    ASSERT_TRUE(w->TimerSeq.Enabled());
    ticks(4 * (kMaxSeqSteps + 1) * 2);
    EXPECT_FALSE(w->TimerSeq.Enabled());
    EXPECT_EQ(g.nseqrank, 4);
}

// A click on "serial run" while the run plays records nothing and leaves the run where it is.
TEST_F(SeqPlayerTest, SerialRunClickDuringARunIsIgnored) {
    record({seqstep::Capture});
    w->Cseq_Click();
    ASSERT_TRUE(w->TimerSeq.Enabled());
    ticks(5);
    const int16_t steps = g.nSeqSteps, rank = g.nseqrank, step = g.iSeqStep;
    w->Cseq_Click();
    EXPECT_EQ(g.nSeqSteps, steps);
    EXPECT_EQ(g.nseqrank, rank);
    EXPECT_EQ(g.iSeqStep, step);
    EXPECT_EQ(w->Cseq.Caption(), "F2.dat");
    EXPECT_EQ(read("datv/store_seq.txt"), "Capture\r\nEndSeq\r\n");
}

// Ticks that come while a step runs (a message box lets them through) neither play nor count.
TEST_F(SeqPlayerTest, TickWhileBusyStartsNothing) {
    record({seqstep::Capture});
    w->Cseq_Click();
    g.seqBusy = true;
    ticks(12);
    EXPECT_EQ(g.nSeqTicks, 0);
    EXPECT_EQ(g.iSeqStep, 0);
    g.seqBusy = false;
    ticks(4);
    EXPECT_EQ(g.iSeqStep, 1);
    EXPECT_EQ(g.curSeqStep, "Capture");
    EXPECT_FALSE(g.seqBusy);
}

// One step per four ticks; a name the player does not know (letter case counts) passes its four ticks;
// the rows come at "EndSeq" and the last file ends the run.
TEST_F(SeqPlayerTest, StepsArePacedAndUnknownNamesPass) {
    record({"filter", seqstep::EndSeq});
    w->Cseq_Click(); // a second EndSeq, never played
    EXPECT_EQ(g.nSeqSteps, 3);
    ticks(3);
    EXPECT_EQ(g.iSeqStep, 0);
    ticks(1);
    EXPECT_EQ(g.curSeqStep, "filter");
    ticks(4);
    EXPECT_EQ(g.nseqrank, 3);
    EXPECT_EQ(g.iSeqStep, 0);
    EXPECT_EQ(w->Cseq.Caption(), "F3.dat");
    EXPECT_EQ(g.C_fn(g.Nbc + 1), g.nc(g.Nbc + 3));
    ticks(8);
    EXPECT_FALSE(w->TimerSeq.Enabled());
    EXPECT_EQ(w->Cseq.Caption(), "Serial run");
    const std::string table = readTextFile(g.CurrentDir + "tmp/" + g.seqResPath);
    EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 4); // the header and a row for each file
    // Over: a further click only ends again.
    w->Cseq_Click();
    EXPECT_FALSE(w->TimerSeq.Enabled());
    EXPECT_TRUE(forms::shownMessages().empty());
}

// The predicate that holds back the fit's informative messages.
TEST_F(SeqPlayerTest, ReplayingOrPlaying) {
    EXPECT_FALSE(replayingOrPlaying());
    g.iOldProcess = 1;
    EXPECT_TRUE(replayingOrPlaying());
    g.iOldProcess = 0;
    g.iDemo = 1;
    EXPECT_TRUE(replayingOrPlaying());
    g.iDemo = 0;
    w->TimerSeq.Enabled(true);
    EXPECT_TRUE(replayingOrPlaying());
    // Nothing is recorded while a run plays: the steps it plays are the list's own.
    EXPECT_EQ(storeSeqStep("Filter"), 0);
    EXPECT_EQ(g.nSeqSteps, 0);
}
