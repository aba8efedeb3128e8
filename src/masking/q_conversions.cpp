/*
 * Turns detector cells into scattering-vector components and graph values, with inverses for the
 * one-axis conversions. pixelQ chains columnOf and cellQ, so a loop over an image can compute a
 * column once, reuse it for its rows and get identical results. pixToQxy picks a data file's
 * centre and hands it to pixelQ, while cellToQ, qToCell and cellToUnit work along one axis with a
 * sine or a straight line instead of the full geometry. The routines outside the namespace read g
 * at the moment of the call, so the geometry must be set first.
 */
#include "masking/q_conversions.h"

#include <cmath>

#include "app/utilities.h"
#include "state/program_state.h"

namespace qconv {

Column columnOf(float X, float Xc, double ratio, float f) {
    const float a1 = static_cast<float>(std::atan(static_cast<double>(X - Xc) * ratio * f));
    return {std::sin(a1), std::cos(a1)};
}

void cellQ(const Column& col, float Y, float Yc, double k, double ratio, float f, float& qx, float& qy,
           float& q) {
    const float s1 = col.s1, c1 = col.c1;
    // The factor c1 accounts for the longer path to an off-centre column: the same row offset
    // subtends a smaller angle there. Without it qx, qy and qz would not belong to one direction
    // on a flat detector.
    const float a2 = static_cast<float>(std::atan(static_cast<double>(Y - Yc) * ratio * f * c1));
    const float s2 = std::sin(a2), c2 = std::cos(a2);
    qx = static_cast<float>(c2 * k * s1);
    qy = static_cast<float>(k * s2);
    const float qz = static_cast<float>(k * (1.0f - c1 * c2));
    const float sum = qx * qx + qy * qy + qz * qz;
    // At the beam centre s1 = s2 = 0 and c1 = c2 = 1, so the sum is 0 and q is 0.
    q = sum > 0 ? std::sqrt(sum) : 0.0f;
}

Q3 pixelQ(float X, float Y, float Xc, float Yc, double k, double ratio, float f) {
    Q3 q;
    cellQ(columnOf(X, Xc, ratio, f), Y, Yc, k, ratio, f, q.qx, q.qy, q.q);
    return q;
}

double absTransform(float x, int16_t kind, int16_t sw, float factor, float p) {
    double v = x;
    // Keeps 1/x and the logarithm finite; a tiny negative x changes sign here, so x = -1e-7 gives
    // +1e6 for kind 5.
    if (std::abs(x) < 1e-6f) v = 1e-6f;
    double y = 0;
    switch (kind) {
    case 1:
        y = v;
        break;
    case 2:
        y = v * v;
        break;
    case 3:
        y = v * v * v;
        break;
    case 4:
        y = v * v * v * v;
        break;
    case 5:
        y = 1 / v;
        break;
    case 6:
        y = std::pow(std::abs(v), static_cast<double>(p));
        break;
    case 7:
        // The sign follows v, not the logarithm: 0.5 gives -0.69 and -0.5 gives +0.69.
        y = v >= 0 ? std::log(std::abs(v)) : -std::log(std::abs(v));
        break;
    default:
        y = 0;
    }
    return sw == 1 ? factor * y : 0.0;
}

double ordTransform(float I, int16_t kind, float x, int16_t ibacksub, float bckGraph) {
    switch (kind) {
    case 1:
        return ordinate<1>(I, x, ibacksub, bckGraph);
    case 2:
        return ordinate<2>(I, x, ibacksub, bckGraph);
    case 3:
        return ordinate<3>(I, x, ibacksub, bckGraph);
    case 4:
        return ordinate<4>(I, x, ibacksub, bckGraph);
    case 5:
        return ordinate<5>(I, x, ibacksub, bckGraph);
    case 6:
        return ordinate<6>(I, x, ibacksub, bckGraph);
    case 7:
        return ordinate<7>(I, x, ibacksub, bckGraph);
    case 8:
        return ordinate<8>(I, x, ibacksub, bckGraph);
    default:
        return 0;
    }
}

double errorBarOf(double sqrtVariance, float I, int16_t kind, float x, float bckGraph) {
    switch (kind) {
    case 1:
        return errorBar<1>(sqrtVariance, I, x, bckGraph);
    case 2:
        return errorBar<2>(sqrtVariance, I, x, bckGraph);
    case 3:
        return errorBar<3>(sqrtVariance, I, x, bckGraph);
    case 4:
        return errorBar<4>(sqrtVariance, I, x, bckGraph);
    case 5:
        return errorBar<5>(sqrtVariance, I, x, bckGraph);
    case 6:
        return errorBar<6>(sqrtVariance, I, x, bckGraph);
    case 7:
        return errorBar<7>(sqrtVariance, I, x, bckGraph);
    case 8:
        return errorBar<8>(sqrtVariance, I, x, bckGraph);
    default:
        return 0;
    }
}

double errTransform(float variance, float I, int16_t kind, float x, float bckGraph) {
    return errorBarOf(variance > 0 ? std::sqrt(static_cast<double>(variance)) : 0.0, I, kind, x, bckGraph);
}

} // namespace qconv

namespace {
double centreAlong(int16_t n) {
    // Tests n before indexing, so other axes measure from 0 without touching centreXY.
    return n == 1 || n == 2 ? g.centreXY(n) : 0.0;
}
} // namespace

float cellToQ(float x, int16_t n, int16_t mode) {
    if (g.idimf == 1) {
        if (!(x > 0)) return 0;
        // x is a point number here. The added 0.1 sends halves upwards, where nearbyint alone
        // would by default round to even: 2.5 becomes 2.6, then 3. An x of 0.3 rounds to 0 and
        // fails the range test below.
        const double i = std::nearbyint(static_cast<double>(x) + 0.1);
        return i >= 1 && i <= g.absPoint.ubound() ? static_cast<float>(g.absPoint(static_cast<long>(i)))
                                                  : 0.0f;
    }
    if (g.idimf != 2) return 0;
    if (mode == 1 || n == 4) return x;
    return static_cast<float>(g.pil * std::sin(g.ratioCellDist * (x - centreAlong(n))));
}

float qToCell(float Q, int16_t n, int16_t mode) {
    if (g.idimf != 2) return 0;
    if (mode == 1 || n == 4) return Q;
    if (g.pil == 0 || g.ratioCellDist == 0) return 0;
    // Undoes the sine of cellToQ, so both must keep the same form for a position to survive the
    // round trip.
    const float a = static_cast<float>(safeAsin(static_cast<float>(Q / g.pil)));
    return static_cast<float>(centreAlong(n) + a / g.ratioCellDist);
}

float cellToQlin(float x) {
    // Small-angle form with no centre subtracted, which suits lengths as well as positions already
    // taken from the centre. At 0.1 rad it exceeds the sine by about 0.17 %.
    return static_cast<float>(g.ratioCellDist * g.pil * x);
}

float qToCellLin(float Q) {
    const double k = g.ratioCellDist * g.pil;
    return k == 0 ? 0.0f : static_cast<float>(Q / k);
}

float cellToUnit(float x, int16_t n, int16_t mode, int16_t, float f, int16_t file) {
    if (g.idimformat == 1) {
        if (mode == 1) return x;
        // The abscissa comes from the current point g.k and x is ignored, so the caller must have
        // set g.k.
        if (mode == 2)
            return g.k >= 1 && g.k <= g.absPoint.ubound() ? static_cast<float>(g.absPoint(g.k)) : 0.0f;
        return 0;
    }
    if (g.idimformat != 2) return 0;
    if (mode != 2 || n == 4) return x;
    double c = centreAlong(n);
    if (g.imultq >= 3 && (n == 1 || n == 2)) {
        // X centres come first and the matching Y centres 20 slots later: with Nbc = 0, file 3
        // uses slots 3 and 23. A slot outside the array leaves the centreXY value in place.
        const long slot = g.Nbc + file + (n == 2 ? 20 : 0);
        if (slot >= 1 && slot <= g.Centre.ubound()) c = g.Centre(slot);
    }
    return static_cast<float>((x - c) * g.ratioCellDist * g.pil * f);
}

float pixToQxy(float v, float X, float Y, int16_t c, int16_t mode, float f, int16_t file) {
    if (g.idimformat == 1) return v;
    if (g.idimformat != 2) return 0;
    if (mode == 1) return v;
    const long slot = g.Nbc + file;
    // The limit of 20 stops an X slot from running into the Y half; beyond it the centre is taken
    // as (0, 0), with no fallback to centreXY.
    const float Xc = slot >= 1 && slot <= 20 ? g.Centre(slot) : 0.0f;
    const float Yc = slot >= 1 && slot <= 20 ? g.Centre(slot + 20) : 0.0f;
    switch (c) {
    case 1:
        return qconv::pixelQ(X, Y, Xc, Yc, g.pil, g.ratioCellDist, f).qx;
    case 2:
        return qconv::pixelQ(X, Y, Xc, Yc, g.pil, g.ratioCellDist, f).qy;
    case 3:
        return qconv::pixelQ(X, Y, Xc, Yc, g.pil, g.ratioCellDist, f).q;
    case 4:
        return v;
    default:
        return 0;
    }
}

double absTransform(float x, int16_t kind, int16_t sw, float factor, float p) {
    return qconv::absTransform(x, kind, sw, factor, p);
}
double ordTransform(float I, int16_t kind, float x) {
    return qconv::ordTransform(I, kind, x, g.ibacksub, g.bckGraph);
}
double errTransform(float variance, float I, int16_t kind, float x) {
    return qconv::errTransform(variance, I, kind, x, g.bckGraph);
}
