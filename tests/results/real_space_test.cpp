#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "results/real_space.h"
#include "state/program_state.h"

namespace {

using realspace::Shape;

TEST(RealSpaceScaleBar, LengthAndCaptionFollowTheScale) {
    struct Case {
        float scale;
        int x1, x2;
        const char* caption;
        const char* font;
    } cases[] = {
        {0.005f, 91, 121, " 100 nm", "MS sans Serif"}, {0.002f, 91, 115, " 200 nm", "MS sans Serif"},
        {0.0005f, 91, 121, " 1 m", "Symbol"},          {0.02f, 91, 115, " 20 nm", "MS sans Serif"},
        {0.04f, 91, 115, " 10 nm", "MS sans Serif"},   {0.015f, 110, 200, " 100 nm", "MS sans Serif"},
    };
    for (const Case& c : cases) {
        const realspace::ScaleBar bar = realspace::scaleBar(c.scale, 1);
        EXPECT_EQ(bar.x1, c.x1) << c.scale;
        EXPECT_EQ(bar.x2, c.x2) << c.scale;
        EXPECT_EQ(bar.y, 23) << c.scale;
        EXPECT_EQ(bar.caption, c.caption) << c.scale;
        EXPECT_EQ(bar.font, c.font) << c.scale;
    }
}

TEST(RealSpaceControls, ModeButtonSwapsTheTwoViews) {
    EXPECT_EQ(realspace::toggledMode(1), 2);
    EXPECT_EQ(realspace::toggledMode(2), 1);
    EXPECT_EQ(realspace::toggledMode(3), 3);
    EXPECT_EQ(realspace::modeCaption(1), "shape");
    EXPECT_EQ(realspace::modeCaption(2), "density");
}

// A model with a background of 2, the given functions (3 parameters each unless said), size values
// whose Q is 2 pi / (10 x value) so that a size of s is 10 s Angstrom across.
struct Model {
    realspace::SketchInput in;
    Model(std::vector<std::pair<std::string, int>> functions, std::vector<double> parr) {
        in.RSscale = 0.01f;
        in.widthTwips = 2800;
        in.heightTwips = 3000;
        in.backgroundCount = 2;
        for (auto& [name, count] : functions)
            in.functions.push_back({name, static_cast<int16_t>(count), std::vector<int16_t>(count, 5)});
        in.parr = parr;
        in.parr.resize(43);
        in.toQ = [](float v, int16_t) {
            return v == 0 ? 0.0f : static_cast<float>(6.283185307179586 / (10 * v));
        };
    }
};

TEST(RealSpaceShapes, SpheresAreCentredPerFunctionAndReadAfterEveryEarlierFunction) {
    // gauss (3 parameters) then sphere: the sphere's intensity and radius are parr 6 and 7.
    Model m({{"gauss", 3}, {"sphere", 2}}, {0, 0, 1, 1, 1, 5, 30, 2});
    std::vector<Shape> s = realspace::sketchShapes(m.in);
    ASSERT_EQ(s.size(), 1u);
    // step round(2800 / 40) = 70, centres 65 and 135; radius 300 A at 0.01 -> 3 px; y0 = 3000 / 30.
    EXPECT_EQ(s[0].function, 2);
    EXPECT_EQ(s[0].kind, Shape::Ellipse);
    EXPECT_EQ(std::vector<int>({s[0].x1, s[0].y1, s[0].x2, s[0].y2}), std::vector<int>({132, 97, 138, 103}));
    // Density view: a bar of the radius across and the intensity high, from y0 = 3000 / 18.
    m.in.mode = 2;
    s = realspace::sketchShapes(m.in);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].kind, Shape::Rectangle);
    EXPECT_EQ(std::vector<int>({s[0].x1, s[0].y1, s[0].x2, s[0].y2}), std::vector<int>({135, 167, 138, 167}));
    m.in.RSscale = 1;
    EXPECT_EQ(realspace::sketchShapes(m.in)[0].y2, 167 - 5);
    // One function alone sits at 2800 / 30 + 20.
    Model one({{"sphere", 2}}, {0, 0, 1, 30, 2});
    EXPECT_EQ(realspace::sketchShapes(one.in)[0].x1, 113 - 3);
}

TEST(RealSpaceShapes, ShellsStackUpwardsInTheDensityView) {
    // ellipsoid_Vsh with 7 parameters after a background of 2: core (2: size 10, 3: contrast 2) and
    // shells of weight w = position 2n and size position 2n + 1. What follows belongs to the next
    // function and is neither drawn nor counted in the total.
    std::vector<double> parr = {0, 0, 1, 10, 2, 1, 20, 0, 30, 7, 7, 7, 7};
    Model m({{"ellipsoid_Vsh", 7}}, parr);
    std::vector<Shape> shape = realspace::sketchShapes(m.in);
    ASSERT_EQ(shape.size(), 3u); // shell 3 has weight 0 but a size: drawn
    m.in.parr[2 + 7 - 1] = 0;    // shell 3 size 0: not drawn
    shape = realspace::sketchShapes(m.in);
    ASSERT_EQ(shape.size(), 2u);
    EXPECT_EQ(shape[1].colour, 2);
    // Total T = 10^2 x 2 + 2 x 20^2 x 1 = 1000; core 200 -> 20 px, shell 2 800 -> 80 px, stacked.
    m.in.mode = 2;
    shape = realspace::sketchShapes(m.in);
    ASSERT_EQ(shape.size(), 2u);
    EXPECT_EQ(shape[0].y1, 167);
    EXPECT_EQ(shape[0].y2, 147);
    EXPECT_EQ(shape[1].y1, 147);
    EXPECT_EQ(shape[1].y2, 67);
    EXPECT_EQ(shape[1].x2 - shape[1].x1, 2 * 2); // size 20 -> 200 A -> 2 px either side
}

TEST(RealSpaceShapes, UndrawableFunctionsAreSkipped) {
    const std::vector<double> parr = {0, 0, 1, 30, 2, 1, 30, 2};
    // Intensity 0.
    EXPECT_TRUE(realspace::sketchShapes(Model({{"sphere", 2}}, {0, 0, 0, 30, 2}).in).empty());
    // A size whose Q is 0: the sphere is skipped, the next one drawn.
    Model q0({{"sphere", 2}, {"sphere", 2}}, parr);
    q0.in.toQ = [](float v, int16_t code) { return code == 7 ? 0.0f : 1 / v; };
    q0.in.functions[0].codes = {7, 7, 7};
    std::vector<Shape> s = realspace::sketchShapes(q0.in);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_EQ(s[0].function, 2);
    // A missing label, a name not sketched, too few parameters for the shape, parameters past 43.
    Model missing({{"sphere", 2}, {"sphere", 2}}, parr);
    missing.in.functions[0].label.reset();
    missing.in.functions[1].label = "gauss";
    EXPECT_TRUE(realspace::sketchShapes(missing.in).empty());
    EXPECT_TRUE(realspace::sketchShapes(Model({{"ellipsoid_V", 2}}, parr).in).empty());
    Model late({{"sphere", 2}}, parr);
    late.in.backgroundCount = 42;
    EXPECT_TRUE(realspace::sketchShapes(late.in).empty());
    // A density view of ellipsoids whose total contrast is 0 draws nothing; the shape view still does.
    Model flat({{"ellipsoid_Vsh", 7}}, {0, 0, 1, 10, 1, -1, 10, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(realspace::sketchShapes(flat.in).size(), 2u);
    flat.in.mode = 2;
    EXPECT_TRUE(realspace::sketchShapes(flat.in).empty());
}

} // namespace

namespace {

TEST(RealSpaceShapes, TheProgramsModelIsReadWithItsLabels) {
    g = ProgramState{};
    g.idimf = 2;
    g.pil = 1;
    g.ratioCellDist = 0.001;
    g.form3ratio = 1;
    g.RSscale = 0.01f;
    g.iRSmode = 1;
    g.nfunc = 2;
    g.nptyp(0) = 1;
    g.nptyp(1) = 4;
    g.nptyp(2) = 2;
    g.iparcode(2, 1) = 10;
    g.iparcode(2, 2) = 5;
    g.parr(6) = 1; // after the background and the four parameters of function 1
    g.parr(7) = 2;
    g.parr(8) = 1000; // the next function's: not read
    const realspace::SketchInput in = realspace::programSketchInput({"gauss", "sphere"}, 2800, 3000);
    const std::vector<Shape> s = realspace::sketchShapes(in);
    ASSERT_EQ(s.size(), 1u);
    // Q = sin(0.002) of the radius 2 -> 2 pi / Q = 3141.6 A -> 31 px at 0.01.
    EXPECT_EQ(s[0].x2 - s[0].x1, 2 * 31);
    // The second label is missing: nothing is sketched.
    EXPECT_TRUE(realspace::sketchShapes(realspace::programSketchInput({"gauss"}, 2800, 3000)).empty());
}

} // namespace
