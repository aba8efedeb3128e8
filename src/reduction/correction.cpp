#include "reduction/correction.h"

#include <algorithm>
#include <cmath>
#include <experimental/simd>
#include <limits>
#include <memory>
#include <tuple>

#if defined(__x86_64__)
#include <immintrin.h>
#define VRAQ_WIDE_KERNELS 1
#endif

#include "app/logs.h"
#include "platform/numtext.h"
#include "reduction/map_range.h"
#include "reduction/maps_as_read.h"
#include "reduction/wide_vectors.h"
#include "state/program_state.h"

namespace correction {

namespace {

namespace stdx = std::experimental;
using Vec = stdx::native_simd<float>;
using One = stdx::fixed_size_simd<float, 1>;

template <class V> V load(const float* p) {
    return V(p, stdx::element_aligned);
}
template <class V> void store(const V& v, float* p) {
    v.copy_to(p, stdx::element_aligned);
}

// Runs step(lanes, i) over the values from..n-1: whole vectors first, then the rest one at a time, with
// the same arithmetic in every lane (a value of the lane type tells the step which it has). Flattened:
// the step's vector code must be inlined into the loop.
template <class Step> [[gnu::flatten]] void sweep(size_t from, size_t n, Step&& step) {
    size_t i = from;
    for (; i + Vec::size() <= n; i += Vec::size()) step(Vec(), i);
    for (; i < n; ++i) step(One(), i);
}

struct CalibrationFactors {
    float *a, *b, *c, *d;
};

// Deterministic sum in double: four running sums, joined in a fixed order.
struct Sum4 {
    double a[4] = {0, 0, 0, 0};
    double total() const { return (a[0] + a[1]) + (a[2] + a[3]); }
};

double rounded2(double v) {
    return std::nearbyint(v * 100.0) / 100.0 + 0.0; // + 0.0: no "-0"
}

std::string fileText(size_t k) {
    return "DVRRECA  data file " + std::to_string(k) + ": ";
}

// The largest single: a value or error beyond it (an infinity, or no number at all) holds no data.
constexpr float kLargestSingle = std::numeric_limits<float>::max();

// The finished cells from..to - 1 whose value or error is no finite number become cells without data;
// their count, which the correction reports.
size_t clearCellsBeyondSingles(float* I, float* E, size_t from, size_t to) {
    size_t cleared = 0;
    for (size_t j = from; j < to; ++j)
        if (!(std::abs(I[j]) <= kLargestSingle && std::abs(E[j]) <= kLargestSingle)) {
            I[j] = 0;
            E[j] = 1e-10f;
            ++cleared;
        }
    return cleared;
}

// Water factor, sign and monitor of one value per lane. A value or error that the steps carry beyond the
// single floats (a count near the largest single times the water factor, a division by an efficiency or a
// monitor that all but vanishes) is found by the caller afterwards (clearCellsBeyondSingles).
template <bool Divide, class V>
[[gnu::always_inline]] inline V finishValues(float* I, float* E, FinalPass p) {
    V in = p.Fw * load<V>(I), err = p.Fw * load<V>(E);
    const auto none = err <= 0.0f;
    where(none, in) = 0.0f;
    where(none, err) = 1e-10f;
    in = p.sign * in + 0.0f; // + 0: no negative zero
    if constexpr (Divide) {
        in /= p.monitor;
        err /= p.monitor;
    }
    store(in, I);
    store(err, E);
    return in;
}
// The same, the errors added into errSum, where one that is no finite number shows.
template <bool Divide, class V>
[[gnu::always_inline]] inline V finishValues(float* I, float* E, FinalPass p, V& errSum) {
    const V in = finishValues<Divide, V>(I, E, p);
    errSum += load<V>(E);
    return in;
}

// Where the finishing of one file stands. A file may be finished block by block, each block ending on
// a run of 8 quadruples (or at the end of the file), so that the runs and their order are the same.
struct FinishState {
    size_t done = 0;
    size_t beyondSingles = 0; // cells the steps carried beyond the single floats, cleared
    double sums[4] = {0, 0, 0, 0};
    float max[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    float min[8] = {1e10f, 1e10f, 1e10f, 1e10f, 1e10f, 1e10f, 1e10f, 1e10f}; // 4 lanes without AVX2
    FileRange range;                                                         // once the file is done
};

// The limits of the finished values in the order finishRuns takes them.
FileRange laneLimits(const float* I, size_t whole) {
    Vec vmax = 0.0f, vmin = 1e10f;
    for (size_t i = 0; i < whole; i += Vec::size()) {
        const Vec in = load<Vec>(I + i);
        vmax = stdx::max(vmax, in);
        vmin = stdx::min(vmin, in);
    }
    FileRange range;
    range.max = stdx::hmax(vmax);
    range.min = stdx::hmin(vmin);
    return range;
}

// The 8-lane kernels: the same IEEE operations as the 4-lane code above, value by value (only AVX2 is
// enabled, never FMA, so no product is contracted into an addition). Each returns how many values it
// did; the 4-lane code does the rest.
#ifdef VRAQ_WIDE_KERNELS
#define VRAQ_WIDE [[gnu::target("avx2")]]

VRAQ_WIDE inline __m256 absWide(__m256 v) {
    return _mm256_andnot_ps(_mm256_set1_ps(-0.0f), v);
}

// The constants of a normalisation, in every lane.
struct NormaliseWide {
    __m256 c, cr, r, q, o;
    VRAQ_WIDE explicit NormaliseWide(const NormalisePass& p)
        : c(_mm256_set1_ps(p.cad)), cr(_mm256_set1_ps(p.cadRef)), r(_mm256_set1_ps(p.r)),
          q(_mm256_set1_ps(p.q)), o(_mm256_set1_ps(p.offset)) {}

    // 8 values: `e` their errors (read only with own errors); with the reference, its values' counting
    // errors (the square roots of their magnitudes) and its values net of its cadmium level.
    template <bool WithRef, bool Own>
    VRAQ_WIDE inline void values(__m256 in, __m256 e, __m256 refRoot, __m256 refNet, __m256& out,
                                 __m256& err) const {
        const __m256 zero = _mm256_setzero_ps();
        __m256 v = _mm256_andnot_ps(_mm256_cmp_ps(in, zero, _CMP_EQ_OQ), _mm256_sub_ps(in, c));
        if constexpr (!WithRef) {
            if constexpr (Own) {
                err = _mm256_mul_ps(e, r);
                v = _mm256_andnot_ps(_mm256_cmp_ps(e, _mm256_set1_ps(0.0001f), _CMP_LT_OQ), v);
            } else {
                err = _mm256_mul_ps(_mm256_sqrt_ps(_mm256_add_ps(absWide(in), o)), r);
            }
            out = _mm256_mul_ps(v, r);
        } else {
            if constexpr (Own)
                err = _mm256_mul_ps(e, r);
            else
                err = _mm256_mul_ps(_mm256_add_ps(_mm256_sqrt_ps(absWide(in)), _mm256_mul_ps(q, refRoot)), r);
            out = _mm256_mul_ps(_mm256_sub_ps(v, _mm256_mul_ps(q, refNet)), r);
            out = _mm256_andnot_ps(_mm256_cmp_ps(v, zero, _CMP_EQ_OQ), out);
        }
    }
};

// `root`: the reference's counting errors sqrt|ref|, or null to take them from R.
template <bool WithRef, bool Own>
VRAQ_WIDE size_t normaliseWide(float* I, float* E, const float* R, const float* root, size_t n,
                               const NormalisePass& p) {
    const NormaliseWide k(p);
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        __m256 out, err, refRoot = _mm256_setzero_ps(), refNet = refRoot;
        if constexpr (WithRef) {
            const __m256 ref = _mm256_loadu_ps(R + i);
            refRoot = root ? _mm256_loadu_ps(root + i) : _mm256_sqrt_ps(absWide(ref));
            refNet = _mm256_sub_ps(ref, k.cr);
        }
        k.values<WithRef, Own>(_mm256_loadu_ps(I + i), Own ? _mm256_loadu_ps(E + i) : __m256(), refRoot,
                               refNet, out, err);
        _mm256_storeu_ps(I + i, out);
        _mm256_storeu_ps(E + i, err);
    }
    return i;
}

VRAQ_WIDE size_t calibrationFactorsWide(const float* Wp, const float* Bp, size_t len,
                                        const CalibrationPass& p, float rnet, float failErr,
                                        CalibrationFactors out) {
    const __m256 cc = _mm256_set1_ps(p.cadCal), cb = _mm256_set1_ps(p.cadBck),
                 t = _mm256_set1_ps(p.threshold), net = _mm256_set1_ps(p.calavnet),
                 f = _mm256_set1_ps(p.calErrFactor), s = _mm256_set1_ps(p.s), rn = _mm256_set1_ps(rnet),
                 fe = _mm256_set1_ps(failErr), zero = _mm256_setzero_ps(),
                 huge = _mm256_set1_ps(std::numeric_limits<float>::max());
    const bool background = p.background; // not reread after each store
    size_t i = 0;
    for (; i + 8 <= len; i += 8) {
        const __m256 W = absWide(_mm256_sub_ps(_mm256_loadu_ps(Wp + i), cc));
        __m256 a, b, c;
        __m256 fail = _mm256_cmp_ps(W, t, _CMP_LE_OQ);
        if (background) {
            const __m256 B = absWide(_mm256_sub_ps(_mm256_loadu_ps(Bp + i), cb));
            const __m256 D = _mm256_sub_ps(W, _mm256_mul_ps(s, B));
            const __m256 re = _mm256_div_ps(net, D);
            const __m256 C =
                _mm256_add_ps(_mm256_mul_ps(f, _mm256_sqrt_ps(W)), _mm256_mul_ps(s, _mm256_sqrt_ps(B)));
            a = _mm256_andnot_ps(_mm256_cmp_ps(re, zero, _CMP_LT_OQ), re);
            b = re;
            c = _mm256_mul_ps(C, _mm256_mul_ps(re, rn));
            fail = _mm256_or_ps(fail, _mm256_cmp_ps(D, zero, _CMP_EQ_OQ));
            fail = _mm256_or_ps(fail, _mm256_cmp_ps(C, zero, _CMP_EQ_OQ));
            fail = _mm256_or_ps(fail, _mm256_cmp_ps(absWide(re), huge, _CMP_NLE_UQ));
        } else {
            a = b = _mm256_div_ps(net, W);
            c = _mm256_div_ps(f, _mm256_sqrt_ps(W));
            fail = _mm256_or_ps(fail, _mm256_cmp_ps(W, zero, _CMP_EQ_OQ));
            fail = _mm256_or_ps(fail, _mm256_cmp_ps(absWide(a), huge, _CMP_NLE_UQ));
        }
        _mm256_storeu_ps(out.a + i, _mm256_andnot_ps(fail, a));
        _mm256_storeu_ps(out.b + i, _mm256_andnot_ps(fail, b));
        _mm256_storeu_ps(out.c + i, _mm256_andnot_ps(fail, c));
        _mm256_storeu_ps(out.d + i, _mm256_and_ps(fail, fe));
    }
    return i;
}

// The factors applied to 8 values. With the background, d is 0 everywhere: adding it only turns an
// error of -0 into +0, which the finishing takes alike (both are not above 0), so `finishing` leaves it.
VRAQ_WIDE inline void calibrateEight(__m256& in, __m256& err, bool background, const CalibrationFactors& fac,
                                     size_t i, bool finishing = false) {
    const __m256 out = _mm256_mul_ps(in, _mm256_loadu_ps(fac.a + i));
    const __m256 sum = _mm256_add_ps(_mm256_mul_ps(err, _mm256_loadu_ps(fac.b + i)),
                                     _mm256_mul_ps(background ? out : in, _mm256_loadu_ps(fac.c + i)));
    err = background && finishing ? sum : _mm256_add_ps(sum, _mm256_loadu_ps(fac.d + i));
    in = out;
}

VRAQ_WIDE size_t calibrateWide(float* Ip, float* Ep, size_t len, bool background, CalibrationFactors fac) {
    size_t i = 0;
    for (; i + 8 <= len; i += 8) {
        __m256 in = _mm256_loadu_ps(Ip + i), err = _mm256_loadu_ps(Ep + i);
        calibrateEight(in, err, background, fac, i);
        _mm256_storeu_ps(Ip + i, in);
        _mm256_storeu_ps(Ep + i, err);
    }
    return i;
}

// finishValues of 8 values, in 128 or 256 bits.
// SignInFw: the intensity is multiplied by sign * Fw at once. The same bits: the sign is 1 or -1, so
// sign * (Fw * x) and (sign * Fw) * x are the same number, or the same not-a-number, and a masked value
// becomes +0 after the final + 0 either way.
// A value or error that comes out as no finite number is left to the caller, who finds it in the sums
// (mendBeyondSingles).
template <bool Divide, class Ops, bool SignInFw = false>
VRAQ_WIDE inline void finishWideInRegisters(typename Ops::V& in, typename Ops::V& err, const FinalPass& p,
                                            Ops ops) {
    using V = typename Ops::V;
    const V zero = ops.set(0.0f), Fw = ops.set(p.Fw);
    in = ops.mul(SignInFw ? ops.set(p.sign * p.Fw) : Fw, in);
    err = ops.mul(Fw, err);
    const V none = ops.le(err, zero);
    in = ops.andnot(none, in);
    err = ops.blend(err, ops.set(1e-10f), none);
    if constexpr (!SignInFw) in = ops.mul(ops.set(p.sign), in);
    in = ops.add(in, zero);
    if constexpr (Divide) {
        in = ops.div(in, ops.set(p.monitor));
        err = ops.div(err, ops.set(p.monitor));
    }
}
// The errors are added into errSum, where one that is no finite number shows.
template <bool Divide, class Ops>
VRAQ_WIDE inline typename Ops::V finishWideValues(float* I, float* E, const FinalPass& p, Ops ops,
                                                  typename Ops::V& errSum) {
    typename Ops::V in = ops.load(I), err = ops.load(E);
    finishWideInRegisters<Divide>(in, err, p, ops);
    ops.store(I, in);
    ops.store(E, err);
    errSum = ops.add(errSum, err);
    return in;
}
struct Ops256 {
    using V = __m256;
    VRAQ_WIDE static __m256 set(float v) { return _mm256_set1_ps(v); }
    VRAQ_WIDE static __m256 load(const float* p) { return _mm256_loadu_ps(p); }
    VRAQ_WIDE static void store(float* p, __m256 v) { _mm256_storeu_ps(p, v); }
    VRAQ_WIDE static __m256 mul(__m256 a, __m256 b) { return _mm256_mul_ps(a, b); }
    VRAQ_WIDE static __m256 add(__m256 a, __m256 b) { return _mm256_add_ps(a, b); }
    VRAQ_WIDE static __m256 div(__m256 a, __m256 b) { return _mm256_div_ps(a, b); }
    VRAQ_WIDE static __m256 le(__m256 a, __m256 b) { return _mm256_cmp_ps(a, b, _CMP_LE_OQ); }
    VRAQ_WIDE static __m256 andnot(__m256 m, __m256 v) { return _mm256_andnot_ps(m, v); }
    VRAQ_WIDE static __m256 blend(__m256 a, __m256 b, __m256 m) { return _mm256_blendv_ps(a, b, m); }
};
struct Ops128 {
    using V = __m128;
    VRAQ_WIDE static __m128 set(float v) { return _mm_set1_ps(v); }
    VRAQ_WIDE static __m128 load(const float* p) { return _mm_loadu_ps(p); }
    VRAQ_WIDE static void store(float* p, __m128 v) { _mm_storeu_ps(p, v); }
    VRAQ_WIDE static __m128 mul(__m128 a, __m128 b) { return _mm_mul_ps(a, b); }
    VRAQ_WIDE static __m128 add(__m128 a, __m128 b) { return _mm_add_ps(a, b); }
    VRAQ_WIDE static __m128 div(__m128 a, __m128 b) { return _mm_div_ps(a, b); }
    VRAQ_WIDE static __m128 le(__m128 a, __m128 b) { return _mm_cmp_ps(a, b, _CMP_LE_OQ); }
    VRAQ_WIDE static __m128 andnot(__m128 m, __m128 v) { return _mm_andnot_ps(m, v); }
    VRAQ_WIDE static __m128 blend(__m128 a, __m128 b, __m128 m) { return _mm_blendv_ps(a, b, m); }
};

VRAQ_WIDE inline bool finiteLanes(__m256d v) {
    alignas(32) double d[4];
    _mm256_store_pd(d, v);
    return std::isfinite(d[0]) && std::isfinite(d[1]) && std::isfinite(d[2]) && std::isfinite(d[3]);
}
VRAQ_WIDE inline bool finiteLanes(__m256 v) {
    alignas(32) float f[8];
    _mm256_store_ps(f, v);
    return std::all_of(f, f + 8, [](float x) { return std::isfinite(x); });
}
VRAQ_WIDE inline bool finiteLanes(__m128 v) {
    alignas(16) float f[4];
    _mm_store_ps(f, v);
    return std::all_of(f, f + 4, [](float x) { return std::isfinite(x); });
}

// The sums of the finished values from..end added to `vsum` as the wide finishing adds them: runs of 8
// quadruples from `from`, each summed in single, then the last, shorter run.
VRAQ_WIDE __m256d sumsOfRuns(const float* I, size_t from, size_t end, __m256d vsum) {
    size_t i = from;
    for (; i + 64 <= end; i += 64) {
        __m256 runs = _mm256_setzero_ps();
        for (size_t j = i; j < i + 32; j += 8) {
            const __m256 a = _mm256_loadu_ps(I + j), b = _mm256_loadu_ps(I + j + 32);
            runs = _mm256_add_ps(runs, _mm256_permute2f128_ps(a, b, 0x20));
            runs = _mm256_add_ps(runs, _mm256_permute2f128_ps(a, b, 0x31));
        }
        vsum = _mm256_add_pd(vsum, _mm256_cvtps_pd(_mm256_castps256_ps128(runs)));
        vsum = _mm256_add_pd(vsum, _mm256_cvtps_pd(_mm256_extractf128_ps(runs, 1)));
    }
    for (; i + 32 <= end; i += 32) {
        __m128 run = _mm_setzero_ps();
        for (size_t j = i; j < i + 32; j += 8) {
            const __m256 in = _mm256_loadu_ps(I + j);
            run = _mm_add_ps(run, _mm256_castps256_ps128(in));
            run = _mm_add_ps(run, _mm256_extractf128_ps(in, 1));
        }
        vsum = _mm256_add_pd(vsum, _mm256_cvtps_pd(run));
    }
    if (i < end) {
        __m128 run = _mm_setzero_ps();
        for (; i < end; i += 4) run = _mm_add_ps(run, _mm_loadu_ps(I + i));
        vsum = _mm256_add_pd(vsum, _mm256_cvtps_pd(run));
    }
    return vsum;
}

// A value or error that the steps carried beyond the single floats (a count near the largest single times
// the water factor, a division by an efficiency or a monitor that all but vanishes) shows in the sums of
// the finished values or of their errors. Such cells hold no data, as finishValues makes them: 0, error
// 1e-10. The sums and limits of the stretch from..to - 1 are then taken again, in the same order, from
// what it holds. Checked once a stretch: in the loops it would slow every value.
VRAQ_WIDE size_t mendBeyondSingles(float* I, float* E, size_t from, size_t to, bool errorsFinite,
                                   __m256d sumsBefore, __m256 maxBefore, __m256 minBefore, __m256d& vsum,
                                   __m256& max8, __m256& min8) {
    if (errorsFinite && finiteLanes(vsum)) return 0;
    const size_t cleared = clearCellsBeyondSingles(I, E, from, to);
    vsum = sumsOfRuns(I, from, to, sumsBefore);
    max8 = maxBefore;
    min8 = minBefore;
    for (size_t j = from; j < to; ++j) {
        max8 = _mm256_max_ps(_mm256_set1_ps(I[j]), max8);
        min8 = _mm256_min_ps(_mm256_set1_ps(I[j]), min8);
    }
    return cleared;
}

// finishRuns with 8 lanes for the values, while the average keeps its 4-lane order: each run of 8
// quadruples is summed in single, quadruple after quadruple, into the same 4 double sums. The limits
// are taken in any order, which gives the same values unless a value is not a number (which shows in
// its lane's sum): they are then taken again in the 4-lane order.
VRAQ_WIDE inline void limitsWide(__m256 in, __m256& max8, __m256& min8) {
    max8 = _mm256_max_ps(max8, in);
    min8 = _mm256_min_ps(min8, in);
}

template <bool Divide>
VRAQ_WIDE void finishRunsWide(float* I, float* E, size_t end, const FinalPass& pass, FinishState& st) {
    static_assert(Vec::size() == 4, "the average is summed in 4 lanes");
    const FinalPass p = pass; // not reread after each store
    const __m256d sumsBefore = _mm256_loadu_pd(st.sums);
    const __m256 maxBefore = _mm256_loadu_ps(st.max), minBefore = _mm256_loadu_ps(st.min);
    __m256d vsum = sumsBefore;
    __m256 max8 = maxBefore, min8 = minBefore, errSum = _mm256_setzero_ps();
    __m128 errSum4 = _mm_setzero_ps();
    const size_t from = st.done;
    size_t i = from;
    // Two runs side by side, so that neither waits for the other's additions; the double sums still
    // take the first, then the second.
    for (; i + 64 <= end; i += 64) {
        __m128 run = _mm_setzero_ps(), next = _mm_setzero_ps();
        for (size_t j = i; j < i + 32; j += 8) {
            const __m256 in = finishWideValues<Divide>(I + j, E + j, p, Ops256(), errSum);
            const __m256 in2 = finishWideValues<Divide>(I + j + 32, E + j + 32, p, Ops256(), errSum);
            limitsWide(in, max8, min8);
            limitsWide(in2, max8, min8);
            run = _mm_add_ps(run, _mm256_castps256_ps128(in));
            next = _mm_add_ps(next, _mm256_castps256_ps128(in2));
            run = _mm_add_ps(run, _mm256_extractf128_ps(in, 1));
            next = _mm_add_ps(next, _mm256_extractf128_ps(in2, 1));
        }
        vsum = _mm256_add_pd(vsum, _mm256_cvtps_pd(run));
        vsum = _mm256_add_pd(vsum, _mm256_cvtps_pd(next));
    }
    for (; i + 32 <= end; i += 32) {
        __m128 run = _mm_setzero_ps();
        for (size_t j = i; j < i + 32; j += 8) {
            const __m256 in = finishWideValues<Divide>(I + j, E + j, p, Ops256(), errSum);
            limitsWide(in, max8, min8);
            run = _mm_add_ps(run, _mm256_castps256_ps128(in));
            run = _mm_add_ps(run, _mm256_extractf128_ps(in, 1));
        }
        vsum = _mm256_add_pd(vsum, _mm256_cvtps_pd(run));
    }
    if (i < end) { // the last, shorter run of the file
        __m128 run = _mm_setzero_ps(), max4 = _mm256_castps256_ps128(max8),
               min4 = _mm256_castps256_ps128(min8);
        for (; i < end; i += 4) {
            const __m128 in = finishWideValues<Divide>(I + i, E + i, p, Ops128(), errSum4);
            max4 = _mm_max_ps(max4, in);
            min4 = _mm_min_ps(min4, in);
            run = _mm_add_ps(run, in);
        }
        vsum = _mm256_add_pd(vsum, _mm256_cvtps_pd(run));
        max8 = _mm256_insertf128_ps(max8, max4, 0);
        min8 = _mm256_insertf128_ps(min8, min4, 0);
    }
    st.beyondSingles += mendBeyondSingles(I, E, from, i, finiteLanes(errSum) && finiteLanes(errSum4),
                                          sumsBefore, maxBefore, minBefore, vsum, max8, min8);
    _mm256_storeu_pd(st.sums, vsum);
    _mm256_storeu_ps(st.max, max8);
    _mm256_storeu_ps(st.min, min8);
    st.done = i;
}

// What the correction of a run of one file's values tells the range: its largest and smallest values,
// zeros taken, not-a-number left out (-infinity and +infinity when there is none). They are the
// largest and the smallest non-zero value unless they are 0.
struct RangeLimits {
    float max = -std::numeric_limits<float>::infinity(), min = std::numeric_limits<float>::infinity();
};

// The terms of the reference that are the same for every file, its counting error sqrt|ref| and
// ref - cadmium level, of the values of a block.
struct ReferenceTerms {
    const float *root = nullptr, *net = nullptr;
};
VRAQ_WIDE void referenceTermsWide(const float* R, size_t len, float cadRef, float* root, float* net) {
    const __m256 cr = _mm256_set1_ps(cadRef);
    size_t i = 0;
    for (; i + 8 <= len; i += 8) {
        const __m256 ref = _mm256_loadu_ps(R + i);
        _mm256_storeu_ps(root + i, _mm256_sqrt_ps(absWide(ref)));
        _mm256_storeu_ps(net + i, _mm256_sub_ps(ref, cr));
    }
    for (; i < len; ++i) {
        root[i] = std::sqrt(std::fabs(R[i]));
        net[i] = R[i] - cadRef;
    }
}

// What a file's correction asks the cache for on its way, so that it comes without waiting: a share of
// the role maps' next block (the role maps are read once per block, so their reads start cold), and
// the file's own values a little ahead, up to the end of its map.
struct Ahead {
    const float* map[3] = {nullptr, nullptr, nullptr}; // absent roles: null
    size_t at = 0, end = 0;                            // of the values of the role maps from there
    size_t fileEnd = 0;
};
constexpr size_t aheadValues = 1024;

// The constants of every step for one file.
struct StepsWide {
    NormaliseWide norm;
    FinalPass fin;
    CalibrationFactors fac;
    const float *refRoot, *refNet;
    size_t base; // where fac and the reference terms start
};

// Every step of 8 values at j, kept in registers from the normalisation to the finishing: the same
// operations on each value as normaliseWide, calibrateWide and finishRunsWide one after the other.
// Returns the finished intensities; takes their limits in any order.
// The errors are added into errSum, where one that is no finite number shows (correctRunsWide).
template <bool WithRef, bool Own, int Calibrate, bool Divide>
VRAQ_WIDE inline __m256 correctEight(float* I, float* E, size_t j, const StepsWide& k, __m256& max8,
                                     __m256& min8, __m256& errSum) {
    __m256 in, err;
    k.norm.values<WithRef, Own>(_mm256_loadu_ps(I + j), Own ? _mm256_loadu_ps(E + j) : __m256(),
                                WithRef ? _mm256_loadu_ps(k.refRoot + j - k.base) : __m256(),
                                WithRef ? _mm256_loadu_ps(k.refNet + j - k.base) : __m256(), in, err);
    if constexpr (Calibrate != 0) calibrateEight(in, err, Calibrate == 2, k.fac, j - k.base, true);
    finishWideInRegisters<Divide, Ops256, true>(in, err, k.fin, Ops256());
    _mm256_storeu_ps(I + j, in);
    _mm256_storeu_ps(E + j, err);
    errSum = _mm256_add_ps(errSum, err);
    max8 = _mm256_max_ps(in, max8); // a lane that is not a number gives the other operand
    min8 = _mm256_min_ps(in, min8);
    return in;
}

// Every step of one file's values from st.done up to `end` (whole runs of 8 quadruples), each run
// summed into the average as finishRunsWide sums it. `fac` and `ref` hold the factors and reference
// terms of the values from `base` on. Calibrate: 0 none, 1 without background, 2 with it.
template <bool WithRef, bool Own, int Calibrate, bool Divide>
VRAQ_WIDE void correctRunsWide(float* I, float* E, const ReferenceTerms& ref, size_t end,
                               const NormalisePass& np, const CalibrationFactors& fac, size_t base,
                               const FinalPass& pass, FinishState& st, RangeLimits& limits, Ahead next) {
    static_assert(Vec::size() == 4, "the average is summed in 4 lanes");
    const StepsWide k{NormaliseWide(np), pass, fac, ref.root, ref.net, base};
    const __m256d sumsBefore = _mm256_loadu_pd(st.sums);
    const __m256 maxBefore = _mm256_set1_ps(limits.max), minBefore = _mm256_set1_ps(limits.min);
    __m256d vsum = sumsBefore;
    __m256 max8 = maxBefore, min8 = minBefore, errSum = _mm256_setzero_ps();
    const size_t from = st.done;
    size_t i = from;
    // Two runs side by side: the quadruples of the first in the low lanes of the sums, those of the
    // second in the high lanes, each still taking its own in order.
    for (; i + 64 <= end; i += 64) {
        if (next.at < next.end) {
            for (const float* map : next.map)
                if (map) _mm_prefetch(reinterpret_cast<const char*>(map + next.at), _MM_HINT_T1);
            next.at += 64 / sizeof(float);
        }
        if (i + aheadValues + 64 <= next.fileEnd) {
            for (size_t l = i + aheadValues; l < i + aheadValues + 64; l += 64 / sizeof(float)) {
                _mm_prefetch(reinterpret_cast<const char*>(I + l), _MM_HINT_T0);
                _mm_prefetch(reinterpret_cast<const char*>(E + l), _MM_HINT_T0);
            }
        }
        __m256 runs = _mm256_setzero_ps();
        for (size_t j = i; j < i + 32; j += 8) {
            const __m256 a = correctEight<WithRef, Own, Calibrate, Divide>(I, E, j, k, max8, min8, errSum);
            const __m256 b =
                correctEight<WithRef, Own, Calibrate, Divide>(I, E, j + 32, k, max8, min8, errSum);
            runs = _mm256_add_ps(runs, _mm256_permute2f128_ps(a, b, 0x20));
            runs = _mm256_add_ps(runs, _mm256_permute2f128_ps(a, b, 0x31));
        }
        vsum = _mm256_add_pd(vsum, _mm256_cvtps_pd(_mm256_castps256_ps128(runs)));
        vsum = _mm256_add_pd(vsum, _mm256_cvtps_pd(_mm256_extractf128_ps(runs, 1)));
    }
    for (; i + 32 <= end; i += 32) {
        __m128 run = _mm_setzero_ps();
        for (size_t j = i; j < i + 32; j += 8) {
            const __m256 in = correctEight<WithRef, Own, Calibrate, Divide>(I, E, j, k, max8, min8, errSum);
            run = _mm_add_ps(run, _mm256_castps256_ps128(in));
            run = _mm_add_ps(run, _mm256_extractf128_ps(in, 1));
        }
        vsum = _mm256_add_pd(vsum, _mm256_cvtps_pd(run));
    }
    st.beyondSingles += mendBeyondSingles(I, E, from, i, finiteLanes(errSum), sumsBefore, maxBefore,
                                          minBefore, vsum, max8, min8);
    _mm256_storeu_pd(st.sums, vsum);
    st.done = i;
    alignas(32) float mx[8], mn[8];
    _mm256_store_ps(mx, max8);
    _mm256_store_ps(mn, min8);
    for (int l = 0; l < 8; ++l) {
        st.max[l] = std::max(st.max[l], mx[l]);
        st.min[l] = std::min(st.min[l], mn[l]);
        limits.max = std::max(limits.max, mx[l]);
        limits.min = std::min(limits.min, mn[l]);
    }
}

using CorrectRuns = void (*)(float*, float*, const ReferenceTerms&, size_t, const NormalisePass&,
                             const CalibrationFactors&, size_t, const FinalPass&, FinishState&, RangeLimits&,
                             Ahead);

template <bool WithRef, bool Own, int Calibrate> CorrectRuns correctRunsFor(bool divide) {
    return divide ? &correctRunsWide<WithRef, Own, Calibrate, true>
                  : &correctRunsWide<WithRef, Own, Calibrate, false>;
}

template <bool WithRef, bool Own> CorrectRuns correctRunsFor(int calibrate, bool divide) {
    if (calibrate == 2) return correctRunsFor<WithRef, Own, 2>(divide);
    return calibrate == 1 ? correctRunsFor<WithRef, Own, 1>(divide) : correctRunsFor<WithRef, Own, 0>(divide);
}

CorrectRuns correctRunsFor(bool withRef, bool own, int calibrate, bool divide) {
    if (withRef)
        return own ? correctRunsFor<true, true>(calibrate, divide)
                   : correctRunsFor<true, false>(calibrate, divide);
    return own ? correctRunsFor<false, true>(calibrate, divide)
               : correctRunsFor<false, false>(calibrate, divide);
}
#endif

// `root`: the reference's counting errors sqrt|ref|, made once for every file, or null to take them from R.
template <bool WithRef, bool Own>
void normaliseLoop(float* I, float* E, const float* R, const float* root, size_t n, const NormalisePass& p) {
    const float c = p.cad, cr = p.cadRef, r = p.r, q = p.q, o = p.offset;
    size_t from = 0;
#ifdef VRAQ_WIDE_KERNELS
    if (wide_vectors::active()) from = normaliseWide<WithRef, Own>(I, E, R, root, n, p);
#endif
    sweep(from, n, [&](auto lanes, size_t i) {
        using V = decltype(lanes);
        const V in = load<V>(I + i);
        V v = in - c;
        where(in == 0.0f, v) = 0.0f;
        V out, err;
        if constexpr (!WithRef) {
            if constexpr (Own) {
                err = load<V>(E + i) * r;
                where(load<V>(E + i) < 0.0001f, v) = 0.0f; // no uncertainty: no measurement there
            } else {
                err = stdx::sqrt(stdx::abs(in) + o) * r;
            }
            out = v * r;
        } else {
            // The data's and the scaled reference's counting errors are added, as the correction's rule
            // has them; errors a file gives are kept.
            const V ref = load<V>(R + i);
            if constexpr (Own)
                err = load<V>(E + i) * r;
            else
                err = (stdx::sqrt(stdx::abs(in)) +
                       q * (root ? load<V>(root + i) : stdx::sqrt(stdx::abs(ref)))) *
                      r;
            out = (v - q * (ref - cr)) * r;
            where(v == 0.0f, out) = 0.0f;
        }
        store(out, I + i);
        store(err, E + i);
    });
}

template <bool Divide> void finishRuns(float* I, float* E, size_t end, const FinalPass& p, FinishState& st) {
    using Sums = stdx::rebind_simd_t<double, Vec>;
    static_assert(Sums::size() <= 4 && Vec::size() <= 8);
    const Vec maxBefore(st.max, stdx::element_aligned), minBefore(st.min, stdx::element_aligned);
    const Sums sumsBefore(st.sums, stdx::element_aligned);
    Vec vmax = maxBefore, vmin = minBefore, errSum = 0.0f;
    Sums vsum = sumsBefore;
    const size_t from = st.done;
    // Runs of 8 vectors are summed in single, then into the double sums.
    auto runsFrom = [&](auto value) {
        size_t i = from;
        while (i < end) {
            Vec run = 0.0f;
            for (const size_t stop = std::min(end, i + 8 * Vec::size()); i < stop; i += Vec::size()) {
                const Vec in = value(i);
                vmax = stdx::max(vmax, in);
                vmin = stdx::min(vmin, in);
                run += in;
            }
            vsum += stdx::static_simd_cast<Sums>(run);
        }
        return i;
    };
    const size_t i =
        runsFrom([&](size_t at) { return finishValues<Divide, Vec>(I + at, E + at, p, errSum); });
    // A value or error that the steps carried beyond the single floats shows in the sums. Such cells hold
    // no data: 0, error 1e-10; the sums and limits are then taken again, in the same order.
    const auto finite = [](const auto& v) {
        for (size_t l = 0; l < v.size(); ++l)
            if (!std::isfinite(v[l])) return false;
        return true;
    };
    if (!finite(vsum) || !finite(errSum)) {
        st.beyondSingles += clearCellsBeyondSingles(I, E, from, i);
        vmax = maxBefore;
        vmin = minBefore;
        vsum = sumsBefore;
        runsFrom([&](size_t at) { return load<Vec>(I + at); });
    }
    vmax.copy_to(st.max, stdx::element_aligned);
    vmin.copy_to(st.min, stdx::element_aligned);
    vsum.copy_to(st.sums, stdx::element_aligned);
    st.done = i;
}

// Finishes the values of one file (n values) up to `to`: a multiple of 8 vectors, or n for the rest of
// the file, its last values one at a time and its range.
template <bool Divide>
void finishPart(float* I, float* E, size_t n, size_t to, const FinalPass& p, bool wide, FinishState& st) {
    const size_t whole = n - n % Vec::size();
    const size_t end = to < n ? to : whole;
#ifdef VRAQ_WIDE_KERNELS
    if (wide)
        finishRunsWide<Divide>(I, E, end, p, st);
    else
#endif
        finishRuns<Divide>(I, E, end, p, st);
    if (to < n) return;
    double total = 0;
    for (size_t l = 0; l < Vec::size(); ++l) total += st.sums[l];
    FileRange range;
    if (!wide) {
        range.max = stdx::hmax(Vec(st.max, stdx::element_aligned));
        range.min = stdx::hmin(Vec(st.min, stdx::element_aligned));
    } else if (!std::isnan(st.sums[0] + st.sums[1] + st.sums[2] + st.sums[3])) {
        // A value that is not a number makes its lane's sum not a number.
        range.max = *std::max_element(st.max, st.max + 8);
        range.min = *std::min_element(st.min, st.min + 8);
    } else {
        range = laneLimits(I, whole);
    }
    for (size_t i = whole; i < n; ++i) {
        finishValues<Divide, One>(I + i, E + i, p);
        st.beyondSingles += clearCellsBeyondSingles(I, E, i, i + 1);
        const float in = I[i];
        range.max = std::max(range.max, in);
        range.min = std::min(range.min, in);
        total += in;
    }
    range.average = n ? total / static_cast<double>(n) : 0.0;
    st.range = range;
}

void finishUpTo(float* I, float* E, size_t n, size_t to, const FinalPass& p, bool wide, FinishState& st) {
    if (p.monitor != 0)
        finishPart<true>(I, E, n, to, p, wide, st);
    else
        finishPart<false>(I, E, n, to, p, wide, st);
}

// The efficiency depends on the pixel only: for a block of pixels it becomes the factors of
// I' = I a, E' = E b + X c + d (X the corrected intensity with background, the intensity without),
// which are then applied to the block of every file. Every lane computes every term and the pixels
// that fail take the factors of their case, so that a division by 0 never reaches a map. e = D / net
// (or W / net) enters through its inverse; e = 0 is a failed pixel (D = 0, W = 0), and the error
// terms are tested against 0 (1e-51 is below any single).
// The factors are made for a block of pixels, which every file then takes in turn: its maps are read
// in long runs (the maps of the files lie a power of two apart, so blocks of every file at the same
// pixels would compete for the same cache sets), and the factors stay in the second-level cache. A
// multiple of 8 vectors, so that a file may be finished block by block.
constexpr size_t calibrationBlock = 8192;
// Within a block, each file goes through every step a part at a time, while the part is in the
// first-level cache.
constexpr size_t stepPart = 1024;
static_assert(calibrationBlock % stepPart == 0);

// The 8-lane correction keeps each value in registers through every step, and gains from long runs of
// a file; the 4-lane code goes through the steps a part at a time, and keeps its factors in the
// first-level cache with blocks of one part.
size_t blockFor(bool wide) {
    return wide ? calibrationBlock : stepPart;
}

// The four factor arrays, a cache line apart from a multiple of 4 KiB: loads from one are not taken
// for loads from or stores to another.
constexpr size_t factorStride = calibrationBlock + 16;

// Room for the factors (0) or the reference terms (1), left unwritten: each block writes them before
// they are read. Kept for the next correction on the same thread, so that a correction run again and
// again neither allocates nor touches fresh memory.
float* factorRoom(int which) {
    thread_local std::unique_ptr<float[]> rooms[2];
    if (!rooms[which]) rooms[which] = std::make_unique_for_overwrite<float[]>(4 * factorStride);
    return rooms[which].get();
}

CalibrationFactors factorsIn(float* a) {
    return {a, a + factorStride, a + 2 * factorStride, a + 3 * factorStride};
}

CalibrationFactors factorsFrom(CalibrationFactors f, size_t at) {
    return {f.a + at, f.b + at, f.c + at, f.d + at};
}

// The factors of len pixels from the calibration and background values at Wp and Bp.
void calibrationFactors(const float* Wp, const float* Bp, size_t len, const CalibrationPass& p, bool wide,
                        CalibrationFactors out) {
    const float cc = p.cadCal, cb = p.cadBck, t = p.threshold, net = p.calavnet, f = p.calErrFactor, s = p.s;
    const float rnet = 1.0f / net, failErr = p.background ? 0.0f : 1.0f,
                huge = std::numeric_limits<float>::max();
    float *fa = out.a, *fb = out.b, *fc = out.c, *fd = out.d;
    size_t from = 0;
#ifdef VRAQ_WIDE_KERNELS
    if (wide) from = calibrationFactorsWide(Wp, Bp, len, p, rnet, failErr, out);
#endif
    sweep(from, len, [&](auto lanes, size_t i) {
        using V = decltype(lanes);
        const V W = stdx::abs(load<V>(Wp + i) - cc);
        V a, b, c, d = 0.0f;
        auto fail = W <= t;
        if (p.background) {
            const V B = stdx::abs(load<V>(Bp + i) - cb);
            const V D = W - s * B;
            const V re = net / D;
            const V C = f * stdx::sqrt(W) + s * stdx::sqrt(B);
            a = re;
            where(re < 0.0f, a) = 0.0f; // negative efficiency: intensity 0
            b = re;
            c = C * (re * rnet);
            fail = fail || (D == 0.0f) || (C == 0.0f) || !(stdx::abs(re) <= huge);
        } else {
            a = b = net / W;
            c = f / stdx::sqrt(W);
            // W > 0 as well: a negative threshold must not let an empty cell divide by 0.
            fail = fail || (W == 0.0f) || !(stdx::abs(a) <= huge);
        }
        where(fail, a) = 0.0f;
        where(fail, b) = 0.0f;
        where(fail, c) = 0.0f;
        where(fail, d) = failErr;
        store(a, fa + i);
        store(b, fb + i);
        store(c, fc + i);
        store(d, fd + i);
    });
}

template <class V>
[[gnu::always_inline]] inline void applyAt(float* Ip, float* Ep, size_t i, bool background,
                                           CalibrationFactors fac) {
    const V in = load<V>(Ip + i), err = load<V>(Ep + i);
    const V out = in * load<V>(fac.a + i);
    store(out, Ip + i);
    store(err * load<V>(fac.b + i) + (background ? out : in) * load<V>(fac.c + i) + load<V>(fac.d + i),
          Ep + i);
}

void applyCalibration(float* Ip, float* Ep, size_t len, bool background, bool wide, CalibrationFactors fac) {
    size_t i = 0;
#ifdef VRAQ_WIDE_KERNELS
    if (wide) i = calibrateWide(Ip, Ep, len, background, fac);
#endif
    for (; i + Vec::size() <= len; i += Vec::size()) applyAt<Vec>(Ip, Ep, i, background, fac);
    for (; i < len; ++i) applyAt<One>(Ip, Ep, i, background, fac);
}

// Adds len values of a map into its sum; v is the map's value at a multiple of 4.
void addToSum(Sum4& sum, const float* v, size_t len) {
    // The four sums in registers, each still taking its values in order.
    double a0 = sum.a[0], a1 = sum.a[1], a2 = sum.a[2], a3 = sum.a[3];
    size_t i = 0;
    for (; i + 4 <= len; i += 4) {
        a0 += v[i];
        a1 += v[i + 1];
        a2 += v[i + 2];
        a3 += v[i + 3];
    }
    sum = Sum4{{a0, a1, a2, a3}};
    for (; i < len; ++i) sum.a[i & 3] += v[i];
}

// ---- What the correction cannot take, told in the user's words

const char* const kFactor = kFactorText;
const char* const kNewLine = "\n\r";

std::string dataFileName(size_t k) {
    return "data file " + std::to_string(k);
}

std::string capitalised(std::string text) {
    if (!text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    return text;
}

using Named = NamedSlot;

// The value that makes a slot's factor 0 (or leaves it without one): its monitor or its distance (a 0 in
// a transmission or thickness is taken as 1 before).
std::string zeroValue(const SlotContext& c) {
    if (c.Dist == 0) return "sample-detector distance";
    if (c.Monit == 0) return "monitor";
    return c.Trans == 0 ? "transmission" : "thickness";
}

// "<subject>: its <value> is 0, and <what> by its factor (...), which is then 0."
std::string zeroFactorText(const std::string& subject, const Named& slot, const std::string& what) {
    return capitalised(subject) + ": the " + zeroValue(slot.context) + " of " + slot.name + " is 0, and " +
           what + " by its factor " + kFactor + ", which is then 0.";
}

// Whether a single float holds `v` as a number that may divide and be divided: finite, and neither 0 nor
// below the smallest normal single in size.
bool singleHolds(double v) {
    const double a = std::abs(v);
    return a >= std::numeric_limits<float>::min() && a <= std::numeric_limits<float>::max();
}

// "<subject>: <what> by the ratio of the factors (...) of a and b, <ratio>, which no single float holds."
std::string ratioText(const std::string& subject, const std::string& what, const Named& a, const Named& b,
                      double ratio) {
    return capitalised(subject) + ": " + what + " by the ratio of the factors " + kFactor + " of " + a.name +
           " and " + b.name + ", " + generalDouble(ratio, 7) + ", which no single float holds (from " +
           plainText(std::numeric_limits<float>::min()) + " to " +
           plainText(std::numeric_limits<float>::max()) + " in size)." + kNewLine +
           furthestApart(a, b, std::abs(ratio) > 1);
}

} // namespace

bool keepsOwnErrors(int16_t idsource, const std::string& calibrmark) {
    if (idsource == 9 || idsource == 14) return true;
    return (idsource == 3 || idsource == 8) && calibrmark == "CCCCCCCCCC";
}

void addFiles(std::span<float> sampleInt, int32_t n) {
    if (n < 1) return;
    const size_t m = sampleInt.size() / static_cast<size_t>(n);
    float* I1 = sampleInt.data();
    for (int32_t k = 1; k < n; ++k) {
        const float* Ik = sampleInt.data() + k * m;
        for (size_t i = 0; i < m; ++i) I1[i] += Ik[i];
    }
}

namespace {
// normaliseFile with the reference's counting errors sqrt|ref| given (`root`, null to take them from ref).
void normaliseWithRoots(std::span<float> I, std::span<float> E, std::span<const float> ref, const float* root,
                        const NormalisePass& p) {
    const size_t n = I.size();
    if (p.reference) {
        if (p.ownErrors)
            normaliseLoop<true, true>(I.data(), E.data(), ref.data(), root, n, p);
        else
            normaliseLoop<true, false>(I.data(), E.data(), ref.data(), root, n, p);
    } else {
        if (p.ownErrors)
            normaliseLoop<false, true>(I.data(), E.data(), nullptr, nullptr, n, p);
        else
            normaliseLoop<false, false>(I.data(), E.data(), nullptr, nullptr, n, p);
    }
}

// The reference's counting errors sqrt|ref| of len values, for every file to take.
void referenceRoots(const float* R, size_t len, float* root) {
    sweep(0, len, [&](auto lanes, size_t i) {
        using V = decltype(lanes);
        store(stdx::sqrt(stdx::abs(load<V>(R + i))), root + i);
    });
}
} // namespace

void normaliseFile(std::span<float> I, std::span<float> E, std::span<const float> ref,
                   const NormalisePass& p) {
    normaliseWithRoots(I, E, ref, nullptr, p);
}

void calibrateFiles(std::span<float> sampleInt, std::span<float> sampleErr, std::span<const float> cal,
                    std::span<const float> bck, const CalibrationPass& p) {
    const size_t m = cal.size();
    const size_t nFiles = m ? std::min(sampleInt.size(), sampleErr.size()) / m : 0;
    const bool wide = wide_vectors::active();
    const CalibrationFactors fac = factorsIn(factorRoom(0));
    // Every file takes a block of factors while they are in the first-level cache.
    for (size_t start = 0; start < m; start += stepPart) {
        const size_t len = std::min(stepPart, m - start);
        calibrationFactors(cal.data() + start, p.background ? bck.data() + start : nullptr, len, p, wide,
                           fac);
        for (size_t k = 0; k < nFiles; ++k)
            applyCalibration(sampleInt.data() + k * m + start, sampleErr.data() + k * m + start, len,
                             p.background, wide, fac);
    }
}

FileRange finishFile(std::span<float> I, std::span<float> E, const FinalPass& p) {
    FinishState st;
    finishUpTo(I.data(), E.data(), I.size(), I.size(), p, wide_vectors::active(), st);
    return st.range;
}

std::string rangeLogLine(const FileRange& range) {
    return "In DVRRECA  max=" + plainText(rounded2(range.max)) + "   min=" + plainText(rounded2(range.min)) +
           "   average=" + plainText(rounded2(range.average));
}

double mapSum(std::span<const float> map) {
    Sum4 sum;
    addToSum(sum, map.data(), map.size());
    return sum.total();
}

Result correctMaps(const Settings& s, std::span<SlotContext> files, const Role& refIn, const Role& calIn,
                   const Role& bckIn, const Maps& maps) {
    Result res;
    const size_t m = static_cast<size_t>(std::max(s.nx, 0)) * static_cast<size_t>(std::max(s.ny, 0));
    size_t n = files.size();
    if (m == 0) n = 0;
    if (n > 0 && (maps.sampleInt.size() < n * m || maps.sampleErr.size() < n * m)) {
        n = std::min(maps.sampleInt.size(), maps.sampleErr.size()) / m;
        res.log.push_back("DVRRECA  only " + std::to_string(n) + " data files fit the maps");
    }
    auto usable = [&](const Role& role, const char* name) {
        Role r = role;
        if (r.present() && r.map.size() != m) {
            res.log.push_back(std::string("DVRRECA  ") + name + " map does not match the data: not used");
            r.map = {};
        }
        return r;
    };
    Role ref = usable(refIn, "reference"), cal = usable(calIn, "calibration"),
         bck = usable(bckIn, "background");
    // A role's thickness of 0 stands for 1 in its factor, as the reading makes every slot's.
    for (Role* role : {&ref, &cal, &bck})
        if (role->context.Thick == 0) role->context.Thick = 1.0f;
    // The first value the correction cannot take, said in the user's words; the steps still run as
    // guarded (a division that cannot be made is skipped), so that the maps hold finite values.
    auto refuse = [&](const std::string& why) {
        if (!res.refusal) res.refusal = why;
    };
    const Named refName{ref.context, "the reference (empty cell)"},
        calName{cal.context, "the calibration (water)"}, bckName{bck.context, "the background"};
    auto fileI = [&](size_t k) { return maps.sampleInt.subspan(k * m, m); };
    auto fileE = [&](size_t k) { return maps.sampleErr.subspan(k * m, m); };

    float M1 = n ? files[0].Monit : 0.0f;
    if (s.imult == 3 && n >= 1) {
        addFiles(maps.sampleInt.first(n * m), static_cast<int32_t>(n));
        if (maps.work.size() >= m) std::copy_n(maps.sampleInt.data(), m, maps.work.data());
        float monitors = M1;
        for (size_t k = 1; k < n; ++k) monitors += files[k].Monit;
        files[0].Monit = M1 = monitors;
        n = 1;
        res.added = true;
    }
    res.nFiles = static_cast<int32_t>(n);

    const bool cadmium = s.CadAv > 0 && s.CadMon > 0;
    auto cadLevel = [&](const SlotContext& c) {
        return cadmium ? static_cast<float>(static_cast<double>(s.CadAv) * c.Monit / s.CadMon) : 0.0f;
    };
    const float cRef = cadLevel(ref.context), cCal = cadLevel(cal.context), cBck = cadLevel(bck.context);
    // A level the constants take beyond the single floats is named with them.
    auto cadmiumText = [&](const SlotContext& c) {
        return "the cadmium average " + plainText(s.CadAv) + " times its monitor " + plainText(c.Monit) +
               " over the cadmium monitor " + plainText(s.CadMon);
    };
    for (const auto& [role, level, name] :
         {std::tuple{&ref, cRef, &refName}, std::tuple{&cal, cCal, &calName},
          std::tuple{&bck, cBck, &bckName}})
        if (role->present() && !std::isfinite(level))
            refuse(capitalised(name->name) + " cannot be used: its cadmium level, " +
                   cadmiumText(role->context) + ", is beyond the single floats.");

    // Zero transmissions and thicknesses of data files stand for 1.
    for (size_t k = 0; k < n; ++k) {
        if (files[k].Trans == 0) files[k].Trans = 1.0f;
        if (files[k].Thick == 0) files[k].Thick = 1.0f;
    }

    // Normalisation to the first file and subtraction of the reference.
    // A factor that cannot be computed (zero distance) counts as 0: nothing is divided by it.
    auto factor = [](const SlotContext& c) { return fileFactor(c).value_or(0.0); };
    const double F1 = n ? factor(files[0]) : 0.0;
    const double Fref = ref.present() ? factor(ref.context) : 0.0;
    res.ratioEmb.assign(n, 1.0f);
    std::vector<NormalisePass> normalisation(n);
    for (size_t k = 0; k < n; ++k) {
        const std::optional<double> Fk = fileFactor(files[k]);
        const Named file{files[k], dataFileName(k + 1)}, first{files[0], dataFileName(1)};
        const std::string subject = file.name + " cannot be corrected";
        NormalisePass p;
        double r = 1;
        if (s.inormMonit != 0) {
            if (F1 != 0 && Fk.value_or(0.0) != 0) {
                r = F1 / *Fk;
                if (!singleHolds(r))
                    refuse(
                        ratioText(subject, "it is brought to the conditions of data file 1", first, file, r));
            } else {
                res.log.push_back(fileText(k + 1) + "not normalised (factor or distance 0)");
                // The first file alone needs no factor of its own to be brought to its own conditions.
                if (k > 0)
                    refuse(
                        Fk.value_or(0.0) == 0
                            ? zeroFactorText(subject, file, "it is brought to the conditions of data file 1")
                            : zeroFactorText(subject, first,
                                             "it is brought to the conditions of data file 1"));
            }
        }
        res.ratioEmb[k] = static_cast<float>(1.0 / r);
        if (s.imult == 5 && k < s.angsolr.size()) r *= s.angsolr[k];
        p.r = static_cast<float>(r);
        if (ref.present()) {
            const std::string scaled = "the reference (empty cell) is scaled to it";
            if (Fk && Fref != 0) {
                p.q = static_cast<float>(*Fk / Fref);
                p.reference = true;
            } else {
                res.log.push_back(fileText(k + 1) + "reference not subtracted (factor or distance 0)");
            }
            if (Fk.value_or(0.0) == 0)
                refuse(zeroFactorText(subject, file, scaled));
            else if (Fref == 0)
                refuse(zeroFactorText("the reference (empty cell) cannot be used", refName,
                                      "it is scaled to each data file"));
            else if (!singleHolds(*Fk / Fref))
                refuse(ratioText(subject, scaled, file, refName, *Fk / Fref));
        }
        p.cad = cadLevel(files[k]);
        if (!std::isfinite(p.cad))
            refuse(capitalised(file.name) + " cannot be corrected: its cadmium level, " +
                   cadmiumText(files[k]) + ", is beyond the single floats.");
        p.cadRef = cRef;
        p.offset = s.idsource == 4 ? 2000.0f : 0.0f;
        // With a reference, only the sources 9 and 14 keep the errors they give.
        p.ownErrors = p.reference ? s.idsource == 9 || s.idsource == 14 : s.ownErrors;
        normalisation[k] = p;
    }

    // Pixel efficiency from the calibration, net of the background.
    std::optional<CalibrationPass> calibration;
    if (cal.present()) {
        CalibrationPass p;
        p.cadCal = cCal;
        p.cadBck = cBck;
        p.threshold = s.calThresh * s.calav;
        p.calErrFactor = s.calErrFactor;
        float calavnet = s.calav;
        if (bck.present()) {
            const std::optional<double> Fc = fileFactor(cal.context);
            const double Fb = factor(bck.context);
            const std::string subject = "the background cannot be used",
                              scaled = "it is scaled to the calibration (water)";
            if (Fc && Fb != 0) {
                p.background = true;
                p.s = static_cast<float>(*Fc / Fb);
                calavnet = s.calav - p.s * s.bckav;
                if (!singleHolds(*Fc / Fb)) refuse(ratioText(subject, scaled, calName, bckName, *Fc / Fb));
            } else {
                res.log.push_back("DVRRECA  background not used in the calibration (factor or distance 0)");
                refuse(Fb == 0 ? zeroFactorText(subject, bckName, scaled)
                               : zeroFactorText("the calibration (water) cannot be used", calName,
                                                "the background is scaled to it"));
            }
        }
        res.calavnet = calavnet;
        p.calavnet = calavnet;
        res.calibrationBelowThreshold = std::none_of(
            cal.map.begin(), cal.map.end(), [&](float w) { return std::fabs(w - p.cadCal) > p.threshold; });
        if (res.calibrationBelowThreshold)
            res.log.push_back("DVRRECA  no cell of the calibration is above the threshold: every cell is 0");
        if (calavnet == 0)
            res.log.push_back("DVRRECA  calibration skipped: net calibration average 0");
        else
            calibration = p;
        // The efficiency of every cell is divided by the net average.
        if (!(calavnet != 0 && std::abs(calavnet) <= kLargestSingle))
            refuse("The calibration (water) cannot be used: its net average, the calibration average " +
                   plainText(s.calav) + " less the background average " + plainText(s.bckav) + " times " +
                   plainText(p.s) + " (the ratio of the factors " + kFactor +
                   " of the calibration and the background), is " +
                   (calavnet == 0 ? std::string("0") : std::string("beyond the single floats")) +
                   ", and every cell's efficiency is divided by it.");
    }

    // Water factor, sign of the transmission, monitor; the range of each file for the log.
    FinalPass fin;
    fin.Fw = s.Fw;
    if (s.inormMonit == 2) {
        if (M1 != 0) {
            fin.monitor = M1;
        } else {
            res.log.push_back("DVRRECA  not divided by the monitor: first monitor 0");
            refuse("The monitor of data file 1 is 0, and the corrected intensities are divided by it (the "
                   "monitor normalisation \"divide by monit\").");
        }
    }

    // The steps in one sweep over the maps, block of pixels after block: each value goes through the
    // same operations as step after step over whole maps, and each file's sums take its values in the
    // same order.
    const bool wide = wide_vectors::active();
    std::vector<FinishState> finishing(n);
    const CalibrationFactors fac = calibration ? factorsIn(factorRoom(0)) : CalibrationFactors{};
    Sum4 sum1; // of the first file's intensities
    map_range::RangeScan scan(n * m);
    // The reference's counting errors of a block, made once for every file.
    float* refRoot = ref.present() ? factorRoom(1) : nullptr;
#ifdef VRAQ_WIDE_KERNELS
    float* refNet = refRoot && wide ? refRoot + factorStride : nullptr;
    const ReferenceTerms refTerms{refRoot, refNet};
    Ahead ahead;
    ahead.map[0] = ref.present() ? ref.map.data() : nullptr;
    ahead.map[1] = calibration ? cal.map.data() : nullptr;
    ahead.map[2] = calibration && calibration->background ? bck.map.data() : nullptr;
    ahead.fileEnd = m;
#endif
    const size_t blockSize = blockFor(wide);
    for (size_t block = 0; block < m && n > 0; block += blockSize) {
        const size_t blockEnd = std::min(block + blockSize, m);
        if (ref.present()) {
#ifdef VRAQ_WIDE_KERNELS
            if (wide)
                referenceTermsWide(ref.map.data() + block, blockEnd - block, cRef, refRoot, refNet);
            else
#endif
                referenceRoots(ref.map.data() + block, blockEnd - block, refRoot);
        }
        if (calibration)
            calibrationFactors(cal.map.data() + block,
                               calibration->background ? bck.map.data() + block : nullptr, blockEnd - block,
                               *calibration, wide, fac);
        for (size_t k = 0; k < n; ++k) {
            float* I = fileI(k).data();
            float* E = fileE(k).data();
            fin.sign = files[k].Trans < 0 ? -1.0f : 1.0f;
            size_t start = block;
#ifdef VRAQ_WIDE_KERNELS
            if (wide) {
                // Whole runs in registers, then the rest of the file step by step.
                const NormalisePass& np = normalisation[k];
                const int calibrate = !calibration ? 0 : calibration->background ? 2 : 1;
                const CorrectRuns runs =
                    correctRunsFor(np.reference, np.ownErrors, calibrate, fin.monitor != 0);
                RangeLimits limits;
                // This file's share of the next block of the role maps.
                const size_t nextLen = std::min(blockSize, m - blockEnd);
                Ahead next = ahead;
                next.at = blockEnd + nextLen * k / n;
                next.end = blockEnd + nextLen * (k + 1) / n;
                runs(I, E, refTerms, blockEnd - blockEnd % 32, np, fac, block, fin, finishing[k], limits,
                     next);
                start = finishing[k].done;
                if (limits.max != 0 && limits.min != 0)
                    scan.addLimits(I + block, start - block, k * m + block, limits.max, limits.min);
                else // the non-zero limits are not known
                    scan.add(I + block, start - block, k * m + block);
                if (start == m) finishUpTo(I, E, m, m, fin, wide, finishing[k]); // the file's range
            }
#endif
            for (; start < blockEnd; start += stepPart) {
                const size_t len = std::min(stepPart, blockEnd - start);
                const std::span<const float> refPart =
                    ref.present() ? ref.map.subspan(start, len) : std::span<const float>();
                normaliseWithRoots({I + start, len}, {E + start, len}, refPart,
                                   refRoot ? refRoot + (start - block) : nullptr, normalisation[k]);
                if (calibration)
                    applyCalibration(I + start, E + start, len, calibration->background, wide,
                                     factorsFrom(fac, start - block));
                finishUpTo(I, E, m, start + len, fin, wide, finishing[k]);
                scan.add(I + start, len, k * m + start);
            }
            if (k == 0) addToSum(sum1, I + block, blockEnd - block);
        }
    }
    res.range = scan.result(s.nx, s.ny);
    for (size_t k = 0; k < n; ++k) res.log.push_back(rangeLogLine(finishing[k].range));
    // Cells the steps carried beyond the single floats were cleared: the factors that took them there.
    for (size_t k = 0; k < n; ++k) {
        const size_t cleared = finishing[k].beyondSingles;
        if (cleared == 0) continue;
        std::vector<std::string> by;
        if (normalisation[k].cad != 0)
            by.push_back("less its cadmium level " + plainText(normalisation[k].cad) + " (" +
                         cadmiumText(files[k]) + ")");
        if (normalisation[k].r != 1)
            by.push_back("multiplied by " + plainText(normalisation[k].r) +
                         (s.imult == 5 ? " (its factor against data file 1's and its forced ratio)"
                                       : " (the ratio of the factors " + std::string(kFactor) +
                                             " of data file 1 and of it)"));
        if (normalisation[k].reference && normalisation[k].q != 1)
            by.push_back("less the reference (empty cell) times " + plainText(normalisation[k].q));
        if (calibration)
            by.push_back(
                "divided by the efficiency of each cell (its calibration counts over the net average " +
                plainText(calibration->calavnet) + ")");
        if (s.Fw != 1) by.push_back("multiplied by the water factor " + plainText(s.Fw));
        if (fin.monitor != 0)
            by.push_back("divided by the monitor of data file 1, " + plainText(fin.monitor));
        std::string factors;
        for (size_t i = 0; i < by.size(); ++i)
            factors += (i == 0 ? "" : i + 1 == by.size() ? " and " : ", ") + by[i];
        refuse(capitalised(dataFileName(k + 1)) + " cannot be corrected: the correction carries " +
               std::to_string(cleared) + " of its cells" + " beyond the largest single float (" +
               plainText(kLargestSingle) + "): " +
               (by.empty() ? std::string("its counts as read are that large.")
                           : "its intensities are " + factors + "."));
    }

    res.SumInt = n ? static_cast<float>(sum1.total()) : 0.0f;
    if (s.inormMonit == 1) {
        if (M1 != 0)
            res.SumMonit = res.SumInt / M1;
        else
            res.log.push_back("DVRRECA  SumMonit kept: first monitor 0");
    } else if (s.inormMonit == 2) {
        res.SumMonit = res.SumInt;
    }
    return res;
}

} // namespace correction

namespace {

// The map resized to nx x ny and all zeros (+0), as a fresh map. A map of that size is cleared where
// it lies: a correction run again and again does not take fresh memory each time.
void clearedMap(Map2<float>& map, long nx, long ny) {
    if (map.width() == std::max(nx, 0L) && map.height() == std::max(ny, 0L))
        map.fill(0.0f);
    else
        map.resize(nx, ny);
}

// The correction's settings as the program holds them.
correction::Settings programSettings() {
    correction::Settings s;
    s.nx = g.nx;
    s.ny = g.ny;
    s.imult = g.imult;
    s.inormMonit = g.inormMonit;
    s.idsource = g.idsource;
    s.ownErrors = correction::keepsOwnErrors(g.idsource, g.calibrmark);
    s.CadAv = g.CadAv;
    s.CadMon = g.CadMon;
    s.calav = g.calav;
    s.bckav = g.bckav;
    s.calErrFactor = g.calErrFactor;
    s.calThresh = g.calThresh;
    s.Fw = g.Fw;
    s.angsolr = {g.angsolr.data(), static_cast<size_t>(g.angsolr.size())};
    return s;
}

correction::SlotContext slotContext(long slot) {
    return {g.Monit(slot), g.Trans(slot), g.Thick(slot), g.Dist(slot)};
}

// A role counts when its transmission is not 0.
correction::Role programRole(long slot, const Map2<float>& map) {
    correction::Role r{slotContext(slot), {}};
    if (g.Trans(slot) != 0) r.map = {map.data(), static_cast<size_t>(map.size())};
    return r;
}

// The context of data files 1 to n.
std::vector<correction::SlotContext> dataFileContexts(long n) {
    std::vector<correction::SlotContext> files;
    for (long k = 1; k <= n; ++k) files.push_back(slotContext(g.Nbc + k));
    return files;
}

} // namespace

int16_t DVRRECA() {
    using namespace correction;
    g.inxny = g.nx * g.ny;
    clearedMap(g.CadInt, g.nx, g.ny);
    const long m = g.CadInt.size();

    const Settings s = programSettings();
    const long nFiles = std::clamp<long>(g.ndlu, 0, g.Trans.ubound() - g.Nbc);
    std::vector<SlotContext> files = dataFileContexts(nFiles);
    const float monitorBefore = g.Monit(g.Nbc + 1);

    Maps maps;
    maps.sampleInt = {g.SampleInt.data(), static_cast<size_t>(g.SampleInt.size())};
    maps.sampleErr = {g.SampleErr.data(), static_cast<size_t>(g.SampleErr.size())};
    maps.work = {g.CadInt.data(), static_cast<size_t>(m)};

    const Result res = correctMaps(s, files, programRole(1, g.RefInt), programRole(2, g.CalInt),
                                   programRole(3, g.BckInt), maps);

    for (size_t k = 0; k < files.size(); ++k) {
        const long slot = g.Nbc + static_cast<long>(k) + 1;
        g.Monit(slot) = files[k].Monit;
        g.Trans(slot) = files[k].Trans;
        g.Thick(slot) = files[k].Thick;
    }
    for (size_t k = 0; k < res.ratioEmb.size(); ++k)
        g.ratioEmb(g.Nbc + static_cast<long>(k) + 1) = res.ratioEmb[k];
    if (res.added) {
        // The next correction starts from the files as read: it puts these back.
        maps_as_read::noteAdded({g.ndlu, g.NbSamples, monitorBefore, g.Monit(g.Nbc + 1)});
        g.NbSamples = 0;
        g.ndlu = 1;
    }
    if (res.calavnet) g.calavnet = *res.calavnet;
    g.calibrationBelowThreshold = res.calibrationBelowThreshold;
    g.correctionRefusal = res.refusal.value_or("");
    for (const std::string& line : res.log) {
        if (line.starts_with("In DVRRECA")) g.strlog = line;
        writeLog(line);
    }
    if (res.refusal) writeLog("DVRRECA  refused: " + *res.refusal);

    // The colour scale and the maximum shown stay those of the map shown.
    if (!res.refusal) g.istat = PrepCorrScale(res.range, res.nFiles);

    g.SumInt = res.SumInt;
    if (res.SumMonit) g.SumMonit = *res.SumMonit;
    return res.refusal ? 1 : 0;
}

std::optional<bool> correctionKeepsAnIntensity(int32_t file, float ratio) {
    using namespace correction;
    // The maps the correction starts from, as read.
    const MapsAsRead& read = g.mapsAsRead;
    const long m = static_cast<long>(read.nx) * read.ny;
    const long files =
        m > 0 ? std::min(static_cast<long>(read.sampleInt.size()) / m, g.Trans.ubound() - g.Nbc) : 0;
    if (file < 1 || file > files || read.nx != g.nx || read.ny != g.ny) return std::nullopt;
    Settings s = programSettings();
    s.imult = 5;
    std::vector<float> ratios(s.angsolr.begin(), s.angsolr.end());
    if (static_cast<size_t>(file) > ratios.size()) return std::nullopt;
    ratios[static_cast<size_t>(file - 1)] = ratio;
    s.angsolr = ratios;
    std::vector<SlotContext> contexts = dataFileContexts(files);
    std::vector<float> I(read.sampleInt.begin(), read.sampleInt.begin() + files * m);
    std::vector<float> E(read.sampleErr.begin(), read.sampleErr.begin() + files * m);
    std::vector<float> work(static_cast<size_t>(m), 0.0f);
    correctMaps(s, contexts, programRole(1, g.RefInt), programRole(2, g.CalInt), programRole(3, g.BckInt),
                Maps{I, E, work});
    // The calibration preparation masks the cells under the beam catcher: those keep none, whatever the
    // ratio.
    for (long i = (file - 1) * m; i < file * m; ++i) {
        const bool masked = i + 1 <= g.underBeamCatcher.ubound() && g.underBeamCatcher(i + 1) != 0;
        if (I[static_cast<size_t>(i)] != 0 && !masked) return true;
    }
    return false;
}

std::string calibrationBelowThresholdText() {
    return "No cell of the calibration file is above the calibration threshold " + plainText(g.calThresh) +
           " (times the calibration average " + plainText(g.calav) + "): every corrected cell is 0." +
           "\n\r" + "Choose a lower threshold in the data input.";
}
