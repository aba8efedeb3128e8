/*
 * Turns the text typed in a filter's coordinate boxes into the number tables IXM, JXM and
 * repeatTab, and checks that text for values that make no usable shape. A type name becomes a
 * small code, and the code decides how many boxes are read and which check applies. refusedNumbers
 * returns the first bad box with a message; applyCoordinates checks nothing itself and reads
 * unusable text as 0, so the check belongs before it. A definition also travels as one line of
 * text, through readLine and fileLine. No state is kept here between calls: results go into the
 * caller's arrays.
 */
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
// Two names share code 6, so a code cannot be turned back into one name.
constexpr TypeEntry kTypes[] = {
    {"rectangle_H", 1},  {"rectangle_V", 2},       {"sector_Radius", 3},
    {"sector_Angle", 4}, {"2_rectangles", 5},      {"3_rectangles", 6},
    {"m_rectangles", 6}, {"oblique_rectangle", 7}, {"spikes", 8},
};

bool blankText(std::string_view text) {
    return text.find_first_not_of(' ') == std::string_view::npos;
}

// Text that is no number, or that rounds to a value outside 16 bits, counts as 0: "40000" gives 0.
int32_t whole(const std::string& text) {
    return wholeOf(text).value_or(0);
}

float valueOf(const std::string& text) {
    return singleOfText(text).value_or(0);
}

} // namespace

// The name must match exactly. An unknown one gives 0, which boxCount treats as a four-box shape
// and refusedNumbers lets pass.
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
    // These types read no boxes, so applyCoordinates sets their whole IXM to 0.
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

// Unlike repeatText, which keeps any other text as it is, this gives nothing for text that is no
// whole number, so a caller can tell a typing error from no repeat.
std::optional<int32_t> repeatCount(std::string_view text) {
    if (blankText(text) || text == "none") return 0;
    return wholeOf(text);
}

std::optional<int16_t> wholeOf(std::string_view text) {
    const std::optional<double> v = strictNumber(text);
    if (!v || !std::isfinite(*v)) return std::nullopt;
    // Rounding comes before the range test, so 32767.4 is accepted as 32767. Halves go to the even
    // neighbour in the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
    const double w = std::nearbyint(*v);
    if (w < INT16_MIN || w > INT16_MAX) return std::nullopt;
    return static_cast<int16_t>(w);
}

// A bad part other than "0" is passed on first. Otherwise the checked part may be blank or a whole
// number; if it is neither, the full text is returned, not just the checked part.
std::optional<std::string> refusedPart(std::string_view text, std::string_view checked,
                                       std::string_view bad) {
    if (bad != "0") return std::string(bad);
    if (blankText(checked) || wholeOf(checked)) return std::nullopt;
    return std::string(text);
}

std::string fileLine(const Definition& d, int ncoord) {
    std::string line = d.type + " " + d.symmetry + " " + d.repeat + " ";
    // Boxes past ncoord are written as 0, so the line has the same number of fields for every
    // type.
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
    // The outer radius is 0.55 of the width, a little over half: 200 columns give 110. The cast
    // keeps the fraction, so 101 columns give 55.55.
    d.boxes[3] = generalDouble(static_cast<double>(nx) * 11 / 20);
    return d;
}

// The angle of copy j, not turned back into one full turn. With n 4 and start 30, copy 1 is at 120
// degrees, or at 75 when centre halves the turn.
std::string copyAngleText(int j, int32_t n, bool centre, int32_t start) {
    const double turn = centre ? 180.0 : 360.0;
    return generalDouble(j * turn / static_cast<double>(static_cast<float>(n)) + start);
}

int sectorCount(const Array1<std::string>& coordText) {
    // Searches from the last row down, so an empty row between filled ones still counts: rows 1
    // and 3 filled give 3. With nothing typed the answer is 1.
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
        // Entry 24 holds the number of entries in use, two for each pair.
        repeatTab(24) = static_cast<float>(2 * count);
        for (int g = 1; g <= count; ++g) {
            const int b = 4 * (g - 1);
            // A ring's pair is stored outer radius first: 20 to 50 becomes 50, 20. A sector's pair
            // is start angle, then end angle.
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
            // The cut must come before the copy into JXM, so that both tables hold the same end.
            if (i == 1 && IXM(1) > in.nx) IXM(1) = in.nx;
            JXM(i) = IXM(i);
        }
    }
    // A sector's radii: outer in 2 and 3, inner in 4 and 5, whichever order they were typed in.
    if (radius || angle) {
        // This overwrites what the loop put in entries 2 to 5, so it must follow it. Radii 20 and
        // 50 give 50 in 2 and 3, and 20 in 4 and 5.
        const int32_t r1 = whole(coordText(2)), r2 = whole(coordText(3));
        IXM(2) = IXM(3) = std::max(r1, r2);
        IXM(4) = IXM(5) = std::min(r1, r2);
    }

    // Beyond this point the pairs of the typed rows are replaced by copies of the first row.
    if (in.nrepeat <= 1) return;
    // Six copies at most: the window allows no more, and the table holds no more pairs.
    const int32_t n = std::min(in.nrepeat, kMaxRepeat);
    repeatTab(24) = static_cast<float>(2 * n);
    for (int32_t k = 1; k <= n; ++k) {
        if (radius) {
            const double turn = in.centre ? 180.0 : 360.0;
            const auto a = static_cast<int16_t>(std::nearbyint((k - 1) * turn / n));
            // A copy turned past a full turn is turned back into it: the cell test takes angles up to
            // 360 degrees only.
            int32_t start = a + IXM(0), end = a + IXM(1);
            while (start >= 360) start -= 360;
            while (end > 360) end -= 360;
            repeatTab(2 * k - 2) = static_cast<float>(start);
            repeatTab(2 * k - 1) = static_cast<float>(end);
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

const char* const kCoordinatesMessage =
    "There is a problem with the filter/mask coordinates: check the coordinates table";

// The box index counts from 0 and the row in the text from 1: box 5 of a rectangle is "Xmax of row
// 2".
std::string boxName(int box, bool sector) {
    static const char* const rectangle[] = {"Xmin", "Xmax", "Ymin", "Ymax"};
    static const char* const angles[] = {"Ang_min", "Ang_max", "Rmin", "Rmax"};
    // Through a pointer: g++ 12's undefined-behaviour checks drop the index of a `(c ? a : b)[i]`.
    const char* const* names = sector ? angles : rectangle;
    return std::string(names[box % 4]) + " of row " + std::to_string(box / 4 + 1);
}

namespace {

Refusal refuse(int box, bool sector, int32_t value, const std::string& why) {
    return {box, boxName(box, sector) + " is " + std::to_string(value) + ": " + why};
}

std::optional<Refusal> sectorRefusal(const Array1<std::string>& t, const ApplyInput& in) {
    const bool byRadius = in.imask == 3;
    // With copies only the first typed row is used, so the others are not checked.
    const int rows = in.nrepeat > 1 ? 1 : sectorCount(t);
    for (int row = 0; row < rows; ++row) {
        const int b = 4 * row;
        // Each sector by radius has its angles, and they all take the first row's radii; each ring by
        // angle has its radii, and they all take the first row's angles.
        if (byRadius || row == 0) {
            const int32_t start = whole(t(b)), end = whole(t(b + 1));
            if (start < -360 || start > 360)
                return refuse(b, true, start, "a sector starts between -360 and 360 degrees");
            if (end < 0 || end > 360)
                return refuse(
                    b + 1, true, end,
                    "a sector ends between 0 and 360 degrees (330 to 30, or -30 to 30, runs across 0 "
                    "degrees)");
            // From -90 to 300 would be 390 degrees and is refused. A start above the end is
            // allowed, as the sector then runs across 0.
            if (start < 0 && end - start > 360)
                return refuse(b + 1, true, end,
                              "from Ang_min " + std::to_string(start) + " the sector turns more than once");
        }
        if (!byRadius || row == 0) {
            const int32_t inner = whole(t(b + 2)), outer = whole(t(b + 3));
            if (inner < 0) return refuse(b + 2, true, inner, "a radius cannot be below 0");
            if (outer < 0) return refuse(b + 3, true, outer, "a radius cannot be below 0");
            if (std::max(inner, outer) == 0) return Refusal{b + 3, kCoordinatesMessage};
        }
    }
    // Copies of a sector by radius only change its angles, so just the rings need the check below.
    if (byRadius || in.nrepeat <= 1) return std::nullopt;
    // Copies of a ring step towards half the detector: inwards from a ring beyond it.
    Array1<int32_t> IXM{0, kBoxes - 1}, JXM{0, kBoxes - 1};
    Array1<float> repeatTab{0, 25};
    // Runs the real calculation on scratch tables, so the radii tested are the ones that would be
    // applied.
    applyCoordinates(t, in, IXM, JXM, repeatTab);
    const int copies = static_cast<int>(repeatTab(24)) / 2;
    for (int k = 1; k <= copies; ++k) {
        const auto outer = static_cast<int32_t>(std::nearbyint(repeatTab(2 * k - 2)));
        const auto inner = static_cast<int32_t>(std::nearbyint(repeatTab(2 * k - 1)));
        // An inner radius of 0 is allowed, an outer one is not. With 100 columns, a ring from 5 to
        // 200 and 3 copies, the step is -45, so copy 2 has an inner radius of -40 and is refused.
        if (inner < 0 || outer <= 0)
            return Refusal{kRepeatBox, "Repeat is " + std::to_string(in.nrepeat) + ": copy " +
                                           std::to_string(k) + " of the ring would have a radius of " +
                                           std::to_string(std::min(inner, outer)) +
                                           " cells; make fewer copies or a ring inside half the detector"};
    }
    return std::nullopt;
}

std::optional<Refusal> rectangleRefusal(const Array1<std::string>& t, const ApplyInput& in) {
    const int rows = in.imask == 6 ? 6 : in.imask == 5 ? 2 : 1;
    for (int row = 0; row < rows; ++row) {
        const int b = 4 * row;
        const int32_t x0 = whole(t(b)), x1 = whole(t(b + 1)), y0 = whole(t(b + 2)), y1 = whole(t(b + 3));
        // A row of zeros counts as not filled in and is passed over, even between filled rows.
        if (x0 == 0 && x1 == 0 && y0 == 0 && y1 == 0) continue;
        // A second rectangle without Xmin is the first one turned.
        if (in.imask == 5 && row == 1 && x0 == 0) continue;
        if (x1 < x0) return refuse(b + 1, false, x1, "it lies below Xmin " + std::to_string(x0));
        // A curve's points are a range of columns: its rows are not read, its ends are cut to the points.
        if (in.oneDimensional) continue;
        if (y1 < y0) return refuse(b + 3, false, y1, "it lies below Ymin " + std::to_string(y0));
        // Without a known detector size only the order of the corners can be checked.
        if (in.nx <= 0 || in.ny <= 0) continue;
        // Only a rectangle wholly outside the detector is refused: with 200 columns, 150 to 300
        // passes and 201 to 300 does not.
        if (x0 > in.nx) return refuse(b, false, x0, "the detector has " + std::to_string(in.nx) + " columns");
        if (x1 < 1) return refuse(b + 1, false, x1, "the detector's columns start at 1");
        if (y0 > in.ny)
            return refuse(b + 2, false, y0, "the detector has " + std::to_string(in.ny) + " rows");
        if (y1 < 1) return refuse(b + 3, false, y1, "the detector's rows start at 1");
    }
    return std::nullopt;
}

} // namespace

std::optional<Refusal> refusedNumbers(const Array1<std::string>& coordText, const ApplyInput& in) {
    if (in.imask == 3 || in.imask == 4) return sectorRefusal(coordText, in);
    if (isRectangleCode(in.imask)) return rectangleRefusal(coordText, in);
    return std::nullopt;
}

// Gives row indexes from 0. A row with an unreadable radius is left out rather than read as 0, and
// equal radii do not count as reversed.
std::vector<int> reversedRadii(const Array1<std::string>& coordText) {
    std::vector<int> rows;
    for (int row = 0; row < kBoxes / 4; ++row) {
        const std::optional<int16_t> inner = wholeOf(coordText(4 * row + 2)),
                                     outer = wholeOf(coordText(4 * row + 3));
        if (inner && outer && *inner > *outer) rows.push_back(row);
    }
    return rows;
}

} // namespace filter
