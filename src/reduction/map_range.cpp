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

#ifdef VRAQ_WIDE_KERNELS
// The vector part of mapRange in 8 lanes (AVX2, checked on the running CPU): the limits and the latest
// index of the maximum do not depend on the order the values are taken in. Returns how many values it
// took; `at` is n when no lane found a maximum.
[[gnu::target("avx2")]] size_t rangeWide(const float* v, size_t n, float& mx, float& mn, size_t& at) {
    struct Lanes {
        __m256 max, min, at;
    };
    Lanes set[2];
    for (Lanes& l : set) l = {_mm256_set1_ps(mx), _mm256_set1_ps(mn), _mm256_set1_ps(-1.0f)};
    const __m256 zero = _mm256_setzero_ps(), step = _mm256_set1_ps(16.0f), half = _mm256_set1_ps(8.0f);
    __m256 index = _mm256_setr_ps(0, 1, 2, 3, 4, 5, 6, 7);
    size_t i = 0;
    for (; i + 16 <= n; i += 16, index = _mm256_add_ps(index, step)) {
        for (int s = 0; s < 2; ++s) {
            Lanes& l = set[s];
            const __m256 a = _mm256_loadu_ps(v + i + 8 * s);
            const __m256 nonzero = _mm256_cmp_ps(a, zero, _CMP_NEQ_UQ);
            const __m256 up = _mm256_and_ps(nonzero, _mm256_cmp_ps(a, l.max, _CMP_GE_OQ));
            l.max = _mm256_blendv_ps(l.max, a, up);
            l.at = _mm256_blendv_ps(l.at, s ? _mm256_add_ps(index, half) : index, up);
            l.min = _mm256_blendv_ps(l.min, a, _mm256_and_ps(nonzero, _mm256_cmp_ps(a, l.min, _CMP_LT_OQ)));
        }
    }
    float maxes[16], mins[16], ats[16];
    for (int s = 0; s < 2; ++s) {
        _mm256_storeu_ps(maxes + 8 * s, set[s].max);
        _mm256_storeu_ps(mins + 8 * s, set[s].min);
        _mm256_storeu_ps(ats + 8 * s, set[s].at);
    }
    for (int j = 0; j < 16; ++j) {
        mx = std::max(mx, maxes[j]);
        mn = std::min(mn, mins[j]);
    }
    float latest = -1.0f;
    for (int j = 0; j < 16; ++j)
        if (maxes[j] == mx) latest = std::max(latest, ats[j]);
    at = latest >= 0 ? static_cast<size_t>(latest) : n;
    return i;
}
#endif

} // namespace

MapRange mapRange(std::span<const float> sampleInt, int32_t nx, int32_t ny) {
    namespace stdx = std::experimental;
    using Vec = stdx::native_simd<float>;
    MapRange range;
    if (nx <= 0 || ny <= 0) return range;
    const size_t m = static_cast<size_t>(nx) * static_cast<size_t>(ny);
    const size_t n = sampleInt.size() - sampleInt.size() % m;
    const float* v = sampleInt.data();
    float mx = range.Imax, mn = range.Imin;
    size_t at = n, i = 0;
    // Each lane keeps its own limits and the index of its latest maximum (exact as a single below 2^24),
    // in two independent sets (even and odd vectors); of the lanes that hold the overall maximum, the
    // latest index wins.
    if (n >= (size_t{1} << 24)) {
        // Indices no longer exact as singles: one value at a time.
#ifdef VRAQ_WIDE_KERNELS
    } else if (wide_vectors::active()) {
        i = rangeWide(v, n, mx, mn, at);
#endif
    } else {
        struct Lanes {
            Vec max, min, at;
        };
        Lanes set[2] = {{mx, mn, -1.0f}, {mx, mn, -1.0f}};
        const size_t w = Vec::size();
        Vec index([](int j) { return static_cast<float>(j); });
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
        mx = std::max(stdx::hmax(set[0].max), stdx::hmax(set[1].max));
        mn = std::min(stdx::hmin(set[0].min), stdx::hmin(set[1].min));
        float latest = -1.0f;
        for (const Lanes& l : set)
            for (size_t j = 0; j < w; ++j)
                if (l.max[j] == mx) latest = std::max(latest, static_cast<float>(l.at[j]));
        if (latest >= 0) at = static_cast<size_t>(latest);
    }
    for (; i < n; ++i) {
        const float a = v[i];
        if (a == 0) continue;
        if (a >= mx) {
            mx = a;
            at = i;
        }
        if (a < mn) mn = a;
    }
    range.Imax = mx;
    range.Imin = mn;
    if (at < n) {
        const size_t inFile = at % m;
        range.found = true;
        range.ixMax = static_cast<int16_t>(inFile / static_cast<size_t>(ny) + 1);
        range.iyMax = static_cast<int16_t>(inFile % static_cast<size_t>(ny) + 1);
    }
    return range;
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

int16_t PrepCorrScale(int16_t, int16_t) {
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
    const MapRange range = mapRange({g.SampleInt.data(), static_cast<size_t>(nFiles * m)}, g.nx, g.ny);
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
