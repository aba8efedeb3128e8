#pragma once
// The arithmetic of the batch transmissions, apart from the window: counts inside the summing area of a
// detector map, the brightest pixel, the area moved onto the direct beam, and the statistics of the
// empty-beam centres.

#include <optional>
#include <string>
#include <vector>

namespace transmission {

// Columns x1..x2 and rows y1..y2 of the detector, 1-based and inclusive.
struct Area {
    int x1 = 0, x2 = 0, y1 = 0, y2 = 0;
    bool operator==(const Area&) const = default;
};

// A detector map as the readers leave it: the value of (x, y) at (x - 1) * ny + y - 1.
struct MapView {
    const float* values = nullptr;
    int nx = 0, ny = 0;
    float at(int x, int y) const { return values[static_cast<long>(x - 1) * ny + (y - 1)]; }
};

// The counts inside the area and their first moments; the parts of the area beyond the map count nothing.
struct AreaSum {
    double counts = 0, sx = 0, sy = 0;
};
AreaSum sumArea(const MapView& map, const Area& area);

// The first pixel holding the greatest value, scanning x = 1..nx and within it y = 1..ny; nothing when
// no pixel is above 0.
struct Pixel {
    int x = 0, y = 0;
    float value = 0;
};
std::optional<Pixel> brightestPixel(const MapView& map);

bool contains(const Area& area, int x, int y);

// The area centred on (xm, ym): the columns keep the old width w, the rows take the larger of the old
// width and height s: xm - w/2 - 1 .. xm + w/2 + 1 and ym - s/2 - 1 .. ym + s/2 + 1, halves to the even
// neighbour, then kept inside 1..nx and 1..ny.
Area recentredArea(const Area& old, int xm, int ym, int nx, int ny);

// The text of the four boxes in datv/transarea.txt: "X1 X2 Y1 Y2".
std::string areaLine(const std::string& x1, const std::string& x2, const std::string& y1,
                     const std::string& y2);

struct Centre {
    double x = 0, y = 0;
};
// Mean of the empty-beam centres and their spread: the root of the mean squared deviation on each axis,
// and the count of centres farther than 5 % of the mean on either axis. Nothing for an empty list.
struct CentreStats {
    double xm = 0, ym = 0, mscX = 0, mscY = 0;
    int far = 0;
};
std::optional<CentreStats> centreStats(const std::vector<Centre>& centres);

// The value brought to `places` decimals (halves to the even neighbour) in plain decimal text, without
// trailing zeros: 0.8726 gives "0.873", 1.0 gives "1".
std::string decimalsText(double value, int places);

} // namespace transmission
