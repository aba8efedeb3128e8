#include "results/result_units.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/numeric_text.h"
#include "fit/model_layouts.h"
#include "masking/model_abscissa.h"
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

using layouts::Measure;
using layouts::measureOf;

bool isPosition(int16_t code) {
    return measureOf(code) == Measure::Position;
}

int16_t qMode() {
    return static_cast<int16_t>(1 - g.iiq);
}

// The axis a position is measured along: a two-dimensional model's own (1 X from the centre, 2 Y from the
// centre, 3 a distance); a one-dimensional model's runs along the filter element: from the centre along a
// rectangle's columns or rows, else a distance from the centre.
int16_t positionAxis(int16_t code) {
    if (g.idimfunc != 1) return code;
    return g.imask == 1 ? 1 : g.imask == 2 ? 2 : 3;
}

// Whether a value of this code is shown otherwise than the model holds it.
bool converted(int16_t code, Kind kind) {
    if (!convertsCode(code) || kind == Kind::Other) return false;
    switch (modelAbscissa(g)) {
    case ModelAbscissa::Cells:
        return kind != Kind::Cell;
    case ModelAbscissa::Q:
        // A curve read from a file has no cells.
        return kind != Kind::InvA && !(kind == Kind::Cell && g.idimf == 1);
    default:
        return false;
    }
}

// Q of a model value (converted codes only).
double qOf(float value, int16_t code) {
    if (modelAbscissa(g) == ModelAbscissa::Q) return value;
    return isPosition(code) ? cellToQ(value, positionAxis(code), qMode()) : cellToQlin(value);
}

// A length of `q`: a position's spacing 2 pi / Q, a width's 1 / Q, whatever the data.
double lengthOf(double q, int16_t code) {
    if (q == 0) return 0;
    return isPosition(code) ? kTwoPi / q : 1 / q;
}

// Shown value of a converted code, in double so that error differences keep their digits.
double shownOf(float value, int16_t code, Kind kind) {
    const double q = qOf(value, code);
    switch (kind) {
    case Kind::Cell: // a model over Q shown in cells
        return isPosition(code) ? qToCell(static_cast<float>(q), positionAxis(code), qMode())
                                : qToCellLin(static_cast<float>(q));
    case Kind::InvA:
        return q;
    case Kind::A:
        return lengthOf(q, code);
    default: // micrometre: a width in micrometres, a position in A as in "A unit"
        return isPosition(code) || q == 0 ? lengthOf(q, code) : 1 / q / kAPerMicrometre;
    }
}

} // namespace

std::string nextUnit(const std::string& unit, int16_t idimf) {
    // The values of a model over a transformed abscissa have no other unit to be shown in.
    if (modelAbscissa(g) == ModelAbscissa::Other) return unit;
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

bool convertsCode(int16_t code) {
    return measureOf(code) != Measure::None;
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

float toShown(float value, int16_t code, const std::string& unit) {
    const Kind kind = kindOf(unit);
    return converted(code, kind) ? static_cast<float>(shownOf(value, code, kind)) : value;
}

std::optional<float> toModel(float shown, int16_t code, const std::string& unit) {
    if (!std::isfinite(shown)) return std::nullopt;
    const Kind kind = kindOf(unit);
    if (!converted(code, kind)) return shown;
    const bool position = isPosition(code);
    const bool detector = g.idimf == 2;
    // A cell measure needs the geometry that turns cells into Q.
    if (detector && (g.pil == 0 || g.ratioCellDist == 0)) return std::nullopt;
    double q = shown;
    if (kind == Kind::Cell) {
        q = position ? cellToQ(shown, positionAxis(code), qMode()) : cellToQlin(shown);
    } else if (kind != Kind::InvA && shown != 0) {
        if (position)
            q = kTwoPi / shown;
        else
            q = kind == Kind::A ? 1 / static_cast<double>(shown) : 1 / (shown * kAPerMicrometre);
    }
    if (!std::isfinite(q)) return std::nullopt;
    if (modelAbscissa(g) == ModelAbscissa::Q) return static_cast<float>(q);
    float cell;
    if (position) {
        // Only |Q| up to 2 pi / wavelength belongs to a cell.
        if (std::abs(q) > g.pil) return std::nullopt;
        cell = qToCell(static_cast<float>(q), positionAxis(code), qMode());
    } else {
        cell = qToCellLin(static_cast<float>(q));
    }
    if (!std::isfinite(cell)) return std::nullopt;
    return cell;
}

float shownError(float value, float error, int16_t code, const std::string& unit) {
    const Kind kind = kindOf(unit);
    if (!converted(code, kind)) return std::abs(error);
    return static_cast<float>(std::abs(shownOf(value + error, code, kind) - shownOf(value, code, kind)));
}

std::optional<double> qOfValue(float value, int16_t code) {
    if (!convertsCode(code) || modelAbscissa(g) == ModelAbscissa::Other) return std::nullopt;
    if (modelAbscissa(g) == ModelAbscissa::Cells && (g.pil == 0 || g.ratioCellDist == 0)) return std::nullopt;
    return qOf(value, code);
}

std::string buttonCaption(const std::string& unit) {
    if (modelAbscissa(g) == ModelAbscissa::Other) return modelUnit();
    return unit;
}

std::string modelUnit(bool newModel) {
    switch (modelAbscissa(g, newModel)) {
    case ModelAbscissa::Cells:
        return kCell;
    case ModelAbscissa::Q:
        return kInvA;
    default:
        return modelAbscissaName(g, newModel) + " unit";
    }
}

std::string errorText(double scaled, const std::string& exponent) {
    const double size = std::fabs(scaled);
    if (!std::isfinite(scaled) || size == 0) return FD2(static_cast<float>(scaled), 10, 3) + exponent;
    constexpr int kMostPlaces = 10;
    // Place of the first significant digit: 0 for 1 to 9.99, -4 for 0.0001 to 0.000999.
    int lead = static_cast<int>(std::floor(std::log10(size)));
    const int places = std::max(3, 1 - lead);
    if (places <= kMostPlaces) {
        const auto digits = static_cast<int16_t>(std::max(10, places + 3));
        const auto single = static_cast<float>(scaled);
        // Integer digits that would run past the column go to the exponent form below, as a tiny error does.
        if (std::isfinite(single)) {
            const std::string text = FD2(single, digits, places);
            if (text.size() <= static_cast<size_t>(digits) + 1) return text + exponent;
        }
    }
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
