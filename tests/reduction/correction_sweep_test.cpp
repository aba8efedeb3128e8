#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "reduction/correction.h"
#include "reduction/map_range.h"
#include "reduction/wide_vectors.h"

// Every output of whole corrections (maps, errors, side values, log, map range) pinned to digests, over
// sizes that leave remainders of every vector width and span several blocks: a faster arrangement of
// the passes must give them bit for bit, with the 8-lane kernels (where the CPU has them) and without.
namespace {

using namespace correction;

struct Digest {
    uint64_t h = 1469598103934665603ull;
    void bytes(const void* p, size_t n) {
        const auto* c = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ c[i]) * 1099511628211ull;
    }
    // Every NaN counts as one: which operand's payload a NaN carries depends on how the compiler orders
    // the operation, and no result depends on it.
    void add(float v) { add(std::isnan(v) ? uint32_t{0x7fc00000u} : std::bit_cast<uint32_t>(v)); }
    void add(double v) { add(std::isnan(v) ? uint64_t{0x7ff8000000000000ull} : std::bit_cast<uint64_t>(v)); }
    template <class T> void add(T v) { bytes(&v, sizeof v); }
    void add(const std::string& s) { bytes(s.data(), s.size()); }
};

struct SweepCase {
    const char* name;
    int32_t nx, ny, files;
    int16_t imult, inormMonit, idsource;
    bool ref, cal, bck;
    float calav;            // 0 with the background: net average 0, calibration skipped
    float trans2, monit1;   // transmission of file 2 (negative: sign), monitor of file 1
    float refDist, bckDist; // 0: that factor cannot be made
    uint64_t expected;
    bool nan = false; // some counts are not numbers
};

uint64_t runCase(const SweepCase& c, std::string& shown) {
    const size_t m = static_cast<size_t>(c.nx) * c.ny;
    std::mt19937 rng(static_cast<uint32_t>(m * 31 + c.files));
    auto pick = [&](std::vector<float> choices) { return choices[rng() % choices.size()]; };
    std::vector<float> I(m * c.files), E(m * c.files), work(m), ref(m), cal(m), bck(m), angsolr(c.files);
    for (size_t i = 0; i < I.size(); ++i) {
        I[i] = pick({0, 0.5f, 3, 17, 250, 1e4f, -2, 1.25f, 90});
        if (c.nan && i % 97 == 5) I[i] = std::nanf("");
        E[i] = pick({0, 0.00005f, 1, 4.5f, 7.25f});
    }
    for (size_t i = 0; i < m; ++i) {
        ref[i] = pick({0, 1, 12, 40, 3.5f});
        cal[i] = pick({0, 20, 50, 60, 99, 150, 400});
        bck[i] = pick({0, 5, 10, 80, 300});
    }
    for (int32_t k = 0; k < c.files; ++k) angsolr[k] = 1.0f + 0.125f * k;
    std::vector<SlotContext> files(c.files);
    for (int32_t k = 0; k < c.files; ++k)
        files[k] = {1000.0f + 37 * k, k == 1 ? c.trans2 : 0.8f - 0.05f * k, k == 2 ? 0.0f : 1.5f, 2000.0f};
    files[0].Monit = c.monit1;
    Settings s;
    s.nx = c.nx;
    s.ny = c.ny;
    s.imult = c.imult;
    s.inormMonit = c.inormMonit;
    s.idsource = c.idsource;
    s.ownErrors = keepsOwnErrors(c.idsource, "RRRRRRRRRR");
    s.CadAv = 0.01f;
    s.CadMon = 1000;
    s.calav = c.calav;
    s.bckav = c.calav == 0 ? 0 : 10;
    s.calErrFactor = 0.01f;
    s.calThresh = 0.3f;
    s.Fw = 1.5f;
    s.angsolr = angsolr;
    auto role = [&](bool present, const std::vector<float>& map, SlotContext context) {
        Role r{context, {}};
        if (present) r.map = map;
        return r;
    };
    const Result res = correctMaps(s, files, role(c.ref, ref, {900, 0.9f, 1, c.refDist}),
                                   role(c.cal, cal, {1100, 0.5f, 1, 2000}),
                                   role(c.bck, bck, {1200, 0.7f, 1, c.bckDist}), {I, E, work});
    Digest d;
    for (float v : I) d.add(v);
    for (float v : E) d.add(v);
    for (float v : work) d.add(v);
    for (const SlotContext& f : files) {
        d.add(f.Monit);
        d.add(f.Trans);
        d.add(f.Thick);
    }
    d.add(res.nFiles);
    d.add(res.added);
    for (float v : res.ratioEmb) d.add(v);
    d.add(res.calavnet.value_or(-7.0f));
    d.add(res.SumInt);
    d.add(res.SumMonit.value_or(-7.0f));
    for (const std::string& line : res.log) {
        d.add(line);
        shown += line + "\n";
    }
    const map_range::MapRange range =
        map_range::mapRange(std::span<const float>(I).first(static_cast<size_t>(res.nFiles) * m), c.nx, c.ny);
    // The range the correction takes on its way is the range of the corrected maps.
    EXPECT_EQ(std::bit_cast<uint32_t>(res.range.Imax), std::bit_cast<uint32_t>(range.Imax)) << c.name;
    EXPECT_EQ(std::bit_cast<uint32_t>(res.range.Imin), std::bit_cast<uint32_t>(range.Imin)) << c.name;
    EXPECT_EQ(res.range.found, range.found) << c.name;
    EXPECT_EQ(res.range.ixMax, range.ixMax) << c.name;
    EXPECT_EQ(res.range.iyMax, range.iyMax) << c.name;
    d.add(range.Imax);
    d.add(range.Imin);
    d.add(range.found);
    d.add(range.ixMax);
    d.add(range.iyMax);
    return d.h;
}

TEST(CorrectionSweep, EveryOutputAsTheStepByStepChain) {
    const SweepCase cases[] = {
        // name, nx, ny, files, imult, inormMonit, idsource, ref, cal, bck, calav, trans2, monit1,
        // refDist, bckDist, digest
        {"all roles", 40, 40, 3, 2, 1, 1, true, true, true, 100, 0.8f, 1000, 2000, 2000,
         0xe0115980aa65cd08ull},
        {"own errors, divided by the monitor", 37, 29, 4, 2, 2, 9, true, true, true, 100, 0.8f, 1000, 2000,
         2000, 0xbb5de63c1cbbeb72ull},
        {"no reference, no background, offset, sign", 33, 35, 2, 2, 0, 4, false, true, false, 100, -0.6f,
         1000, 2000, 2000, 0x4ce33598b1e796f3ull},
        {"files added", 45, 23, 3, 3, 1, 1, true, true, true, 100, 0.8f, 1000, 2000, 2000,
         0x78f264f418c3a640ull},
        {"forced ratios, net average 0, first monitor 0", 13, 11, 3, 5, 2, 1, true, true, true, 0, 0.8f, 0,
         2000, 2000, 0x5c5e397feff97555ull},
        {"reference and background factors 0", 64, 32, 2, 2, 1, 8, true, true, true, 100, -0.8f, 1000, 0, 0,
         0x5a57086c9e755f33ull},
        {"one small file, no roles", 7, 5, 1, 2, 1, 1, false, false, false, 100, 0.8f, 1000, 2000, 2000,
         0xf9cafb92666ad051ull},
        {"many files past a block", 130, 9, 5, 2, 1, 14, true, true, false, 100, 0.8f, 1000, 2000, 2000,
         0xab59cd493c043e50ull},
        // Counts that are not numbers end as cells without data (0, error 1e-10).
        {"counts that are not numbers", 130, 9, 5, 2, 1, 14, true, true, false, 100, 0.8f, 1000, 2000, 2000,
         0x87a37e5be4552e29ull, true},
        {"several blocks per file", 70, 61, 3, 2, 2, 1, true, true, true, 100, -0.8f, 1000, 2000, 2000,
         0x38cd9acd2474bb21ull},
        {"several blocks per file, files added", 53, 97, 2, 3, 1, 9, true, true, false, 100, 0.8f, 1000, 2000,
         2000, 0x8a4f1f0b32c7a6faull},
    };
    for (const bool wide : {false, true}) {
        wide_vectors::allow(wide);
        SCOPED_TRACE(wide_vectors::active() ? "8 lanes" : "4 lanes");
        for (const SweepCase& c : cases) {
            std::string log;
            const uint64_t h = runCase(c, log);
            EXPECT_EQ(h, c.expected) << c.name << "\n" << log;
        }
    }
    wide_vectors::allow(true);
}

} // namespace
