#pragma once
// The evaluation after a fit that ended by its own rules: the khi2 and the curvature from which the errors
// come, the steps that take the fit to the khi2's minimum, and the one verdict on where the fit ended.

#include <string>
#include <vector>

// The fit's cycles take their derivatives with one-sided steps of 1 % or more: near the minimum their
// Newton step aims beside it (the more so along strongly correlated parameters), and far from it they may
// not follow a narrow valley at all. From where the cycles ended, this evaluates the khi2, its gradient and
// its curvature by central differences with a small step (each parameter's step half the error its
// curvature gives at a reduced khi2 of 1) and takes damped Newton steps (the damping raised until the khi2
// falls) until every step lies within a thousandth of its error or no step lowers the khi2. A parameter that
// the khi2 pushes past one of its bounds is held on it, and the others are fitted without it. A
// size-distribution width that ended near 0 (where the khi2, even in the width, is always stationary) is
// tried again from its start value, and the lower end kept. Each step is added to the fit's history as a line
// of its own.
//
// A fit stopped by the end command, and a run of 0 cycles, take no step: they are only evaluated. The end
// command ("end fit", QUIT) given during the final evaluation is heard after each of its khi2 evaluations
// and sets of derivatives (its first central derivatives are finished, being those of the errors): the fit
// goes back to the last point whose derivatives it has and ends there as stopped (ifitstat 6,
// finalStopped 1, finalEvaluations the khi2 evaluations made), and so does its replay after as many
// evaluations (evendfit).
//
// The verdict, one end in the results panel (ifitstat, fitEndNote), the message returned (also kept in
// errorsWhy, "" when the fit ended well) and final_matrix.txt (errorsWhy and the history's last line, which
// reads as the panel's note); errorsUnavailable and boundHeld with it. Every parameter that stands on a
// bound is named whatever the end; "Run" is offered only where it fits on from there.
// - at the minimum (every remaining step within a tenth of its error, the curvature positive definite):
//   ifitstat 2, the errors available; a stopped fit keeps its status 6 and says it is at the minimum;
// - a parameter held on a bound: ifitstat 8, the message and the note name it; the errors of the others
//   are those with it held there, its own is marked;
// - otherwise ifitstat 8 (a stopped fit keeps its own), no errors, and the message says why: parameters
//   whose bounds leave them no room; a size-distribution width within its error of 0; a parameter the
//   khi2 does not depend on however far it moves; one point whose weight outweighs all the others together
//   (named); a parameter on which the khi2 depends, but not over its derivatives' steps; parameters that
//   act only together (fix one); a fit stopped before the minimum or a run of 0 cycles; steps that still
//   lowered the khi2 when their number ran out ("Run"); or no step lowers the khi2, which has no minimum
//   there within the bounds.
std::string finalEvaluation();

// The Newton step of each free parameter from the curvature and gradient in AM and B, and its standard error
// from the curvature and the reduced khi2 valKhi2 over khi2km points; false when the curvature is not
// positive definite. Index j (1 .. m) is free parameter j.
bool newtonStepsAndErrors(std::vector<double>& step, std::vector<double>& error);
