#pragma once
// The evaluation after a fit that ended by its own rules: the khi2 and the curvature from which the errors
// come, the steps that take the fit to the khi2's minimum, and the one verdict on where the fit ended.

#include <string>
#include <vector>

// The fit's cycles take their derivatives with one-sided steps of 1 % or more: near the minimum their
// Newton step aims beside it (the more so along strongly correlated parameters), and far from it they may
// not follow a narrow valley at all. From where the cycles ended, this evaluates the khi2, its gradient and
// its curvature by central differences with a small step (each parameter's step at least a tenth of its
// error) and takes damped Newton steps (the damping raised until the khi2 falls) until every step lies
// within a twentieth of its error or no step lowers the khi2. A parameter that the khi2 pushes past one of
// its bounds is held on it, and the others are fitted without it. A size-distribution width that ended near
// 0 (where the khi2, even in the width, is always stationary) is tried again from its start value, and the
// lower end kept. Each step is added to the fit's history as a line of its own.
//
// A fit stopped by the end command, and a run of 0 cycles, take no step: they are only evaluated. The end
// command ("end fit", QUIT) given during the final evaluation is heard after each of its khi2 evaluations
// and sets of derivatives (its first central derivatives are finished, being those of the errors): the fit
// goes back to the last point whose derivatives it has and ends there as stopped (ifitstat 6,
// finalStopped 1, finalEvaluations the khi2 evaluations made), and so does its replay after as many
// evaluations (evendfit).
//
// The verdict, in ifitstat, errorsUnavailable, boundHeld, fitEndNote and the message returned (also kept
// in errorsWhy, "" when the fit ended well):
// - at the minimum (every remaining step within a tenth of its error, the curvature positive definite):
//   ifitstat 2, the errors available; a stopped fit keeps its status 6 and says it is at the minimum;
// - a parameter held on a bound: ifitstat 8, the message and the note name it; the errors of the others
//   are those with it held there, its own is marked;
// - a size-distribution width within its error of 0: ifitstat 8, the message says the model no longer
//   depends on it; no errors;
// - otherwise not at the minimum: ifitstat 3 (a zero-cycle run or a stopped fit keep theirs), the message
//   says so; no errors.
std::string finalEvaluation();

// The Newton step of each free parameter from the curvature and gradient in AM and B, and its standard error
// from the curvature and the reduced khi2 valKhi2 over khi2km points; false when the curvature is not
// positive definite. Index j (1 .. m) is free parameter j.
bool newtonStepsAndErrors(std::vector<double>& step, std::vector<double>& error);
