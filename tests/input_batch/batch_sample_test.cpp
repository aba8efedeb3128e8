/*
 * Guards the sample batch kept in the data folder: its files must equal, byte for byte, what
 * batchsample::write produces, its two command files must name the expected runs, and each run
 * must be readable as a Berlin file. A change to the generator's output therefore fails the first
 * test until the kept files are replaced as well.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "formats/read_entry.h"
#include "state/program_state.h"
#include "support/batch_sample.h"
#include "support/program_dir.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps "\r\n" as it stands, which the comparison and the line cutting below need. A
// file that cannot be opened gives an empty string, not an error.
std::string bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const std::string kBatch = std::string(VRAQ_DATA_DIR) + "/sample/batch/";

// Written into a folder of its own: two runs of the tests on one machine must not share it.
TEST(SampleBatch, DataHoldsExactlyWhatTheGeneratorWrites) {
    const std::string out = ownTempFolder("vraq_sample_batch") + "/";
    ASSERT_TRUE(batchsample::write(out));
    std::set<std::string> written, held;
    for (const auto& e : fs::directory_iterator(out)) written.insert(e.path().filename().string());
    for (const auto& e : fs::directory_iterator(kBatch)) held.insert(e.path().filename().string());
    // Comparing the names first makes the byte loop complete: it walks only the written files, and
    // by then a surplus kept file has been reported.
    EXPECT_EQ(held, written);
    const std::vector<std::string> files = batchsample::files();
    EXPECT_EQ(written, std::set<std::string>(files.begin(), files.end()));
    for (const std::string& f : written) EXPECT_EQ(bytesOf(kBatch + f), bytesOf(out + f)) << f;
    fs::remove_all(out);
}

// The runs named in the command files, as their name lines give them: the first piece, or the second
// for the empty beam's block.
std::set<std::string> namedRuns(const std::string& text) {
    std::set<std::string> runs;
    size_t at = 0;
    bool inNames = false;
    while (at < text.size()) {
        const size_t end = text.find("\r\n", at);
        const std::string line = text.substr(at, end - at);
        // After a last line without "\r\n", end is npos: the line takes the rest of the text and
        // this step ends the loop.
        at = end == std::string::npos ? text.size() : end + 2;
        if (line.rfind("*  ", 0) == 0)
            inNames = true;
        else if (line == "End")
            inNames = false;
        else if (inNames) {
            const size_t cut = line.find("     ");
            std::string run = line.substr(0, cut);
            // A first piece under 7 characters is no run number. In "ab     0012345     x" cut is
            // 2, the second piece starts at 7 and the next gap at 14, so 14 - 2 - 5 = 7 characters
            // are taken.
            if (run.size() < 7) run = line.substr(cut + 5, line.find("     ", cut + 5) - cut - 5);
            runs.insert("D" + run + ".001");
        }
    }
    return runs;
}

// The role transmission runs are typed in their boxes: no block of a command file takes them.
TEST(SampleBatch, CommandFilesListEveryOtherRunOnceAndEndWithTheFinishLine) {
    const std::string sca = bytesOf(kBatch + "series.sca"), sct = bytesOf(kBatch + "series.sct");
    std::set<std::string> named = namedRuns(sca);
    const std::set<std::string> trans = namedRuns(sct);
    // Sizes are checked per file before the sets are merged, as the union would hide a run that
    // both files name.
    EXPECT_EQ(named.size(), 4u + batchsample::kSamples);
    EXPECT_EQ(trans.size(), 1u + batchsample::kSamples);
    EXPECT_EQ(trans.count(batchsample::fileName(batchsample::kEmptyBeam)), 1u);
    named.insert(trans.begin(), trans.end());
    std::set<std::string> expected;
    for (const std::string& f : batchsample::files()) expected.insert(f);
    expected.erase("series.sca");
    expected.erase("series.sct");
    for (int run :
         {batchsample::kWaterTrans, batchsample::kEmptyCellTrans, batchsample::kSampleBackgroundTrans})
        expected.erase(batchsample::fileName(run));
    EXPECT_EQ(named, expected);
    for (const std::string* t : {&sca, &sct})
        EXPECT_EQ(t->rfind("*Execution finished:"), t->rfind("\r\n*") + 2);
}

class SampleBatchRead : public ReaderTest {};

TEST_F(SampleBatchRead, EveryRunReadsThroughTheBerlinReader) {
    g.idsource = 8;
    for (const std::string& f : batchsample::files()) {
        // The list also holds the command files series.sca and series.sct, which are not maps.
        if (f[0] != 'D') continue;
        SCOPED_TRACE(f);
        EXPECT_EQ(FVread(path("sample/batch/" + f), 1), 0);
        EXPECT_EQ(g.nx, 128);
        EXPECT_EQ(g.ny, 128);
        EXPECT_GT(g.Monit(1), 100000);
        EXPECT_FLOAT_EQ(g.Wav(1), 6);
        EXPECT_FLOAT_EQ(g.Dist(1), 2000);
    }
}

} // namespace
