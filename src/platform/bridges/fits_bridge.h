#pragma once
// The FITS bridge: the image calls the FITS reader makes, on cfitsio. A file is known by a handle.
// Every call takes the status of the calls before it: a call made with a non-zero status does nothing
// (closing excepted) and each returns the status it leaves.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

// Type code of the pixel values qfits_read_subset delivers: 32-bit signed integers.
constexpr int32_t kFitsInt32 = 41;

// Opens the first image of a FITS file (the primary array, or the first image extension when the
// primary array is empty); mode 0 reads only. `handle` is 0 when the file was not opened.
int32_t qfits_open_image(int32_t& handle, const std::string& path, int32_t mode, int32_t& status);

// The 80-character card of a keyword of the image's header.
int32_t qfits_read_card(int32_t handle, const std::string& keyword, std::string& card, int32_t& status);

// Number of axes of the image (NAXIS).
int32_t qfits_get_img_dim(int32_t handle, int32_t& naxis, int32_t& status);

// Length of axis `axis` (1 = the axis that varies fastest in the file).
int32_t qfits_get_img_size(int32_t handle, int32_t axis, int32_t& length, int32_t& status);

// The image's BITPIX: 8, 16, 32, 64, -32 or -64.
int32_t qfits_get_img_type(int32_t handle, int32_t& bitpix, int32_t& status);

// The pixels of the box first..last (1-based, one entry per axis) taken every `increment`, BZERO and
// BSCALE applied, converted to `type` (kFitsInt32 only), into `values` in the file's order (the first
// axis fastest). Undefined pixels (BLANK, NaN, an infinity) take `nullValue`; `anyNull` is 1 when there was
// one, and `undefined`, when it holds a flag for every value read, tells which (1) and which not (0).
int32_t qfits_read_subset(int32_t handle, int32_t type, std::span<const int32_t> first,
                          std::span<const int32_t> last, std::span<const int32_t> increment,
                          int32_t& nullValue, std::span<int32_t> values, int32_t& anyNull, int32_t& status,
                          std::span<char> undefined = {});

// The image's values as they stand in the file (big-endian, bitpix / 8 bytes each, the first axis
// fastest), read straight from its data unit into `bytes`, where cfitsio would deliver them as kFitsInt32
// unchanged but for adding `zero`: an image that is not tile-compressed, of BITPIX `bitpix` (32, 16 or 8),
// BSCALE 1, BZERO 0 (or 32768 for 16 and -128 for 8: unsigned pairs, signed bytes) given in `zero`, no
// BLANK, `bytes` the size of the whole image and its whole data unit within the file at `path`. False
// otherwise or when the read fails or comes short; the handle's status is not touched either way.
bool qfits_read_raw_image(int32_t handle, const std::string& path, int32_t bitpix, std::span<std::byte> bytes,
                          int32_t& zero);

// Whether the file at `path` ends before the data of the image's unit as its header declares them
// (padding aside): `size` the file's bytes, `declared` where its header puts the end of the data. False when
// the file holds them, or when the header or the file cannot be looked at.
bool qfits_data_cut(int32_t handle, const std::string& path, int64_t& size, int64_t& declared);

int32_t qfits_close_file(int32_t handle, int32_t& status);

// Closes every file left open (a run that ended before closing its image): no handle is open afterwards.
void qfits_close_all();

// cfitsio's short text for a status ("datatype conversion overflow" for 412); empty for 0.
std::string qfits_status_text(int32_t status);

// The status of a value beyond the type read (a pixel no 32-bit integer holds).
constexpr int32_t kFitsOverflow = 412;
