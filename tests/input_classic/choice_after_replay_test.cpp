// The input form a replay leaves: a correction file chosen again there is read and confirmed as on a fresh
// start. The replay reads and confirms its input itself, so the form shows only "OK" and "+"; a new choice
// takes those away until it is read, and then a reading button must be there to read it.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "input_classic/fenterdata.h"
#include "platform/forms/file_dialog.h"
#include "state/program_state.h"
#include "support/classic_input.h"

namespace {

class ChoiceAfterReplay : public ClassicSampleTest {
protected:
    // The sample set read and confirmed, its history replayed on a new start of the program in a fresh
    // program directory that also holds `copyName`, a copy of the sample file `of`.
    void replayTheSampleSet(const std::string& copyName, const std::string& of) {
        f->CReadFiles_Click();
        f->EnterDataOK_Click();
        const std::string history = readTextFile(g.histoPath);
        replayInFreshProgram(
            history, [&] { std::filesystem::copy_file(path("sample/" + of), path("sample/" + copyName)); });
        f = &forms::form<FEnterData>();
        forms::clearMessages();
    }
    // The path line of the role's file in the last data input the history holds, "" when none.
    std::string lastRecordedRole(const std::string& role) const {
        const std::vector<std::string> lines = crlfLines(readTextFile(g.histoPath));
        for (size_t i = lines.size(); i-- > 1;)
            if (lines[i - 1] == role + " 1") return lines[i];
        return "";
    }
};

} // namespace

// Each correction role chosen again, by its button, then read with either reading button: the new file is
// read, the input confirmed, and the workspace's file table and the history's input name it.
TEST_F(ChoiceAfterReplay, ARoleFileChosenAgainIsReadAndConfirmed) {
    struct Case {
        const char* role; // as the history names it
        void (FEnterData::*button)();
        const char* file; // a copy of it is chosen
        forms::TextBox FEnterData::*nameBox;
        const char* tableLine; // the start of its line in the workspace's file table
    };
    const Case cases[] = {
        {"Reference", &FEnterData::CInSubstract_Click, "KQempty_cell.dat", &FEnterData::NReference,
         "Refer  trans "},
        {"Calibration", &FEnterData::CInCalibrate_Click, "KQwater.dat", &FEnterData::NCalibration,
         "Calibr trans "},
        {"Calibration", &FEnterData::CalFNa_Click, "KQwater.dat", &FEnterData::NCalibration, "Calibr trans "},
        {"Background", &FEnterData::CInBackground_Click, "KQbackground.dat", &FEnterData::NBackground,
         "Empty trans "},
    };
    for (const Case& c : cases) {
        for (bool readAndConfirm : {false, true}) {
            SCOPED_TRACE(std::string(c.role) +
                         (readAndConfirm ? ", Read files + OK" : ", Read the files, OK"));
            ClassicSampleTest::SetUp(); // a fresh start
            // An ORN file's name starts with its instrument's prefix.
            std::string copy = c.file;
            copy.insert(copy.size() - 4, "2");
            replayTheSampleSet(copy, c.file);
            ASSERT_EQ(g.iOldProcess, 0);

            forms::queueOpenFile({path("sample/" + copy)});
            std::invoke(c.button, *f); // not (f->*c.button)(): see scripts/test-sanitizers.sh
            EXPECT_EQ((f->*c.nameBox).Text(), copy);
            // The choice is not read: it cannot be confirmed yet, and it can be read.
            EXPECT_FALSE(f->EnterDataOK.Visible());
            EXPECT_FALSE(f->EnterdataOKP.Visible());
            EXPECT_TRUE(f->CReadFiles.Visible());
            EXPECT_TRUE(f->CreadFilesOK.Visible());
            EXPECT_TRUE(f->CreadFilesOKDraw.Visible());

            if (readAndConfirm) {
                f->CreadFilesOK_Click();
            } else {
                f->CReadFiles_Click();
                ASSERT_TRUE(f->EnterDataOK.Visible());
                f->EnterDataOK_Click();
            }
            EXPECT_EQ(forms::shownMessages(), std::vector<std::string>{});
            EXPECT_EQ(lastRecordedRole(c.role), "sample/" + copy + " " + copy);
            EXPECT_TRUE(fileTableLine(c.tableLine).ends_with(" " + copy)) << fileTableLine(c.tableLine);
        }
    }
}
