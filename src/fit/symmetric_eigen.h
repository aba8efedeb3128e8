#pragma once
// Eigenvalues and eigenvectors of a small symmetric matrix (the fit's curvature over its free parameters).

#include <vector>

// The eigenvalues in ascending order, and column k of `vectors` the unit eigenvector of value k.
struct SymmetricEigen {
    std::vector<double> values;
    std::vector<std::vector<double>> vectors;
};

// By Jacobi rotations until the off-diagonal part is negligible; `a` is square and symmetric.
SymmetricEigen symmetricEigen(std::vector<std::vector<double>> a);
