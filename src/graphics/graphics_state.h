#pragma once
// Variables of the map and graph drawing: settings, fonts, curve colours, axis words, picture geometry.

#include <cstdint>
#include <string>

#include "state/arrays.h"

struct GraphicsState {
    bool operator==(const GraphicsState&) const = default;
    // Graph state.
    int32_t icod = 0; // processing stage
    int16_t iscalAbs = 0, iscalOrdi = 0;
    int32_t iiq = 0; // 1 cell number, 2 Q
    int16_t iregs = 0;
    int32_t npcurve = 0;
    int16_t ierrbar = 0, iticks = 0, igrid = 0, ibacksub = 0, isubBack = 0;
    float backValue = 0;
    float ordiPower = 0;
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    double xmaxLim = 0;
    Array1<double> xminS{1, 3}, xmaxS{1, 3}, yminS{1, 3}, ymaxS{1, 3};
    // 1 where the ordinate limits in force were typed by the user (or replayed as typed), by stored element:
    // 1 the intensity, 2 the other ordinates. Limits never typed follow each new curve.
    Array1<int16_t> ylimTyped{1, 2};
    std::string graphParKey, GraphParamSeq, GraphParamSeq2;
    int16_t penWidth = 0, idashed = 0;
    float symbsize = 0;
    int16_t fontIdx = 0, fontName = 0, fontSize = 0, fontWeight = 0, fontheight = 0;
    std::string fontStyle;
    Array1<int32_t> ifiledraw{1, 48};
    int16_t iunitA1 = 0;
    std::string ResultsUnit;
    int16_t negMsgShown = 0, ipgrgModel = 0, ipgrgSave1 = 0, ipgrgSave2 = 0;
    int16_t icompcurves = 0, ifunccurves = 0, icompmod = 0, ireuseModel = 0, ireuseModel2 = 0;
    int16_t ifunccur = 0; // the function whose component curve is being computed
    // Texts the graph-settings dialog shows in its abscissa and ordinate lists when it opens.
    std::string menuScalAbsText, menuScalOrdiText;
    // The part of the graph picture last clicked ("ordinate", "abscissa", "coordinates" or "Graph"), and
    // which limit boxes of the graph settings were changed (0 none, 1 abscissa, 2 ordinate, 3 all four by
    // a replay).
    std::string graphZone;
    int16_t iScaleEdit = 0;

    // Curve colours: red of curve k at k, green at 16 + k, blue at 32 + k.
    Array1<int16_t> curveColors{1, 48};
    Array1<std::string> charx{0, 27}, chary{0, 3};

    // Palette of the data map: colour of entry i as first * 65536 + second * 256 + third number of the
    // file's line (red is the third), and the numbers themselves.
    Array1<int32_t> colorTable{1, 256};
    Array2<int16_t> colorRGB{1, 256, 1, 3};
    int32_t ncol = 0;
    float ncolmap = 0;
    std::string PalNamefull, PalNameshort, PalNameData;
    float dc = 0; // screen pixels per detector cell of the map panels

    // Drawing state of the surfaces' line and shape operations: colour, fill flag, plot symbol.
    int16_t drawR = 0, drawG = 0, drawB = 0;
    int16_t ifill = 0;
    Array2<int32_t> symPts{1, 10, 1, 2}; // x and y offsets of the symbol's outline points
    Array1<int32_t> symPos{1, 2};        // x and y of the symbol's centre

    // Map state.
    std::string sAutoScale;
    float ImodMax = 0, ImodMin = 0;
    int16_t imodel = 0; // 0 data, 1 model, 2 model in the selected area, 3 data - model, 4 weighted
    float signMD = 0;
    std::string MDlabel, sMDgraph;
    float rangeMD = 0;
    int16_t imodelSave = 0; // the map kind the serial-run step "Model" shows: the kind last chosen
    int16_t igridMap = 0, iMapUnit = 0, iscalesMap = 0, idcalxScalesMap = 0;
    std::string LCScalesMap, LCMapUnit, LCgridMap, MenuMapMode;
    Array1<float> MapScale{1, 20}, MapScaleDone{1, 20};
    int16_t imapClicked = 0, ipixclick = 0;

    // Picture geometry derived from the screen.
    int32_t mapPanelW = 0, mapSize = 0, graphH = 0, graphW = 0, mapAreaW = 0, mapAreaH = 0;
    int16_t mapW = 0, mapH = 0;
    int32_t mapWL = 0, mapHL = 0, mapWH = 0, graphWH = 0;
    Array1<int16_t> mapIdx, graphIdx;
    float cellScale = 0;
    float xfileoffset = 0;
};
