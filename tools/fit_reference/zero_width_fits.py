#!/usr/bin/python3
# Makes the reference numbers of tests/fit/size_laws_test.cpp (ZeroWidthFit.AFitStartedAtWidthZeroMovesOffIt):
# for each of the Gauss, Schultz-Zimm and log-normal laws, the least-squares minimum of the one-dimensional sphere
# averaged over the program's row of that law (the same factors and weights, built here as the program
# builds them), over data made from the law (the Gauss row itself; the continuous Schultz-Zimm and
# log-normal laws, integrated finely) with the tests' noise generator and single-float storage, found by
# scipy.optimize.least_squares. Prints the C++ constants to paste into the test.
#
# Run: /usr/bin/python3 tools/fit_reference/zero_width_fits.py   (numpy and scipy; a few seconds)
import math
import sys

import numpy as np
from scipy.optimize import least_squares

from size_laws_fit import Noise, sphere2  # the tests' noise generator and F(v)^2, as that script has them

GAUSS, SCHULTZ_ZIMM, LOG_NORMAL = 1, 2, 3
POINTS, Q0, DQ = 200, 0.002, 0.002
# Per law: the truth (background, P0, P1 = 1 / R, width) and the noise seed.
CASES = [
    (GAUSS, (10.0, 1e5, 0.02, 0.3), 701),
    (SCHULTZ_ZIMM, (10.0, 1e5, 0.02, 0.05), 702),
    (LOG_NORMAL, (10.0, 1e5, 0.02, 0.2), 703),
]
NINTEG = 32


# The program holds a row's factors and weights as single floats, which move in steps as the width moves:
# along the width its khi2 is rough by about 1e-5. The rows here are in double, and the minimum is theirs.

# --- The Gauss row: 32 points, factors 1 + w x, x = (i - 17) / 8, weights exp(-(x / 0.60057)^2)
# normalised; the models leave out the points of weight below 0.001.
def gauss_row(w):
    n = NINTEG
    c0, d = n / 2 + 1, 4 / n
    x = np.array([(i - c0) * d for i in range(1, n + 1)])
    c = 1 + w * x
    raw = np.where(c > 0, np.exp(-((x / 0.60057) ** 2)) / n, 0.0)
    b = raw / raw.sum()
    keep = b >= 0.001
    return c[keep], b[keep]


# --- The Schultz-Zimm and log-normal rows as the program builds them (src/masking/distributions.cpp):
# an even grid in u = ln c anchored at c = 1, a step that follows the law's spread, ends where the density
# falls to 1e-6 (below) and 1e-9 (above) of its peak, each weight the density less that level; every point
# counts.
RESOLVED_QR, STEPS_PER_SPREAD, SMALLER_SIZES = 20.0, 5.0, 1.5
LOW_END, HIGH_END, WIDEST_U, MAX_POINTS = 1e-6, 1e-9, 40.0, 256


def log_density(law, w, u):
    if law == LOG_NORMAL:
        return -0.5 * (u / w) ** 2
    d = -0.5 * u * u * (1 + u / 3 + u * u / 12) if abs(u) < 1e-3 else u - math.expm1(u)
    return (1 / w + 1) * d


def end_of(law, w, side, level):
    target = math.log(level)
    if law == LOG_NORMAL:
        return side * w * math.sqrt(-2 * target)
    t = target / (1 / w + 1)
    lo, hi = (t - 1, 0.0) if side < 0 else (0.0, math.sqrt(-2 * t))
    for _ in range(200):
        mid = 0.5 * (lo + hi)
        if (log_density(law, w, mid) > target) == (side < 0):
            hi = mid
        else:
            lo = mid
    return 0.5 * (lo + hi)


def fine_row(law, w):
    if not w > 1e-75:
        return np.array([1.0]), np.array([1.0])
    spread = w if law == LOG_NORMAL else math.sqrt(w / (1 + w))
    h = 2 * math.pi / (2 * RESOLVED_QR * math.exp(SMALLER_SIZES * spread) + STEPS_PER_SPREAD / spread)
    low = max(end_of(law, w, -1, LOW_END), -WIDEST_U)
    high = min(end_of(law, w, 1, HIGH_END), WIDEST_U)
    h = max(h, (high - low) / (MAX_POINTS - 3))
    low_log, high_log = math.log(LOW_END), math.log(HIGH_END)

    def inside(j):
        u = j * h
        return abs(u) <= WIDEST_U and log_density(law, w, u) > (low_log if j < 0 else high_log)

    jlo = jhi = 0
    while jhi - jlo + 1 < MAX_POINTS and inside(jlo - 1):
        jlo -= 1
    while jhi - jlo + 1 < MAX_POINTS and inside(jhi + 1):
        jhi += 1
    us = [j * h for j in range(jlo, jhi + 1)]
    c = np.exp(np.array(us))
    wt = np.array([max(0.0, math.exp(log_density(law, w, u)) - (LOW_END if j < 0 else HIGH_END))
                   for j, u in zip(range(jlo, jhi + 1), us)])
    b = wt / wt.sum()
    return c, b


def program_row(law, w):
    return gauss_row(abs(w)) if law == GAUSS else fine_row(law, abs(w))


# --- The continuous laws for the data (as tools/fit_reference/size_laws_fit.py integrates them): 8-point
# Gauss-Legendre panels in u = ln c, each at most half the spread and half a period of the sphere at
# q R = 20 wide, from where the density falls below e^-40 of its peak, no lower than c = 0.002.
GL_X, GL_W = np.polynomial.legendre.leggauss(8)


def continuous_law(law, w):
    spread = w if law == LOG_NORMAL else math.sqrt(w / (1 + w))

    def dens(u):
        return -0.5 * (u / w) ** 2 if law == LOG_NORMAL else (1 / w + 1) * (u - np.expm1(u))

    lo = 0.0
    while dens(lo) > -40 and math.exp(lo) > 0.002:
        lo -= spread / 8
    hi = 0.0
    while dens(hi) > -40:
        hi += spread / 8
    us, ws = [], []
    a = lo
    while a < hi:
        b = min(a + min(spread / 2, math.pi * math.exp(a) / 40), hi)
        us.append((a + b) / 2 + (b - a) / 2 * GL_X)
        ws.append((b - a) / 2 * GL_W)
        a = b
    u = np.concatenate(us)
    wt = np.concatenate(ws) * np.exp(dens(u))
    return np.exp(u), wt / wt.sum()


def averaged(theta, q, row):
    bg, p0, p1, _ = theta
    c, b = row
    return bg + p0 * np.array([np.sum(b * sphere2(x / (c * p1))) for x in q])


def main():
    q = np.array([np.float32(Q0 + DQ * i) for i in range(POINTS)], dtype=float)
    for law, truth, seed in CASES:
        law_row = gauss_row(truth[3]) if law == GAUSS else continuous_law(law, truth[3])
        y = averaged(truth, q, law_row)
        noise = Noise(seed)
        amt = np.array([np.float32(y[i] + math.sqrt(y[i]) * noise.normal()) for i in range(POINTS)],
                       dtype=float)
        rnt = np.array([np.float32(math.sqrt(v)) for v in y], dtype=float)

        def residuals(theta):
            return (averaged(theta, q, program_row(law, theta[3])) - amt) / rnt

        fit = least_squares(residuals, x0=truth, x_scale=np.array([1.0, 1e3, 1e-4, 1e-2]), method="lm",
                            xtol=1e-12, ftol=1e-12)
        # The Jacobian by central differences of 1e-4 of each value (the rows move in single-float steps).
        J = np.empty((POINTS, 4))
        for k in range(4):
            step = 1e-4 * abs(fit.x[k])
            up, down = fit.x.copy(), fit.x.copy()
            up[k] += step
            down[k] -= step
            J[:, k] = (residuals(up) - residuals(down)) / (2 * step)
        khi2 = float(np.sum(fit.fun ** 2))
        errors = np.sqrt(np.diag(np.linalg.inv(J.T @ J)) * khi2 / (POINTS - 4))
        print(f"law {law}: khi2 {khi2!r}, reduced {khi2 / (POINTS - 4)!r}", file=sys.stderr)
        print("    {{" + ", ".join(f"{v:.12g}" for v in fit.x) + "},")
        print("     {" + ", ".join(f"{e:.6g}" for e in errors) + "},")
        print(f"     {khi2:.12g}}},")


if __name__ == "__main__":
    main()
