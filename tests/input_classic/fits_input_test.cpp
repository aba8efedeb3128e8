// A FITS data file read in the classic input as a user reads it: the values its cards give are numbers in
// the boxes, the cell size is the reader's however often the files are read, and the program's own history
// replays.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/form1.h"
#include "input_classic/fenterdata.h"
#include "masking/ffilter.h"
#include "platform/forms/file_dialog.h"
#include "platform/forms/message_box.h"
#include "state/program_state.h"
#include "support/classic_input.h"
#include "support/fits_fixtures.h"
#include "workspace/form3.h"

namespace {

class FitsInputTest : public ClassicSampleTest {
protected:
    // A file choice makes the program directory the current one; the next test gets its own.
    void SetUp() override {
        if (cwd.empty()) cwd = std::filesystem::current_path();
        ClassicSampleTest::SetUp();
        g.iRefFile = g.iCalFile = g.iBckFile = 0;
        for (int s = 1; s <= 4; ++s) g.C_fn(s).clear();
    }
    void TearDown() override {
        std::filesystem::current_path(cwd);
        ClassicSampleTest::TearDown();
    }
    // A camera image of 100 x 90 pixels with the instrument's cards, with or without their comments: a
    // flat field and a bump around the centre the cards give.
    void writeCamera(bool comments) {
        FitsFixture f;
        f.comments = comments;
        f.texts = {{"NAMESAMP", "spheres"}};
        f.numbers = {{"MONITOR", 100000}, {"BEAMTP", 4},    {"MECOUNT", 600},
                     {"WAVELENG", 6},     {"CRPIX1", 50.5}, {"CRPIX2", 45.5}};
        writeFits(path("tmp/camera.fits"), f, [](long c, long r) {
            const double x = static_cast<double>(c) - 50.5, y = static_cast<double>(r) - 45.5;
            return inCorner(c, r, 100, 90) ? 3.0 : 100.0 + 5000 / (1 + (x * x + y * y) / 30);
        });
    }
    // The FITS source and the camera image as the one data file, chosen in the input form.
    void chooseCamera() {
        f->Datatype.Text("FIT");
        f->Datatype_Click();
        forms::queueOpenFile({path("tmp/camera.fits")});
        f->CInSample_Click();
    }
    // "Replay process" of `history` in a fresh program directory that holds the same camera image; the
    // messages it showed.
    std::vector<std::string> replayInFreshProgram(const std::string& history, bool comments) {
        return ClassicSampleTest::replayInFreshProgram(history, [&] { writeCamera(comments); });
    }
    std::filesystem::path cwd;
};

} // namespace

// Cards with or without a comment, the files read once or twice: the data row shows the cards' numbers, the
// cell size stays the reader's (the context's is not taken), and the history of the treatment replays
// without a word in a fresh program to the same regrouped cells.
TEST_F(FitsInputTest, CardsAreNumbersAndTheHistoryReplays) {
    for (const bool comments : {true, false})
        for (const int reads : {1, 2}) {
            SCOPED_TRACE(std::string(comments ? "with" : "without") + " comments, read " +
                         std::to_string(reads) + " time(s)");
            SetUp();
            writeCamera(comments);
            chooseCamera();
            for (int k = 0; k < reads; ++k) f->CReadFiles_Click();
            EXPECT_EQ(f->Mdata1[0].Text(), "100000");
            EXPECT_EQ(f->CentrSData[0].Text(), "4");
            EXPECT_EQ(f->WData1[0].Text(), "6");
            EXPECT_EQ(f->CentrXData[0].Text(), "50.5");
            EXPECT_EQ(f->CData1[0].Text(), "0.348");
            EXPECT_EQ(g.Ecell, 0.348f) << "the reader's cell size";
            EXPECT_EQ(g.Centre(g.Nbc + 1 + 40), 4.0f);
            EXPECT_EQ(g.Monit(g.Nbc + 1), 100000.0f);
            f->EnterDataOK_Click();
            forms::form<Form3>().Bfilter_Click();
            applyRing({"0", "360", "5", "40"});
            ASSERT_EQ(forms::shownMessages(), std::vector<std::string>{});
            const int32_t cells = g.icomax;
            ASSERT_GT(cells, 0);
            const std::string history = readTextFile(g.histoPath);
            EXPECT_EQ(history.find("_4_"), std::string::npos) << history;

            const std::vector<std::string> said = replayInFreshProgram(history, comments);
            EXPECT_EQ(said, std::vector<std::string>{});
            EXPECT_EQ(g.icomax, cells);
            EXPECT_EQ(g.Ecell, 0.348f);
            EXPECT_EQ(g.Centre(g.Nbc + 1 + 40), 4.0f);

            // The same history as the program wrote it while its boxes took the cards' texts: the blanks
            // around the monitor and the beam-catcher radius recorded as "_". It replays the same.
            const std::string values = "100000 1 6 2000 0.348 50.5 45.5 4 ";
            std::string padded = history;
            const size_t at = padded.find("\r\n" + values);
            ASSERT_NE(at, std::string::npos) << history;
            padded.replace(at + 2, values.size(),
                           "_______________100000_ 1 6 2000 0.348 50.5 45.5 ____________________4_ ");
            EXPECT_EQ(replayInFreshProgram(padded, comments), std::vector<std::string>{});
            EXPECT_EQ(g.icomax, cells);
            EXPECT_EQ(g.Centre(g.Nbc + 1 + 40), 4.0f);
            EXPECT_EQ(g.Monit(g.Nbc + 1), 100000.0f);
        }
}
