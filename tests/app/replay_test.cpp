// The replay of history files: the data input of the sample replayed from its block, and files that are
// short, malformed or name what is missing, each ending the replay cleanly with one message (or none
// where the line is simply not a keyword).
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/form1.h"
#include "app/history.h"
#include "app/input_in_force.h"
#include "app/logs.h"
#include "fit_setup/fit_setup_state.h"
#include "graphics/palette_choice.h"
#include "input_classic/fenterdata.h"
#include "masking/ffilter.h"
#include "platform/forms/file_dialog.h"
#include "platform/forms/forms.h"
#include "platform/forms/message_box.h"
#include "platform/text_io.h"
#include "state/program_state.h"
#include "support/classic_input.h"
#include "support/orn_fixtures.h"
#include "workspace/form3.h"

namespace fs = std::filesystem;

namespace {

int lineCount(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

class ReplayTest : public ClassicSampleTest {
protected:
    void SetUp() override {
        ClassicSampleTest::SetUp();
        f->CReadFiles_Click();
        f->EnterDataOK_Click();
        base = read(g.histoPath.substr(dir.size()));
        ASSERT_EQ(base.substr(0, 11), "EnterData\r\n");
        forms::form<Form3>().Hide();
        forms::clearMessages();
    }
    // The replay button on a file holding `text`; the messages it showed.
    std::vector<std::string> replay(const std::string& text) {
        write("tmp/replayed.txt", text);
        return replayPath(path("tmp/replayed.txt"));
    }
    std::vector<std::string> replayPath(const std::string& file) {
        forms::clearMessages();
        forms::queueOpenFile({file});
        forms::form<Form1>().ExecOldProcess_Click();
        return forms::shownMessages();
    }
    // Nothing of the replay is left behind.
    void expectEnded() const {
        EXPECT_EQ(g.iOldProcess, 0);
        EXPECT_EQ(g.iDemo, 0);
        EXPECT_EQ(g.fitReader, nullptr);
        EXPECT_EQ(f->replayBlock, nullptr);
    }
    // A data input of `file` (under sample/) alone, without reference, water or background, from
    // `source`, as its block follows a first part: the block of the set's data input with those changed.
    std::string secondInput(const std::string& file, const std::string& source = "MOKQ_MO20_(ORN)",
                            const std::string& centre = "64.5") const {
        std::vector<std::string> lines;
        for (size_t from = 0, end; (end = base.find("\r\n", from)) != std::string::npos; from = end + 2)
            lines.push_back(base.substr(from, end - from));
        std::vector<std::string> named = history::fieldsOf(lines[1]), config = history::fieldsOf(lines[4]),
                                 values = history::fieldsOf(lines.back());
        named[0] = config[9] = source;
        values[5] = values[6] = centre;
        const auto joined = [](const std::vector<std::string>& fields) {
            std::string line;
            for (const std::string& field : fields) line += (line.empty() ? "" : " ") + field;
            return line + "\r\n";
        };
        return "EnterData\r\n" + joined(named) + "Files\r\nConfiguration\r\n" + joined(config) +
               "Reference 0\r\nCalibration 0\r\nBackground 0\r\nSamples number 1\r\nsample/" + file + " " +
               file + "\r\n" + joined(values);
    }
    std::string base;
};

// The history of the data input alone: the files read and validated again, the data folder listed, the
// workspace window shown, the replayed file's folder remembered.
TEST_F(ReplayTest, TheDataInputAloneReplays) {
    g.ndlu = 0;
    g.nFilesInDir = 0;
    EXPECT_EQ(replay(base), std::vector<std::string>{});
    expectEnded();
    EXPECT_EQ(g.ndlu, 1);
    EXPECT_EQ(g.C_fn(g.Nbc + 1), path("sample/KQsphere.dat"));
    EXPECT_EQ(g.nFilesInDir, 4);
    EXPECT_EQ(g.FilesInDir(g.inFilesDir), path("sample/KQsphere.dat"));
    EXPECT_TRUE(forms::form<Form3>().Visible());
    EXPECT_EQ(g.processName, "replayed.txt");
    EXPECT_EQ(g.MODEPROG, "0");
    EXPECT_EQ(read("datv/oldprocess.txt"), "tmp\r\n" + path("tmp") + "\r\n");
    EXPECT_NE(read("datv/log.txt").find("Start Old Process      filename=" + path("tmp/replayed.txt")),
              std::string::npos);
    // The next replay's dialog opens in that folder.
    forms::clearOpenFileScript();
    replay(base);
    ASSERT_FALSE(forms::openFileRequests().empty());
    EXPECT_EQ(forms::openFileRequests().back().initDir, path("tmp"));
}

// The workspace banner names the history being replayed, while its steps play (a "Demo" step's message is
// up) and after it; a second history replayed in the same run of the program names its own. The workspace
// is open before the replays, or made by the first one after a fresh start.
TEST_F(ReplayTest, TheBannerNamesTheHistoryBeingReplayed) {
    for (const bool freshStart : {false, true}) {
        SCOPED_TRACE(freshStart ? "fresh start" : "workspace open");
        if (freshStart) {
            WindowsTest::SetUp();
            forms::form<Form1>();
            g.iHelpBeg = 0;
        }
        write("datv/demo1_2.txt", "A step\r\n");
        for (const std::string name : {"first.txt", "second.txt"}) {
            SCOPED_TRACE(name);
            write("tmp/" + name, base + "Demo\r\n1 2\r\n");
            std::string during;
            forms::setMessageObserver(
                [&](const std::string&) { during = forms::form<Form3>().Lbanner.Caption(); });
            EXPECT_EQ(replayPath(path("tmp/" + name)).size(), 1u);
            forms::setMessageObserver(nullptr);
            const std::string banner = forms::form<Form3>().Lbanner.Caption();
            EXPECT_TRUE(during.ends_with("   process=" + name)) << during;
            EXPECT_TRUE(banner.ends_with("   process=" + name)) << banner;
            EXPECT_EQ(banner.rfind("VRAQ  version: ", 0), 0u) << banner;
        }
        // A file that cannot be read, or holds no step, replays nothing: the banner names the last history.
        write("tmp/empty.txt", "");
        for (const std::string& p : {path("tmp/none.txt"), path("tmp/empty.txt")}) {
            SCOPED_TRACE(p);
            EXPECT_EQ(replayPath(p).size(), 1u);
            EXPECT_EQ(g.processName, "second.txt");
            EXPECT_TRUE(forms::form<Form3>().Lbanner.Caption().ends_with("   process=second.txt"));
        }
    }
}

// Each faulty file ends the replay: the message (when there is one) names the line it stopped at.
TEST_F(ReplayTest, FaultyFilesEndTheReplayWithOneMessage) {
    const int n = lineCount(base);
    const std::string at = " stops at line ";
    std::string missing = base;
    const std::string sphere = "sample/KQsphere.dat";
    // The data input with other settings of the corrections after the 14 items of its configuration line.
    auto settings = [&](const std::string& items) {
        const size_t from = base.find("Configuration\r\n") + 15, to = base.find("\r\n", from);
        std::string line = base.substr(from, to - from);
        for (int i = 0; i < 3; ++i) line.erase(line.rfind(' '));
        return base.substr(0, from) + line + items + base.substr(to);
    };
    EXPECT_EQ(settings(" 0.1 1 1"), base);
    missing.replace(missing.find(sphere), sphere.size(), "sample/KQgone.dat");
    const int missingLine = lineCount(base.substr(0, base.find(sphere))) + 1;
    write("datv/demo1_2.txt", "First line\r\nSecond line\r\n");
    struct Case {
        std::string name, text;
        std::string message; // "" for none; else what the one message holds
    };
    const std::vector<Case> cases = {
        {"truncated fit block",
         base + "FIT\r\n2_dim._XY ORN none no none 5 0.01 1 0. 0. keyboard centered 0. 0.\r\n",
         at + std::to_string(n + 3)},
        {"unknown keyword", base + "Filtre\r\nsector_Radius\r\n12\r\n", ""},
        {"non-numeric map kind", base + "Model\r\nfour 0.5\r\n", at + std::to_string(n + 2)},
        {"non-numeric hole", base + "Hole\r\ncircle 1 2 1 10 x 30 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\r\n",
         at + std::to_string(n + 2)},
        {"missing argument line", base + "MAPparameters\r\n", at + std::to_string(n + 2)},
        {"short map line", base + "MAPparameters\r\nMOKQ I TK_13.pal\r\n", at + std::to_string(n + 2)},
        {"missing data file", missing,
         at + std::to_string(missingLine) + ":\n\rthe file " + path("sample/KQgone.dat")},
        {"demo with a path", base + "Demo\r\n../../x 1\r\n", at + std::to_string(n + 2)},
        {"missing explanation", base + "Demo\r\n7 9\r\n", "datv/demo7_9.txt"},
        {"demo shown", base + "Demo\r\n1 2\r\n", "First line\n\rSecond line\n\r"},
        {"end stops", base + "end\r\nModel\r\nfour\r\n", ""},
        // A stopped fit's mark without its cycle: nothing is fitted.
        {"stop mark without its cycle", base + "FitOK\r\nstopped_at_cycle\r\n", at + std::to_string(n + 2)},
        // The filter's own message, and nothing played after it.
        {"refused filter",
         base + "Filter\r\nsector_Radius none 0 100 500 5 60 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\r\n" +
             "Model\r\nfour 0.5\r\n",
         "Ang_max of row 1 is 500"},
        {"short block", "EnterData\r\nMOKQ_MO20_(ORN) I TK_13.pal\r\nFiles\r\n", at + "4"},
        {"threshold not a number", settings(" 0.1x 1 1"), at + "5"},
        {"normalisation outside its values", settings(" 0.1 3 1"), at + "5"},
        {"binning outside its values", settings(" 0.1 1 3"), at + "5"},
        {"steps without data input", "Model\r\n\r\n", at + "2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> shown = replay(c.text);
        expectEnded();
        if (c.message.empty()) {
            EXPECT_EQ(shown, std::vector<std::string>{});
        } else {
            ASSERT_EQ(shown.size(), 1u) << (shown.empty() ? "" : shown[0]);
            EXPECT_NE(shown[0].find(c.message), std::string::npos) << shown[0];
        }
    }
}

// Whatever a history holds, its replay's debug log and messages stay short: a run of lines that are no
// keyword is one log line, and a refused record is quoted by its start. A line each, and records quoted
// whole, made a history of many short lines or one long field write megabytes.
TEST_F(ReplayTest, TheLogAndTheMessagesOfAReplayStaySmall) {
    g.idebug = 1;
    std::string lines;
    for (int i = 0; i < 100000; ++i) lines += "x\r\n";
    closeDebugLog();
    fs::remove(path("DebugFile.txt"));
    EXPECT_EQ(replay(base + lines + "Model\r\nfour 0.5\r\n").size(), 1u);
    EXPECT_LT(fs::file_size(path("DebugFile.txt")), 20000u);

    const std::string longField(100000, '7');
    const std::string ring =
        "Filter\r\nsector_Radius none 0 0 360 5 60 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\r\n";
    const std::vector<std::pair<std::string, std::string>> records = {
        {"map limit", "MAPparameters\r\nMOKQ I TK_13.pal " + longField + "x 0 1 1 1\r\n"},
        {"map line", "MAPparameters\r\nMOKQ " + longField + "\r\n"},
        {"graph line", "GRAPHparameters\r\n0.01 0.2 1 2000 Q Intensity 2 3. Arial " + longField + "\r\n"},
        {"hole", "Hole\r\ncircle 1 2 1 10 " + longField + "x 30 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\r\n"},
        {"map kind", "Model\r\n" + longField + "x 0.5\r\n"},
        {"demo", "Demo\r\n" + longField + "x 1\r\n"},
        {"files mode", "Multiple_data_files\r\n" + longField + "x\r\n"},
        {"stop mark", "FitOK\r\nstopped_at_cycle " + longField + "x\r\n"},
        {"fit block",
         "FIT\r\n2_dim._XY ORN none no none " + longField + "x 0.01 1 0. 0. keyboard centered 0. 0.\r\n"},
    };
    for (const auto& [name, record] : records) {
        SCOPED_TRACE(name);
        const std::vector<std::string> shown = replay(base + ring + record);
        expectEnded();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_LT(shown[0].size(), 400u) << shown[0].substr(0, 400);
        EXPECT_NE(shown[0].find("\xE2\x80\xA6"), std::string::npos) << shown[0].substr(0, 400);
    }
}

// The next replay's dialog opens in the folder of the last history, wherever it lies, with an empty name
// box; a datv/oldprocess.txt of the older form (the folder's name alone) opens in the program
// directory's folder of that name when there is one, else in the program directory.
TEST_F(ReplayTest, TheNextDialogOpensInTheFolderOfTheLastHistory) {
    const std::string outside = dir.substr(0, dir.size() - 1) + "_elsewhere/hist";
    fs::create_directories(outside);
    writeTextFile(outside + "/st20180315_0907.txt", base);
    EXPECT_EQ(replayPath(outside + "/st20180315_0907.txt"), std::vector<std::string>{});
    expectEnded();
    const auto nextRequest = [] {
        forms::clearOpenFileScript();
        forms::queueOpenFileCancel();
        forms::form<Form1>().ExecOldProcess_Click();
        EXPECT_EQ(forms::openFileRequests().size(), 1u);
        return forms::openFileRequests().empty() ? forms::OpenFileRequest{}
                                                 : forms::openFileRequests().back();
    };
    forms::OpenFileRequest request = nextRequest();
    EXPECT_EQ(request.initDir, outside);
    EXPECT_EQ(request.fileName, "");
    EXPECT_EQ(forms::dialogStartPath(request), outside);

    const struct {
        const char* file;
        std::string folder;
    } older[] = {{"tmp\r\n", path("tmp")}, {"hist\r\n", dir}, {"\r\n", dir}, {"../..\r\n", dir}};
    for (const auto& c : older) {
        SCOPED_TRACE(c.file);
        write("datv/oldprocess.txt", c.file);
        request = nextRequest();
        EXPECT_EQ(request.initDir, c.folder);
        EXPECT_EQ(request.fileName, "");
    }
    std::error_code ec;
    fs::remove_all(outside.substr(0, outside.size() - 5), ec);
}

// A run of "Filter" records ends showing what its last record shows when replayed alone, pictures and
// files alike, every record recorded; so does a run whose last record is refused, as its record before.
TEST_F(ReplayTest, ARunOfFilterRecordsEndsAsItsLastRecordAlone) {
    const auto filter = [](const std::string& outer) {
        return "Filter\r\nsector_Radius none 0 0 360 5 " + outer +
               " 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\r\n";
    };
    Form3& w = forms::form<Form3>();
    const auto filterRecords = [&] {
        const std::string h = read(g.histoPath.substr(dir.size()));
        int n = 0;
        for (size_t at = h.find("Filter\r\n"); at != std::string::npos; at = h.find("Filter\r\n", at + 1))
            ++n;
        return n;
    };
    struct Shown {
        QImage map, graph;
        std::string list, stored, curves;
        bool operator==(const Shown&) const = default;
    };
    const auto shown = [&] {
        return Shown{w.pct.image().copy(), w.PGraph.image().copy(), read("tmp/F_MKQRGT.txt"),
                     read("datv/VRQfilter.txt"), read("datv/fromDRAWGRAPH.txt")};
    };
    EXPECT_EQ(replay(base + filter("60")), std::vector<std::string>{});
    const Shown alone = shown();
    const int before = filterRecords();
    EXPECT_EQ(replay(base + filter("50") + filter("40") + filter("50") + filter("60")),
              std::vector<std::string>{});
    expectEnded();
    EXPECT_TRUE(shown() == alone);
    EXPECT_EQ(filterRecords(), before + 4);

    // A refused record ends the replay, last or not, and what the records before it left shows.
    int recorded = before + 4;
    const std::string wideAngle =
        "Filter\r\nsector_Radius none 0 0 500 5 60 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\r\n";
    const struct {
        std::string run, message;
    } refusals[] = {
        {filter("50") + filter("60") + filter("6x"), "There is an invalid character:  x"},
        {filter("50") + filter("60") + filter("6x") + filter("40"), "There is an invalid character:  x"},
        {filter("50") + filter("60") + wideAngle + filter("40"), "Ang_max of row 1 is 500"},
    };
    for (const auto& r : refusals) {
        SCOPED_TRACE(r.message);
        const std::vector<std::string> refused = replay(base + r.run);
        ASSERT_EQ(refused.size(), 1u);
        EXPECT_NE(refused[0].find(r.message), std::string::npos) << refused[0];
        expectEnded();
        EXPECT_TRUE(shown() == alone);
        EXPECT_EQ(filterRecords(), recorded += 2);
        // The refused record's coordinates stayed out of the outline the map is drawn with.
        EXPECT_EQ(g.IXM(3), 60);
    }
}

// A refused graph or filter record ends the replay there, with one message, as a refused filter
// does: nothing after it is played, so no curve is stored under the settings before it, and the history
// of the replay holds none of the refused record.
TEST_F(ReplayTest, ARefusedSettingsRecordEndsTheReplayThere) {
    const std::string ring =
        "Filter\r\nsector_Radius none 0 0 360 5 60 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\r\n";
    const std::string graph = "GRAPHparameters\r\n";
    const std::string settings = " Q Intensity 2 3. Arial normal 8 1 1 OFF OFF 0 0\r\n";
    const struct {
        const char* name;
        std::string record, message;
    } cases[] = {
        {"xmax beyond the single range", graph + "0.01 1e39 1 2000" + settings, "1e39"},
        {"ymin not a number", graph + "0.01 0.2 NaN 2000" + settings, "NaN"},
        {"reversed", graph + "0.2 0.01 1 2000" + settings, "Error in limits: start > end"},
        {"empty field", graph + "0.01  1 2000" + settings, ""},
        {"filter selecting nothing",
         "Filter\r\noblique_rectangle none 0 1 1 1 1 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\r\n",
         "The filter selects no cell"},
    };
    // The files a store under the suffix "after" wrote; taken away once counted.
    const auto stored = [&] {
        std::vector<fs::path> found;
        for (const auto& e : fs::directory_iterator(path("tmp")))
            if (e.path().filename().string().find("_after") != std::string::npos) found.push_back(e.path());
        for (const fs::path& p : found) fs::remove(p);
        return found.size();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t historyBefore = read(g.histoPath.substr(dir.size())).size();
        const std::vector<std::string> shown = replay(base + ring + c.record + "Store QOLMIR\r\nafter\r\n");
        expectEnded();
        ASSERT_EQ(shown.size(), 1u) << (shown.empty() ? "" : shown.front() + "|" + shown.back());
        EXPECT_NE(shown[0].find(c.message), std::string::npos) << shown[0];
        EXPECT_EQ(stored(), 0u);
        const std::string recorded = read(g.histoPath.substr(dir.size())).substr(historyBefore);
        EXPECT_NE(recorded.find("sector_Radius"), std::string::npos);
        EXPECT_EQ(recorded.find("Store QOLMIR"), std::string::npos);
        EXPECT_EQ(recorded.find("oblique_rectangle"), std::string::npos);
        EXPECT_EQ(recorded.find(c.record), std::string::npos);
    }
}

// Colour-scale limits typed equal are taken by the limit boxes and drawn in the scale's end colours: their
// record replays so, and the steps after it too.
TEST_F(ReplayTest, AMapRecordWithEqualLimitsIsPlayed) {
    const std::string ring =
        "Filter\r\nsector_Radius none 0 0 360 5 60 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\r\n";
    for (const char* limits : {"5 5", "0 0", "1e-45 0"}) {
        SCOPED_TRACE(limits);
        const std::string record = std::string("MAPparameters\r\nMOKQ_MO20_(ORN) I TK_13.pal ") + limits +
                                   " Map_scales_off Map_unit:_cell Map_grid_off\r\n";
        const size_t historyBefore = read(g.histoPath.substr(dir.size())).size();
        EXPECT_EQ(replay(base + ring + record + "Store QOLMIR\r\nequal\r\n"), std::vector<std::string>{});
        expectEnded();
        std::vector<fs::path> stored;
        for (const auto& e : fs::directory_iterator(path("tmp")))
            if (e.path().filename().string().find("_equal") != std::string::npos) stored.push_back(e.path());
        EXPECT_FALSE(stored.empty());
        for (const fs::path& p : stored) fs::remove(p);
        const std::string recorded = read(g.histoPath.substr(dir.size())).substr(historyBefore);
        EXPECT_NE(recorded.find("Store QOLMIR"), std::string::npos);
    }
}

// Abscissa limits that leave every point of the curves out say so, naming the limits, not the
// intensities. Limits wider than the bins the graph draws from Xmin reach (their width set when the abscissa
// was chosen) leave the points beyond the bins, though between the limits: the message says where the bins
// end.
TEST_F(ReplayTest, AnAbscissaWindowWithoutPointsNamesItsLimits) {
    const std::string ring =
        "Filter\r\nsector_Radius none 0 0 360 5 60 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\r\n";
    const std::string beyond = ", where the 128 bins the graph draws end (each ";
    const std::string closer = ". Limits closer together, or the abscissa chosen again, show the curves.";
    const struct {
        const char* limits;
        std::string message;
    } cases[] = {
        {"-2147483649 -1 0.1 30000 ln(Q)",
         "No point of the curves lies between Xmin=-2.147484E+09 and -2.147484E+09" + beyond +
             "0.03352432 wide, as the abscissa was chosen): the graph holds none up to Xmax=-1" + closer},
        {"-7 0.2 0.1 30000 Q", "No point of the curves lies between Xmin=-7 and -6.808762" + beyond +
                                   "0.001494052 wide, as the abscissa was chosen): the graph holds none "
                                   "up to Xmax=0.2" +
                                   closer},
        {"0 2 0.1 30000 ln(Q)", "No point of the curves lies between the abscissa limits Xmin=0 and Xmax=2"},
        {"0.3 0.45 0.1 30000 Q",
         "No point of the curves lies between the abscissa limits Xmin=0.3 and Xmax=0.45"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limits);
        g.negMsgShown = 0;
        const std::vector<std::string> shown = replay(base + ring + "GRAPHparameters\r\n" + c.limits +
                                                      " Intensity 2 3. Arial normal 8 1 1 OFF OFF 0 0\r\n");
        expectEnded();
        EXPECT_EQ(shown, std::vector<std::string>{c.message});
    }
}

// A history saved with the UTF-8 byte-order mark replays as without it.
TEST_F(ReplayTest, AByteOrderMarkIsSkipped) {
    const std::string ring =
        "Filter\r\nsector_Radius none 0 0 360 5 60 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\r\n";
    g.imask = 0;
    g.ndlu = 0;
    EXPECT_EQ(replay("\xEF\xBB\xBF" + base + ring), std::vector<std::string>{});
    expectEnded();
    EXPECT_EQ(g.ndlu, 1); // the data input read again
    EXPECT_EQ(g.imask, 3);
    EXPECT_EQ(g.IXM(3), 60);
    EXPECT_EQ(g.icod, 3);
}

// A second data input that cannot play, as two histories joined hold it, stops the replay at its line,
// naming what it cannot take; nothing after it plays (no filter, no stored group). A file the reader
// refuses keeps the reader's message, then the stop names the file and its line. A source the program
// does not know was passed over with "no source selected" and the files read with the source before; the
// read files stopped the replay with the reader's message alone, naming no file or line (an empty file
// was said "cannot be found", a TIFF declared named the first part's water file).
TEST_F(ReplayTest, ASecondDataInputThatCannotPlayStopsAtItsLine) {
    const std::string sphere = read("sample/KQsphere.dat");
    std::string garbage;
    for (int i = 0; i < 40000; ++i) garbage += static_cast<char>((i * 7919 + 13) % 256);
    std::string fits;
    for (const char* card : {"SIMPLE  =                    T", "BITPIX  =                   16",
                             "NAXIS   =                    2", "NAXIS1  =                   64",
                             "NAXIS2  =                   64", "END"})
        fits += std::string(card) + std::string(80 - std::string(card).size(), ' ');
    fits.resize(2880 + 64 * 64 * 2, ' ');
    write("sample/garbage.dat", garbage);
    write("sample/KQshort.dat", sphere.substr(0, 3000));
    write("sample/image.fits", fits);
    write("sample/KQnothing.dat", "");
    const std::string ring =
        "Filter\r\nsector_Radius none 0 0 360 5 60 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\r\n";
    const std::string first = base + ring;
    const int keywordLine = lineCount(first) + 1;
    const int configurationLine = keywordLine + 4, pathLine = keywordLine + 9;
    const struct {
        const char* name;
        std::string block;
        std::string reader; // the reader's own message, before the stop ("" none)
        int line;
        std::string stop;
    } cases[] = {
        {"source unknown", secondInput("KQsphere.dat", "NO_SUCH_SOURCE"), "", configurationLine,
         "the data source \"NO_SUCH_SOURCE\""},
        {"missing file", secondInput("KQgone.dat"), "", pathLine,
         "the file " + path("sample/KQgone.dat") + " is missing"},
        {"garbage", secondInput("garbage.dat"), "Are you sure this is a file with ORN format ?", pathLine,
         "the file " + path("sample/garbage.dat") + " cannot be read"},
        {"truncated", secondInput("KQshort.dat"), "is not a complete ORN file", pathLine,
         "the file " + path("sample/KQshort.dat") + " cannot be read"},
        {"FITS as ORN", secondInput("image.fits"), "Are you sure this is a file with ORN format ?", pathLine,
         "the file " + path("sample/image.fits") + " cannot be read"},
        {"empty", secondInput("KQnothing.dat"), "cannot be found", pathLine,
         "the file " + path("sample/KQnothing.dat") + " is empty"},
        {"TIFF declared", secondInput("KQsphere.dat", "TIFF"), "Le fichier n'a pas pu etre ouvert.", pathLine,
         "the file " + path("sample/KQsphere.dat") + " cannot be read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        g.FormatMsgShown = 0; // the ORN reader's doubt is said once a run
        const size_t historyBefore = read(g.histoPath.substr(dir.size())).size();
        const std::vector<std::string> shown = replay(first + c.block + ring + "Store QOLMIR\r\nafter\r\n");
        expectEnded();
        ASSERT_EQ(shown.size(), c.reader.empty() ? 1u : 2u) << (shown.empty() ? "" : shown.front());
        if (!c.reader.empty()) {
            EXPECT_NE(shown[0].find(c.reader), std::string::npos) << shown[0];
        }
        EXPECT_NE(shown.back().find(" stops at line " + std::to_string(c.line) + ":"), std::string::npos)
            << shown.back();
        EXPECT_NE(shown.back().find(c.stop), std::string::npos) << shown.back();
        const std::string recorded = read(g.histoPath.substr(dir.size())).substr(historyBefore);
        EXPECT_EQ(recorded.find("Filter"), recorded.rfind("Filter")) << recorded;
        EXPECT_EQ(recorded.find("Store QOLMIR"), std::string::npos);
    }
}

// The input in force: the files of every slot with their texts and values, the role flags, the number of
// files and the settings of the data input, each as "name=value".
std::vector<std::string> inputInForce() {
    std::vector<std::string> v;
    auto add = [&](const std::string& name, const auto& value) {
        std::ostringstream text;
        text << name << "=" << value;
        v.push_back(text.str());
    };
    for (int s = 1; s <= 20; ++s) {
        const std::string slot = "(" + std::to_string(s) + ")";
        add("C_fn" + slot, g.C_fn(s));
        add("nc" + slot, g.nc(s));
        add("texts" + slot, g.C_Monit(s) + " " + g.C_Trans(s) + " " + g.C_Wav(s) + " " + g.C_Dist(s) + " " +
                                g.C_Thick(s) + " " + g.C_Centre(s) + " " + g.C_Centre(s + 20) + " " +
                                g.C_Centre(s + 40));
        for (float value : {g.Monit(s), g.Trans(s), g.Wav(s), g.Dist(s), g.Thick(s), g.Centre(s),
                            g.Centre(s + 20), g.Centre(s + 40)})
            add("values" + slot, value);
    }
    add("roles", std::to_string(g.iRefFile) + std::to_string(g.iCalFile) + std::to_string(g.iBckFile) +
                     std::to_string(g.iDataFile));
    add("NbSamples", g.NbSamples);
    add("ndlu", g.ndlu);
    add("source", g.LComboSource + " " + std::to_string(g.idsource));
    add("context", g.LCWavDist + " " + g.LCCalMeth);
    for (float value : {g.EWav, g.EDist, g.ECentreX, g.ECentreY, g.EradBC, g.Ecell, g.tsmooth, g.Fw, g.CadAv,
                        g.CadMon, g.calThresh, g.binning})
        add("setting", value);
    add("switches", std::to_string(g.ismooth) + " " + std::to_string(g.inormMonit));
    add("display", g.IntType + " " + g.PalNameshort);
    return v;
}

// What a window's boxes and lists show, and which of them are shown.
std::vector<std::string> boxesOf(const forms::Container& window) {
    std::vector<std::string> v;
    for (const forms::Control* c : window.children()) {
        const std::string name = c->Name() + (c->Index() >= 0 ? "(" + std::to_string(c->Index()) + ")" : "");
        if (const auto* box = dynamic_cast<const forms::TextBox*>(c))
            v.push_back(name + "=" + box->Text() + (box->Visible() ? "" : " (hidden)"));
        else if (const auto* list = dynamic_cast<const forms::ComboBox*>(c))
            v.push_back(name + "=" + list->Text() + (list->Visible() ? "" : " (hidden)"));
        else if (const auto* inner = dynamic_cast<const forms::Container*>(c))
            for (std::string& text : boxesOf(*inner)) v.push_back(std::move(text));
    }
    return v;
}

// A second data input whose file cannot be read, as two histories joined hold it, stops the replay before
// the input takes its block: the input (files, rows, role flags, settings) and the data stay those of the
// first part, and the user's next steps work on them as after the first part alone: the filter applied
// again, the input opened again, another replay. The input had taken the new block's file and roles
// (the first part's roles gone, the rows those of a file never read) over the first part's data.
// A second data input whose files read but whose input the validation refuses (a calibration box holding
// "0", a background box left empty, a beam-catcher radius of 0) stops the replay at its block with the
// validation's words, and leaves the first part the same way: the input held the refused block, with its
// files read over the first part's data, and the replay stopped without naming a line.
TEST_F(ReplayTest, ASecondDataInputThatCannotBeReadOrIsRefusedLeavesTheFirstPart) {
    std::string garbage;
    for (int i = 0; i < 40000; ++i) garbage += static_cast<char>((i * 7919 + 13) % 256);
    write("sample/garbage.dat", garbage);
    write("sample/KQshort.dat", read("sample/KQsphere.dat").substr(0, 3000));
    const std::string ring =
        "Filter\r\nsector_Radius none 0 0 360 5 60 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\r\n";
    const std::string first = base + ring;
    const auto filterAgain = [] {
        forms::form<Form3>().Bfilter_Click();
        forms::form<FFilter>().FCOK_Click();
        Form3& w = forms::form<Form3>();
        return std::pair{w.pct.image().copy(), w.PGraph.image().copy()};
    };
    const auto inputOpenedAgain = [] {
        forms::unload<FEnterData>();
        return boxesOf(forms::form<FEnterData>());
    };

    ASSERT_EQ(replay(first), std::vector<std::string>{});
    const auto filtered = filterAgain();
    const std::vector<std::string> reopened = inputOpenedAgain();
    f = &forms::form<FEnterData>();

    // The second input with a role of the first part's set, whose values line is `values`.
    const auto withRole = [&](const std::string& role, const std::string& file, const std::string& values) {
        std::string block = secondInput("KQsphere.dat");
        const std::string flag = role + " 0\r\n";
        block.replace(block.find(flag), flag.size(),
                      role + " 1\r\nsample/" + file + " " + file + "\r\n" + values + "\r\n");
        return block;
    };
    // The data file's values line, the block's last, with the beam-catcher radius (its eighth value) 0.
    std::string noRadius = secondInput("KQsphere.dat");
    const size_t valuesLine = noRadius.rfind("\r\n", noRadius.size() - 3) + 2;
    std::vector<std::string> values =
        history::fieldsOf(noRadius.substr(valuesLine, noRadius.size() - 2 - valuesLine));
    values.at(7) = "0";
    noRadius.erase(valuesLine);
    for (const std::string& value : values) noRadius += value + (&value == &values.back() ? "\r\n" : " ");
    // The replay's stop at the line of the second block (its keyword line the first) holding the values
    // refused.
    const auto refusedAt = [&](int line) {
        return " stops at line " + std::to_string(lineCount(first) + line) + ":\n\r";
    };
    const struct {
        const char* name;
        std::string block;
        std::vector<std::string> said; // in the messages shown, one each
    } cases[] = {
        {"garbage", secondInput("garbage.dat"), {"", " cannot be read"}},
        {"truncated", secondInput("KQshort.dat"), {"", " cannot be read"}},
        // The block's own source is named, not the first part's.
        {"an ORN file declared a TIFF file",
         secondInput("KQsphere.dat", "TIFF"),
         {"", " cannot be read as a file of TIFF"}},
        {"a calibration transmission of 0",
         withRole("Calibration", "KQwater.dat", "120000 0 6 2000 5 64.5 64.5 4 0.1"),
         {refusedAt(9) + "in the data-input block, the calibration's values line: field 2 (the transmission) "
                         "\"0\": The calibration transmission box is empty"}},
        {"a background box left empty",
         withRole("Background", "KQbackground.dat", "60000  6 2000 5 64.5 64.5 4 1"),
         {refusedAt(10) + "in the data-input block, the background's values line: field 2 (the transmission) "
                          "\"\": At least one of the text box is empty,"}},
        {"a beam-catcher radius of 0",
         noRadius,
         {refusedAt(11) +
          "in the data-input block, data file 1's values line: field 8 (the beam-catcher radius) "
          "\"0\": The beam-catcher radius cannot be 0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The first part alone, from where the joined history starts.
        ASSERT_EQ(replay(first), std::vector<std::string>{});
        const std::vector<std::string> input = inputInForce(), rows = boxesOf(*f);
        g.FormatMsgShown = 0;
        const std::vector<std::string> shown = replay(first + c.block + ring);
        expectEnded();
        ASSERT_EQ(shown.size(), c.said.size()) << (shown.empty() ? "" : shown.back());
        for (size_t i = 0; i < shown.size(); ++i)
            EXPECT_NE(shown[i].find(c.said[i]), std::string::npos) << shown[i];
        EXPECT_EQ(inputInForce(), input);
        EXPECT_EQ(boxesOf(*f), rows) << "the input's rows";
        const auto again = filterAgain();
        EXPECT_TRUE(again.first == filtered.first) << "the map";
        EXPECT_TRUE(again.second == filtered.second) << "the graph";
        EXPECT_EQ(inputOpenedAgain(), reopened) << "the input opened again";
        f = &forms::form<FEnterData>();
        EXPECT_EQ(replay(first), std::vector<std::string>{}) << "another replay";
        EXPECT_EQ(inputInForce(), input);
    }
}

// A serial run prepared over 17 data files (more than the input's 16 rows), read, confirmed and filtered:
// its history replays in a fresh program, the first file treated as the user treated it. The input records
// a serial run with the file it treats, the first, alone; the replay expected a section for each of 16
// files and stopped at the block: "the data-input block is short".
TEST_F(ReplayTest, ASerialRunOverMoreThan16FilesReplays) {
    chooseSerialRunOfSeventeen();
    applyRing();
    ASSERT_EQ(forms::shownMessages(), std::vector<std::string>{});
    ASSERT_EQ(g.NbSamples, 16);
    ASSERT_EQ(g.ndlu, 1);
    const int32_t selected = g.icomax;
    const QImage map = forms::form<Form3>().pct.image().copy();
    ASSERT_GT(selected, 0);

    EXPECT_EQ(replayInFreshProgram(read(g.histoPath.substr(dir.size()))), std::vector<std::string>{});
    EXPECT_EQ(g.NbSamples, 16);
    EXPECT_EQ(g.ndlu, 1);
    EXPECT_EQ(g.nseqrank, 1);
    EXPECT_EQ(g.C_fn(g.Nbc + 1), path("sample/KQsphere.dat"));
    EXPECT_EQ(g.icomax, selected);
    EXPECT_TRUE(forms::form<Form3>().pct.image() == map);
}

// A serial run over three data files played to its end ("Serial run" chosen for them, the ring, "serial
// run" and the step timer): the input of each further file records that file alone under the count of
// three. The history replays in a fresh program, each file treated in its turn, the last one as the run
// left it, saying what the run said (the blocked beam corrected by itself has no positive intensity); the
// replay read the next record as the file's second section and stopped: "the data-input block is short or
// does not read".
TEST_F(ReplayTest, ASerialRunPlayedToItsEndReplays) {
    forms::clearMessages();
    chooseSerialRunOfThree();
    applyRing();
    Form3& w = forms::form<Form3>();
    w.Cseq_Click();
    for (int ticks = 0; w.TimerSeq.Enabled() && ticks < 200; ++ticks) w.TimerSeq_Timer();
    ASSERT_FALSE(w.TimerSeq.Enabled());
    ASSERT_EQ(g.C_fn(g.Nbc + 1), path("sample/KQbackground.dat"));
    const int32_t selected = g.icomax;
    const QImage map = w.pct.image().copy();
    const std::vector<std::string> said = forms::shownMessages();
    const std::string history = read(g.histoPath.substr(dir.size()));
    ASSERT_NE(
        history.find("Samples number 3\r\nsample/KQbackground.dat KQbackground.dat\r\n150000 1 6 2000 5 "
                     "64.5 64.5 4 0.1\r\nFilter\r\n"),
        std::string::npos);

    EXPECT_EQ(replayInFreshProgram(history), said);
    EXPECT_EQ(g.C_fn(g.Nbc + 1), path("sample/KQbackground.dat"));
    EXPECT_EQ(g.ndlu, 1);
    EXPECT_EQ(g.icomax, selected);
    EXPECT_TRUE(forms::form<Form3>().pct.image() == map);
}

// A data input recorded while the batch input was in force goes from "Reference 1" straight to "Samples
// number": the batch input gives the roles and the data files, which it does not record. Its part (the block
// and the ring after it) is left out of the replay, saying which lines, whether data are loaded or not: the
// steps were done on the batch's files. With data loaded the replay played it on the files in force; in a
// fresh program it stopped at the block.
TEST_F(ReplayTest, ADataInputOfTheBatchInputIsLeftOutWithItsSteps) {
    const std::string ring =
        "Filter\r\nsector_Radius none 0 0 360 5 60 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\r\n";
    ASSERT_EQ(replay(base + ring), std::vector<std::string>{});
    ASSERT_GT(g.icomax, 0);
    batchInputTakesOver();
    const size_t before = read(g.histoPath.substr(dir.size())).size();
    f->EnterDataOK_Click();
    const std::string block = read(g.histoPath.substr(dir.size())).substr(before);
    ASSERT_NE(block.find("\r\nReference 1\r\nSamples number 1\r\n"), std::string::npos) << block;
    ASSERT_EQ(block.rfind("EnterData\r\n", 0), 0u) << block;
    const auto leftOut = [&](const std::string& file) {
        return std::vector<std::string>{
            "The replay of " + file + " leaves out lines 1 to " + std::to_string(lineCount(block + ring)) +
            ", the end of the file:\n\rthe batch input or the run viewer recorded its "
            "data input without its files: its steps, done on the batch's files, have "
            "nothing to play on."};
    };
    g.icomax = 0;
    EXPECT_EQ(replay(block + ring), leftOut("replayed.txt"));
    expectEnded();
    EXPECT_EQ(g.C_fn(g.Nbc + 1), path("sample/KQsphere.dat"));
    EXPECT_EQ(g.icomax, 0);

    EXPECT_EQ(replayInFreshProgram(block + ring), leftOut("treatment.txt"));
    EXPECT_EQ(g.inxny, 0);
}

// After a second data input of a 64 x 64 map, a step recorded on the 128 x 128 map of the first part that
// the new map cannot take stops the replay at its line, saying what does not fit: a rectangle beyond the
// map said "no filter selected" then "The number of data points is too small", a ring beyond it "The
// filter selects no cell" with no line, and a hole beyond it was taken silently.
TEST_F(ReplayTest, AStepTheNewDataCannotTakeStopsAtItsLine) {
    OrnRawFile small;
    small.nx = small.ny = 64;
    for (int y = 1; y <= 64; ++y)
        for (int x = 1; x <= 64; ++x) {
            const double r2 = (x - 32.5) * (x - 32.5) + (y - 32.5) * (y - 32.5);
            small.counts.push_back(static_cast<uint32_t>(50 + 5000 / (1 + r2 / 20)));
        }
    writeBinaryFile(path("sample/KEsmall.dat"), ornRawBytes(small));
    const std::string ring =
        "Filter\r\nsector_Radius none 0 0 360 5 60 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\r\n";
    const std::string second = base + ring + secondInput("KEsmall.dat", "MOKQ_MO20_(ORN)", "32.5");
    const int next = lineCount(second) + 2; // the argument line of the record after the second input
    const auto filter = [](const std::string& type, const std::string& boxes) {
        std::string line = "Filter\r\n" + type + " none 0 " + boxes;
        for (int i = 4; i < 24; ++i) line += " 0";
        return line + "\r\n";
    };
    EXPECT_EQ(replay(second + filter("sector_Radius", "0 360 5 30")), std::vector<std::string>{});
    EXPECT_EQ(g.nx, 64);
    const struct {
        const char* name;
        std::string record, stop;
    } cases[] = {
        {"rectangle beyond the map", filter("rectangle_H", "70 100 10 20"), "64 columns"},
        {"ring beyond the map", filter("sector_Radius", "0 360 70 120"),
         "begins 70 cells from the beam centre; the farthest cell of the 64 x 64 map is 45 cells"},
        {"hole beyond the map", "Hole\r\nrectangle 1 2 2 100 100 120 120 0 0 0 0 0 0 0 0 0 0 0 0 0 0 1\r\n",
         "the hole rectangle of columns 100 to 120 and rows 100 to 120 lies beyond the 64 x 64 map"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t historyBefore = read(g.histoPath.substr(dir.size())).size();
        const std::vector<std::string> shown = replay(second + c.record + "Store QOLMIR\r\nafter\r\n");
        expectEnded();
        ASSERT_EQ(shown.size(), 1u) << (shown.empty() ? "" : shown.front() + "|" + shown.back());
        EXPECT_NE(shown[0].find(" stops at line " + std::to_string(next) + ":"), std::string::npos)
            << shown[0];
        EXPECT_NE(shown[0].find(c.stop), std::string::npos) << shown[0];
        const std::string recorded = read(g.histoPath.substr(dir.size())).substr(historyBefore);
        EXPECT_EQ(recorded.find("Store QOLMIR"), std::string::npos);
        EXPECT_EQ(recorded.find(c.record), std::string::npos);
    }
}

// A file with nothing to replay says so, naming it, and changes nothing: these replayed silently.
TEST_F(ReplayTest, AFileWithNoStepSaysSo) {
    const std::string utf16 =
        std::string("\xFF\xFE", 2) + std::string("E\0n\0t\0e\0r\0D\0a\0t\0a\0\r\0\n\0", 22);
    std::string binary;
    for (int i = 0; i < 4096; ++i) binary += static_cast<char>((i * 7919 + 13) % 256);
    const struct {
        const char* name;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"blank lines", "\r\n  \r\n\r\n"},
        {"binary", binary},
        {"NUL bytes", std::string(64, '\0')},
        {"UTF-16", utf16},
        {"end first", "end\r\nFilter\r\nsector_Radius none 0 0 360 5 60\r\n"},
        {"words only", "Filtre\r\nhello, world\r\n"},
    };
    const std::string history = read(g.histoPath.substr(dir.size()));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> shown = replay(c.text);
        expectEnded();
        EXPECT_EQ(shown, std::vector<std::string>{"The file to replay holds no step of a treatment:\n\r" +
                                                  path("tmp/replayed.txt")});
        EXPECT_EQ(read(g.histoPath.substr(dir.size())), history);
    }
}

// A file that cannot be read, and a cancelled dialog: nothing replayed, the mode back to 0.
TEST_F(ReplayTest, NoFileNoReplay) {
    for (const std::string& p : {path("tmp/none.txt"), path("tmp")}) {
        const std::vector<std::string> shown = replayPath(p);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_NE(shown[0].find("cannot be read"), std::string::npos);
        expectEnded();
    }
    // A file over the size a history can have is too large, not unreadable.
    write("tmp/huge.txt", base);
    fs::resize_file(path("tmp/huge.txt"), (std::uintmax_t{16} << 20) + 1);
    EXPECT_EQ(replayPath(path("tmp/huge.txt")),
              std::vector<std::string>{"The file to replay is too large (more than 16 MB):\n\r" +
                                       path("tmp/huge.txt")});
    expectEnded();
    const std::string journal = read("datv/log.txt");
    forms::clearMessages();
    forms::queueOpenFileCancel();
    forms::form<Form1>().ExecOldProcess_Click();
    expectEnded();
    EXPECT_TRUE(forms::shownMessages().empty());
    EXPECT_EQ(read("datv/log.txt"), journal);
}

// A fit block that does not read stops the replay at its line, shown whole, with the field and what is wrong
// with it; a line holding a comma is named as such (read as an item, it showed cut at the comma, "7 2").
TEST_F(ReplayTest, AFitBlockLineThatDoesNotReadNamesItsField) {
    const std::vector<std::string> block = {
        "2_dim._XY ORN none no none 5 0.01 1/5 0. 0. keyboard centered none 0. straight",
        "dimension 2",
        "background 1",
        "7 2 21 fitted 1 1",
        "tilt 0.5",
        "functions 1",
        "sphere 0 5 2 0 1",
        "11 10 3.3 30 fitted 1 2",
        "5 100 33 300 fixed 0 0",
    };
    const auto text = [](const std::vector<std::string>& lines) {
        std::string t = "FIT\r\n";
        for (const std::string& l : lines) t += l + "\r\n";
        return t + "FitTest\r\n";
    };
    {
        // As it stands, the block reads.
        textio::TextReader file(text(block));
        int32_t count = 0;
        history::ReplayReader in(file, count);
        ASSERT_EQ(in.nextKeyword(), history::Keyword::Fit);
        ASSERT_TRUE(history::readFitBlock(in, false).has_value());
    }
    const std::string single = "within the single floats (from -3.4028235E+38 to 3.4028235E+38).";
    const std::string comma = ": numbers take \".\" as their decimal separator.";
    const struct {
        size_t at; // the line of the block replaced
        std::string line, why;
    } cases[] = {
        {0, "2_dim._XY ORN none no none 5 0.01 1/5 0. 0. keyboard centered none",
         "The line holds 13 fields of the 15 a fit context takes (14 without the multiple-files choice)."},
        {0, "2_dim._XY ORN none no none 5 0,01 1/5 0. 0. keyboard centered none 0. straight",
         "The line holds a comma in field 7 \"0,01\"" + comma},
        {3, "7 2 21 fitted 1",
         "The line holds 5 fields of the 6 a background parameter takes (value, low_limit, high_limit, "
         "status, status code, fitted rank)."},
        {3, "x 2 21 fitted 1 1", "The value (field 1) \"x\" is not a number."},
        {3, "7 2,5 21 fitted 1 1", "The line holds a comma in field 2 \"2,5\"" + comma},
        {4, "tilt NaN", "The tilt (field 2) \"NaN\" is not a number " + single},
        {4, "tilt", "The tilt (field 2) \"\" is not a number " + single},
        {4, "tilt 1e400", "The tilt (field 2) \"1e400\" is not a number " + single},
        {5, "functions x", "The count of functions (field 2) \"x\" is not a number from 0 to 50."},
        {7, "11 NaN 3.3 30 fitted 1 2", "The value (field 2) \"NaN\" is not a number."},
        {7, "11 10 3.3 30 fitte 1 2", "The status (field 5) \"fitte\" is none of fitted, fixed, linked."},
        {7, "11 10 3,3 30 fitted 1 2", "The line holds a comma in field 3 \"3,3\"" + comma},
    };
    const int n = lineCount(base);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        std::vector<std::string> bad = block;
        bad[c.at] = c.line;
        const std::vector<std::string> shown = replay(base + text(bad) + "Model\r\nfour 0.5\r\n");
        expectEnded();
        EXPECT_EQ(shown,
                  std::vector<std::string>{"The replay of replayed.txt stops at line " +
                                           std::to_string(n + 2 + static_cast<int>(c.at)) +
                                           ":\n\rthe fit block does not read: " + c.line + "\n\r" + c.why});
        EXPECT_EQ(g.MP, 0);
    }
}

// After a replay stopped inside its fit block, the fit form reads its own files again.
TEST_F(ReplayTest, LaterFormsDoNotReadTheClosedFile) {
    replay(base + "FIT\r\n");
    expectEnded();
    forms::clearMessages();
    f->Form_Load();
    EXPECT_EQ(g.C_fn(g.Nbc + 1), path("sample/KQsphere.dat"));
    EXPECT_TRUE(forms::shownMessages().empty());
}

// The fast start: the recorded context, new data files chosen by the user, then the rest of the file
// once the input is confirmed.
TEST_F(ReplayTest, FastStartWaitsForTheNewDataThenGoesOn) {
    // The data input rewrote the fast-start file with its block: the rest of a context follows.
    const std::string fast = read("datv/FastStart.txt");
    ASSERT_EQ(fast.substr(0, 11), "EnterData\r\n");
    write("datv/FastStart.txt", fast + "Model\r\n3 1\r\n");
    g.iOldProcess = 3;
    forms::queueOpenFile({path("sample/KQsphere.dat")});
    forms::form<Form1>().startafile();
    EXPECT_EQ(g.iOldProcess, 4);
    EXPECT_EQ(g.C_fn(g.Nbc + 1), path("sample/KQsphere.dat"));
    EXPECT_EQ(g.processName, "FastStart.txt");
    g.imodel = 0;
    f->CReadFiles_Click();
    f->EnterDataOK_Click();
    expectEnded();
    EXPECT_EQ(g.imodel, 3);

    // A cancelled choice of the data files ends the fast start.
    g.iOldProcess = 3;
    forms::queueOpenFileCancel();
    forms::form<Form1>().startafile();
    expectEnded();
}

} // namespace

// A data-input block the recorder never writes stops the replay at its line, naming the field, before the
// input form takes any of it: the input and the history stay those before. A role flag other than 0 or 1,
// a count of data files below 1, a decimal comma (which ended the line's item there and gave the rest to
// the next read), data files fewer than the count (other than the one file a serial run records) or none
// at all each played as an empty input: "You must enter the wavelength, sample-detector distance, detector
// cell size", the workspace empty, and the history rewritten with the empty block; a keyword after the
// count was taken for a data file's path ("the file .../Filter is missing"). The values lines of the
// calibration and background (read whole) were not checked at all, nor any values line for its numbers:
// "0,52", "x", "NaN", 1e39 or a negative thickness played as 0, a tenth field shifted the values. Data-file
// sections beyond those the count gives were dropped: "Samples number 17" played the first of five.
TEST_F(ReplayTest, AMalformedDataInputStopsAtItsLineNamingTheField) {
    const std::string file = "sample/KQsphere.dat KQsphere.dat\r\n150000 0.83 6 2000 5 64.5 64.5 4 0.1\r\n";
    const std::string filter =
        "Filter\r\nsector_Radius none 0 0 360 5 60 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\r\n";
    struct Case {
        std::string from, to;
        int line;
        std::string said;
    };
    const Case cases[] = {
        {"Reference 1", "Reference 2", 6, "the flag of \"Reference\" (field 2) is \"2\": 0 (no file) or 1"},
        {"Calibration 1", "Calibration x", 9, "the flag of \"Calibration\" (field 2) is \"x\""},
        {"Background 1", "Backgrund 1", 12,
         "\"Backgrund 1\" stands where \"Background 0\" or \"Background 1\""},
        {"Samples number 1", "Samples number 0", 15,
         "the number of data files (field 3 of \"Samples number\") "
         "is \"0\": a whole number of 1 or more"},
        {"Samples number 1", "Samples number -1", 15, "is \"-1\": a whole number of 1 or more"},
        {" 0 0.1 1 1\r\n", " 0,5 0.1 1 1\r\n", 5,
         "the configuration line holds a comma in field 14 \"0,5\": "
         "numbers take \".\" as their decimal separator"},
        {"cell_by_cell 6 ", "cell_by_cell -6 ", 5,
         "field 5 of the configuration line (the wavelength) \"-6\" must be above 0"},
        {"cell_by_cell 6 2000 64.5", "cell_by_cell 6 2000 1e30", 5,
         "field 7 of the configuration line (the centre X) \"1e30\" must lie from -20000 to 20000 cells"},
        // Every record's value by one rule, in one wording: a radius of 4.9e-324 was played as 0, a
        // wavelength of 3.5e38 was "not a number", a water factor of Infinity was written by the input.
        {"cell_by_cell 6 2000 64.5 64.5 4 ", "cell_by_cell 6 2000 64.5 64.5 4.9e-324 ", 5,
         "field 9 of the configuration line (the beam-catcher radius) \"4.9e-324\" is too small for a single "
         "float (below 1.175495E-38)"},
        {"cell_by_cell 6 ", "cell_by_cell 3.5e38 ", 5,
         "field 5 of the configuration line (the wavelength) \"3.5e38\" is beyond the single floats"},
        {"(ORN) 0 1 0 0", "(ORN) 0 Infinity 0 0", 5,
         "field 12 of the configuration line (the water factor) \"Infinity\" is not a number"},
        {"(ORN) 0 1 0 0", "(ORN) 0 -1 0 0", 5,
         "field 12 of the configuration line (the water factor) \"-1\" must not be below 0"},
        // A "D" exponent, which no box takes, is no number in a record either: "2d3" was played as 2000 here,
        // and "1d3" in a values line was read as 1000, then refused by the input naming neither line nor
        // field, and nothing after it played.
        {"cell_by_cell 6 2000 ", "cell_by_cell 6 2d3 ", 5,
         "field 6 of the configuration line (the distance) \"2d3\" is not a number"},
        {"150000 0.83", "1d3 0.83", 17,
         "a data file's values line: field 1 (the monitor) \"1d3\" is not a number"},
        {"150000 0.94 6", "150000 0.94 6D0", 8,
         "the reference's values line: field 3 (the wavelength) \"6D0\" is not a number"},
        // A data file's values line without its cell size: the radius and thickness after it were played as
        // 0 ("The beam-catcher radius cannot be 0").
        {"150000 0.83 6 2000 5 64.5", "150000 0.83 6 2000  64.5", 17,
         "a data file's values line: field 5 (the cell size) \"\" is empty: every values line holds the cell "
         "size"},
        {"150000 0.83", "150000 0,83", 17, "a data file's values line holds a comma in field 2 \"0,83\""},
        {"Samples number 1\r\n" + file, "Samples number 3\r\n" + file + file, 15,
         "\"Samples number 3\" counts 3 data files, and the block names 2"},
        {"Samples number 1\r\n" + file, "Samples number 17\r\n", 15, "and the block names 0"},
        // Every values line takes nine numbers, each within the single floats and the thickness not below 0,
        // as the reference's line takes no decimal comma: each was played as 0, or shifted the values after
        // it.
        {"150000 0.52", "150000 0,52", 11, "the calibration's values line holds a comma in field 2 \"0,52\""},
        {"150000 1 6", "150000 0,52 6", 14, "the background's values line holds a comma in field 2 \"0,52\""},
        {"150000 0.52", "150000 5", 11,
         "the calibration's values line: field 2 (the transmission) \"5\" must lie from 0 to 1"},
        {"150000 0.94 6", "150000 0.94 0", 8,
         "the reference's values line: field 3 (the wavelength) \"0\" must be above 0"},
        {"150000 0.94", "150000 x", 8,
         "the reference's values line: field 2 (the transmission) \"x\" is not a number"},
        // Only a data file's transmission may lie below 0.
        {"150000 0.94 6", "150000 -0.94 6", 8,
         "the reference's values line: field 2 (the transmission) \"-0.94\" must lie from 0 to 1"},
        {"150000 0.83", "150000 -1.5", 17,
         "a data file's values line: field 2 (the transmission) \"-1.5\" must lie from -1 to 1"},
        // A blank left after the ninth value (an edit) adds no value: played.
        {"64.5 4 0.1\r\nSamples", "64.5 4 0.1 \r\nSamples", 0, ""},
        {"150000 0.83 6 2000 5 64.5 64.5 4 0.1", "150000 0.83 6 2000 5 64.5 64.5 4 NaN", 17,
         "a data file's values line: field 9 (the thickness) \"NaN\" is not a number"},
        {"150000 0.52 6 2000", "150000 0.52 6 1e39", 11,
         "the calibration's values line: field 4 (the distance) \"1e39\" is beyond the single floats"},
        {"150000 0.83", "1e308 0.83", 17,
         "a data file's values line: field 1 (the monitor) \"1e308\" is beyond"},
        {"150000 1 6", "150000 4.9e-324 6", 14,
         "the background's values line: field 2 (the transmission) \"4.9e-324\" is too small for a single "
         "float"},
        {"150000 0.94 6 2000 5 64.5 64.5 4 0.1", "150000 0.94 6 2000 5 64.5 64.5 4 -0.1", 8,
         "the reference's values line: field 9 (the thickness) \"-0.1\" must not be below 0"},
        {"150000 0.52 6 2000 5 64.5 64.5 4 0.1", "150000 0.52 6 2000 5 64.5 64.5 64.5 4 0.1", 11,
         "the calibration's values line holds 10 fields of the 9 a file's values take"},
        // Data files beyond those the count gives: the first file alone was played, the others dropped.
        {"Samples number 1\r\n" + file, "Samples number 17\r\n" + file + file, 15,
         "\"Samples number 17\" counts 17 data files, and the block names 2"},
        {"Samples number 1\r\n" + file, "Samples number 17\r\n" + file + file + file + file + file, 15,
         "\"Samples number 17\" counts 17 data files, and the block names 5"},
        {"Samples number 1\r\n" + file, "Samples number 2\r\n" + file + file + file, 15,
         "\"Samples number 2\" counts 2 data files, and the block names 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        std::string text = base + filter;
        text.replace(text.find(c.from), c.from.size(), c.to);
        const std::string historyBefore = readTextFile(g.histoPath);
        const std::vector<std::string> shown = replay(text);
        if (c.line == 0) { // played
            EXPECT_EQ(shown, std::vector<std::string>{});
            expectEnded();
            continue;
        }
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].rfind("The replay of replayed.txt stops at line " + std::to_string(c.line) +
                                     ":\n\rin the data-input block, ",
                                 0),
                  0u)
            << shown[0];
        EXPECT_NE(shown[0].find(c.said), std::string::npos) << shown[0];
        expectEnded();
        EXPECT_EQ(readTextFile(g.histoPath), historyBefore);
        EXPECT_EQ(g.iRefFile + g.iCalFile + g.iBckFile, 3);
        EXPECT_EQ(g.NbSamples, 0);
        EXPECT_EQ(g.C_fn(g.Nbc + 1), path("sample/KQsphere.dat"));
    }
}

// The palette a data-input block names is the one a replay shows, records and replays, whatever palette the
// program folder last chose: with TK_25 chosen in an earlier session, a block naming TK_13 showed the map in
// TK_25 (the box too) and recorded TK_13 for a limit typed afterwards, so that the history replayed
// elsewhere in other colours.
TEST_F(ReplayTest, TheDataInputsPaletteIsTheOneShownAndRecorded) {
    const auto lastChosen = [this](const std::string& palette) {
        return [this, palette] { write("datv/MapPalName.txt", palette + "\r\n"); };
    };
    const std::string named25 = [&] {
        std::string t = base;
        t.replace(t.find("I TK_13.pal"), 11, "I TK_25.pal");
        return t;
    }();
    for (const auto& [history, palette, other] :
         {std::tuple{base, "TK_13.pal", "TK_25.pal"}, std::tuple{named25, "TK_25.pal", "TK_13.pal"}}) {
        SCOPED_TRACE(palette);
        ASSERT_EQ(replayInFreshProgram(history, lastChosen(palette)), std::vector<std::string>{});
        const QImage map = forms::form<Form3>().pct.image().copy();
        const Array1<int32_t> colours = g.colorTable;

        ASSERT_EQ(replayInFreshProgram(history, lastChosen(other)), std::vector<std::string>{});
        Form3& w = forms::form<Form3>();
        EXPECT_EQ(g.PalNameshort, palette);
        EXPECT_EQ(g.PalNamefull, path(std::string("PALETTES/") + palette));
        EXPECT_EQ(w.TPalName.Text(), palette);
        EXPECT_TRUE(g.colorTable == colours);
        EXPECT_TRUE(w.pct.image() == map);
        // A limit typed afterwards records the palette shown.
        w.Tamax2.Text("3000");
        int key = 13;
        w.Tamax2_KeyPress(key);
        const std::string recorded = readTextFile(g.histoPath);
        EXPECT_NE(recorded.find("MAPparameters\r\nMOKQ_MO20_(ORN) I " + std::string(palette) + " 3000 "),
                  std::string::npos)
            << recorded;
        // The user's choice for the next start stays.
        EXPECT_EQ(read("datv/MapPalName.txt"), other + std::string("\r\n"));
    }
}

// The data input of a serial run over more than 16 files names the file it treats first, alone, under the
// count of all: a history that ends with it replays.
TEST_F(ReplayTest, TheDataInputOfALongSerialRunAloneReplays) {
    std::string text = base;
    text.replace(text.find("Samples number 1"), 16, "Samples number 20");
    EXPECT_EQ(replay(text), std::vector<std::string>{});
    expectEnded();
    EXPECT_EQ(g.NbSamples, 19);
    EXPECT_EQ(g.ndlu, 1);
    EXPECT_EQ(g.C_fn(g.Nbc + 1), path("sample/KQsphere.dat"));
}

// A palette a record names that cannot be read (removed from PALETTES since) gives way to the shipped
// palette, the user told: the replay plays to its end (it stopped at the block, ending a scientist's
// treatment over the map's colours), the map is drawn in TK_13.pal, and the history it writes names that
// palette, so that its own replay draws the same.
TEST_F(ReplayTest, APaletteThatCannotBeReadGivesWayToTheShippedOne) {
    const std::string ring =
        "Filter\r\nsector_Radius none 0 0 360 5 60 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\r\n";
    const std::string gone = "gone.pal";
    std::string input = base;
    input.replace(input.find("TK_13.pal"), 9, gone);
    const std::string map = "MAPparameters\r\nMOKQ_MO20_(ORN) I " + gone +
                            " 5000 0 Map_scales_off Map_unit:_cell Map_grid_off\r\n";
    for (const auto& [name, text] :
         {std::pair{"in the data input", input + ring}, std::pair{"in a map record", base + ring + map}}) {
        SCOPED_TRACE(name);
        switchPalette("grey.pal", false);
        const size_t historyBefore = read(g.histoPath.substr(dir.size())).size();
        const std::vector<std::string> shown = replay(text);
        expectEnded();
        ASSERT_EQ(shown.size(), 1u) << testing::PrintToString(shown);
        EXPECT_NE(
            shown[0].find("The palette \"gone.pal\" is no palette of the PALETTES folder that can be read: "
                          "the map is drawn in TK_13.pal"),
            std::string::npos)
            << shown[0];
        EXPECT_EQ(g.PalNameshort, "TK_13.pal");
        EXPECT_EQ(g.icod, 3) << "the filter after it played";
        const std::string recorded = read(g.histoPath.substr(dir.size())).substr(historyBefore);
        EXPECT_EQ(recorded.find(gone), std::string::npos) << recorded;
        EXPECT_NE(recorded.find("TK_13.pal"), std::string::npos) << recorded;
    }
}
