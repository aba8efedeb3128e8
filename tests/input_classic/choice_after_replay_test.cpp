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

// A data file chosen after the sample set read and confirmed is added to its data file, whether that input was
// read live (its files chosen with the form's buttons) or replayed in a fresh program: the new input's read and
// OK record both data files. After a replay the choice replaced the replayed file.
TEST_F(ChoiceAfterReplay, ADataFileChosenIsAddedToTheInputInForce) {
    std::vector<std::vector<std::string>> recorded;
    std::string liveHistory;
    for (bool replayed : {false, true}) {
        SCOPED_TRACE(replayed ? "after a replay" : "live");
        ClassicInputTest::SetUp(); // a fresh start
        std::filesystem::copy_file(path("sample/KQsphere.dat"), path("sample/KQsphere2.dat"));
        if (replayed) {
            for (const std::string& m : replayInFreshProgram(
                     liveHistory, [&] {
                         std::filesystem::copy_file(path("sample/KQsphere.dat"), path("sample/KQsphere2.dat"));
                     }))
                ADD_FAILURE() << m;
            f = &forms::form<FEnterData>();
        } else {
            f->Datatype.Text("MOKQ_MO20_(ORN)");
            f->Datatype_Click();
            const std::pair<void (FEnterData::*)(), const char*> choices[] = {
                {&FEnterData::CInSample_Click, "KQsphere.dat"},
                {&FEnterData::CInSubstract_Click, "KQempty_cell.dat"},
                {&FEnterData::CInCalibrate_Click, "KQwater.dat"},
                {&FEnterData::CInBackground_Click, "KQbackground.dat"},
            };
            for (const auto& [button, name] : choices) {
                forms::queueOpenFile({path(std::string("sample/") + name)});
                std::invoke(button, *f);
            }
            f->CReadFiles_Click();
            f->EnterDataOK_Click();
            liveHistory = readTextFile(g.histoPath);
        }
        forms::clearMessages();
        forms::queueOpenFile({path("sample/KQsphere2.dat")});
        f->CInSample_Click();
        f->CreadFilesOK_Click();
        EXPECT_EQ(forms::shownMessages(), std::vector<std::string>{});
        const std::vector<std::string> lines = crlfLines(readTextFile(g.histoPath));
        // The last input's count of data files, then their path lines (a values line follows each).
        std::vector<std::string> data;
        for (const std::string& line : lines) {
            if (line.starts_with("Samples number ")) data = {line};
            else if (!data.empty() && line.starts_with("sample/KQsphere")) data.push_back(line);
        }
        recorded.push_back(data);
    }
    EXPECT_EQ(recorded[0], (std::vector<std::string>{"Samples number 2", "sample/KQsphere.dat KQsphere.dat",
                                                     "sample/KQsphere2.dat KQsphere2.dat"}));
    EXPECT_EQ(recorded[1], recorded[0]);
}

// The form a replay leaves shows the buttons a replay in a fresh program shows, whatever the user's own input
// before it showed in the same program run: "Delete a file", which the user's choice of data files showed,
// stayed over the replayed input.
TEST_F(ChoiceAfterReplay, AReplayAfterTheUsersOwnInputShowsTheButtonsOfAFreshOne) {
    const auto buttonsShown = [this] {
        std::vector<std::string> shown;
        for (forms::CommandButton* b : {&f->DataFileName, &f->CDeleteFile, &f->CReadFiles, &f->CreadFilesOK,
                                        &f->CreadFilesOKDraw, &f->EnterDataOK, &f->EnterdataOKP})
            if (b->Visible()) shown.push_back(b->Caption());
        return shown;
    };
    withoutDataFiles();
    forms::queueOpenFile({path("sample/KQsphere.dat")});
    f->CInSample_Click();
    ASSERT_TRUE(f->CDeleteFile.Visible());
    f->CReadFiles_Click();
    f->EnterDataOK_Click();
    const std::string history = readTextFile(g.histoPath);

    write("tmp/treatment.txt", history);
    forms::clearMessages();
    forms::queueOpenFile({path("tmp/treatment.txt")});
    forms::form<Form1>().ExecOldProcess_Click();
    EXPECT_EQ(forms::shownMessages(), std::vector<std::string>{});
    f = &forms::form<FEnterData>();
    const std::vector<std::string> afterOwnInput = buttonsShown();

    EXPECT_EQ(replayInFreshProgram(history), std::vector<std::string>{});
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(afterOwnInput, buttonsShown());
    EXPECT_EQ(afterOwnInput, (std::vector<std::string>{"OK", "+"}));
}
