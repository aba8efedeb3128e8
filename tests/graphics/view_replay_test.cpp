// How the map and the graph are shown, done through the windows on the sample, then the history replayed
// in a fresh program directory: the replay ends on the map and graph the user ended on.
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include <optional>
#include <string>

#include "app/history.h"
#include "fit_setup/fit_form.h"
#include "fit_setup/fit_model_fixture.h"
#include "graphics/fmenumap.h"
#include "graphics/fmodeldat.h"
#include "reduction/fmult.h"
#include "support/classic_input.h"
#include "workspace/form3.h"

namespace {

// What the user sees of the treatment: the map and the graph pictures, and what they were drawn with.
struct View {
    QImage map, graph;
    int16_t imodel = 0, points = 0, scales = 0;
    std::string palette, intType, maxBox;
};

View shown() {
    Form3& w = forms::form<Form3>();
    return {w.pct.image().copy(), w.PGraph.image().copy(), g.imodel,  g.ptCount,
            g.iscalesMap,         g.PalNameshort,          g.IntType, w.Tamax2.Text()};
}

// The settings of the last "MAPparameters" record of a history (or of the settings file), which ends it.
std::optional<history::MapParametersRecord> lastMapParameters(const std::string& text) {
    const std::string keyword = "MAPparameters\r\n";
    const size_t at = text.rfind(keyword);
    if (at == std::string::npos) return std::nullopt;
    const size_t from = at + keyword.size(), end = text.find("\r\n", from);
    EXPECT_EQ(end + 2, text.size()) << "the record ends the text";
    return history::parseMapParametersLine(text.substr(from, end - from));
}

int differingPixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return a.width() * a.height() + 1;
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) n += (a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF);
    return n;
}

void expectSameView(const View& replayed, const View& user) {
    EXPECT_EQ(replayed.imodel, user.imodel);
    EXPECT_EQ(replayed.palette, user.palette);
    EXPECT_EQ(replayed.intType, user.intType);
    EXPECT_EQ(replayed.scales, user.scales);
    EXPECT_EQ(replayed.points, user.points);
    EXPECT_EQ(replayed.maxBox, user.maxBox);
    EXPECT_EQ(differingPixels(replayed.map, user.map), 0) << "map";
    EXPECT_EQ(differingPixels(replayed.graph, user.graph), 0) << "graph";
}

class ViewReplay : public ClassicSampleTest {
protected:
    // The data read and confirmed, the ring, and the README's sphere fitted in a few cycles.
    void fittedRing() {
        f->CReadFiles_Click();
        f->EnterDataOK_Click();
        applyRing();
        ASSERT_TRUE(readmeSphereModel("2_dim._XY", "10000", "3", "3"));
        forms::form<FFit>().FitOK_Click();
        ASSERT_EQ(g.MP, 3);
        forms::clearMessages();
    }
    static void typedMaximum(const std::string& text) {
        Form3& w = forms::form<Form3>();
        w.Tamax2.Text(text);
        int key = 13;
        w.Tamax2_KeyPress(key);
    }
    View replayed(const std::string& history) {
        EXPECT_EQ(replayInFreshProgram(history), std::vector<std::string>{});
        return shown();
    }
};

} // namespace

// The difference map chosen: the graph is drawn for it (no data symbols over a model view) as the replay
// of the choice draws it. Then "back to data" and ln(I) chosen in the workspace's list: both are recorded,
// and the replay ends in the data view, in the data palette and in ln(I), with the graph's symbols back. The
// replay of the history up to "back to data" ends on the data view the user saw then.
TEST_F(ViewReplay, TheModelViewAndBackToDataReplayAsShown) {
    fittedRing();
    const int16_t dataPoints = g.ptCount;
    ASSERT_GT(dataPoints, 0);
    Form3& w = forms::form<Form3>();

    w.CmodDat.Click();
    forms::form<FModelDat>().CDatamModel.Click();
    EXPECT_EQ(g.imodel, 3);
    EXPECT_EQ(g.ptCount, 0);
    const View difference = shown();
    const std::string historyAtDifference = readTextFile(g.histoPath);

    w.CmodDat.Click();
    forms::form<FModelDat>().CbackToData.Click();
    EXPECT_EQ(g.imodel, 0);
    EXPECT_EQ(g.ptCount, dataPoints);
    EXPECT_TRUE(readTextFile(g.histoPath).ends_with("Model\r\n0\r\n"));
    const View data = shown();
    const std::string historyAtData = readTextFile(g.histoPath);
    w.CIntType.Text("ln(I)");
    w.CIntType_Click();
    typedMaximum("13172.26");
    const View user = shown();
    ASSERT_EQ(user.palette, "TK_13.pal");
    const std::string history = readTextFile(g.histoPath);

    {
        SCOPED_TRACE("the history up to the difference map");
        expectSameView(replayed(historyAtDifference), difference);
    }
    {
        SCOPED_TRACE("the history up to \"back to data\"");
        expectSameView(replayed(historyAtData), data);
    }
    {
        SCOPED_TRACE("the whole history");
        expectSameView(replayed(history), user);
        // The replay records what it played as the user's steps were.
        EXPECT_EQ(readTextFile(g.histoPath), history);
    }
}

// "Map_scales_off" (and the grid's switch) clicked, then the window left by "cancel" or its close box: it
// gives back the switches it found, so that a maximum typed afterwards draws the map the user had. Left
// open, the switches hold and the typed maximum's record says so: the map is laid out for the scales it
// draws. Either way the replay draws the map the user saw.
TEST_F(ViewReplay, SwitchedScalesDrawTheMapTheReplayDraws) {
    enum class Left { Cancel, CloseBox, Open };
    for (Left left : {Left::Cancel, Left::CloseBox, Left::Open}) {
        SCOPED_TRACE(left == Left::Cancel ? "cancel" : left == Left::CloseBox ? "close box" : "left open");
        if (left != Left::Cancel) ClassicSampleTest::SetUp(); // a fresh start
        f->CReadFiles_Click();
        f->EnterDataOK_Click();
        applyRing();
        Form3& w = forms::form<Form3>();
        w.CMenuMap_Click();
        FMenuMap& settings = forms::form<FMenuMap>();
        settings.CScalesMap.Click();
        settings.CgridMap.Click();
        if (left == Left::Cancel) settings.CMapCancel.Click();
        if (left == Left::CloseBox) {
            settings.widget()->close();
            forms::collectUnloaded();
        }
        const bool kept = left == Left::Open;
        EXPECT_EQ(g.iscalesMap, kept ? 1 : 0);
        EXPECT_EQ(g.igridMap, kept ? 1 : 0);
        EXPECT_EQ(g.LCScalesMap, kept ? "Map_scales_on" : "Map_scales_off");
        EXPECT_EQ(g.LCgridMap, kept ? "Map_grid_on" : "Map_grid_off");
        EXPECT_EQ(forms::form<FMenuMap>().CScalesMap.Caption(), g.LCScalesMap);
        EXPECT_EQ(forms::form<FMenuMap>().CgridMap.Caption(), g.LCgridMap);
        typedMaximum("3000");
        const View user = shown();
        EXPECT_EQ(g.idcalxScalesMap, kept ? 60 : 0);
        expectSameView(replayed(readTextFile(g.histoPath)), user);
    }
}

// A palette chosen with "Pal" after a typed maximum: the history ends on the palette's record, and its replay
// ends in the user's palette, on the map the user saw.
TEST_F(ViewReplay, APaletteChosenLastIsTheReplaysPalette) {
    f->CReadFiles_Click();
    f->EnterDataOK_Click();
    applyRing();
    typedMaximum("3000");
    forms::queueOpenFile({path("PALETTES/grey.pal")});
    forms::form<Form3>().CD_Palette.Click();
    const View user = shown();
    ASSERT_EQ(user.palette, "grey.pal");
    const std::string history = readTextFile(g.histoPath);
    const std::optional<history::MapParametersRecord> recorded = lastMapParameters(history);
    ASSERT_TRUE(recorded);
    EXPECT_EQ(recorded->palette, "grey.pal");
    EXPECT_EQ(recorded->maximum, "3000");

    expectSameView(replayed(history), user);
    EXPECT_EQ(readTextFile(g.histoPath), history);
}

// A serial run over two files prepared with a typed maximum, then the intensity type, the palette and the
// map's scales chosen: its "MAPparameters" step gives each file the settings chosen last, not those of
// the typed maximum, and the typed maximum stays.
TEST_F(ViewReplay, TheSerialRunKeepsTheMapSettingsChosenLast) {
    secondSample("sample/KQsphere.dat");
    f->CReadFiles_Click();
    f->EnterDataOK_Click();
    forms::form<FMult>().CMult_Click(1);
    applyRing();
    typedMaximum("3000");
    Form3& w = forms::form<Form3>();
    w.CIntType.Text("ln(I)");
    w.CIntType_Click();
    forms::queueOpenFile({path("PALETTES/grey.pal")});
    w.CD_Palette.Click();
    w.CMenuMap_Click();
    forms::form<FMenuMap>().CScalesMap.Click();
    forms::form<FMenuMap>().CMapOK.Click();
    ASSERT_EQ(g.iscalesMap, 1);
    // What the run's step applies: the settings chosen last, and the maximum typed.
    const std::optional<history::MapParametersRecord> kept =
        lastMapParameters(read("datv/MAPparameters.txt"));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->intType, "ln(I)");
    EXPECT_EQ(kept->palette, "grey.pal");
    EXPECT_EQ(kept->maximum, "3000");
    EXPECT_EQ(kept->scales, "Map_scales_on");

    ASSERT_EQ(serialRunTable().size(), 3u);
    EXPECT_EQ(g.IntType, "ln(I)");
    EXPECT_EQ(w.CIntType.Text(), "ln(I)");
    EXPECT_EQ(g.PalNameshort, "grey.pal");
    EXPECT_EQ(w.TPalName.Text(), "grey.pal");
    EXPECT_EQ(g.iscalesMap, 1);
    EXPECT_EQ(g.LCScalesMap, "Map_scales_on");
    EXPECT_EQ(g.Imax, 3000.0f);
}

// A serial run played to its end over the sphere and the water, the first treated with the ring, a palette
// chosen with "Pal", ln(I) and a typed maximum (before the ring or after it): the history it writes
// replays, in a fresh program, to the run's last view: the water in the map settings the run gave it.
TEST_F(ViewReplay, TheSerialRunsHistoryReplaysToTheRunsView) {
    for (bool maximumFirst : {false, true}) {
        SCOPED_TRACE(maximumFirst ? "maximum typed before the ring" : "maximum typed after the ring");
        ClassicSampleTest::SetUp(); // a fresh start
        secondSample("sample/KQwater.dat");
        f->CReadFiles_Click();
        f->EnterDataOK_Click();
        forms::form<FMult>().CMult_Click(1);
        if (!maximumFirst) applyRing();
        Form3& w = forms::form<Form3>();
        forms::queueOpenFile({path("PALETTES/grey.pal")});
        w.CD_Palette.Click();
        w.CIntType.Text("ln(I)");
        w.CIntType_Click();
        typedMaximum("300");
        if (maximumFirst) {
            applyRing();
            // The ring's map is drawn over the file's own range, as it is on each further file.
            EXPECT_NE(g.Imax, 300.0f);
        }
        forms::clearMessages();
        ASSERT_EQ(serialRunTable().size(), 3u);
        ASSERT_EQ(history::shortName(g.C_fn(g.Nbc + 1)), "KQwater.dat");
        const View run = shown();
        const float imax = g.Imax, imin = g.Imin;
        const std::string selected = read("tmp/F_MKQRGT.txt"); // the pixels the curves are made of
        ASSERT_FALSE(selected.empty());
        ASSERT_EQ(run.intType, "ln(I)");
        ASSERT_EQ(run.palette, "grey.pal");
        if (!maximumFirst) {
            EXPECT_EQ(imax, 300.0f);
        }

        expectSameView(replayed(readTextFile(g.histoPath)), run);
        EXPECT_EQ(history::shortName(g.C_fn(g.Nbc + 1)), "KQwater.dat");
        EXPECT_EQ(g.Imax, imax);
        EXPECT_EQ(g.Imin, imin);
        EXPECT_EQ(read("tmp/F_MKQRGT.txt"), selected);
    }
}
