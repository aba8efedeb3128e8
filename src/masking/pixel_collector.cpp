#include "masking/pixel_collector.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numbers>
#include <thread>

#include "app/logs.h"
#include "app/numeric_text.h"
#include "graphics/axes.h"
#include "graphics/curve_colours.h"
#include "graphics/display_hold.h"
#include "graphics/filter_overlay.h"
#include "platform/forms/message_box.h"
#include "platform/numtext.h"
#include "platform/text_io.h"
#include "state/program_state.h"

namespace collector {

namespace {

constexpr int32_t maxFiles = 16;        // data slots of the per-file tables
constexpr int32_t kCurvePoints = 11520; // points of the curve arrays, shared by the curves

// Rounded to the nearest integer, held inside the 32-bit range (a beam centre far off the detector goes
// there; not a number gives 0).
int32_t whole(double v) {
    return axes::roundInt(v);
}

int16_t to16(double v) {
    const double r = std::nearbyint(v);
    if (!(r >= -32768.0)) return -32768;
    if (r > 32767.0) return 32767;
    return static_cast<int16_t>(r);
}

struct Box {
    int32_t x0 = 0, x1 = 0, y0 = 0, y1 = 0; // first, last column; first, last row
};

std::string num(long long v) {
    return plainText(v);
}

// One run of the collection over the two-dimensional maps.
class Run {
public:
    Run(const Filter& f, const Detector& d, const Lists& l, Result& r, bool log)
        : f_(f), d_(d), l_(l), res_(r), log_(log) {}

    void twoDimensional(const Box& elementBox, int32_t elements);
    void oneDimensional();
    int32_t K = 0;
    // The intensity sum; meanMask and the first file's total add the same values in the same order, so
    // they are one sum.
    float S = 0;
    // Extremes of the keys and intensities stored.
    double keyMin = 1e30, keyMax = -1e30, aMin = 1e30, aMax = -1e30;
    int32_t span = 0;
    bool stopped = false;

private:
    struct Oblique {
        float x[5]{}, y[5]{};
        float m = 0;
        bool vertical = false; // first side along the rows: tested as the box of the corners
        float bx0 = 0, bx1 = 0, by0 = 0, by1 = 0;
    };
    void pass(int32_t file, int32_t element, int32_t passNo, const Box& cur, const Box& w, float as,
              float ae);
    void prepareOblique();
    bool obliqueInside(int32_t x, int32_t y) const;
    Box inFileCells(const Box& b, int32_t file) const;
    bool wholeDetector(const Box& b) const {
        return b.x0 <= 1 && b.x1 >= d_.nx && b.y0 <= 1 && b.y1 >= d_.ny;
    }
    Box elementBoxOf(int32_t file, const Box& firstFiles) const;

    const Filter& f_;
    const Detector& d_;
    const Lists& l_;
    Result& res_;
    bool log_;
    Oblique ob_;
    std::array<int32_t, 24> sec_{}; // the sector record as the run updates it
    // The last stored sector cell, tested again at the end for the values the cell test leaves.
    bool haveLast_ = false;
    float lastDx_ = 0, lastDy_ = 0;
    int32_t lastAs_ = 0, lastAe_ = 0;
    sector::Record lastRec_;
};

void Run::prepareOblique() {
    // Corners renumbered from the one with the smallest squared row, in their stored order.
    float cx[4], cy[4];
    for (int k = 0; k < 4; ++k) {
        cx[k] = d_.holeCorners[static_cast<size_t>(2 * k)];
        cy[k] = d_.holeCorners[static_cast<size_t>(2 * k + 1)];
    }
    int first = 0;
    for (int k = 1; k < 4; ++k)
        if (cy[k] * cy[k] < cy[first] * cy[first]) first = k;
    for (int k = 0; k < 4; ++k) {
        ob_.x[k + 1] = cx[(first + k) % 4];
        ob_.y[k + 1] = cy[(first + k) % 4];
    }
    ob_.m = 0;
    if (d_.holeShape == 4) {
        if (ob_.x[2] == ob_.x[1]) {
            // A first side along the rows has no slope: the rectangle is then upright, its corners'
            // box (open, as the sloped test is).
            ob_.vertical = true;
            ob_.bx0 = *std::min_element(cx, cx + 4);
            ob_.bx1 = *std::max_element(cx, cx + 4);
            ob_.by0 = *std::min_element(cy, cy + 4);
            ob_.by1 = *std::max_element(cy, cy + 4);
        } else {
            ob_.m = (ob_.y[2] - ob_.y[1]) / (ob_.x[2] - ob_.x[1]);
        }
    }
}

bool Run::obliqueInside(int32_t x, int32_t y) const {
    const float fx = static_cast<float>(x), fy = static_cast<float>(y);
    if (d_.holeShape == 4 && ob_.vertical)
        return ob_.bx0 < fx && fx < ob_.bx1 && ob_.by0 < fy && fy < ob_.by1;
    const float m = ob_.m;
    if (!((fy - ob_.y[1]) > m * (fx - ob_.x[1]) && (fy - ob_.y[3]) < m * (fx - ob_.x[3]))) return false;
    if (d_.holeShape == 2) return ob_.x[1] < fx && fx < ob_.x[2];
    if (d_.holeShape == 4) return m * (fy - ob_.y[3]) < ob_.x[3] - fx && m * (fy - ob_.y[1]) > ob_.x[1] - fx;
    return false;
}

// A box of the first file's cells as the cells of data file `file`. The embedding modes draw every file in
// the first one's panel, each scaled about its own beam centre: a rectangle drawn there covers, in file k,
// the cells at the same place about file k's centre, the distances scaled by its cell ratio. The panels'
// drawing offsets are no part of it. The sector types and the oblique rectangle test each cell against
// their own geometry (the file's centre, the coordinates in cells): their boxes are not converted, nor is
// an empty box or the whole detector.
Box Run::inFileCells(const Box& b, int32_t file) const {
    const int16_t imask = f_.imask;
    const bool rectangles = imask == 1 || imask == 2 || imask == 5 || imask == 6;
    if (d_.imult < 4 || file <= 1 || !rectangles) return b;
    if (b.x1 < b.x0 || b.y1 < b.y0 || b.x1 < 1 || b.y1 < 1) return b;
    if (wholeDetector(b)) return b;
    const size_t k = static_cast<size_t>(file);
    const double s = d_.cellRatio[k] > 0 ? d_.cellRatio[k] : 1.0;
    auto at = [s](int32_t v, float first, float own) {
        return whole(static_cast<double>(own) + (v - static_cast<double>(first)) * s);
    };
    return {at(b.x0, d_.centreX[1], d_.centreX[k]), at(b.x1, d_.centreX[1], d_.centreX[k]),
            at(b.y0, d_.centreY[1], d_.centreY[k]), at(b.y1, d_.centreY[1], d_.centreY[k])};
}

// The element box of data file `file`. A sector's box is the window about the beam centre the map drew it
// around (the first file's in the embedding modes, the last file's side by side): with several files each
// takes the window of the sector about its own centre, as its cell test does, unless the box is the whole
// detector (several sectors, the regrouping mode). The other types convert the first file's box.
Box Run::elementBoxOf(int32_t file, const Box& firstFiles) const {
    const Box& b = firstFiles;
    if (f_.imask != 3 && f_.imask != 4) return inFileCells(b, file);
    if (res_.files <= 1 || wholeDetector(b)) return b;
    // A sector without an outer radius stops the collection at its first cell.
    if (f_.sectorTab[4] == 0) return b;
    const size_t k = static_cast<size_t>(file);
    const std::array<int32_t, 4> w =
        filter_overlay::sectorWindow(f_.sectorTab, d_.nx, d_.ny, d_.centreX[k], d_.centreY[k]);
    Box own{w[0], w[1], w[2], w[3]};
    if (own.x0 < 2) own.x0 = 1;
    if (own.x1 > d_.nx) own.x1 = d_.nx;
    if (own.y0 < 2) own.y0 = 1;
    if (own.y1 > d_.ny) own.y1 = d_.ny;
    return own;
}

void Run::pass(int32_t file, int32_t element, int32_t passNo, const Box& cur, const Box& w, float as,
               float ae) {
    const int32_t nx = d_.nx, ny = d_.ny;
    Box pb = cur;
    pb.x0 = std::max(pb.x0, 1);
    pb.x1 = std::min(pb.x1, nx);
    pb.y0 = std::max(pb.y0, 1);
    pb.y1 = std::min(pb.y1, ny);
    Box scan = pb;
    if (f_.qext) {
        // The Q-extension zone: the longer side stretched to 1.2 times its last value, both ways.
        if (pb.x1 - pb.x0 >= pb.y1 - pb.y0) {
            scan.x1 = whole(pb.x1 * 1.2);
            scan.x0 = pb.x0 - (scan.x1 - pb.x1);
        } else {
            scan.y1 = whole(pb.y1 * 1.2);
            scan.y0 = pb.y0 - (scan.y1 - pb.y1);
        }
        scan.x0 = std::clamp(scan.x0, 1, std::max(nx, 1));
        scan.x1 = std::clamp(scan.x1, 1, std::max(nx, 1));
        scan.y0 = std::clamp(scan.y0, 1, std::max(ny, 1));
        scan.y1 = std::clamp(scan.y1, 1, std::max(ny, 1));
        if (pb.x0 > pb.x1) scan.x1 = scan.x0 - 1; // nothing to widen
        if (pb.y0 > pb.y1) scan.y1 = scan.y0 - 1;
    }

    const int16_t imask = f_.imask;
    const bool exclusion = f_.IXM[4] != 0 && imask != 5 && imask != 6 && f_.isymfil != 2;
    const bool isSector = imask == 3 || imask == 4;
    const double fileKey = static_cast<double>(span) * (file - 1);
    int32_t offset = 0;
    if (isSector)
        offset = (element - 1) * res_.npcurve;
    else if (imask == 5 || imask == 6 || imask == 7)
        offset = passNo * res_.npcurve;
    const double base = fileKey + offset;
    bool alongColumns = true; // abscissa of the rectangle groups
    if (imask == 5) alongColumns = passNo == 0;
    if (imask == 6) {
        const size_t q = static_cast<size_t>(4 * passNo);
        alongColumns = q + 3 < 24
                           ? std::abs(f_.IXM[q + 1] - f_.IXM[q]) >= std::abs(f_.IXM[q + 3] - f_.IXM[q + 2])
                           : true;
    }

    // The sector's own values for this pass.
    sector::Record rec{sec_[0], sec_[1], sec_[2], sec_[3], sec_[4], sec_[5]};
    const int32_t angS = whole(as), angE = whole(ae);
    sector::Switches sw;
    sw.subpix = f_.subpix;
    sw.qext = f_.qext;
    sw.angleAbscissa = imask == 4;
    sw.computeAngle = imask == 4 || !sector::anglesAlwaysPass(angS, angE);
    const sector::Limits lim = sector::limitsOf(rec, sw);
    // With sub-pixels a "sector_Radius" cell whose points all lie well inside (or all outside) the angles
    // needs no angle of its 25 points: the window about its middle's angle decides. The window is the
    // widest angle a point 0.4 cells off the middle in both directions can make, widened by 0.1 degree
    // (the float arc cosine errs by 0.02 degree at most).
    const bool angleWindows = imask == 3 && f_.subpix && sw.computeAngle;
    const sector::AngleTable angles(angleWindows ? angS : 0, angleWindows ? angE : 0);
    sector::Switches noAngle = sw;
    noAngle.computeAngle = false;
    const float xc = d_.centreX[static_cast<size_t>(file)], yc = d_.centreY[static_cast<size_t>(file)];
    const double limit = f_.qext ? 1.44f : 1.0f;

    // The lists and the running sums held locally through the loop: the stores into the lists then
    // cannot alias them.
    int32_t k = K, counted = res_.N;
    float sum = S, tot = res_.totMask[static_cast<size_t>(file)];
    const bool sumIsTotal = file == 1;
    int32_t* const ixs = l_.ixPix;
    int32_t* const iys = l_.iyPix;
    double* const keys = l_.absPix;
    double* const values = l_.aPix;
    double* const vars = l_.varPix;
    double* const ws = l_.wPix;
    const float* const sInt = d_.SampleInt;
    const float* const sErr = d_.SampleErr;
    const int32_t* const mark = d_.removedMark;
    bool tested = false;
    int32_t lastSector = -1; // entry of the last stored sector cell
    double kLo = keyMin, kHi = keyMax, aLo = aMin, aHi = aMax;
    auto flush = [&] {
        K = k;
        keyMin = kLo;
        keyMax = kHi;
        aMin = aLo;
        aMax = aHi;
        res_.N = counted;
        S = sumIsTotal ? tot : sum;
        res_.totMask[static_cast<size_t>(file)] = tot;
        if (tested) res_.sectorFile = static_cast<int16_t>(file);
        if (lastSector >= 0) {
            haveLast_ = true;
            lastDx_ = static_cast<float>(ixs[lastSector]) - xc;
            lastDy_ = static_cast<float>(iys[lastSector]) - yc;
            lastAs_ = angS;
            lastAe_ = angE;
            lastRec_ = rec;
        }
    };

    std::vector<float> rColumn(isSector ? static_cast<size_t>(ny) + 1 : 0);
    const int64_t fileBase = static_cast<int64_t>(file - 1) * nx * ny;
    for (int32_t x = scan.x0; x <= scan.x1; ++x) {
        int32_t yFirst = scan.y0, yLast = scan.y1;
        const float dx = static_cast<float>(x) - xc;
        if (isSector && rec.outerX != 0 && rec.outerY != 0) {
            // Rows whose middle point lies beyond the outer limit fail the cell test: not visited. The
            // margin of one row leaves the exact decision to the test.
            const double t =
                limit - (dx / static_cast<double>(rec.outerX)) * (dx / static_cast<double>(rec.outerX));
            if (t < -1e-6) continue;
            const double h = std::abs(static_cast<double>(rec.outerY)) * std::sqrt(std::max(t, 0.0)) + 1;
            yFirst = std::max(yFirst, static_cast<int32_t>(std::floor(yc - h)));
            yLast = std::min(yLast, static_cast<int32_t>(std::ceil(yc + h)));
        }
        const int64_t colBase = fileBase + static_cast<int64_t>(x - 1) * ny;
        const bool xOutside = x < pb.x0 || x > pb.x1;
        if (isSector && yFirst <= yLast) {
            // The distances of the column's cells from the centre in one pass, which the compiler runs
            // several at a time; the cell test takes them as it would compute them.
            const double dx2 = static_cast<double>(dx) * dx;
            float* const rs = rColumn.data();
            for (int32_t y = yFirst; y <= yLast; ++y) {
                const double dy = static_cast<float>(y) - yc;
                rs[y] = static_cast<float>(std::sqrt(dx2 + dy * dy));
            }
        }
        for (int32_t y = yFirst; y <= yLast; ++y) {
            const int64_t index = colBase + y - 1; // 0-based
            if (sInt[index] == 0 && (!f_.qext || mark[index] == 0)) continue;
            if (exclusion && w.x0 <= x && x <= w.x1 && w.y0 <= y && y <= w.y1) continue;
            bool ext = f_.qext && (xOutside || y < pb.y0 || y > pb.y1);
            double frac = 1.0;
            double key;
            bool sectorCell = false;
            switch (imask) {
            case 1:
                key = base + x;
                break;
            case 2:
                key = base + y;
                break;
            case 3:
            case 4: {
                if (rec.outerX == 0) {
                    res_.status = 1;
                    stopped = true;
                    if (log_) res_.log.push_back("error in MKQRGT");
                    flush();
                    return;
                }
                tested = true;
                const float dy = static_cast<float>(y) - yc;
                const float rm = rColumn[static_cast<size_t>(y)];
                const sector::Switches* cellSw = &sw;
                if (angleWindows && rm >= 3) {
                    float theta = safeAcos(dx / rm) / d_.degrad2;
                    if (dy < 0) theta = 360 - theta;
                    const double half = std::asin(0.5657 / rm) * (180 / std::numbers::pi) + 0.1;
                    if (theta - half > 0 && theta + half < 360) {
                        const int verdict = angles.classify(theta - half, theta + half);
                        if (verdict < 0) continue;
                        if (verdict > 0) cellSw = &noAngle;
                    }
                }
                const sector::CellResult r =
                    sector::testCell(dx, dy, angS, angE, lim, *cellSw, d_.degrad2, rm);
                if (!r.inside) continue;
                ext = r.pixExt != 0;
                frac = r.cellFrac;
                key = base + static_cast<double>(r.radav);
                sectorCell = true;
                break;
            }
            case 5:
            case 6:
                key = base + (alongColumns ? x : y);
                break;
            case 7: {
                if (!obliqueInside(x, y)) continue;
                const float gx = static_cast<float>(x) - d_.xg, gy = static_cast<float>(y) - d_.yg;
                const float dist = static_cast<float>(
                    std::sqrt(static_cast<double>(gx) * gx + static_cast<double>(gy) * gy));
                if (dist == 0) continue;
                key = base + static_cast<double>(dist);
                break;
            }
            case 8:
                key = base + (passNo == 0 ? 1 : 129);
                break;
            default:
                continue; // no filter: nothing to collect
            }
            if (k >= maxPixels) {
                res_.tooMany = true;
                stopped = true;
                flush();
                return;
            }
            const int32_t i = k++;
            keys[i] = key;
            ixs[i] = x;
            iys[i] = y;
            double a = sInt[index];
            if (ext)
                a = 0;
            else
                ++counted;
            values[i] = a;
            if (!sumIsTotal) sum = static_cast<float>(sum + a);
            ws[i] = frac;
            const double e = sErr[index];
            vars[i] = std::min(e * e, 1e20);
            tot = static_cast<float>(tot + a);
            kLo = std::min(kLo, key);
            kHi = std::max(kHi, key);
            aLo = std::min(aLo, a);
            aHi = std::max(aHi, a);
            if (sectorCell) lastSector = i;
        }
    }
    flush();
    if (log_)
        res_.log.push_back("MKQRGT  jfich=" + num(file) + "  Kompteur=" + num(K) +
                           " abscisse i1ie=" + num(scan.x0) + " i1ae=" + num(scan.x1) + " jxm5=" + num(w.x0) +
                           " jxm6=" + num(w.x1) + " ordonnee i2ie=" + num(scan.y0) + " i2ae=" + num(scan.y1) +
                           " jxm7=" + num(w.y0) + " jxm8=" + num(w.y1));
    res_.icomax = K;
}

void Run::twoDimensional(const Box& elementBox, int32_t elements) {
    const int16_t imask = f_.imask;
    const bool repeated = f_.repeatTab[24] > 2;
    sec_ = f_.sectorTab;
    if (imask == 7) prepareOblique();
    for (int32_t file = 1; file <= res_.files && !stopped; ++file) {
        const Box fileBox = elementBoxOf(file, elementBox);
        const Box window = inFileCells({f_.JXM[4], f_.JXM[5], f_.JXM[6], f_.JXM[7]}, file);
        std::array<float, 13> as{}, ae{};
        for (int e = 1; e <= 12; ++e) {
            as[static_cast<size_t>(e)] = static_cast<float>(sec_[0]);
            ae[static_cast<size_t>(e)] = static_cast<float>(sec_[1]);
        }
        if (imask == 3 && repeated)
            for (int e = 1; e <= elements && e <= 12; ++e) {
                as[static_cast<size_t>(e)] = f_.repeatTab[static_cast<size_t>(2 * e - 2)];
                ae[static_cast<size_t>(e)] = f_.repeatTab[static_cast<size_t>(2 * e - 1)];
            }
        for (int32_t e = 1; e <= elements && !stopped; ++e) {
            if (imask == 4 && repeated && e <= 12) {
                // The radii of this ring; the record keeps the last ring's afterwards.
                sec_[2] = sec_[4] = whole(f_.repeatTab[static_cast<size_t>(2 * e - 2)]);
                sec_[3] = sec_[5] = whole(f_.repeatTab[static_cast<size_t>(2 * e - 1)]);
                res_.sectorChanged = true;
            }
            const float eAs = as[static_cast<size_t>(std::min(e, 12))];
            const float eAe = ae[static_cast<size_t>(std::min(e, 12))];
            pass(file, e, 0, fileBox, window, eAs, eAe);
            int32_t passNo = 0;
            while (!stopped) {
                if ((imask == 5 || imask == 6) && passNo == 0) {
                    passNo = 1;
                    pass(file, e, passNo, inFileCells({f_.JXM[4], f_.JXM[5], f_.JXM[6], f_.JXM[7]}, file),
                         window, eAs, eAe);
                } else if (imask == 6 && passNo >= 1 && passNo <= 4) {
                    ++passNo;
                    const size_t q = static_cast<size_t>(4 * passNo);
                    pass(file, e, passNo,
                         inFileCells({f_.JXM[q], f_.JXM[q + 1], f_.JXM[q + 2], f_.JXM[q + 3]}, file), window,
                         eAs, eAe);
                } else if (f_.isymfil >= 1 && passNo == 0 && imask != 5 && imask != 6) {
                    passNo = 1;
                    // Mirrored about the file's own centre, in its own cells.
                    const float xc = d_.centreX[static_cast<size_t>(file)];
                    const float yc = d_.centreY[static_cast<size_t>(file)];
                    Box m = fileBox;
                    float mAs = eAs, mAe = eAe;
                    if (f_.isymfil == 1 || f_.isymfil == 3) {
                        m.y0 = whole(2 * yc - static_cast<float>(fileBox.y1));
                        m.y1 = whole(2 * yc - static_cast<float>(fileBox.y0));
                    }
                    if (f_.isymfil == 2 || f_.isymfil == 3) {
                        m.x0 = whole(2 * xc - static_cast<float>(fileBox.x1));
                        m.x1 = whole(2 * xc - static_cast<float>(fileBox.x0));
                    }
                    if (f_.isymfil == 1) {
                        mAs = -eAe;
                        mAe = -eAs;
                    } else if (f_.isymfil == 2) {
                        mAs = 180 - eAe;
                        mAe = 180 - eAs;
                    } else if (f_.isymfil == 3) {
                        mAs = eAs - 180;
                        mAe = eAe - 180;
                        if (log_)
                            res_.log.push_back("jfich=" + num(file) + " X0=" + plainText(xc) +
                                               " Y0=" + plainText(yc));
                    }
                    if (mAs < 0) mAs += 360;
                    if (mAe < 0) mAe += 360;
                    pass(file, e, passNo, m, window, mAs, mAe);
                } else {
                    break;
                }
            }
            res_.xfileoffset += static_cast<float>(res_.npcurve);
        }
    }
    res_.sectorTab = sec_;
    if (haveLast_) {
        sector::Switches sw;
        sw.subpix = f_.subpix;
        sw.qext = f_.qext;
        sw.angleAbscissa = imask == 4;
        res_.lastSector = true;
        res_.lastCell = sector::testCell(lastDx_, lastDy_, lastAs_, lastAe_, lastRec_, sw, d_.degrad2);
    }
}

void Run::oneDimensional() {
    const int32_t nx = d_.inxny;
    const int32_t ny = std::max(d_.ny, 1);
    res_.nx = nx;
    const int32_t first = std::max(f_.JXM[0], 1), last = std::min(f_.JXM[1], nx);
    for (int32_t file = 1; file <= res_.files; ++file) {
        const double fileKey = static_cast<double>(span) * (file - 1);
        // The file's total: the sum of the intensities of its points selected.
        float& total = res_.totMask[static_cast<size_t>(file)];
        total = 0;
        for (int32_t i = first; i <= last; ++i) {
            if (K >= maxPixels) {
                res_.tooMany = true;
                stopped = true;
                return;
            }
            const size_t k = static_cast<size_t>(K);
            ++K;
            const float key = static_cast<float>(fileKey + i);
            l_.absPix[k] = key;
            l_.ixPix[k] = i;
            l_.iyPix[k] = 0;
            const int64_t p = (static_cast<int64_t>(file - 1) * nx + (i - 1)) * ny + 1;
            const float a = d_.SampleInt[p - 1];
            const double e = d_.SampleErr[p - 1];
            l_.aPix[k] = a;
            l_.varPix[k] = e * e;
            total += a;
            res_.absMin = std::min(res_.absMin, key);
            res_.absMax = std::max(res_.absMax, key);
            res_.Imin = std::min(res_.Imin, a);
            res_.Imax = std::max(res_.Imax, a);
        }
        if (log_) res_.log.push_back("MKQRGT  jfich=" + num(file) + " Kompteur=" + num(K));
    }
    res_.icomax = K;
}

} // namespace

namespace {

// Keys (and curve points) reserved for each curve: 360, or the rows when there are more. A curve of
// detector data takes every abscissa its cells give (a column, a row, a radius from the beam, an angle)
// and has a bin for every cell across the detector, so that its band holds the largest of them, as far
// as the curve arrays leave room for the curves of every file.
int32_t curveBand(const Filter& filter, const Detector& det, int32_t files, int16_t ncurvMask) {
    int32_t band = det.ny >= 361 ? det.ny : 360;
    if (ncurvMask * band >= kCurvePoints) band = whole(static_cast<double>(kCurvePoints) / ncurvMask);
    if (det.idimf != 2) return band;
    int32_t widest = std::max({360, det.nx + 1, det.ny + 1});
    // Radii reach the detector's corner furthest from the beam.
    auto furthest = [&](float xc, float yc) {
        for (const float x : {1.0f, static_cast<float>(det.nx)})
            for (const float y : {1.0f, static_cast<float>(det.ny)}) {
                const double r = std::hypot(static_cast<double>(x) - xc, static_cast<double>(y) - yc);
                if (r < 1e6) widest = std::max(widest, static_cast<int32_t>(std::ceil(r)) + 1);
            }
    };
    if (filter.imask == 3)
        for (int32_t f = 1; f <= files; ++f)
            furthest(det.centreX[static_cast<size_t>(f)], det.centreY[static_cast<size_t>(f)]);
    if (filter.imask == 7) furthest(det.xg, det.yg);
    const int32_t curves = std::max(files, 1) * std::max({1, filter.curvesPerFile, int32_t{ncurvMask}});
    return std::max(band, std::min(widest, kCurvePoints / curves));
}

} // namespace

Result collect(const Filter& filter, const Detector& det, const Lists& lists, bool log) {
    Result res;
    res.nx = det.nx;
    res.sectorTab = filter.sectorTab;
    Run run(filter, det, lists, res, log);

    // Files, and the key span of one file: one whole number, so that a key decodes to its file.
    const int32_t ndlu = std::max(det.ndlu, 1);
    int32_t files = det.imult >= 2 ? ndlu : 1;
    if (det.imult == 3) files = 1;
    run.span = det.imult <= 1 ? 0 : whole(1000001.0 / ndlu);
    if (det.imult == 3) run.span = 1000001;
    res.npixfile = run.span;
    // No more files than the per-file tables and the maps hold.
    const int64_t perFile = det.idimf == 1 ? static_cast<int64_t>(det.inxny) * std::max(det.ny, 1)
                                           : static_cast<int64_t>(det.nx) * det.ny;
    files = std::min(files, maxFiles);
    if (perFile > 0) files = static_cast<int32_t>(std::min<int64_t>(files, det.mapSize / perFile));
    res.files = std::max(files, 0);

    int32_t elements = 1;
    res.ncurvMask = 1;
    if (filter.repeatTab[24] > 2 && (filter.imask == 3 || filter.imask == 4)) {
        elements = whole(filter.repeatTab[24] * 0.5);
        if (filter.imask == 3) res.ncurvMask = static_cast<int16_t>(elements);
    }
    res.npcurve = curveBand(filter, det, res.files, res.ncurvMask);
    res.xfileoffset = 0;

    Box b{to16(filter.JXM[0]), to16(filter.JXM[1]), to16(filter.JXM[2]), to16(filter.JXM[3])};
    if (log)
        res.log.push_back("MKQRGT   idimf=" + num(det.idimf) + "    i1i=" + num(b.x0) +
                          "   i1a=" + num(b.x1));

    if (det.idimf == 1) {
        run.oneDimensional();
    } else {
        if (filter.imask == 7)
            b = {det.holeScanBox[0], det.holeScanBox[1], det.holeScanBox[2], det.holeScanBox[3]};
        if (b.x0 < 2) b.x0 = 1;
        if (b.x1 > det.nx) b.x1 = det.nx;
        if (b.y0 < 2) b.y0 = 1;
        if (b.y1 > det.ny) b.y1 = det.ny;
        if (filter.repeatTab[24] > 2) b = {0, det.nx, 0, det.ny};
        run.twoDimensional(b, elements);
    }
    res.written = run.K;
    res.S = run.S;
    res.meanMask = run.S;

    // Entries beyond the ones written are 0 in the five cleared lists.
    for (int32_t k = run.K; k < lists.clearedFrom; ++k) {
        const size_t i = static_cast<size_t>(k);
        lists.ixPix[i] = 0;
        lists.iyPix[i] = 0;
        lists.absPix[i] = 0;
        lists.aPix[i] = 0;
        lists.varPix[i] = 0;
    }

    if (run.stopped) {
        // The extremes keep the values the run started from.
        res.status = 1;
        res.Imin = res.absMin = 1e30f;
        res.Imax = res.absMax = -1e30f;
        return res;
    }
    if (det.idimf != 1 && res.icomax > 0) {
        const int32_t n = res.N;
        res.meanMask = n > 0 ? res.meanMask / static_cast<float>(n) : 0.0f;
        float variance = 0;
        for (int32_t k = 0; k < res.icomax; ++k) {
            const double a = lists.aPix[k];
            if (a != 0) {
                const double d = res.meanMask - a;
                variance = static_cast<float>(variance + d * d);
            }
        }
        res.variance = n > 0 ? variance / static_cast<float>(n) : 0.0f;
        res.MSD = static_cast<float>(std::sqrt(static_cast<double>(res.variance)));
        const float root = static_cast<float>(std::sqrt(std::abs(static_cast<double>(res.meanMask))));
        res.msdRatio = root != 0 ? res.MSD / root : 0.0f;
        res.statistics = true;
        res.absMin = static_cast<float>(run.keyMin);
        res.absMax = static_cast<float>(run.keyMax);
        res.Imin = static_cast<float>(run.aMin);
        res.Imax = static_cast<float>(run.aMax);
    }
    res.extremes = true;
    const float sum = det.monitFirst > 0 ? res.S / det.monitFirst : res.S;
    // Kept as its text gives it back.
    res.SumMaskMonit = static_cast<float>(valText(generalSingle(sum)));
    if (log) {
        res.log.push_back("MKQRGT  icomax=" + num(res.icomax) + "  lcomax=" + num(res.N));
        res.log.push_back("MKQRGT ends  nx=" + num(res.nx));
    }
    return res;
}

namespace {

// FD2pad's text appended to `out`; false, with nothing appended, for what only FD2pad itself handles (a
// value that is not finite, its message).
bool formatFD2pad(std::string& out, float value, int16_t digits, int32_t places) {
    // The same steps as FD2: rounded to `places` decimals on the exact value, back to a single, its
    // seven significant digits rounded again to `places` (ties to even), cut to digits + 1 characters.
    char buf[192];
    auto w = std::to_chars(buf, buf + sizeof buf, static_cast<double>(value), std::chars_format::fixed,
                           std::min(places, 149));
    float rounded = 0;
    if (w.ec != std::errc() || !std::isfinite(value) || digits < 0 || places < 0 ||
        std::from_chars(buf, w.ptr, rounded, std::chars_format::fixed).ec != std::errc()) {
        return false;
    }
    auto s = std::to_chars(buf, buf + sizeof buf, rounded, std::chars_format::scientific, 6);
    // [-]d.dddddde±XX
    const char* p = buf;
    bool negative = false;
    if (*p == '-') {
        negative = true;
        ++p;
    }
    char dig[8];
    int nd = 0;
    dig[nd++] = *p++;
    ++p; // the point
    while (*p != 'e') dig[nd++] = *p++;
    ++p;
    int exponent = 0;
    const char* ex = p;
    if (*ex == '+') ++ex;
    std::from_chars(ex, s.ptr, exponent);
    while (nd > 0 && dig[nd - 1] == '0') --nd;
    int point = exponent + 1;
    if (nd == 0) {
        negative = false;
        point = 0;
    }
    // Round to `places` decimals.
    const long keep = static_cast<long>(point) + places;
    if (keep < nd) {
        if (keep < 0) {
            nd = 0;
            point = 0;
            negative = false;
        } else {
            const int k = static_cast<int>(keep);
            const char first = dig[k];
            bool above = false;
            for (int i = k + 1; i < nd; ++i) above = above || dig[i] != '0';
            const bool lastOdd = k > 0 && (dig[k - 1] - '0') % 2 == 1;
            const bool up = first > '5' || (first == '5' && (above || lastOdd));
            nd = k;
            if (up) {
                int i = nd - 1;
                while (i >= 0 && dig[i] == '9') dig[i--] = '0';
                if (i >= 0) {
                    ++dig[i];
                } else {
                    std::memmove(dig + 1, dig, static_cast<size_t>(nd));
                    dig[0] = '1';
                    ++nd;
                    ++point;
                }
            }
            while (nd > 0 && dig[nd - 1] == '0') --nd;
            if (nd == 0) {
                point = 0;
                negative = false;
            }
        }
    }
    // Integer part and the decimals that are shown.
    char text[192];
    int len = 0;
    if (negative) text[len++] = '-';
    if (point > 0) {
        for (int i = 0; i < point; ++i) text[len++] = i < nd ? dig[i] : '0';
    } else {
        text[len++] = '0';
    }
    const size_t cut = static_cast<size_t>(digits) + 1;
    if (static_cast<size_t>(len) > cut) {
        out.append(text, static_cast<size_t>(len)); // longer than the field: no blank
        return true;
    }
    const size_t shown = std::min(static_cast<size_t>(places), cut);
    text[len++] = '.';
    for (size_t i = 0; i < shown && len < static_cast<int>(sizeof text); ++i) {
        // Decimal i (0-based) is digit point + i of the significant digits.
        const long at = static_cast<long>(point) + static_cast<long>(i);
        text[len++] = at >= 0 && at < nd ? dig[at] : '0';
    }
    size_t n = std::min(static_cast<size_t>(len), cut);
    if (n > 0 && text[n - 1] == '.') --n;
    if (n < static_cast<size_t>(digits)) out.append(static_cast<size_t>(digits) - n, ' ');
    out.append(text, n);
    return true;
}

// FD2pad(K, 6, 0) of a count up to 1000001 is its digits, right-aligned over 6 characters; then the
// two blanks of the column.
void appendCount(std::string& out, int32_t k) {
    char count[16];
    auto r = std::to_chars(count, count + sizeof count, k);
    const size_t len = static_cast<size_t>(r.ptr - count);
    if (len < 6) out.append(6 - len, ' ');
    out.append(count, len);
    out += "  ";
}

// Lines first..last (1-based) of the diagnostic file; false when a value needs FD2pad itself.
bool formatLines(std::string& out, const double* absPix, const double* aPix, int32_t first, int32_t last) {
    out.reserve(static_cast<size_t>(std::max(last - first + 1, 0)) * 34);
    for (int32_t k = first; k <= last; ++k) {
        appendCount(out, k);
        if (!formatFD2pad(out, static_cast<float>(absPix[k - 1]), 8, 2)) return false;
        out += "  ";
        if (!formatFD2pad(out, static_cast<float>(aPix[k - 1]), 10, 2)) return false;
        out += "\r\n";
    }
    return true;
}

} // namespace

void appendFD2pad(std::string& out, float value, int16_t digits, int32_t places) {
    if (!formatFD2pad(out, value, digits, places)) out += FD2pad(value, digits, places);
}

std::string listText(const double* absPix, const double* aPix, int32_t icomax) {
    // Long lists are formatted in parts on several threads and joined in order: the same text.
    const int32_t threads =
        icomax >= 40000 ? static_cast<int32_t>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u)) : 1;
    std::vector<std::string> parts(static_cast<size_t>(threads));
    std::vector<char> ok(static_cast<size_t>(threads), 0);
    auto part = [&](int32_t t) {
        const int32_t first = static_cast<int32_t>(static_cast<int64_t>(icomax) * t / threads) + 1;
        const int32_t last = static_cast<int32_t>(static_cast<int64_t>(icomax) * (t + 1) / threads);
        ok[static_cast<size_t>(t)] = formatLines(parts[static_cast<size_t>(t)], absPix, aPix, first, last);
    };
    std::vector<std::thread> workers;
    for (int32_t t = 1; t < threads; ++t) workers.emplace_back(part, t);
    part(0);
    for (std::thread& w : workers) w.join();
    if (std::all_of(ok.begin(), ok.end(), [](char v) { return v != 0; })) {
        std::string out = std::move(parts[0]);
        size_t size = out.size();
        for (size_t t = 1; t < parts.size(); ++t) size += parts[t].size();
        out.reserve(size);
        for (size_t t = 1; t < parts.size(); ++t) out += parts[t];
        return out;
    }
    // A value that is not finite: FD2pad writes it (and shows its message), here on the calling thread.
    std::string out;
    for (int32_t k = 1; k <= icomax; ++k) {
        appendCount(out, k);
        appendFD2pad(out, static_cast<float>(absPix[k - 1]), 8, 2);
        out += "  ";
        appendFD2pad(out, static_cast<float>(aPix[k - 1]), 10, 2);
        out += "\r\n";
    }
    return out;
}

} // namespace collector

int16_t MKQRGT() {
    return collectSelectedPixels(true);
}

namespace {

// The filter in force and the data loaded, as the collector takes them.
collector::Filter filterInForce() {
    collector::Filter f;
    f.imask = g.imask;
    f.isymfil = g.isymfil;
    for (int i = 0; i < 24; ++i) {
        f.IXM[static_cast<size_t>(i)] = g.IXM(i);
        f.JXM[static_cast<size_t>(i)] = g.JXM(i);
        f.sectorTab[static_cast<size_t>(i)] = g.sectorTab(i);
    }
    for (int i = 0; i <= 25; ++i) f.repeatTab[static_cast<size_t>(i)] = g.repeatTab(i);
    f.qext = g.qext == "ON";
    f.subpix = g.subpix == "ON";
    f.curvesPerFile = curve_colours::curveCount(g.imask, 1, g.nelem, g.repeatTab(24));
    return f;
}

collector::Detector dataLoaded() {
    collector::Detector d;
    d.nx = g.nx;
    d.ny = g.ny;
    d.inxny = g.inxny;
    d.idimf = g.idimf;
    d.ndlu = g.ndlu;
    d.imult = g.imult;
    d.SampleInt = g.SampleInt.data();
    d.SampleErr = g.SampleErr.data();
    d.removedMark = g.removedMark.data();
    d.mapSize = std::min({g.SampleInt.size(), g.SampleErr.size(), g.removedMark.size()});
    for (int k = 1; k <= 16; ++k) {
        const int slot = g.Nbc + k;
        if (slot >= 1 && slot + 20 <= 60) {
            d.centreX[static_cast<size_t>(k)] = g.Centre(slot);
            d.centreY[static_cast<size_t>(k)] = g.Centre(slot + 20);
        }
    }
    if (g.Nbc + 1 >= 1 && g.Nbc + 1 <= 20) d.monitFirst = g.Monit(g.Nbc + 1);
    d.xg = g.geomPar(28);
    d.yg = g.geomPar(29);
    d.holeShape = g.holeTab(0);
    for (int v = 1; v <= 4; ++v) d.holeScanBox[static_cast<size_t>(v - 1)] = g.holeScanBox(1, v);
    for (int v = 1; v <= 8; ++v) d.holeCorners[static_cast<size_t>(v - 1)] = g.holeParam(1, v);
    for (int k = 1; k <= 16; ++k) {
        const long slot = g.Nbc + k;
        if (slot >= g.dc5.lbound() && slot <= g.dc5.ubound() && g.dc5(slot) > 0 && g.dc > 0)
            d.cellRatio[static_cast<size_t>(k)] = g.dc / g.dc5(slot);
    }
    d.degrad2 = g.degrad2;
    return d;
}

} // namespace

int16_t collectSelectedPixels(bool diagnosticFile) {
    const collector::Filter f = filterInForce();
    const collector::Detector d = dataLoaded();

    collector::Lists l{g.ixPix.data(),
                       g.iyPix.data(),
                       g.absPix.data(),
                       g.aPix.data(),
                       g.varPix.data(),
                       g.wPix.data(),
                       std::max(g.icomax, g.pixListTop)};
    l.clearedFrom = std::clamp(l.clearedFrom, 0, collector::maxPixels);

    const bool log = g.idebug > 0;
    collector::Result r = collector::collect(f, d, l, log);
    g.pixListTop = r.written;

    for (const std::string& line : r.log) logLine(line);
    g.icomax = r.icomax;
    g.meanMask = r.meanMask;
    g.Imin = r.Imin;
    g.Imax = r.Imax;
    g.absMin = r.absMin;
    g.absMax = r.absMax;
    for (int k = 1; k <= r.files; ++k) g.totMask(g.Nbc + k) = r.totMask[static_cast<size_t>(k)];
    g.npcurve = r.npcurve;
    g.ncurvMask = r.ncurvMask;
    g.xfileoffset = r.xfileoffset;
    g.npixfile = r.npixfile;
    g.nx = r.nx;
    if (r.sectorChanged)
        for (int i = 2; i <= 5; ++i) g.sectorTab(i) = r.sectorTab[static_cast<size_t>(i)];
    if (r.sectorFile > 0) g.jfich = r.sectorFile;
    if (r.lastSector) {
        g.radav = r.lastCell.radav;
        g.angav = r.lastCell.angav;
        g.cellFrac = r.lastCell.cellFrac;
        g.pixExt = r.lastCell.pixExt;
    }
    if (r.status != 0) {
        if (r.tooMany) forms::MsgBox("Too many pixels: more than 1000001 !");
        g.istat = 1;
        return 1;
    }
    if (r.statistics) {
        g.variance = r.variance;
        g.MSD = r.MSD;
        g.msdRatio = r.msdRatio;
    }
    // While a replay's display, or a batch's list, is held the next list replaces this one: written when the
    // hold ends.
    g.pixelListHeld = diagnosticFile && pixelListWritingHeld();
    if (diagnosticFile && !g.pixelListHeld) writeSelectedPixelList();
    g.SumMaskMonit = r.SumMaskMonit;
    return 0;
}

std::optional<std::string> filterStatisticsBeyond() {
    if (std::isfinite(g.meanMask) && std::isfinite(g.variance) && std::isfinite(g.MSD) &&
        std::isfinite(g.msdRatio))
        return std::nullopt;
    double largest = 0;
    for (int32_t k = 1; k <= g.icomax; ++k) largest = std::max(largest, std::fabs(g.aPix(k)));
    std::string why = "the intensities the filter selects reach " + plainText(static_cast<float>(largest));
    if (g.CadAv > 0 && g.CadMon > 0)
        why += ", less each file's cadmium level (the cadmium average " + plainText(g.CadAv) +
               " times its monitor over the cadmium monitor " + plainText(g.CadMon) + ")";
    if (g.Fw != 1) why += ", multiplied by the water factor " + plainText(g.Fw);
    return why;
}

int32_t cellsSelectedByFilter() {
    const auto n = static_cast<size_t>(collector::maxPixels);
    std::vector<int32_t> ix(n), iy(n);
    std::vector<double> abs(n), a(n), var(n), w(n);
    collector::Lists l{ix.data(), iy.data(), abs.data(), a.data(), var.data(), w.data(), 0};
    return collector::collect(filterInForce(), dataLoaded(), l, false).icomax;
}

void writeSelectedPixelList() {
    g.pixelListHeld = false;
    const std::string path = g.dirNameFull + "tmp/F_MKQRGT.txt";
    if (!textio::isWritablePath(path)) return;
    const std::string text = collector::listText(g.absPix.data(), g.aPix.data(), g.icomax);
    if (std::FILE* fp = std::fopen(path.c_str(), "wb")) {
        std::fwrite(text.data(), 1, text.size(), fp);
        std::fclose(fp);
    }
}
