#include "fit/model_2d.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>

#include "fit/formulas_2d.h"
#include "fit/math_functions.h"
#include "masking/distributions.h"
#include "state/program_state.h"

namespace model2d {

namespace {

constexpr double kDegToRad = std::numbers::pi / 180;
// Point rays (24 bytes each) and column rays (32 bytes each) kept at most.
constexpr size_t kMaxPointRays = size_t{1} << 22, kMaxColumnRays = size_t{1} << 23;

// The working point of cell (A1, A2) and where the centred functions sit.
struct WorkingPoint {
    double Xw, Yw, Xcf, Ycf;
};

WorkingPoint workingPoint(const Setup& su, double A1, double A2) {
    const double dx = A1 - su.Xc, dy = A2 - su.Yc;
    if (su.polar) {
        const double r = std::sqrt(dx * dx + dy * dy);
        double angle = 0; // the centre itself has no angle: 0
        if (r > 0) {
            angle = safeAcos(static_cast<float>(dx / r)) * (180 / std::numbers::pi);
            if (dy < 0) angle = 360 - angle;
        }
        return {r, angle, 0, 0};
    }
    return {su.Xc + dx * su.cosT + dy * su.sinT, su.Yc - dx * su.sinT + dy * su.cosT, su.Xc, su.Yc};
}

CellRays::Key cellKey(const Setup& su, int nx, int ny) {
    CellRays::Key k;
    k.nx = nx;
    k.ny = ny;
    k.polar = su.polar;
    k.Xc = std::bit_cast<uint64_t>(su.Xc);
    k.Yc = std::bit_cast<uint64_t>(su.Yc);
    k.sinT = std::bit_cast<uint64_t>(su.sinT);
    k.cosT = std::bit_cast<uint64_t>(su.cosT);
    k.cell = std::bit_cast<uint64_t>(su.geometry.cell);
    k.D = std::bit_cast<uint64_t>(su.geometry.D);
    k.kernel = su.kernelSource;
    k.nPoints = su.geometry.kernel.nPoints;
    k.nColumns = su.geometry.kernel.nColumns;
    return k;
}

// The kept rays of one cell: of its kernel points, or of its kernel's columns; none when not kept.
struct CellView {
    const oriented::Ray* points = nullptr;
    const oriented::ColumnRay* columns = nullptr;
};

// The kept rays of cell (A1, A2) for the wavelength factor resfac.
CellView keptRays(const Setup& su, double A1, double A2, double resfac) {
    const CellRays* t = su.cells.get();
    if (t == nullptr || resfac != 1.0) return {};
    if (!(A1 >= 1 && A1 <= t->key.nx && A2 >= 1 && A2 <= t->key.ny)) return {};
    const int x = static_cast<int>(A1), y = static_cast<int>(A2);
    if (x != A1 || y != A2) return {};
    const size_t cell =
        static_cast<size_t>(x - 1) * static_cast<size_t>(t->key.ny) + static_cast<size_t>(y - 1);
    if (!t->points.empty()) return {t->points.data() + cell * static_cast<size_t>(t->key.nPoints), nullptr};
    return {nullptr, t->columns.data() + cell * static_cast<size_t>(t->key.nColumns)};
}

// Parameter i, 0 past the table: a function near its end reads its own parameters only.
double par(const ProgramState& s, long i) {
    return i >= s.parr.lbound() && i <= s.parr.ubound() ? s.parr(i) : 0.0;
}

// A per-file value of slot `slot`, 0 outside the table.
float fileValue(const Array1<float>& a, long slot) {
    return slot >= a.lbound() && slot <= a.ubound() ? a(slot) : 0.0f;
}

// Ratio of the first file's value to the current file's; 1 when either is not known.
double fileRatio(float first, float current) {
    if (first == 0 || current == 0) return 1;
    return static_cast<double>(first) / static_cast<double>(current);
}

// Whether slot k reads its own row of the distribution tables: rows exist for slots 1 to 12, and rows 10
// and 11 hold the k and angular resolutions while those are on.
bool hasDistributionRow(const ProgramState& s, long k) {
    if (k < s.idistrib.lbound() || k > s.idistrib.ubound() || k > s.cdist.ubound(2)) return false;
    if (s.idistrib(k) <= 0) return false;
    if (k == 10 && s.ikresol == 1) return false;
    if (k == 11 && s.iaresol == 1) return false;
    return true;
}

// Places the angular-resolution kernel for this file, unless it is placed already from the same values.
void placeKernel(Setup& out, const ProgramState& s) {
    KernelSource src;
    src.n1 = std::clamp<int>(s.nwidc(1), 1, 7);
    src.n2 = std::clamp<int>(s.nwidc(2), 1, 7);
    for (int j = 1; j <= src.n2; ++j)
        for (int i = 1; i <= src.n1; ++i) src.w[(j - 1) * 7 + i - 1] = s.widc(i, j);
    src.mean1 = s.widcmean(1);
    src.mean2 = s.widcmean(2);
    src.aresol = s.aresol;
    src.ratioDist = out.ratioDist;
    if (out.kernelPlaced && src == out.kernelSource) return;
    out.geometry.kernel =
        oriented::makeKernel(src.n1, src.n2, src.w, src.mean1, src.mean2, src.aresol, src.ratioDist);
    out.kernelSource = src;
    out.kernelPlaced = true;
}

void readFunction(Setup& out, const ProgramState& s, long k, int16_t mpic) {
    Function f;
    f.model = s.ityp(k);
    f.centred = s.icetyp(k) == 0;
    f.intensity = par(s, mpic);
    const long first = f.centred ? mpic : mpic + 2;
    if (!f.centred) {
        f.X0 = par(s, mpic + 1);
        f.Y0 = par(s, mpic + 2);
    }
    for (int n = 1; n <= 10; ++n) f.p[n] = par(s, first + n);
    if (formulas2d::isTurned(f.model)) {
        const double a = f.p[3] * kDegToRad;
        f.sinA = std::sin(a);
        f.cosA = std::cos(a);
    }
    if (f.model == 39) f.gammaHalf = tabInterp(f.p[3] / 2, s.gammaTab);
    f.oriented = oriented::isOrientedModel(f.model);
    if (f.oriented) {
        std::array<double, 6> mult{};
        for (int m = 1; m <= 5; ++m) mult[m] = s.multWeight(m);
        f.particle = oriented::makeParticle(f.model, f.p, mult);
        if (!out.usesKernel) {
            placeKernel(out, s);
            out.usesKernel = true;
        }
        if (f.model == 15) {
            out.nspheres = f.particle.nspheres;
            out.hasSpheres = true;
        }
    }
    f.firstPoint = static_cast<int32_t>(out.points.size());
    if (hasDistributionRow(s, k)) {
        const DistribReading reading = distribReading(s, static_cast<int16_t>(k));
        for (long i = 1; i <= reading.points; ++i) {
            const float b = s.bdist(i, k);
            if (b < reading.cut) continue;
            out.points.push_back({s.cdist(i, k), b, {}});
        }
    } else {
        out.points.push_back({1.0, 1.0f, {}});
    }
    f.nPoints = static_cast<int32_t>(out.points.size()) - f.firstPoint;
    if (f.oriented)
        for (size_t n = static_cast<size_t>(f.firstPoint); n < out.points.size(); ++n)
            out.points[n].scales = oriented::scales(f.particle, out.geometry, out.points[n].c);
    out.functions.push_back(f);
}

// One pass of function f at the working point (Xw, Yw): the sum of b x pfe x intensity over its points.
// The point's place on the detector does not depend on the distribution point: it is worked out once.
double addPass(double sum, const Setup& su, const Function& f, double Xw, double Yw, double Xcf, double Ycf,
               double resfac, double* lastPfe) {
    const double X0 = f.centred ? Xcf : f.X0, Y0 = f.centred ? Ycf : f.Y0;
    auto over = [&](auto value) {
        for (int32_t n = f.firstPoint; n < f.firstPoint + f.nPoints; ++n) {
            const DistPoint& pt = su.points[n];
            const double pfe = value(pt.c);
            if (lastPfe != nullptr) *lastPfe = pfe;
            sum += pt.b * pfe * f.intensity;
        }
        return sum;
    };
    if (f.oriented)
        return over([&](double c) {
            return oriented::orientedValue(f.particle, su.geometry, Xw, Yw, X0, Y0, c, resfac);
        });
    double x = (Xw - X0) * resfac * su.ratioWD, y = (Yw - Y0) * resfac * su.ratioWD;
    // The detector plane seen from the sample at the reference distance.
    if (su.distRef != 0) {
        x = su.distRef * std::sin(x / su.distRef);
        y = su.distRef * std::sin(y / su.distRef);
    }
    double xr = 0, yr = 0;
    if (formulas2d::isTurned(f.model)) {
        xr = x * f.cosA + y * f.sinA;
        yr = x * f.sinA - y * f.cosA;
    }
    return over(
        [&](double c) { return formulas2d::offsetFormula(f.model, x, y, xr, yr, c, f.p, f.gammaHalf); });
}

// The same for a centred oriented function at the cell whose rays are kept.
double addKeptPass(double sum, const Setup& su, const Function& f, CellView rays, double* lastPfe) {
    for (int32_t n = f.firstPoint; n < f.firstPoint + f.nPoints; ++n) {
        const DistPoint& pt = su.points[n];
        const double pfe =
            rays.points != nullptr
                ? oriented::orientedValue(f.particle, su.geometry.kernel, rays.points, pt.scales)
                : oriented::orientedValue(f.particle, su.geometry.kernel, rays.columns, pt.scales);
        if (lastPfe != nullptr) *lastPfe = pfe;
        sum += pt.b * pfe * f.intensity;
    }
    return sum;
}

} // namespace

void buildSetup(Setup& out, const ProgramState& s, int16_t jfich) {
    out.functions.clear();
    out.points.clear();
    out.jfich = jfich;
    const long first = s.Nbc + 1, current = s.Nbc + jfich;
    out.ratioWavel = fileRatio(fileValue(s.Wav, first), fileValue(s.Wav, current));
    out.ratioDist = fileRatio(fileValue(s.Dist, first), fileValue(s.Dist, current));
    out.ratioWD = out.ratioDist * out.ratioWavel;

    out.ifitclass = static_cast<int16_t>(std::nearbyint(s.ifonc / 100.0));
    out.ifitsub = static_cast<int16_t>(std::nearbyint((s.ifonc - 100.0 * out.ifitclass) / 10.0));
    out.polar = out.ifitclass == 3;

    // The tilt stands just before the fitted centre coordinates at the end of the table.
    out.tilt = 0;
    if (s.itilt == 1) out.tilt = par(s, s.MP - (s.imask <= 2 ? s.icentrefit : 2 * s.icentrefit));
    out.sinT = std::sin(out.tilt * kDegToRad);
    out.cosT = std::cos(out.tilt * kDegToRad);

    out.Xc = fileValue(s.Centre, current);
    out.Yc = fileValue(s.Centre, current + 20);
    if (s.icentrefit == 1) {
        if (s.imask == 1) {
            out.Xc = par(s, s.MP);
        } else if (s.imask == 2) {
            out.Yc = par(s, s.MP);
        } else if (s.imask >= 3) {
            out.Xc = par(s, s.MP - 1);
            out.Yc = par(s, s.MP);
        }
    }

    out.npbck = s.npbck;
    out.bck1 = par(s, 1);
    out.bck2 = s.npbck > 1 ? par(s, 2) : 0;
    out.bck3 = s.npbck > 1 ? par(s, 3) : 0;
    out.isym = s.isym;
    out.distRef = s.distRef;
    out.geometry.cell = s.geomPar(1);
    out.geometry.D = fileValue(s.Dist, current);
    out.geometry.distRef = s.distRef;
    out.usesKernel = false;

    // The slots of this file and the index of its first intensity; in the repeated-function mode each
    // further file has a background slot, then its copies of the functions.
    long slot1 = 1;
    int16_t mpic = static_cast<int16_t>(s.npbck + 1);
    if (s.iparm == 1) {
        slot1 = static_cast<long>(jfich - 1) * (s.nfunc + 1) + 1;
        const double block = s.ndlu > 0 ? std::nearbyint(static_cast<double>(s.MP) / s.ndlu) : s.MP;
        mpic = static_cast<int16_t>((jfich - 1) * static_cast<long>(block) + s.npbck + 1);
    }
    const long slotN = std::min<long>(slot1 + s.nfunc - 1, s.ityp.ubound());
    out.walked = out.modelSeen = out.hasSpheres = false;
    for (long k = std::max<long>(slot1, 1); k <= slotN; ++k) {
        out.nupic = static_cast<int16_t>(k);
        out.walked = true;
        const bool skipped = s.icompmod == 2 && s.ifunccurves > 0 && s.ifunccur != k;
        if (!skipped) {
            out.IFF3 = s.ityp(k);
            out.modelSeen = true;
            // A model number without a two-dimensional formula adds nothing.
            if (formulas2d::isOffsetModel(out.IFF3) || oriented::isOrientedModel(out.IFF3))
                readFunction(out, s, k, mpic);
        }
        mpic = static_cast<int16_t>(mpic + s.nptyp(k));
    }
    out.mpic = mpic;
    // The kept rays go as soon as anything they were worked out from has changed.
    if (out.cells && !(out.cells->key == cellKey(out, out.cells->key.nx, out.cells->key.ny)))
        out.cells.reset();
}

void prepareCells(Setup& su, int nx, int ny) {
    bool wanted = false;
    for (const Function& f : su.functions) wanted = wanted || (f.oriented && f.centred);
    const CellRays::Key key = cellKey(su, std::max(nx, 0), std::max(ny, 0));
    const size_t cells = static_cast<size_t>(key.nx) * static_cast<size_t>(key.ny);
    const bool byPoint = cells * key.nPoints <= kMaxPointRays;
    if (!wanted || cells * key.nColumns == 0 || (!byPoint && cells * key.nColumns > kMaxColumnRays)) {
        su.cells.reset();
        return;
    }
    if (su.cells && su.cells->key == key) return;
    auto t = std::make_shared<CellRays>();
    t->key = key;
    t->columns.resize(cells * key.nColumns);
    oriented::ColumnRay* out = t->columns.data();
    for (int x = 1; x <= key.nx; ++x)
        for (int y = 1; y <= key.ny; ++y, out += key.nColumns) {
            const WorkingPoint w = workingPoint(su, x, y);
            oriented::columnRays(su.geometry, w.Xw, w.Yw, w.Xcf, w.Ycf, 1.0, out);
        }
    if (byPoint) {
        t->points.resize(cells * key.nPoints);
        for (size_t c = 0; c < cells; ++c)
            oriented::pointRays(su.geometry.kernel, t->columns.data() + c * key.nColumns,
                                t->points.data() + c * key.nPoints);
        std::vector<oriented::ColumnRay>().swap(t->columns);
    }
    su.cells = std::move(t);
}

void buildSetupWithCells(Setup& out, const ProgramState& s, int16_t jfich, int nx, int ny, bool keep) {
    buildSetup(out, s, jfich);
    if (keep && s.icentrefit != 1 && s.itilt != 1)
        prepareCells(out, nx, ny);
    else
        out.cells.reset();
}

double evaluate(const Setup& su, double A1, double A2, double resfac, double* lastPfe) {
    const WorkingPoint w = workingPoint(su, A1, A2);
    const double Xw = w.Xw, Yw = w.Yw, Xcf = w.Xcf, Ycf = w.Ycf;
    const CellView rays = keptRays(su, A1, A2, resfac);

    double sum = su.bck1;
    if (su.npbck > 1) sum = su.bck1 + su.bck2 * Xw + su.bck3 * Yw;

    for (const Function& f : su.functions) {
        if (f.oriented && f.centred && (rays.points != nullptr || rays.columns != nullptr))
            sum = addKeptPass(sum, su, f, rays, lastPfe);
        else
            sum = addPass(sum, su, f, Xw, Yw, Xcf, Ycf, resfac, lastPfe);
        if (su.isym == 3 && su.polar) {
            // Centro-symmetric and periodic over the angle.
            for (const double shift : {-180.0, 180.0, -360.0})
                sum = addPass(sum, su, f, Xw, Yw + shift, Xcf, Ycf, resfac, lastPfe);
        } else if (su.isym == 1) {
            // The mirror image about the X axis through the centre.
            const double Ym = su.polar ? 360 - Yw : 2 * Ycf - Yw;
            sum = addPass(sum, su, f, Xw, Ym, Xcf, Ycf, resfac, lastPfe);
        } else if (su.isym == 2) {
            // The mirror image about the Y axis through the centre.
            if (su.polar) {
                double Ym = 180 - Yw;
                if (Ym < 0) Ym += 360;
                sum = addPass(sum, su, f, Xw, Ym, Xcf, Ycf, resfac, lastPfe);
            } else {
                sum = addPass(sum, su, f, 2 * Xcf - Xw, Yw, Xcf, Ycf, resfac, lastPfe);
            }
        }
    }
    return sum;
}

double model2DValue(const ProgramState& s, double A1, double A2, int16_t jfich, double resfac) {
    thread_local Setup setup;
    buildSetup(setup, s, jfich);
    return evaluate(setup, A1, A2, resfac);
}

} // namespace model2d

double pmodel2D() {
    thread_local model2d::Setup setup;
    g.jfich = g.jfcur;
    model2d::buildSetup(setup, g, g.jfich);
    double pfe = g.pfe;
    const double value = model2d::evaluate(setup, g.A1, g.A2, g.resfac, &pfe);

    g.ratioWavel = setup.ratioWavel;
    g.ratioDist = setup.ratioDist;
    g.ratioWD = setup.ratioWD;
    g.ifitclass = setup.ifitclass;
    g.ifitsub = setup.ifitsub;
    g.tilt = setup.tilt;
    g.mpic = setup.mpic;
    if (setup.walked) g.nupic = setup.nupic;
    if (setup.modelSeen) g.IFF3 = setup.IFF3;
    g.pfe = pfe;
    if (setup.hasSpheres) g.nspheres(1) = setup.nspheres;
    const oriented::Kernel& ker = setup.geometry.kernel;
    if (setup.usesKernel) {
        g.widccentre(1) = ker.centre1;
        g.widccentre(2) = ker.centre2;
        g.widcstep(1) = ker.step1;
        g.widcstep(2) = ker.step2;
    }
    return value;
}
