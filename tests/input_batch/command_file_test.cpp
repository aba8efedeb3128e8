#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input_batch/name_input.h"
#include "input_batch/names_window.h"
#include "support/program_dir.h"

using namespace batchnames;

namespace {

// A block as the acquisition writes it: its header, the transmission item, the line before the names,
// the name lines and "End".
std::string block(const std::string& type, const std::string& trans, const std::vector<std::string>& lines) {
    std::string s = "DataType=" + type + "\r\nTransmission=" + trans + "\r\n*  Run     Suffix\r\n";
    for (const std::string& l : lines) s += l + "\r\n";
    return s + "End\r\n";
}

std::vector<std::string> runs(int first, int count, const std::string& suffix = "1") {
    std::vector<std::string> lines;
    for (int k = 0; k < count; ++k) lines.push_back(std::to_string(first + k) + "     " + suffix);
    return lines;
}

const std::string kFinished = "*Execution finished: 12:00\r\n";
const std::string kLogStart = "*End of command file.\r\n";
std::string written(const std::string& name) {
    return "*             " + name + " written\r\n";
}

// The transmissions of a command file are checked with the valid characters of the program directory.
class CommandFileParse : public ReaderTest {};

TEST_F(CommandFileParse, NameLinesAndSuffixes) {
    const std::pair<std::string, std::vector<std::string>> lines[] = {
        {"12345     1", {"12345", "1"}},
        {"EB     99     7", {"EB", "99", "7"}},
        {"12345          1", {"12345", "", "1"}}, // ten blanks: an empty piece between
        {"12345       1", {"12345", "  1"}},      // seven blanks: one cut
        {"12345    1", {"12345    1"}},           // four blanks: no cut
        {"", {""}},
    };
    for (const auto& [line, pieces] : lines) EXPECT_EQ(nameLinePieces(line), pieces) << line;

    const std::pair<std::string, std::string> suffixes[] = {
        {"1", ".001"}, {"12", ".012"}, {"123", ".123"}, {"1234", "1234"}, {"", ""}};
    for (const auto& [piece, suffix] : suffixes) EXPECT_EQ(commandSuffix(piece), suffix) << piece;
}

TEST_F(CommandFileParse, OnlyTheCommandPartUpToTheFirstFinishIsRead) {
    const std::string a = block("Sample", "0.8", runs(11, 1)), b = block("Sample", "0.7", runs(22, 1));
    // Without a finish item the file is not whole: nothing is read, and the last line is named.
    EXPECT_TRUE(parseCommandFile(a + b).blocks.empty());
    EXPECT_EQ(parseCommandFile(a + b).refusal.rfind("line 10: ", 0), 0u) << parseCommandFile(a + b).refusal;
    // Two finish items: reading stops at the first.
    const CommandFile two = parseCommandFile(a + kFinished + b + kFinished);
    EXPECT_EQ(two.refusal, "");
    ASSERT_EQ(two.blocks.size(), 1u);
    EXPECT_EQ(two.blocks[0].names, std::vector<std::string>{"0000011"});
    EXPECT_EQ(two.blocks[0].transmission, "0.8");
    // A block whose "End" is missing makes the file unreadable.
    const std::string cut = "DataType=Sample\r\nTransmission=1\r\n*  Run\r\n12     1\r\n";
    EXPECT_EQ(parseCommandFile(cut + kFinished).refusal.rfind("line 5: ", 0), 0u);
}

TEST_F(CommandFileParse, HeadersLogPartAndSharedSuffix) {
    const std::string text = "*Command file of the day\r\n*Data type: 'Water'\r\nTransmission: 0.41\r\n"
                             "*  Run     Suffix\r\n" +
                             runs(7, 2, "9")[0] + "\r\nEnd\r\n" + block("Sample", "1", runs(100, 2, "1")) +
                             kLogStart + written("D0000100.002") + "*             X0 not a name\r\n" +
                             "DataType=Sample\r\n" + written("D0000101.002") + kFinished;
    const CommandFile file = parseCommandFile(text);
    ASSERT_EQ(file.refusal, "");
    ASSERT_EQ(file.blocks.size(), 2u);
    EXPECT_EQ(file.blocks[0].kind, CommandBlock::Role);
    EXPECT_EQ(file.blocks[0].value, "Water");
    EXPECT_EQ(file.blocks[0].transmission, "0.41");
    EXPECT_EQ(file.blocks[1].kind, CommandBlock::Sample);
    EXPECT_EQ(file.blocks[1].names, (std::vector<std::string>{"0000100", "0000101"}));
    EXPECT_EQ(file.corrNames, (std::vector<std::string>{"D0000100.002", "D0000101.002"}));
    // The suffix comes from the samples even when a role block says otherwise.
    EXPECT_EQ(file.suffix, ".001");
    EXPECT_TRUE(file.samplePrefix);

    // Without samples, the first role block's suffix, written as a suffix.
    const std::string holes =
        "DataType=EmptyHole\r\nTransmission=\r\n*  Run\r\nEB     0099     7\r\nEnd\r\n" + kFinished;
    const CommandFile eb = parseCommandFile(holes);
    ASSERT_EQ(eb.blocks.size(), 1u);
    EXPECT_EQ(eb.blocks[0].names, std::vector<std::string>{"0000099"});
    EXPECT_EQ(eb.suffix, ".007");
    EXPECT_FALSE(eb.samplePrefix);
}

class CommandFileTest : public NamesWindowTest {
protected:
    // The file chosen in the dialog; `refused`: the file is refused and the dialog shown again is cancelled.
    void choose(const std::string& name, const std::string& text, bool refused = false) {
        writeTextFile(run(name), text);
        forms::queueOpenFile({run(name)});
        if (refused) forms::queueOpenFileCancel();
        f->inputDB();
    }
};

TEST_F(CommandFileTest, SampleRunsGoStraightIntoTheirRanks) {
    g.C_runFile(2, 3) = "keep3";
    g.C_runFile(2, 5) = "keep5";
    // Sample blocks first, then roles whose name lines give another suffix.
    choose("day.sca", "*Batch\r\n" + block("Sample", "0.85", runs(12345, 7)) +
                          block("Sample", "1", runs(12360, 2)) + block("Cadmium", "", runs(500, 2, "7")) +
                          block("Water", "0.41", runs(600, 3, "7")) + kLogStart + written("D0012345.002") +
                          written("D0012360.002") + kFinished);
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(g.extInput, ".sca");
    EXPECT_EQ(g.batchDir, dir + "runs");
    // Seven names: five copies; two names: copies 3 to 5 keep what they held.
    for (int c = 1; c <= 5; ++c) EXPECT_EQ(g.C_runFile(1, c), "00" + std::to_string(12344 + c)) << c;
    EXPECT_EQ(g.C_runFile(2, 1), "0012360");
    EXPECT_EQ(g.C_runFile(2, 2), "0012361");
    EXPECT_EQ(g.C_runFile(2, 3), "keep3");
    EXPECT_EQ(g.C_runFile(2, 5), "keep5");
    EXPECT_TRUE(g.C_transFile(1, 1).empty());
    // The transmission the file gives is the rank's transmission, and its box shows it.
    EXPECT_FLOAT_EQ(g.transRank(1), 0.85f);
    EXPECT_FLOAT_EQ(g.transRank(2), 1.0f);
    EXPECT_EQ(f->Ttransmission[0].Text(), "0.85");
    // The roles went through the placing.
    EXPECT_EQ(g.cadmiumFiles(0), "0000500");
    EXPECT_EQ(g.cadmiumFiles(1), "0000501");
    EXPECT_EQ(f->Tcadmium[1].Text(), "0000501");
    EXPECT_EQ(g.calibrateFiles(2), "0000602");
    EXPECT_EQ(f->TtransCalibrate.Text(), "0.41");
    EXPECT_TRUE(f->TtransCalibrate.Visible());
    EXPECT_TRUE(f->TthckCalibrate.Visible());
    // The suffix of the batch is the samples' one.
    EXPECT_EQ(g.nameSuffix, ".001");
    EXPECT_EQ(g.namePrefix, "D");
    EXPECT_EQ(f->Tsuffix.Text(), ".001");
    EXPECT_EQ(f->Tprefix.Text(), "D");
    // Names written during the execution are the corrected names of the ranks.
    EXPECT_EQ(g.corrFileName(1), "D0012345.002");
    EXPECT_EQ(g.corrFileName(2), "D0012360.002");
    EXPECT_TRUE(f->FcorrectedFiles.Visible());
    EXPECT_EQ(f->FcorrectedFiles.Left(), f->FTransFiles.Left() + f->FTransFiles.Width() + 100);
    EXPECT_EQ(f->TfilenameC[1].Text(), "D0012360.002");
    EXPECT_EQ(f->CrankC[1].Caption(), "2");
    // The rows of the samples show their ranks.
    EXPECT_EQ(f->Crank[1].Caption(), "2");
    EXPECT_EQ(f->Tfilename2[1].Text(), "0012361");
    EXPECT_TRUE(f->Tfilename1[1].Visible());
    EXPECT_EQ(g.lranklast, 2);
}

TEST_F(CommandFileTest, TransmissionRunsAndRoleBlocks) {
    // A sample block whose line after the header gives no transmission.
    choose("day.sct",
           std::string("DataType=Sample\r\n*no transmission measured\r\n*  Run     Suffix\r\n") +
               "70     1\r\n71     1\r\nEnd\r\n" + "DataType=Cadmium\r\nTransmission=\r\n*not used.\r\n" +
               "DataType=EmptyHole\r\nx\r\n*  Run\r\nEB     0099     1\r\nEB     0098     1\r\nEnd\r\n" +
               kFinished);
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(g.C_transFile(1, 2), "0000071");
    EXPECT_TRUE(g.C_runFile(1, 1).empty());
    // A block without a transmission leaves the rank's.
    EXPECT_FLOAT_EQ(g.transRank(1), 1.0f);
    // A cadmium block "not used" places nothing; the empty beam names fill its boxes.
    EXPECT_TRUE(g.cadmiumFiles(0).empty());
    EXPECT_EQ(f->Temptybeam[0].Text(), "0000099");
    EXPECT_EQ(f->Temptybeam[1].Text(), "0000098");
    EXPECT_EQ(g.nameSuffix, ".001");
}

// A transmission that is no number is quoted by its first few dozen characters, whatever its length.
TEST_F(CommandFileTest, ALongTransmissionIsQuotedShort) {
    choose("day.sct", block("Sample", std::string(100000, '9') + "x", runs(70, 2)) + kFinished, true);
    ASSERT_EQ(messages().size(), 2u);
    EXPECT_NE(messages()[0].find(std::string(40, '9') + "…"), std::string::npos)
        << messages()[0].substr(0, 300);
    EXPECT_LT(messages()[0].size(), 1000u);
    EXPECT_TRUE(g.C_transFile(1, 1).empty());
    EXPECT_LT(debugLog().size(), 10000u);
}

// A damaged command file is refused at its line, and nothing of it is taken: a file cut short, a
// transmission that is not one (of a sample or a role), a block whose "End" is lost (the next block would
// be read as its runs), a run that is no run number. The dialog is shown again (cancelled here).
TEST_F(CommandFileTest, ADamagedCommandFileIsRefusedAtItsLine) {
    const std::string sca = readTextFile(dir + "sample/batch/series.sca");
    std::vector<std::string> lines;
    for (size_t at = 0; at < sca.size();) {
        const size_t end = sca.find("\r\n", at);
        lines.push_back(sca.substr(at, end - at));
        at = end + 2;
    }
    ASSERT_EQ(lines[22], "DataType=Sample");
    ASSERT_EQ(lines[23], "Transmission=1");
    ASSERT_EQ(lines[26], "End");
    ASSERT_EQ(lines[lines.size() - 2], "End");
    ASSERT_EQ(lines.back().rfind("*Execution finished:", 0), 0u);
    const auto file = [&](size_t count, size_t at, const std::string& line, bool remove = false) {
        std::string text;
        for (size_t k = 0; k < count; ++k) {
            if (k == at && remove) continue;
            text += (k == at ? line : lines[k]) + "\r\n";
        }
        return text;
    };
    const size_t all = lines.size();
    const struct {
        const char* what;
        std::string text;
        std::string says;
    } cases[] = {
        {"cut in half", file(all / 2, all, ""), "line " + std::to_string(all / 2) + ": "},
        {"sample transmission NaN", file(all, 23, "Transmission=NaN"), "line 24: "},
        {"sample transmission 0,5", file(all, 23, "Transmission=0,5"), "line 24: "},
        {"sample transmission 1e39", file(all, 23, "Transmission=1e39"), "line 24: "},
        {"sample transmission 1.5", file(all, 23, "Transmission=1.5"), "line 24: "},
        {"water transmission 0", file(all, 8, "Transmission=0"), "line 9: "},
        {"water transmission 0,52", file(all, 8, "Transmission=0,52"), "line 9: "},
        {"water transmission 1.5", file(all, 8, "Transmission=1.5"), "line 9: "},
        // The value is the whole line's: cut at its comma it would read as 0.5.
        {"sample transmission 0.5,2", file(all, 23, "Transmission=0.5,2"), "line 24: "},
        {"sample transmission empty", file(all, 23, "Transmission="),
         "line 24: the transmission of the block \"Sample\" is empty"},
        {"water transmission empty", file(all, 8, "Transmission=  "),
         "line 9: the transmission of the block \"Water\" is empty"},
        {"a lost End", file(all, 26, "", true), "line 27: "},
        // The last block's "End" lost: the finish line is no run.
        {"the last End lost", file(all, all - 2, "", true),
         "line " + std::to_string(all - 1) +
             ": the commands end inside a block of \"Sample\": its line \"End\" is missing"},
        {"run -5", file(all, 25, "-5     1"), "line 26: "},
        {"run 12a", file(all, 25, "0012a11     1"), "line 26: "},
    };
    g.C_runFile(1, 1) = "kept";
    g.transRank(1) = 0.25f;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        forms::clearMessages();
        choose("bad.sca", c.text, true);
        ASSERT_EQ(messages().size(), 2u);
        EXPECT_NE(messages()[0].find(run("bad.sca")), std::string::npos) << messages()[0];
        EXPECT_NE(messages()[0].find(c.says), std::string::npos) << messages()[0];
        EXPECT_EQ(messages()[1], "No filename input");
        EXPECT_EQ(g.C_runFile(1, 1), "kept");
        EXPECT_EQ(g.transRank(1), 0.25f);
        EXPECT_TRUE(g.calibrateFiles(0).empty());
        EXPECT_NE(f->TtransCalibrate.Text(), "0");
    }
    // A sample's transmission of 0 is a data file's, which the correction takes as 1.
    forms::clearMessages();
    choose("zero.sca", file(all, 23, "Transmission=0"));
    EXPECT_TRUE(messages().empty()) << messages()[0];
    EXPECT_EQ(g.transRank(1), 0.0f);
}

TEST_F(CommandFileTest, LimitsAndUnreadableFiles) {
    // Twenty names in a role block: the role refuses them all.
    choose("bg.sca", block("SampleBackground", "0.9", runs(1, 20)) + kFinished);
    EXPECT_EQ(messages(), std::vector<std::string>{"There are too many files"});
    EXPECT_TRUE(g.substractFiles(0).empty());
    EXPECT_TRUE(f->HScroll1.Visible());
    EXPECT_EQ(f->TtransSubstract.Text(), "0.9");

    // No finish item: the file may be cut short; it is refused and nothing is read.
    forms::clearMessages();
    f->Tsuffix.Text("");
    choose("none.sca", block("Sample", "0.5", runs(5, 1)), true);
    ASSERT_EQ(messages().size(), 2u);
    EXPECT_NE(messages()[0].find("*Execution finished:"), std::string::npos) << messages()[0];
    EXPECT_TRUE(g.C_runFile(1, 1).empty());
    EXPECT_EQ(f->Tsuffix.Text(), "");

    // A block without its "End": a message, nothing taken, and the dialog again (cancelled here).
    forms::clearMessages();
    const std::size_t asked = forms::openFileRequests().size();
    forms::queueOpenFile({run("cut.sca")});
    forms::queueOpenFileCancel();
    writeTextFile(run("cut.sca"), "DataType=Sample\r\nTransmission=1\r\n*  Run\r\n12     1\r\n" + kFinished);
    f->inputDB();
    EXPECT_EQ(forms::openFileRequests().size(), asked + 2);
    ASSERT_EQ(messages().size(), 2u);
    EXPECT_NE(messages()[0].find(run("cut.sca")), std::string::npos);
    EXPECT_EQ(messages()[1], "No filename input");
    EXPECT_TRUE(g.C_runFile(1, 1).empty());
}

TEST_F(CommandFileTest, NoMoreThanAThousandRanks) {
    std::string text;
    for (int k = 1; k <= 1001; ++k) text += block("Sample", "1", runs(k, 1));
    text += kLogStart;
    for (int k = 1; k <= 1001; ++k) text += written("D0" + std::to_string(100000 + k) + ".002");
    choose("big.sca", text + kFinished);
    EXPECT_EQ(messages(), std::vector<std::string>{"There are too many files"});
    EXPECT_EQ(g.C_runFile(1000, 1), "0001000");
    EXPECT_EQ(g.corrFileName(1000), "D0101000.002");
    EXPECT_EQ(g.lranklast, 1000);
}

} // namespace
