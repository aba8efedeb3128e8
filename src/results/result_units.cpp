#include "results/result_units.h"

#include <cmath>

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

} // namespace units
