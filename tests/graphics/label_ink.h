#pragma once
// Texts and ticks found on a rendered picture by their ink, to check where labels stand against their
// ticks and against the picture's edges.

#include <gtest/gtest.h>

#include <QImage>
#include <QRect>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "graphics/axes.h"

namespace label_ink {

// Ink of the axes and their texts: black or a grey of the text's smoothing (red, green and blue equal),
// darker than the light background.
inline bool isInk(QRgb c) {
    return qRed(c) == qGreen(c) && qGreen(c) == qBlue(c) && qGray(c) < 200;
}

// The boxes of the groups of ink in `area` of the image: groups follow one another along x (alongX) or
// along y, parted by at least `gap` columns or rows without ink; each box bounds its group's ink.
inline std::vector<QRect> groups(const QImage& image, QRect area, bool alongX, int gap = 3) {
    area = area.intersected(image.rect());
    std::vector<QRect> out;
    if (area.isEmpty()) return out;
    const int first = alongX ? area.left() : area.top(), last = alongX ? area.right() : area.bottom();
    const int from = alongX ? area.top() : area.left(), to = alongX ? area.bottom() : area.right();
    auto ink = [&](int along, int across) {
        return isInk(alongX ? image.pixel(along, across) : image.pixel(across, along));
    };
    QRect current;
    int blank = gap;
    for (int a = first; a <= last; ++a) {
        QRect line;
        for (int b = from; b <= to; ++b)
            if (ink(a, b)) line |= alongX ? QRect(a, b, 1, 1) : QRect(b, a, 1, 1);
        if (line.isNull()) {
            if (++blank == gap && !current.isNull()) out.push_back(current), current = QRect();
            continue;
        }
        blank = 0;
        current |= line;
    }
    if (!current.isNull()) out.push_back(current);
    return out;
}

// Where the ticks cross one line of the picture (a row for a horizontal axis, a column for a vertical
// one) within [from, to]: the middle of each run of ink.
inline std::vector<int> ticks(const QImage& image, bool alongX, int line, int from, int to) {
    std::vector<int> out;
    int start = -1;
    for (int a = from; a <= to + 1; ++a) {
        const bool on = a <= to && isInk(alongX ? image.pixel(a, line) : image.pixel(line, a));
        if (on && start < 0) start = a;
        if (!on && start >= 0) out.push_back((start + a - 1) / 2), start = -1;
    }
    return out;
}

// Checks the tick labels of one axis on its rendered picture: the ticks where they cross a line 5
// pixels off the axis (from axisX to axisEnd for a horizontal axis, down to a little below the abscissa
// for a vertical one); the labels in the band beyond the ticks (under a horizontal axis, from a little left
// of its start; left of a vertical one). One label per tick, in order, each whole inside the picture (no ink
// on its border rows and columns), centred on its tick unless pressed against an edge of the picture,
// and kLabelDistance pixels off the axis. Returns the number of ticks.
inline size_t expectLabelsAtTicks(const QImage& image, bool vertical, int axisX, int axisY, int axisEnd) {
    const int W = image.width(), H = image.height();
    const std::vector<int> at = vertical ? ticks(image, false, axisX - 5, 0, std::min(H - 1, axisY + 6))
                                         : ticks(image, true, axisY + 5, axisX, std::min(W - 1, axisEnd));
    const int bandLeft = axisX - axes::kLabelDistance + 1;
    const std::vector<QRect> labels = vertical
                                          ? groups(image, QRect(0, 0, axisX - 6, H), false)
                                          : groups(image, QRect(bandLeft, axisY + 7, W - bandLeft, 60), true);
    EXPECT_EQ(labels.size(), at.size());
    for (size_t i = 0; i < std::min(at.size(), labels.size()); ++i) {
        const QRect& b = labels[i];
        SCOPED_TRACE(testing::Message() << "tick at " << at[i] << ", label at (" << b.left() << ", "
                                        << b.top() << ") - (" << b.right() << ", " << b.bottom() << ")");
        EXPECT_GE(b.left(), 1);
        EXPECT_GE(b.top(), 1);
        EXPECT_LE(b.right(), W - 2);
        EXPECT_LE(b.bottom(), H - 2);
        const int from = vertical ? b.top() : b.left(), to = vertical ? b.bottom() : b.right();
        const int limit = vertical ? H : W;
        // A label kept 2 pixels inside the picture ends up to 6 pixels short of a tick on its last
        // columns or rows (its text's cell is wider than its ink).
        EXPECT_GE(at[i], from - 6);
        EXPECT_LE(at[i], to + 6);
        if (from > 6 && to < limit - 7) {
            EXPECT_LE(std::abs((from + to) / 2 - at[i]), 3);
        }
        if (vertical) {
            EXPECT_LE(b.right(), axisX - 7);
            EXPECT_GE(b.right(), axisX - axes::kLabelDistance - 3);
        } else {
            EXPECT_GE(b.top(), axisY + 7);
            EXPECT_LE(b.top(), axisY + axes::kLabelDistance + 3);
        }
    }
    return at.size();
}

} // namespace label_ink
