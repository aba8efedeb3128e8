#include "support/demo_sets.h"

#include <cmath>
#include <filesystem>
#include <functional>
#include <numbers>

#include "app/history.h"
#include "fit/model_layouts.h"
#include "platform/numtext.h"
#include "support/sample_generator.h"

namespace demos {

namespace {

using namespace samples;
using history::Lines;

constexpr double kPi = std::numbers::pi;
constexpr double kSampleT = 0.8;

struct Q {
    double x, y, r, phi; // 1/A; phi in degrees, 0 along +x, counter-clockwise
};
Q qAt(int x, int y, double distance = kDistance) {
    const double r = radiusOf(x, y);
    const double q = qOf(r, distance);
    const double c = r > 0 ? (x - kCentre) / r : 1, s = r > 0 ? (y - kCentre) / r : 0;
    double phi = std::atan2(s, c) * 180 / kPi;
    if (phi < 0) phi += 360;
    return {q * c, q * s, q, phi};
}

double lorentz(double q, double xi) {
    return 1 / (1 + q * q * xi * xi);
}

// Guinier law of an object elongated along one direction, the elongation turned by `tilt` degrees.
double anisoGuinier(double qx, double qy, double rx, double ry, double tilt = 0) {
    const double t = tilt * kPi / 180;
    const double u = qx * std::cos(t) + qy * std::sin(t), v = -qx * std::sin(t) + qy * std::cos(t);
    return std::exp(-(u * u * rx * rx + v * v * ry * ry) / 3);
}

// Spheroids of half-axes a (across) and b (along y), all aligned, with a 10 % Gaussian spread of size (by
// number, as the model's distribution weighs its sizes).
double alignedSpheroids(double qx, double qy, double a, double b) {
    double sum = 0, weights = 0;
    for (int k = -5; k <= 5; ++k) {
        const double f = 1 + 0.1 * k / 2.5, w = std::exp(-0.5 * (k / 2.5) * (k / 2.5));
        const double u = std::hypot(qx * a * f, qy * b * f);
        const double amp = u < 1e-6 ? 1 : 3 * (std::sin(u) - u * std::cos(u)) / (u * u * u);
        sum += w * amp * amp;
        weights += w;
    }
    return sum / weights;
}

// What a sample measured in the cell scatters: its own rate, a flat incoherent part, and the cell's. A
// cell further away takes a smaller solid angle: the rate falls as the distance squared, which the
// correction brings back.
constexpr double kIncoherent = 10;

// The calibration of the demonstrations: a solid standard that scatters the same at every angle, with no
// cell around it. Water in its cell (the sample set's calibration) carries the cell's scattering and the
// beam's tail, which the calibration leaves in the corrected data near the centre.
constexpr const char* kStandard = "KQstandard.dat";
constexpr double kStandardT = 0.52;
std::function<double(int, int)> inCell(std::function<double(const Q&)> sample, double distance = kDistance) {
    const double solidAngle = (kDistance / distance) * (kDistance / distance);
    return [sample, distance, solidAngle](int x, int y) {
        return kSampleT * solidAngle *
               (sample(qAt(x, y, distance)) + kIncoherent + cellScattering(radiusOf(x, y)));
    };
}

struct Measured {
    std::string file, title;
    std::function<double(const Q&)> rate;
    double distance = kDistance;
};

// Distance in degrees between two directions.
double angleBetween(double a, double b) {
    const double d = std::fmod(std::abs(a - b), 360.0);
    return std::min(d, 360 - d);
}

// The measurements of demonstration n (1 to 8). Each is the scattering of its model, so that the fit can
// find it: the demonstrations show how the program finds what the data hold.
std::vector<Measured> measuredOf(int n) {
    switch (n) {
    case 1: // isotropic central scattering, and a streak along x that the cell's window adds
        return {{"KQmicels.dat", "micels", [](const Q& q) {
                     return 300 * lorentz(q.r, 60) +
                            400 / (1 + std::pow(q.x * 20, 2) + std::pow(q.y / 0.004, 2));
                 }}};
    case 2: // elongated central scattering, Bragg peaks on the x axis
        return {{"KQsmectic.dat", "smectic LCP", [](const Q& q) {
                     const double peak =
                         std::exp(-std::pow((std::abs(q.x) - 0.1) / 0.006, 2) - std::pow(q.y / 0.012, 2));
                     return 600 * anisoGuinier(q.x, q.y, 40, 90) + 150 * peak;
                 }}};
    case 3: // a liquid ring, stronger along y
        return {{"KQoriented.dat", "oriented mic", [](const Q& q) {
                     const double ring = 1 / (1 + std::pow((q.r - 0.08) / 0.012, 2));
                     const double w = 25 * std::sqrt(2.0);
                     return 200 * ring *
                            (std::exp(-std::pow(angleBetween(q.phi, 90) / w, 2)) +
                             std::exp(-std::pow(angleBetween(q.phi, 270) / w, 2)));
                 }}};
    case 4: // sheared: elongation turned by 30 degrees, centre of the scattering off the beam
        return {{"KQshear.dat", "sheared LCP", [](const Q& q) {
                     const double dx = 1.5 * qOf(1), dy = -1.2 * qOf(1);
                     return 600 * anisoGuinier(q.x - dx, q.y - dy, 40, 100, 30);
                 }}};
    case 5: // Lorentzian and an anisotropic power law
        return {{"KQcatalyser.dat", "LCP + cataly", [](const Q& q) {
                     const double p = std::pow(std::max(std::hypot(q.x, 3 * q.y), 0.01), -3);
                     return 200 * lorentz(q.r, 50) + 0.002 * p;
                 }}};
    case 6: // the same wire at two distances
        return {{"KQwire_2m.dat", "W wire 2 m",
                 [](const Q& q) { return 500 * alignedSpheroids(q.x, q.y, 50, 300); }, 2000},
                {"KQwire_6m.dat", "W wire 6 m",
                 [](const Q& q) { return 500 * alignedSpheroids(q.x, q.y, 50, 300); }, 6000}};
    case 7: // two anisotropies
        return {{"KQlcp_a.dat", "LCP a", [](const Q& q) { return 600 * anisoGuinier(q.x, q.y, 40, 90); }},
                {"KQlcp_b.dat", "LCP b", [](const Q& q) { return 600 * anisoGuinier(q.x, q.y, 45, 80); }}};
    default: // channels turned by 90 degrees about their axis
        return {
            {"KQmica_0.dat", "mica 0 deg", [](const Q& q) { return 500 * anisoGuinier(q.x, q.y, 30, 120); }},
            {"KQmica_90.dat", "mica 90 deg",
             [](const Q& q) { return 500 * anisoGuinier(q.x, q.y, 120, 30); }}};
    }
}

// ---- The treatments

std::string num(double v) {
    return generalDouble(v);
}

history::FitParameter parameter(int16_t code, double value, double low, double high, int16_t index,
                                const char* status = "fitted") {
    history::FitParameter p;
    p.code = code;
    p.value = num(value);
    p.low = num(low);
    p.high = num(high);
    p.status = status;
    p.ipa = std::string(status) == "fixed" ? 0 : 1;
    p.lpa = index;
    return p;
}

// A model function with the catalogue's layout; `values` are the start values in layout order (the
// limits a decade around them, a wide range for a centre or an angle). A size distribution takes the
// Schultz law (code 14), its width the last value.
history::FitFunction function(int16_t ifitclass, int16_t model, bool notCentred, bool dispersion,
                              const std::vector<double>& values, int16_t& index) {
    const layouts::LayoutResult lr = layouts::layoutOf(ifitclass, model, notCentred, 2, dispersion, 0);
    history::FitFunction fn;
    fn.name = std::string(layouts::modelName(ifitclass, model));
    fn.icetyp = notCentred ? 1 : 0;
    fn.ityp = model;
    fn.idisp = dispersion ? 1 : 0;
    fn.cofactor = "1";
    for (int p = 1; p <= lr.layout.count; ++p) {
        int16_t code = lr.layout.code[static_cast<size_t>(p)];
        const double v = values.at(static_cast<size_t>(p - 1));
        ++index;
        if (p == lr.layout.kdisp) {
            fn.parameters.push_back(parameter(14, v, v / 10, v * 10, index));
            continue;
        }
        const bool wide = code == 1 || code == 2 || code == 3 || code == 4 || code == 12;
        fn.parameters.push_back(wide ? parameter(code, v, v - 30, v + 30, index)
                                     : parameter(code, v, v / 10, v * 10, index));
    }
    return fn;
}

history::FitContextValues context(const std::string& type, const std::string& multiple) {
    return {type, "ORN", "none",     "no",       "none", "20", "0.01",  "1/5",
            "0",  "0",   "keyboard", "centered", "none", "0.", multiple};
}

// A width of the models in cells at 2 m for a size in A: the Guinier and Lorentzian laws of a size s fall
// by q s, a model width w by (cells) / w.
double cells(double size) {
    return 1 / (size * qOf(1));
}

// A parameter that follows parameter `to`: its value is that one's plus `offset`.
void link(history::FitParameter& p, int16_t to, double offset = 0) {
    p.status = "linked";
    p.ipa = 2;
    p.linkpar = to;
    p.alink1 = 1;
    p.alink2 = offset;
}

// The start values stand a little off the sizes the data were made with (and the intensities off their
// corrected level), as a user would type them.
history::FitBlock fitOf(int n) {
    history::FitBlock b;
    b.idimfunc = 2;
    int16_t k = 0;
    auto background = [&](double v) {
        ++k;
        return std::vector<history::FitParameter>{parameter(0, v, 0, 10 * v, k)};
    };
    history::FileBlock f;
    switch (n) {
    case 1:
        b.context = context("2_dim._XY", "straight");
        f.background = background(5);
        f.functions.push_back(function(2, 2, false, false, {200, 0.9 * cells(60), 1.1 * cells(60)}, k));
        f.functions.push_back(function(2, 2, false, false, {270, 0.8 * cells(20), 1.2 * 0.004 / qOf(1)}, k));
        break;
    case 2:
        b.context = context("2_dim._XY", "straight");
        f.background = background(5);
        f.functions.push_back(function(2, 35, false, false, {300, 1.2 * cells(40), 0.85 * cells(90)}, k));
        break;
    case 3: { // the ring's radius and angle are the centre of each function; the second, linked to the
              // first, stands on the opposite side
        b.context = context("2_dim._polar", "straight");
        b.context[11] = "not_centered";
        f.background = background(5);
        const std::vector<double> start = {140, 0.95 * 0.08 / qOf(1), 80, 1.2 * 0.012 / qOf(1), 30};
        f.functions.push_back(function(3, 9, true, false, start, k));
        const int16_t first = k - 4; // its intensity
        f.functions.push_back(function(3, 9, true, false, start, k));
        for (int16_t i = 0; i < 5; ++i)
            link(f.functions[1].parameters[static_cast<size_t>(i)], static_cast<int16_t>(first + i),
                 i == 2 ? 180 : 0);
        f.functions[1].parameters[2].value = num(start[2] + 180);
        break;
    }
    case 4:
        b.context = context("2_dim._XY", "straight");
        b.context[11] = "not_centered"; // the centre is a parameter of the function
        f.background = background(5);
        f.functions.push_back(
            function(2, 36, true, false, {420, 64.5, 64.5, 0.85 * cells(40), 1.2 * cells(100), 20}, k));
        break;
    case 5:
        b.context = context("2_dim._XY", "straight");
        f.background = background(5);
        f.functions.push_back(function(2, 2, false, false, {140, 0.85 * cells(50), 1.15 * cells(50)}, k));
        // 0.002 q^-3 at the corrected level, in cells; the exponent of the particles' surfaces held
        f.functions.push_back(function(2, 4, false, false, {8e4, 2.5, 3}, k));
        f.functions[1].parameters[2].status = "fixed";
        f.functions[1].parameters[2].ipa = 0;
        break;
    case 6:
        b.context = context("2_dim._XY", "straight");
        f.background = background(5);
        // A Schultz-Zimm width w spreads the sizes by about the square root of w.
        f.functions.push_back(
            function(2, 6, false, true, {350, 0.9 * cells(50), 1.15 * cells(300), 0.015}, k));
        break;
    default: { // 7 and 8: one model over both files, the background the same
        b.repeated = true;
        b.context = context("2_dim._XY", "repeated_function");
        const double rx = n == 7 ? 40 : 30, ry = n == 7 ? 90 : 120;
        f.background = background(5);
        f.functions.push_back(
            function(2, 35, false, false, {n == 7 ? 420.0 : 350.0, 0.85 * cells(rx), 1.15 * cells(ry)}, k));
        b.files.push_back(f);
        history::FileBlock second;
        second.background = background(5);
        second.functions.push_back(
            function(2, 35, false, false, {420, 0.85 * cells(45), 1.15 * cells(80)}, k));
        link(second.background[0], 1);
        if (n == 8) { // one set of parameters: the intensity shared, the widths crossed (rows 2 to 4: file 1)
            history::FitFunction& fn = second.functions[0];
            link(fn.parameters[0], 2);
            link(fn.parameters[1], 4);
            link(fn.parameters[2], 3);
            for (int w = 0; w <= 2; ++w)
                fn.parameters[static_cast<size_t>(w)].value =
                    f.functions[0].parameters[static_cast<size_t>(w == 0 ? 0 : 3 - w)].value;
        }
        b.files.push_back(second);
        return b;
    }
    }
    b.files.push_back(f);
    return b;
}

history::FilterRecord filterOf(int n) {
    history::FilterRecord r;
    r.boxes.fill("0");
    auto set = [&](std::initializer_list<const char*> boxes) {
        size_t i = 0;
        for (const char* b : boxes) r.boxes[i++] = b;
    };
    switch (n) {
    case 2: // the horizontal band stops before the Bragg peaks
        r = {"2_rectangles", "none", "0", {}};
        r.boxes.fill("0");
        set({"40", "89", "58", "71", "58", "71", "1", "128"});
        break;
    case 3:
        r = {"sector_Radius", "none", "0", {}};
        r.boxes.fill("0");
        set({"0.", "360.", "55", "6"});
        break;
    case 4: // the two bands follow the tilted scattering
        r = {"2_rectangles", "none", "0", {}};
        r.boxes.fill("0");
        set({"20", "110", "50", "80", "50", "80", "20", "110"});
        break;
    case 5: // four sectors of 20 degrees, repeated around the centre
        r = {"sector_Radius", "none", "4", {}};
        r.boxes.fill("0");
        set({"0", "20", "55", "6"});
        break;
    case 6:
        r = {"sector_Radius", "none", "0", {}};
        r.boxes.fill("0");
        set({"0.", "360.", "60", "6"});
        break;
    default: // a cross of two bands through the centre
        r = {"2_rectangles", "none", "0", {}};
        r.boxes.fill("0");
        set({"1", "128", "58", "71", "58", "71", "1", "128"});
        break;
    }
    return r;
}

// The explanation boxes: what the data are, what the filter selects, what the model tells.
std::vector<Lines> textsOf(int n) {
    const Lines synthetic = {"The data of this demonstration are synthetic:",
                             "they were computed and given counting noise by the program's own generator."};
    auto with = [&](Lines first) {
        first.insert(first.end(), synthetic.begin(), synthetic.end());
        return first;
    };
    switch (n) {
    case 1:
        return {with({"Micels: an isotropic central scattering,",
                      "and a streak along the horizontal axis that does not belong to the sample."}),
                {"The filter is a cross of 2 rectangles: the horizontal and the vertical bands",
                 "show the streak as the difference between the two directions."},
                {"The model is a free double Lorentzian: its widths along x and y are fitted",
                 "separately, so an anisotropic artefact shows as unequal widths."}};
    case 2:
        return {with({"A smectic liquid crystal polymer: anisotropic central scattering",
                      "and a lateral Bragg peak on each side of the beam."}),
                {"The filter is a cross of 2 rectangles; the horizontal band stops short of the",
                 "Bragg peaks, so that only the central scattering is fitted."},
                {"The model is an anisotropic Guinier law: it gives the radius of gyration",
                 "along each direction, without the Bragg peak contribution.",
                 "Its start values were proposed from the map (\"Propose start parameters\")."}};
    case 3:
        return {with({"Oriented micels: the first liquid ring is stronger along the vertical axis."}),
                {"The filter is a full ring, and the fit runs in polar coordinates."},
                {"The model is the product of a Lorentzian along the radius and a Gaussian along the angle,",
                 "centred on the ring; a second one, linked to the first, stands 180 degrees further."}};
    case 4:
        return {with({"A smectic liquid crystal polymer in a shear flow: the scattering is tilted,",
                      "and its centre is not exactly on the beam."}),
                {"2 rectangles select the relevant pixels around the tilted pattern."},
                {"The model is a tilted anisotropic Guinier law whose centre is fitted too:",
                 "radii of gyration, tilt angle and the centre misset."}};
    case 5:
        return {with({"Central scattering by a liquid crystal polymer (Lorentzian), contaminated",
                      "by anisotropic catalyser particles (power law)."}),
                {"The data are shown in 4 angular sectors of 20 degrees:",
                 "compare the curves to see which part of the scattering is anisotropic."},
                {"The model adds a Lorentzian and an anisotropic power law, its exponent held at 3:",
                 "is the Lorentzian anisotropic ? Compare its two widths."}};
    case 6:
        return {with({"Elongated bubbles in a drawn and annealed wire,",
                      "measured at 2 distances and embedded in a single picture."}),
                {"The filter is a full ring over the embedded picture."},
                {"The model is a set of aligned ellipsoids with a size dispersion."}};
    case 7:
        return {with({"2 data sets of a liquid crystal polymer with different anisotropy."}),
                {"The same cross of 2 rectangles is used for both files."},
                {"A single fit for 2 data sets with a single model: each file has its own",
                 "parameters, so that small changes between the files show directly."}};
    default:
        return {with({"2 data sets of track etched mica: the same channels,",
                      "rotated by 90 degrees about their axis."}),
                {"The same cross of 2 rectangles is used for both files."},
                {"A single fit for 2 data sets with a single model and a single set of parameters:",
                 "the widths of the second file are linked crosswise to those of the first."}};
    }
}

history::FileContextTexts contextOf(double distance, double transmission) {
    return {"150000", num(transmission), "6", num(distance), "5", "64.5", "64.5", "4", "0.1"};
}

Lines treatmentOf(int n, const std::string& dataFolder) {
    const std::vector<Measured> measured = measuredOf(n);
    history::EnterDataRecord r;
    r.source = "MOKQ_MO20_(ORN)";
    r.intType = "ln(I)";
    r.palette = "TK_13.pal";
    history::EnterDataConfiguration& c = r.configuration;
    c.LCWavDist = "stored_values";
    c.ismooth = 1;
    c.tsmooth = 0.2f;
    c.LCCalMeth = "cell_by_cell";
    c.EWav = 6;
    c.EDist = 2000;
    c.ECentreX = 64.5f;
    c.ECentreY = 64.5f;
    c.EradBC = 4;
    c.LComboSource = r.source;
    c.NbSamples = static_cast<int16_t>(measured.size() - 1);
    c.Fw = 1;
    r.iRefFile = r.iCalFile = r.iBckFile = 1;
    r.reference = {dataFolder + "sample/KQempty_cell.dat", contextOf(2000, 0.94)};
    r.calibration = {dataFolder + "demo/" + kStandard, contextOf(2000, kStandardT)};
    r.background = {dataFolder + "sample/KQbackground.dat", contextOf(2000, 1)};
    for (const Measured& m : measured)
        r.dataFiles.push_back({dataFolder + "demo/" + m.file, contextOf(m.distance, kSampleT)});

    Lines l = {"EnterData"};
    const history::EnterDataLines block = history::enterDataLines(r, dataFolder);
    l.insert(l.end(), block.history.begin(), block.history.end());
    auto add = [&](const Lines& more) { l.insert(l.end(), more.begin(), more.end()); };
    const std::string a = std::to_string(n);
    add(history::demoRecord({a, "1"}));
    if (n == 6) add(history::multipleDataFilesRecord({4, {}})); // embedded in one picture
    if (n >= 7) add(history::multipleDataFilesRecord({2, {}})); // one calculation over both files
    add(history::filterRecord(filterOf(n)));
    add(history::demoRecord({a, "2"}));
    add(history::fitBlockLines(fitOf(n))); // ends with "FitTest"
    // A single aniso_Guinier law: the proposal reads its widths from the two profiles through the centre.
    if (n == 2) {
        l.push_back("ProposeParam");
        l.push_back(" ");
    }
    l.push_back("FitOK");
    add(history::demoRecord({a, "3"}));
    l.push_back("end");
    return l;
}

} // namespace

Files filesOf(int n) {
    Files f;
    f.measurements.push_back(std::string("demo/") + kStandard);
    for (const Measured& m : measuredOf(n)) f.measurements.push_back("demo/" + m.file);
    for (size_t k = 1; k <= textsOf(n).size(); ++k)
        f.texts.push_back("datv/demo" + std::to_string(n) + "_" + std::to_string(k) + ".txt");
    f.treatment = "datv/demo" + std::to_string(n) + ".txt";
    return f;
}

bool writeMeasurements(const std::string& dataFolder) {
    const std::string folder = dataFolder + "demo";
    std::filesystem::create_directories(folder);
    uint32_t seed = 200;
    write(folder, {kStandard, "flat standar", "KQ0199", kStandardT, 0.1,
                   [](int, int) { return kStandardT * 700; }, 199});
    for (int n = 1; n <= kCount; ++n)
        for (const Measured& m : measuredOf(n))
            write(folder, {m.file, m.title, "KQ0" + std::to_string(seed), kSampleT, 0.1,
                           inCell(m.rate, m.distance), seed++});
    return true;
}

bool writeTreatments(const std::string& dataFolder) {
    bool ok = true;
    for (int n = 1; n <= kCount; ++n) {
        const Files f = filesOf(n);
        ok = history::rewriteWhole(dataFolder + f.treatment, treatmentOf(n, dataFolder)) && ok;
        const std::vector<Lines> texts = textsOf(n);
        for (size_t k = 0; k < texts.size(); ++k)
            ok = history::rewriteWhole(dataFolder + f.texts[k], texts[k]) && ok;
    }
    return ok;
}

} // namespace demos
