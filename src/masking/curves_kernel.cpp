#include "masking/curves_kernel.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "app/workers.h"
#include "masking/q_conversions.h"

namespace regroup {

namespace {

constexpr int32_t kEntriesPerTask = 16384;

using qconv::errorBar;
using qconv::ordinate;

template <int K> void sumBins(const Table& t, const Ordinate& o, int32_t b0, int32_t b1, OrdinateSums& out) {
    const double* w = t.w.data();
    const double* sv = t.sv.data();
    const float* I = t.I.data();
    const float* q = t.bq.data();
    for (int32_t b = b0; b < b1; ++b) {
        double ant = 0, err = 0;
        for (int32_t i = t.start[b], e = t.start[b + 1]; i < e; ++i) {
            ant += w[i] * ordinate<K>(I[i], q[i], o.ibacksub, o.bckGraph);
            if (K < 3 || std::abs(I[i]) > 1e-30) {
                err += w[i] * errorBar<K>(sv[i], std::abs(I[i]), q[i], o.bckGraph);
                if (err > 1e30) err = 1e30;
            }
        }
        out.ant[b] = ant;
        out.err[b] = err;
    }
}

void sumBinsOfKind(const Table& t, const Ordinate& o, int32_t b0, int32_t b1, OrdinateSums& out) {
    switch (o.kind) {
    case 1:
        return sumBins<1>(t, o, b0, b1, out);
    case 2:
        return sumBins<2>(t, o, b0, b1, out);
    case 3:
        return sumBins<3>(t, o, b0, b1, out);
    case 4:
        return sumBins<4>(t, o, b0, b1, out);
    case 5:
        return sumBins<5>(t, o, b0, b1, out);
    case 6:
        return sumBins<6>(t, o, b0, b1, out);
    case 7:
        return sumBins<7>(t, o, b0, b1, out);
    case 8:
        return sumBins<8>(t, o, b0, b1, out);
    default:
        return sumBins<0>(t, o, b0, b1, out);
    }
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
inline int32_t keyFile(float a, int32_t npixfile) {
    if (npixfile <= 0) return 1;
    // Well inside the first file's keys the quotient rounds to 0: no division needed.
    if (a >= 0 && a < 0.5 * npixfile - 1) return 1;
    return static_cast<int32_t>(std::nearbyint(static_cast<double>(a) / npixfile)) + 1;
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
    // The single-precision steps stay within 4e-7 of the value (relative): ten times that, carried through
    // the transform (twice for a square, and an absolute error times the scale for the logarithm).
    const double rel = 4e-6;
    const double margin = (G.absKind == 7 ? rel * std::abs(static_cast<double>(G.xyscale))
                                          : (G.absKind == 2 ? 2 : 1) * rel * std::abs(tt)) +
                          1e-7;
    const double fraction = d - std::floor(d);
    if (std::abs(fraction - 0.5) <= margin) return std::nullopt;
    if (G.angleWrap) return std::nullopt;
    return std::nearbyint(d);
}

// The value of kind kms (1 Qx, 2 Qy, 3 |Q|) of the scattering vector of cell row Y, in double precision.
inline double approxQ(const Column& col, float Y, float Yc, double k, double ratio, float f, int16_t kms) {
    const double t2 = static_cast<double>(Y - Yc) * ratio * f * col.c1;
    const double c2 = 1 / std::sqrt(1 + t2 * t2), s2 = t2 * c2;
    if (kms == 1) return c2 * k * col.s1;
    if (kms == 2) return k * s2;
    const double qx = c2 * k * col.s1, qy = k * s2, qz = k * (1 - col.c1 * c2);
    return std::sqrt(qx * qx + qy * qy + qz * qz);
}

inline std::optional<double> certainBin(const Column& col, float Y, float Yc, double k, double ratio, float f,
                                        int16_t kms, const Geometry& G, double xs2) {
    return binIfCertain(approxQ(col, Y, Yc, k, ratio, f, kms), G, xs2);
}

// Adds entry i, placed in bin b, to the bin's count and to the sums that do not depend on the ordinate.
inline void addToBin(Table& t, const PixelLists& lists, const float* qx, const float* qy, int32_t i,
                     int32_t b) {
    const size_t ui = static_cast<size_t>(i), ub = static_cast<size_t>(b);
    ++t.start[ub];
    const double w = lists.w[i];
    t.W[ub] += w;
    t.WQx[ub] += w * qx[ui];
    t.WQy[ub] += w * qy[ui];
    t.WQ[ub] += w * t.q[ui];
    t.WKey[ub] += w * lists.key[i];
    t.WV[ub] += w * static_cast<float>(lists.var[i]);
    t.WI[ub] += w * ordinate<1>(static_cast<float>(lists.a[i]), t.q[ui], 0, 0);
    t.binFile[ub] = t.file[ui];
}

// The bins' counts and sums, cleared.
void clearBinSums(Table& t) {
    for (std::vector<double>* v : {&t.W, &t.WQx, &t.WQy, &t.WQ, &t.WKey, &t.WV, &t.WI})
        v->assign(kBins + 1, 0.0);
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

    void place(int32_t i, double ux, double uy) {
        t.bin[i] = 0;
        t.file[i] = 0;
        t.q[i] = qx[i] = qy[i] = 0;
        if (L.ix[i] == 0) return;
        const float a = static_cast<float>(L.key[i]);
        const int32_t f = keyFile(a, G.npixfile);
        if (f < 1 || f > G.files) return;
        t.file[i] = static_cast<int16_t>(f);
        const double x = static_cast<double>(a) - static_cast<double>(f - 1) * G.npixfile;
        // The first curve's keys (the usual case) need no division.
        const double kd = x >= 0 && x < G.npcurve ? 0.0 : std::floor(x / G.npcurve);
        // A key beyond the curves of its file would land in the next file's bins.
        if (!(kd >= 0) || kd >= G.curvesPerFile) return;
        const float xp = static_cast<float>(x - kd * G.xfileoffset);
        const FileGeometry& fg = G.file[static_cast<size_t>(f - 1)];
        const float X = static_cast<float>(L.ix[i]), Y = static_cast<float>(L.iy[i]);
        float u = 0;
        if (G.idimformat == 1 || (G.idimformat == 2 && G.mode == 1)) {
            u = xp;
        } else if (G.idimformat == 2) {
            const int16_t kms = elementKms(G, static_cast<int32_t>(kd));
            if (kms >= 1 && kms <= 3) {
                if (X != colX || f != colFile) {
                    col = columnOf(X, fg.xc, G.ratioCellDist, fg.ratioWD);
                    colX = X;
                    colFile = f;
                }
                const double xs2 = static_cast<float>(G.xmin * G.xyscale);
                if (auto bin = certainBin(col, Y, fg.yc, G.pil, G.ratioCellDist, fg.ratioWD, kms, G, xs2)) {
                    // The bin is the one the single-precision steps give: they need not run.
                    finish(i, f, kd, *bin, ux, uy, X, Y, fg);
                    return;
                }
                float cqx, cqy, cq;
                cellQ(col, Y, fg.yc, G.pil, G.ratioCellDist, fg.ratioWD, cqx, cqy, cq);
                u = kms == 1 ? cqx : kms == 2 ? cqy : cq;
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
        if (G.angleWrap && tt > G.nx) jd = std::nearbyint(tt - G.nx);
        finish(i, f, kd, jd, ux, uy, X, Y, fg);
    }

    // One file of detector data regrouped versus |Q| ("sector_Radius"): the entries first, in short loops
    // without branches, get the approximate |Q| that decides their bin and their linear Q components;
    // then each is placed, taking the single-precision steps only where the bin is not certain. Gives
    // what place gives, entry by entry. False when the filter is not of that kind.
    bool isRing() const {
        return G.files == 1 && G.idimformat == 2 && G.mode == 2 && G.imask == 3 && !G.angleWrap;
    }

    // With `sums`, each entry is added to its bin as soon as it is placed (the entries must then come in list
    // order, on one thread).
    bool placeRing(int32_t first, int32_t last, bool sums = false) {
        if (!isRing()) return false;
        const FileGeometry& fg = G.file[0];
        const size_t m = static_cast<size_t>(last - first);
        thread_local std::vector<double> u;
        thread_local std::vector<float> c1, s1, lx, ly, lq;
        for (auto* v : {&c1, &s1, &lx, &ly, &lq}) v->resize(m);
        u.resize(m);
        for (int32_t i = first; i < last; ++i) {
            const float X = static_cast<float>(L.ix[i]);
            if (X != colX || colFile != 1) {
                col = columnOf(X, fg.xc, G.ratioCellDist, fg.ratioWD);
                colX = X;
                colFile = 1;
            }
            c1[static_cast<size_t>(i - first)] = col.c1;
            s1[static_cast<size_t>(i - first)] = col.s1;
        }
        const double cx = fg.xc, cy = fg.yc;
        for (size_t j = 0; j < m; ++j) {
            const int32_t i = first + static_cast<int32_t>(j);
            const float X = static_cast<float>(L.ix[i]), Y = static_cast<float>(L.iy[i]);
            u[j] = approxQ({s1[j], c1[j]}, Y, fg.yc, G.pil, G.ratioCellDist, fg.ratioWD, 3);
            const float ux1 =
                static_cast<float>((static_cast<double>(X) - cx) * G.ratioCellDist * G.pil * fg.ratioWD);
            const float uy1 =
                static_cast<float>((static_cast<double>(Y) - cy) * G.ratioCellDist * G.pil * fg.ratioWD);
            lx[j] = ux1;
            ly[j] = uy1;
            lq[j] = static_cast<float>(
                std::sqrt(static_cast<double>(ux1) * ux1 + static_cast<double>(uy1) * uy1 + 1e-50));
        }
        const double xs2 = static_cast<float>(G.xmin * G.xyscale);
        for (int32_t i = first; i < last; ++i) {
            const size_t j = static_cast<size_t>(i - first), ui = static_cast<size_t>(i);
            t.bin[ui] = 0;
            t.file[ui] = 0;
            t.q[ui] = qx[ui] = qy[ui] = 0;
            if (L.ix[i] == 0) continue;
            const float a = static_cast<float>(L.key[i]);
            const double x = a;
            // Only keys of the first file's first curve take this way; the others the general one.
            const std::optional<double> jd = keyFile(a, G.npixfile) != 1 || !(x >= 0 && x < G.npcurve)
                                                 ? std::nullopt
                                                 : binIfCertain(u[j], G, xs2);
            if (!jd) {
                place(i, cx, cy);
            } else {
                t.file[ui] = 1;
                if (!(*jd >= 1) || *jd > G.npcurve || *jd > kBins) continue;
                qx[ui] = lx[j];
                qy[ui] = ly[j];
                t.q[ui] = lq[j];
                t.bin[ui] = static_cast<int32_t>(*jd);
            }
            if (sums && t.bin[ui] != 0) addToBin(t, L, qx.data(), qy.data(), i, t.bin[ui]);
        }
        return true;
    }

    // Offset jd of entry i of file f, element kd: its bin and its Q components.
    void finish(int32_t i, int32_t f, double kd, double jd, double ux, double uy, float X, float Y,
                const FileGeometry& fg) {
        // Offsets below 1 or beyond the curve belong to no bin of this curve.
        if (!(jd >= 1) || jd > G.npcurve) return;
        const int64_t b = static_cast<int64_t>(f - 1) * G.curvesPerFile * G.npcurve +
                          static_cast<int64_t>(std::nearbyint(kd * G.npcurve)) + static_cast<int64_t>(jd);
        if (b > kBins) return;
        float ux1 = 0, uy1 = 0;
        if (G.idimformat == 1) {
            ux1 = uy1 = G.unitValue;
        } else if (G.idimformat == 2) {
            const double cx = G.slotCentres ? fg.xc : ux, cy = G.slotCentres ? fg.yc : uy;
            ux1 = static_cast<float>((static_cast<double>(X) - cx) * G.ratioCellDist * G.pil * fg.ratioWD);
            uy1 = static_cast<float>((static_cast<double>(Y) - cy) * G.ratioCellDist * G.pil * fg.ratioWD);
        }
        qx[static_cast<size_t>(i)] = ux1;
        qy[static_cast<size_t>(i)] = uy1;
        t.q[static_cast<size_t>(i)] = static_cast<float>(
            std::sqrt(static_cast<double>(ux1) * ux1 + static_cast<double>(uy1) * uy1 + 1e-50));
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

void buildTable(const Geometry& geo, const PixelLists& lists, int threads, Table& t) {
    t.geometry = geo;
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

    // The centre in use for the Q components passes from file to file: a file whose slot has no full
    // centre keeps the one before. Only then must the entries be placed in order on one thread.
    bool chained = false;
    if (geo.idimformat == 2 && !geo.slotCentres)
        for (int32_t f = 0; f < geo.files; ++f)
            chained = chained || !geo.file[static_cast<size_t>(f)].ownCentre;
    if (chained) {
        Placer p(geo, lists, t, qx, qy);
        double ux = geo.entryX, uy = geo.entryY;
        for (int32_t i = 0; i < n; ++i) {
            if (lists.ix[i] != 0) {
                const int32_t f = keyFile(static_cast<float>(lists.key[i]), geo.npixfile);
                if (f >= 1 && f <= geo.files && geo.file[static_cast<size_t>(f - 1)].ownCentre) {
                    ux = geo.file[static_cast<size_t>(f - 1)].xc;
                    uy = geo.file[static_cast<size_t>(f - 1)].yc;
                }
            }
            p.place(i, ux, uy);
        }
    } else if (threads <= 1 && placeRingInOrder(geo, lists, t, qx, qy, n)) {
        summed = true;
    } else {
        const int32_t tasks = (n + kEntriesPerTask - 1) / kEntriesPerTask;
        parallelFor(tasks, threads, [&](int32_t task) {
            Placer p(geo, lists, t, qx, qy);
            const int32_t first = task * kEntriesPerTask, last = std::min(n, first + kEntriesPerTask);
            if (p.placeRing(first, last)) return;
            for (int32_t i = first; i < last; ++i) {
                double ux = 0, uy = 0;
                if (lists.ix[i] != 0) {
                    const int32_t f = keyFile(static_cast<float>(lists.key[i]), geo.npixfile);
                    if (f >= 1 && f <= geo.files) {
                        ux = geo.file[static_cast<size_t>(f - 1)].xc;
                        uy = geo.file[static_cast<size_t>(f - 1)].yc;
                    }
                }
                p.place(i, ux, uy);
            }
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
        for (int32_t i = 0; i < n; ++i)
            if (const int32_t b = t.bin[static_cast<size_t>(i)]; b != 0)
                addToBin(t, lists, qx.data(), qy.data(), i, b);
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

// The ordinate sums in one walk through the lists: the same additions, bin by bin, as sumBins.
template <int K> void sumList(const Table& t, const Ordinate& o, OrdinateSums& out) {
    const PixelLists& L = t.lists;
    double* ant = out.ant.data();
    double* err = out.err.data();
    for (int32_t i = 0; i < t.count; ++i) {
        const int32_t b = t.bin[static_cast<size_t>(i)];
        if (b == 0) continue;
        const double w = L.w[i];
        const float I = static_cast<float>(L.a[i]), V = static_cast<float>(L.var[i]);
        const float q = t.q[static_cast<size_t>(i)];
        ant[b] += w * ordinate<K>(I, q, o.ibacksub, o.bckGraph);
        if (K < 3 || std::abs(I) > 1e-30) {
            const double sv = V > 0 ? std::sqrt(static_cast<double>(V)) : 0.0;
            err[b] += w * errorBar<K>(sv, std::abs(I), q, o.bckGraph);
            if (err[b] > 1e30) err[b] = 1e30;
        }
    }
}

void sumListOfKind(const Table& t, const Ordinate& o, OrdinateSums& out) {
    switch (o.kind) {
    case 1:
        return sumList<1>(t, o, out);
    case 2:
        return sumList<2>(t, o, out);
    case 3:
        return sumList<3>(t, o, out);
    case 4:
        return sumList<4>(t, o, out);
    case 5:
        return sumList<5>(t, o, out);
    case 6:
        return sumList<6>(t, o, out);
    case 7:
        return sumList<7>(t, o, out);
    case 8:
        return sumList<8>(t, o, out);
    default:
        return sumList<0>(t, o, out);
    }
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
    // One thread, or the first regrouping after a new table (a change of filter or centre, where the user
    // waits): one walk through the lists. The sorted order pays from the second regrouping on threads.
    if (!t.sorted && t.regroupings++ == 0) {
        sumListOfKind(t, o, out);
        return;
    }
    if (!t.sorted) sortTable(t);
    parallelFor(static_cast<int32_t>(edges.size()) - 1, threads, [&](int32_t r) {
        sumBinsOfKind(t, o, edges[static_cast<size_t>(r)], edges[static_cast<size_t>(r) + 1], out);
    });
}

} // namespace regroup
