#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/history.h"
#include "graphics/fmodeldat.h"
#include "graphics/map_window.h"

class ModelView : public MapWindowTest {
protected:
    void SetUp() override {
        MapWindowTest::SetUp();
        tk13 = paletteFile("TK_13.pal");
        tk25 = paletteFile("TK_25.pal");
    }
    // The colour table holds the palette file's colours (the fixed entries aside).
    void expectTable(const std::vector<int32_t>& palette) const {
        for (int k = 2; k <= 248; ++k) ASSERT_EQ(g.colorTable(k), palette[k - 1]) << k;
    }
    static FModelDat& window() { return forms::form<FModelDat>(); }
    std::vector<int32_t> tk13, tk25;
};

TEST_F(ModelView, LoadSetsTheRangeToOne) {
    g.rangeMD = 0;
    FModelDat& d = window();
    EXPECT_EQ(d.Caption(), "Form2");
    EXPECT_EQ(d.LMSD.Caption(), "model - data range = ±");
    EXPECT_EQ(d.TMSD.Text(), "1");
    EXPECT_FLOAT_EQ(g.rangeMD, 1);
    // The window's command opens it; its close box destroys it, and the next opening loads it again.
    d.TMSD.Text("3");
    d.TMSD.KeyPress(13);
    EXPECT_FLOAT_EQ(g.rangeMD, 3);
    forms::unload<FModelDat>();
    forms::collectUnloaded();
    w->CmodDat.Click();
    EXPECT_TRUE(window().Visible());
    EXPECT_EQ(window().TMSD.Text(), "1");
    EXPECT_FLOAT_EQ(g.rangeMD, 1);
}

// The difference, then the weighted difference, then back to the data, as a serial run is prepared: each
// view is recorded, the way back as kind 0.
TEST_F(ModelView, DifferenceViewsAndBackToData) {
    g.nseqrank = 1;
    g.lastSeqStep = " ";
    const std::string before = history();
    FModelDat& d = window();
    d.Show();

    d.CDatamModel.Click();
    EXPECT_EQ(g.imodel, 3);
    EXPECT_FALSE(d.Visible());
    EXPECT_EQ(g.PalNameshort, "TK_25.pal");
    EXPECT_EQ(w->TPalName.Text(), "TK_25.pal");
    EXPECT_EQ(g.PalNamefull, dir + "PALETTES/TK_25.pal");
    EXPECT_EQ(g.PalNameData, "TK_13.pal");
    expectTable(tk25);
    expectBarInCurrentPalette();
    expectCellsInCurrentPalette();
    EXPECT_TRUE(w->LModelData.Visible());
    EXPECT_EQ(w->LModelData.Caption(), "data - model");
    EXPECT_EQ(history(), before + "Model\r\n3 1\r\n");
    EXPECT_EQ(steps(), "Model\r\n");
    EXPECT_EQ(g.imodelSave, 3);

    d.TMSD.Text("2.5");
    d.CModelmData.Click();
    EXPECT_EQ(g.imodel, 4);
    EXPECT_FLOAT_EQ(g.rangeMD, 2.5f);
    EXPECT_EQ(history(), before + "Model\r\n3 1\r\nModel\r\n4 2.5\r\n");
    EXPECT_EQ(steps(), "Model\r\n");
    // The step shows the kind last chosen.
    EXPECT_EQ(g.imodelSave, 4);
    EXPECT_NE(g.Imax, 80);

    d.CbackToData.Click();
    EXPECT_EQ(g.imodel, 0);
    EXPECT_FALSE(w->LModelData.Visible());
    EXPECT_EQ(g.PalNameshort, "TK_13.pal");
    EXPECT_EQ(w->TPalName.Text(), "TK_13.pal");
    expectTable(tk13);
    expectBarInCurrentPalette();
    expectCellsInCurrentPalette();
    EXPECT_FLOAT_EQ(g.Imin, 10);
    EXPECT_FLOAT_EQ(g.Imax, 80);
    EXPECT_EQ(history(), before + "Model\r\n3 1\r\nModel\r\n4 2.5\r\nModel\r\n0\r\n");
    d.CbackToData.Click();
    EXPECT_EQ(steps(), "Model\r\nModelBack\r\n");
}

// The model itself keeps the palette in force and records its kind alone.
TEST_F(ModelView, ModelKindsKeepThePalette) {
    const std::string before = history();
    window().Cmodelfull.Click();
    EXPECT_EQ(g.imodel, 1);
    EXPECT_EQ(g.PalNameshort, "TK_13.pal");
    expectTable(tk13);
    EXPECT_EQ(w->LModelData.Caption(), "model");
    // The plane of 40 everywhere: one level on every cell.
    const std::vector<int> idx = expectCellsInCurrentPalette();
    EXPECT_EQ(idx.front(), idx.back());
    EXPECT_EQ(history(), before + "Model\r\n1\r\n");
    EXPECT_EQ(steps(), ""); // no serial run prepared

    window().CDatamModel.Click();
    window().CModelMask.Click();
    EXPECT_EQ(g.imodel, 2);
    EXPECT_EQ(g.PalNameshort, "TK_25.pal");
    EXPECT_EQ(history(), before + "Model\r\n1\r\nModel\r\n3 1\r\nModel\r\n2\r\n");
}

TEST_F(ModelView, SignButtonTogglesTheDifference) {
    FModelDat& d = window();
    EXPECT_EQ(d.Cmoddatcol.Caption(), "data-model  colours");
    d.Cmoddatcol.Click();
    EXPECT_EQ(d.Cmoddatcol.Caption(), "model - data colours");
    EXPECT_FLOAT_EQ(g.signMD, -1);
    EXPECT_EQ(g.MDlabel, "model - data");
    d.Cmoddatcol.Click();
    EXPECT_EQ(d.Cmoddatcol.Caption(), "data - model colours");
    EXPECT_FLOAT_EQ(g.signMD, 1);
}

// The results panel switches to the model view while the data are shown: the data palette's name is kept
// for the way back.
TEST_F(ModelView, ModelViewFromTheDataViewKeepsTheDataPalette) {
    const std::string before = history();
    EXPECT_EQ(showModelView(), 0);
    EXPECT_EQ(g.PalNameshort, "TK_25.pal");
    EXPECT_EQ(g.PalNameData, "TK_13.pal");
    EXPECT_EQ(history(), before + "Model\r\n0 0\r\n");
    EXPECT_EQ(showDataView(), 0);
    EXPECT_EQ(g.PalNameshort, "TK_13.pal");
    expectTable(tk13);
}

// The range divides the weighted maps: only a number from 1E-06 to 1000000 is taken (1e-45 made every
// level infinite); otherwise the range in force stays and the box shows it again.
TEST_F(ModelView, RangeMustBeANumberTheWeightedMapsCanTake) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"0", "The model-data range must be a number from 1E-06 to 1000000:  0"},
        {"-2", "The model-data range must be a number from 1E-06 to 1000000:  -2"},
        {"1e-45", "The model-data range must be a number from 1E-06 to 1000000:  1e-45"},
        {"2e6", "The model-data range must be a number from 1E-06 to 1000000:  2e6"},
        {"abc", "There is an invalid character:  c\n\rabc"},
        {"", "This is not a number:  "},
        {"1.2.3", "This is not a number:  1.2.3"},
    };
    FModelDat& d = window();
    d.TMSD.Text("2.5");
    d.TMSD.KeyPress(13);
    ASSERT_FLOAT_EQ(g.rangeMD, 2.5f);
    for (const Case& c : cases) {
        for (bool button : {false, true}) {
            SCOPED_TRACE(std::string(c.text) + (button ? " weighted map" : " Enter"));
            forms::clearMessages();
            const std::string before = history();
            d.TMSD.Text(c.text);
            if (button)
                d.CModelmData.Click();
            else
                d.TMSD.KeyPress(13);
            EXPECT_EQ(forms::shownMessages(), std::vector<std::string>{c.message});
            EXPECT_FLOAT_EQ(g.rangeMD, 2.5f);
            EXPECT_EQ(d.TMSD.Text(), "2.5");
            if (button) {
                EXPECT_EQ(g.imodel, 4);
                EXPECT_EQ(history(), before + "Model\r\n4 2.5\r\n");
            }
        }
    }
}

// Cells without an error are cells without data in the weighted maps, whichever the area.
TEST_F(ModelView, ZeroErrorCellsAreNoData) {
    for (int j = 1; j <= kN; ++j) g.SampleErr(pixelIndex(6, j, 1, kN, kN)) = 0;
    g.icomax = 2;
    g.ixPix(1) = 6;
    g.iyPix(1) = 3;
    g.aPix(1) = 60;
    g.ixPix(2) = 7;
    g.iyPix(2) = 3;
    g.aPix(2) = 70;
    g.rangeMD = 1;
    for (int16_t kind : {4, 5}) {
        SCOPED_TRACE(kind);
        g.imodel = kind;
        ASSERT_EQ(DRAWMAP(), 0);
        EXPECT_EQ(indexAt(cellCentre(6, 3)), 1);
        EXPECT_EQ(pixelAt(cellCentre(6, 3)), 0xFFFFFFu);
        EXPECT_GE(indexAt(cellCentre(7, 3)), 2);
    }
}

// The map renderer leaves the palette to the model view: a weighted map of the selected area drawn in
// another palette keeps its name with its colours.
TEST_F(ModelView, PaletteNameGoesOnlyWithItsReading) {
    g.imodel = 5;
    g.rangeMD = 1;
    ASSERT_EQ(DRAWMAP(), 0);
    EXPECT_EQ(g.PalNameshort, "TK_13.pal");
    EXPECT_EQ(w->TPalName.Text(), "TK_13.pal");
    EXPECT_EQ(g.PalNamefull, dir + "PALETTES/TK_13.pal");
    window().CModelmdataMask.Click();
    EXPECT_EQ(g.PalNameshort, "TK_25.pal");
    expectTable(tk25);
}

// The replay of "Model" records: the kind and its range, the palette as the window switched it (kind 0 is
// the way back to the data), and the record again as the user's view wrote it; a line without a kind, or
// whose weighted map has a range outside what the box takes, changes nothing and records nothing.
TEST_F(ModelView, ReplayedModelRecords) {
    struct Case {
        const char* line;
        int16_t status, imodel;
        float range;
        const char* palette;
        const char* caption; // LMSD, nullptr: the load's
    };
    const Case cases[] = {
        {"4 2.5", 0, 4, 2.5f, "TK_25.pal", "data - model range = ±"},
        {"5 0.5", 0, 5, 0.5f, "TK_25.pal", "data - model range = ±"},
        {"4 0", 1, 0, 1, "TK_13.pal", nullptr},
        {"5 -3", 1, 0, 1, "TK_13.pal", nullptr},
        {"4 1e-45", 1, 0, 1, "TK_13.pal", nullptr},
        {"4 1E-06", 0, 4, 1e-6f, "TK_25.pal", "data - model range = ±"},
        {"4", 0, 4, 1, "TK_25.pal", "data - model range = ±"},
        {"3 7", 0, 3, 1, "TK_25.pal", "data - model"},
        {"1", 0, 1, 1, "TK_13.pal", nullptr},
        {"2 1", 0, 2, 1, "TK_13.pal", nullptr},
        {"0", 0, 0, 1, "TK_13.pal", nullptr},
        {"0 3", 0, 0, 1, "TK_13.pal", nullptr},
        {"abc", 1, 0, 1, "TK_13.pal", nullptr},
        {"", 1, 0, 1, "TK_13.pal", nullptr},
        {"9 1", 1, 0, 1, "TK_13.pal", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        forms::unload<FModelDat>();
        forms::collectUnloaded();
        ASSERT_EQ(showDataView(), 0);
        g.rangeMD = 1;
        const std::string before = history();
        EXPECT_EQ(replayModelRecord(c.line), c.status);
        EXPECT_EQ(g.imodel, c.imodel);
        EXPECT_FLOAT_EQ(g.rangeMD, c.range);
        EXPECT_EQ(g.PalNameshort, c.palette);
        expectTable(std::string(c.palette) == "TK_25.pal" ? tk25 : tk13);
        // The data and the model itself are recorded by their kind alone.
        const std::string line =
            c.imodel <= 2 ? plainText(c.imodel) : history::modelRecord({c.imodel, c.range})[1];
        const std::string again = c.status == 0 ? "Model\r\n" + line + "\r\n" : "";
        EXPECT_EQ(history(), before + again);
        EXPECT_FALSE(forms::isLoaded<FModelDat>() && window().Visible());
        if (c.caption) {
            EXPECT_EQ(window().LMSD.Caption(), c.caption);
            if (c.imodel > 3) {
                EXPECT_EQ(window().TMSD.Text(), plainText(c.range));
            }
        }
        EXPECT_EQ(g.PalNameData, "TK_13.pal");
    }
    // While a serial run is prepared the replay records the step once, with the kind last replayed.
    g.nseqrank = 1;
    g.lastSeqStep = " ";
    replayModelRecord("3 1");
    replayModelRecord("5 2");
    EXPECT_EQ(steps(), "Model\r\n");
    EXPECT_EQ(g.imodelSave, 5);
    EXPECT_EQ(g.istepSeq, 5);
    // The way back is the step "ModelBack", and the kind the step "Model" shows stays.
    replayModelRecord("0");
    replayModelRecord("0");
    EXPECT_EQ(steps(), "Model\r\nModelBack\r\n");
    EXPECT_EQ(g.imodelSave, 5);
    EXPECT_EQ(g.imodel, 0);
    EXPECT_FALSE(w->LModelData.Visible());
}

// The serial-run steps show what the window showed: the model palette for the differences, the data
// palette and the data limits back.
TEST_F(ModelView, SerialRunStepsSwitchThePalette) {
    g.nseqrank = 1;
    window().CModelmData.Click();
    window().CbackToData.Click();
    ASSERT_EQ(g.imodelSave, 4);
    g.imodel = 0;

    EXPECT_EQ(playModelStep(), 0);
    EXPECT_EQ(g.imodel, 4);
    EXPECT_EQ(g.PalNameshort, "TK_25.pal");
    expectTable(tk25);
    expectCellsInCurrentPalette();
    EXPECT_NE(read("DebugFile.txt").find("In runsequence  call DrawMap    imodel=4 **************"),
              std::string::npos);

    EXPECT_EQ(playModelBackStep(), 0);
    EXPECT_EQ(g.imodel, 0);
    EXPECT_FALSE(w->LModelData.Visible());
    EXPECT_EQ(g.PalNameshort, "TK_13.pal");
    expectTable(tk13);
    EXPECT_FLOAT_EQ(g.Imin, 10);
    EXPECT_FLOAT_EQ(g.Imax, 80);
}
