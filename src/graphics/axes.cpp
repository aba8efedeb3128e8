#include "graphics/axes.h"

#include <QImage>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "app/logs.h"
#include "app/numeric_text.h"
#include "graphics/virtual_dc.h"
#include "platform/forms/controls.h"
#include "platform/forms/forms.h"
#include "platform/gdi/gdi.h"
#include "platform/numtext.h"
#include "state/program_state.h"

namespace axes {

namespace {

// The nice numbers in the order the two scans walk them: upwards from the most negative one for the top
// value, downwards from the largest one for the bottom value. Those of the ordinary ranges (-5e13 to 5e14,
// down to 1e-16 either side of 0) come in the order the tick choice has always walked them; beyond them the
// lists go on over every normal single float, so that a curve far out in Q (near 1E+30) or an ordinate up
// to the largest single still finds its top and bottom values.
struct NiceLists {
    std::vector<float> up, down;
};

const NiceLists& niceLists() {
    static const NiceLists lists = [] {
        NiceLists l;
        auto nice = [](int mantissa, int exponent) {
            return static_cast<float>(mantissa * std::pow(10.0, exponent));
        };
        auto add = [](std::vector<float>& to, float v) {
            if (std::isfinite(v) && std::fabs(v) >= FLT_MIN) to.push_back(v);
        };
        // Negative values from far below 0 up to the ordinary ones' end at -1e-16, then on towards 0;
        // positive ones from the smallest up to the largest. The bottom scan walks their mirror image.
        for (int e = 38; e >= -16; --e)
            for (int m : {5, 2, 1}) add(l.up, -nice(m, e));
        for (int e = -17; e >= -38; --e)
            for (int m : {5, 2, 1}) add(l.up, -nice(m, e));
        for (int e = -38; e <= 38; ++e)
            for (int m : {1, 2, 5}) add(l.up, nice(m, e));
        for (float v : l.up) l.down.push_back(-v);
        return l;
    }();
    return lists;
}

// Largest nice number not above v (`none` when there is none).
float topNice(float v, float none) {
    float top = none;
    for (float x : niceLists().up) {
        if (x > v) break;
        top = x;
    }
    return top;
}

// Ten passes: halve a step that gives 3 steps or fewer over the range, double one that gives more than 5.
float settleStep(float step, float range) {
    for (int pass = 0; pass < 10; ++pass) {
        if (std::fabs(range / step) <= 3) step *= 0.5f;
        if (std::fabs(range / step) > 5) step *= 2;
    }
    return step;
}

bool fits16(double n) {
    return n >= std::numeric_limits<int16_t>::min() && n <= std::numeric_limits<int16_t>::max();
}

double firstIndex(float axmin, float step) {
    return std::nearbyint(static_cast<double>(axmin / step));
}

// The denominator of the pixel scales, taken as 1 before the start-up has set it.
double ratioOr1(float r) {
    return r > 0 ? r : 1.0;
}

} // namespace

int32_t roundInt(double x) {
    if (std::isnan(x)) return 0;
    x = std::nearbyint(x);
    if (x >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (x <= std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(x);
}

int32_t keepInside(int32_t start, int32_t extent, int32_t limit) {
    if (extent + 2 * kEdgeMargin > limit) return 0;
    return std::clamp(start, kEdgeMargin, limit - extent - kEdgeMargin);
}

LabelPlace tickLabelPlace(bool horizontal, int32_t tickX, int32_t tickY, int32_t textW, int32_t textH,
                          int32_t escapement, int32_t pictureW, int32_t pictureH) {
    LabelPlace p;
    if (tickX < 0 || tickX >= pictureW || tickY < 0 || tickY >= pictureH) return p;
    const bool upright = escapement == 900 || escapement == -900;
    p.shown = true;
    p.width = upright ? textH : textW;
    p.height = upright ? textW : textH;
    if (horizontal) {
        p.left = tickX - p.width / 2;
        p.top = tickY + kLabelDistance;
    } else {
        p.left = tickX - kLabelDistance - p.width;
        p.top = tickY - p.height / 2;
    }
    p.left = keepInside(p.left, p.width, pictureW);
    p.top = keepInside(p.top, p.height, pictureH);
    // The top left of the text as written: turned clockwise (-900) it hangs down from the box's top
    // right corner, turned anticlockwise it rises from the bottom left one.
    p.x = escapement == -900 ? p.left + p.width - 1 : p.left;
    p.y = escapement == 900 ? p.top + p.height - 1 : p.top;
    return p;
}

TickStep tickStep(float axmin, float axmax) {
    TickStep t;
    // A width beyond the singles has no step among them.
    if (!std::isfinite(axmin) || !std::isfinite(axmax) || !std::isfinite(axmax - axmin)) {
        t.usable = false;
        return t;
    }
    t.top = topNice(axmax, 10);
    t.bottom = 0;
    for (float x : niceLists().down) {
        if (x < axmin) break;
        t.bottom = x;
    }
    t.ech0 = t.top / 10;
    t.echa = std::fabs(t.bottom < 0 ? t.top / 2.5f : t.ech0);
    const float range = axmax - axmin;
    t.step = settleStep(t.echa, range);
    double n1 = firstIndex(axmin, t.step);
    if (!fits16(n1)) {
        // The top value says nothing of the range here (an axis ending at or below 0 far from its start,
        // or beyond the nice numbers): the same choice made on the width of the range instead.
        t.fromRange = true;
        if (range > 0 && std::isfinite(range)) {
            t.step = settleStep(std::fabs(topNice(range, 10) / 10), range);
            n1 = firstIndex(axmin, t.step);
        }
        // An empty or reversed range draws nothing whatever n1 is; a range too narrow for its values
        // to be told apart by 16-bit indexes draws nothing either.
        if (!fits16(n1)) {
            n1 = 0;
            t.usable = range <= 0;
        }
    }
    t.n1 = static_cast<int32_t>(n1);
    return t;
}

float candidate(float step, int32_t n1, int i) {
    return step * static_cast<float>(n1 + i - 1);
}

AxisScale axisScale(float axmin, float axmax, const Array1<float>& ech, int32_t n1) {
    AxisScale s;
    if (!std::isfinite(axmin) || !std::isfinite(axmax) || !std::isfinite(axmax - axmin)) return s;
    const int count = static_cast<int>(std::min<long>(kCandidates, ech.ubound()));
    auto value = [&](int i) { return candidate(ech(i), n1, i); };

    // The magnitude: the first candidate above the range, else the last one.
    int at = count;
    for (int i = 1; i <= count; ++i) {
        const float v = value(i);
        if (v < axmin) continue;
        if (v > axmax) {
            at = i;
            break;
        }
    }
    // A candidate beyond the largest single (above an axis ending near it) still has its magnitude.
    auto magnitude = [&](int i) {
        const float v = value(i);
        return std::isfinite(v) ? static_cast<double>(v) : static_cast<double>(ech(i)) * (n1 + i - 1);
    };
    s.vstar = count > 0 ? magnitude(at) : 0;
    // On an axis ending below 0 that candidate can be 0, which has no magnitude: the one before it
    // stands for the labels instead.
    if (s.vstar == 0 && at > 1) s.vstar = magnitude(at - 1);

    const double a = std::fabs(s.vstar);
    if (a >= 1000) s.multiplier = 0.001;
    if (a <= 0.01) s.multiplier = 1000;
    if (a <= 0.0001) s.multiplier = 1e6;
    // Labels of seven characters cannot show values beyond these multipliers' reach (a long string of
    // digits, or nothing but zeros): there the multiplier is the power of 1000 that brings them to 1 to 1000.
    if (const double shown = s.multiplier * a;
        shown >= kLongestLabel || (shown > 0 && shown < kShortestLabel)) {
        double k = std::floor(std::log10(a) / 3);
        if (a * std::pow(1000.0, -k) >= 1000) ++k; // a power of ten on the edge of the logarithm's rounding
        if (a * std::pow(1000.0, -k) < 1) --k;
        s.multiplier = std::pow(1000.0, -k);
    }
    const double p = std::fabs(s.multiplier * s.vstar);
    if (p >= 100 && p < 1000)
        s.places = 0;
    else if (p >= 10 && p < 100)
        s.places = 1;
    else if (p >= 1 && p < 10)
        s.places = 2;
    else if (p >= 0.1 && p < 1)
        s.places = 3;
    else
        s.places = 4;

    // No tick is ever put at axmax.
    for (int i = 1; i <= count; ++i) {
        const float v = value(i);
        if (v < axmin) continue;
        if (v >= axmax) break;
        s.ticks.push_back({v, FD2(static_cast<float>(s.multiplier * v), 6, s.places)});
    }
    return s;
}

namespace {

// The power of ten a label is multiplied by to give the value: 3 for the multiplier 0.001.
long labelExponent(double multiplier) {
    return std::lround(-std::log10(multiplier));
}

std::string signedExponent(long exponent) {
    return (exponent < 0 ? "-" : "+") + std::to_string(std::labs(exponent));
}

} // namespace

std::string multiplierText(double multiplier) {
    if (multiplier == 1 || !(multiplier > 0)) return "";
    return "* 1.E" + signedExponent(labelExponent(multiplier));
}

std::string abscissaTitle(int16_t imask, const std::string& sAbscissa) {
    const bool radial = imask == 3 || imask == 5 || imask == 6 || imask == 7;
    const std::string base = imask == 1 ? "Qx" : imask == 2 ? "Qy" : radial ? "Q" : "";
    if (sAbscissa == "cell_number") return imask == 4 ? "angle" : "cell number";
    if (sAbscissa == "Q") return base;
    if (sAbscissa == "Q*Q") return base + "*" + base;
    if (sAbscissa == "1/Q") return "1/" + base;
    if (sAbscissa == "ln(Q)") return "ln(" + base + ")";
    return "";
}

bool abscissaUnit(int16_t imask, const std::string& sAbscissa) {
    return sAbscissa == "Q" && imask != 4;
}

std::string ordinateTitle(const std::string& sOrdinate, double multiplier) {
    if (sOrdinate == "Intensity") {
        if (multiplier == 0.001) return "Intensity /1000.";
        if (multiplier == 1000) return "Intensity /0.001";
        if (multiplier == 1e6) return "Intensity /1E-6";
        if (multiplier == 1 || !(multiplier > 0)) return "Intensity";
        return "Intensity /1E" + signedExponent(labelExponent(multiplier));
    }
    if (sOrdinate == "I*I") return "I*I";
    if (sOrdinate == "1/I" || sOrdinate == "Zimm__1/I=f(Q*Q)") return "1/I";
    if (sOrdinate == "ln(I)") return "ln(I)";
    if (sOrdinate == "Kratky_Q*Q*I=f(Q)" || sOrdinate == "Q*Q*I=f(Q*Q)") return "Q*Q*I";
    return "";
}

TitleChoices& titleChoices() {
    static TitleChoices choices;
    return choices;
}

std::string abscissaChoice() {
    const TitleChoices& choices = titleChoices();
    return choices.abscissa ? choices.abscissa() : g.menuScalAbsText;
}

std::string ordinateChoice() {
    const TitleChoices& choices = titleChoices();
    return choices.ordinate ? choices.ordinate() : g.menuScalOrdiText;
}

} // namespace axes

namespace {

// Texts printed on one picture during one axis: baseline-left alignment, fonts selected on demand,
// the picture's own font put back at the end (so that fontMaker can release the slots' fonts). The
// surface whose axis it is was painted at (originX, originY) of the picture.
class PictureText {
public:
    PictureText(forms::PictureBox* box, int32_t originX, int32_t originY)
        : box_(box), hdc_(box ? box->hDC() : 0), originX_(originX), originY_(originY) {
        if (hdc_) gdi::SetTextAlign(hdc_, gdi::TA_BASELINE | gdi::TA_LEFT);
    }
    ~PictureText() {
        if (hdc_ && ownFont_) gdi::SelectObject(hdc_, ownFont_);
    }
    PictureText(const PictureText&) = delete;
    PictureText& operator=(const PictureText&) = delete;

    explicit operator bool() const { return hdc_ != 0; }
    // Selects a slot's font; a slot without a font keeps the font in place.
    void font(int slot) {
        const gdi::HFONT f = g.fontTable(slot);
        if (!hdc_ || f == 0) return;
        const gdi::HGDIOBJ displaced = gdi::SelectObject(hdc_, f);
        if (displaced == 0) return;
        if (!ownFont_) ownFont_ = displaced;
        escapement_ = 10 * g.fontAngle(slot);
    }
    // The label of the tick at (x, y) of the surface, beside its tick and inside the picture; where it
    // went (not shown when there is no picture or the tick is off it).
    axes::LabelPlace tickLabel(const std::string& text, int32_t x, int32_t y, bool horizontal) {
        if (!hdc_) return {};
        gdi::SIZE size;
        gdi::GetTextExtentPoint32(hdc_, text, &size);
        const QImage& picture = box_->image();
        const axes::LabelPlace at =
            axes::tickLabelPlace(horizontal, originX_ + x, originY_ + y, size.cx, size.cy, escapement_,
                                 picture.width(), picture.height());
        if (!at.shown) return at;
        gdi::SetTextAlign(hdc_, gdi::TA_TOP | gdi::TA_LEFT);
        printAtPixel(text, at.x, at.y);
        gdi::SetTextAlign(hdc_, gdi::TA_BASELINE | gdi::TA_LEFT);
        return at;
    }

private:
    // printAt in the box's own scale, from a position in pixels.
    void printAtPixel(const std::string& text, int32_t x, int32_t y) {
        const bool twips = box_->ScaleModeValue() == forms::ScaleMode::Twips;
        printAt(*box_, text, twips ? x * forms::twipsPerPixelX() : x,
                twips ? y * forms::twipsPerPixelY() : y);
    }

    forms::PictureBox* box_;
    gdi::HDC hdc_;
    int32_t originX_, originY_;
    gdi::HGDIOBJ ownFont_ = 0;
    int32_t escapement_ = 0; // of the font in place: the picture's own fonts are not turned
};

} // namespace

int16_t PechlmSAS() {
    const axes::TickStep t = axes::tickStep(g.axmin, g.axmax);
    for (long i = 1; i <= axes::kCandidates; ++i) g.ech(i) = t.step;
    g.ntick = axes::kCandidates;
    g.n1 = static_cast<int16_t>(t.n1);
    g.strlog = "PechlmSAS  xmin=" + plainText(g.axmin) + " xmax=" + plainText(g.axmax) +
               "  ech=" + plainText(t.step) + "  ech0=" + plainText(t.ech0) + "  echa=" + plainText(t.echa) +
               "  n1=" + plainText(g.n1);
    writeLog(g.strlog);
    return 0;
}

int16_t PECHSAS(int16_t pass) {
    using axes::roundInt;
    const float fs = g.fontSize / 8.0f;
    const bool horizontal = g.itymkq == 1 || g.itymkq == 2;
    const bool vertical = g.itymkq == 3 || g.itymkq == 4;
    const double sr = axes::ratioOr1(g.screenratio);
    const int32_t ix1 = g.ixAxis1, ix2 = g.ixAxis2, iy1 = g.iyAxis1, iy2 = g.iyAxis2;
    int32_t previous = horizontal ? ix1 : iy1;

    PechlmSAS();
    const axes::AxisScale scale = axes::axisScale(g.axmin, g.axmax, g.ech, g.n1);

    std::vector<dataVirtualDC*> surfaces;
    if (g.iaxGraph == 1 && g.vdcGraph) surfaces.push_back(g.vdcGraph.get());
    if (g.iaxMap == 1 && g.vdcMap) surfaces.push_back(g.vdcMap.get());
    dataVirtualDC* graph = g.iaxGraph == 1 ? g.vdcGraph.get() : nullptr;
    const bool grid = g.igrid != 0 || g.igridMap != 0;
    const bool minor = g.iticks == 1 && g.iaxGraph == 1;

    PictureText graphText(g.iaxGraph == 1 ? g.picGraph : nullptr, axes::kGraphOrigin, axes::kGraphOrigin);
    PictureText mapText(pass == 2 && g.iaxMap == 1 ? g.picMap : nullptr, g.ipc1x, g.ipc1y);
    if (pass == 2 && horizontal && mapText) g.mapLabelsBottom = 0;
    if (pass == 2) {
        const int slot = horizontal ? 2 : 1;
        graphText.font(slot);
        mapText.font(slot);
    }

    // A tick is drawn only for axmin <= v < axmax, so the range is never 0 below.
    const double range = static_cast<double>(g.axmax - g.axmin);
    int drawn = 0;
    for (const axes::Tick& tick : scale.ticks) {
        const double offset = static_cast<double>(tick.value - g.axmin);
        ++drawn;
        if (horizontal) {
            const int32_t px = roundInt((ix2 - ix1) / range * offset) + ix1;
            if (pass == 1) {
                for (dataVirtualDC* s : surfaces) {
                    if (drawn == 1) s->DrawArrowP(ix1, iy1, ix2, iy1, 4, "Map");
                    s->DrawLinePC(px, iy1, px, iy1 + 6, "Map");
                    if (grid) s->DrawLinePC(px, iy1, px, iy2, "Map");
                }
                if (minor && graph) {
                    const float d = static_cast<float>(px - previous) * 0.2f;
                    for (int w = 1; w <= 4; ++w) {
                        const int32_t q = px - roundInt(w * d);
                        if (q <= ix1 || q >= ix2) continue;
                        graph->DrawLinePC(q, iy1, q, iy1 + 3, "Map");
                        if (g.igrid != 0) {
                            g.idashed = 2;
                            graph->DrawLinePC(q, iy1, q, iy2, "Map");
                            g.idashed = 0;
                        }
                    }
                }
            } else if (pass == 2) {
                graphText.tickLabel(tick.label, px, iy1, true);
                const axes::LabelPlace at = mapText.tickLabel(tick.label, px, iy1, true);
                if (at.shown) g.mapLabelsBottom = std::max(g.mapLabelsBottom, at.top + at.height);
            }
            previous = px;
        } else if (vertical) {
            int32_t py = iy1 - roundInt((iy1 - iy2) / range * offset);
            if (g.iaxMap == 1) py += roundInt(1.3 * g.dc);
            if (pass == 1) {
                for (dataVirtualDC* s : surfaces) {
                    if (drawn == 1) s->DrawArrowP(ix1, iy1, ix1, iy2, 4, "Map");
                    s->DrawLinePC(ix1, py, ix1 - 6, py, "Map");
                    if (grid) s->DrawLinePC(ix1, py, ix2, py, "Map");
                }
                if (minor && graph) {
                    const float d = static_cast<float>(py - previous) * 0.2f;
                    for (int w = 1; w <= 4; ++w) {
                        const int32_t q = py - roundInt(w * d);
                        if (q <= iy2 || q >= iy1) continue;
                        graph->DrawLinePC(ix1, q, ix1 - 3, q, "Map");
                        if (g.igrid != 0) {
                            g.idashed = 1;
                            graph->DrawLinePC(ix1, q, ix2, q, "Map");
                            g.idashed = 0;
                        }
                    }
                }
            } else if (pass == 2) {
                graphText.tickLabel(tick.label, ix1, py, false);
                mapText.tickLabel(tick.label, ix1, py, false);
            }
            previous = py;
        }
    }

    // Titles, in both passes: the graph renderer paints its surface over the picture between them.
    if (g.iaxGraph == 1) {
        // The choices in force, whether the settings window was ever opened or not.
        g.sAbscissa = axes::abscissaChoice();
        g.sOrdinate = axes::ordinateChoice();
        const double mid = (ix1 + ix2) / 2.0;
        auto print = [](double x, double y, const std::string& text) {
            if (!text.empty()) printAtGraph(static_cast<float>(x), static_cast<float>(y), 0, 0, text);
        };
        if (horizontal) {
            if (g.imask == 4)
                graphText.font(4);
            else if (g.imask >= 1 && g.imask <= 8)
                graphText.font(1);
            const double y = (iy1 - 40 + 20 * fs) / sr;
            print((mid - 70) / sr, y, axes::abscissaTitle(g.imask, g.sAbscissa));
            if (axes::abscissaUnit(g.imask, g.sAbscissa)) {
                print((mid - 40) / sr, y, "Å");
                print((mid - 30) / sr, (iy1 - 30) / sr, "-1");
            }
            print(((ix1 + ix2 + 150) / 2.0 - 70) / sr, y, axes::multiplierText(scale.multiplier));
        } else if (g.itymkq == 4) {
            graphText.font(3);
            print((ix1 - 30 - 20 * fs) / sr, ((iy1 + iy2) / 2.0 - 50) / sr,
                  axes::ordinateTitle(g.sOrdinate, scale.multiplier));
        }
    }
    return 0;
}

int16_t fontMaker(int16_t angle) {
    gdi::LOGFONT& lf = g.fontDesc;
    lf.lfEscapement = angle * 10;
    const char* face = nullptr;
    if (g.fontName == 1) face = "MS Sans Serif";
    if (g.fontName == 2) face = "Arial";
    if (g.fontName == 3) face = "Symbol";
    if (face) {
        std::memset(lf.lfFaceName, 0, sizeof lf.lfFaceName);
        std::strncpy(lf.lfFaceName, face, sizeof lf.lfFaceName - 1);
    }
    if (g.fontStyle == "normal") g.fontWeight = 400;
    if (g.fontStyle == "bold") g.fontWeight = 900;
    lf.lfWeight = g.fontWeight;
    lf.lfHeight = axes::roundInt(-20.0 * g.fontSize / forms::twipsPerPixelY());
    // Only the four slots exist.
    if (g.fontIdx < g.fontTable.lbound() || g.fontIdx > g.fontTable.ubound()) return 0;
    const gdi::HFONT previous = g.fontTable(g.fontIdx);
    g.fontTable(g.fontIdx) = gdi::CreateFontIndirect(lf);
    g.fontAngle(g.fontIdx) = angle;
    if (previous) gdi::DeleteObject(previous);
    return 0;
}

int16_t printAtGraph(float x, float y, double p, double q, const std::string& text) {
    if (g.picGraph) printAt(*g.picGraph, text, axes::roundInt(x), axes::roundInt(y));
    return 0;
}

int16_t printAt(forms::PictureBox& box, const std::string& text, double x, double y) {
    box.CurrentX = x;
    box.CurrentY = y;
    // Positions are in the box's scale; the context draws in pixels.
    double px = x, py = y;
    if (box.ScaleModeValue() == forms::ScaleMode::Twips) {
        px = x / forms::twipsPerPixelX();
        py = y / forms::twipsPerPixelY();
    }
    gdi::TextOut(box.hDC(), axes::roundInt(px), axes::roundInt(py), text);
    return 0;
}

std::string hexVal(const std::string& text) {
    // Read as "&H" + text + "&": the hexadecimal digits up to the first other character, a 32-bit value
    // (FFFFFFFF is -1). More than eight digits do not fit and give 0.
    uint64_t value = 0;
    int digits = 0;
    for (char c : text) {
        int d = -1;
        if (c >= '0' && c <= '9') d = c - '0';
        if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        if (d < 0) break;
        if (value != 0 || d != 0) ++digits;
        value = value * 16 + static_cast<uint64_t>(d);
        if (digits > 8) return "0";
    }
    return plainText(static_cast<int32_t>(static_cast<uint32_t>(value)));
}
