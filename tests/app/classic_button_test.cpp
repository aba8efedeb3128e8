/*
 * Clicks FullSoft0 on Form1 twice and follows the effects through the shared state g, the
 * FEnterData form and the log.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "app/form1.h"
#include "input_classic/fenterdata.h"
#include "state/program_state.h"
#include "support/program_dir.h"

class ClassicButtonTest : public WindowsTest {};

TEST_F(ClassicButtonTest, OpensTheClassicInputWithItsSampleButtonPlaced) {
    Form1& panel = forms::form<Form1>();
    ASSERT_FALSE(forms::isLoaded<FEnterData>());
    // The expected top is floor(screenratio * 1800), so a ratio above 0 is needed to tell a placed
    // button from one left at 0.
    ASSERT_GT(g.screenratio, 0.0f);
    // Any start value other than "0" would do; it makes the reset by the click visible.
    g.MODEPROG = "V_QOLMIR1";

    panel.FullSoft0.Click();

    EXPECT_EQ(g.inoirez, 1);
    EXPECT_EQ(g.MODEPROG, "0");
    EXPECT_EQ(g.ytopSample, static_cast<int16_t>(std::floor(g.screenratio * 1800.0f)));
    ASSERT_TRUE(forms::isLoaded<FEnterData>());
    FEnterData& input = forms::form<FEnterData>();
    EXPECT_TRUE(input.Visible()); // its load shows it
    EXPECT_EQ(input.CInSample.Top(), g.ytopSample);
    EXPECT_EQ(read("datv/log.txt"), "Application starts\r\nDataInput click\r\n");

    // A second click finds the form loaded and places the button again.
    input.CInSample.Top(10);
    panel.FullSoft0.Click();
    EXPECT_EQ(input.CInSample.Top(), g.ytopSample);
    EXPECT_EQ(read("datv/log.txt"), "Application starts\r\nDataInput click\r\nDataInput click\r\n");
}
