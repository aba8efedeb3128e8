#include "masking/curves.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/logs.h"
#include "app/program_reset.h"
#include "app/workers.h"
#include "fit/khi2.h"
#include "fit/model_2d.h"
#include "fit/model_entry.h"
#include "fit_setup/parameter_table.h"
#include "graphics/axes.h"
#include "graphics/curve_colours.h"
#include "graphics/fmenuscal.h"
#include "masking/curve_file.h"
#include "masking/curves_kernel.h"
#include "masking/distributions.h"
#include "masking/graph_limits.h"
#include "masking/pixel_collector.h"
#include "masking/q_conversions.h"
#include "platform/forms/forms.h"
#include "platform/forms/message_box.h"
#include "platform/numtext.h"
#include "platform/text_io.h"
#include "reduction/uncorrected_data.h"
#include "state/program_state.h"
#include "workspace/form3.h"

namespace {

constexpr int32_t kBins = regroup::kBins;
// Below this many selected pixels the hand-over to the threads costs more than it saves.
constexpr int32_t kThreadsFrom = 65536;

void debug(const std::string& text) {
    if (g.idebug > 0) logLine(text);
}

int32_t whole(double v) {
    return static_cast<int32_t>(std::nearbyint(v));
}

void fitClassFromFonc() {
    g.ifitclass = static_cast<int16_t>(std::nearbyint(g.ifonc / 100.0));
    g.ifitsub = static_cast<int16_t>(std::nearbyint((g.ifonc - 100.0 * g.ifitclass) / 10.0));
}

// The data files the curve arrays can hold: more than 32 leave the rest out (ndlu itself is kept).
int32_t filesInCurves() {
    return std::clamp<int32_t>(g.ndlu, 1, regroup::kMaxFiles);
}

// Size distributions of the function slots 1 to 5: each slot's last parameter is its width.
void distributionSetUp() {
    int32_t p = g.npbck;
    for (int16_t s = 1; s <= 5; ++s) {
        p += g.nptyp(s);
        g.ipdistrib(s) = 0;
        if (g.idistrib(s) > 0 && p >= 1 && p <= g.parr.ubound()) {
            g.idispar(p, 1) = s;
            g.idispar(p, 2) = g.idistrib(s);
            g.ipdistrib(s) = static_cast<float>(g.parr(p));
            g.istat = distribWeights(s);
        }
    }
}

// Element i of graphX, 0 outside its bounds (it holds only the points read or regrouped).
float graphXAt(long i) {
    return i >= g.graphX.lbound() && i <= g.graphX.ubound() ? g.graphX(i) : 0.0f;
}

void setGraphX(long i, float v) {
    if (g.graphX.ubound() < i) g.graphX.redimPreserve(std::max<long>(i, kBins));
    if (i >= g.graphX.lbound()) g.graphX(i) = v;
}

// The model and its component curves at the current point (A1, A2): the whole model, then, with
// component curves asked for, function ifunccurves alone or each of the first five functions.
struct ModelValues {
    double value = 0;
    double whole = 0; // the value as the khi2 takes it (not capped)
    double comp[5] = {0, 0, 0, 0, 0};
    int ncomp = 0;       // columns filled
    bool single = false; // one chosen function, in column 1
};

// `known`: the whole model's value already worked out for this point.
ModelValues modelAtPoint(bool capLarge, const double* known = nullptr) {
    ModelValues m;
    g.icompmod = 0;
    m.value = m.whole = known != nullptr ? *known : pmodel();
    if (capLarge && m.value > 1e15) m.value = 0;
    if (g.ifunccurves > 0 && g.ifunccurves < 10) {
        g.icompmod = 2;
        g.ifunccur = g.ifunccurves;
        m.comp[0] = pmodel();
        m.ncomp = 1;
        m.single = true;
    } else if (g.ifunccurves == 10) {
        const int n = std::clamp<int>(g.nfunc, 0, 5);
        for (int j = 1; j <= n; ++j) {
            g.icompmod = 2;
            g.ifunccur = static_cast<int16_t>(j);
            m.comp[j - 1] = pmodel();
        }
        m.ncomp = n;
    }
    // The whole model again once the components are drawn: a component mode left on would keep the
    // k-resolution smearing off in every later evaluation, the fit's khi2 among them.
    g.icompmod = 0;
    return m;
}

// The two groups of residuals: a point below the model (residual above 0) goes to the "-" group, else to
// the "+" group. Ragopm and Ragopp sum the absolute residuals of the points drawn.
void addResidual(double dagop) {
    (dagop > 0 ? g.Ragopm : g.Ragopp) += std::abs(dagop);
}

// The khi2 parts agopm and agopp, which add up to the khi2 the panel shows: the terms of the points the
// fit's khi2 counts, weighed as it weighs them, each in the group of its residual, over the same number of
// points less the free parameters; 0 when the khi2 has no degree of freedom. The panel then shows the khi2
// the fit minimised, whatever points the graph leaves out or adds.
class Khi2Parts {
public:
    explicit Khi2Parts(RobustRule rule = RobustRule::None) : rule_(rule) {}
    // A counted point: its residual (model less data, scaled as the khi2 scales it) and variance.
    void add(double residual, double variance) {
        const double arg2 = residual * residual / variance;
        (residual > 0 ? below_ : above_) += rule_ == RobustRule::None ? arg2 : robustTerm(arg2, rule_);
        ++n_;
    }
    void store() const {
        const int32_t dof = n_ - g.m;
        g.agopm = dof >= 1 ? below_ / dof : 0.0;
        g.agopp = dof >= 1 ? above_ / dof : 0.0;
    }

private:
    RobustRule rule_;
    double below_ = 0, above_ = 0;
    int32_t n_ = 0;
};

// The khi2 parts of the curve points, as the fit's khi2 of a one-dimensional model takes them: every
// counted slot at its model abscissa, the model of its file.
void curveKhi2Parts() {
    Khi2Parts parts;
    for (int32_t i = 1; i <= kBins; ++i) {
        const float a = g.amt(i), e = g.rnt(i);
        if (!khi2CountsCurvePoint(g.xnt(i), a, e)) continue;
        g.jfich = g.jfcur = g.jfnt(i);
        g.A1 = curvePointAbscissa(g, i);
        parts.add(pmodel() - a, static_cast<double>(e) * e);
    }
    parts.store();
}

// The whole model at the pixels put in bins, in list order, as pmodel gives it: the two-dimensional
// family is a pure function of its set-up per file, so the pixels go to the threads. False (nothing done)
// for the other families and on one thread.
bool modelAtPixels(const regroup::Table& t, int threads, std::vector<double>& values) {
    if (g.idimfunc != 2 || threads <= 1) return false;
    g.icompmod = 0;
    if (g.ikresol == 0) g.npresol = 1;
    values.assign(static_cast<size_t>(t.count), 0.0);
    // Each file's set-up as pmodel builds it once the file is current, kept from call to call with the
    // rays of every cell up to the largest pixel indexes: worked out once per geometry, then only read by
    // the threads.
    const int32_t files = t.geometry.files;
    static std::vector<model2d::Setup> setups;
    if (setups.size() < static_cast<size_t>(files) + 1) setups.resize(static_cast<size_t>(files) + 1);
    int nx = 0, ny = 0;
    for (int32_t i = 0; i < t.count; ++i) {
        if (t.bin[static_cast<size_t>(i)] == 0) continue;
        nx = std::max(nx, static_cast<int>(static_cast<float>(g.ixPix(i + 1))));
        ny = std::max(ny, static_cast<int>(static_cast<float>(g.iyPix(i + 1))));
    }
    for (int16_t f = 1; f <= files; ++f) {
        setCurveFile(f);
        g.jfcur = f;
        model2d::buildSetupWithCells(setups[static_cast<size_t>(f)], g, f, nx, ny);
    }
    constexpr int32_t kChunk = 2048;
    const int32_t tasks = (t.count + kChunk - 1) / kChunk;
    const ProgramState& s = g;
    const int n = kResolutionPoints(s.ikresol, s.npresol, s.icompmod);
    parallelFor(tasks, threads, [&](int32_t task) {
        const int32_t first = task * kChunk, last = std::min(t.count, first + kChunk);
        for (int32_t i = first; i < last; ++i) {
            if (t.bin[static_cast<size_t>(i)] == 0) continue;
            const model2d::Setup& setup = setups[static_cast<size_t>(t.file[static_cast<size_t>(i)])];
            const double a1 = static_cast<float>(s.ixPix(i + 1)), a2 = static_cast<float>(s.iyPix(i + 1));
            values[static_cast<size_t>(i)] = pmodel2DAt(setup, s, n, a1, a2);
        }
    });
    return true;
}

int modelThreads() {
    // The model costs enough per pixel for the threads to pay from a small selection on.
    if (g.icomax < 1024) return 1;
    if (g.regroupThreads > 0) return g.regroupThreads;
    static const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    return cores;
}

// ---- The regrouping's table, kept while the pixel lists and the geometry hold.

std::atomic<uint64_t> listGenerations{0};

struct KeptTable {
    uint64_t gen = 0;
    regroup::Table table;
};

KeptTable& keptTable() {
    static KeptTable k;
    return k;
}

int regroupThreads() {
    if (g.icomax < kThreadsFrom) return 1;
    if (g.regroupThreads > 0) return g.regroupThreads;
    static const int cores = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    return cores;
}

// The geometry of the regrouping from the program state. Making each file current gives its
// wavelength-distance factor; the current-file state is put back afterwards.
regroup::Geometry currentGeometry(int32_t curvesPerFile) {
    regroup::Geometry geo;
    geo.files = filesInCurves();
    const int16_t jfich = g.jfich, isamp = g.isamp;
    const double cx = g.centreXY(1), cy = g.centreXY(2), distCur = g.distCur, distRef = g.distRef;
    const double rw = g.ratioWavel, rd = g.ratioDist, rwd = g.ratioWD;
    for (int32_t f = 1; f <= geo.files; ++f) {
        regroup::FileGeometry& fg = geo.file[static_cast<size_t>(f - 1)];
        const long slot = g.Nbc + f;
        if (slot >= 1 && slot <= 20) {
            fg.xc = g.Centre(slot);
            fg.yc = g.Centre(slot + 20);
            setCurveFile(static_cast<int16_t>(f));
            fg.ratioWD = static_cast<float>(g.ratioWD);
        }
    }
    g.jfich = jfich;
    g.isamp = isamp;
    g.centreXY(1) = cx;
    g.centreXY(2) = cy;
    g.distCur = distCur;
    g.distRef = distRef;
    g.ratioWavel = rw;
    g.ratioDist = rd;
    g.ratioWD = rwd;
    geo.pil = g.pil;
    geo.ratioCellDist = g.ratioCellDist;
    geo.idimformat = g.idimformat;
    geo.mode = static_cast<int16_t>(g.iiq);
    geo.absKind = g.iscalAbsCur;
    geo.imask = g.imask;
    if (g.imask == 6)
        for (int k = 0; k < 6; ++k) {
            const int32_t wide = std::abs(g.IXM(4 * k + 1) - g.IXM(4 * k));
            const int32_t high = std::abs(g.IXM(4 * k + 3) - g.IXM(4 * k + 2));
            geo.rectKms[static_cast<size_t>(k)] = high > wide ? 2 : 1;
        }
    geo.angleWrap = g.imask == 4 && g.IXM(0) < 0;
    geo.xyscale = g.xyscale(1);
    geo.xmin = g.xmin;
    geo.nx = g.nx;
    geo.npcurve = std::max<int32_t>(g.npcurve, 1);
    geo.xfileoffset = g.xfileoffset;
    geo.npixfile = g.npixfile;
    geo.curvesPerFile = std::max<int32_t>(curvesPerFile, 1);
    if (g.idimformat == 1) geo.unitValue = cellToUnit(0, 1, 2, 0, 1, 1);
    return geo;
}

const regroup::Table& pixelTable(const regroup::Geometry& geo, int threads, const regroup::Ordinate& ord) {
    KeptTable& k = keptTable();
    if (g.pixelListGen == 0) g.pixelListGen = ++listGenerations;
    const int32_t count = std::clamp<int32_t>(g.icomax, 0, static_cast<int32_t>(g.ixPix.size()));
    if (k.gen == g.pixelListGen && k.table.count == count && k.table.geometry == geo) return k.table;
    regroup::PixelLists lists;
    lists.count = count;
    lists.ix = &g.ixPix(1);
    lists.iy = &g.iyPix(1);
    lists.key = &g.absPix(1);
    lists.a = &g.aPix(1);
    lists.var = &g.varPix(1);
    lists.w = &g.wPix(1);
    k.gen = 0;
    regroup::buildTable(geo, lists, threads, k.table, &ord);
    k.gen = g.pixelListGen;
    return k.table;
}

// ---- selected_pixels.txt: the count, then one line per pixel put in a bin while a model exists.

class PixelFile {
public:
    // Rewritten in place rather than emptied first: emptying a file gives its blocks back, which costs
    // more than the one line a regrouping without a model writes. Without a program directory (no
    // start-up) there is nowhere to put it; a pipe or a folder under its name is left alone.
    explicit PixelFile(int32_t count) {
        if (!g.dirNameFull.empty()) {
            path_ = g.dirNameFull + "selected_pixels.txt";
            std::error_code ec;
            if (textio::isOrdinaryFile(path_)) {
                oldSize_ = std::filesystem::file_size(path_, ec);
                file_ = std::fopen(path_.c_str(), "r+b");
            } else if (textio::isWritablePath(path_)) {
                file_ = std::fopen(path_.c_str(), "wb");
            }
        }
        buf_ = std::to_string(count) + "\r\n";
    }
    ~PixelFile() { close(); }
    void line(float A1, float A2, double a, double v, double w) {
        number(A1);
        buf_ += ' ';
        number(A2);
        buf_ += ' ';
        number(a);
        buf_ += ' ';
        number(v);
        buf_ += ' ';
        number(w);
        buf_ += "\r\n";
        if (buf_.size() > (1u << 20)) flush();
    }
    void close() {
        flush();
        if (file_ == nullptr) return;
        std::fclose(file_);
        file_ = nullptr;
        std::error_code ec;
        if (oldSize_ > written_) std::filesystem::resize_file(path_, written_, ec);
    }

private:
    // Plain decimal text, the shortest that reads back to the same value.
    template <class T> void number(T v) {
        char s[400];
        const auto r = std::to_chars(s, s + sizeof s, v, std::chars_format::fixed);
        buf_.append(s, r.ec == std::errc{} ? r.ptr : s);
    }
    void flush() {
        if (file_ != nullptr && !buf_.empty()) written_ += std::fwrite(buf_.data(), 1, buf_.size(), file_);
        buf_.clear();
    }
    std::string path_;
    std::FILE* file_ = nullptr;
    uintmax_t oldSize_ = 0, written_ = 0;
    std::string buf_;
};

// ---- The workspace window's arrangement for the curves.

// Each property is set only when it changes: a picture box given a new size makes its picture anew.
void left(forms::Control& c, double v) {
    if (c.Left() != v) c.Left(v);
}
void top(forms::Control& c, double v) {
    if (c.Top() != v) c.Top(v);
}
void width(forms::Control& c, double v) {
    if (c.Width() != v) c.Width(v);
}
void visible(forms::Control& c, bool v) {
    if (c.Visible() != v) c.Visible(v);
}

void arrangeWorkspace(bool oneDimensional) {
    Form3& f = forms::form<Form3>();
    const float r = g.form3ratio;
    // The picture box shows the whole surface the graph is drawn on (painted kGraphOrigin pixels in), its
    // right margin and the abscissa's arrow included, and the frame shows the whole box: a box narrower
    // than the surface hid the symbol of a point at the abscissa's end.
    const double tpp = forms::twipsPerPixelX();
    width(f.PGraph, (g.graphW + axes::kGraphOrigin) * tpp);
    width(f.Graph, std::max(whole((g.graphW0 + 20) * r),
                            static_cast<int32_t>(std::ceil((f.PGraph.Left() + f.PGraph.Width()) / tpp)) + 2));
    forms::Frame& pct = f.FramePct[3];
    forms::Control* mapControls[] = {&f.Fmax,     &f.LXmax,    &f.LYMax,      &f.Tamin,
                                     &f.CIntType, &f.CMenuMap, &f.CD_Palette, &f.TPalName};
    if (oneDimensional) {
        // Curves alone: the map's colour-scale controls have nothing to show.
        left(pct, f.Graph.Width() + f.Graph.Left() + 10);
        width(pct, whole(170 * r));
        if (!pct.Caption().empty()) pct.Caption("");
        for (forms::Control* c : mapControls) visible(*c, false);
        left(f.Frame2, whole(10 * r));
        return;
    }
    for (forms::Control* c : mapControls) visible(*c, true);
    const int32_t o = whole(30 * r);
    int32_t v = whole(f.Fmax.Top() - 2 * o);
    if (v < 0) v = 1;
    top(f.CIntType, v);
    top(f.CD_Palette, o + v);
    top(f.TPalName, o + v);
    left(f.Tamin, f.Fmax.Left());
    width(pct, whole(810 * r));
}

} // namespace

// ---- The ordinate-range pass.

void ordinateRangePass() {
    const bool reset = g.iylim == 0 || g.q2IMax == 0;
    if (reset) {
        g.yminCur = 1e8;
        g.ymaxCur = -1e8f;
    }
    for (long i = 1; i <= kBins; ++i) {
        const float a = g.ant(i);
        if (reset) {
            if (a > g.ymaxCur) g.ymaxCur = a;
            if (a < g.yminCur) g.yminCur = a;
            if (a != 0) {
                const double q2I = static_cast<double>(g.qnt(i)) * g.qnt(i) * a;
                if (g.iscalOrdi <= 7 && q2I > g.q2IRun) {
                    g.q2IRun = q2I;
                    g.IAtQMax = a;
                }
                if (1.0 / a > g.invIRun) g.invIRun = 1.0 / a;
            }
        }
        if (g.iscalOrdi == 8 && a > g.qpIRun) {
            g.qpIRun = a;
            g.IAtQMax = a;
        }
    }
    if (g.iscalOrdi == 8) {
        g.ymax = g.IAtQMax;
        g.ymin = 0;
    }
    const bool automatic = g.iylim == 0;
    if (automatic) {
        g.invIMax = g.invIRun;
        g.q2IMax = g.q2IRun;
        g.qpIMax = g.qpIRun;
        // A margin on both sides: a point on the frame, or within half a pixel of the abscissa axis,
        // would get no symbol.
        const graph_limits::Range r = graph_limits::curveOrdinateLimits(g.yminCur, g.ymaxCur);
        g.ymin = r.from;
        g.ymax = r.to;
    }
    g.iylim = 1;
    // Limits computed afresh are the curve's own: not those of the map the reading left behind. Those of
    // another ordinate are the ones the next computation takes for it.
    if ((automatic && g.iscalOrdi == 1) || (g.yminS(1) == 0 && g.ymaxS(1) == 0)) {
        g.yminS(1) = g.ymin;
        g.ymaxS(1) = g.ymax;
    }
    if (automatic && g.iscalOrdi != 1) {
        g.yminS(2) = g.ymin;
        g.ymaxS(2) = g.ymax;
    }
}

// ---- pgrg

namespace {

int16_t regroupPixels(bool withModel);

// Whether point pt of a curve read (key xv, data file f) lies in the graph's abscissa window: from the
// window's start on. A point read is a bin of its own, so no span of bins limits it (the graph's scale is
// one bin per abscissa unit once drawn: a cap of 32000 bins would leave out a curve whose Q runs near
// 1e30, every point within the limits).
bool insideWindow(int32_t pt, float xv, int16_t f, float offset) {
    const double x = static_cast<double>(xv) - static_cast<double>(f - 1) * offset;
    const double k = offset != 0 ? std::floor(x / offset) : 0.0;
    const float xp = static_cast<float>(x - k * offset);
    g.A1 = xp;
    g.A2 = 0;
    float v = xp;
    if (g.iiq == 2 && pt <= g.absPoint.ubound()) v = static_cast<float>(g.absPoint(pt));
    const float u =
        pixToQxy(v, xp, 0.0f, g.kms, static_cast<int16_t>(g.iiq), static_cast<float>(g.ratioWD), f);
    const double t = absTransform(u, g.iscalAbsCur, 1, g.xyscale(1), 0);
    g.xyscale(2) = static_cast<float>(0.9999 * g.xyscale(1) * g.xmin);
    const double dt = t - g.xyscale(2);
    return std::trunc(dt) >= 0;
}

// The filter element kind of curve k (counted from 0) of a regrouping: the axis its abscissa runs along.
int16_t elementKind(int32_t k) {
    if (g.imask == 5) return k == 0 ? 1 : 2;
    if (g.imask == 6 && k >= 0 && k < 6) {
        const int32_t wide = std::abs(g.IXM(4 * k + 1) - g.IXM(4 * k));
        const int32_t high = std::abs(g.IXM(4 * k + 3) - g.IXM(4 * k + 2));
        return high > wide ? 2 : 1;
    }
    if (g.imask == 7) return 3;
    return g.imask;
}

// What places a regrouped curve's bins: unit, abscissa kind, bins per unit and start.
struct GraphKey {
    int16_t iiq = 0, kind = 0;
    float scale = 0;
    double xmin = 0;
    // The graph of the curve shown.
    static GraphKey shown() { return {static_cast<int16_t>(g.iiq), g.iscalAbsCur, g.xyscale(1), g.xmin}; }
    bool operator==(const GraphKey&) const = default;
};

// The regrouped curve a one-dimensional fit last ran on (its selection, abscissa kind, unit, bins per unit
// and start) and the khi2 figures the model over it gave. Shown over the same pixels regrouped for another
// graph, the model keeps the fit's figures: the panel and the error report stay those of the fit.
struct Khi2Figures {
    double agopm = 0, agopp = 0, Ragopm = 0, Ragopp = 0, agop = 0, khi2sum = 0;
    int32_t khi2km = 0;
    std::vector<double> parameters; // the model's values they belong to
    static std::vector<double> currentParameters() {
        std::vector<double> v;
        for (int p = 1; p <= g.MP && p <= g.parr.ubound(); ++p) v.push_back(g.parr(p));
        return v;
    }
    static Khi2Figures taken() {
        return {g.agopm, g.agopp, g.Ragopm, g.Ragopp, g.agop, g.khi2sum, g.khi2km, currentParameters()};
    }
    void put() const {
        g.agopm = agopm;
        g.agopp = agopp;
        g.Ragopm = Ragopm;
        g.Ragopp = Ragopp;
        g.agop = agop;
        g.khi2sum = khi2sum;
        g.khi2km = khi2km;
    }
};

struct FittedCurve {
    uint64_t lists = 0; // 0: no fit yet
    GraphKey graph;
    std::optional<Khi2Figures> figures;
};

FittedCurve& fittedCurve() {
    static FittedCurve c;
    return c;
}

// Each regrouped point's abscissa on the graph a one-dimensional model was first put over (the graph shown
// then), in that graph's unit: its mean position along its filter element in cells, or its mean scattering
// vector (the component along the element) in A-1, through that graph's abscissa transform. A width then
// means the same on every graph the curve is later shown on, whatever its bins, and converts to Q and
// lengths as the unit says.
void putModelBinAbscissae() {
    if (g.modelGraphLists == 0) {
        g.modelGraphIiq = static_cast<int16_t>(g.iiq);
        g.modelGraphKind = g.iscalAbsCur;
    }
    // Another graph may collect the pixels again: the same pixels, the graph kept.
    g.modelGraphLists = g.pixelListGen;
    const int32_t npcurve = std::max<int32_t>(g.npcurve, 1);
    for (long b = 1; b <= kBins; ++b) {
        if (g.wnt(b) == 0) {
            g.modelBinAbscissa(b) = 0;
            continue;
        }
        const int16_t f = std::max<int16_t>(g.jfnt(b), 1);
        const double key = static_cast<double>(g.xnt(b)) - static_cast<double>(f - 1) * g.npixfile;
        const double k = key >= 0 && key < npcurve ? 0.0 : std::floor(key / npcurve);
        float u = static_cast<float>(key - k * npcurve);
        if (g.modelGraphIiq == 2) {
            const int16_t kind = elementKind(static_cast<int32_t>(k));
            u = kind == 1 ? g.qxnt(b) : kind == 2 ? g.qynt(b) : g.qnt(b);
        }
        g.modelBinAbscissa(b) = static_cast<float>(absTransform(u, g.modelGraphKind, 1, 1.0f, 0));
    }
}

// The curve points the pixel regrouping writes, all 0.
void clearRegroupedCurves() {
    for (long i = 1; i <= kBins; ++i) {
        g.qxnt(i) = g.qynt(i) = g.qnt(i) = 0;
        g.ant(i) = g.sumnt(i) = g.wnt(i) = 0;
        g.xnt(i) = g.rnt(i) = g.bnt(i) = g.modnt(i) = g.errnt(i) = 0;
        for (long c = 1; c <= 5; ++c) g.compnt(i, c) = 0;
    }
}

// The first curve point whose data (its sums, its mean in the ordinate shown, its error and Q) hold a number
// beyond the single floats: sums over many cells may, though every cell is one. Nothing when there is none.
std::optional<long> pointBeyondSingles() {
    const auto beyond = [](float v) { return !std::isfinite(v); };
    for (long i = 1; i <= kBins; ++i) {
        if (beyond(g.ant(i)) || beyond(g.errnt(i))) return i;
        if (g.idimf == 2 && (beyond(g.sumnt(i)) || beyond(g.wnt(i)) || beyond(g.rnt(i)) || beyond(g.qnt(i)) ||
                             beyond(g.qxnt(i)) || beyond(g.qynt(i)) || beyond(g.xnt(i))))
            return i;
    }
    return std::nullopt;
}

// Says which point of which curve would hold such a number, and how large the intensities selected are.
void refuseCurvesBeyondSingles(long i) {
    const long perCurve = std::max<int32_t>(g.npcurve, 1), curves = std::max<int32_t>(g.ncurvfile, 1);
    const long j = (i - 1) % perCurve + 1, c = (i - 1) / perCurve;
    double largest = 0;
    for (long p = 1; p <= g.icomax && p <= g.aPix.ubound(); ++p)
        largest = std::max(largest, std::abs(g.aPix(p)));
    std::string text = "The curves cannot be made: point " + plainText(j) + " of curve " +
                       plainText(c % curves + 1) + " of data file " + plainText(c / curves + 1) +
                       " would hold a number beyond the largest single float (" +
                       plainText(std::numeric_limits<float>::max()) +
                       "), the intensities the filter selects reaching " +
                       plainText(static_cast<float>(largest)) + ".";
    if (g.Fw != 1) text += " The water factor is " + plainText(g.Fw) + ".";
    logLine("In pgrg  a curve point beyond the single floats: " + plainText(i));
    forms::MsgBox(text);
}

} // namespace

int16_t pgrg() {
    // Pixels are collected from corrected maps only: the curves drawn stay those collected before.
    if (g.ixyrgt == 0 && stopForUncorrectedData()) return 1;
    g.iscalAbsCur = g.iscalAbs;
    g.iscalOrdiCur = g.iscalOrdi;
    if (g.icod >= 4) g.bckGraph = static_cast<float>(g.parr(1));
    g.tilt = 0;
    if (g.itilt == 1 && g.MP >= 1) g.tilt = g.parr(g.MP);
    debug("In pgrg call pgrglimt");

    // The workspace window is arranged only once it exists: it lays itself out when it loads.
    const bool workspace = forms::isLoaded<Form3>();
    if (g.idimf == 1) {
        if (workspace) {
            Form3& f = forms::form<Form3>();
            left(f.PGraph, 240);
            top(f.PGraph, 300);
        }
        float largest = -1e6f;
        // Every point of every file's curve, however long.
        const long last =
            std::min<long>(static_cast<long>(g.ndlu) * std::max(g.npcurve, g.inxny), g.graphX.ubound());
        for (long i = std::max<long>(1, g.graphX.lbound()); i <= last; ++i)
            if (g.graphX(i) > largest) {
                largest = g.graphX(i);
                g.xmax = static_cast<float>(i) + 0.001;
                g.npt1D = static_cast<int32_t>(i);
            }
    }
    PGRGLIMT();

    if (g.idimf == 1 && g.graph1Dset == 0) {
        g.graph1Dset = 1;
        g.ResultsUnit = "A-1 unit";
        // The graph settings choose "Q" and "Intensity" and confirm them: the curves again and the graph.
        g.istat = graphSettingsFirstLayout();
    }
    // A curve read from a file has no cells to show its model's values in.
    if (g.idimf == 1 && g.ResultsUnit == "cell unit") g.ResultsUnit = "A-1 unit";
    if (forms::isLoaded<Form3>()) arrangeWorkspace(g.idimf == 1);

    g.invIRun = g.q2IRun = -1e10;
    g.qpIRun = -1e10f;
    g.ncurvfile = curvesPerFile();
    g.agopm = g.agopp = g.Ragopm = g.Ragopp = g.denom = 0;
    debug("In pgrg call MKQRGT");
    if (g.ixyrgt == 0) {
        g.pixelListGen = 0; // new lists: the regrouping's table goes with the old ones
        // The collector leaves the extremes of its lists as the data map's colour limits: an empty
        // selection (1e30, -1e30) says nothing of the map, whose limits stay.
        const float Imin = g.Imin, Imax = g.Imax;
        const int16_t collected = MKQRGT();
        if (collected == 0 && g.icomax == 0) {
            g.Imin = Imin;
            g.Imax = Imax;
        }
        g.istat = collected;
        if (collected > 0) {
            debug("error in MKQRGT");
            g.istat = collected;
            return collected;
        }
        g.curvesMaps = g.mapsCorrected;
    }
    g.ixyrgt = 1;
    if (g.icomax == 0) {
        // No cell selected, no curve: not the one of the cells selected before.
        if (g.idimf == 2) clearRegroupedCurves();
        return 0;
    }

    g.npixfile = 0;
    g.icodsave = g.icod;
    g.ifoncsave = g.ifonc;
    fitClassFromFonc();
    // One integer number of keys per file, as the collector packs them.
    if (g.imult >= 2) g.npixfile = whole(1000001.0 / std::max<int32_t>(g.ndlu, 1));
    if (g.imult == 3) g.npixfile = 1000001;

    g.agopm = g.agopp = g.Ragopm = g.Ragopp = g.denom = 0;
    for (long i = 1; i <= kBins; ++i) {
        g.errnt(i) = 0;
        g.wnt(i) = 0;
        g.bnt(i) = 0;
        for (long c = 1; c <= 5; ++c) g.compnt(i, c) = 0;
    }
    const double cx = static_cast<float>(g.centreXY(1)), cy = static_cast<float>(g.centreXY(2));
    if (g.idebug > 0) {
        logLine("In pgrg call pgrgcalc" + plainText(g.idimf) + "  ixyrgt=" + plainText(g.ixyrgt));
        logLine("PGRG   idimf=" + plainText(g.idimf) + "    nx=" + plainText(g.nx));
    }

    int16_t status = 0;
    if (g.icod < 4) {
        if (g.idimf == 1)
            status = PGRGCALC1();
        else if (g.idimf == 2 && g.ixyrgt == 1)
            status = PGRGCALC2();
    } else if (g.idimfunc == 1) {
        debug("In pgrg call of PGRGCALC1");
        // Detector data keep the curve of their pixels under a one-dimensional model: regrouped for the
        // abscissa and ordinate shown, as without a model, and the model then put over its points.
        if (g.idimf == 2) {
            status = regroupPixels(false);
            if (status == 0) putModelBinAbscissae();
        }
        if (status == 0) status = PGRGCALC1();
    } else if (g.idimfunc == 2 && g.ixyrgt == 1) {
        debug("In pgrg call of PGRGCALC2");
        status = PGRGCALC2();
    }
    g.istat = status;
    if (g.idebug > 0)
        logLine("In pgrg after pgrgcalc  idimf=" + plainText(g.idimf) + " idimfunc=" + plainText(g.idimfunc) +
                "  istat=" + plainText(status));
    if (status < 1) {
        g.centreXY(1) = cx;
        g.centreXY(2) = cy;
    }
    // No curve that holds a number beyond the single floats is drawn, fitted or stored.
    if (const std::optional<long> beyond = pointBeyondSingles()) {
        refuseCurvesBeyondSingles(*beyond);
        if (g.idimf == 2) {
            clearRegroupedCurves();
        } else {
            for (long i = 1; i <= kBins; ++i) g.ant(i) = g.errnt(i) = 0;
        }
        status = g.istat = 1;
    }
    return status;
}

// ---- The point calculator

int16_t PGRGCALC1() {
    if (g.idebug > 0) {
        logLine(" ");
        logLine("PGRGCALC1 starts");
    }
    g.kms = 1;
    g.icod = g.icodsave;
    g.ifonc = g.ifoncsave;
    fitClassFromFonc();
    g.iscalAbsCur = g.iscalAbs;
    g.iscalOrdiCur = g.iscalOrdi;
    g.xfileoffset = static_cast<float>(g.npcurve);
    // A regrouped curve's points are its bins, which the regrouping filled for the graph and the store:
    // only the model goes over them. Points read are placed here, each a bin of its own.
    // A point read that is not placed again holds no data: nothing of an earlier curve stays on the graph.
    const bool regrouped = g.idimf == 2;
    const bool model = modelOfDataInForce();
    for (long i = 1; i <= kBins; ++i) {
        g.bnt(i) = g.modnt(i) = 0;
        if (!regrouped) g.wnt(i) = g.ant(i) = g.sumnt(i) = 0;
        for (long c = 1; c <= 5; ++c) g.compnt(i, c) = 0;
    }
    distributionSetUp();
    g.denom = 0;

    // A curve read from files takes every point of its file (the reading lays the files one after the
    // other, inxny points each, and empties the slots beyond); a curve regrouped from a detector takes its
    // band, wider on wide detectors.
    const int32_t perFile = std::max<int32_t>(regrouped ? g.npcurve : g.inxny, 360);
    int32_t points = perFile * std::max<int32_t>(g.ndlu, 0);
    if (points > kBins) {
        // The arrays hold the curves of 32 files; the files beyond are left out of the curves, not
        // forgotten (ndlu stays as loaded).
        forms::MsgBox(std::string("The number of files is too big") + "\n\r" + "It will be limited to 32");
        points = kBins;
    }
    // Every curve of every file the regrouping filled, several per file included.
    if (regrouped) points = kBins;
    const int16_t kind = g.iscalOrdiCur;
    const float offset = g.xfileoffset;
    int32_t n = 0;
    bool pointRead = false;
    // The model at the first points, and how many more: a line a point on every computation of the curve
    // (each cycle of a fit) made the log grow with the curve's length.
    ReadTrace modelPoints("PGRGCALC1", {}, ReadTrace::kFewLines);
    for (int32_t pt = 1; pt <= points; ++pt) {
        const float xv = g.xnt(pt), I = g.amt(pt);
        pointRead = pointRead || xv != 0;
        if (xv == 0 || (I == 0 && g.qext != "ON")) continue;
        ++n;
        const int16_t f = g.jfnt(pt);
        g.jfich = g.jfcur = f;
        setCurveFile(f);
        if (g.idimformat == 1 || g.ifitclass == 1) g.ratioWD = 1.0;
        if (!regrouped && !insideWindow(pt, xv, f, offset)) continue;
        const int32_t i = pt;
        const float xg = graphXAt(pt);
        g.A1 = curvePointAbscissa(g, pt); // where the fit's khi2 takes the model too
        const float e = g.rnt(pt);
        if (!regrouped) {
            g.ant(i) = static_cast<float>(ordTransform(I, kind, xg));
            // The point as a bin of weight 1 with its plain intensity (what a store writes, whatever the
            // ordinate), and its Q.
            g.sumnt(i) = static_cast<float>(ordTransform(I, 1, xg));
            g.wnt(i) = 1;
            const float q = static_cast<float>(g.absPoint(pt));
            g.qxnt(i) = q;
            g.qynt(i) = 0;
            g.qnt(i) = std::abs(q);
            g.errnt(i) = static_cast<float>(errTransform(e * e, std::abs(I), kind, xg));
        }
        if (model) {
            g.denom += static_cast<double>(e) * e;
            const ModelValues m = modelAtPoint(false);
            g.agop = m.value;
            g.dagop = g.agop - I;
            g.bnt(i) = static_cast<float>(g.bnt(i) + ordTransform(static_cast<float>(g.agop), kind, xg));
            g.modnt(i) = static_cast<float>(g.modnt(i) + ordTransform(static_cast<float>(g.agop), 1, xg));
            if (g.idebug > 0)
                modelPoints.line([&] {
                    return "PGRGCALC1   i=" + plainText(static_cast<long long>(i)) +
                           "  A1=" + plainText(g.A1) + "  parr(mpic)=" +
                           plainText(g.mpic >= 1 && g.mpic <= g.parr.ubound() ? g.parr(g.mpic) : 0.0) +
                           "  agop=" + plainText(g.agop) + "  bnt(i)=" + plainText(g.bnt(i));
                });
            for (int c = 0; c < m.ncomp; ++c)
                g.compnt(i, c + 1) = static_cast<float>(
                    g.compnt(i, c + 1) + ordTransform(static_cast<float>(m.comp[c]), kind, xg));
            addResidual(g.dagop);
        }
    }
    modelPoints.close();
    if (n == 0) {
        // Curves read whose every point holds 0: the graph says so (once), on every computation it would
        // be no strange event.
        if (regrouped || !pointRead) forms::MsgBox("Strange: no pixel found");
    } else if (model) {
        if (n <= g.MP) {
            forms::MsgBox("The number of data points is too small");
            return 1;
        }
        if (g.denom == 0) {
            forms::MsgBox("Error on denom");
            g.denom = 1;
        }
        curveKhi2Parts();
        g.Ragopm /= g.denom;
        g.Ragopp /= g.denom;
    }
    debug("PGRGCALC1 agopm+agopp=" + plainText(g.agopm + g.agopp));
    g.ixyrgt = 2;
    FittedCurve& fitted = fittedCurve();
    const bool fittedPixels = regrouped && fitted.lists != 0 && fitted.lists == g.pixelListGen;
    const bool fittedGraph = fittedPixels && fitted.graph == GraphKey::shown();
    if (fittedPixels && !fittedGraph && fitted.figures &&
        fitted.figures->parameters == Khi2Figures::currentParameters()) {
        fitted.figures->put();
        debug("PGRGCALC1 end: the khi2 figures of the fit's own curve");
        ordinateRangePass();
        return 0;
    }
    g.agop = khi2();
    if (fittedGraph) fitted.figures = Khi2Figures::taken();
    debug("PGRGCALC1 MKQKHI=" + plainText(g.agop));
    ordinateRangePass();
    debug("PGRGCALC1 end");
    return 0;
}

// ---- The pixel regrouping

int16_t PGRGCALC2() {
    // A one-dimensional model runs over a curve's abscissa, not over a cell: the curve computation puts it
    // over the regrouped curve once it is set up.
    return regroupPixels(g.idimfunc != 1 && modelOfDataInForce());
}

namespace {

// The pixels into the curve's bins, with the model of the two-dimensional family (withModel) or alone.
int16_t regroupPixels(bool withModel) {
    g.icod = g.icodsave;
    g.ifonc = g.ifoncsave;
    fitClassFromFonc();
    g.iscalAbsCur = g.iscalAbs;
    g.iscalOrdiCur = g.iscalOrdi;
    g.invIRun = g.q2IRun = -1e10;
    g.qpIRun = -1e10f;
    distributionSetUp();
    if (g.iscalOrdi == 5) g.graphX.redim(0, kBins, 0.0f);
    for (long i = 1; i <= kBins; ++i) {
        g.qxnt(i) = g.qynt(i) = g.qnt(i) = 0;
        g.ant(i) = g.sumnt(i) = g.wnt(i) = 0;
        g.xnt(i) = g.rnt(i) = g.bnt(i) = g.modnt(i) = 0;
    }
    debug("In PGRGCALC2  icod=" + plainText(g.icod));
    g.jfich = 1;
    const int32_t files = std::max<int32_t>(g.ndlu, 1);
    const int32_t C = std::max<int32_t>(1, whole(static_cast<float>(g.nbCurves) / static_cast<float>(files)));
    g.xfileoffset = static_cast<float>(g.npcurve);
    g.kms = g.imask;
    debug("In PGRGCALC2  icomax=" + plainText(g.icomax) + "  MP=" + plainText(g.MP) +
          "  kms=" + plainText(g.imask));
    g.denom = 0;
    PixelFile listing(g.icomax);

    const int threads = regroupThreads();
    g.xyscale(2) = static_cast<float>(g.xmin * g.xyscale(1));
    const int16_t kind = g.iscalOrdiCur;
    const regroup::Ordinate ord{kind, g.ibacksub, g.bckGraph};
    const regroup::Table& t = pixelTable(currentGeometry(C), threads, ord);
    static regroup::OrdinateSums sums; // kept: a fit regroups at every cycle
    regroup::ordinateSums(t, ord, threads, sums);

    // The model, pixel by pixel in list order.
    static std::vector<double> bntS, modS, compS[5];
    bntS.clear();
    modS.clear();
    for (std::vector<double>& c : compS) c.clear();
    int32_t n = 0;
    int ncomp = 0;
    if (withModel) {
        bntS.assign(kBins + 1, 0.0);
        modS.assign(kBins + 1, 0.0);
        static std::vector<double> known;
        const bool parallel = modelAtPixels(t, modelThreads(), known);
        Khi2Parts parts(robustRule(g.sRobustFit));
        const float keysPerFile = static_cast<float>(g.npixfile);
        // The khi2's factor of a file, worked out again only when the file changes (the lists hold the
        // files one after the other).
        int16_t factorFile = 0;
        double factor = 1;
        const auto fileFactor = [&](int16_t file) {
            if (file != factorFile) {
                factor = khi2FileFactor(g, file);
                factorFile = file;
            }
            return factor;
        };
        int32_t lastModelled = 0;
        int16_t lastModelledFile = 0;
        bool components = false;
        for (int32_t p = 1; p <= t.count; ++p) {
            const int16_t f = t.file[static_cast<size_t>(p - 1)];
            const int32_t b = f == 0 ? 0 : t.bin[static_cast<size_t>(p - 1)];
            const double a = g.aPix(p), variance = g.varPix(p);
            const float column = static_cast<float>(g.ixPix(p));
            // A pixel the khi2 counts outside every bin (beyond the curves or the files they hold) counts in
            // the khi2 parts all the same.
            const bool counts = khi2CountsPixel(variance, column, a);
            const int16_t khi2File = counts ? khi2PixelFile(g.absPix(p), keysPerFile) : int16_t{0};
            if (b == 0) {
                if (f != 0) {
                    // Made current at every pixel: the models change the current-file ratios they read.
                    setCurveFile(f);
                    g.jfcur = f;
                }
                if (!counts) continue;
                setCurveFile(khi2File);
                g.jfcur = khi2File;
                g.A1 = column;
                g.A2 = static_cast<float>(g.iyPix(p));
                g.icompmod = 0;
                parts.add((pmodel() - a) * fileFactor(khi2File), variance);
                lastModelled = p;
                lastModelledFile = khi2File;
                continue;
            }
            setCurveFile(f);
            g.jfcur = f;
            g.A1 = column;
            g.A2 = static_cast<float>(g.iyPix(p));
            const float q = t.q[static_cast<size_t>(p - 1)];
            const double w = g.wPix(p);
            const float I = static_cast<float>(a);
            g.denom += variance;
            const ModelValues m = modelAtPoint(true, parallel ? &known[static_cast<size_t>(p - 1)] : nullptr);
            lastModelled = p;
            lastModelledFile = f;
            components = components || m.ncomp > 0;
            g.agop = m.value;
            g.dagop = (g.agop - I) * fileFactor(f);
            bntS[static_cast<size_t>(b)] += w * ordTransform(static_cast<float>(g.agop), kind, q);
            modS[static_cast<size_t>(b)] += w * ordTransform(static_cast<float>(g.agop), 1, q);
            listing.line(static_cast<float>(g.A1), static_cast<float>(g.A2), a, variance, w);
            for (int c = 0; c < m.ncomp; ++c) {
                if (compS[c].empty()) compS[c].assign(kBins + 1, 0.0);
                compS[c][static_cast<size_t>(b)] += w * ordTransform(static_cast<float>(m.comp[c]), kind, q);
            }
            ncomp = std::max(ncomp, m.ncomp);
            if (I != 0) {
                ++n;
                addResidual(g.dagop);
            }
            if (counts) parts.add((m.whole - a) * fileFactor(khi2File), variance);
        }
        parts.store();
        // The models leave working values in the program state (the function walked last): one more
        // evaluation at the last pixel leaves them as a walk through pmodel does.
        if (parallel && lastModelled > 0 && !components) {
            g.A1 = static_cast<float>(g.ixPix(lastModelled));
            g.A2 = static_cast<float>(g.iyPix(lastModelled));
            setCurveFile(lastModelledFile);
            g.jfcur = lastModelledFile;
            const int16_t icompmod = g.icompmod;
            g.icompmod = 0;
            pmodel();
            g.icompmod = icompmod;
        }
    }
    listing.close();
    if (t.lastFile > 0) {
        setCurveFile(t.lastFile);
        g.jfcur = t.lastFile;
    }

    // The bins: weighted sums, then (unless the model has too few points) the weighted means.
    const bool formats2D = g.idimformat == 2;
    for (int32_t b = 1; b <= kBins; ++b) {
        const size_t ub = static_cast<size_t>(b);
        if (t.start[ub + 1] == t.start[ub]) continue;
        if (formats2D) setGraphX(b, static_cast<float>(b));
        g.jfnt(b) = t.binFile[ub];
    }
    if (g.idimformat == 1)
        for (int32_t p = 1; p <= t.count; ++p)
            if (!t.offset.empty() && !std::isnan(t.offset[static_cast<size_t>(p - 1)]))
                setGraphX(p, t.offset[static_cast<size_t>(p - 1)]);
    bool normalise = true;
    if (withModel && g.MP > 0) {
        if (n <= g.MP) {
            forms::MsgBox("The number of data points is too small");
            normalise = false;
        } else {
            if (g.denom == 0) {
                forms::MsgBox("Error on denom");
                g.denom = 1;
            }
            g.Ragopm /= g.denom;
            g.Ragopp /= g.denom;
            if (g.idebug > 0)
                logLine("In PGRGCALC2  bnorm=" + plainText(static_cast<float>(n - g.m)) +
                        "  agopm+agopp=" + plainText(g.agopm + g.agopp));
        }
    }
    for (int32_t b = 1; b <= kBins; ++b) {
        const size_t ub = static_cast<size_t>(b);
        const regroup::Table::BinSums& s = t.sums[ub];
        const double W = s.W;
        // A bin whose weights add up to 0 keeps its sums (0 for an empty bin).
        const double d = normalise && W != 0 ? W : 1.0;
        g.wnt(b) = static_cast<float>(W);
        g.sumnt(b) = static_cast<float>(s.WI);
        g.ant(b) = static_cast<float>(sums.ant[ub] / d);
        g.errnt(b) = static_cast<float>(sums.err[ub] / d);
        g.xnt(b) = static_cast<float>(s.WKey / d);
        g.rnt(b) = static_cast<float>((normalise ? std::sqrt(s.WV) : s.WV) / d);
        g.qxnt(b) = static_cast<float>(s.WQx / d);
        g.qynt(b) = static_cast<float>(s.WQy / d);
        g.qnt(b) = static_cast<float>(s.WQ / d);
        if (!bntS.empty()) {
            g.bnt(b) = static_cast<float>(bntS[ub] / d);
            g.modnt(b) = static_cast<float>(modS[ub] / d);
        }
        for (int c = 0; c < ncomp; ++c)
            if (!compS[c].empty()) g.compnt(b, c + 1) = static_cast<float>(compS[c][ub] / d);
        // The points a one-dimensional model is fitted to: the plain mean intensities, whatever the ordinate.
        if (normalise && W != 0) g.amt(b) = kind == 1 ? g.ant(b) : static_cast<float>(s.WI / W);
    }
    if (!normalise) return 1;
    if (g.idebug > 0)
        logLine("In PGRGCALC2  after norm ant(362)=" + plainText(g.ant(362)) +
                " bnt(362)=" + plainText(g.bnt(362)));
    g.ixyrgt = 2;
    ordinateRangePass();
    return 0;
}

} // namespace

const float* regroupedModelAbscissae(const ProgramState& s) {
    const bool kept = s.modelGraphLists != 0 && s.modelGraphLists == s.pixelListGen && s.idimf == 2 &&
                      s.icod >= 4 && s.idimfunc == 1;
    return kept ? s.modelBinAbscissa.data() + (0 - s.modelBinAbscissa.lbound()) : nullptr;
}

void noteFittedCurve() {
    FittedCurve& c = fittedCurve();
    c = FittedCurve{};
    if (g.idimf != 2 || g.idimfunc != 1) return;
    c.lists = g.pixelListGen;
    c.graph = GraphKey::shown();
}

void resetCurvesState() {
    keptTable() = KeptTable{};
    fittedCurve() = FittedCurve{};
}

bool curvesStateKept() {
    const KeptTable& k = keptTable();
    const FittedCurve& c = fittedCurve();
    return k.gen != 0 || k.table.count != 0 || c.lists != 0 || c.figures.has_value();
}
