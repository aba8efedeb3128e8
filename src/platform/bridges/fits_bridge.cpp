#include "platform/bridges/fits_bridge.h"

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fitsio.h>

static_assert(sizeof(int) == sizeof(int32_t), "cfitsio's TINT values are read straight into 32-bit integers");
static_assert(kFitsOverflow == NUM_OVERFLOW);

namespace {

std::map<int32_t, fitsfile*>& openFiles() {
    static std::map<int32_t, fitsfile*> files;
    return files;
}

fitsfile* fileOf(int32_t handle) {
    const auto it = openFiles().find(handle);
    return it == openFiles().end() ? nullptr : it->second;
}

// The file of a handle, or nothing with the status set when there is none or an earlier call failed.
fitsfile* usable(int32_t handle, int32_t& status) {
    if (status != 0) return nullptr;
    fitsfile* f = fileOf(handle);
    if (f == nullptr) status = NULL_INPUT_PTR;
    return f;
}

// The first HDU from the current one on that holds an image (tile-compressed images count as images).
void moveToImage(fitsfile* f, int& status) {
    for (;;) {
        int type = 0, naxis = 0;
        if (ffghdt(f, &type, &status) > 0) return;
        if (type == IMAGE_HDU && ffgidm(f, &naxis, &status) <= 0 && naxis > 0) return;
        if (status > 0) return;
        if (ffmrhd(f, 1, &type, &status) > 0) {
            status = NOT_IMAGE;
            return;
        }
    }
}

} // namespace

int32_t qfits_open_image(int32_t& handle, const std::string& path, int32_t mode, int32_t& status) {
    handle = 0;
    if (status != 0) return status;
    fitsfile* f = nullptr;
    int s = 0;
    // A disk file by its plain name: brackets or a leading "!" in a name are not cfitsio's filename syntax.
    ffdkopn(&f, path.c_str(), mode == 0 ? READONLY : READWRITE, &s);
    if (s <= 0) moveToImage(f, s);
    if (s > 0) {
        if (f != nullptr) {
            int ignored = 0;
            ffclos(f, &ignored);
        }
        return status = s;
    }
    auto& files = openFiles();
    handle = files.empty() ? 1 : files.rbegin()->first + 1;
    files[handle] = f;
    return status;
}

int32_t qfits_read_card(int32_t handle, const std::string& keyword, std::string& card, int32_t& status) {
    fitsfile* f = usable(handle, status);
    if (f == nullptr) return status;
    char text[FLEN_CARD] = {};
    int s = 0;
    ffgcrd(f, keyword.c_str(), text, &s);
    card = s > 0 ? std::string() : std::string(text);
    return status = s;
}

int32_t qfits_get_img_dim(int32_t handle, int32_t& naxis, int32_t& status) {
    fitsfile* f = usable(handle, status);
    if (f == nullptr) return status;
    int n = 0, s = 0;
    if (ffgidm(f, &n, &s) <= 0) naxis = n;
    return status = s;
}

int32_t qfits_get_img_size(int32_t handle, int32_t axis, int32_t& length, int32_t& status) {
    fitsfile* f = usable(handle, status);
    if (f == nullptr) return status;
    if (axis < 1 || axis > 999) return status = BAD_NAXIS;
    std::vector<LONGLONG> lengths(static_cast<size_t>(axis), 0);
    int s = 0;
    if (ffgiszll(f, axis, lengths.data(), &s) > 0) return status = s;
    const LONGLONG v = lengths.back();
    if (v < 0 || v > INT32_MAX) return status = NUM_OVERFLOW;
    length = static_cast<int32_t>(v);
    return status;
}

int32_t qfits_get_img_type(int32_t handle, int32_t& bitpix, int32_t& status) {
    fitsfile* f = usable(handle, status);
    if (f == nullptr) return status;
    int t = 0, s = 0;
    if (ffgidt(f, &t, &s) <= 0) bitpix = t;
    return status = s;
}

int32_t qfits_read_subset(int32_t handle, int32_t type, std::span<const int32_t> first,
                          std::span<const int32_t> last, std::span<const int32_t> increment,
                          int32_t& nullValue, std::span<int32_t> values, int32_t& anyNull, int32_t& status,
                          std::span<char> undefined) {
    fitsfile* f = usable(handle, status);
    if (f == nullptr) return status;
    if (type != kFitsInt32) return status = BAD_DATATYPE;
    // cfitsio takes one entry per axis of the image from each list.
    int imageAxes = 0, s = 0;
    if (ffgidm(f, &imageAxes, &s) > 0) return status = s;
    const size_t naxis = first.size();
    if (naxis == 0 || naxis != static_cast<size_t>(imageAxes) || last.size() != naxis ||
        increment.size() != naxis)
        return status = BAD_NAXIS;
    std::vector<long> fpixel(naxis), lpixel(naxis), inc(naxis);
    size_t count = 1;
    for (size_t k = 0; k < naxis; ++k) {
        fpixel[k] = first[k];
        lpixel[k] = last[k];
        inc[k] = increment[k];
        if (inc[k] < 1 || fpixel[k] < 1 || lpixel[k] < fpixel[k]) return status = BAD_PIX_NUM;
        count *= static_cast<size_t>((lpixel[k] - fpixel[k]) / inc[k] + 1);
    }
    // cfitsio writes the whole box: the array must hold it.
    if (count > values.size()) return status = BAD_PIX_NUM;
    // Undefined pixels (BLANK values, NaN) are flagged and take the null value.
    std::vector<long> axes(naxis);
    if (ffgisz(f, static_cast<int>(naxis), axes.data(), &s) > 0) return status = s;
    std::vector<char> own;
    if (undefined.size() < count) {
        own.assign(count, 0);
        undefined = own;
    }
    int any = 0;
    // The whole image of a plain (not tile-compressed) file in one call, where cfitsio reads it in one
    // piece instead of row by row; the same values and flags.
    bool whole = fits_is_compressed_image(f, &s) == 0 && s <= 0;
    for (size_t k = 0; k < naxis && whole; ++k) whole = fpixel[k] == 1 && lpixel[k] == axes[k] && inc[k] == 1;
    if (s > 0) return status = s;
    if (whole)
        ffgpfk(f, 1, 1, static_cast<LONGLONG>(count), values.data(), undefined.data(), &any, &s);
    else
        ffgsfk(f, 1, static_cast<int>(naxis), axes.data(), fpixel.data(), lpixel.data(), inc.data(),
               values.data(), undefined.data(), &any, &s);
    if (s <= 0 && any != 0)
        for (size_t i = 0; i < count; ++i)
            if (undefined[i] != 0) values[i] = nullValue;
    anyNull = any;
    return status = s;
}

bool qfits_read_raw_image(int32_t handle, const std::string& path, int32_t bitpix, std::span<std::byte> bytes,
                          int32_t& zero) {
    fitsfile* f = fileOf(handle);
    if (f == nullptr) return false;
    int s = 0, type = 0, naxis = 0, compressed = fits_is_compressed_image(f, &s);
    if (s > 0 || compressed != 0 || ffgidt(f, &type, &s) > 0 || ffgidm(f, &naxis, &s) > 0) return false;
    if (type != bitpix || (type != LONG_IMG && type != SHORT_IMG && type != BYTE_IMG) || naxis < 1)
        return false;
    // Any scaling or null value goes through cfitsio's conversion.
    double scale = 1, offset = 0;
    char card[FLEN_CARD] = {};
    if (ffgkyd(f, "BSCALE", &scale, nullptr, &s) > 0 && s != KEY_NO_EXIST) return false;
    s = 0;
    if (ffgkyd(f, "BZERO", &offset, nullptr, &s) > 0 && s != KEY_NO_EXIST) return false;
    s = 0;
    // The offsets of unsigned pairs and signed bytes keep every value exact within 32 bits.
    const bool shifted = (type == SHORT_IMG && offset == 32768) || (type == BYTE_IMG && offset == -128);
    if (scale != 1 || (offset != 0 && !shifted) || ffgcrd(f, "BLANK", card, &s) != KEY_NO_EXIST) return false;
    s = 0;
    std::vector<LONGLONG> axes(static_cast<size_t>(naxis));
    if (ffgiszll(f, naxis, axes.data(), &s) > 0) return false;
    const auto width = static_cast<uint64_t>(type / 8);
    uint64_t size = width;
    for (const LONGLONG a : axes) {
        if (a < 1 || static_cast<uint64_t>(a) > bytes.size()) return false;
        size *= static_cast<uint64_t>(a);
        if (size > bytes.size()) return false;
    }
    LONGLONG headStart = 0, dataStart = 0, dataEnd = 0;
    if (size != bytes.size() || ffghadll(f, &headStart, &dataStart, &dataEnd, &s) > 0) return false;
    // The whole data unit, padding included, lies in the file: what cfitsio reads without a fault.
    if (dataStart < 0 || dataEnd < dataStart || static_cast<uint64_t>(dataEnd - dataStart) < size)
        return false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK); // a pipe never blocks the read
    if (fd < 0) return false;
    struct stat st {};
    bool whole = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= dataEnd;
    for (uint64_t done = 0; whole && done < size;) {
        const ssize_t got =
            ::pread(fd, bytes.data() + done, size - done, static_cast<off_t>(dataStart + done));
        if (got < 0 && errno == EINTR) continue;
        whole = got > 0;
        if (whole) done += static_cast<uint64_t>(got);
    }
    ::close(fd);
    zero = static_cast<int32_t>(offset);
    return whole;
}

bool qfits_data_cut(int32_t handle, const std::string& path, int64_t& size, int64_t& declared) {
    fitsfile* f = fileOf(handle);
    if (f == nullptr) return false;
    // The unit's data as its own header counts them: |BITPIX| / 8 x GCOUNT x (PCOUNT + NAXIS1 x .. x NAXISn),
    // the keywords as they stand (a tile-compressed image's are those of its table).
    int s = 0;
    long bitpix = 0, naxis = 0;
    if (ffgkyj(f, "BITPIX", &bitpix, nullptr, &s) > 0 || ffgkyj(f, "NAXIS", &naxis, nullptr, &s) > 0 ||
        naxis < 0 || naxis > 999)
        return false;
    LONGLONG elements = naxis > 0 ? 1 : 0, pcount = 0, gcount = 1;
    for (long k = 1; k <= naxis; ++k) {
        LONGLONG length = 0;
        const std::string key = "NAXIS" + std::to_string(k);
        if (ffgkyjj(f, key.c_str(), &length, nullptr, &s) > 0 || length < 0) return false;
        if (length > 0 && elements > INT64_MAX / 16 / length) return false;
        elements *= length;
    }
    if (ffgkyjj(f, "PCOUNT", &pcount, nullptr, &s) > 0) s = 0;
    if (ffgkyjj(f, "GCOUNT", &gcount, nullptr, &s) > 0) s = 0;
    if (pcount < 0 || gcount < 0 || pcount > INT64_MAX / 16 - elements) return false;
    const LONGLONG bytes = std::abs(bitpix) / 8;
    if (gcount > 0 && (elements + pcount) > INT64_MAX / 16 / gcount) return false;
    LONGLONG headStart = 0, dataStart = 0, dataEnd = 0;
    if (ffghadll(f, &headStart, &dataStart, &dataEnd, &s) > 0) return false;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    size = static_cast<int64_t>(st.st_size);
    declared = static_cast<int64_t>(dataStart + bytes * gcount * (pcount + elements));
    return size < declared;
}

void qfits_close_all() {
    for (const auto& [handle, f] : openFiles()) {
        int ignored = 0;
        ffclos(f, &ignored);
    }
    openFiles().clear();
}

int32_t qfits_close_file(int32_t handle, int32_t& status) {
    auto& files = openFiles();
    const auto it = files.find(handle);
    if (it == files.end()) {
        if (status == 0) status = NULL_INPUT_PTR;
        return status;
    }
    // Closed whatever came before, as cfitsio closes a file after a failed call.
    int s = 0;
    ffclos(it->second, &s);
    files.erase(it);
    if (status == 0) status = s;
    return status;
}

std::string qfits_status_text(int32_t status) {
    if (status == 0) return {};
    char text[FLEN_STATUS] = {};
    ffgerr(status, text);
    return text;
}
