#include "graphics/fmenuscal.h"

#include <array>
#include <cfloat>
#include <cmath>
#include <initializer_list>
#include <utility>

#include "app/logs.h"
#include "app/numeric_text.h"
#include "app/serial_run.h"
#include "graphics/axes.h"
#include "graphics/graph_renderer.h"
#include "masking/abscissa_choices.h"
#include "masking/curves.h"
#include "masking/graph_limits.h"
#include "platform/forms/message_box.h"
#include "platform/numtext.h"
#include "reduction/uncorrected_data.h"
#include "state/program_state.h"
#include "workspace/form3.h"

namespace {

constexpr int kEnter = 13;
const char* const kNewLine = "\n\r";
const char* const kInvalid = "There is an invalid character:  ";
const char* const kLimitsMessage = "Error in limits: start > end";
const char* const kKeyword = "GRAPHparameters";

constexpr std::array<const char*, 7> kOrdinates{
    "Intensity", "I*I", "1/I", "ln(I)", "Zimm__1/I=f(Q*Q)", "Kratky_Q*Q*I=f(Q)", "Q*Q*I=f(Q*Q)"};
constexpr std::array<const char*, 3> kFonts{"MS Sans Serif", "Arial", "Symbol"};

// What the symbol and font boxes take: sizes a picture can be drawn with.
constexpr double kMaxWidth = 100, kMaxSymbol = 100, kMaxFont = 200;

void log(const std::string& text) {
    g.istat = writeLog(text);
}
void debugLog(const std::string& text) {
    if (g.idebug > 0) log(text);
}

bool blank(const std::string& text) {
    return text.find_first_not_of(' ') == std::string::npos;
}

// A pair of limits the graph can be drawn between.
bool increasing(double lo, double hi) {
    return std::isfinite(lo) && std::isfinite(hi) && hi > lo;
}

double round2(double v) {
    return std::nearbyint(v * 100) / 100;
}

// Writes the list's entries by position, so that a second call changes nothing; the text stays.
void writeList(forms::ComboBox& list, std::initializer_list<const char*> entries) {
    const std::string text = list.Text();
    int at = 0;
    for (const char* e : entries) {
        if (at >= list.ListCount()) {
            list.AddItem(e);
        } else if (list.List(at) != e) {
            list.RemoveItem(at);
            list.AddItem(e, at);
        }
        ++at;
    }
    list.Text(text);
}

void showBackSubLabel() {
    if (!forms::isLoaded<Form3>()) return;
    forms::Label& label = forms::form<Form3>().Lbacksub;
    label.Visible(g.ibacksub == 1 && g.MP > 0);
}

// A box of the symbol and font settings at OK: its value, that in force for an empty box; nothing (the
// box showing the value in force again) for a refused one.
std::optional<double> boxValue(forms::TextBox& box, bool whole, double lo, double hi, double current,
                               const std::string& shown) {
    if (blank(box.Text())) {
        box.Text(shown);
        return current;
    }
    const std::optional<double> v = typedNumber(box.Text(), whole, lo, hi);
    if (!v) box.Text(shown);
    return v;
}

std::string symbolSizeText() {
    return generalSingle(g.symbsize);
}

// The ordinate code a list text chooses: its position in the list (position 8, always empty, for an empty
// text); nothing for a text the list does not hold.
std::optional<int16_t> ordinateCode(const forms::ComboBox& list, const std::string& text) {
    std::optional<int16_t> code;
    for (int p = 1; p <= 8; ++p)
        if (text == list.List(p - 1)) code = static_cast<int16_t>(p);
    return code;
}

// The recorded serial-run step of the graph settings.
void recordGraphStep(bool always) {
    if (g.nseqrank <= 0) return;
    g.istepSeq = 3;
    if (!always && g.lastSeqStep == kKeyword) return;
    g.lastSeqStep = kKeyword;
    g.istat = storeSeqStep(kKeyword);
}

} // namespace

std::string limitText(double v) {
    if (std::fabs(v) > 0.01 && std::isfinite(round2(v))) return generalDouble(round2(v));
    // A small limit keeps the significant digits a single float shows (0.005, not the 0.00499999988824129
    // of the single read, nor fifteen digits of a limit computed in doubles); the box stands for the limit
    // itself while its text stays.
    return generalDouble(v, 7);
}

std::string limitRecordText(double v) {
    const auto single = static_cast<float>(v);
    return std::isfinite(single) ? exactSingle(single) : generalDouble(v);
}

void setAbscissaChoice(const std::string& text) {
    g.menuScalAbsText = text;
    if (forms::isLoaded<FMenuScal>()) forms::form<FMenuScal>().ComboScalAbs.Text(text);
}

// ---- The window

FMenuScal::FMenuScal() : forms::Form("FMenuScal") {
    Caption("Form2");
    setGeometryTwips(0, 0, 6600, 6480);
    setCentred(true);

    LXmin.Caption("Xmin=");
    LXmin.Move(240, 360, 700, 255);
    TxtXmin.Move(960, 330, 1800, 315);
    LXmax.Caption("Xmax=");
    LXmax.Move(240, 780, 700, 255);
    TxtXmax.Move(960, 750, 1800, 315);
    LYMin.Caption("Ymin=");
    LYMin.Move(3360, 360, 700, 255);
    TxtYMin.Move(4080, 330, 1800, 315);
    LYMax.Caption("Ymax=");
    LYMax.Move(3360, 780, 700, 255);
    TxtYMax.Move(4080, 750, 1800, 315);

    LSymbWidth.Caption("Symbol + line width");
    LSymbWidth.Move(240, 1440, 2000, 255);
    TSymbWidth.Move(2280, 1410, 600, 315);
    TSymbWidth.Text("2");
    LSymbSize.Caption("Symbol  size");
    LSymbSize.Move(240, 1860, 2000, 255);
    TSymbSize.Move(2280, 1830, 600, 315);
    TSymbSize.Text("3.");
    LFontName.Caption("Font name");
    LFontName.Move(3360, 1440, 1000, 255);
    ComboFontName.Move(4380, 1410, 1800, 315);
    ComboFontName.Text("Arial");
    LFontStyle.Caption("Font style");
    LFontStyle.Move(3360, 1860, 1000, 255);
    ComboFontStyle.Move(4380, 1830, 1800, 315);
    ComboFontStyle.AddItem("normal");
    ComboFontStyle.AddItem("bold");
    ComboFontStyle.Text("normal");
    LFontSize.Caption("Font size");
    LFontSize.Move(3360, 2280, 1000, 255);
    TFontSize.Move(4380, 2250, 600, 315);
    TFontSize.Text("8");

    LMenuscalX.Caption("abscissa scale");
    LMenuscalX.Move(240, 3300, 2600, 255);
    LMenuScalY.Caption("ordinate scale");
    LMenuScalY.Move(3360, 3300, 2800, 255);
    ComboScalAbs.Move(240, 3600, 2600, 315);
    ComboScalAbs.Text("cell_number");
    ComboScalOrdi.Move(3360, 3600, 2800, 315);
    ComboScalOrdi.Text("Intensity");

    CErrorBars.Caption("error_bars_on");
    CErrorBars.Move(240, 4320, 1980, 375);
    Cgrid.Caption("grid_off");
    Cgrid.Move(2340, 4320, 1800, 375);
    Cticks.Caption("small_ticks_off");
    Cticks.Move(4260, 4320, 1980, 375);
    CBackSub.Caption("background_substracted");
    CBackSub.Move(240, 4860, 3000, 375);
    Cdetdraw.Caption("detailed drawing");
    Cdetdraw.Move(3360, 4860, 2880, 375);
    Cdefault.Caption("default_scales");
    Cdefault.Move(240, 5520, 1800, 495);
    CscaleCancel.Caption("cancel");
    CscaleCancel.Move(2400, 5520, 1560, 495);
    CScalOK.Caption("OK");
    CScalOK.Move(4440, 5520, 1560, 495);

    // A limit box the user edits no longer stands for the limit it showed.
    for (forms::TextBox* box : {&TxtXmin, &TxtXmax, &TxtYMin, &TxtYMax})
        box->onChange = [this, box] { shownOf(*box).valid = false; };
    TxtXmin.onClick = [this] { TxtXmin_Click(); };
    TxtXmax.onClick = [this] { TxtXmax_Click(); };
    TxtYMin.onClick = [this] { TxtYMin_Click(); };
    TxtYMax.onClick = [this] { TxtYMax_Click(); };
    TxtXmin.onKeyPress = [this](int& key) { TxtXmin_KeyPress(key); };
    TxtXmax.onKeyPress = [this](int& key) { TxtXmax_KeyPress(key); };
    TxtYMin.onKeyPress = [this](int& key) { TxtYMin_KeyPress(key); };
    TxtYMax.onKeyPress = [this](int& key) { TxtYMax_KeyPress(key); };
    TSymbSize.onKeyPress = [this](int& key) { TSymbSize_KeyPress(key); };
    TSymbWidth.onKeyPress = [this](int& key) { TSymbWidth_KeyPress(key); };
    ComboScalAbs.onClick = [this] { ComboScalAbs_Click(); };
    ComboScalOrdi.onClick = [this] { ComboScalOrdi_Click(); };
    ComboFontStyle.onClick = [this] { ComboFontStyle_Click(); };
    Cticks.onClick = [this] { Cticks_Click(); };
    Cgrid.onClick = [this] { Cgrid_Click(); };
    CErrorBars.onClick = [this] { CErrorBars_Click(); };
    CBackSub.onClick = [this] { CBackSub_Click(); };
    Cdetdraw.onClick = [this] { Cdetdraw_Click(); };
    CScalOK.onClick = [this] { CScalOK_Click(); };
    CscaleCancel.onClick = [this] { CscaleCancel_Click(); };

    // The graph's axis titles and its limit choice follow the two lists; once the window is closed,
    // the texts they were left with.
    axes::titleChoices().abscissa = [] {
        return forms::isLoaded<FMenuScal>() ? forms::form<FMenuScal>().ComboScalAbs.Text()
                                            : g.menuScalAbsText;
    };
    axes::titleChoices().ordinate = [] {
        return forms::isLoaded<FMenuScal>() ? forms::form<FMenuScal>().ComboScalOrdi.Text()
                                            : g.menuScalOrdiText;
    };
}

FMenuScal::~FMenuScal() {
    axes::titleChoices() = {};
}

void FMenuScal::Form_Load() {
    Cdefault.Visible(false);
    if (forms::isLoaded<Form3>()) {
        forms::Label& label = forms::form<Form3>().Lbacksub;
        label.Visible(false);
        label.Height(20);
        showBackSubLabel();
    }
    CBackSub.Caption(g.ibacksub == 0 ? "background_substraction_off" : "background_substraction_on");
    showZoneControls();
    showSettings();
    showLimits();
    if (g.iregs == 0) ComboScalAbs.Text("cell_number");
    if (g.iylim == 0) ComboScalOrdi.Text("Intensity");
    g.iScaleEdit = 0;
    Cticks.Caption(g.iticks == 0 ? "small ticks off" : "small ticks on");
    // A window made again after its close box shows the switches in force, not its design texts.
    if (g.igrid == 1) Cgrid.Caption("grid_on");
    if (g.ierrbar == 0) CErrorBars.Caption("error_bars_off");
    if (g.ifunccurves == 10) Cdetdraw.Caption("detailed_drawing_on");
}

void FMenuScal::Form_Unload() {
    g.menuScalAbsText = ComboScalAbs.Text();
    g.menuScalOrdiText = ComboScalOrdi.Text();
}

void FMenuScal::showZoneControls() {
    const bool shown = g.graphZone != "Graph";
    forms::Control* controls[] = {&LXmin,          &TxtXmin,   &LXmax,     &TxtXmax,       &LYMin,
                                  &TxtYMin,        &LYMax,     &TxtYMax,   &LSymbWidth,    &TSymbWidth,
                                  &LSymbSize,      &TSymbSize, &LFontName, &ComboFontName, &LFontStyle,
                                  &ComboFontStyle, &LFontSize, &TFontSize};
    for (forms::Control* c : controls) c->Visible(shown);
    if (shown) fillFontList();
    ComboScalAbs.Visible(true);
    ComboScalOrdi.Visible(true);
}

void FMenuScal::fillFontList() {
    writeList(ComboFontName, {kFonts[0], kFonts[1], kFonts[2]});
    if (g.fontName >= 1 && g.fontName <= 3) ComboFontName.Text(kFonts[static_cast<size_t>(g.fontName - 1)]);
}

void FMenuScal::showSettings() {
    if (!g.menuScalAbsText.empty()) ComboScalAbs.Text(g.menuScalAbsText);
    if (!g.menuScalOrdiText.empty()) ComboScalOrdi.Text(g.menuScalOrdiText);
    // A box keeps its text while it reads as the value in force ("3." for 3).
    if (strictNumber(TSymbWidth.Text()) != static_cast<double>(g.penWidth))
        TSymbWidth.Text(plainText(g.penWidth));
    if (strictNumber(TSymbSize.Text()) != static_cast<double>(g.symbsize)) TSymbSize.Text(symbolSizeText());
    if (strictNumber(TFontSize.Text()) != static_cast<double>(g.fontSize))
        TFontSize.Text(plainText(g.fontSize));
    if (!g.fontStyle.empty()) ComboFontStyle.Text(g.fontStyle);
}

void FMenuScal::showLimits() {
    showLimit(TxtXmin, g.xmin);
    showLimit(TxtXmax, g.xmax);
    showLimit(TxtYMin, g.ymin);
    showLimit(TxtYMax, g.ymax);
}

FMenuScal::ShownLimit& FMenuScal::shownOf(const forms::TextBox& box) {
    return const_cast<ShownLimit&>(std::as_const(*this).shownOf(box));
}

const FMenuScal::ShownLimit& FMenuScal::shownOf(const forms::TextBox& box) const {
    if (&box == &TxtXmin) return shownLimits_[0];
    if (&box == &TxtXmax) return shownLimits_[1];
    if (&box == &TxtYMin) return shownLimits_[2];
    return shownLimits_[3];
}

void FMenuScal::showLimit(forms::TextBox& box, double v) {
    showLimit(box, v, limitText(v));
}

void FMenuScal::showLimit(forms::TextBox& box, double v, const std::string& text) {
    box.Text(text);
    shownOf(box) = {text, v, true};
}

std::optional<double> FMenuScal::limitIn(const forms::TextBox& box, bool tell) const {
    const ShownLimit& shown = shownOf(box);
    const std::string text = box.Text();
    if (shown.valid && text == shown.text) return shown.value;
    // The single the text stands for as typed, the largest included.
    const std::optional<float> v = tell ? typedSingle(text) : singleOfText(text);
    return v ? std::optional<double>(*v) : std::nullopt;
}

void FMenuScal::showSwitches() {
    CErrorBars.Caption(g.ierrbar == 1 ? "error_bars_on" : "error_bars_off");
    Cgrid.Caption(g.igrid == 1 ? "grid_on" : "grid_off");
    CBackSub.Caption(g.ibacksub == 1 ? "background_substraction_on" : "background_substraction_off");
}

int16_t FMenuScal::CombosInit() {
    ComboScalAbs.Top(3600);
    ComboScalOrdi.Top(3600);
    const auto& abscissae = kAbscissaChoices;
    writeList(ComboScalAbs, {abscissae[0].name, abscissae[1].name, abscissae[2].name, abscissae[3].name,
                             abscissae[4].name});
    writeList(ComboScalOrdi, {kOrdinates[0], kOrdinates[1], kOrdinates[2], kOrdinates[3], kOrdinates[4],
                              kOrdinates[5], kOrdinates[6]});
    return 0;
}

// ---- Limit boxes

void FMenuScal::limitBoxClick(forms::TextBox& box, double& limit, Axis axis) {
    const bool abscissa = axis == Axis::Abscissa;
    g.graphZone = abscissa ? "abscissa" : "ordinate";
    if (blank(box.Text())) return;
    const std::optional<double> v = limitIn(box);
    if (!v) {
        showLimit(box, limit);
        return;
    }
    const double value = static_cast<float>(*v);
    // The value goes into the graph at once only while its pair stays in order: a start typed beyond
    // the old end waits for OK, which checks the two together.
    const bool start = &box == &TxtXmin || &box == &TxtYMin;
    const double lo = start ? value : (abscissa ? g.xmin : g.ymin);
    const double hi = start ? (abscissa ? g.xmax : g.ymax) : value;
    if (increasing(lo, hi)) limit = value;
    g.iScaleEdit = abscissa ? 1 : 2;
}

void FMenuScal::TxtXmin_Click() {
    limitBoxClick(TxtXmin, g.xmin, Axis::Abscissa);
}
void FMenuScal::TxtXmax_Click() {
    limitBoxClick(TxtXmax, g.xmax, Axis::Abscissa);
}
void FMenuScal::TxtYMin_Click() {
    limitBoxClick(TxtYMin, g.ymin, Axis::Ordinate);
}
void FMenuScal::TxtYMax_Click() {
    limitBoxClick(TxtYMax, g.ymax, Axis::Ordinate);
}
void FMenuScal::TxtXmin_KeyPress(int& key) {
    if (key == kEnter) TxtXmin_Click();
}
void FMenuScal::TxtXmax_KeyPress(int& key) {
    if (key == kEnter) TxtXmax_Click();
}
void FMenuScal::TxtYMin_KeyPress(int& key) {
    if (key == kEnter) TxtYMin_Click();
}
void FMenuScal::TxtYMax_KeyPress(int& key) {
    if (key == kEnter) TxtYMax_Click();
}

// ---- Symbol and font

void FMenuScal::TSymbSize_KeyPress(int& key) {
    if (key != kEnter || blank(TSymbSize.Text())) return;
    if (const auto v = typedNumber(TSymbSize.Text(), false, 0, kMaxSymbol))
        g.symbsize = static_cast<float>(*v);
    else
        TSymbSize.Text(symbolSizeText());
}

void FMenuScal::TSymbWidth_KeyPress(int& key) {
    if (key != kEnter || blank(TSymbWidth.Text())) return;
    if (const auto v = typedNumber(TSymbWidth.Text(), true, 1, kMaxWidth))
        g.penWidth = static_cast<int16_t>(*v);
    else
        TSymbWidth.Text(plainText(g.penWidth));
}

void FMenuScal::ComboFontStyle_Click() {
    g.fontStyle = ComboFontStyle.Text();
}

// ---- Switches

namespace {

// A two-state switch: 0 and 1 swap, with the caption of the new state; another value is left alone.
void toggle(int16_t& value, forms::CommandButton& button, const char* on, const char* off) {
    if (value != 0 && value != 1) return;
    value = static_cast<int16_t>(1 - value);
    button.Caption(value == 1 ? on : off);
}

} // namespace

void FMenuScal::CErrorBars_Click() {
    toggle(g.ierrbar, CErrorBars, "error_bars_on", "error_bars_off");
}

void FMenuScal::Cgrid_Click() {
    toggle(g.igrid, Cgrid, "grid_on", "grid_off");
}

void FMenuScal::Cticks_Click() {
    toggle(g.iticks, Cticks, "small_ticks_on", "small_ticks_off");
}

void FMenuScal::Cdetdraw_Click() {
    // Function numbers set by the fit (1, 3 to 9) are left to it.
    if (g.ifunccurves == 0 || g.ifunccurves == 2) {
        g.ifunccurves = 10;
        Cdetdraw.Caption("detailed_drawing_on");
    } else if (g.ifunccurves == 10) {
        g.ifunccurves = 0;
        Cdetdraw.Caption("detailed_drawing_off");
    }
}

void FMenuScal::CBackSub_Click() {
    toggle(g.ibacksub, CBackSub, "background_substraction_on", "background_substraction_off");
    showBackSubLabel();
}

// ---- Lists

void FMenuScal::ComboScalAbs_Click() {
    log("Click on  ComboScalAbs  to change abscissa scale");
    g.istat = comboScalAbs_f();
}

void FMenuScal::ComboScalOrdi_Click() {
    log("Click on  ComboScalOrdi  to change ordinate scale");
    g.istat = comboScalOrdi_f();
}

int16_t FMenuScal::comboScalAbs_f() {
    const std::string text = ComboScalAbs.Text();
    g.menuScalAbsText = text;
    if (text == "cell_number") {
        if (g.iregs > 0) g.iregs = 2;
        g.iiq = 1;
        g.iscalAbs = 1;
        g.xmin = g.xminS(1);
        g.xmax = g.xmaxS(1);
    } else {
        g.iregs = 2;
        g.iiq = 2;
        g.xmin = g.xminS(2);
        g.xmax = g.xmaxS(2);
        if (const AbscissaChoice* c = abscissaChoiceNamed(text)) g.iscalAbs = c->iscalAbs;
    }
    // Stored limits never computed (an empty range) are computed afresh by the curve computation.
    if (g.iregs == 2 && !increasing(g.xmin, g.xmax)) g.iregs = 0;
    showLimit(TxtXmin, g.xmin);
    showLimit(TxtXmax, g.xmax);
    return 0;
}

int16_t FMenuScal::comboScalOrdi_f() {
    const std::string text = ComboScalOrdi.Text();
    g.menuScalOrdiText = text;
    if (const std::optional<int16_t> code = ordinateCode(ComboScalOrdi, text)) g.iscalOrdi = *code;

    if (g.iscalOrdi == 1) {
        bool replayed = false;
        if (g.graphParKey == kKeyword && g.iOldProcess > 0) {
            // The replay has checked the boxes; limits out of order are not taken.
            const auto lo = limitIn(TxtYMin, false), hi = limitIn(TxtYMax, false);
            if (lo && hi && increasing(static_cast<float>(*lo), static_cast<float>(*hi))) {
                g.ymin = static_cast<float>(*lo);
                g.ymax = static_cast<float>(*hi);
                g.yminS(3) = g.ymin;
                g.ymaxS(3) = g.ymax;
                g.iylim = 3;
                replayed = true;
            }
        }
        if (!replayed) {
            g.ymin = g.yminS(1);
            g.ymax = g.ymaxS(1);
            // Intensity limits never computed, or never typed, are the curves' own range: computed afresh,
            // since the curves may have changed while another ordinate was shown.
            g.iylim = g.ylimTyped(1) != 0 && increasing(g.ymin, g.ymax) ? 1 : 0;
        }
    } else {
        // A newly chosen ordinate takes limits of its own.
        g.iylim = 2;
        g.ylimTyped(2) = 0;
    }

    if (g.iscalOrdi == 5 || g.iscalOrdi == 7 || g.iscalOrdi == 8) {
        g.iiq = 2;
        g.iscalAbs = 2;
        g.iregs = 2;
        g.iylim = 2;
    } else if (g.iscalOrdi == 6) {
        g.iiq = 2;
        g.iscalAbs = 1;
        ComboScalAbs.Text("Q");
        g.iregs = 2;
        g.iylim = 2;
    }
    if (g.iscalAbs == 2) ComboScalAbs.Text("Q*Q");
    comboScalAbs_f();
    showLimit(TxtYMin, g.ymin);
    showLimit(TxtYMax, g.ymax);
    return 0;
}

// ---- OK and Cancel

int16_t FMenuScal::CScalOK_f() {
    // Curves would be regrouped from maps not corrected yet.
    if (stopForUncorrectedData()) return kRefused;
    // The two limits of a pair as OK takes them (single floats); false after the message that refused
    // them.
    auto readPair = [this](forms::TextBox& minBox, forms::TextBox& maxBox, double currentMin,
                           double currentMax, double& lo, double& hi) {
        const std::optional<double> a = limitIn(minBox);
        if (!a) {
            showLimit(minBox, currentMin);
            return false;
        }
        const std::optional<double> b = limitIn(maxBox);
        if (!b) {
            showLimit(maxBox, currentMax);
            return false;
        }
        lo = static_cast<float>(*a);
        hi = static_cast<float>(*b);
        if (!increasing(lo, hi)) {
            forms::MsgBox(kLimitsMessage);
            return false;
        }
        return true;
    };

    for (forms::TextBox* box : {&TxtXmin, &TxtXmax, &TxtYMin, &TxtYMax})
        if (blank(box->Text())) box->Text("0");

    // Every pair the OK takes is checked: the one edited, or all four set by a replay.
    const bool replayed = g.iScaleEdit == 3;
    const bool takeX = replayed ? replayAbscissa_ : g.graphZone == "abscissa" && g.iScaleEdit == 1;
    const bool takeY = replayed ? replayOrdinate_ : g.graphZone == "ordinate" && g.iScaleEdit == 2;
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    if (takeX && !readPair(TxtXmin, TxtXmax, g.xmin, g.xmax, x0, x1)) return kRefused;
    if (takeY && !readPair(TxtYMin, TxtYMax, g.ymin, g.ymax, y0, y1)) return kRefused;

    const auto width = boxValue(TSymbWidth, true, 1, kMaxWidth, g.penWidth, plainText(g.penWidth));
    if (!width) return kRefused;
    const auto size = boxValue(TSymbSize, false, 0, kMaxSymbol, g.symbsize, symbolSizeText());
    if (!size) return kRefused;
    const auto font = boxValue(TFontSize, true, 1, kMaxFont, g.fontSize, plainText(g.fontSize));
    if (!font) return kRefused;

    if (takeX) {
        g.xmin = x0;
        g.xmax = x1;
        // Limits typed just after a new abscissa was chosen give way to that choice; a replay's stand.
        if (replayed || g.iregs != 2) {
            g.iregs = 3;
            g.xminS(3) = x0;
            g.xmaxS(3) = x1;
        }
    }
    if (takeY) {
        g.ymin = y0;
        g.ymax = y1;
        const long e = g.iscalOrdi == 1 ? 1 : 2;
        g.yminS(e) = y0;
        g.ymaxS(e) = y1;
        // The curve computation keeps the limits of element 3 once it has drawn (iylim 3); a replay's
        // limits stand for every ordinate, as they were drawn.
        g.yminS(3) = y0;
        g.ymaxS(3) = y1;
        if (replayed) g.iylim = 3;
        // Typed before any curve was computed, they are not the default limits the curve would replace.
        if (g.iylim == 0) g.iylim = 1;
        // Typed limits stay for the next curves; a record's stay where the user had typed them.
        g.ylimTyped(e) = replayed ? replayTypedOrdinate_ : 1;
    }
    // The font controls are hidden when the plotting area itself was clicked; a replayed record brings
    // its font whatever was clicked last.
    if (g.graphZone != "Graph" || replayed)
        for (size_t i = 0; i < kFonts.size(); ++i)
            if (ComboFontName.Text() == kFonts[i]) g.fontName = static_cast<int16_t>(i + 1);
    g.fontSize = static_cast<int16_t>(*font);
    g.fontStyle = ComboFontStyle.Text();
    g.penWidth = static_cast<int16_t>(*width);
    g.symbsize = static_cast<float>(*size);
    g.iScaleEdit = 0;

    debugLog("In FCOK_f  call pgrg");
    g.istat = pgrg();
    debugLog("In FCOK_f  call DrawGraph");
    g.lstat = DRAWGRAPH();
    Hide();
    // The record holds the limits the graph was drawn with, as typed; the boxes show them rounded.
    showLimits();

    // In every mode, so that the history of a replay is the history replayed and a serial run prepared
    // by a replay plays these settings; the fast-start file takes them while no fast start runs.
    const history::Lines record = history::graphParametersRecord(settingsRecord());
    history::appendRecord(record, g.iOldProcess < 3);
    if (g.GraphParamSeq.empty()) g.GraphParamSeq = record[1];
    g.GraphParamSeq2 = record[1];
    return 0;
}

history::GraphParametersRecord FMenuScal::settingsRecord() const {
    return {limitRecordText(g.xmin),
            limitRecordText(g.xmax),
            limitRecordText(g.ymin),
            limitRecordText(g.ymax),
            ComboScalAbs.Text(),
            ComboScalOrdi.Text(),
            TSymbWidth.Text(),
            TSymbSize.Text(),
            ComboFontName.Text(),
            ComboFontStyle.Text(),
            TFontSize.Text(),
            g.ierrbar,
            g.ibacksub,
            g.qext,
            g.subpix};
}

void FMenuScal::CScalOK_Click() {
    log("Click on  CScalOK  to validate GRAPH scale changes");
    const int16_t status = CScalOK_f();
    g.istat = status;
    if (status == 0) recordGraphStep(true);
}

void FMenuScal::CscaleCancel_Click() {
    Hide();
}

// ---- Replay and serial run

namespace {

// A number as a box of the window takes it, without a message: nothing when it is not one.
std::optional<double> boxNumber(const std::string& text, bool whole = false, double lo = -FLT_MAX,
                                double hi = FLT_MAX) {
    if (numTextE(text, g.nValidNum) != "0") return std::nullopt;
    const std::optional<double> v = strictNumber(text);
    if (!v || !(*v >= lo && *v <= hi) || (whole && *v != std::trunc(*v))) return std::nullopt;
    return v;
}

// A limit of a record as the graph takes it: the single its text stands for, the largest included (the
// map's records take it so too).
std::optional<double> recordLimit(const std::string& text) {
    if (numTextE(text, g.nValidNum) != "0") return std::nullopt;
    const std::optional<float> v = singleOfText(text);
    return v ? std::optional<double>(*v) : std::nullopt;
}

// Why a settings line cannot be taken, naming the box and the text it would get; nothing when every
// box takes its field. A line is taken whole or not at all.
std::optional<std::string> recordRefusal(const history::GraphParametersRecord& r) {
    const std::string nl = kNewLine;
    for (const auto& [box, text] : {std::pair{"Xmin=", &r.xmin}, std::pair{"Xmax=", &r.xmax},
                                    std::pair{"Ymin=", &r.ymin}, std::pair{"Ymax=", &r.ymax}})
        if (!recordLimit(*text))
            return box + *text + ": this is not a number from " + exactSingle(-FLT_MAX) + " to " +
                   exactSingle(FLT_MAX);
    const struct {
        const char* box;
        const std::string& text;
        bool whole;
        double lo, hi;
    } fields[] = {{"Symbol + line width ", r.symbolWidth, true, 1, kMaxWidth},
                  {"Symbol  size ", r.symbolSize, false, 0, kMaxSymbol},
                  {"Font size ", r.fontSize, true, 1, kMaxFont}};
    for (const auto& f : fields)
        if (!boxNumber(f.text, f.whole, f.lo, f.hi))
            return std::string(f.box) + f.text + ": this is not " +
                   (f.whole ? "a whole number" : "a number") + " from " +
                   generalSingle(static_cast<float>(f.lo)) + " to " + generalSingle(static_cast<float>(f.hi));
    if (!increasing(*recordLimit(r.xmin), *recordLimit(r.xmax)))
        return kLimitsMessage + nl + "Xmin=" + r.xmin + "  Xmax=" + r.xmax;
    if (!increasing(*recordLimit(r.ymin), *recordLimit(r.ymax)))
        return kLimitsMessage + nl + "Ymin=" + r.ymin + "  Ymax=" + r.ymax;
    return std::nullopt;
}

// Whether a record's pair of limits reads as the limits lo, hi (as a record writes them).
bool recordHolds(const std::string& recordLo, const std::string& recordHi, double lo, double hi) {
    return recordLimit(recordLo) == recordLimit(limitRecordText(lo)) &&
           recordLimit(recordHi) == recordLimit(limitRecordText(hi));
}

// Whether the ordinate limits of a record, about to be replayed for ordinate code `code`, were typed by the
// user. The record holds the limits drawn, typed or not: those the program gives by itself (the ones in force
// for the ordinate kept, the automatic ones of an ordinate newly chosen) were not typed. Intensity limits
// chosen back come from the curve's own range, which the record cannot be compared with before the curve is
// computed: they stay as typed or not as they were.
bool typedOrdinateLimits(const history::GraphParametersRecord& r, int16_t code) {
    if (code == g.iscalOrdi)
        return !recordHolds(r.ymin, r.ymax, g.ymin, g.ymax) || g.ylimTyped(code == 1 ? 1 : 2) != 0;
    if (code == 1) return g.ylimTyped(1) != 0;
    const graph_limits::Range automatic = automaticOrdinateLimits(code);
    return !recordHolds(r.ymin, r.ymax, automatic.from, automatic.to);
}

} // namespace

int16_t FMenuScal::applyRecord(const history::GraphParametersRecord& r, bool serial, std::string* refusal) {
    // Refused, the record changes nothing.
    if (const std::optional<std::string> why = recordRefusal(r)) {
        log("GRAPHparameters refused: " + *why);
        if (refusal)
            *refusal = *why;
        else
            forms::MsgBox(*why);
        return kRefused;
    }
    CombosInit();
    replayTypedOrdinate_ =
        typedOrdinateLimits(r, ordinateCode(ComboScalOrdi, r.ordinate).value_or(g.iscalOrdi));

    // The limits as the record holds them; the boxes show them rounded.
    g.xmin = *recordLimit(r.xmin);
    g.xmax = *recordLimit(r.xmax);
    g.ymin = *recordLimit(r.ymin);
    g.ymax = *recordLimit(r.ymax);
    showLimits();
    bool xTaken = true;
    const double recordXmin = g.xmin, recordXmax = g.xmax;
    const double recordYmin = g.ymin, recordYmax = g.ymax;

    ComboScalAbs.Text(r.abscissa);
    ComboScalOrdi.Text(r.ordinate);
    TSymbWidth.Text(r.symbolWidth);
    TSymbSize.Text(r.symbolSize);
    ComboFontName.Text(r.fontName);
    ComboFontStyle.Text(r.fontStyle);
    TFontSize.Text(r.fontSize);
    g.ierrbar = r.ierrbar;
    if (!serial) {
        g.ibacksub = r.ibacksub;
        g.qext = r.qext;
        g.subpix = r.subpix;
    }
    showSwitches();
    showBackSubLabel();

    g.iScaleEdit = 3;
    const int16_t abscissaBefore = g.iscalAbsCur;
    const int32_t kindBefore = g.iiq;
    comboScalAbs_f();
    comboScalOrdi_f();
    // The regrouping (its origin and scale factor) is set when a scale is chosen and kept while limits
    // are typed. A record of another scale was confirmed after its choice had set it: it is set here the
    // same way. Limits that read as the ones computed were not typed: the computed ones stand, since
    // older records hold them rounded and the regrouping starts at the lower one.
    if (g.iscalAbs != abscissaBefore || g.iiq != kindBefore) {
        g.istat = PGRGLIMT();
        if (recordLimit(limitText(g.xmin)) == recordXmin && recordLimit(limitText(g.xmax)) == recordXmax)
            xTaken = false;
    }
    // The list choices put the stored limits of their unit into the boxes: the record's go back, for OK
    // to take.
    if (xTaken) {
        showLimit(TxtXmin, recordXmin);
        showLimit(TxtXmax, recordXmax);
    }
    showLimit(TxtYMin, recordYmin);
    showLimit(TxtYMax, recordYmax);
    replayAbscissa_ = xTaken;
    const int16_t status = CScalOK_f();
    replayAbscissa_ = replayOrdinate_ = true;
    // A refused box leaves nothing half set for the next OK.
    if (status != 0) g.iScaleEdit = 0;
    return status;
}

int16_t openGraphSettings(const std::string& zone) {
    g.graphZone = zone;
    FMenuScal& w = forms::form<FMenuScal>();
    w.Show();
    const int16_t status = w.CombosInit();
    g.istat = status;
    // The window may have been made while the graph area itself was the zone: the boxes come back.
    w.showZoneControls();
    if (g.iregs == 0)
        w.ComboScalAbs.Text("cell_number");
    else if (g.iregs > 0 && !g.sAbscissa.empty())
        w.ComboScalAbs.Text(g.sAbscissa);
    if (g.iylim == 0)
        w.ComboScalOrdi.Text("Intensity");
    else if (g.iylim > 0 && !g.sOrdinate.empty())
        w.ComboScalOrdi.Text(g.sOrdinate);
    w.showLimits();
    if (g.ymax > 100) {
        w.showLimit(w.TxtYMin, g.ymin, generalDouble(round2(g.ymin)));
        w.showLimit(w.TxtYMax, g.ymax, generalDouble(round2(g.ymax)));
    }
    return status;
}

int16_t graphSettingsFirstLayout() {
    FMenuScal& w = forms::form<FMenuScal>();
    w.Show();
    w.CombosInit();
    w.ComboScalAbs.Visible(true);
    w.ComboScalOrdi.Visible(true);
    w.ComboScalAbs.Text("Q");
    w.ComboScalOrdi.Text("Intensity");
    // Only the scales are chosen here: ordinate limits not yet computed for these curves (the reading's
    // 0 to 1.1 times the largest intensity) are left to the curve computation, which gives them their margin.
    const int16_t iylim = g.iylim;
    g.istat = w.comboScalAbs_f();
    g.istat = w.comboScalOrdi_f();
    if (iylim == 0) g.iylim = 0;
    g.istat = w.CScalOK_f();
    return 0;
}

int16_t replayGraphParamsRecord(const std::string& argumentLine, std::string* refusal) {
    g.graphParKey = kKeyword;
    std::string why;
    const std::optional<history::GraphParametersRecord> r =
        history::parseGraphParametersLine(argumentLine, &why);
    if (!r) {
        log("GRAPHparameters: a line that " + why + " is not replayed: " + lineExcerpt(argumentLine));
        if (refusal)
            *refusal = "the line " + why;
        else
            forms::MsgBox("The GRAPHparameters line " + why + ":" + std::string(kNewLine) +
                          lineExcerpt(argumentLine));
        return FMenuScal::kRefused;
    }
    FMenuScal& w = forms::form<FMenuScal>();
    const int16_t status = w.applyRecord(*r, false, refusal);
    if (status == 0) recordGraphStep(false);
    return status;
}

int16_t serialGraphParamsStep() {
    // OK in a fresh run changes the lines: both are taken first.
    const std::string lines[] = {g.GraphParamSeq, g.GraphParamSeq2};
    const char* const heads[] = {"In TimerSeq GraphParamSeq=", "In TimerSeq GraphParamSeq2="};
    for (int pass = 0; pass < 2; ++pass) {
        if (lines[pass].empty()) continue;
        log(heads[pass] + lines[pass]);
        const std::optional<history::GraphParametersRecord> r =
            history::parseGraphParametersLine(lines[pass]);
        if (!r) continue;
        FMenuScal& w = forms::form<FMenuScal>();
        log("In RUNSEQUENCE line GRAPHparameters -> call CScalOK_f");
        g.istat = w.applyRecord(*r, true);
        // Refused, the file's later steps would work under the settings before.
        if (g.istat != 0) return g.istat;
        log("RUNSEQUENCE  after CSalOK imask=" + plainText(g.imask) + "  MP=" + plainText(g.MP) +
            "  icod=" + plainText(g.icod));
        g.lstat = DRAWGRAPH();
    }
    return 0;
}
