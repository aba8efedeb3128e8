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

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from fits_1d import regrouped_sphere_reference  # noqa: E402


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    regrouped_sphere_reference(os.path.join(here, "ring_q_curve.txt"), [7, 37000, 0.0075], "Ring", "A-1",
                               "ring_sphere.py")


if __name__ == "__main__":
    main()
