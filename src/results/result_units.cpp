#include "results/result_units.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/numeric_text.h"
#include "masking/q_conversions.h"
#include "state/program_state.h"

namespace units {

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kAPerMicrometre = 10000;

enum class Kind { Cell, InvA, A, Micrometre, Other };

Kind kindOf(const std::string& unit) {
    if (unit == kCell) return Kind::Cell;
    if (unit == kInvA) return Kind::InvA;
    if (unit == kA) return Kind::A;
    if (unit == kMicrometer) return Kind::Micrometre;
    return Kind::Other;
}

bool converted(int16_t code, Kind kind) {
    return g.idimf == 2 && convertsCode(code) &&
           (kind == Kind::InvA || kind == Kind::A || kind == Kind::Micrometre);
}

int16_t qMode() {
    return static_cast<int16_t>(1 - g.iiq);
}

// Q of a cell value (converted codes only).
double qOf(float cell, int16_t code) {
    return isPositionCode(code) ? cellToQ(cell, code, qMode()) : cellToQlin(cell);
}

// Shown value of a converted code, in double so that error differences keep their digits.
double shownOf(float cell, int16_t code, Kind kind) {
    const double q = qOf(cell, code);
    if (kind == Kind::InvA) return q;
    if (q == 0) return 0;
    if (isPositionCode(code)) return kTwoPi / q; // Å in "micrometer" as well
    return kind == Kind::A ? 1 / q : 1 / q / kAPerMicrometre;
}

} // namespace

std::string nextUnit(const std::string& unit, int16_t idimf) {
    switch (kindOf(unit)) {
    case Kind::Cell:
        return kInvA;
    case Kind::InvA:
        return kA;
    case Kind::A:
        return idimf == 1 ? kInvA : kMicrometer;
    case Kind::Micrometre:
        return idimf == 1 ? kInvA : kCell;
    default:
        return unit;
    }
}

bool isPositionCode(int16_t code) {
    return code >= 1 && code <= 3;
}

bool convertsCode(int16_t code) {
    return isPositionCode(code) || code == 5 || code > 29;
}

int16_t firstPlaces(const std::string& unit) {
    switch (kindOf(unit)) {
    case Kind::InvA:
        return 6;
    case Kind::A:
    case Kind::Micrometre:
        return 1;
    default:
        return 3;
    }
}

float toShown(float cell, int16_t code, const std::string& unit) {
    const Kind kind = kindOf(unit);
    return converted(code, kind) ? static_cast<float>(shownOf(cell, code, kind)) : cell;
}

std::optional<float> toCell(float shown, int16_t code, const std::string& unit) {
    if (!std::isfinite(shown)) return std::nullopt;
    const Kind kind = kindOf(unit);
    if (!converted(code, kind)) return shown;
    double q = shown;
    if (kind != Kind::InvA && shown != 0) {
        if (isPositionCode(code))
            q = kTwoPi / shown;
        else
            q = kind == Kind::A ? 1 / static_cast<double>(shown) : 1 / (shown * kAPerMicrometre);
    }
    if (!std::isfinite(q)) return std::nullopt;
    float cell;
    if (isPositionCode(code)) {
        // Only |Q| up to 2 pi / wavelength belongs to a cell.
        if (g.pil == 0 || g.ratioCellDist == 0 || std::abs(q) > g.pil) return std::nullopt;
        cell = qToCell(static_cast<float>(q), code, qMode());
    } else {
        if (g.pil == 0 || g.ratioCellDist == 0) return std::nullopt;
        cell = qToCellLin(static_cast<float>(q));
    }
    if (!std::isfinite(cell)) return std::nullopt;
    return cell;
}

float shownError(float cell, float error, int16_t code, const std::string& unit) {
    const Kind kind = kindOf(unit);
    if (!converted(code, kind)) return std::abs(error);
    return static_cast<float>(std::abs(shownOf(cell + error, code, kind) - shownOf(cell, code, kind)));
}

std::string errorText(double scaled, const std::string& exponent) {
    const double size = std::fabs(scaled);
    if (!std::isfinite(scaled) || size == 0) return FD2(static_cast<float>(scaled), 10, 3) + exponent;
    constexpr int kMostPlaces = 10;
    // Place of the first significant digit: 0 for 1 to 9.99, -4 for 0.0001 to 0.000999.
    int lead = static_cast<int>(std::floor(std::log10(size)));
    const int places = std::max(3, 1 - lead);
    if (places <= kMostPlaces)
        return FD2(static_cast<float>(scaled), static_cast<int16_t>(std::max(10, places + 3)), places) +
               exponent;
    // Two significant digits and one exponent for the row's scale and the error's own.
    double mantissa = scaled / std::pow(10.0, lead);
    if (std::fabs(std::nearbyint(mantissa * 10)) >= 100) {
        mantissa /= 10;
        ++lead;
    }
    const long rowExponent = exponent.size() > 1 ? std::strtol(exponent.c_str() + 1, nullptr, 10) : 0;
    return FD2(static_cast<float>(mantissa), 4, 1) + "E" + std::to_string(lead + rowExponent);
}

} // namespace units
