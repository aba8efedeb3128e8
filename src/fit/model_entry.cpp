/*
 * Sums model values over the k-resolution points, weighted by row 10 of the distribution tables,
 * and builds the weights of the angular-resolution kernel. One shared rule gives the number of
 * points, so the routines that work at the current point of g and the one-dimensional variant that
 * reads a passed state agree. The former hand the k factor to pmodel2D through g.resfac; the
 * latter take what they need as arguments. pwidc copies the kernel into g, from where the
 * two-dimensional set-up places it.
 */
#include "fit/model_entry.h"

#include <algorithm>
#include <cmath>

#include "app/utilities.h"
#include "fit/model_2d.h"
#include "fit/models_1d.h"
#include "state/program_state.h"

int kResolutionPoints(int16_t ikresol, int16_t npresol, int16_t icompmod) {
    if (ikresol == 0) return 1;
    if (icompmod != 0 && ikresol == 1) return 1; // no smearing while component curves are drawn
    return std::clamp<int>(npresol, 0, 256);
}

double pmodel1DAt(const ProgramState& s, double a1, int16_t jf) {
    const int n = kResolutionPoints(s.ikresol, s.npresol, s.icompmod);
    double sum = 0;
    // A count of 0, from npresol at 0 or below, gives 0 without evaluating the model.
    if (n < 1) return sum;
    const double v = model1DValue(s, a1, jf);
    for (int i = 1; i <= n; ++i) {
        const double b = n >= 2 ? s.bdist(i, 10) : 1.0;
        // Added point by point, not as v times the sum of the weights, so that the rounding is the
        // same as in pmodel.
        sum += b * v;
    }
    return sum;
}

double pmodel2DAt(const model2d::Setup& setup, const ProgramState& s, int n, double a1, double a2) {
    double sum = 0;
    for (int i = 1; i <= n; ++i) {
        double b = 1, resfac = 1.0;
        if (n >= 2) {
            resfac = s.cdist(i, 10);
            b = s.bdist(i, 10);
        }
        sum += b * model2d::evaluate(setup, a1, a2, resfac);
    }
    return sum;
}

namespace {

// pmodel, with each two-dimensional value rounded to a single float before it is weighted where `single`.
double modelAtCurrentPoint(bool single) {
    g.resfac = 1.0;
    if (g.ikresol == 0) g.npresol = 1;
    const int n = kResolutionPoints(g.ikresol, g.npresol, g.icompmod);
    double sum = 0;
    double value1D = 0;
    for (int i = 1; i <= n; ++i) {
        double b = 1;
        if (n >= 2) {
            g.resfac = g.cdist(i, 10);
            b = g.bdist(i, 10);
        }
        if (g.idimfunc == 1) {
            // The one-dimensional models do not read resfac: one evaluation serves every point.
            if (i == 1) value1D = pmodel1D();
            sum += b * value1D;
        } else if (g.idimfunc == 2) {
            const double v = pmodel2D();
            sum += b * (single ? static_cast<double>(static_cast<float>(v)) : v);
        }
    }
    g.resfac = 1.0;
    return sum;
}

} // namespace

double pmodel() {
    return modelAtCurrentPoint(false);
}

double pmodelMapValue() {
    return modelAtCurrentPoint(true);
}

AngularKernel angularKernel(float aresol, int16_t iaresol) {
    AngularKernel k;
    k.w[0][0] = 1.0;
    // Written as a negation so that a NaN also ends with the single weight 1.
    if (!(aresol > 0)) return k;
    k.n1 = k.n2 = 7;
    double sum = 0;
    for (int i = 1; i <= 7; ++i) {
        for (int j = 1; j <= 7; ++j) {
            const double d1 = i - 4.5, d2 = j - 4.5;
            const float r = static_cast<float>(std::sqrt(d1 * d1 + d2 * d2) / 1.5);
            // With equal weights each is 1/49, about 0.0204, after the first normalisation, so the
            // 0.01 cut removes none of them.
            k.w[i - 1][j - 1] = iaresol == 1 ? safeExp(-static_cast<double>(r)) : 1.0;
            sum += k.w[i - 1][j - 1];
        }
    }
    // Normalise, drop the weights below 0.01, normalise what is left.
    double kept = 0;
    for (auto& row : k.w) {
        for (double& w : row) {
            w /= sum;
            if (w < 0.01) w = 0;
            kept += w;
        }
    }
    for (auto& row : k.w)
        for (double& w : row) w /= kept;

    // Mean absolute offsets through the middle index (4).
    for (int i = 1; i <= 7; ++i) k.mean1 += std::abs(i - 4.5) * k.w[i - 1][3];
    for (int j = 1; j <= 7; ++j) k.mean2 += std::abs(j - 4.5) * k.w[3][j - 1];
    if (k.mean1 == 0) k.mean1 = 1.0;
    if (k.mean2 == 0) k.mean2 = 1.0;
    k.hasMeans = true;
    return k;
}

int16_t pwidc() {
    const AngularKernel k = angularKernel(g.aresol, g.iaresol);
    g.nwidc(1) = k.n1;
    g.nwidc(2) = k.n2;
    // Only the n1 x n2 corner is written: after a 1 x 1 kernel the other weights in g.widc are
    // stale, and readers must go by nwidc.
    for (int i = 1; i <= k.n1; ++i)
        for (int j = 1; j <= k.n2; ++j) g.widc(i, j) = k.w[i - 1][j - 1];
    if (k.hasMeans) {
        g.widcmean(1) = k.mean1;
        g.widcmean(2) = k.mean2;
    }
    return 0;
}
