#include <gtest/gtest.h>

#include "app/input_in_force.h"
#include "formats/orn.h"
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
    batchInputTakesOver();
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

// What the readers set beside the slot and the buffers comes back too: a curve's range and abscissa
// limits, the filter window it sets, and the cell size an ORN file gives the instrument constants (a
// curve looked at set the filter of the data loaded to its points). A doubt about a file's format, said
// once a run, stays said.
TEST_F(ScratchReadTest, PutsBackWhatTheReadersSetBesideAndKeepsADoubtSaid) {
    const std::string curve = file("curve.txt", "0.01 100 1\r\n0.02 50 1\r\n0.03 25 1\r\n");
    const std::string orn = path("tmp/KQ1234.dat");
    writeBinaryFile(orn, ornRawBytes(OrnRawFile{}));
    const std::string notOrn = file("shot.png", "not a detector file");
    g.Imin = -5;
    g.Imax = 5;
    g.xmin = -1;
    g.xmax = 1;
    g.ymax = 9;
    g.xyscale(1) = 3;
    for (int i = 0; i < 4; ++i) g.IXM(i) = g.JXM(i) = 10 * (i + 1);
    g.geomPar(1) = 0.25f;
    const struct {
        int16_t source;
        std::string file;
    } reads[] = {{7, curve}, {1, orn}, {1, notOrn}};
    for (const auto& r : reads) {
        SCOPED_TRACE(r.file);
        g.idsource = r.source;
        {
            ScratchRead guard;
            FVread(r.file, 5);
        }
        EXPECT_EQ(g.Imin, -5);
        EXPECT_EQ(g.Imax, 5);
        EXPECT_EQ(g.xmin, -1);
        EXPECT_EQ(g.xmax, 1);
        EXPECT_EQ(g.ymax, 9);
        EXPECT_EQ(g.xyscale(1), 3);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(g.IXM(i), 10 * (i + 1));
            EXPECT_EQ(g.JXM(i), 10 * (i + 1));
        }
        EXPECT_EQ(g.geomPar(1), 0.25f);
    }
    EXPECT_EQ(g.FormatMsgShown, 1) << "the ORN reader's doubt was said";
}

} // namespace
