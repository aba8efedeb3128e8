/*
 * Sets the tags of a grey image, then hands libtiff its scanlines from one reused row buffer.
 */
#include "support/tiff_fixtures.h"

#include <gtest/gtest.h>

#include <vector>

#include <tiffio.h>

void writeGreyTiff(const std::string& path, int width, int height) {
    TIFF* t = TIFFOpen(path.c_str(), "w");
    // A failure here returns from this function only: the caller runs on without the file.
    ASSERT_NE(t, nullptr) << path;
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, height);
    std::vector<unsigned char> row(static_cast<size_t>(width));
    for (int r = 0; r < height; ++r) {
        // The cast keeps the low 8 bits: row 25, column 6 makes 256, stored as 0.
        for (int c = 0; c < width; ++c) row[static_cast<size_t>(c)] = static_cast<unsigned char>(10 * r + c);
        TIFFWriteScanline(t, row.data(), static_cast<uint32_t>(r), 0);
    }
    TIFFClose(t);
}
