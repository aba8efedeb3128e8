#include "app/utilities.h"

#include <cmath>
#include <filesystem>
#include <limits>
#include <system_error>

#include "platform/text_io.h"
#include "state/program_state.h"

namespace {
// The program's double pi, and pi as a single float read back in double.
constexpr double kPi = 3.14159265358979;
constexpr double kPiSingle = static_cast<double>(3.14159265358979f); // 3.1415927410125732
} // namespace

float safeAsin(float x) {
    if (x > -1 && x < 1) {
        double xd = x;
        return static_cast<float>(std::atan(xd / std::sqrt(1 - xd * xd)));
    }
    if (x == 1) return static_cast<float>(kPi / 2);
    if (x == -1) return -static_cast<float>(kPi / 2);
    return 0; // also NaN
}

double angleOf(double y, double x) {
    if (y > 0) {
        if (x >= y) return std::atan(y / x);
        if (x > -y) return kPi / 2 - std::atan(x / y);
        return std::atan(y / x) + kPiSingle;
    }
    if (x >= -y) return std::atan(y / x);
    if (x <= y) return std::atan(y / x) - kPi;
    return -std::atan(x / y) - kPi / 2;
}

double safeExp(double x) {
    if (x <= -200) return 0;
    if (x >= 200) return 1E75;
    // No flat step near 0: a Gaussian or Guinier factor must stay smooth where small-angle fits matter most.
    return std::exp(x);
}

int32_t pixelIndex(int16_t x, int16_t y, int16_t k, int32_t nx, int32_t ny) {
    // Worked in 64 bits with overflow checks: a size or file number that makes the index overflow is an
    // error, reported as the index 0 that no 1-based array has.
    int64_t perFile = 0, before = 0, inFile = 0, index = 0;
    if (__builtin_mul_overflow(int64_t{nx}, int64_t{ny}, &perFile) ||
        __builtin_mul_overflow(int64_t{k} - 1, perFile, &before) ||
        __builtin_add_overflow((int64_t{x} - 1) * ny, int64_t{y}, &inFile) ||
        __builtin_add_overflow(before, inFile, &index))
        return 0;
    if (index < std::numeric_limits<int32_t>::min() || index > std::numeric_limits<int32_t>::max()) return 0;
    return static_cast<int32_t>(index);
}

int32_t pixelIndex(int16_t x, int16_t y, int16_t k) {
    return pixelIndex(x, y, k, g.nx, g.ny);
}

int32_t signedSubword(int32_t word, int16_t count, int16_t part) {
    const auto bits = static_cast<uint32_t>(word);
    switch (count) {
    case 1:
        return word;
    case 2:
        return static_cast<int32_t>(part == 1 ? bits & 0xFFFFu : bits >> 16);
    case 4:
        if (part < 1 || part > 4) return 0;
        return static_cast<int32_t>((bits >> (8 * (part - 1))) & 0xFFu);
    default:
        return 0;
    }
}

bool fileExists(const std::string& path) {
    return textio::isOrdinaryFile(path);
}

bool dirExists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::is_directory(path, ec) && !ec;
}

std::string unreadableFileText(const std::string& path) {
    std::error_code ec;
    const bool somethingThere = std::filesystem::exists(std::filesystem::status(path, ec));
    return std::string(somethingThere ? "the following file is not an ordinary file (a pipe, a device or a "
                                        "folder stands under its name):"
                                      : "the following file was not found:") +
           "\n\r" + path;
}

int16_t stubZero(int16_t, int16_t) {
    return 0;
}
