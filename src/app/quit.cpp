#include "app/quit.h"

#include <optional>

#include "app/history.h"
#include "app/logs.h"
#include "app/treatment_part.h"
#include "fit_setup/fit_records.h"
#include "platform/forms/forms.h"
#include "platform/forms/message_box.h"
#include "platform/forms/program_end.h"
#include "platform/forms/screen.h"
#include "platform/numtext.h"
#include "platform/text_io.h"
#include "state/program_state.h"

namespace {

// The fast-start file up to, not including, its first fit block. Whole lines: a line may hold blanks
// or commas that belong to it. Both keywords of the block count, so that the file never holds two.
// Nothing when the file is there but cannot be read: it is then left alone.
std::optional<history::Lines> fastStartBeforeFit() {
    history::Lines kept;
    textio::TextReader in;
    if (!in.open(g.fastPath)) {
        if (textio::isOrdinaryFile(g.fastPath)) return std::nullopt;
        return kept; // missing (the first run, a deleted file): empty
    }
    for (std::string line; in.readLine(line);) {
        if (line == "FIT" || line == "FIT_repeated") break;
        kept.push_back(line);
    }
    return kept;
}

// The fit set-up as the quit saves it: the structure of the fit window's block, with the values, limits,
// statuses, function names and dispersion flags of the parameter table, the first data file only, and
// the closing "FitTest" whatever the model. A linked background line keeps its link fields: without them
// the fit window could not read the link back.
history::Lines quitBlockLines() {
    history::FitBlock b = fitBlockOfForm();
    b.repeated = false;
    if (b.files.size() > 1) b.files.resize(1);
    if (!b.files.empty()) {
        history::FileBlock& file = b.files.front();
        int k = 0;
        auto fromTable = [&k](history::FitParameter& p) {
            if (++k > 43) return;
            p.value = generalDouble(g.parr(k));
            p.low = generalDouble(g.parlim(k, 1));
            p.high = generalDouble(g.parlim(k, 2));
            p.status = g.sParStatus(k);
            p.alink1 = g.alink(k, 1);
            p.alink2 = g.alink(k, 2);
        };
        for (history::FitParameter& p : file.background) fromTable(p);
        if (file.tilt) file.tilt = g.tilt;
        for (size_t j = 0; j < file.functions.size(); ++j) {
            history::FitFunction& fn = file.functions[j];
            const int slot = static_cast<int>(j) + 1;
            if (slot <= g.sFuncName.ubound() && !g.sFuncName(slot).empty()) fn.name = g.sFuncName(slot);
            if (slot <= g.idisp.ubound()) fn.idisp = g.idisp(slot);
            for (history::FitParameter& p : fn.parameters) fromTable(p);
        }
    }
    history::Lines lines = history::fitBlockLines(b);
    if (lines.empty() || lines.back() != "FitTest") lines.push_back("FitTest");
    return lines;
}

// Whether the fit window takes the block back: its "FIT" line, then the block whole (what "Input last
// functions + parameters" reads).
bool readsBack(const history::Lines& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\r\n";
    textio::TextReader file(std::move(text));
    int32_t count = 0;
    history::ReplayReader in(file, count);
    return in.item() == "FIT" && history::readFitBlock(in, false).has_value();
}

// The set-up datv/FITdat.txt holds, when it reads back; nothing otherwise.
history::Lines lastGoodBlock() {
    history::Lines lines;
    textio::TextReader file;
    if (!file.open(g.CurrentDir + "datv/FITdat.txt", std::size_t{1} << 20)) return {};
    for (std::string line; file.readLine(line);) lines.push_back(line);
    return readsBack(lines) ? lines : history::Lines{};
}

} // namespace

int16_t saveFitContext() {
    const std::optional<history::Lines> cut = fastStartBeforeFit();
    const std::string scratch = g.CurrentDir + "datv/FastStart2.txt";
    if (cut && !history::rewriteWhole(scratch, *cut))
        writeLog("saveFitContext: " + scratch + " could not be written");

    // A table that was never built for the form's model (a value box refused, no RUN FIT since) is no
    // set-up: the last one saved stays, for the next start and for the fast start.
    history::Lines block = quitBlockLines();
    if (!readsBack(block)) {
        writeLog("saveFitContext: the fit set-up would not read back; datv/FITdat.txt keeps the last one");
        block = lastGoodBlock();
    } else if (!history::rewriteWhole(g.CurrentDir + "datv/FITdat.txt", block)) {
        writeLog("saveFitContext: datv/FITdat.txt could not be written");
    }
    if (!cut) {
        writeLog("saveFitContext: " + g.fastPath + " could not be read; it is left as it is");
        return 0;
    }
    // The fast start replays the fit only once one was set up.
    history::Lines fast = *cut;
    if (g.icod > 3) fast.insert(fast.end(), block.begin(), block.end());
    if (!history::rewriteFastStart(fast))
        writeLog("saveFitContext: " + g.fastPath + " could not be rewritten");
    return 0;
}

int16_t quitprog() {
    g.istat = writeLog("quitprog");
    // Before the start-up named the fast-start file the files of the previous run stay as they are; a
    // demonstration's fit is not the user's.
    if (!g.fastPath.empty() && !demonstrationInForce()) g.istat = saveFitContext();
    // The windows go in the order they were loaded; the start panel is among the first.
    forms::unloadAll();
    textio::closeAll();
    // Only this process ends; other programs of the same name are not touched.
    forms::endProgram();
    return 0;
}

bool quitOnDecimalComma() {
    const std::string sample = forms::decimalSeparatorSample();
    const std::string separator = sample.size() > 1 ? sample.substr(1, 1) : std::string();
    if (separator == ".") return false;
    forms::MsgBox(std::string("The decimal separator is not a dot") + "\n\r" + "It is " + separator + "\n\r" +
                  "Please change it to a dot");
    g.istat = quitprog();
    return true;
}
