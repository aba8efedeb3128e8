/*
 * Divides the map area into a grid of panels, fits each data file's image into it and draws
 * outlines on the map surface. The functions in map_layout take plain values and return their
 * results, while the three global functions below them read and write the shared state g. MAPPOSI
 * gathers the file geometry from g, has panelLayout compute everything at once and copies the
 * result back into g's 1-based arrays. The two drawing functions depend on g.vdcMap and use
 * nothing that MAPPOSI computes.
 */
#include "graphics/map_layout.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/logs.h"
#include "graphics/display_hold.h"
#include "platform/forms/controls.h"
#include "platform/numtext.h"
#include "reduction/map_range.h"
#include "state/program_state.h"

namespace map_layout {

namespace {
constexpr int32_t kMaxFiles = 16;

int32_t roundEven(double v) {
    return static_cast<int32_t>(std::nearbyint(v));
}

// Pixels per cell of a slot of pw x ph pixels: the detector fits it along both directions.
float cellSize(int32_t pw, int32_t ph, int32_t nx, int32_t ny) {
    // Avoids dividing by zero; the resulting 0 makes the image and its slots zero pixels wide and
    // high.
    if (nx <= 0 || ny <= 0) return 0;
    return std::min(static_cast<float>(pw) / static_cast<float>(nx),
                    static_cast<float>(ph) / static_cast<float>(ny));
}
} // namespace

// With lastRowFlag 0 a gap is also reserved below the last row: two files give one row and
// rowGaps() 1, so 50 pixels stay free under the panels. Above imult 3 the flag chosen by file
// count is kept; at 3 it is forced to 1.
Grid panelGrid(int32_t nFiles, int32_t imult) {
    Grid g;
    if (nFiles <= 1)
        g = {1, 1, 20, 50, 1};
    else if (nFiles == 2)
        g = {2, 1, 20, 50, 0};
    else if (nFiles <= 4)
        g = {2, 2, 16, 50, 0};
    else if (nFiles <= 6)
        g = {3, 2, 16, 50, 0};
    else if (nFiles <= 9)
        g = {3, 3, 16, 50, 0};
    else if (nFiles <= 12)
        g = {4, 3, 12, 45, 0};
    else
        g = {4, 4, 16, 30, 1};
    // The comparison modes put every file in one panel.
    if (imult > 3)
        g = {1, 1, 20, 50, g.lastRowFlag};
    else if (imult == 3)
        g = {1, 1, 20, 50, 1};
    return g;
}

Layout panelLayout(const LayoutInput& in) {
    Layout out;
    // With ndlu 0 no file is placed, yet the grid below still gets its one slot.
    const int32_t placed = std::clamp(in.ndlu, 0, kMaxFiles);
    const Grid grid = out.grid = panelGrid(std::clamp(in.ndlu, 1, kMaxFiles), in.imult);
    const int32_t cols = grid.columns, rows = grid.rows;

    // Slot sizes to the nearest pixel, halves to even.
    auto slotSize = [&](int32_t margin) {
        // For an 800 x 600 area, two files and no margin: pw = (800 - 20) / 2 = 390 and ph = 600 -
        // 50 = 550. A 128 x 128 detector then gets dc = min(3.05, 4.30) = 3.05.
        const int32_t pw =
            roundEven(static_cast<double>(in.mapAreaW - margin - (cols - 1) * grid.colGap) / cols);
        const int32_t ph =
            roundEven(static_cast<double>(in.mapAreaH - margin - grid.rowGaps() * grid.rowGap) / rows);
        out.dc = cellSize(pw, ph, in.nx, in.ny);
        out.panelW = static_cast<float>(in.nx) * out.dc;
        out.panelH = static_cast<float>(in.ny) * out.dc;
    };
    // This first pass, without margin, fixes the slot corners; it must come before they are
    // computed below.
    slotSize(0);

    // Slots of whole images, the grid centred in the area. Slots rounded up can make the grid up to half
    // a pixel per column or row wider than the area: it then starts at the area's edge, not before it.
    const int32_t piw = static_cast<int32_t>(std::floor(out.panelW));
    const int32_t pih = static_cast<int32_t>(std::floor(out.panelH));
    const int32_t x0 = std::max(0, roundEven((in.mapAreaW - piw * cols - (cols - 1) * grid.colGap) / 2.0));
    const int32_t y0 =
        std::max(0, roundEven((in.mapAreaH - pih * rows - grid.rowGaps() * grid.rowGap) / 2.0));
    // In the same example piw = pih = 390, x0 = 0 and y0 = (600 - 390 - 50) / 2 = 80, so the slots
    // span x 0 to 390 and 410 to 800.
    for (int32_t i = 1; i <= rows; ++i)
        for (int32_t j = 1; j <= cols; ++j)
            out.panels.push_back({x0 + (j - 1) * (piw + grid.colGap), y0 + (i - 1) * (pih + grid.rowGap),
                                  x0 + (j - 1) * grid.colGap + j * piw,
                                  y0 + i * pih + (i - 1) * grid.rowGap});

    // With scales the image shrinks inside the same slots, leaving their margin left and below.
    out.idcalxScalesMap = 60 * in.iscalesMap;
    // Overwrites dc, panelW and panelH but not the slots: the example's pw falls to (800 - 60 -
    // 20) / 2 = 360 and dc to 2.8125.
    if (in.iscalesMap == 1) slotSize(out.idcalxScalesMap);

    const float dc = out.dc;
    out.comparison = in.imult > 2;
    for (int32_t f = 1; f <= placed; ++f) {
        Placement p;
        p.tr[0] = static_cast<float>(out.idcalxScalesMap);
        p.tr[1] = dc;
        p.tr[5] = dc;
        p.dc5 = dc;
        // A file without an entry in in.files keeps the plain placement set above.
        if (out.comparison && f > 1 && static_cast<size_t>(f) <= in.files.size()) {
            // Equal scattering vectors at equal distances from file 1's beam centre.
            const FileGeometry& a = in.files[0];
            const FileGeometry& b = in.files[static_cast<size_t>(f - 1)];
            // When panelScale yields no value, the file is drawn at file 1's scale.
            const float w = map_range::panelScale(dc, a.wav, a.dist, b.wav, b.dist).value_or(dc);
            const Placement& first = out.files[0];
            p.dc5 = w;
            // Puts this file's beam centre half a file 1 cell left of file 1's. With dc 4, w 2,
            // centres 64 and 60 and a first offset of 0: 256 - 120 - 2 = 134, and 134 + 2 * 60 =
            // 254 against 256.
            p.tr[0] = first.tr[0] + dc * a.xc - w * b.xc - 0.5f * dc;
            p.tr[1] = w;
            p.tr[3] = first.tr[3] + dc * a.yc + w * (b.yc - static_cast<float>(in.ny)) + 1.2f * dc;
            p.tr[5] = w;
        }
        out.files.push_back(p);
    }
    return out;
}

std::optional<Segment> clippedSegment(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const ClipRect& clip) {
    constexpr int kSamples = 200;
    auto sample = [&](int i) {
        float x, y;
        if (x1 != x2) {
            const float d = static_cast<float>(x2 - x1);
            const float m = static_cast<float>(y2 - y1) / d;
            // The intercept's products are formed in 64 bits because two large coordinates can
            // overflow 32.
            const float b = static_cast<float>(static_cast<double>(int64_t{x2} * y1 - int64_t{x1} * y2) / d);
            x = static_cast<float>(x1) + static_cast<float>(i) * (d / kSamples);
            y = m * x + b;
        } else {
            x = static_cast<float>(x1);
            y = static_cast<float>(y1) + static_cast<float>(i) * (static_cast<float>(y2 - y1) / kSamples);
        }
        return std::array<int32_t, 2>{static_cast<int32_t>(std::nearbyint(x)),
                                      static_cast<int32_t>(std::nearbyint(y))};
    };
    // Zero means that no inside sample has been found yet. From (0, 0) to (200, 0) with x limits
    // 50 and 150, samples 51 to 149 are inside, so 52 to 148 is kept.
    int first = 0, last = 0;
    for (int i = 1; i <= kSamples; ++i) {
        const auto [x, y] = sample(i);
        if (clip.xmin < x && x < clip.xmax && clip.ymin < y && y < clip.ymax) {
            if (first == 0) first = i + 1;
            last = i - 1;
        }
    }
    // Entering only at the end point gives first = 201, and having only sample 1 inside gives last
    // = 0; both yield nothing.
    if (first < 1 || first > kSamples || last < 1 || last > kSamples) return std::nullopt;
    const auto a = sample(first), b = sample(last);
    return Segment{a[0], a[1], b[0], b[1]};
}

} // namespace map_layout

int16_t MAPPOSI() {
    using namespace map_layout;
    std::vector<FileGeometry> files;
    const int32_t n = std::clamp<int32_t>(g.ndlu, 0, 16);
    for (int32_t f = 1; f <= n; ++f) {
        // Per-file values start after offset Nbc, with the centre's y stored 20 places after its
        // x.
        const long s = g.Nbc + f;
        files.push_back({g.Wav(s), g.Dist(s), g.Centre(s), g.Centre(s + 20)});
    }
    const Layout lay =
        panelLayout({g.ndlu, g.imult, g.mapAreaW, g.mapAreaH, g.nx, g.ny, g.iscalesMap, files});

    g.dc = g.cellScale = lay.dc;
    g.panelW = lay.panelW;
    g.panelH = lay.panelH;
    // Only slots of the current grid are written; higher slot numbers keep their earlier corners.
    for (size_t k = 0; k < lay.panels.size(); ++k) {
        const long slot = static_cast<long>(k) + 1;
        g.ixPanel1(slot) = lay.panels[k].x1;
        g.iyPanel1(slot) = lay.panels[k].y1;
        g.ixPanel2(slot) = lay.panels[k].x2;
        g.iyPanel2(slot) = lay.panels[k].y2;
    }
    g.idcalxScalesMap = static_cast<int16_t>(lay.idcalxScalesMap);
    for (size_t i = 0; i < lay.files.size(); ++i) {
        const long f = static_cast<long>(i) + 1;
        // Placement has ten elements but just the first six are copied, so rows 7 to 10 of g.tr
        // stay as they were.
        for (long r = 1; r <= 6; ++r) g.tr(r, f) = lay.files[i].tr[static_cast<size_t>(r - 1)];
        g.dc5(g.Nbc + f) = lay.files[i].dc5;
        // The comparison grid has a single slot, so later files take over its top left corner. The
        // log reads file 2's values, which are already stored since f starts at 2 here.
        if (lay.comparison && f > 1) {
            g.ixPanel1(f) = g.ixPanel1(1);
            g.iyPanel1(f) = g.iyPanel1(1);
            writeLog("MAPPOSI  jfich=" + plainText(f) + "  dc=" + plainText(g.dc) +
                     "  dc5=" + plainText(g.dc5(g.Nbc + 2)) + " " + plainText(g.tr(1, 1)) + " " +
                     plainText(g.tr(4, 1)) + " " + plainText(g.tr(1, 2)) + " " + plainText(g.tr(4, 2)));
        }
    }
    return 0;
}

int16_t clipLineMap(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (displayHeld()) return 0; // pixels only
    // The limits are passed by position in ClipRect's order, both x limits before both y limits.
    const auto s =
        map_layout::clippedSegment(x1, y1, x2, y2, {g.clipXmin, g.clipXmax, g.clipYmin, g.clipYmax});
    if (s && g.vdcMap) g.vdcMap->DrawLinePC(s->x1, s->y1, s->x2, s->y2, "Map");
    return 0;
}

int16_t mapRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (!g.vdcMap) return 0;
    dataVirtualDC& v = *g.vdcMap;
    // The four sides run head to tail round the rectangle and are not clipped.
    v.DrawLinePC(x1, y1, x2, y1, "Map");
    v.DrawLinePC(x2, y1, x2, y2, "Map");
    v.DrawLinePC(x2, y2, x1, y2, "Map");
    v.DrawLinePC(x1, y2, x1, y1, "Map");
    // The lines reach the picture only through this copy and refresh; without a picture they stay
    // on the surface.
    if (g.picMap) {
        v.PaintMapToDC(g.picMap->hDC(), g.ipc1x, g.ipc1y);
        g.picMap->Refresh();
    }
    return 0;
}
