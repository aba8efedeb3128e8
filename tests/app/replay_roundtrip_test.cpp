// A treatment of the sample done through the windows, replayed from its history file in a fresh program
// directory: the same stored curve files and set-up files, and the same fitted parameters.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/form1.h"
#include "fit_setup/fit_form.h"
#include "fit_setup/list_func.h"
#include "graphics/fmenumap.h"
#include "graphics/fmenuscal.h"
#include "masking/ffilter.h"
#include "masking/fhole.h"
#include "platform/forms/file_dialog.h"
#include "platform/forms/forms.h"
#include "platform/forms/message_box.h"
#include "state/program_state.h"
#include "support/classic_input.h"
#include "workspace/form3.h"

namespace fs = std::filesystem;

namespace {

void enter(forms::TextBox& box, const std::string& text, const std::function<void(int&)>& keyPress) {
    box.Text(text);
    int key = 13;
    keyPress(key);
}

class ReplayRoundTrip : public ClassicSampleTest {
protected:
    // The text files the treatment leaves, the stored curves and the selected cells, with the program
    // directory taken out of the paths they name. The fit set-up files are written again from the
    // form's boxes, which the replay shows in another format.
    std::map<std::string, std::string> written() const {
        std::map<std::string, std::string> files;
        for (const auto& e : fs::directory_iterator(dir + "tmp")) {
            const std::string name = e.path().filename().string();
            if (name.starts_with("st") || name.starts_with("results_") || name.ends_with(".jpg") ||
                name == "treatment.txt")
                continue;
            files["tmp/" + name] = withoutDir(readTextFile(e.path().string()));
        }
        files["datv/VRQfilter.txt"] = read("datv/VRQfilter.txt");
        return files;
    }
    std::string withoutDir(std::string text) const {
        for (size_t at = text.find(dir); at != std::string::npos; at = text.find(dir, at))
            text.replace(at, dir.size(), "<dir>/");
        return text;
    }
    std::vector<double> parameters() const {
        std::vector<double> p;
        for (int i = 1; i <= g.MP; ++i) p.push_back(g.parr(i));
        return p;
    }

    std::vector<double> errors() const {
        std::vector<double> e;
        for (int i = 1; i <= g.MP; ++i) e.push_back(g.parError(i));
        return e;
    }

    void treat(const std::string& radius = "3", const std::string& cycles = "3") {
        f->CReadFiles_Click();
        f->EnterDataOK_Click();
        Form3& w = forms::form<Form3>();

        FFilter& filter = forms::form<FFilter>();
        filter.CFilter.Text("sector_Radius");
        filter.CFilter_Click();
        const std::vector<std::string> ring = {"0", "360", "5", "60"};
        for (size_t i = 0; i < ring.size(); ++i) filter.Tfilter[static_cast<int>(i)].Text(ring[i]);
        filter.FCOK.Click();

        FHole& hole = forms::form<FHole>();
        hole.CRemPixC.Click();
        hole.ComboRemPix.Text("rectangle");
        hole.ComboRemPix.Click();
        const std::pair<const char*, const char*> corners[] = {{"70", "60"}, {"80", "70"}};
        for (int p = 0; p < 2; ++p) {
            hole.xBox(p + 1).Text(corners[p].first);
            hole.yBox(p + 1).Text(corners[p].second);
            hole.CRemPixOK.Click();
        }

        FMenuMap& map = forms::form<FMenuMap>();
        map.CgridMap.Click();
        map.CMapOK.Click();

        // A logarithmic graph: the new abscissa sets the regrouping of the stored group.
        FMenuScal& scales = forms::form<FMenuScal>();
        scales.ComboScalAbs.Text("ln(Q)");
        scales.ComboScalAbs_Click();
        scales.ComboScalOrdi.Text("ln(I)");
        scales.ComboScalOrdi_Click();
        scales.CScalOK_Click();

        w.Cxystorg_Click();
        enter(w.TStorgSuffixa, "run1", [&](int& k) { w.TStorgSuffixa_KeyPress(k); });

        w.Cfit_Click();
        FFit& fit = forms::form<FFit>();
        fit.ComboFitType.Text("2_dim._XY");
        fit.ComboFitType_Click();
        fit.Cbackground_Click();
        enter(fit.TParValue[0], "7", [&](int& k) { fit.TParValue_KeyPress(0, k); });
        fit.CInputFunc_Click();
        ListFunc& catalogue = forms::form<ListFunc>();
        int sphere = -1;
        for (int i = catalogue.CFunc.LBound(); i <= catalogue.CFunc.UBound(); ++i)
            if (catalogue.CFunc.exists(i) && catalogue.CFunc[i].Caption() == "sphere") sphere = i;
        ASSERT_GE(sphere, 0);
        catalogue.CFunc_Click(sphere);
        ASSERT_EQ(g.MP, 3);
        enter(fit.TParValue[1], "10000", [&](int& k) { fit.TParValue_KeyPress(1, k); });
        enter(fit.TParValue[2], radius, [&](int& k) { fit.TParValue_KeyPress(2, k); });
        fit.ComboCyclesNb.Text(cycles);
        fit.ComboCyclesNb_Click();
        fit.FitOK_Click();
    }
};

TEST_F(ReplayRoundTrip, TheReplayGivesTheSameFilesAndParameters) {
    treat();
    const std::vector<double> fitted = parameters();
    ASSERT_EQ(fitted.size(), 3u);
    const std::map<std::string, std::string> files = written();
    ASSERT_TRUE(files.count("tmp/KQsphere_run1.txt"));
    // The history of the treatment, its fit recorded after the fit's block.
    const std::string history = readTextFile(g.histoPath);
    for (const char* keyword : {"Filter\r\n", "Hole\r\n", "MAPparameters\r\n", "GRAPHparameters\r\n",
                                "Store QOLMIR\r\n", "FIT\r\n", "FitTest\r\nFitOK\r\n"})
        EXPECT_NE(history.find(keyword), std::string::npos) << keyword;

    // A fresh program directory, a new start of the program.
    WindowsTest::SetUp();
    forms::form<Form1>();
    g.iHelpBeg = 0;
    write("tmp/treatment.txt", history);
    forms::clearMessages();
    forms::queueOpenFile({path("tmp/treatment.txt")});
    forms::form<Form1>().ExecOldProcess_Click();
    EXPECT_EQ(g.iOldProcess, 0);
    for (const std::string& m : forms::shownMessages()) EXPECT_TRUE(m.starts_with("errors unavailable")) << m;

    EXPECT_EQ(parameters(), fitted);
    const std::map<std::string, std::string> again = written();
    for (const auto& [name, text] : files) {
        ASSERT_TRUE(again.count(name)) << name;
        EXPECT_EQ(again.at(name), text) << name;
    }
}

// The treatment's history replayed after a restart ends with the fits of the treatment: the same fitted
// values, errors and report, bit for bit, also from a start value the results display would round.
TEST_F(ReplayRoundTrip, TheReplayRedoesTheFitWithItsErrors) {
    // The README's fit: 20 cycles, then "Run" fits on from the values shown until the errors show.
    treat("3.14159", "20");
    forms::form<Form3>().CFit2_Click();
    ASSERT_EQ(g.errorsUnavailable, 0);
    const std::vector<double> fitted = parameters(), fittedErrors = errors();
    const double khi2 = g.khi2sum;
    const std::string report = read("final_matrix.txt");
    ASSERT_EQ(fitted.size(), 3u);
    ASSERT_GT(g.lclast, 0);
    const std::string history = readTextFile(g.histoPath);
    ASSERT_TRUE(history.ends_with("FitTest\r\nFitOK\r\n")) << history;

    WindowsTest::SetUp();
    forms::form<Form1>();
    g.iHelpBeg = 0;
    write("tmp/treatment.txt", history);
    forms::queueOpenFile({path("tmp/treatment.txt")});
    forms::form<Form1>().ExecOldProcess_Click();
    EXPECT_EQ(parameters(), fitted);
    EXPECT_EQ(errors(), fittedErrors);
    EXPECT_EQ(g.khi2sum, khi2);
    EXPECT_EQ(read("final_matrix.txt"), report);
    // The replay records the fit as the treatment did: its own history replays to the same end.
    EXPECT_TRUE(readTextFile(g.histoPath).ends_with("FitTest\r\nFitOK\r\n"));
}

} // namespace
