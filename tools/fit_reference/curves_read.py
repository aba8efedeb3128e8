#!/usr/bin/python3
"""Reference least-squares minima for the curves read from files (tests/results/curves_read_fit_test.cpp).

The test writes each curve as a simple_1D file (Q I sigma, nine significant digits, so that the reader's
single floats are the values below) and fits it through the classic input with the shipped context files.
The curves are made here bit for bit as the test makes them: the model's own formula at q stored as a single
float, data y + sigma x normal() from the tests' seeded generator, stored as single floats. scipy then finds
the minimum of the khi2 over the program's model (the sphere's series below 0.5, the guarded exponential)
from the truth and from the test's start, within the bounds typed values get (v / 3 to 3 v), and the script
prints the lowest minimum, its standard errors and the absolute khi2 as C++ constants.

Cases:
- one curve of 200 points from Qmin to 0.3 (spheres of 50 and 150 A, a Guinier curve of Rg 30 A; Qmin 0.001,
  0.01, 0.03), background 0.1, I0 1000, errors 2 % rising to 5 %;
- two curves of 197 points (Q 0.004 to 0.2) of one sphere size, 1/R = 1/60, with a background and an
  intensity of their own (2 and 1e4, 10 and 6000), errors sqrt(y), fitted as one function repeated over the
  files: each file's background and intensity free, file 2's width linked to file 1's.

- a serial run over three curves read together: the sphere of 50 A from Qmin 0.03 (200 points, as above),
  the same sphere from Q 0.001 (650 points, longer than the first file) and the Guinier curve from Q 0.001
  (200 points, as above), each fitted alone with the sphere, from the end of the file before (its bounds
  a third and three times those values); and, for the record, the one fit over the three curves together
  that a run counting every curve read would give.

Run: /usr/bin/python3 tools/fit_reference/curves_read.py  (numpy and scipy; the tests themselves never run it)
"""

import math
import os
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from fits_1d import Case, curve, errors, minimise, sphere_amplitude, sphere_truth  # noqa: E402


def safe_exp(x):
    x = np.asarray(x, dtype=float)
    return np.where(x <= -200, 0.0, np.exp(np.maximum(x, -200)))


def sphere_model(p, q, file, smooth):
    f = sphere_amplitude(q / p[2])
    return p[0] + p[1] * f * f


def gauss_model(p, q, file, smooth):
    r = q / p[2]
    return p[0] + p[1] * safe_exp(-(r * r))


def typed_bounds(free):
    def bounds(start):
        s = np.array(start, dtype=float)[free]
        return np.minimum(s / 3, s * 3), np.maximum(s / 3, s * 3)
    return bounds


def grid(qmin):
    return [qmin + (0.3 - qmin) * (i - 1) / 199 for i in range(1, 201)]


def rising_error(qs):
    """2 % at the first point, 5 % at the last, by the point's place."""
    n = len(qs)
    lookup = {float(np.float32(q)): 0.02 + 0.03 * i / (n - 1) for i, q in enumerate(qs)}
    return lambda q, y: lookup[q] * y


CURVES = [
    # name, model, truth {bg, I0, width}, start, the formula of the truth
    ("sphere 50 A", sphere_model, [0.1, 1000, 1 / 50], [0.15, 800, 0.023],
     lambda q: 0.1 + 1000 * sphere_truth(q * 50) ** 2),
    ("sphere 150 A", sphere_model, [0.1, 1000, 1 / 150], [0.15, 800, 1 / 130],
     lambda q: 0.1 + 1000 * sphere_truth(q * 150) ** 2),
    ("Guinier Rg 30 A", gauss_model, [0.1, 1000, math.sqrt(3) / 30], [0.15, 800, 0.07],
     lambda q: 0.1 + 1000 * math.exp(-q * q * 30 * 30 / 3)),
]
QMINS = [0.001, 0.01, 0.03]


def reference(case, start, log):
    found = []
    for s in (case.truth, start):
        low, high = case.bounds_of(start)
        p = minimise(case, s, low, high)
        found.append((case.khi2(p), p))
    found.sort(key=lambda f: f[0])
    best = found[0][1]
    e, k, left = errors(case, best)
    log.write(f"# {case.name}: khi2 {k:.10g} over {len(case.q)} points, Newton step left {left:.1e} errors, "
              f"the two minimisations {abs(found[0][0] - found[1][0]):.1e} apart\n")
    return best, e, k


def entry(p, e, k):
    def vec(v):
        return "{" + ", ".join(f"{x:.12g}" for x in v) + "}"
    return f"{{{vec(p)}, {vec(e)}, {k:.12g}}}"


def repeated_case():
    qs = [0.004 + 0.001 * (i - 1) for i in range(1, 198)]
    truths = [(2.0, 1e4), (10.0, 6000.0)]
    files = [curve(qs, lambda q, b=b, i0=i0: b + i0 * sphere_truth(q * 60) ** 2, lambda q, y: math.sqrt(y),
                   seed) for (b, i0), seed in zip(truths, (11, 12))]

    def model(p, q, file, smooth):
        bg, i0 = (p[0], p[1]) if file == 1 else (p[3], p[4])
        f = sphere_amplitude(q / p[2])  # file 2's width is linked to file 1's
        return bg + i0 * f * f

    truth = [2, 1e4, 1 / 60, 10, 6000, 1 / 60]
    start = [3, 8000, 1 / 54, 12, 5000, 1 / 54]
    return Case("repeated sphere, two files", files, model, truth, [0, 1, 2, 3, 4], typed_bounds([0, 1, 2, 3, 4]),
                [start]), start


def serial_cases():
    """The three files of the serial run: (name, qs, formula, seed)."""
    sphere = CURVES[0][4]
    guinier = CURVES[2][4]
    long_q = [0.001 + (0.3 - 0.001) * (i - 1) / 649 for i in range(1, 651)]
    return [("sphere 50 A, Qmin 0.03, 200 points", grid(0.03), sphere, 3),
            ("sphere 50 A, Qmin 0.001, 650 points", long_q, sphere, 4),
            ("Guinier Rg 30 A, Qmin 0.001, 200 points", grid(0.001), guinier, 1)]


def serial(out, log):
    start = [0.15, 800, 0.023]
    files = []
    out.write("// The serial run's files, each fitted alone with the sphere from the end of the file before.\n")
    out.write("const ReferenceMinimum kSerial[] = {\n")
    for name, qs, formula, seed in serial_cases():
        data = curve(qs, formula, rising_error(qs), seed)
        files.append(data)
        case = Case(name, [data], sphere_model, [0.1, 1000, 1 / 50], [0, 1, 2], typed_bounds([0, 1, 2]), [start])
        best, e, k = reference(case, start, log)
        low, high = case.bounds_of(start)
        log.write(f"#   inside the bounds {low} .. {high}: {bool(np.all(best > low) and np.all(best < high))}; "
                  f"reduced khi2 {k / (len(qs) - 3):.6f}\n")
        out.write(f"    {entry(best, e, k)}, // {name}\n")
        start = list(best)
    out.write("};\n")
    joint = Case("the three curves together", files, sphere_model, [0.1, 1000, 1 / 50], [0, 1, 2],
                 typed_bounds([0, 1, 2]), [[0.15, 800, 0.023]])
    best, e, k = reference(joint, [0.15, 800, 0.023], log)
    log.write(f"# the three curves together (not a test constant): {best}, khi2 {k:.6g}, reduced "
              f"{k / (len(joint.q) - 3):.6f}\n")


def main():
    out, log = sys.stdout, sys.stderr
    out.write("// Made by tools/fit_reference/curves_read.py: {bg, I0, width} with standard errors and the absolute "
              "khi2.\n")
    out.write("const CurveCase kCurves[] = {\n")
    for name, model, truth, start, formula in CURVES:
        for qmin, seed in zip(QMINS, (1, 2, 3)):
            qs = grid(qmin)
            files = [curve(qs, formula, rising_error(qs), seed)]
            case = Case(f"{name}, Qmin {qmin}", files, model, truth, [0, 1, 2], typed_bounds([0, 1, 2]), [start])
            ref = reference(case, start, log)
            out.write(f'    {{"{case.name}", {qmin}, {seed}, {entry(*ref)}}},\n')
    out.write("};\n")
    case, start = repeated_case()
    ref = reference(case, start, log)
    p = ref[0].copy()
    p[5] = p[2]
    out.write("// {bg 1, I 1, 1/R, bg 2, I 2, 1/R (linked)}\n")
    out.write(f"const ReferenceMinimum kRepeated = {entry(p, ref[1], ref[2])};\n")
    serial(out, log)


if __name__ == "__main__":
    main()
