#pragma once
// The off-screen drawing surface: a main surface with its pen, brush, font and text state, and three
// index surfaces (map, graph, real space) built from arrays of palette indexes, on which the program
// draws its lines, arrows, symbols and shapes before painting them into a picture box.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/gdi.h"
#include "state/arrays.h"

class QImage;
namespace forms {
class PictureBox;
}

// A font object as the windows' controls describe fonts.
struct FontObject {
    std::string Name = "MS Sans Serif";
    double Size = 8.25; // points
    bool Bold = false, Italic = false, Underline = false, Strikethrough = false;
    int32_t Weight = 400;
    int32_t Charset = 0;
};

// A picture object: an image that owns its pixels.
using Picture = std::shared_ptr<const QImage>;

class dataVirtualDC {
public:
    dataVirtualDC();
    ~dataVirtualDC();
    dataVirtualDC(const dataVirtualDC&) = delete;
    dataVirtualDC& operator=(const dataVirtualDC&) = delete;

    // Properties (reads, then assignments with their effects).
    int32_t Width() const { return width_; }
    int32_t height() const { return height_; }
    int32_t BackColor() const { return backColor_; }
    const FontObject* Font() const { return font_ ? &*font_ : nullptr; }
    gdi::HDC hdc() const { return hdc_; }
    Picture GetPicture() const; // a copy of the whole main surface
    void Width(int32_t v) { width_ = v; }
    void height(int32_t v) { height_ = v; }
    void BackColor(int32_t color);
    void ForeColor(int32_t color);
    void Font(const FontObject& font);
    void hdc(gdi::HDC dc) { hdc_ = dc; }
    void SetPicture(Picture picture) { picture_ = std::move(picture); }
    int32_t PenStyle() const { return penStyle_; }
    int32_t PenWidth() const { return penWidth_; }
    int32_t PenColor() const { return penColor_; }
    void PenStyle(int32_t v);
    void PenWidth(int32_t v);
    void PenColor(int32_t v);
    int32_t BackMode() const { return backMode_; }
    void BackMode(int32_t v);
    int32_t BkColor() const { return bkColor_; }
    void BkColor(int32_t v);
    int32_t BrushStyle() const { return brushStyle_; }
    int32_t BrushColor() const { return brushColor_; }
    int32_t BrushHatch() const { return brushHatch_; }
    void BrushStyle(int32_t v);
    void BrushColor(int32_t v);
    void BrushHatch(int32_t v);

    // Main surface.
    void CreateMyDC(int32_t width, int32_t height);
    void PaintToDC(gdi::HDC dest, int32_t left, int32_t top);
    void DrawImageToVirtualDC(const Picture& obj, int32_t left, int32_t top, int32_t oWidth, int32_t oHeight,
                              int32_t iwidth, int32_t iheight);
    // The third and fourth arguments are the right and bottom edges.
    void DrawText(const std::string& text, int32_t left, int32_t top, int32_t right, int32_t bottom,
                  const FontObject* font, int32_t style);
    void DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool fillRect = false);
    void DrawGradient(int32_t color1, int32_t color2, int32_t left, int32_t top, int32_t width,
                      int32_t height, int32_t tType);
    void InvertArea(int32_t left, int32_t top, int32_t width, int32_t height);
    void CreateFromPictureBox(forms::PictureBox& pct);
    void Cls();
    void SetPixel(int32_t x, int32_t y, int32_t color);
    int32_t GetPixel(int32_t x, int32_t y) const;
    void DrawFocusRect(int32_t left, int32_t top, int32_t width, int32_t height);
    void DrawEllipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void DrawRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void DrawRoundRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3);
    void DrawEdge(int32_t left, int32_t top, int32_t width, int32_t height, int32_t edge, int32_t flags);
    void DestroyDC();

    // Index surfaces: pixel (x, y) of a w x h surface takes data(x * h + y + 1); a 0 becomes 1 in data.
    void DrawDataToVirtualDC(Array1<int16_t>& data, int16_t width, int16_t height);
    void DrawGraphToVirtualDC(Array1<int16_t>& data, int16_t width, int16_t height);
    void DrawGraphRSToVirtualDC(Array1<int16_t>& data, int16_t width, int16_t height);
    gdi::HDC hdcmap() const { return map_.dc; }
    gdi::HDC hdcgraph() const { return graph_.dc; }
    gdi::HDC hdcgraphRS() const { return graphRS_.dc; }
    void PaintMapToDC(gdi::HDC dest, int32_t left, int32_t top);
    void PaintGraphToDC(gdi::HDC dest, int32_t left, int32_t top);
    void PaintGraphRSToDC(gdi::HDC dest, int32_t left, int32_t top);

    // Drawing on the index surfaces. Rectangles given by two corners; colours as 0x00BBGGRR or r, g, b.
    void FillArea(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t color);
    void DrawRectangleMap(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t ir, int32_t ig, int32_t ib);
    void DrawEllipseMap(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t ir, int32_t ig, int32_t ib);
    void DrawCEllipseMap(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void DrawEllipseGraphRS(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t ircol, int32_t igcol,
                            int32_t ibcol);
    void DrawRectangleGraphRS(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t ircol, int32_t igcol,
                              int32_t ibcol);
    void DrawRectangleGraph(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t color);
    void DrawPolygoneMap(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3, int32_t x4,
                         int32_t y4, int32_t ir, int32_t ig, int32_t ib);
    void DrawCPolygoneMap(int16_t npoly, int16_t kfill);
    void DrawLineMap(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    void DrawLineGraph(int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    // styp: "Map", "Graph", "GraphRS" (DrawLinePC only), anything else the main surface.
    void DrawLineP(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const std::string& styp);
    void DrawLinePC(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const std::string& styp);
    void DrawArrowP(int32_t jx1, int32_t jy1, int32_t jx2, int32_t jy2, int32_t ia, const std::string& styp);
    void DrawArrowPcol(int32_t jx1, int32_t jy1, int32_t jx2, int32_t jy2, int32_t ia,
                       const std::string& styp, int32_t ir, int32_t ig, int32_t ib);
    void DrawTextMap(const std::string& text, int32_t left, int32_t top, int32_t right, int32_t bottom,
                     int32_t theAngle, const FontObject* font, int32_t style);
    void DrawTextGraph(const std::string& text, int32_t left, int32_t top, int32_t right, int32_t bottom,
                       const FontObject* font, int32_t style);

private:
    struct IndexSurface {
        gdi::HDC dc = 0;
        gdi::HBITMAP bitmap = 0, displaced = 0;
    };
    void buildIndexSurface(IndexSurface& surface, Array1<int16_t>& data, int16_t width, int16_t height);
    void releaseIndexSurface(IndexSurface& surface);
    void paintIndexSurface(const IndexSurface& surface, gdi::HDC dest, int32_t left, int32_t top);
    gdi::HDC surfaceNamed(const std::string& styp, bool withGraphRS) const;
    void remakePen();
    void remakeBrush();
    void selectFont(const FontObject& font);
    gdi::LOGFONT logFont(const FontObject& font, gdi::HDC dc) const;
    // The temporary pen and brush of a shape drawn on an index surface.
    struct ShapeObjects {
        gdi::HDC dc = 0;
        gdi::HPEN pen = 0;
        gdi::HBRUSH brush = 0;
        gdi::HGDIOBJ displacedPen = 0, displacedBrush = 0;
    };
    ShapeObjects beginShape(gdi::HDC dc, bool withBrush);
    void endShape(const ShapeObjects& shape);
    // A rectangle or an ellipse with a temporary pen of the current line width and colour, filled in
    // that colour when `withBrush`.
    void drawShape(gdi::HDC dc, bool ellipse, bool withBrush, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
    // The shapes drawn under a fill switch (`ifill`): 0 and 1 take the pen width and `colour`, other
    // values keep the line as it was. True when the shape is filled (1).
    bool fillSwitchPen(int16_t fill, int32_t colour);
    // A solid line of one pixel in the colour (r, g, b).
    void thinPen(int32_t r, int32_t g, int32_t b);
    void arrow(int32_t jx1, int32_t jy1, int32_t jx2, int32_t jy2, int32_t ia, int fanLines,
               void (dataVirtualDC::*line)(int32_t, int32_t, int32_t, int32_t, const std::string&),
               const std::string& styp);
    void drawTextOn(gdi::HDC dc, const std::string& text, int32_t left, int32_t top, int32_t right,
                    int32_t bottom, const FontObject* font, int32_t style);
    // An object still selected in one of the index surfaces is deleted once it is taken out.
    void deleteObject(gdi::HGDIOBJ object);
    void deleteDeferred();
    std::vector<gdi::HGDIOBJ> deferred_;

    int32_t height_ = 0, width_ = 0;
    int32_t foreColor_ = 0, backColor_ = 0;
    std::unique_ptr<FontObject> font_;
    gdi::HDC hdc_ = 0;
    gdi::HBITMAP hBmp_ = 0;
    Picture picture_;
    gdi::HBITMAP hBmpOld_ = 0;
    gdi::HFONT hFontOld_ = 0, hFont_ = 0;
    gdi::HPEN hPen_ = 0;
    int32_t penWidth_ = 1, penStyle_ = 0, penColor_ = 0;
    int32_t lineWidth_ = 0, lineStyle_ = 0, lineColor_ = 0;
    int32_t backMode_ = 1, bkColor_ = 0;
    gdi::HBRUSH hBrush_ = 0;
    int32_t brushStyle_ = 1, brushHatch_ = 0, brushColor_ = 0;
    IndexSurface map_, graph_, graphRS_;
};
