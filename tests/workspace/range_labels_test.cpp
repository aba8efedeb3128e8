/*
 * Fills a 4 by 3 map in the global state, runs PrepCorrScale and checks the extremes Form3 then
 * shows.
 */
#include <gtest/gtest.h>

#include "app/form1.h"
#include "reduction/map_range.h"
#include "state/program_state.h"
#include "support/program_dir.h"
#include "workspace/form3.h"

class RangeLabelsTest : public WindowsTest {};

TEST_F(RangeLabelsTest, TheMapRangeShowsOnTheWorkspaceWindow) {
    forms::form<Form1>();
    Form3& f = forms::form<Form3>();
    g.nx = 4;
    g.ny = 3;
    g.ndlu = 1;
    g.dc = 1;
    g.Wav(5) = 6;
    g.Dist(5) = 2000;
    // Cells left at 0 do not count for the minimum: 2.5 is expected below.
    g.SampleInt.fill(0);
    g.SampleInt(1) = 2.5f;
    // Each x takes ny = 3 consecutive cells, so this is index 8.
    g.SampleInt((3 - 1) * 3 + 2) = 1500; // cell (3, 2)
    g.imodel = 0;
    PrepCorrScale(0, 0);
    EXPECT_EQ(f.LXmax.Caption(), "x=3");
    EXPECT_EQ(f.LYMax.Caption(), "y=2");
    EXPECT_TRUE(f.LXmax.Visible());
    EXPECT_EQ(f.Tamax2.Text(), "1500");
    EXPECT_EQ(f.Tamin.Text(), "2.5");
}
