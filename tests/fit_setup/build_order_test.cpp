// A model assembled on the fit window through its buttons, the catalogue and the tilt and centre-fit
// entries, in several orders: the functions' rows always come before the tilt and the centre rows, where
// the model reads them, and every order gives the same rows, parameter table and fit block.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/form1.h"
#include "app/history.h"
#include "fit_setup/fit_form.h"
#include "fit_setup/fit_records.h"
#include "fit_setup/list_func.h"
#include "platform/forms/forms.h"
#include "platform/forms/message_box.h"
#include "state/program_state.h"
#include "support/program_dir.h"
#include "workspace/form3.h"

namespace {

struct Built {
    std::vector<std::string> rows;      // name, value, limits and status of each row
    std::vector<std::string> slotCodes; // count and codes of each slot, the tilt and centre ones included
    std::vector<std::string> table;     // value, limits, status and positivity of each parameter
    history::Lines block;
    bool operator==(const Built&) const = default;
    friend void PrintTo(const Built& b, std::ostream* os) {
        for (const auto* list : {&b.rows, &b.slotCodes, &b.table, &b.block}) {
            for (const std::string& s : *list) *os << "\n  " << s;
            *os << "\n  --";
        }
    }
};

class BuildOrder : public WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        forms::form<Form1>();
        forms::form<Form3>().Hide();
        g.histoPath = path("datv/history_test.txt");
        g.idebug = 0;
        g.idimf = 2;
        g.imask = 3; // a sector: the centre fit takes both coordinates
        g.Centre(g.Nbc + 1) = 64.5f;
        g.Centre(g.Nbc + 21) = 60.5f;
        forms::clearMessages();
    }
    static FFit& form() { return forms::form<FFit>(); }
    static void enter(forms::TextBox& box, const std::string& text, const std::function<void(int&)>& press) {
        box.Text(text);
        int key = 13;
        press(key);
    }
    // A fresh model (DELETE) for a fit of type `type`, chosen in the list.
    static void start(const std::string& type = "2_dim._XY") {
        form().Cdelete_Click();
        fitType(type);
    }
    static void fitType(const std::string& type) {
        FFit& f = form();
        f.ComboFitType.Text(type);
        f.ComboFitType_Click();
    }
    static void background() {
        FFit& f = form();
        f.Cbackground_Click();
        enter(f.TParValue[0], "7", [&](int& k) { f.TParValue_KeyPress(0, k); });
    }
    // "Function", the catalogue entry `name`, then the values typed into the slot's rows, which the model
    // reads after the background and the functions before it.
    static void function(const std::string& name, const std::vector<std::string>& values) {
        FFit& f = form();
        f.CInputFunc_Click();
        ListFunc& catalogue = forms::form<ListFunc>();
        int entry = -1;
        for (int i = 0; i <= 39; ++i)
            if (catalogue.CFunc.exists(i) && catalogue.CFunc[i].Caption() == name) entry = i;
        ASSERT_GE(entry, 0) << name;
        catalogue.CFunc_Click(entry);
        const int16_t slot = g.nfunc;
        int first = g.npbck;
        for (int s = 1; s < slot; ++s) first += g.nptyp(s);
        ASSERT_EQ(g.nptyp(slot), static_cast<int16_t>(values.size())) << name;
        for (size_t k = 0; k < values.size(); ++k) {
            const int r = first + static_cast<int>(k);
            enter(f.TParValue[r], values[k], [&](int& key) { f.TParValue_KeyPress(r, key); });
        }
    }
    static void tilt() {
        FFit& f = form();
        enter(f.TTilt, "5", [&](int& k) { f.TTilt_KeyPress(k); });
    }
    static void centre() {
        FFit& f = form();
        if (f.ComboCentreFit.ListCount() < 2) f.ComboCentreFit.AddItem("yes");
        f.ComboCentreFit.Text("yes");
        f.ComboCentreFit_Click();
    }

    static Built built() {
        FFit& f = form();
        Built b;
        double top = -1;
        for (int16_t r = 0; r < g.MP; ++r) {
            b.rows.push_back(f.LPar[r].Caption() + " | " + f.TParValue[r].Text() + " " + f.TParLL[r].Text() +
                             " " + f.TParHL[r].Text() + " " + f.CParStatus[r].Text());
            // The rows stand one under the other in their order.
            EXPECT_GT(f.LRankPar[r].Top(), top) << "row " << r;
            top = f.LRankPar[r].Top();
        }
        for (int16_t s = 0; s <= g.nfuncx; ++s) {
            std::string line = "slot " + std::to_string(s) + ":";
            for (int p = 1; p <= g.nptyp(s); ++p) line += " " + std::to_string(g.iparcode(s, p));
            b.slotCodes.push_back(line);
        }
        b.slotCodes.push_back("nfunc " + std::to_string(g.nfunc) + " nfuncx " + std::to_string(g.nfuncx) +
                              " itilt " + std::to_string(g.itilt) + " icentrefit " +
                              std::to_string(g.icentrefit));
        EXPECT_EQ(f.FitOK_f(), 0);
        for (int p = 1; p <= g.MP; ++p)
            b.table.push_back(std::to_string(g.parr(p)) + " " + std::to_string(g.parlim(p, 1)) + " " +
                              std::to_string(g.parlim(p, 2)) + " " + std::to_string(g.ipa(p)) + " " +
                              std::to_string(g.ipospar(p)));
        b.block = history::fitBlockLines(fitBlockOfForm());
        return b;
    }
};

TEST_F(BuildOrder, EveryOrderGivesTheRowsOfTheModelInTheOrderItReadsThem) {
    const std::vector<std::string> gauss = {"100", "3", "4"}, sphere = {"50", "6"};
    const struct {
        const char* name;
        std::vector<std::function<void()>> steps;
    } orders[] = {
        {"functions, tilt, centre",
         {[&] { function("2D_gauss", gauss); }, [&] { function("sphere", sphere); }, tilt, centre}},
        {"tilt first",
         {tilt, [&] { function("2D_gauss", gauss); }, [&] { function("sphere", sphere); }, centre}},
        {"centre first",
         {centre, tilt, [&] { function("2D_gauss", gauss); }, [&] { function("sphere", sphere); }}},
        {"a function last",
         {[&] { function("2D_gauss", gauss); }, tilt, centre, [&] { function("sphere", sphere); }}},
    };
    Built reference;
    for (const auto& order : orders) {
        SCOPED_TRACE(order.name);
        start();
        background();
        for (const auto& step : order.steps) step();
        ASSERT_EQ(g.MP, 1 + 3 + 2 + 1 + 2);
        const Built b = built();
        EXPECT_TRUE(forms::shownMessages().empty()) << testing::PrintToString(forms::shownMessages());
        if (reference.rows.empty()) {
            reference = b;
            // The model reads the background, the functions, the tilt at MP - 2, the centre last.
            const std::vector<std::string> names = {"background ", "Intensity", "width", "width", "Intensity",
                                                    "width",       "tilt",      "X0",    "Y0"};
            for (size_t r = 0; r < names.size(); ++r)
                EXPECT_EQ(b.rows[r].substr(0, b.rows[r].find(" | ")), names[r]) << "row " << r;
            EXPECT_EQ(g.parr(g.MP - 2), 5);
            EXPECT_EQ(g.parr(g.MP - 1), 64.5);
            EXPECT_EQ(g.parr(g.MP), 60.5);
            EXPECT_EQ(g.parr(5), 50);
            continue;
        }
        EXPECT_EQ(b, reference);
    }
}

// The fit type changed while the program runs: the catalogue offers the models of the new type, and the
// one chosen is installed with its own rows, below the background row.
TEST_F(BuildOrder, TheCatalogueFollowsAChangeOfFitType) {
    start("2_dim._XY");
    background();
    function("sphere", {"50", "6"});
    EXPECT_EQ(g.ityp(1), 5);
    form().CFuncName_Click(1); // the catalogue shown on the sphere, its entry highlighted
    ASSERT_EQ(forms::form<ListFunc>().CFunc[4].BackColor(), forms::RGB(116, 208, 241));

    fitType("1_dimension");
    EXPECT_EQ(forms::form<ListFunc>().CFunc[4].BackColor(), forms::kDefaultColor);
    background();
    function("sphere", {"30", "40"});
    EXPECT_TRUE(forms::shownMessages().empty()) << testing::PrintToString(forms::shownMessages());
    ListFunc& catalogue = forms::form<ListFunc>();
    EXPECT_EQ(catalogue.CFunc[0].Caption(), "gauss");
    EXPECT_EQ(catalogue.CFunc[4].Caption(), "revolution_ellipsoid");
    EXPECT_EQ(g.ityp(1), 4);
    EXPECT_EQ(forms::form<FFit>().CFuncName[1].Caption(), "sphere");
    ASSERT_EQ(g.MP, 3);
    FFit& f = form();
    const std::vector<std::string> rows = {"background |7", "Intensity|30", "width|40"};
    for (int16_t r = 0; r < 3; ++r)
        EXPECT_EQ(f.LPar[r].Caption() + "|" + f.TParValue[r].Text(), rows[static_cast<size_t>(r)]);
    ASSERT_EQ(f.FitOK_f(), 0);
    EXPECT_EQ(g.parr(2), 30);
    EXPECT_EQ(g.parr(3), 40);
    EXPECT_GT(f.CFuncName[1].Top(), f.LRankPar[0].Top());
    EXPECT_LT(f.CFuncName[1].Top(), f.LRankPar[1].Top());
    EXPECT_LT(f.LRankPar[1].Top(), f.LRankPar[2].Top());
}

// A new fit type starts an empty model, and the window shows it empty, as when it first opens: the old
// background row and the "Function" button go too, so that no function can be put over the background
// row the model no longer holds, and the actions, so that the empty model is not fitted. The background
// typed again takes its place above the new function, and the actions come back with it.
TEST_F(BuildOrder, ANewFitTypeShowsTheEmptyModelItStarts) {
    start("2_dim._XY");
    background();
    function("sphere", {"50", "6"});
    FFit& f = form();
    ASSERT_TRUE(f.CInputFunc.Visible());
    ASSERT_TRUE(f.Fit_functions.Visible());
    ASSERT_TRUE(f.CproposeStPar.Visible());
    ASSERT_TRUE(f.FAction.Visible());

    fitType("1_dimension");
    EXPECT_EQ(g.MP, 0);
    for (const forms::Control* c : std::initializer_list<const forms::Control*>{
             &f.CInputFunc, &f.CCnotC, &f.Lfunc, &f.Fit_functions, &f.CproposeStPar, &f.Cproposeandrun,
             &f.LpropPar, &f.FAction})
        EXPECT_FALSE(c->Visible()) << c->Name();

    background();
    EXPECT_TRUE(f.CInputFunc.Visible());
    EXPECT_TRUE(f.Fit_functions.Visible());
    function("sphere", {"30", "40"});
    ASSERT_EQ(g.MP, 3);
    EXPECT_TRUE(f.FAction.Visible());
    EXPECT_LT(f.LRankPar[0].Top(), f.CFuncName[1].Top());
    EXPECT_LT(f.CFuncName[1].Top(), f.LRankPar[1].Top());
}

} // namespace
