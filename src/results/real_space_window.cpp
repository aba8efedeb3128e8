// The real-space sketch on the workspace.

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "app/logs.h"
#include "app/numeric_text.h"
#include "graphics/virtual_dc.h"
#include "platform/forms/message_box.h"
#include "platform/numtext.h"
#include "results/real_space.h"
#include "state/program_state.h"
#include "workspace/form3.h"

namespace {

constexpr int kEnter = 13;
constexpr int kSurface = 200; // pixels each way

void place(forms::Control& c, const realspace::Rect& r) {
    c.Move(r.left, r.top, r.width, r.height);
}

std::string corners(const realspace::Shape& s, const realspace::Rgb& c) {
    return "lx1=" + plainText(s.x1) + "  ly1=" + plainText(s.y1) + "  lx2=" + plainText(s.x2) +
           "  ly2=" + plainText(s.y2) + "  colors:" + plainText(c.r) + " " + plainText(c.g) + " " +
           plainText(c.b);
}

} // namespace

// Rebuilds the whole sketch from the current state: clears the virtual surface, places the
// controls, draws the bar and the shapes on that surface, and finally paints it into the picture
// box. Fitresults calls it after a fit with a sketchable function, and the scale box and view
// button call it again, so it must not rely on anything left by an earlier call.
int16_t Form3::fitresultsRS() {
    writeLog(" ");
    writeLog("FitresultsRS begins");
    Real_space.Visible(true);

    // A fresh surface in palette colour 1: nothing of an earlier sketch survives.
    if (!g.vdcRS) g.vdcRS = std::make_shared<dataVirtualDC>();
    dataVirtualDC& dc = *g.vdcRS;
    // The buffer needs one element per pixel, 40000 in all; it is only reallocated when too small,
    // so the zeroing below has to run on each call.
    if (g.RSbuf.ubound() - g.RSbuf.lbound() + 1 < kSurface * kSurface) g.RSbuf.redim(1, kSurface * kSurface);
    for (long i = g.RSbuf.lbound(); i <= g.RSbuf.ubound(); ++i) g.RSbuf(i) = 0;
    dc.CreateMyDC(kSurface, kSurface);
    // Must come after the zeroing and after CreateMyDC, since it puts the buffer on the surface
    // just created.
    dc.DrawGraphRSToVirtualDC(g.RSbuf, kSurface, kSurface);
    Pct_RS.Refresh();

    if (g.nfunc > 0) {
        g.ifill = 1;
        Real_space.Enabled(true);
        Real_space.Visible(true);
        // Right of the widest error column of the results table (the rows present decide it).
        double right = -1;
        for (auto& [i, label] : LRvaluer) right = std::max(right, label->Left() + label->Width());
        // With no error labels, right is still -1 and the frame stays where it was.
        if (right >= 0) Real_space.Left(right + 100 * g.form3ratio);

        const realspace::Controls c = realspace::controls();
        place(CRS, c.button);
        CRS.Visible(true);
        LscaleRS.Caption("scale:");
        place(LscaleRS, c.scaleLabel);
        // Shows the scale in force, so after an accepted entry the box holds the stored
        // single-precision value as plainText writes it.
        TscaleRS.Text(plainText(g.RSscale));
        place(TscaleRS, c.scaleBox);
        place(LRSscale, c.lengthLabel);
        LRSscale.Visible(true);
        CRS.Caption(realspace::modeCaption(g.iRSmode));

        const realspace::ScaleBar bar = realspace::scaleBar(g.RSscale, g.form3ratio);
        writeLog("Fitresults scale length = " + plainText(bar.y - 50));
        LRSscale.FontName(bar.font);
        // In the Symbol face the m of " 1 m" is a mu: the label shows that glyph.
        LRSscale.Caption(bar.font == "Symbol" ? " 1 \u00B5m" : bar.caption);
        g.idashed = 0;
        dc.DrawLinePC(bar.x1, bar.y, bar.x2, bar.y, "GraphRS");
        Pct_RS.Refresh();
        writeLog("Fitresults scale drawing, ly2=" + plainText(bar.y));

        std::vector<std::optional<std::string>> labels;
        // Function labels start at index 1, as index 0 belongs to the background. A missing label
        // is stored as an empty entry, so that labels[f - 1] still matches function f.
        for (int f = 1; f <= g.nfunc; ++f)
            labels.push_back(LRFuncname.exists(f) ? std::optional(LRFuncname[f].Caption()) : std::nullopt);
        const realspace::SketchInput in = realspace::programSketchInput(
            labels, static_cast<int>(Pct_RS.Width()), static_cast<int>(Pct_RS.Height()));
        for (const realspace::Shape& s : realspace::sketchShapes(in)) {
            const realspace::Rgb colour = realspace::shapeColour(s.colour);
            if (s.kind == realspace::Shape::Ellipse)
                dc.DrawEllipseGraphRS(s.x1, s.y1, s.x2, s.y2, colour.r, colour.g, colour.b);
            else
                dc.DrawRectangleGraphRS(s.x1, s.y1, s.x2, s.y2, colour.r, colour.g, colour.b);
            // The index is valid because sketchShapes numbers functions from 1 and skips those
            // without a label. The rectangle of a sphere in the density view is not logged.
            const bool sphere = labels[s.function - 1] == "sphere";
            if (sphere && s.kind == realspace::Shape::Ellipse)
                writeLog("Draw a sphere: " + corners(s, colour));
            else if (!sphere)
                writeLog("Draw an ellipsoid. Shell(" + plainText(s.colour) + ")  " + corners(s, colour));
        }
    }

    // Painted on every call, so that a sketch without shapes clears the earlier one.
    dc.PaintGraphRSToDC(Pct_RS.hDC(), 1, 1);
    Pct_RS.Refresh();
    writeLog("FitresultsRS ends");
    return 0;
}

void Form3::CRS_Click() {
    RSmodeToggle();
}

// Nothing happens until Enter is pressed. The text is then checked, and either becomes the new
// scale and redraws the sketch, or is replaced by the scale still in force after a message.
void Form3::TscaleRS_KeyPress(int& key) {
    if (key != kEnter) return;
    const std::string text = TscaleRS.Text();
    const std::string checked = checkNumText(text, g.nValidNum);
    // badChar is read after checkNumText has run, so the two lines must keep this order; text that
    // fails either check leaves v empty.
    const std::optional<double> v = g.badChar == "0" ? strictNumber(checked) : std::nullopt;
    // A scale of 0 or below draws nothing or turns the shapes inside out: the last good one stays.
    const bool number = v && std::abs(*v) <= FLT_MAX;
    // The sign is tested after narrowing to float: 1e-60 is above 0 as a double but becomes 0 as a
    // float, and is refused.
    if (!number || !(static_cast<float>(*v) > 0)) {
        forms::MsgBox(number ? "The scale of the sketch must be a number above 0"
                             : "You typed a non valid character");
        TscaleRS.Text(plainText(g.RSscale));
        return;
    }
    // The cast is in range here because anything beyond FLT_MAX has been turned away above.
    g.RSscale = static_cast<float>(*v);
    fitresultsRS();
}

// Only the view changes; the parameters are read again from the program state, so no new fit is
// needed. A mode other than 1 or 2 stays as it is, but the sketch is still redrawn.
int16_t Form3::RSmodeToggle() {
    g.iRSmode = realspace::toggledMode(g.iRSmode);
    return fitresultsRS();
}
