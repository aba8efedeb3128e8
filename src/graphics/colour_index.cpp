#include "graphics/colour_index.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/forms/message_box.h"
#include "state/program_state.h"

namespace colour_index {

namespace {

using IT = IntensityType;

int32_t roundEven(double v) {
    return static_cast<int32_t>(std::nearbyint(v));
}

// Nearest integer, halves to even, for |v| < 2^51: adding and taking back 1.5 * 2^52 leaves no fraction
// bits, and the addition rounds in the default mode (to nearest, ties to even). A libm call less per cell.
double nearestEven(double v) {
    constexpr double kShift = 6755399441055744.0;
    return (v + kShift) - kShift;
}

// Map value after the intensity transform: data and model maps, where nothing at or below 0 shows.
template <IT T> double transformData(double u) {
    if constexpr (T == IT::LnI) {
        return u > 0 ? std::log(u + 0.0001) : 0.0;
    } else if constexpr (T == IT::SqrtI) {
        return u > 0 ? std::sqrt(u + 0.0001) : 0.0;
    } else if constexpr (T == IT::LnLnI) {
        u = u > 0 ? std::log(u) : 0.0;
        return u > 0 ? std::log(u) : 0.0;
    } else if constexpr (T == IT::SqrtSqrtI) {
        return u > 0 ? std::sqrt(std::sqrt(u)) : 0.0;
    } else {
        return u;
    }
}

// The same for the difference map, signed: a negative difference stays below the middle of the scale.
// Under ln(I) the logarithm of 1 + |u| keeps it monotonic through 0 (a difference between -1 and 1 has
// no logarithm of its own).
template <IT T> double transformDiff(double u) {
    if constexpr (T == IT::LnI) {
        return signedLog(u);
    } else if constexpr (T == IT::SqrtI) {
        if (u > 0) return std::sqrt(u + 0.0001);
        if (u < 0) return -std::sqrt(0.0001 - u);
        return u;
    } else {
        return transformData<T>(u);
    }
}

// Index of a level v. Values whose level rounds below 2 (the bottom of the scale, and below it) take
// index 2: 0 is the mark of a cell without data and 1 is white, like it. A scale of almost no width
// gives levels far beyond any integer: above the scale they take its top, and only a level on it is
// rounded to an integer.
int16_t levelIndex(double v, float maxIndex, int32_t top) {
    if (static_cast<float>(v) > maxIndex) return static_cast<int16_t>(std::max(top, 2));
    if (!(v >= 2)) return 2; // below the scale, or no number
    return static_cast<int16_t>(v < 32767 ? nearestEven(v) : 32767);
}

enum class Kind { Data, Diff, Weighted };

template <Kind K, IT T> int16_t indexOf(float value, const ColourScale& s) {
    if (value == kNoData) return 0;
    double v;
    if constexpr (K == Kind::Data) {
        v = (transformData<T>(value) - s.lo) * s.ncolmap / (s.hi - s.lo + 0.0001);
    } else if constexpr (K == Kind::Diff) {
        const double span = static_cast<double>(s.ImodMinT) + static_cast<double>(s.ImodMaxT) + 0.0001;
        v = s.ncolmap * transformDiff<T>(value) / span + s.ncolmap * 0.5;
    } else {
        v = value; // already an index around ncolMid
    }
    return levelIndex(v, s.maxIndex, s.topIndex);
}

// Calls f with the index function of the scale's kind and transform.
template <class F> void withIndexFunction(const ColourScale& s, F&& f) {
    auto byType = [&]<Kind K>() {
        switch (s.type) {
        case IT::LnI:
            return f(indexOf<K, IT::LnI>);
        case IT::SqrtI:
            return f(indexOf<K, IT::SqrtI>);
        case IT::LnLnI:
            return f(indexOf<K, IT::LnLnI>);
        case IT::SqrtSqrtI:
            return f(indexOf<K, IT::SqrtSqrtI>);
        default:
            return f(indexOf<K, IT::I>);
        }
    };
    if (s.imodel >= 4)
        f(indexOf<Kind::Weighted, IT::I>);
    else if (s.imodel == 3)
        byType.template operator()<Kind::Diff>();
    else
        byType.template operator()<Kind::Data>();
}

} // namespace

IntensityType intensityType(std::string_view caption) {
    if (caption == "I") return IT::I;
    if (caption == "ln(I)") return IT::LnI;
    if (caption == "sqrt(I)") return IT::SqrtI;
    if (caption == "ln(ln((I))") return IT::LnLnI;
    if (caption == "sqrt(sqrt((I))") return IT::SqrtSqrtI;
    return IT::Other;
}

ColourScale colourScale(const ScaleInput& in) {
    ColourScale s;
    s.imodel = in.imodel;
    s.type = in.type;
    s.ncolmap = static_cast<float>(in.ncol - 30);
    s.maxIndex = in.maxIndex;
    s.topIndex = roundEven(in.maxIndex);
    s.ImodMinT = in.ImodMinT;
    s.ImodMaxT = in.ImodMaxT;
    double lo = in.Imin, hi = in.Imax;
    if (in.imodel < 4) {
        // The difference limits are kept as magnitudes: T(-ImodMin) and T(ImodMax).
        auto differenceLimits = [&](auto t) {
            if (in.ImodMax > 0) s.ImodMaxT = static_cast<float>(t(static_cast<double>(in.ImodMax)));
            if (in.ImodMin < 0) s.ImodMinT = static_cast<float>(t(-static_cast<double>(in.ImodMin)));
        };
        switch (in.type) {
        case IT::LnI:
            if (lo <= 0) {
                hi += static_cast<float>(0.001 - lo);
                lo = 0.001;
            }
            lo = std::log(lo);
            hi = std::log(hi > 0 ? hi : 5.0); // 5 stands in for a maximum with no logarithm
            differenceLimits([](double x) { return signedLog(x); });
            break;
        case IT::SqrtI:
            lo = lo > 0 ? std::sqrt(lo) : 0.0;
            hi = hi > 0 ? std::sqrt(hi) : 0.0; // a maximum below 0 has no root: the scale collapses to 0
            differenceLimits([](double x) { return std::sqrt(x); });
            break;
        case IT::LnLnI:
            lo = lo > 1 ? std::log(std::log(lo)) : 0.0;
            hi = hi > 1 ? std::log(std::log(hi)) : 0.0;
            break;
        case IT::SqrtSqrtI:
            lo = lo > 0 ? std::sqrt(std::sqrt(lo)) : 0.0;
            hi = hi > 0 ? std::sqrt(std::sqrt(hi)) : 0.0;
            break;
        case IT::I:
            differenceLimits([](double x) { return x; });
            break;
        case IT::Other:
            break;
        }
    }
    s.lo = lo;
    s.hi = hi;
    return s;
}

int16_t cellIndex(float value, const ColourScale& s) {
    int16_t k = 0;
    withIndexFunction(s, [&](auto index) { k = index(value, s); });
    return k;
}

void indexMap(std::span<const float> buffer, int32_t nx, int32_t ny, const Placement& p, const ColourScale& s,
              int32_t width, int32_t height, std::span<int16_t> idx) {
    if (!(p.sx > 0 && p.sy > 0) || nx <= 0 || ny <= 0 || width <= 0 || height <= 0) return;
    if (buffer.size() < static_cast<size_t>(nx) * static_cast<size_t>(ny)) return;

    // Detector row under the centre of each pixel row (0 off the image); row ny is at the top. The rows
    // on the image form one run, yFirst..yLast.
    std::vector<int32_t> rowAt(static_cast<size_t>(height), 0);
    int32_t yFirst = height, yLast = -1;
    for (int32_t y = 0; y < height; ++y) {
        const double r = ny - std::floor((y + 0.5 - p.y0) / p.sy);
        if (r >= 1 && r <= ny) {
            rowAt[static_cast<size_t>(y)] = static_cast<int32_t>(r);
            yFirst = std::min(yFirst, y);
            yLast = y;
        }
    }
    if (yLast < 0) return;

    withIndexFunction(s, [&](auto index) {
        int32_t previousColumn = 0; // cell column of pixel column x - 1 when it was indexed
        for (int32_t x = 0; x < width; ++x) {
            const double c = std::floor((x + 0.5 - p.x0) / p.sx) + 1;
            const size_t start = static_cast<size_t>(x) * static_cast<size_t>(height);
            if (c < 1 || c > nx || start + static_cast<size_t>(yFirst) >= idx.size()) {
                previousColumn = 0;
                continue;
            }
            const int32_t cell = static_cast<int32_t>(c);
            const int32_t yEnd =
                static_cast<int32_t>(std::min<size_t>(static_cast<size_t>(yLast), idx.size() - 1 - start));
            int16_t* out = idx.data() + start;
            if (cell == previousColumn) {
                // Same cells as the pixel column before.
                std::copy(out - height + yFirst, out - height + yEnd + 1, out + yFirst);
                continue;
            }
            const float* values = buffer.data() + static_cast<size_t>(cell - 1) * static_cast<size_t>(ny);
            int32_t lastRow = 0;
            int16_t k = 0;
            for (int32_t y = yFirst; y <= yEnd; ++y) {
                const int32_t r = rowAt[static_cast<size_t>(y)];
                if (r != lastRow) {
                    k = index(values[r - 1], s);
                    lastRow = r;
                }
                out[y] = k;
            }
            previousColumn = yEnd == yLast ? cell : 0;
        }
    });
}

void clampIndexes(std::span<int16_t> idx, int32_t imodel) {
    if (imodel <= 2) {
        for (int16_t& k : idx) k = k < 1 ? int16_t{0} : k > 255 ? int16_t{1} : k;
    } else {
        for (int16_t& k : idx) k = k < 0 ? int16_t{2} : k > 240 ? int16_t{252} : k;
    }
}

BarLayout colourBarLayout(int32_t ncol, float screenratio, int32_t mapPanelW, double fmaxBottom,
                          double taminTop) {
    BarLayout b;
    b.ncolbar = ncol - 30;
    b.xbar = mapPanelW + roundEven(10.0f * screenratio);
    b.ybar = roundEven(fmaxBottom + 10);
    const auto lower = static_cast<int16_t>(roundEven(taminTop - 10));
    if (b.ncolbar > 0) b.pixPerLevel = static_cast<float>(lower - b.ybar) / static_cast<float>(b.ncolbar);
    b.wbar = 10;
    b.hbar = static_cast<int16_t>(std::max(0, roundEven(static_cast<float>(b.ncolbar) * b.pixPerLevel)));
    return b;
}

int16_t barLevel(const BarLayout& bar, int32_t row) {
    const float q = static_cast<float>(bar.hbar - row) / bar.pixPerLevel;
    const int32_t level = std::isfinite(q) ? roundEven(q) + 1 : 1;
    // Kept on the scale: with more than two pixels per level the top row would round above it.
    return static_cast<int16_t>(std::clamp(level, 1, std::max(bar.ncolbar, 1)));
}

void fillBar(const BarLayout& bar, std::span<int16_t> idx) {
    size_t e = 0;
    for (int32_t column = 1; column <= bar.wbar; ++column)
        for (int32_t row = 1; row <= bar.hbar && e < idx.size(); ++row) idx[e++] = barLevel(bar, row);
}

int16_t levelAt(int32_t y, int32_t ybar, int32_t hbar, float pixPerLevel) {
    const float q = static_cast<float>(ybar + hbar - y) / pixPerLevel;
    if (std::isnan(q)) return 1;
    const double level = std::nearbyint(std::clamp<double>(q, -2.0, 300.0)) + 1;
    return static_cast<int16_t>(std::clamp(level, 1.0, 256.0));
}

} // namespace colour_index

int16_t colourBar(double fmaxTop, double fmaxHeight, double taminTop) {
    using namespace colour_index;
    const BarLayout b = colourBarLayout(g.ncol, g.screenratio, g.mapPanelW, fmaxTop + fmaxHeight, taminTop);
    g.ncolbar = b.ncolbar;
    g.ncolmap = static_cast<float>(b.ncolbar);
    g.xbar = b.xbar;
    g.ybar = b.ybar;
    g.pixPerLevel = b.pixPerLevel;
    g.wbar = b.wbar;
    g.hbar = b.hbar;
    g.barIndex.redim(1, static_cast<long>(b.wbar) * b.hbar);
    fillBar(b, {g.barIndex.data(), static_cast<size_t>(g.barIndex.size())});
    return 0;
}

int16_t mapColourIndex() {
    using namespace colour_index;
    g.ncolbar = g.ncol - 30;
    g.ncolmap = static_cast<float>(g.ncolbar);
    const ScaleInput input{g.imodel,   intensityType(g.IntType),
                           g.Imin,     g.Imax,
                           g.ImodMin,  g.ImodMax,
                           g.ImodMinT, g.ImodMaxT,
                           g.ncol,     g.maxIndex};
    const ColourScale s = colourScale(input);
    g.ImodMinT = s.ImodMinT;
    g.ImodMaxT = s.ImodMaxT;
    g.barScale = input;
    g.barNcolMid = g.ncolMid;
    g.barRangeMD = g.rangeMD;

    if (g.TRJ(2) == 0 || g.TRJ(6) == 0) {
        forms::MsgBox("The pixel size is 0 in the transformation matrix");
        g.TRJ(2) = g.TRJ(6) = g.dc;
        if (g.jfich >= 1 && g.jfich <= g.tr.ubound(2)) g.tr(2, g.jfich) = g.tr(6, g.jfich) = g.dc;
        if (g.dc == 0) {
            forms::MsgBox("The pixel size is unknown");
            return 0;
        }
    }

    const size_t cells = static_cast<size_t>(std::max(g.nx, 0)) * static_cast<size_t>(std::max(g.ny, 0));
    const size_t n = static_cast<size_t>(std::clamp<long>(g.mapPixIdxN, 0, g.mapPixIdx.size()));
    const std::span<int16_t> idx{g.mapPixIdx.data(), n};
    indexMap({g.buffer.data(), std::min(cells, static_cast<size_t>(g.buffer.size()))}, g.nx, g.ny,
             {g.TRJ(1), g.TRJ(2), g.TRJ(4), g.TRJ(6)}, s, g.mapSize, g.mapSurfH, idx);
    clampIndexes(idx, g.imodel);
    return 0;
}

int16_t colourLevelAt(int16_t y, int16_t& level) {
    level = colour_index::levelAt(y, g.ybar, g.hbar, g.pixPerLevel);
    return 0;
}
