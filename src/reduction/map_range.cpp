#include "reduction/map_range.h"

#include <algorithm>
#include <cmath>
#include <experimental/simd>
#include <limits>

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

constexpr float inf = std::numeric_limits<float>::infinity();

// The largest and smallest non-zero values of a run (not-a-number left out, as the comparisons of the
// plain scan leave it out), which a run's position of the maximum is then looked for with.
struct Limits {
    float max = -inf, min = inf;
    void take(float a) {
        if (a == 0 || std::isnan(a)) return;
        if (a > max) max = a;
        if (a < min) min = a;
    }
};

#ifdef VRAQ_WIDE_KERNELS
// The limits in 8 lanes (AVX2, checked on the running CPU), two independent sets of them. Returns how
// many values it took.
[[gnu::target("avx2")]] size_t limitsWide(const float* v, size_t n, Limits& limits) {
    const __m256 zero = _mm256_setzero_ps(), low = _mm256_set1_ps(-inf), high = _mm256_set1_ps(inf);
    __m256 max[2] = {low, low}, min[2] = {high, high};
    size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        for (int s = 0; s < 2; ++s) {
            const __m256 a = _mm256_loadu_ps(v + i + 8 * s);
            const __m256 none = _mm256_cmp_ps(a, zero, _CMP_EQ_OQ);
            // A lane that is not a number gives the other operand.
            max[s] = _mm256_max_ps(_mm256_blendv_ps(a, low, none), max[s]);
            min[s] = _mm256_min_ps(_mm256_blendv_ps(a, high, none), min[s]);
        }
    }
    alignas(32) float mx[8], mn[8];
    _mm256_store_ps(mx, _mm256_max_ps(max[0], max[1]));
    _mm256_store_ps(mn, _mm256_min_ps(min[0], min[1]));
    for (int l = 0; l < 8; ++l) {
        limits.max = std::max(limits.max, mx[l]);
        limits.min = std::min(limits.min, mn[l]);
    }
    return i;
}

// A bound for the search, one value at a time and backwards, of the last of the n values at v that
// equals `value`: it is among the 8 values before the bound (0 when none equals it).
[[gnu::target("avx2")]] size_t lastBlockHolding(const float* v, size_t n, float value) {
    const __m256 x = _mm256_set1_ps(value);
    size_t j = n;
    while (j % 8 != 0) {
        if (v[j - 1] == value) return j;
        --j;
    }
    for (; j >= 8; j -= 8)
        if (_mm256_movemask_ps(_mm256_cmp_ps(_mm256_loadu_ps(v + j - 8), x, _CMP_EQ_OQ)) != 0) return j;
    return 0;
}
#endif

Limits limitsOf(const float* v, size_t n, bool wide) {
    Limits limits;
    size_t i = 0;
#ifdef VRAQ_WIDE_KERNELS
    if (wide) i = limitsWide(v, n, limits);
#endif
    if (i == 0) {
        // Two independent sets of lanes; a value that is not a number compares false.
        Vec max[2] = {-inf, -inf}, min[2] = {inf, inf};
        for (; i + 2 * Vec::size() <= n; i += 2 * Vec::size()) {
            for (size_t s = 0; s < 2; ++s) {
                const Vec a(v + i + s * Vec::size(), stdx::element_aligned);
                const auto some = a != 0.0f;
                where(some && a > max[s], max[s]) = a;
                where(some && a < min[s], min[s]) = a;
            }
        }
        limits.max = std::max(stdx::hmax(max[0]), stdx::hmax(max[1]));
        limits.min = std::min(stdx::hmin(min[0]), stdx::hmin(min[1]));
    }
    for (; i < n; ++i) limits.take(v[i]);
    return limits;
}

} // namespace

RangeScan::RangeScan(size_t total) : total_(total), wide_(wide_vectors::active()), at_(total) {
    const MapRange none;
    max_ = none.Imax;
    min_ = none.Imin;
}

void RangeScan::add(const float* v, size_t n, size_t first) {
    const Limits limits = limitsOf(v, n, wide_);
    addLimits(v, n, first, limits.max, limits.min);
}

void RangeScan::addLimits(const float* v, size_t n, size_t first, float max, float min) {
    // As the plain scan: the smallest non-zero value below the first limit; the largest non-zero value
    // from the first limit on, at the latest position that holds it.
    if (min < min_) min_ = min;
    if (!(max >= max_)) return;
    size_t j = n;
#ifdef VRAQ_WIDE_KERNELS
    if (wide_) j = lastBlockHolding(v, n, max);
#endif
    while (j > 0 && v[j - 1] != max) --j;
    if (j == 0) return; // not among the values: not a limit of theirs
    const size_t at = first + j - 1;
    if (max > max_ || at_ == total_ || at > at_) at_ = at;
    max_ = max;
}

MapRange RangeScan::result(int32_t nx, int32_t ny) const {
    MapRange range;
    range.Imax = max_;
    range.Imin = min_;
    if (at_ < total_ && nx > 0 && ny > 0) {
        const size_t inFile = at_ % (static_cast<size_t>(nx) * static_cast<size_t>(ny));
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
    // The shortest decimals that give the limits back.
    t.Tamax2 = exactSingle(imodel == 3 ? ImodMax : Imax);
    t.Tamin = exactSingle(imodel == 3 ? ImodMin : Imin);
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
