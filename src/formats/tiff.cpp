#include "formats/tiff.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

#ifdef __SSE2__
#include <immintrin.h>
#endif

#include "app/logs.h"
#include "app/utilities.h"
#include "formats/cells_without_data.h"
#include "formats/map_storage.h"
#include "platform/bridges/tiff_bridge.h"
#include "platform/forms/message_box.h"
#include "platform/numtext.h"
#include "reduction/wide_vectors.h"
#include "state/program_state.h"

namespace {

constexpr int32_t kImageWidth = 256, kImageLength = 257, kBitsPerSample = 258, kSamplesPerPixel = 277,
                  kRowsPerStrip = 278, kStripByteCounts = 279, kPlanarConfig = 284, kSampleFormat = 339;
constexpr int32_t kBandRows = 32, kBlockColumns = 8, kMostSamples = 16;
// Rows of a strip turned into the map's columns at a time: a run of a column fills whole cache lines.
constexpr int32_t kRunRows = 32;
// A strip this small is read whole even when the map is smaller.
constexpr size_t kSmallStrip = size_t(1) << 16;
// Strips read before their rows are turned: a band that stays in the cache.
constexpr size_t kBandBytes = size_t(1) << 18;
// Rows of a column that fill one cache line of the map.
constexpr int32_t kLineRows = 16;
// Columns whose 16-bit samples fill one cache line of a row.
constexpr int32_t kLineColumns = 32;

void log(const std::string& text) {
    g.istat = writeLog(text);
}

int32_t refuse(const std::string& path, const std::string& why) {
    log("In FVreadTIFF  refused " + path + ": " + why);
    forms::MsgBox("The file " + path + " is not a TIFF image this program reads:\n\r" + why);
    return 10;
}

// Closes the file however the reading ends.
struct OpenTiff {
    int32_t handle;
    ~OpenTiff() { qTIFFClose(handle); }
};

int32_t field(int32_t handle, int32_t tag, int32_t absent) {
    int32_t v = absent;
    return qTIFFGetField(handle, tag, v) == 1 ? v : absent;
}

// Sample i of a row, `Bits` wide, taken out of its word (the first sample in the lowest-order bits),
// as unsigned (1), signed (2) or floating (3, 32 bits only) value.
template <int Bits, int Format> float sampleAt(const int32_t* words, int32_t i) {
    constexpr int32_t perWord = 32 / Bits;
    const auto word = static_cast<uint32_t>(words[i / perWord]);
    if constexpr (Bits == 32) {
        if constexpr (Format == 3) return std::bit_cast<float>(word);
        if constexpr (Format == 2) return static_cast<float>(static_cast<int32_t>(word));
        return static_cast<float>(word);
    } else {
        const uint32_t v = (word >> (Bits * (i % perWord))) & ((1u << Bits) - 1u);
        if constexpr (Format == 2) {
            using Signed = std::conditional_t<Bits == 8, int8_t, int16_t>;
            return static_cast<float>(static_cast<Signed>(v));
        }
        return static_cast<float>(v);
    }
}

template <int Bits, int Format> void decodeRow(const int32_t* words, int32_t step, int32_t nx, float* row) {
    if (step == 1) { // one sample a pixel: the common case, kept apart so that it vectorises
        for (int32_t x = 0; x < nx; ++x) row[x] = sampleAt<Bits, Format>(words, x);
        return;
    }
    for (int32_t x = 0; x < nx; ++x) row[x] = sampleAt<Bits, Format>(words, x * step);
}

template <int Bits>
void decodeRowOfWidth(const int32_t* words, int32_t format, int32_t step, int32_t nx, float* row) {
    if (format == 2) return decodeRow<Bits, 2>(words, step, nx, row);
    if (Bits == 32 && format == 3) return decodeRow<32, 3>(words, step, nx, row);
    decodeRow<Bits, 1>(words, step, nx, row);
}

} // namespace

int32_t tiffRowWords(int32_t nx, const TiffSampleLayout& layout) {
    const int64_t samples = static_cast<int64_t>(nx) * (layout.planes ? 1 : layout.samplesPerPixel);
    return static_cast<int32_t>((samples * layout.bitsPerSample + 31) / 32);
}

void decodeTiffRow(std::span<const int32_t> words, const TiffSampleLayout& layout, int32_t nx, float* row) {
    const int32_t step = layout.planes ? 1 : layout.samplesPerPixel; // a pixel's first sample
    switch (layout.bitsPerSample) {
    case 8:
        return decodeRowOfWidth<8>(words.data(), layout.sampleFormat, step, nx, row);
    case 16:
        return decodeRowOfWidth<16>(words.data(), layout.sampleFormat, step, nx, row);
    default:
        return decodeRowOfWidth<32>(words.data(), layout.sampleFormat, step, nx, row);
    }
}

namespace {

// Sample i of a row given as bytes; the same as the words of qTIFFReadScanline hold on this
// little-endian machine (the bridge holds to that).
template <int Bits, int Format> float sampleOfBytes(const unsigned char* row, size_t i) {
    if constexpr (Bits == 8) {
        return Format == 2 ? static_cast<float>(static_cast<int8_t>(row[i])) : static_cast<float>(row[i]);
    } else if constexpr (Bits == 16) {
        uint16_t v;
        std::memcpy(&v, row + 2 * i, 2);
        return Format == 2 ? static_cast<float>(static_cast<int16_t>(v)) : static_cast<float>(v);
    } else {
        uint32_t v;
        std::memcpy(&v, row + 4 * i, 4);
        if constexpr (Format == 3) return std::bit_cast<float>(v);
        if constexpr (Format == 2) return static_cast<float>(static_cast<int32_t>(v));
        return static_cast<float>(v);
    }
}

// Rows k0 .. k1 - 1 of columns x0 .. x1 - 1, one sample at a time.
template <int Bits, int Format>
void turnPlainly(const unsigned char* bytes, size_t stride, int32_t k0, int32_t k1, int32_t x0, int32_t x1,
                 int32_t step, size_t ny, float* map) {
    for (int32_t x = x0; x < x1; ++x) {
        float* to = map + static_cast<size_t>(x) * ny;
        const size_t i = static_cast<size_t>(x) * static_cast<size_t>(step);
        for (int32_t k = k0; k < k1; ++k)
            to[k] = sampleOfBytes<Bits, Format>(bytes + static_cast<size_t>(k) * stride, i);
    }
}

#ifdef __SSE2__
// Eight samples of 16 bits, unsigned or signed, as four and four floats (exactly: they have 16 bits).
template <bool Signed> void storeSixteen(__m128i v, float* to) {
    __m128i low, high;
    if constexpr (Signed) {
        low = _mm_srai_epi32(_mm_unpacklo_epi16(v, v), 16);
        high = _mm_srai_epi32(_mm_unpackhi_epi16(v, v), 16);
    } else {
        low = _mm_unpacklo_epi16(v, _mm_setzero_si128());
        high = _mm_unpackhi_epi16(v, _mm_setzero_si128());
    }
    _mm_storeu_ps(to, _mm_cvtepi32_ps(low));
    _mm_storeu_ps(to + 4, _mm_cvtepi32_ps(high));
}

// The 8 x 8 block of 16-bit samples, one a pixel, at rows k .. k + 7 and columns x .. x + 7: turned in
// registers, each column's eight rows stored together.
template <bool Signed>
void turnBlockOfSixteen(const unsigned char* bytes, size_t stride, int32_t k, int32_t x, size_t ny,
                        float* map) {
    __m128i r[8];
    for (int32_t j = 0; j < 8; ++j)
        r[j] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + static_cast<size_t>(k + j) * stride +
                                                                2 * static_cast<size_t>(x)));
    // Pairs of rows, then quadruples, then the eight rows of each column.
    const __m128i p0 = _mm_unpacklo_epi16(r[0], r[1]), p1 = _mm_unpackhi_epi16(r[0], r[1]),
                  p2 = _mm_unpacklo_epi16(r[2], r[3]), p3 = _mm_unpackhi_epi16(r[2], r[3]),
                  p4 = _mm_unpacklo_epi16(r[4], r[5]), p5 = _mm_unpackhi_epi16(r[4], r[5]),
                  p6 = _mm_unpacklo_epi16(r[6], r[7]), p7 = _mm_unpackhi_epi16(r[6], r[7]);
    const __m128i q0 = _mm_unpacklo_epi32(p0, p2), q1 = _mm_unpackhi_epi32(p0, p2),
                  q2 = _mm_unpacklo_epi32(p1, p3), q3 = _mm_unpackhi_epi32(p1, p3),
                  q4 = _mm_unpacklo_epi32(p4, p6), q5 = _mm_unpackhi_epi32(p4, p6),
                  q6 = _mm_unpacklo_epi32(p5, p7), q7 = _mm_unpackhi_epi32(p5, p7);
    const __m128i columns[8] = {_mm_unpacklo_epi64(q0, q4), _mm_unpackhi_epi64(q0, q4),
                                _mm_unpacklo_epi64(q1, q5), _mm_unpackhi_epi64(q1, q5),
                                _mm_unpacklo_epi64(q2, q6), _mm_unpackhi_epi64(q2, q6),
                                _mm_unpacklo_epi64(q3, q7), _mm_unpackhi_epi64(q3, q7)};
    for (int32_t c = 0; c < 8; ++c)
        storeSixteen<Signed>(columns[c], map + static_cast<size_t>(x + c) * ny + static_cast<size_t>(k));
}

// The 16 x 8 block of 16-bit samples, one a pixel, at rows 0 .. 15 of `bytes` and columns x .. x + 7: the
// upper and the lower 8 x 8 turned side by side in the halves of wide registers, so that each column's 16
// rows, a whole cache line of the map at `map`, go out in one piece past the cache.
template <bool Signed>
__attribute__((target("avx2"), always_inline)) inline void
streamBlockOfSixteen(const unsigned char* bytes, size_t stride, int32_t x, size_t ny, float* map) {
    __m256i r[8];
    for (int32_t j = 0; j < 8; ++j) {
        const unsigned char* row = bytes + static_cast<size_t>(j) * stride + 2 * static_cast<size_t>(x);
        r[j] = _mm256_inserti128_si256(
            _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(row))),
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + 8 * stride)), 1);
    }
    const __m256i p0 = _mm256_unpacklo_epi16(r[0], r[1]), p1 = _mm256_unpackhi_epi16(r[0], r[1]),
                  p2 = _mm256_unpacklo_epi16(r[2], r[3]), p3 = _mm256_unpackhi_epi16(r[2], r[3]),
                  p4 = _mm256_unpacklo_epi16(r[4], r[5]), p5 = _mm256_unpackhi_epi16(r[4], r[5]),
                  p6 = _mm256_unpacklo_epi16(r[6], r[7]), p7 = _mm256_unpackhi_epi16(r[6], r[7]);
    const __m256i q0 = _mm256_unpacklo_epi32(p0, p2), q1 = _mm256_unpackhi_epi32(p0, p2),
                  q2 = _mm256_unpacklo_epi32(p1, p3), q3 = _mm256_unpackhi_epi32(p1, p3),
                  q4 = _mm256_unpacklo_epi32(p4, p6), q5 = _mm256_unpackhi_epi32(p4, p6),
                  q6 = _mm256_unpacklo_epi32(p5, p7), q7 = _mm256_unpackhi_epi32(p5, p7);
    // Column c: rows 0 .. 7 in the lower half, rows 8 .. 15 in the upper.
    const __m256i columns[8] = {_mm256_unpacklo_epi64(q0, q4), _mm256_unpackhi_epi64(q0, q4),
                                _mm256_unpacklo_epi64(q1, q5), _mm256_unpackhi_epi64(q1, q5),
                                _mm256_unpacklo_epi64(q2, q6), _mm256_unpackhi_epi64(q2, q6),
                                _mm256_unpacklo_epi64(q3, q7), _mm256_unpackhi_epi64(q3, q7)};
    for (int32_t c = 0; c < 8; ++c) {
        const __m128i upper = _mm256_castsi256_si128(columns[c]),
                      lower = _mm256_extracti128_si256(columns[c], 1);
        const __m256i a = Signed ? _mm256_cvtepi16_epi32(upper) : _mm256_cvtepu16_epi32(upper),
                      b = Signed ? _mm256_cvtepi16_epi32(lower) : _mm256_cvtepu16_epi32(lower);
        float* to = map + static_cast<size_t>(x + c) * ny;
        _mm256_stream_ps(to, _mm256_cvtepi32_ps(a));
        _mm256_stream_ps(to + 8, _mm256_cvtepi32_ps(b));
    }
}

// `lines` runs of 16 rows from `bytes`, columns 0 .. blockColumns - 1 (a multiple of 8), into the map at
// `at`, where each run of each column fills a cache line. A few columns down all the runs: the map is
// written in long runs, and the rows' lines are read again from the nearer caches.
template <bool Signed>
__attribute__((target("avx2"))) void streamRunsOfSixteen(const unsigned char* bytes, size_t stride,
                                                         int32_t lines, int32_t blockColumns, size_t ny,
                                                         float* at) {
    for (int32_t x0 = 0; x0 < blockColumns; x0 += kLineColumns)
        for (int32_t l = 0; l < lines; ++l)
            for (int32_t x = x0; x < std::min(x0 + kLineColumns, blockColumns); x += 8)
                streamBlockOfSixteen<Signed>(bytes + static_cast<size_t>(l) * kLineRows * stride, stride, x,
                                             ny, at + static_cast<size_t>(l) * kLineRows);
    _mm_sfence(); // the streamed lines are in memory before anything else is written
}
#endif

// Rows r0 .. r0 + rows - 1, one after another `stride` bytes apart, into their cells of the
// column-by-column map: for each column, a run of rows written in one piece while the rows' lines stay
// in the cache.
template <int Bits, int Format>
void turnRowsAs(const unsigned char* bytes, size_t stride, int32_t rows, int32_t step, int32_t nx, int32_t ny,
                int32_t r0, float* map) {
    const auto height = static_cast<size_t>(ny);
    float* const at = map + static_cast<size_t>(r0); // the cells of row r0
#ifdef __SSE2__
    if constexpr (Bits == 16) {
        if (step == 1) {
            // Eight columns at a time down all the rows: each column is written in one run.
            const int32_t blockRows = rows / 8 * 8, blockColumns = nx / 8 * 8;
            for (int32_t x = 0; x < blockColumns; x += 8)
                for (int32_t k = 0; k < blockRows; k += 8)
                    turnBlockOfSixteen<Format == 2>(bytes, stride, k, x, height, at);
            turnPlainly<Bits, Format>(bytes, stride, 0, blockRows, blockColumns, nx, step, height, at);
            turnPlainly<Bits, Format>(bytes, stride, blockRows, rows, 0, nx, step, height, at);
            return;
        }
    }
#endif
    for (int32_t k0 = 0; k0 < rows; k0 += kRunRows)
        turnPlainly<Bits, Format>(bytes, stride, k0, std::min(rows, k0 + kRunRows), 0, nx, step, height, at);
}

template <int Bits>
void turnRowsOfWidth(const unsigned char* bytes, size_t stride, int32_t rows, int32_t format, int32_t step,
                     int32_t nx, int32_t ny, int32_t r0, float* map) {
    if (format == 2) return turnRowsAs<Bits, 2>(bytes, stride, rows, step, nx, ny, r0, map);
    if (Bits == 32 && format == 3) return turnRowsAs<32, 3>(bytes, stride, rows, step, nx, ny, r0, map);
    turnRowsAs<Bits, 1>(bytes, stride, rows, step, nx, ny, r0, map);
}

void turnRows(const unsigned char* bytes, int32_t stride, int32_t rows, const TiffSampleLayout& layout,
              int32_t nx, int32_t ny, int32_t r0, float* map) {
    const int32_t step = layout.planes ? 1 : layout.samplesPerPixel;
    const auto s = static_cast<size_t>(stride);
    switch (layout.bitsPerSample) {
    case 8:
        return turnRowsOfWidth<8>(bytes, s, rows, layout.sampleFormat, step, nx, ny, r0, map);
    case 16:
        return turnRowsOfWidth<16>(bytes, s, rows, layout.sampleFormat, step, nx, ny, r0, map);
    default:
        return turnRowsOfWidth<32>(bytes, s, rows, layout.sampleFormat, step, nx, ny, r0, map);
    }
}

// Whether 16-bit rows of one sample a pixel may be turned a cache line of the map at a time, past the
// cache (wide vectors only): each column's lines then begin at the same row.
bool streamsLines(const TiffSampleLayout& layout, int32_t ny) {
#ifdef __SSE2__
    return layout.bitsPerSample == 16 && (layout.planes || layout.samplesPerPixel == 1) &&
           ny % kLineRows == 0 && wide_vectors::active();
#else
    (void)layout, (void)ny;
    return false;
#endif
}

// As turnRows for the rows of image rows first .. first + rows - 1 held in `bytes`, for a file where
// streamsLines holds: the rows up to the first that begins a cache line of the map, then whole lines of
// rows past the cache, and the rows beyond them only when `last`. The rows turned, from the first; the
// others are to come again with the next band.
int32_t turnLinesOfRows(const unsigned char* bytes, int32_t stride, int32_t rows, int32_t first, bool last,
                        const TiffSampleLayout& layout, int32_t nx, int32_t ny, float* map) {
    const auto s = static_cast<size_t>(stride);
    // Row `phase` of each column begins a line (ny is a multiple of a line's rows).
    const auto offset = static_cast<int32_t>(reinterpret_cast<uintptr_t>(map) % 64);
    const int32_t phase = (64 - offset) % 64 / static_cast<int32_t>(sizeof(float));
    const int32_t head = std::min(rows, ((phase - first) % kLineRows + kLineRows) % kLineRows);
    if (head > 0) turnRows(bytes, stride, head, layout, nx, ny, first, map);
    int32_t done = head;
#ifdef __SSE2__
    {
        const int32_t lines = (rows - head) / kLineRows, blockColumns = nx / 8 * 8;
        const unsigned char* from = bytes + static_cast<size_t>(head) * s;
        float* at = map + static_cast<size_t>(first + head);
        if (layout.sampleFormat == 2) {
            streamRunsOfSixteen<true>(from, s, lines, blockColumns, static_cast<size_t>(ny), at);
            turnPlainly<16, 2>(from, s, 0, lines * kLineRows, blockColumns, nx, 1, static_cast<size_t>(ny),
                               at);
        } else {
            streamRunsOfSixteen<false>(from, s, lines, blockColumns, static_cast<size_t>(ny), at);
            turnPlainly<16, 1>(from, s, 0, lines * kLineRows, blockColumns, nx, 1, static_cast<size_t>(ny),
                               at);
        }
        done += lines * kLineRows;
    }
#endif
    if (last && done < rows) {
        turnRows(bytes + static_cast<size_t>(done) * s, stride, rows - done, layout, nx, ny, first + done,
                 map);
        done = rows;
    }
    return done;
}

// The rows one at a time from the first: 1 when all are read, else 10 with the row named.
int32_t readRowByRow(int32_t handle, const std::string& path, const TiffSampleLayout& layout, int32_t nx,
                     int32_t ny, float* map) {
    // A band of rows at a time goes into the column-by-column map, so that each column is written in one
    // piece.
    std::vector<int32_t> words(static_cast<size_t>(tiffRowWords(nx, layout)));
    std::vector<float> band(static_cast<size_t>(kBandRows) * static_cast<size_t>(nx));
    int16_t plane = 0;
    for (int32_t r0 = 0; r0 < ny; r0 += kBandRows) {
        const int32_t rows = std::min(kBandRows, ny - r0);
        for (int32_t k = 0; k < rows; ++k) {
            if (qTIFFReadScanline(handle, words, r0 + k, plane) == -1) {
                log("In FVreadTIFF  row " + plainText(r0 + k) + " not read");
                forms::MsgBox("La fonction readscanline ne fonctionne pas\n\r" + path + "\n\rrow " +
                              plainText(r0 + k + 1) + " of " + plainText(ny));
                return 10;
            }
            decodeTiffRow(words, layout, nx, band.data() + static_cast<size_t>(k) * nx);
        }
        // A few columns at a time: the band is read along its rows, the map along its columns.
        for (int32_t x0 = 0; x0 < nx; x0 += kBlockColumns) {
            const int32_t x1 = std::min(x0 + kBlockColumns, nx);
            for (int32_t k = 0; k < rows; ++k) {
                const float* from = band.data() + static_cast<size_t>(k) * nx;
                for (int32_t x = x0; x < x1; ++x) map[static_cast<size_t>(x) * ny + r0 + k] = from[x];
            }
        }
    }
    return 1;
}

} // namespace

int32_t FVreadTIFF(const std::string& path, int16_t jfich) {
    log("In FVreadTIFF  filename=" + path);
    if (jfich < 1 || jfich > 20) {
        forms::MsgBox("Error in the data file numbering");
        return 10;
    }
    if (!fileExists(path)) {
        forms::MsgBox("the following file was not found:\n\r" + path);
        return 11;
    }
    // Plain reads ("m": no mapped file, whose pages would each fault in).
    const int32_t handle = qTIFFOpen(path, "rm");
    if (handle == 0) {
        log("In FVreadTIFF  the file could not be opened as a TIFF file");
        forms::MsgBox("Le fichier n'a pas pu etre ouvert.\n\r" + path +
                      "\n\rPlease check the data format box (top left)");
        return 10;
    }
    OpenTiff open{handle};

    const int32_t nx = field(handle, kImageWidth, 0), ny = field(handle, kImageLength, 0);
    TiffSampleLayout layout;
    layout.bitsPerSample = field(handle, kBitsPerSample, 1);
    layout.samplesPerPixel = field(handle, kSamplesPerPixel, 1);
    const int32_t rowsPerStrip = field(handle, kRowsPerStrip, 0),
                  stripBytes = field(handle, kStripByteCounts, 0);
    layout.planes = field(handle, kPlanarConfig, 1) == 2;
    layout.sampleFormat = field(handle, kSampleFormat, 1);
    log("In FVreadTIFF  nx=" + plainText(nx) + " ny=" + plainText(ny) +
        " bits=" + plainText(layout.bitsPerSample) + " samples=" + plainText(layout.samplesPerPixel) +
        " rowsPerStrip=" + plainText(rowsPerStrip) + " stripBytes=" + plainText(stripBytes));

    if (nx < 1 || ny < 1) return refuse(path, "it gives no image size");
    // What is read goes to the sample stack later: it must hold the image.
    if (static_cast<int64_t>(nx) * ny > g.SampleInt.size())
        return refuse(path, "its " + plainText(nx) + " x " + plainText(ny) + " pixels are more than " +
                                plainText(g.SampleInt.size()));
    // No image has more than a few samples a pixel: a larger count is a damaged tag.
    if (layout.samplesPerPixel < 1 || layout.samplesPerPixel > kMostSamples)
        return refuse(path, "it gives " + plainText(layout.samplesPerPixel) + " samples a pixel");
    const bool rawSamples =
        layout.bitsPerSample == 8 || layout.bitsPerSample == 16 || layout.bitsPerSample == 32;
    if (layout.sampleFormat == 3 && layout.bitsPerSample != 32)
        return refuse(path, "its floating samples are " + plainText(layout.bitsPerSample) + " bits wide");

    Array1<float> values = mapStorage(static_cast<long>(nx) * ny); // every path writes every cell
    if (rawSamples) {
        // Strips where the file hands its rows over so and a strip is no larger than the map;
        // should a strip fail, the file is read again row by row from its start, which names the row that
        // cannot be read.
        const size_t mapBytes = sizeof(float) * static_cast<size_t>(nx) * static_cast<size_t>(ny);
        const size_t rowBytes = sizeof(int32_t) * static_cast<size_t>(tiffRowWords(nx, layout));
        const int32_t stripRows = std::min(rowsPerStrip, ny);
        bool whole = false, stripsTried = false;
        if (stripRows >= 1 && static_cast<size_t>(stripRows) * rowBytes <= std::max(mapBytes, kSmallStrip)) {
            // Strips a band at a time, so that each column of the map takes a long run of rows at once.
            const size_t strips =
                std::max<size_t>(1, kBandBytes / (static_cast<size_t>(stripRows) * rowBytes));
            // Turned a cache line of the map at a time, the rows short of a whole line wait at the front
            // of the band for the next strips.
            const bool lines =
                streamsLines(layout, ny) && (kLineRows - 1) * rowBytes <= std::max(kBandBytes, kSmallStrip);
            const size_t waiting = lines ? (kLineRows - 1) * rowBytes : 0,
                         room = waiting + strips * stripRows * rowBytes;
            const auto band = std::make_unique_for_overwrite<unsigned char[]>(room);
            const auto bandRows = static_cast<int32_t>(strips) * stripRows;
            stripsTried = true;
            int32_t r0 = 0, held = 0, heldStride = 0; // rows waiting, and their length
            bool failed = false;
            for (; r0 < ny && !failed; r0 += bandRows) {
                const int32_t rows = std::min(bandRows, ny - r0);
                const size_t lead = static_cast<size_t>(held) * static_cast<size_t>(heldStride);
                const int32_t stride = qTIFFReadStripRows(
                    handle, r0, rows, std::span<unsigned char>(band.get() + lead, room - lead));
                failed = stride < 0 || static_cast<size_t>(stride) > rowBytes ||
                         (held > 0 && stride != heldStride);
                if (failed) break;
                if (!lines) {
                    turnRows(band.get(), stride, rows, layout, nx, ny, r0, values.data());
                    continue;
                }
                const int32_t turned = turnLinesOfRows(band.get(), stride, held + rows, r0 - held,
                                                       r0 + rows >= ny, layout, nx, ny, values.data());
                held += rows - turned;
                heldStride = stride;
                std::memmove(band.get(),
                             band.get() + static_cast<size_t>(turned) * static_cast<size_t>(stride),
                             static_cast<size_t>(held) * static_cast<size_t>(stride));
            }
            whole = !failed && r0 >= ny;
        }
        if (!whole) {
            // After strips, the rows from a handle as freshly opened (the first one, should the file no
            // longer open).
            OpenTiff fresh{stripsTried ? qTIFFOpen(path, "rm") : 0};
            const int32_t rowHandle = fresh.handle != 0 ? fresh.handle : handle;
            const int32_t status = readRowByRow(rowHandle, path, layout, nx, ny, values.data());
            if (status != 1) return status;
        }
    } else {
        // Other sample widths: the grey levels of the image as rendered.
        std::vector<int32_t> grey(static_cast<size_t>(nx) * static_cast<size_t>(ny));
        if (qTIFFGreyImage(handle, nx, ny, grey, 0) != 1)
            return refuse(path, "its samples of " + plainText(layout.bitsPerSample) + " bits cannot be read");
        log("In FVreadTIFF  samples of " + plainText(layout.bitsPerSample) + " bits read as grey levels");
        for (int32_t y = 0; y < ny; ++y)
            for (int32_t x = 0; x < nx; ++x)
                values(static_cast<long>(x) * ny + y + 1) =
                    static_cast<float>(grey[static_cast<size_t>(y) * static_cast<size_t>(nx) + x]);
    }

    // Floating samples may be no number at all (NaN, an infinity): such cells hold no data.
    if (layout.sampleFormat == 3)
        clearNonFiniteCells("FVreadTIFF", {values.data(), static_cast<size_t>(values.size())}, ny);
    g.nx = nx;
    g.ny = ny;
    g.inxny = nx * ny;
    replaceMap(g.buffer, std::move(values));
    g.Ecell = 1.0f;
    // Raw counts: the errors come from the counts, whatever the file read before left.
    g.calibrdat = " ";
    g.calibrmark = "RRRRRRRRRR";
    g.Monit(jfich) = 1.0f;
    g.countTime(jfich) = 1.0f;
    g.C_Monit(jfich) = "1";
    if (g.iOldProcess == 0) {
        g.Trans(jfich) = 1.0f;
        g.C_Trans(jfich) = "1";
    }
    log("In FVreadTIFF  end");
    return 1;
}
