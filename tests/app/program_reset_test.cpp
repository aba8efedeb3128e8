#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/defaults.h"
#include "app/form1.h"
#include "app/logs.h"
#include "app/program_reset.h"
#include "app/replay.h"
#include "fit/khi2.h"
#include "fit_setup/fit_form.h"
#include "fit_setup/fit_model_fixture.h"
#include "input_batch/batch_transmission.h"
#include "input_batch/fenterdata3.h"
#include "input_classic/chosen_files.h"
#include "masking/curves.h"
#include "masking/ffilter.h"
#include "platform/bridges/fits_bridge.h"
#include "platform/bridges/tiff_bridge.h"
#include "platform/forms/forms.h"
#include "platform/forms/held_messages.h"
#include "platform/forms/message_box.h"
#include "platform/forms/program_end.h"
#include "platform/text_io.h"
#include "reduction/read_files.h"
#include "reduction/wide_vectors.h"
#include "state/program_state.h"
#include "support/classic_input.h"
#include "support/fits_fixtures.h"
#include "support/program_dir.h"
#include "support/tiff_fixtures.h"

namespace fs = std::filesystem;

namespace {

using ProgramReset = ClassicSampleTest;

// The files under `dir` that the process holds open.
std::vector<std::string> openFilesUnder(const std::string& dir) {
    std::vector<std::string> open;
    for (const auto& e : fs::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        const std::string target = fs::read_symlink(e.path(), ec).string();
        if (!ec && target.starts_with(dir)) open.push_back(target);
    }
    return open;
}

// What a run leaves beside `g` (a window, a file open, the file a reading stopped at, a hold on the
// messages, the end asked for, a kernel switch, what the regrouping, the khi2, the transmission sums, the
// input form's choice, an input's record waiting for its correction and the replay keep) goes with the reset:
// the next run, or the next case in the same test process, starts as the program does.
TEST_F(ProgramReset, NothingARunLeftStays) {
    // The debug log on; a treatment: the sample read and confirmed, the ring regrouped, the README's sphere
    // fitted in two dimensions.
    g.idebug = 1;
    logLine("a line of the run");
    f->CReadFiles_Click();
    f->EnterDataOK_Click();
    applyRing();
    ASSERT_TRUE(readmeSphereModel("2_dim._XY", "10000", "3", "1"));
    forms::form<FFit>().FitOK_Click();
    deferKhi2Batches(false);
    // Two data files confirmed, the several-files question not answered: their record waits for their
    // correction.
    secondSample("sample/KQwater.dat");
    f->CReadFiles_Click();
    f->EnterDataOK_Click();
    // A fast start waiting for its data files, its file open.
    g.iOldProcess = 3;
    forms::queueOpenFile({path("sample/KQsphere.dat")});
    forms::form<Form1>().startafile();
    ASSERT_EQ(g.iOldProcess, 4);
    // The transmission sums of a batch whose empty beam file cannot be read.
    FEnterdata3& batch = forms::form<FEnterdata3>();
    for (forms::TextBox* b : {&batch.TX1, &batch.TY1}) b->Text("50");
    for (forms::TextBox* b : {&batch.TX2, &batch.TY2}) b->Text("70");
    batch.Temptybeam[0].Text("0001234");
    batch.CcalcTrans_Click();
    // A reading stopped at a missing file, a FITS and a TIFF image left open, a text file open, the
    // messages held, the end asked for, a kernel switched off.
    const std::string missing = path("tmp/missing.dat");
    ReadingSet files;
    files.paths[static_cast<size_t>(g.Nbc + 1)] = missing;
    files.ndlu = 1;
    files.idsource = g.idsource;
    files.binning = 1;
    EXPECT_FALSE(filesReadWhole(files));
    ASSERT_EQ(lastReadStop().path, missing);
    writeFits(path("tmp/image.fits"), imageOf(16, {4, 3}), [](long c, long r) { return double(c + r); });
    int32_t fits = 0, status = 0;
    qfits_open_image(fits, path("tmp/image.fits"), 0, status);
    ASSERT_EQ(status, 0);
    writeGreyTiff(path("tmp/image.tif"), 4, 3);
    ASSERT_NE(qTIFFOpen(path("tmp/image.tif"), "r"), 0);
    ASSERT_EQ(textio::open(7, path("tmp/open.txt"), textio::OpenMode::Output), textio::OpenStatus::Ok);
    auto hold = std::make_unique<forms::HeldMessages>();
    forms::endProgram();
    const bool wide = wide_vectors::active();
    wide_vectors::allow(false);
    // A data file chosen in the input form and not read.
    forms::queueOpenFile({path("sample/KQwater.dat")});
    f->CInSample_Click();
    // Each piece of state kept beside g holds something of the run.
    for (const StateBesideG& state : stateBesideG()) ASSERT_TRUE(state.kept()) << state.what;
    ASSERT_FALSE(openFilesUnder(dir).empty());

    resetProgramState();

    EXPECT_EQ(g.Nbc, 0);
    EXPECT_EQ(lastReadStop().path, "");
    EXPECT_FALSE(forms::isLoaded<Form1>());
    // A window that loads once (the filter window) loads afresh when it is touched again.
    EXPECT_TRUE(forms::form<FFilter>().isLoaded());
    EXPECT_FALSE(textio::isOpen(7));
    EXPECT_EQ(openFilesUnder(dir), std::vector<std::string>{});
    EXPECT_FALSE(forms::programEnding());
    EXPECT_EQ(wide_vectors::active(), wide);
    for (const StateBesideG& state : stateBesideG()) EXPECT_FALSE(state.kept()) << state.what;
    forms::clearMessages();
    forms::MsgBox("shown at once");
    EXPECT_EQ(forms::shownMessages(), std::vector<std::string>{"shown at once"});
    hold.reset();
    // The images of the next run take the first handles.
    int32_t next = 0;
    status = 0;
    qfits_open_image(next, path("tmp/image.fits"), 0, status);
    EXPECT_EQ(next, 1);
    qfits_close_file(next, status);
    const int32_t tiff = qTIFFOpen(path("tmp/image.tif"), "r");
    EXPECT_EQ(tiff, 1);
    qTIFFClose(tiff);
}

} // namespace
