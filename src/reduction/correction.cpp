#include "reduction/correction.h"

#include <algorithm>
#include <cmath>
#include <experimental/simd>
#include <limits>

#include "app/logs.h"
#include "platform/numtext.h"
#include "reduction/map_range.h"
#include "reduction/maps_as_read.h"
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

// Runs step(lanes, i) over the values 0..n-1: whole vectors first, then the rest one at a time, with the
// same arithmetic in every lane (a value of the lane type tells the step which it has). Flattened: the
// step's vector code must be inlined into the loop.
template <class Step> [[gnu::flatten]] void sweep(size_t n, Step&& step) {
    size_t i = 0;
    for (; i + Vec::size() <= n; i += Vec::size()) step(Vec(), i);
    for (; i < n; ++i) step(One(), i);
}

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

template <bool WithRef, bool Own>
void normaliseLoop(float* I, float* E, const float* R, size_t n, const NormalisePass& p) {
    const float c = p.cad, cr = p.cadRef, r = p.r, q = p.q, q2 = p.q * p.q, o = p.offset;
    sweep(n, [&](auto lanes, size_t i) {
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
            // Independent counts: the data's and the scaled reference's errors add in quadrature.
            const V ref = load<V>(R + i);
            V dataVar;
            if constexpr (Own) {
                dataVar = load<V>(E + i);
                dataVar *= dataVar;
            } else {
                dataVar = stdx::abs(in);
            }
            err = stdx::sqrt(dataVar + q2 * stdx::abs(ref)) * r;
            out = (v - q * (ref - cr)) * r;
            where(v == 0.0f, out) = 0.0f;
        }
        store(out, I + i);
        store(err, E + i);
    });
}

// Water factor, sign and monitor of one value per lane.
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

template <bool Divide> FileRange finishLoop(float* I, float* E, size_t n, const FinalPass p) {
    using Sums = stdx::rebind_simd_t<double, Vec>;
    Vec vmax = 0.0f, vmin = 1e10f;
    Sums vsum = 0.0;
    const size_t whole = n - n % Vec::size();
    size_t i = 0;
    while (i < whole) {
        // Runs of 8 vectors are summed in single, then into the double sums.
        Vec run = 0.0f;
        for (const size_t end = std::min(whole, i + 8 * Vec::size()); i < end; i += Vec::size()) {
            const Vec in = finishValues<Divide, Vec>(I + i, E + i, p);
            vmax = stdx::max(vmax, in);
            vmin = stdx::min(vmin, in);
            run += in;
        }
        vsum += stdx::static_simd_cast<Sums>(run);
    }
    double sums[Sums::size()];
    vsum.copy_to(sums, stdx::element_aligned);
    double total = 0;
    for (double s : sums) total += s;
    FileRange range;
    range.max = stdx::hmax(vmax);
    range.min = stdx::hmin(vmin);
    for (; i < n; ++i) {
        const float in = finishValues<Divide, One>(I + i, E + i, p)[0];
        range.max = std::max(range.max, in);
        range.min = std::min(range.min, in);
        total += in;
    }
    range.average = n ? total / static_cast<double>(n) : 0.0;
    return range;
}

} // namespace

std::optional<double> fileFactor(const SlotContext& s) {
    if (s.Dist == 0) return std::nullopt;
    const double d = s.Dist;
    const double f = static_cast<double>(s.Trans) * s.Monit * s.Thick / (d * d);
    if (!std::isfinite(f)) return std::nullopt;
    return f;
}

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

void normaliseFile(std::span<float> I, std::span<float> E, std::span<const float> ref,
                   const NormalisePass& p) {
    const size_t n = I.size();
    if (p.reference) {
        if (p.ownErrors)
            normaliseLoop<true, true>(I.data(), E.data(), ref.data(), n, p);
        else
            normaliseLoop<true, false>(I.data(), E.data(), ref.data(), n, p);
    } else {
        if (p.ownErrors)
            normaliseLoop<false, true>(I.data(), E.data(), nullptr, n, p);
        else
            normaliseLoop<false, false>(I.data(), E.data(), nullptr, n, p);
    }
}

void calibrateFiles(std::span<float> sampleInt, std::span<float> sampleErr, std::span<const float> cal,
                    std::span<const float> bck, const CalibrationPass& p) {
    const size_t m = cal.size();
    const size_t nFiles = m ? std::min(sampleInt.size(), sampleErr.size()) / m : 0;
    const float cc = p.cadCal, cb = p.cadBck, t = p.threshold, net = p.calavnet, f = p.calErrFactor, s = p.s;
    const float rnet = 1.0f / net, failErr = p.background ? 0.0f : 1.0f,
                huge = std::numeric_limits<float>::max();
    // The efficiency depends on the pixel only: for a block of pixels it becomes the factors of
    // I' = I a, E' = E b + X c + d (X the corrected intensity with background, the intensity without),
    // which are then applied to the block of every file. Every lane computes every term and the pixels
    // that fail take the factors of their case, so that a division by 0 never reaches a map. e = D / net
    // (or W / net) enters through its inverse; e = 0 is a failed pixel (D = 0, W = 0), and the error
    // terms are tested against 0 (1e-51 is below any single).
    constexpr size_t block = 256;
    alignas(64) float fa[block], fb[block], fc[block], fd[block];
    for (size_t start = 0; start < m; start += block) {
        const size_t len = std::min(block, m - start);
        const float* Wp = cal.data() + start;
        const float* Bp = p.background ? bck.data() + start : nullptr;
        sweep(len, [&](auto lanes, size_t i) {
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
        for (size_t k = 0; k < nFiles; ++k) {
            float* Ip = sampleInt.data() + k * m + start;
            float* Ep = sampleErr.data() + k * m + start;
            sweep(len, [&](auto lanes, size_t i) {
                using V = decltype(lanes);
                const V in = load<V>(Ip + i), err = load<V>(Ep + i);
                const V out = in * load<V>(fa + i);
                store(out, Ip + i);
                store(err * load<V>(fb + i) + (p.background ? out : in) * load<V>(fc + i) + load<V>(fd + i),
                      Ep + i);
            });
        }
    }
}

FileRange finishFile(std::span<float> I, std::span<float> E, const FinalPass& p) {
    return p.monitor != 0 ? finishLoop<true>(I.data(), E.data(), I.size(), p)
                          : finishLoop<false>(I.data(), E.data(), I.size(), p);
}

std::string rangeLogLine(const FileRange& range) {
    return "In DVRRECA  max=" + plainText(rounded2(range.max)) + "   min=" + plainText(rounded2(range.min)) +
           "   average=" + plainText(rounded2(range.average));
}

double mapSum(std::span<const float> map) {
    Sum4 sum;
    for (size_t i = 0; i < map.size(); ++i) sum.a[i & 3] += map[i];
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
    const Role ref = usable(refIn, "reference"), cal = usable(calIn, "calibration"),
               bck = usable(bckIn, "background");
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
    for (size_t k = 0; k < n; ++k) {
        const std::optional<double> Fk = fileFactor(files[k]);
        NormalisePass p;
        double r = 1;
        if (s.inormMonit != 0) {
            if (F1 != 0 && Fk.value_or(0.0) != 0)
                r = F1 / *Fk;
            else
                res.log.push_back(fileText(k + 1) + "not normalised (factor or distance 0)");
        }
        res.ratioEmb[k] = static_cast<float>(1.0 / r);
        if (s.imult == 5 && k < s.angsolr.size()) r *= s.angsolr[k];
        p.r = static_cast<float>(r);
        if (ref.present()) {
            if (Fk && Fref != 0) {
                p.q = static_cast<float>(*Fk / Fref);
                p.reference = true;
            } else {
                res.log.push_back(fileText(k + 1) + "reference not subtracted (factor or distance 0)");
            }
        }
        p.cad = cadLevel(files[k]);
        p.cadRef = cRef;
        p.offset = s.idsource == 4 ? 2000.0f : 0.0f;
        p.ownErrors = s.ownErrors;
        normaliseFile(fileI(k), fileE(k), ref.map, p);
    }

    // Pixel efficiency from the calibration, net of the background.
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
            if (Fc && Fb != 0) {
                p.background = true;
                p.s = static_cast<float>(*Fc / Fb);
                calavnet = s.calav - p.s * s.bckav;
            } else {
                res.log.push_back("DVRRECA  background not used in the calibration (factor or distance 0)");
            }
        }
        res.calavnet = calavnet;
        p.calavnet = calavnet;
        if (calavnet == 0) {
            res.log.push_back("DVRRECA  calibration skipped: net calibration average 0");
        } else {
            calibrateFiles(maps.sampleInt.first(n * m), maps.sampleErr.first(n * m), cal.map, bck.map, p);
        }
    }

    // Water factor, sign of the transmission, monitor; the range of each file for the log.
    FinalPass fin;
    fin.Fw = s.Fw;
    if (s.inormMonit == 2) {
        if (M1 != 0)
            fin.monitor = M1;
        else
            res.log.push_back("DVRRECA  not divided by the monitor: first monitor 0");
    }
    for (size_t k = 0; k < n; ++k) {
        fin.sign = files[k].Trans < 0 ? -1.0f : 1.0f;
        res.log.push_back(rangeLogLine(finishFile(fileI(k), fileE(k), fin)));
    }

    res.SumInt = n ? static_cast<float>(mapSum(fileI(0))) : 0.0f;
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

int16_t DVRRECA() {
    using namespace correction;
    g.inxny = g.nx * g.ny;
    g.CadInt.resize(g.nx, g.ny);
    const long m = g.CadInt.size();

    Settings s;
    s.nx = g.nx;
    s.ny = g.ny;
    s.imult = g.imult;
    s.inormMonit = g.inormMonit;
    s.idsource = g.idsource;
    s.ownErrors = keepsOwnErrors(g.idsource, g.calibrmark);
    s.CadAv = g.CadAv;
    s.CadMon = g.CadMon;
    s.calav = g.calav;
    s.bckav = g.bckav;
    s.calErrFactor = g.calErrFactor;
    s.calThresh = g.calThresh;
    s.Fw = g.Fw;
    s.angsolr = {g.angsolr.data(), static_cast<size_t>(g.angsolr.size())};

    auto context = [](long slot) {
        return SlotContext{g.Monit(slot), g.Trans(slot), g.Thick(slot), g.Dist(slot)};
    };
    // A role counts when its transmission is not 0.
    auto role = [&](long slot, const Map2<float>& map) {
        Role r{context(slot), {}};
        if (g.Trans(slot) != 0) r.map = {map.data(), static_cast<size_t>(map.size())};
        return r;
    };
    const long nFiles = std::clamp<long>(g.ndlu, 0, g.Trans.ubound() - g.Nbc);
    std::vector<SlotContext> files;
    for (long k = 1; k <= nFiles; ++k) files.push_back(context(g.Nbc + k));
    const float monitorBefore = g.Monit(g.Nbc + 1);

    Maps maps;
    maps.sampleInt = {g.SampleInt.data(), static_cast<size_t>(g.SampleInt.size())};
    maps.sampleErr = {g.SampleErr.data(), static_cast<size_t>(g.SampleErr.size())};
    maps.work = {g.CadInt.data(), static_cast<size_t>(m)};

    const Result res = correctMaps(s, files, role(1, g.RefInt), role(2, g.CalInt), role(3, g.BckInt), maps);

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
    for (const std::string& line : res.log) {
        if (line.starts_with("In DVRRECA")) g.strlog = line;
        writeLog(line);
    }

    g.istat = PrepCorrScale(0, 0);

    g.SumInt = res.SumInt;
    if (res.SumMonit) g.SumMonit = *res.SumMonit;
    return 0;
}
