/*
 * Repeats the fit model for several data files: file 1 keeps the original rows, and each further
 * file gets a block of its own background, function, tilt and centre rows. CMultipleFiles_f checks
 * the limits and reads the row boxes first, then appends the blocks, linking parameter k of a
 * block to parameter k of file 1. Function slots run in blocks of N + 1, background first, and the
 * tilt and centre slots follow the last block. removeRepeatedCopies relies on this layout to bring
 * the single model back.
 */
#include "fit_setup/repeated_function.h"

#include <optional>
#include <string>
#include <vector>

#include "app/logs.h"
#include "fit/khi2.h"
#include "fit/model_layouts.h"
#include "fit_setup/fit_form.h"
#include "platform/forms/message_box.h"
#include "platform/numtext.h"
#include "state/program_state.h"

namespace {

// Rounds the box text only; the value in g.parr keeps its full precision.
std::string fourPlaces(double v) {
    return plainText(roundedTo(v, 4));
}

void logParameters() {
    std::string line = "parameters:  ";
    for (int16_t k = 1; k <= g.MP; ++k) line += plainText(g.parr(k)) + "  ";
    logLine(line);
}

// The eight laws of a size distribution use the codes 13 to 20, law L having 12 + L.
bool isWidthCode(int16_t code) {
    return code >= 13 && code <= 20;
}

// Description of a pseudo slot (tilt or centre): its count and codes.
struct SlotCodes {
    int16_t count = 0;
    // Counted from 1 like g.iparcode, so entry 0 stays unused and 30 codes fit.
    int16_t code[31] = {};
};
// Gives a copy by value, which stays good when the slot itself is overwritten.
SlotCodes slotCodes(int16_t s) {
    SlotCodes c;
    c.count = g.nptyp(s);
    for (int k = 1; k <= 30; ++k) c.code[k] = g.iparcode(s, k);
    return c;
}
// Writes all 30 codes and not just the first count of them, so no code of the slot's former holder
// stays behind. A default SlotCodes therefore empties the slot.
void putSlotCodes(int16_t s, const SlotCodes& c) {
    g.nptyp(s) = c.count;
    for (int k = 1; k <= 30; ++k) g.iparcode(s, k) = c.code[k];
}

} // namespace

// The tests go from the whole model to the single function, and the first that fails gives the
// message. One file or fewer needs no copy, so even an empty model passes then.
std::string repeatRefusal(const RepeatShape& shape) {
    if (shape.files <= 1) return "";
    if (shape.P <= 0) return "There is no model to repeat";
    // Worked out wider than the int16_t counters, so that a large number of files is refused here
    // and does not wrap in the block offsets later. With 8 parameters and 6 files it is 48, which
    // is too many.
    const long parameters = static_cast<long>(shape.P) * shape.files;
    if (parameters > layouts::kMaxParameters)
        return "The repeated model would have " + plainText(parameters) +
               " parameters: " + plainText(layouts::kMaxParameters) + " at most";
    // Slots count from 0, hence the - 1. Two functions, three files and both pseudo slots give 3 *
    // 3 - 1 + 2 = 10.
    const long lastSlot = static_cast<long>(shape.files) * (shape.N + 1) - 1 + shape.pseudoSlots;
    if (lastSlot > layouts::kMaxSlots)
        return "The repeated model would need " + plainText(lastSlot) +
               " function slots: " + plainText(layouts::kMaxSlots) + " at most";
    for (int16_t s = 1; s <= shape.N && s <= 50; ++s) {
        if (!shape.distributed[s]) continue;
        // The copy for the last file has the highest slot, so if it fits, the earlier ones do too.
        // With N = 2 and 4 files, function 2 ends up in slot 3 * 3 + 2 = 11, beyond the limit of
        // 9.
        const long copy = static_cast<long>(shape.files - 1) * (shape.N + 1) + s;
        if (copy > layouts::kMaxDispersionSlot)
            return "A size distribution is possible for the functions 1 to " +
                   plainText(layouts::kMaxDispersionSlot) + " only: the copy of function " + plainText(s) +
                   " would be function " + plainText(copy);
    }
    return "";
}

// g.iparm alone does not tell: with a single data file it becomes 1 although no copy is made. A
// name label in slot N + 1 shows that there is one.
bool FFit::repeatedCopiesExist() const {
    return g.iparm == 1 && g.nfunc + 1 <= 50 && CFuncName.exists(g.nfunc + 1);
}

void FFit::CMultipleFiles_Click() {
    g.istat = CMultipleFiles_f();
}

// Slot c as no function holds it: no rows, codes, model or size distribution.
void clearCopySlot(int16_t c) {
    putSlotCodes(c, SlotCodes{});
    g.ityp(c) = 0;
    g.icetyp(c) = 0;
    g.sFuncName(c) = "";
    if (c <= g.idisp.ubound()) g.idisp(c) = 0;
    // The table columns after the function slots hold the resolutions, which clearing a copy must
    // leave alone.
    if (c > layouts::kMaxDispersionSlot) return;
    g.idistrib(c) = 0;
    g.ipdistrib(c) = 0;
    g.bdistmax(c) = 1;
    g.npdist(c) = 1;
    // A table of one point: the first entry is 1 and the other 255 are 0.
    for (int t = 1; t <= 256; ++t) g.cdist(t, c) = g.bdist(t, c) = t == 1 ? 1 : 0;
}

void FFit::removeRepeatedCopies() {
    const int16_t N = g.nfunc;
    const int lastCopy = CFuncName.UBound();
    // Counted from the labels on the form and not from g.ndlu, so a changed number of data files
    // does no harm. With N = 2 and a last label 8 there are 9 / 3 = 3 files. Below 2 there is
    // nothing to remove.
    const int files = (lastCopy + 1) / (N + 1);
    if (files < 2) return;
    int16_t functionRows = g.npbck;
    for (int16_t s = 1; s <= N; ++s) functionRows = static_cast<int16_t>(functionRows + g.nptyp(s));
    // Copies made on the form end each file's block with its tilt and centre rows, whose slots follow the
    // last copy; without them file 1's block is its background and functions.
    const bool pseudoAfter = (g.itilt == 1 || g.icentrefit == 1) && g.nfuncx > lastCopy;
    // With tilt or centre rows in each block, P is an equal share of the parameters: 24 over 3
    // files gives 8.
    const auto P = static_cast<int16_t>(pseudoAfter ? g.MP / files : functionRows);
    if (!pseudoAfter) {
        // No slot behind the copies belongs to these flags, so they are dropped with the blocks.
        if (g.itilt == 1) g.itilt = 0;
        if (g.icentrefit == 1) g.icentrefit = 0;
    }

    // Form rows count from 0, so parameters P + 1 to g.MP are rows P to g.MP - 1. This has to come
    // before g.MP is lowered.
    g.lstat = FitUnLoadFuncPar(P, static_cast<int16_t>(g.MP - 1));
    g.lstat = FitUnLoadFunc(static_cast<int16_t>(N + 1), static_cast<int16_t>(lastCopy));
    // Must run before the pseudo slots move down, since they land in this same range and would be
    // wiped.
    for (auto c = static_cast<int16_t>(N + 1); c <= lastCopy; ++c) clearCopySlot(c);
    int16_t to = static_cast<int16_t>(N + 1);
    if (pseudoAfter) {
        for (auto s = static_cast<int16_t>(lastCopy + 1); s <= g.nfuncx; ++s, ++to) {
            // With N = 2 and three files the tilt goes from slot 9 to slot 3. The target lies
            // below the source, so no slot is overwritten before it has been read.
            putSlotCodes(to, slotCodes(s));
            putSlotCodes(s, SlotCodes{});
        }
    }
    // Here `to` is one past the last slot in use, so without pseudo slots this gives N.
    g.nfuncx = static_cast<int16_t>(to - 1);
    g.MP = P;
    g.ipic = N;
    // The list of fitted parameters is built again from the rows that stay, in rising order.
    g.m = 0;
    for (int16_t i = 1; i <= P; ++i)
        if (g.ipa(i) == 1) g.lpa(++g.m) = i;
    // The next header line goes below file 1's functions, the tilt and centre rows below it.
    if (functionRows > 0 && LRankPar.exists(functionRows - 1))
        g.ytopnext = static_cast<float>(LRankPar[functionRows - 1].Top());
    // Comes last, when the counts, slots and header position describe the single model again.
    layOutPseudoRows();
}

// Returns 0 when the choice is carried out and 1 when it is refused. The combo box text decides:
// anything but "repeated_function" means one model for all files.
int16_t FFit::CMultipleFiles_f() {
    if (CMultipleFiles.Text() != "repeated_function") {
        // One model for all files: the copies of a repeated one would be fitted without effect.
        if (repeatedCopiesExist()) removeRepeatedCopies();
        g.iparm = -1;
        logParameters();
        return 0;
    }
    logLine("CMultipleFiles.Text = repeated_function");
    if (repeatedCopiesExist()) {
        forms::MsgBox("The functions are already repeated for each data file");
        return 1;
    }
    // Puts the choice back to the single function. It is called only before the model tables are
    // changed, so there is nothing else to undo. An empty message gives no box.
    auto refuse = [this](const std::string& message) {
        if (!message.empty()) forms::MsgBox(message);
        CMultipleFiles.Text("single_function");
        g.iparm = -1;
        return int16_t{1};
    };

    const int16_t P = g.MP, N = g.nfunc;
    // The tilt and centre rows close the model; their pseudo slots follow the functions.
    const int16_t tiltSlot = g.itilt > 0 ? static_cast<int16_t>(N + 1) : 0;
    // The centre has the last slot, whether or not a tilt stands before it in slot N + 1.
    const int16_t centreSlot = g.icentrefit > 0 && g.nfuncx > N ? g.nfuncx : 0;
    const int16_t tiltRows = tiltSlot > 0 ? g.nptyp(tiltSlot) : 0;
    const int16_t centreRows = centreSlot > 0 ? g.nptyp(centreSlot) : 0;
    int16_t Q = g.npbck; // background and function rows
    for (int16_t s = 1; s <= N; ++s) Q = static_cast<int16_t>(Q + g.nptyp(s));

    RepeatShape shape;
    shape.P = P;
    shape.N = N;
    shape.files = g.ndlu;
    shape.pseudoSlots = static_cast<int16_t>((tiltSlot > 0) + (centreSlot > 0));
    // A width, where there is one, is the last parameter of its function, so looking at that code
    // is enough.
    for (int16_t s = 1; s <= N && s <= 50; ++s)
        shape.distributed[s] = g.nptyp(s) >= 1 && isWidthCode(g.iparcode(s, g.nptyp(s)));
    // The blocks are spaced by P but filled by slot counts, so the two must agree or rows would be
    // linked to the wrong originals. One background row, four function rows and a tilt need P = 6.
    if (g.ndlu > 1 && P > 0 && Q + tiltRows + centreRows != P)
        return refuse("The rows of the model do not match its functions: " + plainText(P) + " parameters");
    if (const std::string why = repeatRefusal(shape); !why.empty()) return refuse(why);

    // 1. The table from the rows, every box read before anything changes.
    struct Row {
        double value, low, high;
        std::string status;
    };
    std::vector<Row> rows;
    for (int16_t i = 1; i <= P; ++i) {
        const int16_t r = static_cast<int16_t>(i - 1);
        if (!TParValue.exists(r)) return refuse("There is no row for the parameter " + plainText(i));
        const auto v = rowBoxValue(TParValue[r]);
        // A box without a value ends the repeat here, with the tables still as they were.
        if (!v) return refuse("");
        const auto lo = rowBoxValue(TParLL[r]);
        if (!lo) return refuse("");
        const auto hi = rowBoxValue(TParHL[r]);
        if (!hi) return refuse("");
        rows.push_back({*v, *lo, *hi, CParStatus[r].Text()});
    }
    g.m = 0;
    for (int16_t i = 1; i <= P; ++i) {
        const Row& row = rows[i - 1];
        // The boxes supply both the start value and the present value.
        g.parr0(i) = g.parr(i) = row.value;
        g.parlim(i, 1) = row.low;
        g.parlim(i, 2) = row.high;
        if (row.status == "fitted") {
            g.ipa(i) = 1;
            g.lpa(++g.m) = i;
        } else if (row.status == "fixed") {
            g.ipa(i) = 0;
        } else if (row.status == "linked") {
            g.ipa(i) = 2;
            // The source must come earlier in the list, because its value is then already the new
            // one. Factor 2 and offset 1 on a source of 3 give 7. With another source the box
            // value stands.
            const int16_t j = g.linkpar(i);
            if (j >= 1 && j < i) g.parr(i) = g.alink(i, 1) * g.parr(j) + g.alink(i, 2);
        }
        g.sParStatus(i) = row.status;
    }

    // 2. The copies, one block of P parameters per further data file.
    g.iparm = 1;
    // Each copy raises this before using it, so the first one takes slot N + 1.
    g.ipic = N;
    // Saved now because the copies are written from slot N + 1 on, just where the tilt and centre
    // codes are.
    const SlotCodes tiltCodes = tiltSlot > 0 ? slotCodes(tiltSlot) : SlotCodes{};
    const SlotCodes centreCodes = centreSlot > 0 ? slotCodes(centreSlot) : SlotCodes{};
    // New lines go below the last row, the tilt and centre rows included.
    if (P > 0 && LRankPar.exists(P - 1) && g.ytopnext < LRankPar[P - 1].Top())
        g.ytopnext = static_cast<float>(LRankPar[P - 1].Top());

    // Link and row steps of copied parameter p, repeating k.
    auto linkCopy = [this](int16_t p, int16_t k) {
        const int16_t r = static_cast<int16_t>(p - 1);
        g.ipa(p) = 2;
        g.sParStatus(p) = "linked";
        g.linkpar(p) = k;
        // Factor 1 and offset 0 make the copy equal to its original in file 1.
        g.alink(p, 1) = 1.0;
        g.alink(p, 2) = 0.0;
        // Without a row on the form the parameter is still linked in the tables.
        if (!LRankPar.exists(r)) return;
        LPar[r].Caption(LPar[k - 1].Caption());
        LRankPar[r].Caption(plainText(p));
        CParStatus[r].Text("linked");
        TParValue[r].Text(fourPlaces(g.parr(p)));
        TParLL[r].Text(fourPlaces(g.parlim(p, 1)));
        TParHL[r].Text(fourPlaces(g.parlim(p, 2)));
        for (forms::Control* c :
             std::initializer_list<forms::Control*>{&LPar[r], &TParValue[r], &TParLL[r], &TParHL[r]})
            c->BackColor(g.colLinked);
    };
    // Both ends are form rows counted from 0, and the last one is included.
    auto makeRows = [this](int16_t first, int16_t last) {
        logLine("CMULTIPLEFILES  ipic=" + plainText(g.ipic) + " mp1=" + plainText(first) +
                " mp2=" + plainText(last));
        g.lstat = FitLoadFuncPar(first, last);
        g.istat = FFitWindows_f(first, last);
    };

    for (int32_t f = 2; f <= g.ndlu; ++f) {
        // The number of parameters before this block, and also its first form row. With P = 8 the
        // third file has B = 16, and its copy of parameter 2 is parameter 18.
        const auto B = static_cast<int16_t>((f - 1) * P);
        // Background copy.
        ++g.ipic;
        g.nptyp(g.ipic) = g.nptyp(0);
        g.lstat = FitLoadFunc();
        if (CFuncName.exists(g.ipic)) {
            CFuncName[g.ipic].Caption(CFuncName[0].Caption());
            logLine("CMULTIPLEFILES background  ipic=" + plainText(g.ipic) +
                    "  CFuncName(IPic)=" + CFuncName[g.ipic].Caption() + "  " + CFuncName[0].Caption());
            // The background slot has a name label like a function but no use for these two boxes.
            CheckDisp[g.ipic].Visible(false);
            Ccofactor[g.ipic].Visible(false);
        }
        makeRows(B, static_cast<int16_t>(B + g.npbck - 1));
        for (int16_t p = static_cast<int16_t>(B + 1); p <= B + g.npbck; ++p) {
            const auto k = static_cast<int16_t>(p - B);
            g.parr(p) = g.parr0(p) = g.parr(k);
            // The background keeps the bounds of file 1, unlike the function copies below, whose
            // bounds are set anew.
            g.parlim(p, 1) = g.parlim(k, 1);
            g.parlim(p, 2) = g.parlim(k, 2);
            g.idispar(p, 1) = g.idispar(p, 2) = 0;
            g.iparcode(g.ipic, k) = g.iparcode(0, k);
            linkCopy(p, k);
        }
        // Function copies.
        int16_t next = static_cast<int16_t>(B + g.npbck);
        for (int16_t s = 1; s <= N; ++s) {
            ++g.ipic;
            const int16_t c = g.ipic;
            g.nptyp(c) = g.nptyp(s);
            g.icetyp(c) = g.icetyp(s);
            g.ityp(c) = g.ityp(s);
            // The tables of rows 1..9 follow the function; rows 10 and 11 are the resolutions.
            if (c <= layouts::kMaxDispersionSlot) {
                const bool source = s <= layouts::kMaxDispersionSlot;
                g.idistrib(c) = source ? g.idistrib(s) : 0;
                g.ipdistrib(c) = source ? g.ipdistrib(s) : 0;
                g.bdistmax(c) = source ? g.bdistmax(s) : 1;
                g.npdist(c) = source ? g.npdist(s) : 1;
                // Copying the finished tables lets the new slot start from the same distribution
                // without working it out again.
                for (int t = 1; t <= 256; ++t) {
                    g.cdist(t, c) = source ? g.cdist(t, s) : (t == 1 ? 1 : 0);
                    g.bdist(t, c) = source ? g.bdist(t, s) : (t == 1 ? 1 : 0);
                }
            }
            g.lstat = FitLoadFunc();
            if (CFuncName.exists(c)) {
                CFuncName[c].Caption(CFuncName.exists(s) ? CFuncName[s].Caption() : "");
                logLine("CMULTIPLEFILES   jpic=" + plainText(s) + "  ipic=" + plainText(c) + "  " +
                        CFuncName[c].Caption() + "  nptyp(IPic)" + plainText(g.nptyp(c)));
            }
            // Rows 9 to 12 of a function with four parameters are parameters 10 to 13, hence the +
            // 1 at both ends of the loop below.
            const int16_t first = next, last = static_cast<int16_t>(next + g.nptyp(c) - 1);
            makeRows(first, last);
            for (int16_t p = static_cast<int16_t>(first + 1); p <= last + 1; ++p) {
                const auto k = static_cast<int16_t>(p - B);
                g.parr(p) = g.parr0(p) = g.parr(k);
                // Bounds around the present value, whatever file 1 has: a value of 10 gets 3 to
                // 30.
                g.parlim(p, 1) = 0.3 * g.parr(p);
                g.parlim(p, 2) = 3 * g.parr(p);
                const int16_t position = static_cast<int16_t>(p - first);
                g.iparcode(c, position) = g.iparcode(s, position);
                // A copied width rebuilds its own slot's table when the fit moves it.
                const bool width = g.idispar(k, 1) == s;
                g.idispar(p, 1) = width ? c : 0;
                g.idispar(p, 2) = width ? g.idispar(k, 2) : 0;
                linkCopy(p, k);
            }
            if (s <= g.idisp.ubound() && c <= g.idisp.ubound()) g.idisp(c) = g.idisp(s);
            if (CheckDisp.exists(c) && CheckDisp.exists(s) && CheckDisp[s].Value() == 1) {
                // The Click handler is taken off while the box is ticked, as it would open the
                // distribution dialog for every copy.
                auto keep = CheckDisp.onClick;
                CheckDisp.onClick = nullptr;
                CheckDisp[c].Value(1);
                CheckDisp.onClick = keep;
            }
            next = static_cast<int16_t>(last + 1);
        }
        // The tilt and centre rows of the block, one empty line below its functions.
        if (tiltRows + centreRows > 0) {
            // These rows belong to no function, so the slot is 0 while they are made. It must be
            // put back, or the next file's copies would start at slot 1 and overwrite the
            // originals.
            const int16_t keep = g.ipic;
            g.ipic = 0;
            g.ytopnext += g.dyrow;
            makeRows(next, static_cast<int16_t>(next + tiltRows + centreRows - 1));
            g.ipic = keep;
            // Ends exactly at the block's last parameter, thanks to the row count check made at
            // the start.
            for (int16_t p = static_cast<int16_t>(next + 1); p <= B + P; ++p) {
                const auto k = static_cast<int16_t>(p - B);
                g.parr(p) = g.parr0(p) = g.parr(k);
                g.parlim(p, 1) = g.parlim(k, 1);
                g.parlim(p, 2) = g.parlim(k, 2);
                g.idispar(p, 1) = g.idispar(p, 2) = 0;
                linkCopy(p, k);
            }
        }
        Lcolor_meaning.Top(10000);
        Lcolor_meaning.BackColor(g.colLinked);
        Lcolor_meaning.Caption("Red colour means the parameter is linked");
        Lcolor_meaning.Visible(true);
    }
    if (g.ndlu > 1) {
        // The tilt and centre slots now follow the copies of the last file.
        int16_t s = static_cast<int16_t>(g.ipic + 1);
        // Tilt first, then centre. With N = 2 and three files the copies end at slot 8, so these
        // become 9 and 10.
        if (tiltSlot > 0) putSlotCodes(s++, tiltCodes);
        if (centreSlot > 0) putSlotCodes(s++, centreCodes);
        if (tiltSlot > 0 || centreSlot > 0) g.nfuncx = static_cast<int16_t>(s - 1);
        // Within the parameter limit, since repeatRefusal has tested the same product.
        g.MP = static_cast<int16_t>(P * g.ndlu);
    }
    logParameters();
    return 0;
}
