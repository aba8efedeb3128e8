#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/defaults.h"
#include "app/form1.h"
#include "app/program_reset.h"
#include "platform/forms/forms.h"
#include "platform/forms/held_messages.h"
#include "platform/forms/message_box.h"
#include "platform/forms/program_end.h"
#include "platform/text_io.h"
#include "reduction/read_files.h"
#include "reduction/wide_vectors.h"
#include "state/program_state.h"
#include "support/program_dir.h"

namespace {

using ProgramReset = WindowsTest;

// What a run leaves beside `g` (a window, a file open, the file a reading stopped at, a hold on the
// messages, the end asked for, a kernel switch) goes with the reset: the next run, or the next case in the
// same test process, starts as the program does.
TEST_F(ProgramReset, NothingARunLeftStays) {
    VRQinit();
    const std::string missing = path("tmp/missing.dat");
    ReadingSet files;
    files.paths[static_cast<size_t>(g.Nbc + 1)] = missing;
    files.ndlu = 1;
    files.idsource = g.idsource;
    files.binning = 1;
    EXPECT_FALSE(filesReadWhole(files));
    ASSERT_EQ(lastReadStop().path, missing);
    forms::form<Form1>();
    ASSERT_EQ(textio::open(7, path("tmp/open.txt"), textio::OpenMode::Output), textio::OpenStatus::Ok);
    auto hold = std::make_unique<forms::HeldMessages>();
    forms::endProgram();
    const bool wide = wide_vectors::active();
    wide_vectors::allow(false);

    resetProgramState();

    EXPECT_EQ(g.Nbc, 0);
    EXPECT_EQ(lastReadStop().path, "");
    EXPECT_FALSE(forms::isLoaded<Form1>());
    EXPECT_FALSE(textio::isOpen(7));
    EXPECT_FALSE(forms::programEnding());
    EXPECT_EQ(wide_vectors::active(), wide);
    forms::clearMessages();
    forms::MsgBox("shown at once");
    EXPECT_EQ(forms::shownMessages(), std::vector<std::string>{"shown at once"});
    hold.reset();
}

} // namespace
