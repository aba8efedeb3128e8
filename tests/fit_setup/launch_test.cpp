// RUN FIT and the test calculation from the fit form: the context taken from the options, the checks of the
// rows before anything is recorded, the parameter table, the engine run with the workspace window's fit
// button and label, and a whole fit of a synthetic map.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "app/form1.h"
#include "app/history.h"
#include "fit/driver.h"
#include "fit/model_entry.h"
#include "fit_setup/fit_form.h"
#include "fit_setup/fit_records.h"
#include "platform/forms/forms.h"
#include "platform/forms/message_box.h"
#include "platform/forms/program_end.h"
#include "platform/numtext.h"
#include "platform/text_io.h"
#include "state/program_state.h"
#include "support/fit_clicks.h"
#include "support/fit_errors.h"
#include "support/fit_geometry.h"
#include "support/noise.h"
#include "support/program_dir.h"
#include "support/typing.h"
#include "workspace/form3.h"

namespace {

// One row of the form: value, low_limit, high_limit, status.
struct Row {
    std::string value, low, high, status = "fitted";
};

// Selects `text` in a list, adding it when the list does not offer it.
void choose(forms::ComboBox& list, const std::string& text) {
    bool found = false;
    for (int i = 0; i < list.ListCount(); ++i) found = found || list.List(i) == text;
    if (!found) list.AddItem(text);
    list.Text(text);
}

// Whether `text` was shown. The redraw after a fit of pixel lists made by a test, without a map behind
// them, has its own say about the graph; the engine's messages are the ones that matter here.
// Whether a message beginning with `text` was shown.
bool shown(const std::string& text) {
    for (const std::string& m : forms::shownMessages())
        if (m.starts_with(text)) return true;
    return false;
}
const std::string kEngineFailed = "End in FitOK2 because a problem occurred in the fitting process";
const std::string kErrorsUnavailable = "errors unavailable";

} // namespace

class Launch : public WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        // The program started, its workspace window loaded and hidden (a fit shows it again).
        forms::form<Form1>();
        forms::form<Form3>().Hide();
        forms::clearMessages();
        g.idebug = 0;
        g.histoPath = path("datv/history_test.txt");
        context("2_dim._XY", "5", "0.01");
    }
    static FFit& form() { return forms::form<FFit>(); }

    // The map of the fits from the form: 64 x 64 cells, a centred sphere (model 5) of radius 10 cells on a
    // background of 8, with noise of variance equal to the counts; start values 6-15 % off.
    static constexpr double kSphereTruth[] = {10, 1e4, 8};
    void sphereMapWithNoise() {
        const double* truth = kSphereTruth;
        oneTwoDimensionalFile(32.5f, 32.5f);
        pwidc();
        model(5, {10, 5}, {{"8.5", "2.8", "25.5"}, {"8500", "2833", "25500"}, {"9.2", "3.07", "27.6"}});
        for (int i = 1; i <= 3; ++i) g.parr(i) = truth[i - 1];
        Noise noise(505);
        pixelLists();
        for (int ix = 1; ix <= 64; ++ix)
            for (int iy = 1; iy <= 64; ++iy) {
                g.A1 = ix;
                g.A2 = iy;
                g.jfich = g.jfcur = 1;
                const double y = pmodel();
                const int32_t j = ++g.icomax;
                g.ixPix(j) = ix;
                g.iyPix(j) = iy;
                g.absPix(j) = j;
                g.aPix(j) = y + std::sqrt(y) * noise.normal();
                g.varPix(j) = y;
            }
    }

    // The option rows as RUN FIT reads them.
    void context(const std::string& type, const std::string& cycles, const std::string& precision,
                 const std::string& symmetry = "none", const std::string& kres = "0.",
                 const std::string& ares = "0.") {
        FFit& f = form();
        choose(f.ComboFitType, type);
        choose(f.ComboFitKernel, "ORN");
        choose(f.ComboRobustFit, "none");
        choose(f.ComboCentreFit, "no");
        choose(f.ComboSymmetry, symmetry);
        choose(f.ComboCyclesNb, cycles);
        choose(f.ComboPrecision, precision);
        f.TkResolution.Text(kres);
        f.TAresolution.Text(ares);
        f.CBckmk.Caption("keyboard");
        f.CCnotC.Caption("centered");
        f.TTilt.Text("0.");
        choose(f.CMultipleFiles, "single_function");
    }

    // A flat background and one function of `model` whose parameters carry the name codes `codes`; the
    // rows hold the texts of `rows` (background first).
    void model(int16_t modelNumber, const std::vector<int16_t>& codes, const std::vector<Row>& rows) {
        g.npbck = 1;
        g.nfunc = g.nfuncx = codes.empty() ? 0 : 1;
        g.ityp(1) = modelNumber;
        g.icetyp(1) = 0;
        g.nptyp(1) = static_cast<int16_t>(codes.size());
        for (size_t k = 0; k < codes.size(); ++k) g.iparcode(1, static_cast<int16_t>(k + 1)) = codes[k];
        g.MP = static_cast<int16_t>(rows.size());
        FFit& f = form();
        f.FitLoadFuncPar(0, static_cast<int16_t>(g.MP - 1));
        for (int r = 0; r < g.MP; ++r) {
            const Row& row = rows[static_cast<size_t>(r)];
            f.TParValue[r].Text(row.value);
            f.TParLL[r].Text(row.low);
            f.TParHL[r].Text(row.high);
            for (const char* s : {"fitted", "fixed", "linked"}) choose(f.CParStatus[r], s);
            f.CParStatus[r].Text(row.status);
            f.CparstatusP[r].Caption(">0");
            f.LPar[r].Caption("par" + std::to_string(r + 1));
            g.ipospar(r + 1) = 1;
        }
    }

    // An 8 x 8 map of counts near 10, without a model behind it.
    static void smallMap() {
        pixelLists();
        g.ifonc = 210;
        g.npixfile = 1000001;
        g.icomax = 0;
        for (int ix = 1; ix <= 8; ++ix)
            for (int iy = 1; iy <= 8; ++iy) {
                const int32_t j = ++g.icomax;
                g.ixPix(j) = ix;
                g.iyPix(j) = iy;
                g.absPix(j) = j;
                g.aPix(j) = 10 + (j % 3);
                g.varPix(j) = 10;
            }
    }

    // Pixel lists set by the test: the redraws must not collect them again from a map.
    static void pixelLists() {
        g.ixyrgt = 1;
        g.npixfile = 1000001; // one data file
        g.icomax = 0;
    }

    // The fit block of a history played as the replay plays it, with another model on the form and the
    // table emptied, so that the replay must rebuild both.
    static void replayTheBlock(history::ReplayReader& reader) {
        form().FitUnLoadAll();
        g.parr.fill(0);
        ASSERT_EQ(reader.nextKeyword(), history::Keyword::Fit);
        ASSERT_EQ(replayFitRecord(reader, false), 0);
    }
    // The fit of a history played so: the block, then its "FitOK" with the stop mark of a fit that the user
    // ended.
    static void replayTheFit(const std::string& text) {
        textio::TextReader file(text);
        int32_t count = 0;
        history::ReplayReader reader(file, count);
        replayTheBlock(reader);
        if (HasFatalFailure()) return;
        ASSERT_EQ(reader.nextKeyword(), history::Keyword::FitTest);
        ASSERT_EQ(reader.nextKeyword(), history::Keyword::FitOK);
        std::optional<history::FitStop> stoppedAt;
        if (history::isFitStopMark(reader.peekItem().value_or("")))
            stoppedAt = history::parseFitStopMark(reader.line().value_or(""));
        ASSERT_EQ(replayFitOKRecord(stoppedAt), 0);
    }

    // The recorded set-up: the context file, the fit file and the history, as they stand.
    std::vector<std::string> records() const {
        return {read("datv/FitContext.txt"), read("datv/FITdat.txt"), readTextFile(g.histoPath)};
    }
    void seedRecords() const {
        write("datv/FitContext.txt", "earlier context\r\n");
        write("datv/FITdat.txt", "earlier fit\r\n");
        writeTextFile(g.histoPath, "earlier history\r\n");
    }
};

// The fit-type, symmetry, cycles, precision and resolution texts and the codes they give.
TEST_F(Launch, ContextTextsGiveTheirCodes) {
    struct Case {
        std::string type, symmetry, cycles, precision, kres, ares;
        int16_t ifitclass, ifitsub, idimfunc, ifonc, isym;
        int32_t ncycl;
        int16_t npresol, ikresol, iaresol;
    } cases[] = {
        {"1_dimension", " none", "5", "0.01", "0.", "0.", 1, 0, 1, 100, 0, 5, 0, 0, 0},
        {"2_dim._XY", "versus_X_axis", "2.6", "0.001", "3", "0.", 2, 1, 2, 210, 1, 3, 15, 1, 0},
        {"2_dim._polar", "versus_Centre", "0", "0.1", "0.", "0.5", 3, 3, 2, 330, 3, 0, 15, 0, 1},
        {"2_dim._XY", "versus_Y_axis", "10", "0.01", "0.", "0.", 2, 1, 2, 210, 2, 10, 0, 0, 0},
        {"1_dimension", "add_180°", "1", "0.01", "0.", "0.", 1, 0, 1, 100, 4, 1, 0, 0, 0},
        // An unknown type keeps the former class (the 1-D case above) and recomputes ifonc from it.
        {"3_dim", "none", "1", "0.01", "0.", "0.", 1, 0, 1, 100, 0, 1, 0, 0, 0},
    };
    model(0, {}, {{"10", "3", "30"}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type + " " + c.symmetry);
        context(c.type, c.cycles, c.precision, c.symmetry, c.kres, c.ares);
        g.ifonc = 0;
        ASSERT_EQ(form().FitOK_f(), 0);
        EXPECT_EQ(g.sFitType, c.type);
        EXPECT_EQ(g.ifitclass, c.ifitclass);
        EXPECT_EQ(g.ifitsub, c.ifitsub);
        EXPECT_EQ(g.idimfunc, c.idimfunc);
        EXPECT_EQ(g.ifonc, c.ifonc);
        EXPECT_EQ(g.isym, c.isym);
        EXPECT_EQ(g.ncycl, c.ncycl);
        EXPECT_EQ(g.lc, 0);
        EXPECT_EQ(g.pre, static_cast<double>(std::stof(c.precision)));
        EXPECT_EQ(g.npresol, c.npresol);
        EXPECT_EQ(g.ikresol, c.ikresol);
        EXPECT_EQ(g.iaresol, c.iaresol);
        EXPECT_EQ(g.icod, 5);
    }
    EXPECT_TRUE(forms::shownMessages().empty());
}

// A bad character, an empty text or a text that is no number, in any of the three boxes of a row, is
// refused with its message before anything is taken or recorded.
TEST_F(Launch, RefusedBoxesRecordNothing) {
    const std::string cyclesRefused = "\" is not a number from 0 to 100.";
    struct Case {
        int box; // 0 value, 1 low, 2 high
        std::string text, message;
        std::string cycles = "7";
    } cases[] = {
        {0, "1,5", "There is an invalid character:  ,\n\r1,5"},
        {1, "1,5", "There is an invalid character:  ,\n\r1,5"},
        {2, "3x", "There is an invalid character:  x\n\r3x"},
        {0, "", "The value of parameter 2 (par2) is empty: type a number"},
        {1, "", "The low_limit of parameter 2 (par2) is empty: type a number"},
        {2, "  ", "The high_limit of parameter 2 (par2) is empty: type a number"},
        {0, "1-2", "This is not a number:  1-2"},
        {1, "--", "This is not a number:  --"},
        {2, "E", "There is an invalid character:  E\n\rE"},
        {0, "3.4E38",
         "The value of parameter 2 (par2), 3.4E+38, is too large for the fit (its magnitude must stay "
         "below 1.134E+38)"},
        {2, "-1.2E38",
         "The high_limit of parameter 2 (par2), -1.2E+38, is too large for the fit (its magnitude "
         "must stay below 1.134E+38)"},
        // A number beyond the single floats is one, and is named as such.
        {0, "1e39",
         "The value of parameter 2 (par2), 1e39, is beyond the single-precision range (the fit takes "
         "magnitudes below 1.134E+38)"},
        {1, "-1E39",
         "The low_limit of parameter 2 (par2), -1E39, is beyond the single-precision range (the fit "
         "takes magnitudes below 1.134E+38)"},
        // The cycle count the window runs: a number that rounds to 0 to 100.
        {0, "100", "The number of cycles \"2147483648" + cyclesRefused, "2147483648"},
        {0, "100", "The number of cycles \"1e10" + cyclesRefused, "1e10"},
        {0, "100", "The number of cycles \"100000" + cyclesRefused, "100000"},
        {0, "100", "The number of cycles \"5 cycles" + cyclesRefused, "5 cycles"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        model(5, {10, 5}, {{"10", "3", "30"}, {"100", "33", "300"}, {"8", "2", "24"}});
        form().TParValue[0].Text("12");
        typeInto(c.box == 0 ? form().TParValue[1] : c.box == 1 ? form().TParLL[1] : form().TParHL[1], c.text);
        context("1_dimension", c.cycles, "0.01", " none", "3", "0.");
        seedRecords();
        const std::vector<std::string> before = records();
        g.sFitType = "2_dim._XY";
        g.ncycl = 99;
        g.npresol = 0;
        g.icod = 3;
        g.parr(1) = -1;
        forms::clearMessages();
        EXPECT_EQ(form().FitOK_f(), 1);
        ASSERT_EQ(forms::shownMessages().size(), 1u);
        EXPECT_EQ(forms::shownMessages()[0], c.message);
        EXPECT_EQ(records(), before);
        EXPECT_EQ(g.sFitType, "2_dim._XY");
        EXPECT_EQ(g.ncycl, 99);
        EXPECT_EQ(g.npresol, 0);
        EXPECT_EQ(g.icod, 3);
        EXPECT_EQ(g.parr(1), -1);
    }
}

// " " fixes the parameter at 0; a linked parameter takes its target's value; a negative value clears that
// parameter's positivity only; start values of 0 are taken as they stand.
TEST_F(Launch, RowsBecomeTheParameterTable) {
    model(5, {10, 5, 8}, {{" ", "1", "2"}, {"0", "0", "0"}, {"", "100", "900", "linked"}, {"-2", "-6", "6"}});
    typeInto(form().TParValue[2], "3E2");
    g.linkpar(3) = 2;
    g.alink(3, 1) = 2;
    g.alink(3, 2) = 1;
    g.parr(2) = 999; // the target's value is the one typed now
    ASSERT_EQ(form().FitOK_f(), 0);
    EXPECT_TRUE(forms::shownMessages().empty());
    FFit& f = form();
    EXPECT_EQ(f.TParValue[0].Text(), "0.");
    EXPECT_EQ(f.TParLL[0].Text(), "0.");
    EXPECT_EQ(f.TParHL[0].Text(), "0.");
    EXPECT_EQ(f.CParStatus[0].Text(), "fixed");
    EXPECT_EQ(g.ipa(1), 0);
    EXPECT_EQ(g.sParStatus(1), "fixed");
    EXPECT_EQ(g.parr(1), 0);
    EXPECT_EQ(f.TParValue[2].Text(), "300"); // the exponent form comes back rebuilt
    EXPECT_EQ(g.parr0(3), 300);
    EXPECT_EQ(g.parr(3), 2 * 0 + 1);
    EXPECT_EQ(g.ipa(3), 2);
    EXPECT_EQ(g.parlim(3, 1), 100);
    EXPECT_EQ(g.parlim(3, 2), 900);
    EXPECT_EQ(g.parr(4), -2);
    EXPECT_EQ(g.ipospar(4), 0);
    EXPECT_EQ(f.CparstatusP[3].Caption(), "");
    EXPECT_EQ(g.ipospar(2), 1);
    EXPECT_EQ(f.CparstatusP[1].Caption(), ">0");
    ASSERT_EQ(g.m, 2);
    EXPECT_EQ(g.lpa(1), 2);
    EXPECT_EQ(g.lpa(2), 4);

    // Without a target the typed value stays.
    g.linkpar(3) = 0;
    ASSERT_EQ(form().FitOK_f(), 0);
    EXPECT_EQ(g.parr(3), 300);
}

// A start value typed with an exponent is rebuilt once: the box shows the value the table takes, and a
// second RUN FIT (or a replay of the recorded texts) takes the same value from it again. One number typed
// two ways ("9.23E10", "9.23E+10") is one value. A text the program wrote into the box is taken as it
// stands, whatever its form.
TEST_F(Launch, ExponentValuesAreRebuiltOnceAndReadBackAsShown) {
    const struct {
        const char* text;
        bool typed;
        const char* shown;
    } cases[] = {
        {"9.230001E10", true, "9.23E+10"},
        {"9.23E10", true, "9.229999E+10"},
        {"9.23E+10", true, "9.229999E+10"},
        {"3.730316E-30", true, "3.730317E-30"},
        {"2.5E3", true, "2500"},
        {"1.5E-2", true, "0.015"},
        {"9.23E+10", false, "9.23E+10"},
        {"3.730316E-30", false, "3.730316E-30"},
        {"9.2299993088E+10", false, "9.2299993088E+10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + (c.typed ? " typed" : " written"));
        model(0, {}, {{c.text, "-1E+20", "1E+20", "fixed"}});
        if (c.typed) typeInto(form().TParValue[0], c.text);
        ASSERT_EQ(form().FitOK_f(), 0);
        EXPECT_EQ(form().TParValue[0].Text(), c.shown);
        EXPECT_EQ(static_cast<float>(g.parr(1)), *singleOfText(c.shown));
        for (int pass = 0; pass < 3; ++pass) {
            ASSERT_EQ(form().FitOK_f(), 0);
            EXPECT_EQ(form().TParValue[0].Text(), c.shown);
            EXPECT_EQ(static_cast<float>(g.parr(1)), *singleOfText(c.shown));
        }
    }
    EXPECT_TRUE(forms::shownMessages().empty());
}

// A value or bound typed with an exponent, then Enter, RUN FIT and the replay of the history's block: every
// one of them takes the value the box shows after Enter, and the history holds that text.
TEST_F(Launch, ATypedExponentKeepsItsValueThroughEnterRunFitAndReplay) {
    smallMap();
    for (const char* typed : {"9.23E10", "9.23E+10"}) {
        SCOPED_TRACE(typed);
        writeTextFile(g.histoPath, "");
        model(0, {}, {{"1", "1E+10", "1E+11", "fixed"}});
        typeInto(form().TParValue[0], typed);
        int enter = 13;
        form().TParValue_KeyPress(0, enter);
        EXPECT_EQ(form().TParValue[0].Text(), "9.229999E+10");
        enter = 13;
        form().TParValue_KeyPress(0, enter); // Enter again: the program's text stays
        EXPECT_EQ(form().TParValue[0].Text(), "9.229999E+10");
        typeInto(form().TParLL[0], "1E-5");
        typeInto(form().TParHL[0], "1E20");
        ASSERT_EQ(form().FitOK_f(), 0);
        EXPECT_EQ(form().TParValue[0].Text(), "9.229999E+10");
        EXPECT_EQ(form().TParLL[0].Text(), "9.999999E-06");
        EXPECT_EQ(form().TParHL[0].Text(), "1E+20");
        const std::vector<double> table = {g.parr(1), g.parlim(1, 1), g.parlim(1, 2)};
        EXPECT_EQ(table, (std::vector<double>{9.229999e10, 9.999999e-6, 1e20}));
        const std::string history = readTextFile(g.histoPath);
        EXPECT_NE(history.find("\r\n9.229999E+10 9.999999E-06 1E+20 fixed 0 0\r\n"), std::string::npos)
            << history;
        ASSERT_EQ(form().FitOK_f(), 0);
        EXPECT_EQ((std::vector<double>{g.parr(1), g.parlim(1, 1), g.parlim(1, 2)}), table);
        // The replay of the block sets the same table up (before any fit).
        textio::TextReader file(history);
        int32_t count = 0;
        history::ReplayReader reader(file, count);
        replayTheBlock(reader);
        ASSERT_FALSE(HasFatalFailure());
        EXPECT_EQ((std::vector<double>{g.parr(1), g.parlim(1, 1), g.parlim(1, 2)}), table);
        EXPECT_EQ(form().TParValue[0].Text(), "9.229999E+10");
        EXPECT_EQ(form().TParLL[0].Text(), "9.999999E-06");
    }
    EXPECT_TRUE(forms::shownMessages().empty()) << testing::PrintToString(forms::shownMessages());
}

// A run of 0 cycles asks for a confirming click, which only evaluates the khi2.
TEST_F(Launch, ZeroCyclesNeedASecondClick) {
    model(0, {}, {{"10", "3", "30"}});
    context("2_dim._XY", "0", "0.01");
    g.ncycl = 5;
    const int64_t before = g.nkhi2Evaluations;
    form().FitOK_Click();
    ASSERT_EQ(forms::shownMessages().size(), 1u);
    EXPECT_EQ(forms::shownMessages()[0],
              "Input a >0 number of cycles, or just click again on 'Run Fit' to perform a 0 cycle run");
    EXPECT_EQ(g.nclick0, 1);
    EXPECT_EQ(g.ncycl, 0);
    EXPECT_EQ(g.nkhi2Evaluations, before);
    EXPECT_FALSE(forms::form<Form3>().Visible());

    smallMap();
    forms::clearMessages();
    form().FitOK_Click();
    EXPECT_FALSE(shown(kEngineFailed));
    // Nothing was fitted: the parameters are not at the minimum, and the message says so.
    EXPECT_TRUE(
        shown(kErrorsUnavailable + ": the parameters are not at the khi2's minimum (a run of 0 cycles"));
    EXPECT_EQ(g.nclick0, 0);
    EXPECT_GT(g.nkhi2Evaluations, before);
    EXPECT_EQ(g.lc, 0);
    EXPECT_EQ(g.lclast, 1); // the evaluation's own line
    EXPECT_EQ(g.sStatCyc(1), "final evaluation: not at the khi2's minimum (0 cycles)");
    EXPECT_EQ(g.ifitstat, 8); // the panel says it too
    EXPECT_EQ(g.fitEndNote, "not at the khi2's minimum (0 cycles)");
    EXPECT_TRUE(forms::form<Form3>().Visible());
}

// The exponent start value: 5.0 passes, 5.01 is questioned once and the next RUN FIT goes on with it.
TEST_F(Launch, BigExponentIsQuestionedOnce) {
    const std::string warning =
        "The exponent start parameter 5.01 looks very big\n\rYou may either change it "
        "\n\ror confirm it by clicking again on RUN FIT";
    for (const char* value : {"5.0", "5.01"}) {
        model(2, {10, 7}, {{"1", "0.3", "3"}, {"100", "33", "300"}, {value, "1", "15"}});
        g.icomax = 0; // no pixels: the engine stops at once after the warning's check
        g.iexpwarn = 0;
        forms::clearMessages();
        ASSERT_EQ(form().FitOK_f(), 0);
        form().FitOK2_f();
        const bool big = std::string(value) == "5.01";
        ASSERT_FALSE(forms::shownMessages().empty()) << value;
        EXPECT_EQ(forms::shownMessages()[0] == warning, big) << value;
        EXPECT_EQ(g.iexpwarn, big ? 1 : 0);
    }
    forms::clearMessages();
    form().FitOK2_f();
    EXPECT_EQ(g.iexpwarn, 0);
    ASSERT_FALSE(forms::shownMessages().empty());
    EXPECT_NE(forms::shownMessages()[0], warning);
}

// A failing engine leaves the workspace window's fit button and label as they were before the run.
TEST_F(Launch, EngineFailureRestoresTheFitButton) {
    model(0, {}, {{"10", "3", "30"}, {"5", "1", "15"}});
    Form3& w = forms::form<Form3>();
    w.Cfit.BackColor(forms::RGB(1, 2, 3));
    w.Cfit.Caption("Fit");
    w.TimerFit.Interval(50);
    w.TimerFit.Enabled(true);
    g.icomax = 0; // no pixel to fit
    ASSERT_EQ(form().FitOK_f(), 0);
    forms::clearMessages();
    form().FitOK2_f();
    ASSERT_FALSE(forms::shownMessages().empty());
    EXPECT_EQ(forms::shownMessages().back(), kEngineFailed);
    EXPECT_EQ(w.Cfit.Caption(), "fit");
    EXPECT_EQ(w.Cfit.BackColor(), forms::RGB(1, 2, 3));
    EXPECT_FALSE(w.LFitTimer.Visible());
    EXPECT_FALSE(w.TimerFit.Enabled());
    EXPECT_EQ(w.TimerFit.Interval(), 0);
}

// A map and a model that leaves one fitted parameter without effect: the fit runs, the final curvature is
// singular, and the errors are declared unavailable.
TEST_F(Launch, SingularFinalCurvatureMakesErrorsUnavailable) {
    smallMap();
    model(0, {}, {{"10", "3", "30"}, {"5", "1", "15"}}); // the second row belongs to no function
    context("2_dim._XY", "0", "0.01");
    ASSERT_EQ(form().FitOK_f(), 0);
    g.errorsUnavailable = 0;
    form().FitOK2_f();
    EXPECT_EQ(g.errorsUnavailable, 1);
    EXPECT_TRUE(
        shown(kErrorsUnavailable + ": the khi2 does not depend on parameter 2: fix it, or change the model"));
    EXPECT_EQ(g.ifitstat, 8);
    EXPECT_EQ(g.fitEndNote, "the khi2 does not depend on parameter 2");
    EXPECT_FALSE(shown(kEngineFailed));
    EXPECT_EQ(forms::form<Form3>().Cfit.Caption(), "fit");
}

// A new set-up leaves the curvature of the previous fit in memory: its errors are unavailable until the
// next fit ends well.
// A bound typed across the minimum (the sphere's width, whose minimum lies near 8): the message that names
// it shows once the redraw that fills the panel has written final_matrix.txt, which says the same.
TEST_F(Launch, TheMessageOfTheEndComesAfterTheReport) {
    sphereMapWithNoise();
    context("2_dim._XY", "100", "0.01");
    form().TParLL[2].Text("8.5");
    std::string why, report; // the graph of this bare map has its own messages on the way
    forms::setMessageObserver([&](const std::string& text) {
        if (text.find(" stopped at ") == std::string::npos) return;
        why = text;
        report = read("final_matrix.txt");
    });
    form().FitOK_Click();
    forms::setMessageObserver(nullptr);
    EXPECT_NE(why.find("parameter 3 (width) stopped at its lower bound 8.5"), std::string::npos) << why;
    EXPECT_EQ(g.parr(3), 8.5);
    EXPECT_EQ(g.ifitstat, 8);
    EXPECT_NE(report.find(why), std::string::npos) << report;
    EXPECT_NE(report.find("3 8.50000"), std::string::npos) << report;
    EXPECT_NE(report.find("held at its lower bound"), std::string::npos) << report;
}

TEST_F(Launch, NewSetUpHasNoErrorsUntilItsFit) {
    smallMap();
    model(0, {}, {{"10", "3", "30"}});
    context("2_dim._XY", "0", "0.01");
    g.errorsUnavailable = 0;
    ASSERT_EQ(form().FitOK_f(), 0);
    EXPECT_EQ(g.errorsUnavailable, 1);
}

// The test calculation needs the first function's first parameter, a row that exists whatever the model;
// with several files the multiple-files choice comes first, taken as its box shows it: a box that shows
// neither choice stops it; "repeated_function" set but the model not repeated yet repeats it first, so that
// no second block of nothing is calculated.
TEST_F(Launch, TestCalculationChecksTheFirstFunctionParameter) {
    struct Case {
        const char* value;
        int16_t ndlu, iparm;
        const char* box; // what the "multiple files" box shows
        const char* message;
        int16_t MP = 2; // the rows after the test calculation
    } cases[] = {
        {"0", 1, 0, "", "You have to input parameters first"},
        {"", 1, 0, "", "You have to input parameters first"},
        {"100", 2, 0, "", "In the 'Multiple_Files Box' choose 'single_function' or 'repeated_function'"},
        {"100", 1, 0, "", nullptr},
        {"100", 2, 0, "single_function", nullptr},
        {"100", 2, 1, "repeated_function", nullptr, 4},
        {"100", 2, -1, "single_function", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.value) + ", box " + c.box);
        model(3, {10}, {{"1", "0.3", "3"}, {c.value, "1", "300"}}); // a function of one parameter
        g.ndlu = c.ndlu;
        g.iparm = c.iparm;
        form().CMultipleFiles.Text(c.box);
        g.icod = 3;
        forms::clearMessages();
        form().CTestF_Click();
        if (c.message) {
            ASSERT_EQ(forms::shownMessages().size(), 1u);
            EXPECT_EQ(forms::shownMessages()[0], c.message);
            EXPECT_EQ(g.icod, 3);
        } else {
            EXPECT_EQ(g.icod, 5) << testing::PrintToString(forms::shownMessages());
            EXPECT_EQ(g.icurv, 1);
            EXPECT_EQ(g.lc, 0);
            EXPECT_EQ(g.MP, c.MP);
        }
    }
}

// The serial run records "FitOK" and "FitTest" once each, however often they run in a row.
TEST_F(Launch, SerialRunRecordsEachStepOnce) {
    model(0, {}, {{"10", "3", "30"}});
    g.nseqrank = 1;
    g.icomax = 0;
    form().FitOK0_f();
    form().FitOK0_f();
    EXPECT_EQ(g.istepSeq, 5);
    form().CTestF_Click();
    EXPECT_EQ(g.istepSeq, 4);
    EXPECT_EQ(read("datv/store_seq.txt"), "FitOK\r\nFitTest\r\n");
}

// A fit run from the form: a sphere of the two-dimensional catalogue (model 5, centred) on a flat background,
// 64 x 64 cells with noise of variance equal to the counts, start values 6-15 % off, precision 0.001; the
// radius, the intensity and the background come back within 3 errors.
TEST_F(Launch, SphereMapFittedFromTheForm) {
    const double* truth = kSphereTruth;
    sphereMapWithNoise();
    context("2_dim._XY", "100", "0.001");
    form().FitOK_Click();
    EXPECT_FALSE(shown(kEngineFailed));
    EXPECT_FALSE(shown(kErrorsUnavailable));
    EXPECT_EQ(g.ifitstat, 2);
    EXPECT_EQ(g.errorsUnavailable, 0);
    EXPECT_EQ(g.icurvCheck, 1);
    ASSERT_EQ(g.m, 3);
    const std::vector<double> e = parameterErrors();
    for (int i = 0; i < 3; ++i) {
        EXPECT_GT(e[i], 0) << i;
        EXPECT_LT(std::abs(g.parr(i + 1) - truth[i]), 3 * e[i])
            << i << ": " << g.parr(i + 1) << " +- " << e[i];
    }
    EXPECT_EQ(forms::form<Form3>().Cfit.Caption(), "fit");
    EXPECT_FALSE(form().Visible());
}

// The fit recorded by RUN FIT, replayed from the history file (its "FIT" block, then "FitOK"), gives the
// same parameters, bit for bit.
TEST_F(Launch, TheRecordedFitReplaysToTheSameParameters) {
    sphereMapWithNoise();
    context("2_dim._XY", "100", "0.001");
    writeTextFile(g.histoPath, "");
    form().FitOK_Click();
    ASSERT_EQ(g.ifitstat, 2);
    std::vector<double> fitted;
    for (int i = 1; i <= g.MP; ++i) fitted.push_back(g.parr(i));

    replayTheFit(readTextFile(g.histoPath));
    ASSERT_EQ(g.MP, static_cast<int16_t>(fitted.size()));
    for (int i = 1; i <= g.MP; ++i) EXPECT_EQ(g.parr(i), fitted[static_cast<size_t>(i - 1)]) << i;
}

// The replayed steps: "FitTest" builds the table and draws without fitting; "FitOK" fits with the fit
// button restored afterwards; both show the actions and record their serial-run step.
TEST_F(Launch, ReplayedStepsBuildAndFit) {
    smallMap();
    model(0, {}, {{"10", "3", "30"}});
    g.nseqrank = 1;
    form().FAction.Visible(false);
    EXPECT_EQ(replayFitTestRecord(), 0);
    EXPECT_EQ(g.ncycl, 0);
    EXPECT_EQ(g.icod, 5);
    EXPECT_TRUE(form().FAction.Visible());
    const int64_t before = g.nkhi2Evaluations;
    EXPECT_EQ(replayFitOKRecord(), 0);
    EXPECT_GT(g.nkhi2Evaluations, before);
    EXPECT_GE(g.lclast, 1);
    EXPECT_EQ(forms::form<Form3>().Cfit.Caption(), "fit");
    EXPECT_EQ(read("datv/store_seq.txt"), "FitTest\r\nFitOK\r\n");

    // A refused box stops the step before the engine.
    form().TParHL[0].Text("x");
    EXPECT_EQ(replayFitOKRecord(), 1);
}

namespace {
std::vector<double> fitParameters() {
    std::vector<double> p;
    for (int i = 1; i <= g.MP; ++i) p.push_back(g.parr(i));
    return p;
}

// The values after the first cycle of the fit set up on the form (the driver alone: a stopped fit takes no
// further step).
std::vector<double> afterTheFirstCycle() {
    EXPECT_EQ(forms::form<FFit>().FitOK_f(), 0);
    g.ncycl = 1;
    EXPECT_EQ(p2fixy(), 0);
    return fitParameters();
}
} // namespace

// The fit button ("end fit" while a fit runs) clicked during a long fit ends it once the cycle in course is
// done, with the values of that cycle, and takes no further step; a click on any other button waits until
// the fit is over.
TEST_F(Launch, TheFitButtonEndsARunningFitAfterTheCycleInCourse) {
    sphereMapWithNoise();
    context("2_dim._XY", "1", "0.001");
    const std::vector<double> oneCycle = afterTheFirstCycle();
    sphereMapWithNoise();
    form().FitOK_Click();
    ASSERT_NE(g.ifitstat, 6);
    const std::vector<double> fitOfOneCycle = fitParameters(); // with the final evaluation's steps

    sphereMapWithNoise();
    context("2_dim._XY", "100", "0.001");
    Form3& w = forms::form<Form3>();
    int elsewhere = 0;
    std::string fitButton;
    w.Cclear.onClick = [&] {
        ++elsewhere;
        fitButton = w.Cfit.Caption();
    };
    queueClick(w.Cclear);
    queueClick(w.Cfit);
    forms::clearMessages();
    form().FitOK_Click();
    EXPECT_EQ(g.ifitstat, 6);
    EXPECT_EQ(g.lclast, 2); // the first cycle, then the line of the end with the khi2 where it ended
    EXPECT_EQ(g.sStatCyc(g.lc), "Fit ended because end command");
    EXPECT_EQ(fitParameters(), oneCycle);
    EXPECT_EQ(w.Cfit.Caption(), "fit");
    EXPECT_FALSE(form().Visible()); // the click ended the fit; it did not open the fit window
    EXPECT_FALSE(shown(kEngineFailed));
    EXPECT_EQ(elsewhere, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(elsewhere, 1);
    EXPECT_EQ(fitButton, "fit");

    // The next fit is not ended by the click that ended this one.
    sphereMapWithNoise();
    context("2_dim._XY", "1", "0.001");
    form().FitOK_Click();
    EXPECT_EQ(fitParameters(), fitOfOneCycle);
    EXPECT_NE(g.ifitstat, 6);
}

// QUIT clicked during a fit ends the fit as the fit button does, then the program: the set-up is saved
// with the values the fit ended with.
TEST_F(Launch, QuitDuringAFitEndsTheFitThenTheProgram) {
    sphereMapWithNoise();
    context("2_dim._XY", "1", "0.001");
    const std::vector<double> oneCycle = afterTheFirstCycle();

    sphereMapWithNoise();
    context("2_dim._XY", "100", "0.001");
    g.fastPath = path("datv/FastStart.txt");
    queueClick(forms::form<Form3>().CmdQuit);
    form().FitOK_Click();
    EXPECT_EQ(g.ifitstat, 6);
    EXPECT_EQ(fitParameters(), oneCycle);
    EXPECT_TRUE(forms::programEnding());
    EXPECT_FALSE(forms::isLoaded<Form3>());
    EXPECT_FALSE(forms::isLoaded<FFit>());
    const std::string saved = read("datv/FITdat.txt");
    for (double v : oneCycle)
        EXPECT_NE(saved.find(generalDouble(v)), std::string::npos) << v << "\n" << saved;
}

// A fit ended by the fit button or by QUIT is recorded as stopped, with the cycle at which the end command
// ended it, after its block; replayed from the history after a restart, on the same data, it stops at that
// cycle with the same parameters, bit for bit, and its replay records it so again.
TEST_F(Launch, AStoppedFitIsRecordedAsStoppedAndReplaysToTheSameStop) {
    const struct {
        const char* how;
        bool quit;
        int32_t cycle; // the cycle during which the click arrives
    } cases[] = {{"end fit during cycle 1", false, 1},
                 {"end fit during cycle 3", false, 3},
                 {"QUIT during cycle 2", true, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        SetUp(); // a start of the program
        sphereMapWithNoise();
        context("2_dim._XY", "100", "0.001");
        writeTextFile(g.histoPath, "");
        g.fastPath = path("datv/FastStart.txt");
        {
            Form3& w = forms::form<Form3>();
            const ClickInCycle click(c.quit ? w.CmdQuit : w.Cfit, c.cycle);
            form().FitOK_Click();
            ASSERT_TRUE(click.clicked());
        }
        ASSERT_EQ(forms::programEnding(), c.quit);
        // The cycle in course ran; the next one met the end command, whose line closes the history.
        ASSERT_EQ(g.lclast, c.cycle + 1);
        ASSERT_EQ(g.lc, c.cycle + 1);
        EXPECT_EQ(g.sStatCyc(g.lc), "Fit ended because end command");
        const int16_t status = g.ifitstat;
        const std::vector<double> stopped = fitParameters();
        const double khi2 = g.khi2sum;
        const std::string report = read("final_matrix.txt"); // written at the end, QUIT or not
        const std::string history = readTextFile(g.histoPath);
        const std::string stoppedRecord = "FitOK\r\nstopped_at_cycle " + std::to_string(c.cycle + 1) + "\r\n";
        ASSERT_TRUE(history.ends_with("FitTest\r\n" + stoppedRecord)) << history;

        SetUp(); // the next start: the same data, the history replayed
        sphereMapWithNoise();
        writeTextFile(g.histoPath, "");
        replayTheFit(history);
        EXPECT_EQ(g.lclast, c.cycle + 1);
        EXPECT_EQ(g.lc, c.cycle + 1);
        EXPECT_EQ(g.sStatCyc(g.lc), "Fit ended because end command");
        EXPECT_EQ(g.ifitstat, status);
        EXPECT_EQ(fitParameters(), stopped);
        EXPECT_EQ(g.khi2sum, khi2);
        EXPECT_EQ(read("final_matrix.txt"), report);
        EXPECT_TRUE(readTextFile(g.histoPath).ends_with(stoppedRecord)) << readTextFile(g.histoPath);
    }
}

// "end fit" or QUIT clicked during the final evaluation (the steps to the khi2's minimum after the cycles,
// which may take most of a fit's time) stops it within one set of derivatives (two as it starts: its first
// central derivatives are those of the errors), with the button reading "end fit" until then. The fit keeps
// the last point whose derivatives it has, says that it was stopped (stopped at the minimum: that it is there
// all the same, with the errors) and is recorded as stopped where it was; its replay after a restart stops
// there too, with the same values bit for bit.
TEST_F(Launch, AFitStoppedInItsFinalEvaluationReplaysToTheSameStop) {
    // The khi2 evaluations of one set of derivatives of the three parameters: one-sided, and central.
    constexpr int32_t kOneSided = 1 + 2 * 3 + 3, kCentral = 1 + 2 * 3 + 3 * 2;
    const struct {
        const char* how;
        const char* cycles;
        bool quit;
        double share; // of the final evaluation's khi2 evaluations made when the click comes
        bool atMinimum;
        int32_t within; // khi2 evaluations from the click to the stop, at most
    } cases[] = {{"end fit during the final steps", "1", false, 0.5, false, kCentral + 1},
                 {"QUIT during the final steps", "1", true, 0.5, false, kCentral + 1},
                 {"end fit as the final evaluation starts, at the minimum", "100", false, 0, true,
                  kOneSided + kCentral}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        SetUp();
        sphereMapWithNoise();
        context("2_dim._XY", c.cycles, "0.001");
        form().FitOK_Click(); // left to end by itself
        ASSERT_EQ(g.finalStopped, 0);
        const std::vector<double> unstopped = fitParameters();
        const int32_t all = g.finalEvaluations;
        const int32_t clickAt = static_cast<int32_t>(c.share * all) + 1;

        SetUp(); // a start of the program
        sphereMapWithNoise();
        context("2_dim._XY", c.cycles, "0.001");
        writeTextFile(g.histoPath, "");
        g.fastPath = path("datv/FastStart.txt");
        std::string button;
        {
            Form3& w = forms::form<Form3>();
            const ClickWhen click(c.quit ? w.CmdQuit : w.Cfit, [&] {
                button = w.Cfit.Caption();
                return g.finalEvaluations >= clickAt;
            });
            form().FitOK_Click();
            ASSERT_TRUE(click.clicked());
        }
        EXPECT_EQ(button, "end fit");
        ASSERT_EQ(forms::programEnding(), c.quit);
        ASSERT_EQ(g.finalStopped, 1);
        const int32_t stoppedAt = g.finalEvaluations;
        EXPECT_GE(stoppedAt, clickAt);
        EXPECT_LE(stoppedAt, clickAt + c.within);
        EXPECT_LE(stoppedAt, all);
        EXPECT_EQ(g.ifitstat, 6);
        EXPECT_EQ(g.sStatCyc(g.lclast), "Fit ended because end command");
        EXPECT_EQ(g.errorsUnavailable, c.atMinimum ? 0 : 1);
        // Stopped before the minimum, the note names at most the bounds the parameters stand on there (the
        // steps may hold one on its bound for a while).
        if (c.atMinimum) {
            EXPECT_EQ(g.fitEndNote, "at the minimum all the same");
        } else {
            EXPECT_EQ(g.fitEndNote.find("minimum"), std::string::npos) << g.fitEndNote;
        }
        if (!c.atMinimum) {
            EXPECT_NE(fitParameters(), unstopped);
        }
        const int32_t lines = g.lclast;
        const std::vector<double> stopped = fitParameters();
        const double khi2 = g.khi2sum;
        const std::string why = g.errorsWhy;
        const std::string report = read("final_matrix.txt"); // written at the end, QUIT or not
        const std::string history = readTextFile(g.histoPath);
        const std::string stoppedRecord =
            "FitOK\r\nstopped_in_final_evaluation " + std::to_string(stoppedAt) + "\r\n";
        ASSERT_TRUE(history.ends_with("FitTest\r\n" + stoppedRecord)) << history;

        SetUp(); // the next start: the same data, the history replayed
        sphereMapWithNoise();
        writeTextFile(g.histoPath, "");
        replayTheFit(history);
        EXPECT_EQ(g.finalStopped, 1);
        EXPECT_EQ(g.finalEvaluations, stoppedAt);
        EXPECT_EQ(g.lclast, lines);
        EXPECT_EQ(g.ifitstat, 6);
        EXPECT_EQ(fitParameters(), stopped);
        EXPECT_EQ(g.khi2sum, khi2);
        EXPECT_EQ(g.errorsWhy, why);
        EXPECT_EQ(read("final_matrix.txt"), report);
        EXPECT_TRUE(readTextFile(g.histoPath).ends_with(stoppedRecord)) << readTextFile(g.histoPath);
    }
}

// A replayed "FitTest" whose set-up is refused draws nothing and shows nothing: the form keeps the texts
// it had, the actions stay hidden and no serial-run step is recorded.
TEST_F(Launch, ARefusedTestStepDrawsNothing) {
    smallMap();
    model(0, {}, {{"10", "3", "30"}});
    ASSERT_EQ(replayFitTestRecord(), 0); // a drawn model: the results are on the workspace window
    ASSERT_EQ(g.icod, 5);
    std::remove(path("datv/store_seq.txt").c_str());
    g.nseqrank = 1;
    g.lastSeqStep = " ";
    g.ncycl = 7;
    g.lc = 3;
    form().FAction.Visible(false);
    form().TParValue[0].Text("10");
    form().TParHL[0].Text("x");
    forms::clearMessages();
    EXPECT_EQ(replayFitTestRecord(), 1);
    EXPECT_EQ(forms::shownMessages().size(), 1u); // the refusal, and nothing drawn after it
    EXPECT_EQ(form().TParValue[0].Text(), "10");
    EXPECT_EQ(form().TParHL[0].Text(), "x");
    EXPECT_FALSE(form().FAction.Visible());
    EXPECT_EQ(g.ncycl, 7);
    EXPECT_EQ(g.lc, 3);
    EXPECT_FALSE(textio::isOrdinaryFile(path("datv/store_seq.txt")));
}
