#pragma once
// The one place where the loaded data are corrected and shown: map layout, calibration preparation,
// smoothing, correction, map drawing and file table for detector images; table and curves for
// one-dimensional data. And the listing of the data directory that file stepping walks.

#include <cstdint>
#include <string>
#include <vector>

namespace display_chain {

// Sizes of the two drawing surfaces for a screen ratio: the graph is 660 pixels high and 660 wide for
// detector images, 1100 wide for one-dimensional data, both scaled by form3ratio and rounded (halves to
// even).
struct SurfaceSizes {
    float graphW0 = 0;
    int32_t graphW = 0, graphH = 0;
};
SurfaceSizes surfaceSizes(float form3ratio, bool oneDimensional);

// Names of the normal files of a directory (no sub-directories, no hidden files), in the order the
// file system lists them.
std::vector<std::string> normalFilesOf(const std::string& directory);

} // namespace display_chain

// Corrects and shows the loaded data (g.idimf 2: images, 1: curves). Stops after the calibration
// preparation when it finds no calibration average, and after the map drawing when that fails; lstat
// becomes 0 only when the chain ran to its end. Always returns 0.
int32_t EnterDatadisplay_f();

// Lists the files of the directory of `path` into FilesInDir (full paths, from 1) and nFilesInDir, and
// sets inFilesDir to the position of the name the first data row of the input form shows. A directory
// without files leaves the list as it was. Returns 0.
int16_t filesinDir(const std::string& path);
