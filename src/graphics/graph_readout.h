#pragma once
// The read-out of the graph (Form3::PGraph_MouseDown): a click on the axes and their labels chooses the
// part of the graph whose settings are to be changed (graphZone) and presets the settings; a click in the
// plotting area names the plotted data point nearest to the mouse.

#include <cstdint>
#include <string>

#include "state/arrays.h"

namespace graph_readout {

// The zone of a click at (x, y) of the graph surface whose ordinate axis is at x = xmarg and abscissa
// axis at y = ymarg; a click on an axis line itself keeps the previous zone.
std::string zoneAt(float x, float y, float xmarg, float ymarg, const std::string& previous);

// The entry (1..count) of the plotted symbol nearest to (x, y) of the graph surface, the first of equally
// near ones; 0 when none lies within 1e7 squared pixels.
int32_t nearestPoint(float x, float y, const Array1<float>& ptX, const Array1<float>& ptY, int32_t count);

// Where point u of the curve arrays lies: data file, curve within the file and place within the curve
// (from 1), for curves of `stride` points, numbered over the files with `perFile` curves each.
struct PointPlace {
    int32_t file = 1, curve = 1, place = 0;
};
PointPlace placeOf(int32_t u, int32_t stride, int32_t perFile);

// Curves per data file as the graph renderer counts them (nbCurves / ndlu, rounded); at least 1.
int32_t curvesPerFileOf(int32_t nbCurves, int32_t ndlu);

// The plain intensity of a transformed ordinate S of ordinate code `code` (0 for the codes that have no
// inverse of their own, and where the inverse gives no number).
float plainIntensity(float S, int16_t code);

// The word that names a filter curve in the read-out.
std::string filterWord(int16_t imask);

// What the read-out shows of one point.
struct PointValues {
    PointPlace place;
    float scaled = 0, intensity = 0, calcScaled = 0, calcIntensity = 0, qx = 0, qy = 0, q = 0;
    int16_t imask = 0;
};
std::string pointMessage(const PointValues& p);

} // namespace graph_readout
