#include "formats/esrf.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

#ifdef __SSE2__
#include <immintrin.h>
#endif

#include "app/logs.h"
#include "app/utilities.h"
#include "formats/map_storage.h"
#include "formats/single_values.h"
#include "platform/forms/message_box.h"
#include "platform/numtext.h"
#include "platform/text_io.h"
#include "reduction/wide_vectors.h"
#include "state/program_state.h"

namespace {

void log(const std::string& text) {
    g.istat = writeLog(text);
}

struct Refusal {
    std::string why;
};

bool isKey(std::string_view word, std::string_view key, bool oneInFront = false) {
    return word == key || (oneInFront && word.size() == key.size() + 1 && word.substr(1) == key);
}

uint8_t swapped(uint8_t v) {
    return v;
}
uint16_t swapped(uint16_t v) {
    return __builtin_bswap16(v);
}
uint32_t swapped(uint32_t v) {
    return __builtin_bswap32(v);
}
uint64_t swapped(uint64_t v) {
    return __builtin_bswap64(v);
}

template <size_t N> struct UnsignedOf;
template <> struct UnsignedOf<1> { using type = uint8_t; };
template <> struct UnsignedOf<2> { using type = uint16_t; };
template <> struct UnsignedOf<4> { using type = uint32_t; };
template <> struct UnsignedOf<8> { using type = uint64_t; };

// The pixel guard: beyond +-1e9 (and a value that is no number) counts as no value.
template <class T> float guarded(T v) {
    if constexpr (std::is_same_v<T, float>) {
        return v >= -1e9f && v <= 1e9f ? v : 0.0f;
    } else {
        const double d = static_cast<double>(v);
        return d >= -1e9 && d <= 1e9 ? static_cast<float>(d) : 0.0f;
    }
}

template <class T> void decodeAs(const unsigned char* bytes, size_t n, bool swap, float* out) {
    using U = typename UnsignedOf<sizeof(T)>::type;
    for (size_t i = 0; i < n; ++i) {
        U u;
        std::memcpy(&u, bytes + i * sizeof(T), sizeof(T));
        if (swap) u = swapped(u);
        out[i] = guarded(std::bit_cast<T>(u));
    }
}

// An open file closed at the end of its scope.
using OpenFile = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// The values of four bytes turned into floats where they lie.
template <class T> void decodeInPlace(float* values, size_t n, bool swap) {
    static_assert(sizeof(T) == sizeof(float));
    size_t i = 0;
#ifdef __SSE2__
    if (std::is_same_v<T, float> && !swap) {
        // The guard four values at a time: a value out of range or no number fails both tests and
        // becomes +0, as in the plain form below.
        const __m128 low = _mm_set1_ps(-1e9f), high = _mm_set1_ps(1e9f);
        for (; i + 4 <= n; i += 4) {
            const __m128 v = _mm_loadu_ps(values + i);
            _mm_storeu_ps(values + i, _mm_and_ps(_mm_and_ps(_mm_cmpge_ps(v, low), _mm_cmple_ps(v, high)), v));
        }
    }
#endif
    for (; i < n; ++i) {
        uint32_t u = std::bit_cast<uint32_t>(values[i]);
        if (swap) u = swapped(u);
        values[i] = guarded(std::bit_cast<T>(u));
    }
}

void decodeInPlace(EsrfElement e, bool swap, float* values, size_t n) {
    switch (e) {
    case EsrfElement::UInt32:
        return decodeInPlace<uint32_t>(values, n, swap);
    case EsrfElement::Int32:
        return decodeInPlace<int32_t>(values, n, swap);
    default:
        return decodeInPlace<float>(values, n, swap);
    }
}

#ifdef __SSE2__
// Guards the floats v[0 .. n) where they lie and takes them into the eight lanes of extremes lo and hi in
// the same sweep, a block of 64 at a time; how many were done (a multiple of 64). For processors with the
// wider vectors only: the guard and the lanes give what the narrower forms give. A block whose magnitudes,
// as integers, stay within that of the guard's bound (no value beyond it, none that is no number) is taken
// as it lies; another is guarded value by value first.
__attribute__((target("avx2"))) size_t guardAndTakeWide(float* v, size_t n, float* lo, float* hi) {
    constexpr size_t kBlock = 64;
    const __m256 low = _mm256_set1_ps(-1e9f), high = _mm256_set1_ps(1e9f);
    const __m256i magnitude = _mm256_set1_epi32(0x7FFFFFFF),
                  bound = _mm256_set1_epi32(std::bit_cast<int32_t>(1e9f));
    __m256 l = _mm256_loadu_ps(lo), h = _mm256_loadu_ps(hi);
    size_t i = 0;
    for (; i + kBlock <= n; i += kBlock) {
        const float* block = v + i;
        __m256 x = _mm256_loadu_ps(block), y = _mm256_loadu_ps(block + 8);
        __m256 l0 = x, l1 = y, h0 = x, h1 = y;
        __m256i widest = _mm256_max_epi32(_mm256_and_si256(_mm256_castps_si256(x), magnitude),
                                          _mm256_and_si256(_mm256_castps_si256(y), magnitude));
        for (size_t k = 16; k < kBlock; k += 16) {
            x = _mm256_loadu_ps(block + k), y = _mm256_loadu_ps(block + k + 8);
            widest = _mm256_max_epi32(widest, _mm256_and_si256(_mm256_castps_si256(x), magnitude));
            widest = _mm256_max_epi32(widest, _mm256_and_si256(_mm256_castps_si256(y), magnitude));
            l0 = _mm256_min_ps(x, l0), l1 = _mm256_min_ps(y, l1);
            h0 = _mm256_max_ps(x, h0), h1 = _mm256_max_ps(y, h1);
        }
        if (_mm256_movemask_epi8(_mm256_cmpgt_epi32(widest, bound)) == 0) {
            l = _mm256_min_ps(_mm256_min_ps(l0, l1), l);
            h = _mm256_max_ps(_mm256_max_ps(h0, h1), h);
            continue;
        }
        for (size_t k = 0; k < kBlock; k += 8) {
            const __m256 z = _mm256_loadu_ps(v + i + k);
            const __m256 inside =
                _mm256_and_ps(_mm256_cmp_ps(z, low, _CMP_GE_OQ), _mm256_cmp_ps(z, high, _CMP_LE_OQ));
            const __m256 guardedZ = _mm256_and_ps(inside, z);
            _mm256_storeu_ps(v + i + k, guardedZ);
            l = _mm256_min_ps(guardedZ, l);
            h = _mm256_max_ps(guardedZ, h);
        }
    }
    _mm256_storeu_ps(lo, l);
    _mm256_storeu_ps(hi, h);
    return i;
}
#endif

// The extremes a sweep from the first value on finds (the lowest from 1e9 and the highest from -1e9, each
// replaced only by a value strictly beyond it), taken in eight lanes so that the sweep vectorises. The
// lanes find the same extreme values in any order; only a zero extreme can differ, in its sign, and the
// sweep keeps the first zero it meets then, which the end looks up.
class Extremes {
public:
    Extremes() {
        std::fill(std::begin(lo_), std::end(lo_), 1e9f);
        std::fill(std::begin(hi_), std::end(hi_), -1e9f);
    }
    void take(const float* v, size_t n) {
        // Lanes of their own, so that the compiler keeps them in registers.
        float lo[kLanes], hi[kLanes];
        std::copy(lo_, lo_ + kLanes, lo);
        std::copy(hi_, hi_ + kLanes, hi);
        size_t i = 0;
#ifdef __SSE2__
        // minps and maxps take the first operand only when it is strictly beyond the second.
        __m128 lo0 = _mm_loadu_ps(lo), lo1 = _mm_loadu_ps(lo + 4), hi0 = _mm_loadu_ps(hi),
               hi1 = _mm_loadu_ps(hi + 4);
        for (; i + kLanes <= n; i += kLanes) {
            const __m128 a = _mm_loadu_ps(v + i), b = _mm_loadu_ps(v + i + 4);
            lo0 = _mm_min_ps(a, lo0), lo1 = _mm_min_ps(b, lo1);
            hi0 = _mm_max_ps(a, hi0), hi1 = _mm_max_ps(b, hi1);
        }
        _mm_storeu_ps(lo, lo0), _mm_storeu_ps(lo + 4, lo1), _mm_storeu_ps(hi, hi0),
            _mm_storeu_ps(hi + 4, hi1);
#else
        for (; i + kLanes <= n; i += kLanes)
            for (size_t k = 0; k < kLanes; ++k) {
                lo[k] = v[i + k] < lo[k] ? v[i + k] : lo[k];
                hi[k] = v[i + k] > hi[k] ? v[i + k] : hi[k];
            }
#endif
        for (; i < n; ++i) {
            lo[0] = std::min(lo[0], v[i]);
            hi[0] = std::max(hi[0], v[i]);
        }
        std::copy(lo, lo + kLanes, lo_);
        std::copy(hi, hi + kLanes, hi_);
    }
    // Floats of the file in their own byte order: guarded where they lie and taken, in one sweep where
    // the processor allows.
    void takeGuarded(float* v, size_t n) {
        size_t i = 0;
#ifdef __SSE2__
        if (wide_vectors::active()) i = guardAndTakeWide(v, n, lo_, hi_);
#endif
        decodeInPlace<float>(v + i, n - i, false);
        take(v + i, n - i);
    }
    float lowest(const float* v, size_t n) const {
        return settled(*std::min_element(lo_, lo_ + kLanes), v, n);
    }
    float highest(const float* v, size_t n) const {
        return settled(*std::max_element(hi_, hi_ + kLanes), v, n);
    }

private:
    static constexpr size_t kLanes = 8;
    static float settled(float extreme, const float* v, size_t n) {
        return extreme == 0 ? *std::find(v, v + n, 0.0f) : extreme;
    }
    float lo_[kLanes], hi_[kLanes];
};

// An EDF header is a few blocks of 512 bytes: a file without a closing brace this far has none.
constexpr size_t kMaxHeaderBytes = 1 << 20;
// Values decoded at a time: a piece stays in the cache between its read and its turn into floats.
constexpr size_t kPieceValues = 131072;

struct EsrfImage {
    EsrfHeader header;
    std::optional<float> pixelSize, distance, wavelength; // mm, mm, Å
    int32_t nx = 0, ny = 0;
    Array1<float> values;
    float Imin = 0, Imax = 0;
};

// Reads the header, then only the bytes of the values it announces: whatever the file holds beyond
// them is not read, so a file of any size costs what its image does.
EsrfImage decodeEsrf(std::FILE* f, uint64_t fileSize) {
    // The header up to its closing brace and the two bytes after it (the end of its line).
    std::string head;
    size_t close = std::string::npos;
    char chunk[4096];
    while (close == std::string::npos || head.size() < close + 3) {
        const size_t got = std::fread(chunk, 1, sizeof chunk, f);
        if (got == 0) break;
        if (close == std::string::npos) {
            const size_t brace = std::string_view(chunk, got).find('}');
            if (brace != std::string_view::npos) close = head.size() + brace;
        }
        head.append(chunk, got);
        if (close == std::string::npos && head.size() > kMaxHeaderBytes)
            throw Refusal{"its header has no closing brace in its first " + std::to_string(kMaxHeaderBytes) +
                          " bytes"};
    }
    const std::string_view file(head);
    const size_t open = file.find_first_not_of(" \t\r\n");
    if (open == std::string_view::npos || file[open] != '{')
        throw Refusal{"it does not begin with a header in braces"};
    if (close == std::string_view::npos) throw Refusal{"its header has no closing brace"};

    EsrfImage image;
    EsrfHeader& h = image.header = parseEsrfHeader(file.substr(open + 1, close - open - 1));
    if (h.dim1 <= 0 || h.dim2 <= 0) throw Refusal{"its header gives no Dim_1 and Dim_2"};
    const auto element = esrfElement(h.dataType);
    if (!element)
        throw Refusal{"its data type " + quotedExcerpt(h.dataType) + " is not one this reader knows"};
    if (!h.byteOrder.empty() && h.byteOrder != "LowByteFirst" && h.byteOrder != "HighByteFirst")
        throw Refusal{"its byte order " + quotedExcerpt(h.byteOrder) + " is not one this reader knows"};
    const int64_t n = static_cast<int64_t>(h.dim1) * h.dim2;
    if (n > INT32_MAX) throw Refusal{"its image has more cells than a map can hold"};
    // The header's metres become the millimetres and ångströms of every other format. A value that is no
    // number, or one outside what it can mean, refuses the file; a 0 is none given (a pixel size of 0 is
    // 1, a distance or wavelength of 0 is completed by the read entry).
    const auto scaled = [](const std::optional<std::string>& text, double scale, const char* key,
                           ContextValue kind) {
        if (!text) return std::optional<float>();
        const std::string named = std::string("its ") + key + " " + quotedExcerpt(*text);
        const std::optional<double> v = strictNumber(*text);
        if (!v || !std::isfinite(*v)) throw Refusal{named + " is not a number"};
        const std::optional<float> s = singleOf(*v * scale);
        if (!s) throw Refusal{std::string("its ") + key + " is beyond the single-precision range"};
        if (const auto outside = fileValueRefusal(kind, *v * scale)) throw Refusal{named + ": " + *outside};
        return s;
    };
    image.pixelSize = scaled(h.pixelSize1, 1000, "PSize_1", ContextValue::CellSize);
    image.distance = scaled(h.sampleDistance, 1000, "SampleDistance", ContextValue::Distance);
    image.wavelength = scaled(h.waveLength, 1e10, "WaveLength", ContextValue::Wavelength);

    // The binary block follows the brace and the line end after it.
    size_t start = close + 1;
    if (start < file.size() && file[start] == '\r' && start + 1 < file.size() && file[start + 1] == '\n')
        ++start;
    start = std::min<uint64_t>(start + 1, fileSize);
    const size_t size = esrfElementSize(*element);
    const uint64_t needed = static_cast<uint64_t>(n) * size;
    if (fileSize - start < needed)
        throw Refusal{"its binary block holds " + std::to_string(fileSize - start) + " bytes for " +
                      std::to_string(n) + " values of " + std::to_string(size) + " bytes"};
    if (std::fseek(f, static_cast<long>(start), SEEK_SET) != 0)
        throw Refusal{"its binary block cannot be read"};

    image.nx = h.dim2;
    image.ny = h.dim1;
    image.values = mapStorage(static_cast<long>(n)); // every value is written below
    float* out = image.values.data();
    const bool swap = (h.byteOrder == "HighByteFirst") != (std::endian::native == std::endian::big);
    // A piece at a time, decoded while it is still in the cache: values of four bytes are read straight
    // into the map and turned there, the others pass through a buffer of one piece.
    std::unique_ptr<unsigned char[]> scratch;
    if (size != sizeof(float)) scratch = std::make_unique_for_overwrite<unsigned char[]>(kPieceValues * size);
    Extremes extremes;
    for (size_t done = 0; done < static_cast<size_t>(n);) {
        const size_t count = std::min(kPieceValues, static_cast<size_t>(n) - done);
        float* piece = out + done;
        unsigned char* bytes = scratch ? scratch.get() : reinterpret_cast<unsigned char*>(piece);
        if (std::fread(bytes, 1, count * size, f) != count * size)
            throw Refusal{"its binary block cannot be read"};
        if (scratch) {
            decodeEsrfValues(bytes, count, *element, h.byteOrder == "HighByteFirst", piece);
            extremes.take(piece, count);
        } else if (*element == EsrfElement::Float32 && !swap) {
            extremes.takeGuarded(piece, count);
        } else {
            decodeInPlace(*element, swap, piece, count);
            extremes.take(piece, count);
        }
        done += count;
    }
    image.Imin = extremes.lowest(out, static_cast<size_t>(n));
    image.Imax = extremes.highest(out, static_cast<size_t>(n));
    return image;
}

} // namespace

EsrfHeader parseEsrfHeader(std::string_view header) {
    EsrfHeader h;
    textio::TextReader in{std::string(header)};
    std::string item;
    while (in.readItem(item)) {
        const std::vector<std::string_view> words = textio::wordsOf(item, " \t\r");
        if (words.size() < 3) continue;
        std::string_view value = words[2];
        if (value.size() > 1 && value.back() == ';') value.remove_suffix(1);
        const std::string_view key = words[0];
        if (isKey(key, "Dim_1") || isKey(key, "Dim_2")) {
            const auto v = strictNumber(value);
            const bool whole = v && *v >= 1 && *v <= INT32_MAX && *v == std::floor(*v);
            const int32_t dim = whole ? static_cast<int32_t>(*v) : 0;
            (key == "Dim_1" ? h.dim1 : h.dim2) = dim;
        } else if (isKey(key, "DataType")) {
            h.dataType = value;
        } else if (isKey(key, "ByteOrder")) {
            h.byteOrder = value;
        } else if (isKey(key, "PSize_1", true)) {
            h.pixelSize1 = std::string(value);
        } else if (isKey(key, "SampleDistance")) {
            h.sampleDistance = std::string(value);
        } else if (isKey(key, "WaveLength")) {
            h.waveLength = std::string(value);
        }
    }
    return h;
}

std::optional<EsrfElement> esrfElement(std::string_view dataType) {
    using E = EsrfElement;
    static const std::pair<std::string_view, E> names[] = {
        {"FloatValue", E::Float32},     {"CsngValue", E::Float32},    {"FloatIEEE32", E::Float32},
        {"DoubleValue", E::Float64},    {"DoubleIEEE64", E::Float64}, {"UnsignedByte", E::UInt8},
        {"SignedByte", E::Int8},        {"UnsignedShort", E::UInt16}, {"SignedShort", E::Int16},
        {"UnsignedInteger", E::UInt32}, {"SignedInteger", E::Int32},  {"UnsignedLong", E::UInt32},
        {"SignedLong", E::Int32},       {"Unsigned64", E::UInt64},    {"Signed64", E::Int64},
    };
    for (const auto& [name, e] : names)
        if (name == dataType) return e;
    return std::nullopt;
}

size_t esrfElementSize(EsrfElement e) {
    switch (e) {
    case EsrfElement::UInt8:
    case EsrfElement::Int8:
        return 1;
    case EsrfElement::UInt16:
    case EsrfElement::Int16:
        return 2;
    case EsrfElement::UInt64:
    case EsrfElement::Int64:
    case EsrfElement::Float64:
        return 8;
    default:
        return 4;
    }
}

void decodeEsrfValues(const unsigned char* bytes, size_t n, EsrfElement e, bool bigEndian, float* out) {
    const bool swap = bigEndian != (std::endian::native == std::endian::big);
    switch (e) {
    case EsrfElement::UInt8:
        return decodeAs<uint8_t>(bytes, n, swap, out);
    case EsrfElement::Int8:
        return decodeAs<int8_t>(bytes, n, swap, out);
    case EsrfElement::UInt16:
        return decodeAs<uint16_t>(bytes, n, swap, out);
    case EsrfElement::Int16:
        return decodeAs<int16_t>(bytes, n, swap, out);
    case EsrfElement::UInt32:
        return decodeAs<uint32_t>(bytes, n, swap, out);
    case EsrfElement::Int32:
        return decodeAs<int32_t>(bytes, n, swap, out);
    case EsrfElement::UInt64:
        return decodeAs<uint64_t>(bytes, n, swap, out);
    case EsrfElement::Int64:
        return decodeAs<int64_t>(bytes, n, swap, out);
    case EsrfElement::Float32:
        return decodeAs<float>(bytes, n, swap, out);
    case EsrfElement::Float64:
        return decodeAs<double>(bytes, n, swap, out);
    }
}

int32_t FVreadESRF(const std::string& path, int16_t jfich) {
    const int16_t s = jfich;
    log("In FVreadESRF  filename=" + path);
    if (s < 1 || s > 20) {
        forms::MsgBox("Error in the data file numbering");
        return 10;
    }
    std::error_code ec;
    const uint64_t size = fileExists(path) ? std::filesystem::file_size(path, ec) : 0;
    OpenFile file(fileExists(path) && !ec ? std::fopen(path.c_str(), "rb") : nullptr, std::fclose);
    if (!file) {
        forms::MsgBox("the following file was not found:\n\r" + path);
        return 11;
    }
    EsrfImage image;
    try {
        image = decodeEsrf(file.get(), size);
    } catch (const Refusal& r) {
        log("In FVreadESRF  refused " + path + ": " + r.why);
        forms::MsgBox("The file " + path + " is not a complete ESRF file:\n\r" + r.why);
        return 10;
    }

    const EsrfHeader& h = image.header;
    // Raw counts: a mark left by an earlier corrected file would make the reading take stale errors.
    g.calibrdat = "R";
    g.calibrmark = "RRRRRRRRRR";
    g.nx = image.nx;
    g.ny = image.ny;
    g.inxny = g.nx * g.ny;
    replaceMap(g.buffer, std::move(image.values));
    g.Imin = image.Imin;
    g.Imax = image.Imax;
    g.Ecell = image.pixelSize && *image.pixelSize != 0 ? *image.pixelSize : 1.0f;
    if (image.distance) g.Dist(s) = *image.distance;
    if (image.wavelength) g.Wav(s) = *image.wavelength;
    if (g.Monit(s) == 0) g.Monit(s) = 1.0f;
    if (g.countTime(s) == 0) g.countTime(s) = 1.0f;
    if (g.Trans(s) == 0) g.Trans(s) = 1.0f;
    if (g.C_Monit(s).empty()) g.C_Monit(s) = plainText(g.Monit(s));
    if (g.C_Trans(s).empty()) g.C_Trans(s) = plainText(g.Trans(s));
    g.C_Wav(s) = plainText(g.Wav(s));
    g.C_Dist(s) = plainText(g.Dist(s));
    g.C_Centre(s + 40) = plainText(g.Centre(s + 40));
    log("In FVreadESRF  nx=" + plainText(g.nx) + " ny=" + plainText(g.ny) + " DataType=" + h.dataType +
        " ByteOrder=" + h.byteOrder + " Ecell=" + plainText(g.Ecell));
    return 1;
}
