// A session's history replays to its end in a fresh program, whatever the session met on the way: an input
// the correction refused, a demonstration before the user's own work.
#include <QWidget>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/demo.h"
#include "app/form1.h"
#include "input_classic/fenterdata.h"
#include "masking/ffilter.h"
#include "platform/forms/file_dialog.h"
#include "platform/forms/message_box.h"
#include "reduction/fmult.h"
#include "reduction/uncorrected_data.h"
#include "state/program_state.h"
#include "support/classic_input.h"
#include "workspace/form3.h"

namespace fs = std::filesystem;

namespace {

// The files of the program directory a data input writes for the next start and for the replay: the
// context files, the fast-start file and the history.
const char* const kInputFiles[] = {"datv/CWavDist.txt",   "datv/Csmooth.txt",   "datv/CalMeth.txt",
                                   "datv/MKQWavDist.txt", "datv/MKQcentre.txt", "datv/MKQradBC.txt",
                                   "datv/IDSource.txt",   "datv/FastStart.txt"};

class SessionReplay : public ClassicSampleTest {
protected:
    // The curve files a store of the group `suffix` wrote for the spheres, with the program directory
    // taken out of the paths their report names.
    std::map<std::string, std::string> storedGroup(const std::string& suffix) const {
        std::map<std::string, std::string> files;
        for (const auto& e : fs::directory_iterator(dir + "tmp")) {
            const std::string name = e.path().filename().string();
            if (!name.starts_with("KQsphere_" + suffix)) continue;
            std::string text = readTextFile(e.path().string());
            for (size_t at = text.find(dir); at != std::string::npos; at = text.find(dir, at))
                text.replace(at, dir.size(), "<dir>/");
            files[name] = text;
        }
        return files;
    }
    // What the input files and the history hold ("<missing>" for a file that is not there).
    std::map<std::string, std::string> inputFiles() const {
        std::map<std::string, std::string> files;
        for (const char* name : kInputFiles)
            files[name] = fs::exists(path(name)) ? read(name) : std::string("<missing>");
        files["history"] = readTextFile(g.histoPath);
        return files;
    }
    // The README's walk-through from the start panel: "classic", the sample set chosen role by role in the
    // dialogs, read and confirmed, the ring typed in the filter window, a group stored.
    void readmeWalkThrough(const std::string& suffix) {
        forms::form<Form1>().FullSoft0_Click();
        f = &forms::form<FEnterData>();
        const std::pair<void (FEnterData::*)(), const char*> choices[] = {
            {&FEnterData::CInSample_Click, "sample/KQsphere.dat"},
            {&FEnterData::CInSubstract_Click, "sample/KQempty_cell.dat"},
            {&FEnterData::CInCalibrate_Click, "sample/KQwater.dat"},
            {&FEnterData::CInBackground_Click, "sample/KQbackground.dat"}};
        for (const auto& [button, file] : choices) {
            forms::queueOpenFile({path(file)});
            std::invoke(button, *f);
        }
        f->CReadFiles_Click();
        f->EnterDataOK_Click();
        forms::form<Form3>().Bfilter_Click();
        applyRing();
        storeGroup(suffix);
    }
    // The filter window's boxes.
    static std::vector<std::string> filterBoxes() {
        FFilter& filter = forms::form<FFilter>();
        std::vector<std::string> boxes = {filter.TfilterR.Text()};
        for (int i = 0; i < 24; ++i) boxes.push_back(filter.Tfilter[i].Text());
        return boxes;
    }
    static int dataInputs(const std::string& history) {
        int n = 0;
        for (size_t at = history.find("EnterData\r\n"); at != std::string::npos;
             at = history.find("EnterData\r\n", at + 1))
            ++n;
        return n;
    }
};

} // namespace

// A value the correction cannot take (a data monitor of 1E-37, or a distance of 1E-18, against the empty
// cell's), given with one data file or with a second one answered "Calculation over several data files",
// is refused: nothing is corrected. The user mends it, applies the ring and stores a group. The refused input
// leaves nothing on disk (its block, the fast-start file and the context files are as before its OK), so
// that the session's history replays to its end in a fresh program and stores the group as the session did.
// The history held both inputs, and its replay stopped at the first.
TEST_F(SessionReplay, AnInputTheCorrectionRefusedIsNotRecorded) {
    const struct {
        const char* what;
        forms::ControlArray<forms::TextBox> FEnterData::*row;
        const char *refused, *mended;
        bool severalFiles;
    } cases[] = {
        {"a data monitor of 1E-37", &FEnterData::Mdata1, "1E-37", "150000", false},
        {"a distance of 1E-18", &FEnterData::DData1, "1E-18", "2000", false},
        {"a data monitor of 1E-37 in the first of two files", &FEnterData::Mdata1, "1E-37", "150000", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClassicSampleTest::SetUp(); // a fresh start
        if (c.severalFiles) secondSample("sample/KQsphere.dat");
        f->CReadFiles_Click();
        const std::map<std::string, std::string> before = inputFiles();
        forms::TextBox& box = (f->*c.row)[0];
        box.Text(c.refused);
        f->EnterDataOK_Click();
        if (c.severalFiles) forms::form<FMult>().CMult_Click(2);
        ASSERT_EQ(g.uncorrected, Uncorrected::correctionRefused);
        EXPECT_EQ(inputFiles(), before);

        box.Text(c.mended);
        f->EnterDataOK_Click();
        if (c.severalFiles) forms::form<FMult>().CMult_Click(2);
        ASSERT_EQ(g.uncorrected, Uncorrected::no);
        applyRing();
        storeGroup("good");
        const std::map<std::string, std::string> live = storedGroup("good");
        ASSERT_FALSE(live.empty());
        const std::string history = readTextFile(g.histoPath);
        EXPECT_EQ(dataInputs(history), 1) << history;

        EXPECT_EQ(replayInFreshProgram(history), std::vector<std::string>{});
        EXPECT_EQ(storedGroup("good"), live);
    }
}

// A value the data input's OK refuses, confirmed with Enter in its box or typed without it, is never in
// force: the OK refuses the input, and a group stored after it holds the curve and report of the input
// confirmed before, as the session's history replays it. The store wrote the refused value: the
// calibration's transmission 0 took the normalisation away (intensities 590 times a's), the reference's
// emptied transmission went into the report, and the boxes of the calibration that passed before the
// refused one were kept; the replay stored a's group.
TEST_F(SessionReplay, AValueTheOkRefusesIsNeverInForce) {
    using Box = forms::TextBox& (*)(FEnterData&);
    const Box TCalibration = [](FEnterData& f) -> forms::TextBox& { return f.TCalibration; };
    const Box MCalibration = [](FEnterData& f) -> forms::TextBox& { return f.MCalibration; };
    const Box ThBackground = [](FEnterData& f) -> forms::TextBox& { return f.ThBackground; };
    const Box TReference = [](FEnterData& f) -> forms::TextBox& { return f.TReference; };
    const Box Mdata1 = [](FEnterData& f) -> forms::TextBox& { return f.Mdata1[0]; };
    const struct {
        const char* what;
        std::vector<std::pair<Box, const char*>> typed;
        bool enter; // on the last box typed
    } cases[] = {
        {"the calibration transmission 0 with Enter", {{TCalibration, "0"}}, true},
        {"the background thickness emptied with Enter", {{ThBackground, ""}}, true},
        {"the reference transmission emptied with Enter", {{TReference, ""}}, true},
        {"the data monitor emptied with Enter", {{Mdata1, ""}}, true},
        {"the calibration monitor 5000, then its transmission 0, without Enter",
         {{MCalibration, "5000"}, {TCalibration, "0"}},
         false},
    };
    // The group's four files in one text, the suffix left out of their names.
    const auto group = [&](const std::string& suffix) {
        std::string text;
        for (const auto& [name, content] : storedGroup(suffix))
            text += name.substr(("KQsphere_" + suffix).size()) + ":\n" + content;
        return text;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClassicSampleTest::SetUp(); // a fresh start
        f->CReadFiles_Click();
        f->EnterDataOK_Click();
        applyRing();
        storeGroup("a");
        const std::string a = group("a");
        ASSERT_FALSE(a.empty());

        forms::clearMessages();
        for (const auto& [box, text] : c.typed) box(*f).Text(text);
        if (c.enter) c.typed.back().first(*f).KeyPress(13);
        const std::vector<std::string> atEnter = forms::shownMessages();
        forms::clearMessages();
        f->EnterDataOK_Click();
        ASSERT_EQ(forms::shownMessages().size(), 1u);
        // Enter refuses the value as OK does.
        if (c.enter) {
            EXPECT_EQ(atEnter, forms::shownMessages());
        }
        storeGroup("b");
        const std::string b = group("b");
        EXPECT_TRUE(b == a) << firstDifference(b, a);

        const std::string history = readTextFile(g.histoPath);
        EXPECT_EQ(dataInputs(history), 1) << history;
        EXPECT_EQ(replayInFreshProgram(history), std::vector<std::string>{});
        EXPECT_TRUE(group("b") == b) << firstDifference(group("b"), b);
    }
}

// A history written before the refused input was left out holds it, the session's next input after it: its
// replay says the refusal, as the session did, and plays on to its end, storing the group. The history of
// the replay holds the session's steps without the refused input. The replay stopped at the refused input.
TEST_F(SessionReplay, AnOlderHistoryPlaysOnAfterTheInputTheCorrectionRefused) {
    f->CReadFiles_Click();
    f->EnterDataOK_Click();
    applyRing();
    storeGroup("good");
    const std::map<std::string, std::string> live = storedGroup("good");
    const std::string history = readTextFile(g.histoPath);
    std::string refused = history.substr(0, history.find("Filter\r\n"));
    refused.replace(refused.find("150000 0.83"), 6, "1E-37");

    const std::vector<std::string> shown = replayInFreshProgram(refused + history);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].find("Data file 1 cannot be corrected"), 0u) << shown[0];
    EXPECT_EQ(storedGroup("good"), live);
    EXPECT_EQ(readTextFile(g.histoPath), history);
}

// A demonstration window closed by its close box without a choice (the classic input then recorded
// nothing), or a demonstration (the first, whose filter's second rectangle 58 71 1 128 the filter window
// kept in its second row; the fifth, whose repeat count 4 it kept), then the README's walk-through: the
// sample set, the ring, a group stored. The user's steps give the stored files, the filter window and the
// history of a fresh program; the history, which held the demonstration's "EnterData" without its block and
// then its "Filter" and fit records, replays in a fresh program to the same files. The demonstration leaves
// the files the user's settings are kept in as it found them: its filter, its fit set-up and its fast-start
// records were the next start's.
TEST_F(SessionReplay, AfterADemonstrationTheUsersStepsGiveAFreshProgramsFilesAndHistory) {
    const char* const settings[] = {"datv/VRQfilter.txt", "datv/FITdat.txt",   "datv/FitContext.txt",
                                    "datv/FastStart.txt", "datv/IDSource.txt", "datv/Csmooth.txt"};
    const auto settingsFiles = [&] {
        std::map<std::string, std::string> files;
        for (const char* name : settings) files[name] = fs::exists(path(name)) ? read(name) : "<missing>";
        return files;
    };
    const auto freshStart = [&] {
        ClassicInputTest::SetUp();
        g.iHelpBeg = 0;
    };
    freshStart();
    readmeWalkThrough("good");
    const std::map<std::string, std::string> fresh = storedGroup("good");
    const std::vector<std::string> freshFilter = filterBoxes();
    const std::string freshHistory = readTextFile(g.histoPath);

    // 0: the demonstration window closed by its close box, none chosen.
    for (int demo : {0, 1, 5}) {
        SCOPED_TRACE("demonstration " + std::to_string(demo));
        freshStart();
        const std::map<std::string, std::string> before = settingsFiles();
        forms::form<Form1>().ExecDemo_Click();
        if (demo == 0) {
            forms::form<Demo>().widget()->close();
        } else {
            forms::form<Demo>().CDemo[demo - 1].Click();
            ASSERT_EQ(g.iOldProcess, 0);
            EXPECT_EQ(settingsFiles(), before);
            // The demonstration's curves stored: a step on its data, which no history of the user's holds.
            storeGroup("demo");
        }
        readmeWalkThrough("good");
        EXPECT_EQ(storedGroup("good"), fresh);
        EXPECT_EQ(filterBoxes(), freshFilter);
        const std::string history = readTextFile(g.histoPath);
        EXPECT_EQ(history, freshHistory);

        EXPECT_EQ(replayInFreshProgram(history), std::vector<std::string>{});
        EXPECT_EQ(storedGroup("good"), fresh);
    }
}

// QUIT after a demonstration keeps the user's fit set-up and fast-start file as they were before it: the
// next start's fast start replayed the demonstration's fit on the user's input.
TEST_F(SessionReplay, AQuitAfterADemonstrationKeepsTheUsersFastStart) {
    g.iHelpBeg = 0;
    readmeWalkThrough("good");
    const auto fitFiles = [&] {
        std::vector<std::string> files;
        for (const char* name : {"datv/FastStart.txt", "datv/FITdat.txt"})
            files.push_back(fs::exists(path(name)) ? read(name) : "<missing>");
        return files;
    };
    const std::vector<std::string> before = fitFiles();
    forms::form<Form1>().ExecDemo_Click();
    forms::form<Demo>().CDemo[0].Click();
    forms::form<Form3>().CmdQuit_Click();
    EXPECT_EQ(fitFiles(), before);
}
