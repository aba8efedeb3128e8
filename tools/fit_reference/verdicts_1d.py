#!/usr/bin/python3
"""Reference minima for the fits whose ends the verdict tests check (tests/fit/fit_ends_test.cpp,
FitEnds).

- The two regrouped curves of tests/fixtures (regrouped_sphere_ln_q.txt, and the same with a hole): a sphere
  over a background, bg + P0 F(x / w)^2, over the abscissa each point holds. The minimum within the bounds
  the launch sets from the start values 7, 37000 and 4.4 (a third and three times each), where P0 stops at
  its upper bound 111000, and the minimum with the bounds out of the way, which "Run" reaches.
- The first curve fitted with a revolution ellipsoid, whose radius and axial ratio act only through their
  ratio k: bg + P0 F(k x)^2.
- The revolution ellipsoid whose radius and axial ratio act only through their ratio k: the curve
  1 + 1e4 F(1.5 q 60)^2 made as the test's fixture makes it (197 points from q = 0.004 by 0.001, errors
  sqrt(value), noise seed 1), fitted as bg + P0 F(k q)^2.

Prints each minimum, its standard errors sqrt(diag((J'J)^-1) khi2 / (N - m)) (0 for a parameter held on a
bound) and the absolute khi2, as C++ constants to paste into the test.

Run: /usr/bin/python3 tools/fit_reference/verdicts_1d.py  (numpy and scipy; the tests themselves never run it)
"""

import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from fits_1d import (Case, curve, errors, f32, linear_grid, minimise, sphere_amplitude,  # noqa: E402
                     sphere_truth, sqrt_error)

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")


def fixture(name):
    x, a, r = [], [], []
    with open(os.path.join(ROOT, "tests", "fixtures", name)) as f:
        for line in f:
            if line.startswith("#") or not line.strip():
                continue
            v = [float(t) for t in line.split()]
            x.append(f32(v[0]))
            a.append(f32(v[1]))
            r.append(f32(v[2]))
    return np.array(x), np.array(a), np.array(r)


def sphere_on_bins(p, x, file, smooth):
    f = sphere_amplitude(x / (1.0 * p[2]))
    return p[0] + p[1] * f * f


def ratio_model(p, q, file, smooth):
    f = sphere_amplitude(p[2] * q)
    return p[0] + p[1] * f * f


def held_at(case, p, low, high):
    return [i for i, v, lo, hi in zip(case.free, p[case.free], low, high)
            if abs(v - lo) <= 1e-9 * abs(lo) or abs(v - hi) <= 1e-9 * abs(hi)]


def cpp(values):
    return "{" + ", ".join(f"{v:.12g}" for v in values) + "}"


def show(label, case, p, low, high):
    held = held_at(case, p, low, high)
    e, k, left = errors(case, p, held)
    print(f"// {label}: held {[i + 1 for i in held]}, Newton step of the others left {left:.1e} errors")
    print(f"    {{{cpp(p)}, {cpp(e)}, {k:.12g}}},")


def main():
    # The khi2 of a sphere over these curves has a minimum near every width at which the model's zeros meet
    # the data's (the lowest lies at a width near 10): each minimum is the one of the valley the fit from
    # the start values ends in, found from a start near the width where it ends.
    start = np.array([7.0, 37000.0, 4.4])
    for name in ["regrouped_sphere_ln_q.txt", "regrouped_sphere_ln_q_hole.txt"]:
        case = Case(name, [fixture(name)], sphere_on_bins, start, [0, 1, 2], None, [])
        low, high = np.minimum(start / 3, start * 3), np.maximum(start / 3, start * 3)
        bounded = minimise(case, np.array([8.0, 100000.0, 5.8]), low, high)
        show(name + ", within the launch's bounds", case, bounded, low, high)
        wide = np.array([1e-6, 1e-6, 1e-6]), np.array([1e3, 1e8, 1e3])
        free = minimise(case, bounded, *wide)
        show(name + ", bounds out of the way", case, free, *wide)

    # The first curve fitted with a revolution ellipsoid from 37000, 7 and 1.2 (the ratio 1.2 / 7): the
    # minimum of the valley that fit ends in, as bg + P0 F(k x)^2.
    name = "regrouped_sphere_ln_q.txt"
    case = Case(name, [fixture(name)], ratio_model, [7.0, 1e5, 0.15], [0, 1, 2], None, [])
    wide = np.array([1e-6, 1e-6, 1e-6]), np.array([1e3, 1e8, 1e3])
    p = minimise(case, np.array([7.0, 1e5, 0.15]), *wide)
    show(name + " as bg + P0 F(k x)^2", case, p, *wide)

    truth = [1.0, 1e4, 90.0]
    q, a, r = curve(linear_grid(197, 0.004, 0.001),
                    lambda x: 1 + 1e4 * sphere_truth(1.5 * x * 60) ** 2, sqrt_error, 1)
    case = Case("ellipsoid", [(q, a, r)], ratio_model, truth, [0, 1, 2], None, [])
    wide = np.array([1e-6, 1e-6, 1e-6]), np.array([1e3, 1e8, 1e3])
    p = minimise(case, truth, *wide)
    show("ellipsoid as bg + P0 F(k q)^2", case, p, *wide)


if __name__ == "__main__":
    main()
