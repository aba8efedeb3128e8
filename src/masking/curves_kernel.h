#pragma once
// The regrouping of the selected pixels into curve points, with every input explicit and no program
// state. The place of each pixel (its bin and its Q) depends only on the geometry and the pixel lists, so
// it is worked out once into a table that serves every later regrouping while both hold (a fit regroups
// at every cycle); each regrouping then adds up the ordinate-dependent terms bin by bin over that table.
//
// Sums: every bin adds its pixels in list order, on one thread, in double precision, so that the curves
// are the same bit for bit whatever the number of threads and whether the table was kept or built anew.

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "masking/q_conversions.h"

namespace regroup {

constexpr int32_t kBins = 11520;  // curve points the arrays hold
constexpr int32_t kMaxFiles = 32; // data files whose curves fit in them (360 points each)

// The selected-pixel lists, entry p (1-based) at [p - 1].
struct PixelLists {
    int32_t count = 0;
    const int32_t* ix = nullptr;
    const int32_t* iy = nullptr;
    const double* key = nullptr; // file, curve band and abscissa packed (collector)
    const double* a = nullptr;   // intensity
    const double* var = nullptr; // variance
    const double* w = nullptr;   // covered fraction of the cell
};

// What one data file contributes to the geometry.
struct FileGeometry {
    float xc = 0, yc = 0; // beam centre of the file's slot: the scattering vector of its cells
    float ratioWD = 1;    // wavelength-distance factor of the file
    bool operator==(const FileGeometry&) const = default;
};

struct Geometry {
    int32_t files = 1; // data files regrouped (at most kMaxFiles)
    std::array<FileGeometry, kMaxFiles> file{};
    double pil = 0, ratioCellDist = 0;
    int16_t idimformat = 2;           // 1 curves, 2 detector images, other: no abscissa
    int16_t mode = 2;                 // graph unit: 1 cells, 2 Q
    int16_t absKind = 1;              // abscissa transform
    int16_t imask = 0;                // filter type
    std::array<int16_t, 6> rectKms{}; // m_rectangles: 2 for a rectangle taller than wide, else 1
    bool angleWrap = false;           // sector_Angle starting below 0: abscissae beyond nx come round
    float xyscale = 0;                // bins per abscissa unit
    double xmin = 0;
    int32_t nx = 0;
    int32_t npcurve = 360; // bins of one curve
    float xfileoffset = 360;
    int32_t npixfile = 0; // keys per data file, 0: one list
    int32_t curvesPerFile = 1;
    float unitValue = 0; // Q components of one-dimensional data formats (the point's abscissa)
    bool operator==(const Geometry&) const = default;
};

// The ordinate settings of one regrouping.
struct Ordinate {
    int16_t kind = 1; // ordinate transform
    int16_t ibacksub = 0;
    float bckGraph = 0;
    bool operator==(const Ordinate&) const = default;
};

// Per bin, over the table: Σw·ordTransform(I) and the error sum Σw·errTransform(variance, |I|), held at
// 1e30 (only pixels with |I| above 1e-30, or an ordinate code below 3, add to it).
struct OrdinateSums {
    std::vector<double> ant, err; // index b, 1..kBins
};

// Where each pixel goes, and the bin sums that do not depend on the ordinate.
struct Table {
    Geometry geometry;
    int32_t count = 0;
    // By list entry (index p - 1): bin (0 passed over), file (0 when the entry is skipped), |Q|, and the
    // offset of the abscissa from the graph's start (one-dimensional data formats only).
    std::vector<int32_t> bin;
    std::vector<int16_t> file;
    std::vector<float> q, offset;
    // Bin b holds the entries start[b] .. start[b + 1] - 1 of the sorted order (kBins + 2 values).
    std::vector<int32_t> start;
    // The pixels in bins, each bin in list order: weight, intensity, |Q| and the square root of the
    // variance (0 for a variance not above 0). Sorted only when a regrouping on several threads needs them:
    // a single walk through the lists in their order adds each bin's pixels in the same order.
    mutable bool sorted = false;
    mutable int32_t regroupings = 0; // ordinate passes over this table
    mutable std::vector<double> w, sv;
    mutable std::vector<float> I, bq;
    PixelLists lists; // the lists the table was built from (they stay while the table is kept)
    // Per bin (index b): Σw, Σw·Qx, Σw·Qy, Σw·|Q|, Σw·key, Σw·variance, Σw·I (as the plain ordinate),
    // side by side (a pixel adds to all of them), and the file of the bin's pixels.
    struct BinSums {
        double W = 0, WQx = 0, WQy = 0, WQ = 0, WKey = 0, WV = 0, WI = 0;
    };
    std::vector<BinSums> sums;
    std::vector<int16_t> binFile;
    // The ordinate sums of the first regrouping, made with the bins' sums (the lists are then read once).
    bool hasFirst = false;
    Ordinate firstOrdinate;
    OrdinateSums first;
    int16_t lastFile = 0;  // file of the last entry with a cell (0 none)
    int32_t lastEntry = 0; // that entry (1-based)
};

// Builds the table of the lists over the geometry on `threads` threads; with `first`, the ordinate sums
// of the first regrouping, which is to have those settings, as well.
void buildTable(const Geometry& geo, const PixelLists& lists, int threads, Table& t,
                const Ordinate* first = nullptr);

// The ordinate sums of a regrouping with the settings o.
void ordinateSums(const Table& t, const Ordinate& o, int threads, OrdinateSums& out);

// The regrouping's transforms and scattering vector are the program's own (masking/q_conversions.h).
inline double ordinateOf(float I, int16_t kind, float x, int16_t ibacksub, float bckGraph) {
    return qconv::ordTransform(I, kind, x, ibacksub, bckGraph);
}
inline double errorOf(double sqrtVariance, float I, int16_t kind, float x, float bckGraph) {
    return qconv::errorBarOf(sqrtVariance, I, kind, x, bckGraph);
}
using qconv::cellQ;
using qconv::Column;
using qconv::columnOf;

} // namespace regroup
