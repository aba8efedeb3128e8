#!/usr/bin/python3
"""Reference least-squares minima for the one-dimensional fit tests (tests/fit/reference_fits_1d_test.cpp).

Makes the synthetic curves of those tests outside the program: the model's own formula at q stored as a
single float, data y + sigma x normal() from the tests' seeded generator (tests/support/noise.h, replicated
bit for bit), stored as single floats. Then finds, with scipy, the minimum of the khi2 over the model as the
program computes it (same formulas, same single-float q, data, errors, distribution factors and weights,
the same 0.001 skip of small weights), started at the truth and at each of the case's starts within their
bounds, and prints the lowest minimum, its standard errors sqrt(diag((J'J)^-1) khi2 / (N - m)) and the
absolute khi2 as C++ constants to paste into the test.

Run: /usr/bin/python3 tools/fit_reference/fits_1d.py  (numpy and scipy; the tests themselves never run it)
"""

import math
import sys

import numpy as np
from scipy.optimize import least_squares

F32 = np.float32


def f32(v):
    return float(F32(v))


class Noise:
    """The tests' Noise: a 64-bit linear congruential generator and Box-Muller, in the same order."""

    def __init__(self, seed):
        self.seed = seed

    def uniform(self):
        self.seed = (self.seed * 6364136223846793005 + 1442695040888963407) & 0xFFFFFFFFFFFFFFFF
        return ((self.seed >> 11) + 0.5) / 9007199254740992.0

    def normal(self):
        a = self.uniform()
        b = self.uniform()
        return math.sqrt(-2 * math.log(a)) * math.cos(6.283185307179586 * b)


# --- The models' own formulas, as the tests write them (scalar, the C library's functions). ---------------


def sphere_truth(t):
    if t == 0:
        return 1.0
    return 3 * (math.sin(t) - t * math.cos(t)) / (t * t * t)


def gauss_row_truth(n, w):
    """The Gauss law of relative FWHM w over n points, in double: (factor, weight) of the points the
    models keep (weight at least 0.001)."""
    c0, d = n / 2 + 1, 4 / n
    xs = [(i - c0) * d for i in range(1, n + 1)]
    raw = [math.exp(-((x / 0.60057) * (x / 0.60057))) if 1 + w * x > 0 else 0.0 for x in xs]
    s = sum(raw)
    return [(1 + w * x, r / s) for x, r in zip(xs, raw) if r / s >= 0.001]


def sphere_value(q, bg, i0, inv_r):
    f = sphere_truth(q / inv_r)
    return bg + i0 * f * f


def poly_sphere_value(q, bg, p0, inv_r, width, n):
    v = bg
    for c, b in gauss_row_truth(n, width):
        f = sphere_truth(q / (c * inv_r))
        v += b * p0 * f * f
    return v


def guinier_value(q, bg, i0, width):
    return bg + i0 * math.exp(-((q / width) * (q / width)))


def power_value(q, bg, p0, exponent):
    return bg + p0 / (q * q + 1e-20) ** (exponent / 2)


# --- The data. ------------------------------------------------------------------------------------------


def linear_grid(n, q0, dq):
    return [q0 + dq * (i - 1) for i in range(1, n + 1)]


def log_grid(n, q0, q1):
    return [q0 * (q1 / q0) ** ((i - 1) / (n - 1)) for i in range(1, n + 1)]


def curve(qs, value, error, seed):
    """Single-float q, data and errors of one file, as the test's fixture makes them."""
    noise = Noise(seed)
    q, a, r = [], [], []
    for qd in qs:
        qf = f32(qd)
        y = value(qf)
        s = error(qf, y)
        q.append(qf)
        a.append(f32(y + s * noise.normal()))
        r.append(f32(s))
    return np.array(q), np.array(a), np.array(r)


# --- The program's model, replicated. --------------------------------------------------------------------


def sphere_amplitude(t):
    """The program's sphere amplitude: its series below 0.5, the direct form above."""
    t = np.asarray(t, dtype=float)
    t2 = t * t
    series = 1 - t2 * (1.0 / 10 - t2 * (1.0 / 280 - t2 * (1.0 / 15120 - t2 * (
        1.0 / 1330560 - t2 * (1.0 / 172972800 - t2 / 31135104000.0)))))
    with np.errstate(divide="ignore", invalid="ignore"):
        direct = 3 * (np.sin(t) - t * np.cos(t)) / (t2 * t)
    return np.where(np.abs(t) < 0.5, series, direct)


def gauss_row_program(n, width, smooth=False):
    """The Gauss row as the program builds it: factors and weights as single floats, the weights
    normalised in double; the points of weight below 0.001f left out, as the models skip them. `smooth`
    gives the kept points' factors in double, for the derivative along the width, which the single-float
    factors turn into steps (the weights do not depend on the width while every factor is positive)."""
    w = abs(f32(width))
    c0, d = n / 2 + 1, 4 / n
    xs, cs, raws = [], [], []
    for i in range(1, n + 1):
        x = (i - c0) * d
        c = F32(1 + w * x)
        y = x / 0.60057
        raw = math.exp(-(y * y)) / n if c > 0 else 0.0
        xs.append(x)
        cs.append(c)
        raws.append(raw)
    s = 0.0
    for r in raws:
        s += r
    bs = [F32(r / s) for r in raws]
    keep = [i for i in range(n) if not bs[i] < F32(0.001)]
    c = [1 + abs(width) * xs[i] for i in keep] if smooth else [float(cs[i]) for i in keep]
    return np.array(c), np.array([float(bs[i]) for i in keep])


class Case:
    """One fit: the files' data, the model (a function of all parameters and the point arrays), the free
    parameters, bounds and starts."""

    def __init__(self, name, files, model, truth, free, bounds_of, starts, width_index=None):
        self.name = name
        self.files = files  # list of (q, data, error)
        self.model = model  # model(params, q, file, smooth) -> values
        self.truth = np.array(truth, dtype=float)
        self.free = list(free)
        self.bounds_of = bounds_of  # start vector -> (low, high) over the free parameters
        self.starts = starts  # list of full parameter vectors
        self.width_index = width_index
        self.q = np.concatenate([f[0] for f in files])
        self.a = np.concatenate([f[1] for f in files])
        self.r = np.concatenate([f[2] for f in files])
        self.file = np.concatenate([np.full(len(f[0]), k + 1) for k, f in enumerate(files)])

    def full(self, x, base):
        p = np.array(base, dtype=float)
        p[self.free] = x
        return p

    def values(self, p, smooth=False):
        out = np.empty_like(self.q)
        for k in range(1, len(self.files) + 1):
            sel = self.file == k
            out[sel] = self.model(p, self.q[sel], k, smooth)
        return out

    def residuals(self, x, base, smooth=False):
        return (self.values(self.full(x, base), smooth) - self.a) / self.r

    def jacobian(self, x, base, smooth=False):
        """Central differences, relative step 1e-6; along a distribution width on the row with its factors
        in double."""
        cols = []
        for j, idx in enumerate(self.free):
            h = 1e-6 * max(abs(x[j]), 1e-12)
            up, down = np.array(x, dtype=float), np.array(x, dtype=float)
            up[j] += h
            down[j] -= h
            smooth_here = smooth or idx == self.width_index
            vu = self.values(self.full(up, base), smooth_here)
            vd = self.values(self.full(down, base), smooth_here)
            cols.append((vu - vd) / (2 * h) / self.r)
        return np.array(cols).T

    def khi2(self, p, smooth=False):
        res = (self.values(p, smooth) - self.a) / self.r
        total = 0.0
        for t in res * res:  # in point order, as the program adds them
            total += t
        return total

    def restricted(self, free):
        sub = type(self).__new__(type(self))
        sub.__dict__.update(self.__dict__)
        sub.free = list(free)
        return sub


def minimise(case, start, low, high, smooth=False):
    start = np.array(start, dtype=float)
    x0 = np.clip(start[case.free], low, high)
    base = case.full(x0, start)
    sol = least_squares(case.residuals, x0, jac=case.jacobian, bounds=(low, high), method="trf",
                        x_scale="jac", ftol=1e-15, xtol=1e-15, gtol=1e-15, max_nfev=2000, args=(base, smooth))
    x = sol.x
    # Gauss-Newton steps from there while they stay inside the bounds and lower the khi2 (the solver stops
    # a little short of the minimum along strongly correlated parameters).
    for _ in range(20):
        J = case.jacobian(x, base, smooth)
        step = -np.linalg.solve(J.T @ J, J.T @ case.residuals(x, base, smooth))
        trial = x + step
        if np.any(trial < low) or np.any(trial > high):
            break
        if case.khi2(case.full(trial, base), smooth) > case.khi2(case.full(x, base), smooth):
            break
        x = trial
    return case.full(x, base)


def errors(case, p, held=()):
    """The absolute khi2 at p and the standard errors of the free parameters but `held` (these at their
    values, error 0), with N - m degrees of freedom, m every free parameter of the fit; and the Newton step
    left there, in errors (on the smooth row along a width), which says that p is the minimum."""
    sub = case.restricted([i for i in case.free if i not in held])
    J = sub.jacobian(p[sub.free], p)
    cov = np.linalg.inv(J.T @ J)
    k = case.khi2(p)
    e = np.zeros_like(p)
    e[sub.free] = np.sqrt(np.diag(cov) * k / (len(case.q) - len(case.free)))
    step = -cov @ (J.T @ sub.residuals(p[sub.free], p, case.width_index is not None))
    left = np.max(np.abs(step) / e[sub.free])
    return e, k, left


def reference(case, log):
    """The lowest minimum from the truth and from every start, each within its own bounds. Along a
    distribution width the program's khi2 is rough (its single-float factors move in steps), by about 1e-5:
    the minimum taken is then that of the same model with its factors in double, from the lowest one found,
    and the ends from the starts are reported against it."""
    found = []
    for start in [case.truth] + case.starts:
        low, high = case.bounds_of(start)
        p = minimise(case, start, low, high)
        found.append((case.khi2(p), p, start))
    found.sort(key=lambda f: f[0])
    best = found[0][1]
    if case.width_index is not None:
        best = minimise(case, best, *case.bounds_of(case.truth), smooth=True)
    e, k, left = errors(case, best)
    apart = max(abs(f[0] - k) for f in found)
    off = max(np.max(np.abs(f[1] - best)[case.free] / e[case.free]) for f in found)
    log.write(f"# {case.name}: khi2 {k:.10g} over {len(case.q)} points, Newton step left {left:.1e} errors; "
              f"the minimisations from the starts end within {apart:.1e} of its khi2, {off:.1e} errors of it\n")
    if apart > 1e-3:
        for f in found:
            log.write(f"#   from {f[2]}: khi2 {f[0]:.10g} at {f[1]}\n")
    return best, e, k


def bounded_reference(case, p_free, index, bound, log, note):
    """The minimum with parameter `index` >= bound (across the free minimum), within the bounds the launch
    sets from the true values: every parameter found at a bound is held there for the others' errors."""
    low, high = case.bounds_of(case.truth)
    low = np.array(low, dtype=float)
    low[case.free.index(index)] = bound
    start = np.array(p_free, dtype=float)
    start[index] = bound * (1 + 1e-6)
    p = minimise(case, start, low, high)
    x = p[case.free]
    held = [i for i, v, lo, hi in zip(case.free, x, low, high) if abs(v - lo) <= 1e-9 * abs(lo) or
            abs(v - hi) <= 1e-9 * abs(hi)]
    assert index in held, (note, p)
    e, k, left = errors(case, p, held)
    log.write(f"# {case.name}, {note}: khi2 {k:.10g}, at a bound: parameters {[i + 1 for i in held]}, "
              f"Newton step of the others left {left:.1e} errors\n")
    return p, e, k


# --- The cases. ------------------------------------------------------------------------------------------

SPHERE_Q = linear_grid(197, 0.004, 0.001)


def sphere_model(p, q, file, smooth):
    # Every file takes the background of file 1 (the program's one-dimensional model reads parr(1)).
    i0 = p[1] if file == 1 else p[4]
    inv_r = p[2] if file == 1 else p[5]
    f = sphere_amplitude(q / (1.0 * inv_r))
    return p[0] + i0 * f * f


def sqrt_error(q, y):
    return math.sqrt(y)


def positive_bounds(free):
    def bounds(start):
        s = np.array(start, dtype=float)[free]
        return np.minimum(s / 3, s * 3), np.maximum(s / 3, s * 3)
    return bounds


def regrouped_sphere_reference(path, start, name, unit, script):
    """The minimum of the khi2 of a flat background plus a sphere, bg + I0 (3 (sin t - t cos t) / t^3)^2 with
    t = x / width (the program's series below 0.5), over a regrouped curve the program fits a one-dimensional
    model to (columns: the bin's abscissa, mean intensity, error), from `start` within the bounds typed values
    get (v / 3 to 3 v). Prints the minimum, its standard errors and the reduced khi2 (over N - 3) as C++
    constants named k<name>..., the width in `unit`."""
    x, a, r = np.loadtxt(path).T

    def model(p, xs, file, smooth):
        f = sphere_amplitude(xs / p[2])
        return p[0] + p[1] * f * f

    bounds = positive_bounds([0, 1, 2])
    case = Case(name, [(x, a, r)], model, start, [0, 1, 2], bounds, [])
    p = minimise(case, start, *bounds(start))
    e, k, left = errors(case, p)
    n = len(x)
    print(f"// Made by tools/fit_reference/{script}: {n} points, Newton step left {left:.1e} errors.")
    print(f"constexpr double k{name}Background = {p[0]:.10g}, k{name}BackgroundError = {e[0]:.4g};")
    print(f"constexpr double k{name}Intensity = {p[1]:.10g}, k{name}IntensityError = {e[1]:.4g};")
    print(f"constexpr double k{name}Width = {p[2]:.10g}, k{name}WidthError = {e[2]:.4g}; // {unit}")
    print(f"constexpr double k{name}Khi2 = {k / (n - 3):.10g}; // over N - 3")


def sphere_case(seed):
    truth = [2, 1e4, 1 / 60]
    files = [curve(SPHERE_Q, lambda q: sphere_value(q, *truth), sqrt_error, seed)]
    starts = [[1.2 * truth[0], f * truth[1], truth[2] / f] for f in (0.5, 0.8, 1.5, 2.0)]
    return Case(f"sphere seed {seed}", files, sphere_model, truth, [0, 1, 2], positive_bounds([0, 1, 2]),
                starts)


POLY_Q = log_grid(200, 0.002, 0.5)


def poly_case(seed, n):
    truth = [0.01, 23.6, 0.02, 0.2355]
    files = [curve(POLY_Q, lambda q: poly_sphere_value(q, *truth, 32), lambda q, y: 0.02 * y + 0.001, seed)]

    def model(p, q, file, smooth):
        c, b = gauss_row_program(n, p[3], smooth)
        v = np.full_like(q, p[0])
        for ci, bi in zip(c, b):
            f = sphere_amplitude(q / (ci * p[2]))
            v = v + bi * (p[1] * f * f)
        return v

    def bounds(start):
        return np.array([0, 0, 1 / 200, 0]), np.array([1, 20 * 23.6, 1 / 10, 1.18])

    starts = [[0.02, 0.6 * truth[1], 0.025, 0.471]]
    return Case(f"polydisperse sphere seed {seed}, {n} points", files, model, truth, [0, 1, 2, 3], bounds,
                starts, width_index=3)


GUINIER_Q = linear_grid(150, 0.001, 0.001)


def guinier_case(seed):
    truth = [5, 1e4, math.sqrt(3) / 30]
    files = [curve(GUINIER_Q, lambda q: guinier_value(q, *truth), sqrt_error, seed)]

    def model(p, q, file, smooth):
        y = q / (1.0 * p[2])
        return p[0] + p[1] * np.exp(-(y * y))

    starts = [[1.2 * truth[0], f * truth[1], f * truth[2]] for f in (0.5, 2.0)]
    return Case(f"Guinier seed {seed}", files, model, truth, [0, 1, 2], positive_bounds([0, 1, 2]), starts)


def power_case(seed):
    truth = [2, 0.01, 3.5]
    files = [curve(SPHERE_Q, lambda q: power_value(q, *truth), sqrt_error, seed)]

    def model(p, q, file, smooth):
        return p[0] + p[1] / (q * q + 1e-20) ** (p[2] / 2)

    starts = [[2, 0.005, 3.5], [2, 0.02, 3.5], [2, 0.01, 3.15], [2, 0.01, 3.85]]
    return Case(f"power law seed {seed}", files, model, truth, [0, 1, 2], positive_bounds([0, 1, 2]), starts)


def linked_case(seed):
    truth = [2, 1e4, 1 / 60, 2, 6000, 1 / 60]
    files = [curve(SPHERE_Q, lambda q: sphere_value(q, *truth[:3]), sqrt_error, seed),
             curve(SPHERE_Q, lambda q: sphere_value(q, truth[0], truth[4], truth[5]), sqrt_error, seed + 100)]

    class Linked(Case):
        def full(self, x, base):
            p = super().full(x, base)
            p[3], p[5] = p[0], p[2]
            return p

    starts = [[v * f for v in truth] for f in (1.2, 0.8)]
    free = [0, 1, 2, 4]
    return Linked(f"linked spheres seed {seed}", files, sphere_model, truth, free, positive_bounds(free), starts)


def cpp(values):
    return "{" + ", ".join(f"{v:.12g}" for v in values) + "}"


def entry(p, e, k):
    return f"{{{cpp(p)}, {cpp(e)}, {k:.12g}}}"


def table(out, name, entries):
    out.write(f"const ReferenceMinimum {name}[] = {{\n")
    for e in entries:
        out.write(f"    {entry(*e)},\n")
    out.write("};\n")


def main():
    """The C++ tables on stdout, the checks of each minimum on stderr."""
    out, log = sys.stdout, sys.stderr
    out.write("// Made by tools/fit_reference/fits_1d.py.\n")

    out.write("// Sphere + background {bg, I0, 1/R}, seeds 1, 2, 3.\n")
    sphere = {seed: (sphere_case(seed),) for seed in (1, 2, 3)}
    for seed in sphere:
        sphere[seed] += reference(sphere[seed][0], log)
    table(out, "kSphere", [sphere[s][1:] for s in sphere])

    case, p, e, k = sphere[1]
    step = 10 ** (math.floor(math.log10(e[1])) - 2)  # the error's third significant digit
    bound_d = round((p[1] + 0.55 * e[1]) / step) * step
    out.write("const BoundedMinimum kSphereBounded[] = {\n")
    for note, index, bound in (("(a) 1/R >= 0.02", 2, 0.02), ("(b) I0 >= 1.5e4", 1, 1.5e4),
                               ("(c) bg >= 2.5", 0, 2.5),
                               (f"(d) I0 >= {bound_d:.12g}, {(bound_d - p[1]) / e[1]:.4f} errors above the "
                                "free minimum", 1, bound_d)):
        ref = bounded_reference(case, p, index, bound, log, note)
        out.write(f'    {{"{note}", {index + 1}, {bound:.12g}, {entry(*ref)}}},\n')
    out.write("};\n")

    out.write("// Polydisperse sphere {bg, P0, 1/R, width}, seeds 1 to 4; 32, then 35 distribution points.\n")
    for n in (32, 35):
        table(out, f"kPolydisperse{n}", [reference(poly_case(seed, n), log) for seed in (1, 2, 3, 4)])

    out.write("// Guinier {bg, I, width}, seeds 1, 2.\n")
    table(out, "kGuinier", [reference(guinier_case(seed), log) for seed in (1, 2)])

    out.write("// Power law {bg, P0, exponent}, seeds 1, 2, 3.\n")
    table(out, "kPowerLaw", [reference(power_case(seed), log) for seed in (1, 2, 3)])

    out.write("// Sphere over two files {bg, I1, 1/R, bg (linked), I2, 1/R (linked)}, seeds 1 and 2 (files 1, 101 "
              "and 2, 102).\n")
    table(out, "kLinkedSpheres", [reference(linked_case(seed), log) for seed in (1, 2)])


if __name__ == "__main__":
    main()
