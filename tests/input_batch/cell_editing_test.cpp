/*
 * Types text into the batch window's boxes, sends Enter and checks where the entry ends up. A name
 * is padded to the set number of digits and written back to its box. Table names also go into the
 * global program state under the rank on the row's button, and role names under the box number
 * plus the scroll offset. The tests then check which box has the focus, which controls have
 * appeared and which messages were shown. Window and program state carry over from one step to the
 * next within a test, so the order of the steps matters.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>

#include <string>
#include <vector>

#include "input_batch/table_fixture.h"
#include "state/program_state.h"

namespace {

constexpr int kEnter = 13;

class CellEditingTest : public BatchTableTest {
protected:
    void SetUp() override {
        BatchTableTest::SetUp();
        // Four digits make a typed "5" come back as "0005"; the padded names expected below depend
        // on this width.
        g.batchDigits = 4;
        // The role rows start at entry roleListBase minus the scroll position, so base 10 with the
        // bar at 10 gives offset 0 and box k holds entry k.
        g.roleListBase = 10;
        f->HScroll1.Value(10);
        f->Show();
        // Qt reports a focus widget only for the active window, so without this and the Show
        // before it the focus checks would find nothing.
        QApplication::setActiveWindow(f->widget());
        for (int row = 0; row <= 2; ++row) f->showRankRow(static_cast<int16_t>(row));
    }
    // Setting the text alone stores nothing; the Enter key press is what makes the window take the
    // entry, so the text has to be in place first.
    static void type(forms::TextBox& box, const std::string& text) {
        box.Text(text);
        box.KeyPress(kEnter);
    }
    static bool hasFocus(forms::TextBox& box) { return QApplication::focusWidget() == box.widget(); }
    // Works only for a box whose widget is a QLineEdit, as the cast gives null for anything else.
    static std::string selected(forms::TextBox& box) {
        return qobject_cast<QLineEdit*>(box.widget())->selectedText().toStdString();
    }
};

TEST_F(CellEditingTest, FirstRawColumnStoresUnderTheRowsRankAndMovesRightThenDown) {
    g.lranklast = 0;
    // Filled beforehand so that the check further down can tell that moving the focus here also
    // selects the box's text.
    f->Tfilename2[0].Text("5");
    type(f->Tfilename1[0], "12");
    EXPECT_EQ(g.C_runFile(1, 1), "0012");
    EXPECT_EQ(f->Tfilename1[0].Text(), "0012");
    EXPECT_EQ(g.lranklast, 1);
    // This follows the rank just stored, plus one: rank 1 gives 2, rank 42 gives 43, and typing at
    // rank 1 again brings it back to 2. lranklast instead keeps the highest rank reached.
    EXPECT_EQ(g.lranklast_loc, 2);
    EXPECT_EQ(f->TcalcTrt.Text(), "1");
    EXPECT_TRUE(hasFocus(f->Tfilename2[0]));
    EXPECT_EQ(selected(f->Tfilename2[0]), "5");
    EXPECT_EQ(g.focusDown, 0);

    // Row 3 shows rank 42: the name goes there, never under row + 1, and from now on Enter moves down.
    f->showRankRow(3);
    f->Crank[3].Caption("42");
    type(f->Tfilename1[3], "7");
    EXPECT_EQ(g.C_runFile(42, 1), "0007");
    EXPECT_EQ(g.C_runFile(4, 1), "");
    EXPECT_EQ(g.lranklast, 42);
    EXPECT_EQ(g.lranklast_loc, 43);
    EXPECT_EQ(g.focusDown, 1);
    EXPECT_TRUE(f->Tfilename1[4].Visible());
    EXPECT_TRUE(hasFocus(f->Tfilename1[4]));
    type(f->Tfilename1[0], "13");
    EXPECT_EQ(g.lranklast, 42); // a lower rank leaves it
    EXPECT_EQ(g.lranklast_loc, 2);
    EXPECT_TRUE(hasFocus(f->Tfilename1[1]));

    // An empty box stores nothing and keeps the focus; a row above 20 stores nothing.
    f->Tfilename1[2].SetFocus();
    type(f->Tfilename1[2], "");
    EXPECT_EQ(g.C_runFile(3, 1), "");
    EXPECT_TRUE(hasFocus(f->Tfilename1[2]));
    type(f->Tfilename1[21], "9");
    EXPECT_EQ(g.C_runFile(22, 1), "");
    // Other keys are the box's own.
    f->Tfilename1[2].Text("8");
    f->Tfilename1[2].KeyPress('8');
    EXPECT_EQ(g.C_runFile(3, 1), "");
    EXPECT_TRUE(messages().empty());
}

// Every name column: what it stores, under which rank button, and where the focus goes.
TEST_F(CellEditingTest, EveryNameColumn) {
    struct Column {
        const char* what;
        forms::ControlArray<forms::TextBox>* boxes;
        // Points at the entry itself and is taken before anything is typed, so reading it
        // afterwards shows what the key press stored.
        std::string* stored;
        forms::ControlArray<forms::TextBox>* next; // the box that gets the focus (same row, or row + 1)
        int nextRow;
    };
    // Row 2 would normally stand for rank 3. Captions of 9 and 30 show that the button's caption,
    // not the row index, picks the entry.
    f->Crank[2].Caption("9");
    f->CrankT[2].Caption("9");
    f->CrankC[2].Caption("30"); // the corrected table has rank buttons of its own
    f->showRankRowC(2);
    // The raw and transmission columns pass the focus to the right, column 5 keeps it as the last
    // of its row, and the corrected columns go down to row 3.
    const Column columns[] = {
        {"raw 3", &f->Tfilename3, &g.C_runFile(9, 3), &f->Tfilename4, 2},
        {"raw 5", &f->Tfilename5, &g.C_runFile(9, 5), &f->Tfilename5, 2},
        {"trans 2", &f->TFilename2T, &g.C_transFile(9, 2), &f->TFilename3T, 2},
        {"trans 5", &f->TFilename5T, &g.C_transFile(9, 5), &f->TFilename5T, 2},
        {"2-D", &f->TfilenameC, &g.corrFileName(30), &f->TfilenameC, 3},
        {"1-D", &f->TfilenameC1, &g.corrFileName1(30), &f->TfilenameC1, 3},
    };
    for (const Column& c : columns) {
        SCOPED_TRACE(c.what);
        (*c.boxes)[2].SetFocus();
        type((*c.boxes)[2], "77");
        EXPECT_EQ(*c.stored, "0077");
        EXPECT_EQ((*c.boxes)[2].Text(), "0077");
        EXPECT_TRUE((*c.next)[c.nextRow].Visible());
        EXPECT_TRUE(hasFocus((*c.next)[c.nextRow]));
    }
    EXPECT_EQ(g.lranklast, 30);
    EXPECT_EQ(g.focusDown, 1); // set by the corrected columns
    EXPECT_TRUE(f->CrankC[3].Visible());
}

TEST_F(CellEditingTest, FirstTransmissionNameChecksTheSummedArea) {
    // "0." is zero by value but not by spelling, so the check has to read the boxes as numbers.
    for (auto* b : {&f->TX1, &f->TX2, &f->TY1, &f->TY2}) b->Text("0.");
    // Shown first, so that finding it hidden below proves that the refused area hid it.
    f->CcalcCorr.Visible(true);
    type(f->TFilename1T[0], "3");
    // The name is stored even though the summed area is refused.
    EXPECT_EQ(g.C_transFile(1, 1), "0003");
    EXPECT_EQ(messages(), std::vector<std::string>{"At least one of the summed area coordinates is 0\n\r"
                                                   "Please fill the 4 boxes with non 0 coordinates"});
    EXPECT_FALSE(f->CcalcTrans.Visible());
    EXPECT_FALSE(f->CcalcCorr.Visible());
    for (forms::Control* c : std::initializer_list<forms::Control*>{
             &f->CemptyBeam, &f->Temptybeam[0], &f->C1transFile, &f->LsumArea, &f->TX1, &f->TY2})
        EXPECT_TRUE(c->Visible()) << c->Name();

    forms::clearMessages();
    for (auto* b : {&f->TX1, &f->TX2, &f->TY1, &f->TY2}) b->Text("30");
    f->TX2.Text("x"); // not a number counts as 0
    type(f->TFilename1T[1], "4");
    EXPECT_EQ(messages().size(), 1u);
    f->TX2.Text("32");
    // The count stays at the one message from the "x" attempt: with four nonzero coordinates the
    // same entry passes silently.
    type(f->TFilename1T[1], "4");
    EXPECT_EQ(messages().size(), 1u);
    EXPECT_TRUE(f->CcalcTrans.Visible() && f->ComboCalcTrans.Visible());
}

// Box k of a role row holds entry roleListOffset + k of its list.
TEST_F(CellEditingTest, RoleBoxesAndTheirScrollBar) {
    f->Tcalibrate[4].Visible(true);
    type(f->Tcalibrate[4], "5");
    EXPECT_EQ(g.calibrateFiles(4), "0005");
    EXPECT_TRUE(f->HScroll1.Visible());
    for (forms::Control* c :
         std::initializer_list<forms::Control*>{&f->L1transmission, &f->L1thickness, &f->TtransCalibrate,
                                                &f->TthckCalibrate, &f->CTcalibrate, &f->TTcalibrate[0]})
        EXPECT_TRUE(c->Visible()) << c->Name();
    EXPECT_FALSE(f->TtransSubstract.Visible());

    // Written straight into the lists, so the boxes can show these names only if moving the scroll
    // bar refills them.
    g.calibrateFiles(6) = "0006";
    g.cadmiumFiles(14) = "0014";
    // Offset 10 - 8 = 2: box 4 now shows entry 6, and box 2 shows entry 4, the "0005" typed
    // earlier into box 4.
    f->HScroll1.Value(8);
    EXPECT_EQ(g.roleScrollPos, 8);
    EXPECT_EQ(g.roleListOffset, 2);
    EXPECT_EQ(f->Tscroll.Text(), "8");
    EXPECT_EQ(f->Tcalibrate[4].Text(), "0006");
    EXPECT_EQ(f->Tcalibrate[2].Text(), "0005");
    type(f->Tcalibrate[1], "33"); // entry 3
    EXPECT_EQ(g.calibrateFiles(3), "0033");
    EXPECT_TRUE(hasFocus(f->Tcalibrate[2]));
    EXPECT_EQ(selected(f->Tcalibrate[2]), "0005");
    type(f->Tcalibrate[2], ""); // an empty box clears its entry
    EXPECT_EQ(g.calibrateFiles(4), "");

    // Offset 10 - 0 = 10: cadmium box 4 shows entry 14, box 3 writes entry 13, and calibrate box 0
    // shows entry 10, which is empty.
    f->HScroll1.Value(0);
    EXPECT_EQ(f->Tcadmium[4].Text(), "0014");
    EXPECT_EQ(f->Tcalibrate[0].Text(), "");
    type(f->Tcadmium[3], "1");
    EXPECT_EQ(g.cadmiumFiles(13), "0001");
    EXPECT_FALSE(f->L1transmission.Visible() && f->TtransBackground.Visible());
    EXPECT_EQ(f->HScroll1.Min(), 0);
    EXPECT_EQ(f->HScroll1.Max(), 10);
}

TEST_F(CellEditingTest, BoxesThatHoldTheirNames) {
    type(f->TTbackground[1], "8");
    EXPECT_EQ(f->TTbackground[1].Text(), "0008");
    EXPECT_TRUE(f->TTbackground[2].Visible());
    EXPECT_TRUE(hasFocus(f->TTbackground[2]));
    EXPECT_TRUE(f->CcalcTrans.Visible()); // shown whatever the box holds
    // Hidden again so that the next check shows that Enter in an empty box brings the button back
    // too.
    f->CcalcTrans.Visible(false);
    type(f->TTsubstract[0], "");
    EXPECT_TRUE(f->CcalcTrans.Visible());

    type(f->Temptybeam[8], "9");
    EXPECT_EQ(f->Temptybeam[8].Text(), "0009");
    EXPECT_TRUE(hasFocus(f->Temptybeam[9]));
    type(f->Temptybeam[9], "10");
    EXPECT_EQ(f->Temptybeam[9].Text(), "0010");
}

// A thickness must be a number above 0. A refused text is not taken: a rank's box keeps it for the user to
// mend, as its transmission box does; a role's box gives the old value back.
TEST_F(CellEditingTest, Thicknesses) {
    f->Crank[2].Caption("9");
    type(f->TthckSample[2], "0.25");
    EXPECT_EQ(g.thickText(9), "0.25");
    for (const char* bad : {"abc", "0", "-1"}) {
        SCOPED_TRACE(bad);
        forms::clearMessages();
        type(f->TthckSample[2], bad);
        EXPECT_EQ(g.thickText(9), "0.25");
        EXPECT_EQ(f->TthckSample[2].Text(), bad);
        EXPECT_EQ(messages().size(), 1u);
    }
    forms::clearMessages();
    // An empty thickness is neither stored nor refused: the old value stays and no message
    // appears.
    type(f->TthckSample[2], "");
    EXPECT_EQ(g.thickText(9), "0.25");

    struct Role {
        forms::TextBox* box;
        int slot;
    };
    for (const Role& r :
         {Role{&f->TthckSubstract, 1}, Role{&f->TthckCalibrate, 2}, Role{&f->TthckBackground, 3}}) {
        SCOPED_TRACE(r.slot);
        type(*r.box, "0.15");
        EXPECT_EQ(g.C_Thick(r.slot), "0.15");
        EXPECT_EQ(g.Thick(r.slot), 0.15f);
        // A decimal comma is refused as a whole rather than read as 1, so both the stored number
        // and the box stay at 0.15.
        type(*r.box, "1,5");
        EXPECT_EQ(g.Thick(r.slot), 0.15f);
        EXPECT_EQ(r.box->Text(), "0.15");
    }
    // One message for each role's "1,5"; the empty sample thickness, entered after the last
    // clearing, added none.
    EXPECT_EQ(messages().size(), 3u);
}

} // namespace
