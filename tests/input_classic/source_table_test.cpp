/*
 * Checks how a source name held in g.LComboSource becomes a source number and a data dimension,
 * and how the lists offering those names are filled. sourceIdOf takes its input from the shared
 * state g and leaves its results there, in datv/IDSource.txt and, for a name without a match, in a
 * message. The tests therefore set g first, call, then compare all three. The last test takes the
 * same path through a click in the form's list.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <QWidget>

#include "app/form1.h"
#include "input_classic/fenterdata.h"
#include "input_classic/source_table.h"
#include "platform/forms/message_box.h"
#include "state/program_state.h"
#include "support/program_dir.h"
#include "workspace/form3.h"

namespace {

class SourceTableTest : public WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        // Form1 is created before each test, and messages shown up to here are dropped so that
        // later counts start from zero.
        forms::form<Form1>();
        forms::clearMessages();
    }
};

// The name chosen gives the source and the dimension of its data; a name that matches nothing keeps the
// source and gives its dimension.
TEST_F(SourceTableTest, ConversionOfAChosenName) {
    struct Case {
        std::string name;
        int16_t idBefore;
        int16_t id, dimension;
        std::string message; // empty: none
    };
    // Where a name matches, idBefore differs from id, so a call that left g.idsource alone would
    // fail: "CAEP64" starts at 1 and must end at 15. Where none matches, the two are equal, and
    // the dimension follows the number kept: 12 gives 1, as it does for "Berlin_1".
    const std::vector<Case> cases = {
        {"MOKQ_MO20_(ORN)", 5, 1, 2, ""},
        {"MOKQ_(ORN)", 5, 1, 2, ""}, // second name of source 1
        {"D11_D22_(ILL)", 1, 3, 2, ""},
        {"QN-KWE_Berlin", 1, 8, 2, ""},
        {"MOKE_(ORN)", 8, 2, 2, ""},
        {"CAEP64", 1, 15, 2, ""},
        {"simple_1D", 1, 7, 1, ""},
        {"Berlin_1", 8, 12, 1, ""},
        {" ", 8, 8, 2, "no source selected: id=8  LComboSource =  "},
        {"", 3, 3, 2, "void source selected"},
        {"tiff", 6, 6, 2, "no source selected: id=6  LComboSource = tiff"},
        {"TIFF ", 12, 12, 1, "no source selected: id=12  LComboSource = TIFF "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("'" + c.name + "'");
        forms::clearMessages();
        g.idsource = c.idBefore;
        // No row expects 0, so the dimension must be written even when the source is kept.
        g.idimformat = 0;
        g.LComboSource = c.name;
        // The result is 0 for unmatched names too; only the message tells them apart.
        EXPECT_EQ(sourceIdOf(), 0);
        EXPECT_EQ(g.idsource, c.id);
        EXPECT_EQ(g.idimformat, c.dimension);
        const auto& shown = forms::shownMessages();
        if (c.message.empty()) {
            EXPECT_TRUE(shown.empty());
        } else {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0], c.message);
        }
        // Recorded also when the name matched nothing.
        EXPECT_EQ(read("datv/IDSource.txt"), c.name + "\r\n" + std::to_string(c.id) + "\r\n");
    }
}

TEST_F(SourceTableTest, ColourBarGoesUnderTheMaximumFrame) {
    g.LComboSource = "TIFF";
    sourceIdOf();
    // The workspace window is created for it, but not shown.
    ASSERT_TRUE(forms::isLoaded<Form3>());
    // Asked for after the isLoaded check, because this call would itself create the window.
    Form3& w = forms::form<Form3>();
    EXPECT_FALSE(w.Visible());
    EXPECT_FALSE(w.widget()->isVisible());
    EXPECT_EQ(g.ybar, std::lround(w.Fmax.Top() + w.Fmax.Height() + 10));
    // A frame with no top and no height would give exactly 10.
    EXPECT_GT(g.ybar, 10);

    // A workspace window already on the screen stays there.
    w.Show();
    sourceIdOf();
    EXPECT_TRUE(w.Visible());
}

TEST_F(SourceTableTest, ListsOfBothForms) {
    FEnterData& f = forms::form<FEnterData>();
    // A second load builds the lists again without lengthening them.
    f.Form_Load();
    ASSERT_EQ(f.Datatype.ListCount(), 16);
    EXPECT_EQ(f.Datatype.List(0), "MOKQ_MO20_(ORN)");
    EXPECT_EQ(f.Datatype.List(6), "simple_1D");
    EXPECT_EQ(f.Datatype.List(14), "CAEP64");
    EXPECT_EQ(f.Datatype.List(15), " ");
    ASSERT_EQ(f.CCalMethod.ListCount(), 2);
    EXPECT_EQ(f.CCalMethod.List(1), "line_column");
    ASSERT_EQ(f.CWDC.ListCount(), 2);
    EXPECT_EQ(f.CWDC.List(0), "data_file");

    forms::ComboBox batchList(&f, "Datatype3");
    // Filled twice to show that entries are replaced; the 17 are the 16 of Datatype plus an empty
    // one at index 16.
    Enterdata3init0(batchList);
    Enterdata3init0(batchList);
    ASSERT_EQ(batchList.ListCount(), 17);
    EXPECT_EQ(batchList.List(0), "MOKQ_MO20_(ORN)");
    EXPECT_EQ(batchList.List(15), " ");
    EXPECT_EQ(batchList.List(16), "");
    for (int i = 16; i <= 30; ++i) EXPECT_EQ(g.SourceNames(i), "") << i;
}

TEST_F(SourceTableTest, PickingASourceInTheList) {
    FEnterData& f = forms::form<FEnterData>();
    forms::clearMessages();
    // Any value but 0 serves here, so that the reset by the click can be seen.
    g.imask = 3;
    f.Datatype.Text("QN-KWE_Berlin");
    f.Datatype.Click();
    EXPECT_EQ(g.LComboSource, "QN-KWE_Berlin");
    EXPECT_EQ(g.idsource, 8);
    EXPECT_EQ(g.imask, 0);
    EXPECT_EQ(f.EnterData.Caption(), "Enter data       QN-KWE_Berlin  format");
    EXPECT_EQ(read("datv/IDSource.txt"), "QN-KWE_Berlin\r\n8\r\n");

    // The blank entry names no source.
    f.Datatype.Text(" ");
    f.Datatype.Click();
    // Still the 8 of the first pick. The messages were last cleared before both picks, so the
    // single one also shows that the first pick raised none.
    EXPECT_EQ(g.idsource, 8);
    ASSERT_EQ(forms::shownMessages().size(), 1u);
    EXPECT_EQ(read("datv/IDSource.txt"), " \r\n8\r\n");
}

} // namespace
