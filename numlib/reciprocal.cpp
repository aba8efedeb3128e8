// The entry lemvarin: with the function code 1, the reciprocal-lattice basis of the cell and the two
// reflections of the input file goes to the output file, both named in temp_recip_names.txt.

#include "reciprocal.h"

#include <array>
#include <cmath>
#include <exception>
#include <string>

#include "free_format.h"
#include "lemvarin.h"

namespace numlib {
namespace {

constexpr float DegToRad = 0.017453292f;
constexpr float TwoPi = 6.2831855f;

float dot(const Vec3& u, const Vec3& v) {
    return static_cast<float>(static_cast<double>(u[0]) * v[0] + static_cast<double>(u[1]) * v[1] +
                              static_cast<double>(u[2]) * v[2]);
}
float norm(const Vec3& u) {
    return static_cast<float>(std::sqrt(static_cast<double>(dot(u, u))));
}
Vec3 scaled(const Vec3& u, float f) {
    return {u[0] * f, u[1] * f, u[2] * f};
}
Vec3 combination(const Vec3& h, const Vec3& a, const Vec3& b, const Vec3& c) {
    Vec3 q{};
    for (int i = 0; i < 3; ++i)
        q[i] = static_cast<float>(static_cast<double>(h[0]) * a[i] + static_cast<double>(h[1]) * b[i] +
                                  static_cast<double>(h[2]) * c[i]);
    return q;
}

} // namespace

void CROSSP(const Vec3& u, const Vec3& v, Vec3& w) {
    auto term = [](float p, float q, float r, float s) {
        return static_cast<float>(static_cast<double>(p) * q - static_cast<double>(r) * s);
    };
    w = {term(u[1], v[2], u[2], v[1]), term(u[2], v[0], u[0], v[2]), term(u[0], v[1], u[1], v[0])};
}

bool reciprocalFrame(const std::array<float, 6>& cell, const Vec3& hkl1, const Vec3& hkl2, Mat3& U) {
    for (float x : cell)
        if (x == 0.0f) return false;
    const auto [a, b, c, alpha, beta, gamma] = cell;
    auto cosDeg = [](float deg) { return static_cast<float>(std::cos(static_cast<double>(deg * DegToRad))); };
    const float ca = cosDeg(alpha), cb = cosDeg(beta), cg = cosDeg(gamma);
    const float sg = static_cast<float>(std::sin(static_cast<double>(gamma * DegToRad)));
    const double root =
        std::sqrt(1.0 - double(ca) * ca - double(cb) * cb - double(cg) * cg + 2.0 * ca * cb * cg);
    const Vec3 A{a, 0.0f, 0.0f};
    const Vec3 B{b * cg, b * sg, 0.0f};
    const Vec3 C{c * cb, static_cast<float>(c * (double(ca) - double(cb) * cg) / sg),
                 static_cast<float>(c * root / sg)};

    Vec3 AxB, BxC, CxA;
    CROSSP(A, B, AxB);
    const float V = dot(AxB, C);
    // Angles that close no cell give no volume at all, not a number.
    if (V == 0.0f || !std::isfinite(V)) return false;
    CROSSP(B, C, BxC);
    CROSSP(C, A, CxA);
    const Vec3 astar = scaled(BxC, 1.0f / V), bstar = scaled(CxA, 1.0f / V), cstar = scaled(AxB, 1.0f / V);
    const Vec3 R[3] = {scaled(astar, TwoPi), scaled(bstar, TwoPi), scaled(cstar, TwoPi)}; // columns

    const Vec3 Q1 = combination(hkl1, astar, bstar, cstar);
    const Vec3 Q2 = combination(hkl2, astar, bstar, cstar);
    if (norm(Q1) * norm(Q2) == 0.0f) return false;
    Vec3 T[3];
    T[0] = Q1;
    CROSSP(Q1, Q2, T[2]);
    CROSSP(T[2], Q1, T[1]);
    const float n1 = norm(T[0]), n2 = norm(T[1]), n3 = norm(T[2]);
    if (n1 * n2 * n3 == 0.0f) return false;
    const float norms[3] = {n1, n2, n3};
    Mat3 result{};
    for (int i = 0; i < 3; ++i) {
        const Vec3 unit = scaled(T[i], 1.0f / norms[i]);
        for (int j = 0; j < 3; ++j) {
            result[i][j] = dot(unit, R[j]);
            if (!std::isfinite(result[i][j])) return false;
        }
    }
    U = result;
    return true;
}

namespace {

// What the names file and the input file give, read whole before anything is written.
struct FrameInputs {
    std::string output;
    std::array<float, 6> cell{};
    Vec3 hkl1{}, hkl2{};
};

enum class InputsRead {
    Ready,
    Nothing, // no names file, a blank name, no input file, or one file for both: nothing to compute
    Refused, // a name longer than its field, or a line longer than the cap
};

InputsRead readInputs(FrameInputs& job) {
    std::string inputName(40, ' '), outputName(40, ' ');
    TextIn names;
    if (!names.open("temp_recip_names.txt")) return InputsRead::Nothing;
    // A longer name would name another file by its first 40 characters.
    if (!RDLINE40(names, inputName) || !RDLINE40(names, outputName)) return InputsRead::Refused;
    names.close();
    const std::string input = trimRight(inputName);
    job.output = trimRight(outputName);
    if (job.output.empty() || input.empty()) return InputsRead::Nothing;
    // One name in both lines: the matrix would take the place of the input.
    if (sameFile(input, job.output)) return InputsRead::Nothing;

    TextIn in;
    if (!in.open(input)) return InputsRead::Nothing;
    std::string skipped;
    in.readField(skipped, 80);
    in.readField(skipped, 80);
    Values line3{}, line4{}, line5{};
    RDVALS(in, line3);
    RDVALS(in, line4);
    RDVALS(in, line5);
    if (in.tooLong()) return InputsRead::Refused;
    job.cell = {line3[0], line3[1], line3[2], line3[3], line3[4], line3[5]};
    job.hkl1 = {line4[0], line4[1], line4[2]};
    job.hkl2 = {line5[0], line5[1], line5[2]};
    return InputsRead::Ready;
}

int32_t computeFrame(int32_t code) {
    FrameInputs job;
    const InputsRead inputs = code == 1 ? readInputs(job) : InputsRead::Nothing;
    if (inputs == InputsRead::Refused) return 2;

    TextOut ifonct;
    bool written = ifonct.open("ifonct.txt");
    if (written) {
        ifonct.line(formatI(code, 2));
        written = ifonct.close();
    }
    if (!written) return 2;
    if (inputs != InputsRead::Ready) return 1;

    Mat3 U{};
    // No matrix: the output is left as it was (created, empty, when there was none).
    if (!reciprocalFrame(job.cell, job.hkl1, job.hkl2, U)) return createIfMissing(job.output) ? 1 : 2;
    TextOut out;
    if (!out.open(job.output)) return 2;
    for (const Vec3& row : U)
        out.line(formatF(row[0], 12, 7) + formatF(row[1], 12, 7) + formatF(row[2], 12, 7));
    return out.close() ? 1 : 2;
}

} // namespace
} // namespace numlib

extern "C" int32_t lemvarin(int32_t code) {
    try {
        return numlib::computeFrame(code);
    } catch (const std::exception&) {
        return 2;
    }
}
