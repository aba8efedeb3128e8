#pragma once
// The pixel collector: the current filter turned into the selected-pixel lists.
//
// The kernel (namespace collector) takes the filter, the detector and the lists explicitly and writes
// nothing else; the diagnostic file is a separate step. MKQRGT reads g, runs both and stores the results.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "masking/sector_test.h"

namespace collector {

constexpr int32_t maxPixels = 1000001;

struct Filter {
    int16_t imask = 0, isymfil = 0;
    std::array<int32_t, 24> IXM{}, JXM{}, sectorTab{};
    std::array<float, 26> repeatTab{}; // element 24: twice the element count
    bool qext = false, subpix = false;
    int32_t curvesPerFile = 1; // curves of one file in the curve arrays (sectors, rectangles)
};

// Everything the collection reads besides the filter. Maps are 1-based (map[0] is entry 1), data file k
// of nx x ny cells at (k - 1) nx ny.
struct Detector {
    int32_t nx = 0, ny = 0, inxny = 0;
    int16_t idimf = 2;
    int32_t ndlu = 1;
    int16_t imult = 0;
    const float* SampleInt = nullptr;
    const float* SampleErr = nullptr;
    const int32_t* removedMark = nullptr;
    int64_t mapSize = 0;                        // entries of the three maps
    std::array<float, 17> centreX{}, centreY{}; // beam centre of data files 1..16
    float monitFirst = 0;                       // monitor of data file 1
    float xg = 0, yg = 0;                       // beam centre of the current geometry (oblique filter)
    int16_t holeShape = 0;                      // shape code of hole slot 1
    std::array<int16_t, 4> holeScanBox{};       // its first, last column, first, last row
    std::array<float, 8> holeCorners{};         // x1, y1 ... x4, y4
    // Cells of data file k (1..16) per cell of the first file in the embedding modes: the map draws file k
    // at dc5 pixels a cell against the first file's dc (0 where the map has no panel for it: taken as 1).
    std::array<float, 17> cellRatio{};
    float degrad2 = 0.017453292f;
};

// The lists, entry K at index K - 1, `capacity` entries each.
struct Lists {
    int32_t* ixPix = nullptr;
    int32_t* iyPix = nullptr;
    double* absPix = nullptr;
    double* aPix = nullptr;
    double* varPix = nullptr;
    double* wPix = nullptr;
    // Entries beyond this one are known to be 0 in the five cleared lists (all but wPix).
    int32_t clearedFrom = maxPixels;
};

struct Result {
    int16_t status = 0;   // 0 done, 1 stopped
    bool tooMany = false; // stopped at entry 1,000,002
    int32_t icomax = 0;   // entries valid
    int32_t written = 0;  // entries written (beyond icomax when stopped inside a pass)
    int32_t N = 0;        // entries outside the Q-extension zone
    int32_t nx = 0;       // nx as the run leaves it (the point count of one-dimensional data)
    float S = 0;
    bool statistics = false; // meanMask, variance, MSD, msdRatio computed
    float meanMask = 0, variance = 0, MSD = 0, msdRatio = 0;
    bool extremes = false; // Imin ... absMax and SumMaskMonit computed
    float Imin = 1e30f, Imax = -1e30f, absMin = 1e30f, absMax = -1e30f, SumMaskMonit = 0;
    int32_t files = 1;
    std::array<float, 17> totMask{}; // by data file
    int32_t npcurve = 360;
    int16_t ncurvMask = 1;
    float xfileoffset = 0;
    int32_t npixfile = 0;
    bool sectorChanged = false; // sector record elements 2..5 set from the repeated radii
    std::array<int32_t, 24> sectorTab{};
    int16_t sectorFile = 0;  // last file a sector test ran on
    bool lastSector = false; // the last stored sector cell, as the cell test leaves it
    sector::CellResult lastCell;
    std::vector<std::string> log;
};

// Builds the lists; writes entries 1 to `written`, and zeroes the five cleared lists from there up to
// lists.clearedFrom. With `log` the debug-log lines are kept in the result.
Result collect(const Filter& filter, const Detector& det, const Lists& lists, bool log);

// The text of tmp/F_MKQRGT.txt for entries 1 to icomax (lines ended by CR LF).
std::string listText(const double* absPix, const double* aPix, int32_t icomax);

// FD2pad's text, appended to `out`.
void appendFD2pad(std::string& out, float value, int16_t digits, int32_t places);

} // namespace collector

// Builds ixPix, iyPix, absPix, aPix, varPix, wPix and icomax with their statistics, and writes
// tmp/F_MKQRGT.txt; 0 done, 1 stopped.
int16_t MKQRGT();
// The same, the diagnostic file written only when asked (the benchmarks time the collection alone).
int16_t collectSelectedPixels(bool diagnosticFile);
// What took the statistics of the selected intensities (meanMask, variance, MSD, msdRatio) beyond the single
// floats, for the texts that would hold them: "the intensities the filter selects reach 1.2E+22", with the
// cadmium constants when they lower them and the water factor when it is not 1. Nothing while every one is
// a single float.
std::optional<std::string> filterStatisticsBeyond();
// Writes tmp/F_MKQRGT.txt from the selected-pixel lists.
void writeSelectedPixelList();
// The number of cells the filter in force selects on the data loaded, counted on lists of its own: the
// selected-pixel lists and everything else stay as they are.
int32_t cellsSelectedByFilter();
