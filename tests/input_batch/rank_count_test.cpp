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
#include "platform/forms/file_dialog.h"
#include "platform/forms/message_box.h"
#include "state/program_state.h"
#include "support/batch_sample.h"
#include "support/program_dir.h"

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
        SetUp(); // a program of its own for each batch
        forms::form<Form1>().FullSoft_Click();
        FEnterdata3& w = forms::form<FEnterdata3>();
        w.Datatype.Text("QN-KWE_Berlin");
        w.Datatype_Click();
        const std::string folder = path("series");
        EXPECT_TRUE(writeSeries(folder, first, count));
        forms::queueOpenFile({folder + "/series.sca"});
        w.CdialogboxData_Click();
        forms::queueOpenFile({folder + "/series.sct"});
        w.CdialogboxData_Click();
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

// A batch of a thousand ranks, checked lighter (correcting them all would take long): the correction reads
// every rank's transmission and thickness, from the table or from the row that shows it, before it asks
// whether to replace an output already there; answered no, it writes nothing. Every rank then holds what
// the transmission calculation left it, and the ranks at the start, the end and in the rows shown hold
// what they hold alone.
TEST_F(RankCountTest, ABatchOfAThousandRanksTakesEachRanksOwnValues) {
    constexpr int kRanks = 1000;
    const std::vector<int> ranks = {1, 2, 19, 20, 21, 500, 979, 980, 981, 996, 999, 1000};
    std::map<int, std::pair<float, std::string>> single;
    for (const int k : ranks) {
        corrected(readSeries(k, 1));
        single[k] = {g.transRank(1), g.thickText(1)};
    }
    FEnterdata3& w = readSeries(1, kRanks);
    std::vector<float> transmissions(kRanks + 1);
    for (int k = 1; k <= kRanks; ++k) {
        transmissions[static_cast<size_t>(k)] = g.transRank(k);
        ASSERT_NE(g.transRank(k), 1.0f) << "rank " << k << " has no transmission calculated";
    }
    fs::create_directories(path("data_corr_1D"));
    writeTextFile(path("data_corr_1D/" + fileName(seriesRun(1)).substr(0, 8) + ".003"), "kept");
    forms::queueAnswer(forms::vbNo);
    const Files files = corrected(w);
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_NE(messages()[0].find("Do you want to replace them?"), std::string::npos) << messages()[0];
    EXPECT_EQ(files.size(), 1u);
    for (int k = 1; k <= kRanks; ++k) {
        EXPECT_EQ(g.transRank(k), transmissions[static_cast<size_t>(k)]) << "rank " << k;
        EXPECT_EQ(g.thickText(k), "1") << "rank " << k;
    }
    for (const int k : ranks) {
        EXPECT_EQ(g.transRank(k), single[k].first) << "rank " << k;
        EXPECT_EQ(g.thickText(k), single[k].second) << "rank " << k;
    }
}

} // namespace
