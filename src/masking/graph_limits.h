#pragma once
// Limits of the one-dimensional graph by filter type.

#include <cstdint>

namespace graph_limits {

// Default abscissa end of a radial curve: the larger of the detector's x and y extents seen from the
// centre (xc, yc), |xc - nx / 2| + 0.57 nx and |yc - ny / 2| + 0.57 ny, so that the whole detector is
// covered.
double radialExtent(int32_t nx, int32_t ny, double xc, double yc);

// Graph bins per abscissa unit: w over the span xmax - xminR4, or step1D when it is not 0. A span of 0
// (or one that cannot divide) counts as one abscissa unit.
float abscissaScale(double w, double xmax, float xminR4, float step1D);

// Abscissa limits of curves read from files, whose points run from lo to hi (in the abscissa shown): 5 % of
// the span below the lowest point, and beyond the highest 10 % of its value or 5 % of the span, whichever is
// more, so that no point lies on the frame (nor within a pixel of it, as the first points of a Q*Q axis
// would from 0); but no more than the span, so that points far from 0 keep the graph's width.
struct Range {
    double from = 0, to = 0;
};
Range curveAbscissaLimits(double lo, double hi);

// Automatic ordinate limits of curves whose values run from lo to hi: 10 % above the highest (of its value
// when it is above 0, of the span otherwise, of its size when all values are alike) and 10 % of the height
// below the lowest.
Range curveOrdinateLimits(double lo, double hi);

// Automatic ordinate end for ordinate code `code` (1 to 8) from the stored cell-unit end ymaxS1 (at the
// abscissa end xmaxS1), the background bckGraph and the running extremes of the curves. Nothing when the
// code has no automatic end or the extremes cannot give one (a zero divisor, a zero or non-finite end).
struct OrdinateExtremes {
    double ymaxS1 = 0, xmaxS1 = 0;
    float bckGraph = 0;
    int16_t ibacksub = 0;
    double invIMax = 0, q2IMax = 0;
    float qpIMax = 0, IAtQMax = 0;
};
bool automaticYmax(int16_t code, const OrdinateExtremes& e, double& ymax);

} // namespace graph_limits

// Sets xmin, xmax, ymin, ymax and their stored versions (element 1 cell unit, 2 Q unit, 3 last set),
// iregs (3 on return), iylim (3 on return unless it was 0), iiq after a scale choice, kms, nxLim,
// iscalAbsCur, iscalOrdiCur, the abscissa scale xyscale(1) with xminR4, and the running ordinate
// extremes yminCur, ymaxCur. When the filter type changes between the angle (sector_Angle) and a Q or
// cell abscissa, the limits are computed afresh, and an angle takes the plain abscissa ("cell_number",
// titled "angle"). Returns 0.
int16_t PGRGLIMT();

// The ordinate limits the graph gives ordinate code `code` (other than 1) by itself when it is chosen, from
// the curves in force, in order (the automatic end and a tenth of it on the other side of 0); the limits in
// force when none can be computed.
graph_limits::Range automaticOrdinateLimits(int16_t code);

// The filter button, and a filter replayed: the abscissa limits are computed afresh by the next curve
// computation, in the unit of the abscissa the graph settings show.
void abscissaLimitsAfresh();

// A new curve (a filter applied or applied again): ordinate limits the user never typed are computed afresh
// from it by the next curve computation; typed ones stay.
void limitsForNewCurve();
