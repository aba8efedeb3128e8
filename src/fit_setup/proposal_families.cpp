// The proposal proper: the background from the map's border, two profiles through the centre, a weighted
// straight-line fit of each in the transform of the model's family, the start values that follow, and the
// diagnostic file datv/toto.txt.
//
// A value whose formula would divide by zero (an empty border, ln P = 0 as a weight, a line fitted through
// fewer than two abscissae, a zero slope or intercept) is not proposed: that family's rows keep the
// user's values and the debug log says why.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "app/logs.h"
#include "app/utilities.h"
#include "fit/khi2.h"
#include "fit_setup/fit_form.h"
#include "fit_setup/proposal.h"
#include "platform/numtext.h"
#include "platform/text_io.h"
#include "state/program_state.h"

using proposal::cint;
using proposal::mapCell;

namespace {

enum class Family { None, P, G, L, E };

std::string familyText(Family f) {
    switch (f) {
    case Family::P:
        return "groupP";
    case Family::G:
        return "groupG";
    case Family::L:
        return "groupL";
    case Family::E:
        return "groupE";
    default:
        return "";
    }
}

// A model the proposal knows: its families along X and Y, its own parameter count K (intensity and shape
// parameters) and whether it admits a size distribution.
struct Model {
    std::string_view name;
    Family fx, fy;
    int16_t K;
    bool dist;
};
constexpr Model kModels[] = {
    {"iso_power", Family::P, Family::P, 2, false},
    {"aniso_power", Family::P, Family::P, 3, false},
    {"tilted_aniso_power", Family::P, Family::P, 4, false},
    {"2D_gauss", Family::G, Family::G, 3, true},
    {"iso_Guinier", Family::G, Family::G, 2, true},
    {"aniso_Guinier", Family::G, Family::G, 3, true},
    {"tilted_aniso_Guinier", Family::G, Family::G, 4, true},
    {"gauss_lorentz", Family::G, Family::L, 3, true},
    {"gauss_lorentz_ext1", Family::G, Family::L, 4, true},
    {"lorentz_gauss", Family::L, Family::G, 3, true},
    {"2D_lorentz", Family::L, Family::L, 3, true},
    {"sphere", Family::E, Family::E, 2, true},
    {"ellipsoid", Family::E, Family::E, 3, true},
    {"tilted_ellipsoid", Family::E, Family::E, 4, true},
};

std::string trimmed(const std::string& s) {
    const size_t a = s.find_first_not_of(' ');
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

void log(const std::string& text) {
    logLine(text);
}

std::string r2(double v) {
    return plainText(roundedTo(v, 2));
}
std::string r5(double v) {
    return plainText(roundedTo(v, 5));
}
// A value of the diagnostic file; "none" where its formula has no value.
std::string general(std::optional<double> v) {
    return v && std::isfinite(*v) ? plainText(*v) : "none";
}

// A profile through the centre: value P(r) and distance D(r) of bins 1 .. n (index 0 unused).
struct Profile {
    std::vector<double> P, D;
    int64_t bins() const { return static_cast<int64_t>(P.size()) - 1; }
};

struct Line {
    double b0 = 0, b1 = 0;
    bool ok = false;
};
struct AxisFit {
    Line f1, f2;
    double swixi = 0, swixi2 = 0, swiyi = 0, swixiyi = 0; // the first function's sums
};

// The straight line through weighted sums, the weight total standing for the number of points.
Line lineOf(double sw, double sx, double sx2, double sy, double sxy, int distinct) {
    Line l;
    const double denom = sw * sx2 - sx * sx;
    if (distinct < 2 || !(sw > 0) || denom == 0 || !std::isfinite(denom)) return l;
    l.b1 = (sxy * sw - sy * sx) / denom;
    l.b0 = (sy - sx * l.b1) / sw;
    l.ok = std::isfinite(l.b0) && std::isfinite(l.b1);
    return l;
}

// Accumulates the sums of one line.
struct Sums {
    double sw = 0, sx = 0, sx2 = 0, sy = 0, sxy = 0;
    std::vector<double> xs;
    void add(double w, double x, double y) {
        sw += w;
        sx += w * x;
        sx2 += w * x * x;
        sy += w * y;
        sxy += w * x * y;
        if (std::find(xs.begin(), xs.end(), x) == xs.end()) xs.push_back(x);
    }
    Line line() const { return lineOf(sw, sx, sx2, sy, sxy, static_cast<int>(xs.size())); }
};

// The last bin of a profile that its family's law describes. The form factor of a sphere or an ellipsoid,
// (3 Phi(t))², follows its Guinier law exp(-t² / 5) to within a few percent while it stays above a tenth of
// its value at the centre (t below 3), and not at all towards its first zero and past it: there its rings
// would flatten the slope, lower the intercept and with it the intensity, and turn the radius of the bins
// near the centre to almost any value. Its bins end before the first that falls below a tenth of the
// profile's highest. The other families take the whole profile.
int64_t lastBinOf(const Profile& pr, Family fam) {
    const int64_t last = std::min<int64_t>(19, pr.bins());
    if (fam != Family::E) return last;
    double highest = 0;
    for (int64_t r = 1; r <= last; ++r) highest = std::max(highest, pr.P[r]);
    for (int64_t r = 1; r <= last; ++r)
        if (pr.P[r] > 0 && pr.P[r] < highest / 10) return r - 1;
    return last;
}

// The weighted regression of a profile in its family's transform; along X with a second function the
// near half of the usable bins belongs to the second function, the far half to the first.
AxisFit regress(const Profile& pr, Family fam, bool second, bool split, double threshold) {
    AxisFit out;
    struct Bin {
        double x, y, w, x2, y2, w2;
    };
    std::vector<Bin> bins;
    for (int64_t r = 1; r <= lastBinOf(pr, fam); ++r) {
        const double P = pr.P[r], D = pr.D[r];
        if (!(P > 0) || !(D > 0.9)) continue;
        const double lnP = std::log(P);
        Bin b{};
        switch (fam) {
        case Family::P:
            b = {std::log(D), lnP, lnP != 0 ? std::abs(1 / lnP) : NAN, 0, 0, 0};
            break;
        case Family::G:
            b = {D * D, lnP, lnP != 0 ? std::abs(1 / lnP) : NAN, 0, 0, 0};
            break;
        case Family::L:
            b = {D * D, 1 / P, std::abs(P), 0, 0, 0};
            break;
        case Family::E:
            b = {D * D, lnP, std::abs(lnP), 0, 0, 0};
            break;
        default:
            return out;
        }
        if (second) {
            b.x2 = std::log(D);
            b.y2 = lnP;
            b.w2 = lnP != 0 ? std::abs(1 / lnP) : NAN;
        }
        if (std::isnan(b.w) || (second && std::isnan(b.w2))) {
            log("CproposeStPar_f  a profile value of 1 has no weight (ln P = 0): no regression");
            return out;
        }
        bins.push_back(b);
    }
    const double n = static_cast<double>(bins.size());
    Sums s1, s2;
    if (split) {
        auto far = [&](size_t i) { return static_cast<double>(i) >= n / 2; };
        double S1 = 0, S2 = 0;
        for (size_t i = 1; i <= bins.size(); ++i) {
            if (far(i))
                S1 += bins[i - 1].w;
            else
                S2 += bins[i - 1].w2;
        }
        for (size_t i = 1; i <= bins.size(); ++i) {
            const Bin& b = bins[i - 1];
            if (far(i)) {
                if (S1 > 0 && std::abs(b.x) > threshold) s1.add(b.w * (n / 2) / S1, b.x, b.y);
            } else if (S2 > 0 && std::abs(b.x2) > 1e-6) {
                s2.add(b.w2 * (n / 2) / S2, b.x2, b.y2);
            }
        }
    } else {
        double S1 = 0, S2 = 0;
        for (const Bin& b : bins) {
            S1 += b.w;
            S2 += b.w2;
        }
        for (const Bin& b : bins) {
            if (S1 > 0 && std::abs(b.x) > threshold) s1.add(n * b.w / S1, b.x, b.y);
            if (second && std::abs(b.x2) > 1e-6) s2.add(S2 != 0 ? n * b.w2 / S2 : b.w2, b.x2, b.y2);
        }
    }
    out.f1 = s1.line();
    out.swixi = s1.sx;
    out.swixi2 = s1.sx2;
    out.swiyi = s1.sy;
    out.swixiyi = s1.sxy;
    if (second) out.f2 = s2.line();
    return out;
}

} // namespace

bool proposal::knows(std::string_view modelName) {
    return std::any_of(std::begin(kModels), std::end(kModels),
                       [&](const Model& m) { return m.name == modelName; });
}

int16_t FFit::CproposeStPar_f() {
    log("CproposeStPAr_f begins");
    const int64_t nx = g.nx, ny = g.ny;
    const bool offCentre = g.sOffCentre == "yes"; // empty (no search since the start) counts as "no"
    const int16_t npbck = std::max<int16_t>(g.npbck, 1);

    // Centre: function 1's own when it is not centred, else the beam centre.
    auto [xc, yc] = proposal::beamCentre();
    const bool c1 = g.nfunc >= 1 && g.icetyp(1) != 0;
    if (c1 && g.MP >= npbck + 3) {
        const auto cell = proposal::cellCentre(static_cast<float>(g.parr(npbck + 2)),
                                               static_cast<float>(g.parr(npbck + 3)));
        if (std::isfinite(cell.first) && std::isfinite(cell.second)) std::tie(xc, yc) = cell;
    }
    const int64_t ixc = cint(xc), iyc = cint(yc);
    int64_t h = cint(static_cast<double>(nx) / 64);
    if (h == 0) h = 1;

    // Rows of the form: row r shows parameter r + 1.
    auto writeRow = [&](int64_t row, const std::string& text) {
        if (row < 0 || row >= g.MP || !TParValue.exists(static_cast<int>(row))) return false;
        TParValue[static_cast<int>(row)].Text(text);
        return true;
    };

    // Background: the smallest mean of the non-zero cells of four border lines; an empty line has no mean.
    std::optional<double> B;
    auto borderMean = [&](bool column, int64_t at) -> std::optional<double> {
        double s = 0;
        int64_t count = 0;
        for (int64_t k = 1; k <= (column ? ny : nx); ++k) {
            const double v = column ? mapCell(at, k) : mapCell(k, at);
            if (v != 0) {
                s += v;
                ++count;
            }
        }
        if (count == 0) return std::nullopt;
        return s / static_cast<double>(count);
    };
    for (const auto& m :
         {borderMean(true, 2), borderMean(true, nx - 1), borderMean(false, 2), borderMean(false, ny - 1)})
        if (m && (!B || *m < *B)) B = m;
    if (B) {
        const float b = static_cast<float>(*B);
        g.bckgValue = b;
        writeRow(0, plainText(b));
        if (TParLL.exists(0)) TParLL[0].Text(plainText(b / 3));
        if (TParHL.exists(0)) TParHL[0].Text(plainText(b * 3));
    } else {
        log("CproposeStPar_f  no border line of the map holds a value: the background is kept");
    }
    const double bck = B ? *B : g.bckgValue;

    // Families of function 1 and of a second power-law function.
    auto modelIn = [&](int slot) -> const Model* {
        if (g.nfunc < slot || !CFuncName.exists(slot)) return nullptr;
        const std::string name = trimmed(CFuncName[slot].Caption());
        for (const Model& m : kModels)
            if (m.name == name) return &m;
        return nullptr;
    };
    const Model* m1 = modelIn(1);
    const Model* m2 = modelIn(2);
    if (m2 && m2->fx != Family::P) m2 = nullptr;
    const Family fx = m1 ? m1->fx : Family::None, fy = m1 ? m1->fy : Family::None;
    log("CproposeStPar_f   end of grouping,  idimfunc=" + plainText(g.idimfunc));

    // Profiles: enough bins for every column or row and for the 34 lines of the diagnostic file.
    Profile PX, PY;
    const int64_t nbX = std::max<int64_t>(nx, 34), nbY = std::max<int64_t>(ny, 34);
    PX.P.assign(nbX + 1, 0);
    PX.D.assign(nbX + 1, 0);
    PY.P.assign(nbY + 1, 0);
    PY.D.assign(nbY + 1, 0);
    float wx = g.wX, wy = g.wY;
    double betax0 = 0, betax1 = 0, betay0 = 0, betay1 = 0;
    Line x2, y2;
    bool ranY = false;

    auto profile = [&](Profile& pr, bool alongX, Family fam) {
        const int64_t n = alongX ? nx : ny;
        const double c = alongX ? xc : yc;
        const double cOther = alongX ? yc : xc;
        const int64_t icOther = alongX ? iyc : ixc;
        const double wOther = alongX ? wy : wx;
        std::vector<double> sum(pr.P.size(), 0);
        std::vector<int64_t> count(pr.P.size(), 0);
        for (int64_t k = 1; k <= n; ++k) {
            const double d = std::abs(c - static_cast<double>(k));
            const int64_t r = cint(d) + 1;
            if (r > pr.bins()) continue; // a centre far off the map: no bin that far
            pr.D[r] = pr.D[r] == 0 ? d : (d + pr.D[r]) * 0.5;
            if (r >= 20) continue;
            for (int64_t j = std::max<int64_t>(1, icOther - h);
                 j <= std::min<int64_t>(alongX ? ny : nx, icOther + h); ++j) {
                const double I = alongX ? mapCell(k, j) : mapCell(j, k);
                if (!(I > 0)) continue;
                double v = 1;
                if (offCentre && wOther != 0) {
                    const double dist = std::abs(cOther - static_cast<double>(j));
                    if (fam == Family::G) {
                        const double u = dist / (wOther * 0.8325);
                        v = safeExp(u * u);
                    } else if (fam == Family::L) {
                        const double u = dist / (wOther * 1.414);
                        v = u * u + 1;
                    }
                }
                ++count[r];
                sum[r] += std::abs(I - bck) * v;
            }
        }
        for (size_t r = 1; r < sum.size(); ++r)
            if (count[r] > 0) pr.P[r] = sum[r] / static_cast<double>(count[r]);
    };

    // The Gaussian and Lorentzian values of one axis: intensity and width.
    auto axisValues = [&](Family fam, const Line& l, double f, float& w) -> std::optional<double> {
        if (offCentre) {
            const double I = mapCell(ixc, iyc);
            if (fam == Family::G) {
                w = static_cast<float>(w / 0.83);
                return I * safeExp(f * f);
            }
            return (f * f + 1) * I;
        }
        if (fam == Family::G) {
            if (l.b1 == 0) return std::nullopt;
            w = static_cast<float>(1 / std::sqrt(std::abs(l.b1)));
            return safeExp(l.b0);
        }
        if (l.b0 == 0 || l.b1 == 0) return std::nullopt;
        w = static_cast<float>(std::sqrt(std::abs(l.b0 / l.b1)));
        return 1 / std::abs(l.b0);
    };

    std::optional<double> I0x, I0y;
    bool axisOk = true;
    const bool known = fx != Family::None && fy != Family::None;
    if (g.idimfunc == 2 && known) {
        profile(PX, true, fx);
        profile(PY, false, fy);
        log("CproposeStPar_f  along X axis  groupfX=" + familyText(fx));
        const AxisFit ax = regress(PX, fx, m2 != nullptr, m2 != nullptr, 1e-6);
        log("Propose parameters");
        log("Along x: swixi=" + plainText(ax.swixi) + " swixi2=" + plainText(ax.swixi2) +
            " swiyi=" + plainText(ax.swiyi) + " swixiyi=" + plainText(ax.swixiyi));
        betax0 = ax.f1.b0;
        betax1 = ax.f1.b1;
        x2 = ax.f2;
        log("CproposeStPar_f  evaluation, regression  betax0=" + r2(betax0) + "  betax1=" + r2(betax1));
        if (!ax.f1.ok) axisOk = false;
        if (ax.f1.ok && (fx == Family::G || fx == Family::L)) {
            I0x = axisValues(fx, ax.f1, xc - static_cast<double>(ixc), wx);
            if (!I0x) axisOk = false;
        }
        log("CproposeStPar_f  along Y axis  groupfy=" + familyText(fy));
        const AxisFit ay = regress(PY, fy, m2 != nullptr, false, 1e-5);
        ranY = true;
        betay0 = ay.f1.b0;
        betay1 = ay.f1.b1;
        y2 = ay.f2;
        log("CproposeStPar_f  evaluation, regression  betay0=" + r2(betay0) + "  betay1=" + r2(betay1));
        if (!ay.f1.ok) axisOk = false;
        if (ay.f1.ok && (fy == Family::G || fy == Family::L)) {
            I0y = axisValues(fy, ay.f1, yc - static_cast<double>(iyc), wy);
            if (!I0y) axisOk = false;
        }
        // Intensities of opposite signs (a centre cell below 0) have no mean.
        if (I0x && I0y && !(*I0x * *I0y >= 0)) axisOk = false;
    }

    // What the diagnostic file reports: the intensity of function 1, the last anisotropy and exponent.
    double I1 = 0, Alast = 0, plast = 0;

    const int16_t dim = g.idimfunc == 2 ? 2 : 1;
    auto firstRow = [&](int slot) {
        int64_t row = npbck;
        for (int s = 1; s < slot; ++s) row += g.nptyp(s);
        return row;
    };
    auto centreCount = [&](int slot) -> int16_t { return g.icetyp(slot) != 0 ? dim : 0; };

    auto anisotropy = [&](double p) {
        if (!(p > 0)) return 0.0;
        double s = 0;
        int count = 0;
        for (int64_t r = 1; r <= std::min(PX.bins(), PY.bins()); ++r)
            if (PX.P[r] > 0 && PY.P[r] > 0) {
                s += std::log(PX.P[r] / PY.P[r]) / p;
                ++count;
            }
        return count > 0 ? safeExp(s / count) : 0.0;
    };
    // Intensity-weighted mean polar angle, in degrees, of the band of columns a quarter of the map to the
    // right of the centre.
    auto tiltDegrees = [&]() {
        const double q = static_cast<double>(nx) / 4;
        double si = 0, sa = 0;
        for (int64_t x = std::max<int64_t>(1, cint(q + static_cast<double>(ixc - h)));
             x <= std::min<int64_t>(nx, cint(q + static_cast<double>(ixc + h))); ++x)
            for (int64_t y = 10; y <= ny - 10; ++y) {
                const double I = mapCell(x, y);
                const double dx = static_cast<double>(x) - xc, dy = yc - static_cast<double>(y);
                if (!(I > 0) || (dx == 0 && dy == 0)) continue;
                si += I;
                sa += I * angleOf(dy, dx);
            }
        return si != 0 ? sa / (si * static_cast<float>(std::numbers::pi / 180)) : 0.0;
    };

    if (ranY) {
        const int16_t C = centreCount(1);
        const bool layoutOk = g.nptyp(1) >= m1->K + C;
        if (!layoutOk)
            log("CproposeStPar_f  the rows of function 1 do not match its model: nothing proposed");
        const int64_t row1 = firstRow(1);
        auto shape = [&](int k) {
            return row1 + C + k;
        }; // shape parameter k (1 = the first after the centre)
        if (layoutOk && C == 2) {
            const auto [a, b] = proposal::centreParameters(xc, yc);
            writeRow(row1 + 1, r2(a));
            writeRow(row1 + 2, r2(b));
            g.istat = TParValue_f(static_cast<int16_t>(row1 + 1));
        }
        if (layoutOk && !axisOk)
            log("CproposeStPar_f  no value for " + familyText(fx) + ": the rows are kept");
        if (layoutOk && axisOk) {
            const std::string name(m1->name);
            if (fx == Family::P) {
                I1 = safeExp(std::sqrt(std::abs(betay0 * betax0)));
                writeRow(row1, r2(I1));
                log("CproposeStPar_f  evaluation, Intensity=" + plainText(I1));
                const double p = std::sqrt(std::abs(betay1 * betax1));
                plast = p;
                if (name == "iso_power") {
                    writeRow(shape(1), r2(p));
                } else {
                    Alast = anisotropy(p);
                    writeRow(shape(1), r2(Alast));
                    writeRow(shape(2), r2(p));
                    if (name == "tilted_aniso_power") writeRow(shape(3), r2(tiltDegrees()));
                }
                log("CproposeStPar_f  evaluation, end of groupP");
            } else if (fx == Family::G || fx == Family::L) {
                I1 = std::sqrt(*I0x * *I0y);
                writeRow(row1, r2(I1));
                const bool guinier = name.find("Guinier") != std::string::npos;
                const double f = guinier ? std::sqrt(3.0) : 1;
                wx = static_cast<float>(wx / f);
                writeRow(shape(1), r2(wx));
                if (name != "iso_Guinier") {
                    wy = static_cast<float>(wy / f);
                    writeRow(shape(2), r2(wy));
                }
                if (name == "gauss_lorentz_ext1") {
                    double s = 0;
                    int used = 0;
                    for (int64_t r = std::min<int64_t>(34, PY.bins()); r >= 1 && used < 5; --r) {
                        if (!(PY.P[r] > 0)) continue;
                        ++used;
                        if (wy == 0) continue;
                        const double u = PY.D[r] / wy;
                        const double q = *I0y / (u * u + 1) / PY.P[r];
                        if (q > 1) s += u / std::sqrt(q - 1);
                    }
                    writeRow(shape(3), r2(used > 0 ? s / used : 0));
                }
                if (name == "tilted_aniso_Guinier") writeRow(shape(3), r2(tiltDegrees()));
                g.wX = wx;
                g.wY = wy;
            } else if (fx == Family::E && fy == Family::E) {
                I1 = safeExp(std::sqrt(std::abs(betay0 * betax0)));
                log("CproposeStPar_f  evaluation, Intensity=" + plainText(I1));
                // The Guinier radius along each axis: the mean of D² / (ln I - ln P) over the bins of the
                // Guinier law. For the form factor (3 Phi(D / p1))², about exp(-D² / (5 p1²)), that mean is
                // 5 p1²: the width of the model is its square root over the square root of 5, as the
                // Guinier laws divide theirs by the square root of 3.
                auto radius = [&](const Profile& pr, float& w) {
                    double s = 0;
                    int count = 0;
                    for (int64_t r = 1; r <= lastBinOf(pr, Family::E); ++r) {
                        if (!(pr.P[r] > 0)) continue;
                        const double d = std::log(I1) - std::log(pr.P[r]);
                        if (d == 0) return false;
                        s += pr.D[r] * pr.D[r] / d;
                        ++count;
                    }
                    if (count > 0 && s / count > 0) w = static_cast<float>(std::sqrt(s / count / 5));
                    return true;
                };
                if (!radius(PX, wx) || !radius(PY, wy)) {
                    log("CproposeStPar_f  a profile value equals the intensity: no radius, the rows are "
                        "kept");
                } else {
                    writeRow(row1, r2(I1));
                    if (name == "sphere") {
                        const double R = std::sqrt(std::abs(static_cast<double>(wx) * wy));
                        writeRow(shape(1), r2(R));
                        log("CproposeStPar_f  evaluation, radius=" + plainText(R));
                    } else {
                        writeRow(shape(1), r2(wx));
                        log("CproposeStPar_f  evaluation, radiusX=" + plainText(wx));
                        writeRow(shape(2), r2(wy));
                        log("CproposeStPar_f  evaluation, radiusY=" + plainText(wy));
                        if (name == "tilted_ellipsoid") writeRow(shape(3), r2(tiltDegrees()));
                    }
                    g.wX = wx;
                    g.wY = wy;
                    log("CproposeStPar_f  evaluation, end of groupE");
                }
            }
            // The width of a size distribution, where the layout holds one.
            if (m1->dist && g.idisp(1) > 0 && g.nptyp(1) >= m1->K + C + 1) writeRow(row1 + m1->K + C, "0.1");
        }

        // The second function, a power law, in its own rows.
        if (m2) {
            const int16_t C2 = centreCount(2);
            const int64_t s = firstRow(2);
            if (g.nptyp(2) < m2->K + C2) {
                log("CproposeStPar_f  the rows of function 2 do not match its model: nothing proposed");
            } else if (!x2.ok || !y2.ok) {
                log("CproposeStPar_f  no value for the second function: its rows are kept");
            } else {
                const double I2 = safeExp(std::sqrt(std::abs(x2.b0 * y2.b0)));
                writeRow(s, r2(I2));
                log("CproposeStPar_f  evaluation, Intensity_2=" + plainText(I2));
                const double p2 = std::sqrt(std::abs(x2.b1 * y2.b1));
                const double A2 = anisotropy(p2);
                plast = p2;
                Alast = A2;
                if (m2->name == "iso_power") {
                    writeRow(s + C2 + 1, r2(p2));
                } else {
                    writeRow(s + C2 + 1, r2(A2));
                    writeRow(s + C2 + 2, r2(p2));
                    if (m2->name == "tilted_aniso_power") writeRow(s + C2 + 3, r2(tiltDegrees()));
                }
                log("CproposeStPar_f  evaluation, end of groupP");
            }
        }
    }

    // The diagnostic file.
    std::vector<std::string> lines;
    auto inverseRoot = [](double v) -> std::optional<double> {
        if (v == 0) return std::nullopt;
        return 1 / std::sqrt(std::abs(v));
    };
    auto profileLines = [&](const Profile& pr, double b0, double b1) {
        for (int64_t r = 1; r <= std::min<int64_t>(34, pr.bins()); ++r) {
            if (!(pr.P[r] > 0)) {
                lines.push_back("0");
                continue;
            }
            std::string line = plainText(r) + "   ";
            if (pr.D[r] > 0) {
                const double lnD = std::log(pr.D[r]);
                line += r2(lnD) + " " + r5(std::log(pr.P[r])) + " " + r5(b1 * lnD + b0);
            } else {
                line += "none " + r5(std::log(pr.P[r])) + " none";
            }
            lines.push_back(line);
        }
    };
    lines.push_back("betax0 =" + r5(betax0) + "  I0=" + general(safeExp(betax0)));
    lines.push_back("betax1 =" + r5(betax1) + "  wX=" + general(inverseRoot(betax1)));
    profileLines(PX, betax0, betax1);
    lines.push_back(" ");
    lines.push_back("betay0 =" + r5(betay0) +
                    "  I0=" + general(betay0 != 0 ? std::optional<double>(1 / betay0) : std::nullopt));
    lines.push_back(
        "betay1 =" + r5(betay1) + "  wY=" +
        general(betay1 != 0 ? std::optional<double>(std::sqrt(std::abs(betay0 / betay1))) : std::nullopt));
    profileLines(PY, betay0, betay1);
    lines.push_back(" ");
    auto power = [&](double d) { return safeExp(plast * std::log(std::sqrt(d * d + 1e-20))); };
    auto ratio = [&](double num, double den) { return den != 0 ? r2(num / den) : std::string("none"); };
    for (int64_t r = 1; r <= std::min<int64_t>(34, std::min(PX.bins(), PY.bins())); ++r) {
        if (!(PX.D[r] > 0) || !(Alast * PY.D[r] > 0)) continue;
        lines.push_back(plainText(r) + "   " + r2(PX.D[r]) + " " + r2(PX.P[r]) + " " +
                        ratio(I1, power(PX.D[r])) + "  " + r2(PY.D[r]) + " " + r2(PY.P[r]) + " " +
                        ratio(I1, power(Alast * PY.D[r])));
    }
    const std::string path = g.dirNameFull + "datv/toto.txt";
    bool written = false;
    if (const int n = textio::freeFile();
        n > 0 && textio::isWritablePath(path) &&
        textio::open(n, path, textio::OpenMode::Output) == textio::OpenStatus::Ok) {
        written = true;
        for (const std::string& l : lines) written = textio::printLine(n, l) && written;
        textio::close(n);
    }
    if (!written) log("CproposeStPar_f  datv/toto.txt could not be written");
    return 0;
}
