#include <gtest/gtest.h>

#include <QImage>

#include <set>
#include <string>

#include "fit/model_layouts.h"
#include "fit_setup/fit_codes.h"
#include "fit_setup/fit_form.h"
#include "fit_setup/list_func.h"
#include "platform/forms/forms.h"
#include "platform/forms/message_box.h"
#include "state/program_state.h"
#include "support/program_dir.h"

namespace {

// A fit form with a flat background row, a fit type and a centring; slot `slot` asked for.
class Catalogue : public WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        g.Nbc = 4;
        g.npbck = 1;
        g.MP = 1;
    }
    FFit& form() { return forms::form<FFit>(); }
    void fitType(const std::string& type, const std::string& centring = "centered") {
        form().ComboFitType.Text(type);
        setFitTypeCodes(type);
        g.sCnotC = centring;
    }
    void askSlot(int16_t slot) {
        g.nfunc = slot;
        g.ipic = slot;
    }
    // The catalogue built afresh for the fit type in force.
    ListFunc& catalogue() {
        forms::unload<ListFunc>();
        return forms::form<ListFunc>();
    }
    bool messageShown(const std::string& part) const {
        for (const auto& m : forms::shownMessages())
            if (m.find(part) != std::string::npos) return true;
        return false;
    }
};

TEST_F(Catalogue, TiltAndCentreRowsFollowTheModel) {
    fitType("2_dim._XY");
    g.itilt = 1;
    g.icentrefit = 1;
    g.imask = 3;
    g.Centre(4) = 11; // a correction file's centre, not the data's
    g.Centre(5) = 60;
    g.Centre(25) = -40;
    askSlot(1);
    g.ityp(1) = 5;
    ASSERT_EQ(form().prpakt3(), 0);
    EXPECT_EQ(g.MP, 1 + 2 + 1 + 2);
    EXPECT_EQ(g.nfuncx, 3);
    EXPECT_EQ(g.nptyp(2), 1);
    EXPECT_EQ(g.iparcode(2, 1), 12);
    EXPECT_EQ(g.parr(g.MP - 2), 0);
    EXPECT_EQ(g.nptyp(3), 2);
    EXPECT_EQ(g.iparcode(3, 1), 1); // X0 and Y0, as the centre-fit entry names them
    EXPECT_EQ(g.iparcode(3, 2), 2);
    EXPECT_EQ(g.parr(g.MP - 1), 60);
    EXPECT_EQ(g.parr(g.MP), -40);
    // Bounds around the value whatever its sign.
    EXPECT_DOUBLE_EQ(g.parlim(g.MP - 1, 1), 18);
    EXPECT_DOUBLE_EQ(g.parlim(g.MP - 1, 2), 102);
    EXPECT_DOUBLE_EQ(g.parlim(g.MP, 1), -68);
    EXPECT_DOUBLE_EQ(g.parlim(g.MP, 2), -12);
    // The slot's own rows and names.
    EXPECT_EQ(g.nptyp(1), 2);
    EXPECT_EQ(g.iparcode(1, 1), 10);
    EXPECT_EQ(g.iparcode(1, 2), 5);
    EXPECT_TRUE(form().LRankPar.exists(1));
    EXPECT_TRUE(form().LRankPar.exists(2));
}

TEST_F(Catalogue, OneDimensionalCentreRow) {
    fitType("1_dimension");
    g.Centre(5) = 0;
    g.Centre(25) = 70;
    struct C {
        int16_t imask;
        int16_t count;
        double value;
    };
    for (const C c : {C{2, 1, 70}, C{1, 1, 0}, C{4, 2, 0}}) {
        g.imask = c.imask;
        form().FitUnLoadAll();
        g.icentrefit = 1;
        g.MP = 1;
        askSlot(1);
        g.ityp(1) = 1;
        ASSERT_EQ(form().prpakt3(), 0);
        EXPECT_EQ(g.nptyp(g.nfuncx), c.count) << c.imask;
        // The one coordinate is named after the filter's axis; with both, X0 comes first.
        EXPECT_EQ(g.iparcode(g.nfuncx, 1), c.count == 1 ? c.imask : 1);
        EXPECT_EQ(g.parr(g.MP - c.count + 1), c.value);
        // A centre at 0 still leaves room to move.
        EXPECT_LT(g.parlim(g.MP, 1), g.parr(g.MP));
        EXPECT_GT(g.parlim(g.MP, 2), g.parr(g.MP));
    }
}

TEST_F(Catalogue, RefusedCentredCoaxialCylinderLeavesNoRow) {
    fitType("2_dim._XY");
    askSlot(1);
    g.ityp(1) = 13;
    EXPECT_EQ(form().prpakt3(), 2);
    EXPECT_TRUE(messageShown("A centered function is meaningless"));
    EXPECT_EQ(g.MP, 1);
    EXPECT_EQ(g.nfunc, 0);
    EXPECT_EQ(g.ityp(1), 0);
    EXPECT_EQ(g.nptyp(1), 0);
    EXPECT_EQ(g.iparcode(1, 1), 0);
    EXPECT_FALSE(form().LRankPar.exists(1));
    EXPECT_FALSE(form().CFuncName.exists(1));
    // Not centred it is installed.
    askSlot(1);
    g.sCnotC = "not_centered";
    g.ityp(1) = 13;
    EXPECT_EQ(form().prpakt3(), 0);
    EXPECT_EQ(g.MP, 1 + 9);
}

TEST_F(Catalogue, TableLimitsAreRefusedWithAMessage) {
    fitType("2_dim._XY");
    struct C {
        int16_t slot, model, mp, disp;
        const char* message;
    };
    for (const C c : {C{2, 5, 42, 0, "43"}, C{51, 5, 3, 0, "50"}, C{10, 5, 20, 1, "Dispersion"},
                      C{3, 18, 5, 0, "not available"}}) {
        forms::clearMessages();
        g.MP = c.mp;
        askSlot(c.slot);
        if (c.slot <= 12) g.idisp(c.slot) = c.disp;
        if (c.slot <= 50) g.ityp(c.slot) = c.model;
        EXPECT_EQ(form().prpakt3(), 2) << c.message;
        EXPECT_TRUE(messageShown(c.message)) << c.message;
        EXPECT_EQ(g.MP, c.mp);
        EXPECT_EQ(g.nfunc, c.slot - 1);
        EXPECT_EQ(g.ipic, c.slot - 1);
        EXPECT_FALSE(form().LRankPar.exists(c.mp));
        if (c.slot <= 50) {
            EXPECT_EQ(g.ityp(c.slot), 0);
        }
    }
    // A power law takes no distribution parameter: the box does not matter in slot 10.
    g.MP = 20;
    askSlot(10);
    g.idisp(10) = 1;
    g.ityp(10) = 3;
    EXPECT_EQ(form().prpakt3(), 0);
    EXPECT_EQ(g.nptyp(10), 2);
}

// Entries shown: the models offered; description buttons as the fit type and centring give them.
TEST_F(Catalogue, EntriesShownPerFitTypeAndCentring) {
    struct C {
        const char* type;
        const char* centring;
        int16_t fitClass;
        std::set<int> buttons;
    };
    std::set<int> xyCentred = {0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 19, 31, 33, 34, 35, 36, 37, 38};
    std::set<int> xyNot = {0, 1, 2, 3, 4, 5, 7, 8, 31, 33, 34, 35, 36, 37, 38};
    for (const C& c : {C{"1_dimension", "centered", 1, {0, 1}}, C{"2_dim._XY", "centered", 2, xyCentred},
                       C{"2_dim._XY", "not_centered", 2, xyNot}, C{"2_dim._polar", "centered", 3, {0, 1}}}) {
        fitType(c.type, c.centring);
        ListFunc& w = catalogue();
        int shown = 0;
        for (int k = 0; k <= 40; ++k) {
            const bool offered = layouts::isOffered(c.fitClass, static_cast<int16_t>(k + 1));
            EXPECT_EQ(w.CFunc[k].Visible(), offered) << c.type << " entry " << k;
            if (offered) {
                ++shown;
                EXPECT_EQ(w.CFunc[k].Caption(), layouts::modelName(c.fitClass, static_cast<int16_t>(k + 1)));
                // Inside the window, and no two entries shown at one place.
                EXPECT_LE(w.CFunc[k].Top() + w.CFunc[k].Height(), w.ScaleHeight());
                EXPECT_NE(w.CFunc[k].Top(), k > 0 ? w.CFunc[0].Top() : -1.0);
            }
            EXPECT_EQ(w.descriptor[k].Visible(), c.buttons.count(k) == 1) << c.type << " button " << k;
        }
        EXPECT_EQ(shown, c.fitClass == 1 ? 11 : 33);
        for (const forms::Control* ctl :
             {static_cast<const forms::Control*>(&w.CCancel), static_cast<const forms::Control*>(&w.Image2),
              static_cast<const forms::Control*>(&w.Image3)}) {
            if (!ctl->Visible()) continue;
            EXPECT_LE(ctl->Left() + ctl->Width(), w.ScaleWidth()) << ctl->Name();
            EXPECT_LE(ctl->Top() + ctl->Height(), w.ScaleHeight()) << ctl->Name();
        }
        EXPECT_GT(w.CCancel.Top(), w.CFunc[c.fitClass == 1 ? 10 : 38].Top());
        EXPECT_EQ(w.Image2.Visible(), c.fitClass >= 2);
    }
    EXPECT_EQ(g.ifonc, 330);
}

TEST_F(Catalogue, EveryPictureTheCatalogueNamesLoads) {
    int named = 0;
    for (int16_t fitClass : {int16_t(2), int16_t(3)})
        for (bool nc : {false, true})
            for (int entry = 0; entry <= 40; ++entry) {
                const auto p = layouts::picturesOf(fitClass, nc, entry);
                for (std::string_view name : {p.image2, p.image3}) {
                    if (name.empty()) continue;
                    ++named;
                    EXPECT_FALSE(QImage(QString::fromStdString(dir + std::string(name))).isNull()) << name;
                }
            }
    EXPECT_EQ(named, 20 + 6 + 16 + 4 + 16);

    // Through the window: entry 11 of the centred X-Y list fills both pictures; a one-dimensional fit
    // shows none; cancel clears them.
    fitType("2_dim._XY");
    ListFunc& w = catalogue();
    w.descriptor[11].Click();
    EXPECT_FALSE(w.Image2.picture().isNull());
    EXPECT_FALSE(w.Image3.picture().isNull());
    w.CCancel.Click();
    EXPECT_TRUE(w.Image2.picture().isNull());
    EXPECT_TRUE(w.Image3.picture().isNull());
    fitType("1_dimension");
    ListFunc& w1 = catalogue();
    w1.descriptor[0].Click();
    EXPECT_TRUE(w1.Image2.picture().isNull());
}

TEST_F(Catalogue, ChoosingAnEntryInstallsAndNamesTheSlot) {
    fitType("1_dimension");
    FFit& f = form();
    f.CproposeStPar.Visible(false);
    f.LpropPar.Visible(false);
    f.FAction.Visible(false);
    ListFunc& w = catalogue();
    w.Show();
    askSlot(1);
    w.CFunc[5].Click(); // cylinder: no proposal for it
    EXPECT_EQ(g.ityp(1), 6);
    EXPECT_EQ(f.CFuncName[1].Caption(), "cylinder");
    EXPECT_EQ(g.iparcode(1, 2), 44);
    EXPECT_EQ(g.iparcode(1, 3), 46);
    EXPECT_FALSE(f.CproposeStPar.Visible());
    EXPECT_TRUE(f.FAction.Visible());
    EXPECT_FALSE(w.Visible());

    w.Show();
    askSlot(2);
    g.iFuncSel = 4;
    w.CFunc[3].Click(); // the one-dimensional sphere belongs to a proposal family by its name
    EXPECT_EQ(g.MP, 1 + 3 + 2);
    EXPECT_EQ(f.CFuncName[2].Caption(), "sphere");
    EXPECT_TRUE(f.CproposeStPar.Visible());
    EXPECT_EQ(f.CproposeStPar.BackColor(), forms::RGB(116, 208, 241));
    EXPECT_TRUE(f.Cproposeandrun.Visible());
    EXPECT_TRUE(f.LpropPar.Visible());
    EXPECT_EQ(f.LpropPar.Caption().rfind(" If the first function belongs", 0), 0u);
    EXPECT_NE(f.LpropPar.Caption().find("\n\r Click here to cancel"), std::string::npos);
    EXPECT_EQ(f.Fit_functions.Width(), 11500);
    EXPECT_EQ(g.iFuncSel, 0);

    // A refused choice leaves the installed slot as it was.
    fitType("2_dim._XY");
    ListFunc& w2 = catalogue();
    askSlot(2);
    w2.CFunc[12].Click(); // coaxial_cyl, centred
    EXPECT_EQ(g.ityp(2), 4);
    EXPECT_EQ(g.nptyp(2), 2);
    EXPECT_EQ(f.CFuncName[2].Caption(), "sphere");
    EXPECT_EQ(g.MP, 6);

    // So is another model chosen for an installed slot (the name button reopens the catalogue on it):
    // a second set of rows would follow the table.
    forms::clearMessages();
    w2.Show();
    w2.CFunc[0].Click(); // 2D_gauss
    EXPECT_TRUE(messageShown("installed already"));
    EXPECT_EQ(g.ityp(2), 4);
    EXPECT_EQ(g.MP, 6);
    EXPECT_EQ(f.CFuncName[2].Caption(), "sphere");
}

// The proposal buttons and the hint come with the fourteen models the proposal can start.
TEST_F(Catalogue, ProposalShownForItsFamiliesOnly) {
    fitType("2_dim._XY", "not_centered");
    const std::set<int> families = {0, 1, 2, 3, 4, 5, 7, 8, 30, 31, 32, 33, 34, 35};
    FFit& f = form();
    ListFunc& w = catalogue();
    for (int k = 0; k <= 40; ++k) {
        if (!w.CFunc[k].Visible()) continue;
        f.CproposeStPar.Visible(false);
        f.Cproposeandrun.Visible(false);
        f.LpropPar.Visible(false);
        f.FitUnLoadAll();
        g.MP = 1;
        askSlot(1);
        w.Show();
        w.CFunc[k].Click();
        EXPECT_EQ(g.ityp(1), k + 1);
        EXPECT_EQ(f.CFuncName[1].Caption(), w.CFunc[k].Caption());
        const bool family = families.count(k) == 1;
        EXPECT_EQ(f.CproposeStPar.Visible(), family) << w.CFunc[k].Caption();
        EXPECT_EQ(f.Cproposeandrun.Visible(), family);
        EXPECT_EQ(f.LpropPar.Visible(), family);
    }
}

TEST_F(Catalogue, HighlightingAnEntry) {
    fitType("2_dim._XY");
    ListFunc& w = catalogue();
    g.iFuncSel = 0;
    EXPECT_EQ(w.Cfunc2_f(), 0);
    EXPECT_TRUE(w.Image2.picture().isNull());
    g.iFuncSel = 12;
    EXPECT_EQ(w.Cfunc2_f(), 0);
    EXPECT_EQ(g.iFuncSel, 0);
    EXPECT_EQ(w.CFunc[11].BackColor(), forms::RGB(116, 208, 241));
    EXPECT_EQ(w.descriptor[11].BackColor(), forms::RGB(116, 208, 241));
    EXPECT_FALSE(w.Image3.picture().isNull());
}

} // namespace
