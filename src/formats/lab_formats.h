#pragma once
// What the PNPI, Julich_USANS, GKSS, CAEP, CAEP64 and Julich readers share: reading a file whole, the
// reports of a missing file and of a file of another kind, the slot defaults, and square maps made
// from value lists.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "state/arrays.h"

// Thrown by a decoder for a file that is not of its reader's kind; `why` says what gave it away.
struct NotOfKind {
    std::string why;
};

// A square detector image in buffer order (column by column), with its smallest and largest value.
struct SquareImage {
    int32_t side = 0;
    Array1<float> values;
    float Imin = 0, Imax = 0;
};

// The content of a file, without a UTF-8 byte-order mark; nothing when it is missing or cannot be read.
std::optional<std::string> fileText(const std::string& path);

// The items of a text (an item ends at a comma or a line end, blanks before it skipped), empty ones
// left out: blank lines and a comma at a line end give no value.
std::vector<std::string> listItems(const std::string& text);

// The words of a line, split at runs of blanks and tabs.
std::vector<std::string_view> blankSeparatedWords(std::string_view line);

// The most values a list file may hold.
constexpr size_t kMaxListValues = 1000000;

// The items of a square list file (PNPI, Julich_USANS); throws NotOfKind when there is none or more than
// kMaxListValues.
std::vector<std::string> squareListItems(const std::string& text);
// The side of the map of n listed values; throws NotOfKind when n is not a square.
int32_t squareListSide(size_t n);

// An item as a 32-bit integer, halves to even; nothing when it is not a number in that range.
std::optional<int32_t> wholeItem(std::string_view item);
// An item as a single float; nothing when it is not a number a single float holds.
std::optional<float> singleItem(std::string_view item);

// The side of a square of n cells; 0 when n is not a square.
int32_t exactSide(int64_t n);

// The square map of side s from a list given row by row, column fastest: list row r becomes map row r,
// or s + 1 - r with `bottomUp`. The cells the list does not reach stay 0; values beyond s * s are not
// used. Imin and Imax are those of the cells.
SquareImage squareMap(const std::vector<float>& list, int32_t side, bool bottomUp);

// "the following file was not found:" and the path; result 11.
int32_t reportMissingFile(const std::string& reader, const std::string& path);
// "Type of file : <path> is unknown" and why, also into the debug log; result 10.
int32_t reportUnknownType(const std::string& reader, const std::string& path, const std::string& why);
// False, after telling the user, for a slot outside 1..20.
bool slotInRange(int16_t s);

// These formats hold counts without errors: the errors come from the counts.
void markRawCounts();
// Zero monitor, counting time and transmission of slot s become 1, with their texts.
void defaultSlotValues(int16_t s);
// A refused PNPI or GKSS file leaves its slot empty: monitor, transmission, wavelength, distance,
// thickness, centre and beam-catcher radius 0, their texts "0".
void clearSlotValues(int16_t s);
