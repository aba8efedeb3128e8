/*
 * Checks where the classic input form places its rows, labels and buttons, and which context
 * values its boxes show. The fixture loads Form1 and then the input form, and lists the ten boxes
 * of each kind of row in one column order, so that the same loops serve all rows. The tests set
 * roles, sample count and table entries in the shared state g, call PosiWindows0, PosiWindows1 or
 * Enterdatainit, and read the controls back. The shortening of file names is checked on its own at
 * the end.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include <QColor>

#include "app/form1.h"
#include "input_classic/fenterdata.h"
#include "input_classic/layout.h"
#include "platform/forms/message_box.h"
#include "platform/forms/screen.h"
#include "state/program_state.h"
#include "support/program_dir.h"

namespace {

// Screen of 15 twips per pixel: screenratio 0.8, so the set-up frame is 14125 x 5000 twips, the
// labels stand at 700 + 5000 + 100 = 5800 and the rows are 420 twips apart.
constexpr int L = 5800;
constexpr int d = 420;

class LayoutTest : public WindowsTest {
protected:
    // Form1 comes first and its messages are cleared before the input form is loaded.
    void SetUp() override {
        WindowsTest::SetUp();
        forms::form<Form1>();
        forms::clearMessages();
        f = &forms::form<FEnterData>();
    }
    using Row = std::array<forms::TextBox*, 10>;
    // The column order must be the same in the four row helpers, because PlacesOfTheBoxes matches
    // column c of each row with lefts[c] and widths[c]. k runs from 0 to 15.
    Row dataRow(int k) const {
        return {&f->NData[k],  &f->Mdata1[k],     &f->TData1[k],     &f->WData1[k],     &f->DData1[k],
                &f->CData1[k], &f->CentrXData[k], &f->CentrYData[k], &f->CentrSData[k], &f->ThData1[k]};
    }
    Row referenceRow() const {
        return {&f->NReference,      &f->MReference, &f->TReference,      &f->Wreference,
                &f->DReference,      &f->Creference, &f->CentrXReference, &f->CentrYReference,
                &f->CentrSReference, &f->ThReference};
    }
    Row calibrationRow() const {
        return {&f->NCalibration,      &f->MCalibration, &f->TCalibration,      &f->WCalibration,
                &f->DCalibration,      &f->CCalibration, &f->CentrXCalibration, &f->CentrYCalibration,
                &f->CentrSCalibration, &f->ThCalibration};
    }
    Row backgroundRow() const {
        return {&f->NBackground,      &f->MBackground, &f->TBackground,      &f->WBackground,
                &f->DBackground,      &f->CBackground, &f->CentrXBackground, &f->CentrYBackground,
                &f->CentrSBackground, &f->ThBackground};
    }
    // Not the opposite of hidden(): a row with only some of its boxes visible fails both.
    static bool shown(const Row& row) {
        for (auto* box : row)
            if (!box->Visible()) return false;
        return true;
    }
    static bool hidden(const Row& row) {
        for (auto* box : row)
            if (box->Visible()) return false;
        return true;
    }
    // The row helpers return pointers into this form, so f must be taken again, and the rows built
    // anew, after the form is unloaded.
    FEnterData* f = nullptr;
};

TEST_F(LayoutTest, PlacesOfTheBoxes) {
    PosiWindows0();
    EXPECT_EQ(f->FSANS.Width(), 14125);
    EXPECT_EQ(f->FSANS.Height(), 5000);
    EXPECT_EQ(g.ytopRows, 700 + 5000 + 420);
    // The set-up picture is loaded; its data area is blue.
    const QColor data = f->PctSANS1.image().pixelColor(640, 40);
    EXPECT_GT(data.blue(), 200);
    EXPECT_LT(data.red(), 60);

    // In twips. Each box starts 100 after the end of the one before, as in 2670 + 2250 + 100 =
    // 5020; only the last has 500 more: 13220 + 1000 + 100 + 500 = 14820.
    const std::array<double, 10> lefts{2670, 5020, 6620, 7720, 8820, 9920, 11020, 12120, 13220, 14820};
    const std::array<double, 10> widths{2250, 1500, 1000, 1000, 1000, 1000, 1000, 1000, 1000, 1000};
    std::vector<Row> rows{referenceRow(), calibrationRow(), backgroundRow()};
    for (int k = 0; k < 16; ++k) rows.push_back(dataRow(k));
    for (const Row& row : rows) {
        SCOPED_TRACE(row[0]->Name() + " " + std::to_string(row[0]->Index()));
        for (int c = 0; c < 10; ++c) {
            EXPECT_EQ(row[c]->Left(), lefts[c]);
            EXPECT_EQ(row[c]->Width(), widths[c]);
            EXPECT_EQ(row[c]->Height(), 400);
        }
        // PosiWindows0 only places the rows; without a role none of them is visible.
        EXPECT_TRUE(hidden(row));
    }
    EXPECT_EQ(f->LMonitor.Left(), 5020);
    EXPECT_EQ(f->CentrS.Width(), 1000);
    // The label is wider than its box but has the same middle: 14620 + 700 = 14820 + 500 = 15320.
    EXPECT_EQ(f->Lthick.Left(), 14620);
    EXPECT_EQ(f->Lthick.Width(), 1400);
    EXPECT_FALSE(f->RefFNa.Visible());
    EXPECT_FALSE(f->DataFileName.Visible());
    EXPECT_FALSE(f->NEmptybeam.Visible());
}

TEST_F(LayoutTest, RowsStackUnderTheLabels) {
    struct Case {
        const char* what;
        // The roles are 0 or 1. nbSamples is the index of the last data file, not a count: 2
        // stands for three files, in rows 0 to 2.
        int16_t ref, cal, bck, data, nbSamples;
        int calTop, bckTop, dataTop;
        int lastShown; // last data row shown, -1 for none
    };
    // An absent role takes no height, so the next row moves up to its place. One pitch stays free
    // above the data rows: with every role the background is at 5800 + 3 * 420 = 7060 and the data
    // start at 5800 + 5 * 420 = 7900, not 7480. The serial run has more files than rows and shows
    // the first row only.
    const std::vector<Case> cases = {
        {"no role", 0, 0, 0, 0, 0, L + d, L + d, L + 2 * d, -1},
        {"calibration and data", 0, 1, 0, 1, 2, L + d, L + 2 * d, L + 3 * d, 2},
        {"every role", 1, 1, 1, 1, 15, L + 2 * d, L + 3 * d, L + 5 * d, 15},
        {"serial run", 0, 0, 0, 1, 20, L + d, L + d, L + 2 * d, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh form (the layout only ever shows rows), then the roles.
        g.iRefFile = g.iCalFile = g.iBckFile = g.iDataFile = 0;
        // The roles are zeroed before the new form is loaded, since loading shows the rows of the
        // roles already set and the layout would not hide them again.
        forms::unloadAll();
        forms::collectUnloaded();
        f = &forms::form<FEnterData>();
        g.iRefFile = c.ref;
        g.iCalFile = c.cal;
        g.iBckFile = c.bck;
        g.iDataFile = c.data;
        g.NbSamples = c.nbSamples;
        // Cleared so that the value checked below is the one the layout gives for this case.
        g.nseqrank = 0;
        PosiWindows1();
        PosiWindows1(); // a second call changes nothing

        EXPECT_EQ(g.ytopLabels, L);
        EXPECT_EQ(f->LWav.Top(), L);
        EXPECT_TRUE(f->LWav.Visible());
        EXPECT_EQ(f->LWav.Caption(), "wavelength\n\r\xC3\x85");
        EXPECT_EQ(f->Ldist.Caption(), "SD_distance\n\rmm");
        EXPECT_EQ(f->CInSample.Top(), g.ytopSample);

        // The tops are checked for absent roles too: their rows are placed but stay hidden.
        EXPECT_EQ(f->NReference.Top(), L + d);
        EXPECT_EQ(f->ThCalibration.Top(), c.calTop);
        EXPECT_EQ(f->CalFNa.Top(), c.calTop);
        EXPECT_EQ(f->CentrXBackground.Top(), c.bckTop);
        EXPECT_EQ(shown(referenceRow()), c.ref == 1);
        EXPECT_EQ(shown(calibrationRow()), c.cal == 1);
        EXPECT_EQ(f->EmptyCNa.Visible(), c.bck == 1);

        const int T = c.dataTop;
        // There are 16 rows, so the index stops at 15. In the serial run 20 becomes 15, and
        // ytopRows is 6640 + 16 * 420 = 13360.
        const int placed = std::min<int>(c.nbSamples, 15);
        for (int k = 0; k <= placed; ++k) {
            SCOPED_TRACE(k);
            EXPECT_EQ(f->Mdata1[k].Top(), T + k * d);
            EXPECT_EQ(shown(dataRow(k)), k <= c.lastShown);
        }
        EXPECT_EQ(g.ytopRows, T + (placed + 1) * d);
        EXPECT_EQ(g.nseqrank, c.nbSamples > 15 ? 1 : 0);

        // Action buttons under the data-file button, one pitch apart.
        EXPECT_EQ(f->DataFileName.Top(), T);
        EXPECT_EQ(f->CDeleteFile.Top(), T + d);
        EXPECT_EQ(f->CreadFilesOKDraw.Top(), T + 2 * d);
        EXPECT_EQ(f->CreadFilesOKDraw.Width(), 2400);
        EXPECT_EQ(f->CreadFilesOK.Width(), 1920);
        EXPECT_EQ(f->CReadFiles.Top(), T + 4 * d);
        EXPECT_EQ(f->EnterDataOK.Top(), T + 5 * d);
        // Stands beside EnterDataOK on the same line, five pitches below the first data row.
        EXPECT_EQ(f->EnterdataOKP.Left(), 200 + 1600);
        EXPECT_EQ(f->EnterdataOKP.Top(), T + 5 * d);
        EXPECT_EQ(f->EnterDataOK.BackColor(), forms::RGB(0, 150, 255));
    }
}

TEST_F(LayoutTest, BoxesShowTheContextTable) {
    // 21 data files: the rows show the first 16.
    g.NbSamples = 20;
    // One cell size for the whole input: the boxes of that column all show this value.
    g.Ecell = 0.5f;
    g.C_fn(1) = "/data/ref/empty_cell.001";
    g.C_fn(4) = "/data/cd/cadmium.001";
    g.C_Monit(1) = "1E6";
    // The table is cut in blocks of 20 slots: offset 20 holds the CentrY column and offset 40 the
    // CentrS column.
    g.C_Centre(1 + 40) = "4";
    // The limit of 20 keeps s inside its block, so that s + 20 does not reach the entries of the
    // next one.
    for (int k = 0; k <= 16 && g.Nbc + k + 1 <= 20; ++k) {
        const int s = g.Nbc + k + 1;
        g.C_fn(s) = k == 0 ? "s0.001" : "/data/runs/s" + std::to_string(k) + ".001";
        g.C_Wav(s) = std::to_string(6 + k);
        g.C_Centre(s + 20) = std::to_string(60 + k) + ".5";
    }
    // Row 15 is within the 21 files, so this text must be replaced, unlike the one in row 5
    // further down.
    f->NData[15].Text("kept");
    Enterdatainit();

    EXPECT_EQ(f->NReference.Text(), "empty_cell.001");
    EXPECT_EQ(f->MReference.Text(), "1E6");
    EXPECT_EQ(f->CentrSReference.Text(), "4");
    EXPECT_EQ(f->NEmptybeam.Text(), "/data/cd/cadmium.001"); // the whole path
    EXPECT_EQ(f->NCalibration.Text(), "");
    EXPECT_EQ(f->NData[0].Text(), "s0.001"); // no folder: the whole path
    EXPECT_EQ(f->NData[3].Text(), "s3.001");
    EXPECT_EQ(f->WData1[15].Text(), "21");
    EXPECT_EQ(f->CentrYData[2].Text(), "62.5");
    for (int k = 0; k < 16; ++k) EXPECT_EQ(f->CData1[k].Text(), "0.5") << k;
    EXPECT_EQ(f->Creference.Text(), "0.5");
    EXPECT_EQ(f->NData[15].Text(), "s15.001");

    // Rows past the last data file keep their texts.
    g.NbSamples = 1;
    f->NData[5].Text("kept");
    Enterdatainit();
    EXPECT_EQ(f->NData[5].Text(), "kept");
}

// The short name is what follows the last slash: the whole text without a slash, and nothing when
// the path ends in one.
TEST_F(LayoutTest, ShortNames) {
    EXPECT_EQ(shortName("/data/runs/s1.001"), "s1.001");
    EXPECT_EQ(shortName("s1.001"), "s1.001");
    EXPECT_EQ(shortName("/data/runs/"), "");
}

} // namespace
