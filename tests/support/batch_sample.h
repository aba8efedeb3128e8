#pragma once
// The sample batch of a day's runs, as the instrument leaves them: Berlin keyword files D00xxxxx.001 of a
// 128 x 128 detector (the detector, noise and scattering of sample_generator.h) and the two acquisition
// command files that list them, series.sca (the scattering runs) and series.sct (the transmission runs).
//
//   0012300  empty beam: the attenuated direct beam, nothing in it (transmission run)
//   0012301  cadmium: blocked beam
//   0012302  water (calibration)           0012305  its transmission run
//   0012303  empty cell (water background) 0012306  its transmission run
//   0012304  sample background (solvent)   0012307  its transmission run
//   0012311 .. 0012316  the sample runs, spheres of rising concentration
//   0012321 .. 0012326  their transmission runs
//
// Each transmission run is the empty beam's spot times the transmission set here, at its own monitor, so
// the transmissions computed over the area kArea come back to these values within counting noise.
// Written by tools/make_sample_data.cpp into data/sample/batch; a test checks that the folder holds
// exactly what this writes.

#include <string>
#include <vector>

namespace batchsample {

constexpr int kSamples = 6;
// Summing area around the direct beam: columns and rows 55 to 74.
constexpr int kAreaLow = 55, kAreaHigh = 74;

constexpr int kEmptyBeam = 12300, kCadmium = 12301, kWater = 12302, kEmptyCell = 12303,
              kSampleBackground = 12304, kWaterTrans = 12305, kEmptyCellTrans = 12306,
              kSampleBackgroundTrans = 12307;
// Run numbers of sample k (1..kSamples) and of its transmission run.
int sampleRun(int k);
int sampleTransRun(int k);
// The transmission the generator gives sample k; that of the three roles.
double sampleTransmission(int k);
constexpr double kWaterT = 0.52, kEmptyCellT = 0.94, kSampleBackgroundT = 0.88;

// The 7-digit run name ("0012311") and the file name ("D0012311.001").
std::string runName(int run);
std::string fileName(int run);

// Every file the batch holds, names only.
std::vector<std::string> files();

// Writes the batch into folder (made when missing); false when a file could not be written.
bool write(const std::string& folder);

// Scattering of dilute spheres of radius 150 A with a 5 % spread, 1 at q = 0.
double sphereIntensity(double q);

// A series of many samples on a small detector (kSeriesSide x kSeriesSide), light enough for a batch of a
// thousand ranks: an empty beam, a cadmium run, a water run, and for each sample k (from `first`, `count`
// of them) the scattering run seriesRun(k) and the transmission run seriesTransRun(k). Sample k's counts
// and transmission depend on k alone, so a sample gives the same files whichever series lists it. The
// command files series.sca and series.sct list the samples in order, as the ranks 1 to `count`. Written
// into folder (made when missing); false when a file could not be written.
constexpr int kSeriesSide = 32;
constexpr int kSeriesAreaLow = 13, kSeriesAreaHigh = 20; // the summing area around the direct beam
constexpr int kSeriesEmptyBeam = 19000, kSeriesCadmium = 19001, kSeriesWater = 19002;
int seriesRun(int k);
int seriesTransRun(int k);
double seriesTransmission(int k);
bool writeSeries(const std::string& folder, int first, int count);

} // namespace batchsample
