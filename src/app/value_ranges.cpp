#include "app/value_ranges.h"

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
    bool zeroRefused = false; // within lo .. hi
};

Range rangeOf(ContextValue kind, ValueEntry entry) {
    const bool fileRow = entry == ValueEntry::FileRow || entry == ValueEntry::DataFileRow;
    const bool dataFile = entry == ValueEntry::DataFile || entry == ValueEntry::DataFileRow;
    switch (kind) {
    case ContextValue::Monitor:
        return {"the monitor", 0, false, FLT_MAX, "must be above 0"};
    case ContextValue::CountTime:
        return {"the counting time", 0, true, FLT_MAX, "must not be below 0"};
    case ContextValue::Transmission:
        if (dataFile && fileRow)
            return {"the transmission", -1, true, 1,
                    "must lie from -1 to 1 (0 is taken as 1; below 0 the intensities are inverted)"};
        if (dataFile) {
            Range r{"the transmission", -1, true, 1,
                    "must lie from -1 to 1 and not be 0 (below 0 the intensities are inverted)"};
            r.zeroRefused = true; // 0 stands for "not given" there
            return r;
        }
        if (fileRow) return {"the transmission", 0, true, 1, "must lie from 0 to 1 (0 stands for none)"};
        return {"the transmission", 0, false, 1, "must lie above 0 and at most 1"};
    case ContextValue::Wavelength:
        return {"the wavelength", 0, false, FLT_MAX, "must be above 0"};
    case ContextValue::Distance:
        return {"the distance", 0, false, kDistanceReach, "must lie above 0 and at most 1000000 mm"};
    case ContextValue::CellSize:
        return {"the cell size", 0, false, FLT_MAX, "must be above 0"};
    case ContextValue::Thickness:
        if (fileRow) return {"the thickness", 0, true, FLT_MAX, "must not be below 0 (0 is taken as 1)"};
        return {"the thickness", 0, false, FLT_MAX, "must be above 0"};
    case ContextValue::Radius:
        return {"the beam-catcher radius", 0, true, FLT_MAX, "must not be below 0"};
    case ContextValue::CentreX:
        return {"the centre X", -kCentreReach, true, kCentreReach, "must lie from -20000 to 20000 cells"};
    case ContextValue::CentreY:
        return {"the centre Y", -kCentreReach, true, kCentreReach, "must lie from -20000 to 20000 cells"};
    case ContextValue::WaterFactor:
        return {"the water factor", 0, true, FLT_MAX, "must not be below 0 (0 is taken as 1)"};
    case ContextValue::CadmiumAverage:
        return {"the cadmium average", -FLT_MAX, true, FLT_MAX, ""};
    case ContextValue::CadmiumMonitor:
        return {"the cadmium monitor", -FLT_MAX, true, FLT_MAX, ""};
    }
    return {"the value", -FLT_MAX, true, FLT_MAX, ""};
}

} // namespace

const char* contextValueName(ContextValue kind) {
    return rangeOf(kind, ValueEntry::Any).name;
}

std::optional<std::string> contextValueRefusal(ContextValue kind, double v, ValueEntry entry) {
    if (!std::isfinite(v)) return "must be a finite number";
    if (v != 0 && std::fabs(v) < FLT_MIN) return kTooSmallForSingle;
    // The rule holds for the single the number stands for: 3.4028235E+38, the program's text of the largest
    // single, reads a little beyond it.
    if (const std::optional<float> single = nearestSingle(v)) v = *single;
    // A single is written with seven digits, and the smallest normal one and the one after it are written
    // 1.175494E-38, which reads back below the smallest: taken, they would be written where they cannot be
    // read.
    if (v != 0 && std::fabs(v) < 2 * FLT_MIN &&
        std::fabs(strictNumber(generalSingle(static_cast<float>(v))).value_or(0)) < FLT_MIN)
        return kTooSmallForSingle;
    const Range r = rangeOf(kind, entry);
    const bool aboveLo = r.loIncluded ? v >= r.lo : v > r.lo;
    if (!aboveLo || v > r.hi || (r.zeroRefused && v == 0)) return std::string(r.what);
    return std::nullopt;
}

CheckedValue contextItem(ContextValue kind, std::string_view text, ValueEntry entry) {
    const std::optional<double> number = recordNumber(text);
    if (!number) return {std::nullopt, "is not a number"};
    const std::optional<float> v = nearestSingle(*number);
    if (!v) return {std::nullopt, "is beyond the single floats"};
    // The rule takes the number as written: one that only a 0 stands for is too small, not that 0.
    if (auto why = contextValueRefusal(kind, *number, entry)) return {std::nullopt, std::move(*why)};
    return {v, {}};
}
