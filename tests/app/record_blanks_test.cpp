#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/history.h"

using namespace history;

namespace {

std::string repeat(const std::string& s, size_t n) {
    std::string out;
    out.reserve(s.size() * n);
    for (size_t i = 0; i < n; ++i) out += s;
    return out;
}

} // namespace

// A "Filter" line read by position after its blank pairs are thinned in one pass from the left (runs of
// three or more blanks keep empty fields), as the records of every version were read.
TEST(RecordBlanks, FilterLinesWithRunsOfBlanks) {
    struct Case {
        const char* line;
        const char *type, *symmetry, *repeat;
        std::vector<std::string> boxes; // the first ones; the rest "0"
    };
    const Case cases[] = {
        {"sector_Radius  none 0 0. 360. 5 60", "sector_Radius", "none", "0", {"0.", "360.", "5", "60", ""}},
        {"circle none 0 1   2 3", "circle", "none", "0", {"1", "", "2", "3", ""}},
        {"circle none 0 1    2 3", "circle", "none", "0", {"1", "", "2", "3", "", ""}},
        {"circle none 0 1     2 3", "circle", "none", "0", {"1", "", "", "2", "3", "", ""}},
        {" circle none 0 1 2", "circle", "none", "0", {"1", "2", ""}},
        {"  circle none 0 1 2", "", "circle", "none", {"0", "1", "2", ""}},
        {"circle none 0 1 2   ", "circle", "none", "0", {"1", "2", "", "", ""}},
        {"    ", "", "", "", {"", ""}},
        {"x", "x", "", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.line + "\"");
        const FilterRecord r = parseFilterLine(c.line);
        EXPECT_EQ(r.type, c.type);
        EXPECT_EQ(r.symmetry, c.symmetry);
        EXPECT_EQ(r.repeat, c.repeat);
        for (size_t i = 0; i < r.boxes.size(); ++i)
            EXPECT_EQ(r.boxes[i], i < c.boxes.size() ? c.boxes[i] : "0") << "box " << i;
    }
}

// The fit context line: while it has more than fifteen fields, an empty field before a non-empty one goes.
TEST(RecordBlanks, FitContextLinesWithRunsOfBlanks) {
    using F = std::vector<std::string>;
    const F letters = {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m", "n", "o"};
    struct Case {
        std::string line;
        F fields;
    };
    F withP = letters;
    withP.insert(withP.begin(), "");
    withP.push_back("p");
    F trailing = letters;
    trailing.insert(trailing.end(), 4, "");
    const Case cases[] = {
        {"RFit_0 1 0  0 0 20   a  b c d e f g h i j k",
         {"RFit_0", "1", "0", "0", "0", "20", "", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k"}},
        {"  a b c d e f g h i j k l m n o p", withP},
        {"a b c d e f g h i j k l m n o    ", trailing},
        {"a  b  c  d  e  f  g  h i j k l m n o", letters},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(fitContextFields(c.line), c.fields);
    }
}

// Lines of a megabyte, as a hand-edited or damaged history may hold: read whole, each in one pass.
TEST(RecordBlanks, LongLinesReadWhole) {
    const FilterRecord r = parseFilterLine("sector_Radius  none  0  0.  360.  5  60" + repeat("  1", 300000));
    EXPECT_EQ(r.type, "sector_Radius");
    EXPECT_EQ(r.repeat, "0");
    EXPECT_EQ(r.boxes[3], "60");
    for (size_t i = 4; i < r.boxes.size(); ++i) EXPECT_EQ(r.boxes[i], "1") << i;

    // Every empty field goes: the values stand in their places, and the replay names the precision that
    // is no number.
    const std::vector<std::string> f = fitContextFields("RFit_0 1 none no 0 20" + repeat("  x", 300000));
    ASSERT_EQ(f.size(), 300006u);
    EXPECT_EQ(f[5], "20");
    EXPECT_EQ(f.back(), "x");
    const std::optional<std::string> why = fitContextRefusal(f);
    ASSERT_TRUE(why);
    EXPECT_NE(why->find("The precision (field 7)"), std::string::npos) << *why;
}
