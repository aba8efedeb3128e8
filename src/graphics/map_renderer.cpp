#include "graphics/map_renderer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "app/logs.h"
#include "app/numeric_text.h"
#include "fit/model_entry.h"
#include "graphics/axes.h"
#include "graphics/curve_colours.h"
#include "graphics/display_hold.h"
#include "graphics/filter_overlay.h"
#include "graphics/map_layout.h"
#include "masking/curve_file.h"
#include "platform/forms/forms.h"
#include "platform/gdi/gdi.h"
#include "platform/numtext.h"
#include "platform/text_io.h"
#include "state/program_state.h"
#include "workspace/form3.h"

namespace map_renderer {

namespace {
// The limit in millions, followed by "E6": the fewest decimals that give the limit back as the box's text
// is read (the single nearest the number it writes). Beyond ten million millions, the limit's general form.
std::string millionsText(float v) {
    const double millions = static_cast<double>(v) / 1e6;
    if (!(std::abs(millions) < 1e7)) return exactSingle(v);
    char buf[64];
    for (int places = 0; places <= 9; ++places) {
        const auto r = std::to_chars(buf, buf + sizeof buf, millions, std::chars_format::fixed, places);
        if (r.ec != std::errc()) break;
        const std::string text(buf, r.ptr);
        if (nearestSingle(valText(text + "E6")) == v) return text + "E6";
    }
    return exactSingle(v);
}
} // namespace

BoxTexts scaleBoxTexts(int16_t imodel, float Imax, float Imin, float ImodMax, float ImodMin) {
    // Each box shows the shortest decimal of its limit, so that the limit the box shows is the one in
    // force (two decimals of seven significant digits showed 289759.00 for 289758.97).
    const float hi = imodel == 3 ? ImodMax : Imax;
    const float lo = imodel == 3 ? ImodMin : Imin;
    BoxTexts t;
    // The data maximum decides on millions, whatever the kind.
    t.max = Imax > 1e6f ? millionsText(hi) : exactSingle(hi);
    t.min = exactSingle(lo);
    return t;
}

float dataValue(float i, float factor) {
    if (i == 0 || factor == 0 || !std::isfinite(factor)) return kNoData;
    return i / factor;
}

float differenceValue(double acon, double model, float diffSign) {
    return static_cast<float>((acon - model) * diffSign);
}

float weightedValue(float difference, float rangeMD, float err, float ncolMid) {
    const float divisor = rangeMD * err;
    if (divisor == 0 || !std::isfinite(divisor) || difference == kNoData) return kNoData;
    return ncolMid * difference / divisor + ncolMid;
}

std::string shortName(const std::string& path) {
    const size_t at = path.find_last_of("/\\");
    return at == std::string::npos ? path : path.substr(at + 1);
}

std::string fileLabel(const std::string& name, float scaleTotal) {
    if (scaleTotal == 1) return name;
    return name + "   scale=" + plainText(std::nearbyint(static_cast<double>(scaleTotal) * 100) / 100);
}

std::string modelCaption(int16_t imodel, const std::string& diffName, float rangeMD) {
    switch (imodel) {
    case 1:
    case 2:
        return "model";
    case 3:
        return diffName;
    case 4:
    case 5:
        return "weighted " + diffName + "\n\r" + "range = " + "±" + plainText(rangeMD) + "*MSD";
    default:
        return "";
    }
}

bool inCorner(int32_t i, int32_t j, int32_t nx, int32_t ny) {
    const auto m = static_cast<int32_t>(std::nearbyint(nx / 5.0));
    const bool midColumn = i >= m && i <= nx - m;
    const bool midRow = j >= m && j <= ny - m;
    return !midColumn && !midRow;
}

int32_t previousFileCell(int32_t i, int32_t j, int32_t nx, int32_t ny, float xCur, float yCur, float w,
                         float xPrev, float yPrev, float wPrev) {
    if (!(wPrev > 0)) return 0;
    const float x = xCur + static_cast<float>(i - 1) * w;
    const float y = yCur - static_cast<float>(j - 1) * w;
    // A point left of or below the earlier image is off it (floor, not truncation towards 0).
    const double c = std::floor((x - xPrev) / wPrev) + 1;
    const double r = std::floor((yPrev - y) / wPrev) + 1;
    if (!(c >= 1 && c <= nx && r >= 1 && r <= ny)) return 0;
    return (static_cast<int32_t>(c) - 1) * ny + static_cast<int32_t>(r);
}

float fileFactor(int32_t f) {
    if (g.imult < 3 || f < 1) return 1.0f;
    float factor = g.ratioEmb(g.Nbc + f);
    if (g.imult == 5) factor /= g.angsolr(f);
    return factor;
}

} // namespace map_renderer

namespace {

using namespace map_renderer;

// Q of map coordinate x (cells) along axis 1 (x) or 2 (y), about the beam centre in use.
float cellQ(float x, int axis) {
    return static_cast<float>(g.pil * std::sin(g.ratioCellDist * (x - g.centreXY(axis))));
}

// The map scales, from the first file's placement: pass 1 draws on the map surface, pass 2 prints the
// labels on the picture.
void mapScales(int16_t pass) {
    using axes::roundInt;
    g.iaxMap = 1;
    g.iaxGraph = 0;
    g.drawR = g.drawG = g.drawB = 1;
    g.ixAxis1 = roundInt(g.tr(1, 1) - g.dc);
    g.ixAxis2 = roundInt(g.panelW + g.tr(1, 1));
    g.iyAxis2 = roundInt(g.tr(4, 1));
    g.iyAxis1 = roundInt(g.panelH + g.tr(4, 1) + g.dc);
    const bool inQ = g.LCMapUnit == "Map_Unit:_A-1";
    g.itymkq = 1;
    g.axmin = inQ ? cellQ(0, 1) : 0.0f;
    g.axmax = inQ ? cellQ(static_cast<float>(g.nx), 1) : static_cast<float>(g.nx);
    g.istat = PECHSAS(pass);
    g.itymkq = 3;
    g.axmin = inQ ? cellQ(0, 2) : 0.0f;
    g.axmax = inQ ? cellQ(static_cast<float>(g.ny), 2) : static_cast<float>(g.ny);
    g.istat = PECHSAS(pass);
}

// Smallest and largest difference of a map, cells without data left out; nothing when every cell is.
std::optional<std::pair<float, float>> differenceRange(std::span<const float> values) {
    float lo = 1e8f, hi = -1e8f;
    bool any = false;
    for (float v : values) {
        if (v == kNoData) continue;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        any = true;
    }
    if (!any) return std::nullopt;
    return std::pair{lo, hi};
}

// What one file's drawing needs beside g.
struct FileContext {
    int32_t f = 1;
    float mapFactor = 1, mapFactorPrev = 1;
    const std::array<float, 17>* imgLeft = nullptr;
    const std::array<float, 17>* imgBottom = nullptr;
};

// The values of the map kind for file g.jfich into buffer; weighted values widen `weighted`.
void fillMapValues(const FileContext& fc, map_renderer::RunningLimits& weighted) {
    const int32_t nx = g.nx, ny = g.ny, inxny = g.inxny;
    if (inxny <= 0) return;
    if (g.buffer.size() < inxny) g.buffer.redim(1, inxny);
    float* buf = g.buffer.data(); // cell ll at buf[ll - 1]
    const std::span<float> cells{buf, static_cast<size_t>(inxny)};

    // A file whose cells lie beyond the sample stack has no data.
    const bool held = g.fileOffset >= 0 && static_cast<long>(g.fileOffset) + inxny <= g.SampleInt.size() &&
                      static_cast<long>(g.fileOffset) + inxny <= g.SampleErr.size();
    const float* intensity = held ? g.SampleInt.data() + g.fileOffset : nullptr;
    const float* error = held ? g.SampleErr.data() + g.fileOffset : nullptr;
    auto I = [&](int32_t ll) { return intensity ? intensity[ll - 1] : 0.0f; };

    const int16_t jf = g.jfich;
    const int32_t f = fc.f;
    const bool corners = g.imult >= 4 && jf >= 2 && f >= 2;
    auto cornerFill = [&](int32_t i, int32_t j, int32_t ll) {
        g.lstat =
            mapPixelValue(jf, ll, static_cast<int16_t>(i), static_cast<int16_t>(j), (*fc.imgLeft)[f],
                          (*fc.imgBottom)[f], (*fc.imgLeft)[f - 1], (*fc.imgBottom)[f - 1], fc.mapFactorPrev);
    };
    // A selected pixel of the filter's lists, when it lies on the image: its index in buffer.
    auto selected = [&](int32_t k) -> int32_t {
        const int32_t i = g.ixPix(k), j = g.iyPix(k);
        if (i < 1 || i > nx || j < 1 || j > ny) return 0;
        g.A1 = i;
        g.A2 = j;
        return (i - 1) * ny + j;
    };
    const int32_t icomax = std::clamp<int32_t>(g.icomax, 0, static_cast<int32_t>(g.ixPix.size()));

    switch (g.imodel) {
    case 0:
        for (int32_t i = 1; i <= nx; ++i) {
            for (int32_t j = 1; j <= ny; ++j) {
                const int32_t ll = (i - 1) * ny + j;
                const float v = I(ll);
                buf[ll - 1] = dataValue(v, fc.mapFactor);
                if (v == 0 && corners) cornerFill(i, j, ll);
            }
        }
        g.IminSaved = g.Imin;
        g.ImaxSaved = g.Imax;
        break;
    case 1:
        g.ifitclass = 2;
        for (int32_t i = 1; i <= nx; ++i) {
            for (int32_t j = 1; j <= ny; ++j) {
                const int32_t ll = (i - 1) * ny + j;
                g.A1 = i;
                g.A2 = j;
                buf[ll - 1] = static_cast<float>(pmodelMapValue());
                if (I(ll) == 0 && corners) cornerFill(i, j, ll);
            }
        }
        break;
    case 2:
        g.ifitclass = 2;
        // Outside the selection there is no model to show.
        std::fill(cells.begin(), cells.end(), kNoData);
        for (int32_t k = 1; k <= icomax; ++k) {
            const int32_t ll = selected(k);
            if (ll == 0) continue;
            buf[ll - 1] = static_cast<float>(pmodelMapValue());
            if (I(ll) == 0 && corners) cornerFill(static_cast<int32_t>(g.A1), static_cast<int32_t>(g.A2), ll);
        }
        break;
    case 3:
    case 4: {
        g.ifitclass = 2;
        const bool weigh = g.imodel == 4;
        for (int32_t i = 1; i <= nx; ++i) {
            for (int32_t j = 1; j <= ny; ++j) {
                const int32_t ll = (i - 1) * ny + j;
                g.A1 = i;
                g.A2 = j;
                const float d = dataValue(I(ll), fc.mapFactor);
                g.acon = d == kNoData ? 0.0 : d;
                if (g.acon == 0) {
                    buf[ll - 1] = kNoData;
                    if (I(ll) == 0 && corners) cornerFill(i, j, ll);
                    continue;
                }
                float v = differenceValue(g.acon, pmodelMapValue(), g.signMD);
                if (weigh) v = weightedValue(v, g.rangeMD, error[ll - 1], g.ncolMid);
                buf[ll - 1] = v;
                weighted.take(v);
            }
        }
        if (weigh && weighted.any()) {
            g.Imin = weighted.lo;
            g.Imax = weighted.hi;
        }
        break;
    }
    case 5:
        g.ifitclass = 2;
        std::fill(cells.begin(), cells.end(), kNoData);
        // The palette is the model view's to change: its name goes only with its reading.
        for (int32_t k = 1; k <= icomax; ++k) {
            const int32_t ll = selected(k);
            if (ll == 0) continue;
            const double m = pmodelMapValue();
            g.acon = g.aPix(k);
            if (g.acon == 0)
                buf[ll - 1] = g.ncolMid;
            else if (error)
                buf[ll - 1] =
                    weightedValue(differenceValue(g.acon, m, g.signMD), g.rangeMD, error[ll - 1], g.ncolMid);
            else
                buf[ll - 1] = kNoData;
            if (g.aPix(k) == 0 && corners)
                cornerFill(static_cast<int32_t>(g.A1), static_cast<int32_t>(g.A2), ll);
        }
        break;
    default:
        std::fill(cells.begin(), cells.end(), kNoData);
        break;
    }
}

// The labels under file f's image (from `bottom`, the image's bottom or that of the scale's labels):
// its short name (and scale), then its sample and next header text. Returns where the longer one ends.
int32_t printLabels(forms::PictureBox& pct, int32_t f, float x, float bottom) {
    g.fontIdx = 1;
    g.lstat = fontMaker(0);
    const gdi::HDC hdc = pct.hDC();
    const gdi::HFONT font = g.fontTable(1);
    const gdi::HGDIOBJ displaced = font ? gdi::SelectObject(hdc, font) : 0;
    gdi::SetTextAlign(hdc, gdi::TA_BASELINE | gdi::TA_LEFT);
    g.fontWeight = 900;

    const long slot = g.Nbc + f;
    const int32_t px = axes::roundInt(x);
    // The second line's descenders stay inside the picture: both lines move up together when the slot
    // leaves too little room under the image.
    int32_t second = axes::roundInt(bottom + 30);
    gdi::TEXTMETRIC tm;
    if (gdi::GetTextMetrics(hdc, &tm))
        second = std::min(second, static_cast<int32_t>(pct.image().height()) - tm.tmDescent - 1);
    const std::string lines[] = {fileLabel(g.mapFileNames(f), g.MapScaleDone(f)),
                                 g.C_Cartit(50 + slot) + " " + g.C_Cartit(75 + slot)};
    printAt(pct, lines[0], px, second - 15);
    printAt(pct, lines[1], px, second);
    int32_t end = px;
    for (const std::string& line : lines) {
        gdi::SIZE size{};
        if (gdi::GetTextExtentPoint32(hdc, line, &size)) end = std::max(end, px + size.cx);
    }
    // The font goes back out, so that the next fontMaker can release it.
    if (displaced) gdi::SelectObject(hdc, displaced);
    return end;
}

// datv/fromMKQRGM.txt, open (and empty) for the length of one drawing; a held drawing leaves it to the
// drawing that paints.
class TraceFile {
public:
    TraceFile() {
        if (displayHeld()) return;
        n_ = textio::freeFile();
        if (n_ > 0 && textio::open(n_, g.CurrentDir + "datv/fromMKQRGM.txt", textio::OpenMode::Output) !=
                          textio::OpenStatus::Ok)
            n_ = 0;
    }
    ~TraceFile() {
        if (n_ > 0) textio::close(n_);
    }
    TraceFile(const TraceFile&) = delete;
    TraceFile& operator=(const TraceFile&) = delete;

private:
    int n_ = 0;
};

} // namespace

int32_t mapPixelValue(int16_t jf, int32_t ll, int16_t i, int16_t j, float xCur, float yCur, float xPrev,
                      float yPrev, double factorPrev) {
    if (!inCorner(i, j, g.nx, g.ny)) return 0;
    if (jf < 2 || g.Nbc + jf > g.dc5.ubound()) return 1;
    const int32_t n = previousFileCell(i, j, g.nx, g.ny, xCur, yCur, g.dc5(g.Nbc + jf), xPrev, yPrev,
                                       g.dc5(g.Nbc + jf - 1));
    const long p = static_cast<long>(g.fileOffset) - g.inxny + n;
    if (n == 0 || p < 1 || p > g.SampleInt.size() || ll < 1 || ll > g.buffer.size()) return 1;

    g.acon = g.SampleInt(p);
    const float factor = static_cast<float>(factorPrev);
    float& out = g.buffer(ll);
    switch (g.imodel) {
    case 0:
        out = dataValue(static_cast<float>(g.acon), factor);
        break;
    case 1:
    case 2:
        out = static_cast<float>(pmodelMapValue());
        break;
    case 3:
    case 4:
    case 5: {
        // The same values as the rest of the map: the signed difference, or its weighted index.
        const float d = dataValue(static_cast<float>(g.acon), factor);
        if (d == kNoData) {
            out = kNoData;
            break;
        }
        out = differenceValue(d, pmodelMapValue(), g.signMD);
        if (g.imodel >= 4) out = weightedValue(out, g.rangeMD, g.SampleErr(p), g.ncolMid);
        break;
    }
    default:
        break;
    }
    return 1;
}

int16_t DRAWMAP() {
    mapDrawingStarts();
    Form3& form = forms::form<Form3>();
    forms::PictureBox& pct = form.pct;
    TraceFile trace;

    if (!displayHeld()) pct.Cls();
    g.vdcMap = std::make_shared<dataVirtualDC>();
    dataVirtualDC& map = *g.vdcMap;
    if (map.hdc() != 0) map.DestroyDC();
    map.CreateMyDC(g.mapAreaW, g.mapAreaH);
    map.PenColor(255);
    map.PenStyle(0);
    map.BackMode(2);
    map.BrushColor(255);

    g.inxny = g.nx * g.ny;
    // The panels are laid out for the scales drawn: switched since the layout (a record played by the
    // serial run, the map settings' switch before their OK), the map would put its scales over the
    // image and its filter outline beside the data.
    if (g.idcalxScalesMap != 60 * g.iscalesMap) g.lsuccess = MAPPOSI();

    const BoxTexts boxes = scaleBoxTexts(g.imodel, g.Imax, g.Imin, g.ImodMax, g.ImodMin);
    form.Tamax2.Text(boxes.max);
    form.Tamin.Text(boxes.min);

    const int16_t perFile = curvesPerFile();
    g.nbCurves = g.imult == 3 ? perFile : static_cast<int16_t>(perFile * g.ndlu);

    // Blank background.
    g.ipc1x = g.ipc1y = 0;
    map.DrawDataToVirtualDC(g.mapIdx, g.mapW, g.mapH);
    map.PaintMapToDC(pct.hDC(), 0, 0);

    g.idcalxScalesMap = static_cast<int16_t>(60 * g.iscalesMap);
    g.mapSurfH = static_cast<int16_t>(std::trunc(g.panelH) + g.idcalxScalesMap);
    g.mapPixIdxN = std::max(g.mapSize, 0) * std::max(g.mapSize, 0);
    g.mapPixIdx.redim(1, g.mapPixIdxN);

    RunningLimits weighted;
    std::array<float, 17> imgLeft{}, imgTop{}, imgBottom{};
    int32_t labelsEnd = 0;            // where the last file's labels end
    constexpr int32_t kLabelGap = 12; // between the labels of two embedded files
    // The layout places at most 16 files.
    const int32_t files = std::clamp<int32_t>(g.ndlu, 0, 16);
    for (int32_t f = 1; f <= files; ++f) {
        const long slot = g.Nbc + f;
        g.mapFileNames(f) = shortName(g.C_fn(slot));
        g.istat = setCurveFile(static_cast<int16_t>(f));
        g.jfich = static_cast<int16_t>(f);

        imgLeft[f] = static_cast<float>(g.ixPanel1(f)) + g.tr(1, f);
        imgTop[f] = static_cast<float>(g.iyPanel1(f)) + g.tr(4, f);
        imgBottom[f] = imgTop[f] + static_cast<float>(g.ny) * g.dc5(slot);

        // In the embedding modes the later files are drawn over the earlier ones.
        if (!(g.imult >= 4 && f >= 2)) g.mapPixIdx.fill(1);

        g.jfcur = g.jfich;
        g.fileOffset = (g.jfich - 1) * g.inxny;
        FileContext fc{f, fileFactor(f), f >= 2 ? fileFactor(f - 1) : 1.0f, &imgLeft, &imgBottom};
        fillMapValues(fc, weighted);

        if (g.imodel >= 1 && g.imodel <= 5) {
            forms::Label& mark = form.LModelData;
            mark.Height(17);
            mark.Width(150);
            mark.Visible(true);
            if (g.imodel >= 4) {
                mark.Width(180);
                mark.Height(34);
            }
            mark.Caption(modelCaption(g.imodel, g.MDlabel, g.rangeMD));
        }

        for (long r = 1; r <= 10; ++r) g.TRJ(r) = g.tr(r, g.jfich);

        if (g.imodel == 3) {
            // Limits typed into the boxes are in ImodMax and ImodMin already; the boxes only show them
            // (rounded, or in millions), so their text is never read back.
            if (g.sAutoScale == "yes" && g.inxny > 0 && g.buffer.size() >= g.inxny) {
                // A map without any data keeps the limits it had.
                if (auto range = differenceRange({g.buffer.data(), static_cast<size_t>(g.inxny)})) {
                    g.ImodMin = range->first;
                    g.ImodMax = range->second;
                }
            }
            form.Tamax2.Text(exactSingle(g.ImodMax));
            form.Tamin.Text(exactSingle(g.ImodMin));
        }

        if (g.imodel < 4) form.CIntType.Text(g.IntType);
        mapColourIndex();

        g.ipc1x = g.ixPanel1(g.jfich);
        g.ipc1y = g.iyPanel1(g.jfich);
        if (g.idebug >= 1)
            writeLog("In DRAWMAP  ipc1x=" + plainText(g.ipc1x) + " ipc1y=" + plainText(g.ipc1y) +
                     " tr(1,1)=" + plainText(g.tr(1, 1)) + " tr(1,4)=" + plainText(g.tr(1, 4)) +
                     " idcalxScalesMap=" + plainText(g.idcalxScalesMap));

        map.DrawDataToVirtualDC(g.mapPixIdx, static_cast<int16_t>(g.mapSize), g.mapSurfH);
        map.PaintMapToDC(pct.hDC(), g.ipc1x, g.ipc1y);
        pct.Refresh();
        if (g.idcalxScalesMap >= 1) {
            mapScales(1);
            map.PaintMapToDC(pct.hDC(), g.ipc1x, g.ipc1y);
        }

        // The filter overlay is drawn for the first file's geometry in the embedding modes.
        if (g.imult >= 4 && f >= 2) g.jfich = 1;
        // A filter whose outline cannot be drawn ends the drawing at once (no labels, no later files, no
        // colour bar).
        if (g.imask >= 1 && MKQRGM() >= 1) return 1;
        pct.Refresh();

        if (g.idcalxScalesMap >= 1) {
            mapScales(2);
            pct.Refresh();
        }

        // Both embedding modes draw the later files into the first file's panel: their labels go on the
        // first file's lines, shifted, and each after the labels before it so that none covers another.
        float embedShift = 0;
        const bool embedded = g.imult >= 4 && f >= 2;
        if (embedded) {
            embedShift = static_cast<float>(g.nx) * g.dc5(g.Nbc + 1) / (2.0f * static_cast<float>(g.ndlu));
            imgBottom[f] = imgBottom[1];
        }
        // Under the scale's labels when there are some, so that neither covers the other, but no lower
        // than under a slot without scales: the row of slots below stays clear.
        float labelsTop = imgBottom[f];
        if (g.idcalxScalesMap >= 1) {
            const float slotBottom = static_cast<float>(g.iyPanel1(f) + g.iyPanel2(1) - g.iyPanel1(1));
            labelsTop = std::max(labelsTop, std::min(static_cast<float>(g.mapLabelsBottom), slotBottom));
        }
        float labelsLeft = embedShift + imgLeft[f];
        if (embedded) labelsLeft = std::max(labelsLeft, static_cast<float>(labelsEnd + kLabelGap));
        labelsEnd = printLabels(pct, f, labelsLeft, labelsTop);
        pct.Refresh();
    }

    if (g.vdcMap0 && g.barIndex.size() > 0) {
        g.vdcMap0->DrawDataToVirtualDC(g.barIndex, g.wbar, g.hbar);
        g.vdcMap0->PaintMapToDC(pct.hDC(), g.xbar, g.ybar);
    }
    pct.Refresh();
    return 0;
}
