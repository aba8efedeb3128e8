#pragma once
// The least-squares driver: damped Newton cycles over the free parameters with bounds, positivity, links,
// step halving with a parabola and restarts with a changed precision.

#include <cstdint>
#include <string>

// Fits the free parameters lpa(1 .. m), counting cycles on from lc, at most ncycl. 0 when the fit ended by
// its own rules (parr then holds the last accepted step, links applied); pfexy's status when an evaluation
// failed; 102 when the curvature matrix could not be inverted. Writes ifitstat, lclast and the per-cycle
// history; a khi2 of 0 (a perfect fit) ends the fit as converged.
int16_t p2fixy();

// The interval between parameter p's two bounds, whichever order they come in: a negative value typed gets
// a low bound (a third of it) above its high one (three times it), and the fit keeps it between the two.
struct BoundInterval {
    double low, high;
};
BoundInterval boundsOf(int16_t p);

// Applies the links to parameters 1 .. MP in increasing order, so that chains resolve in one pass.
void applyLinks();

// Sets tfit(2), the seconds of the day now less the start tfit(1).
void fitProgress();
// Caption of the workspace window's fit label: "current cycle: " lc, a line break, "Elapsed time: " tfit(2).
std::string fitTimerCaption();
// The progress of the fit: sets tfit(2) and writes the workspace window's label LFitTimer (hidden, 7000
// twips wide, the caption above, shown again) when that window is loaded. Returns 0.
int16_t showFitTimer();
// The curves and the graph at the present parameters (pgrg, DRAWGRAPH), at the start of each cycle, when
// the workspace window is loaded; in the replay of a fit the user ended, the end command (iendstop) from
// the cycle lcendfit on. Returns 0.
int16_t fitCycleRedraw();
