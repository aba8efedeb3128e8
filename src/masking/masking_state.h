#pragma once
// Variables of the filter, the holes and the regrouping.

#include <cstdint>
#include <string>

#include "state/arrays.h"

struct MaskingState {
    bool operator==(const MaskingState&) const = default;
    // The filter definition: type, symmetry and repeat as shown, the 24 coordinate texts, the applied
    // coordinates IXM, the cell window JXM and the sector record sectorTab (0: start angle, 1: end angle,
    // 2/3: outer/inner semi-axis along the rows, 4/5: outer/inner semi-axis along the columns).
    int16_t imask = 0;   // 1 rectangle_H ... 8 spikes, 0 none
    int16_t isymfil = 0; // 0 none, 1 X axis, 2 Y axis, 3 centre
    std::string filterText, symText, repeatText;
    int32_t nrepeat = 0;
    Array1<std::string> coordText{0, 23};
    Array1<int32_t> IXM{0, 23}, JXM{0, 23}, sectorTab{0, 23};
    // Pairs of the repeated sector elements (2k - 2, 2k - 1); element 24 is twice their count.
    Array1<float> repeatTab{0, 25};
    std::string qext, subpix; // "ON" or "OFF"
    int16_t ixyrgt = 0;       // selected pixels: 0 stale, 1 collected, 2 curves computed
    // The correction of the maps (mapsCorrected) the selected pixels, and so the curves, were collected
    // from, and the one the holes of the series were last applied to.
    uint64_t curvesMaps = 0, holesMaps = 0;

    // Selected pixels: count, and the collector's statistics.
    int32_t icomax = 0;
    float meanMask = 0, variance = 0, MSD = 0, msdRatio = 0, SumMaskMonit = 0;
    float absMin = 0, absMax = 0;
    Array1<float> totMask{1, 20}; // by slot: data file k at Nbc + k
    int16_t ncurvMask = 0;        // curves per file counted for the band width npcurve
    // The cell test of the collector: mean radius and angle of a cell, its covered fraction, its Q-extension
    // flag, and the cell converted between map panels.
    float radav = 0, angav = 0;
    double cellFrac = 0;
    int16_t pixExt = 0, ixconv = 0, iyconv = 0;
    int16_t idebugSector = 0;
    int16_t ismoothRep = 0;
    int16_t imultq = 0;
    // The last store of regrouped curves: the absolute-units factor (a copy of Fw), the geometry,
    // monitor and transmission ratio of the last data file stored to the calibration file, and the file
    // number of the one-dimensional output file.
    float absFactor = 0, geomMonTrans = 0;
    int32_t nfile4 = 0;
    // Hole h (1..10), value v (1..20) at (h - 1) + (v - 1) * 10; value 1 is the shape code.
    Array1<int16_t> holeTab{0, 199};
    int16_t isha = 0, holeMouse = 0, itmhole = 0;
    int16_t inOutHole = 0; // 1: remove the cells inside the holes
    int16_t iholeDone = 0;
    int16_t bHoleGo = 0;
    // The hole being entered: its shape text, the point count of each slot, the number of the point
    // expected next, typed ("C") or clicked ("M") points, the cell just typed or clicked and the points
    // taken so far (x1, y1 ... x6, y6). holeInProgress is 1 from the choice of a shape until its hole
    // is applied: a new choice then takes the same slot again.
    Array1<int16_t> holeNpt{1, 12};
    std::string holeShape, holeMode;
    int16_t ipthole = 0, ixCell = 0, iyCell = 0;
    Array1<float> holePts{1, 12};
    int16_t holeInProgress = 0;

    // Pixels removed by the beam-catcher mask and the holes, with the intensity each had, in removal
    // order; removedMark(index) is the pixel's own index once removed, 0 otherwise. Sized to the sample
    // stack: a pixel is recorded once.
    int32_t nremoved = 0;
    Array1<int32_t> iremoved{1, 1600000}, removedMark{1, 1600000};
    Array1<float> vremoved{1, 1600000};
    // 1 for a pixel the beam-catcher mask removed (whether a hole had removed it before or not): a
    // restore gives back the holes' pixels only, the mask's stay removed until the maps are corrected
    // again. Cleared with the removal list.
    Array1<uint8_t> underBeamCatcher{1, 1600000};
    // Selected pixels (and the points of one-dimensional data): abscissa, running number, value.
    Array1<double> xPix{1, 1000001}, absPix{1, 1000001}, aPix{1, 1000001}, varPix{1, 1000001};
    Array1<int32_t> ixPix{1, 1000001}, iyPix{1, 1000001}; // cell column and row
    Array1<double> wPix{1, 1000001};                      // covered fraction of the cell
    // Geometry of each hole slot (1..10): values 1..12 (the corners x1, y1 ... x4, y4 of a rectangle), and
    // its scan box (first column, last column, first row, last row).
    Array2<float> holeParam{1, 10, 1, 12};
    Array2<int16_t> holeScanBox{1, 10, 1, 4};
    Array2<float> obliqueTab{1, 10, 1, 8}; // outline corners of each hole slot, as drawn

    // Curve computation: the bins' sums (weights, untransformed intensities), model means and Q means;
    // the khi2 parts and the running extremes of the ordinate-range pass.
    Array1<float> wnt{0, 11520}, sumnt{0, 11520}, modnt{0, 11520}, qxnt{0, 11520}, qynt{0, 11520},
        qnt{0, 11520};
    int16_t iscalAbsCur = 0, kms = 0, graph1Dset = 0;
    int32_t ifoncsave = 0, ncurvfile = 0, npt1D = 0;
    float bckGraph = 0;
    double distCur = 0; // distance of the current file in binned-cell units
    int32_t k = 0;      // point index shared with cellToUnit for one-dimensional data
    double agop = 0, dagop = 0, agopm = 0, agopp = 0, Ragopm = 0, Ragopp = 0, denom = 0;
    double invIRun = 0, q2IRun = 0, invIMax = 0, q2IMax = 0;
    float qpIRun = 0, qpIMax = 0, IAtQMax = 0;
    double yminCur = 0;
    float ymaxCur = 0;
    int16_t iylim = 0;    // ordinate limits: 0 reset, 1 stored, 2 automatic, 3 fixed
    int32_t npixfile = 0; // list keys per data file
    int16_t nint16 = 0;   // points of the weighted integration of the drawn curves

    // The regrouping's table of the selected pixels (bin and Q of each): kept while this stays the same
    // and is not 0; the curve computation sets 0 whenever it collects the pixels again. Threads of the
    // regrouping: 0 every core.
    uint64_t pixelListGen = 0;
    int16_t regroupThreads = 0;

    // A one-dimensional model over a regrouped curve runs over the abscissa of the graph it was first put
    // over, in that graph's unit: cells along the filter element (modelGraphIiq 1) or Q in A-1 (2), through
    // the graph's abscissa transform modelGraphKind (1 linear, 2 Q*Q, 5 1/Q, 7 ln(Q)). The graph is kept,
    // as the fit window's values are in its unit, until a new function list is put (modelGraphLists: the
    // selection last regrouped under the model, 0: none kept); modelBinAbscissa holds each bin's abscissa
    // there, for that selection.
    uint64_t modelGraphLists = 0;
    int16_t modelGraphIiq = 0, modelGraphKind = 0;
    Array1<float> modelBinAbscissa{0, 11520};

    // Pixel collector: entries of the cleared lists (ixPix, iyPix, absPix, aPix, varPix) its last run
    // wrote; the entries beyond it and beyond icomax are 0, so a run clears only up to there.
    int32_t pixListTop = 0;
};
