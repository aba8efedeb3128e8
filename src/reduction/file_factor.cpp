/*
 * Reduces a slot's transmission, monitor, thickness and distance to one factor, and finds which of
 * the four pushes the ratio of two such factors furthest in a given direction. Both work in
 * double, beyond the range of single floats.
 */
#include "reduction/file_factor.h"

#include <cmath>
#include <limits>

#include "platform/numtext.h"

namespace correction {

std::string furthestApart(const NamedSlot& a, const NamedSlot& b, bool up) {
    struct Value {
        const char* plural;
        float a, b;
        double power; // of the value in the factor
    };
    const Value values[] = {{"transmissions", a.context.Trans, b.context.Trans, 1},
                            {"monitors", a.context.Monit, b.context.Monit, 1},
                            {"thicknesses", a.context.Thick, b.context.Thick, 1},
                            {"sample-detector distances", a.context.Dist, b.context.Dist, -2}};
    const Value* furthest = &values[0];
    double reach = -std::numeric_limits<double>::infinity();
    for (const Value& v : values) {
        // Logarithms split the ratio into one share per value. Distances 2 and 4 give -2 * (ln 2 -
        // ln 4) = 1.39, a push up by a factor of 4.
        const double apart = v.power * (std::log(std::abs(static_cast<double>(v.a))) -
                                        std::log(std::abs(static_cast<double>(v.b))));
        const double towards = up ? apart : -apart;
        // Two zeros give not-a-number, which compares false and is passed over; on a tie the
        // earlier value stays.
        if (towards > reach) {
            reach = towards;
            furthest = &v;
        }
    }
    return std::string("Their ") + furthest->plural + " lie furthest apart: " + plainText(furthest->a) +
           " for " + a.name + ", " + plainText(furthest->b) + " for " + b.name + ".";
}

std::optional<double> fileFactor(const SlotContext& s) {
    if (s.Dist == 0) return std::nullopt;
    const double d = s.Dist;
    // A data file's negative transmission only inverts its intensities at the end.
    const double f = std::abs(static_cast<double>(s.Trans)) * s.Monit * s.Thick / (d * d);
    if (!std::isfinite(f)) return std::nullopt;
    return f;
}

} // namespace correction
