#pragma once
// The filter definition as data: type and symmetry codes, the number of boxes a type uses, the line of
// datv/VRQfilter.txt, and the coordinates, sector pairs and repeated sectors derived from the validated
// box texts. No window here: the filter window (masking/ffilter.h) reads and sets the boxes.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/history.h"
#include "state/arrays.h"

namespace filter {

constexpr int kBoxes = 24;
// The window's texts: type, symmetry, repeat and the 24 boxes (box 4(g - 1) + c is column c of group g).
using Definition = history::FilterRecord;
using Boxes = std::array<std::string, kBoxes>;

// The line used when datv/VRQfilter.txt is missing or empty.
extern const char* const kDefaultLine;

// Type code of a type name: 1 "rectangle_H", 2 "rectangle_V", 3 "sector_Radius", 4 "sector_Angle",
// 5 "2_rectangles", 6 "3_rectangles" or "m_rectangles", 7 "oblique_rectangle", 8 "spikes", 0 otherwise.
int16_t typeCode(std::string_view name);
// Boxes a type code uses: 4 for 0, 1 and 2; 24 for 3, 4 and 6; 8 for 5; none for 7 and 8.
int boxCount(int16_t imask);
bool isSectorType(std::string_view name);
bool isRectangleCode(int16_t imask);
// 0 "none", 1 "X_axis", 2 "Y_axis", 3 "centre"; any other text 0.
int16_t symmetryCode(std::string_view text);

// The repeat box: a blank text or "none" is "0". The count of a number is its nearest whole value
// (halves to even); nothing for a text that is no number or lies outside 16 bits.
std::string repeatText(std::string_view text);
std::optional<int32_t> repeatCount(std::string_view text);
// The most copies of a sector the window makes.
constexpr int32_t kMaxRepeat = 6;

// Whole value of a coordinate text: the nearest whole number (halves to even) within 16 bits; nothing
// for a text that is no number or lies outside.
std::optional<int16_t> wholeOf(std::string_view text);

// What keeps a box text from being applied: nothing when it is a number within 16 bits (or empty,
// applied as 0). `checked` is the text after the character check, `bad` the character it refused ("0"
// for none); a text that passed the check but is no usable number is refused whole.
std::optional<std::string> refusedPart(std::string_view text, std::string_view checked, std::string_view bad);

// The line of datv/VRQfilter.txt: type, symmetry, repeat, then each used box as it stands and a blank,
// then "0 " for every other box.
std::string fileLine(const Definition& d, int ncoord);
// Reads a definition line (file or history record); an empty text gives the default line's definition.
Definition readLine(std::string_view line);

// The full ring of the regrouping modes: "sector_Radius", "none", "0", boxes 0 to 360 degrees from the
// beam-catcher radius to 0.55 of the detector width, the other boxes "0".
Definition fullRing(float EradBC, int32_t nx);

// Text of copy j (1..n - 1) of a repeated sector's angle: j x 360 / n (180 with centre symmetry) after
// the first sector's angle `start`.
std::string copyAngleText(int j, int32_t n, bool centre, int32_t start);

// Highest group (6 down to 1) whose four values are not all 0; 1 when every group is 0.
int sectorCount(const Array1<std::string>& coordText);

// What the apply derives from the validated texts: IXM (and JXM of the used boxes for one-dimensional
// data), then the sector pairs of repeatTab, typed or repeated.
struct ApplyInput {
    std::string_view type; // type name as chosen
    int16_t imask = 0;
    bool centre = false; // centre symmetry
    int32_t nrepeat = 0;
    bool oneDimensional = false;
    int32_t nx = 0;
    int32_t ny = 0; // rows of the detector, for the check of the numbers only
};
void applyCoordinates(const Array1<std::string>& coordText, const ApplyInput& in, Array1<int32_t>& IXM,
                      Array1<int32_t>& JXM, Array1<float>& repeatTab);

// The message of a sector without an outer radius.
extern const char* const kCoordinatesMessage;
// The name of box 0..23 as the window's table heads it: "Xmax of row 1", "Rmin of row 2" (a sector type).
std::string boxName(int box, bool sector);

// A number the filter cannot use: the box it stands in (0..23, or kRepeatBox) and what to tell the user.
constexpr int kRepeatBox = -1;
struct Refusal {
    int box = 0;
    std::string message;
};
// The first number among the boxes the type reads (validated texts) that the filter cannot use: a
// sector angle outside what the cell test and the outline agree on (a start from -360 to 360, an end
// from 0 to 360, at most one turn), a radius below 0, a sector without outer radius, copies of a ring
// that would pass the centre; a rectangle whose Xmax or Ymax lies below its Xmin or Ymin, or that lies
// wholly beside the nx x ny detector (two-dimensional data). A row of four zeros is no rectangle.
// Nothing when every number can be used.
std::optional<Refusal> refusedNumbers(const Array1<std::string>& coordText, const ApplyInput& in);

// Rows (0 to 5) whose Rmin lies above their Rmax: a sector type puts those radii in order.
std::vector<int> reversedRadii(const Array1<std::string>& coordText);

} // namespace filter
