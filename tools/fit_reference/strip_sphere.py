#!/usr/bin/python3
"""Reference least-squares minimum for the sphere fitted to the sample's oblique strip over its cells
(tests/masking/oblique_strip_test.cpp).

strip_cells_curve.txt holds the curve the one-dimensional model is fitted to on the "cell_number" graph: the
cells of the sample's 30-degree strip through the beam centre (the oblique_rectangle filter on the corners of
an oblique hole, the files read again after the hole) regrouped by their distance from the centre, each
bin's mean distance in cells, mean intensity and error. scipy finds the minimum of the khi2 of a flat
background plus a sphere, bg + I0 (3 (sin t - t cos t) / t^3)^2 with t = distance / width (the program's
series below 0.5), from the README's start (7, 37000, 3) within the bounds typed values get (v / 3 to 3 v),
and prints the minimum, its standard errors and the reduced khi2 (over N - 3) as C++ constants.

Run: /usr/bin/python3 tools/fit_reference/strip_sphere.py  (numpy and scipy; the tests themselves never run it)
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from fits_1d import regrouped_sphere_reference  # noqa: E402


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    regrouped_sphere_reference(os.path.join(here, "strip_cells_curve.txt"), [7, 37000, 3], "Strip", "cells",
                               "strip_sphere.py")


if __name__ == "__main__":
    main()
