#!/usr/bin/env python3
"""Independent least-squares minima and standard errors of two-dimensional gen_ellipsoid fits (model 20,
centred), for tests/fit/reference_fits_2d_test.cpp.

Makes the maps of the test outside the program's model code: cells 1..64 x 1..64 of one data file at
2000 mm with cells of 0.5 mm, the beam centre at (32.5, 32.5); each cell holds y + sqrt(y) x normal(), y the
model at the true parameters, its variance y, the normal deviates from the same generator as
tests/support/noise.h (same seed, same order). The model: the ray towards the cell (no curvature term,
no angular resolution), the scattering vector turned into the particle's frame by angle_H and angle_V,
G = s_perp x 4000 / width_R, H = s_par x 4000 / width_L, value = background + intensity (3 Phi(L))^2 with
L = sqrt(G^2 + H^2), all in double precision.

For every case it prints the minimum of the khi2 found by scipy.optimize.least_squares ('trf', tight
tolerances, x_scale='jac') within the fit form's default bounds (start / 3 to 3 x start), started at the
truth and at the case's start (the lowest minimum is taken), the standard errors
sqrt(diag((J^T W J)^-1) x khi2 / (N - m)) with J the Jacobian there (complex-step derivatives, exact to
the last digits), the same from the full Hessian of the khi2 (central differences of the complex-step
gradient), the absolute khi2, and the scaled curvature's smallest eigenvalue. The output is the C++ table
the test embeds.

Needs numpy and scipy (Debian: python3-numpy, python3-scipy).
Run: python3 tools/fit_reference/gen_ellipsoid_2d.py
"""

import math

import numpy as np
from scipy.optimize import least_squares

# The noise, the cells' order and the starts are those of the other two-dimensional references.
from fits_2d import Noise, cells, offset

CELL = 0.5
D = 2000.0
DIST_REF = D / CELL
CENTRE = 32.5


def amplitude(L):
    """3 (sin L - L cos L) / L^3, by its series below 0.5; complex arguments pass (complex-step)."""
    small = np.abs(L.real) < 0.5
    Ls = np.where(small, 1.0, L)
    a = 3 * (np.sin(Ls) - Ls * np.cos(Ls)) / Ls**3
    t2 = L * L
    a_small = 1 - t2 * (1.0 / 10 - t2 * (1.0 / 280 - t2 * (1.0 / 15120 - t2 * (
        1.0 / 1330560 - t2 * (1.0 / 172972800 - t2 / 31135104000.0)))))
    return np.where(small, a_small, a)


def rays(X, Y):
    """The scattering vector over the wave number (a, b, -d) of each cell, seen from the sample."""
    xl, yl = (X - CENTRE) * CELL, (Y - CENTRE) * CELL
    ax = np.arctan(xl / D)
    ay = np.arctan(yl * np.cos(ax) / D)
    return np.sin(ax) * np.cos(ay), np.sin(ay), 1 - np.cos(ax) * np.cos(ay)


def gen_ellipsoid(p, ray):
    """Model 20 centred: background, intensity, angle_H, angle_V (degrees), width_R, width_L."""
    bg, inten, t1, t2, V, U = p
    a, b, d = ray
    t1, t2 = t1 * math.pi / 180, t2 * math.pi / 180
    s1, c1, s2, c2 = np.sin(t1), np.cos(t1), np.sin(t2), np.cos(t2)
    K = c2 * b + s2 * d
    P = s2 * b - c2 * d
    W = c1 * a - s1 * P
    par = s1 * a + c1 * P
    perp = np.sqrt(W * W + K * K)
    G, H = perp * DIST_REF / V, par * DIST_REF / U
    A = amplitude(np.sqrt(G * G + H * H))
    return bg + inten * A * A


def jacobian(p, ray):
    """Complex-step derivatives: exact to the rounding of the values."""
    cols = []
    for k in range(len(p)):
        h = 1e-30 * max(abs(p[k]), 1)
        q = np.array(p, dtype=complex)
        q[k] += 1j * h
        cols.append(gen_ellipsoid(q, ray).imag / h)
    return np.stack(cols, axis=1)


def make_map(truth, seed):
    X, Y = cells()
    y = gen_ellipsoid(np.array(truth, dtype=float), rays(X, Y))
    noise = Noise(seed)
    data = np.empty_like(y)
    for i in range(y.size):
        data[i] = y[i] + math.sqrt(y[i]) * noise.normal()
    return X, Y, data, y


def fit(X, Y, data, var, start, bounds):
    ray = rays(X, Y)
    w = 1 / np.sqrt(var)

    def res(p):
        return (gen_ellipsoid(p, ray) - data) * w

    def jac(p):
        return jacobian(p, ray) * w[:, None]

    r = least_squares(res, np.array(start, dtype=float), jac=jac, bounds=bounds, method="trf", x_scale="jac",
                      ftol=1e-15, xtol=1e-15, gtol=1e-15, max_nfev=20000)
    khi2 = float(np.sum(res(r.x) ** 2))
    J = jac(r.x)
    n, m = J.shape
    JTJ = J.T @ J
    err = np.sqrt(np.diag(np.linalg.inv(JTJ)) * khi2 / (n - m))
    # The full Hessian of the khi2: central differences of its exact gradient 2 J^T r.
    Hs = np.empty((m, m))
    for k in range(m):
        h = 1e-4 * err[k]
        up, dn = r.x.copy(), r.x.copy()
        up[k] += h
        dn[k] -= h
        Hs[:, k] = (2 * jac(up).T @ res(up) - 2 * jac(dn).T @ res(dn)) / (2 * h)
    Hs = (Hs + Hs.T) / 2
    err_h = np.sqrt(np.diag(np.linalg.inv(Hs / 2)) * khi2 / (n - m))
    s = 1 / np.sqrt(np.diag(JTJ))
    eig = np.linalg.eigvalsh(JTJ * np.outer(s, s))
    return r, khi2, err, err_h, eig[0], n


CASES = [
    ("30/80", [10, 1e4, 30.0, 80.0, 4.0, 9.0], 2301),
    ("30/50", [10, 1e4, 30.0, 50.0, 4.0, 9.0], 2302),
]


def main():
    for name, truth, seed in CASES:
        start = offset(truth, 0.1, +1)
        X, Y, data, var = make_map(truth, seed)
        print(f"// {name}, seed {seed}, start 10% off: {{{', '.join(f'{v:.17g}' for v in start)}}}")
        results = []
        for label, s in [("truth", truth), ("start", start)]:
            lo = [min(v / 3, 3 * v) for v in start]
            hi = [max(v / 3, 3 * v) for v in start]
            r, khi2, err, err_h, eig, n = fit(X, Y, data, var, s, (lo, hi))
            print(f"//   from {label}: khi2 {khi2:.10f}, status {r.status}, nfev {r.nfev}, x "
                  f"{', '.join(f'{v:.6g}' for v in r.x)}")
            results.append((khi2, r, err, err_h, eig, n))
        khi2, r, err, err_h, eig, n = min(results, key=lambda t: t[0])
        print(f"//   N = {n}, reduced khi2 {khi2 / (n - len(r.x)):.6f}, scaled smallest eigenvalue {eig:.3g}")
        print(f"//   errors from the full Hessian / from J^T W J: "
              f"{', '.join(f'{a / b:.4f}' for a, b in zip(err_h, err))}")
        print(f"{{{{{', '.join(f'{v:.17g}' for v in r.x)}}},")
        print(f" {{{', '.join(f'{v:.17g}' for v in err)}}},")
        print(f" {khi2:.17g}}},")


if __name__ == "__main__":
    main()
