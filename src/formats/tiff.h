#pragma once
// TIFF detector images: one grey image, read row by row through the TIFF bridge and turned into the
// program's column-by-column map.

#include <cstdint>
#include <span>
#include <string>

// How the samples of a file's rows lie: width 8, 16 or 32 bits, the samples of a pixel side by side
// (or in planes of their own), unsigned (1), signed (2) or floating (3).
struct TiffSampleLayout {
    int32_t bitsPerSample = 8;
    int32_t samplesPerPixel = 1;
    bool planes = false;      // one plane a sample: a row of plane 0 holds one sample a pixel
    int32_t sampleFormat = 1; // 1 unsigned, 2 signed, 3 floating
};

// Words a row of nx pixels takes (all the samples of its pixels).
int32_t tiffRowWords(int32_t nx, const TiffSampleLayout& layout);

// The first sample of each of the nx pixels of a row, in the row's order.
void decodeTiffRow(std::span<const int32_t> words, const TiffSampleLayout& layout, int32_t nx, float* row);

// Reads a TIFF image into the shared buffer and slot jfich. Returns 1 when read, 10 when the file is
// not a TIFF image it can read (or not a whole one, or jfich is not a slot), 11 when it is missing.
int32_t FVreadTIFF(const std::string& path, int16_t jfich);
