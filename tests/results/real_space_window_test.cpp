#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>
#include <cmath>
#include <string>
#include <vector>

#include "fit_setup/fit_model_fixture.h"
#include "platform/forms/message_box.h"
#include "results/real_space.h"
#include "support/sphere_model.h"

namespace {

constexpr int kEnter = 13;

// A background and a centred sphere (intensity, radius) of 2 cells on a detector whose cells are 0.01 A-1
// apart: 2 pi / 0.02 = 314 A, 16 pixels at the scale 0.05.
class RealSpaceWindow : public FitModelTest {
protected:
    void SetUp() override {
        FitModelTest::SetUp();
        sphereInTheResultsPanel();
        g.form3ratio = 1;
        g.RSscale = 0.05f;
        w().LRFuncname.Load(1).Caption("sphere");
        // The window loaded before the screen scale was known: its sizes at a scale of 1.
        w().Real_space.Move(11000, 120, 3000, 3000);
        w().Pct_RS.Move(50, 200, 2800, 2700);
        forms::clearMessages();
    }
    Form3& w() { return forms::form<Form3>(); }
    // Colour of surface pixel (x, y) as the picture shows it (the surface lies at (1, 1)).
    QRgb pixel(int x, int y) { return w().Pct_RS.image().pixel(x + 1, y + 1) & 0xFFFFFF; }
    // The centre of the sketched sphere on the surface.
    std::pair<int, int> centre() {
        realspace::SketchInput in = realspace::programSketchInput(
            {"sphere"}, static_cast<int>(w().Pct_RS.Width()), static_cast<int>(w().Pct_RS.Height()));
        const std::vector<realspace::Shape> s = realspace::sketchShapes(in);
        EXPECT_EQ(s.size(), 1u);
        return {(s[0].x1 + s[0].x2) / 2, (s[0].y1 + s[0].y2) / 2};
    }
};

TEST_F(RealSpaceWindow, TheSphereIsDrawnAndAnEmptySketchClearsIt) {
    const auto [x, y] = centre();
    ASSERT_EQ(w().fitresultsRS(), 0);
    EXPECT_TRUE(w().Real_space.Visible());
    const QRgb blank = pixel(5, 170); // nothing is drawn there
    EXPECT_EQ(pixel(x, y), qRgb(250, 60, 2) & 0xFFFFFF);
    EXPECT_EQ(pixel(x + 10, y), pixel(x, y));
    EXPECT_EQ(pixel(x + 20, y), blank);
    EXPECT_EQ(w().TscaleRS.Text(), "0.05");
    EXPECT_EQ(w().LRSscale.Caption(), " 10 nm");
    EXPECT_EQ(w().CRS.Caption(), "shape");

    // Without an intensity nothing is drawn: the earlier sphere used to stay on screen.
    g.parr(2) = 0;
    w().fitresultsRS();
    EXPECT_EQ(pixel(x, y), blank);
}

// The sketch stands right of the widest error column, whichever rows exist.
TEST_F(RealSpaceWindow, TheSketchStandsRightOfTheErrorColumn) {
    w().LRvaluer[0].Move(100, 0, 500, 200);
    w().LRvaluer.Load(2).Move(300, 400, 900, 200);
    g.ipic = 1; // the row of MP - ipic - 1 does not exist
    w().fitresultsRS();
    EXPECT_EQ(w().Real_space.Left(), 1300);
}

TEST_F(RealSpaceWindow, TheViewButtonSwapsShapeAndDensity) {
    w().fitresultsRS();
    const auto [x, y] = centre();
    w().CRS.onClick();
    EXPECT_EQ(g.iRSmode, 2);
    EXPECT_EQ(w().CRS.Caption(), "density");
    // A bar now, 50 pixels high on the line 2700 / 18 = 150, right of the centre.
    EXPECT_EQ(pixel(x - 5, y - 10), pixel(5, 170));
    EXPECT_EQ(pixel(x - 5, 140), pixel(5, 170));
    EXPECT_EQ(pixel(x + 5, 140), qRgb(250, 60, 2) & 0xFFFFFF);
    EXPECT_EQ(pixel(x + 5, 90), pixel(5, 170));
    w().CRS.onClick();
    EXPECT_EQ(g.iRSmode, 1);
    EXPECT_EQ(w().CRS.Caption(), "shape");
    EXPECT_EQ(pixel(x - 5, y - 10), qRgb(250, 60, 2) & 0xFFFFFF);
}

TEST_F(RealSpaceWindow, OnlyEnterTakesTheScaleAndABadOneIsRefused) {
    w().fitresultsRS();
    int key = '1';
    w().TscaleRS.Text("0.005");
    w().TscaleRS.onKeyPress(key);
    EXPECT_EQ(g.RSscale, 0.05f);

    key = kEnter;
    w().TscaleRS.onKeyPress(key);
    EXPECT_EQ(g.RSscale, 0.005f);
    EXPECT_EQ(w().LRSscale.Caption(), " 100 nm");

    // A refused scale keeps the last good one, in the box and in the sketch: "-1" used to fill the
    // sketch solid red under a bar reading 1 micrometre, "0" to draw nothing, both without a word.
    const std::string nonValid = "You typed a non valid character";
    const std::string notAbove0 = "The scale of the sketch must be a number above 0";
    const struct {
        const char* text;
        const std::string& message;
    } refused[] = {{"0.0x", nonValid}, {"", nonValid},   {"1-2", nonValid},     {"abc", nonValid},
                   {"-1", notAbove0},  {"0", notAbove0}, {"-0.005", notAbove0}, {"0E5", notAbove0}};
    const auto [x, y] = centre();
    const QRgb sphere = pixel(x, y), outside = pixel(5, 170);
    for (const auto& bad : refused) {
        forms::clearMessages();
        w().TscaleRS.Text(bad.text);
        w().TscaleRS.onKeyPress(key);
        EXPECT_EQ(forms::shownMessages(), std::vector<std::string>{bad.message}) << bad.text;
        EXPECT_EQ(w().TscaleRS.Text(), "0.005") << bad.text;
        EXPECT_EQ(g.RSscale, 0.005f) << bad.text;
        EXPECT_EQ(w().LRSscale.Caption(), " 100 nm") << bad.text;
        EXPECT_EQ(pixel(x, y), sphere) << bad.text;
        EXPECT_EQ(pixel(5, 170), outside) << bad.text;
    }
}

} // namespace
