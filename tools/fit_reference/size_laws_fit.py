#!/usr/bin/python3
# Makes the reference numbers of tests/fit/size_laws_test.cpp (SizeLawFit): the least-squares minimum of
# the one-dimensional sphere averaged over a continuous Schultz-Zimm law, and its standard errors, over the
# very data the test makes (the same noise generator, the same single-float storage), found by
# scipy.optimize.least_squares. Prints the C++ constants to paste into the test.
#
# Run: /usr/bin/python3 tools/fit_reference/size_laws_fit.py   (numpy and scipy; about a minute)
import math
import sys

import numpy as np
from scipy.optimize import least_squares

# The data: the sphere P0 F(q / (c P1))^2 averaged over the law, plus a background, at TRUTH, 200 points
# q = 0.002 .. 0.4 (q R up to 20), noise of variance equal to the value from tests/support/noise.h.
TRUTH = (10.0, 1e5, 0.02, 0.2)  # background, P0, P1 (1 / R), Schultz-Zimm width
POINTS, Q0, DQ, SEED = 200, 0.002, 0.002, 202

# The fine integration, written the same way in the test: 8-point Gauss-Legendre panels in u = ln c, each
# at most half the law's spread and half a period of the sphere's oscillation at q R = S_MAX wide, from
# where the density falls below e^-40 of its peak on both sides (and no lower than c = C_FLOOR, below which
# these laws hold less than 1e-7 of their weight).
S_MAX, C_FLOOR, LEVEL = 20.0, 0.002, -40.0
GL_X, GL_W = np.polynomial.legendre.leggauss(8)


class Noise:
    """tests/support/noise.h, draw for draw."""

    def __init__(self, seed):
        self.seed = seed

    def uniform(self):
        self.seed = (self.seed * 6364136223846793005 + 1442695040888963407) % (1 << 64)
        return ((self.seed >> 11) + 0.5) / 9007199254740992.0

    def normal(self):
        a = self.uniform()
        b = self.uniform()
        return math.sqrt(-2 * math.log(a)) * math.cos(6.283185307179586 * b)


def log_density(w, u):
    """Schultz-Zimm in u = ln c relative to its peak at u = 0: c^Z exp(-(Z + 1) c) in c, Z = 1 / w."""
    return (1 / w + 1) * (u - np.expm1(u))


def nodes(w):
    spread = math.sqrt(w / (1 + w))
    lo = 0.0
    while log_density(w, lo) > LEVEL and math.exp(lo) > C_FLOOR:
        lo -= spread / 8
    hi = 0.0
    while log_density(w, hi) > LEVEL:
        hi += spread / 8
    us, ws = [], []
    a = lo
    while a < hi:
        b = min(a + min(spread / 2, math.pi * math.exp(a) / (2 * S_MAX)), hi)
        us.append((a + b) / 2 + (b - a) / 2 * GL_X)
        ws.append((b - a) / 2 * GL_W)
        a = b
    u = np.concatenate(us)
    wt = np.concatenate(ws) * np.exp(log_density(w, u))
    return np.exp(u), wt / wt.sum()


def sphere2(v):
    v = np.asarray(v, float)
    out = np.ones_like(v)
    m = v != 0
    out[m] = (3 * (np.sin(v[m]) - v[m] * np.cos(v[m])) / v[m] ** 3) ** 2
    return out


def model(theta, q):
    bg, p0, p1, w = theta
    c, b = nodes(abs(w))
    return bg + p0 * np.array([np.sum(b * sphere2(x / (c * p1))) for x in q])


def main():
    q = np.array([np.float32(Q0 + DQ * i) for i in range(POINTS)], dtype=float)
    y = model(TRUTH, q)
    noise = Noise(SEED)
    amt = np.array([np.float32(y[i] + math.sqrt(y[i]) * noise.normal()) for i in range(POINTS)], dtype=float)
    rnt = np.array([np.float32(math.sqrt(v)) for v in y], dtype=float)

    def residuals(theta):
        return (model(theta, q) - amt) / rnt

    fit = least_squares(residuals, x0=TRUTH, x_scale=np.array([1.0, 1e3, 1e-4, 1e-2]), method="lm",
                        xtol=1e-12, ftol=1e-12)
    # The Jacobian by central differences of 1e-5 of each value, steadier than the solver's own.
    J = np.empty((POINTS, 4))
    for k in range(4):
        step = 1e-5 * abs(fit.x[k])
        up, down = fit.x.copy(), fit.x.copy()
        up[k] += step
        down[k] -= step
        J[:, k] = (residuals(up) - residuals(down)) / (2 * step)
    errors = np.sqrt(np.diag(np.linalg.inv(J.T @ J)))
    khi2 = float(np.sum(fit.fun ** 2))
    print("// Made by tools/fit_reference/size_laws_fit.py.", file=sys.stderr)
    names = ["background", "P0", "P1", "width"]
    for n, v, e in zip(names, fit.x, errors):
        print(f"{n:10s} {v!r:>24} +- {e!r}", file=sys.stderr)
    print(f"khi2 {khi2!r}  (reduced {khi2 / (POINTS - 4)!r})", file=sys.stderr)
    print("constexpr double kMinimum[] = {" + ", ".join(f"{v:.9g}" for v in fit.x) + "};")
    print("constexpr double kErrors[] = {" + ", ".join(f"{e:.6g}" for e in errors) + "};")
    print(f"constexpr double kKhi2AtMinimum = {khi2:.6g};")


if __name__ == "__main__":
    main()
