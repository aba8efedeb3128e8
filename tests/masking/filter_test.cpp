#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "masking/filter.h"
#include "state/arrays.h"

using namespace filter;

namespace {

Array1<std::string> texts(std::initializer_list<const char*> boxes) {
    Array1<std::string> t{0, 23};
    for (int i = 0; i < 24; ++i) t(i) = "0";
    int i = 0;
    for (const char* b : boxes) t(i++) = b;
    return t;
}

struct Applied {
    Array1<int32_t> IXM{0, 23}, JXM{0, 23};
    Array1<float> repeatTab{0, 25};
    std::vector<int32_t> ixm(int n) const {
        std::vector<int32_t> v;
        for (int i = 0; i < n; ++i) v.push_back(IXM(i));
        return v;
    }
    std::vector<float> pairs() const {
        std::vector<float> v;
        for (int i = 0; i < static_cast<int>(repeatTab(24)); ++i) v.push_back(repeatTab(i));
        return v;
    }
};

Applied apply(const Array1<std::string>& t, const char* type, int32_t nrepeat = 0, bool centre = false,
              bool oneDimensional = false, int32_t nx = 128) {
    Applied a;
    for (int i = 0; i < 24; ++i) a.JXM(i) = -7; // what the map overlay left
    ApplyInput in;
    in.type = type;
    in.imask = typeCode(type);
    in.centre = centre;
    in.nrepeat = nrepeat;
    in.oneDimensional = oneDimensional;
    in.nx = nx;
    applyCoordinates(t, in, a.IXM, a.JXM, a.repeatTab);
    return a;
}

} // namespace

TEST(FilterDefinition, CoordinateTextsReadAsSixteenBitWholeNumbers) {
    const struct {
        const char* text;
        std::optional<int16_t> whole;
    } cases[] = {{"2.5", 2},     {"3.5", 4},          {"-0.5", 0},         {"0 ", 0},
                 {"1e2", 100},   {"32767", 32767},    {"-32768", -32768},  {"32768", std::nullopt},
                 {"-32769", {}}, {"-", std::nullopt}, {".", std::nullopt}, {"E", std::nullopt},
                 {"1E", {}},     {"--", {}},          {"1 2", {}},         {"", std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(wholeOf(c.text), c.whole) << c.text;

    // What the apply refuses: the character the check found, else the whole text when it is no number.
    EXPECT_EQ(refusedPart("1a", "1a", "a"), "a");
    EXPECT_EQ(refusedPart("-", "-", "0"), "-");
    EXPECT_EQ(refusedPart("99999", "99999", "0"), "99999");
    EXPECT_EQ(refusedPart("0 ", "0 ", "0"), std::nullopt);
    EXPECT_EQ(refusedPart("", "", "0"), std::nullopt);

    EXPECT_EQ(repeatCount(""), 0);
    EXPECT_EQ(repeatCount("none"), 0);
    EXPECT_EQ(repeatText(" "), "0");
    EXPECT_EQ(repeatCount("3"), 3);
    EXPECT_EQ(repeatCount("x"), std::nullopt);
    EXPECT_EQ(repeatCount("70000"), std::nullopt);
}

TEST(FilterDefinition, TypeAndSymmetryCodes) {
    const struct {
        const char* name;
        int16_t code;
        int boxes;
    } types[] = {{"rectangle_H", 1, 4},   {"rectangle_V", 2, 4},       {"sector_Radius", 3, 24},
                 {"sector_Angle", 4, 24}, {"2_rectangles", 5, 8},      {"3_rectangles", 6, 24},
                 {"m_rectangles", 6, 24}, {"oblique_rectangle", 7, 0}, {"spikes", 8, 0},
                 {"circle", 0, 4}};
    for (const auto& t : types) {
        EXPECT_EQ(typeCode(t.name), t.code) << t.name;
        EXPECT_EQ(boxCount(t.code), t.boxes) << t.name;
    }
    EXPECT_EQ(symmetryCode("none"), 0);
    EXPECT_EQ(symmetryCode("X_axis"), 1);
    EXPECT_EQ(symmetryCode("Y_axis"), 2);
    EXPECT_EQ(symmetryCode("centre"), 3);
    EXPECT_EQ(symmetryCode(" "), 0);
}

TEST(FilterDefinition, LineWrittenAndReadBack) {
    Definition d{"sector_Radius", "centre", "0", {}};
    d.boxes.fill("0 ");
    d.boxes[0] = "10";
    d.boxes[1] = "80";
    d.boxes[3] = "1E2";
    std::string zeros;
    for (int i = 0; i < 20; ++i) zeros += "0  ";
    EXPECT_EQ(fileLine(d, 24), "sector_Radius centre 0 10 80 0  1E2 " + zeros);

    // The reader takes one blank off every doubled one: the cleared boxes come back as "0".
    const Definition back = readLine(fileLine(d, 24));
    EXPECT_EQ(back.type, "sector_Radius");
    EXPECT_EQ(back.symmetry, "centre");
    EXPECT_EQ(back.boxes[0], "10");
    EXPECT_EQ(back.boxes[3], "1E2");
    for (int i = 4; i < 24; ++i) EXPECT_EQ(back.boxes[static_cast<size_t>(i)], "0") << i;

    // A rectangle writes its four boxes and "0 " for the others, whatever they hold.
    d.boxes[5] = "77";
    std::string cleared;
    for (int i = 0; i < 20; ++i) cleared += "0 ";
    EXPECT_EQ(fileLine(d, 4), "sector_Radius centre 0 10 80 0  1E2 " + cleared);

    // No line at all: the default definition.
    const Definition none = readLine("");
    EXPECT_EQ(none.type, "rectangle_H");
    EXPECT_EQ(none.symmetry, "none");
    EXPECT_EQ(none.repeat, "0");
    for (const std::string& b : none.boxes) EXPECT_EQ(b, "0");
}

TEST(FilterDefinition, FullRingOfTheRegroupingModes) {
    const Definition ring = fullRing(4, 128);
    EXPECT_EQ(ring.type, "sector_Radius");
    EXPECT_EQ(ring.symmetry, "none");
    EXPECT_EQ(ring.repeat, "0");
    EXPECT_EQ(ring.boxes[0], "0.");
    EXPECT_EQ(ring.boxes[1], "360.");
    EXPECT_EQ(ring.boxes[2], "4");
    EXPECT_EQ(ring.boxes[3], "70.4");
    for (int i = 4; i < 24; ++i) EXPECT_EQ(ring.boxes[static_cast<size_t>(i)], "0");
    EXPECT_EQ(fullRing(3.5f, 100).boxes[3], "55");
}

// The first sector's radii land in 2 and 3 (outer) and 4 and 5 (inner) in whichever order they were
// typed; a one-dimensional Xmax beyond the points is cut to them and copied into the window.
TEST(FilterDefinition, AppliedCoordinates) {
    const struct {
        const char* name;
        Array1<std::string> boxes;
        const char* type;
        bool oneDimensional;
        std::vector<int32_t> IXM;
    } cases[] = {
        {"Rmin below Rmax", texts({"0", "90", "10", "50"}), "sector_Radius", false, {0, 90, 50, 50, 10, 10}},
        {"Rmin above Rmax", texts({"0", "90", "50", "10"}), "sector_Radius", false, {0, 90, 50, 50, 10, 10}},
        {"rounded", texts({"2.5", "3.5", "1", "1"}), "rectangle_H", false, {2, 4, 1, 1, 0, 0}},
        {"unused boxes", texts({"1", "2", "3", "4", "5", "6"}), "rectangle_V", false, {1, 2, 3, 4, 0, 0}},
        {"1-D Xmax", texts({"1", "150", "1", "1"}), "rectangle_H", true, {1, 100, 1, 1, 0, 0}},
        {"1-D Xmax inside", texts({"1", "60", "1", "1"}), "rectangle_H", true, {1, 60, 1, 1, 0, 0}},
        {"oblique", texts({"1", "2", "3", "4"}), "oblique_rectangle", false, {0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        const Applied a = apply(c.boxes, c.type, 0, false, c.oneDimensional, 100);
        EXPECT_EQ(a.ixm(6), c.IXM) << c.name;
        if (c.oneDimensional)
            for (int i = 0; i < 4; ++i) EXPECT_EQ(a.JXM(i), a.IXM(i)) << c.name;
        else
            EXPECT_EQ(a.JXM(1), -7) << c.name; // the map overlay's window stays
    }
}

TEST(FilterDefinition, SectorPairsTypedAndRepeated) {
    const struct {
        const char* name;
        Array1<std::string> boxes;
        const char* type;
        int32_t nrepeat;
        bool centre;
        std::vector<float> pairs;
    } cases[] = {
        {"one sector", texts({"0", "90", "10", "50"}), "sector_Radius", 0, false, {0, 90}},
        {"two sectors",
         texts({"0", "60", "10", "40", "90", "120", "10", "40"}),
         "sector_Radius",
         0,
         false,
         {0, 60, 90, 120}},
        {"a sector after an empty one",
         texts({"0", "60", "10", "40", "0", "0", "0", "0", "0", "0", "5", "0"}),
         "sector_Radius",
         0,
         false,
         {0, 60, 0, 0, 0, 0}},
        {"rings: outer then inner",
         texts({"0", "90", "10", "40", "180", "270", "5", "20"}),
         "sector_Angle",
         0,
         false,
         {40, 10, 20, 5}},
        {"all zero", texts({}), "sector_Radius", 0, false, {0, 0}},
        {"repeat 1 is no repeat", texts({"0", "60", "10", "40"}), "sector_Radius", 1, false, {0, 60}},
        {"turned copies",
         texts({"0", "60", "10", "40"}),
         "sector_Radius",
         3,
         false,
         {0, 60, 120, 180, 240, 300}},
        {"centre: half a turn",
         texts({"0", "60", "10", "40"}),
         "sector_Radius",
         3,
         true,
         {0, 60, 60, 120, 120, 180}},
        {"rings moved outwards", texts({"0", "360", "10", "40"}), "sector_Angle", 2, false, {40, 10, 51, 21}},
        {"at most six copies",
         texts({"0", "10", "10", "40"}),
         "sector_Radius",
         9,
         false,
         {0, 10, 60, 70, 120, 130, 180, 190, 240, 250, 300, 310}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(apply(c.boxes, c.type, c.nrepeat, c.centre).pairs(), c.pairs) << c.name;

    // Other types keep the pairs, and a repeat count only sets the count.
    Applied a = apply(texts({"1", "2", "3", "4"}), "rectangle_H", 3);
    EXPECT_EQ(a.repeatTab(24), 6.0f);
    EXPECT_EQ(a.repeatTab(0), 0.0f);
}

TEST(FilterDefinition, CopyAnglesOfTheRepeatBox) {
    EXPECT_EQ(copyAngleText(1, 3, false, 0), "120");
    EXPECT_EQ(copyAngleText(2, 3, false, 60), "300");
    EXPECT_EQ(copyAngleText(1, 3, true, 60), "120");
    EXPECT_EQ(copyAngleText(1, 7, false, 0), "51.4285714285714");
}
