#include "masking/filter.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/numtext.h"

namespace filter {

const char* const kDefaultLine =
    "rectangle_H none 0 0 0 0 0 0 0  0 0  0 0  0 0  0 0  0 0  0 0  0 0  0 0  0 0";

namespace {

struct TypeEntry {
    std::string_view name;
    int16_t code;
};
constexpr TypeEntry kTypes[] = {
    {"rectangle_H", 1},  {"rectangle_V", 2},       {"sector_Radius", 3},
    {"sector_Angle", 4}, {"2_rectangles", 5},      {"3_rectangles", 6},
    {"m_rectangles", 6}, {"oblique_rectangle", 7}, {"spikes", 8},
};

bool blankText(std::string_view text) {
    return text.find_first_not_of(' ') == std::string_view::npos;
}

int32_t whole(const std::string& text) {
    return wholeOf(text).value_or(0);
}

float valueOf(const std::string& text) {
    return static_cast<float>(strictNumber(text).value_or(0));
}

} // namespace

int16_t typeCode(std::string_view name) {
    for (const TypeEntry& t : kTypes)
        if (t.name == name) return t.code;
    return 0;
}

int boxCount(int16_t imask) {
    switch (imask) {
    case 3:
    case 4:
    case 6:
        return 24;
    case 5:
        return 8;
    case 7:
    case 8:
        return 0;
    default:
        return 4;
    }
}

bool isSectorType(std::string_view name) {
    return name == "sector_Radius" || name == "sector_Angle";
}

bool isRectangleCode(int16_t imask) {
    return imask == 1 || imask == 2 || imask == 5 || imask == 6;
}

int16_t symmetryCode(std::string_view text) {
    if (text == "X_axis") return 1;
    if (text == "Y_axis") return 2;
    if (text == "centre") return 3;
    return 0;
}

std::string repeatText(std::string_view text) {
    if (blankText(text) || text == "none") return "0";
    return std::string(text);
}

std::optional<int32_t> repeatCount(std::string_view text) {
    if (blankText(text) || text == "none") return 0;
    return wholeOf(text);
}

std::optional<int16_t> wholeOf(std::string_view text) {
    const std::optional<double> v = strictNumber(text);
    if (!v || !std::isfinite(*v)) return std::nullopt;
    const double w = std::nearbyint(*v);
    if (w < INT16_MIN || w > INT16_MAX) return std::nullopt;
    return static_cast<int16_t>(w);
}

std::optional<std::string> refusedPart(std::string_view text, std::string_view checked,
                                       std::string_view bad) {
    if (bad != "0") return std::string(bad);
    if (blankText(checked) || wholeOf(checked)) return std::nullopt;
    return std::string(text);
}

std::string fileLine(const Definition& d, int ncoord) {
    std::string line = d.type + " " + d.symmetry + " " + d.repeat + " ";
    for (int i = 0; i < kBoxes; ++i) line += i < ncoord ? d.boxes[static_cast<size_t>(i)] + " " : "0 ";
    return line;
}

Definition readLine(std::string_view line) {
    return history::parseFilterLine(line.empty() ? std::string_view(kDefaultLine) : line);
}

Definition fullRing(float EradBC, int32_t nx) {
    Definition d{"sector_Radius", "none", "0", {}};
    d.boxes.fill("0");
    d.boxes[0] = "0.";
    d.boxes[1] = "360.";
    d.boxes[2] = generalSingle(EradBC);
    d.boxes[3] = generalDouble(static_cast<double>(nx) * 11 / 20);
    return d;
}

std::string copyAngleText(int j, int32_t n, bool centre, int32_t start) {
    const double turn = centre ? 180.0 : 360.0;
    return generalDouble(j * turn / static_cast<double>(static_cast<float>(n)) + start);
}

int sectorCount(const Array1<std::string>& coordText) {
    for (int g = 6; g >= 1; --g)
        for (int c = 0; c < 4; ++c)
            if (valueOf(coordText(4 * (g - 1) + c)) != 0) return g;
    return 1;
}

void applyCoordinates(const Array1<std::string>& coordText, const ApplyInput& in, Array1<int32_t>& IXM,
                      Array1<int32_t>& JXM, Array1<float>& repeatTab) {
    const bool radius = in.type == "sector_Radius", angle = in.type == "sector_Angle";
    // The typed sectors, one pair each: angles for curves versus the radius, outer and inner radius for
    // curves versus the angle.
    if (radius || angle) {
        const int count = sectorCount(coordText);
        repeatTab(24) = static_cast<float>(2 * count);
        for (int g = 1; g <= count; ++g) {
            const int b = 4 * (g - 1);
            repeatTab(2 * g - 2) = static_cast<float>(whole(coordText(radius ? b : b + 3)));
            repeatTab(2 * g - 1) = static_cast<float>(whole(coordText(radius ? b + 1 : b + 2)));
        }
    }

    const int ncoord = boxCount(in.imask);
    for (int i = 0; i < kBoxes; ++i) {
        if (i >= ncoord) {
            IXM(i) = 0;
            continue;
        }
        IXM(i) = whole(coordText(i));
        if (in.oneDimensional) {
            if (i == 1 && IXM(1) > in.nx) IXM(1) = in.nx;
            JXM(i) = IXM(i);
        }
    }
    // A sector's radii: outer in 2 and 3, inner in 4 and 5, whichever order they were typed in.
    if (radius || angle) {
        const int32_t r1 = whole(coordText(2)), r2 = whole(coordText(3));
        IXM(2) = IXM(3) = std::max(r1, r2);
        IXM(4) = IXM(5) = std::min(r1, r2);
    }

    if (in.nrepeat <= 1) return;
    // Six copies at most: the window allows no more, and the table holds no more pairs.
    const int32_t n = std::min(in.nrepeat, kMaxRepeat);
    repeatTab(24) = static_cast<float>(2 * n);
    for (int32_t k = 1; k <= n; ++k) {
        if (radius) {
            const double turn = in.centre ? 180.0 : 360.0;
            const auto a = static_cast<int16_t>(std::nearbyint((k - 1) * turn / n));
            repeatTab(2 * k - 2) = static_cast<float>(a + IXM(0));
            repeatTab(2 * k - 1) = static_cast<float>(a + IXM(1));
        } else if (angle) {
            // n steps make 90 % of the way from the first ring's outer radius to half the detector.
            const auto step =
                static_cast<float>(static_cast<float>((in.nx / 2.0 - whole(coordText(3))) / n) * 0.9);
            const auto d = static_cast<int16_t>(std::nearbyint(static_cast<float>(k - 1) * step));
            repeatTab(2 * k - 2) = static_cast<float>(d + IXM(2));
            repeatTab(2 * k - 1) = static_cast<float>(d + IXM(4));
        }
    }
}

} // namespace filter
