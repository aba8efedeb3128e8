/*
 * Checks how the texts typed into the 24 mask coordinate boxes become the numbers a filter works
 * with, and which numbers are refused. The tests go from the small text readers, through the
 * definition line written and read back, to the window and repeat table that applyCoordinates
 * fills. Most are tables of cases walked by one loop, with the case name or text printed on
 * failure. Two helpers serve the later tests: one pads a short list of texts to a full set of
 * boxes, the other runs applyCoordinates on it and hands back the arrays it wrote. Refusal is
 * tested apart from applying: refusedNumbers only judges the boxes, and the apply helper does not
 * ask it first.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "masking/filter.h"
#include "state/arrays.h"

using namespace filter;

namespace {

// Fills all 24 boxes with "0" before the given texts overwrite them from box 0 on, so a case lists
// only its leading boxes and texts({}) means nothing typed. The list may hold 24 texts at most,
// since the index is not checked.
Array1<std::string> texts(std::initializer_list<const char*> boxes) {
    // The bounds are first and last index, both included: 0 to 23 makes 24 boxes.
    Array1<std::string> t{0, 23};
    for (int i = 0; i < 24; ++i) t(i) = "0";
    int i = 0;
    for (const char* b : boxes) t(i++) = b;
    return t;
}

// Owns the three arrays applyCoordinates writes to, so each call starts from fresh ones. In
// repeatTab the pairs lie one after the other from element 0, and element 24 holds how many values
// they take up.
struct Applied {
    Array1<int32_t> IXM{0, 23}, JXM{0, 23};
    Array1<float> repeatTab{0, 25};
    // Copies the first n elements into a vector, which gtest can compare and print whole; n must
    // not exceed 24.
    std::vector<int32_t> ixm(int n) const {
        std::vector<int32_t> v;
        for (int i = 0; i < n; ++i) v.push_back(IXM(i));
        return v;
    }
    std::vector<float> pairs() const {
        std::vector<float> v;
        // The count is stored as a float and counts single values, not pairs: one sector 0 to 90
        // gives a count of 2 and the vector {0, 90}.
        for (int i = 0; i < static_cast<int>(repeatTab(24)); ++i) v.push_back(repeatTab(i));
        return v;
    }
};

// Runs applyCoordinates with settings that default to no repeat, no centre symmetry and a
// two-dimensional detector 128 cells wide, so a case names only what it changes.
Applied apply(const Array1<std::string>& t, const char* type, int32_t nrepeat = 0, bool centre = false,
              bool oneDimensional = false, int32_t nx = 128) {
    Applied a;
    // No expected window holds -7, so an element that still has it afterwards was not written by
    // applyCoordinates.
    for (int i = 0; i < 24; ++i) a.JXM(i) = -7; // what the map overlay left
    ApplyInput in;
    in.type = type;
    // The code is taken from the same name as the type text, so the two cannot disagree.
    in.imask = typeCode(type);
    in.centre = centre;
    in.nrepeat = nrepeat;
    in.oneDimensional = oneDimensional;
    in.nx = nx;
    applyCoordinates(t, in, a.IXM, a.JXM, a.repeatTab);
    return a;
}

} // namespace

// Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -0.5 gives 0. A trailing blank is
// accepted but one between digits is not, and a value outside -32768 to 32767 gives no number
// instead of wrapping round.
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
    // This text is a number, but too large for 16 bits, so it is refused as a whole.
    EXPECT_EQ(refusedPart("99999", "99999", "0"), "99999");
    EXPECT_EQ(refusedPart("0 ", "0 ", "0"), std::nullopt);
    // An empty box is not refused, although wholeOf finds no number in it either.
    EXPECT_EQ(refusedPart("", "", "0"), std::nullopt);

    // Empty and "none" both count as 0, while text that is no number, or one beyond 16 bits such
    // as 70000, gives no value at all. A caller can therefore tell "no repeat" from "not
    // readable".
    EXPECT_EQ(repeatCount(""), 0);
    EXPECT_EQ(repeatCount("none"), 0);
    EXPECT_EQ(repeatText(" "), "0");
    EXPECT_EQ(repeatCount("3"), 3);
    EXPECT_EQ(repeatCount("x"), std::nullopt);
    EXPECT_EQ(repeatCount("70000"), std::nullopt);
}

// Two names share code 6, so the name cannot be recovered from the code. "circle" gets code 0,
// which still has four boxes, whereas codes 7 and 8 have none.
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
        // Takes the code from the table and not from typeCode, so a fault in one function does not
        // show up as a failure of the other.
        EXPECT_EQ(boxCount(t.code), t.boxes) << t.name;
    }
    EXPECT_EQ(symmetryCode("none"), 0);
    EXPECT_EQ(symmetryCode("X_axis"), 1);
    EXPECT_EQ(symmetryCode("Y_axis"), 2);
    EXPECT_EQ(symmetryCode("centre"), 3);
    // A blank gives the same code as "none".
    EXPECT_EQ(symmetryCode(" "), 0);
}

TEST(FilterDefinition, LineWrittenAndReadBack) {
    Definition d{"sector_Radius", "centre", "0", {}};
    // The blank inside each cleared box matters: with the separator added by fileLine it becomes a
    // doubled blank in the line, which is what the reader has to cope with below.
    d.boxes.fill("0 ");
    d.boxes[0] = "10";
    d.boxes[1] = "80";
    d.boxes[3] = "1E2";
    std::string zeros;
    // Boxes 4 to 23 are the 20 still cleared, each written as its own "0 " plus one separator.
    for (int i = 0; i < 20; ++i) zeros += "0  ";
    EXPECT_EQ(fileLine(d, 24), "sector_Radius centre 0 10 80 0  1E2 " + zeros);

    // The reader takes one blank off every doubled one: the cleared boxes come back as "0".
    const Definition back = readLine(fileLine(d, 24));
    EXPECT_EQ(back.type, "sector_Radius");
    EXPECT_EQ(back.symmetry, "centre");
    EXPECT_EQ(back.boxes[0], "10");
    // The boxes stay texts on the way through the file: 1E2 comes back as typed, not as 100.
    EXPECT_EQ(back.boxes[3], "1E2");
    for (int i = 4; i < 24; ++i) EXPECT_EQ(back.boxes[static_cast<size_t>(i)], "0") << i;

    // A rectangle writes its four boxes and "0 " for the others, whatever they hold.
    d.boxes[5] = "77";
    // Box 2 is among the four written, so it keeps its doubled blank; the 20 after it get a single
    // one, and the 77 in box 5 leaves no trace.
    std::string cleared;
    for (int i = 0; i < 20; ++i) cleared += "0 ";
    // The number of boxes written follows the second argument, not the type: the definition still
    // says sector_Radius here.
    EXPECT_EQ(fileLine(d, 4), "sector_Radius centre 0 10 80 0  1E2 " + cleared);

    // No line at all: the default definition.
    const Definition none = readLine("");
    EXPECT_EQ(none.type, "rectangle_H");
    EXPECT_EQ(none.symmetry, "none");
    EXPECT_EQ(none.repeat, "0");
    for (const std::string& b : none.boxes) EXPECT_EQ(b, "0");
}

TEST(FilterDefinition, FullRingOfTheRegroupingModes) {
    // The boxes are compared as texts, so the point in "0." and "360." counts. The first argument
    // becomes the inner radius, and the outer one is 0.55 of the second: 0.55 x 128 = 70.4 and
    // 0.55 x 100 = 55.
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
        // The first six window elements. A rectangle fills only the first four, so the 5 and 6
        // typed in "unused boxes" end up as 0, and the oblique type reads no box at all.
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
        // With 100 points the Xmax of 150 is cut to 100, while 60 lies inside and stays.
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
        // 0 and 1 leave the typed sectors as they are; from 2 on, the first sector is copied. The
        // count is cut to six before the step is worked out: 9 gives copies 360 / 6 = 60 degrees
        // apart, not 40.
        int32_t nrepeat;
        // Spreads the copies over half a turn: three of them step by 180 / 3 = 60 degrees instead
        // of 120.
        bool centre;
        // Start and end angle for sector_Radius, outer and inner radius for sector_Angle. Rows
        // count up to the last one that is not all zero, so an empty row in between keeps its 0, 0
        // pair, and with nothing typed one pair remains. A turned copy is brought back into the
        // circle: 300 to 360 turned by 120 is 420 to 480, stored as 60 to 120.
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
        // Copies turned past a full turn come back into it, where the cell test finds their cells.
        {"copies past a turn",
         texts({"300", "360", "10", "40"}),
         "sector_Radius",
         3,
         false,
         {300, 360, 60, 120, 180, 240}},
        {"copies across 0 degrees",
         texts({"330", "30", "10", "40"}),
         "sector_Radius",
         2,
         false,
         {330, 30, 150, 210}},
        {"a full ring copied",
         texts({"0", "360", "10", "40"}),
         "sector_Radius",
         2,
         false,
         {0, 360, 180, 180}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(apply(c.boxes, c.type, c.nrepeat, c.centre).pairs(), c.pairs) << c.name;

    // Other types keep the pairs, and a repeat count only sets the count.
    Applied a = apply(texts({"1", "2", "3", "4"}), "rectangle_H", 3);
    // Two values for each of the three copies, although no pair was written for the rectangle.
    EXPECT_EQ(a.repeatTab(24), 6.0f);
    EXPECT_EQ(a.repeatTab(0), 0.0f);
}

TEST(FilterDefinition, CopyAnglesOfTheRepeatBox) {
    // The arguments are copy number, count, centre symmetry and start angle. Copy 2 of 3 from 60
    // degrees is 60 + 2 x 120 = 300; with centre symmetry the step halves, so copy 1 is 60 + 60 =
    // 120. A step that does not come out even, 360 / 7, is written with 15 significant digits.
    EXPECT_EQ(copyAngleText(1, 3, false, 0), "120");
    EXPECT_EQ(copyAngleText(2, 3, false, 60), "300");
    EXPECT_EQ(copyAngleText(1, 3, true, 60), "120");
    EXPECT_EQ(copyAngleText(1, 7, false, 0), "51.4285714285714");
}

// Numbers the boxes let through but that no filter can use, each refused with the name of its box;
// numbers that only look odd are taken.
TEST(FilterDefinition, NumbersAFilterCannotUseAreRefusedByTheirBox) {
    // This message names neither box nor row, so in the cases using it only the box index tells
    // where the radius is missing.
    const std::string noOuterRadius =
        "There is a problem with the filter/mask coordinates: check the coordinates table";
    const struct {
        const char* name;
        Array1<std::string> boxes;
        const char* type;
        int32_t nrepeat;
        bool oneDimensional;
        // Boxes count from 0 and rows in the message from 1, with four boxes to a row: box 5 is
        // the second box of row 2, hence "Ang_max of row 2".
        std::optional<int> box; // the box refused, kRepeatBox for the repeat count; none: taken
        std::string message;
    } cases[] = {
        // Sector angles: from -360 to 360 degrees, ending within 0 to 360, no more than a turn.
        {"end beyond a turn", texts({"100", "500", "5", "60"}), "sector_Radius", 0, false, 1,
         "Ang_max of row 1 is 500: a sector ends between 0 and 360 degrees (330 to 30, or -30 to 30, runs "
         "across 0 degrees)"},
        {"start beyond a turn", texts({"-400", "10", "5", "60"}), "sector_Angle", 0, false, 0,
         "Ang_min of row 1 is -400: a sector starts between -360 and 360 degrees"},
        {"negative end", texts({"-30", "-10", "5", "60"}), "sector_Radius", 0, false, 1,
         "Ang_max of row 1 is -10: a sector ends between 0 and 360 degrees (330 to 30, or -30 to 30, runs "
         "across 0 degrees)"},
        {"more than a turn", texts({"-30", "350", "5", "60"}), "sector_Radius", 0, false, 1,
         "Ang_max of row 1 is 350: from Ang_min -30 the sector turns more than once"},
        {"second sector", texts({"0", "90", "5", "60", "100", "400"}), "sector_Radius", 0, false, 5,
         "Ang_max of row 2 is 400: a sector ends between 0 and 360 degrees (330 to 30, or -30 to 30, runs "
         "across 0 degrees)"},
        {"through 0 degrees", texts({"330", "30", "5", "60"}), "sector_Radius", 0, false, {}, ""},
        {"from a negative start", texts({"-30", "30", "5", "60"}), "sector_Radius", 0, false, {}, ""},
        {"full ring", texts({"0", "360", "5", "60"}), "sector_Radius", 0, false, {}, ""},
        {"half a turn back", texts({"-180", "180", "5", "60"}), "sector_Radius", 0, false, {}, ""},
        // Radii: none below 0, an outer one above 0; the order is the window's to mend.
        {"negative radius", texts({"0", "360", "-5", "60"}), "sector_Radius", 0, false, 2,
         "Rmin of row 1 is -5: a radius cannot be below 0"},
        {"no outer radius", texts({"0", "360", "0", "0"}), "sector_Radius", 0, false, 3, noOuterRadius},
        {"radii reversed", texts({"0", "360", "60", "5"}), "sector_Radius", 0, false, {}, ""},
        // The rows a type does not read are not looked at: copies' angles, a sector's other radii, a
        // ring's other angles.
        {"copies past a turn",
         texts({"300", "360", "5", "60", "420", "480", "0", "0"}),
         "sector_Radius",
         2,
         false,
         {},
         ""},
        {"radii of a second sector",
         texts({"0", "90", "5", "60", "90", "180", "-5", "0"}),
         "sector_Radius",
         0,
         false,
         {},
         ""},
        {"angles of a second ring",
         texts({"0", "90", "5", "60", "90", "500", "10", "20"}),
         "sector_Angle",
         0,
         false,
         {},
         ""},
        {"ring without radii", texts({"0", "90", "5", "60", "0", "0", "0", "0", "0", "0", "10", "20"}),
         "sector_Angle", 0, false, 7, noOuterRadius},
        // Copies of a ring step towards half the detector: from beyond it, inwards, not past the centre.
        {"copies inwards", texts({"0", "360", "40", "70"}), "sector_Angle", 3, false, {}, ""},
        {"copies past the centre", texts({"0", "360", "5", "100"}), "sector_Angle", 6, false,
         filter::kRepeatBox,
         "Repeat is 6: copy 3 of the ring would have a radius of -6 cells; make fewer copies or a ring "
         "inside "
         "half the detector"},
        // Rectangles: each end at or above its start, and some of it on the 128 x 128 detector.
        {"rectangle beside the detector", texts({"200", "300", "200", "300"}), "m_rectangles", 0, false, 0,
         "Xmin of row 1 is 200: the detector has 128 columns"},
        {"second rectangle above it", texts({"10", "20", "10", "20", "10", "20", "300", "400"}),
         "m_rectangles", 0, false, 6, "Ymin of row 2 is 300: the detector has 128 rows"},
        {"left of it", texts({"-20", "0", "10", "20"}), "rectangle_H", 0, false, 1,
         "Xmax of row 1 is 0: the detector's columns start at 1"},
        {"below it", texts({"10", "20", "-9", "0"}), "rectangle_V", 0, false, 3,
         "Ymax of row 1 is 0: the detector's rows start at 1"},
        {"Xmax below Xmin", texts({"20", "10", "1", "5"}), "rectangle_H", 0, false, 1,
         "Xmax of row 1 is 10: it lies below Xmin 20"},
        {"Ymax below Ymin", texts({"10", "20", "30", "25", "0", "0", "0", "0"}), "2_rectangles", 0, false, 3,
         "Ymax of row 1 is 25: it lies below Ymin 30"},
        {"partly beside the detector", texts({"-5", "200", "0", "128"}), "rectangle_H", 0, false, {}, ""},
        {"nothing typed", texts({}), "rectangle_H", 0, false, {}, ""},
        {"empty rows",
         texts({"10", "20", "10", "20", "0", "0", "0", "0", "30", "40", "30", "40"}),
         "m_rectangles",
         0,
         false,
         {},
         ""},
        {"transposed second rectangle",
         texts({"10", "20", "30", "40", "0", "5", "0", "0"}),
         "2_rectangles",
         0,
         false,
         {},
         ""},
        // A curve's points: a range beyond them is cut to them, its rows are not read.
        {"points of a curve", texts({"10", "500", "9", "1"}), "rectangle_H", 0, true, {}, ""},
        {"points reversed", texts({"50", "10", "1", "1"}), "rectangle_H", 0, true, 1,
         "Xmax of row 1 is 10: it lies below Xmin 50"},
        {"no boxes", texts({"100", "500", "-5", "0"}), "oblique_rectangle", 0, false, {}, ""},
    };
    for (const auto& c : cases) {
        ApplyInput in;
        in.type = c.type;
        in.imask = typeCode(c.type);
        in.nrepeat = c.nrepeat;
        in.oneDimensional = c.oneDimensional;
        in.nx = 128;
        // A curve has a single row of points, so its Y boxes are not judged: 9 and 1 pass although
        // they are reversed.
        in.ny = c.oneDimensional ? 1 : 128;
        const std::optional<Refusal> r = refusedNumbers(c.boxes, in);
        // Must stop the test on a mismatch, because the lines below read both the refusal and the
        // expected box, and either could be empty.
        ASSERT_EQ(r.has_value(), c.box.has_value()) << c.name << ": " << (r ? r->message : "");
        if (!r) continue;
        EXPECT_EQ(r->box, *c.box) << c.name;
        EXPECT_EQ(r->message, c.message) << c.name;
    }
}
