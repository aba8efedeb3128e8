// One program run through the batch input and the classic input: each starts from what the user chose in
// it, as in a fresh program, whatever the other did before.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <QWidget>

#include "app/quit.h"
#include "formats/read_entry.h"
#include "input_batch/frun.h"
#include "input_batch/sample_batch_fixture.h"
#include "platform/numtext.h"
#include "reduction/fmult.h"
#include "support/classic_input.h"
#include "workspace/form3.h"

namespace {

using namespace samplebatch;

// The classic input's ring and store, as its tests take them.
struct ClassicSteps : ClassicSampleTest {
    using ClassicSampleTest::applyRing;
    using ClassicSampleTest::logLogGraph;
    using ClassicSampleTest::storeGroup;
};

// What the classic input does with the ORN sample set: what OK said with the reference's monitor box
// emptied, what it said once the box was filled again, with the transmission 0.5 typed in the data row
// without Enter; the values it put in force, the block it recorded, and the curve of the ring stored.
struct ClassicRun {
    ClassicRead read;
    std::vector<std::string> cadmium; // the cadmium boxes as the input shows them
    std::vector<std::string> refused, confirmed;
    std::vector<float> values;
    std::string block, curve;
    bool operator==(const ClassicRun&) const = default;
};

// What the run viewer's run of a raw file shows and records: the count of data files its data input records
// (the NbSamples field of the configuration line and the "Samples number" line) in the history and in the
// fast-start file; where the workspace says the map's maximum lies; the workspace's store and serial-run
// controls on show, the several-files mode the run recorded and the serial run's steps it recorded (its
// file datv/store_seq.txt as the run left it, when the run changed it).
struct ViewerRun {
    std::vector<std::string> samples;
    std::vector<std::string> maximumAt;
    std::vector<std::string> controls;
    std::string severalFiles, serialSteps;
};

void expectSameRun(const ViewerRun& a, const ViewerRun& b) {
    EXPECT_EQ(a.samples, b.samples);
    EXPECT_EQ(a.maximumAt, b.maximumAt);
    EXPECT_EQ(a.controls, b.controls);
    EXPECT_EQ(a.severalFiles, b.severalFiles);
    EXPECT_EQ(a.serialSteps, b.serialSteps);
}

// The line after "Multiple_data_files" in a part of the history.
std::string severalFilesRecorded(const std::string& part) {
    const std::vector<std::string> lines = crlfLines(part);
    for (size_t i = 0; i + 1 < lines.size(); ++i)
        if (lines[i] == "Multiple_data_files") return lines[i + 1];
    return "";
}

// The count of data files a data input block records: the NbSamples field of its configuration line, and its
// "Samples number" line.
std::string samplesRecorded(const std::string& block) {
    const std::vector<std::string> lines = crlfLines(block);
    std::string count, samples;
    for (size_t i = 0; i + 1 < lines.size(); ++i)
        if (lines[i] == "Configuration") {
            std::istringstream fields(lines[i + 1]);
            for (int f = 1; f <= 11 && fields >> count; ++f) {
            }
        }
    for (const std::string& line : lines)
        if (line.starts_with("Samples number")) samples = line;
    return count + " | " + samples;
}

class BatchAndClassic : public SampleBatchCorrectionTest {
protected:
    std::string history() const { return readTextFile(g.histoPath); }
    // The stored curve `name` of tmp/, with the program directory taken out of the paths it names.
    std::string storedCurve(const std::string& name) const {
        std::string text = read("tmp/" + name);
        for (size_t at = text.find(dir); at != std::string::npos; at = text.find(dir, at))
            text.replace(at, dir.size(), "<dir>/");
        return text;
    }
    // The classic input of the ORN sample set.
    ClassicRun classicRun() const {
        ClassicRun r;
        r.read = readOrnSampleSet();
        FEnterData& f = forms::form<FEnterData>();
        r.cadmium = {f.TCadAv.Text(), f.TCadMon.Text()};
        // The block without its keyword, which the start-up writes for the first one.
        const std::string keyword = "EnterData\r\n";
        const size_t before = history().size() - (history().ends_with(keyword) ? keyword.size() : 0);
        typeInto(f.TData1[0], "0.5");
        const std::string monitor = f.MReference.Text();
        typeInto(f.MReference, "");
        forms::clearMessages();
        f.EnterDataOK_Click();
        r.refused = messages();
        typeInto(f.MReference, monitor);
        forms::clearMessages();
        f.EnterDataOK_Click();
        r.confirmed = messages();
        for (int s : {1, 2, 3, 5})
            for (const Array1<float>* v : {&g.Monit, &g.Trans, &g.Wav, &g.Dist, &g.Thick})
                r.values.push_back((*v)(s));
        r.block = history().substr(before);
        ClassicSteps::applyRing();
        ClassicSteps::storeGroup("one");
        r.curve = storedCurve("KQsphere_one.txt");
        return r;
    }
    // The context files a program leaves for the next input.
    std::map<std::string, std::string> context() const {
        std::map<std::string, std::string> files;
        for (const char* file : {"datv/MKQcentre.txt", "datv/MKQradBC.txt", "datv/MKQWavDist.txt",
                                 "datv/CWavDist.txt", "datv/Csmooth.txt", "datv/CalMeth.txt"})
            files[file] = read(file);
        return files;
    }
    // A fresh program started on these context files.
    void freshProgram(const std::map<std::string, std::string>& files) {
        WindowsTest::SetUp();
        for (const auto& [file, text] : files) write(file, text);
        forms::form<Form1>();
        forms::clearMessages();
    }
    // Before the sample batch, in its window: the ORN sample set in the classic input, read, confirmed, the
    // ring applied and stored.
    void classicInputBefore() {
        classicRingAndStore("one");
        takeScatteringRuns();
        takeTransmissionRuns();
    }
    // "classic", the ORN sample set read and confirmed, the ring applied and the group `suffix` stored.
    void classicRingAndStore(const std::string& suffix) {
        readOrnSampleSet();
        forms::form<FEnterData>().EnterDataOK_Click();
        ClassicSteps::applyRing();
        ClassicSteps::storeGroup(suffix);
        ASSERT_FALSE(read("tmp/KQsphere_" + suffix + ".txt").empty());
    }
    // The sample batch corrected, its window closed and opened again, and the batch taken again.
    void batchWindowOpenedAgain() {
        takeScatteringRuns();
        takeTransmissionRuns();
        w->CcalcCorr_Click();
        ASSERT_EQ(outputs().size(), 2u * kSamples);
        fs::remove_all(path("data_corr_1D"));
        fs::remove_all(path("data_corr_2D"));
        w->widget()->close();
        openBatch();
        takeScatteringRuns();
        takeTransmissionRuns();
    }
    // The sample batch corrected, its window left open, "Full run new" clicked again and the batch taken
    // again; or, with `viewer`, the run viewer run on a raw file of the batch first, and no correction.
    void batchWindowLeftOpen(bool viewer) {
        viewerOrBatch(viewer);
        fs::remove_all(path("data_corr_1D"));
        fs::remove_all(path("data_corr_2D"));
        openBatch();
        takeScatteringRuns();
        takeTransmissionRuns();
    }
    // "Replay process" of the first demonstration, then "Full run new" and the batch.
    void demonstrationReplayed() {
        w->widget()->close();
        forms::queueOpenFile({path("datv/demo1.txt")});
        forms::form<Form1>().ExecOldProcess_Click();
        ASSERT_EQ(g.iOldProcess, 0);
        forms::clearMessages();
        openBatch();
        takeScatteringRuns();
        takeTransmissionRuns();
    }
    // The run viewer run on a raw file of the batch (runViewerBefore), or the sample batch corrected.
    void viewerOrBatch(bool viewer) {
        if (viewer) {
            runViewerBefore();
            return;
        }
        takeScatteringRuns();
        takeTransmissionRuns();
        w->CcalcCorr_Click();
        ASSERT_EQ(outputs().size(), 2u * kSamples);
    }
    // The scattering runs taken, the raw file of rank 1 run in the run viewer, then the transmissions.
    void runViewerBefore() {
        takeScatteringRuns();
        viewRawFileOfRank1();
        ASSERT_EQ(g.C_fn(g.Nbc + 1), dir + "sample/batch/" + fileName(sampleRun(1)));
        forms::clearMessages();
        takeTransmissionRuns();
    }
    // The run viewer on the raw file of rank 1: "Show and run", "raw files", "To display and run a single
    // file", a double-click on its name.
    void viewRawFileOfRank1() const {
        w->CShowRun_Click();
        forms::form<Frun>().CrawFiles_Click();
        forms::form<Frun>().Crun1_Click();
        w->Tfilename1[0].DblClick();
    }
    // The run viewer's run of the raw file of rank 1, once "Full run new" (unless "classic" was clicked: the
    // batch window the user left open then) and the scattering runs are taken: what it shows and records.
    ViewerRun viewerRun() {
        if (g.inoirez == 0) openBatch();
        takeScatteringRuns();
        const size_t before = history().size();
        const std::string stepsBefore = read("datv/store_seq.txt");
        forms::clearMessages();
        viewRawFileOfRank1();
        EXPECT_TRUE(messages().empty()) << messages().front();
        EXPECT_EQ(g.C_fn(g.Nbc + 1), dir + "sample/batch/" + fileName(sampleRun(1)));
        ViewerRun r;
        for (const std::string& text : {history().substr(before), read("datv/FastStart.txt")})
            r.samples.push_back(samplesRecorded(text));
        // The map is the file's counts as read: its largest count, the later cell of equal ones, column by
        // column.
        const Form3& workspace = forms::form<Form3>();
        r.maximumAt = {workspace.LXmax.Caption(), workspace.LYMax.Caption()};
        int32_t at = 1;
        for (int32_t i = 1; i <= g.nx * g.ny; ++i)
            if (g.SampleInt(i) >= g.SampleInt(at)) at = i;
        EXPECT_EQ(r.maximumAt, (std::vector<std::string>{"x=" + std::to_string((at - 1) / g.ny + 1),
                                                         "y=" + std::to_string((at - 1) % g.ny + 1)}));
        EXPECT_TRUE(workspace.LXmax.Visible() && workspace.LYMax.Visible());
        for (const forms::Control* c : std::initializer_list<const forms::Control*>{
                 &workspace.Cxystorg, &workspace.LStorgSuffixa, &workspace.TStorgSuffixa, &workspace.Cseq})
            if (c->Visible()) r.controls.push_back(c->Name());
        r.severalFiles = severalFilesRecorded(history().substr(before));
        const std::string steps = read("datv/store_seq.txt");
        r.serialSteps = steps == stepsBefore ? "as before" : steps;
        return r;
    }
    // "Replay process" of `text` in a fresh program: what it said.
    std::vector<std::string> replayInFreshProgram(const std::string& text) {
        freshProgram({});
        write("tmp/treatment.txt", text);
        forms::queueOpenFile({path("tmp/treatment.txt")});
        forms::form<Form1>().ExecOldProcess_Click();
        EXPECT_EQ(g.iOldProcess, 0);
        return messages();
    }
};

// "classic" after a batch opens the user's own input, as in a fresh program started on the context the
// batch left: OK takes the rows shown (a transmission typed without Enter), refuses a role's box left empty,
// and records the files, so that the session's history replays in a fresh program to the same curve. OK
// worked as the batch's own: the rows were not read (0.83 stayed in force, an empty box was taken) and the
// block held no file ("Reference 1", then "Samples number 1"), whose replay stopped there. So it did after
// the batch window was only opened and closed.
TEST_F(BatchAndClassic, TheClassicInputAfterABatchIsTheUsersOwn) {
    enum Before { correction, viewerAndCorrection, windowOpened };
    for (const Before before : {correction, viewerAndCorrection, windowOpened}) {
        SCOPED_TRACE(before == correction            ? "after the batch correction"
                     : before == viewerAndCorrection ? "after the run viewer and the batch correction"
                                                     : "after the batch window opened and closed");
        const bool corrected = before != windowOpened;
        if (before == correction) { // the batch of the fixture
            w->CcalcCorr_Click();
            ASSERT_TRUE(messages().empty()) << messages().front();
            w->widget()->close();                   // the close box
        } else if (before == viewerAndCorrection) { // the batch window stays open
            freshProgram({});
            openBatch();
            runViewerBefore();
            w->CcalcCorr_Click();
            ASSERT_TRUE(messages().empty()) << messages().front();
        } else {
            freshProgram({});
            openBatch();
            w->widget()->close();
        }
        const std::map<std::string, std::string> left = context();
        const ClassicRun afterBatch = classicRun();
        const std::string session = history();

        // The cadmium correction of the batch stays in force, and the input shows its constants: a fresh
        // program is given them.
        const float cadAv = g.CadAv, cadMon = g.CadMon;
        if (corrected) {
            EXPECT_EQ(afterBatch.cadmium, (std::vector<std::string>{plainText(cadAv), "150000"}));
        }
        freshProgram(left);
        g.CadAv = cadAv;
        g.CadMon = cadMon;
        const ClassicRun fresh = classicRun();
        EXPECT_EQ(fresh.refused, std::vector<std::string>{"At least one of the text box is empty,\n\rYou "
                                                          "must fill all boxes before  clicking OK"});
        EXPECT_TRUE(fresh.confirmed.empty()) << fresh.confirmed.front();
        EXPECT_EQ(g.Trans(5), 0.5f);
        EXPECT_NE(fresh.block.find("\r\nReference 1\r\nsample/KQempty_cell.dat KQempty_cell.dat\r\n"),
                  std::string::npos)
            << fresh.block;
        EXPECT_NE(fresh.curve.size(), 0u);
        expectSameRead(afterBatch.read, fresh.read);
        EXPECT_EQ(afterBatch.refused, fresh.refused);
        EXPECT_EQ(afterBatch.confirmed, fresh.confirmed);
        EXPECT_EQ(afterBatch.values, fresh.values);
        EXPECT_EQ(afterBatch.block, fresh.block);
        EXPECT_TRUE(afterBatch.curve == fresh.curve);

        // The session's history in a fresh program: the batch's part has no files to play its steps on,
        // and says so; the classic input's part stores the same curve. So do two parts of the batch before
        // it, said once.
        if (!corrected) {
            EXPECT_TRUE(replayInFreshProgram(session).empty());
            EXPECT_TRUE(storedCurve("KQsphere_one.txt") == fresh.curve);
            continue;
        }
        const size_t classicPart = session.find("EnterData\r\nMOKQ_MO20_(ORN)");
        ASSERT_NE(classicPart, std::string::npos);
        const std::string batchPart = session.substr(0, classicPart);
        const int batchLines = static_cast<int>(std::count(batchPart.begin(), batchPart.end(), '\n'));
        for (int parts : {1, 2}) {
            std::string history = session;
            for (int i = 1; i < parts; ++i) history = batchPart + history;
            const std::string left = "lines 1 to " + std::to_string(parts * batchLines) + ":";
            const std::vector<std::string> said = replayInFreshProgram(history);
            ASSERT_EQ(said.size(), 1u);
            EXPECT_EQ(said[0].rfind("The replay of treatment.txt leaves out " + left, 0), 0u) << said[0];
            EXPECT_TRUE(storedCurve("KQsphere_one.txt") == fresh.curve);
        }
    }
}

// The sample batch written after other work of the same program run gives the files of a fresh batch, byte
// for byte, and "classic" then opens the classic input, its cadmium boxes showing the batch's constants in
// force. A classic input before (read, OK, the ring, a store) put the ORN header and trailer of its sample
// into the 2-D files and changed every curve (the graph's limits were those of the sample's map); files read
// in the classic input and not confirmed held back every curve of the batch; the batch window closed and
// opened again listed and read every role's file twice (halving the intensities); the run viewer run on a raw
// file before changed the curves (68 points against 119), and "classic" then did nothing (the viewer had
// loaded the form hidden); "Full run new" on a batch window left open, after a batch or after the run
// viewer, read every role's file twice too, and the classic input then showed the cadmium constants doubled;
// a replayed demonstration (the first, whose filter's second rectangle stayed in the filter's cell window)
// changed every curve: 12,680 cells instead of 14,420, the first rows zeros.
TEST_F(BatchAndClassic, ABatchWritesTheSameFilesWhateverRanBefore) {
    w->CcalcCorr_Click();
    ASSERT_TRUE(messages().empty()) << messages().front();
    const std::map<std::string, std::string> fresh = outputs();
    ASSERT_EQ(fresh.size(), 2u * kSamples);
    const struct {
        const char* name;
        std::function<void()> before;
    } cases[] = {
        {"a classic input before", [this] { classicInputBefore(); }},
        {"files read in the classic input, not confirmed",
         [this] {
             readOrnSampleSet();
             takeScatteringRuns();
             takeTransmissionRuns();
         }},
        {"the batch window opened again", [this] { batchWindowOpenedAgain(); }},
        {"the run viewer before", [this] { runViewerBefore(); }},
        {"the batch window left open, \"Full run new\" again", [this] { batchWindowLeftOpen(false); }},
        {"the run viewer, the batch window left open, \"Full run new\" again",
         [this] { batchWindowLeftOpen(true); }},
        {"a demonstration replayed", [this] { demonstrationReplayed(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freshProgram({});
        openBatch();
        c.before();
        ASSERT_NO_FATAL_FAILURE(expectCorrectedAsFresh(fresh));

        forms::form<Form1>().FullSoft0_Click();
        FEnterData& input = forms::form<FEnterData>();
        EXPECT_TRUE(input.Visible());
        EXPECT_EQ(input.TCadAv.Text(), plainText(g.CadAv));
        EXPECT_EQ(input.TCadMon.Text(), "150000");
    }
}

// The sample batch set up in its window, then a classic input in another format and folder (the ORN sample
// set read, confirmed, ringed and stored; or its format alone chosen, the batch's distance typed in metres;
// or its files chosen, not read), then "calculate corrected files with:" (after the sample set confirmed, the
// transmissions again and the run viewer on a raw file first): the batch reads with the format, the folder
// and the distance unit its window shows, and writes the files of a fresh batch. "classic" then opens the
// classic input on its own format and with none of the batch's files: it reads the ORN sample set as a fresh
// program started on the context the batch left. The batch read with the classic input's reader in the
// classic input's folder ("the following file was not found:", no file written); a distance in metres was
// taken in millimetres once the classic input chose its format; the classic input, its list showing ORN, read
// with the batch's reader, and the sample chosen again came after the batch's last run, as its second data
// file.
TEST_F(BatchAndClassic, ABatchUsesTheFormatFolderAndUnitItsWindowShows) {
    w->CcalcCorr_Click();
    ASSERT_TRUE(messages().empty()) << messages().front();
    const std::map<std::string, std::string> fresh = outputs();
    ASSERT_EQ(fresh.size(), 2u * kSamples);
    // The classic input before the correction, and after it, back through "classic": its reading of the
    // ORN sample set, its format not chosen again.
    const std::function<ClassicRead()> chooseAndRead = [this] { return readOrnSampleSet(false); };
    const struct {
        const char* name;
        bool metres;      // the batch's distance typed in metres, the same 2000 mm
        bool viewerFirst; // the transmissions and the run viewer before the correction
        std::function<void()> before;
        std::function<ClassicRead()> after;
    } cases[] = {
        {"the ORN sample set read, confirmed, ringed and stored", false, true,
         [this] {
             readOrnSampleSet();
             forms::form<FEnterData>().EnterDataOK_Click();
             ClassicSteps::applyRing();
             ClassicSteps::storeGroup("one");
             ASSERT_FALSE(read("tmp/KQsphere_one.txt").empty());
         },
         chooseAndRead},
        {"the ORN format chosen", true, false, [] { openClassicInput(); }, chooseAndRead},
        {"the ORN sample set chosen, not read", false, false, [this] { chooseOrnSampleSet(); },
         [this] { return readChosenFiles(openClassicInput(false)); }},
    };
    // The run viewer on the raw file of rank 1.
    const auto viewRawFile = [this] {
        forms::clearMessages();
        viewRawFileOfRank1();
        EXPECT_TRUE(messages().empty()) << messages().front();
        EXPECT_EQ(g.C_fn(g.Nbc + 1), dir + "sample/batch/" + fileName(sampleRun(1)));
        EXPECT_EQ(g.Dist(g.Nbc + 1), 2000.0f);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freshProgram({});
        openBatch();
        takeScatteringRuns();
        takeTransmissionRuns();
        if (c.metres) {
            w->BLunit_Click();
            typeInto(w->Tdist, "2");
        }
        c.before();
        EXPECT_EQ(w->Datatype.Text(), "QN-KWE_Berlin");
        EXPECT_EQ(w->Tpath.Text(), dir + "sample/batch");
        EXPECT_EQ(w->BLunit.Caption(), c.metres ? "m" : "mm");
        if (c.viewerFirst) {
            ASSERT_EQ(g.idsource, 1);
            forms::clearMessages();
            w->CcalcTrans_Click();
            EXPECT_TRUE(messages().empty()) << messages().front();
            EXPECT_EQ(w->TtransCalibrate.Text(), "0.52");
            viewRawFile();
        }
        ASSERT_NO_FATAL_FAILURE(expectCorrectedAsFresh(fresh));
        // The distance of the files read, in the unit the window shows.
        EXPECT_EQ(w->Tdist.Text(), c.metres ? "2" : "2000");
        if (!c.viewerFirst) viewRawFile();

        // The classic input reads with the format its list shows, as a fresh program started on the context
        // the batch left.
        const std::map<std::string, std::string> left = context();
        const ClassicRead after = c.after();
        EXPECT_EQ(g.idsource, 1);
        freshProgram(left);
        expectSameRead(after, readOrnSampleSet());
    }
}

// The batch's own use of the classic input's OK stays the batch's, also after "classic" was clicked while the
// batch window was open: once the run viewer ran a raw file of the batch, or the correction ran, OK (as the
// workspace's commands run it) leaves the rows to the batch and records its block, without files.
TEST_F(BatchAndClassic, TheBatchsOwnUseOfTheOkStaysTheBatchs) {
    for (const bool viewer : {true, false}) {
        SCOPED_TRACE(viewer ? "the run viewer" : "the correction");
        freshProgram({});
        openBatch();
        readOrnSampleSet();
        forms::form<FEnterData>().EnterDataOK_Click();
        takeScatteringRuns();
        if (viewer) {
            viewRawFileOfRank1();
            ASSERT_EQ(g.C_fn(g.Nbc + 1), dir + "sample/batch/" + fileName(sampleRun(1)));
        } else {
            takeTransmissionRuns();
            w->CcalcCorr_Click();
            ASSERT_EQ(outputs().size(), 2u * kSamples);
        }
        const size_t before = history().size();
        forms::clearMessages();
        EXPECT_EQ(forms::form<FEnterData>().EnterDataOK_f(false), 0);
        EXPECT_TRUE(messages().empty()) << messages().front();
        const std::string block = history().substr(before);
        EXPECT_TRUE(block.ends_with(" 1 1\r\nReference 0\r\nSamples number 1\r\n")) << block;
    }
}

// After a batch and QUIT, the fast start of the next start takes the context the batch recorded and says it
// gives no correction file; after a classic input that followed the batch, it takes that input's files.
// "Replay process" of the batch's fast-start file says why it plays nothing. The classic input after the
// batch recorded a block without files there: the fast start loaded nothing and said nothing.
TEST_F(BatchAndClassic, TheFastStartAfterABatchTakesWhatWasRecorded) {
    w->CcalcCorr_Click();
    ASSERT_TRUE(messages().empty()) << messages().front();
    for (const bool classicAfter : {false, true}) {
        SCOPED_TRACE(classicAfter ? "a classic input after the batch" : "the batch alone");
        if (classicAfter) {
            readOrnSampleSet();
            forms::form<FEnterData>().EnterDataOK_Click();
        }
        quitprog();
        std::map<std::string, std::string> left = context();
        left["datv/FastStart.txt"] = read("datv/FastStart.txt");
        left["datv/IDSource.txt"] = read("datv/IDSource.txt");
        freshProgram(left);
        const std::string data =
            classicAfter ? "sample/KQsphere.dat" : "sample/batch/" + fileName(sampleRun(2));
        forms::queueOpenFile({path(data)});
        forms::form<Form1>().Cfastst_Click();
        ASSERT_EQ(g.iOldProcess, 4);
        if (classicAfter) {
            EXPECT_TRUE(messages().empty()) << messages().front();
            EXPECT_EQ(g.C_fn(1), path("sample/KQempty_cell.dat"));
            EXPECT_EQ(g.C_fn(2), path("sample/KQwater.dat"));
        } else {
            ASSERT_EQ(messages().size(), 1u);
            EXPECT_EQ(messages()[0].rfind("The fast start takes the context of the last batch input", 0), 0u)
                << messages()[0];
            EXPECT_EQ(g.C_fn(1), "");
        }
        EXPECT_EQ(g.C_fn(g.Nbc + 1), path(data));
        FEnterData& input = forms::form<FEnterData>();
        forms::clearMessages();
        input.CReadFiles_Click();
        input.EnterDataOK_Click();
        EXPECT_TRUE(messages().empty()) << messages().front();
        EXPECT_EQ(g.iOldProcess, 0);
        EXPECT_GT(g.inxny, 0);
        if (classicAfter) continue;

        const std::string fastStart = left["datv/FastStart.txt"];
        const std::vector<std::string> said = replayInFreshProgram(fastStart);
        ASSERT_EQ(said.size(), 1u);
        EXPECT_EQ(
            said[0].rfind("The replay of treatment.txt leaves out lines 1 to 9, the end of the file:\n\rthe "
                          "batch input or the run viewer recorded its data input without its files",
                          0),
            0u)
            << said[0];
        // The batch ran again in this program, for the classic input after it.
        SetUp();
        w->CcalcCorr_Click();
        ASSERT_TRUE(messages().empty()) << messages().front();
    }
}

// The fast start after a batch in the same program run is the user's own input: it takes the batch's context,
// and OK then reads the row shown, a transmission of 0.5 typed without Enter. The batch's input stayed in
// force without the fast start's word: OK left the rows to the batch and 0.5 was lost.
TEST_F(BatchAndClassic, TheFastStartAfterABatchInTheSameRunIsTheUsersInput) {
    w->CcalcCorr_Click();
    ASSERT_TRUE(messages().empty()) << messages().front();
    forms::queueOpenFile({path("sample/batch/" + fileName(sampleRun(2)))});
    forms::form<Form1>().Cfastst_Click();
    ASSERT_EQ(g.iOldProcess, 4);
    FEnterData& input = forms::form<FEnterData>();
    input.CReadFiles_Click();
    ASSERT_NE(g.Trans(g.Nbc + 1), 0.5f);
    typeInto(input.TData1[0], "0.5");
    forms::clearMessages();
    input.EnterDataOK_Click();
    EXPECT_TRUE(messages().empty()) << messages().front();
    EXPECT_EQ(g.Trans(g.Nbc + 1), 0.5f);
}

// A session whose classic work comes before a batch or the run viewer replays to its end in a fresh program:
// the classic input with the ring and a store, then the sample batch corrected (or the run viewer run on a
// raw file of the batch), then the classic input again with the ring and a store. The batch's (or the
// viewer's) lines are left out, said in one message, and both stores give the live files byte for byte. The
// replay played the batch's data input on the classic files in force, then read the next classic input's
// files with the batch's reader ("Are you sure this is a file with BERLIN format ?") and stopped there.
TEST_F(BatchAndClassic, ASessionReplaysToItsEndWhateverTheOrderOfItsModes) {
    for (const bool viewer : {false, true}) {
        SCOPED_TRACE(viewer ? "classic, the run viewer, classic" : "classic, the batch, classic");
        freshProgram({});
        openBatch();
        classicRingAndStore("one");
        viewerOrBatch(viewer);
        ASSERT_TRUE(messages().empty()) << messages().front();
        classicRingAndStore("c2");
        ASSERT_TRUE(messages().empty()) << messages().front();
        std::map<std::string, std::string> live;
        for (const char* name : {"KQsphere_one.txt", "KQsphere_oneF.txt", "KQsphere_c2.txt",
                                 "KQsphere_c2F.txt", "KQsphere_c2q.txt", "KQsphere_c2I.txt"})
            live[name] = storedCurve(name);
        ASSERT_FALSE(live["KQsphere_c2.txt"].empty());
        const std::string session = history();

        const std::vector<std::string> said = replayInFreshProgram(session);
        ASSERT_EQ(said.size(), 1u) << said.back();
        EXPECT_EQ(said[0].rfind("The replay of treatment.txt leaves out lines ", 0), 0u) << said[0];
        for (const auto& [name, bytes] : live) EXPECT_TRUE(storedCurve(name) == bytes) << name;
    }
}

// A classic input's history replayed after a batch in the same program is a classic input: its replay records
// the block with its files, as the replay in a fresh program does. It recorded the batch's block, without
// them.
TEST_F(BatchAndClassic, AClassicHistoryReplayedAfterABatchIsAClassicInput) {
    w->CcalcCorr_Click();
    ASSERT_TRUE(messages().empty()) << messages().front();
    const std::string values = "150000 0.83 6 2000 5 64.5 64.5 4 0.1\r\n";
    const std::string block =
        "MOKQ_MO20_(ORN) I TK_13.pal\r\nFiles\r\nConfiguration\r\nstored_values 0 0 cell_by_cell 6 2000 64.5 "
        "64.5 4 MOKQ_MO20_(ORN) 0 1 0 0 0.2 1 1\r\nReference 1\r\nsample/KQempty_cell.dat "
        "KQempty_cell.dat\r\n" +
        values + "Calibration 0\r\nBackground 0\r\nSamples number 1\r\nsample/KQsphere.dat KQsphere.dat\r\n" +
        values;
    write("tmp/treatment.txt", "EnterData\r\n" + block);
    const size_t before = history().size();
    forms::queueOpenFile({path("tmp/treatment.txt")});
    forms::form<Form1>().ExecOldProcess_Click();
    EXPECT_TRUE(messages().empty()) << messages().front();
    EXPECT_EQ(history().substr(before), "EnterData\r\n" + block);
}

// The run viewer's run of a raw file shows and records what it does in a fresh program, whatever ran before
// it in the program run: a classic input (with the ring and a store), the run viewer, a replayed
// demonstration, the sample batch. Its data input recorded a second data file ("Samples number 2") after any
// of them: the count of the files held before, where a fresh program recorded its run alone. The workspace
// went on saying where the maximum of the map before lay ("x=68", "y=61" after the classic input), and said
// nothing in a fresh program. After the batch (or a serial run prepared), the single file ran as a serial
// run: the "serial run" button showed and the steps after it were recorded for a run, the batch's suffix box
// stayed in the place of "store group", and the several-files mode recorded was 1, where a fresh program
// recorded 2.
TEST_F(BatchAndClassic, TheRunViewersRunIsAFreshProgramsWhateverRanBefore) {
    freshProgram({});
    const ViewerRun fresh = viewerRun();
    EXPECT_EQ(fresh.samples, std::vector<std::string>(2, "0 | Samples number 1"));
    EXPECT_EQ(fresh.controls, std::vector<std::string>{"Cxystorg"});
    EXPECT_EQ(fresh.severalFiles, "2 1 1 1");
    EXPECT_EQ(fresh.serialSteps, "as before");
    const struct {
        const char* name;
        std::function<void()> before;
    } cases[] = {
        {"a classic input",
         [this] {
             openBatch();
             classicRingAndStore("one");
         }},
        {"the run viewer", [this] { viewerRun(); }},
        {"a demonstration replayed",
         [this] {
             forms::queueOpenFile({path("datv/demo1.txt")});
             forms::form<Form1>().ExecOldProcess_Click();
             ASSERT_EQ(g.iOldProcess, 0);
         }},
        {"a serial run prepared",
         [this] {
             openBatch();
             FEnterData& f = chooseOrnSampleSet();
             forms::queueOpenFile({path("sample/KQsphere.dat"), path("sample/KQwater.dat")});
             f.CInSample_Click();
             f.CReadFiles_Click();
             f.EnterDataOK_Click();
             forms::form<FMult>().CMult_Click(1); // "Serial run"
             ClassicSteps::applyRing();
             ASSERT_TRUE(forms::form<Form3>().Cseq.Visible());
         }},
        {"the sample batch",
         [this] {
             openBatch();
             takeScatteringRuns();
             takeTransmissionRuns();
             w->CcalcCorr_Click();
             ASSERT_EQ(outputs().size(), 2u * kSamples);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freshProgram({});
        c.before();
        expectSameRun(viewerRun(), fresh);
    }
}

// The run viewer shows a corrected 2-D file as the collective correction wrote it, whatever ran before: after
// a classic input the display corrected it a second time (with the rank's transmission and thickness, and
// the monitor), where a fresh program showed it as written.
TEST_F(BatchAndClassic, TheRunViewerShowsACorrectedFileAsWritten) {
    for (const bool classicBefore : {false, true}) {
        SCOPED_TRACE(classicBefore ? "after a classic input" : "in a fresh program");
        freshProgram({});
        openBatch();
        if (classicBefore) classicRingAndStore("one");
        takeScatteringRuns();
        takeTransmissionRuns();
        w->CcalcCorr_Click();
        ASSERT_EQ(outputs().size(), 2u * kSamples);
        forms::clearMessages();
        w->CShowRun_Click();
        forms::form<Frun>().CcorrFiles2D_Click();
        forms::form<Frun>().Crun1_Click();
        w->TfilenameC[0].DblClick();
        EXPECT_TRUE(messages().empty()) << messages().front();
        const std::string file = path("data_corr_2D/" + fileName(sampleRun(1)).substr(0, 8) + ".002");
        ASSERT_EQ(g.C_fn(g.Nbc + 1), file);
        const std::vector<float> shown(g.SampleInt.data(), g.SampleInt.data() + g.inxny);
        ASSERT_EQ(shown.size(), 128u * 128);
        ASSERT_EQ(FVread(file, 5), 0);
        EXPECT_TRUE(shown == std::vector<float>(g.buffer.data(), g.buffer.data() + shown.size()));
    }
}

// The run viewer's next run goes on from the treatment of its run before, as the next file of an input does:
// the graph's scales chosen on rank 1 (its curve versus ln(Q), from the batch's wavelength and distance) stay
// for rank 2. A batch opened afresh with "Full run new" leaves them,
// and its first run begins a treatment of its own.
TEST_F(BatchAndClassic, TheRunViewersNextRunGoesOnFromItsTreatment) {
    freshProgram({});
    viewerRun();
    ClassicSteps::applyRing();
    forms::form<Form3>().PGraph_MouseDown(1, 0, 10, 10); // left of the ordinate axis: the graph settings
    ClassicSteps::logLogGraph();
    // The curve has its Q, from the batch's wavelength and distance.
    EXPECT_TRUE(messages().empty()) << messages().front();
    const int16_t logLog = g.iscalOrdi;
    ASSERT_NE(logLog, 1);
    forms::clearMessages();
    w->Tfilename1[1].DblClick();
    EXPECT_TRUE(messages().empty()) << messages().front();
    EXPECT_EQ(g.C_fn(g.Nbc + 1), dir + "sample/batch/" + fileName(sampleRun(2)));
    EXPECT_EQ(g.iscalOrdi, logLog);
    viewerRun();
    EXPECT_EQ(g.iscalOrdi, 1);
}

// The workspace's file table after the sample batch names the batch's role files and shows no average of
// another input, as in a fresh program, whatever ran before: a classic input, the run viewer, a replayed
// demonstration. Once the classic input's form was loaded, the role lines named the files its boxes showed
// ("KQempty_cell.dat", or nothing after the viewer), the batch's role transmissions were written into the
// classic input's boxes, and "Average" showed the classic input's average (47.56 where a fresh program
// shows 0.00).
TEST_F(BatchAndClassic, TheFileTableAfterABatchIsTheBatchs) {
    // The table's role lines and its average, and the classic input's role transmission boxes when it is
    // loaded.
    const auto table = [] {
        std::vector<std::string> lines;
        Form3& workspace = forms::form<Form3>();
        for (const auto& [i, label] : workspace.Lwc1)
            for (const char* start : {"Average", "Refer", "Calibr", "Empty"})
                if (label->Visible() && label->Caption().starts_with(start))
                    lines.push_back(label->Caption());
        return lines;
    };
    const auto classicBoxes = [] {
        if (!forms::isLoaded<FEnterData>()) return std::vector<std::string>{};
        const FEnterData& f = forms::form<FEnterData>();
        return std::vector<std::string>{f.TReference.Text(), f.TCalibration.Text(), f.TEmptyBeam.Text()};
    };
    w->CcalcCorr_Click();
    ASSERT_TRUE(messages().empty()) << messages().front();
    const std::vector<std::string> fresh = table();
    ASSERT_EQ(fresh.size(), 5u);
    EXPECT_EQ(fresh[0], "Average    0.00");
    EXPECT_EQ(fresh[1], "Refer  trans 0.880 " + fileName(kSampleBackground));
    EXPECT_EQ(fresh[2], "Calibr trans 0.520 " + fileName(kWater));
    EXPECT_EQ(fresh[4], "Empty trans 0.940 " + fileName(kEmptyCell));
    const struct {
        const char* name;
        std::function<void()> before;
    } cases[] = {
        {"a classic input", [this] { classicInputBefore(); }},
        {"the run viewer", [this] { runViewerBefore(); }},
        {"a demonstration replayed", [this] { demonstrationReplayed(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        freshProgram({});
        openBatch();
        c.before();
        const std::vector<std::string> boxes = classicBoxes();
        forms::clearMessages();
        w->CcalcCorr_Click();
        ASSERT_TRUE(messages().empty()) << messages().front();
        EXPECT_EQ(table(), fresh);
        EXPECT_EQ(classicBoxes(), boxes);
    }
}

// The workspace banner names a history replayed, or a demonstration, while its treatment is on show; once the
// user's own input takes over ("classic" and OK, the sample batch, the run viewer), it names none, as in a
// fresh program. "process=user.txt" or "process=demo1.txt" stayed, in the banner and in the pictures taken of
// the window. The fast start, whose data input the user confirms in the classic input, goes on naming its
// file.
TEST_F(BatchAndClassic, TheBannerNamesNoReplayOnceTheUsersInputTakesOver) {
    const auto banner = [] { return forms::form<Form3>().Lbanner.Caption(); };
    // A user's history: the classic input with the ring and a store, and its fast-start file.
    freshProgram({});
    classicRingAndStore("one");
    const std::string userHistory = history();
    quitprog();
    const std::string fastStart = read("datv/FastStart.txt");

    const struct {
        const char* name;
        std::string file; // under the program directory
    } replays[] = {{"user.txt", "tmp/user.txt"}, {"demo1.txt", "datv/demo1.txt"}};
    const struct {
        const char* name;
        std::function<void()> takeOver;
    } inputs[] = {
        {"classic",
         [this] {
             readOrnSampleSet();
             forms::form<FEnterData>().EnterDataOK_Click();
         }},
        {"the sample batch",
         [this] {
             openBatch();
             viewerOrBatch(false);
         }},
        {"the run viewer",
         [this] {
             openBatch();
             takeScatteringRuns();
             viewRawFileOfRank1();
         }},
    };
    for (const auto& r : replays)
        for (const auto& input : inputs) {
            SCOPED_TRACE(std::string(r.name) + ", then " + input.name);
            freshProgram({});
            write("tmp/user.txt", userHistory);
            forms::queueOpenFile({path(r.file)});
            forms::form<Form1>().ExecOldProcess_Click();
            ASSERT_EQ(g.iOldProcess, 0);
            ASSERT_TRUE(banner().ends_with("   process=" + std::string(r.name))) << banner();
            forms::clearMessages();
            input.takeOver();
            EXPECT_TRUE(messages().empty()) << messages().front();
            EXPECT_EQ(g.processName, "");
            EXPECT_EQ(banner().find("process="), std::string::npos) << banner();
        }

    SCOPED_TRACE("the fast start");
    freshProgram({{"datv/FastStart.txt", fastStart}});
    forms::queueOpenFile({path("sample/KQsphere.dat")});
    forms::form<Form1>().Cfastst_Click();
    ASSERT_EQ(g.iOldProcess, 4);
    FEnterData& input = forms::form<FEnterData>();
    input.CReadFiles_Click();
    input.EnterDataOK_Click();
    EXPECT_EQ(g.iOldProcess, 0);
    EXPECT_TRUE(banner().ends_with("   process=FastStart.txt")) << banner();
}

} // namespace
