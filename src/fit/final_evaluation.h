#pragma once
// The evaluation after a fit that ended by its own rules: the khi2 and the curvature from which the errors
// come, and whether the end point is the khi2's minimum.

#include <string>
#include <vector>

// Evaluates the khi2, its gradient and its curvature at the fit's end point by central differences with a
// small fixed step (the fit's own one-sided derivatives are too coarse for the errors), each parameter's
// step at least a tenth of its error (as a wider step's curvature gives it), leaving ecar at the fit's last
// step factor. Where a parameter's Newton step from there exceeds its error while the curvature is
// positive definite, takes that step, or the largest of its halves that keeps within the bounds and lowers
// the khi2 (a few times at most), and evaluates again. The errors are available (errorsUnavailable = 0)
// only when the evaluation succeeds, the curvature is positive definite and no parameter's Newton step
// exceeds its error; the status then says the fit ended well (ifitstat 2), also after a cycle limit or a
// last step given up. Otherwise errorsUnavailable = 1 and the result is the message that says why (also
// kept in errorsWhy); a fit that its last cycle called converged, or whose status a restart left at 0, then
// reads as not finished (ifitstat 3, and the last cycle's text), so that its status and history tell the
// same as the message. "" when the errors are available.
std::string finalEvaluation();

// The Newton step of each free parameter from the curvature and gradient in AM and B, and its standard error
// from the curvature and the reduced khi2 valKhi2 over khi2km points; false when the curvature cannot be
// solved. Index j (1 .. m) is free parameter j.
bool newtonStepsAndErrors(std::vector<double>& step, std::vector<double>& error);
