// Reading TIFF and FITS detector images through the read entry into the shared buffer, at two sizes each to
// show the cost grows with the number of pixels. Beside the 1024 x 1024 16-bit TIFF and the 512 x 512 32-bit
// FITS, the same files only read into memory: the floor a reader cannot go below.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <vector>

#include <fitsio.h>
#include <tiffio.h>

#include "app/defaults.h"
#include "file_bytes.h"
#include "formats/read_entry.h"
#include "program_dir.h"
#include "state/program_state.h"

namespace fs = std::filesystem;

namespace {

struct ProgramDir : bench::ProgramDir {
    ProgramDir() : bench::ProgramDir("vraq_bench_images") {}
};

// Both writers take their pixels from here, so a TIFF and a FITS of one side hold the same counts:
// count(3, 2) = 111 + 202 = 313. The modulus keeps values at 59999 or less, within uint16_t, yet
// at side 1024 some exceed 32767, so a reader that took them as signed would get negative counts.
uint16_t count(int x, int y) {
    return static_cast<uint16_t>((x * 37 + y * 101) % 60000);
}

// A 16-bit grey image in strips of 16 rows, uncompressed, as detector software writes it.
std::string writeTiff(const std::string& dir, int side) {
    const std::string path = dir + "tmp/image" + std::to_string(side) + ".tif";
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    // libtiff fixes the layout at the first write of pixels, so every tag must be set before the
    // scanline loop.
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(side));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(side));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 16);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // At side 1024 this gives 64 strips of 16 x 1024 x 2 = 32768 bytes.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 16);
    std::vector<uint16_t> row(static_cast<size_t>(side));
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) row[static_cast<size_t>(x)] = count(x, y);
        TIFFWriteScanline(tif, row.data(), static_cast<uint32_t>(y), 0);
    }
    // Closing flushes the last strip and writes the directory of tags; the file cannot be read
    // before that.
    TIFFClose(tif);
    return path;
}

// A FITS image of 16-bit (or 32-bit) counts with the instrument's keywords.
std::string writeFits(const std::string& dir, int side, bool wide = false) {
    // The "i32" suffix keeps the 32-bit file's name apart from that of the 16-bit one of the same
    // side.
    const std::string path = dir + "tmp/image" + std::to_string(side) + (wide ? "i32" : "") + ".fits";
    fitsfile* fp = nullptr;
    // CFITSIO passes this status from call to call: once it is positive, the later writing calls
    // return without doing anything.
    int status = 0;
    long axes[2] = {side, side};
    fits_create_file(&fp, path.c_str(), &status);
    // FITS has no unsigned 16-bit type: USHORT_IMG stores signed values with a BZERO of 32768,
    // which a reader must add back. LONG_IMG stores 32-bit integers.
    fits_create_img(fp, wide ? LONG_IMG : USHORT_IMG, 2, axes, &status);
    long monitor = 150000;
    double centre = side / 2.0;
    fits_write_key(fp, TLONG, "MONITOR", &monitor, "monitor counts", &status);
    fits_write_key(fp, TDOUBLE, "CRPIX1", &centre, "beam centre", &status);
    fits_write_key(fp, TDOUBLE, "CRPIX2", &centre, "beam centre", &status);
    fits_write_key(fp, TSTRING, "NAMESAMP", const_cast<char*>("water"), "sample", &status);
    std::vector<uint16_t> pixels(static_cast<size_t>(side) * static_cast<size_t>(side));
    // FITS runs fastest along its first axis, so x is the inner index: at side 512, pixel (3, 2)
    // lands at 2 x 512 + 3 = 1027.
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            pixels[static_cast<size_t>(y) * static_cast<size_t>(side) + x] = count(x, y);
    // TUSHORT describes the buffer, not the file, so CFITSIO widens the same counts for a 32-bit
    // image. The first element is numbered 1.
    fits_write_img(fp, TUSHORT, 1, static_cast<LONGLONG>(pixels.size()), pixels.data(), &status);
    fits_close_file(fp, &status);
    return path;
}

} // namespace

static void BM_FVreadTIFF16(benchmark::State& state) {
    ProgramDir p;
    const int side = static_cast<int>(state.range(0));
    // Written before the loop, so that only the reading is timed.
    const std::string file = writeTiff(p.dir, side);
    g.idsource = 5;
    for (auto _ : state) benchmark::DoNotOptimize(FVread(file, 5));
    if (g.nx != side) state.SkipWithError("the image was not read");
    // Items are pixels, so the rates of different sizes compare directly. The 64-bit iteration
    // count comes first, which keeps the whole product in 64 bits.
    state.SetItemsProcessed(state.iterations() * side * side);
}
BENCHMARK(BM_FVreadTIFF16)->Arg(512)->Arg(1024)->Unit(benchmark::kMillisecond);

static void BM_bytesOfTIFF16(benchmark::State& state) {
    ProgramDir p;
    const int side = static_cast<int>(state.range(0));
    const std::string file = writeTiff(p.dir, side);
    // The helper runs the timed loop, so the iteration count is only meaningful after it.
    bench::readWholeFile(state, file);
    state.SetItemsProcessed(state.iterations() * side * side);
}
BENCHMARK(BM_bytesOfTIFF16)->Arg(1024)->Unit(benchmark::kMillisecond);

static void BM_FVreadFIT(benchmark::State& state) {
    ProgramDir p;
    const int side = static_cast<int>(state.range(0));
    const std::string file = writeFits(p.dir, side);
    g.idsource = 6;
    for (auto _ : state) benchmark::DoNotOptimize(FVread(file, 5));
    if (g.nx != side) state.SkipWithError("the image was not read");
    state.SetItemsProcessed(state.iterations() * side * side);
}
BENCHMARK(BM_FVreadFIT)->Arg(256)->Arg(512)->Unit(benchmark::kMillisecond);

// Second argument: the debug log on (as the program runs) or off.
static void BM_FVreadFIT32(benchmark::State& state) {
    ProgramDir p;
    const int side = static_cast<int>(state.range(0));
    const std::string file = writeFits(p.dir, side, true);
    g.idsource = 6;
    g.idebug = static_cast<int32_t>(state.range(1));
    for (auto _ : state) benchmark::DoNotOptimize(FVread(file, 5));
    if (g.nx != side) state.SkipWithError("the image was not read");
    state.SetItemsProcessed(state.iterations() * side * side);
}
// Both runs read identical pixels, so the difference between their times is the cost of the log.
BENCHMARK(BM_FVreadFIT32)->Args({512, 1})->Args({512, 0})->Unit(benchmark::kMillisecond);

static void BM_bytesOfFIT32(benchmark::State& state) {
    ProgramDir p;
    const int side = static_cast<int>(state.range(0));
    const std::string file = writeFits(p.dir, side, true);
    bench::readWholeFile(state, file);
    state.SetItemsProcessed(state.iterations() * side * side);
}
BENCHMARK(BM_bytesOfFIT32)->Arg(512)->Unit(benchmark::kMillisecond);
