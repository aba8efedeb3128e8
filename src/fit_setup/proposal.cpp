// The two proposal buttons of the fit window, the centre search they run first, and the replay and
// serial-run entries of the proposal.
#include "fit_setup/proposal.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>

#include "app/history.h"
#include "app/logs.h"
#include "app/serial_run.h"
#include "fit_setup/fit_form.h"
#include "graphics/graph_renderer.h"
#include "masking/curves.h"
#include "platform/forms/forms.h"
#include "platform/numtext.h"
#include "reduction/uncorrected_data.h"
#include "state/program_state.h"

namespace {

constexpr std::string_view kStep = "ProposeParam";

const char* const kProposalHint = " If the first function belongs to the Gaussian, Lorentzian,\n\r"
                                  " power or sphere simple-ellipsoid family\n\r"
                                  " you may ask VRAQ to propose start parameters\n\r"
                                  " If there is a second function this works only for the power family\n\r"
                                  " Click here to cancel";

} // namespace

namespace proposal {

int64_t cint(double v) {
    constexpr double kFar = 1e9;
    if (!(v > -kFar)) return static_cast<int64_t>(-kFar);
    if (!(v < kFar)) return static_cast<int64_t>(kFar);
    return static_cast<int64_t>(std::nearbyint(v));
}

// The map is stored with y running fastest: with ny = 128, cell (2, 3) is element 131. A place
// outside the map counts as 0, so callers may let their boxes run over the edge.
double mapCell(int64_t x, int64_t y) {
    if (x < 1 || y < 1 || x > g.nx || y > g.ny) return 0;
    const int64_t index = (x - 1) * int64_t{g.ny} + y;
    if (index > g.SampleInt.ubound()) return 0;
    return g.SampleInt(index);
}

std::pair<double, double> beamCentre() {
    const int s = g.Nbc + 1;
    return {g.Centre(s), g.Centre(s + 20)};
}

// Finds the highest cell that stands above everything near the beam centre, then refines it to a
// centroid. If there is none, the result keeps the start centre and found is not set.
Peak searchPeak(double xc0, double yc0, bool widths) {
    Peak peak;
    peak.xc = xc0;
    peak.yc = yc0;
    // The largest value around the beam centre, the beam catcher's shadow included.
    const double e = (g.EradBC + 1) / 2.0;
    // With EradBC = 9, e is 5, and a centre at 64 gives a box from 56 to 73, cut at the map's
    // edges.
    double m0 = 0;
    for (int64_t x = std::max<int64_t>(1, cint(xc0 - 3 - e)); x <= std::min<int64_t>(g.nx, cint(xc0 + 4 + e));
         ++x)
        for (int64_t y = std::max<int64_t>(1, cint(yc0 - 3 - e));
             y <= std::min<int64_t>(g.ny, cint(yc0 + 4 + e)); ++y)
            m0 = std::max(m0, mapCell(x, y));
    // A peak must beat the beam region by more than 0.1, so the region around the beam cannot be
    // chosen itself. Among equal maxima the strict comparison keeps the first one scanned.
    double best = m0 + 0.1;
    int64_t px = 0, py = 0;
    for (int64_t x = 3; x <= g.nx - 3; ++x)
        for (int64_t y = 3; y <= g.ny - 3; ++y)
            if (const double v = mapCell(x, y); v > best) {
                best = v;
                px = x;
                py = y;
            }
    if (px == 0) return peak;
    peak.found = true;
    // The centroid box is 7 by 7 cells when widths are wanted, otherwise 3 by 3.
    const int64_t half = widths ? 3 : 1;
    double s = 0, sx = 0, sy = 0;
    for (int64_t x = px - half; x <= px + half; ++x)
        for (int64_t y = py - half; y <= py + half; ++y) {
            const double v = mapCell(x, y);
            s += v;
            sx += static_cast<double>(x) * v;
            sy += static_cast<double>(y) * v;
        }
    // A box whose negative cells outweigh the peak has no centroid: the peak cell stands for it.
    peak.xc = s > 0 ? sx / s : static_cast<double>(px);
    peak.yc = s > 0 ? sy / s : static_cast<double>(py);
    if (!widths) return peak;
    // Second moments along the peak's row and column, nine cells each.
    auto width = [](auto cellAt, double centre, int64_t from) {
        // The spread is taken about the centroid, while the nine cells are centred on the peak
        // cell. Values 1, 2, 1 around the centre give sqrt(2 / 4), about 0.71. Negative cells can
        // spoil either sum; the width is then 0, which proposeFromMap takes as no result.
        double si = 0, s2 = 0;
        for (int64_t k = from - 4; k <= from + 4; ++k) {
            const double v = cellAt(k);
            si += v;
            s2 += v * (centre - static_cast<double>(k)) * (centre - static_cast<double>(k));
        }
        return si > 0 && s2 >= 0 ? std::sqrt(s2 / si) : 0.0;
    };
    const int64_t row = cint(peak.yc), column = cint(peak.xc);
    peak.wX = width([&](int64_t x) { return mapCell(x, row); }, peak.xc, px);
    peak.wY = width([&](int64_t y) { return mapCell(column, y); }, peak.yc, py);
    return peak;
}

// In fit class 3 the centre is given as distance from the beam centre and angle in degrees;
// otherwise it stays in cells. cellCentre is the inverse.
std::pair<double, double> centreParameters(double xc, double yc) {
    if (g.ifitclass != 3) return {xc, yc};
    const auto [bx, by] = beamCentre();
    const double dx = xc - bx, dy = yc - by;
    const double r = std::sqrt(dx * dx + dy * dy);
    // At the beam centre itself the angle is undefined, and dx / r would divide by zero.
    if (!(r > 0)) return {0, 0};
    double angle = std::acos(std::clamp(dx / r, -1.0, 1.0)) * 180 / std::numbers::pi;
    // acos covers only 0 to 180 degrees, so the sign of dy picks the half: dx = 0, dy = -5 gives
    // 90, turned into 270.
    if (dy < 0) angle = 360 - angle;
    return {r, angle};
}

std::pair<double, double> cellCentre(double first, double second) {
    if (g.ifitclass != 3) return {first, second};
    const auto [bx, by] = beamCentre();
    const double a = second * std::numbers::pi / 180;
    return {bx + first * std::cos(a), by + first * std::sin(a)};
}

} // namespace proposal

// Returns true when the caller must go no further: the data are uncorrected, or a serial run is
// being set up and the step has just been noted for it. The centre and widths are stored in g
// before CproposeStPar_f is called.
bool FFit::proposeFromMap(bool widths) {
    // The start values are read from corrected maps only.
    if (stopForUncorrectedData()) return true;
    auto [xc, yc] = proposal::beamCentre();
    const auto [bx, by] = proposal::beamCentre();
    const bool notCentred = g.nfunc >= 1 && g.icetyp(1) == 1;
    if (notCentred) {
        const proposal::Peak peak = proposal::searchPeak(bx, by, widths);
        if (peak.found) {
            xc = peak.xc;
            yc = peak.yc;
            if (widths) {
                // A width of 0 means none was found, so the earlier value stays.
                if (peak.wX > 0) g.wX = static_cast<float>(peak.wX);
                if (peak.wY > 0) g.wY = static_cast<float>(peak.wY);
            }
        }
        // The centre parameters of function 1, in the units of the fit class. A centred function has
        // none: its rows there are shape parameters and keep their values.
        if (g.MP >= g.npbck + 3) {
            // Function 1 starts after the npbck background parameters, so these are its second and
            // third: with npbck = 1, parameters 3 and 4.
            const auto [a, b] = proposal::centreParameters(xc, yc);
            g.parr(g.npbck + 2) = a;
            g.parr(g.npbck + 3) = b;
        }
    }
    if (widths) {
        const double d = notCentred ? g.EradBC + 1 : 0;
        // With EradBC = 9 the peak must lie more than 14 cells from the beam centre to count as
        // off centre. For a centred function xc and yc are still the beam centre, so the answer is
        // "no".
        g.sOffCentre = std::hypot(xc - bx, yc - by) > d + 4 ? "yes" : "no";
    }
    g.istat = CproposeStPar_f();
    // A record that cannot be written is only logged; the proposal itself goes on.
    if (!history::appendRecord(history::proposeParamRecord()))
        logLine("CproposeStPar: the history file did not take the ProposeParam record");
    if (g.nseqrank > 0) {
        g.istepSeq = 6;
        // Pressing the button again straight after does not store the same step twice.
        if (g.lastSeqStep != kStep) {
            g.lastSeqStep = std::string(kStep);
            g.istat = storeSeqStep(g.lastSeqStep);
        }
        return true;
    }
    return false;
}

// Shows the buttons and the hint as soon as one loaded function name is known to the proposal, and
// hides them otherwise. With nfunc = 0, as FitUnLoadAll leaves it, they are hidden.
void FFit::offerProposal() {
    bool known = false;
    for (int16_t s = 1; s <= g.nfunc && !known; ++s)
        known = CFuncName.exists(s) && proposal::knows(CFuncName[s].Caption());
    for (forms::Control* c :
         std::initializer_list<forms::Control*>{&CproposeStPar, &Cproposeandrun, &LpropPar})
        c->Visible(known);
    if (!known) return;
    CproposeStPar.Caption("Propose start parameters");
    CproposeStPar.BackColor(forms::RGB(116, 208, 241));
    Cproposeandrun.Caption("and run");
    Cproposeandrun.BackColor(forms::RGB(96, 188, 221));
    Fit_functions.Width(11500);
    LpropPar.Caption(kProposalHint);
    LpropPar.BackColor(forms::RGB(255, 255, 255));
    LpropPar.Height(1200);
    LpropPar.Width(6500);
    const forms::Control* frame = LpropPar.Parent();
    // The hint is 6500 wide, so this leaves 500 free at the right, as the next line does at the
    // bottom. Top reads the height, which must therefore be set first.
    LpropPar.Left(frame->Width() - 7000);
    LpropPar.Top(frame->Height() - LpropPar.Height() - 500);
}

void FFit::CproposeStPar_Click() {
    if (proposeFromMap(true)) return;
    // The window stays open unless FitOK_f returns 0; only then is it hidden and the graph drawn.
    if (FitOK_f() != 0) return;
    Hide();
    g.istat = pgrg();
    g.lc = 0;
    g.lstat = DRAWGRAPH();
}

void FFit::Cproposeandrun_Click() {
    // Without widths, wX, wY and sOffCentre keep their earlier values.
    if (proposeFromMap(false)) return;
    g.istat = FitOK0_f();
}

// Goes straight to the calculation, without the centre search, so a replay adds no new history
// record and uses the values g holds.
int16_t replayProposeParamRecord() {
    return forms::form<FFit>().CproposeStPar_f();
}

int16_t serialProposeParamStep() {
    logLine("****************In TimerSeq proposeStPar");
    return forms::form<FFit>().CproposeStPar_f();
}
