// What a replay leaves in datv/ beside the files it stores: the serial run's recorded steps as the run
// left them, a program able to go on as after the run, and the context files in the one layout their
// writers use (each value alone on its line in the line printer's form).
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "app/context_files.h"
#include "app/history.h"
#include "reduction/fmult.h"
#include "state/program_state.h"
#include "support/classic_input.h"
#include "workspace/form3.h"

namespace {

class ReplayLeftovers : public ClassicSampleTest {
protected:
    // Three sample files (by name) chosen in the form, read, confirmed and "Serial run" answered, the first
    // file's ring stored under "ser", then "serial run" played to its end.
    void serialRunOfThree(const std::vector<std::string>& names) {
        withoutDataFiles();
        std::vector<std::string> files;
        for (const std::string& name : names) files.push_back(path("sample/" + name));
        forms::queueOpenFile(files);
        f->CInSample_Click();
        f->CReadFiles_Click();
        f->EnterDataOK_Click();
        forms::form<FMult>().CMult_Click(1);
        applyRing();
        storeGroup("ser");
        Form3& w = forms::form<Form3>();
        w.Cseq_Click();
        for (int ticks = 0; w.TimerSeq.Enabled() && ticks < 500; ++ticks) w.TimerSeq_Timer();
        ASSERT_FALSE(w.TimerSeq.Enabled());
    }
    // The results tables in tmp/.
    std::vector<std::string> resultsTables() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(path("tmp")))
            if (e.path().filename().string().starts_with("Results_")) names.push_back(e.path().filename());
        return names;
    }
    // What the program holds of the run after it: the steps recorded, the file in place, the rank.
    struct AfterTheRun {
        std::string seqFile;
        std::vector<std::string> steps;
        std::string inPlace;
        int16_t rank;
        bool operator==(const AfterTheRun&) const = default;
        friend void PrintTo(const AfterTheRun& a, std::ostream* os) {
            *os << "store_seq.txt \"" << a.seqFile << "\", steps";
            for (const std::string& s : a.steps) *os << " " << s;
            *os << ", in place " << a.inPlace << ", rank " << a.rank;
        }
    };
    AfterTheRun afterTheRun() const {
        std::vector<std::string> steps;
        for (int i = 1; i <= g.nSeqSteps; ++i) steps.push_back(g.SeqSteps(i));
        return {read("datv/store_seq.txt"), steps, history::shortName(g.C_fn(g.Nbc + 1)), g.nseqrank};
    }
    // The run's history without the rows it recorded, as the program wrote it before it recorded them.
    static std::string withoutRowRecords(std::string history) {
        for (size_t at; (at = history.find("EndSeq\r\n")) != std::string::npos;)
            history.erase(at, history.find("\r\n", at + 8) + 2 - at);
        return history;
    }
};

} // namespace

// The replay of a serial run leaves the steps the run recorded, the file it ended on and the run over, so
// that "serial run" clicked afterwards does what it does after the run: the run is over, no table is
// written. The replay recorded each further file's steps again, and a history written before the rows
// were recorded left the run at its first file, so that the click wrote a table starting with the last.
TEST_F(ReplayLeftovers, ASerialRunsReplayLeavesWhatTheRunLeft) {
    // A file twice in the list, the second time after itself: the history's data input of the file the run
    // put in place names the file that follows it too.
    const std::vector<std::string> lists[] = {{"KQsphere.dat", "KQwater.dat", "KQbackground.dat"},
                                              {"KQsphere.dat", "KQwater.dat", "KQwater.dat"}};
    for (const std::vector<std::string>& list : lists) {
        SCOPED_TRACE("the run over " + list[0] + " " + list[1] + " " + list[2]);
        ClassicSampleTest::SetUp(); // a fresh start
        serialRunOfThree(list);
        const AfterTheRun live = afterTheRun();
        ASSERT_EQ(live.seqFile, "DrawMap\r\nFilter\r\nStore_file\r\nEndSeq\r\n");
        ASSERT_EQ(live.inPlace, list[2]);
        ASSERT_EQ(live.rank, 4);
        const std::string history = readTextFile(g.histoPath);
        ASSERT_NE(history.find("EndSeq\r\ntable \r\n"), std::string::npos);
        forms::form<Form3>().Cseq_Click();
        const AfterTheRun liveClicked = afterTheRun();
        ASSERT_EQ(resultsTables().size(), 1u);

        for (bool rowsRecorded : {true, false}) {
            SCOPED_TRACE(rowsRecorded ? "the run's history"
                                      : "a history written before the rows were recorded");
            // The blocked beam corrected by itself is negative everywhere, which its map says.
            for (const std::string& m :
                 replayInFreshProgram(rowsRecorded ? history : withoutRowRecords(history)))
                EXPECT_EQ(m, "Intensity is negative for all pixels");
            EXPECT_EQ(afterTheRun(), live);
            EXPECT_EQ(resultsTables().size(), rowsRecorded ? 1u : 0u);
            forms::form<Form3>().Cseq_Click();
            EXPECT_EQ(afterTheRun(), liveClicked);
            EXPECT_EQ(resultsTables().size(), rowsRecorded ? 1u : 0u);
        }
    }
}

// MKQWavDist.txt and Csmooth.txt hold one value a line in the line printer's form, whoever wrote them last:
// the input's OK on a fresh run, the files as installed (which a replay leaves as they are), the context
// reader's defaults for a file missing or empty. The installed files and the defaults held "6,2000" and
// "0" / "0".
TEST_F(ReplayLeftovers, WavelengthDistanceAndSmoothingFilesHaveOneLayout) {
    const std::string wavDist = " 6 \r\n 2000 \r\n", smooth = " 0 \r\n 0 \r\n";
    auto expectLayout = [&](const char* where) {
        SCOPED_TRACE(where);
        EXPECT_EQ(read("datv/MKQWavDist.txt"), wavDist);
        EXPECT_EQ(read("datv/Csmooth.txt"), smooth);
    };
    expectLayout("as installed");
    f->CReadFiles_Click();
    f->EnterDataOK_Click();
    expectLayout("after the input's OK");
    replayInFreshProgram(readTextFile(g.histoPath));
    expectLayout("after a replay");
    for (const char* content : {"", "\r\n"}) {
        std::filesystem::remove(path("datv/MKQWavDist.txt"));
        std::filesystem::remove(path("datv/Csmooth.txt"));
        if (*content != '\0') {
            write("datv/MKQWavDist.txt", content);
            write("datv/Csmooth.txt", content);
        }
        infos_input();
        expectLayout(*content == '\0' ? "the defaults of files missing" : "the defaults of files empty");
        EXPECT_EQ(g.EWav, 6.0f);
        EXPECT_EQ(g.EDist, 2000.0f);
        EXPECT_EQ(g.ismooth, 0);
    }
}
