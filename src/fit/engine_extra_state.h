#pragma once
// Further variables of the least-squares engine and the khi2.

#include <cstdint>
#include <string>

#include "state/arrays.h"

// The model as the khi2 sees it: its value at a point (cell column and row, or the abscissa and A2 unused;
// data file 1, 2 ...). Without a function the khi2 evaluates the program's models as pmodel does, bit for
// bit, on every core (one- and two-dimensional families; any other through pmodel, one point at a time).
// A function set here reads the program state but writes none of it; with `threadSafe` the khi2 calls it
// from several threads at once.
struct PointModel {
    bool operator==(const PointModel&) const = default;
    double (*value)(double A1, double A2, int16_t jfich) = nullptr;
    bool threadSafe = false;
};

struct EngineExtraState {
    bool operator==(const EngineExtraState&) const = default;
    // Robust rule of the khi2: "Huber", "bisquare"; any other text plain least squares (fit options).
    std::string sRobustFit;
    PointModel khi2Model;
    int16_t khi2Threads = 0; // threads of one khi2 with a thread-safe model; 0 all cores
    // Time one thread would take over the points of a khi2, in microseconds, from which they go to the
    // threads: below it, handing the points over costs more than it saves.
    int32_t khi2ThreadsFrom = 500;
    int32_t khi2km = 0;           // points used by the last khi2
    int64_t nkhi2Evaluations = 0; // khi2 evaluations since the program started (for the measurements)

    // Check of the curvature AMfull after each evaluation of pfexy, read before errors are derived from it:
    // 0 no curvature yet, 1 usable (finite, positive diagonal, positive definite), 2 an element not finite,
    // 3 a diagonal element 0 or negative, 4 not positive definite. curvBadPar: the parameter concerned.
    int16_t icurvCheck = 0;
    int16_t curvBadPar = 0;
    // Scale of each parameter's derivative step in place of its value (the step is the scale times
    // ecar - 1): 0 for none, the parameter's value setting it. The final evaluation sets it from how sharply
    // the khi2 depends on each parameter, so that every step moves the khi2 by about as much: visibly above
    // the rounding of the model values for a parameter small beside its error, and within the range where
    // the khi2 is quadratic for one on which it depends sharply (a power law's exponent).
    Array1<double> derivScale{1, 43};
    // Why the last fit's errors are unavailable, as its message said; "" when they are available or no fit
    // ended since the set-up (a fit, and a new set-up, clear it).
    std::string errorsWhy;
    // Where the last final evaluation held each parameter: 0 free, 1 on its lower bound, 2 on its upper
    // bound; its errors are then not those of a free parameter, and the others' are computed without it.
    Array1<int16_t> boundHeld{1, 43};
    // What the results panel says after "eval: " for a fit that ended on a bound or with a width that no
    // longer acts (status 8), and what it adds to the status of a stopped fit found at the minimum.
    std::string fitEndNote;
    // The khi2 evaluations the final evaluation of the last fit has made, counted as it runs (0 until it
    // starts), and whether the end command ("end fit", QUIT) stopped it, having made that many (1).
    int32_t finalEvaluations = 0;
    int16_t finalStopped = 0;
    // While the final evaluation runs: nkhi2Evaluations when it started, and whether it takes steps, which
    // the end command then stops (not after a fit stopped in its cycles, which it only evaluates).
    int64_t finalEvaluationsFrom = 0;
    bool finalListening = false;
};
