#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/form1.h"
#include "input_classic/fenterdata.h"
#include "input_classic/layout.h"
#include "platform/forms/file_dialog.h"
#include "platform/forms/message_box.h"
#include "state/program_state.h"
#include "support/classic_input.h"
#include "support/program_dir.h"

namespace {

// The files are chosen and removed, not read: what the tests look at is the input as the form shows it.
class RemoveFilesTest : public WindowsTest {
protected:
    // A choice makes the program directory the current one; the next test gets its own.
    void SetUp() override {
        cwd = std::filesystem::current_path();
        WindowsTest::SetUp();
        forms::form<Form1>();
        f = &forms::form<FEnterData>();
        g.Dir_data = dir;
        shown.emplace();
    }
    static std::string name(int k) { return "s" + std::to_string(k) + ".001"; }
    // n data files chosen, row r showing monitor 100 r + 100 and wavelength r + 1.
    void choose(int n) {
        std::vector<std::string> paths;
        for (int k = 1; k <= n; ++k) paths.push_back(dir + name(k));
        forms::queueOpenFile(paths);
        f->CInSample_Click();
        for (int r = 0; r < std::min(n, 16); ++r) {
            f->Mdata1[r].Text(std::to_string(100 * r + 100));
            f->WData1[r].Text(std::to_string(r + 1));
        }
        forms::clearMessages();
    }
    void remove(int row) {
        f->CDeleteFile_Click();
        f->NData_Click(row);
    }
    void TearDown() override {
        shown.reset();
        std::filesystem::current_path(cwd);
        WindowsTest::TearDown();
    }
    std::filesystem::path cwd;
    FEnterData* f = nullptr;
    std::optional<InputAsShown> shown;
};

TEST_F(RemoveFilesTest, RowsBelowMoveUp) {
    choose(4);
    g.Monit(g.Nbc + 2) = 55;
    f->Mdata1[2].Text(""); // an empty text leaves the slot's number as it was
    // What the last read of each file found in its slot moves with its values (the wavelength here; the
    // monitor left empty stays).
    for (int k = 1; k <= 4; ++k)
        for (const size_t v : {0, 2})
            g.slotRead(g.Nbc + k).stoodText[v] = "read of file " + std::to_string(k);
    f->CDeleteFile_Click();
    EXPECT_EQ(forms::shownMessages(), std::vector<std::string>{"Click on the file name to be deleted"});
    EXPECT_EQ(g.iDelete, 1);
    f->NData_Click(1);

    EXPECT_EQ(g.iDelete, 0);
    EXPECT_EQ(g.NbSamples, 2);
    EXPECT_EQ(g.ndlu, 3);
    EXPECT_EQ(read("datv/NbSamples.txt"), " 3 \r\n");
    EXPECT_EQ(g.C_fn(g.Nbc + 2), dir + name(3));
    EXPECT_EQ(g.C_fn(g.Nbc + 3), dir + name(4));
    EXPECT_EQ(f->NData[1].Text(), name(3));
    EXPECT_EQ(f->NData[2].Text(), name(4));
    EXPECT_EQ(f->Mdata1[1].Text(), "");
    EXPECT_EQ(g.Monit(g.Nbc + 2), 55);
    EXPECT_EQ(f->Mdata1[2].Text(), "400");
    EXPECT_EQ(g.C_Monit(g.Nbc + 3), "400");
    EXPECT_EQ(g.Monit(g.Nbc + 3), 400);
    EXPECT_EQ(g.C_Wav(g.Nbc + 2), "3");
    EXPECT_EQ(g.EWav, 4); // the last row shifted
    EXPECT_TRUE(f->NData[2].Visible());
    EXPECT_FALSE(f->NData[3].Visible());
    EXPECT_FALSE(f->ThData1[3].Visible());
    // The full list of data paths moves up too.
    EXPECT_EQ(g.nc(g.Nbc + 2), dir + name(3));
    EXPECT_EQ(g.nc(g.Nbc + 3), dir + name(4));
    EXPECT_EQ(g.nc(g.Nbc + 4), "");
    EXPECT_EQ(g.slotRead(g.Nbc + 2).stoodText[2], "read of file 3");
    EXPECT_EQ(g.slotRead(g.Nbc + 2).stoodText[0], "read of file 2") << "a monitor that stayed keeps its own";
    EXPECT_EQ(g.slotRead(g.Nbc + 3).stoodText[2], "read of file 4");

    // The next choice goes after the last file left.
    forms::queueOpenFile({dir + name(5)});
    f->DataFileName_Click();
    EXPECT_EQ(g.C_fn(g.Nbc + 4), dir + name(5));
    EXPECT_EQ(f->NData[3].Text(), name(5));
}

TEST_F(RemoveFilesTest, FirstLastAndOnlyRows) {
    choose(3);
    remove(0);
    EXPECT_EQ(f->NData[0].Text(), name(2));
    EXPECT_EQ(f->NData[1].Text(), name(3));
    EXPECT_FALSE(f->NData[2].Visible());

    // The only file: no data file is left, and the row goes.
    forms::unloadAll();
    forms::collectUnloaded();
    write("datv/NbSamples.txt", " 0 \r\n");
    f = &forms::form<FEnterData>();
    choose(1);
    remove(0);
    EXPECT_EQ(g.NbSamples, 0);
    EXPECT_EQ(g.ndlu, 1);
    EXPECT_EQ(read("datv/NbSamples.txt"), " 0 \r\n");
    EXPECT_FALSE(f->NData[0].Visible());

    // The 16th of 16 rows: nothing moves, the row is emptied and hidden.
    write("datv/NbSamples.txt", " 0 \r\n");
    choose(16);
    remove(15);
    EXPECT_EQ(f->NData[15].Text(), "");
    EXPECT_EQ(f->Mdata1[15].Text(), "");
    EXPECT_FALSE(f->NData[15].Visible());
    EXPECT_EQ(f->NData[14].Text(), name(15));
    EXPECT_EQ(g.NbSamples, 14);
}

TEST_F(RemoveFilesTest, SerialRunStaysInsideTheTables) {
    choose(18);
    remove(3);
    EXPECT_EQ(g.NbSamples, 16);
    EXPECT_EQ(g.ndlu, 1);
    EXPECT_EQ(read("datv/NbSamples.txt"), " 17 \r\n");
    EXPECT_EQ(f->NData[3].Text(), name(5));
    EXPECT_EQ(f->NData[14].Text(), name(16));
    // The last row takes the file that became the 16th, from the full list, which moves up too.
    EXPECT_EQ(f->NData[15].Text(), name(17));
    EXPECT_EQ(g.C_fn(20), dir + name(17));
    EXPECT_EQ(f->Mdata1[15].Text(), "");
    EXPECT_EQ(g.nc(g.Nbc + 4), dir + name(5));
    EXPECT_EQ(g.nc(g.Nbc + 17), dir + name(18));
    EXPECT_EQ(g.nc(g.Nbc + 18), "");

    remove(15);
    EXPECT_EQ(f->NData[15].Text(), name(18));
    EXPECT_EQ(g.NbSamples, 15);
}

TEST_F(RemoveFilesTest, CorrectionRows) {
    struct Case {
        void (FEnterData::*click)();
        int16_t* flag;
        int slot;
        forms::TextBox FEnterData::*nameBox;
        forms::TextBox FEnterData::*monitorBox;
        forms::CommandButton FEnterData::*button;
    };
    const Case cases[] = {
        {&FEnterData::NReference_Click, &g.iRefFile, 1, &FEnterData::NReference, &FEnterData::MReference,
         &FEnterData::RefFNa},
        {&FEnterData::NCalibration_Click, &g.iCalFile, 2, &FEnterData::NCalibration,
         &FEnterData::MCalibration, &FEnterData::CalFNa},
        {&FEnterData::NBackground_Click, &g.iBckFile, 3, &FEnterData::NBackground, &FEnterData::MBackground,
         &FEnterData::EmptyCNa},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        *c.flag = 1;
        g.C_fn(c.slot) = dir + "role.001";
        g.sRefFile = "role.001";
        PosiWindows1();
        (f->*c.nameBox).Text("role.001");
        (f->*c.monitorBox).Text("5");

        // not (f->*c.click)(): see scripts/test-sanitizers.sh
        std::invoke(c.click, *f); // without "Delete a file" first: nothing
        EXPECT_EQ(*c.flag, 1);
        EXPECT_EQ((f->*c.nameBox).Text(), "role.001");

        f->CDeleteFile_Click();
        std::invoke(c.click, *f);
        EXPECT_EQ(*c.flag, 0);
        EXPECT_EQ(g.C_fn(c.slot), "");
        EXPECT_EQ((f->*c.nameBox).Text(), "");
        EXPECT_EQ((f->*c.monitorBox).Text(), "");
        EXPECT_FALSE((f->*c.monitorBox).Visible());
        EXPECT_FALSE((f->*c.button).Visible());
        EXPECT_EQ(g.iDelete, 0);
    }
    EXPECT_EQ(g.sRefFile, "role.001");
}

} // namespace

namespace {

// A correction file removed after the set was read with it: reading and confirming the input again gives
// the map of the set chosen without it. The removed file's map went on correcting the data: its slot kept
// the transmission by which the correction takes a role. A removed water leaves no calibration named for
// the data either: the calibration type kept the water's, which the results panel, a stored group's report
// and a corrected file name.
class RemovedRoleTest : public ClassicSampleTest {};

TEST_F(RemovedRoleTest, ARemovedCorrectionFileNoLongerCorrects) {
    struct Role {
        int slot;
        int16_t* flag;
        void (FEnterData::*remove)();
    };
    const Role roles[] = {{1, &g.iRefFile, &FEnterData::NReference_Click},
                          {2, &g.iCalFile, &FEnterData::NCalibration_Click},
                          {3, &g.iBckFile, &FEnterData::NBackground_Click}};
    for (const Role& role : roles) {
        SCOPED_TRACE(role.slot);
        SetUp();
        *role.flag = 0;
        g.C_fn(role.slot).clear();
        f->CReadFiles_Click();
        f->EnterDataOK_Click();
        const float without = g.Imax;

        SetUp();
        f->CReadFiles_Click();
        f->EnterDataOK_Click();
        ASSERT_NE(g.Imax, without);
        f->CDeleteFile_Click();
        std::invoke(role.remove, *f);
        f->CReadFiles_Click();
        f->EnterDataOK_Click();
        EXPECT_EQ(g.Trans(role.slot), 0.0f);
        EXPECT_EQ(g.Imax, without);
        EXPECT_EQ(g.nnormt, role.slot == 2 ? 0 : 1);
    }
}

} // namespace

namespace {

// Data files removed from the input, or a role file chosen again after a replay: every name the program
// writes is that of a file it read. The stored curves, their reports, the capture and the replay of the
// history named the removed file (the full list of data paths stood still under 17 files), and a role
// chosen again after a replay the replayed one.
class RemovedFileNamesTest : public ClassicSampleTest {
protected:
    struct Case {
        const char* name;
        bool afterReplay;                // the input is the one a replay of a treatment left
        std::vector<std::string> chosen; // data files chosen in that order (none: those in force)
        int removedRow;                  // the data row removed (-1: none)
        std::vector<std::string> added;  // data files chosen after the removal
        const char* calibration;         // the file chosen again as the calibration
        std::vector<std::string> stored; // the data files whose curves are stored, in order
    };

    // The transmission each sample file gives.
    static std::string transmissionOf(const std::string& name) {
        const std::map<std::string, std::string> t = {
            {"KQsphere", "0.83"}, {"KQwater", "0.52"}, {"KQbackground", "1"}, {"KQempty_cell", "0.94"}};
        return t.at(name);
    }
    void chooseData(const std::vector<std::string>& names) {
        std::vector<std::string> paths;
        for (const std::string& n : names) paths.push_back(path("sample/" + n + ".dat"));
        forms::queueOpenFile(paths);
        f->CInSample_Click();
    }
    // Read, confirmed (the several files calculated together), the ring applied and the curves stored.
    void readAndStore() {
        f->CReadFiles_Click();
        f->EnterDataOK_Click();
        if (g.ndlu > 1) forms::form<FMult>().CMult_Click(2);
        applyRing();
        storeGroup("x");
    }
    std::vector<std::string> tmpNames(const std::string& ending) const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(path("tmp"))) {
            const std::string n = e.path().filename().string();
            if (n.ends_with(ending)) names.push_back(n);
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    // The stored files are those of the files stored, each report naming its own file and the calibration.
    void expectStored(const Case& c) const {
        std::vector<std::string> expected;
        for (const std::string& n : c.stored) expected.push_back(n + "_xF.txt");
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(tmpNames("_xF.txt"), expected);
        for (const std::string& n : c.stored) {
            const std::vector<std::string> report = crlfLines(read("tmp/" + n + "_xF.txt"));
            ASSERT_GE(report.size(), 6u) << n;
            EXPECT_EQ(report[1],
                      "sample file        " + path("sample/" + n + ".dat") + "     " + transmissionOf(n));
            const std::string calibration = c.calibration ? c.calibration : "KQwater";
            EXPECT_EQ(report[5].rfind("calibration file   " + path("sample/" + calibration + ".dat") +
                                          "     " + transmissionOf(calibration),
                                      0),
                      0u)
                << report[5];
        }
    }
};

} // namespace

TEST_F(RemovedFileNamesTest, EveryNameWrittenIsThatOfAFileRead) {
    const Case cases[] = {
        {"the first of 2", false, {"KQwater", "KQsphere"}, 0, {}, nullptr, {"KQsphere"}},
        // The empty cell less itself holds no intensity: its grouped data files are not written.
        {"the middle of 3, then one added",
         false,
         {"KQsphere", "KQwater", "KQbackground"},
         1,
         {"KQempty_cell"},
         nullptr,
         {"KQsphere", "KQbackground"}},
        {"the last of 3",
         false,
         {"KQwater", "KQsphere", "KQbackground"},
         2,
         {},
         nullptr,
         {"KQwater", "KQsphere"}},
        {"a calibration chosen again after a replay", true, {}, -1, {}, "KQsphere", {"KQsphere"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp(); // a fresh program folder
        if (c.afterReplay) {
            readAndStore();
            replayInFreshProgram(readTextFile(g.histoPath));
            f = &forms::form<FEnterData>();
            forms::queueOpenFile({path(std::string("sample/") + c.calibration + ".dat")});
            f->CInCalibrate_Click();
        } else {
            withoutDataFiles();
            chooseData(c.chosen);
            f->CDeleteFile_Click();
            f->NData_Click(c.removedRow);
            if (!c.added.empty()) chooseData(c.added);
        }
        forms::clearMessages();
        readAndStore();
        expectStored(c);

        // The capture: its results file and its picture, named after the first data file.
        Form3& w = forms::form<Form3>();
        w.Bimage_Click();
        forms::form<Form1>().TimerCapture_Timer();
        const std::vector<std::string> pictures = tmpNames(".jpg");
        ASSERT_EQ(pictures.size(), 1u);
        EXPECT_TRUE(pictures[0].starts_with(c.stored[0] + "_")) << pictures[0];
        const std::vector<std::string> results = tmpNames(".txt");
        EXPECT_EQ(std::count_if(results.begin(), results.end(),
                                [](const std::string& n) { return n.starts_with("results_"); }),
                  1);
        EXPECT_EQ(std::count_if(
                      results.begin(), results.end(),
                      [&](const std::string& n) { return n.starts_with("results_" + c.stored[0] + "_"); }),
                  1);

        // The replay stores the same files under the same names.
        replayInFreshProgram(readTextFile(g.histoPath));
        expectStored(c);
    }
}

// The row a removal leaves behind shows, for the file chosen into it next, what it showed before any file
// was read into it, with what the user typed for it: it showed the values the removed file, or the file that
// moved up from it, had read (the monitor, transmission and thickness of another file beside the new name).
TEST_F(RemovedFileNamesTest, ARowLeftByARemovalShowsNothingOfTheFilesRead) {
    struct Case {
        const char* name;
        std::vector<std::string> chosen;
        int removedRow;
        // The transmission the row shows for the file added: the one typed in the last row after the read,
        // or the first data file's 1 the reading step gives it on a fresh run, or none.
        std::string leftTransmission;
        bool typed;
        std::string added;
        const char* readTransmission; // what the added file's row holds once read
    };
    const Case cases[] = {
        {"the only file", {"KQsphere"}, 0, "1", false, "KQwater", "0.52"},
        {"the first of 2", {"KQwater", "KQsphere"}, 0, "", false, "KQempty_cell", "0.94"},
        {"the first of 2, a transmission typed",
         {"KQwater", "KQsphere"},
         0,
         "0.5",
         true,
         "KQempty_cell",
         "0.94"},
    };
    const auto rowTexts = [&](int r) {
        return std::vector<std::string>{
            f->Mdata1[r].Text(),     f->TData1[r].Text(),     f->WData1[r].Text(),
            f->DData1[r].Text(),     f->CData1[r].Text(),     f->CentrXData[r].Text(),
            f->CentrYData[r].Text(), f->CentrSData[r].Text(), f->ThData1[r].Text()};
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        withoutDataFiles();
        chooseData(c.chosen);
        const int left = static_cast<int>(c.chosen.size()) - 1; // the row the removal leaves
        std::vector<std::string> unread = rowTexts(left);
        f->CReadFiles_Click();
        ASSERT_NE(rowTexts(left), unread);
        if (c.typed) {
            f->TData1[left].Text(c.leftTransmission);
            int enter = 13;
            f->TData1_KeyPress(left, enter);
        }
        unread[1] = c.leftTransmission;
        f->CDeleteFile_Click();
        f->NData_Click(c.removedRow);
        chooseData({c.added});
        EXPECT_EQ(f->NData[left].Text(), c.added + ".dat");
        EXPECT_EQ(rowTexts(left), unread);

        f->CReadFiles_Click();
        EXPECT_EQ(f->TData1[left].Text(), c.readTransmission);
        EXPECT_EQ(g.Trans(g.Nbc + left + 1), std::stof(c.readTransmission));
        forms::clearMessages();
    }
}
