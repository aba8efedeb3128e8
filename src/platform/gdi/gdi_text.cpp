// Fonts and texts: the faces the windows name drawn in installed stand-ins, heights by Windows' sign
// rule, texts placed by the text alignment, and a log of what was written where.
#include <QFontMetrics>
#include <QPainter>
#include <QStringList>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <map>
#include <numbers>

#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_internal.h"
#include "platform/qt_text.h"

namespace gdi {

using namespace detail;

namespace {

// Measures, draws and logs text for a device context. TextOut and DrawText decode the bytes to
// Unicode, build a Qt font from the context's selected LOGFONT, append a record to the context's
// log, and paint if the context has an image. The two measuring calls use the same font and
// metrics, so their sizes agree with what is drawn. Symbol substitution happens only when a string
// is measured or painted; the log keeps the decoded text as the caller passed it.
constexpr uint8_t kSymbolCharset = 2;
constexpr size_t kLogKeep = 10000; // records kept per context; older ones are dropped in halves

// Strict check that decides how decode reads a string: one malformed sequence anywhere makes it
// false for the whole text. Plain ASCII and the empty string pass.
bool validUtf8(const std::string& s) {
    size_t i = 0;
    const size_t n = s.size();
    while (i < n) {
        const auto c = static_cast<unsigned char>(s[i]);
        int more = 0;
        uint32_t cp = 0, min = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0)
            more = 1, cp = c & 0x1F, min = 0x80;
        else if ((c & 0xF0) == 0xE0)
            more = 2, cp = c & 0x0F, min = 0x800;
        else if ((c & 0xF8) == 0xF0)
            more = 3, cp = c & 0x07, min = 0x10000;
        else
            return false;
        // i + more is the index of the last continuation byte and must lie inside the string.
        // "caf" followed by a final 0xE9 has i = 3, more = 2, n = 4, so it is rejected here and
        // decode reads the byte as é in code page 1252.
        if (i + more >= n) return false;
        for (int k = 1; k <= more; ++k) {
            const auto d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            cp = cp << 6 | (d & 0x3F);
        }
        // Rejects overlong forms, values past the Unicode range and surrogates. C0 80, for
        // example, yields cp = 0, below the minimum of 0x80 for two bytes.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += more + 1;
    }
    return true;
}

// UTF-8, or else the Windows code page 1252.
QString decode(const std::string& text) {
    if (validUtf8(text)) return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    // Code page 1252 differs from Latin-1 only in the bytes 0x80 to 0x9F, so the table covers just
    // these; 0x80 becomes U+20AC. The five bytes without an assigned character map to the control
    // code of the same value, so no byte is lost.
    static const char16_t high[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    QString s;
    s.reserve(static_cast<qsizetype>(text.size()));
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        s.append(c >= 0x80 && c < 0xA0 ? QChar(high[c - 0x80]) : QChar(c));
    }
    return s;
}

// The name may fill the whole array without a terminating zero, hence the bounded length.
std::string faceOf(const LOGFONT& font) {
    return std::string(font.lfFaceName, strnlen(font.lfFaceName, sizeof font.lfFaceName));
}

bool isSymbolFace(const std::string& face) {
    std::string f = face;
    // The lambda takes an unsigned char because tolower is undefined for negative values, which a
    // plain char above 0x7F could give.
    std::transform(f.begin(), f.end(), f.begin(), [](unsigned char c) { return std::tolower(c); });
    return f == "symbol";
}

// The Symbol font in its own character set shows Greek letters and signs for the ASCII codes.
QString symbolGlyphs(const QString& s) {
    // Indexed by the Latin letter, not in Greek alphabetical order: 'C' gives Chi (0x3A7), 'G'
    // gives Gamma (0x393).
    static const char16_t upper[26] = {0x391, 0x392, 0x3A7, 0x394, 0x395, 0x3A6, 0x393, 0x397, 0x399,
                                       0x3D1, 0x39A, 0x39B, 0x39C, 0x39D, 0x39F, 0x3A0, 0x398, 0x3A1,
                                       0x3A3, 0x3A4, 0x3A5, 0x3C2, 0x3A9, 0x39E, 0x3A8, 0x396};
    static const char16_t lower[26] = {0x3B1, 0x3B2, 0x3C7, 0x3B4, 0x3B5, 0x3C6, 0x3B3, 0x3B7, 0x3B9,
                                       0x3D5, 0x3BA, 0x3BB, 0x3BC, 0x3BD, 0x3BF, 0x3C0, 0x3B8, 0x3C1,
                                       0x3C3, 0x3C4, 0x3C5, 0x3D6, 0x3C9, 0x3BE, 0x3C8, 0x3B6};
    QString out = s;
    for (QChar& ch : out) {
        // Tests run on the original character, so a replaced one is never mapped twice. Characters
        // without a case below stay as they are, and the length does not change.
        const char16_t c = ch.unicode();
        if (c >= 'A' && c <= 'Z')
            ch = QChar(upper[c - 'A']);
        else if (c >= 'a' && c <= 'z')
            ch = QChar(lower[c - 'a']);
        else if (c == '"')
            ch = QChar(0x2200);
        else if (c == '$')
            ch = QChar(0x2203);
        else if (c == '\'')
            ch = QChar(0x220B);
        else if (c == '*')
            ch = QChar(0x2217);
        else if (c == '-')
            ch = QChar(0x2212);
        else if (c == '@')
            ch = QChar(0x2245);
        else if (c == '\\')
            ch = QChar(0x2234);
        else if (c == '^')
            ch = QChar(0x22A5);
        else if (c == '`')
            ch = QChar(0x203E);
        else if (c == '~')
            ch = QChar(0x223C);
    }
    return out;
}

// Both the character set and the face must say Symbol; otherwise the text passes unchanged.
// Measure and draw the result of this call, never the raw text, or widths and glyphs drift apart.
QString glyphsOf(const LOGFONT& font, const QString& text) {
    return font.lfCharSet == kSymbolCharset && isSymbolFace(faceOf(font)) ? symbolGlyphs(text) : text;
}

// Em size per pixel of cell height (ascent + descent), measured once per family.
double emPerCell(const QString& family) {
    static std::map<QString, double> cache;
    auto it = cache.find(family);
    if (it != cache.end()) return it->second;
    QFont probe(family);
    // A large probe size keeps rounding in the font's metrics small against the ratio. With a cell
    // of 320 pixels the result is 256 / 320 = 0.8, so a cell height of 20 asks for a 16-pixel
    // font.
    probe.setPixelSize(256);
    const QFontMetricsF m(probe);
    const double cell = m.ascent() + m.descent();
    return cache[family] = cell > 0 ? 256 / cell : 1.0;
}

// Height < 0: the character (em) height in pixels; > 0: the cell height; 0: the system font's size.
QFont qtFont(const LOGFONT& lf) {
    std::string face = faceOf(lf);
    if (face.empty()) face = "MS Sans Serif";
    QFont f(installedFace(face));
    int64_t px = 11;
    // Widened before negating, as the smallest 32-bit value has no positive counterpart.
    if (lf.lfHeight < 0)
        px = -int64_t{lf.lfHeight};
    else if (lf.lfHeight > 0)
        px = std::llround(lf.lfHeight * emPerCell(f.family()));
    // Qt accepts only pixel sizes above zero, so a tiny cell height that rounds to 0 becomes 1.
    f.setPixelSize(static_cast<int>(std::clamp<int64_t>(px, 1, 10000)));
    f.setWeight(lf.lfWeight >= 600 ? QFont::Bold : QFont::Normal); // the stand-in faces have these two
    f.setItalic(lf.lfItalic != 0);
    f.setUnderline(lf.lfUnderline != 0);
    f.setStrikeOut(lf.lfStrikeOut != 0);
    f.setKerning(false); // Windows places characters by their advances alone
    if (lf.lfWidth > 0) {
        // Measured after size, weight and slant are set, since the stretch is a percentage of this
        // font's own average width: 6 pixels wanted against 8 measured gives 75.
        const double average = QFontMetricsF(f).averageCharWidth();
        if (average > 0)
            f.setStretch(
                static_cast<int>(std::clamp<long>(std::lround(100 * lf.lfWidth / average), 1, 4000)));
    }
    return f;
}

// Without a valid selected font a default LOGFONT is returned, so callers need no check.
LOGFONT fontOf(const Context& c) {
    const Object* o = find(c.font, OBJ_FONT);
    return o ? o->font : LOGFONT{};
}

TextRecord textRecord(const Context& c, const QString& text, int32_t x, int32_t y, const LOGFONT& font) {
    TextRecord r;
    r.text = text.toStdString();
    r.x = x;
    r.y = y;
    r.align = c.align;
    r.font = font;
    r.color = c.textColor;
    return r;
}

// Trims only at 20000 records, dropping the oldest 10000 in one go; erasing a single record per
// call would shift the whole vector each time.
void record(Context& c, TextRecord&& r) {
    if (c.log.size() >= 2 * kLogKeep) c.log.erase(c.log.begin(), c.log.begin() + kLogKeep);
    c.log.push_back(std::move(r));
}

// Background filling is left to the callers, which paint it before the text when the mode is
// opaque.
void preparePainter(QPainter& p, const QFont& f, const Context& c) {
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setFont(f);
    p.setPen(QColor::fromRgb(toPixel(c.textColor)));
}

// "&&" shows one ampersand; a single "&" marks the next character and is not shown.
QString withoutPrefixes(const QString& s) {
    // "a&&b&c" becomes "a&bc"; a lone "&" at the end vanishes.
    QString out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == '&') {
            if (i + 1 < s.size() && s[i + 1] == '&') out += '&', ++i;
            continue;
        }
        out += s[i];
    }
    return out;
}

// Greedy wrapping at spaces. A word wider than the limit is not split but gets a line of its own,
// and an empty line still returns one entry, so blank lines keep their height.
QStringList wrapped(const QString& line, const QFontMetrics& m, int width) {
    QStringList out;
    QString current;
    for (const QString& word : line.split(' ')) {
        const QString candidate = current.isEmpty() ? word : current + ' ' + word;
        if (!current.isEmpty() && m.horizontalAdvance(candidate) > width) {
            out << current;
            current = word;
        } else {
            current = candidate;
        }
    }
    out << current;
    return out;
}

} // namespace

bool TextOut(HDC hdc, int32_t x, int32_t y, const std::string& text) {
    Context* c = context(hdc);
    if (!c) return false;
    const LOGFONT lf = fontOf(*c);
    const QString s = decode(text);
    const bool updateCp = c->align & TA_UPDATECP;
    const POINT at = updateCp ? c->cp : POINT{x, y};
    // Logged before the surface is looked at, so a context without an image still records its
    // texts and moves its position.
    record(*c, textRecord(*c, s, at.x, at.y, lf));

    QImage* image = surface(hdc);
    const QFont f = qtFont(lf);
    const QFontMetrics m = image ? QFontMetrics(f, image) : QFontMetrics(f);
    const QString glyphs = glyphsOf(lf, s);
    const int width = m.horizontalAdvance(glyphs), ascent = m.ascent(), descent = m.descent();
    // TA_CENTER includes the bit of TA_RIGHT, and TA_BASELINE that of TA_BOTTOM, so each serves as
    // the mask of its group. The values must be compared whole, not tested bit by bit.
    const uint32_t horizontal = c->align & TA_CENTER, vertical = c->align & TA_BASELINE;
    const int dx = horizontal == TA_CENTER ? -width / 2 : horizontal == TA_RIGHT ? -width : 0;
    // Offset from the reference point down to the baseline: the ascent puts the cell's top on the
    // point, minus the descent its bottom.
    const int baseline = vertical == TA_BASELINE ? 0 : vertical == TA_BOTTOM ? -descent : ascent;
    const double angle = lf.lfEscapement / 10.0; // counter-clockwise

    if (image) {
        QPainter p(image);
        preparePainter(p, f, *c);
        // Translating before rotating makes the text turn about its reference point. Qt's positive
        // angles run clockwise, hence the minus sign; the background box turns with the text.
        p.translate(at.x, at.y);
        if (angle != 0) p.rotate(-angle);
        if (c->bkMode == OPAQUE)
            p.fillRect(QRect(dx, baseline - ascent, width, ascent + descent),
                       QColor::fromRgb(toPixel(c->bkColor)));
        p.drawText(QPoint(dx, baseline), glyphs);
    }
    if (updateCp) {
        // Left-aligned text leaves the position at its end, right-aligned at its start.
        const int advance = horizontal == TA_CENTER ? 0 : horizontal == TA_RIGHT ? -width : width;
        // The advance follows the rotated baseline, and y grows downwards, so the sine is
        // subtracted: 40 pixels at an escapement of 900 leave x unchanged and lower y by 40.
        const double rad = angle * std::numbers::pi / 180;
        c->cp.x = at.x + static_cast<int32_t>(std::lround(advance * std::cos(rad)));
        c->cp.y = at.y - static_cast<int32_t>(std::lround(advance * std::sin(rad)));
    }
    return true;
}

// Lines laid out in the rectangle (unrotated, whatever the font's escapement); the height of the text
// is returned, or with DT_VCENTER / DT_BOTTOM the offset of its bottom from the rectangle's top.
int DrawText(HDC hdc, const std::string& text, RECT& rect, uint32_t format) {
    Context* c = context(hdc);
    if (!c) return 0;
    const LOGFONT lf = fontOf(*c);
    const QString s = decode(text);
    QString shown = format & DT_NOPREFIX ? s : withoutPrefixes(s);
    QImage* image = surface(hdc);
    const QFont f = qtFont(lf);
    const QFontMetrics m = image ? QFontMetrics(f, image) : QFontMetrics(f);
    const int lineHeight = m.ascent() + m.descent();

    QStringList lines;
    const bool single = format & DT_SINGLELINE;
    if (single) {
        // Line breaks are deleted without a space in their place, and DT_WORDBREAK has no effect
        // here.
        lines << shown.remove('\r').remove('\n');
    } else {
        // The pair goes first, or each "\r\n" would count as two breaks.
        shown.replace("\r\n", "\n").replace('\r', '\n');
        for (const QString& line : shown.split('\n')) {
            if (format & DT_WORDBREAK)
                lines << wrapped(line, m, rect.right - rect.left);
            else
                lines << line;
        }
    }
    int widest = 0;
    for (const QString& line : lines) widest = std::max(widest, m.horizontalAdvance(glyphsOf(lf, line)));
    const int height = lineHeight * static_cast<int>(lines.size());
    // Only measures: the right and bottom sides are set from the text, and nothing is logged or
    // painted.
    if (format & DT_CALCRECT) {
        rect.right = rect.left + widest;
        rect.bottom = rect.top + height;
        return height;
    }

    // Vertical placement applies to single lines only. A rectangle from 10 to 40 with a line
    // height of 16 gives top = (50 - 16) / 2 = 17, and the function returns 17 + 16 - 10 = 23.
    int top = rect.top;
    if (single && (format & DT_VCENTER))
        top = (rect.top + rect.bottom - lineHeight) / 2;
    else if (single && (format & DT_BOTTOM))
        top = rect.bottom - lineHeight;
    // Each line is placed by its own width; DT_CENTER wins over DT_RIGHT. A centred line wider
    // than the rectangle sticks out on both sides.
    auto leftOf = [&](int w) {
        if (format & DT_CENTER) return (rect.left + rect.right - w) / 2;
        if (format & DT_RIGHT) return rect.right - w;
        return rect.left;
    };
    // The record holds the text with its ampersands and line breaks, at the left edge of the first
    // line.
    TextRecord r =
        textRecord(*c, s, leftOf(lines.isEmpty() ? 0 : m.horizontalAdvance(glyphsOf(lf, lines[0]))), top, lf);
    r.drawText = true;
    r.rect = rect;
    r.format = format;
    record(*c, std::move(r));

    if (image) {
        QPainter p(image);
        preparePainter(p, f, *c);
        if (!(format & DT_NOCLIP))
            p.setClipRect(QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top));
        int y = top;
        for (const QString& line : lines) {
            const QString glyphs = glyphsOf(lf, line);
            const int w = m.horizontalAdvance(glyphs), x = leftOf(w);
            if (c->bkMode == OPAQUE)
                p.fillRect(QRect(x, y, w, lineHeight), QColor::fromRgb(toPixel(c->bkColor)));
            p.drawText(QPoint(x, y + m.ascent()), glyphs);
            y += lineHeight;
        }
    }
    return (single && (format & (DT_VCENTER | DT_BOTTOM))) ? top + height - rect.top : height;
}

// Treats the string as TextOut does: one unrotated line, with ampersands counted. The height is
// that of the font, even for an empty string.
bool GetTextExtentPoint32(HDC hdc, const std::string& text, SIZE* size) {
    Context* c = context(hdc);
    if (!c || !size) return false;
    const LOGFONT lf = fontOf(*c);
    QImage* image = surface(hdc);
    const QFont f = qtFont(lf);
    const QFontMetrics m = image ? QFontMetrics(f, image) : QFontMetrics(f);
    size->cx = m.horizontalAdvance(glyphsOf(lf, decode(text)));
    size->cy = m.ascent() + m.descent();
    return true;
}

// Fills only these three fields and leaves the rest of the structure untouched. The height
// excludes line spacing, matching the line height in DrawText.
bool GetTextMetrics(HDC hdc, TEXTMETRIC* metrics) {
    Context* c = context(hdc);
    if (!c || !metrics) return false;
    QImage* image = surface(hdc);
    const QFont f = qtFont(fontOf(*c));
    const QFontMetrics m = image ? QFontMetrics(f, image) : QFontMetrics(f);
    metrics->tmAscent = m.ascent();
    metrics->tmDescent = m.descent();
    metrics->tmHeight = m.ascent() + m.descent();
    return true;
}

// Refers to the context's live log, not a copy: later text output on it can move or drop records,
// so don't hold on to elements across such calls. An unknown handle gives a shared empty list.
const std::vector<TextRecord>& textLog(HDC hdc) {
    static const std::vector<TextRecord> none;
    const Context* c = context(hdc);
    return c ? c->log : none;
}

} // namespace gdi
