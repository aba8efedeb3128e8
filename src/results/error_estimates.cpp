#include "results/error_estimates.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <optional>
#include <string>

#include "app/logs.h"
#include "app/numeric_text.h"
#include "fit/khi2.h"
#include "fit_setup/parameter_table.h"
#include "masking/pixel_collector.h"
#include "platform/forms/message_box.h"
#include "platform/numtext.h"
#include "platform/text_io.h"
#include "state/program_state.h"

namespace {

// Whether free parameter i was held on a bound by the final evaluation.
bool heldOnBound(int i) {
    const int16_t p = g.lpa(i);
    return p >= 1 && p <= 43 && g.boundHeld(p) != 0;
}

} // namespace

namespace errest {

namespace {

// A pivot, a factor or a value leaving its row, rounded to single precision where a single holds it and
// taken as it is beyond the singles: the curvature along a width over a Q near 1E+30 is near 1E-52, which a
// single would make 0.
double single(double v) {
    const double a = std::fabs(v);
    return a >= FLT_MIN && a <= FLT_MAX ? static_cast<double>(static_cast<float>(v)) : v;
}

} // namespace

bool invert(const std::vector<double>& a, int n, std::vector<double>& inverse) {
    if (n <= 0) {
        inverse.clear();
        return true;
    }
    const int w = 2 * n;
    std::vector<double> t(static_cast<std::size_t>(n) * w, 0.0);
    auto at = [&](int r, int c) -> double& { return t[static_cast<std::size_t>(r) * w + c]; };
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) at(i, j) = a[static_cast<std::size_t>(i) * n + j];
        at(i, n + i) = 1;
    }
    for (int k = 0; k < n; ++k) {
        if (at(k, k) == 0) {
            int r = k + 1;
            while (r < n && at(r, k) == 0) ++r;
            if (r == n) return false;
            for (int c = k; c < w; ++c) {
                const double leaving = single(at(k, c));
                at(k, c) = at(r, c);
                at(r, c) = leaving;
            }
        }
        const double p = single(at(k, k));
        if (p == 0 || !std::isfinite(p)) return false;
        for (int c = k; c < w; ++c) at(k, c) /= p;
        for (int j = 0; j < n; ++j) {
            if (j == k || at(j, k) == 0) continue;
            const double f = single(at(j, k) / at(k, k));
            if (!std::isfinite(f)) return false;
            for (int c = k; c < w; ++c) at(j, c) -= f * at(k, c);
        }
    }
    std::vector<double> out(static_cast<std::size_t>(n) * n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const double v = at(i, n + j);
            if (!std::isfinite(v)) return false;
            out[static_cast<std::size_t>(i) * n + j] = v;
        }
    inverse = std::move(out);
    return true;
}

Figures figures(double d, double A, double C, double khi2, int dof) {
    const double k = std::max(dof, 1);
    const double da = d * k, aa = A * k;
    const double root = std::sqrt(std::abs(da * da + 4 * aa));
    Figures f{};
    f.plus = (root - da) / (2 * aa);
    f.minus = (root + da) / (2 * aa);
    f.mean = (f.plus + f.minus) * 0.5;
    f.standard = std::sqrt(std::abs(C * khi2 / k));
    return f;
}

namespace {

// FD2 of the value in single precision; a value beyond the singles (a khi2 near 1E+58) in the exponent form
// of its double, seven digits.
std::string num(double v, int16_t digits, int32_t places) {
    const float f = static_cast<float>(v);
    return std::isfinite(f) ? FD2(f, digits, places) : exponentText(v, 13);
}

// A figure of the parameter table or of a matrix: with its fixed decimals, or in its exponent form (up to
// seven significant digits) where they would keep fewer than four significant digits of it, as for a width
// over Q of a few thousandths and its error of a few hundred-thousandths.
std::string figure(double v, int16_t digits, int32_t places) {
    const float f = static_cast<float>(v);
    if (f != 0 && std::isfinite(f) && std::fabs(f) < std::pow(10.0f, static_cast<float>(3 - places)))
        return exponentText(f, 12);
    return num(v, digits, places);
}

} // namespace

std::optional<PointsLeftOut> pointsLeftOut(const std::string& intensity) {
    if (g.icod < 4 || g.ifitclass != 1) return std::nullopt;
    const CurvePointsLeftOut n = curvePointsLeftOut(g);
    if (n.points == 0) return std::nullopt;
    const bool both = n.zeroIntensity == n.points && n.zeroError == n.points;
    const std::string kind = both                   ? intensity + " 0 and error 0"
                             : n.zeroError == 0     ? intensity + " 0"
                             : n.zeroIntensity == 0 ? "error 0"
                                                    : intensity + " 0 or error 0";
    return PointsLeftOut{plainText(n.points) + (n.points == 1 ? " point" : " points"), kind};
}

namespace {

// The figures of the fit that the report gives: those of the fit of the data in force. After a new input, a
// fit of other data is no fit of these: the report is then that of a program that has fitted nothing (no
// parameter, no step taken, no khi2, no cycle).
struct FitFigures {
    bool ofData = false;
    int m = 0, points = 0, cycles = 0;
    double step = -1, khi2 = 0;
    bool errorsUnavailable = false;
    std::string errorsWhy;
};

FitFigures fitFigures() {
    if (!fitOfDataInForce()) return {};
    return {true,
            std::clamp<int>(g.m, 0, 43),
            static_cast<int>(g.khi2km),
            std::clamp<int>(g.lclast, 0, 100),
            g.ecar - 1,
            g.valKhi2,
            g.errorsUnavailable == 1,
            g.errorsWhy};
}

} // namespace

std::vector<std::string> reportLines() {
    const FitFigures fit = fitFigures();
    const int m = fit.m;
    for (int p = 0; p <= 43; ++p) {
        g.parError(p) = 0;
        g.parErrorSet(p) = 0;
    }
    // Each diagonal element is tested on its own: a product of many small ones underflows to 0.
    int zero = 0;
    for (int i = 1; i <= m; ++i)
        if (g.AMfull(i, i) == 0) zero = i;
    // With a fit's verdict on why there are no errors (a parameter with no room to move, one the khi2 does
    // not depend on), the whole report says it as the panel and the message do.
    if (zero > 0 && fit.errorsWhy.empty())
        return {"At least element " + plainText(zero) + " of the curvature matrix diagonal is 0"};

    // The figures below are taken per degree of freedom (see figures()): the first lines say so, with the dof
    // they were computed with, so that no reader takes them for steps that double the khi2.
    const int dof = std::max(1, fit.points - m);
    std::vector<std::string> out = {
        timeStamp(),
        " ",
        "Results quality",
        "errors are defined per degree of freedom: a parameter increase (decrease) which raises the khi2 "
        "below by 1/dof, dof = " +
            plainText(dof) + " (the points less the free parameters)",
        "that is, which raises by 1 the khi2 summed over the points (the khi2 below times dof)",
        "statistically this means that the true parameter is inside the +/-error limits in 68.3% of cases",
        "error+ is the error on the up side of the parameter",
        "error- is the error on the down side of the parameter",
        "error is   (error+ + error-)/2",
        "errorc = sqrt(c x khi2 / dof), c the diagonal term of the covariance matrix below: the standard "
        "error, shown in the results panel",
        "At the lowest khi2 all 1st derivatives should be small",
        "When there are no correlation between parameters, the covariance matrix off-diagonal terms are "
        "small",
        "Correlations decrease error confidence",
        " ",
        "Linear equations solution",
        "step = " + num(fit.step, 6, 3),
        "khi2 = " + num(fit.khi2, 6, 3),
    };
    // Said beside the khi2 it concerns.
    if (const std::optional<PointsLeftOut> left = pointsLeftOut("intensity"); left && fit.ofData)
        out.push_back(left->points + " of " + left->kind + " left out of the fit");
    // The filter's statistics beyond the single floats are said to be, with what took them there.
    const std::optional<std::string> beyond = filterStatisticsBeyond();
    const auto statistic = [&](float v) {
        return std::isfinite(v) || !beyond ? num(v, 6, 3) : "beyond the single floats: " + *beyond;
    };
    out.insert(out.end(),
               {"MSD  = " + statistic(g.MSD), "variance = " + statistic(g.variance), "Fit khi2 history :"});
    for (int c = 1; c <= fit.cycles; ++c)
        out.push_back("cycle " + plainText(c) + " khi2=" + num(g.khi2cyc(c), 6, 3) +
                      " pre=" + num(g.precyc(c), 8, 5) + " ecar=" + num(g.ecarcyc(c), 8, 5) +
                      " curv=" + num(g.curvcyc(c), 8, 3) + "  " + g.sStatCyc(c));
    out.push_back(" ");
    const bool inverted = g.invFail == 0 && g.nInv == m;
    // Errors unavailable: the curvature belongs to an earlier fit or to none, or the fit is not at the
    // khi2's minimum; the rows keep the values and derivatives, no error figure would be honest.
    const bool available = !fit.errorsUnavailable;
    // A covariance has variances above 0 (0 for a parameter held on a bound): the inverse of a curvature that
    // is not positive definite has not.
    bool variances = inverted;
    for (int i = 1; i <= m && variances; ++i)
        variances = heldOnBound(i) || (g.covMatrix(i, i) > 0 && std::isfinite(g.covMatrix(i, i)));
    // Why the errors are unavailable, or why some are not those of free parameters (a bound held).
    if (!fit.errorsWhy.empty())
        out.push_back(fit.errorsWhy);
    else if (!available)
        out.push_back("errors unavailable");
    out.push_back("parameters  1st_der   error    error+    error-    errorc");
    for (int i = 1; i <= m; ++i) {
        const double d = g.der1(i);
        const Figures f = figures(d, g.AMfull(i, i), g.covMatrix(i, i), fit.khi2, dof);
        const std::string row =
            plainText(i) + " " + figure(g.parr(g.lpa(i)), 8, 5) + " " + figure(d, 10, 7) + "  ";
        if (!available) {
            out.push_back(row + "-  -  -  -");
            continue;
        }
        if (const int16_t p = g.lpa(i); p >= 1 && p <= 43 && g.boundHeld(p) != 0) {
            out.push_back(row + "held at its " + (g.boundHeld(p) == 1 ? "lower" : "upper") + " bound");
            continue;
        }
        out.push_back(row + figure(f.mean, 8, 5) + "  " + figure(f.plus, 8, 5) + "  " +
                      figure(f.minus, 8, 5) + "  " +
                      (variances ? figure(f.standard, 8, 5) : std::string("-")));
        const int16_t p = g.lpa(i);
        if (variances && std::isfinite(f.standard) && p >= 0 && p <= 43) {
            g.parError(p) = f.standard;
            g.parErrorSet(p) = 1;
        }
    }
    out.push_back(" ");
    out.push_back("curvature matrix");
    for (int i = 1; i <= m; ++i) {
        std::string row;
        for (int j = 1; j <= m; ++j) row += " " + figure(g.AMfull(i, j), 10, 7);
        out.push_back(row);
    }
    out.push_back(" ");
    out.push_back("covariance matrix");
    if (!available && m > 0) {
        out.push_back("not available, as the errors are not");
    } else if (!inverted && m > 0) {
        out.push_back("not available: the inversion failed");
    } else if (!variances && m > 0) {
        out.push_back("not available: the inverse of the curvature has a diagonal element not above 0");
    } else {
        for (int i = 1; i <= m; ++i) {
            std::string row;
            for (int j = 1; j <= m; ++j) row += " " + figure(g.covMatrix(i, j), 10, 5);
            out.push_back(row);
        }
    }
    return out;
}

} // namespace errest

int16_t Build_Matrix_b() {
    g.nInv = static_cast<int16_t>(std::clamp<int>(g.m, 0, 43));
    // A parameter held on a bound takes no part: its row and column are those of the identity, so that the
    // inverse over the others is their covariance with it held there.
    for (int i = 1; i <= g.nInv; ++i)
        for (int j = 1; j <= g.nInv; ++j)
            g.curvCopy(i, j) = heldOnBound(i) || heldOnBound(j) ? (i == j ? 1 : 0) : g.AMfull(i, j);
    return 0;
}

int16_t Calculate_Inverse() {
    g.invFail = 0;
    const int n = g.nInv;
    std::vector<double> a(static_cast<std::size_t>(n) * n), inverse;
    for (int i = 1; i <= n; ++i) {
        for (int j = 1; j <= n; ++j) {
            a[static_cast<std::size_t>(i - 1) * n + j - 1] = g.curvCopy(i, j);
            g.augMatrix(i, j) = g.curvCopy(i, j);
            g.augMatrix(i, n + j) = i == j ? 1 : 0;
        }
    }
    if (!errest::invert(a, n, inverse)) {
        g.invFail = -1;
        return 0;
    }
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j) {
            const double v =
                heldOnBound(i) || heldOnBound(j) ? 0 : inverse[static_cast<std::size_t>(i - 1) * n + j - 1];
            g.covMatrix(i, j) = v;
            g.augMatrix(i, n + j) = v;
        }
    return 0;
}

int16_t writeFinalMatrix() {
    const std::vector<std::string> lines = errest::reportLines();
    if (lines.size() == 1) writeLog(lines.front());
    const std::string path = g.dirNameFull + "final_matrix.txt";
    textio::TextWriter out;
    bool written = textio::isWritablePath(path) && out.openOutput(path);
    if (written) {
        for (const std::string& line : lines) out.printLine(line);
        written = out.close();
    }
    if (!written) {
        // The panel is redrawn after every fit cycle: one message, not one per cycle.
        if (!g.finalMatrixWarned) forms::MsgBox("final_matrix.txt could not be written: " + path);
        g.finalMatrixWarned = true;
        return 1;
    }
    g.finalMatrixWarned = false;
    return 0;
}

int16_t reportErrors() {
    Build_Matrix_b();
    Calculate_Inverse();
    return writeFinalMatrix();
}
