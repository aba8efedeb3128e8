#include "fit/math_functions.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/numtext.h"
#include "state/program_state.h"

double besselJ1(double x) {
    const double ax = std::abs(x);
    if (ax < 8.0) {
        const double y = x * x;
        const double num =
            x * (72362614232.0 +
                 y * (-7895059235.0 +
                      y * (242396853.1 + y * (-2972611.439 + y * (15704.48260 + y * (-30.16036606))))));
        const double den =
            144725228442.0 +
            y * (2300535178.0 + y * (18583304.74 + y * (99447.43394 + y * (376.9991397 + y * 1.0))));
        return num / den;
    }
    const double z = 8.0 / ax;
    const double y = z * z;
    const double t = ax - 2.356194491;
    const double p =
        1.0 + y * (0.183105e-2 + y * (-0.3516396496e-4 + y * (0.2457520174e-5 + y * (-0.240337019e-6))));
    const double q = 0.04687499995 + y * (-0.2002690873e-3 +
                                          y * (0.8449199096e-5 + y * (-0.88228987e-6 + y * 0.105787412e-6)));
    const double ans = std::sqrt(0.636619772 / ax) * (std::cos(t) * p - z * std::sin(t) * q);
    return x < 0.0 ? -ans : ans;
}

double besselJ1Ratio(double u) {
    if (u == 0.0) return 1.0;
    if (std::abs(u) >= 1e100) return 0.0; // J1 is bounded
    return 2.0 * besselJ1(u) / u;
}

// The library's error function: correct to the last bit or so and continuous everywhere, where the
// three-piece approximation the models were first written with jumped by 0.05 at |a| = 1.75.
double erfApprox(double a) {
    return std::erf(a);
}

double tabInterp(double a, const Array1<double>& gammaTab) {
    const double b = 10.0 * a;
    if (!(b >= 1.5 && b < 49.5)) return std::tgamma(a);
    const auto k = static_cast<long>(std::nearbyint(b));
    if (k <= 1 || k >= 50) return std::tgamma(a);
    return gammaTab(k) + (gammaTab(k + 1) - gammaTab(k)) * (b - static_cast<double>(k));
}

double tabInterp(double a) {
    return tabInterp(a, g.gammaTab);
}

float safeAcos(float x) {
    if (x >= 1) return 0;
    if (x <= -1) return static_cast<float>(std::numbers::pi);
    const double xd = x;
    return static_cast<float>(std::atan(-xd / std::sqrt(1 - xd * xd)) + 2 * std::atan(1.0));
}

double cylProfile(double u, double v, double a, double b, int16_t profile) {
    // Boundaries z(1..11) and radius factors rho(1..11): unit segments of radius 1 joined by segments of
    // radius a and length b, rescaled by half the length of the first ten.
    double z[12], rho[12];
    z[1] = -1;
    rho[1] = 1;
    for (int i = 1; i <= 5; ++i) {
        z[2 * i] = z[2 * i - 1] + 1;
        z[2 * i + 1] = z[2 * i] + b;
        rho[2 * i] = a;
        rho[2 * i + 1] = 1;
    }
    const double h = z[10] / 2;
    z[1] = -1;
    for (int i = 1; i <= 5; ++i) {
        z[2 * i] = z[2 * i - 1] + 1 / h;
        z[2 * i + 1] = z[2 * i] + b / h;
    }
    double C = 0, D = 0;
    for (int k = 1; k <= 9; ++k) {
        // J1(u rho) rho / (u rho), with its limit rho / 2 at u rho = 0.
        const double S = rho[k] * besselJ1Ratio(u * rho[k]) / 2;
        const double zeta = (z[k] + z[k + 1]) * v / 4;
        if (v == 0) {
            // Limit of 4 sin(eta) / v: the segment's length.
            C += S * (z[k + 1] - z[k]);
            continue;
        }
        const double eta = (z[k + 1] - z[k]) * v / 4;
        C += std::cos(zeta) * S * std::sin(eta);
        D += std::sin(zeta) * S * std::sin(eta);
    }
    if (v == 0) return std::abs(C);
    return 4 * std::sqrt(C * C + D * D) / v;
}

double sphereString(double u, double v, double w, double y, double c, int16_t n) {
    const double phi = sphereAmplitude(w);
    if (n < 2) return phi;
    // Spheres at -0.5 + (i - 1) / (n - 1): symmetric pairs, plus the centre sphere for an odd n.
    const double step = 1.0 / (n - 1);
    double T = n % 2 == 1 ? 1.0 : 0.0;
    double p = -0.5;
    for (int i = 1; i <= n / 2; ++i) {
        T += 2 * std::cos(v * p);
        p += step;
    }
    return phi * T;
}

std::string expandEText(const std::string& text) {
    const std::size_t e = text.rfind('E');
    if (e == std::string::npos) return text;
    double value = valText(text.substr(0, e));
    std::size_t digits = e + 1;
    double factor = 10;
    if (digits < text.size() && text[digits] == '+')
        ++digits;
    else if (digits < text.size() && text[digits] == '-') {
        factor = 0.1;
        ++digits;
    }
    // Repeated products, as the value was always worked out; past 2000 of them nothing changes any more.
    const double count = std::min(valText(text.substr(digits)), 2000.0);
    for (long i = 0; i < static_cast<long>(count); ++i) value *= factor;
    return plainText(value);
}
