// The data input as a serial run leaves it: three data files chosen in the input form, "Serial run"
// chosen for them, the ring applied, then "serial run" in the workspace. Each file of the run is read in
// the first data row's place; the input form shows the file in force once, and its OK and "Read files +
// OK" treat and record that file. Once the run is over that file alone is the input, which a new choice adds
// to.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/history.h"
#include "support/classic_input.h"
#include "workspace/form3.h"

namespace {

class SerialRunInput : public ClassicSampleTest {
protected:
    // The three files chosen in the form (the input had none), read, confirmed, "Serial run" chosen, the
    // ring applied and the run started.
    // With a suffix, the ring's curves stored under it before the run.
    void prepareAndStart(bool ring = true, const std::string& storedAs = "") {
        withoutDataFiles();
        chooseSerialRunOfThree();
        if (ring) applyRing();
        if (!storedAs.empty()) storeGroup(storedAs);
        forms::form<Form3>().Cseq_Click();
    }
    // Ticks until the run is over, or until `rank` is the file in place and its steps are played.
    static void play(int rank = 0) {
        Form3& w = forms::form<Form3>();
        for (int ticks = 0; w.TimerSeq.Enabled() && ticks < 500; ++ticks) {
            if (rank > 0 && g.nseqrank == rank && g.iSeqStep == g.nSeqSteps - 1) break;
            w.TimerSeq_Timer();
        }
    }
    // The files of tmp/ whose name holds `part`, each with what it holds, the program folder's path taken out
    // of it (a report names its data file with its path).
    std::map<std::string, std::string> tmpFiles(const std::string& part) const {
        std::map<std::string, std::string> found;
        for (const auto& e : std::filesystem::directory_iterator(path("tmp"))) {
            const std::string name = e.path().filename().string();
            if (name.find(part) == std::string::npos) continue;
            std::string text = readTextFile(e.path().string());
            for (size_t at; (at = text.find(dir)) != std::string::npos;) text.erase(at, dir.size());
            found[name] = text;
        }
        return found;
    }
    // The files whose picture is in tmp/: the names before "_<time>.jpg".
    std::set<std::string> pictures() const {
        std::set<std::string> names;
        for (const auto& [name, text] : tmpFiles(".jpg")) names.insert(name.substr(0, name.rfind('_')));
        return names;
    }
    // The names in the data rows the form shows.
    std::vector<std::string> shownDataFiles() const {
        std::vector<std::string> names;
        for (int r = 0; r < 16; ++r)
            if (f->NData[r].Visible()) names.push_back(f->NData[r].Text());
        return names;
    }
    // The data files of the history's last "EnterData" block: its count, then each file's path line.
    std::vector<std::string> lastRecordedDataFiles() const {
        const std::string history = readTextFile(g.histoPath);
        size_t at = history.rfind("Samples number ");
        if (at == std::string::npos) return {};
        std::vector<std::string> lines;
        for (size_t end; (end = history.find("\r\n", at)) != std::string::npos; at = end + 2) {
            const std::string line = history.substr(at, end - at);
            if (!lines.empty() && line.find(' ') == std::string::npos) break; // the next keyword
            if (lines.empty() || line.starts_with("sample/")) lines.push_back(line);
        }
        return lines;
    }
};

} // namespace

// Run to its end, or stopped on its second file: the form shows the file in force in the data row, once,
// and its OK and "Read files + OK" read, show and record that file: alone after the run's end, as the file of
// its list it treats in a run stopped, which "serial run" goes on with.
TEST_F(SerialRunInput, TheFormShowsTheFileInForceOnce) {
    struct Case {
        const char* name;
        int stopAt; // 0: to the end
        const char* inForce;
        const char* recordedCount;
    };
    const Case cases[] = {{"to the end", 0, "KQbackground.dat", "Samples number 1"},
                          {"stopped", 2, "KQwater.dat", "Samples number 3"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClassicSampleTest::SetUp(); // a fresh start
        prepareAndStart();
        play(c.stopAt);
        Form3& w = forms::form<Form3>();
        EXPECT_EQ(g.nseqrank, c.stopAt == 0 ? 4 : c.stopAt);
        w.TimerSeq.Enabled(false);
        ASSERT_EQ(history::shortName(g.C_fn(g.Nbc + 1)), c.inForce);
        EXPECT_EQ(shownDataFiles(), std::vector<std::string>{c.inForce});

        for (bool readFirst : {false, true}) {
            SCOPED_TRACE(readFirst ? "Read files + OK" : "OK");
            f->Show();
            if (readFirst)
                f->CreadFilesOK_Click();
            else
                f->EnterDataOK_Click();
            EXPECT_EQ(history::shortName(g.C_fn(g.Nbc + 1)), c.inForce);
            EXPECT_EQ(fileTableLine("Filename"), std::string("Filename   ") + c.inForce);
            EXPECT_EQ(lastRecordedDataFiles(),
                      (std::vector<std::string>{c.recordedCount,
                                                std::string("sample/") + c.inForce + " " + c.inForce}));
            EXPECT_EQ(shownDataFiles(), std::vector<std::string>{c.inForce});
        }
        // The history replays to the same input.
        // The blocked beam corrected by itself is negative everywhere, which its map says.
        for (const std::string& m : replayInFreshProgram(readTextFile(g.histoPath)))
            EXPECT_EQ(m, "Intensity is negative for all pixels");
        f = &forms::form<FEnterData>();
        EXPECT_EQ(history::shortName(g.C_fn(g.Nbc + 1)), c.inForce);
        EXPECT_EQ(shownDataFiles(), std::vector<std::string>{c.inForce});
    }
}

// Files chosen in the form while the run plays stay the form's choice, shown in their rows: the readings of
// the run's files show them again after each file. Read after the run, they are the files the rows showed.
TEST_F(SerialRunInput, FilesChosenWhileTheRunPlaysStayShown) {
    prepareAndStart();
    play(2);
    forms::queueOpenFile({path("sample/KQsphere.dat")});
    f->CInSample_Click();
    const std::vector<std::string> chosen = shownDataFiles();
    ASSERT_EQ(chosen.size(), 4u);
    EXPECT_EQ(chosen.back(), "KQsphere.dat");
    play();
    EXPECT_FALSE(forms::form<Form3>().TimerSeq.Enabled());
    EXPECT_EQ(history::shortName(g.C_fn(g.Nbc + 1)), "KQbackground.dat");
    // The choice's first row follows the file in force, as a value the choice kept from it does.
    const std::vector<std::string> shown = shownDataFiles();
    ASSERT_EQ(shown.size(), chosen.size());
    EXPECT_EQ(shown.back(), "KQsphere.dat");
    // Read after the run and treated together, each file is stored under its own name: the first under that
    // of the file its row shows, the run's last (it was named after the run's first).
    f->CReadFiles_Click();
    f->EnterDataOK_Click();
    forms::form<FMult>().CMult_Click(2);
    applyRing();
    storeGroup("aft");
    const std::array<const char*, 3> stored[] = {{"KQbackground", "KQbackground", "1"},
                                                 {"KQwater", "KQwater", "0.52"},
                                                 {"KQbackground_2", "KQbackground", "1"},
                                                 {"KQsphere", "KQsphere", "0.83"}};
    for (const auto& [name, file, trans] : stored) {
        const std::vector<std::string> report = crlfLines(read("tmp/" + std::string(name) + "_aftF.txt"));
        ASSERT_GE(report.size(), 2u) << name;
        EXPECT_EQ(report[1],
                  "sample file        " + path("sample/" + std::string(file) + ".dat") + "     " + trans);
    }
}

// A run whose files get the data input alone ends its history on the last file's input and its row, and an
// OK in the form after the run on that input: the history replays to that file. The replay took the end
// of the file for a block cut short.
TEST_F(SerialRunInput, AHistoryEndingOnTheInputOfARunsFileReplays) {
    prepareAndStart(false);
    play();
    ASSERT_EQ(g.nseqrank, 4);
    std::string history = readTextFile(g.histoPath);
    ASSERT_TRUE(
        history.ends_with("Samples number 3\r\nsample/KQbackground.dat KQbackground.dat\r\n150000 1 6 "
                          "2000 5 64.5 64.5 4 0.1\r\nEndSeq\r\nrow\r\n"));
    for (bool okAfterTheRun : {false, true}) {
        SCOPED_TRACE(okAfterTheRun ? "OK after the run" : "the run's history");
        if (okAfterTheRun) {
            ClassicSampleTest::SetUp(); // a fresh start
            prepareAndStart();
            play();
            f->Show();
            f->EnterDataOK_Click();
            history = readTextFile(g.histoPath);
        }
        // The blocked beam corrected by itself is negative everywhere, which its map says.
        for (const std::string& m : replayInFreshProgram(history))
            EXPECT_EQ(m, "Intensity is negative for all pixels");
        f = &forms::form<FEnterData>();
        EXPECT_EQ(history::shortName(g.C_fn(g.Nbc + 1)), "KQbackground.dat");
        EXPECT_EQ(shownDataFiles(), std::vector<std::string>{"KQbackground.dat"});
        EXPECT_EQ(readTextFile(g.histoPath), history);
    }
}

// Each file of a run stores its regrouped curves under its own name, and its report's second line names
// that file with its own transmission, in the run and in its replay; the replay writes the run's results
// table too. The run had named each report after the first file, with the file's own transmission.
TEST_F(SerialRunInput, EachStoredReportNamesItsOwnFileLiveAndReplayed) {
    // The transmission each sample file gives (its reading shows it in the file table).
    const std::pair<const char*, const char*> files[] = {
        {"KQsphere", "0.83"}, {"KQwater", "0.52"}, {"KQbackground", "1"}};
    prepareAndStart(true, "ser");
    play();
    ASSERT_EQ(g.nseqrank, 4);
    const std::string table = read("tmp/" + g.seqResPath);
    const std::string tableName = g.seqResPath;
    const std::string history = readTextFile(g.histoPath);

    auto expectOwnNames = [&](const std::string& where) {
        SCOPED_TRACE(where);
        for (const auto& [name, trans] : files) {
            const std::vector<std::string> report = crlfLines(read("tmp/" + std::string(name) + "_serF.txt"));
            ASSERT_GE(report.size(), 2u) << name;
            EXPECT_EQ(report[1],
                      "sample file        " + path("sample/" + std::string(name) + ".dat") + "     " + trans);
        }
    };
    expectOwnNames("the run");
    ASSERT_EQ(crlfLines(table).size(), 4u);

    replayInFreshProgram(history);
    expectOwnNames("its replay");
    EXPECT_EQ(g.seqResPath, tableName);
    EXPECT_EQ(read("tmp/" + g.seqResPath), table);
}

// Files treated together after a run are stored under their own names, the run's last file, which the
// choice adds to, among them: the run left its rank behind, and every file was named after the one its last
// file was read into; the first file was named after the run's first.
TEST_F(SerialRunInput, SeveralFilesTreatedTogetherAfterARunKeepTheirNames) {
    prepareAndStart(false);
    play();
    ASSERT_EQ(g.nseqrank, 4);
    forms::queueOpenFile({path("sample/KQwater.dat"), path("sample/KQsphere.dat")});
    f->Show();
    f->CInSample_Click();
    f->CReadFiles_Click();
    f->EnterDataOK_Click();
    forms::form<FMult>().CMult_Click(2);
    applyRing();
    storeGroup("aft");
    for (const auto& [name, trans] :
         {std::pair{"KQbackground", "1"}, std::pair{"KQwater", "0.52"}, std::pair{"KQsphere", "0.83"}}) {
        const std::vector<std::string> report = crlfLines(read("tmp/" + std::string(name) + "_aftF.txt"));
        ASSERT_GE(report.size(), 2u) << name;
        EXPECT_EQ(report[1],
                  "sample file        " + path("sample/" + std::string(name) + ".dat") + "     " + trans);
    }
    EXPECT_FALSE(std::filesystem::exists(path("tmp/KQwater_2_aftF.txt")));
}

// A second serial run in the same program plays the steps recorded for it: after a run of the three files
// with the ring, three files chosen again, "Serial run", the ring and a store: each file of the second run
// stores its group as a fresh program's run does, with its picture, and the session's history replays to
// the same groups. The step list was emptied only at start: the second run played the first run's steps,
// stopped at the first run's end, and only the file treated by hand stored its group.
TEST_F(SerialRunInput, ASecondRunPlaysItsOwnSteps) {
    const std::set<std::string> names = {"KQsphere", "KQwater", "KQbackground"};
    prepareAndStart(true, "run2");
    play();
    const std::map<std::string, std::string> fresh = tmpFiles("_run2");
    ASSERT_EQ(fresh.size(), 4 * names.size()); // the curve, its report, its intensities, its Q

    ClassicSampleTest::SetUp(); // a fresh start
    prepareAndStart();
    play();
    ASSERT_EQ(g.nseqrank, 4);
    for (const auto& [name, text] : tmpFiles(".jpg")) std::filesystem::remove(path("tmp/" + name));
    chooseSerialRunOfThree();
    applyRing();
    storeGroup("run2");
    forms::form<Form3>().Cseq_Click();
    play();
    EXPECT_FALSE(forms::form<Form3>().TimerSeq.Enabled());
    EXPECT_EQ(read("datv/store_seq.txt"), "DrawMap\r\nFilter\r\nStore_file\r\nEndSeq\r\n");
    EXPECT_EQ(tmpFiles("_run2"), fresh);
    EXPECT_EQ(pictures(), names);

    replayInFreshProgram(readTextFile(g.histoPath));
    EXPECT_EQ(tmpFiles("_run2"), fresh);
    EXPECT_EQ(read("datv/store_seq.txt"), "DrawMap\r\nFilter\r\nStore_file\r\nEndSeq\r\n");
}

// A second serial run's table is named after the file "capture" took last, as a fresh program names its run:
// none without a capture (the name of the first run's table, which a fresh program wrote), the file shown
// with one taken while the run is prepared. The rows of the first run are not captures. The history's record
// of the table names the same file, and the session's replay writes the second table under that name. The
// second table was named after the first run's last file: "Results_KQbackground_...", "table KQbackground".
TEST_F(SerialRunInput, ASecondRunsTableIsNamedAfterTheCaptureTakenLast) {
    for (const bool captured : {false, true}) {
        SCOPED_TRACE(captured ? "a capture taken" : "no capture");
        ClassicSampleTest::SetUp();
        prepareAndStart();
        play();
        const std::string freshName = g.seqResPath;
        ASSERT_EQ(freshName.substr(0, 9), "Results__");
        chooseSerialRunOfThree();
        applyRing();
        if (captured) forms::form<Form3>().Bimage_Click();
        forms::form<Form3>().Cseq_Click();
        play();
        const std::string name = g.seqResPath;
        EXPECT_EQ(name, captured ? "Results_KQbackground" + freshName.substr(8) : freshName);
        const std::string table = read("tmp/" + name);
        EXPECT_EQ(crlfLines(table).size(), 5u); // the run's last file, then the three chosen
        // The record of each run's first row, which makes its table.
        const std::string history = readTextFile(g.histoPath);
        auto tableRecord = [&](size_t at) { return history.substr(at, history.find("\r\n", at + 8) - at); };
        const size_t first = history.find("EndSeq\r\ntable"), second = history.rfind("EndSeq\r\ntable");
        ASSERT_NE(first, second);
        EXPECT_EQ(tableRecord(second), captured ? "EndSeq\r\ntable KQbackground.dat" : tableRecord(first));

        replayInFreshProgram(history);
        EXPECT_EQ(g.seqResPath, name);
        EXPECT_EQ(read("tmp/" + name), table);
    }
}

// Data files chosen after a run, of three files or of more than 16, add to the file the form shows, the
// run's last: the form lists that file and the three chosen, and the run prepared for them goes over exactly
// those rows, one row of its table per file. The same after the run's replay in a fresh program, and the
// session's history replays to the same table and stored groups. The choice added to the run's list: six
// rows after three files (twenty, one shown, after seventeen), and the second run went over all of them.
TEST_F(SerialRunInput, AChoiceAfterARunAddsToTheFileShown) {
    struct Case {
        const char* name;
        int files;
    };
    const Case cases[] = {{"three files", 3}, {"seventeen files", 17}};
    // The run's last file (KQbackground in both lists), then the three chosen.
    const std::vector<std::string> rows = {"KQbackground.dat", "KQsphere.dat", "KQwater.dat",
                                           "KQbackground.dat"};
    auto tableNames = [&] {
        std::vector<std::string> names;
        const std::vector<std::string> lines = crlfLines(read("tmp/" + g.seqResPath));
        for (size_t i = 1; i < lines.size(); ++i)
            names.push_back(lines[i].substr(0, lines[i].find(' ')) + ".dat");
        return names;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClassicSampleTest::SetUp(); // a fresh start
        withoutDataFiles();
        if (c.files == 3)
            chooseSerialRunOfThree();
        else
            chooseSerialRunOfSeventeen();
        applyRing();
        forms::form<Form3>().Cseq_Click();
        play();
        ASSERT_EQ(g.nseqrank, c.files + 1);
        const std::string firstRun = readTextFile(g.histoPath);

        f->Show();
        chooseThreeDataFiles();
        EXPECT_EQ(shownDataFiles(), rows);
        f->CReadFiles_Click();
        f->EnterDataOK_Click();
        forms::form<FMult>().CMult_Click(1);
        applyRing();
        storeGroup("run2");
        forms::form<Form3>().Cseq_Click();
        play();
        EXPECT_FALSE(forms::form<Form3>().TimerSeq.Enabled());
        EXPECT_EQ(tableNames(), rows);
        const std::string table = read("tmp/" + g.seqResPath);
        const std::map<std::string, std::string> stored = tmpFiles("_run2");
        const std::string session = readTextFile(g.histoPath);

        replayInFreshProgram(firstRun);
        f = &forms::form<FEnterData>();
        EXPECT_EQ(shownDataFiles(), std::vector<std::string>{"KQbackground.dat"});
        f->Show();
        chooseThreeDataFiles();
        EXPECT_EQ(shownDataFiles(), rows) << "after the run's replay";

        replayInFreshProgram(session);
        EXPECT_EQ(read("tmp/" + g.seqResPath), table);
        EXPECT_EQ(tmpFiles("_run2"), stored);
    }
}

// Once a run is over, the next input that is no serial run records no step of a run and offers no "serial
// run", as in a program that ran none: one file chosen in the run's file's place, two files side by side,
// "next". store_seq.txt keeps the steps of the run prepared last. The rank the run left made every step
// of the next input a recorded one ("Filter", "Store_file" after the run's "EndSeq"), and the button stayed.
TEST_F(SerialRunInput, AnInputAfterARunIsNoPartOfIt) {
    struct Case {
        const char* name;
        std::vector<std::string> files; // chosen in place of the run's file; none: "next"
        int16_t choice;                 // the several-files answer, 0 for one file
    };
    const Case cases[] = {{"one file", {"sample/KQsphere.dat"}, 0},
                          {"two files side by side", {"sample/KQsphere.dat", "sample/KQwater.dat"}, 2},
                          {"next", {}, 0}};
    const std::string runSteps = "DrawMap\r\nFilter\r\nStore_file\r\nEndSeq\r\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClassicSampleTest::SetUp(); // a fresh start
        prepareAndStart(true, "ser");
        play();
        ASSERT_EQ(g.nseqrank, 4);
        ASSERT_EQ(read("datv/store_seq.txt"), runSteps);
        Form3& w = forms::form<Form3>();
        if (c.files.empty()) {
            w.Cnext_Click();
        } else {
            f->Show();
            for (int i = 0; i < 20 && f->NData[0].Visible() && !f->NData[0].Text().empty(); ++i) {
                f->CDeleteFile_Click();
                f->NData_Click(0);
            }
            std::vector<std::string> paths;
            for (const std::string& file : c.files) paths.push_back(path(file));
            forms::queueOpenFile(paths);
            f->CInSample_Click();
            f->CReadFiles_Click();
            f->EnterDataOK_Click();
            if (c.choice > 0) forms::form<FMult>().CMult_Click(c.choice);
        }
        applyRing({"0", "360", "6", "60"});
        storeGroup("after");
        EXPECT_EQ(read("datv/store_seq.txt"), runSteps);
        EXPECT_FALSE(w.Cseq.Visible());
        EXPECT_EQ(g.nseqrank, 0);
    }
}

// A beam centre typed in the workspace after a run treats the file shown, the run's last, alone: the input
// validated again and recorded is that file, and the run stays over. The rows the form hid came back: the
// run's last file and the rest of its list were recorded as a new input of three files, for which a new
// serial run was prepared.
TEST_F(SerialRunInput, ACentreTypedAfterARunTreatsTheFileShown) {
    prepareAndStart();
    play();
    ASSERT_EQ(g.nseqrank, 4);
    Form3& w = forms::form<Form3>();
    w.TWC1_12[0].Text("65");
    int enter = 13;
    w.TWC1_12_KeyPress(0, enter);
    EXPECT_EQ(lastRecordedDataFiles(),
              (std::vector<std::string>{"Samples number 1", "sample/KQbackground.dat KQbackground.dat"}));
    EXPECT_EQ(g.nseqrank, 4);
    EXPECT_EQ(shownDataFiles(), std::vector<std::string>{"KQbackground.dat"});
}

// "next" after a run, played to its end or stopped on its second file, loads the file after the one shown
// in the folder's order (KQbackground, KQempty_cell, KQsphere, KQwater), live and after the run's replay.
// The run read its further files without listing their folder: "next" went on from the first file.
TEST_F(SerialRunInput, NextAfterARunLoadsTheFileAfterTheOneShown) {
    struct Case {
        const char* name;
        int stopAt; // 0: to the end
        const char* shown;
        const char* next;
    };
    const Case cases[] = {{"to the end", 0, "KQbackground.dat", "KQempty_cell.dat"},
                          {"stopped", 2, "KQwater.dat", "KQbackground.dat"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClassicSampleTest::SetUp(); // a fresh start
        prepareAndStart();
        play(c.stopAt);
        forms::form<Form3>().TimerSeq.Enabled(false);
        const std::string history = readTextFile(g.histoPath);
        for (bool replayed : {false, true}) {
            SCOPED_TRACE(replayed ? "replayed" : "live");
            if (replayed) replayInFreshProgram(history);
            ASSERT_EQ(history::shortName(g.C_fn(g.Nbc + 1)), c.shown);
            forms::form<Form3>().Cnext_Click();
            EXPECT_EQ(history::shortName(g.C_fn(g.Nbc + 1)), c.next);
        }
    }
}

// A serial run over more than 16 files (the spheres, then water and the blocked beam in turn: 17), with the
// ring, played to its end: each file's row holds that file's own sums, and the history replays to the same
// table, the run over as it was. Without the several-files question the "serial run" button stayed hidden,
// and the run recorded no reading of the next file: every row held the first file's sums under its own
// file's name.
TEST_F(SerialRunInput, ARunOverMoreThan16FilesReadsEachFile) {
    withoutDataFiles();
    chooseSerialRunOfSeventeen();
    applyRing();
    Form3& w = forms::form<Form3>();
    ASSERT_TRUE(w.Cseq.Visible());
    w.Cseq_Click();
    play();
    ASSERT_EQ(g.nseqrank, 18);
    const std::string table = read("tmp/" + g.seqResPath);
    const std::vector<std::string> rows = crlfLines(table);
    ASSERT_EQ(rows.size(), 18u);
    // Each name's rows hold the same sums, the three names three different ones.
    std::map<std::string, std::set<std::string>> sums;
    for (size_t i = 1; i < rows.size(); ++i) {
        const size_t blank = rows[i].find(' ');
        sums[rows[i].substr(0, blank)].insert(rows[i].substr(blank));
    }
    ASSERT_EQ(sums.size(), 3u);
    std::set<std::string> distinct;
    for (const auto& [name, values] : sums) {
        EXPECT_EQ(values.size(), 1u) << name;
        distinct.insert(*values.begin());
    }
    EXPECT_EQ(distinct.size(), 3u) << table;

    replayInFreshProgram(readTextFile(g.histoPath));
    EXPECT_EQ(read("tmp/" + g.seqResPath), table);
    EXPECT_EQ(g.nseqrank, 18);
    EXPECT_TRUE(forms::form<Form3>().Cseq.Visible());
    EXPECT_EQ(forms::form<Form3>().Cseq.Caption(), "Serial run");
}
