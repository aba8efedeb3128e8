#pragma once
// Correction of the two-dimensional data maps: adding the files, cadmium levels, normalisation of each
// file to the first, subtraction of the reference (empty cell), division by the pixel efficiency of the
// calibration (water) map net of its background, water factor, sign of the transmission and monitor.
//
// The kernels work on plain spans (one data file's map after the other, nx * ny values each, in buffer
// order) and report what they skipped as debug lines; DVRRECA feeds them from g and writes back.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "reduction/file_factor.h"
#include "reduction/map_range.h"

namespace correction {

// Sources whose reader gave the uncertainties of corrected data: those are kept instead of counting
// errors.
bool keepsOwnErrors(int16_t idsource, const std::string& calibrmark);

struct Settings {
    int32_t nx = 0, ny = 0;
    int16_t imult = 0;      // 3 adds the files, 5 applies the forced ratios
    int16_t inormMonit = 0; // 0 off, 1 to the first monitor, 2 divided by the first monitor
    int16_t idsource = 0;
    bool ownErrors = false;
    float CadAv = 0, CadMon = 0;
    float calav = 0, bckav = 0, calErrFactor = 0, calThresh = 0;
    float Fw = 0;
    std::span<const float> angsolr; // forced ratio of data file k at k - 1
};

// A role (reference, calibration, background): its context and its map, empty when the role is absent.
struct Role {
    SlotContext context;
    std::span<const float> map;
    bool present() const { return !map.empty(); }
};

struct Maps {
    std::span<float> sampleInt, sampleErr; // the data files, nx * ny values each
    std::span<float> work;                 // nx * ny zeros; holds the sum of the files when they are added
};

struct Result {
    int32_t nFiles = 0;          // data files after the correction (1 once they are added)
    bool added = false;          // the files were added into the first
    std::vector<float> ratioEmb; // of data file k at k - 1
    std::optional<float> calavnet;
    // The calibration corrected nothing: none of its cells lies above the threshold (calThresh times its
    // average), so that every corrected cell is 0.
    bool calibrationBelowThreshold = false;
    float SumInt = 0;
    std::optional<float> SumMonit; // nothing: keeps its value
    // The first value the correction cannot take, in the user's words, naming it: a factor of a role or a
    // data file that is 0 where it divides, a ratio of factors (normalisation, reference or background
    // scale) or a net calibration average that no single float holds, a first monitor of 0 that divides,
    // or cells that the steps carried beyond the single floats (cleared, with the factors that took them
    // there). Nothing when it takes every value.
    std::optional<std::string> refusal;
    map_range::MapRange range;    // of the nFiles data files' maps, as mapRange gives it
    std::vector<std::string> log; // debug lines, in order
};

// The whole correction. `files` holds the context of data file k at k - 1 (its size is the number of
// data files); zero transmissions and thicknesses become 1 there, and the monitor of file 1 becomes the
// monitor sum when the files are added.
// A role's thickness of 0 stands for 1 in its factor. A division that cannot be made skips its step, with a
// debug line, and, where it would change the result, the refusal: a file whose factor (or the first
// file's) is 0 or has no distance is not normalised; a file whose reference scale cannot be made keeps
// its reference; a background whose factor cannot be made is left out of the calibration; a net
// calibration average of 0 skips the calibration; a first monitor of 0 leaves the maps undivided
// (inormMonit 2) and SumMonit unchanged (inormMonit 1, no refusal). A cell whose value or error the steps
// carry beyond the single floats holds no data: 0, error 1e-10 (and the refusal).
Result correctMaps(const Settings& s, std::span<SlotContext> files, const Role& ref, const Role& cal,
                   const Role& bck, const Maps& maps);

// The passes, one over a data file's pixels each (`I` and `E` its maps, role maps of the same size). The
// pixel arithmetic is single precision, as the maps are.

// Adds the intensities of data files 2..n into file 1 (the reading step has already combined their
// errors).
void addFiles(std::span<float> sampleInt, int32_t n);

// Cadmium, normalisation and reference: I' = (I - c - q (Ref - c_ref)) r, 0 where I or I - c is 0; the error
// is the counting error sqrt(|I| + offset), or the file's own, times r, and with a reference the two
// counting errors added, (sqrt|I| + q sqrt|Ref|) r, or the file's own times r.
struct NormalisePass {
    float cad = 0, cadRef = 0; // cadmium levels of the file and of the reference
    float r = 1, q = 1;        // normalisation factor, reference scale
    float offset = 0;          // under the square root of the counting error
    bool ownErrors = false;
    bool reference = false;
};
void normaliseFile(std::span<float> I, std::span<float> E, std::span<const float> ref,
                   const NormalisePass& p);

struct CalibrationPass {
    float cadCal = 0, cadBck = 0;
    float calavnet = 1, threshold = 0, calErrFactor = 0;
    bool background = false;
    float s = 0; // calibration factor over background factor
};
// Division by the efficiency e = (W - s B) / calavnet (W / calavnet without background), W and B the net
// water and background counts, with its error term. A pixel whose W is not above the threshold, or
// whose error terms vanish, ends 0 with error 0 (error 1 without background); a negative efficiency
// gives intensity 0. Every data file of the maps (cal.size() values each) at once: the efficiency is
// computed once per pixel.
void calibrateFiles(std::span<float> sampleInt, std::span<float> sampleErr, std::span<const float> cal,
                    std::span<const float> bck, const CalibrationPass& p);

struct FinalPass {
    float Fw = 1, sign = 1;
    float monitor = 0; // divides intensities and errors when not 0
};
struct FileRange {
    float max = 0, min = 1e10f;
    double average = 0;
};
FileRange finishFile(std::span<float> I, std::span<float> E, const FinalPass& p);

// "In DVRRECA  max=...   min=...   average=..." with each value rounded to two decimals.
std::string rangeLogLine(const FileRange& range);

double mapSum(std::span<const float> map);

} // namespace correction

// The correction of the loaded maps, from and into the program state. Returns 0, or 1 when it cannot take
// a value (correctionRefusal says which): the maps are then no corrected data, and the map range is not
// taken from them.
int16_t DVRRECA();

// Whether data file `file` (from 1) keeps an intensity other than 0, outside the cells under the beam
// catcher, when its map as read is corrected with `ratio` as its forced ratio, with the settings and role
// maps in force. Nothing when the maps as read hold no such file, or are of another size.
std::optional<bool> correctionKeepsAnIntensity(int32_t file, float ratio);

// What the user is told when the calibration corrected nothing: no cell of it lies above the threshold.
std::string calibrationBelowThresholdText();
