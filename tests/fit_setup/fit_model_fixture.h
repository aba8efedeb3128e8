#pragma once
// A model put on the fit window the way the form's own routines put it there: background rows, model
// functions installed by the catalogue's installer, the boxes typed, statuses and links set.

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "app/defaults.h"
#include "app/history.h"
#include "fit_setup/fit_codes.h"
#include "fit_setup/fit_form.h"
#include "fit_setup/fit_records.h"
#include "fit_setup/list_func.h"
#include "platform/forms/forms.h"
#include "platform/numtext.h"
#include "state/program_state.h"
#include "support/program_dir.h"
#include "workspace/form3.h"

// The model of that name chosen in the fit window's catalogue, as the user's click chooses it; false when
// the catalogue does not offer it.
inline bool chooseFunction(const std::string& name) {
    forms::form<FFit>().CInputFunc_Click();
    ListFunc& catalogue = forms::form<ListFunc>();
    for (int i = catalogue.CFunc.LBound(); i <= catalogue.CFunc.UBound(); ++i)
        if (catalogue.CFunc.exists(i) && catalogue.CFunc[i].Caption() == name) {
            catalogue.CFunc_Click(i);
            return true;
        }
    return false;
}

// A number typed into a value box of the fit window, then Enter.
inline void typeValue(int row, const std::string& text) {
    FFit& f = forms::form<FFit>();
    f.TParValue[row].Text(text);
    int enter = 13;
    f.TParValue_KeyPress(row, enter);
}

// A background and one function on the fit window, opened from the workspace, as the user gives them: the
// fit type, the background's value, the function's intensity and width, the number of cycles. RUN FIT is
// left to the caller. False when the catalogue does not offer the function.
inline bool windowModel(const std::string& fitType, const std::string& function,
                        const std::string& background, const std::string& intensity, const std::string& width,
                        const std::string& cycles) {
    forms::form<Form3>().Cfit_Click();
    FFit& fit = forms::form<FFit>();
    fit.ComboFitType.Text(fitType);
    fit.ComboFitType_Click();
    fit.Cbackground_Click();
    typeValue(0, background);
    if (!chooseFunction(function)) return false;
    typeValue(1, intensity);
    typeValue(2, width);
    fit.ComboCyclesNb.Text(cycles);
    fit.ComboCyclesNb_Click();
    return true;
}

// The README's model: the background at 7, the sphere at `intensity` and `radius`.
inline bool readmeSphereModel(const std::string& fitType, const std::string& intensity,
                              const std::string& radius, const std::string& cycles) {
    return windowModel(fitType, "sphere", "7", intensity, radius, cycles);
}

struct TestFunction {
    std::string name;
    int16_t model = 5, icetyp = 1, count = 4; // count: what the installer is told (its layout may differ)
    bool dispersion = false;
    std::string cofactor = "1";
};

struct TestModel {
    int16_t npbck = 1;
    std::vector<TestFunction> functions;
    int files = 1; // > 1: repeated over the files, copies linked to file 1
    bool tilt = false;
};

class FitModelTest : public WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        // The program's start-up (the valid characters of a number box among the rest), then the
        // workspace window, which is open before the fit window and holds the result rows.
        forms::form<Form3>();
        ASSERT_EQ(VRQinit(), 0);
        g.histoPath = path("datv/history_test.txt");
        g.idebug = 0;
        g.sFitType = "2_dim._XY";
        g.sFitKernel = "ORN";
        g.sRobustFit = "none";
        g.sCentreFit = "no";
        g.sSymmetry = "none";
        g.sCyclesNb = "10";
        g.sPrecision = "0.01";
        g.sSampling = "1/5";
        g.skResolution = "0.";
        g.sAresolution = "0.";
        g.sBckmk = "keyboard";
        g.sCnotC = "not_centered";
        g.sSimulAnneal = "none";
        g.sTilt = "0.";
        g.sMultipleFiles = "straight";
        g.idimf = 2;
        setFitTypeCodes(g.sFitType);
        g.NbSamples = 0;
        g.ndlu = 1;
    }

    FFit& form() { return forms::form<FFit>(); }

    // Types row r's boxes and status, and sets the table as the launch would.
    void typeRow(int16_t r, const std::string& v, const std::string& status, int16_t link = 0) {
        FFit& f = form();
        const int16_t n = static_cast<int16_t>(r + 1);
        f.TParValue[r].Text(v);
        f.TParLL[r].Text(v + "1");
        f.TParHL[r].Text("3" + v);
        f.CParStatus[r].Text(status);
        g.ipa(n) = status == "fixed" ? 0 : status == "linked" ? 2 : 1;
        g.lpa(n) = n;
        g.parr(n) = valText(v);
        g.linkpar(n) = link;
        g.alink(n, 1) = link > 0 ? 1 : 0;
        g.alink(n, 2) = link > 0 ? 0.5 : 0;
    }

    // Builds the model; values are typed as "1", "2", ... by row, the second parameter of each function
    // linked to the first, the last background line linked to the first when there are three.
    void build(const TestModel& m) {
        FFit& f = form();
        g.MP = 0;
        g.npbck = m.npbck;
        const int16_t nf = static_cast<int16_t>(m.functions.size());
        g.nfunc = nf;
        if (m.files > 1) {
            g.sMultipleFiles = "repeated_function";
            g.NbSamples = static_cast<int16_t>(m.files - 1);
            g.ndlu = m.files;
            g.iparm = 1;
        }
        int16_t r = 0;
        int16_t perFile = 0;
        for (int file = 1; file <= m.files; ++file) {
            const int16_t base = static_cast<int16_t>((nf + 1) * (file - 1));
            g.ipic = base;
            g.nptyp(base) = m.npbck;
            const auto last = static_cast<int16_t>(r + m.npbck - 1);
            if (file == 1) {
                f.CBackground_f(r, last);
            } else { // a background copy is a slot of its own, as the repeated set-up makes it
                f.FitLoadFunc();
                f.FitLoadFuncPar(r, last);
                f.FFitWindows_f(r, last);
            }
            g.MP = static_cast<int16_t>(r + m.npbck);
            for (int p = 1; p <= m.npbck; ++p, ++r) {
                g.iparcode(base, p) = 9;
                const bool linked = file > 1 || (m.npbck == 3 && p == 3);
                typeRow(r, std::to_string(r + 1), linked ? "linked" : "fitted",
                        file > 1 ? static_cast<int16_t>(r + 1 - perFile)
                        : linked ? int16_t{1}
                                 : int16_t{0});
            }
            for (int j = 1; j <= nf; ++j) {
                const TestFunction& fn = m.functions[j - 1];
                const int16_t s = static_cast<int16_t>(base + j);
                g.ipic = s;
                g.ityp(s) = fn.model;
                g.icetyp(s) = fn.icetyp;
                g.nptyp(s) = fn.count;
                if (fn.dispersion) g.idisp(s) = 1;
                // The installer makes the slot's header line and rows, as the catalogue's choice does.
                f.prpaktf();
                f.CFuncName[s].Caption(fn.name);
                auto click = std::exchange(f.CheckDisp.onClick, nullptr);
                f.CheckDisp[s].Value(fn.dispersion ? 1 : 0);
                f.CheckDisp.onClick = std::move(click);
                g.sCofactor(s) = fn.cofactor;
                if (fn.dispersion) g.iparcode(s, g.nptyp(s)) = 14; // a Schultz law
                for (int p = 1; p <= g.nptyp(s); ++p, ++r) {
                    int16_t link = 0;
                    if (file > 1)
                        link = static_cast<int16_t>(r + 1 - perFile);
                    else if (p == 2)
                        link = static_cast<int16_t>(r); // the function's first parameter
                    const bool width = fn.dispersion && p == g.nptyp(s);
                    typeRow(r, width ? "0.05" : std::to_string(r + 1), link > 0 ? "linked" : "fitted", link);
                    if (width) f.LPar[r].Caption(g.sParName(14));     // as the distribution dialog names it
                    if (link > 0) g.parr(r + 1) = g.parr(link) + 0.5; // as the launch computes it
                }
            }
            if (file == 1) perFile = r;
        }
        g.nfunc = nf;
        if (m.tilt) { // typed and entered: its row follows those of the functions
            f.TTilt.Text("5");
            int enter = 13;
            f.TTilt_KeyPress(enter);
            g.sTilt = "5";
        }
        // The free-parameter list as the launch builds it from the statuses.
        g.m = 0;
        for (int16_t n = 1; n <= g.MP; ++n)
            if (g.ipa(n) == 1) g.lpa(++g.m) = n;
    }

    struct Table {
        int16_t MP, npbck, nfunc;
        std::vector<double> parr, alink1, alink2;
        std::vector<int16_t> ipa, linkpar;
        bool operator==(const Table&) const = default;
        friend void PrintTo(const Table& t, std::ostream* os) {
            *os << "MP " << t.MP << " npbck " << t.npbck << " nfunc " << t.nfunc << " rows:";
            for (size_t i = 0; i < t.parr.size(); ++i)
                *os << " [" << t.parr[i] << " " << t.ipa[i] << " " << t.linkpar[i] << " " << t.alink1[i]
                    << " " << t.alink2[i] << "]";
        }
    };
    // The table of the model's first `rows` rows (the tilt entry adds its row after them).
    static Table table(int16_t rows) {
        Table t{rows, g.npbck, g.nfunc, {}, {}, {}, {}, {}};
        for (int n = 1; n <= rows; ++n) {
            t.parr.push_back(g.parr(n));
            t.alink1.push_back(g.alink(n, 1));
            t.alink2.push_back(g.alink(n, 2));
            t.ipa.push_back(g.ipa(n));
            t.linkpar.push_back(g.linkpar(n));
        }
        return t;
    }
};
