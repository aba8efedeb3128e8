// The unit button and the start-value edit of the results table.

#include <optional>
#include <string>

#include "app/logs.h"
#include "app/numeric_text.h"
#include "fit/math_functions.h"
#include "fit_setup/fit_form.h"
#include "graphics/fmodeldat.h"
#include "graphics/graph_renderer.h"
#include "masking/curves.h"
#include "masking/model_abscissa.h"
#include "platform/forms/message_box.h"
#include "platform/numtext.h"
#include "platform/text_io.h"
#include "reduction/uncorrected_data.h"
#include "results/result_units.h"
#include "state/program_state.h"
#include "workspace/form3.h"

namespace {

constexpr int kEnter = 13;
constexpr int16_t kNumChars = 16;

// Keeps the last edit of a start value: nothing reads it, it shows what was typed and taken.
std::string tracePath() {
    return g.dirNameFull + "Debugfile_ResultTextbox.txt";
}

// Name code of the function parameter behind row `row` of the first block: the rows of functions 1 ..
// nfunc follow the background rows, nptyp(f) rows each. 0 for every other row (background, tilt, centre,
// further data files), which is taken as typed.
int16_t rowCode(int row) {
    int first = g.npbck; // row of the function's first parameter
    if (row < first) return 0;
    const int last = std::min<int>(g.nfunc, static_cast<int>(g.nptyp.ubound()));
    for (int f = 1; f <= last; ++f) {
        const int count = g.nptyp(f);
        if (count > 0 && row < first + count) {
            const int position = row - first + 1;
            return position <= g.iparcode.ubound(2) ? g.iparcode(f, position) : int16_t{0};
        }
        first += std::max(count, 0);
    }
    return 0;
}

// Hands the model value of row `row` to the fit window and recomputes the curves with it; no fit is run.
void refitWith(int row, float value) {
    if (!forms::isLoaded<FFit>()) return; // no set-up, no result rows
    FFit& fit = forms::form<FFit>();
    if (!fit.TParValue.exists(row)) return;
    fit.TParValue[row].Text(generalSingle(value));
    if (fit.TParValue_f(static_cast<int16_t>(row)) != 0) return; // its message is shown
    fit.Show();
    if (fit.FitOK_f() != 0) return;
    writeLog("result parameter modified ->  call pgrg");
    g.lstat = pgrg();
    writeLog("result parameter modified ->  call DrawGraph");
    g.lstat = DRAWGRAPH();
}

} // namespace

void Form3::CResultsUnit_Click() {
    g.ResultsUnit = units::nextUnit(g.ResultsUnit, g.idimf);
    CResultsUnit.Caption(units::buttonCaption(g.ResultsUnit));
    Fitresults();
}

void Form3::TRvaluei_KeyPress(int index, int& key) {
    if (!TRvaluei.exists(index)) return;
    forms::TextBox& box = TRvaluei[index];
    const std::string trace = tracePath();
    textio::writeLines(trace, {"textbox index = " + plainText(index) + "  input = " + box.Text()});
    // Only Enter takes the value: the map and the history stay as they are while the user types.
    if (key != kEnter) return;

    // The model is computed again over the data: not over maps not corrected yet.
    if (stopForUncorrectedData()) return;
    const std::string typed = box.Text();
    textio::writeLines(trace, {"textbox entered = " + typed});
    box.Text(checkNumText(typed, kNumChars));
    if (g.badChar != "0") {
        forms::MsgBox("There is an invalid character:  " + g.badChar + "\n\r" + typed);
        return;
    }
    const std::string expanded = expandEText(box.Text());
    textio::appendLine(trace, "converted input = " + expanded);
    const std::optional<double> number = typedNumber(expanded); // an empty text or no number: its message
    if (!number) return;

    float value = static_cast<float>(*number);
    if (const int16_t code = rowCode(index); code > 0) {
        const std::optional<float> taken = units::toModel(value, code, g.ResultsUnit);
        if (!taken) {
            const char* what = modelAbscissa(g) == ModelAbscissa::Cells ? "detector cell" : "value over Q";
            forms::MsgBox(std::string("No ") + what + " gives " + expanded + " in " + g.ResultsUnit);
            return;
        }
        value = *taken;
    }

    // The curves are recomputed on the data view; a model map shown before comes back afterwards.
    const int16_t modelShown = g.imodel;
    if (modelShown > 0) showDataView();
    refitWith(index, value);
    textio::appendLine(trace, "end of textbox change");
    if (modelShown > 0) {
        g.imodel = modelShown;
        showModelView();
    }
}
