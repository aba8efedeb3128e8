#pragma once
// FITS detector images of one camera: the pixels come through the FITS bridge, the instrument's own
// keywords from a text scan of the file. Square 520 and 521 images are cut to 512 x 512, a dark offset
// taken in the corners is subtracted, the corners are blanked, and blocks of n x n pixels are summed
// when the user chose a binning.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "state/arrays.h"

// The values of the instrument's keywords as the file writes them (blanks and quotes kept): the text
// after "=" up to the comment's "/", the end of the 80-character card or the end of the line.
struct FitsKeywords {
    std::optional<std::string> sampleName;       // NAMESAMP
    std::optional<std::string> date, time;       // AQCDATE, AQCTIME
    std::optional<std::string> countTime;        // MECOUNT
    std::optional<std::string> monitor;          // MONITOR
    std::optional<std::string> wavelength;       // WAVELENG, only a non-zero one
    std::optional<std::string> centreX, centreY; // CRPIX1, CRPIX2
    std::optional<std::string> beamCatcher;      // BEAMTP
};
FitsKeywords scanFitsKeywords(std::string_view file);

// The number a card's value gives: the whole value one number (blanks around it, an exponent with E or D)
// that a single float holds; a number written as a text (in quotes) is what its quotes hold. Nothing for
// anything else (no value, a text, NaN, an infinity, a number beyond the single floats), with `why` set to
// what is wrong when given.
std::optional<float> fitsCardNumber(std::string_view value, std::string* why = nullptr);

// Sizes of an image of nx x ny pixels through the preparation: whether it is cut to 512 x 512, the
// binning n (1 for none) and the size of the map that comes out.
struct FitsGeometry {
    bool cropped = false;
    int32_t mapNx = 0, mapNy = 0; // after the cut
    int32_t bin = 1;
    int32_t nx = 0, ny = 0; // after the binning
};
FitsGeometry fitsGeometry(int32_t nx, int32_t ny, float binning);

// A position of the file's image (CRPIX, 1-based, pixel centres on whole numbers) on the prepared map:
// axis 1 is shifted by the cut's 11 columns, axis 2 by its 4 rows, then the binning shrinks it.
float fitsMapPosition(float position, int axis, const FitsGeometry& geometry);

// The prepared map (column-major, the buffer's order) from the pixels in the file's order (the first
// axis fastest), with the dark offset that was subtracted. The cells of the `undefined` pixels (indexes
// from 0 in the file's order), and the binned cells that hold one, are no number (NaN).
struct FitsMap {
    Map2<float> map;
    float offset = 0;
};
FitsMap prepareFitsImage(std::span<const int32_t> pixels, int32_t nx, int32_t ny,
                         const FitsGeometry& geometry, std::span<const size_t> undefined = {});

// The sum in double of the floats from the first on, as a plain sweep adds them.
double sweepSum(std::span<const float> values);

// Reads a FITS image (a path ending in "fit", "FIT", "its" or "ITS") into the shared buffer and slot
// jfich. Returns 0 when read, 10 when the file is not a FITS image it can read (or not a whole one, one
// whose map would hold no defined pixel, or jfich is not a slot), 11 when it is missing.
int32_t FVreadFIT(const std::string& path, int16_t jfich);
