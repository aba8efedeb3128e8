// One program run through the batch input and the classic input: each starts from what the user chose in
// it, as in a fresh program, whatever the other did before.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <QWidget>

#include "app/quit.h"
#include "input_batch/sample_batch_fixture.h"
#include "platform/numtext.h"
#include "support/classic_input.h"

namespace {

using namespace samplebatch;

// The classic input's ring and store, as its tests take them.
struct ClassicSteps : ClassicSampleTest {
    using ClassicSampleTest::applyRing;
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
    for (const bool corrected : {true, false}) {
        SCOPED_TRACE(corrected ? "after the batch correction" : "after the batch window opened and closed");
        if (corrected) { // the batch of the fixture
            w->CcalcCorr_Click();
            ASSERT_TRUE(messages().empty()) << messages().front();
        } else {
            freshProgram({});
            openBatch();
        }
        w->widget()->close(); // the close box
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
        EXPECT_EQ(afterBatch.read.messages, fresh.read.messages);
        EXPECT_EQ(afterBatch.read.lsuccess, fresh.read.lsuccess);
        EXPECT_EQ(afterBatch.read.paths, fresh.read.paths);
        EXPECT_EQ(afterBatch.read.rows, fresh.read.rows);
        EXPECT_EQ(afterBatch.read.values, fresh.read.values);
        EXPECT_EQ(afterBatch.read, fresh.read);
        EXPECT_EQ(afterBatch.refused, fresh.refused);
        EXPECT_EQ(afterBatch.confirmed, fresh.confirmed);
        EXPECT_EQ(afterBatch.values, fresh.values);
        EXPECT_EQ(afterBatch.block, fresh.block);
        EXPECT_TRUE(afterBatch.curve == fresh.curve);

        // The session's history in a fresh program: the batch's part has no files to play its steps on,
        // and says so; the classic input's part stores the same curve.
        const std::vector<std::string> said = replayInFreshProgram(session);
        if (corrected) {
            ASSERT_EQ(said.size(), 1u);
            EXPECT_EQ(said[0].rfind("The replay of treatment.txt leaves out lines 1 to ", 0), 0u) << said[0];
        } else {
            EXPECT_TRUE(said.empty()) << said.front();
        }
        EXPECT_TRUE(storedCurve("KQsphere_one.txt") == fresh.curve);
    }
}

} // namespace
