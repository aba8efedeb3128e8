#pragma once
// The reduced khi2 of the model against the selected curve points (one-dimensional fits) or pixels
// (two-dimensional fits), with Huber or bisquare weights, and its trace datv/DebugKhi2.txt.

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct ProgramState;

enum class RobustRule { None, Huber, Bisquare };

// What a khi2 counts and how it weighs it. The curve computation takes its khi2 parts (the khi2 the results
// panel shows) by the same rules, so that the panel shows the khi2 the fit minimises.

// The curve slots a one-dimensional khi2 reads: 1 .. kSlots1D, what the curve arrays hold.
constexpr int32_t kSlots1D = 11520;

// Whether a curve point (its abscissa key, intensity and error) counts: key above 0, intensity and error
// not 0.
inline bool khi2CountsCurvePoint(float xnt, float amt, float rnt) {
    return xnt > 0 && amt != 0 && rnt != 0;
}
// The points of the curves that a one-dimensional khi2 leaves out: how many, and how many of them have
// the intensity 0 and the error 0 (a point may have both). Of curves read, only the files' points count,
// not the empty ones the reading puts in front of a curve and after a shorter one.
struct CurvePointsLeftOut {
    int32_t points = 0, zeroIntensity = 0, zeroError = 0;
};
CurvePointsLeftOut curvePointsLeftOut(const ProgramState& s);
// The abscissa at which a one-dimensional model is taken at curve slot i: the abscissa the point is drawn
// at (graphX) on the graph the model was put over (modelX for a regrouped curve), or its key (xnt) with the
// angular-sector filter.
double curvePointAbscissa(const ProgramState& s, int32_t i);
// Whether a pixel-list entry (its variance, column and intensity) counts: pixels of zero intensity (holes),
// of zero variance or in column 0 do not.
inline bool khi2CountsPixel(double varPix, float ixPix, double aPix) {
    return varPix != 0 && ixPix != 0 && aPix != 0;
}
// Data file of a pixel-list key: the key over the keys per file, to the nearest integer (halves to even),
// plus 1; 1 when the lists are not split by file.
inline int16_t khi2PixelFile(double absPix, float npixfile) {
    if (npixfile <= 0) return 1;
    return static_cast<int16_t>(static_cast<int32_t>(std::nearbyint(absPix / npixfile)) + 1);
}
// Factor of the residuals of a data file's pixels: its intensity ratio to the first file in the
// comparison modes (imult 3 to 5), over its forced ratio in mode 5; 1 otherwise.
double khi2FileFactor(const ProgramState& s, int16_t file);

// The rule named by sRobustFit: "Huber", "bisquare", anything else none.
RobustRule robustRule(const std::string& sRobustFit);

// Weighted khi2 term of a point from its squared scaled residual arg2: Huber caps the scaled residual at
// 1.345; bisquare weights by (1 - arg2 / 21.95)² and drops the point from 21.95 up.
double robustTerm(double arg2, RobustRule rule);

// v rounded to `places` decimals (0 to 6), halves to even: the values of the engine's log lines.
double roundedTo(double v, int places);

// Rebuilds the distribution table of every size-distribution width whose value changed since its table
// was built: the driver's steps, the links and the restores move widths as plain parameters.
void syncDistributionWidths();

// Reduced khi2 at the current parameters: khi2sum / (points used - m), 0 when that count is below 1.
// Reads the curve points (ifitclass 1) or the pixel lists, leaves khi2sum, khi2km and the current-point
// variables (A1, A2, acon, acop, arg, arg2, den, jfich, jfcur) at their last values, and appends to
// datv/DebugKhi2.txt one line per pixel used (until the file passes 64 MB, then one line saying they stop)
// and a summary line. The model comes from g.khi2Model. The points go to the threads when one thread would
// take g.khi2ThreadsFrom microseconds or more over them; the result is the serial one bit for bit.
double khi2();

class Khi2Trace;

// Keeps datv/DebugKhi2.txt open while it lives (a whole fit, or one evaluation with its derivatives): every
// khi2 in between adds its lines through one buffer instead of opening the file for itself, and what is
// buffered is written when the session ends. A session opened inside another one changes nothing.
class Khi2TraceSession {
public:
    Khi2TraceSession();
    ~Khi2TraceSession();
    Khi2TraceSession(const Khi2TraceSession&) = delete;
    Khi2TraceSession& operator=(const Khi2TraceSession&) = delete;

private:
    std::unique_ptr<Khi2Trace> trace_; // null in a session opened inside another one
};

// Whether the two-dimensional models keep the rays of every cell of each file across calls (on at the
// start). The values are the same either way: off only to compare.
void keepCellRays(bool on);

// Khi2 evaluations asked for one after another while the parameters move (a cycle's derivatives, or one
// khi2): each is the khi2 at the parameters as they stand when add() is called. For a two-dimensional model
// whose evaluations take long enough, over more counted pixels than free parameters (so that no khi2 can
// fail), add() only takes the evaluation down (its model set-up, and the program state khi2 leaves that
// does not come from the model values), and run() computes all of them at once on every core, the calling
// thread included; otherwise add() computes it at once. Either way the values, the trace
// datv/DebugKhi2.txt and the program state after run() are those of plain khi2 calls one after another,
// bit for bit.
class Khi2Batch {
public:
    // `count`: how many evaluations will be added.
    explicit Khi2Batch(int count);
    ~Khi2Batch();
    Khi2Batch(const Khi2Batch&) = delete;
    Khi2Batch& operator=(const Khi2Batch&) = delete;
    // Index (from 0) of the evaluation at the parameters as they stand.
    int add();
    // Computes the evaluations taken down; their values, trace lines and state in the order added.
    void run();
    double value(int i) const;
    // Whether the evaluations are taken down for run() (for the tests and the measurements).
    bool deferred() const;

private:
    struct Pending;
    std::unique_ptr<Pending> pending_; // null when every evaluation is computed at once
    std::vector<double> values_;
};

// Whether Khi2Batch may take evaluations down for run() (on at the start); off only to compare.
void deferKhi2Batches(bool on);
