#include <gtest/gtest.h>

#include "formats/read_entry.h"
#include "formats/scratch_read.h"
#include "state/program_state.h"
#include "support/orn_fixtures.h"
#include "support/program_dir.h"

namespace {

class ScratchReadTest : public ReaderTest {};

// A file read under a ScratchRead is there to look at; when the guard ends, the slot it was read into,
// the detector buffer and the header texts are those of the data loaded before.
TEST_F(ScratchReadTest, PutsBackTheSlotTheBufferAndTheHeaders) {
    g.idsource = 1;
    g.nx = g.ny = 2;
    g.inxny = 4;
    g.buffer.redim(1, 4);
    g.buffer.fill(7.0f);
    g.Monit(1) = 123;
    g.C_fn(1) = "reference";
    g.C_Cartit(1) = "loaded title";
    g.EWav = 6;
    g.sNewRun = "new";
    const std::string file = path("tmp/KQ1234.dat");
    writeBinaryFile(file, ornRawBytes(OrnRawFile{}));
    {
        ScratchRead guard;
        EXPECT_TRUE(ScratchRead::active());
        ASSERT_LE(FVread(file, 1), 1);
        EXPECT_EQ(g.nx, 128);
        EXPECT_NE(g.C_Cartit(1), "loaded title");
        EXPECT_NE(g.EWav, 6);
    }
    EXPECT_FALSE(ScratchRead::active());
    EXPECT_EQ(g.nx, 2);
    EXPECT_EQ(g.inxny, 4);
    ASSERT_EQ(g.buffer.size(), 4);
    EXPECT_EQ(g.buffer(3), 7.0f);
    EXPECT_EQ(g.Monit(1), 123);
    EXPECT_EQ(g.C_fn(1), "reference");
    EXPECT_EQ(g.C_Cartit(1), "loaded title");
    EXPECT_EQ(g.EWav, 6);
}

} // namespace
