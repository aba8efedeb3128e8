#pragma once
// What the PNPI, Julich_USANS, GKSS, CAEP, CAEP64 and Julich readers share: opening a file within the
// size its format allows, the reports of a missing file and of a file of another kind, the slot
// defaults, and square maps made from value lists.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/logs.h"
#include "formats/line_source.h"
#include "state/arrays.h"

// A square detector image in buffer order (column by column), with its smallest and largest value.
struct SquareImage {
    int32_t side = 0;
    Array1<float> values;
    float Imin = 0, Imax = 0;
};

// Next non-empty item of a list (an item ends at a comma or a line end, blanks before it skipped): blank
// lines and a comma at a line end give no value. False at the end.
bool nextListItem(LineSource& in, std::string& item);

// The words of a line, split at runs of blanks and tabs.
std::vector<std::string_view> blankSeparatedWords(std::string_view line);

// The most values a list file may hold, and the largest such file.
constexpr size_t kMaxListValues = 1000000;
constexpr std::uint64_t kMaxListFileBytes = textFileLimit(kMaxListValues);

// The values of a square list file (PNPI, Julich_USANS), each item through `value` (nothing: not a value
// of the file, named `what` in the refusal). Throws NotOfKind when there is none or more than
// kMaxListValues: the count is checked as the items come.
template <class Value> std::vector<float> squareListValues(LineSource& in, Value value, const char* what) {
    std::vector<float> list;
    std::string item;
    while (nextListItem(in, item)) {
        if (list.size() == kMaxListValues)
            throw NotOfKind{"it holds more than " + std::to_string(kMaxListValues) + " values"};
        const std::optional<float> v = value(item);
        if (!v) throw NotOfKind{quotedExcerpt(item) + " is not " + what};
        list.push_back(*v);
    }
    if (list.empty()) throw NotOfKind{"it holds no values"};
    return list;
}
// The side of the map of n listed values; throws NotOfKind when n is not a square.
int32_t squareListSide(size_t n);

// An item as a 32-bit integer, halves to even; nothing when it is not a number in that range.
std::optional<int32_t> wholeItem(std::string_view item);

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
