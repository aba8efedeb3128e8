#pragma once
// Device contexts over QImage, with the semantics the program's drawing code was written for: memory
// contexts and bitmaps, one selected pen, brush, font and bitmap per context, selection that returns
// the object it displaced, objects that are released exactly once, lines without their end pixel,
// rectangles and ellipses without their right and bottom edges, colours as 0x00BBGGRR values.
//
// Objects are numbered handles (0 = none). A context made for an outside image (a picture box's
// persistent image) draws into that image without owning it.

#include <cstdint>
#include <string>
#include <vector>

class QImage;

namespace gdi {

using COLORREF = uint32_t; // 0x00BBGGRR
using HGDIOBJ = uint32_t;
using HDC = uint32_t;
using HBITMAP = uint32_t;
using HPEN = uint32_t;
using HBRUSH = uint32_t;
using HFONT = uint32_t;

constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;
constexpr COLORREF RGB(int r, int g, int b) {
    return static_cast<COLORREF>((r & 0xFF) | (g & 0xFF) << 8 | (b & 0xFF) << 16);
}

struct POINT {
    int32_t x = 0, y = 0;
};
struct SIZE {
    int32_t cx = 0, cy = 0;
};
struct RECT {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
};
// The vertical metrics of the selected font, in pixels.
struct TEXTMETRIC {
    int32_t tmHeight = 0, tmAscent = 0, tmDescent = 0;
};

// Pen styles (a dash style is drawn dashed only by a 1-pixel pen; wider ones draw solid).
enum PenStyle { PS_SOLID = 0, PS_DASH = 1, PS_DOT = 2, PS_DASHDOT = 3, PS_DASHDOTDOT = 4, PS_NULL = 5 };
// Brush styles and hatches.
enum BrushStyle { BS_SOLID = 0, BS_HOLLOW = 1, BS_HATCHED = 2 };
enum HatchStyle {
    HS_HORIZONTAL = 0,
    HS_VERTICAL = 1,
    HS_FDIAGONAL = 2,
    HS_BDIAGONAL = 3,
    HS_CROSS = 4,
    HS_DIAGCROSS = 5
};
struct LOGBRUSH {
    uint32_t lbStyle = BS_SOLID;
    COLORREF lbColor = 0;
    int32_t lbHatch = 0;
};

// Background modes.
enum BkMode { TRANSPARENT = 1, OPAQUE = 2 };

// Text alignment (SetTextAlign): the reference point of TextOut.
enum TextAlign : uint32_t {
    TA_LEFT = 0,
    TA_TOP = 0,
    TA_UPDATECP = 1,
    TA_RIGHT = 2,
    TA_CENTER = 6,
    TA_BOTTOM = 8,
    TA_BASELINE = 24
};
// DrawText format flags.
enum DrawTextFormat : uint32_t {
    DT_LEFT = 0,
    DT_TOP = 0,
    DT_CENTER = 1,
    DT_RIGHT = 2,
    DT_VCENTER = 4,
    DT_BOTTOM = 8,
    DT_WORDBREAK = 16,
    DT_SINGLELINE = 32,
    DT_NOCLIP = 256,
    DT_CALCRECT = 1024,
    DT_NOPREFIX = 2048
};
// DrawEdge edge kinds and border flags.
enum EdgeKind : uint32_t {
    BDR_RAISEDOUTER = 1,
    BDR_SUNKENOUTER = 2,
    BDR_RAISEDINNER = 4,
    BDR_SUNKENINNER = 8,
    EDGE_RAISED = 5,
    EDGE_SUNKEN = 10,
    EDGE_ETCHED = 6,
    EDGE_BUMP = 9
};
enum EdgeFlags : uint32_t { BF_LEFT = 1, BF_TOP = 2, BF_RIGHT = 4, BF_BOTTOM = 8, BF_RECT = 15 };

// Raster operations of BitBlt and StretchBlt.
constexpr uint32_t SRCCOPY = 0x00CC0020;
constexpr uint32_t SRCINVERT = 0x00660046;

// Font record: height in pixels (negative: the character height; positive: the cell height),
// escapement in tenths of a degree (0, 900, -900 are drawn rotated), weight 400 normal, 700 bold.
struct LOGFONT {
    bool operator==(const LOGFONT&) const = default;
    int32_t lfHeight = 0, lfWidth = 0, lfEscapement = 0, lfOrientation = 0, lfWeight = 400;
    uint8_t lfItalic = 0, lfUnderline = 0, lfStrikeOut = 0, lfCharSet = 0;
    uint8_t lfOutPrecision = 0, lfClipPrecision = 0, lfQuality = 0, lfPitchAndFamily = 0;
    char lfFaceName[32] = {};
};

// Contexts and bitmaps.
HDC GetDC(); // the screen's context, borrowed: give it back with ReleaseDC
int ReleaseDC(HDC hdc);
HDC CreateCompatibleDC(HDC hdc); // a memory context holding a 1 x 1 bitmap until one is selected
HBITMAP CreateCompatibleBitmap(HDC hdc, int32_t width, int32_t height); // pixels not initialised
bool DeleteDC(HDC hdc);
// A context that draws into an outside image (not owned; the image must outlive the context).
HDC CreateImageDC(QImage* image);
// The image a context draws into (its selected bitmap, or the outside image); nullptr when none.
QImage* imageOf(HDC hdc);
QImage* bitmapImage(HBITMAP bitmap);

// Objects.
HPEN CreatePen(int32_t style, int32_t width, COLORREF color);
HBRUSH CreateSolidBrush(COLORREF color);
HBRUSH CreateHatchBrush(int32_t hatch, COLORREF color);
HBRUSH CreateBrushIndirect(const LOGBRUSH& brush);
HFONT CreateFontIndirect(const LOGFONT& font);
// Selects a pen, brush, font or bitmap; returns the object of that kind it displaced (0 on failure).
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object);
// Releases an object; false when it is unknown, already released, or selected in a context.
bool DeleteObject(HGDIOBJ object);
HGDIOBJ GetCurrentObject(HDC hdc, int kind); // kind: OBJ_PEN, OBJ_BRUSH, OBJ_FONT, OBJ_BITMAP
enum ObjectKind { OBJ_PEN = 1, OBJ_BRUSH = 2, OBJ_DC = 3, OBJ_FONT = 6, OBJ_BITMAP = 7 };

// State of a context.
int SetBkMode(HDC hdc, int mode);
int GetBkMode(HDC hdc);
COLORREF SetBkColor(HDC hdc, COLORREF color);
COLORREF SetTextColor(HDC hdc, COLORREF color);
uint32_t SetTextAlign(HDC hdc, uint32_t align);
enum DeviceCap { LOGPIXELSX = 88, LOGPIXELSY = 90, RASTERCAPS = 38 };
int GetDeviceCaps(HDC hdc, int index);
COLORREF GetSysColor(int index); // 5 window, 8 window text, 15 button face ...
int32_t MulDiv(int32_t number, int32_t numerator, int32_t denominator); // rounded; -1 when dividing by 0

// Drawing.
bool MoveToEx(HDC hdc, int32_t x, int32_t y, POINT* previous = nullptr);
bool LineTo(HDC hdc, int32_t x, int32_t y); // the end pixel is not drawn
bool Rectangle(HDC hdc, int32_t left, int32_t top, int32_t right, int32_t bottom);
bool Ellipse(HDC hdc, int32_t left, int32_t top, int32_t right, int32_t bottom);
bool RoundRect(HDC hdc, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t width,
               int32_t height);
bool Polygon(HDC hdc, const POINT* points, int count); // closed, filled by the alternate (odd-even) rule
int FillRect(HDC hdc, const RECT& rect, HBRUSH brush); // right and bottom edges left out
bool InvertRect(HDC hdc, const RECT& rect);
bool DrawFocusRect(HDC hdc, const RECT& rect);
bool DrawEdge(HDC hdc, RECT& rect, uint32_t edge, uint32_t flags);
COLORREF SetPixel(HDC hdc, int32_t x, int32_t y, COLORREF color); // the colour set, CLR_INVALID outside
COLORREF GetPixel(HDC hdc, int32_t x, int32_t y);                 // CLR_INVALID outside the bitmap
// Gradient over [x1, x2) x [y1, y2): horizontal (colours change from left to right) or vertical.
bool GradientFillRect(HDC hdc, int32_t x1, int32_t y1, COLORREF c1, int32_t x2, int32_t y2, COLORREF c2,
                      bool horizontal);

// Block copies, clipped to the source and the destination.
bool BitBlt(HDC dest, int32_t x, int32_t y, int32_t width, int32_t height, HDC source, int32_t sx, int32_t sy,
            uint32_t rop = SRCCOPY);
bool StretchBlt(HDC dest, int32_t x, int32_t y, int32_t width, int32_t height, HDC source, int32_t sx,
                int32_t sy, int32_t swidth, int32_t sheight, uint32_t rop = SRCCOPY);

// Text, in the selected font, text colour, background mode and colour. Texts are UTF-8; a text that is
// not valid UTF-8 is read as the Windows code page (so 197 is the Angstrom sign and 177 plus-minus).
bool TextOut(HDC hdc, int32_t x, int32_t y, const std::string& text);
int DrawText(HDC hdc, const std::string& text, RECT& rect, uint32_t format); // height of the text
bool GetTextExtentPoint32(HDC hdc, const std::string& text, SIZE* size);
bool GetTextMetrics(HDC hdc, TEXTMETRIC* metrics);
// Where TextOut left the current position (with TA_UPDATECP) and what each call drew, for tests.
// Texts are logged as UTF-8 (a Windows code page text decoded).
struct TextRecord {
    std::string text;
    int32_t x = 0, y = 0; // reference point used (the current position with TA_UPDATECP)
    uint32_t align = 0;   // alignment in force
    LOGFONT font;         // font in force
    COLORREF color = 0;
    // DrawText: x, y are the top left of the first line as laid out; its rectangle and flags follow.
    bool drawText = false;
    RECT rect = {};
    uint32_t format = 0;
};
const std::vector<TextRecord>& textLog(HDC hdc); // the latest 10,000 records at least

// Objects alive, for tests that check every object is released once: those made by the Create calls
// (a context's own first pen, brush, font and bitmap belong to it and are not counted), and the
// screen's context while it is borrowed.
struct LiveObjects {
    int dcs = 0, bitmaps = 0, pens = 0, brushes = 0, fonts = 0;
    int total() const { return dcs + bitmaps + pens + brushes + fonts; }
};
LiveObjects liveObjects();

} // namespace gdi
