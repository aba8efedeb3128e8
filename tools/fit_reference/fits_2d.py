#!/usr/bin/env python3
"""Independent least-squares minima of synthetic two-dimensional fits, for tests/fit/reference_fits_2d_test.cpp.

Makes the maps of the test outside the program's model code: a sphere (model 5) and a turned ellipsoid
(model 33), not centred, on a flat background, over cells 1..64 x 1..64 of one data file at 2000 mm with
cells of 0.5 mm. Each cell holds y + sqrt(y) x normal(), y the model at the true parameters, its variance
y, the normal deviates from the same generator as tests/support/noise.h (same seed, same order). The model
of the fit is the program's: the offsets pass through the detector's curvature, d sin(offset / d), all in
double precision.

For every case and seed it prints the minimum of the khi2 found by scipy.optimize.least_squares ('trf',
tight tolerances, x_scale='jac') within the fit form's default bounds (start / 3 to 3 x start), started at
the truth and at each of the case's starts (the lowest minimum is taken; starts that end elsewhere are
said), the standard errors sqrt(diag((J^T J)^-1) x khi2 / (N - m)) with J the weighted Jacobian there, and
the absolute khi2 (the sum of the squared weighted residuals; cells of zero data skipped, as the program's
khi2 does). The output is the C++ table the test embeds.

Needs numpy and scipy (Debian: python3-numpy, python3-scipy). Run: python3 tools/fit_reference/fits_2d.py
"""

import math

import numpy as np
from scipy.optimize import least_squares

SIDE = 64
DIST = 2000 / 0.5  # the file's distance in cells
MASK64 = (1 << 64) - 1


class Noise:
    """tests/support/noise.h: the first uniform deviate goes to the radius, the second to the angle."""

    def __init__(self, seed):
        self.seed = seed

    def uniform(self):
        self.seed = (self.seed * 6364136223846793005 + 1442695040888963407) & MASK64
        return ((self.seed >> 11) + 0.5) / 9007199254740992.0

    def normal(self):
        a = self.uniform()
        b = self.uniform()
        return math.sqrt(-2 * math.log(a)) * math.cos(6.283185307179586 * b)


def amplitude(L):
    """3 (sin L - L cos L) / L^3 and its derivative, by the series below 0.5 (as the program)."""
    L = np.asarray(L, dtype=float)
    small = np.abs(L) < 0.5
    Ls = np.where(small, 1.0, L)
    s, c = np.sin(Ls), np.cos(Ls)
    a = 3 * (s - Ls * c) / Ls**3
    da = 3 * s / Ls**2 - 3 * a / Ls
    t2 = L * L
    a_small = 1 - t2 * (1.0 / 10 - t2 * (1.0 / 280 - t2 * (1.0 / 15120 - t2 * (
        1.0 / 1330560 - t2 * (1.0 / 172972800 - t2 / 31135104000.0)))))
    da_small = -L * (2.0 / 10 - t2 * (4.0 / 280 - t2 * (6.0 / 15120 - t2 * (
        8.0 / 1330560 - t2 * (10.0 / 172972800 - t2 * 12 / 31135104000.0)))))
    return np.where(small, a_small, a), np.where(small, da_small, da)


def offsets(X, Y, X0, Y0):
    """The offsets through the detector's curvature, and their derivatives in X0 and Y0."""
    ax, ay = (X - X0) / DIST, (Y - Y0) / DIST
    return DIST * np.sin(ax), DIST * np.sin(ay), -np.cos(ax), -np.cos(ay)


def sphere(p, X, Y):
    """Model 5 not centred: background, intensity, X0, Y0, width (the radius over which q is counted)."""
    bg, inten, X0, Y0, w = p
    x, y, dxdX0, dydY0 = offsets(X, Y, X0, Y0)
    q = np.sqrt(x * x + y * y)
    L = q / w
    a, da = amplitude(L)
    f = a * a
    qs = np.where(q > 0, q, 1.0)
    dfdL = 2 * a * da
    dLdX0 = np.where(q > 0, x / qs * dxdX0 / w, 0.0)
    dLdY0 = np.where(q > 0, y / qs * dydY0 / w, 0.0)
    jac = np.stack([np.ones_like(f), f, inten * dfdL * dLdX0, inten * dfdL * dLdY0, inten * dfdL * (-L / w)],
                   axis=1)
    return bg + inten * f, jac


def turned_ellipsoid(p, X, Y):
    """Model 33 not centred: background, intensity, X0, Y0, width, width, its own angle in degrees."""
    bg, inten, X0, Y0, w1, w2, theta = p
    x, y, dxdX0, dydY0 = offsets(X, Y, X0, Y0)
    ang = theta * math.pi / 180
    ca, sa = math.cos(ang), math.sin(ang)
    xr = x * ca + y * sa
    yr = x * sa - y * ca
    u, v = xr / w1, yr / w2
    L = np.sqrt(u * u + v * v)
    a, da = amplitude(L)
    f = a * a
    Ls = np.where(L > 0, L, 1.0)
    g = np.where(L > 0, 2 * a * da / Ls, 0.0)  # d f / d(L^2 / 2); its factors below are 0 at L = 0
    # d(L^2 / 2) by each parameter.
    dX0 = u / w1 * ca * dxdX0 + v / w2 * sa * dxdX0
    dY0 = u / w1 * sa * dydY0 - v / w2 * ca * dydY0
    dw1 = -u * u / w1
    dw2 = -v * v / w2
    dth = (u / w1 * (-x * sa + y * ca) + v / w2 * (x * ca + y * sa)) * math.pi / 180
    jac = np.stack([np.ones_like(f), f, inten * g * dX0, inten * g * dY0, inten * g * dw1, inten * g * dw2,
                    inten * g * dth], axis=1)
    return bg + inten * f, jac


def cells():
    """The cells in the order the test fills them: X outer, Y inner."""
    X, Y = np.meshgrid(np.arange(1, SIDE + 1, dtype=float), np.arange(1, SIDE + 1, dtype=float), indexing="ij")
    return X.ravel(), Y.ravel()


def make_map(model, truth, seed):
    X, Y = cells()
    y, _ = model(np.array(truth, dtype=float), X, Y)
    noise = Noise(seed)
    data = np.empty_like(y)
    for i in range(y.size):
        data[i] = y[i] + math.sqrt(y[i]) * noise.normal()
    return X, Y, data, y


def fit(model, X, Y, data, var, start, bounds):
    used = (var != 0) & (data != 0)
    X, Y, data, w = X[used], Y[used], data[used], 1 / np.sqrt(var[used])

    def res(p):
        return (model(p, X, Y)[0] - data) * w

    def jac(p):
        return model(p, X, Y)[1] * w[:, None]

    r = least_squares(res, np.array(start, dtype=float), jac=jac, bounds=bounds, method="trf", x_scale="jac",
                      ftol=1e-15, xtol=1e-15, gtol=1e-15, max_nfev=10000)
    khi2 = float(np.sum(res(r.x) ** 2))
    J = jac(r.x)
    n, m = J.shape
    cov = np.linalg.inv(J.T @ J) * khi2 / (n - m)
    return r.x, np.sqrt(np.diag(cov)), khi2, n, r


def check_jacobian(model, p, X, Y):
    """The analytic Jacobian against central differences of the double-precision model."""
    _, J = model(p, X, Y)
    worst = 0.0
    for k in range(len(p)):
        h = 1e-6 * max(abs(p[k]), 1)
        up, dn = np.array(p, dtype=float), np.array(p, dtype=float)
        up[k] += h
        dn[k] -= h
        num = (model(up, X, Y)[0] - model(dn, X, Y)[0]) / (2 * h)
        worst = max(worst, float(np.max(np.abs(num - J[:, k])) / (np.max(np.abs(J[:, k])) + 1e-300)))
    return worst


def offset(values, share, first_sign):
    """Every value `share` off, the sign alternating across the parameters."""
    return [v * (1 + share * (first_sign if k % 2 == 0 else -first_sign)) for k, v in enumerate(values)]


TRUTH_SPHERE = [10, 1e4, 30.3, 34.6, 3.0]
TRUTH_ELLIPSOID = [10, 1e4, 30.3, 34.6, 4.0, 2.5, 30.0]
CASES = [
    {
        "name": "sphere",
        "model": sphere,
        "truth": TRUTH_SPHERE,
        "starts": [("20% off, first down", offset(TRUTH_SPHERE, 0.2, -1)), ("30% off", offset(TRUTH_SPHERE, 0.3, +1))],
        "seeds": [2101, 2102],
    },
    {
        "name": "turned ellipsoid",
        "model": turned_ellipsoid,
        "truth": TRUTH_ELLIPSOID,
        "starts": [("20% off, first up", offset(TRUTH_ELLIPSOID, 0.2, +1)),
                   ("20% off, first down", offset(TRUTH_ELLIPSOID, 0.2, -1))],
        "seeds": [2201, 2202],
    },
]


def main():
    X, Y = cells()
    for case in CASES:
        model, truth = case["model"], case["truth"]
        print(f"// {case['name']}: analytic Jacobian within {check_jacobian(model, truth, X, Y):.1e} "
              "of central differences")
        for label, start in case["starts"]:
            print(f"//   start {label}: {{{', '.join(f'{v:.17g}' for v in start)}}}")
        for seed in case["seeds"]:
            X, Y, data, var = make_map(model, truth, seed)
            results = []
            for label, start in [("truth", truth)] + case["starts"]:
                lo = [min(v / 3, 3 * v) for v in start]
                hi = [max(v / 3, 3 * v) for v in start]
                x, err, khi2, n, r = fit(model, X, Y, data, var, start, (lo, hi))
                results.append((khi2, label, x, err, n, r))
                # Bounds of the fit from the truth: those of the starts hold the minimum too.
                at_bound = [k for k in range(len(x)) if np.isclose(x[k], lo[k]) or np.isclose(x[k], hi[k])]
                print(f"// seed {seed}, from {label}: khi2 {khi2:.10f}, status {r.status}, nfev {r.nfev}" +
                      (f", at a bound: {at_bound}" if at_bound else ""))
            best = min(results, key=lambda t: t[0])
            for khi2, label, x, err, n, r in results:
                dist = np.max(np.abs(x - best[2]) / best[3])
                if khi2 - best[0] > 1e-6 or dist > 1e-4:
                    print(f"//   from {label}: another end, khi2 +{khi2 - best[0]:.3g}, "
                          f"{dist:.3g} errors away")
            khi2, label, x, err, n, _ = best
            print(f"// seed {seed}: the minimum from {label}; N = {n}, reduced khi2 {khi2 / (n - len(x)):.6f}")
            print(f"{{{seed}, {{{', '.join(f'{v:.17g}' for v in x)}}},")
            print(f" {{{', '.join(f'{v:.17g}' for v in err)}}},")
            print(f" {khi2:.17g}}},")


if __name__ == "__main__":
    main()
