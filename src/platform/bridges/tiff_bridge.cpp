/*
 * Keeps open libtiff files in one table under small integer handles and answers reads through
 * them. qTIFFOpen enters a file, the calls that take a handle look it up first, and qTIFFClose or
 * qTIFFCloseAll takes it out again; an unknown handle gives the caller the ordinary failure value.
 * Nothing locks the table, so calls must not run at the same time on several threads. The reading
 * calls check sizes against the caller's buffer before libtiff writes into it.
 */
#include "platform/bridges/tiff_bridge.h"

#include <algorithm>
#include <bit>
#include <cstdarg>
#include <limits>
#include <map>

#include <tiffio.h>
#include <unistd.h>

// The words of a row are its bytes as they lie in memory, which puts the first sample in the
// lowest-order bits on a little-endian machine only.
static_assert(std::endian::native == std::endian::little, "rows are handed over as little-endian words");

namespace {

// Built at the first call. The map's order matters: qTIFFOpen takes the last key as the highest
// handle in use.
std::map<int32_t, TIFF*>& openFiles() {
    static std::map<int32_t, TIFF*> files;
    return files;
}

TIFF* fileOf(int32_t handle) {
    const auto it = openFiles().find(handle);
    return it == openFiles().end() ? nullptr : it->second;
}

// libtiff's messages go nowhere: the reader reports failures itself.
int quiet(TIFF*, void*, const char*, const char*, va_list) {
    // A result other than 0 tells libtiff the message is dealt with, so its global handler is not
    // called as well.
    return 1;
}

// A damaged file must not make libtiff reserve more than this in one piece.
constexpr tmsize_t kLargestAllocation = tmsize_t(512) << 20;

// The comparison is made in 64 bits before the cast: 2147483647 passes, 2147483648 is refused and
// `value` keeps what it held.
bool toInt32(uint64_t v, int32_t& value) {
    if (v > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return false;
    value = static_cast<int32_t>(v);
    return true;
}

} // namespace

int32_t qTIFFOpen(const std::string& path, const std::string& mode) {
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (options == nullptr) return 0;
    TIFFOpenOptionsSetErrorHandlerExtR(options, quiet, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(options, quiet, nullptr);
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, kLargestAllocation);
    TIFF* tif = TIFFOpenExt(path.c_str(), mode.c_str(), options);
    // The options serve only for the opening and are freed here, before the test, so that a failed
    // open does not leak them.
    TIFFOpenOptionsFree(options);
    if (tif == nullptr) return 0;
    auto& files = openFiles();
    // One above the highest open handle, so never 0. Numbers come back: with 1, 2 and 3 open,
    // closing 3 makes the next handle 3 again, while closing 2 makes it 4.
    const int32_t handle = files.empty() ? 1 : files.rbegin()->first + 1;
    files[handle] = tif;
    return handle;
}

int32_t qTIFFGetField(int32_t handle, int32_t tag, int32_t& value) {
    TIFF* tif = fileOf(handle);
    if (tif == nullptr) return 0;
    switch (tag) {
    case TIFFTAG_IMAGEWIDTH:
    case TIFFTAG_IMAGELENGTH: {
        // libtiff writes through an untyped argument, so the variable must have the tag's own
        // width: 32 bits here, 16 bits for the sample tags below.
        uint32_t v = 0;
        return TIFFGetField(tif, static_cast<uint32_t>(tag), &v) == 1 && toInt32(v, value) ? 1 : 0;
    }
    case TIFFTAG_ROWSPERSTRIP: {
        // Absent, it means one strip for the whole image (2^32 - 1 in the standard).
        uint32_t v = 0;
        if (TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &v) != 1) return 0;
        // Held to the largest int32_t rather than refused: 4294967295 comes out as 2147483647.
        value = static_cast<int32_t>(std::min<uint32_t>(v, std::numeric_limits<int32_t>::max()));
        return 1;
    }
    case TIFFTAG_BITSPERSAMPLE:
    case TIFFTAG_SAMPLESPERPIXEL:
    case TIFFTAG_PLANARCONFIG:
    case TIFFTAG_SAMPLEFORMAT: {
        uint16_t v = 0;
        if (TIFFGetFieldDefaulted(tif, static_cast<uint32_t>(tag), &v) != 1) return 0;
        value = v;
        return 1;
    }
    case TIFFTAG_STRIPBYTECOUNTS: {
        const uint64_t* counts = nullptr;
        // `counts` points into libtiff's own memory and is not to be freed; the strip count is
        // tested before the first entry is read.
        if (TIFFGetField(tif, TIFFTAG_STRIPBYTECOUNTS, &counts) != 1 || counts == nullptr ||
            TIFFNumberOfStrips(tif) == 0)
            return 0;
        return toInt32(counts[0], value) ? 1 : 0;
    }
    default:
        return 0;
    }
}

int32_t qTIFFGreyImage(int32_t handle, int32_t width, int32_t length, std::span<int32_t> raster,
                       int32_t stopOnError) {
    TIFF* tif = fileOf(handle);
    uint32_t w = 0, h = 0;
    // The caller's size must be the file's own, since libtiff fills w x h values; the product is
    // taken in size_t so that it does not overflow 32 bits.
    if (tif == nullptr || width <= 0 || length <= 0 || TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w) != 1 ||
        TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h) != 1 || w != static_cast<uint32_t>(width) ||
        h != static_cast<uint32_t>(length) ||
        raster.size() < static_cast<size_t>(width) * static_cast<size_t>(length))
        return 0;
    char why[1024];
    if (TIFFRGBAImageOK(tif, why) != 1) return 0;
    // The raster serves first as libtiff's RGBA buffer and is then turned to grey in place; each
    // pixel is read before its own slot is overwritten.
    auto* rgba = reinterpret_cast<uint32_t*>(raster.data());
    if (TIFFReadRGBAImageOriented(tif, w, h, rgba, ORIENTATION_TOPLEFT, stopOnError) != 1) return 0;
    const size_t n = static_cast<size_t>(width) * static_cast<size_t>(length);
    for (size_t i = 0; i < n; ++i) {
        const uint32_t p = rgba[i];
        // The weights add up to 1000 and the 500 rounds to nearest: white gives 255500 / 1000 =
        // 255, pure red 76745 / 1000 = 76.
        const uint32_t grey = (299 * TIFFGetR(p) + 587 * TIFFGetG(p) + 114 * TIFFGetB(p) + 500) / 1000;
        raster[i] = static_cast<int32_t>(grey);
    }
    return 1;
}

int32_t qTIFFReadScanline(int32_t handle, std::span<int32_t> words, int32_t row, int16_t& sample) {
    TIFF* tif = fileOf(handle);
    if (tif == nullptr || row < 0 || sample < 0) return -1;
    const tmsize_t size = TIFFScanlineSize(tif);
    // TIFFReadScanline is given no buffer size, so the room for a whole row has to be checked
    // beforehand.
    if (size <= 0 || static_cast<size_t>(size) > words.size_bytes()) return -1;
    return TIFFReadScanline(tif, words.data(), static_cast<uint32_t>(row), static_cast<uint16_t>(sample)) == 1
               ? 1
               : -1;
}

int32_t qTIFFReadStripRows(int32_t handle, int32_t row, int32_t rows, std::span<unsigned char> bytes) {
    TIFF* tif = fileOf(handle);
    if (tif == nullptr || TIFFIsTiled(tif) || row < 0 || rows < 1) return -1;
    const tmsize_t rowBytes = TIFFScanlineSize(tif);
    uint32_t perStrip = 0, length = 0;
    if (rowBytes <= 0 || rowBytes > std::numeric_limits<int32_t>::max() ||
        TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &perStrip) != 1 || perStrip == 0 ||
        TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &length) != 1)
        return -1;
    // Whole strips: from the first row of one to the first row of another or the image's end.
    const auto first = static_cast<uint32_t>(row), end = first + static_cast<uint32_t>(rows);
    // With 8 rows a strip and 20 rows in the image, rows 8 to 15 or 8 to 19 pass, but 8 to 13 stop
    // inside a strip and are refused. `end` cannot wrap: two values of at most 2147483647 are
    // added in 32 unsigned bits.
    if (first % perStrip != 0 || first >= length || end > length || (end % perStrip != 0 && end != length))
        return -1;
    // The strips' rows must lie one after another at the length of a row (not so with subsampled colours).
    const auto size = static_cast<size_t>(rowBytes) * static_cast<size_t>(rows);
    if (size > bytes.size()) return -1;
    const uint32_t firstStrip = TIFFComputeStrip(tif, first, 0),
                   strips = (end - first + perStrip - 1) / perStrip;
    for (uint32_t k = 0; k < strips; ++k) {
        const uint32_t n = std::min(perStrip, end - first - k * perStrip);
        if (TIFFVStripSize(tif, n) != rowBytes * static_cast<tmsize_t>(n)) return -1;
    }
    // Stored as they are to be handed over (no compression, the machine's byte order, bits in their
    // order) and one after another in the file: one read for all the strips.
    uint16_t compression = 0, fillOrder = 0;
    bool plain = TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression) == 1 &&
                 compression == COMPRESSION_NONE && !TIFFIsByteSwapped(tif) &&
                 TIFFGetFieldDefaulted(tif, TIFFTAG_FILLORDER, &fillOrder) == 1 &&
                 fillOrder == FILLORDER_MSB2LSB;
    // Offsets and byte counts decide whether the direct read is possible; the first strip that is
    // not where the previous one ended, or not exactly its rows long, clears `plain`.
    const uint64_t start = plain ? TIFFGetStrileOffset(tif, firstStrip) : 0;
    uint64_t at = 0;
    for (uint32_t k = 0; k < strips && plain; ++k) {
        const uint64_t n = std::min(perStrip, end - first - k * perStrip) * static_cast<uint64_t>(rowBytes);
        plain = TIFFGetStrileOffset(tif, firstStrip + k) == start + at &&
                TIFFGetStrileByteCount(tif, firstStrip + k) == n;
        at += n;
    }
    // pread leaves the file position where libtiff had it. A failed or short read is not an error
    // yet: the loop below then fills the buffer again from the start.
    if (plain && start <= static_cast<uint64_t>(std::numeric_limits<off_t>::max()) &&
        pread(TIFFFileno(tif), bytes.data(), size, static_cast<off_t>(start)) == static_cast<ssize_t>(size))
        return static_cast<int32_t>(rowBytes);
    // Else strip by strip, as libtiff decodes them.
    for (uint32_t k = 0; k < strips; ++k) {
        const uint32_t n = std::min(perStrip, end - first - k * perStrip);
        const tmsize_t stripSize = rowBytes * static_cast<tmsize_t>(n);
        // Only the last strip can be shorter, so each begins at k full strips: with 8 rows of 100
        // bytes, strip 1 goes to byte 800. A failure at a later strip leaves the earlier ones
        // written in `bytes`.
        unsigned char* to = bytes.data() + static_cast<size_t>(k) * perStrip * static_cast<size_t>(rowBytes);
        if (TIFFReadEncodedStrip(tif, firstStrip + k, to, stripSize) != stripSize) return -1;
    }
    return static_cast<int32_t>(rowBytes);
}

void qTIFFCloseAll() {
    // The entries are cleared only after the loop, as erasing them inside it would upset the
    // iteration.
    for (const auto& [handle, tif] : openFiles()) TIFFClose(tif);
    openFiles().clear();
}

void qTIFFClose(int32_t handle) {
    auto& files = openFiles();
    const auto it = files.find(handle);
    // A handle that is unknown or already closed is ignored, so closing twice does no harm.
    if (it == files.end()) return;
    TIFFClose(it->second);
    files.erase(it);
}
