#pragma once
// Storing the regrouped curves: four text files per data file in tmp/ (a report with the context and
// every column, then the Q, intensity and curve columns), or, in the batch correction, one
// one-dimensional data file per run. The stored intensity of a point is the plain mean of its pixels
// and its error that of the plain mean: a stored file does not depend on the ordinate the graph shows.
//
// The pieces below the routines take every input explicitly; the routines read the program state.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace curvestore {

// The message that refuses a suffix that would lead out of tmp/ or name another folder ("/", "\", ":"
// or ".."), or that the history file cannot give back to its replay as typed (a blank, a keyword or end
// mark of the history file, alone or between commas); nothing for a usable one. The box and the replay
// of a "Store QOLMIR" record both hold to it.
std::optional<std::string> suffixRefusal(std::string_view suffix);

// The base name of a data file: the part of its path after the last separator, without the text from
// its last "." on (a name without a dot, or whose only dot leads it, is taken whole; so is every name
// when `wholeName`, the ILL files, which carry no extension).
std::string baseName(std::string_view path, bool wholeName);

// The base names of one store made unique: a name met before in the list (letter case aside, as the
// program directory matches names) gets "_2", "_3", ... until it is new.
std::vector<std::string> uniqueNames(const std::vector<std::string>& names);

// Normalisation of data file s to the calibration file c.
struct NormalisationInput {
    float distCal = 0, transCal = 0, monitCal = 0, thickCal = 0; // calibration file
    float dist = 0, trans = 0, monit = 0, thick = 0;             // data file
    float calav = 0;                                             // calibration average
    int32_t icomax = 0;                                          // selected pixels
    float binning = 0, Ecell = 0;                                // cell size
};
struct Normalisation {
    float geomMonTrans = 0;           // geometry, monitor and transmission ratio, data to calibration
    std::optional<double> solidAngle; // of the selected pixels, when the data are normalised
    float G = 1;                      // factor of the normalised columns
    bool missingDataFactor = false;   // the data file's transmission, monitor or thickness is 0
};
Normalisation normalisation(const NormalisationInput& in);

// The report's 29 header lines.
struct ReportHeader {
    std::string dataPath, bufferPath, calibrationPath, backgroundPath;
    float transData = 0, transBuffer = 0, transCalibration = 0, transBackground = 0;
    int32_t nnormt = 0;
    int32_t imask = 0;
    int32_t IXM[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    float centreX = 0, centreY = 0, radBC = 0, wavelength = 0, distance = 0, cell = 0;
    float absFactor = 0, calav = 0;
    Normalisation norm;
    int32_t icomax = 0;
    float meanMask = 0, variance = 0, MSD = 0, msdRatio = 0;
};
std::vector<std::string> reportHeader(const ReportHeader& h);

// One stored point: its index in the curve arrays and in its curve, its abscissa (index, angle or Q),
// the plain mean intensity with its error, the weighted sum of the intensities, the model, and Q.
struct Point {
    int32_t i = 0, j = 0;
    float x = 0, I = 0, err = 0, sum = 0, calc = 0, qx = 0, qy = 0, q = 0;
};
struct RowScale {
    float monitor = 1, G = 1, absFactor = 0;
    bool angle = false; // sector_Angle: the abscissa is an angle with two decimals
};
// What takes numbers of a store beyond the single floats: none, the regrouped curve itself, the division by
// the data file's monitor, the normalisation G, the solid angle, the water factor (the scaled column), the
// filter's statistics.
enum class Beyond { none, curve, monitor, normalisation, solidAngle, waterFactor, filterStatistics };
// The first reason the header's numbers, or the numbers of a row (as reportRow and curveLine work them out),
// are not all finite.
Beyond headerBeyond(const ReportHeader& h);
Beyond rowBeyond(const Point& p, const RowScale& s);

std::string reportRow(const Point& p, const RowScale& s);
std::string qLine(const Point& p);
std::string intensityLine(const Point& p);
std::string curveLine(const Point& p, const RowScale& s);

// The line of point j (q, I, e) of the one-dimensional data format of a source: the Berlin source 8 and
// the laboratory sources 1 and 2; nothing for a source without such a format.
std::optional<std::string> oneDimensionalLine(int16_t idsource, float q, float I, float e, int32_t j);

} // namespace curvestore

// The store step: checks the suffix (a refused one shows why and returns 1, nothing recorded), appends
// the "Store QOLMIR" record, puts the "store group" button back in place of the suffix pair, and by the
// program mode stores the curves in tmp/ ("0", "V_QOLMIR1", "V_QOLMIR2") or writes the batch run's
// one-dimensional file ("V_QOLMIR3"). A store in tmp/ that cannot be done (as MKQstorg refuses it) is not
// recorded. Returns the status of the store, 0 done.
int16_t TStorgSuffixa_f();

// Writes the four files of every data file under the suffix of the workspace window's box; a data file
// without any point of data gets none (told: no curve file is left empty). Returns 0, or 1 when the suffix
// is refused, when no data file has a point of data or a file would hold a number beyond the single floats
// (told, no file of the store written), or when files could not be written (told; the others are written).
int16_t MKQstorg();

// Writes the first curve at `path` in the one-dimensional data format of the source (under the file
// number nfile4, taken here when the caller has none). Returns 0, or 1 when the source has no such
// format or the file cannot be written (reported, nothing written), or when no point of the curve holds
// data ("No intensity in file", the file left empty).
int16_t MKQstorg3(const std::string& path);

// The path of the batch run's one-dimensional file: the program directory, Dir1DCorr, then namePrefix,
// runName and the suffix.
std::string batchOneDimensionalPath();

// The replay of a "Store QOLMIR" record: its argument line, whole, is the suffix, typed into
// the workspace window's box and entered as the user did, so that the record and the serial-run step
// are written again and the curves stored. Returns the status of the store.
int16_t replayStoreRecord(const std::string& argumentLine);
