/*
 * Checks how a fit class, model number, centring, dispersion flag and filter become an ordered
 * list of parameter codes, and checks the lookups that name, classify and limit those parameters.
 * A literal table, rendered to text through two small helpers, fixes the exact codes of chosen
 * inputs. A sweep over the input combinations then checks the rules that relate a layout with the
 * dispersion flag to the same one without it, so a change to a model usually has to satisfy both.
 * The tests share no fixture or variables, so they may run in any order.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "fit/model_layouts.h"

namespace {

using layouts::layoutOf;
using layouts::Refusal;

// The codes of a layout as "10 5 5", positions 1 .. count.
std::string codes(const layouts::Layout& L) {
    std::ostringstream s;
    // Runs to count and not to the first 0, because 0 is also a code inside a layout: class 1,
    // model 7, off centre with the box ticked reads "10 0 5 5 0". Slot 0 is skipped, as positions
    // start at 1.
    for (int k = 1; k <= L.count; ++k) s << (k > 1 ? " " : "") << L.code[k];
    return s.str();
}

// Rows are filled by position, so the field order must match the table: {3, 8, false, false, 0,
// "10 5 6"} is class 3, model 8, centred, box unticked, filter 0.
struct Case {
    int16_t fitClass, model;
    bool notCentred, dispersion;
    // Rows of classes 2 and 3 all pass 0 here; the sweep further down is what gives them other
    // filters.
    int16_t imask;
    const char* expected; // codes, or "refused"
};

// idimfunc follows the class: 1 for the one-dimensional class, 2 for both others.
std::string layoutText(const Case& c) {
    const auto r =
        layoutOf(c.fitClass, c.model, c.notCentred, c.fitClass == 1 ? 1 : 2, c.dispersion, c.imask);
    // The layout is read only when nothing was refused. Every kind of refusal becomes the same
    // word, so the table cannot tell a model that is not offered from class 2, model 13, which is
    // refused only when centred.
    return r.refusal == Refusal::None ? codes(r.layout) : "refused";
}

TEST(ModelLayouts, EveryModelOfEveryClass) {
    const std::vector<Case> cases = {
        // One-dimensional, centred.
        {1, 1, false, false, 0, "10 5"},
        {1, 2, false, false, 0, "10 5"},
        {1, 3, false, false, 0, "10 7"},
        {1, 4, false, false, 0, "10 5"},
        {1, 5, false, false, 0, "10 44 45"},
        {1, 6, false, false, 0, "10 44 46"},
        {1, 7, false, false, 0, "10 5 5"},
        {1, 8, false, false, 0, "10 5 5 24"},
        {1, 9, false, false, 0, "10 21 10 7"},
        {1, 10, false, false, 0, "10 5 10 7 10 5 10 7"},
        {1, 11, false, false, 0, "10 5 5"},
        // One-dimensional, not centred, Dispersion ticked, sector_Radius filter.
        {1, 1, true, true, 3, "10 3 5 0"},
        {1, 2, true, true, 3, "10 3 5 0"},
        {1, 3, true, true, 3, "10 3 7"},
        {1, 4, true, true, 3, "10 0 5 0"},
        {1, 5, true, true, 3, "10 1 44 45 0"},
        {1, 6, true, true, 3, "10 1 44 46 0"},
        {1, 7, true, true, 3, "10 0 5 5 0"},
        {1, 8, true, true, 3, "10 0 5 5 24 0"},
        {1, 9, true, true, 3, "10 0 21 10 7 0"},
        {1, 10, true, true, 3, "10 0 5 10 7 10 5 10 7 0"},
        {1, 11, true, true, 3, "10 3 5 5 0"},
        // The filter names the centre of gauss: none, X0, Y0, ro, theta, then X0 for the other kinds.
        {1, 1, true, false, 0, "10 0 5"},
        {1, 1, true, false, 1, "10 1 5"},
        {1, 1, true, false, 2, "10 2 5"},
        {1, 1, true, false, 4, "10 4 5"},
        {1, 1, true, false, 5, "10 1 5"},
        {1, 11, true, false, 7, "10 1 5 5"},
        // Two-dimensional X-Y, centred.
        {2, 1, false, false, 0, "10 5 5"},
        {2, 2, false, false, 0, "10 5 5"},
        {2, 3, false, false, 0, "10 7"},
        {2, 4, false, false, 0, "10 11 7"},
        {2, 5, false, false, 0, "10 5"},
        {2, 6, false, false, 0, "10 5 5"},
        {2, 7, false, false, 0, "10 5 11"},
        {2, 8, false, false, 0, "10 5 5"},
        {2, 9, false, false, 0, "10 5 5"},
        {2, 10, false, false, 0, "10 41 42 37"},
        {2, 11, false, false, 0, "10 3 3 0 0"},
        {2, 12, false, false, 0, "10 28 29 33 34"},
        {2, 13, false, false, 0, "refused"},
        {2, 14, false, false, 0, "10 28 29 33 34 35 36"},
        {2, 15, false, false, 0, "10 28 29 33 34 22"},
        {2, 16, false, false, 0, "10 11 7"},
        {2, 20, false, false, 0, "10 28 29 33 34"},
        {2, 21, false, false, 0, "10 33 34"},
        {2, 22, false, false, 0, "10 33 34"},
        {2, 23, false, false, 0, "10 33 34 10 5 10 5 10 5 10 5"},
        {2, 24, false, false, 0, "10 33 34 10 5 10 5"},
        {2, 25, false, false, 0, "10 33 33 34 37 37"},
        {2, 26, false, false, 0, "10 33 34 38 7 39 7 40 7"},
        {2, 27, false, false, 0, "10 33 34 10 5 10 5 10 5 43"},
        {2, 31, false, false, 0, "10 5 5 5"},
        {2, 32, false, false, 0, "10 11 7 4"},
        {2, 33, false, false, 0, "10 5 5 4"},
        {2, 34, false, false, 0, "10 5"},
        {2, 35, false, false, 0, "10 5 5"},
        {2, 36, false, false, 0, "10 5 5 4"},
        {2, 37, false, false, 0, "10 31 32 10 7 31 32"},
        {2, 38, false, false, 0, "10 31 32 10 7"},
        {2, 39, false, false, 0, "10 31 32 7"},
        // Two-dimensional X-Y, not centred.
        {2, 1, true, false, 0, "10 1 2 5 5"},
        {2, 7, true, false, 0, "10 1 2 5 11"},
        {2, 13, true, false, 0, "10 1 2 28 29 33 33 34 35"},
        {2, 20, true, true, 0, "10 0 0 28 29 33 34 0"},
        // Polar, centred and not centred with Dispersion.
        {3, 1, false, false, 0, "10 5 5"},
        {3, 8, false, false, 0, "10 5 6"},
        {3, 13, false, true, 0, "refused"},
        {3, 1, true, true, 0, "10 3 4 5 6 0"},
        {3, 3, true, true, 0, "10 3 4 7"},
        {3, 4, true, true, 0, "10 3 4 11 7"},
        {3, 5, true, true, 0, "10 1 2 5 0"},
        {3, 6, true, true, 0, "10 1 2 5 5 0"},
        {3, 7, true, true, 0, "10 3 4 5 11 0"},
        {3, 9, true, true, 0, "10 3 4 5 6 0"},
        {3, 10, true, true, 0, "10 1 2 41 42 37 0"},
        {3, 13, true, true, 0, "10 0 0 0 0 0 0 0 0 0"},
        {3, 16, true, true, 0, "10 3 4 11 7"},
        {3, 31, true, true, 0, "10 3 4 5 6 5 0"},
        {3, 32, true, true, 0, "10 3 4 11 7 4"},
        {3, 33, true, true, 0, "10 1 2 5 5 4 0"},
        {3, 34, true, true, 0, "10 3 4 5 0"},
        {3, 35, true, true, 0, "10 3 4 5 6 0"},
        {3, 36, true, true, 0, "10 3 4 5 6 4 0"},
        {3, 39, true, true, 0, "10 1 2 31 32 7 0"},
        // Not offered: blank rows, rows without a formula or a layout, other classes.
        {1, 12, false, false, 0, "refused"},
        {1, 15, false, false, 0, "refused"},
        {1, 0, false, false, 0, "refused"},
        {2, 17, false, false, 0, "refused"},
        {2, 18, false, false, 0, "refused"},
        {2, 19, true, false, 0, "refused"},
        {2, 28, false, false, 0, "refused"},
        {2, 29, false, false, 0, "refused"},
        {3, 30, false, false, 0, "refused"},
        {3, 40, false, false, 0, "refused"},
        {2, 41, false, false, 0, "refused"},
        {0, 1, false, false, 0, "refused"},
    };
    // A failing row does not stop the loop, and since all rows fail on the same source line, the
    // streamed text is what identifies the row.
    for (const Case& c : cases)
        EXPECT_EQ(layoutText(c), c.expected)
            << "class " << c.fitClass << " model " << c.model << (c.notCentred ? " not centred" : " centred")
            << (c.dispersion ? " dispersion" : "") << " imask " << c.imask;
}

// Over every class, model, centring, box and filter: the intensity first, a ticked box adds exactly the
// distribution parameter at the end of the models that admit one, and no code is left past the count.
TEST(ModelLayouts, DispersionAddsOneParameterAtTheEnd) {
    for (int16_t fitClass = 1; fitClass <= 3; ++fitClass)
        for (int16_t model = 1; model <= 41; ++model)
            for (bool nc : {false, true})
                for (int16_t imask = 0; imask <= 5; ++imask) {
                    // Must follow the same rule as layoutText, or the sweep and the table would
                    // describe different inputs.
                    const int16_t dim = fitClass == 1 ? 1 : 2;
                    const auto plain = layoutOf(fitClass, model, nc, dim, false, imask);
                    const auto ticked = layoutOf(fitClass, model, nc, dim, true, imask);
                    // The checks below compare the two layouts, which makes sense only if both
                    // calls were refused or accepted alike. A mismatch ends the whole test, not
                    // just this combination.
                    ASSERT_EQ(plain.refusal, ticked.refusal);
                    EXPECT_EQ(plain.refusal == Refusal::NotOffered, !layouts::isOffered(fitClass, model));
                    // Still reached by offered models, such as the centred model 13, that are
                    // refused for another reason.
                    if (plain.refusal != Refusal::None) continue;
                    const auto& P = plain.layout;
                    const auto& T = ticked.layout;
                    EXPECT_EQ(P.code[1], 10);
                    // A positive kdisp in the unticked layout marks a model that admits the
                    // parameter. With 3 codes and kdisp above 0 the ticked layout must have 4,
                    // with its kdisp at 4; with kdisp 0 it stays at 3.
                    EXPECT_EQ(T.count, P.count + (P.kdisp > 0 ? 1 : 0)) << fitClass << "/" << model;
                    if (P.kdisp > 0) {
                        EXPECT_EQ(T.kdisp, T.count);
                        // Unused slots hold 0 too, so this proves something only together with the
                        // count check above.
                        EXPECT_EQ(T.code[T.count], 0);
                    }
                    // Reads up to index 30, so the code array must reach at least that far.
                    for (int k = T.count + 1; k <= 30; ++k) EXPECT_EQ(T.code[k], 0);
                }
}

TEST(ModelLayouts, CataloguesOfferElevenAndThirtyThreeModels) {
    int one = 0, two = 0;
    for (int16_t m = 1; m <= 41; ++m) {
        one += layouts::isOffered(1, m);
        two += layouts::isOffered(2, m);
        // Classes 2 and 3 must offer the same models, so counting class 2 covers both.
        EXPECT_EQ(layouts::isOffered(2, m), layouts::isOffered(3, m));
        if (layouts::isOffered(2, m)) {
            EXPECT_FALSE(layouts::modelName(2, m).empty());
        }
    }
    EXPECT_EQ(one, 11);
    // The eight left out are 17, 18, 19, 28, 29, 30, 40 and 41.
    EXPECT_EQ(two, 41 - 8);
    EXPECT_EQ(layouts::modelName(1, 11), "lorentz_ext1");
    EXPECT_EQ(layouts::modelName(2, 39), "Guinier-Porod_3");
    // A name does not imply an offer: model 18 is refused, yet keeps its name.
    EXPECT_EQ(layouts::modelName(3, 18), "cyl_rhomb");
}

TEST(ModelLayouts, NameTable) {
    const auto names = layouts::parameterNames();
    // Stops the test on a wrong size, because the lines below index up to 46. The index is the
    // parameter code itself.
    ASSERT_EQ(names.size(), 47u);
    EXPECT_EQ(names[0], "");
    // The trailing space belongs to the name and is compared exactly.
    EXPECT_EQ(names[9], "background ");
    EXPECT_EQ(names[10], "Intensity");
    EXPECT_EQ(names[12], "tilt");
    EXPECT_EQ(names[8], "centre");
    EXPECT_EQ(names[16], "square_dist");
    EXPECT_EQ(names[17], "triangle_dist");
    EXPECT_EQ(names[18], "LifSly_dist");
    EXPECT_EQ(names[20], "1/r_w_dist");
    EXPECT_EQ(names[29], "angle_V");
    EXPECT_EQ(names[43], "alpha");
    EXPECT_EQ(names[44], "radius");
    EXPECT_EQ(names[45], "axial_ratio");
    EXPECT_EQ(names[46], "length");
    // Codes an older block may still carry get a name; the unused ones stay empty.
    EXPECT_FALSE(names[25].empty());
    EXPECT_FALSE(names[26].empty());
    EXPECT_NE(names[25], names[26]);
    EXPECT_EQ(names[27], "");
    EXPECT_EQ(names[30], "");
    // The lengths among them, which the result units convert: the positions, and the widths (not the
    // angular width 6 of the polar models).
    std::vector<int16_t> positions, widths;
    // Starts one below and ends one above the codes 0 to 46, so measureOf must accept both
    // outsiders and class them as neither measure.
    for (int16_t code = -1; code <= 47; ++code) {
        if (layouts::measureOf(code) == layouts::Measure::Position) positions.push_back(code);
        if (layouts::measureOf(code) == layouts::Measure::Width) widths.push_back(code);
    }
    // The codes were collected in ascending order, so the lists compare directly. Code 4, the
    // theta centre, is an angle and stays out.
    EXPECT_EQ(positions, (std::vector<int16_t>{1, 2, 3}));
    // Radius 44 and length 46 are in, while 45 between them is a ratio and is not.
    EXPECT_EQ(widths, (std::vector<int16_t>{5, 31, 32, 33, 34, 41, 42, 44, 46}));
}

TEST(ModelLayouts, CentreBoundsAreSymmetricAroundTheValue) {
    struct B {
        double v, low, high;
    };
    // The samples fit a margin of 0.7 times the magnitude, but at least 1: 64.5 gives 45.15, hence
    // 19.35 and 109.65, while 0.5 would give 0.35 and gets 1.
    for (const B& b :
         {B{100, 30, 170}, B{-50, -85, -15}, B{0, -1, 1}, B{0.5, -0.5, 1.5}, B{64.5, 19.35, 109.65}}) {
        const auto [low, high] = layouts::centreBounds(b.v);
        EXPECT_NEAR(low, b.low, 1e-12) << b.v;
        EXPECT_NEAR(high, b.high, 1e-12) << b.v;
        // The value must lie strictly inside, even at 0, where a purely proportional margin would
        // vanish.
        EXPECT_LT(low, b.v);
        EXPECT_GT(high, b.v);
    }
}

// An empty message means the numbers fit. Each limit is tried on both sides: 43 against 44 for the
// last argument, and for the first 9 against 10 with the flag set, 50 against 51 without it. Zero
// is refused as well.
TEST(ModelLayouts, LimitsOfTheTables) {
    EXPECT_EQ(layouts::limitMessage(1, true, 43), "");
    EXPECT_EQ(layouts::limitMessage(9, true, 10), "");
    EXPECT_EQ(layouts::limitMessage(50, false, 10), "");
    EXPECT_NE(layouts::limitMessage(1, false, 44), "");
    EXPECT_NE(layouts::limitMessage(10, true, 10), "");
    EXPECT_NE(layouts::limitMessage(51, false, 10), "");
    EXPECT_NE(layouts::limitMessage(0, false, 10), "");
}

} // namespace
