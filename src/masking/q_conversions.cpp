#include "masking/q_conversions.h"

#include <cmath>

#include "app/utilities.h"
#include "state/program_state.h"

namespace qconv {

Q3 pixelQ(float X, float Y, float Xc, float Yc, double k, double ratio, float f) {
    const float a1 = static_cast<float>(std::atan(static_cast<double>(X - Xc) * ratio * f));
    const float s1 = std::sin(a1), c1 = std::cos(a1);
    const float a2 = static_cast<float>(std::atan(static_cast<double>(Y - Yc) * ratio * f * c1));
    const float s2 = std::sin(a2), c2 = std::cos(a2);
    Q3 q;
    q.qx = static_cast<float>(c2 * k * s1);
    q.qy = static_cast<float>(k * s2);
    const float qz = static_cast<float>(k * (1.0f - c1 * c2));
    const float sum = q.qx * q.qx + q.qy * q.qy + qz * qz;
    q.q = sum > 0 ? std::sqrt(sum) : 0.0f;
    return q;
}

double absTransform(float x, int16_t kind, int16_t sw, float factor, float p) {
    double v = x;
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
        y = v >= 0 ? std::log(std::abs(v)) : -std::log(std::abs(v));
        break;
    default:
        y = 0;
    }
    return sw == 1 ? factor * y : 0.0;
}

double ordTransform(float I, int16_t kind, float x, int16_t ibacksub, float bckGraph) {
    if (I == 0) I = 1e-5f;
    double v = I;
    if (kind > 1 && ibacksub == 1) v = static_cast<double>(I) - bckGraph;
    if ((kind == 3 || kind == 4 || kind == 5) && std::abs(v) < 1e-5) v = 1e-5;
    const double x2 = static_cast<double>(x) * x;
    switch (kind) {
    case 1:
        return v;
    case 2:
        return v * v;
    case 3:
        return 1 / v;
    case 4:
        return v >= 0 ? std::log(std::abs(v)) : -std::log(std::abs(v));
    case 5:
        return 1 / v;
    case 6:
    case 7:
        return x2 * v;
    case 8:
        return v;
    default:
        return 0;
    }
}

double errTransform(float variance, float I, int16_t kind, float x, float bckGraph) {
    if (I == 0) return 0;
    double v = static_cast<double>(I) - bckGraph;
    if (std::abs(v) < 1e-5) v = 1e-5;
    double factor = 0;
    switch (kind) {
    case 1:
        factor = 1;
        break;
    case 2:
        factor = 2 * v;
        break;
    case 3:
        factor = 1 / (v * v);
        break;
    case 4:
        factor = 1 / v;
        break;
    case 5:
        factor = 1 / (v * v);
        break;
    case 6:
    case 7:
        factor = static_cast<double>(x) * x;
        break;
    case 8:
        factor = 1;
        break;
    default:
        factor = 0;
    }
    // A negative variance has no meaning: it gives no error bar.
    return variance > 0 ? factor * std::sqrt(static_cast<double>(variance)) : 0.0;
}

} // namespace qconv

namespace {
double centreAlong(int16_t n) {
    return n == 1 || n == 2 ? g.centreXY(n) : 0.0;
}
} // namespace

float cellToQ(float x, int16_t n, int16_t mode) {
    if (g.idimf == 1) {
        if (!(x > 0)) return 0;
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
    const float a = static_cast<float>(safeAsin(static_cast<float>(Q / g.pil)));
    return static_cast<float>(centreAlong(n) + a / g.ratioCellDist);
}

float cellToQlin(float x) {
    return static_cast<float>(g.ratioCellDist * g.pil * x);
}

float qToCellLin(float Q) {
    const double k = g.ratioCellDist * g.pil;
    return k == 0 ? 0.0f : static_cast<float>(Q / k);
}

float cellToUnit(float x, int16_t n, int16_t mode, int16_t, float f, int16_t file) {
    if (g.idimformat == 1) {
        if (mode == 1) return x;
        if (mode == 2)
            return g.k >= 1 && g.k <= g.absPoint.ubound() ? static_cast<float>(g.absPoint(g.k)) : 0.0f;
        return 0;
    }
    if (g.idimformat != 2) return 0;
    if (mode != 2 || n == 4) return x;
    double c = centreAlong(n);
    if (g.imultq >= 3 && (n == 1 || n == 2)) {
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
