#include "graphics/map_readout.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/utilities.h"
#include "fit/model_entry.h"
#include "fit_setup/parameter_table.h"
#include "graphics/map_renderer.h"
#include "masking/fhole.h"
#include "masking/q_conversions.h"
#include "platform/forms/message_box.h"
#include "platform/numtext.h"
#include "reduction/uncorrected_data.h"
#include "state/program_state.h"
#include "workspace/form3.h"

namespace map_readout {

namespace {

using colour_index::IntensityType;

// The cell size of an image that has none (a placement not made yet): one pixel, so that no division
// by 0 gives a cell.
double usable(double size) {
    return size > 0 && std::isfinite(size) ? size : 1.0;
}

// Inverse of the data maps' transform (kinds 0 to 2): the value whose transformed form is t. The
// transforms show nothing at or below 0, so a t below that of the smallest positive value gives 0.
double dataInverse(double t, IntensityType type) {
    switch (type) {
    case IntensityType::LnI:
        return std::max(std::exp(t) - 0.0001, 0.0);
    case IntensityType::SqrtI:
        return t > 0 ? std::max(t * t - 0.0001, 0.0) : 0.0;
    case IntensityType::LnLnI:
        return std::exp(std::exp(t));
    case IntensityType::SqrtSqrtI:
        return t > 0 ? t * t * t * t : 0.0;
    default:
        return t;
    }
}

// Inverse of the difference map's signed transform (kind 3): a negative difference stays negative.
double differenceInverse(double t, IntensityType type) {
    switch (type) {
    case IntensityType::LnI:
        return t < 0 ? -std::expm1(-t) : std::expm1(t);
    case IntensityType::SqrtI: {
        const double m = std::max(t * t - 0.0001, 0.0);
        return t < 0 ? -m : m;
    }
    default:
        return dataInverse(t, type);
    }
}

} // namespace

CellHit cellAt(const Image& image, double x, double y) {
    // The pixel under the mouse, taken at its centre, as the renderer indexes its pixels.
    const double sx = usable(image.sx), sy = usable(image.sy);
    const double px = std::floor(x) + 0.5 - image.x0, py = std::floor(y) + 0.5 - image.y0;
    CellHit h;
    const double column = std::floor(px / sx), fromTop = std::floor(py / sy);
    h.i = static_cast<int32_t>(std::clamp(column, -1e6, 1e6)) + 1;
    h.j = image.ny - static_cast<int32_t>(std::clamp(fromTop, -1e6, 1e6));
    h.u = px / sx;
    h.v = image.ny - py / sy;
    h.onImage = h.i >= 1 && h.i <= image.nx && h.j >= 1 && h.j <= image.ny;
    h.clampedI = static_cast<int16_t>(std::clamp(h.i, 1, std::max(image.nx, 1)));
    h.clampedJ = static_cast<int16_t>(std::clamp(h.j, 1, std::max(image.ny, 1)));
    return h;
}

std::string R2(double v) {
    return plainText(static_cast<float>(std::nearbyint(v * 100) / 100));
}

std::string panelMessage(int32_t jf, int32_t i, int32_t j, float I, float V, std::optional<float> model) {
    std::string text = "  DataFile = " + plainText(jf) + "   i=" + plainText(i) + "   j=" + plainText(j);
    if (model)
        text += "   Imeasured=" + plainText(I) + "   Icalculated=" + R2(*model);
    else
        text += "   I=" + plainText(I);
    return text + "   var(I)=" + R2(V);
}

std::string embeddedText(int32_t f, int32_t i, int32_t j, float I, float ratio, float V,
                         std::optional<float> model) {
    const std::string n = plainText(f);
    std::string text = "file " + n + "   i=" + plainText(i) + "   j=" + plainText(j) + "   I=" + plainText(I);
    if (model) text += (f == 1 ? "   Icalc=" : "   Icalc" + n + "=") + R2(*model);
    // The third file's model text has a single blank before its ratio.
    text += (model && f == 3 ? " ratio" : "  ratio") + n + "=" + R2(1.0 / ratio);
    return text + "   var(I)=" + R2(V);
}

std::string qLine(float qx, float qy) {
    auto R4 = [](float v) { return plainText(static_cast<float>(std::nearbyint(v * 10000.0) / 10000)); };
    return "Qx=" + R4(qx) + "  Qy=" + R4(qy);
}

std::optional<float> levelValue(int32_t level, const colour_index::ColourScale& s, float ncolMid,
                                float rangeMD) {
    if (!(s.ncolmap > 0)) return std::nullopt;
    const double L = level;
    if (s.imodel >= 4) {
        // The weighted maps hold ncolMid x (data - model) / (rangeMD x error) + ncolMid, already a level.
        if (ncolMid == 0) return std::nullopt;
        return static_cast<float>((L - ncolMid) * rangeMD / ncolMid);
    }
    if (s.imodel == 3) {
        const double span = static_cast<double>(s.ImodMinT) + static_cast<double>(s.ImodMaxT) + 0.0001;
        return static_cast<float>(differenceInverse((L - s.ncolmap * 0.5) * span / s.ncolmap, s.type));
    }
    return static_cast<float>(dataInverse(s.lo + L * (s.hi - s.lo + 0.0001) / s.ncolmap, s.type));
}

} // namespace map_readout

namespace {

using namespace map_readout;

const char* const kNewLine = "\n\r";

// The image of data file f as the map renderer placed and painted it (a zero cell size falls back to
// dc, as in the colour indexing).
Image imageOf(int32_t f) {
    Image im;
    im.nx = g.nx;
    im.ny = g.ny;
    if (f < 1 || f > 16) return im;
    im.x0 = static_cast<double>(g.ixPanel1(f)) + g.tr(1, f);
    im.y0 = static_cast<double>(g.iyPanel1(f)) + g.tr(4, f);
    im.sx = g.tr(2, f) != 0 ? g.tr(2, f) : g.dc;
    im.sy = g.tr(6, f) != 0 ? g.tr(6, f) : g.dc;
    return im;
}

// The distance factors of data file f that the model evaluation and the Q conversion read; a file
// without a wavelength or distance keeps the ratios at 1.
void distanceFactors(int32_t f) {
    const long s = g.Nbc + f, first = g.Nbc + 1;
    const double cell = static_cast<double>(g.binning) * g.Ecell;
    if (cell != 0) {
        g.distCur = g.Dist(s) / cell;
        if (f == 1) g.distRef = g.distCur;
    }
    if (g.Wav(s) * g.Dist(s) == 0.0f) {
        g.ratioWavel = g.ratioDist = g.ratioWD = 1.0;
        return;
    }
    g.ratioWavel = static_cast<double>(g.Wav(first)) / g.Wav(s);
    g.ratioDist = static_cast<double>(g.Dist(first)) / g.Dist(s);
    g.ratioWD = g.ratioDist * g.ratioWavel;
}

// Intensity and variance of cell (i, j) of data file f; a cell beyond the loaded maps reads 0.
void readCell(int16_t i, int16_t j, int32_t f, float& I, float& V) {
    g.ipix = pixelIndex(i, j, static_cast<int16_t>(f));
    I = V = 0;
    if (g.ipix < g.SampleInt.lbound() || g.ipix > g.SampleInt.ubound()) return;
    const float e = g.SampleErr(g.ipix);
    I = g.SampleInt(g.ipix);
    V = e * e;
}

// The model at cell (i, j) of data file f.
float modelAt(int32_t f, int32_t i, int32_t j) {
    g.jfcur = static_cast<int16_t>(f);
    g.A1 = i;
    g.A2 = j;
    return static_cast<float>(pmodel());
}

// Intensity divisor of data file f in the embedding modes, as the map renderer divides its values; mode
// 5 divides every file's ratio by its forced ratio. A ratio that gives no number leaves the values as
// they are.
float embeddingRatio(int32_t f) {
    const float ratio = map_renderer::fileFactor(f);
    return ratio != 0 && std::isfinite(ratio) ? ratio : 1.0f;
}

// The data file whose panel holds the rounded position (X, Y), the last one when panels overlap; 0
// when none does (a panel's border belongs to none).
int32_t panelAt(int32_t X, int32_t Y) {
    int32_t jf = 0;
    const int32_t files = std::clamp<int32_t>(g.ndlu, 0, 16);
    for (int32_t f = 1; f <= files; ++f)
        if (g.ixPanel1(f) < X && X < g.ixPanel2(f) && g.iyPanel1(f) < Y && Y < g.iyPanel2(f)) jf = f;
    return jf;
}

// Panel read-out. Returns false when the click lies outside every panel.
bool panelReadout(float x, float y) {
    const auto X = static_cast<int32_t>(std::nearbyint(x)), Y = static_cast<int32_t>(std::nearbyint(y));
    const int32_t jf = panelAt(X, Y);
    if (jf == 0) {
        forms::MsgBox("The mouse points outside the range");
        return false;
    }
    distanceFactors(jf);
    const CellHit hit = cellAt(imageOf(jf), x, y);
    const int16_t i = hit.clampedI, j = hit.clampedJ;
    float I = 0, V = 0;
    readCell(i, j, jf, I, V);
    g.Iclick = I;
    if (g.holeMouse == 1) {
        // The hole dialog waits for a point: the cell is its next corner, and nothing is shown.
        holeMapClick(i, j);
        return true;
    }
    std::optional<float> model;
    if (fitOfDataInForce()) model = modelAt(jf, i, j);
    forms::MsgBox(panelMessage(jf, i, j, I, V, model));
    return true;
}

// One embedded file's read-out at (x, y): its text and Q line. Returns false when the point is off
// the file's image.
bool embeddedFile(int32_t f, float x, float y, std::string& text, std::string& q) {
    const float ratio = embeddingRatio(f);
    distanceFactors(f);
    const CellHit hit = cellAt(imageOf(f), x, y);
    if (!hit.onImage) return false;
    const int16_t i = hit.clampedI, j = hit.clampedJ;
    float I = 0, V = 0;
    readCell(i, j, f, I, V);
    I /= ratio;
    if (f == 1) g.Iclick = I;
    std::optional<float> model;
    q.clear();
    if (fitOfDataInForce()) {
        const auto Qx = cellToUnit(static_cast<float>(hit.u), 1, 2, static_cast<int16_t>(g.k),
                                   static_cast<float>(g.ratioWD), static_cast<int16_t>(f));
        const auto Qy = cellToUnit(static_cast<float>(hit.v), 2, 2, static_cast<int16_t>(g.k),
                                   static_cast<float>(g.ratioWD), static_cast<int16_t>(f));
        q = qLine(Qx, Qy);
        model = modelAt(f, i, j);
    }
    text = embeddedText(f, i, j, I, ratio, V, model);
    return true;
}

// Embedding modes: files 1, 2 and 3 read at the same position, shown together.
void embeddedReadout(float x, float y) {
    std::string text1, q1;
    if (!embeddedFile(1, x, y, text1, q1)) return;
    if (g.ndlu < 2) return;
    std::string message =
        "Mouse at xm=" + plainText(x) + "  ym=" + plainText(y) + kNewLine + q1 + kNewLine + text1;
    const int32_t last = g.ndlu == 3 ? 3 : 2;
    for (int32_t f = 2; f <= last; ++f) {
        std::string text, q;
        if (!embeddedFile(f, x, y, text, q)) {
            text = "mouse out of map of file " + plainText(f);
            q.clear();
        }
        message += kNewLine + q + kNewLine + text;
    }
    if (g.ndlu == 2 || g.ndlu == 3) forms::MsgBox(message);
}

// The colour level under picture row Y: on the bar, the level painted in that row; beyond its ends, the
// level the bar's rule gives there (up to 256 above it).
int16_t levelUnder(int32_t Y) {
    if (Y >= g.ybar && Y < g.ybar + g.hbar && g.pixPerLevel > 0) {
        colour_index::BarLayout bar;
        bar.ncolbar = g.ncolbar;
        bar.xbar = g.xbar;
        bar.ybar = g.ybar;
        bar.pixPerLevel = g.pixPerLevel;
        bar.wbar = g.wbar;
        bar.hbar = g.hbar;
        return colour_index::barLevel(bar, Y - g.ybar + 1);
    }
    int16_t level = 1;
    g.lsuccess = colourLevelAt(static_cast<int16_t>(std::clamp(Y, -32768, 32767)), level);
    return level;
}

// The colour-bar label: hidden by a click just above it; on the bar, the value of the level clicked.
void colourBarLabel(Form3& form, float x, float y) {
    forms::Label& label = form.LabelColScale;
    const auto X = static_cast<int32_t>(std::nearbyint(x));
    label.Left(g.xbar - label.Width());
    if (label.Left() < x && X < g.xbar && label.Top() - label.Height() < y && y < label.Top())
        label.Visible(false);
    if (!(X > g.xbar)) return;

    // The scale of the map as drawn: its limits and transform, as the colour indexing took them (files
    // read since have ranges of their own).
    const colour_index::ScaleInput& drawn = g.barScale;
    const colour_index::ColourScale s = colour_index::colourScale(drawn);
    const bool noScale = drawn.imodel == 3   ? s.ImodMinT == 0 && s.ImodMaxT == 0
                         : drawn.imodel >= 4 ? drawn.Imin == 0 && drawn.Imax == 0
                                             : s.lo == 0 && s.hi == 0;
    if (noScale) return;
    const int16_t level = levelUnder(static_cast<int32_t>(std::floor(y)));
    const std::optional<float> value = levelValue(level, s, g.barNcolMid, g.barRangeMD);
    if (!value) return;
    label.Visible(true);
    label.Caption(plainText(*value));
    label.Top(y);
}

} // namespace

void Form3::pct_MouseDown(int16_t, int16_t, float x, float y) {
    // The map shows the data corrected before: the maps in force, as read, would answer for other cells
    // (and a hole's point would cut them). The colour bar answers for itself, as drawn.
    const bool onMap = std::nearbyint(x) < g.xbar;
    if (onMap && stopForUncorrectedData()) return;
    g.ipixclick = 1;
    g.k = 1;
    bool toBar = true;
    if (onMap) {
        if (g.imult <= 3)
            toBar = panelReadout(x, y);
        else
            embeddedReadout(x, y);
    }
    if (toBar) colourBarLabel(*this, x, y);
    g.ipixclick = 0;
}
