/*
 * Makes synthetic small-angle scattering runs and writes them as detector map files, together with
 * the two command files, series.sca and series.sct, that name them. For the small sample set, one
 * table of runs drives both the writing and the list of file names, and each run's mean counts
 * pass through a Poisson draw before being laid out as text. The larger series is computed
 * separately on a smaller map, with rounded counts and no random draw, for a range of samples
 * chosen by the caller. Sample numbers k start at 1 in both sets, and run numbers, transmissions
 * and file names are all derived from k.
 */
#include "support/batch_sample.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>

#include "support/berlin_fixtures.h"
#include "support/sample_generator.h"

namespace batchsample {

namespace {

using samples::kSize;

constexpr double kMonitorUnit = 150000; // the monitor the generator's rates are given for
constexpr double kBeamPerMonitor = 10;  // direct-beam counts per monitor count, in the empty beam
constexpr double kBeamWidth = 2.5;      // standard deviation of the direct beam's spot, cells
constexpr double kBackground = 1.2;     // electronic and room counts per cell
// Rates per cell per kMonitorUnit, before transmission and efficiency. sphereIntensity is 1 at q =
// 0, so at concentration 0.4 the spheres add 0.4 * 52000 = 20800 there.
constexpr double kSolventFlat = 9, kWaterFlat = 700, kSphereScale = 52000;

// A two-dimensional Gaussian normalised to a sum of about 1 over the cells, so the factor in front
// of it is the total count of the beam. With a width of 2.5 its peak is 1 / (2 pi * 6.25), about
// 0.0255 of that total.
double beamSpot(int x, int y) {
    const double dx = x - samples::kCentre, dy = y - samples::kCentre;
    return std::exp(-(dx * dx + dy * dy) / (2 * kBeamWidth * kBeamWidth)) /
           (2 * std::numbers::pi * kBeamWidth * kBeamWidth);
}

// Filled by position in runs(), so the order of the fields matters. A transmission run leaves rate
// empty, and calling an empty std::function throws, so test the flag before using rate.
struct Run {
    int number;
    std::string title, sampleName;
    double monitor;
    bool transmission; // a transmission run: the direct beam, no beam stop
    // Scattering runs: counts per cell per kMonitorUnit before the efficiency; transmission runs: the
    // transmission of what is in the beam.
    std::function<double(int, int)> rate;
    // Read for transmission runs only; a scattering run has its transmission already multiplied
    // into rate.
    double trans = 1;
};

double concentration(int k) {
    return 0.4 + 0.3 * (k - 1);
}

// Each scattering rate is the transmission times the sum of all that scatters, cell included.
// Dividing two rates by their transmissions and subtracting therefore isolates one part: water
// minus empty cell leaves kWaterFlat, and sample minus solvent leaves the sphere term.
std::vector<Run> runs() {
    using samples::cellScattering;
    using samples::qOf;
    using samples::radiusOf;
    std::vector<Run> all;
    all.push_back({kEmptyBeam, "empty beam", "none", 200000, true, nullptr, 1.0});
    // A rate of 0 leaves kBackground alone in every cell.
    all.push_back({kCadmium, "cadmium", "Cd", 150000, false, [](int, int) { return 0.0; }});
    all.push_back({kWater, "water 1mm", "H2O", 160000, false,
                   [](int x, int y) { return kWaterT * (kWaterFlat + cellScattering(radiusOf(x, y))); }});
    all.push_back({kEmptyCell, "empty cell", "cell", 150000, false,
                   [](int x, int y) { return kEmptyCellT * cellScattering(radiusOf(x, y)); }});
    all.push_back({kSampleBackground, "solvent in cell", "solvent", 150000, false, [](int x, int y) {
                       return kSampleBackgroundT * (kSolventFlat + cellScattering(radiusOf(x, y)));
                   }});
    all.push_back({kWaterTrans, "water 1mm trans", "H2O", 190000, true, nullptr, kWaterT});
    all.push_back({kEmptyCellTrans, "empty cell trans", "cell", 180000, true, nullptr, kEmptyCellT});
    all.push_back(
        {kSampleBackgroundTrans, "solvent trans", "solvent", 185000, true, nullptr, kSampleBackgroundT});
    for (int k = 1; k <= kSamples; ++k) {
        const double t = sampleTransmission(k), c = concentration(k);
        const std::string name = "spheres c" + std::to_string(k);
        // The monitor differs from sample to sample (155000 for k = 1, 160000 for k = 2), so
        // counts compare only after scaling by it. t and c are captured by value because the
        // function outlives this pass of the loop.
        all.push_back({sampleRun(k), name, name, 150000 + 5000.0 * k, false, [t, c](int x, int y) {
                           const double r = radiusOf(x, y);
                           return t * (c * kSphereScale * sphereIntensity(qOf(r)) + kSolventFlat +
                                       cellScattering(r));
                       }});
        all.push_back({sampleTransRun(k), name + " trans", name, 170000 + 7000.0 * k, true, nullptr, t});
    }
    return all;
}

std::string berlinFile(const Run& run) {
    // Built afresh from the run number for each file rather than shared between files. The draws
    // are taken cell by cell, so changing the loop order below would change the map.
    samples::Counts counts(static_cast<uint32_t>(run.number));
    BerlinMapLayout layout;
    layout.side = kSize;
    layout.scientific = false;
    // Entries with an empty key carry the section names. The minutes are 10 + number % 50, which
    // stays within 10 to 59: run 12311 gives 10:21:00.
    layout.header = {{"", "%File"},
                     {"FileName", fileName(run.number)},
                     {"FileDate", "2024-03-14"},
                     {"FileTime", "10:" + std::to_string(10 + run.number % 50) + ":00"},
                     {"Type", "SANSDRaw"},
                     {"DataSize", std::to_string(kSize * kSize)},
                     {"Title", run.title},
                     {"", "%Sample"},
                     {"SampleName", run.sampleName},
                     {"", "%Setup"},
                     {"Lambda", "6"},
                     {"SD", "2"},
                     {"", "%Counter"},
                     {"Time", run.transmission ? "120" : "600"},
                     {"Moni1", std::to_string(static_cast<long>(run.monitor))}};
    layout.values.resize(static_cast<size_t>(kSize * kSize));
    for (int y = 1; y <= kSize; ++y) {
        for (int x = 1; x <= kSize; ++x) {
            const double e = samples::efficiency(x, y);
            // kBackground is added last, so neither the monitor nor the efficiency scales it. The
            // other term grows with the monitor: 155000 multiplies a scattering rate by 155000 /
            // 150000, about 1.033.
            const double mean =
                run.transmission
                    ? e * run.trans * kBeamPerMonitor * run.monitor * beamSpot(x, y) + kBackground
                    : e * samples::pastBeamStop(samples::radiusOf(x, y)) * run.rate(x, y) * run.monitor /
                              kMonitorUnit +
                          kBackground;
            // Cells count from 1 and x runs fastest: (1, 1) goes to index 0 and (1, 2) to index
            // kSize.
            layout.values[static_cast<size_t>((y - 1) * kSize + (x - 1))] = counts.poisson(mean);
        }
    }
    return berlinMapText(layout);
}

// A block of an acquisition command file: header, transmission, the line before the names, the names
// (each "run     suffix"), End.
std::string block(const std::string& type, const std::string& transmission, const std::vector<int>& names) {
    std::string text = "DataType=" + type + "\r\nTransmission=" + transmission + "\r\n*  Run     Suffix\r\n";
    for (int n : names) text += runName(n) + "     1\r\n";
    return text + "End\r\n";
}

// Two decimals: a transmission with more would be rounded in the command file while the maps keep
// the full value.
std::string number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return buf;
}

// The sample blocks state a transmission of 1, not sampleTransmission(k); the real value shows
// only in the direct-beam runs that sctText lists.
std::string scaText() {
    std::string text = "*Acquisition command file: sample series of spheres\r\n"
                       "*Instrument: small-angle camera  wavelength 6 A  distance 2 m\r\n";
    text += block("Cadmium", "1", {kCadmium});
    text += block("Water", number(kWaterT), {kWater});
    text += block("WaterBackground", number(kEmptyCellT), {kEmptyCell});
    text += block("SampleBackground", number(kSampleBackgroundT), {kSampleBackground});
    for (int k = 1; k <= kSamples; ++k) text += block("Sample", "1", {sampleRun(k)});
    return text + "*Execution finished: 14-Mar-2024 18:02:11\r\n";
}

// The empty-hole block is spelled out because its layout differs from block(): a starred header, a
// colon after Transmission, and a hole number before the run.
std::string sctText() {
    std::string text = "*Acquisition command file: transmissions of the sample series\r\n"
                       "*Data type: 'EmptyHole'\r\nTransmission: 1\r\n*  Hole     Run     Suffix\r\n1     " +
                       runName(kEmptyBeam) + "     1\r\nEnd\r\n";
    for (int k = 1; k <= kSamples; ++k) text += block("Sample", "1", {sampleTransRun(k)});
    return text + "*Execution finished: 14-Mar-2024 18:40:52\r\n";
}

// Binary mode keeps the \r\n line ends unchanged on every platform. The flush comes before the
// result is taken, since a buffered write may fail only then; a file that did not open also gives
// false.
bool writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    return static_cast<bool>(out.flush());
}

} // namespace

// Sample runs start at 12311 and their transmissions at 12321, so an eleventh sample would take
// the number of the first transmission run.
int sampleRun(int k) {
    return 12310 + k;
}

int sampleTransRun(int k) {
    return 12320 + k;
}

// 0.55, 0.61, 0.67 and so on; it stays below 1 up to k = 8.
double sampleTransmission(int k) {
    return 0.55 + 0.06 * (k - 1);
}

// Padded with zeros to seven digits, so 12311 becomes 0012311 and its file D0012311.001.
std::string runName(int run) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%07d", run);
    return buf;
}

std::string fileName(int run) {
    return "D" + runName(run) + ".001";
}

std::vector<std::string> files() {
    std::vector<std::string> names;
    for (const Run& r : runs()) names.push_back(fileName(r.number));
    names.push_back("series.sca");
    names.push_back("series.sct");
    return names;
}

bool write(const std::string& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    bool ok = true;
    // The write stands before "&& ok" so that one failure does not skip the remaining files. A
    // folder that could not be created shows up here too, as files that do not open.
    for (const Run& r : runs()) ok = writeFile(folder + "/" + fileName(r.number), berlinFile(r)) && ok;
    ok = writeFile(folder + "/series.sca", scaText()) && ok;
    ok = writeFile(folder + "/series.sct", sctText()) && ok;
    return ok;
}

// Apart from the numbers of seriesTransRun for k from 1 to 10000.
int seriesRun(int k) {
    return 20000 + k;
}

int seriesTransRun(int k) {
    return 30000 + k;
}

double seriesTransmission(int k) {
    return 0.5 + 0.004 * ((37 * k) % 100);
}

namespace {

// A run of the series: counts given per cell, from the monitor.
std::string seriesFile(int run, const std::string& title, double monitor,
                       const std::function<double(int, int)>& counts) {
    BerlinMapLayout layout;
    layout.side = kSeriesSide;
    layout.scientific = false;
    layout.header = {{"", "%File"},
                     {"FileName", fileName(run)},
                     {"FileDate", "2024-03-15"},
                     {"FileTime", "11:00:00"},
                     {"Type", "SANSDRaw"},
                     {"DataSize", std::to_string(kSeriesSide * kSeriesSide)},
                     {"Title", title},
                     {"", "%Sample"},
                     {"SampleName", title},
                     {"", "%Setup"},
                     {"Lambda", "6"},
                     {"SD", "2"},
                     {"", "%Counter"},
                     {"Time", "300"},
                     {"Moni1", std::to_string(static_cast<long>(monitor))}};
    for (int y = 1; y <= kSeriesSide; ++y)
        for (int x = 1; x <= kSeriesSide; ++x) layout.values.push_back(std::round(counts(x, y)));
    return berlinMapText(layout);
}

// Halfway between cells 16 and 17, so the four nearest cells share a radius of about 0.71.
constexpr double kSeriesCentre = 16.5;

double seriesRadius(int x, int y) {
    return std::hypot(x - kSeriesCentre, y - kSeriesCentre);
}

// The direct beam through a transmission t: a spot of two cells' width over a flat floor.
std::function<double(int, int)> seriesBeam(double t) {
    return [t](int x, int y) {
        const double r = seriesRadius(x, y);
        // The floor of 2 is not multiplied by t. With t = 1 the four central cells hold about
        // 375767 counts.
        return 2 + 400000 * t * std::exp(-r * r / 8);
    };
}

// What a scattering run counts outside the beam stop's shadow (radius 2.5): a floor and a bump that falls
// with the radius.
std::function<double(int, int)> seriesScattering(double flat, double bump) {
    return [flat, bump](int x, int y) {
        const double r = seriesRadius(x, y);
        if (r < 2.5) return 1.0;
        // The bump is halved at radius 6. The last term is a fixed ripple of 0 to 1 that makes
        // neighbouring cells differ without random numbers.
        return 1 + flat + bump / (1 + r * r / 36) + 0.1 * ((x * 7 + y * 3) % 11);
    };
}

// An acquisition block: header, transmission, the line before the names, one name line, End.
std::string seriesBlock(const std::string& type, const std::string& transmission, int run) {
    return "DataType=" + type + "\r\nTransmission=" + transmission + "\r\n*  Run     Suffix\r\n" +
           runName(run) + "     1\r\nEnd\r\n";
}

} // namespace

// The maps of earlier calls stay in the folder, but both command files are replaced and name only
// the samples from first to first + count - 1. The empty beam, cadmium and water runs are written
// again on each call.
bool writeSeries(const std::string& folder, int first, int count) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const auto put = [&folder](int run, const std::string& title, double monitor,
                               const std::function<double(int, int)>& counts) {
        return writeFile(folder + "/" + fileName(run), seriesFile(run, title, monitor, counts));
    };
    bool ok = put(kSeriesEmptyBeam, "empty beam", 200000, seriesBeam(1));
    ok = put(kSeriesCadmium, "cadmium", 150000, [](int, int) { return 1.0; }) && ok;
    ok = put(kSeriesWater, "water", 160000, seriesScattering(300, 40)) && ok;
    std::string sca = "*Series of many samples\r\n" + seriesBlock("Cadmium", "1", kSeriesCadmium) +
                      seriesBlock("Water", "0.52", kSeriesWater);
    std::string sct = "*Transmissions of the series\r\n*Data type: 'EmptyHole'\r\nTransmission: 1\r\n"
                      "*  Hole     Run     Suffix\r\n1     " +
                      runName(kSeriesEmptyBeam) + "     1\r\nEnd\r\n";
    for (int k = first; k < first + count; ++k) {
        const double t = seriesTransmission(k);
        // The monitor goes only into the header; the counts are not scaled by it. For k = 1 the
        // flat part is 0.648 * 21, about 13.6, and the bump 0.648 * 503, about 326.
        ok = put(seriesRun(k), "sample " + std::to_string(k), 150000 + 10.0 * k,
                 seriesScattering(t * (20 + k % 13), t * (500 + 3 * (k % 29)))) &&
             ok;
        ok = put(seriesTransRun(k), "sample " + std::to_string(k) + " trans", 180000, seriesBeam(t)) && ok;
        sca += seriesBlock("Sample", "1", seriesRun(k));
        sct += seriesBlock("Sample", "1", seriesTransRun(k));
    }
    ok = writeFile(folder + "/series.sca", sca + "*Execution finished: 15-Mar-2024 12:00:00\r\n") && ok;
    ok = writeFile(folder + "/series.sct", sct + "*Execution finished: 15-Mar-2024 12:30:00\r\n") && ok;
    return ok;
}

// Averages the sphere form factor over 21 radii from 131.25 to 168.75, a Gaussian of 5 % cut at
// 2.5 standard deviations. Each radius counts by its squared volume, and dividing by the same
// weights makes the result 1 at q = 0. The constant 4 pi / 3 is left out of the volume since it
// cancels.
double sphereIntensity(double q) {
    constexpr double R = 150, spread = 0.05;
    double sum = 0, weights = 0;
    for (int k = -10; k <= 10; ++k) {
        const double r = R * (1 + spread * k / 4.0);
        const double w = std::exp(-0.5 * (k / 4.0) * (k / 4.0));
        const double v = r * r * r;
        const double qr = q * r;
        // Near qr = 0 the formula becomes 0 / 0, so its limit of 1 is used.
        const double f = qr < 1e-6 ? 1 : 3 * (std::sin(qr) - qr * std::cos(qr)) / (qr * qr * qr);
        sum += w * v * v * f * f;
        weights += w * v * v;
    }
    return sum / weights;
}

} // namespace batchsample
