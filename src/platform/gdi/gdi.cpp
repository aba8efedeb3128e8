// Handle table, contexts and objects, state, pixels and block copies.
#include "platform/gdi/gdi.h"

#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gdi/gdi_internal.h"

namespace gdi {
namespace detail {
namespace {

// The state shared by every call: pens, brushes, fonts, bitmaps and contexts sit in one map under
// one number series, so a lookup has to check the kind as well as the handle. The counter only
// moves forward, so a released handle is simply not found instead of naming a newer object.
struct Table {
    std::unordered_map<uint32_t, Object> objects;
    uint32_t next = 0x10000; // below: the system-colour brushes FillRect accepts (index + 1)
    LiveObjects live;
    // 0 until the first GetDC makes the context. DeleteDC refuses it, so one context serves all
    // borrowers in turn.
    HDC screen = 0;
    int screenBorrows = 0;
};

// Never destroyed: contexts may still be released while the program ends.
Table& table() {
    static Table* t = new Table;
    return *t;
}

// Gives the live count for a kind, or nullptr for a kind that has none. Callers dereference the
// result unchecked, so a counted object must be of one of the five kinds listed here.
int* counter(int kind) {
    LiveObjects& l = table().live;
    switch (kind) {
    case OBJ_DC:
        return &l.dcs;
    case OBJ_BITMAP:
        return &l.bitmaps;
    case OBJ_PEN:
        return &l.pens;
    case OBJ_BRUSH:
        return &l.brushes;
    case OBJ_FONT:
        return &l.fonts;
    }
    return nullptr;
}

// Takes ownership of the object and hands out its handle. The counted flag must be set before this
// call, because erase reads the same flag to undo the count.
uint32_t add(Object&& o) {
    Table& t = table();
    const uint32_t h = t.next++;
    if (o.counted) ++*counter(o.kind);
    t.objects.emplace(h, std::move(o));
    return h;
}

void erase(uint32_t h) {
    Table& t = table();
    auto it = t.objects.find(h);
    if (it == t.objects.end()) return;
    if (it->second.counted) --*counter(it->second.kind);
    t.objects.erase(it);
}

Object penObject(int32_t style, int32_t width, COLORREF color) {
    Object o;
    // Keep the pen's kind and normalised values together: a width of -3 is stored as 3, and
    // masking the colour drops its top byte.
    o.kind = OBJ_PEN;
    o.style = style;
    o.width = std::max(1, std::abs(width)); // width 0 is one pixel
    o.color = color & 0xFFFFFF;
    return o;
}

Object brushObject(int32_t style, int32_t hatch, COLORREF color) {
    Object o;
    o.kind = OBJ_BRUSH;
    o.style = style;
    o.hatch = hatch;
    o.color = color & 0xFFFFFF;
    return o;
}

Object fontObject(const LOGFONT& font) {
    Object o;
    o.kind = OBJ_FONT;
    o.font = font;
    // Forces a terminator into the last byte, so a name that fills all 32 bytes is cut to 31
    // characters and cannot be read past its end.
    o.font.lfFaceName[sizeof o.font.lfFaceName - 1] = 0;
    return o;
}

// The system font of a new context: 8 points at 96 pixels per inch.
LOGFONT systemFont() {
    LOGFONT f;
    // 8 points * 96 / 72 is 10.67, rounded to 11; the minus sign makes it the character height and
    // not the cell height.
    f.lfHeight = -11;
    f.lfWeight = 400;
    std::strcpy(f.lfFaceName, "MS Sans Serif");
    return f;
}

Object bitmapObject(int32_t width, int32_t height) {
    Object o;
    o.kind = OBJ_BITMAP;
    o.image = QImage(width, height, QImage::Format_RGB32);
    // QImage leaves new pixels uninitialised, so they are set to opaque black. The image is null
    // when it could not be allocated; CreateCompatibleBitmap tests for that.
    if (!o.image.isNull()) o.image.fill(0xFF000000u);
    return o;
}

// Swaps the handle in the context's slot and moves the selection count from the old object to the
// new one. DeleteObject and DeleteDC rely on these counts, so slots should change only through
// here. Selecting the object already in place takes one off and puts it back. It checks nothing
// itself; SelectObject does that first.
void select(Context& c, HGDIOBJ h, int kind) {
    HGDIOBJ* slot = kind == OBJ_PEN     ? &c.pen
                    : kind == OBJ_BRUSH ? &c.brush
                    : kind == OBJ_FONT  ? &c.font
                                        : &c.bitmap;
    if (Object* old = find(*slot, kind)) --old->selections;
    *slot = h;
    if (Object* o = find(h, kind)) ++o->selections;
}

// Back to the state of a new context: its own objects selected, default colours and modes.
void resetState(HDC hdc, Context& c) {
    // Going through select lowers the counts of whatever the last user left selected, so those
    // objects can be deleted again. In a new context the slots are still 0 and there is nothing to
    // lower.
    select(c, c.ownPen, OBJ_PEN);
    select(c, c.ownBrush, OBJ_BRUSH);
    select(c, c.ownFont, OBJ_FONT);
    if (c.memory) select(c, c.ownBitmap, OBJ_BITMAP);
    c.bkMode = OPAQUE;
    c.bkColor = RGB(255, 255, 255);
    c.textColor = 0;
    c.align = TA_LEFT | TA_TOP;
    c.cp = POINT{};
    c.styleStep = 0;
    c.log.clear();
}

// Builds the three sorts of context: memory (draws into a selected bitmap), screen (one white
// pixel of its own) and outside image. The context is added first because its own objects need its
// handle as their owner. The reference c outlives the move into the table, since the Context sits
// on the heap behind a unique_ptr.
HDC makeContext(bool memory, bool screen, QImage* outside) {
    Object o;
    o.kind = OBJ_DC;
    // The screen's context is counted by GetDC and ReleaseDC while it is borrowed, not for as long
    // as it exists.
    o.counted = !screen;
    o.dc = std::make_unique<Context>();
    Context& c = *o.dc;
    c.memory = memory;
    c.screen = screen;
    c.outside = outside;
    if (screen) {
        c.ownImage = QImage(1, 1, QImage::Format_RGB32);
        c.ownImage.fill(0xFFFFFFFFu);
    }
    const HDC hdc = add(std::move(o));
    auto own = [hdc](Object&& x) {
        // Left out of the live counts and marked with an owner, so DeleteObject refuses it while
        // its context lives.
        x.counted = false;
        x.owner = hdc;
        return add(std::move(x));
    };
    c.ownPen = own(penObject(PS_SOLID, 1, 0));
    c.ownBrush = own(brushObject(BS_SOLID, 0, RGB(255, 255, 255)));
    c.ownFont = own(fontObject(systemFont()));
    if (memory) c.ownBitmap = own(bitmapObject(1, 1));
    resetState(hdc, c);
    return hdc;
}

bool isScreen(HDC hdc) {
    // The test for 0 matters before the first GetDC, when the table's screen handle is 0 too.
    return hdc != 0 && hdc == table().screen;
}

} // namespace

// Looks up a handle of the given kind; kind 0 accepts any. The pointer stays good while other
// objects are added or erased, because an unordered_map does not move its elements, but it ends
// with the object itself.
Object* find(HGDIOBJ handle, int kind) {
    if (handle == 0) return nullptr;
    auto& objects = table().objects;
    auto it = objects.find(handle);
    if (it == objects.end() || (kind != 0 && it->second.kind != kind)) return nullptr;
    return &it->second;
}

Context* context(HDC hdc) {
    Object* o = find(hdc, OBJ_DC);
    return o ? o->dc.get() : nullptr;
}

QImage* surface(HDC hdc) {
    QImage* image = imageOf(hdc);
    if (!image || image->isNull()) return nullptr;
    const QImage::Format f = image->format();
    // Pixels treats each pixel as one 32-bit word, so other formats are converted first. This
    // replaces the image in place: an outside image keeps the new format after the drawing.
    if (f != QImage::Format_RGB32 && f != QImage::Format_ARGB32 && f != QImage::Format_ARGB32_Premultiplied)
        *image = image->convertToFormat(QImage::Format_RGB32);
    return image;
}

Paint Paint::ofBrush(const Context& c, HBRUSH brush) {
    Paint p;
    COLORREF color = 0;
    // Handles start at 0x10000, so 1 to 31 cannot be a real brush. The 31 values match the 31
    // entries of GetSysColor: brush 16 takes index 15, the button face.
    if (brush > 0 && brush <= 31) { // a system colour's index + 1, as FillRect takes it
        p.visible = true;
        color = GetSysColor(static_cast<int>(brush) - 1);
    } else if (const Object* o = find(brush, OBJ_BRUSH)) {
        p.visible = o->style != BS_HOLLOW;
        p.hatched = o->style == BS_HATCHED;
        p.hatch = o->hatch;
        color = o->color;
    }
    p.color = toPixel(color);
    p.opaque = c.bkMode == OPAQUE;
    p.background = toPixel(c.bkColor);
    return p;
}

namespace {
// Hatches repeat every 8 pixels from the context's origin.
bool onHatch(int32_t hatch, int64_t x, int64_t y) {
    // Masking with 7 gives the place within the 8-pixel tile. The diagonal f runs down to the
    // right, through (0, 0), (1, 1) and (9, 1); b runs up to the right, through (1, 7) and (7, 1).
    const bool h = (y & 7) == 0, v = (x & 7) == 0, f = ((x - y) & 7) == 0, b = ((x + y) & 7) == 0;
    switch (hatch) {
    case HS_HORIZONTAL:
        return h;
    case HS_VERTICAL:
        return v;
    case HS_FDIAGONAL:
        return f;
    case HS_BDIAGONAL:
        return b;
    case HS_CROSS:
        return h || v;
    case HS_DIAGCROSS:
        return f || b;
    }
    return h;
}
} // namespace

void Paint::span(Pixels& px, int64_t y, int64_t x0, int64_t x1) const {
    // With no image the height is 0, so this returns before the null pixel pointer is used.
    if (!visible || y < 0 || y >= px.h) return;
    x0 = std::max<int64_t>(x0, 0);
    x1 = std::min<int64_t>(x1, px.w - 1);
    uint32_t* row = px.bits + y * px.stride;
    for (int64_t x = x0; x <= x1; ++x) {
        if (!hatched)
            row[x] = color;
        else if (onHatch(hatch, x, y))
            row[x] = color;
        else if (opaque)
            row[x] = background;
    }
}

} // namespace detail

using namespace detail;

// ---- Contexts and bitmaps ------------------------------------------------------------------------

HDC GetDC() {
    Table& t = table();
    if (!context(t.screen)) t.screen = makeContext(false, true, nullptr);
    // Nested borrows share one context and count once: two GetDC calls raise the live count by 1,
    // and only the second ReleaseDC lowers it.
    if (t.screenBorrows++ == 0) ++t.live.dcs;
    return t.screen;
}

int ReleaseDC(HDC hdc) {
    Table& t = table();
    if (!isScreen(hdc) || t.screenBorrows == 0) return 0;
    if (--t.screenBorrows == 0) {
        --t.live.dcs;
        resetState(hdc, *context(hdc)); // the next borrower gets a fresh context
    }
    return 1;
}

HDC CreateCompatibleDC(HDC hdc) {
    // The context passed in is only checked to exist; nothing is taken over from it, and 0 is
    // accepted.
    if (hdc != 0 && !context(hdc)) return 0;
    return makeContext(true, false, nullptr);
}

// Always 32-bit colour (also for a memory context, where a one-bit bitmap would come on Windows);
// the pixels start black. A zero size gives a 1 x 1 bitmap.
HBITMAP CreateCompatibleBitmap(HDC hdc, int32_t width, int32_t height) {
    if ((hdc != 0 && !context(hdc)) || width < 0 || height < 0) return 0;
    if (width == 0 || height == 0) width = height = 1;
    Object o = bitmapObject(width, height);
    if (o.image.isNull()) return 0;
    return add(std::move(o));
}

bool DeleteDC(HDC hdc) {
    Object* o = find(hdc, OBJ_DC);
    if (!o || o->dc->screen) return false;
    Context& c = *o->dc;
    // Lower the counts of everything selected here first. The context's own objects then stand at
    // 0 unless another context still holds them, which the next loop depends on.
    for (auto [h, kind] :
         {std::pair{c.pen, +OBJ_PEN}, {c.brush, +OBJ_BRUSH}, {c.font, +OBJ_FONT}, {c.bitmap, +OBJ_BITMAP}})
        if (Object* s = find(h, kind)) --s->selections;
    for (HGDIOBJ h : {c.ownPen, c.ownBrush, c.ownFont, c.ownBitmap}) {
        Object* s = find(h, 0);
        if (!s || s->owner != hdc) continue;
        if (s->selections == 0)
            erase(h);
        else
            s->owner = 0; // still selected elsewhere: an ordinary object from now on
    }
    // Last, because c and the handles read from it live inside this entry.
    erase(hdc);
    return true;
}

HDC CreateImageDC(QImage* image) {
    if (!image) return 0;
    return makeContext(false, false, image);
}

QImage* imageOf(HDC hdc) {
    Context* c = context(hdc);
    if (!c) return nullptr;
    // An outside image comes before all else; such a context has no bitmap selected.
    if (c->outside) return c->outside;
    if (c->screen) return &c->ownImage;
    Object* b = find(c->bitmap, OBJ_BITMAP);
    return b ? &b->image : nullptr;
}

QImage* bitmapImage(HBITMAP bitmap) {
    Object* b = find(bitmap, OBJ_BITMAP);
    return b ? &b->image : nullptr;
}

// ---- Objects -------------------------------------------------------------------------------------

HPEN CreatePen(int32_t style, int32_t width, COLORREF color) {
    return add(penObject(style, width, color));
}

HBRUSH CreateSolidBrush(COLORREF color) {
    return add(brushObject(BS_SOLID, 0, color));
}

HBRUSH CreateHatchBrush(int32_t hatch, COLORREF color) {
    if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) return 0;
    return add(brushObject(BS_HATCHED, hatch, color));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH& brush) {
    switch (brush.lbStyle) {
    case BS_SOLID:
        return CreateSolidBrush(brush.lbColor);
    case BS_HOLLOW:
        return add(brushObject(BS_HOLLOW, 0, brush.lbColor));
    case BS_HATCHED:
        return CreateHatchBrush(brush.lbHatch, brush.lbColor);
    }
    return 0;
}

HFONT CreateFontIndirect(const LOGFONT& font) {
    return add(fontObject(font));
}

// Finds the kind from the object itself and returns the displaced handle, which the caller can
// select again to restore the context. On failure it returns 0 and changes nothing.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
    Context* c = context(hdc);
    Object* o = find(object, 0);
    if (!c || !o) return 0;
    HGDIOBJ old = 0;
    switch (o->kind) {
    case OBJ_PEN:
        old = c->pen;
        break;
    case OBJ_BRUSH:
        old = c->brush;
        break;
    case OBJ_FONT:
        old = c->font;
        break;
    case OBJ_BITMAP:
        // Only a memory context takes a bitmap, and a bitmap sits in one context at a time.
        if (!c->memory || (o->selections > 0 && c->bitmap != object)) return 0;
        old = c->bitmap;
        break;
    default:
        return 0;
    }
    select(*c, object, o->kind);
    return old;
}

bool DeleteObject(HGDIOBJ object) {
    Object* o = find(object, 0);
    // A context must go through DeleteDC, which also settles its selections and its own objects.
    // Refusing selected objects keeps a context from holding a handle that no longer exists.
    if (!o || o->kind == OBJ_DC || o->selections > 0 || o->owner != 0) return false;
    erase(object);
    return true;
}

HGDIOBJ GetCurrentObject(HDC hdc, int kind) {
    const Context* c = context(hdc);
    if (!c) return 0;
    switch (kind) {
    case OBJ_PEN:
        return c->pen;
    case OBJ_BRUSH:
        return c->brush;
    case OBJ_FONT:
        return c->font;
    case OBJ_BITMAP:
        return c->bitmap;
    }
    return 0;
}

LiveObjects liveObjects() {
    return table().live;
}

// ---- State ---------------------------------------------------------------------------------------

int SetBkMode(HDC hdc, int mode) {
    Context* c = context(hdc);
    // 0 can signal failure because it is neither of the two modes.
    if (!c || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    const int old = c->bkMode;
    c->bkMode = mode;
    return old;
}

int GetBkMode(HDC hdc) {
    const Context* c = context(hdc);
    return c ? c->bkMode : 0;
}

COLORREF SetBkColor(HDC hdc, COLORREF color) {
    Context* c = context(hdc);
    if (!c) return CLR_INVALID;
    const COLORREF old = c->bkColor;
    // The mask keeps a stored colour from ever equaling CLR_INVALID, so the old colour returned
    // later cannot be mistaken for a failure.
    c->bkColor = color & 0xFFFFFF;
    return old;
}

COLORREF SetTextColor(HDC hdc, COLORREF color) {
    Context* c = context(hdc);
    if (!c) return CLR_INVALID;
    const COLORREF old = c->textColor;
    c->textColor = color & 0xFFFFFF;
    return old;
}

uint32_t SetTextAlign(HDC hdc, uint32_t align) {
    Context* c = context(hdc);
    // 0 would not do as the failure value: it is the valid alignment left and top.
    if (!c) return 0xFFFFFFFFu;
    const uint32_t old = c->align;
    c->align = align;
    return old;
}

int GetDeviceCaps(HDC hdc, int index) {
    if (!context(hdc)) return 0;
    switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY:
        return 96;
    case RASTERCAPS:
        return 0x3E99; // block copies, stretching, no palette
    case 12:
        return 32; // bits per pixel
    case 14:
        return 1; // planes
    }
    return 0;
}

// The default colours of a current Windows desktop.
COLORREF GetSysColor(int index) {
    static const COLORREF colours[] = {
        RGB(200, 200, 200), RGB(0, 0, 0),       RGB(153, 180, 209), RGB(191, 205, 219), RGB(240, 240, 240),
        RGB(255, 255, 255), RGB(100, 100, 100), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(0, 0, 0),
        RGB(180, 180, 180), RGB(244, 247, 252), RGB(171, 171, 171), RGB(0, 120, 215),   RGB(255, 255, 255),
        RGB(240, 240, 240), RGB(160, 160, 160), RGB(109, 109, 109), RGB(0, 0, 0),       RGB(0, 0, 0),
        RGB(255, 255, 255), RGB(105, 105, 105), RGB(227, 227, 227), RGB(0, 0, 0),       RGB(255, 255, 225),
        RGB(0, 0, 0),       RGB(0, 102, 204),   RGB(185, 209, 234), RGB(215, 228, 242), RGB(0, 120, 215),
        RGB(240, 240, 240)};
    // Keep the table's length in step with Paint::ofBrush, which maps brush values 1 to 31 onto
    // it. An index outside the table gives black.
    if (index < 0 || index >= static_cast<int>(std::size(colours))) return 0;
    return colours[index];
}

// Rounded half away from zero; -1 when dividing by zero or when the result does not fit.
int32_t MulDiv(int32_t number, int32_t numerator, int32_t denominator) {
    if (denominator == 0) return -1;
    const int64_t p = static_cast<int64_t>(number) * numerator;
    const int64_t d = denominator;
    // Works on absolute values and adds half the divisor before dividing; the sign returns
    // afterwards. 8 * 96 / 72 gives (768 + 36) / 72 = 11, and -5 * 1 / 2 gives (5 + 1) / 2 = 3, so
    // -3. The 64-bit product cannot overflow.
    const int64_t q = ((p < 0 ? -p : p) + (d < 0 ? -d : d) / 2) / (d < 0 ? -d : d);
    const int64_t r = (p < 0) != (d < 0) ? -q : q;
    if (r > INT32_MAX || r < INT32_MIN) return -1;
    return static_cast<int32_t>(r);
}

// ---- Pixels --------------------------------------------------------------------------------------

COLORREF SetPixel(HDC hdc, int32_t x, int32_t y, COLORREF color) {
    Pixels px(surface(hdc));
    // An unknown context or one without an image yields a Pixels of size 0, so this one test
    // covers those cases as well as points outside.
    if (!px.inside(x, y)) return CLR_INVALID;
    px.at(x, y) = toPixel(color);
    return color & 0xFFFFFF;
}

COLORREF GetPixel(HDC hdc, int32_t x, int32_t y) {
    Pixels px(surface(hdc));
    if (!px.inside(x, y)) return CLR_INVALID;
    return fromPixel(px.at(x, y));
}

// ---- Block copies --------------------------------------------------------------------------------

namespace {

// Source pixels are sampled at the centres of the destination pixels; a negative size on one side
// mirrors the copy.
bool blit(HDC dest, int64_t x, int64_t y, int64_t w, int64_t h, HDC source, int64_t sx, int64_t sy,
          int64_t sw, int64_t sh, uint32_t rop) {
    // Does the work of BitBlt and StretchBlt: turn negative sizes into flips, copy out the visible
    // source block, then fill the clipped destination from it. False means an unsupported
    // operation or an unknown context; having nothing to copy counts as success.
    if (rop != SRCCOPY && rop != SRCINVERT) return false;
    QImage* to = surface(dest);
    QImage* from = surface(source);
    if (!context(dest) || !context(source)) return false;
    if (!to || !from || w == 0 || h == 0 || sw == 0 || sh == 0) return true;
    bool flipX = false, flipY = false;
    // A negative size reaches back from the start point: x = 10 with w = -4 becomes x = 6 with w =
    // 4, mirrored. If source and destination are both negative on an axis, the two flips cancel
    // out.
    if (w < 0) x += w, w = -w, flipX = !flipX;
    if (h < 0) y += h, h = -h, flipY = !flipY;
    if (sw < 0) sx += sw, sw = -sw, flipX = !flipX;
    if (sh < 0) sy += sh, sh = -sh, flipY = !flipY;

    // Copy the source block first: source and destination may be the same image.
    const int64_t fx0 = std::max<int64_t>(sx, 0), fy0 = std::max<int64_t>(sy, 0);
    const int64_t fx1 = std::min<int64_t>(sx + sw, from->width()),
                  fy1 = std::min<int64_t>(sy + sh, from->height());
    // The requested source block lies wholly outside the image, so the destination stays as it is.
    if (fx0 >= fx1 || fy0 >= fy1) return true;
    const QImage block = from->copy(static_cast<int>(fx0), static_cast<int>(fy0), static_cast<int>(fx1 - fx0),
                                    static_cast<int>(fy1 - fy0));

    Pixels px(to);
    const int64_t dx0 = std::max<int64_t>(x, 0), dy0 = std::max<int64_t>(y, 0);
    const int64_t dx1 = std::min<int64_t>(x + w, px.w), dy1 = std::min<int64_t>(y + h, px.h);
    // The source column for each destination column, worked out once and used for every row.
    std::vector<int64_t> columns;
    for (int64_t dx = dx0; dx < dx1; ++dx) {
        int64_t i = dx - x;
        if (flipX) i = w - 1 - i;
        // The centre of pixel i is (2i + 1) / 2w of the way across, kept in integers. Shrinking 4
        // columns to 2 picks columns 1 and 3; stretching 2 to 4 picks 0, 0, 1, 1; at equal widths
        // it is i itself.
        columns.push_back(sx + (2 * i + 1) * sw / (2 * w));
    }
    for (int64_t dy = dy0; dy < dy1; ++dy) {
        int64_t j = dy - y;
        if (flipY) j = h - 1 - j;
        const int64_t fy = sy + (2 * j + 1) * sh / (2 * h);
        // Rows and columns that fall outside the source are skipped, not blanked. The scale still
        // comes from the full requested size, so clipping does not shift or stretch the part that
        // is drawn.
        if (fy < fy0 || fy >= fy1) continue;
        const auto* src = reinterpret_cast<const uint32_t*>(block.constScanLine(static_cast<int>(fy - fy0)));
        uint32_t* row = px.bits + dy * px.stride;
        for (int64_t dx = dx0; dx < dx1; ++dx) {
            // columns starts at the first visible destination column, hence the offset by dx0.
            const int64_t fx = columns[dx - dx0];
            if (fx < fx0 || fx >= fx1) continue;
            const uint32_t s = src[fx - fx0] | 0xFF000000u;
            // SRCINVERT leaves the destination's alpha byte alone. Applying the same unscaled copy
            // twice restores the colours, as long as the source is unchanged between the two.
            row[dx] = rop == SRCCOPY ? s : row[dx] ^ (s & 0x00FFFFFFu);
        }
    }
    return true;
}

} // namespace

bool BitBlt(HDC dest, int32_t x, int32_t y, int32_t width, int32_t height, HDC source, int32_t sx, int32_t sy,
            uint32_t rop) {
    // Refuses the negative sizes that blit would take as mirroring; StretchBlt lets them through.
    if (width < 0 || height < 0) return false;
    return blit(dest, x, y, width, height, source, sx, sy, width, height, rop);
}

bool StretchBlt(HDC dest, int32_t x, int32_t y, int32_t width, int32_t height, HDC source, int32_t sx,
                int32_t sy, int32_t swidth, int32_t sheight, uint32_t rop) {
    return blit(dest, x, y, width, height, source, sx, sy, swidth, sheight, rop);
}

} // namespace gdi
