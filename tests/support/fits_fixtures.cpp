/*
 * Writes small FITS images through cfitsio from a description and a function giving each pixel's
 * value, and tells which cells lie in the corner triangles. The calls in writeFits share one
 * status: after a failure cfitsio skips the later work, so one check at the end covers them all.
 */
#include "support/fits_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <utility>

FitsFixture imageOf(int bitpix, std::vector<long> axes) {
    FitsFixture f;
    f.bitpix = bitpix;
    f.axes = std::move(axes);
    if (bitpix == SHORT_IMG) f.numbers = {{"BLANK", -32768}};
    return f;
}

void writeFits(const std::string& path, const FitsFixture& f, const Pixels& value) {
    fitsfile* fp = nullptr;
    int status = 0;
    // fits_create_file refuses a path that already exists.
    std::filesystem::remove(path);
    fits_create_file(&fp, path.c_str(), &status);
    if (f.inExtension) fits_create_img(fp, BYTE_IMG, 0, nullptr, &status);
    fits_create_img(fp, f.bitpix, static_cast<int>(f.axes.size()), const_cast<long*>(f.axes.data()), &status);
    if (f.bscale != 1 || f.bzero != 0) {
        double s = f.bscale, z = f.bzero;
        fits_write_key(fp, TDOUBLE, "BSCALE", &s, nullptr, &status);
        fits_write_key(fp, TDOUBLE, "BZERO", &z, nullptr, &status);
        // Makes the scaling apply to the write below, which stores (value - bzero) / bscale: with
        // bscale 2 and bzero 10, a value of 30 is stored as 10.
        fits_set_bscale(fp, s, z, &status);
    }
    for (const auto& [key, text] : f.texts)
        fits_write_key(fp, TSTRING, key.c_str(), const_cast<char*>(text.c_str()),
                       f.comments ? "text" : nullptr, &status);
    for (const auto& [key, number] : f.numbers) { // whole numbers as integers
        double v = number;
        const bool inRange = std::abs(number) < 9.0e18; // a long holds it
        // The range is tested first because casting a double too large for long is undefined.
        long whole = inRange ? static_cast<long>(number) : 0;
        const bool isWhole = inRange && static_cast<double>(whole) == number;
        fits_write_key(fp, isWhole ? TLONG : TDOUBLE, key.c_str(), isWhole ? static_cast<void*>(&whole) : &v,
                       f.comments ? "number" : nullptr, &status);
    }
    // A one-dimensional image counts as a single row.
    long n = 1, plane = f.axes[0] * (f.axes.size() > 1 ? f.axes[1] : 1);
    for (long a : f.axes) n *= a;
    std::vector<double> data(static_cast<size_t>(n));
    // Turns the file index into column and row from 1: with axes 100 x 90, i = 250 gives c = 51, r
    // = 3. Along a third axis each plane repeats the same values.
    for (long i = 0; i < n; ++i)
        data[static_cast<size_t>(i)] = value(i % plane % f.axes[0] + 1, i % plane / f.axes[0] + 1);
    fits_write_img(fp, TDOUBLE, 1, n, data.data(), &status);
    fits_close_file(fp, &status);
    // A failed ASSERT leaves only this function; the caller goes on.
    ASSERT_EQ(status, 0) << path;
}

// a and b are the distances to the nearest side edges, counted from 1, so one test serves all four
// corners. In a 100 x 90 map, (60, 5) gives a = 41, b = 5 and lies just outside, as 46 exceeds 45.
bool inCorner(long c, long r, long nx, long ny) {
    const long a = std::min(c, nx + 1 - c), b = std::min(r, ny + 1 - r);
    return a <= 44 && b <= 44 && a + b <= 45;
}
