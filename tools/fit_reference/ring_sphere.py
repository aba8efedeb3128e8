#!/usr/bin/python3
"""Reference least-squares minimum for the sphere fitted to the sample's regrouped ring over Q
(tests/results/regrouped_units_test.cpp).

ring_q_curve.txt holds the curve the one-dimensional model is fitted to on the "Q" graph: the sample's ring
(0 360 5 60) regrouped, each bin's mean Q, mean intensity and error. scipy finds the minimum of the khi2 of
a flat background plus a sphere, bg + I0 (3 (sin t - t cos t) / t^3)^2 with t = Q / width (the program's
series below 0.5), from the README's start (7, 37000, 0.0075) within the bounds typed values get (v / 3 to
3 v), and prints the minimum, its standard errors and the reduced khi2 (over N - 3) as C++ constants.

Run: /usr/bin/python3 tools/fit_reference/ring_sphere.py  (numpy and scipy; the tests themselves never run it)
"""

import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from fits_1d import Case, errors, minimise, positive_bounds, sphere_amplitude  # noqa: E402


def model(p, q, file, smooth):
    f = sphere_amplitude(q / p[2])
    return p[0] + p[1] * f * f


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    q, a, r = np.loadtxt(os.path.join(here, "ring_q_curve.txt")).T
    start = [7, 37000, 0.0075]
    bounds = positive_bounds([0, 1, 2])
    case = Case("ring over Q", [(q, a, r)], model, start, [0, 1, 2], bounds, [])
    p = minimise(case, start, *bounds(start))
    e, k, left = errors(case, p)
    n = len(q)
    print(f"// Made by tools/fit_reference/ring_sphere.py: {n} points, Newton step left {left:.1e} errors.")
    print(f"constexpr double kRingBackground = {p[0]:.10g}, kRingBackgroundError = {e[0]:.4g};")
    print(f"constexpr double kRingIntensity = {p[1]:.10g}, kRingIntensityError = {e[1]:.4g};")
    print(f"constexpr double kRingWidth = {p[2]:.10g}, kRingWidthError = {e[2]:.4g}; // A-1")
    print(f"constexpr double kRingKhi2 = {k / (n - 3):.10g}; // over N - 3")


if __name__ == "__main__":
    main()
