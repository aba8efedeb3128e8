// The results table's geometry and its run-time rows.

#include "results/results_layout.h"

#include <QFontMetrics>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>

#include "app/logs.h"
#include "fit_setup/fit_form.h"
#include "platform/forms/forms.h"
#include "platform/numtext.h"
#include "platform/qt_text.h"
#include "results/real_space.h"
#include "results/results_text.h"
#include "state/program_state.h"
#include "workspace/banner.h"
#include "workspace/form3.h"

namespace resultslayout {

// Works as a cursor: `set` and `line` hold the last line used, counted from 1, with 0 meaning
// nothing is placed in the set yet. The helpers below move that cursor and append places, so the
// order of their calls decides both the numbering of the rows and where they stand.
std::vector<Place> plan(const Model& m) {
    std::vector<Place> out;
    const int last = std::max(m.lastLine, 1);
    int set = 0, line = 0;
    const auto advance = [&] {
        if (++line > last) {
            ++set;
            line = 1;
        }
    };
    const auto newSet = [&] {
        ++set;
        line = 0;
    };
    int k = -1;
    // Rows past the model or the row table are not made; the numbering goes on all the same.
    const auto row = [&] {
        // k counts even when the row is dropped, but a dropped row takes no line.
        ++k;
        if (k >= m.rows || k > m.lastRow) return;
        advance();
        out.push_back({Item::Row, k, line, set});
    };
    const auto label = [&](int slot, Item item) {
        if (slot <= m.lastLabel) out.push_back({item, slot, line, set});
    };
    // A slot outside the table, or one with a negative count, has no rows; its label still takes a
    // line.
    const auto rowsOf = [&](int slot) {
        return slot >= 0 && slot < static_cast<int>(m.slotRows.size()) ? std::max(m.slotRows[slot], 0) : 0;
    };

    for (int i = 0; i < m.npbck; ++i) row();
    // The line just under the background rows of the first file is held back here and filled after
    // the functions, because the tilt row is numbered after all of theirs.
    int keptSet = -1, keptLine = 0;
    if (m.reserveLine) {
        advance();
        keptSet = set;
        keptLine = line;
    }
    int slot = 0;
    // Slots run on through the blocks, nfunc + 1 to a block. With two functions the first block
    // has labels 1 and 2, the second a hidden label 3 and then 4 and 5. Slot 0 is the first
    // background and gets no place.
    for (int c = 1; c <= std::max(m.blocks, 1); ++c) {
        if (c >= 2) {
            ++slot;
            label(slot, Item::HiddenLabel);
            newSet();
            for (int i = 0; i < m.npbck; ++i) row();
        }
        for (int f = 1; f <= m.nfunc; ++f) {
            ++slot;
            const int n = rowsOf(slot);
            // The block (label and rows) moves to a new set when it does not fit below; one longer than
            // a set starts where it is and runs on into the next.
            if (line > 0 && line + 1 + n > last && 1 + n <= last) newSet();
            advance();
            label(slot, Item::Label);
            for (int j = 0; j < n; ++j) row();
        }
    }
    // This place comes last in the list but lies back in the set of the kept line, so the list is
    // in the order of row numbers, not of position.
    if (m.tiltRow && keptSet >= 0) {
        ++k;
        if (k < m.rows && k <= m.lastRow) out.push_back({Item::Row, k, keptLine, keptSet});
    }
    while (k + 1 < m.rows && k + 1 <= m.lastRow) row();
    return out;
}

// Decides which sets need their own column of parameter names. A set can do without when each of
// its rows stands on the same line as the matching row of the first file in set 0, whose name then
// serves for both.
std::vector<bool> namedSets(const Model& m, const std::vector<Place>& places) {
    int sets = 1;
    for (const Place& p : places) sets = std::max(sets, p.set + 1);
    std::vector<bool> named(static_cast<size_t>(sets), true);
    // The rows of one data file's block.
    int perFile = std::max(m.npbck, 0);
    for (int f = 1; f <= m.nfunc && f < static_cast<int>(m.slotRows.size()); ++f)
        perFile += std::max(m.slotRows[static_cast<size_t>(f)], 0);
    // With a single block, or no rows per file, there is nothing to repeat, so every set keeps its
    // names.
    if (m.blocks < 2 || perFile <= 0) return named;
    // The -1 marks a row of the first file that is not in set 0. Placed lines start at 1, so such
    // a row never counts as a match.
    std::vector<int> lineOfFirst(static_cast<size_t>(perFile), -1); // rows of the first file in set 0
    for (const Place& p : places)
        if (p.item == Item::Row && p.set == 0 && p.index < perFile)
            lineOfFirst[static_cast<size_t>(p.index)] = p.line;
    std::vector<int> rowsIn(static_cast<size_t>(sets), 0), repeatedIn(static_cast<size_t>(sets), 0);
    for (const Place& p : places) {
        if (p.item != Item::Row) continue;
        ++rowsIn[static_cast<size_t>(p.set)];
        // With 10 rows per file, row 13 is compared with row 3. A line held back in the first file
        // has no counterpart in later ones, so their function rows can sit one line higher, fail
        // this test and keep their names.
        const bool repeated = p.index >= perFile && p.index < perFile * m.blocks &&
                              lineOfFirst[static_cast<size_t>(p.index % perFile)] == p.line;
        if (repeated) ++repeatedIn[static_cast<size_t>(p.set)];
    }
    // Only sets that follow the first one by one: the names a reader finds left of them are theirs.
    for (size_t s = 1; s < named.size(); ++s)
        named[s] = rowsIn[s] == 0 || repeatedIn[s] != rowsIn[s] || (s > 1 && named[s - 1]);
    return named;
}

// Finds the last line whose row still ends inside the frame, given that line n has its top at
// kHeaderTop + n * pitch. With a pitch of 370, a frame of 3000, rows of 330 and a header top of
// 100, the limit is 2670 and 2570 / 370 gives 6. A frame too low for one row still gives 1, so
// plan() has a line to use.
int lastLine(int pitch, int frameHeight, int rowHeight) {
    if (pitch <= 0) return 1;
    const int limit = std::min(10 * pitch, frameHeight - rowHeight);
    return std::max((limit - kHeaderTop) / pitch, 1);
}

} // namespace resultslayout

namespace {

using workspace::R;
constexpr int32_t kFunctionColour = forms::RGB(38, 196, 236);
constexpr int kStartBoxWidth = 850; // the start-value box, wider than the other columns

// Each call overwrites g.istat with the result of the write.
void log(const std::string& text) {
    g.istat = writeLog(text);
}

// What the table's plan is worked out from: the model in force, in the frame as it stands.
resultslayout::Model tableModel(const Form3& w) {
    resultslayout::Model m;
    m.npbck = std::max<int>(g.npbck, 0);
    m.nfunc = std::max<int>(g.nfunc, 0);
    for (int s = 0; s <= g.nptyp.ubound(); ++s) m.slotRows.push_back(g.nptyp(s));
    // Further data files get blocks of their own only when iparm is 1; otherwise one block stands
    // for them all.
    m.blocks = g.iparm == 1 ? std::max<int>(g.ndlu, 1) : 1;
    // The line is held back for a centre fit too, but only itilt == 1 puts a row on it, so it can
    // stay empty.
    m.reserveLine = g.icentrefit > 0 || g.itilt > 0;
    m.tiltRow = g.itilt == 1;
    m.rows = g.MP;
    m.lastRow = g.LoadedPar.ubound();
    // LoadFitresults indexes all three arrays with the label's slot, so the shortest one sets the
    // limit.
    m.lastLabel = std::min({g.LoadedFunc.ubound(), g.icofac.ubound(), g.sCofactor.ubound()});
    // Needs g.ipitchrow and g.iheightrow, which FitresultsInit sets before it asks for the khi2
    // width.
    m.lastLine =
        resultslayout::lastLine(g.ipitchrow, static_cast<int>(w.ModelDescriptor.heightTwips()), g.iheightrow);
    return m;
}

// The pixels a caption takes in the label's font, broken into lines at `width` pixels.
QSize captionSize(const forms::Label& label, const std::string& caption, int width) {
    // The very tall rectangle leaves the height open, so the result is the height the wrapped text
    // needs.
    return QFontMetrics(label.widget()->font())
        .boundingRect(QRect(0, 0, std::max(width, 1), 1 << 20),
                      Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, toDisplayText(caption))
        .size();
}

// The width is tested as well as the height because wrapping breaks between words: a single word
// wider than the label would otherwise pass.
bool fits(const forms::Label& label, const std::string& caption, int width, int room) {
    const QSize size = captionSize(label, caption, width);
    return size.width() <= width && size.height() <= room;
}

// Rounds down, so a part of a pixel is not counted as room.
int pixelsX(double twips) {
    return static_cast<int>(std::floor(twips / forms::twipsPerPixelX()));
}

} // namespace

namespace resultslayout {

// An empty result means there is no status to show, and khi2Width then keeps the plain column
// width.
std::string statusCaption() {
    if (g.imask == 0 || g.icod < 4) return "";
    const std::string status = rtext::statusText(g.ifitstat, g.fitEndNote);
    return status.empty() ? "" : "eval: " + status;
}

int statusRoom(const Form3& w) {
    // The status starts on line 2; the khi2 table's four lines follow it and end on the last line.
    const int lines = std::max(tableModel(w).lastLine - 5, 1);
    return static_cast<int>(std::floor(lines * g.ipitchrow / forms::twipsPerPixelY()));
}

// Widens the khi2 column only when the status does not fit at the normal width, and only into room
// that the table and the sketch leave free. `left` is the column's left edge in twips. The widths
// and the row pitch in g must already be set.
double khi2Width(Form3& w, double left) {
    const double base = g.iwidthmask;
    const std::string caption = statusCaption();
    if (caption.empty()) return base;
    // The font is set before anything is measured, since captionSize reads it from the label
    // itself.
    forms::Label& status = w.Lkhi2[2];
    status.FontName("Arial");
    status.FontSize(g.fonth_normal);
    const int room = statusRoom(w);
    if (fits(status, caption, pixelsX(base), room)) return base;

    // The room right of the parameter table (and of the sketch beside it) in the part of the frame the
    // window shows.
    const Model model = tableModel(w);
    // The same sum as g.icolshift: 1000 + 400 + 850 + 2 * 750 = 3750. A set without names is 1100
    // narrower, the name column and its gap, as in LoadFitresults. Keep the two in step.
    const double setWidth = g.iwidthpar + 400 + kStartBoxWidth + 2.0 * g.iwidthval;
    double table = 0;
    for (const bool named : namedSets(model, plan(model)))
        table += setWidth - (named ? 0 : g.iwidthpar + 100);
    double sketch = 0;
    FFit* fit = forms::isLoaded<FFit>() ? &forms::form<FFit>() : nullptr;
    for (int f = 1; f <= g.nfunc; ++f) {
        const std::string name = fit && fit->CFuncName.exists(f) ? fit->CFuncName[f].Caption()
                                 : f <= g.sFuncName.ubound()     ? g.sFuncName(f)
                                                                 : "";
        // The sketch's room is assigned, not added up, so several sketched functions reserve it
        // once.
        if (realspace::sketched(name)) sketch = 100 * g.form3ratio + w.Real_space.Width();
    }
    const double shown =
        std::min(w.ModelDescriptor.widthTwips(),
                 (w.childArea()->width() - w.ModelDescriptor.widget()->x()) * forms::twipsPerPixelX());
    // With 12000 twips shown, left 2050, base 1850, one set of 3750 and no sketch, 12000 - 100 -
    // 7650 leaves 4250. A negative result stops the loop below at once and the base width stands.
    const double spare = shown - 100 - (left + base + 100 + table - 100 + sketch);
    // The narrowest width, in steps of 50 twips, at which the status stays within its room.
    double width = base;
    while (width + 50 <= base + spare && !fits(status, caption, pixelsX(width), room)) width += 50;
    return width;
}

// Returns the caption whole if it fits, else cut after a word with the mark added. The label must
// already have its final width and font.
std::string fittedStatus(const forms::Label& label, const std::string& caption, int room) {
    const int width = pixelsX(label.Width());
    if (fits(label, caption, width, room)) return caption;
    // The most words that fit with the mark after them; at least the first.
    const std::string mark = "\u2026";
    // Each space ends a candidate cut; the full caption is not among them, as it has just failed.
    std::vector<size_t> ends;
    for (size_t i = caption.find(' '); i != std::string::npos; i = caption.find(' ', i + 1))
        ends.push_back(i);
    size_t lo = 0, hi = ends.size();
    while (lo < hi) {
        // `lo` is the number of words known to fit. Rounding up keeps mid at 1 or more, so
        // ends[mid - 1] is valid and lo = mid always moves on.
        const size_t mid = (lo + hi + 1) / 2;
        if (fits(label, caption.substr(0, ends[mid - 1]) + mark, width, room))
            lo = mid;
        else
            hi = mid - 1;
    }
    // When not even the first word fits it is used all the same. A caption without a space gives
    // npos here, so substr returns all of it.
    return caption.substr(0, lo > 0 ? ends[lo - 1] : caption.find(' ')) + mark;
}

} // namespace resultslayout

// Sets the row pitch, the column edges and the design row 0 from which LoadFitresults builds the
// table. The order matters: heights come before the pitch, and the pitch and widths before
// khi2Width, which reads them from g.
int16_t Form3::FitresultsInit() {
    log("*****     ");
    log("FITRESULTINIT initial fonth_normal=" + plainText(g.fonth_normal));

    // Lines needed to the end of function 1 and of function 2, each label counted as one. With 2
    // background rows and functions of 6 and 4 rows these are 9 and 14, which gives ilayout 3.
    g.nrows1 = static_cast<int16_t>(g.npbck + g.nptyp(1) + 1);
    if (g.nfunc == 2) g.nrows2 = static_cast<int16_t>(g.npbck + 1 + g.nptyp(1) + 1 + g.nptyp(2));
    g.ilayout = g.nfunc == 2 && g.nrows1 >= 9 && g.nrows2 - g.nrows1 < 18 ? 3 : 0;

    g.iheightrow = R(g.form3ratio * 330 * g.screenratio);
    g.iwidthval = 750;
    g.itopfunc = resultslayout::kHeaderTop;
    g.iwidthpar = 1000;
    g.iwidthmask = 1850;
    g.ileftmask = 100;

    const double h = g.iheightrow;
    for (auto& [i, c] : LMasktype) c->Height(h);
    for (auto& [i, c] : Lkhi2) c->Height(h);
    LRFuncname[0].Height(h);
    LRFuncCofactor[0].Height(h);
    LRpar[0].Height(h);
    TRvaluei[0].Height(h);
    LRvaluef[0].Height(h);
    LRvaluer[0].Height(h);
    for (auto* headers : {&LRstartVal, &LRendVal, &LRerrVal})
        for (auto& [i, c] : *headers) c->Height(h);
    TRvaluei[0].FontSize(g.fonth_normal);

    // Uses the height read back from the label, so this must follow the loop that sets it.
    g.ipitchrow = static_cast<int16_t>(R(40 * g.form3ratio) + LMasktype[0].Height());
    g.fontheight = 8;

    for (auto& [i, c] : LMasktype) {
        c->Left(g.ileftmask);
        c->Width(g.iwidthmask);
        c->Visible(false);
        c->FontSize(g.fonth_normal);
        c->FontName("Arial");
    }
    g.ileftkhi2 = static_cast<int16_t>(LMasktype[0].Left() + 100 + LMasktype[0].Width());
    const double khi2Width = resultslayout::khi2Width(*this, g.ileftkhi2);
    for (auto& [i, c] : Lkhi2) {
        c->Left(g.ileftkhi2);
        c->Width(khi2Width);
        c->Visible(false);
    }
    // From here on g.ileftkhi2 holds the right edge of the khi2 column, no longer its left one;
    // the function labels start 100 twips beyond it.
    g.ileftkhi2 = static_cast<int16_t>(g.ileftkhi2 + khi2Width);

    LRFuncname[0].Left(g.ileftkhi2 + 100);
    LRFuncname[0].Width(2 * g.iwidthpar);
    LRFuncname[0].Visible(false);
    LRFuncname[0].BackColor(kFunctionColour);
    LRFuncCofactor[0].Left(LRFuncname[0].Left() + LRFuncname[0].Width() + 200);
    LRFuncCofactor[0].Width(2 * g.iwidthpar);
    LRFuncCofactor[0].Visible(false);

    // The first column set: the design row 0 under its headers.
    g.ileftpar = static_cast<int16_t>(LRFuncname[0].Left());
    LRpar[0].Left(g.ileftpar);
    LRpar[0].Width(g.iwidthpar);
    g.ileftstart = static_cast<int16_t>(g.ileftpar + 100 + LRpar[0].Width());
    TRvaluei[0].Left(g.ileftstart);
    TRvaluei[0].Width(kStartBoxWidth);
    g.ileftend = static_cast<int16_t>(g.ileftstart + 100 + TRvaluei[0].Width());
    LRvaluef[0].Left(g.ileftend);
    LRvaluef[0].Width(g.iwidthval);
    g.ilefterr = static_cast<int16_t>(g.ileftend + 100 + LRvaluef[0].Width());
    LRvaluer[0].Left(g.ilefterr);
    LRvaluer[0].Width(g.iwidthval);
    // The distance from one full set to the next: the four column widths and four gaps of 100.
    g.icolshift = static_cast<int16_t>(LRpar[0].Width() + 400 + TRvaluei[0].Width() + LRvaluef[0].Width() +
                                       LRvaluer[0].Width());
    // Each header as wide as its column: "start value" does not fit in the narrower width of the others.
    const struct {
        forms::ControlArray<forms::Label>* array;
        int16_t left;
        double width;
    } headers[] = {{&LRstartVal, g.ileftstart, TRvaluei[0].Width()},
                   {&LRendVal, g.ileftend, static_cast<double>(g.iwidthval)},
                   {&LRerrVal, g.ilefterr, static_cast<double>(g.iwidthval)}};
    for (const auto& [array, left, width] : headers) {
        forms::Label& first = (*array)[0];
        first.Move(left, g.itopfunc, width, h);
        first.Visible(true);
        // The second set's headers stay hidden.
        forms::Label& second = (*array)[1];
        second.Move(left + g.icolshift, g.itopfunc, width, h);
        second.Visible(false);
    }
    const double rowTop = g.itopfunc + g.ipitchrow;
    for (forms::Control* c :
         std::initializer_list<forms::Control*>{&LRpar[0], &TRvaluei[0], &LRvaluef[0], &LRvaluer[0]}) {
        c->Top(rowTop);
        c->Visible(true);
    }
    return 0;
}

// Makes or reuses the controls for each place of the plan and moves them there. It takes the first
// set's edges from g and then overwrites them for each place, so FitresultsInit has to run before
// every call; otherwise the table would start from the last place drawn.
int16_t Form3::LoadFitresults() {
    const resultslayout::Model model = tableModel(*this);
    const std::vector<resultslayout::Place> places = resultslayout::plan(model);
    const std::vector<bool> named = resultslayout::namedSets(model, places);

    g.fontheight = g.fonth_small;
    log("LOADFITRESULTS fontheight=" + plainText(g.fontheight));
    for (auto* headers : {&LRstartVal, &LRendVal, &LRerrVal})
        for (auto& [i, c] : *headers) c->FontSize(g.fonth_normal);
    LRFuncname[0].FontSize(g.fonth_normal);
    LRFuncname[0].FontName("Arial");
    LRFuncCofactor[0].FontSize(g.fonth_normal);
    LRFuncCofactor[0].FontName("Arial");

    // The first set's edges, as FitresultsInit left them; every further set lies icolshift to the right.
    g.ileftpar1 = g.ileftpar;
    g.ileftstart1 = g.ileftstart;
    g.ileftend1 = g.ileftend;
    g.ilefterr1 = g.ilefterr;
    g.itopbck = static_cast<int16_t>(resultslayout::kHeaderTop + (g.npbck - 1) * g.ipitchrow);
    const bool twoFunctionsRepeated = g.iparm == 1 && g.nfunc == 2 && g.ilayout == 3;

    // Each set starts where the one before ends; a set without names is narrower by the names' column.
    const int names = g.ileftstart1 - g.ileftpar1;
    // With a shift of 3750 and a name column of 1100, a named set followed by two without names
    // gives left edges 0, 3750 and 6400.
    std::vector<int> setLeft(named.size(), 0);
    for (size_t s = 1; s < named.size(); ++s)
        setLeft[s] = setLeft[s - 1] + g.icolshift - (named[s - 1] ? 0 : names);
    // Cleared first, so that a row hidden in an earlier layout is not still taken as sharing its
    // name.
    for (int16_t r = 0; r <= g.rowNameShared.ubound(); ++r) g.rowNameShared(r) = 0;

    FFit* fit = forms::isLoaded<FFit>() ? &forms::form<FFit>() : nullptr;
    for (const resultslayout::Place& p : places) {
        const bool withNames = named[static_cast<size_t>(p.set)];
        // Without names the whole set moves left by the name column, so its start values begin
        // where its names would have been.
        const int shift = setLeft[static_cast<size_t>(p.set)] - (withNames ? 0 : names);
        g.ileftpar = static_cast<int16_t>(g.ileftpar1 + shift);
        g.ileftstart = static_cast<int16_t>(g.ileftstart1 + shift);
        g.ileftend = static_cast<int16_t>(g.ileftend1 + shift);
        g.ilefterr = static_cast<int16_t>(g.ilefterr1 + shift);
        g.itopfunc = static_cast<int16_t>(resultslayout::kHeaderTop + p.line * g.ipitchrow);
        const auto k = static_cast<int16_t>(p.index);

        if (p.item == resultslayout::Item::Row) {
            // Row 0 is the design row and is never loaded. Any other row is reused only if it is
            // flagged and all four of its controls exist.
            if (k > 0 && !(g.LoadedPar(k) == 1 && LRpar.exists(k) && TRvaluei.exists(k) &&
                           LRvaluef.exists(k) && LRvaluer.exists(k))) {
                LRpar.Load(k);
                TRvaluei.Load(k);
                LRvaluef.Load(k);
                LRvaluer.Load(k);
            }
            if (k > 0) g.LoadedPar(k) = 1;
            // Reads the edges and the top just put in g, so those assignments must come first.
            LoadFitresults_f(k);
            // The name on this line in the first set is the row's own.
            if (!withNames && k <= g.rowNameShared.ubound()) {
                // Must follow LoadFitresults_f, which makes all four controls of the row visible.
                g.rowNameShared(k) = 1;
                LRpar[k].Visible(false);
            }
            if (g.itilt == 1 && p.set == 0 && p.line == g.npbck + 1)
                log("LoadFitresults   tilt=" + TRvaluei[k].Text() + "   top=" + plainText(g.itopfunc));
            continue;
        }

        // A function-name label and its cofactor label. A new one takes the name of the function it
        // repeats; the label of a further file's background is made but not shown.
        const int f = g.nfunc > 0 ? k % (g.nfunc + 1) : 0;
        const bool isNew = !LRFuncname.exists(k) || !LRFuncCofactor.exists(k);
        forms::Label& name = LRFuncname.Load(k);
        forms::Label& cofactor = LRFuncCofactor.Load(k);
        g.LoadedFunc(k) = 1;
        if (isNew) {
            cofactor.Visible(false);
            // With two functions, slots 4 and 5 give f = 1 and 2 and copy those labels' captions,
            // which are there already because the plan lists slots in rising order. In the first
            // block f equals k and the caption is left alone.
            if (f == 0 && fit != nullptr && fit->CFuncName.exists(k))
                name.Caption(fit->CFuncName[k].Caption());
            else if (f > 0 && f != k && LRFuncname.exists(f))
                name.Caption(LRFuncname[f].Caption());
        }
        if (p.item == resultslayout::Item::HiddenLabel) {
            name.Visible(false);
            cofactor.Visible(false);
            continue;
        }
        // A set without names: the label over the values' columns.
        if (!withNames) g.ileftpar = g.ileftstart;
        // Keeps the edges of the set in which the second function of the first file stands.
        if (twoFunctionsRepeated && k == 2) {
            g.ileftpar2 = g.ileftpar;
            g.ileftstart2 = g.ileftstart;
            g.ileftend2 = g.ileftend;
            g.ilefterr2 = g.ilefterr;
        }
        name.Move(g.ileftpar, g.itopfunc, 2 * g.iwidthpar, g.iheightrow);
        name.Visible(true);
        name.FontName("Arial");
        name.FontSize(g.fonth_normal);
        log("Fonction name top=" + plainText(static_cast<float>(name.Top())));
        cofactor.Move(name.Left() + name.Width() + 200, g.itopfunc, 2 * g.iwidthpar, g.iheightrow);
        cofactor.FontName("Arial");
        cofactor.FontSize(g.fonth_normal);
        cofactor.Caption("with cofactor: " + g.sCofactor(k) + ">");
        cofactor.Visible(g.icofac(k) > 0);
        log("LOADFITRESULTS kpics=" + plainText(k) + " " + name.Caption() +
            " itopfunc=" + plainText(g.itopfunc));
    }
    g.npicsa = static_cast<int16_t>(g.nfunc * g.ndlu);
    return 0;
}

// Places one row's four controls at the edges and top currently in g. If one of them is missing,
// the row is skipped and the result is still 0.
int16_t Form3::LoadFitresults_f(int16_t k) {
    if (!LRpar.exists(k) || !TRvaluei.exists(k) || !LRvaluef.exists(k) || !LRvaluer.exists(k)) return 0;
    forms::Control* const controls[] = {&LRpar[k], &TRvaluei[k], &LRvaluef[k], &LRvaluer[k]};
    const double lefts[] = {static_cast<double>(g.ileftpar), static_cast<double>(g.ileftstart),
                            static_cast<double>(g.ileftend), static_cast<double>(g.ilefterr)};
    // The start box gets iwidthval + 100 = 850, which has to agree with kStartBoxWidth, the width
    // used for the column edges and the header.
    const double widths[] = {1000, static_cast<double>(g.iwidthval + 100), static_cast<double>(g.iwidthval),
                             static_cast<double>(g.iwidthval)};
    for (int i = 0; i < 4; ++i) {
        forms::Control* c = controls[i];
        c->FontSize(g.fonth_normal);
        c->FontName("Arial");
        c->Move(lefts[i], g.itopfunc, widths[i], g.iheightrow);
        c->Visible(true);
    }
    return 0;
}

// Removes only what LoadFitresults flagged as loaded. Both loops begin at 1 because index 0 holds
// the design controls, which later rows and labels are built from.
int16_t Form3::UnLoadFitresults() {
    for (int16_t r = 1; r <= g.LoadedPar.ubound(); ++r) {
        if (g.LoadedPar(r) != 1) continue;
        LRpar.Unload(r);
        TRvaluei.Unload(r);
        LRvaluef.Unload(r);
        LRvaluer.Unload(r);
        // Resetting the flag makes the next LoadFitresults load the row anew.
        g.LoadedPar(r) = 0;
    }
    for (int16_t s = 1; s <= g.LoadedFunc.ubound(); ++s) {
        if (g.LoadedFunc(s) != 1) continue;
        LRFuncname.Unload(s);
        LRFuncCofactor.Unload(s);
        g.LoadedFunc(s) = 0;
    }
    return 0;
}
