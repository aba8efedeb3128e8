#pragma once
// The maps as the reading step left them. The correction chain transforms the data maps (beam-catcher
// mask, smoothing, corrections) and, for the line/column calibration, the calibration map in place;
// every run of the chain starts again from these copies, so that the same files give the same map
// however often it runs (OK pressed again, the workspace closed and reopened, a replay).

#include <cstdint>
#include <optional>
#include <vector>

#include "state/arrays.h"

struct MapsAsRead {
    bool operator==(const MapsAsRead&) const = default;
    // The data files' maps one after the other, as the sample stack held them after the reading, with
    // the detector size they were read at.
    int32_t nx = 0, ny = 0;
    std::vector<float> sampleInt, sampleErr;
    // The calibration (water) map as read.
    Map2<float> calInt;
    // What the adding of the data files changed outside the maps, put back with them: the number of
    // data files and of samples, and the first file's monitor before and after.
    struct Added {
        bool operator==(const Added&) const = default;
        int32_t ndlu = 0;
        int16_t NbSamples = 0;
        float monitor = 0, monitorSum = 0;
    };
    std::optional<Added> added;
};

namespace maps_as_read {

// Starts the copy of the data maps of a reading: `values` values of nx by ny maps, all 0 until their
// block is kept.
void beginData(int32_t nx, int32_t ny, int64_t values);
// Keeps the `count` values of the sample stack from index `first` (1-based) as read.
void keepData(int64_t first, int64_t count);
// Keeps the calibration map just read.
void keepCalibration();
// Notes what adding the data files changed, so that the next restore puts it back.
void noteAdded(const MapsAsRead::Added& before);

// Empties the removal lists of the beam-catcher mask and the holes, and their marks: the maps they
// refer to are gone.
void forgetRemovedPixels();

// Puts the maps as read back in place of what an earlier run of the chain made of them, with the number
// of data files and the first monitor that adding the files changed (where nothing else changed them
// since), empties the removal lists and forgets the scale factors applied to the data. False, with a debug
// line, when nothing was kept at the present detector size: the maps are then left as they are.
bool restore();

} // namespace maps_as_read
