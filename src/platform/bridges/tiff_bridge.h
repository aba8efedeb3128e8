#pragma once
// The TIFF bridge: the image calls the TIFF reader makes, on libtiff. A file is known by a handle,
// 0 when it failed to open.

#include <cstdint>
#include <span>
#include <string>

// Opens a TIFF file ("r" to read); the handle, 0 when the file is not a TIFF file it can read.
int32_t qTIFFOpen(const std::string& path, const std::string& mode);

// Integer value of a tag: 256 ImageWidth, 257 ImageLength, 258 BitsPerSample, 277 SamplesPerPixel,
// 278 RowsPerStrip, 279 StripByteCounts (the first strip's), 284 PlanarConfiguration, 339 SampleFormat;
// the tags with a default in the standard give it when the file lacks them. 1 when `value` was set, 0
// for a tag the file lacks, a value beyond 32 bits or another tag.
int32_t qTIFFGetField(int32_t handle, int32_t tag, int32_t& value);

// One 8-bit grey level per pixel (the luminance of the image as rendered), row after row from the top
// row, into `raster` (width x length values). `stopOnError` 0 goes on past a damaged part. 1 when read.
int32_t qTIFFGreyImage(int32_t handle, int32_t width, int32_t length, std::span<int32_t> raster,
                       int32_t stopOnError);

// The samples of row `row` (from 0) of plane `sample` as they lie in the file's rows, in 32-bit words:
// the first sample in the lowest-order bits of the first word. 1 when read; -1 when the row cannot be
// read or does not fit in `words`.
int32_t qTIFFReadScanline(int32_t handle, std::span<int32_t> words, int32_t row, int16_t& sample);

// The rows of the strips of plane 0 from row `row` (from 0), `rows` of them, decoded into `bytes` one row
// after another, each as qTIFFReadScanline gives it; the length of a row in bytes. The rows are whole
// strips: `row` begins one, and `rows` ends another or the image. -1 when the file does not hand its
// rows over that way (tiles, subsampled colours, rows that are not whole strips, `bytes` too small) or a
// strip cannot be read: the rows are then to be read one at a time.
int32_t qTIFFReadStripRows(int32_t handle, int32_t row, int32_t rows, std::span<unsigned char> bytes);

void qTIFFClose(int32_t handle);

// Closes every file left open (a run that ended before closing its image): no handle is open afterwards.
void qTIFFCloseAll();
