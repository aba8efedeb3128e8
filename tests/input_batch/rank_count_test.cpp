// A rank's corrected files are the same whatever else its batch holds: batches of many sizes, read through
// their command files as a user does, each rank compared with the same rank corrected alone. The window
// shows 21 rows of a table of up to 1000 ranks; what its rows show of a rank must never stand in for
// another rank's values.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "app/form1.h"
#include "input_batch/fenterdata3.h"
#include "input_batch/run_table.h"
#include "platform/forms/file_dialog.h"
#include "platform/forms/message_box.h"
#include "state/program_state.h"
#include "support/batch_sample.h"
#include "support/program_dir.h"
#include "support/typing.h"

namespace {

namespace fs = std::filesystem;
using namespace batchsample;

constexpr int kEnter = 13;

using Files = std::map<std::string, std::string>; // path below the program directory, bytes

class RankCountTest : public WindowsTest {
protected:
    static const std::vector<std::string>& messages() { return forms::shownMessages(); }

    // The window of a fresh program with the series of `count` samples from sample `first` read through
    // both command files, the summed area typed, the transmissions of the data files calculated and the
    // Berlin output chosen; `before` then acts as the user would before the correction.
    FEnterdata3& readSeries(int first, int count) {
        FEnterdata3& w = berlinBatch();
        EXPECT_TRUE(writeSeries(path("series"), first, count));
        readCommandFiles(w);
        return transmissionsCalculated(w, count);
    }

    // The batch window of a fresh program (a program of its own for each batch), the Berlin format chosen.
    FEnterdata3& berlinBatch() {
        SetUp();
        forms::form<Form1>().FullSoft_Click();
        FEnterdata3& w = forms::form<FEnterdata3>();
        w.Datatype.Text("QN-KWE_Berlin");
        w.Datatype_Click();
        return w;
    }
    // The series' two command files picked in the dialog.
    void readCommandFiles(FEnterdata3& w) const {
        for (const char* name : {"/series.sca", "/series.sct"}) {
            forms::queueOpenFile({path("series") + name});
            w.CdialogboxData_Click();
        }
    }

    // The summed area typed, the transmissions of data files 1 to `count` calculated and the Berlin output
    // chosen, without a word.
    FEnterdata3& transmissionsCalculated(FEnterdata3& w, int count) {
        for (forms::TextBox* b : {&w.TX1, &w.TX2, &w.TY1, &w.TY2}) {
            b->Text(std::to_string(b == &w.TX1 || b == &w.TY1 ? kSeriesAreaLow : kSeriesAreaHigh));
            b->KeyPress(kEnter);
        }
        w.ComboCalcTrans.ListIndex(2); // "data files"
        w.ComboCalcTrans_Click();
        w.TcalcTrf.Text("1");
        w.TcalcTrt.Text(std::to_string(count));
        w.CcalcTrans_Click();
        w.CoutFormat.Text("QN-KWE_Berlin");
        w.CoutFormat_Click();
        EXPECT_TRUE(messages().empty()) << messages().front();
        forms::clearMessages();
        return w;
    }

    // The window of a fresh program whose run table is built with the placing buttons: the correction roles
    // read from command files that list no sample, then the runs of samples 1 to `count` picked in the
    // dialog and placed, the transmission runs with the first rank button of the transmission table, the
    // scattering runs with "data rank"; the transmissions of the data files calculated and the Berlin output
    // chosen.
    FEnterdata3& placeSeries(int count) {
        FEnterdata3& w = berlinBatch();
        const std::string folder = path("series");
        EXPECT_TRUE(writeSeries(folder, 1, count));
        EXPECT_TRUE(writeSeries(folder, 1, 0)); // command files of the roles alone
        readCommandFiles(w);
        pickRuns(w, 1, count, seriesTransRun);
        EXPECT_EQ(w.CrankT[0].Caption(), "1");
        w.CrankT_Click(0);
        pickRuns(w, 1, count, seriesRun);
        w.Drank_Click();
        return transmissionsCalculated(w, count);
    }
    // The runs `run`(from) .. `run`(to) of the series picked in the dialog, waiting to be placed.
    void pickRuns(FEnterdata3& w, int from, int to, int (*run)(int)) const {
        std::vector<std::string> files;
        for (int k = from; k <= to; ++k) files.push_back(path("series/" + fileName(run(k))));
        forms::queueOpenFile(files);
        w.CdialogboxData_Click();
    }
    // The row of the sample table that shows `rank`, -1 when none does.
    static int rowOf(FEnterdata3& w, int rank) {
        for (int row = 0; row <= 20; ++row)
            if (w.Crank[row].Caption() == std::to_string(rank)) return row;
        return -1;
    }

    // The files of the two output folders after "calculate corrected files with:".
    Files corrected(FEnterdata3& w) {
        w.CcalcCorr_Click();
        Files files;
        for (const char* folder : {"data_corr_1D", "data_corr_2D"}) {
            if (!fs::is_directory(path(folder))) continue;
            for (const auto& e : fs::directory_iterator(path(folder))) {
                std::ifstream in(e.path(), std::ios::binary);
                files[std::string(folder) + "/" + e.path().filename().string()] = {
                    std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
            }
        }
        return files;
    }

    // Sample k corrected alone, as rank 1 of a batch of one.
    const Files& alone(int k) {
        auto [at, added] = alone_.try_emplace(k);
        if (added) {
            at->second = corrected(readSeries(k, 1));
            EXPECT_TRUE(messages().empty()) << "sample " << k << " alone: " << messages().front();
            EXPECT_EQ(at->second.size(), 2u) << "sample " << k << " alone";
        }
        return at->second;
    }

    // Every file of each rank of `ranks` is in `batch`, byte for byte as the rank alone writes it.
    void expectAsAlone(const Files& batch, const std::vector<int>& ranks, const std::string& what) {
        for (const int k : ranks) {
            for (const auto& [file, bytes] : alone(k)) {
                const auto it = batch.find(file);
                if (it == batch.end()) {
                    ADD_FAILURE() << what << ": rank " << k << " wrote no " << file;
                } else {
                    EXPECT_TRUE(it->second == bytes)
                        << what << ": rank " << k << " " << file << " differs from the rank alone";
                }
            }
        }
    }

private:
    // The files of a sample alone depend on nothing but the sample: kept for every case of the program.
    static std::map<int, Files> alone_;
};

std::map<int, Files> RankCountTest::alone_;

// Batches of one rank and of 16 to 24 ranks: every rank as alone. A batch of 19 ranks wrote nothing (its
// last row's rank button had come to read "1"), and from 18 ranks on the ranks took the thickness text of
// rows that showed other ranks.
TEST_F(RankCountTest, EveryRankOfABatchOf1Or16To24RanksIsAsAlone) {
    std::vector<int> counts = {1};
    for (int n = 16; n <= 24; ++n) counts.push_back(n);
    for (const int n : counts) {
        const std::string what = "a batch of " + std::to_string(n);
        const Files files = corrected(readSeries(1, n));
        EXPECT_TRUE(messages().empty()) << what << ": " << messages().front();
        EXPECT_EQ(files.size(), 2u * n) << what;
        std::vector<int> ranks;
        for (int k = 1; k <= n; ++k) ranks.push_back(k);
        expectAsAlone(files, ranks, what);
    }
}

// A table built with the placing buttons, scrolled to its end, and one more transmission run placed for
// rank 21 with the rank button of its row: the rows then show ranks 3 to 22, each with its own names,
// title, transmission and thickness. A row kept what it showed of the rank it showed before: another
// rank's names and values, and the thickness just typed for rank 7, which the rank the row came to show
// was corrected with.
TEST_F(RankCountTest, ARowThatThePlacingFillsShowsItsOwnRank) {
    FEnterdata3& w = placeSeries(24);
    pickRuns(w, 21, 21, seriesTransRun);
    // The table scrolled to its last rank, and a thickness typed for rank 7.
    w.VScrollData.Value(static_cast<int>(g.lranklast));
    const int row7 = rowOf(w, 7);
    ASSERT_GE(row7, 0);
    typeInto(w.TthckSample[row7], "0.5");
    w.TthckSample[row7].KeyPress(kEnter);
    ASSERT_EQ(g.thickText(7), "0.5");
    const int row21 = rowOf(w, 21);
    ASSERT_GE(row21, 0);
    ASSERT_EQ(w.CrankT[row21].Caption(), "21");
    w.CrankT_Click(row21);
    EXPECT_EQ(g.C_transFile(21, 2), g.C_transFile(21, 1));
    for (int row = 0; row <= 19; ++row) {
        const int rank = row + 3;
        ASSERT_EQ(w.Crank[row].Caption(), std::to_string(rank)) << "row " << row;
        EXPECT_EQ(w.Ttitle[row].Text(), g.titleRank(rank)) << "row " << row;
        EXPECT_EQ(w.Tfilename1[row].Text(), lastTen(g.C_runFile(rank, 1))) << "row " << row;
        EXPECT_EQ(w.TFilename1T[row].Text(), lastTen(g.C_transFile(rank, 1))) << "row " << row;
        EXPECT_EQ(w.Ttransmission[row].Text(), transRankText(g.transRank(rank))) << "row " << row;
        EXPECT_EQ(w.TthckSample[row].Text(), g.thickText(rank)) << "row " << row;
    }
    const Files files = corrected(w);
    EXPECT_TRUE(messages().empty()) << messages().front();
    EXPECT_EQ(files.size(), 48u);
    EXPECT_EQ(g.thickText(7), "0.5");
    std::vector<int> ranks;
    for (int k = 1; k <= 24; ++k) {
        if (k == 7) continue;
        ranks.push_back(k);
        EXPECT_EQ(g.thickText(k), "1") << "rank " << k;
    }
    expectAsAlone(files, ranks, "placed by the buttons");
}

// The same after the user has moved the table: scrolled to its end and back to its start, or left at a
// position that refills nothing.
TEST_F(RankCountTest, ARanksFilesDoNotDependOnWhereTheTableIsScrolled) {
    for (const int position : {1000, 19, 5}) {
        const std::string what = "22 ranks, the table at " + std::to_string(position);
        FEnterdata3& w = readSeries(1, 22);
        // Each row shows its rank's title (the first rows of a long command file showed none).
        for (int row = 0; row <= 20; ++row)
            EXPECT_EQ(w.Ttitle[row].Text(), "sample " + w.Crank[row].Caption()) << what << ", row " << row;
        w.VScrollData.Value(1000);
        w.VScrollData.Value(position);
        const Files files = corrected(w);
        EXPECT_TRUE(messages().empty()) << what << ": " << messages().front();
        EXPECT_EQ(files.size(), 44u) << what;
        expectAsAlone(files, {1, 2, 3, 18, 19, 20, 21, 22}, what);
    }
}

// A batch of a thousand ranks: the correction reads every rank's transmission and thickness, from the
// table or from the row that shows it, before it asks whether to replace an output already there; answered
// no, it writes nothing, and every rank holds what the transmission calculation left it. Answered yes, it
// corrects the 996 ranks the data-path list holds, says that the others are left out, and the ranks at the
// start, the end and in the rows shown write the files they write alone, byte for byte.
TEST_F(RankCountTest, ABatchOfAThousandRanksTakesEachRanksOwnValues) {
    constexpr int kRanks = 1000, kCorrected = 996;
    const std::vector<int> ranks = {1, 2, 19, 20, 21, 500, 979, 980, 981, 996, 999, 1000};
    std::map<int, std::pair<float, std::string>> single;
    std::map<int, Files> singleFiles;
    for (const int k : ranks) {
        singleFiles[k] = corrected(readSeries(k, 1));
        ASSERT_EQ(singleFiles[k].size(), 2u) << "sample " << k << " alone";
        single[k] = {g.transRank(1), g.thickText(1)};
    }
    FEnterdata3& w = readSeries(1, kRanks);
    std::vector<float> transmissions(kRanks + 1);
    for (int k = 1; k <= kRanks; ++k) {
        transmissions[static_cast<size_t>(k)] = g.transRank(k);
        ASSERT_NE(g.transRank(k), 1.0f) << "rank " << k << " has no transmission calculated";
    }
    const std::string kept = "data_corr_1D/" + fileName(seriesRun(1)).substr(0, 8) + ".003";
    fs::create_directories(path("data_corr_1D"));
    writeTextFile(path(kept), "kept");
    forms::queueAnswer(forms::vbNo);
    const Files none = corrected(w);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_NE(messages()[0].find("Do you want to replace them?"), std::string::npos) << messages()[0];
    EXPECT_EQ(none.size(), 1u);
    EXPECT_EQ(none.at(kept), "kept");
    for (int k = 1; k <= kRanks; ++k) {
        EXPECT_EQ(g.transRank(k), transmissions[static_cast<size_t>(k)]) << "rank " << k;
        EXPECT_EQ(g.thickText(k), "1") << "rank " << k;
    }
    for (const int k : ranks) {
        EXPECT_EQ(g.transRank(k), single[k].first) << "rank " << k;
        EXPECT_EQ(g.thickText(k), single[k].second) << "rank " << k;
    }

    forms::clearMessages();
    forms::queueAnswer(forms::vbYes);
    const Files files = corrected(w);
    ASSERT_EQ(messages().size(), 2u);
    EXPECT_NE(messages()[0].find("Do you want to replace them?"), std::string::npos) << messages()[0];
    EXPECT_EQ(messages()[1],
              "At most 996 ranks are corrected in one run:\n\rthe ranks after rank 996 are left out");
    EXPECT_EQ(files.size(), 2u * kCorrected);
    for (const int k : ranks) {
        for (const auto& [file, bytes] : singleFiles[k]) {
            const auto it = files.find(file);
            if (k > kCorrected) {
                EXPECT_TRUE(it == files.end()) << "rank " << k << " left out wrote " << file;
            } else if (it == files.end()) {
                ADD_FAILURE() << "rank " << k << " wrote no " << file;
            } else {
                EXPECT_TRUE(it->second == bytes)
                    << "rank " << k << " " << file << " differs from the rank alone";
            }
        }
    }
}

} // namespace
