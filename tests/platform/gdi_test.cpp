#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "platform/gdi/gdi.h"
#include "support/program_dir.h"

using namespace gdi;

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

using Pixel = std::pair<int, int>;

// Where a drawing changed a white surface.
struct Ink {
    std::set<Pixel> pixels;
    int minX = 1 << 30, minY = 1 << 30, maxX = -1, maxY = -1;
    int width() const { return maxX - minX + 1; }
    int height() const { return maxY - minY + 1; }
};

LOGFONT font(const char* face, int32_t height, int32_t escapement = 0, int32_t weight = 400) {
    LOGFONT f;
    std::strncpy(f.lfFaceName, face, sizeof f.lfFaceName - 1);
    f.lfHeight = height;
    f.lfEscapement = escapement;
    f.lfWeight = weight;
    return f;
}

// A memory context holding a white bitmap; every test ends with as many objects alive as it began.
class GdiTest : public ::testing::Test {
protected:
    void SetUp() override {
        ensureQtApp();
        start = liveObjects();
        dc = makeSurface(kW, kH, &bitmap, &firstBitmap);
    }
    void TearDown() override {
        release(dc, bitmap, firstBitmap);
        for (HGDIOBJ o : made) EXPECT_TRUE(DeleteObject(o));
        EXPECT_EQ(liveObjects().total(), start.total());
    }
    static HDC makeSurface(int w, int h, HBITMAP* bitmap, HGDIOBJ* displaced) {
        HDC screen = GetDC();
        HDC hdc = CreateCompatibleDC(screen);
        *bitmap = CreateCompatibleBitmap(screen, w, h);
        ReleaseDC(screen);
        *displaced = SelectObject(hdc, *bitmap);
        imageOf(hdc)->fill(Qt::white);
        return hdc;
    }
    static void release(HDC hdc, HBITMAP bitmap, HGDIOBJ displaced) {
        SelectObject(hdc, displaced);
        EXPECT_TRUE(DeleteDC(hdc));
        EXPECT_TRUE(DeleteObject(bitmap));
    }
    // Selects an object made for the test; it is deleted at the end.
    HGDIOBJ use(HGDIOBJ object) {
        made.push_back(object);
        return SelectObject(dc, object);
    }
    Ink ink(COLORREF background = kWhite) const {
        Ink r;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                if (GetPixel(dc, x, y) != background) {
                    r.pixels.insert({x, y});
                    r.minX = std::min(r.minX, x), r.maxX = std::max(r.maxX, x);
                    r.minY = std::min(r.minY, y), r.maxY = std::max(r.maxY, y);
                }
        return r;
    }
    void clear() { imageOf(dc)->fill(Qt::white); }

    static constexpr int kW = 120, kH = 80;
    LiveObjects start;
    HDC dc = 0;
    HBITMAP bitmap = 0;
    HGDIOBJ firstBitmap = 0;
    std::vector<HGDIOBJ> made;
};

TEST_F(GdiTest, FillsPixelsAndColours) {
    // RGB(r, g, b) is 0x00BBGGRR and shows red r in the image.
    SetPixel(dc, 3, 4, RGB(10, 20, 30));
    EXPECT_EQ(imageOf(dc)->pixel(3, 4) & 0xFFFFFF, 0x0A141Eu);
    EXPECT_EQ(GetPixel(dc, 3, 4), RGB(10, 20, 30));
    for (auto [x, y] : {Pixel{-1, 0}, {0, -1}, {kW, 0}, {0, kH}}) {
        EXPECT_EQ(SetPixel(dc, x, y, kRed), CLR_INVALID);
        EXPECT_EQ(GetPixel(dc, x, y), CLR_INVALID);
    }
    EXPECT_EQ(GetPixel(0, 0, 0), CLR_INVALID);
    clear();

    // FillRect leaves out the right and bottom edges.
    HBRUSH red = CreateSolidBrush(kRed);
    made.push_back(red);
    EXPECT_EQ(FillRect(dc, RECT{0, 0, 100, 50}, red), 1);
    Ink filled = ink();
    EXPECT_EQ(filled.pixels.size(), 5000u);
    EXPECT_EQ(filled.maxX, 99);
    EXPECT_EQ(filled.maxY, 49);
    EXPECT_EQ(GetPixel(dc, 99, 49), kRed);
    EXPECT_EQ(FillRect(dc, RECT{0, 0, 10, 10}, 0), 0);
    clear();

    // A hatched brush paints its gaps only in the opaque background mode.
    HBRUSH cross = CreateHatchBrush(HS_CROSS, kBlue);
    made.push_back(cross);
    SetBkColor(dc, kRed);
    FillRect(dc, RECT{0, 0, 16, 16}, cross);
    EXPECT_EQ(GetPixel(dc, 0, 3), kBlue);
    EXPECT_EQ(GetPixel(dc, 3, 3), kRed);
    SetBkMode(dc, TRANSPARENT);
    FillRect(dc, RECT{20, 0, 36, 16}, cross);
    EXPECT_EQ(GetPixel(dc, 24, 3), kBlue);
    EXPECT_EQ(GetPixel(dc, 21, 3), kWhite);

    // Inverting twice, and a focus rectangle drawn twice, give the surface back.
    const QImage before = imageOf(dc)->copy();
    EXPECT_TRUE(InvertRect(dc, RECT{10, 10, 70, 40}));
    EXPECT_EQ(GetPixel(dc, 69, 39), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(dc, 70, 40), kWhite);
    EXPECT_TRUE(DrawFocusRect(dc, RECT{5, 5, 50, 30}));
    EXPECT_NE(*imageOf(dc), before);
    InvertRect(dc, RECT{10, 10, 70, 40});
    DrawFocusRect(dc, RECT{5, 5, 50, 30});
    EXPECT_EQ(*imageOf(dc), before);
}

TEST_F(GdiTest, GradientAndEdge) {
    EXPECT_TRUE(GradientFillRect(dc, 0, 0, kRed, 100, 10, kBlue, true));
    EXPECT_EQ(GetPixel(dc, 0, 5), kRed);
    EXPECT_EQ(GetPixel(dc, 99, 5), kBlue);
    EXPECT_EQ(GetPixel(dc, 100, 5), kWhite);
    EXPECT_EQ(GetPixel(dc, 50, 10), kWhite);
    for (int x = 1; x < 100; ++x) EXPECT_LE(GetPixel(dc, x, 0) & 0xFF, GetPixel(dc, x - 1, 0) & 0xFF);
    EXPECT_TRUE(GradientFillRect(dc, 0, 20, kRed, 10, 70, kBlue, false));
    EXPECT_EQ(GetPixel(dc, 5, 20), kRed);
    EXPECT_EQ(GetPixel(dc, 5, 69), kBlue);

    // A sunken edge: shadow above and left, highlight below and right, the darker ring inside.
    RECT r{20, 20, 40, 30};
    EXPECT_TRUE(DrawEdge(dc, r, EDGE_SUNKEN, BF_RECT));
    EXPECT_EQ(GetPixel(dc, 25, 20), GetSysColor(16));
    EXPECT_EQ(GetPixel(dc, 20, 25), GetSysColor(16));
    EXPECT_EQ(GetPixel(dc, 39, 25), GetSysColor(20));
    EXPECT_EQ(GetPixel(dc, 25, 21), GetSysColor(21));
    EXPECT_EQ(GetPixel(dc, 38, 25), GetSysColor(22));
    EXPECT_EQ(GetPixel(dc, 25, 25), kWhite);
}

TEST_F(GdiTest, OnePixelLinesLeaveOutTheirEndPixel) {
    struct Case {
        int x0, y0, x1, y1;
        std::vector<Pixel> pixels;
    };
    const Case cases[] = {
        {2, 3, 7, 3, {{2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 3}}},
        {7, 3, 2, 3, {{7, 3}, {6, 3}, {5, 3}, {4, 3}, {3, 3}}},
        {4, 1, 4, 5, {{4, 1}, {4, 2}, {4, 3}, {4, 4}}},
        {0, 0, 4, 4, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        {0, 0, 4, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}}, // the tie at x = 1 stays on the start's row
        {5, 0, 3, 6, {{5, 0}, {5, 1}, {4, 2}, {4, 3}, {4, 4}, {3, 5}}},
        {3, 3, 3, 3, {}},
        {-5, 2, 3, 2, {{0, 2}, {1, 2}, {2, 2}}}, // starting outside the bitmap
    };
    for (const Case& c : cases) {
        clear();
        MoveToEx(dc, c.x0, c.y0);
        EXPECT_TRUE(LineTo(dc, c.x1, c.y1));
        EXPECT_EQ(ink().pixels, std::set<Pixel>(c.pixels.begin(), c.pixels.end()))
            << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1;
        POINT at;
        MoveToEx(dc, 0, 0, &at);
        EXPECT_EQ(at.x, c.x1); // the current position moves to the end point
    }
    // Far-away ends are clipped, not walked.
    clear();
    MoveToEx(dc, -2000000000, 10);
    LineTo(dc, 2000000000, 10);
    EXPECT_EQ(ink().pixels.size(), static_cast<size_t>(kW));

    // A null pen moves the position and draws nothing.
    clear();
    use(CreatePen(PS_NULL, 1, kBlack));
    MoveToEx(dc, 0, 0);
    LineTo(dc, 50, 50);
    EXPECT_TRUE(ink().pixels.empty());
}

TEST_F(GdiTest, WidePensDrawCentredWithRoundEnds) {
    use(CreatePen(PS_DASH, 3, kBlack)); // a dash style is drawn solid by a wide pen
    MoveToEx(dc, 10, 20);
    LineTo(dc, 50, 20);
    const Ink drawn = ink();
    EXPECT_EQ(drawn.minY, 19);
    EXPECT_EQ(drawn.maxY, 21);
    for (int x = 10; x < 50; ++x) EXPECT_EQ(GetPixel(dc, x, 20), kBlack) << x;
    // The round ends reach half the width beyond the end points, no further.
    EXPECT_GE(drawn.minX, 9);
    EXPECT_LE(drawn.maxX, 51);
}

TEST_F(GdiTest, DashedOnePixelPens) {
    // 18 pixels on, 6 off; the gaps take the background colour only when it is opaque.
    use(CreatePen(PS_DASH, 1, kBlack));
    SetBkColor(dc, kRed);
    MoveToEx(dc, 0, 5);
    LineTo(dc, 60, 5);
    SetBkMode(dc, TRANSPARENT);
    MoveToEx(dc, 0, 9);
    LineTo(dc, 60, 9);
    for (int x = 0; x < 60; ++x) {
        const bool on = x % 24 < 18;
        EXPECT_EQ(GetPixel(dc, x, 5), on ? kBlack : kRed) << x;
        EXPECT_EQ(GetPixel(dc, x, 9), on ? kBlack : kWhite) << x;
    }
    EXPECT_EQ(GetPixel(dc, 60, 5), kWhite);
    // The pattern runs on from one LineTo to the next, and restarts at MoveToEx.
    MoveToEx(dc, 0, 12);
    LineTo(dc, 10, 12);
    LineTo(dc, 20, 12);
    EXPECT_EQ(GetPixel(dc, 17, 12), kBlack);
    EXPECT_EQ(GetPixel(dc, 18, 12), kWhite);
    MoveToEx(dc, 0, 14);
    LineTo(dc, 10, 14);
    MoveToEx(dc, 10, 14);
    LineTo(dc, 20, 14);
    EXPECT_EQ(GetPixel(dc, 18, 14), kBlack);
}

TEST_F(GdiTest, RectanglesEllipsesAndRoundRectsCoverTheirBox) {
    use(CreateSolidBrush(kRed));
    EXPECT_TRUE(Rectangle(dc, 10, 10, 20, 16));
    Ink r = ink();
    EXPECT_EQ(std::make_pair(r.minX, r.maxX), std::make_pair(10, 19));
    EXPECT_EQ(std::make_pair(r.minY, r.maxY), std::make_pair(10, 15));
    for (auto [x, y] : {Pixel{10, 10}, {19, 10}, {19, 15}, {10, 15}, {15, 10}, {19, 12}})
        EXPECT_EQ(GetPixel(dc, x, y), kBlack) << x << "," << y;
    EXPECT_EQ(GetPixel(dc, 11, 11), kRed);
    EXPECT_EQ(GetPixel(dc, 18, 14), kRed);

    // Corners given the other way round draw the same rectangle.
    const QImage first = imageOf(dc)->copy();
    clear();
    Rectangle(dc, 20, 16, 10, 10);
    EXPECT_EQ(*imageOf(dc), first);

    // Ellipses and rounded rectangles touch the four sides of [left, right-1] x [top, bottom-1],
    // symmetrically, with the brush inside and the corners left alone.
    struct Box {
        int l, t, r, b;
    };
    for (const Box& b : {Box{10, 10, 15, 15}, Box{10, 10, 30, 14}, Box{5, 5, 12, 40}, Box{20, 20, 60, 50}}) {
        for (int kind = 0; kind < 2; ++kind) {
            clear();
            if (kind == 0)
                Ellipse(dc, b.l, b.t, b.r, b.b);
            else
                RoundRect(dc, b.l, b.t, b.r, b.b, 6, 6);
            const Ink e = ink();
            EXPECT_EQ(std::make_tuple(e.minX, e.minY, e.maxX, e.maxY),
                      std::make_tuple(b.l, b.t, b.r - 1, b.b - 1))
                << kind << ": " << b.l << "," << b.t << "," << b.r << "," << b.b;
            for (auto [x, y] : e.pixels) {
                EXPECT_TRUE(e.pixels.count({b.l + b.r - 1 - x, y}));
                EXPECT_TRUE(e.pixels.count({x, b.t + b.b - 1 - y}));
            }
            EXPECT_EQ(GetPixel(dc, b.l, b.t), kWhite);
            EXPECT_EQ(GetPixel(dc, (b.l + b.r) / 2, b.t), kBlack);
            if (b.r - b.l > 6 && b.b - b.t > 6) {
                EXPECT_EQ(GetPixel(dc, (b.l + b.r) / 2, (b.t + b.b) / 2), kRed);
            }
        }
    }

    // A hollow brush leaves the inside; without a pen the brush covers one pixel less each way.
    clear();
    LOGBRUSH hollow;
    hollow.lbStyle = BS_HOLLOW;
    use(CreateBrushIndirect(hollow));
    Rectangle(dc, 10, 10, 20, 16);
    EXPECT_EQ(ink().pixels.size(), 2u * 10 + 2u * 4);
    clear();
    use(CreateSolidBrush(kRed));
    use(CreatePen(PS_NULL, 0, 0));
    Rectangle(dc, 10, 10, 20, 16);
    r = ink();
    EXPECT_EQ(std::make_tuple(r.minX, r.minY, r.maxX, r.maxY), std::make_tuple(10, 10, 18, 14));
    EXPECT_EQ(r.pixels.size(), 9u * 5);
}

TEST_F(GdiTest, PolygonsFillByTheAlternateRule) {
    use(CreateSolidBrush(kRed));
    // A self-crossing star: its centre is crossed twice, so it stays empty.
    const POINT star[] = {{50, 5}, {62, 45}, {28, 20}, {72, 20}, {38, 45}};
    EXPECT_TRUE(Polygon(dc, star, 5));
    EXPECT_EQ(GetPixel(dc, 50, 27), kWhite);
    EXPECT_EQ(GetPixel(dc, 50, 12), kRed);
    EXPECT_EQ(GetPixel(dc, 42, 40), kRed); // both legs, the gap between them empty
    EXPECT_EQ(GetPixel(dc, 58, 40), kRed);
    EXPECT_EQ(GetPixel(dc, 50, 40), kWhite);
    EXPECT_EQ(GetPixel(dc, 50, 5), kBlack);
    EXPECT_FALSE(Polygon(dc, star, 1));

    // Without a pen the fill leaves out the right and bottom edges.
    clear();
    use(CreatePen(PS_NULL, 1, 0));
    const POINT square[] = {{10, 10}, {20, 10}, {20, 20}, {10, 20}};
    Polygon(dc, square, 4);
    const Ink s = ink();
    EXPECT_EQ(s.pixels.size(), 100u);
    EXPECT_EQ(std::make_tuple(s.minX, s.minY, s.maxX, s.maxY), std::make_tuple(10, 10, 19, 19));
}

TEST_F(GdiTest, BlockCopiesAreClipped) {
    HBITMAP sourceBitmap;
    HGDIOBJ sourceFirst;
    HDC source = makeSurface(20, 20, &sourceBitmap, &sourceFirst);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) SetPixel(source, x, y, RGB(x * 10, y * 10, 7));

    // Destination partly off the bitmap: the rest lands where it belongs.
    EXPECT_TRUE(BitBlt(dc, -5, -3, 20, 20, source, 0, 0));
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(50, 30, 7));
    EXPECT_EQ(GetPixel(dc, 14, 16), RGB(190, 190, 7));
    EXPECT_EQ(GetPixel(dc, 15, 0), kWhite);
    EXPECT_EQ(GetPixel(dc, 0, 17), kWhite);
    // Source partly off its bitmap: only its pixels are copied.
    clear();
    BitBlt(dc, 30, 30, 10, 10, source, 15, 15);
    const Ink copied = ink();
    EXPECT_EQ(std::make_tuple(copied.minX, copied.minY, copied.maxX, copied.maxY),
              std::make_tuple(30, 30, 34, 34));
    // Exclusive or, twice, restores.
    const QImage before = imageOf(dc)->copy();
    BitBlt(dc, 25, 25, 20, 20, source, 0, 0, SRCINVERT);
    EXPECT_EQ(GetPixel(dc, 25, 25), RGB(255, 255, 255 ^ 7));
    BitBlt(dc, 25, 25, 20, 20, source, 0, 0, SRCINVERT);
    EXPECT_EQ(*imageOf(dc), before);
    // Twice the size: each source pixel becomes a 2 x 2 block; copies within one context may overlap.
    clear();
    EXPECT_TRUE(StretchBlt(dc, 0, 0, 40, 40, source, 0, 0, 20, 20));
    EXPECT_EQ(GetPixel(dc, 7, 8), RGB(30, 40, 7));
    BitBlt(dc, 1, 0, 39, 40, dc, 0, 0);
    EXPECT_EQ(GetPixel(dc, 8, 8), RGB(30, 40, 7));
    EXPECT_FALSE(BitBlt(dc, 0, 0, 5, 5, 0, 0, 0));

    release(source, sourceBitmap, sourceFirst);
}

TEST_F(GdiTest, SelectionAndRelease) {
    // A new context: black 1-pixel pen, solid white brush, the system font, opaque white background,
    // black text, aligned top left, holding its own 1 x 1 bitmap.
    HDC fresh = CreateCompatibleDC(0);
    EXPECT_EQ(GetBkMode(fresh), OPAQUE);
    EXPECT_EQ(SetBkColor(fresh, kRed), kWhite);
    EXPECT_EQ(SetTextColor(fresh, kRed), kBlack);
    EXPECT_EQ(SetTextAlign(fresh, TA_BASELINE), static_cast<uint32_t>(TA_LEFT | TA_TOP));
    EXPECT_EQ(imageOf(fresh)->size(), QSize(1, 1));
    EXPECT_NE(GetCurrentObject(fresh, OBJ_PEN), 0u);
    EXPECT_NE(GetCurrentObject(fresh, OBJ_FONT), 0u);

    const LiveObjects before = liveObjects();
    HPEN pen = CreatePen(PS_SOLID, 2, kRed);
    HBRUSH brush = CreateSolidBrush(kBlue);
    HBITMAP bmp = CreateCompatibleBitmap(fresh, 4, 4);
    EXPECT_EQ(liveObjects().pens, before.pens + 1);
    EXPECT_EQ(liveObjects().bitmaps, before.bitmaps + 1);

    const HGDIOBJ firstPen = GetCurrentObject(fresh, OBJ_PEN);
    EXPECT_EQ(SelectObject(fresh, pen), firstPen);
    const HGDIOBJ firstBrush = GetCurrentObject(fresh, OBJ_BRUSH);
    EXPECT_EQ(SelectObject(fresh, brush), firstBrush);
    EXPECT_EQ(SelectObject(fresh, firstPen), pen); // the displaced object of the same kind
    EXPECT_EQ(SelectObject(fresh, pen), firstPen);
    EXPECT_EQ(SelectObject(fresh, 0xDEADu), 0u);
    EXPECT_NE(SelectObject(fresh, bmp), 0u);
    EXPECT_EQ(SelectObject(dc, bmp), 0u); // a bitmap sits in one context at a time

    EXPECT_FALSE(DeleteObject(pen)); // selected
    EXPECT_FALSE(DeleteObject(bmp));
    EXPECT_FALSE(DeleteObject(firstPen)); // the context's own
    EXPECT_FALSE(DeleteObject(fresh));
    // Deleting the context releases its own objects, not those selected into it.
    EXPECT_TRUE(DeleteDC(fresh));
    EXPECT_FALSE(DeleteDC(fresh));
    EXPECT_TRUE(DeleteObject(pen));
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_TRUE(DeleteObject(bmp));
    EXPECT_FALSE(DeleteObject(pen));
    EXPECT_FALSE(DeleteObject(0));
    EXPECT_EQ(liveObjects().total(), before.total() - 1);

    // The screen's context counts while borrowed.
    const int dcs = liveObjects().dcs;
    HDC screen = GetDC();
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), 96);
    EXPECT_EQ(liveObjects().dcs, dcs + 1);
    EXPECT_EQ(ReleaseDC(screen), 1);
    EXPECT_EQ(ReleaseDC(screen), 0);
    EXPECT_EQ(liveObjects().dcs, dcs);
    EXPECT_FALSE(DeleteDC(screen));

    // A context over an outside image draws into it and leaves it behind.
    QImage outside(10, 10, QImage::Format_RGB32);
    outside.fill(Qt::white);
    HDC over = CreateImageDC(&outside);
    EXPECT_EQ(imageOf(over), &outside);
    EXPECT_EQ(SelectObject(over, bitmap), 0u);
    SetPixel(over, 2, 2, kRed);
    EXPECT_TRUE(DeleteDC(over));
    EXPECT_EQ(outside.pixel(2, 2), 0xFFFF0000u);
}

TEST(GdiMulDiv, RoundsHalfAwayFromZero) {
    struct Case {
        int32_t n, num, den, result;
    };
    const Case cases[] = {{8, 96, 72, 11}, {10, 96, 72, 13}, {3, 1, 2, 2},        {-3, 1, 2, -2},
                          {3, -1, 2, -2},  {5, 1, 0, -1},    {1 << 30, 8, 1, -1}, {-7, -7, 7, 7}};
    for (const Case& c : cases)
        EXPECT_EQ(MulDiv(c.n, c.num, c.den), c.result) << c.n << "*" << c.num << "/" << c.den;
}

TEST_F(GdiTest, TextPlacementFontsAndLog) {
    HFONT f20 = CreateFontIndirect(font("Arial", -20));
    made.push_back(f20);
    SelectObject(dc, f20);
    SIZE em, cell, abc;
    GetTextExtentPoint32(dc, "Abc", &abc);
    GetTextExtentPoint32(dc, "", &em);
    HFONT c20 = CreateFontIndirect(font("Arial", 20));
    made.push_back(c20);
    SelectObject(dc, c20);
    GetTextExtentPoint32(dc, "", &cell);
    // Negative: the character height; positive: the cell height.
    EXPECT_NEAR(cell.cy, 20, 1);
    EXPECT_GT(em.cy, cell.cy);
    SelectObject(dc, f20);

    // Baseline alignment: the point is on the baseline, the ink above it but for the descenders.
    SetTextAlign(dc, TA_BASELINE | TA_LEFT);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, kBlue);
    EXPECT_TRUE(TextOut(dc, 10, 40, "Abc"));
    Ink t = ink();
    EXPECT_LE(t.maxY, 39);
    EXPECT_GE(t.minY, 40 - 20);
    EXPECT_GE(t.minX, 10);
    ASSERT_EQ(textLog(dc).size(), 1u);
    const TextRecord& rec = textLog(dc).back();
    EXPECT_EQ(rec.text, "Abc");
    EXPECT_EQ(std::make_pair(rec.x, rec.y), std::make_pair(10, 40));
    EXPECT_EQ(rec.align, static_cast<uint32_t>(TA_BASELINE));
    EXPECT_EQ(rec.font.lfHeight, -20);
    EXPECT_STREQ(rec.font.lfFaceName, "Arial");
    EXPECT_EQ(rec.color, kBlue);

    // Right and centre alignment put the point at the end or in the middle.
    for (uint32_t horizontal : {static_cast<uint32_t>(TA_RIGHT), static_cast<uint32_t>(TA_CENTER)}) {
        clear();
        SetTextAlign(dc, TA_TOP | horizontal);
        TextOut(dc, 60, 10, "Abc");
        t = ink();
        EXPECT_GE(t.minY, 10);
        if (horizontal == TA_RIGHT)
            EXPECT_LE(t.maxX, 59);
        else
            EXPECT_NEAR((t.minX + t.maxX) / 2.0, 60, 3);
    }
    // With TA_UPDATECP the text starts at the current position and leaves it at its end.
    SetTextAlign(dc, TA_UPDATECP);
    MoveToEx(dc, 5, 50);
    TextOut(dc, 0, 0, "Abc");
    TextOut(dc, 0, 0, "Abc");
    EXPECT_EQ(textLog(dc).back().x, 5 + abc.cx);
    EXPECT_EQ(textLog(dc).back().y, 50);

    // An opaque background fills the text's cell.
    clear();
    SetTextAlign(dc, TA_TOP);
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, kRed);
    TextOut(dc, 10, 10, "Abc");
    t = ink();
    EXPECT_EQ(std::make_tuple(t.minX, t.minY, t.maxX, t.maxY),
              std::make_tuple(10, 10, 10 + abc.cx - 1, 10 + abc.cy - 1));
    EXPECT_EQ(GetPixel(dc, 10, 10), kRed);

    // A text that is not UTF-8 is read in the Windows code page.
    SetBkMode(dc, TRANSPARENT);
    clear();
    TextOut(dc, 10, 10, "\xC5 \xB1");
    const QImage latin = imageOf(dc)->copy();
    clear();
    TextOut(dc, 10, 10, "Å ±");
    EXPECT_EQ(*imageOf(dc), latin);
    const auto& log = textLog(dc);
    EXPECT_EQ(log[log.size() - 2].text, "Å ±");
    EXPECT_EQ(log.back().text, "Å ±");

    // Bold is wider; the Symbol face in its own character set shows Greek letters.
    HFONT bold = CreateFontIndirect(font("Arial", -20, 0, 700));
    made.push_back(bold);
    SelectObject(dc, bold);
    SIZE boldAbc;
    GetTextExtentPoint32(dc, "Abc", &boldAbc);
    EXPECT_GT(boldAbc.cx, abc.cx);
    LOGFONT symbol = font("Symbol", -20);
    symbol.lfCharSet = 2;
    HFONT greek = CreateFontIndirect(symbol), plainSymbol = CreateFontIndirect(font("Symbol", -20));
    made.push_back(greek);
    made.push_back(plainSymbol);
    SIZE q, theta;
    SelectObject(dc, greek);
    GetTextExtentPoint32(dc, "qqqq", &q);
    SelectObject(dc, plainSymbol);
    GetTextExtentPoint32(dc, "θθθθ", &theta);
    EXPECT_EQ(q.cx, theta.cx);
    SelectObject(dc, f20);
}

TEST_F(GdiTest, RotatedTexts) {
    struct Case {
        int32_t escapement;
        bool up;
    };
    for (const Case& c : {Case{900, true}, Case{-900, false}}) {
        clear();
        HFONT f = CreateFontIndirect(font("Arial", -16, c.escapement));
        made.push_back(f);
        SelectObject(dc, f);
        SetTextAlign(dc, TA_BASELINE);
        TextOut(dc, 60, 40, "Intensity");
        const Ink t = ink();
        EXPECT_GT(t.height(), 2 * t.width()) << c.escapement;
        if (c.up)
            EXPECT_LE(t.maxY, 41) << "runs up from the point";
        else
            EXPECT_GE(t.minY, 39) << "runs down from the point";
    }
}

TEST_F(GdiTest, DrawTextLaysOutInItsRectangle) {
    HFONT f = CreateFontIndirect(font("MS Sans Serif", -12));
    made.push_back(f);
    SelectObject(dc, f);
    SIZE one, twice, amp;
    GetTextExtentPoint32(dc, "Mask", &one);
    GetTextExtentPoint32(dc, "MaskMask", &twice);
    GetTextExtentPoint32(dc, "A&B", &amp);

    struct Case {
        const char* text;
        uint32_t format;
        int width, height;
    };
    const Case cases[] = {
        {"Mask", DT_CALCRECT, one.cx, one.cy},
        {"Mask\nMask", DT_CALCRECT, one.cx, 2 * one.cy},
        {"Mask\r\nMask", DT_CALCRECT | DT_SINGLELINE, twice.cx, one.cy},
        {"A&&B", DT_CALCRECT, amp.cx, amp.cy},
        {"Mask Mask Mask", DT_CALCRECT | DT_WORDBREAK, one.cx, 3 * one.cy},
    };
    for (const Case& c : cases) {
        RECT r{10, 10, 10 + one.cx + 2, 100};
        const int h = DrawText(dc, c.text, r, c.format);
        EXPECT_EQ(h, c.height) << c.text;
        EXPECT_EQ(r.right - r.left, c.width) << c.text;
        EXPECT_EQ(r.bottom - r.top, c.height) << c.text;
    }
    EXPECT_TRUE(ink().pixels.empty()); // measuring draws nothing
    EXPECT_TRUE(textLog(dc).empty());

    // Centred in both directions on one line; the ink stays inside the rectangle.
    RECT box{10, 10, 60, 30};
    DrawText(dc, "Mask", box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    const TextRecord& rec = textLog(dc).back();
    EXPECT_TRUE(rec.drawText);
    EXPECT_EQ(rec.x, (10 + 60 - one.cx) / 2);
    EXPECT_EQ(rec.y, (10 + 30 - one.cy) / 2);
    clear();
    RECT narrow{10, 10, 30, 20};
    DrawText(dc, "A long text clipped", narrow, DT_LEFT);
    const Ink t = ink();
    EXPECT_FALSE(t.pixels.empty());
    EXPECT_GE(t.minX, 10);
    EXPECT_LE(t.maxX, 29);
    EXPECT_LE(t.maxY, 19);
}

} // namespace
