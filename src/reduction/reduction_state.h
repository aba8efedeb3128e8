#pragma once
// Variables of the data reduction.

#include <cstdint>
#include <string>

#include "reduction/maps_as_read.h"
#include "reduction/uncorrected_data.h"
#include "state/arrays.h"

// The file at which the last reading step stopped: its path (empty when none stopped it, or when the data
// files as a whole were too many), and whether its read stopped (the reader said why) or the file read
// could not go with the first data file.
struct ReadStop {
    bool operator==(const ReadStop&) const = default;
    std::string path;
    bool unread = false;
};

struct ReductionState {
    bool operator==(const ReductionState&) const = default;
    // Instrument constants of data file 1: 1 cell size x binning, 3 wavelength, 6 distance, 28 and 29
    // the beam centre.
    Array1<float> geomPar{1, 40};
    // The data files' maps one after the other: data file k at (k - 1) * inxny + 1 ...
    Array1<float> SampleInt{1, 1600000}, SampleErr{1, 1600000};
    Array1<float> ratioEmb{1, 20};
    // Role maps (column 1..nx, row 1..ny) with their errors: reference (empty cell), calibration
    // (water), background, cadmium.
    Map2<float> RefInt, CalInt, BckInt, CadInt, RefErr, CalErr, BckErr, CadErr;
    float calav = 0, bckav = 0, calavnet = 0, calErrFactor = 0;
    // The last correction found no cell of the calibration above the threshold: it left every cell 0.
    bool calibrationBelowThreshold = false;
    // What the last correction could not take, naming the value ("" when it took every value).
    std::string correctionRefusal;
    float radBC = 0; // beam-catcher radius in cells
    Array1<double> centreXY{0, 50};
    double pil = 0; // 2 pi / wavelength
    float SumInt = 0, SumMonit = 0;
    // Map range of the corrected data and the position of its maximum; per-slot panel scale.
    float Imax = 0, Imin = 0;
    int16_t ixMax = 0, iyMax = 0;
    Array1<float> dc5{1, 20};
    // Reading of the files: point count of the first data file and the mean of its values.
    int32_t inxny1 = 0;
    float dataav = 0;
    // One-dimensional data: abscissa, file, offset abscissa, value and error of each point.
    Array1<float> graphX;
    Array1<int16_t> jfnt{0, 111520};
    Array1<float> xnt{0, 11520}, amt{0, 11520}, rnt{0, 11520};
    // 1 where a slot of curves read holds a point of its file, 0 where it holds one of the empty points the
    // reading puts in front of a curve and after a shorter one.
    Array1<uint8_t> filePoint{0, 11520};
    Array1<double> absPoint{1, 1000001}; // abscissa of each one-dimensional point as read
    int32_t nnormt = 0;
    double ratioCellDist = 0;
    // Several-files choice: 1 serial run, 2 side by side, 3 add, 4 embed, 5 embed with forced ratios.
    int16_t imult = 0;
    // Whether the data maps in force are as read, and what their correction waits for: nothing may be
    // regrouped, drawn or recorded from them until the display chain corrects them.
    Uncorrected uncorrected = Uncorrected::no;
    // Counts of the data in force: each set of data files read and taken, and each correction that puts data
    // maps in force. What is made from the data (a model set up, curves regrouped, holes applied) notes the
    // count it was made at, and belongs to the data in force while the count is the same.
    uint64_t dataRead = 0, mapsCorrected = 0;
    // Display chain: base width of the graph surface (660, 1100 for curves); the files of the first data
    // file's folder (full paths from 1), their count and the first data file's place among them.
    float graphW0 = 0;
    Array1<std::string> FilesInDir;
    int16_t nFilesInDir = 0, inFilesDir = 0;
    // The maps as the last reading left them, from which every correction starts.
    MapsAsRead mapsAsRead;
    ReadStop lastReadStop;
};
