/*
 * Keeps off-screen drawing surfaces and copies them to a window: a main one made by CreateMyDC,
 * and the map, graph and real-space graph ones, built from arrays of palette indexes. An index
 * surface must be built before lines, shapes and text can be drawn over it, and the Paint methods
 * then copy a block of the main surface's size, so CreateMyDC has to set that size first. Pens,
 * brushes and fonts are shared between the contexts, and one that is still selected somewhere
 * cannot be deleted; it waits in deferred_ until a later call can release it. Colour, width and
 * fill of many shapes come from the program state g.
 */
#include "graphics/virtual_dc.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include <QImage>
#include <QPainter>

#include "graphics/display_hold.h"
#include "platform/forms/controls.h"
#include "platform/forms/forms.h"
#include "state/program_state.h"

namespace {

// A negative colour names a system colour (index in the low bits).
gdi::COLORREF sysColour(int32_t color) {
    // Clearing the sign bit leaves the index: 0x8000000F, the button face, gives system colour 15.
    if (color < 0) return gdi::GetSysColor(static_cast<int>(static_cast<uint32_t>(color) & 0x7FFFFFFFu));
    return static_cast<gdi::COLORREF>(color);
}

// The program's RGB: r + 256 g + 65536 b.
gdi::COLORREF rgb(int32_t r, int32_t g, int32_t b) {
    // Red sits in the low byte, so (255, 128, 0) gives 255 + 32768 = 33023. Components are not
    // clamped: one above 255 would carry into the next colour.
    return static_cast<gdi::COLORREF>(r + 256 * g + 65536 * b);
}

int32_t rounded(double v) {
    // Under the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives
    // 4.
    return static_cast<int32_t>(std::nearbyint(v));
}

// System colours a picture box shows when it has no colour of its own.
constexpr int32_t kButtonFace = static_cast<int32_t>(0x8000000Fu);
constexpr int32_t kButtonText = static_cast<int32_t>(0x80000012u);

} // namespace

dataVirtualDC::dataVirtualDC() {
    // The pen exists from the start, so endShape has one to put back; a brush is made only once a
    // brush property is set.
    remakePen();
}

dataVirtualDC::~dataVirtualDC() {
    DestroyDC();
}

Picture dataVirtualDC::GetPicture() const {
    const QImage* image = gdi::imageOf(hdc_);
    if (image == nullptr) return nullptr;
    // The copy is detached from the surface, so later drawing does not change a picture already
    // handed out. It has the full size even while a held display keeps a one-pixel bitmap; QImage
    // fills the part beyond the source with zero pixels.
    return std::make_shared<const QImage>(image->copy(0, 0, width_, height_));
}

void dataVirtualDC::BackColor(int32_t color) {
    backColor_ = color;
    FillArea(0, 0, width_, height_, color);
}

void dataVirtualDC::ForeColor(int32_t color) {
    foreColor_ = color;
    if (hdc_) gdi::SetTextColor(hdc_, sysColour(color));
}

void dataVirtualDC::Font(const FontObject& font) {
    // The object keeps its own copy, so the caller's font need not outlive the call.
    font_ = std::make_unique<FontObject>(font);
    selectFont(*font_);
}

void dataVirtualDC::PenStyle(int32_t v) {
    penStyle_ = v;
    remakePen();
}

void dataVirtualDC::PenWidth(int32_t v) {
    penWidth_ = v;
    remakePen();
}

void dataVirtualDC::PenColor(int32_t v) {
    penColor_ = v;
    remakePen();
}

void dataVirtualDC::BackMode(int32_t v) {
    backMode_ = v;
    if (hdc_) gdi::SetBkMode(hdc_, v);
}

void dataVirtualDC::BkColor(int32_t v) {
    bkColor_ = v;
    if (hdc_) gdi::SetBkColor(hdc_, static_cast<gdi::COLORREF>(v));
}

void dataVirtualDC::BrushStyle(int32_t v) {
    brushStyle_ = v;
    remakeBrush();
}

void dataVirtualDC::BrushColor(int32_t v) {
    brushColor_ = v;
    remakeBrush();
}

void dataVirtualDC::BrushHatch(int32_t v) {
    brushHatch_ = v;
    remakeBrush();
}

// ---- Main surface ----

void dataVirtualDC::CreateMyDC(int32_t width, int32_t height) {
    if (hdc_) {
        // The context's first bitmap and font go back before the context is deleted; a bitmap
        // still selected could not be deleted on the next lines.
        if (hBmpOld_) gdi::SelectObject(hdc_, hBmpOld_);
        if (hFontOld_) gdi::SelectObject(hdc_, hFontOld_);
        gdi::DeleteDC(hdc_);
        deleteObject(hBmp_);
        // The displaced objects belonged to the context just deleted.
        hdc_ = hBmp_ = hBmpOld_ = hFontOld_ = 0;
        // Pens, brushes or fonts that only the old context still held can be released now.
        deleteDeferred();
    }
    // These keep the requested size even when the bitmap below is a single pixel, because painting
    // and GetPicture take their block size from them.
    width_ = width;
    height_ = height;
    const gdi::HDC screen = gdi::GetDC();
    hdc_ = gdi::CreateCompatibleDC(screen);
    // Held painting draws nothing: a pixel stands for the surface.
    hBmp_ = displayHeld() ? gdi::CreateCompatibleBitmap(screen, 1, 1)
                          : gdi::CreateCompatibleBitmap(screen, width, height);
    // The bitmap displaced here belongs to the new context and is kept so that it can be put back
    // before deletion.
    hBmpOld_ = gdi::SelectObject(hdc_, hBmp_);
    picture_.reset();
    gdi::ReleaseDC(screen);
    gdi::SetBkMode(hdc_, backMode_);
}

void dataVirtualDC::PaintToDC(gdi::HDC dest, int32_t left, int32_t top) {
    gdi::BitBlt(dest, left, top, width_, height_, hdc_, 0, 0, gdi::SRCCOPY);
}

void dataVirtualDC::DrawImageToVirtualDC(const Picture& obj, int32_t left, int32_t top, int32_t oWidth,
                                         int32_t oHeight, int32_t iwidth, int32_t iheight) {
    if (!obj || obj->isNull()) return;
    // A zero size keeps the picture's own, as a bitmap copy does.
    const int32_t w = oWidth == 0 ? obj->width() : oWidth;
    const int32_t h = oHeight == 0 ? obj->height() : oHeight;
    if (w <= 0 || h <= 0) return;
    // oWidth and oHeight set the scaled size, iwidth and iheight the block copied from its top
    // left corner: scaling to 200 x 100 and copying 50 x 50 shows only that corner. Fast
    // transformation picks existing pixels, so no blended colours appear.
    const QImage scaled = obj->scaled(w, h, Qt::IgnoreAspectRatio, Qt::FastTransformation);

    const gdi::HDC screen = gdi::GetDC();
    const gdi::HDC mem = gdi::CreateCompatibleDC(screen);
    const gdi::HBITMAP copy = gdi::CreateCompatibleBitmap(screen, w, h);
    const gdi::HGDIOBJ displaced = gdi::SelectObject(mem, copy);
    if (QImage* target = gdi::bitmapImage(copy)) {
        // The painter lives only in this block, so its drawing is finished before the blit reads
        // the bitmap. Source mode replaces the target pixels, alpha included, instead of blending
        // with them.
        QPainter painter(target);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(0, 0, scaled);
    }
    gdi::BitBlt(hdc_, left, top, iwidth, iheight, mem, 0, 0, gdi::SRCCOPY);
    // The copy has to leave the temporary context before either is deleted.
    if (displaced) gdi::SelectObject(mem, displaced);
    gdi::DeleteDC(mem);
    gdi::DeleteObject(copy);
    gdi::ReleaseDC(screen);
}

void dataVirtualDC::DrawText(const std::string& text, int32_t left, int32_t top, int32_t right,
                             int32_t bottom, const FontObject* font, int32_t style) {
    // A font given here stays selected for later text on the main surface, and font_ is not
    // updated; drawTextOn, by contrast, puts the former font back.
    if (font) selectFont(*font);
    gdi::RECT rect{left, top, right, bottom};
    gdi::DrawText(hdc_, text, rect, static_cast<uint32_t>(style));
}

void dataVirtualDC::DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool fillRect) {
    if (fillRect) {
        FillArea(x1, y1, x2, y2, 4);
        return;
    }
    gdi::MoveToEx(hdc_, x1, y1);
    gdi::LineTo(hdc_, x2, y2);
}

void dataVirtualDC::DrawGradient(int32_t color1, int32_t color2, int32_t left, int32_t top, int32_t width,
                                 int32_t height, int32_t tType) {
    // Plain colours only: anything above 24 bits is dropped.
    const auto plain = [](int32_t c) { return static_cast<gdi::COLORREF>(c) & 0xFFFFFFu; };
    // The fill takes two corners, so left 10 with width 50 ends at 60. Any tType other than 1
    // gives the same direction flag, false.
    gdi::GradientFillRect(hdc_, left, top, plain(color1), left + width, top + height, plain(color2),
                          tType == 1);
}

void dataVirtualDC::InvertArea(int32_t left, int32_t top, int32_t width, int32_t height) {
    gdi::InvertRect(hdc_, gdi::RECT{left, top, left + width, top + height});
}

void dataVirtualDC::CreateFromPictureBox(forms::PictureBox& pct) {
    FontObject font;
    font.Name = pct.FontName();
    font.Size = pct.FontSize();
    font.Bold = pct.FontBold();
    font.Italic = pct.FontItalic();
    font.Weight = font.Bold ? 700 : 400;
    Font(font);
    // A box without a colour of its own reports kDefaultColor, which is no colour to draw with;
    // the system colour replaces it and is resolved later by sysColour.
    BackColor(pct.BackColor() == forms::kDefaultColor ? kButtonFace : pct.BackColor());
    ForeColor(pct.ForeColor() == forms::kDefaultColor ? kButtonText : pct.ForeColor());
    // Box sizes are in twips: 1500 twips at 15 per pixel make 100 pixels.
    const int32_t width = rounded(pct.widthTwips() / forms::twipsPerPixelX());
    const int32_t height = rounded(pct.heightTwips() / forms::twipsPerPixelY());
    // The box's picture would be dropped by CreateMyDC at once: not taken.
    CreateMyDC(width, height);
    // Copied last, since CreateMyDC replaces the context and sets the width and height used here.
    gdi::BitBlt(hdc_, 0, 0, width_, height_, pct.hDC(), 0, 0, gdi::SRCCOPY);
}

void dataVirtualDC::Cls() {
    // 16777215 is 255 in each of the three colour bytes, white. FillArea works on the map surface,
    // so that is where the main size is blanked.
    FillArea(0, 0, width_, height_, 16777215);
}

void dataVirtualDC::SetPixel(int32_t x, int32_t y, int32_t color) {
    gdi::SetPixel(hdc_, x, y, static_cast<gdi::COLORREF>(color));
}

int32_t dataVirtualDC::GetPixel(int32_t x, int32_t y) const {
    return static_cast<int32_t>(gdi::GetPixel(hdc_, x, y));
}

void dataVirtualDC::DrawFocusRect(int32_t left, int32_t top, int32_t width, int32_t height) {
    gdi::DrawFocusRect(hdc_, gdi::RECT{left, top, left + width, top + height});
}

void dataVirtualDC::DrawEllipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    gdi::Ellipse(hdc_, x1, y1, x2, y2);
}

void dataVirtualDC::DrawRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    gdi::Rectangle(hdc_, x1, y1, x2, y2);
}

void dataVirtualDC::DrawRoundRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3,
                                       int32_t y3) {
    gdi::RoundRect(hdc_, x1, y1, x2, y2, x3, y3);
}

void dataVirtualDC::DrawEdge(int32_t left, int32_t top, int32_t width, int32_t height, int32_t edge,
                             int32_t flags) {
    gdi::RECT rect{left, top, left + width, top + height};
    gdi::DrawEdge(hdc_, rect, static_cast<uint32_t>(edge), static_cast<uint32_t>(flags));
}

void dataVirtualDC::DestroyDC() {
    font_.reset();
    picture_.reset();
    // Contexts go first and objects after them: deletion of a pen, brush, font or bitmap fails
    // while a context still has it selected.
    if (hdc_) {
        if (hBmpOld_) gdi::SelectObject(hdc_, hBmpOld_);
        if (hFontOld_) gdi::SelectObject(hdc_, hFontOld_);
        gdi::DeleteDC(hdc_);
    }
    for (IndexSurface* s : {&map_, &graph_, &graphRS_}) {
        // An index surface may not have been built, or may have been dropped by a held display;
        // its handles are then zero and are skipped.
        if (s->dc) {
            if (s->displaced) gdi::SelectObject(s->dc, s->displaced);
            gdi::DeleteDC(s->dc);
        }
    }
    for (gdi::HGDIOBJ object : {hBmp_, map_.bitmap, graph_.bitmap, graphRS_.bitmap, hFont_, hPen_, hBrush_})
        if (object) gdi::DeleteObject(object);
    deleteDeferred();
    deferred_.clear(); // every context is gone: nothing left can be taken out
    // Zeroed handles make a second call do nothing, which matters because the destructor calls
    // this again after an explicit DestroyDC.
    hdc_ = hBmp_ = hBmpOld_ = hFontOld_ = hFont_ = hPen_ = hBrush_ = 0;
    map_ = graph_ = graphRS_ = IndexSurface{};
}

// ---- Pen, brush, font ----

void dataVirtualDC::remakePen() {
    // A pen cannot be altered once made, so each property change builds a new one from all three
    // properties. It is selected before the old one is deleted, which frees the old one from the
    // main context; if an index surface still holds it, deleteObject defers it.
    const gdi::HPEN pen = gdi::CreatePen(penStyle_, penWidth_, static_cast<gdi::COLORREF>(penColor_));
    if (hdc_) gdi::SelectObject(hdc_, pen);
    deleteObject(hPen_);
    hPen_ = pen;
}

void dataVirtualDC::remakeBrush() {
    // Style, colour and hatch are set through separate properties but only take effect together,
    // so the whole record is rebuilt on each change, with the same order of selecting and deleting
    // as for the pen.
    gdi::LOGBRUSH record;
    record.lbStyle = static_cast<uint32_t>(brushStyle_);
    record.lbColor = static_cast<gdi::COLORREF>(brushColor_);
    record.lbHatch = brushHatch_;
    const gdi::HBRUSH brush = gdi::CreateBrushIndirect(record);
    if (hdc_) gdi::SelectObject(hdc_, brush);
    deleteObject(hBrush_);
    hBrush_ = brush;
}

// Converts a font to the record GDI takes, with the height in pixels of `dc`. The point size is
// rounded before the conversion: 8.25 becomes 8, and at 96 dots per inch 8 x 96 / 72 = 10.67 gives
// 11.
gdi::LOGFONT dataVirtualDC::logFont(const FontObject& font, gdi::HDC dc) const {
    gdi::LOGFONT lf;
    // A longer face name is cut to leave room for the terminating zero.
    const size_t n = std::min<size_t>(font.Name.size(), sizeof lf.lfFaceName - 1);
    std::memcpy(lf.lfFaceName, font.Name.data(), n);
    lf.lfFaceName[n] = '\0';
    lf.lfCharSet = static_cast<uint8_t>(font.Charset);
    lf.lfItalic = font.Italic ? 1 : 0;
    lf.lfStrikeOut = font.Strikethrough ? 1 : 0;
    lf.lfUnderline = font.Underline ? 1 : 0;
    lf.lfWeight = font.Weight;
    // Positive: matched against the cell height.
    lf.lfHeight = gdi::MulDiv(rounded(font.Size), gdi::GetDeviceCaps(dc, gdi::LOGPIXELSY), 72);
    return lf;
}

void dataVirtualDC::selectFont(const FontObject& font) {
    const gdi::LOGFONT lf = logFont(font, hdc_);
    if (hFont_) {
        // Putting the first font back takes hFont_ out of the main context, so it can be deleted
        // before the new one is made.
        if (hFontOld_) gdi::SelectObject(hdc_, hFontOld_);
        deleteObject(hFont_);
        hFont_ = 0;
    }
    hFont_ = gdi::CreateFontIndirect(lf);
    const gdi::HGDIOBJ displaced = hdc_ ? gdi::SelectObject(hdc_, hFont_) : 0;
    // Keep the context's own first font (the one displaced the first time).
    if (displaced && displaced != hFont_ && hFontOld_ == 0) hFontOld_ = displaced;
}

void dataVirtualDC::deleteObject(gdi::HGDIOBJ object) {
    // A zero handle counts as done. DeleteObject reports failure for an object still selected in a
    // context, and the search below then finds out whether it is worth keeping.
    if (object == 0 || gdi::DeleteObject(object)) return;
    for (gdi::HDC dc : {hdc_, map_.dc, graph_.dc, graphRS_.dc}) {
        if (dc == 0) continue;
        for (int kind : {gdi::OBJ_PEN, gdi::OBJ_BRUSH, gdi::OBJ_FONT}) {
            if (gdi::GetCurrentObject(dc, kind) == object) {
                // Queued once, on the first context found holding it; an object that none of the
                // four contexts holds is not queued.
                deferred_.push_back(object);
                return;
            }
        }
    }
}

void dataVirtualDC::deleteDeferred() {
    // The test itself deletes: objects that go leave the list, and those still selected stay for
    // the next attempt.
    std::erase_if(deferred_, [](gdi::HGDIOBJ object) { return gdi::DeleteObject(object); });
}

// ---- Index surfaces ----

void dataVirtualDC::DrawDataToVirtualDC(Array1<int16_t>& data, int16_t width, int16_t height) {
    // The array is not read only here: zeros in it become ones, as buildIndexSurface writes them
    // back.
    buildIndexSurface(map_, data, width, height);
}

void dataVirtualDC::DrawGraphToVirtualDC(Array1<int16_t>& data, int16_t width, int16_t height) {
    buildIndexSurface(graph_, data, width, height);
}

void dataVirtualDC::DrawGraphRSToVirtualDC(Array1<int16_t>& data, int16_t width, int16_t height) {
    buildIndexSurface(graphRS_, data, width, height);
}

void dataVirtualDC::buildIndexSurface(IndexSurface& surface, Array1<int16_t>& data, int16_t width,
                                      int16_t height) {
    // Colour by palette index (0 is drawn as 1); entries beyond ncol stay black.
    std::array<gdi::COLORREF, 257> table{};
    // Bounded by the palette size, by 256 and by the colour table's own upper bound, so the copy
    // stays inside both tables. Index 0 is unused, hence 257 entries.
    const long ncol = std::clamp<long>(g.ncol, 0, std::min(256L, g.colorTable.ubound()));
    for (long k = std::max(1L, g.colorTable.lbound()); k <= ncol; ++k) table[k] = g.colorTable(k);
    std::array<QRgb, 257> pixel{};
    // The program's colours hold red in the low byte while QRgb holds it in the third, so the
    // bytes are taken apart and repacked; qRgb also sets full opacity.
    for (size_t k = 0; k < table.size(); ++k)
        pixel[k] = qRgb(table[k] & 0xFF, (table[k] >> 8) & 0xFF, (table[k] >> 16) & 0xFF);

    // Released even when the display is held, so that an earlier drawing cannot be painted in
    // place of the one skipped.
    releaseIndexSurface(surface);
    // No surface: what is drawn on it or painted from it is nothing.
    if (displayHeld()) return;
    const gdi::HDC screen = gdi::GetDC();
    surface.dc = gdi::CreateCompatibleDC(screen);
    surface.bitmap = gdi::CreateCompatibleBitmap(screen, width, height);
    surface.displaced = gdi::SelectObject(surface.dc, surface.bitmap);
    gdi::ReleaseDC(screen);

    // Pixels go straight into the bitmap's image (same result as one SetPixel per pixel).
    QImage* image = gdi::bitmapImage(surface.bitmap);
    // Writing whole QRgb values is right only for these 32-bit layouts; any other format goes
    // through SetPixel.
    const bool direct = image != nullptr && (image->format() == QImage::Format_RGB32 ||
                                             image->format() == QImage::Format_ARGB32 ||
                                             image->format() == QImage::Format_ARGB32_Premultiplied);
    const int imageW = image ? image->width() : 0, imageH = image ? image->height() : 0;
    uchar* bits = direct ? image->bits() : nullptr;
    const qsizetype stride = direct ? image->bytesPerLine() : 0;

    // Only the elements the array holds are read.
    const long lo = data.lbound(), hi = data.ubound();
    int16_t* values = data.data();
    for (long x = 0; x < width; ++x) {
        // The array runs down each column in turn, counting from 1: with height 100, the pixel (2,
        // 5) is element 201 + 5 = 206.
        const long first = x * height + 1; // element of (x, 0)
        const long yBegin = std::max(0L, lo - first);
        // With elements 1 to 250 and height 100, column 2 starts at 201 and stops after 50 rows;
        // column 3 starts at 301, gets a negative end and is skipped.
        const long yEnd = std::min<long>(height, hi - first + 1);
        const bool inImage = x < imageW;
        for (long y = yBegin; y < yEnd; ++y) {
            int16_t& v = values[first + y - lo];
            // Written through the reference, so the caller's array changes too, even for pixels
            // that fall outside the image.
            if (v == 0) v = 1;
            // Such entries leave the bitmap's pixel as it is; 256 is the last index the tables
            // hold.
            if (v < 0 || v > 256 || !inImage || y >= imageH) continue;
            if (direct)
                reinterpret_cast<QRgb*>(bits + y * stride)[x] = pixel[v];
            else
                gdi::SetPixel(surface.dc, static_cast<int32_t>(x), static_cast<int32_t>(y), table[v]);
        }
    }
}

void dataVirtualDC::releaseIndexSurface(IndexSurface& surface) {
    if (surface.dc) {
        // The same order as in DestroyDC: displaced bitmap back, context deleted, then the
        // surface's own bitmap.
        if (surface.displaced) gdi::SelectObject(surface.dc, surface.displaced);
        gdi::DeleteDC(surface.dc);
    }
    if (surface.bitmap) gdi::DeleteObject(surface.bitmap);
    surface = IndexSurface{};
    // The context just deleted may have been the last to hold a deferred pen or brush.
    deleteDeferred();
}

void dataVirtualDC::paintIndexSurface(const IndexSurface& surface, gdi::HDC dest, int32_t left, int32_t top) {
    // The block is the main size; the copy is clipped to the surface.
    if (surface.dc) gdi::BitBlt(dest, left, top, width_, height_, surface.dc, 0, 0, gdi::SRCCOPY);
}

void dataVirtualDC::PaintMapToDC(gdi::HDC dest, int32_t left, int32_t top) {
    paintIndexSurface(map_, dest, left, top);
}

void dataVirtualDC::PaintGraphToDC(gdi::HDC dest, int32_t left, int32_t top) {
    paintIndexSurface(graph_, dest, left, top);
}

void dataVirtualDC::PaintGraphRSToDC(gdi::HDC dest, int32_t left, int32_t top) {
    paintIndexSurface(graphRS_, dest, left, top);
}

gdi::HDC dataVirtualDC::surfaceNamed(const std::string& styp, bool withGraphRS) const {
    // A surface not yet built gives a zero handle. Unknown names fall through to the main surface,
    // and so does "GraphRS" when withGraphRS is false, as in DrawLineP.
    if (styp == "Map") return map_.dc;
    if (styp == "Graph") return graph_.dc;
    if (withGraphRS && styp == "GraphRS") return graphRS_.dc;
    return hdc_;
}

// ---- Drawing on the index surfaces ----

void dataVirtualDC::FillArea(int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t color) {
    // The arguments are two corners, not a corner and a size. FillRect takes the brush directly
    // without selecting it, so it can be deleted straight after.
    const gdi::HBRUSH brush = gdi::CreateSolidBrush(sysColour(color));
    gdi::FillRect(map_.dc, gdi::RECT{left, top, right, bottom}, brush);
    gdi::DeleteObject(brush);
    if (hBrush_ && map_.dc) gdi::SelectObject(map_.dc, hBrush_);
}

// Makes a solid pen, and a brush when asked, from lineColor_ and lineWidth_, so those must be set
// first by thinPen or fillSwitchPen. Each call needs its endShape, which deletes both. Without a
// brush, GDI fills a closed shape with the one the context already holds.
dataVirtualDC::ShapeObjects dataVirtualDC::beginShape(gdi::HDC dc, bool withBrush) {
    ShapeObjects s;
    s.dc = dc;
    if (withBrush) s.brush = gdi::CreateSolidBrush(lineColor_);
    s.pen = gdi::CreatePen(gdi::PS_SOLID, lineWidth_, lineColor_);
    if (dc) {
        if (s.brush) s.displacedBrush = gdi::SelectObject(dc, s.brush);
        s.displacedPen = gdi::SelectObject(dc, s.pen);
    }
    return s;
}

void dataVirtualDC::endShape(const ShapeObjects& s) {
    if (s.dc) {
        // The object's own brush and pen take precedence over the displaced ones, so a property
        // changed since the last shape reaches this context here. Either choice takes the
        // temporary objects out so that they can be deleted.
        if (hBrush_)
            gdi::SelectObject(s.dc, hBrush_);
        else if (s.brush && s.displacedBrush)
            gdi::SelectObject(s.dc, s.displacedBrush);
        if (hPen_)
            gdi::SelectObject(s.dc, hPen_);
        else if (s.displacedPen)
            gdi::SelectObject(s.dc, s.displacedPen);
    }
    deleteObject(s.brush);
    deleteObject(s.pen);
    // Selecting the current pen and brush may have freed older ones that this context was the last
    // to hold.
    deleteDeferred();
}

void dataVirtualDC::drawShape(gdi::HDC dc, bool ellipse, bool withBrush, int32_t x1, int32_t y1, int32_t x2,
                              int32_t y2) {
    const ShapeObjects s = beginShape(dc, withBrush);
    if (ellipse)
        gdi::Ellipse(dc, x1, y1, x2, y2);
    else
        gdi::Rectangle(dc, x1, y1, x2, y2);
    endShape(s);
}

bool dataVirtualDC::fillSwitchPen(int16_t fill, int32_t colour) {
    lineStyle_ = 0;
    // Other fill values keep the width and colour of the previous shape and draw without a brush;
    // only 1 fills.
    if (fill == 0 || fill == 1) {
        lineWidth_ = g.penWidth;
        lineColor_ = colour;
    }
    return fill == 1;
}

void dataVirtualDC::thinPen(int32_t r, int32_t gr, int32_t b) {
    lineStyle_ = 0;
    lineWidth_ = 1;
    lineColor_ = static_cast<int32_t>(rgb(r, gr, b));
}

void dataVirtualDC::DrawRectangleMap(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t ir, int32_t ig,
                                     int32_t ib) {
    // Pen first: drawShape reads the colour and width it sets. Brush and border share the colour,
    // so the rectangle is filled to its edge.
    thinPen(ir, ig, ib);
    drawShape(map_.dc, false, true, x1, y1, x2, y2);
}

void dataVirtualDC::DrawEllipseMap(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t ir, int32_t ig,
                                   int32_t ib) {
    thinPen(ir, ig, ib);
    drawShape(map_.dc, true, true, x1, y1, x2, y2);
}

void dataVirtualDC::DrawCEllipseMap(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    // Fill and colour come from the program state, which the caller sets beforehand, as drawSymbol
    // does for its discs.
    const bool filled = fillSwitchPen(g.ifill, static_cast<int32_t>(rgb(g.drawR, g.drawG, g.drawB)));
    drawShape(map_.dc, true, filled, x1, y1, x2, y2);
}

void dataVirtualDC::DrawEllipseGraphRS(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t ircol,
                                       int32_t igcol, int32_t ibcol) {
    const bool filled = fillSwitchPen(g.ifill, static_cast<int32_t>(rgb(ircol, igcol, ibcol)));
    drawShape(graphRS_.dc, true, filled, x1, y1, x2, y2);
}

void dataVirtualDC::DrawRectangleGraphRS(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t ircol,
                                         int32_t igcol, int32_t ibcol) {
    const bool filled = fillSwitchPen(g.ifill, static_cast<int32_t>(rgb(ircol, igcol, ibcol)));
    drawShape(graphRS_.dc, false, filled, x1, y1, x2, y2);
}

void dataVirtualDC::DrawRectangleGraph(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t color) {
    const gdi::HBRUSH brush = gdi::CreateSolidBrush(sysColour(color));
    // Only the brush is replaced, so the border is drawn with the pen the graph context holds at
    // the time.
    const gdi::HGDIOBJ displaced = graph_.dc ? gdi::SelectObject(graph_.dc, brush) : 0;
    gdi::Rectangle(graph_.dc, x1, y1, x2, y2);
    if (graph_.dc) {
        if (hBrush_)
            gdi::SelectObject(graph_.dc, hBrush_);
        else if (displaced)
            gdi::SelectObject(graph_.dc, displaced);
    }
    deleteObject(brush);
    deleteDeferred();
}

void dataVirtualDC::DrawPolygoneMap(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3,
                                    int32_t x4, int32_t y4, int32_t ir, int32_t ig, int32_t ib) {
    thinPen(ir, ig, ib);
    const ShapeObjects s = beginShape(map_.dc, true);
    const gdi::POINT points[4] = {{x1, y1}, {x2, y2}, {x3, y3}, {x4, y4}};
    gdi::Polygon(map_.dc, points, 4);
    endShape(s);
}

void dataVirtualDC::DrawCPolygoneMap(int16_t npoly, int16_t kfill) {
    // The fill flag is an argument here, while the ellipse above reads it from g.ifill.
    const bool filled = fillSwitchPen(kfill, static_cast<int32_t>(rgb(g.drawR, g.drawG, g.drawB)));
    // At most the outline points the symbol has (10).
    const long count = std::clamp<long>(npoly, 0, std::min(10L, g.symPts.ubound(1) - g.symPts.lbound(1) + 1));
    gdi::POINT points[10];
    for (long k = 0; k < count; ++k) {
        const long row = g.symPts.lbound(1) + k;
        // Offsets become surface positions: a centre at (200, 150) with the offset (-13, 9) gives
        // (187, 159).
        points[k] = {g.symPts(row, 1) + g.symPos(1), g.symPts(row, 2) + g.symPos(2)};
    }
    const ShapeObjects s = beginShape(map_.dc, filled);
    if (count > 0) gdi::Polygon(map_.dc, points, static_cast<int>(count));
    endShape(s);
}

void dataVirtualDC::DrawLineMap(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    // No pen is chosen here: the line takes the one the map context holds, such as the pen
    // endShape put back.
    gdi::MoveToEx(map_.dc, x1, y1);
    gdi::LineTo(map_.dc, x2, y2);
}

void dataVirtualDC::DrawLineGraph(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    gdi::MoveToEx(graph_.dc, x1, y1);
    gdi::LineTo(graph_.dc, x2, y2);
}

void dataVirtualDC::DrawLineP(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const std::string& styp) {
    const gdi::HDC dc = surfaceNamed(styp, false);
    gdi::MoveToEx(dc, x1, y1);
    gdi::LineTo(dc, x2, y2);
}

void dataVirtualDC::DrawLinePC(int32_t x1, int32_t y1, int32_t x2, int32_t y2, const std::string& styp) {
    // A zero width is corrected in the program state itself, so later drawings see 1 as well.
    if (g.penWidth == 0) g.penWidth = 1;
    lineWidth_ = g.penWidth;
    lineColor_ = static_cast<int32_t>(rgb(g.drawR, g.drawG, g.drawB));
    // Other values keep the style last set (solid after a shape).
    if (g.idashed == 0) lineStyle_ = 0;
    if (g.idashed == 1) lineStyle_ = 1;
    const gdi::HPEN pen = gdi::CreatePen(lineStyle_, lineWidth_, static_cast<gdi::COLORREF>(lineColor_));

    const int32_t dx = x2 - x1, dy = y2 - y1;
    // These values draw an undashed line as one step over the whole length.
    int32_t n = 1, stepX = dx, stepY = dy;
    if (g.idashed > 0) {
        // The target step is about 2 x idashed + 1 pixels. With idashed 1 and a horizontal line of
        // 90, k is 3, dx gives 30 parts and dy the minimum of 2; n is 30, the step 3, and 15
        // dashes are drawn.
        const double k = 2.0 * g.idashed + 1;
        const auto parts = [k](int32_t d) {
            int32_t m = 2;
            // A span whose rounded half is 5 or less stays at two parts, one dash and one gap.
            if (std::abs(std::nearbyint(d / 2.0)) > 5) m = rounded(std::abs(d) / k);
            return m < 3 ? 2 : m;
        };
        n = std::max(parts(dx), parts(dy));
        stepX = rounded(static_cast<double>(dx) / n);
        stepY = rounded(static_cast<double>(dy) / n);
    }

    const gdi::HDC dc = surfaceNamed(styp, true);
    const gdi::HGDIOBJ displaced = dc ? gdi::SelectObject(dc, pen) : 0;
    // Dashes of one step with gaps of one step: the ceil(n / 2) that start before the end point.
    for (int32_t i = 0; 2 * i < n; ++i) {
        gdi::MoveToEx(dc, x1 + 2 * i * stepX, y1 + 2 * i * stepY);
        gdi::LineTo(dc, x1 + (2 * i + 1) * stepX, y1 + (2 * i + 1) * stepY);
    }
    // The pen must leave the context before deleteObject, which would otherwise defer it.
    if (displaced) gdi::SelectObject(dc, displaced);
    deleteObject(pen);
}

// Draws the shaft, then two wings from near the tip, then optional fan lines, all through `line`,
// so the caller's choice of method decides pen and surface. For (0, 0) to (100, 0) with ia 10 the
// wing base is at x = 97 and the wings end at (90, -7) and (90, 7).
void dataVirtualDC::arrow(int32_t jx1, int32_t jy1, int32_t jx2, int32_t jy2, int32_t ia, int fanLines,
                          void (dataVirtualDC::*line)(int32_t, int32_t, int32_t, int32_t, const std::string&),
                          const std::string& styp) {
    (this->*line)(jx1, jy1, jx2, jy2, styp);
    const double pi = 4 * std::atan(1.0);
    const double dx = jx2 - jx1, dy = jy2 - jy1;
    double theta;
    // The arctangent covers only the right half plane, so pi is added for arrows pointing left. A
    // vertical arrow would divide by zero and is set directly; a zero length counts as dy >= 0.
    if (dx != 0) {
        theta = std::atan(dy / dx);
        if (dx < 0) theta += pi;
    } else {
        theta = dy >= 0 ? pi / 2 : 3 * pi / 2;
    }
    // The wings lie 135 degrees to either side of the arrow's direction, hence 45 degrees off the
    // shaft, pointing back.
    const double theta1 = theta - 3 * pi / 4, theta2 = theta1 - pi / 2;
    const double bx = 0.97 * jx2 + 0.03 * jx1, by = 0.97 * jy2 + 0.03 * jy1;
    const double w1x = bx + ia * std::cos(theta1), w1y = by + ia * std::sin(theta1);
    const double w2x = bx + ia * std::cos(theta2), w2y = by + ia * std::sin(theta2);
    (this->*line)(jx2, jy2, rounded(w1x), rounded(w1y), styp);
    (this->*line)(jx2, jy2, rounded(w2x), rounded(w2y), styp);
    // The fan from wing to wing fills the head.
    for (int i = 0; i < fanLines; ++i) {
        // t runs from 0 at the second wing to 1 at the first. fanLines must not be 1, which would
        // divide zero by zero; the callers pass 11 and 101.
        const double t = static_cast<double>(i) / (fanLines - 1);
        (this->*line)(rounded((1 - t) * w2x + t * w1x), rounded((1 - t) * w2y + t * w1y), jx2, jy2, styp);
    }
}

void dataVirtualDC::DrawArrowP(int32_t jx1, int32_t jy1, int32_t jx2, int32_t jy2, int32_t ia,
                               const std::string& styp) {
    // DrawLinePC makes its own pen for each line, so the arrow follows the drawing colour, width
    // and dash setting of g.
    arrow(jx1, jy1, jx2, jy2, ia, 11, &dataVirtualDC::DrawLinePC, styp);
}

void dataVirtualDC::DrawArrowPcol(int32_t jx1, int32_t jy1, int32_t jx2, int32_t jy2, int32_t ia,
                                  const std::string& styp, int32_t ir, int32_t ig, int32_t ib) {
    thinPen(ir, ig, ib);
    // DrawLineP draws with whatever pen the context holds, so the coloured one is selected into
    // the map context for the duration of the arrow.
    const ShapeObjects s = beginShape(map_.dc, true);
    arrow(jx1, jy1, jx2, jy2, ia, 101, &dataVirtualDC::DrawLineP, styp);
    endShape(s);
}

void dataVirtualDC::drawTextOn(gdi::HDC dc, const std::string& text, int32_t left, int32_t top, int32_t right,
                               int32_t bottom, const FontObject* font, int32_t style) {
    gdi::HFONT made = 0;
    gdi::HGDIOBJ displaced = 0;
    if (font) {
        // The font is made for this one text and then removed, so the surface keeps its former
        // font. Without a font argument the text takes the one already selected.
        made = gdi::CreateFontIndirect(logFont(*font, dc));
        if (dc) displaced = gdi::SelectObject(dc, made);
    }
    gdi::RECT rect{left, top, right, bottom};
    gdi::DrawText(dc, text, rect, static_cast<uint32_t>(style));
    if (displaced) gdi::SelectObject(dc, displaced);
    deleteObject(made);
}

void dataVirtualDC::DrawTextMap(const std::string& text, int32_t left, int32_t top, int32_t right,
                                int32_t bottom, int32_t theAngle, const FontObject* font, int32_t style) {
    if (theAngle != 0) return; // rotated text is not drawn
    drawTextOn(map_.dc, text, left, top, right, bottom, font, style);
}

void dataVirtualDC::DrawTextGraph(const std::string& text, int32_t left, int32_t top, int32_t right,
                                  int32_t bottom, const FontObject* font, int32_t style) {
    drawTextOn(graph_.dc, text, left, top, right, bottom, font, style);
}
