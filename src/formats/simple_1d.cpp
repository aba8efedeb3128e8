/*
 * Turns a text file of points into a padded curve and stores it in the program state. The text is
 * cut into items and each is checked as a point, so a refused file ends with a reason before the
 * curve, the ranges or the slot are touched. Padding also uses the mean step and the length left
 * in the state by earlier reads, so data file 1 has to be read before the files widened to it. The
 * graph ranges come last, from the stored curve.
 */
#include "formats/simple_1d.h"

#include <algorithm>
#include <cmath>

#include "app/logs.h"
#include "formats/lab_formats.h"
#include "platform/forms/message_box.h"
#include "platform/numtext.h"
#include "platform/text_io.h"
#include "state/program_state.h"

namespace {

void log(const std::string& text) {
    g.istat = writeLog(text);
}

} // namespace

namespace {
// A line whose comma-separated items are single numbers, at least three of them, is one point (the
// one-dimensional files the batch correction writes for the Berlin source: "q, I, e, 0"); the items of
// any other line are points of their own.
std::vector<std::string> pointsOfLine(const std::string& line) {
    std::vector<std::string> items;
    LineSource in(line);
    std::string item;
    while (in.readItem(item))
        if (!item.empty()) items.push_back(item);
    // In "0.01, 5, 0.2, 0" every item is a single number, so the first three become the one item
    // "0.01 5 0.2" and the rest is dropped. In "0.01 5 0.2, 0.02 4 0.1" each item has three words,
    // so they stay two points.
    const bool singles =
        items.size() >= 3 && std::all_of(items.begin(), items.end(), [](const std::string& i) {
            const std::vector<std::string_view> words = textio::wordsOf(i);
            return words.size() == 1 && singleOfText(words[0]).has_value();
        });
    if (!singles) return items;
    return {items[0] + " " + items[1] + " " + items[2]};
}
} // namespace

std::optional<Simple1DPoints> simple1DPoints(LineSource& in, std::string& why) {
    Simple1DPoints p;
    std::string line;
    while (in.readLine(line)) {
        for (const std::string& item : pointsOfLine(line)) {
            const std::string point =
                "its point " + std::to_string(p.x.size() + 1) + " " + quotedExcerpt(item);
            if (p.x.size() == static_cast<size_t>(kSimple1DMaxPoints)) {
                why = "it holds more than " + std::to_string(kSimple1DMaxPoints) + " points";
                return std::nullopt;
            }
            const std::vector<std::string_view> words = textio::wordsOf(item);
            if (words.size() < 3) {
                why = point + " does not hold three numbers";
                return std::nullopt;
            }
            std::optional<float> v[3];
            for (size_t k = 0; k < 3; ++k)
                if (!(v[k] = singleOfText(words[k]))) {
                    why = point + " holds " + quotedExcerpt(words[k]) + ", not a number";
                    return std::nullopt;
                }
            p.x.push_back(*v[0]);
            p.y.push_back(*v[1]);
            p.e.push_back(*v[2]);
        }
    }
    if (p.x.empty()) {
        why = "it holds no point";
        return std::nullopt;
    }
    return p;
}

Simple1DCurve padSimple1D(const Simple1DPoints& points, float dxmean, int32_t nx1, int16_t isamp) {
    const auto n = static_cast<int32_t>(points.x.size());
    Simple1DCurve c;
    c.dxmean = dxmean;
    c.nx1 = nx1;
    double sum = 0;
    int32_t steps = 0;
    // Repeated or falling abscissas give no positive step and are left out of both the sum and the
    // count, so they do not pull the mean down.
    for (int32_t k = 1; k < n; ++k) {
        const float step = points.x[static_cast<size_t>(k)] - points.x[static_cast<size_t>(k - 1)];
        if (step > 0) {
            sum += step;
            ++steps;
        }
    }
    // Three positive steps need at least four points; a shorter curve keeps h at 1, gets no
    // padding and keeps the step it was given.
    double h = 1;
    if (steps > 2) {
        c.dxmean = static_cast<float>(sum / steps);
        // A first abscissa of 0.05 with a mean step of 0.01 gives 5, hence 4 points in front, at
        // 0.04 down to 0.01. The lower bound of 1 keeps the padding from going negative when the
        // curve starts at or below 0.
        h = std::max(1.0, std::nearbyint(static_cast<double>(points.x[0]) * 1.00001 / c.dxmean));
    }
    // The limit is applied in double, before the cast: a tiny mean step could give a count that no
    // int32_t holds.
    c.pad = static_cast<int32_t>(std::min(h - 1, static_cast<double>(kSimple1DMaxCurve - n)));
    c.nx = n + c.pad;
    // Widening never shortens: a later file longer than nx1 keeps its own length. A correction
    // file keeps its nx too, though its arrays still reach nx1 cells.
    if (isamp == 1)
        c.nx1 = c.nx;
    else if (isamp > 1)
        c.nx = std::max(c.nx, std::min(nx1, kSimple1DMaxCurve));

    const long size = std::max(c.nx, std::min(c.nx1, kSimple1DMaxCurve));
    c.x.redim(1, size);
    c.y.redim(1, size);
    c.e.redim(1, size);
    for (int32_t k = 0; k < n; ++k) {
        const long i = c.pad + k + 1;
        c.x(i) = points.x[static_cast<size_t>(k)];
        c.y(i) = points.y[static_cast<size_t>(k)];
        c.e(i) = points.e[static_cast<size_t>(k)];
    }
    for (int32_t i = 1; i <= c.pad; ++i) c.x(c.pad + 1 - i) = points.x[0] - static_cast<float>(i) * c.dxmean;
    return c;
}

int32_t FVreadSimple1D(const std::string& path, int16_t jfich) {
    const int16_t s = jfich;
    log("In FVreadSimple1D  filename=" + path);
    if (s < 1 || s > 20) {
        forms::MsgBox("Error in the data file numbering");
        return 10;
    }
    LineSource in;
    std::string why;
    std::optional<Simple1DPoints> points;
    try {
        if (!openFormatFile(in, path, kSimple1DMaxBytes)) {
            forms::MsgBox("the following file was not found:\n\r" + path);
            return 11;
        }
        points = simple1DPoints(in, why);
    } catch (const NotOfKind& e) {
        why = e.why;
    }
    if (!points) {
        log("In FVreadSimple1D  refused " + path + ": " + why);
        forms::MsgBox("The file " + path + " is not a simple 1D file:\n\r" + why);
        return 10;
    }

    // Slots up to Nbc give 0 or less and count as correction files; with Nbc at 3, slot 4 is data
    // file 1.
    const int16_t isamp = static_cast<int16_t>(s - g.Nbc);
    Simple1DCurve c = padSimple1D(*points, g.dxmean, g.nx1, isamp);
    g.isamp = isamp;
    g.dxmean = c.dxmean;
    g.nx1 = c.nx1;
    g.nx = g.inxny = c.nx;
    g.ny = 1;
    g.Ecell = 1.0f;
    g.bufferx = std::move(c.x);
    g.buffer = std::move(c.y);
    g.bufferu = std::move(c.e);
    g.curveFirstPoint = c.pad + 1;
    g.curvePoints = static_cast<int32_t>(points->x.size());

    float lo = 1e9f, hi = -1e9f, xlo = 1e9f, xhi = -1e9f;
    for (long i = 1; i <= g.nx; ++i) {
        lo = std::min(lo, g.buffer(i));
        hi = std::max(hi, g.buffer(i));
        xlo = std::min(xlo, g.bufferx(i));
        xhi = std::max(xhi, g.bufferx(i));
    }
    g.Imin = lo;
    g.Imax = hi;
    g.xmin = xlo;
    g.xmax = xhi;
    g.ymin = lo;
    g.ymax = hi;
    g.xyscale(1) = static_cast<float>((g.xmax - g.xmin) / g.nx);
    g.xminR4 = static_cast<float>(g.xmin) * g.xyscale(1);
    g.IXM(0) = 1;
    g.IXM(1) = g.nx;
    g.IXM(2) = 1;
    g.IXM(3) = 1;
    g.JXM = g.IXM;

    g.Monit(s) = 1.0f;
    g.countTime(s) = 1.0f;
    g.C_Monit(s) = "1";
    // With iOldProcess set, the transmission already in the slot stays, and its text is rewritten
    // from that value.
    if (g.iOldProcess == 0) g.Trans(s) = 1.0f;
    g.C_Trans(s) = plainText(g.Trans(s));
    g.C_Centre(s + 40) = plainText(g.Centre(s + 40));
    log("FVreadSimple1D  jfich=" + plainText(s) + "  nx=" + plainText(g.nx) +
        "  padding=" + plainText(c.pad) + "  dxmean=" + plainText(g.dxmean));
    return 1;
}
