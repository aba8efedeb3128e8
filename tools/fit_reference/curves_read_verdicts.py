#!/usr/bin/python3
"""Reference least-squares minimum for the verdict tests on curves read from files
(tests/results/curves_read_fit_test.cpp, CurvesReadFit.ANegativeBackgroundTypedAsItStandsReachesTheMinimum).

A sphere of 50 A over a negative background, as a curve after a subtraction leaves it: 200 points from Q 0.03
to 0.3, background -0.2, I0 1000, errors 2 % rising to 5 % of |y| plus 0.01. The curve is made here bit for
bit as the test makes it (curves_read.py's generator and single floats), and scipy finds the minimum of the
khi2 over the program's sphere, from the truth and from the test's start (-0.2, 800, 0.023), within the
interval between the bounds that the typed values get (v / 3 and 3 v, whichever order they come in).
Prints the lowest minimum, its standard errors and the absolute khi2 as C++ constants.

Run: /usr/bin/python3 tools/fit_reference/curves_read_verdicts.py  (numpy and scipy; the tests never run it)
"""

import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from curves_read import entry, grid, reference, sphere_model, typed_bounds  # noqa: E402
from fits_1d import Case, curve, sphere_truth  # noqa: E402


def rising_error_plus(qs, floor):
    """2 % of |y| at the first point, 5 % at the last, by the point's place, plus `floor`."""
    n = len(qs)
    lookup = {float(np.float32(q)): 0.02 + 0.03 * i / (n - 1) for i, q in enumerate(qs)}
    return lambda q, y: lookup[q] * abs(y) + floor


def main():
    out, log = sys.stdout, sys.stderr
    qs = grid(0.03)
    files = [curve(qs, lambda q: -0.2 + 1000 * sphere_truth(q * 50) ** 2, rising_error_plus(qs, 0.01), 3)]
    start = [-0.2, 800, 0.023]
    case = Case("sphere 50 A over a background of -0.2", files, sphere_model, [-0.2, 1000, 1 / 50], [0, 1, 2],
                typed_bounds([0, 1, 2]), [start])
    out.write("// Made by tools/fit_reference/curves_read_verdicts.py: {bg, I0, width} with standard errors and "
              "the absolute khi2.\n")
    out.write(f"const ReferenceMinimum kNegativeBackground = {entry(*reference(case, start, log))};\n")


if __name__ == "__main__":
    main()
