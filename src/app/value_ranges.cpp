#include "app/value_ranges.h"

#include <cctype>
#include <cfloat>
#include <cmath>

#include "platform/numtext.h"

namespace {

struct Range {
    const char* name;
    double lo;
    bool loIncluded;
    double hi; // included
    const char* what;
};

Range rangeOf(ContextValue kind) {
    switch (kind) {
    case ContextValue::Monitor:
        return {"the monitor", 0, false, FLT_MAX, "must be above 0"};
    case ContextValue::CountTime:
        return {"the counting time", 0, true, FLT_MAX, "must not be below 0"};
    case ContextValue::Transmission:
        return {"the transmission", 0, false, 1, "must lie above 0 and at most 1"};
    case ContextValue::Wavelength:
        return {"the wavelength", 0, false, FLT_MAX, "must be above 0"};
    case ContextValue::Distance:
        return {"the distance", 0, false, kDistanceReach, "must lie above 0 and at most 1000000 mm"};
    case ContextValue::CellSize:
        return {"the cell size", 0, false, FLT_MAX, "must be above 0"};
    case ContextValue::Thickness:
        return {"the thickness", 0, false, FLT_MAX, "must be above 0"};
    case ContextValue::Radius:
        return {"the beam-catcher radius", 0, true, FLT_MAX, "must not be below 0"};
    case ContextValue::CentreX:
        return {"the centre X", -kCentreReach, true, kCentreReach,
                "must lie within 100000 cells of the detector"};
    case ContextValue::CentreY:
        return {"the centre Y", -kCentreReach, true, kCentreReach,
                "must lie within 100000 cells of the detector"};
    }
    return {"the value", -FLT_MAX, true, FLT_MAX, ""};
}

} // namespace

const char* contextValueName(ContextValue kind) {
    return rangeOf(kind).name;
}

std::optional<std::string> contextValueRefusal(ContextValue kind, double v) {
    if (!std::isfinite(v)) return "must be a finite number";
    if (v != 0 && std::fabs(v) < FLT_MIN) return "is too small for a single float (below 1.175494E-38)";
    const Range r = rangeOf(kind);
    const bool aboveLo = r.loIncluded ? v >= r.lo : v > r.lo;
    if (!aboveLo || v > r.hi) return std::string(r.what);
    return std::nullopt;
}

TypedNumber checkContextValue(ContextValue kind, const std::string& text) {
    TypedNumber n = checkTypedSingle(text);
    if (!n.value) return n;
    if (const auto why = contextValueRefusal(kind, *n.value)) {
        std::string name = contextValueName(kind);
        name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
        return {std::nullopt, name + " " + *why + ":  " + text};
    }
    return n;
}
