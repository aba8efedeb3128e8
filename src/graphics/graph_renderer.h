#pragma once
// The one-dimensional graph of the workspace window: the regrouped curves with their symbols and error
// bars, the model and its components, sketches of the size distributions, and the two axes.

#include <cstdint>

// Redraws the whole graph from the curve arrays and the graph settings onto a new vdcGraph and paints it
// into the workspace window's PGraph; settles the limits, and rebuilds the plot frame (xmarg, ymarg) and
// the plotted-point list (ptCount, ptX, ptY, ptIdx) for the read-out. Curves with no positive intensity
// say so once a run (negMsgShown), except over detector maps where no cell is selected. Returns 0.
int32_t DRAWGRAPH();
