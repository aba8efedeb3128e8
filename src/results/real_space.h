#pragma once
// Geometry of the real-space sketch of fitted spheres and ellipsoids: the controls, the scale bar and the
// shapes on the 200 x 200 pixel surface. Pure functions of plain inputs; the drawing is the caller's.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace realspace {

struct Rect {
    int left = 0, top = 0, width = 0, height = 0;
};

// The controls inside the picture box, in its pixels: the view button, "scale:", the scale box and the
// bar's length label.
struct Controls {
    Rect button, scaleLabel, scaleBox, lengthLabel;
};
Controls controls();
// Caption of the view button for a mode (1 shape, 2 density); the design caption for any other.
std::string modeCaption(int32_t mode);
// The view after a click: 1 and 2 swap, any other mode stays.
int32_t toggledMode(int32_t mode);

struct ScaleBar {
    int x1 = 0, x2 = 0, y = 0;
    std::string caption; // " 100 nm", " 200 nm", " 1 m", " 20 nm" or " 10 nm"
    std::string font;    // "Symbol" draws the m of " 1 m" as mu
};
ScaleBar scaleBar(float RSscale, float form3ratio);

// Whether the panel sketches a function of this model name (a sphere or one of two ellipsoids).
bool sketched(const std::string& modelName);

// One function of the model as the results panel shows it.
struct SketchFunction {
    std::optional<std::string> label; // caption of its function-name label; none when the label is missing
    int16_t count = 0;                // its number of parameters
    std::vector<int16_t> codes;       // codes[p - 1]: name code of position p
};

struct SketchInput {
    int32_t mode = 1; // 1 shape view, 2 density view
    float RSscale = 0, form3ratio = 1;
    int widthTwips = 0, heightTwips = 0; // of the picture box
    int16_t backgroundCount = 0;         // parameters before the first function
    std::vector<SketchFunction> functions;
    std::vector<double> parr; // parr[i - 1]: parameter i (1..43)
    // Q of a size value for a name code; the program passes cellToQ(value, code, 0).
    std::function<float(float value, int16_t code)> toQ;
};

struct Shape {
    enum Kind { Ellipse, Rectangle } kind = Ellipse;
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    int colour = 1; // core or shell number, 1..4
    int function = 0;
};
std::vector<Shape> sketchShapes(const SketchInput& in);
// The input of the fitted model as the program holds it (nfunc, nptyp, iparcode, parr, iRSmode, RSscale,
// form3ratio; sizes by cellToQ), with the captions of the function-name labels (labels[f - 1]) and the
// picture box's size.
SketchInput programSketchInput(const std::vector<std::optional<std::string>>& labels, int widthTwips,
                               int heightTwips);
// Fill colour (red, green, blue) of a core or shell number.
struct Rgb {
    int r, g, b;
};
Rgb shapeColour(int n);

} // namespace realspace
