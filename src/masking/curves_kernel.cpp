#include "masking/curves_kernel.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <type_traits>

#include "app/workers.h"
#include "masking/q_conversions.h"

namespace regroup {

namespace {

constexpr int32_t kEntriesPerTask = 16384;

using qconv::errorBar;
using qconv::ordinate;

// Calls f with the ordinate kind as a constant (0 for a kind without a transform), so that a loop over
// many pixels fixes its kind once.
template <class F> decltype(auto) withKind(int16_t kind, F&& f) {
    switch (kind) {
    case 1:
        return f(std::integral_constant<int, 1>{});
    case 2:
        return f(std::integral_constant<int, 2>{});
    case 3:
        return f(std::integral_constant<int, 3>{});
    case 4:
        return f(std::integral_constant<int, 4>{});
    case 5:
        return f(std::integral_constant<int, 5>{});
    case 6:
        return f(std::integral_constant<int, 6>{});
    case 7:
        return f(std::integral_constant<int, 7>{});
    case 8:
        return f(std::integral_constant<int, 8>{});
    default:
        return f(std::integral_constant<int, 0>{});
    }
}

// Adds one pixel (weight w, intensity I, square root sv of its variance, |Q| q) to the ordinate sums of its
// bin: the ordinate of kind K, and the error bar where it is defined (held at 1e30).
template <int K>
inline void addOrdinate(double& ant, double& err, double w, float I, double sv, float q, const Ordinate& o) {
    ant += w * ordinate<K>(I, q, o.ibacksub, o.bckGraph);
    if (K < 3 || std::abs(I) > 1e-30) {
        err += w * errorBar<K>(sv, std::abs(I), q, o.bckGraph);
        if (err > 1e30) err = 1e30;
    }
}

inline double rootOfVariance(float V) {
    return V > 0 ? std::sqrt(static_cast<double>(V)) : 0.0;
}

template <int K> void sumBins(const Table& t, const Ordinate& o, int32_t b0, int32_t b1, OrdinateSums& out) {
    const double* w = t.w.data();
    const double* sv = t.sv.data();
    const float* I = t.I.data();
    const float* q = t.bq.data();
    for (int32_t b = b0; b < b1; ++b) {
        double ant = 0, err = 0;
        for (int32_t i = t.start[b], e = t.start[b + 1]; i < e; ++i)
            addOrdinate<K>(ant, err, w[i], I[i], sv[i], q[i], o);
        out.ant[b] = ant;
        out.err[b] = err;
    }
}

// The angle comes round after 360 degrees: an offset d (nearest whole number jd) before the first bin or
// beyond a turn from the graph's start is the same angle a turn later or earlier, so that the cells just
// above 0 degrees share the last bin with those just below 360.
inline double withinATurn(double d, double jd, float xyscale) {
    const double turn = 360.0 * xyscale;
    if (jd < 1) return std::nearbyint(d + turn);
    if (jd > std::nearbyint(turn)) return std::nearbyint(d - turn);
    return jd;
}

// Element kind of the abscissa conversion for element k of the filter.
inline int16_t elementKms(const Geometry& g, int32_t k) {
    switch (g.imask) {
    case 5:
        return k == 0 ? 1 : 2;
    case 6:
        return k < 6 ? g.rectKms[static_cast<size_t>(k)] : 1;
    case 7:
        return 3;
    default:
        return g.imask;
    }
}

// The file of a list key: its keys per file to the nearest integer, plus 1.
inline int32_t keyFile(double a, int32_t npixfile) {
    if (npixfile <= 0) return 1;
    // Well inside the first file's keys the quotient rounds to 0: no division needed.
    if (a >= 0 && a < 0.5 * npixfile - 1) return 1;
    return static_cast<int32_t>(std::nearbyint(a / npixfile)) + 1;
}

// The whole number nearest to v (halves to even) for |v| < 2^51, without a library call.
inline double nearestWhole(double v) {
    constexpr double shift = 6755399441055744.0; // 1.5 * 2^52: the sum keeps no fraction
    return (v + shift) - shift;
}

// How close to one half the fraction of a bin offset tt (of transform kind) may come before the bin is
// uncertain. The single-precision steps stay within 4e-7 of the value (relative): ten times that, carried
// through the transform (twice for a square, and an absolute error times the scale for the logarithm).
inline double binMargin(int kind, double tt, float xyscale) {
    const double rel = 4e-6;
    return (kind == 7 ? rel * std::abs(static_cast<double>(xyscale))
                      : (kind == 2 ? 2 : 1) * rel * std::abs(tt)) +
           1e-7;
}

// True when the offset d, whose nearest whole number is r, lies further than margin from a half: the
// distance of d from r is exactly one half less the distance of its fraction from one half.
inline bool clearOfHalf(double d, double r, double margin) {
    return 0.5 - std::abs(d - r) > margin;
}

// The offset of a cell's bin when a double-precision evaluation of its scattering vector decides it: the
// single-precision steps of cellQ differ from the exact value by a few parts in 10^7, so an offset whose
// fraction lies well away from one half rounds the same way for both. Nothing when it is close, or when the
// abscissa is near the transform's floor of 1e-6 or near the 32000-bin limit: the caller then takes the
// single-precision steps.
inline std::optional<double> binIfCertain(double u, const Geometry& G, double xs2) {
    if (!(std::abs(u) > 1e-5)) return std::nullopt;
    double tt = 0;
    switch (G.absKind) {
    case 1:
        tt = u;
        break;
    case 2:
        tt = u * u;
        break;
    case 5:
        tt = 1 / u;
        break;
    case 7:
        tt = u >= 0 ? std::log(u) : -std::log(-u);
        break;
    default:
        return std::nullopt;
    }
    tt *= G.xyscale;
    const double d = tt - xs2;
    if (!(std::abs(d) < 31000)) return std::nullopt;
    const double r = nearestWhole(d);
    if (!clearOfHalf(d, r, binMargin(G.absKind, tt, G.xyscale))) return std::nullopt;
    if (G.angleWrap) return std::nullopt;
    return r;
}

// The scattering vector of cell row Y (the column's part in col), in double precision: the formula of
// cellQ's single-precision steps, which it gives to a few parts in 10^7.
struct ExactQ {
    double qx = 0, qy = 0, q = 0;
    double of(int16_t kms) const { return kms == 1 ? qx : kms == 2 ? qy : q; }
};
inline ExactQ exactQ(const Column& col, float Y, float Yc, double k, double ratio, float f) {
    const double t2 = static_cast<double>(Y - Yc) * ratio * f * col.c1;
    const double c2 = 1 / std::sqrt(1 + t2 * t2), s2 = t2 * c2;
    const double qx = c2 * k * col.s1, qy = k * s2, qz = k * (1 - col.c1 * c2);
    return {qx, qy, std::sqrt(qx * qx + qy * qy + qz * qz)};
}

// The Q a cell is stored with: the one that placed it in its bin.
struct CellQ {
    float qx = 0, qy = 0, q = 0;
};
inline CellQ toSingle(const ExactQ& e) {
    return {static_cast<float>(e.qx), static_cast<float>(e.qy), static_cast<float>(e.q)};
}

// |Q| of two components (one-dimensional data formats, whose abscissa stands for both).
inline float modulusQ(float qx, float qy) {
    return static_cast<float>(std::sqrt(static_cast<double>(qx) * qx + static_cast<double>(qy) * qy + 1e-50));
}

constexpr int32_t kUnsure = std::numeric_limits<int32_t>::min();

// The entries of one column of a ring of one file: the bins that binIfCertain of transform K (1, 2 or 5;
// 0 for none) gives with the |Q| of exactQ, as the placement takes them, and their scattering vector.
// Entries whose bin is not certain, that are not cells, or whose key is not below keyLimit get kUnsure
// (the caller places them); the others file 1, and bin 0 when the bin is outside the curve. Nothing
// aliases and nothing branches, so the compiler runs the entries several at a time.
struct RingColumn {
    bool cells = true; // the column is not 0
    float c1 = 1, s1 = 0;
    float yc = 0;
    double k = 0, ratio = 0;
    float f = 1, xyscale = 0;
    double xs2 = 0, keyLimit = 0;
    int32_t npcurve = 0;
};
template <int K>
[[gnu::always_inline]] inline void
ringColumnOf(const RingColumn& column, size_t n, const int32_t* __restrict iy, const double* __restrict key,
             int32_t* __restrict bin, int16_t* __restrict file, float* __restrict qx, float* __restrict qy,
             float* __restrict q) {
    const RingColumn c = column; // held apart from the stores
    const int32_t top = std::min(c.npcurve, kBins);
    const Column col{c.s1, c.c1};
    for (size_t j = 0; j < n; ++j) {
        const float Y = static_cast<float>(iy[j]);
        const ExactQ e = exactQ(col, Y, c.yc, c.k, c.ratio, c.f);
        const double v = e.q;
        double tt = K == 2 ? v * v : K == 5 ? 1 / v : v;
        tt *= c.xyscale;
        const double d = tt - c.xs2;
        const double r = nearestWhole(d);
        const double a = static_cast<float>(key[j]);
        const bool sure = (K != 0) & c.cells & (std::abs(v) > 1e-5) & (std::abs(d) < 31000) &
                          clearOfHalf(d, r, binMargin(K, tt, c.xyscale)) & (a >= 0) & (a < c.keyLimit);
        // Held in range (a NaN goes to the top) so that the conversion is defined for every entry.
        const int32_t b = static_cast<int32_t>(std::max(-4e4, std::min(4e4, r)));
        const bool kept = sure & (b >= 1) & (b <= top);
        // Stored for every entry: the caller clears them where the entry has no bin.
        qx[j] = static_cast<float>(e.qx);
        qy[j] = static_cast<float>(e.qy);
        q[j] = static_cast<float>(v);
        bin[j] = sure ? b * static_cast<int32_t>(kept) : kUnsure;
        file[j] = sure ? 1 : 0;
    }
}
// On x86-64 a second copy for processors with 256-bit vectors, chosen when the program loads.
#if defined(__x86_64__) && defined(__GNUC__)
#define VRAQ_WIDE_VECTORS __attribute__((target_clones("avx2", "default")))
#else
#define VRAQ_WIDE_VECTORS
#endif
VRAQ_WIDE_VECTORS void ringColumn(int16_t absKind, const RingColumn& c, size_t n, const int32_t* iy,
                                  const double* key, int32_t* bin, int16_t* file, float* qx, float* qy,
                                  float* q) {
    switch (absKind) {
    case 1:
        return ringColumnOf<1>(c, n, iy, key, bin, file, qx, qy, q);
    case 2:
        return ringColumnOf<2>(c, n, iy, key, bin, file, qx, qy, q);
    case 5:
        return ringColumnOf<5>(c, n, iy, key, bin, file, qx, qy, q);
    default:
        return ringColumnOf<0>(c, n, iy, key, bin, file, qx, qy, q);
    }
}

// Adds entry i, placed in bin b, to the bin's count and to the sums that do not depend on the ordinate;
// with an ordinate of kind K >= 0, to its first ordinate sums too.
template <int K>
inline void addToBin(Table& t, const PixelLists& lists, const float* qx, const float* qy, int32_t i,
                     int32_t b, const Ordinate& o) {
    const size_t ui = static_cast<size_t>(i), ub = static_cast<size_t>(b);
    ++t.start[ub];
    const double w = lists.w[i];
    const float I = static_cast<float>(lists.a[i]), V = static_cast<float>(lists.var[i]), q = t.q[ui];
    Table::BinSums& s = t.sums[ub];
    s.W += w;
    s.WQx += w * qx[ui];
    s.WQy += w * qy[ui];
    s.WQ += w * q;
    s.WKey += w * lists.key[i];
    s.WV += w * V;
    s.WI += w * ordinate<1>(I, q, 0, 0);
    t.binFile[ub] = t.file[ui];
    if constexpr (K >= 0) addOrdinate<K>(t.first.ant[ub], t.first.err[ub], w, I, rootOfVariance(V), q, o);
}

// Entries first .. last - 1 added to their bins, in list order; with the table's first ordinate, to its
// sums as well.
void addToBins(Table& t, const PixelLists& lists, const float* qx, const float* qy, int32_t first,
               int32_t last) {
    auto add = [&](auto kind) {
        constexpr int K = decltype(kind)::value;
        for (int32_t i = first; i < last; ++i)
            if (const int32_t b = t.bin[static_cast<size_t>(i)]; b != 0)
                addToBin<K>(t, lists, qx, qy, i, b, t.firstOrdinate);
    };
    if (t.hasFirst)
        withKind(t.firstOrdinate.kind, add);
    else
        add(std::integral_constant<int, -1>{});
}

// The bins' counts and sums, cleared.
void clearBinSums(Table& t) {
    t.sums.assign(kBins + 1, Table::BinSums{});
    t.first.ant.assign(kBins + 1, 0.0);
    t.first.err.assign(kBins + 1, 0.0);
    t.binFile.assign(kBins + 1, 0);
    t.start.assign(kBins + 2, 0);
}

struct Placer {
    Placer(const Geometry& geo, const PixelLists& lists, Table& table, std::vector<float>& x,
           std::vector<float>& y)
        : G(geo), L(lists), t(table), qx(x), qy(y) {}
    const Geometry& G;
    const PixelLists& L;
    Table& t;
    std::vector<float>& qx;
    std::vector<float>& qy;
    // The column part of the scattering vector, kept while the column and the file stay.
    float colX = -1;
    int32_t colFile = 0;
    Column col;

    void place(int32_t i) {
        t.bin[i] = 0;
        t.file[i] = 0;
        t.q[i] = qx[i] = qy[i] = 0;
        if (L.ix[i] == 0) return;
        // The key read whole: as a single, a later file's or curve's key (500000 + r) would keep its
        // abscissa r to 1/32 only, and cells near a bin's edge would change bin.
        const double a = L.key[i];
        const int32_t f = keyFile(a, G.npixfile);
        if (f < 1 || f > G.files) return;
        t.file[i] = static_cast<int16_t>(f);
        const double x = a - static_cast<double>(f - 1) * G.npixfile;
        // The first curve's keys (the usual case) need no division.
        const double kd = x >= 0 && x < G.npcurve ? 0.0 : std::floor(x / G.npcurve);
        // A key beyond the curves of its file would land in the next file's bins.
        if (!(kd >= 0) || kd >= G.curvesPerFile) return;
        const float xp = static_cast<float>(x - kd * G.xfileoffset);
        const FileGeometry& fg = G.file[static_cast<size_t>(f - 1)];
        const float X = static_cast<float>(L.ix[i]), Y = static_cast<float>(L.iy[i]);
        if (G.idimformat == 2 && (X != colX || f != colFile)) {
            col = columnOf(X, fg.xc, G.ratioCellDist, fg.ratioWD);
            colX = X;
            colFile = f;
        }
        float u = 0;
        std::optional<CellQ> placedBy; // the scattering vector that decides the bin
        if (G.idimformat == 1 || (G.idimformat == 2 && G.mode == 1)) {
            u = xp;
        } else if (G.idimformat == 2) {
            const int16_t kms = elementKms(G, static_cast<int32_t>(kd));
            if (kms >= 1 && kms <= 3) {
                const double xs2 = static_cast<float>(G.xmin * G.xyscale);
                const ExactQ e = exactQ(col, Y, fg.yc, G.pil, G.ratioCellDist, fg.ratioWD);
                if (auto bin = binIfCertain(e.of(kms), G, xs2)) {
                    // The bin is the one the single-precision steps give: they need not run.
                    finish(i, f, kd, *bin, toSingle(e));
                    return;
                }
                CellQ c;
                cellQ(col, Y, fg.yc, G.pil, G.ratioCellDist, fg.ratioWD, c.qx, c.qy, c.q);
                u = kms == 1 ? c.qx : kms == 2 ? c.qy : c.q;
                placedBy = c;
            } else if (kms == 4) {
                u = xp;
            }
        }
        const double tt = qconv::absTransform(u, G.absKind, 1, G.xyscale, 0);
        const float xs2 = static_cast<float>(G.xmin * G.xyscale);
        const double d = tt - xs2;
        if (!(std::abs(d) < 32000)) return;
        if (!t.offset.empty()) t.offset[static_cast<size_t>(i)] = static_cast<float>(d);
        double jd = std::nearbyint(d);
        if (G.angleWrap && tt > G.nx)
            jd = std::nearbyint(tt - G.nx);
        else if (G.idimformat == 2 && G.absKind == 1 && elementKms(G, static_cast<int32_t>(kd)) == 4)
            jd = withinATurn(d, jd, G.xyscale);
        if (placedBy)
            finish(i, f, kd, jd, *placedBy);
        else if (G.idimformat == 2)
            finish(i, f, kd, jd, toSingle(exactQ(col, Y, fg.yc, G.pil, G.ratioCellDist, fg.ratioWD)));
        else
            // Curves read from files: their abscissa stands for both components.
            finish(i, f, kd, jd, CellQ{G.unitValue, G.unitValue, modulusQ(G.unitValue, G.unitValue)});
    }

    // One file of detector data regrouped versus |Q| ("sector_Radius"): the entries first, in short loops
    // without branches, get the scattering vector that decides their bin; then each is placed, taking the
    // single-precision steps only where the bin is not certain. Gives what place gives, entry by entry.
    // False when the filter is not of that kind.
    bool isRing() const {
        return G.files == 1 && G.idimformat == 2 && G.mode == 2 && G.imask == 3 && !G.angleWrap;
    }

    // With `sums`, the entries are added to their bins once placed (they must then come in list order, on
    // one thread).
    bool placeRing(int32_t first, int32_t last, bool sums = false) {
        if (!isRing()) return false;
        const FileGeometry& fg = G.file[0];
        RingColumn c;
        c.yc = fg.yc;
        c.k = G.pil;
        c.ratio = G.ratioCellDist;
        c.f = fg.ratioWD;
        c.xyscale = G.xyscale;
        c.xs2 = static_cast<float>(G.xmin * G.xyscale);
        // Keys below this are of the first file's first curve.
        c.keyLimit = G.npixfile <= 0 ? G.npcurve : std::min<double>(G.npcurve, 0.5 * G.npixfile - 1);
        c.npcurve = G.npcurve;
        // Runs of entries of one column.
        for (int32_t r0 = first; r0 < last;) {
            const int32_t ix = L.ix[r0];
            int32_t r1 = r0 + 1;
            while (r1 < last && L.ix[r1] == ix) ++r1;
            const float X = static_cast<float>(ix);
            if (X != colX || colFile != 1) {
                col = columnOf(X, fg.xc, G.ratioCellDist, fg.ratioWD);
                colX = X;
                colFile = 1;
            }
            c.cells = ix != 0;
            c.c1 = col.c1;
            c.s1 = col.s1;
            const size_t u0 = static_cast<size_t>(r0);
            ringColumn(G.absKind, c, static_cast<size_t>(r1 - r0), L.iy + r0, L.key + r0, t.bin.data() + u0,
                       t.file.data() + u0, qx.data() + u0, qy.data() + u0, t.q.data() + u0);
            for (int32_t i = r0; i < r1; ++i) {
                const size_t ui = static_cast<size_t>(i);
                if (t.bin[ui] == kUnsure)
                    place(i);
                else if (t.bin[ui] == 0)
                    t.q[ui] = qx[ui] = qy[ui] = 0;
            }
            r0 = r1;
        }
        // A loop of its own: the additions run faster apart from the placement's branches.
        if (sums) addToBins(t, L, qx.data(), qy.data(), first, last);
        return true;
    }

    // Offset jd of entry i of file f, element kd: its bin, and the scattering vector it is stored with.
    void finish(int32_t i, int32_t f, double kd, double jd, const CellQ& q) {
        // Offsets below 1 or beyond the curve belong to no bin of this curve.
        if (!(jd >= 1) || jd > G.npcurve) return;
        const int64_t b = static_cast<int64_t>(f - 1) * G.curvesPerFile * G.npcurve +
                          static_cast<int64_t>(std::nearbyint(kd * G.npcurve)) + static_cast<int64_t>(jd);
        if (b > kBins) return;
        qx[static_cast<size_t>(i)] = q.qx;
        qy[static_cast<size_t>(i)] = q.qy;
        t.q[static_cast<size_t>(i)] = q.q;
        t.bin[static_cast<size_t>(i)] = static_cast<int32_t>(b);
    }
};

// A ring of one file placed on this thread, task by task in list order, each entry added to its bin as
// it is placed. False (nothing done) when the filter is not such a ring.
bool placeRingInOrder(const Geometry& geo, const PixelLists& lists, Table& t, std::vector<float>& qx,
                      std::vector<float>& qy, int32_t n) {
    Placer p(geo, lists, t, qx, qy);
    if (!p.isRing()) return false;
    clearBinSums(t);
    for (int32_t first = 0; first < n; first += kEntriesPerTask)
        p.placeRing(first, std::min(n, first + kEntriesPerTask), true);
    return true;
}

} // namespace

void buildTable(const Geometry& geo, const PixelLists& lists, int threads, Table& t, const Ordinate* first) {
    t.geometry = geo;
    t.hasFirst = first != nullptr;
    if (first) t.firstOrdinate = *first;
    const int32_t n = std::max(lists.count, 0);
    t.count = n;
    const size_t un = static_cast<size_t>(n);
    // Every entry is written by its placement: sized, not cleared.
    t.bin.resize(un);
    t.file.resize(un);
    t.q.resize(un);
    t.offset.assign(geo.idimformat == 1 ? un : 0, std::numeric_limits<float>::quiet_NaN());
    // Scratch kept from build to build: fresh memory costs a page fault per page.
    static std::vector<float> qx, qy;
    qx.resize(un);
    qy.resize(un);
    bool summed = false; // the bins' sums were made while placing

    if (threads <= 1 && placeRingInOrder(geo, lists, t, qx, qy, n)) {
        summed = true;
    } else {
        const int32_t tasks = (n + kEntriesPerTask - 1) / kEntriesPerTask;
        parallelFor(tasks, threads, [&](int32_t task) {
            Placer p(geo, lists, t, qx, qy);
            const int32_t first = task * kEntriesPerTask, last = std::min(n, first + kEntriesPerTask);
            if (p.placeRing(first, last)) return;
            for (int32_t i = first; i < last; ++i) p.place(i);
        });
    }

    t.lastFile = 0;
    t.lastEntry = 0;
    for (int32_t i = n - 1; i >= 0; --i)
        if (lists.ix[i] != 0) {
            t.lastEntry = i + 1;
            t.lastFile = t.file[static_cast<size_t>(i)];
            break;
        }

    // The bins' counts and the sums that do not depend on the ordinate, in list order: each bin adds its
    // pixels in their order in the lists.
    t.lists = lists;
    t.sorted = false;
    t.regroupings = 0;
    if (!summed) {
        clearBinSums(t);
        addToBins(t, lists, qx.data(), qy.data(), 0, n);
    }
    int32_t pos = 0;
    for (int32_t b = 1; b <= kBins + 1; ++b) {
        const int32_t count = b <= kBins ? t.start[static_cast<size_t>(b)] : 0;
        t.start[static_cast<size_t>(b)] = pos;
        pos += count;
    }
    t.start[kBins + 1] = pos;
}

namespace {

// The per-pixel values of the sorted order, each bin's pixels in list order.
void sortTable(const Table& t) {
    const size_t placed = static_cast<size_t>(t.start[kBins + 1]);
    t.w.resize(placed);
    t.sv.resize(placed);
    t.I.resize(placed);
    t.bq.resize(placed);
    std::vector<int32_t> next(t.start.begin(), t.start.end());
    const PixelLists& L = t.lists;
    for (int32_t i = 0; i < t.count; ++i) {
        const size_t ui = static_cast<size_t>(i);
        const int32_t b = t.bin[ui];
        if (b == 0) continue;
        const size_t k = static_cast<size_t>(next[static_cast<size_t>(b)]++);
        const float V = static_cast<float>(L.var[i]);
        t.w[k] = L.w[i];
        t.I[k] = static_cast<float>(L.a[i]);
        t.bq[k] = t.q[ui];
        t.sv[k] = V > 0 ? std::sqrt(static_cast<double>(V)) : 0.0;
    }
    t.sorted = true;
}

} // namespace

void ordinateSums(const Table& t, const Ordinate& o, int threads, OrdinateSums& out) {
    out.ant.assign(kBins + 1, 0.0);
    out.err.assign(kBins + 1, 0.0);
    const int32_t placed = t.start.empty() ? 0 : t.start[kBins + 1];
    // Bins in runs of about equal pixel counts, a few runs per thread.
    const int32_t runs = std::clamp<int32_t>(threads * 4, 1, 256);
    const int32_t per = std::max<int32_t>(1, placed / runs);
    std::vector<int32_t> edges{1};
    for (int32_t b = 1, acc = 0; b <= kBins; ++b) {
        acc += t.start[static_cast<size_t>(b) + 1] - t.start[static_cast<size_t>(b)];
        if (acc >= per && b < kBins) {
            edges.push_back(b + 1);
            acc = 0;
        }
    }
    edges.push_back(kBins + 1);
    if (placed == 0) return;
    // The first regrouping after a new table (a change of filter or centre, where the user waits) finds its
    // sums made with the bins'. The sorted order pays from the second regrouping on threads.
    if (!t.sorted && t.regroupings++ == 0 && t.hasFirst && t.firstOrdinate == o) {
        out.ant = t.first.ant;
        out.err = t.first.err;
        return;
    }
    if (!t.sorted) sortTable(t);
    withKind(o.kind, [&](auto kind) {
        parallelFor(static_cast<int32_t>(edges.size()) - 1, threads, [&](int32_t r) {
            sumBins<decltype(kind)::value>(t, o, edges[static_cast<size_t>(r)],
                                           edges[static_cast<size_t>(r) + 1], out);
        });
    });
}

} // namespace regroup
