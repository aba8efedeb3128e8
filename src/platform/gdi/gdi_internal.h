#pragma once
// What the device-context files share: the handle table, the state of a context and pixel access.

#include <QImage>

#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/gdi/gdi.h"

namespace gdi::detail {

struct Context {
    QImage* outside = nullptr; // CreateImageDC's image, not owned
    QImage ownImage;           // the screen context's pixel
    bool memory = false, screen = false;
    HBITMAP bitmap = 0;
    HPEN pen = 0;
    HBRUSH brush = 0;
    HFONT font = 0;
    // The objects a context is born with; released with it.
    HBITMAP ownBitmap = 0;
    HPEN ownPen = 0;
    HBRUSH ownBrush = 0;
    HFONT ownFont = 0;
    int bkMode = OPAQUE;
    COLORREF bkColor = RGB(255, 255, 255), textColor = 0;
    uint32_t align = TA_LEFT | TA_TOP;
    POINT cp;
    int64_t styleStep = 0; // where a styled pen is in its pattern; MoveToEx restarts it
    std::vector<TextRecord> log;
};

struct Object {
    int kind = 0;
    bool counted = true; // in liveObjects(); a context's own objects are not
    HDC owner = 0;       // the context that was born with it
    int selections = 0;  // contexts it is selected into
    int32_t style = 0, width = 1;
    COLORREF color = 0;
    int32_t hatch = 0;
    LOGFONT font;
    QImage image;
    std::unique_ptr<Context> dc;
};

Object* find(HGDIOBJ handle, int kind);
Context* context(HDC hdc);
// The image a context draws into, as 32-bit pixels; nullptr when it has none.
QImage* surface(HDC hdc);

inline uint32_t toPixel(COLORREF c) {
    return 0xFF000000u | (c & 0xFFu) << 16 | (c & 0xFF00u) | (c >> 16 & 0xFFu);
}
inline COLORREF fromPixel(uint32_t p) {
    return (p >> 16 & 0xFFu) | (p & 0xFF00u) | (p & 0xFFu) << 16;
}

// Direct access to the pixels of a 32-bit image; writes outside it are dropped.
struct Pixels {
    uint32_t* bits = nullptr;
    int w = 0, h = 0;
    qsizetype stride = 0;
    explicit Pixels(QImage* image) {
        if (image && !image->isNull()) {
            bits = reinterpret_cast<uint32_t*>(image->bits());
            w = image->width();
            h = image->height();
            stride = image->bytesPerLine() / 4;
        }
    }
    bool inside(int64_t x, int64_t y) const { return x >= 0 && y >= 0 && x < w && y < h; }
    uint32_t& at(int x, int y) { return bits[y * stride + x]; }
    void set(int64_t x, int64_t y, uint32_t p) {
        if (inside(x, y)) at(static_cast<int>(x), static_cast<int>(y)) = p;
    }
    void invert(int64_t x, int64_t y) {
        if (inside(x, y)) at(static_cast<int>(x), static_cast<int>(y)) ^= 0x00FFFFFFu;
    }
};

// How a context's brush paints: solid, hatched (the gaps in the background colour when opaque) or
// not at all.
struct Paint {
    bool visible = false, hatched = false, opaque = false;
    int32_t hatch = 0;
    uint32_t color = 0, background = 0;
    static Paint ofBrush(const Context& c, HBRUSH brush);
    void span(Pixels& px, int64_t y, int64_t x0, int64_t x1) const; // x0..x1 inclusive
};

} // namespace gdi::detail
