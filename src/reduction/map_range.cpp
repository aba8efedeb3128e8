#include "reduction/map_range.h"

#include <algorithm>
#include <cmath>
#include <experimental/simd>

#if defined(__x86_64__)
#include <immintrin.h>
#define VRAQ_WIDE_KERNELS 1
#endif

#include "app/logs.h"
#include "platform/numtext.h"
#include "reduction/wide_vectors.h"
#include "state/program_state.h"
#include "workspace/form3.h"

namespace map_range {

namespace {

namespace stdx = std::experimental;
using Vec = stdx::native_simd<float>;

// Values below 2^24 are exact as singles: up to there the lanes keep their indices as singles.
constexpr size_t exactIndices = size_t{1} << 24;

#ifdef VRAQ_WIDE_KERNELS
// RangeScan::add in 8 lanes (AVX2, checked on the running CPU), four independent sets of them. Returns
// how many values it took.
[[gnu::target("avx2")]] size_t rangeWide(const float* v, size_t n, size_t first, float* maxes, float* mins,
                                         float* ats) {
    constexpr int sets = 4;
    struct Lanes {
        __m256 max, min, at;
    };
    Lanes set[sets];
    for (int s = 0; s < sets; ++s)
        set[s] = {_mm256_loadu_ps(maxes + 8 * s), _mm256_loadu_ps(mins + 8 * s),
                  _mm256_loadu_ps(ats + 8 * s)};
    const __m256 zero = _mm256_setzero_ps(), step = _mm256_set1_ps(8.0f * sets);
    __m256 index =
        _mm256_add_ps(_mm256_set1_ps(static_cast<float>(first)), _mm256_setr_ps(0, 1, 2, 3, 4, 5, 6, 7));
    size_t i = 0;
    for (; i + 8 * sets <= n; i += 8 * sets, index = _mm256_add_ps(index, step)) {
        for (int s = 0; s < sets; ++s) {
            Lanes& l = set[s];
            const __m256 a = _mm256_loadu_ps(v + i + 8 * s);
            const __m256 nonzero = _mm256_cmp_ps(a, zero, _CMP_NEQ_UQ);
            const __m256 up = _mm256_and_ps(nonzero, _mm256_cmp_ps(a, l.max, _CMP_GE_OQ));
            l.max = _mm256_blendv_ps(l.max, a, up);
            l.at = _mm256_blendv_ps(l.at, _mm256_add_ps(index, _mm256_set1_ps(8.0f * s)), up);
            l.min = _mm256_blendv_ps(l.min, a, _mm256_and_ps(nonzero, _mm256_cmp_ps(a, l.min, _CMP_LT_OQ)));
        }
    }
    for (int s = 0; s < sets; ++s) {
        _mm256_storeu_ps(maxes + 8 * s, set[s].max);
        _mm256_storeu_ps(mins + 8 * s, set[s].min);
        _mm256_storeu_ps(ats + 8 * s, set[s].at);
    }
    return i;
}
#endif

} // namespace

RangeScan::RangeScan(size_t total)
    : total_(total), lanes_(total < exactIndices), wide_(wide_vectors::active()), atOne_(total) {
    MapRange none;
    mxOne_ = none.Imax;
    mnOne_ = none.Imin;
    for (size_t j = 0; j < laneCount; ++j) {
        max_[j] = none.Imax;
        min_[j] = none.Imin;
        at_[j] = -1.0f;
    }
}

void RangeScan::add(const float* v, size_t n, size_t first) {
    size_t i = 0;
    if (!lanes_) {
        // Indices no longer exact as singles: one value at a time.
#ifdef VRAQ_WIDE_KERNELS
    } else if (wide_) {
        i = rangeWide(v, n, first, max_, min_, at_);
#endif
    } else {
        // Each lane keeps its own limits and the index of its latest maximum, in two independent sets
        // (even and odd vectors).
        static_assert(2 * Vec::size() <= laneCount);
        struct Lanes {
            Vec max, min, at;
        };
        const size_t w = Vec::size();
        Lanes set[2];
        for (size_t s = 0; s < 2; ++s)
            set[s] = {Vec(max_ + s * w, stdx::element_aligned), Vec(min_ + s * w, stdx::element_aligned),
                      Vec(at_ + s * w, stdx::element_aligned)};
        Vec index([](int j) { return static_cast<float>(j); });
        index += static_cast<float>(first);
        const Vec step = static_cast<float>(2 * w);
        auto visit = [](Lanes& l, const float* p, const Vec& at) {
            const Vec a(p, stdx::element_aligned);
            const auto nonzero = a != 0.0f;
            const auto up = nonzero && a >= l.max;
            where(up, l.max) = a;
            where(up, l.at) = at;
            where(nonzero && a < l.min, l.min) = a;
        };
        for (; i + 2 * w <= n; i += 2 * w, index += step) {
            visit(set[0], v + i, index);
            visit(set[1], v + i + w, index + static_cast<float>(w));
        }
        for (size_t s = 0; s < 2; ++s) {
            set[s].max.copy_to(max_ + s * w, stdx::element_aligned);
            set[s].min.copy_to(min_ + s * w, stdx::element_aligned);
            set[s].at.copy_to(at_ + s * w, stdx::element_aligned);
        }
    }
    for (; i < n; ++i) {
        const float a = v[i];
        if (a == 0) continue;
        if (a >= mxOne_) {
            mxOne_ = a;
            atOne_ = first + i;
        }
        if (a < mnOne_) mnOne_ = a;
    }
}

MapRange RangeScan::result(int32_t nx, int32_t ny) const {
    // Of the lanes (and the values taken one at a time) that hold the overall maximum, the latest index
    // wins.
    MapRange range;
    float mx = mxOne_, mn = mnOne_;
    for (size_t j = 0; j < laneCount; ++j) {
        mx = std::max(mx, max_[j]);
        mn = std::min(mn, min_[j]);
    }
    size_t at = total_;
    float latest = -1.0f;
    for (size_t j = 0; j < laneCount; ++j)
        if (max_[j] == mx) latest = std::max(latest, at_[j]);
    if (latest >= 0) at = static_cast<size_t>(latest);
    if (atOne_ < total_ && mxOne_ == mx && (at == total_ || atOne_ > at)) at = atOne_;
    range.Imax = mx;
    range.Imin = mn;
    if (at < total_ && nx > 0 && ny > 0) {
        const size_t inFile = at % (static_cast<size_t>(nx) * static_cast<size_t>(ny));
        range.found = true;
        range.ixMax = static_cast<int16_t>(inFile / static_cast<size_t>(ny) + 1);
        range.iyMax = static_cast<int16_t>(inFile % static_cast<size_t>(ny) + 1);
    }
    return range;
}

MapRange mapRange(std::span<const float> sampleInt, int32_t nx, int32_t ny) {
    if (nx <= 0 || ny <= 0) return MapRange{};
    const size_t m = static_cast<size_t>(nx) * static_cast<size_t>(ny);
    const size_t n = sampleInt.size() - sampleInt.size() % m;
    RangeScan scan(n);
    scan.add(sampleInt.data(), n, 0);
    return scan.result(nx, ny);
}

std::optional<float> panelScale(float dc, float wav1, float dist1, float wav, float dist) {
    if (wav1 == 0 || dist1 == 0 || wav == 0 || dist == 0) return std::nullopt;
    const double scale = static_cast<double>(dc) * wav1 * dist1 / (static_cast<double>(dist) * wav);
    if (!std::isfinite(scale)) return std::nullopt;
    return static_cast<float>(scale);
}

RangeTexts rangeTexts(int16_t ixMax, int16_t iyMax, float Imax, float Imin, int16_t imodel, float ImodMax,
                      float ImodMin) {
    RangeTexts t;
    t.LXmax = "x=" + plainText(ixMax);
    t.LYMax = "y=" + plainText(iyMax);
    t.Tamax2 = plainText(imodel == 3 ? ImodMax : Imax);
    t.Tamin = plainText(imodel == 3 ? ImodMin : Imin);
    return t;
}

} // namespace map_range

namespace {

int16_t prepCorrScale(const map_range::MapRange* known, long knownFiles) {
    using namespace map_range;
    const long m = static_cast<long>(std::max(g.nx, 0)) * std::max(g.ny, 0);
    long nFiles = std::clamp<long>(g.ndlu, 0, g.dc5.ubound() - g.Nbc);
    if (m > 0) nFiles = std::min(nFiles, g.SampleInt.size() / m);
    const long first = g.Nbc + 1;
    for (long k = 1; k <= nFiles; ++k) {
        const long slot = g.Nbc + k;
        const std::optional<float> scale =
            panelScale(g.dc, g.Wav(first), g.Dist(first), g.Wav(slot), g.Dist(slot));
        if (scale) {
            g.dc5(slot) = *scale;
        } else {
            g.dc5(slot) = g.dc;
            writeLog("PrepCorrScale  data file " + std::to_string(k) +
                     ": wavelength or distance 0, panel scale dc");
        }
    }
    const MapRange range = known && knownFiles == nFiles
                               ? *known
                               : mapRange({g.SampleInt.data(), static_cast<size_t>(nFiles * m)}, g.nx, g.ny);
    g.Imax = range.Imax;
    g.Imin = range.Imin;
    if (range.found) {
        g.ixMax = range.ixMax;
        g.iyMax = range.iyMax;
    }
    // The workspace window shows the position of the maximum and the range as colour-scale limits.
    if (forms::isLoaded<Form3>()) {
        Form3& f = forms::form<Form3>();
        const RangeTexts t = rangeTexts(g.ixMax, g.iyMax, g.Imax, g.Imin, g.imodel, g.ImodMax, g.ImodMin);
        f.LXmax.Caption(t.LXmax);
        f.LYMax.Caption(t.LYMax);
        f.LXmax.Visible(true);
        f.LYMax.Visible(true);
        f.Tamax2.Text(t.Tamax2);
        f.Tamin.Text(t.Tamin);
    }
    return 0;
}

} // namespace

int16_t PrepCorrScale(int16_t, int16_t) {
    return prepCorrScale(nullptr, 0);
}

int16_t PrepCorrScale(const map_range::MapRange& known, long files) {
    return prepCorrScale(&known, files);
}
