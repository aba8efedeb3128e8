#pragma once
// Variables of the one-dimensional graph: the curve arrays it is drawn from, the plot frame and the
// list of plotted points that the graph read-out searches.

#include <cstdint>
#include <string>

#include "state/arrays.h"

struct GraphState {
    bool operator==(const GraphState&) const = default;
    // Curve points 1..11520 (index 0 unused), in transformed ordinate units: data, model, error-bar
    // half-length, and the model's components (columns 1..5).
    Array1<float> ant{0, 11520}, bnt{0, 11520}, errnt{0, 11520};
    Array2<float> compnt{0, 11520, 1, 5};
    int32_t nxLim = 0;                   // points of each curve: the graph's abscissa cells
    Array1<float> xyscale{1, 2};         // 1: points per abscissa unit of the regrouping
    int16_t iscalOrdiCur = 0;            // ordinate code the curves were computed with
    Array1<std::string> sParName{0, 46}; // parameter names by code

    // Plot frame of the last graph: margins and plotting area in pixels of the graph surface; xmarg is
    // the x of the ordinate axis, ymarg the y of the abscissa axis.
    double margLeft = 0;
    int16_t margBottom = 0;
    double plotLeft = 0, plotRight = 0, plotTop = 0;
    int16_t plotBottom = 0;
    float xmarg = 0, ymarg = 0;

    // Symbols of the last graph, 1..ptCount: pixel centre and index in the curve arrays.
    int16_t ptCount = 0;
    Array1<float> ptX{0, 11520}, ptY{0, 11520};
    Array1<int32_t> ptIdx{0, 11520};

    int16_t nlim = 0;     // points drawn per curve
    int32_t icodsave = 0; // processing stage when the graph was drawn
};
