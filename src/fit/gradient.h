#pragma once
// Khi2 at the current parameters with, on request, its gradient and curvature over the free parameters
// by finite differences.

#include <cstdint>

// Khi2 at the current parameters (valKhi2, FO, khi2sum); when icurv is not 0 also B (minus the gradient),
// der1 (the gradient), AM (second derivatives, packed lower triangle) by steps of ecar - 1 relative to each
// free parameter; then AMfull (half of AM, full) and its check icurvCheck. Returns 0, or 1 when no khi2
// can be computed (fewer usable points than free parameters plus one), after a message saying so; the
// parameters are as they were at the call. A khi2 of exactly 0 over enough points is a perfect fit, not a
// failure.
int16_t pfexy();

// As pfexy with the curvature, by central differences: each free parameter moved both ways by its scale
// times ecar - 1 (a parameter held positive by at most half its value), each pair both ways together. Its
// gradient and curvature are exact to the second order in the step, where pfexy's are to the first: what
// the errors of strongly correlated parameters need. 1 + 2m + m(m - 1) khi2 evaluations.
int16_t pfexyCentral();

// Scale of the derivative step and of the relative increment of parameter p at value v: v itself, or for
// a value at 0 (below 1E-20) an absolute scale: the parameter's start value, else half the span of its
// bounds, else 1.
double stepScale(int16_t p, double v);

// Sets icurvCheck and curvBadPar from AMfull over the free parameters (see EngineExtraState); returns
// icurvCheck.
int16_t checkCurvature();
