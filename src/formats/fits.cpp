#include "formats/fits.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#include <xmmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "app/logs.h"
#include "app/utilities.h"
#include "formats/cells_without_data.h"
#include "formats/map_storage.h"
#include "formats/single_values.h"
#include "formats/slot_values.h"
#include "platform/bridges/fits_bridge.h"
#include "platform/forms/message_box.h"
#include "platform/numtext.h"
#include "reduction/wide_vectors.h"
#include "state/program_state.h"

namespace {

constexpr int32_t kCardLength = 80;
constexpr size_t kBlockLength = 2880; // a header is made of blocks of 36 cards
constexpr int32_t kCorner = 44;       // a corner triangle: a, b <= 44, a + b <= 45
constexpr int32_t kLargestBin = 4;    // the largest binning of the input form
constexpr float kCellSize = 0.348f;
const std::string kLibraryError = "Attention, erreur lors de la lecture de l'image fit";

void log(const std::string& text) {
    g.istat = writeLog(text);
}

int32_t refuse(const std::string& path, const std::string& why) {
    log("In FVreadFIT  refused " + path + ": " + why);
    forms::MsgBox(kLibraryError + "\n\r" + path + "\n\r" + why);
    return 10;
}

// A failed call of the FITS library, by its status and the library's word for it.
std::string libraryFailure(int32_t status) {
    return "status " + plainText(status) + " of the FITS library (" + qfits_status_text(status) + ")";
}

// Visits the cells of the four corner triangles of an nx x ny map, as (column, row); a cell shared by
// two triangles of a small map is visited twice.
template <class F> void forEachCornerCell(int32_t nx, int32_t ny, F f) {
    for (int32_t a = 1; a <= kCorner; ++a)
        for (int32_t b = 1; a + b <= kCorner + 1; ++b)
            for (const int32_t c : {a, nx + 1 - a})
                for (const int32_t r : {b, ny + 1 - b})
                    if (c >= 1 && c <= nx && r >= 1 && r <= ny) f(c, r);
}

// Rows of a corner triangle at each end of column c of a map nx wide: a cell (c, r) lies in one when
// its distances a and b (from 1) to the nearest side and end satisfy a, b <= 44 and a + b <= 45.
int32_t cornerDepth(int32_t c, int32_t nx) {
    const int32_t a = std::min(c, nx + 1 - c);
    return a >= 1 && a <= kCorner ? kCorner + 1 - a : 0;
}

template <bool Clamp> float cellOf(int32_t v) {
    return Clamp ? std::max(static_cast<float>(v), 0.0f) : static_cast<float>(v);
}

// The value at p, whose bytes stand most significant first when `BigEndian` (as the file has them).
template <bool BigEndian> int32_t sampleAt(const int32_t* p) {
    if constexpr (!BigEndian || std::endian::native == std::endian::big) {
        return *p;
    } else {
        const auto u = std::bit_cast<uint32_t>(*p);
        return std::bit_cast<int32_t>((u >> 24) | ((u >> 8) & 0xff00u) | ((u << 8) & 0xff0000u) | (u << 24));
    }
}

#ifdef __SSE2__
template <bool BigEndian> __m128i samplesAt(const int32_t* p) {
    __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    if constexpr (BigEndian) { // the halves of each value swapped, then the bytes of each half
        x = _mm_shufflehi_epi16(_mm_shufflelo_epi16(x, _MM_SHUFFLE(2, 3, 0, 1)), _MM_SHUFFLE(2, 3, 0, 1));
        x = _mm_or_si128(_mm_slli_epi16(x, 8), _mm_srli_epi16(x, 8));
    }
    return x;
}
#endif

// Pixels (c, r) of the file's rows, c in c0..c1 and r in r0..r1, go to cell (c - dc, r - dr) of the
// column-by-column map.
struct TurnArea {
    int32_t c0, c1, r0, r1, dc, dr;
};

// The turn of an area into the map's columns as numbers (0 for those below 0 when `Clamp`) less
// `offset`, in square tiles so that the rows read and the columns written both stay in the cache; within
// a tile, blocks of columns and rows are turned in registers. `BigEndian`: the pixels hold the file's
// bytes.
template <bool Clamp, bool BigEndian> struct Turn {
    static constexpr int32_t kTile = 32;
    std::span<const int32_t> pixels;
    int32_t nx;
    TurnArea a;
    float offset;
    float* cells;
    size_t ny;

    // Column c of the area in the map, indexed by the file's row.
    float* columnOf(int32_t c) const {
        return cells + static_cast<size_t>(c - a.dc - 1) * ny - static_cast<size_t>(a.dr + 1);
    }
    const int32_t* pixel(int32_t c, int32_t r) const {
        return pixels.data() + static_cast<size_t>(r - 1) * static_cast<size_t>(nx) +
               static_cast<size_t>(c - 1);
    }
    float cell(int32_t c, int32_t r) const {
        return cellOf<Clamp>(sampleAt<BigEndian>(pixel(c, r))) - offset;
    }
    // The cells of columns c0..c1 and rows r0..r1 one by one: what the blocks leave.
    void oneByOne(int32_t c0, int32_t c1, int32_t r0, int32_t r1) const {
        for (int32_t c = c0; c <= c1; ++c) {
            float* column = columnOf(c);
            for (int32_t r = r0; r <= r1; ++r) column[r] = cell(c, r);
        }
    }
};

template <bool Clamp, bool BigEndian> void turnIntoColumns(const Turn<Clamp, BigEndian>& t) {
    const TurnArea& a = t.a;
    for (int32_t ct = a.c0; ct <= a.c1; ct += t.kTile)
        for (int32_t rt = a.r0; rt <= a.r1; rt += t.kTile) {
            const int32_t cEnd = std::min(ct + t.kTile - 1, a.c1), rEnd = std::min(rt + t.kTile - 1, a.r1);
            int32_t c = ct;
#ifdef __SSE2__
            // Four columns of four rows at a time.
            const __m128 less = _mm_set1_ps(t.offset);
            for (; c + 3 <= cEnd; c += 4) {
                float* const to[4] = {t.columnOf(c), t.columnOf(c + 1), t.columnOf(c + 2), t.columnOf(c + 3)};
                int32_t r = rt;
                for (; r + 3 <= rEnd; r += 4) {
                    __m128 row[4];
                    for (int32_t k = 0; k < 4; ++k) {
                        row[k] = _mm_cvtepi32_ps(samplesAt<BigEndian>(t.pixel(c, r + k)));
                        if constexpr (Clamp) row[k] = _mm_max_ps(row[k], _mm_setzero_ps());
                        row[k] = _mm_sub_ps(row[k], less);
                    }
                    _MM_TRANSPOSE4_PS(row[0], row[1], row[2], row[3]);
                    for (int32_t k = 0; k < 4; ++k) _mm_storeu_ps(to[k] + r, row[k]);
                }
                t.oneByOne(c, c + 3, r, rEnd);
            }
#endif
            t.oneByOne(c, cEnd, rt, rEnd);
        }
}

#if defined(__x86_64__) || defined(__i386__)
// The same turn eight columns of eight rows at a time, for a CPU with AVX2: each cell gets the same
// operations, so the same value.
template <bool Clamp, bool BigEndian>
[[gnu::target("avx2")]] void turnIntoColumnsWide(const Turn<Clamp, BigEndian>& t) {
    const TurnArea& a = t.a;
    const __m256 less = _mm256_set1_ps(t.offset);
    const __m256i swap = _mm256_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12, //
                                          3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12);
    for (int32_t ct = a.c0; ct <= a.c1; ct += t.kTile)
        for (int32_t rt = a.r0; rt <= a.r1; rt += t.kTile) {
            const int32_t cEnd = std::min(ct + t.kTile - 1, a.c1), rEnd = std::min(rt + t.kTile - 1, a.r1);
            int32_t c = ct;
            for (; c + 7 <= cEnd; c += 8) {
                float* to[8];
                for (int32_t k = 0; k < 8; ++k) to[k] = t.columnOf(c + k);
                int32_t r = rt;
                for (; r + 7 <= rEnd; r += 8) {
                    __m256 x[8];
                    for (int32_t k = 0; k < 8; ++k) {
                        __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(t.pixel(c, r + k)));
                        if constexpr (BigEndian) v = _mm256_shuffle_epi8(v, swap);
                        x[k] = _mm256_cvtepi32_ps(v);
                        if constexpr (Clamp) x[k] = _mm256_max_ps(x[k], _mm256_setzero_ps());
                        x[k] = _mm256_sub_ps(x[k], less);
                    }
                    __m256 p[8], q[8];
                    for (int32_t k = 0; k < 8; k += 2) {
                        p[k] = _mm256_unpacklo_ps(x[k], x[k + 1]);
                        p[k + 1] = _mm256_unpackhi_ps(x[k], x[k + 1]);
                    }
                    for (int32_t k = 0; k < 8; k += 4) {
                        q[k] = _mm256_shuffle_ps(p[k], p[k + 2], _MM_SHUFFLE(1, 0, 1, 0));
                        q[k + 1] = _mm256_shuffle_ps(p[k], p[k + 2], _MM_SHUFFLE(3, 2, 3, 2));
                        q[k + 2] = _mm256_shuffle_ps(p[k + 1], p[k + 3], _MM_SHUFFLE(1, 0, 1, 0));
                        q[k + 3] = _mm256_shuffle_ps(p[k + 1], p[k + 3], _MM_SHUFFLE(3, 2, 3, 2));
                    }
                    for (int32_t k = 0; k < 4; ++k) {
                        _mm256_storeu_ps(to[k] + r, _mm256_permute2f128_ps(q[k], q[k + 4], 0x20));
                        _mm256_storeu_ps(to[k + 4] + r, _mm256_permute2f128_ps(q[k], q[k + 4], 0x31));
                    }
                }
                t.oneByOne(c, c + 7, r, rEnd);
            }
            t.oneByOne(c, cEnd, rt, rEnd);
        }
}
#endif

template <bool Clamp, bool BigEndian>
void turn(std::span<const int32_t> pixels, int32_t nx, const TurnArea& a, float offset, float* cells,
          size_t ny) {
    const Turn<Clamp, BigEndian> t{pixels, nx, a, offset, cells, ny};
#if defined(__x86_64__) || defined(__i386__)
    if (wide_vectors::active()) return turnIntoColumnsWide(t);
#endif
    turnIntoColumns(t);
}

// Closes the file however the reading ends.
struct OpenFits {
    int32_t handle;
    int32_t& status;
    ~OpenFits() {
        if (handle == 0) return;
        qfits_close_file(handle, status);
        log("Status in   qfits_close_file=" + plainText(status));
    }
};

bool isPrintable(char c) {
    return c >= ' ' && c <= '~';
}

// "0xC3": a byte as a message names it.
std::string byteText(char c) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    const auto b = static_cast<unsigned char>(c);
    return std::string("0x") + kDigits[b >> 4] + kDigits[b & 15];
}

// Where the comment of a value card (value indicator "=" in column 9) begins: its "/" after the value, a
// "/" within a quoted text being part of the text (a quote within it is written twice); the card's end
// when it has none.
size_t commentStart(std::string_view card) {
    size_t p = card.find_first_not_of(' ', 9);
    if (p != std::string_view::npos && card[p] == '\'') {
        for (++p; p < card.size(); ++p)
            if (card[p] == '\'') {
                if (p + 1 < card.size() && card[p + 1] == '\'') {
                    ++p;
                } else {
                    ++p;
                    break;
                }
            }
    }
    return std::min(card.find('/', std::min(p, card.size())), card.size());
}

// A card of the header as the keyword scan is to see it, or why it is refused: a byte outside printable
// ASCII, which no header card holds, in its keyword or its value. Such bytes in its comment, or anywhere
// after the keyword of a commentary card (COMMENT, HISTORY, one without a value), become blanks: they
// name nothing, and a line end among them would shift the cards of the scan.
std::optional<std::string> cardRefusal(std::string& card, size_t number) {
    const std::string_view keyword = std::string_view(card).substr(0, 8);
    const auto bad = std::find_if_not(keyword.begin(), keyword.end(), isPrintable);
    if (bad != keyword.end())
        return "its card " + std::to_string(number) +
               " holds a byte other than printable ASCII in its keyword: " + byteText(*bad);
    const bool valueCard = card.size() > 8 && card[8] == '=' && keyword != "COMMENT " &&
                           keyword != "HISTORY " && keyword != "        ";
    const size_t comment = valueCard ? commentStart(card) : std::min<size_t>(8, card.size());
    const auto badValue = std::find_if_not(card.begin() + static_cast<long>(std::min<size_t>(8, comment)),
                                           card.begin() + static_cast<long>(comment), isPrintable);
    if (badValue != card.begin() + static_cast<long>(comment)) {
        const size_t last = keyword.find_last_not_of(' ');
        return "its card " + std::string(keyword.substr(0, last == std::string_view::npos ? 0 : last + 1)) +
               " holds a byte other than printable ASCII in its value: " + byteText(*badValue);
    }
    std::replace_if(card.begin() + static_cast<long>(comment), card.end(), std::not_fn(isPrintable), ' ');
    return std::nullopt;
}

// The header cards at the start of the file, up to its END card, and those of the extension headers that
// follow without data between (an empty primary array and the image in an extension), no more than a
// megabyte of them: the keywords are there, and a file of any size is read no further. No card is left
// out: one that holds what no card holds refuses the file. Empty for a file that does not begin as a FITS
// file: the library names its fault.
struct HeaderCards {
    std::string text;
    std::string refusal; // a card holds what no header card holds
};
std::optional<HeaderCards> headerText(const std::string& path) {
    constexpr size_t kMaxHeaderBytes = 364 * kBlockLength;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    HeaderCards h;
    std::string block(kBlockLength, ' ');
    size_t cards = 0;
    bool newHeader = true;
    while (cards * kCardLength < kMaxHeaderBytes) {
        in.read(block.data(), kBlockLength);
        const auto got = static_cast<size_t>(in.gcount());
        if (got == 0) break;
        // The first header begins the file; after an END card comes an extension's header, or data.
        const std::string_view start(block.data(), std::min<size_t>(got, 9));
        if (newHeader && (cards == 0 ? start != "SIMPLE  =" : start.substr(0, 8) != "XTENSION")) break;
        newHeader = false;
        for (size_t at = 0; at < got && !newHeader; at += kCardLength) {
            std::string card = block.substr(at, std::min<size_t>(kCardLength, got - at));
            if (auto why = cardRefusal(card, ++cards)) {
                h.refusal = std::move(*why);
                return h;
            }
            newHeader = card.compare(0, 8, "END     ") == 0;
            h.text += card;
        }
        if (got < kBlockLength) break;
    }
    return h;
}

// The text a card's number is read from: its value without the blanks around it, or what its quotes
// hold for a number written as a text.
std::string_view cardNumberText(std::string_view value) {
    const size_t first = value.find_first_not_of(' ');
    if (first != std::string_view::npos && value[first] == '\'') {
        value.remove_prefix(first + 1);
        value = value.substr(0, value.find('\''));
    }
    const size_t a = value.find_first_not_of(' '), b = value.find_last_not_of(' ');
    return a == std::string_view::npos ? std::string_view() : value.substr(a, b - a + 1);
}

// A card's number, read once: the single float it gives and the number its value's range is checked on,
// or why it gives none.
struct CardNumber {
    std::string text; // what the number is read from
    std::optional<float> single;
    // The number as written: one too small for a single keeps its value (1E-50 is no 0, to be refused as
    // such); the rule of the value takes the single a number stands for.
    double number = 0;
    std::string why; // no single: what is wrong
};

CardNumber readCardNumber(std::string_view value) {
    CardNumber n;
    n.text = cardNumberText(value);
    const std::optional<double> written = strictNumber(n.text);
    n.single = written ? nearestSingle(*written) : std::nullopt;
    if (n.single) {
        n.number = *written;
        return n;
    }
    // A number all the same: one beyond the single floats, or beyond the doubles (1e999).
    const bool beyond = strictNumberUnbounded(n.text).has_value();
    n.why = n.text.empty() ? "has no value"
                           : quotedExcerpt(n.text) + (beyond ? " lies beyond the numbers a single float holds"
                                                             : " is not a number");
    return n;
}

// A card of the instrument's numbers as the scan found it: its value as the file writes it, and the number
// read from that value.
struct NumberCard {
    std::string value;
    CardNumber number;
};

// The instrument's keywords as the scan finds them (the last card of a keyword stands): the texts as the
// file writes them, each number card read where it is found.
struct ScannedKeywords {
    std::optional<std::string> sampleName, date, time;
    std::optional<NumberCard> countTime, monitor, wavelength, centreX, centreY, beamCatcher;
};

ScannedKeywords scanKeywords(std::string_view file) {
    ScannedKeywords k;
    struct Key {
        const char* name; // blank-padded to eight characters
        std::optional<std::string> ScannedKeywords::*text = nullptr;
        std::optional<NumberCard> ScannedKeywords::*number = nullptr;
    };
    static const Key keys[] = {
        {"NAMESAMP", &ScannedKeywords::sampleName},
        {"AQCDATE ", &ScannedKeywords::date},
        {"AQCTIME ", &ScannedKeywords::time},
        {"MECOUNT ", nullptr, &ScannedKeywords::countTime},
        {"MONITOR ", nullptr, &ScannedKeywords::monitor},
        {"WAVELENG", nullptr, &ScannedKeywords::wavelength},
        {"CRPIX1  ", nullptr, &ScannedKeywords::centreX},
        {"CRPIX2  ", nullptr, &ScannedKeywords::centreY},
        {"BEAMTP  ", nullptr, &ScannedKeywords::beamCatcher},
    };
    // The next carriage return and line feed are kept apart, so that each is searched for once.
    size_t nextCr = file.find('\r'), nextLf = file.find('\n');
    size_t lineStart = 0, lineEnd = std::min(std::min(nextCr, nextLf), file.size());
    for (size_t p = file.find('='); p != std::string_view::npos; p = file.find('=', p + 1)) {
        while (lineEnd < p) {
            lineStart = lineEnd + 1;
            if (nextCr < lineStart) nextCr = file.find('\r', lineStart);
            if (nextLf < lineStart) nextLf = file.find('\n', lineStart);
            lineEnd = std::min(std::min(nextCr, nextLf), file.size());
        }
        const size_t at = p - lineStart; // position in the line
        const std::string_view line = file.substr(lineStart, lineEnd - lineStart);
        const std::string_view key = at >= 8 ? line.substr(at - 8, 8) : line.substr(0, at);
        const Key* found = nullptr;
        for (const Key& candidate : keys)
            if (key == candidate.name) found = &candidate;
        if (found == nullptr) continue;
        // A header has no line ends: its card ends the value when no comment does.
        const size_t cardEnd = std::min(line.size(), (at / kCardLength + 1) * kCardLength);
        const size_t end = std::min(cardEnd, line.find('/', at));
        std::string value(line.substr(at + 1, end - (at + 1)));
        if (found->text != nullptr) {
            k.*(found->text) = std::move(value);
            continue;
        }
        CardNumber number = readCardNumber(value);
        // A wavelength of 0 is none; one that is no number is kept, to be refused.
        if (found->number == &ScannedKeywords::wavelength && number.single && number.number == 0) continue;
        k.*(found->number) = NumberCard{std::move(value), std::move(number)};
    }
    return k;
}

// The keyword values the reader takes: the texts as the file writes them, and the numbers as the singles
// their cards write, each checked against what its value can mean.
struct FitsValues {
    std::optional<std::string> sampleName, date, time;
    std::optional<float> countTime, monitor, wavelength, centreX, centreY, beamCatcher;
};

// The values of the scanned keywords, or nothing with `refusal` naming the card that refuses the file: one
// that gives no number (read as 0, it became the monitor 1 or left the context's values in place without a
// word), or one outside what its value can mean (a negative monitor turned half the cells negative, one too
// small for a single float made every cell 0).
std::optional<FitsValues> checkedValues(const ScannedKeywords& k, std::string& refusal) {
    FitsValues v;
    v.sampleName = k.sampleName;
    v.date = k.date;
    v.time = k.time;
    struct Number {
        const char* name;
        std::optional<NumberCard> ScannedKeywords::*card;
        std::optional<float> FitsValues::*value;
        ContextValue kind;
    };
    static const Number numbers[] = {
        {"MECOUNT", &ScannedKeywords::countTime, &FitsValues::countTime, ContextValue::CountTime},
        {"MONITOR", &ScannedKeywords::monitor, &FitsValues::monitor, ContextValue::Monitor},
        {"WAVELENG", &ScannedKeywords::wavelength, &FitsValues::wavelength, ContextValue::Wavelength},
        {"CRPIX1", &ScannedKeywords::centreX, &FitsValues::centreX, ContextValue::CentreX},
        {"CRPIX2", &ScannedKeywords::centreY, &FitsValues::centreY, ContextValue::CentreY},
        {"BEAMTP", &ScannedKeywords::beamCatcher, &FitsValues::beamCatcher, ContextValue::Radius},
    };
    for (const Number& n : numbers) {
        const std::optional<NumberCard>& card = k.*(n.card);
        if (!card) continue;
        const CardNumber& number = card->number;
        const std::string named = std::string("its card ") + n.name + " ";
        if (!number.single) {
            refusal = named + number.why;
            return std::nullopt;
        }
        if (const auto outside = fileValueRefusal(n.kind, number.number)) {
            refusal = named + quotedExcerpt(number.text) + ": " + *outside;
            return std::nullopt;
        }
        v.*(n.value) = *number.single;
    }
    return v;
}

// The slot's values from the keywords, the date and time texts of the file. A card that gives a number
// gives it as value and as the text of that value: the card's blanks (up to the end of its 80 characters
// when it has no comment) would make a box look empty and a record that does not read back.
void takeKeywords(const FitsValues& v, const FitsGeometry& geometry, SlotValues& slot, std::string& fileDate,
                  std::string& fileTime) {
    auto cartit = [&](int i) -> std::string& { return slot.cartit[static_cast<size_t>(i)]; };
    if (v.sampleName) cartit(3) = *v.sampleName;
    if (v.date) fileDate = *v.date;
    if (v.time) fileTime = *v.time;
    if (v.countTime) cartit(8) = exactSingle(*v.countTime);
    if (v.monitor) cartit(9) = exactSingle(*v.monitor);
    // The centre as the prepared map has it, value and text.
    if (v.centreX) {
        slot.centreX = fitsMapPosition(*v.centreX, 1, geometry);
        slot.cCentreX = plainText(slot.centreX);
    }
    if (v.centreY) {
        slot.centreY = fitsMapPosition(*v.centreY, 2, geometry);
        slot.cCentreY = plainText(slot.centreY);
    }
    // The beam-catcher's size: a size of 0 is none, which the read entry completes from the context.
    if (v.beamCatcher) {
        slot.radius = *v.beamCatcher;
        slot.cRadius = exactSingle(slot.radius);
    }

    // Without a card, the wavelength, the monitor and the counting time are what the slot's texts give.
    if (v.wavelength) {
        slot.wav = *v.wavelength;
    } else {
        slot.wav = slot.cWav.empty() ? 0.0f : static_cast<float>(valText(slot.cWav));
    }
    cartit(5) = fileDate.empty() ? " " : fileDate;
    cartit(6) = fileTime.empty() ? " " : fileTime;
    slot.cMonit = cartit(9);
    slot.cWav = plainText(slot.wav);
    slot.cDist = plainText(slot.dist); // the format gives no distance
    if (v.monitor || !cartit(9).empty()) {
        slot.monit = v.monitor ? *v.monitor : static_cast<float>(valText(cartit(9)));
        if (slot.monit == 0) {
            cartit(9) = slot.cMonit = "1";
            slot.monit = 1.0f;
        }
    } else {
        slot.monit = 1.0f;
    }
    if (v.countTime) {
        slot.countTime = *v.countTime;
    } else if (!cartit(8).empty()) {
        slot.countTime = static_cast<float>(valText(cartit(8)));
    }

    if (slot.monit == 0) slot.monit = 1.0f;
    if (slot.countTime == 0) slot.countTime = 1.0f;
    if (slot.trans == 0) slot.trans = 1.0f;
    for (std::string* text : {&slot.cMonit, &slot.cTrans, &slot.cWav, &slot.cDist})
        if (text->empty()) *text = "1";
}

} // namespace

FitsKeywords scanFitsKeywords(std::string_view file) {
    const ScannedKeywords s = scanKeywords(file);
    auto value = [](const std::optional<NumberCard>& card) {
        return card ? std::optional<std::string>(card->value) : std::nullopt;
    };
    return {s.sampleName,        s.date,           s.time,           value(s.countTime),  value(s.monitor),
            value(s.wavelength), value(s.centreX), value(s.centreY), value(s.beamCatcher)};
}

std::optional<float> fitsCardNumber(std::string_view value, std::string* why) {
    CardNumber number = readCardNumber(value);
    if (!number.single && why != nullptr) *why = std::move(number.why);
    return number.single;
}

FitsGeometry fitsGeometry(int32_t nx, int32_t ny, float binning) {
    FitsGeometry geo;
    auto camera = [](int32_t n) { return n == 520 || n == 521; };
    geo.cropped = camera(nx) && camera(ny);
    geo.mapNx = geo.cropped ? 512 : nx;
    geo.mapNy = geo.cropped ? 512 : ny;
    geo.bin =
        binning > 1 ? static_cast<int32_t>(std::clamp(std::nearbyint(binning + 0.01f), 1.0f, 65536.0f)) : 1;
    geo.nx = static_cast<int32_t>(std::nearbyint(static_cast<double>(geo.mapNx) / geo.bin));
    geo.ny = static_cast<int32_t>(std::nearbyint(static_cast<double>(geo.mapNy) / geo.bin));
    return geo;
}

float fitsMapPosition(float position, int axis, const FitsGeometry& geometry) {
    float p = position;
    if (geometry.cropped) p -= axis == 1 ? 11.0f : 4.0f;
    // Binned cell c covers cells (c - 1) * n + 1 .. c * n: its centre is at c * n - (n - 1) / 2.
    const auto n = static_cast<float>(geometry.bin);
    return (p + (n - 1) / 2) / n;
}

namespace {

// Floats added in lanes, in any order, with what tells whether the order matters. When every value is a
// multiple of a power of two g and n times the largest magnitude is at most 2^53 g, every partial sum in
// any order is a multiple of g that a double holds exactly: the sum is then exact, and lanes give what a
// plain sweep gives. g is the least of the values' lowest set bits (a zero has none).
class LaneSum {
public:
    void add(const float* v, size_t n) {
        size_t i = 0;
#if defined(__x86_64__) || defined(__i386__)
        if (wide_vectors::active()) i = addWide(v, n);
#endif
#ifdef __SSE2__
        i += addLanes(v + i, n - i);
#endif
        for (; i < n; ++i) addOne(v[i]);
    }

    // The sum of values that are n in all (zeros included), when every order gives it; none otherwise.
    std::optional<double> exact(size_t n) const {
        if (std::isfinite(top_) && std::isfinite(sum_) && static_cast<double>(n) * top_ <= 0x1p53 * least_)
            return sum_;
        return std::nullopt;
    }

private:
    // The value of the lowest set bit of a magnitude's bits b: the magnitude less itself without that
    // bit, or the magnitude itself for a power of two.
    void addOne(float v) {
        const float a = std::fabs(v);
        const auto b = std::bit_cast<uint32_t>(a);
        if (b != 0)
            least_ =
                std::min<double>(least_, (b & 0x007fffffu) == 0 ? a : a - std::bit_cast<float>(b & (b - 1)));
        top_ = std::max<double>(top_, a);
        sum_ += v;
    }

#ifdef __SSE2__
    size_t addLanes(const float* v, size_t n) {
        const __m128i magnitude = _mm_set1_epi32(0x7fffffff), fraction = _mm_set1_epi32(0x007fffff),
                      one = _mm_set1_epi32(1), infinity = _mm_set1_epi32(0x7f800000);
        __m128 least = _mm_castsi128_ps(infinity), largest = _mm_setzero_ps();
        // Four sums of two lanes each, so that the additions do not wait on one another.
        __m128d sums[4] = {_mm_setzero_pd(), _mm_setzero_pd(), _mm_setzero_pd(), _mm_setzero_pd()};
        size_t i = 0;
        for (; i + 8 <= n; i += 8)
            for (size_t h = 0; h < 2; ++h) {
                const __m128 x = _mm_loadu_ps(v + i + 4 * h);
                const __m128i b = _mm_and_si128(_mm_castps_si128(x), magnitude);
                const __m128 a = _mm_castsi128_ps(b);
                const __m128 bit = _mm_sub_ps(a, _mm_castsi128_ps(_mm_and_si128(b, _mm_sub_epi32(b, one))));
                const __m128i power = _mm_cmpeq_epi32(_mm_and_si128(b, fraction), _mm_setzero_si128());
                const __m128i zero = _mm_cmpeq_epi32(b, _mm_setzero_si128());
                const __m128 low = _mm_or_ps(_mm_or_ps(_mm_and_ps(_mm_castsi128_ps(power), a),
                                                       _mm_andnot_ps(_mm_castsi128_ps(power), bit)),
                                             _mm_and_ps(_mm_castsi128_ps(zero), _mm_castsi128_ps(infinity)));
                least = _mm_min_ps(least, low);
                largest = _mm_max_ps(largest, a);
                sums[2 * h] = _mm_add_pd(sums[2 * h], _mm_cvtps_pd(x));
                sums[2 * h + 1] = _mm_add_pd(sums[2 * h + 1], _mm_cvtps_pd(_mm_movehl_ps(x, x)));
            }
        float lanes[4], tops[4];
        _mm_storeu_ps(lanes, least);
        _mm_storeu_ps(tops, largest);
        double parts[8];
        for (size_t k = 0; k < 4; ++k) _mm_storeu_pd(parts + 2 * k, sums[k]);
        take(lanes, tops, parts);
        return i;
    }
#endif

#if defined(__x86_64__) || defined(__i386__)
    // Eight lanes; the least bit is kept as bits less one, unsigned, so that a zero (whose "bit" is 0)
    // never is the least.
    [[gnu::target("avx2")]] size_t addWide(const float* v, size_t n) {
        const __m256i magnitude = _mm256_set1_epi32(0x7fffffff), fraction = _mm256_set1_epi32(0x007fffff),
                      one = _mm256_set1_epi32(1);
        __m256i least = _mm256_set1_epi32(-1);
        __m256 largest = _mm256_setzero_ps();
        __m256d sums[4] = {_mm256_setzero_pd(), _mm256_setzero_pd(), _mm256_setzero_pd(),
                           _mm256_setzero_pd()};
        size_t i = 0;
        for (; i + 16 <= n; i += 16)
            for (size_t h = 0; h < 2; ++h) {
                const __m256 x = _mm256_loadu_ps(v + i + 8 * h);
                const __m256i b = _mm256_and_si256(_mm256_castps_si256(x), magnitude);
                const __m256 a = _mm256_castsi256_ps(b);
                const __m256 bit =
                    _mm256_sub_ps(a, _mm256_castsi256_ps(_mm256_and_si256(b, _mm256_sub_epi32(b, one))));
                const __m256i power =
                    _mm256_cmpeq_epi32(_mm256_and_si256(b, fraction), _mm256_setzero_si256());
                const __m256 low = _mm256_blendv_ps(bit, a, _mm256_castsi256_ps(power));
                least = _mm256_min_epu32(least, _mm256_sub_epi32(_mm256_castps_si256(low), one));
                largest = _mm256_max_ps(largest, a);
                sums[2 * h] = _mm256_add_pd(sums[2 * h], _mm256_cvtps_pd(_mm256_castps256_ps128(x)));
                sums[2 * h + 1] =
                    _mm256_add_pd(sums[2 * h + 1], _mm256_cvtps_pd(_mm256_extractf128_ps(x, 1)));
            }
        uint32_t keys[8];
        float lanes[8], tops[8];
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(keys), least);
        _mm256_storeu_ps(tops, largest);
        for (size_t k = 0; k < 8; ++k)
            lanes[k] = keys[k] == UINT32_MAX ? std::numeric_limits<float>::infinity()
                                             : std::bit_cast<float>(keys[k] + 1);
        double parts[16];
        for (size_t k = 0; k < 4; ++k) _mm256_storeu_pd(parts + 4 * k, sums[k]);
        take(lanes, tops, parts);
        return i;
    }
#endif

    template <size_t N, size_t M>
    void take(const float (&lanes)[N], const float (&tops)[N], const double (&parts)[M]) {
        least_ = std::min<double>(least_, *std::min_element(lanes, lanes + N));
        top_ = std::max<double>(top_, *std::max_element(tops, tops + N));
        for (const double part : parts) sum_ += part;
    }

    double least_ = std::numeric_limits<double>::infinity(), top_ = 0, sum_ = 0;
};

double plainSum(std::span<const float> values) {
    double sum = 0;
    for (const float v : values) sum += v;
    return sum;
}

} // namespace

double sweepSum(std::span<const float> values) {
    LaneSum lanes;
    lanes.add(values.data(), values.size());
    const std::optional<double> sum = lanes.exact(values.size());
    return sum ? *sum : plainSum(values);
}

namespace {

// The cut map before binning (mapNx x mapNy cells, column by column, every one written), with the dark
// offset subtracted and the corners blanked; the offset. `BigEndian`: the pixels hold the file's bytes.
// The cells between the corners are added into `sum` when there is one.
template <bool BigEndian>
float prepareCellsAs(std::span<const int32_t> pixels, int32_t nx, int32_t ny, const FitsGeometry& geo,
                     float* cells, LaneSum* sum) {
    const auto height = static_cast<size_t>(geo.mapNy);
    // The camera's useful part: columns 12 on, rows 5 to 516; negative values are 0. The cut leaves the
    // columns beyond the image's last 0.
    const TurnArea area = geo.cropped ? TurnArea{12, nx, 5, 516, 11, 4} : TurnArea{1, nx, 1, ny, 0, 0};
    const int32_t turnedColumns = area.c1 - area.dc;
    const Turn<true, BigEndian> clamped{pixels, nx, area, 0.0f, nullptr, 0};
    const Turn<false, BigEndian> kept{pixels, nx, area, 0.0f, nullptr, 0};
    const auto cell = [&](int32_t c, int32_t r) {
        if (c > turnedColumns) return 0.0f;
        return geo.cropped ? clamped.cell(c + area.dc, r + area.dr) : kept.cell(c + area.dc, r + area.dr);
    };

    // Dark offset: the mean of the non-zero cells of the corners (none: no offset), taken from the pixels.
    double total = 0;
    int32_t count = 0;
    forEachCornerCell(geo.mapNx, geo.mapNy, [&](int32_t c, int32_t r) {
        const float v = cell(c, r);
        if (v != 0) {
            total += v;
            ++count;
        }
    });
    const float offset = count > 0 ? static_cast<float>(total / count) : 0.0f;

    // Every cell less the offset in one pass, then the corners 0: a column at a time, its corner rows at
    // its two ends.
    if (geo.cropped) {
        turn<true, BigEndian>(pixels, nx, area, offset, cells, height);
        std::fill(cells + static_cast<size_t>(turnedColumns) * height,
                  cells + static_cast<size_t>(geo.mapNx) * height, 0.0f - offset);
    } else {
        turn<false, BigEndian>(pixels, nx, area, offset, cells, height);
    }
    for (int32_t c = 1; c <= geo.mapNx; ++c) {
        float* column = cells + static_cast<size_t>(c - 1) * height;
        // The corner rows at each end (all rows where the two ends meet).
        const int32_t depth = std::min(cornerDepth(c, geo.mapNx), geo.mapNy);
        const int32_t end = std::max(geo.mapNy - depth, depth);
        std::fill(column, column + depth, 0.0f);
        std::fill(column + end, column + geo.mapNy, 0.0f);
        if (sum != nullptr) sum->add(column + depth, static_cast<size_t>(end - depth));
    }
    return offset;
}

float prepareCells(std::span<const int32_t> pixels, int32_t nx, int32_t ny, const FitsGeometry& geo,
                   float* cells, bool bigEndian = false, LaneSum* sum = nullptr) {
    return (bigEndian ? prepareCellsAs<true> : prepareCellsAs<false>)(pixels, nx, ny, geo, cells, sum);
}

// Values of `width` (1 or 2) big-endian bytes at the start of `pixels` as numbers plus `zero`, the bytes
// unsigned and the pairs signed as cfitsio takes them; from the last, so that none is overwritten before
// it is read.
void widen(std::span<int32_t> pixels, size_t width, int32_t zero) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(pixels.data());
    for (size_t i = pixels.size(); i-- > 0;) {
        const unsigned char* b = bytes + i * width;
        pixels[i] = (width == 2 ? static_cast<int16_t>((b[0] << 8) | b[1]) : b[0]) + zero;
    }
}

// No binning: the cut map is the map.
bool unbinned(const FitsGeometry& geo) {
    return geo.bin == 1 && geo.nx == geo.mapNx && geo.ny == geo.mapNy;
}

// The cells of the undefined pixels (indexes from 0 in the file's order, the first axis fastest) become no
// number in the cut map (column by column), where the cut keeps them and the corners have not blanked
// them: a block summed over one holds no number either, and the rule for cells without data clears them.
void markUndefined(std::span<const size_t> undefined, int32_t nx, const FitsGeometry& geo, float* cells) {
    const int32_t dc = geo.cropped ? 11 : 0, dr = geo.cropped ? 4 : 0;
    for (const size_t i : undefined) {
        const int32_t c = static_cast<int32_t>(i % static_cast<size_t>(nx)) + 1 - dc,
                      r = static_cast<int32_t>(i / static_cast<size_t>(nx)) + 1 - dr;
        if (c < 1 || c > geo.mapNx || r < 1 || r > geo.mapNy || (geo.cropped && r > 512)) continue;
        const int32_t depth = std::min(cornerDepth(c, geo.mapNx), geo.mapNy);
        if (r <= depth || r > geo.mapNy - depth) continue;
        cells[static_cast<size_t>(c - 1) * static_cast<size_t>(geo.mapNy) + static_cast<size_t>(r - 1)] =
            std::numeric_limits<float>::quiet_NaN();
    }
}

// Cells of the map after the binning that take a pixel of the image (nx wide) beyond the corner triangles
// of the cut map: the cells that can hold data. The cut of a 520 or 521 image leaves its last columns
// without pixels.
int64_t cellsBeyondCorners(const FitsGeometry& geo, int32_t nx) {
    const int32_t n = geo.bin, pixelColumns = geo.cropped ? std::min(nx - 11, geo.mapNx) : geo.mapNx;
    int64_t count = 0;
    for (int32_t c = 1; c <= geo.nx; ++c)
        for (int32_t r = 1; r <= geo.ny; ++r) {
            const int32_t r0 = (r - 1) * n + 1, r1 = std::min(r * n, geo.mapNy);
            bool beyond = false;
            for (int32_t i = (c - 1) * n + 1; i <= std::min(c * n, pixelColumns) && !beyond; ++i) {
                // Rows depth + 1 .. end of column i lie between its two corners.
                const int32_t depth = std::min(cornerDepth(i, geo.mapNx), geo.mapNy);
                const int32_t end = std::max(geo.mapNy - depth, depth);
                beyond = std::max(r0, depth + 1) <= std::min(r1, end);
            }
            count += beyond;
        }
    return count;
}

// Why a map whose every cell that can hold data takes an undefined pixel is refused.
std::string noDefinedPixel(bool everyPixel) {
    if (everyPixel) return "it has no defined pixel: each is NaN, an infinity or its BLANK value";
    return "no cell of its map beyond the corners holds defined pixels only: each takes a NaN, an "
           "infinity or its BLANK value";
}

} // namespace

FitsMap prepareFitsImage(std::span<const int32_t> pixels, int32_t nx, int32_t ny, const FitsGeometry& geo,
                         std::span<const size_t> undefined) {
    FitsMap out;
    Map2<float> work(geo.mapNx, geo.mapNy);
    out.offset = prepareCells(pixels, nx, ny, geo, work.data());
    markUndefined(undefined, nx, geo, work.data());
    if (unbinned(geo)) {
        out.map = std::move(work);
        return out;
    }
    // Sums of n x n blocks; a block that runs past the map's edge sums the cells it has.
    const int32_t n = geo.bin;
    out.map.resize(geo.nx, geo.ny);
    for (int32_t c = 1; c <= geo.nx; ++c)
        for (int32_t r = 1; r <= geo.ny; ++r) {
            float s = 0;
            for (int32_t i = (c - 1) * n + 1; i <= std::min(c * n, geo.mapNx); ++i)
                for (int32_t j = (r - 1) * n + 1; j <= std::min(r * n, geo.mapNy); ++j) s += work(i, j);
            out.map(c, r) = s;
        }
    return out;
}

int32_t FVreadFIT(const std::string& path, int16_t jfich) {
    g.dataExt = path.size() >= 3 ? path.substr(path.size() - 3) : path;
    if (g.dataExt != "fit" && g.dataExt != "FIT" && g.dataExt != "ITS" && g.dataExt != "its") {
        forms::MsgBox(
            "Please check the data format box (top left)\r\nAre you sure this is a file with FIT format ?");
        return 10;
    }
    log("In FVreadFIT filename=" + path);
    if (jfich < 1 || jfich > 20) {
        forms::MsgBox("Error in the data file numbering");
        return 10;
    }
    const std::optional<HeaderCards> header = fileExists(path) ? headerText(path) : std::nullopt;
    if (!header) {
        forms::MsgBox("the following file was not found:\n\r" + path);
        return 11;
    }
    if (!header->refusal.empty()) return refuse(path, header->refusal);
    std::string refusal;
    const std::optional<FitsValues> values = checkedValues(scanKeywords(header->text), refusal);
    if (!values) return refuse(path, refusal);

    log("In FVreadFIT filename=" + path);
    int32_t status = 0, handle = 0;
    qfits_open_image(handle, path, 0, status);
    log("Status in   qfits_open_image=" + plainText(status));
    OpenFits open{handle, status};
    std::string card;
    qfits_read_card(handle, "BITPIX", card, status);
    log("Status in   qfits_read_carde=" + plainText(status));
    int32_t naxis = 2;
    qfits_get_img_dim(handle, naxis, status);
    log("Status in   qfits_get_img_dim=" + plainText(status));
    std::vector<int32_t> lengths(static_cast<size_t>(std::clamp(naxis, 0, 999)), 0);
    for (int32_t k = 1; k <= static_cast<int32_t>(lengths.size()); ++k) {
        qfits_get_img_size(handle, k, lengths[static_cast<size_t>(k - 1)], status);
        log("numAxe=" + plainText(k) + "  Status in   qfits_get_img_size=" + plainText(status));
    }
    int32_t bitpix = 0;
    qfits_get_img_type(handle, bitpix, status);
    log("Status in   qfits_get_img_type=" + plainText(status) + "  nbAxes=" + plainText(naxis));
    if (status != 0) return refuse(path, libraryFailure(status));
    if (naxis != 2) return refuse(path, "its image has " + plainText(naxis) + " axes, not 2");

    const int32_t nx = lengths[0], ny = lengths[1];
    const FitsGeometry geo = fitsGeometry(nx, ny, g.binning);
    const long stack = g.SampleInt.size();
    if (nx < 1 || ny < 1 || geo.nx < 1 || geo.ny < 1)
        return refuse(path, "its image of " + plainText(nx) + " x " + plainText(ny) + " pixels is empty" +
                                (geo.bin > 1 ? " once binned by " + plainText(geo.bin) : ""));
    // What is read goes to the sample stack later: it must hold the prepared map.
    if (static_cast<int64_t>(geo.nx) * geo.ny > stack ||
        static_cast<int64_t>(nx) * ny > stack * kLargestBin * kLargestBin)
        return refuse(path, "its image of " + plainText(nx) + " x " + plainText(ny) + " pixels is too large");

    // A file cut short: cfitsio reads past its end as a value beyond the 32-bit integers (status 412), or
    // fails otherwise; the file's fault is that its data are not all there.
    int64_t size = 0, declared = 0;
    if (qfits_data_cut(handle, path, size, declared))
        return refuse(path, "its data are shorter than its header declares: the file holds " +
                                plainText(size) + " bytes, its header puts the end of its data at byte " +
                                plainText(declared));

    const size_t n = static_cast<size_t>(nx) * static_cast<size_t>(ny);
    const auto storage = std::make_unique_for_overwrite<int32_t[]>(n); // the library writes every value
    const std::span<int32_t> pixels(storage.get(), n);
    // A plain image is read as the file holds it and turned into numbers here: the values cfitsio's
    // conversion would give, without its passes over them. Anything else, or a read that fails, goes
    // through cfitsio as ever.
    const size_t width = bitpix == 32 || bitpix == 16 || bitpix == 8 ? static_cast<size_t>(bitpix / 8) : 0;
    int32_t zero = 0;
    const bool raw =
        width != 0 &&
        qfits_read_raw_image(handle, path, bitpix, std::as_writable_bytes(pixels).first(n * width), zero);
    bool bigEndian = raw;
    if (raw && width < 4) {
        widen(pixels, width, zero);
        bigEndian = false;
    } else if (raw && !unbinned(geo)) {
        for (int32_t& v : pixels) v = sampleAt<true>(&v);
        bigEndian = false;
    }
    // Pixels the file leaves undefined (BLANK, NaN, an infinity; a raw image has none): read as 0, which
    // the dark offset leaves out, and known by their flags so that they become cells without data.
    std::vector<size_t> undefined;
    if (!raw) {
        const std::array<int32_t, 2> first{1, 1}, last{nx, ny}, increment{1, 1};
        int32_t nullValue = 0, anyNull = 0;
        std::vector<char> flags(n, 0);
        qfits_read_subset(handle, kFitsInt32, first, last, increment, nullValue, pixels, anyNull, status,
                          flags);
        for (size_t i = 0; anyNull != 0 && i < n; ++i)
            if (flags[i] != 0) undefined.push_back(i);
    }
    log("Status in   qfits_read_subset=" + plainText(status) + "  bitpix=" + plainText(bitpix));
    if (status == kFitsOverflow)
        return refuse(path, "a pixel value lies beyond the 32-bit integers, " + libraryFailure(status));
    if (status != 0) return refuse(path, libraryFailure(status));

    // The map for the shared buffer: prepared there straight when it is not binned. The mean goes to the
    // debug log only.
    Array1<float> buffer = mapStorage(static_cast<long>(geo.nx) * geo.ny); // every value is written below
    const std::span<const float> cells(buffer.data(), static_cast<size_t>(buffer.size()));
    const bool logMean = g.idebug > 0;
    std::optional<double> sum;
    float offset = 0;
    if (unbinned(geo) && undefined.empty()) {
        LaneSum lanes;
        offset = prepareCells(pixels, nx, ny, geo, buffer.data(), bigEndian, logMean ? &lanes : nullptr);
        if (logMean) sum = lanes.exact(cells.size());
        if (logMean && !sum) sum = plainSum(cells);
    } else {
        const FitsMap prepared = prepareFitsImage(pixels, nx, ny, geo, undefined);
        // A map without one cell of data gives nothing to correct, show or select.
        if (!undefined.empty()) {
            const auto* map = prepared.map.data();
            const int64_t noData =
                std::count_if(map, map + prepared.map.size(), [](float v) { return std::isnan(v); });
            if (noData > 0 && noData == cellsBeyondCorners(geo, nx))
                return refuse(path, noDefinedPixel(undefined.size() == n));
        }
        offset = prepared.offset;
        std::copy(prepared.map.data(), prepared.map.data() + prepared.map.size(), buffer.data());
        if (!undefined.empty())
            clearNonFiniteCells("FVreadFIT", {buffer.data(), static_cast<size_t>(buffer.size())}, geo.ny);
        if (logMean) sum = sweepSum(cells);
    }
    log("FVreadFIT  averaged offset=" + plainText(static_cast<long long>(std::nearbyint(offset))));
    if (sum) {
        const double mean = *sum / buffer.size();
        log("Averaged Intensity of file  " + path + "  is: " + plainText(std::nearbyint(mean * 100) / 100));
    }

    // The image is whole: it replaces the shared buffer and the slot's values.
    SlotValues slot = SlotValues::of(jfich);
    std::string fileDate = g.FileDate, fileTime = g.FileTime;
    takeKeywords(*values, geo, slot, fileDate, fileTime);
    g.nx = geo.nx;
    g.ny = geo.ny;
    g.inxny = geo.nx * geo.ny;
    replaceMap(g.buffer, std::move(buffer));
    g.Ecell = kCellSize;
    // Raw counts: the errors come from the counts, whatever the file read before left.
    g.calibrdat = " ";
    g.calibrmark = "RRRRRRRRRR";
    g.FileDate = fileDate;
    g.FileTime = fileTime;
    slot.commit();
    return 0;
}
