#pragma once
// Error estimates of the fitted parameters from the curvature the fit engine leaves behind, and the
// quality report final_matrix.txt in the program directory.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace errest {

// The four error figures of one free parameter.
struct Figures {
    double plus, minus, mean, standard;
};

// Gauss-Jordan inverse of the n x n matrix `a` (row-major) into `inverse`. A zero pivot is exchanged with
// the first row below that has a non-zero element in its column; false (inverse untouched) when there is
// none, or when a pivot or a result is not a finite number.
bool invert(const std::vector<double>& a, int n, std::vector<double>& inverse);

// d: first derivative and A: diagonal curvature element (half the second derivative) of the reduced
// khi2, C: diagonal element of A's inverse, khi2: the reduced khi2, dof: points less free parameters.
// plus/minus are the steps that raise the absolute khi2 (dof times the reduced one) by 1 on the
// quadratic model; standard is the usual covariance error, sqrt(C * khi2 / dof).
Figures figures(double d, double A, double C, double khi2, int dof);

// The lines of the report from the program state (without line ends). Sets parError/parErrorSet.
std::vector<std::string> reportLines();

// The points of the curves that a fit set up on them leaves out for their intensity 0 or their error 0 (the
// khi2 counts no such point): how many ("3 points", "1 point") and of what kind, with the intensity named
// `intensity` ("I = 0", "error 0", "I = 0 and error 0" when each has both, "I = 0 or error 0"); nothing
// when there is none, or no such fit. The panel and the report say it.
struct PointsLeftOut {
    std::string points, kind;
};
std::optional<PointsLeftOut> pointsLeftOut(const std::string& intensity);

} // namespace errest

// nInv = m and curvCopy = AMfull over the free parameters.
int16_t Build_Matrix_b();
// Inverts curvCopy into covMatrix; on failure invFail = -1 and covMatrix keeps its content.
int16_t Calculate_Inverse();
// After the two above: writes final_matrix.txt anew and sets parError(p)/parErrorSet(p) for p = lpa(i).
// 0, or 1 when the file could not be written (a message names it; the error figures are still set).
int16_t writeFinalMatrix();
// The three above in turn: the errors of the last fit and final_matrix.txt. writeFinalMatrix's result.
int16_t reportErrors();
