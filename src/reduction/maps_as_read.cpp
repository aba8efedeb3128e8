/*
 * Holds copies of the data and calibration maps in g.mapsAsRead and writes them back over the
 * working maps. beginData sizes and clears the data copy, keepData then fills it range by range,
 * and noteAdded records what adding the files changed. restore puts these back, provided the
 * detector size still matches.
 */
#include "reduction/maps_as_read.h"

#include <algorithm>
#include <string>

#include "app/logs.h"
#include "platform/numtext.h"
#include "state/program_state.h"

namespace maps_as_read {

namespace {

bool keptAtPresentSize() {
    const MapsAsRead& kept = g.mapsAsRead;
    return !kept.sampleInt.empty() && kept.nx == g.nx && kept.ny == g.ny;
}

} // namespace

void beginData(int32_t nx, int32_t ny, int64_t values) {
    MapsAsRead& kept = g.mapsAsRead;
    kept.nx = nx;
    kept.ny = ny;
    const auto n = static_cast<size_t>(std::max<int64_t>(values, 0));
    // Fresh copies: a block that a stopped reading did not reach holds nothing.
    std::vector<float>(n, 0.0f).swap(kept.sampleInt);
    std::vector<float>(n, 0.0f).swap(kept.sampleErr);
    kept.added.reset();
}

void keepData(int64_t first, int64_t count) {
    MapsAsRead& kept = g.mapsAsRead;
    // Last index to copy, 1-based and inclusive, cut to the shorter of copy and stack. First 101
    // and count 100 give 200, which fills offsets 100 to 199 of the copy.
    const int64_t end = std::min<int64_t>({first - 1 + count, static_cast<int64_t>(kept.sampleInt.size()),
                                           static_cast<int64_t>(g.SampleInt.size())});
    if (first < 1 || end < first) return;
    std::copy(&g.SampleInt(first), &g.SampleInt(end) + 1, kept.sampleInt.begin() + (first - 1));
    std::copy(&g.SampleErr(first), &g.SampleErr(end) + 1, kept.sampleErr.begin() + (first - 1));
}

void keepCalibration() {
    g.mapsAsRead.calInt = g.CalInt;
}

void noteAdded(const MapsAsRead::Added& before) {
    g.mapsAsRead.added = before;
}

void forgetRemovedPixels() {
    // Marks are cleared through the list itself, so this must come before nremoved is set to 0.
    for (int32_t n = std::min<int32_t>(g.nremoved, static_cast<int32_t>(g.iremoved.ubound())); n >= 1; --n) {
        const int32_t index = g.iremoved(n);
        if (index >= 1 && index <= g.removedMark.ubound()) g.removedMark(index) = 0;
        if (index >= 1 && index <= g.underBeamCatcher.ubound()) g.underBeamCatcher(index) = 0;
    }
    g.nremoved = 0;
}

bool restore() {
    MapsAsRead& kept = g.mapsAsRead;
    // Leaving here also keeps the removal lists, the scale factors and the note of added files.
    if (!keptAtPresentSize()) {
        writeLog("No data maps kept at " + plainText(g.nx) + " x " + plainText(g.ny) +
                 " cells: the maps are corrected as they stand");
        return false;
    }
    const auto n = static_cast<long>(std::min<size_t>(kept.sampleInt.size(), g.SampleInt.size()));
    std::copy_n(kept.sampleInt.data(), n, g.SampleInt.data());
    std::copy_n(kept.sampleErr.data(), n, g.SampleErr.data());
    // A calibration map resized since the copy was taken is left as it stands.
    if (kept.calInt.size() > 0 && kept.calInt.width() == g.CalInt.width() &&
        kept.calInt.height() == g.CalInt.height())
        std::copy_n(kept.calInt.data(), kept.calInt.size(), g.CalInt.data());

    // The files that were added into the first are there again; a value typed since stays.
    if (kept.added) {
        const int32_t first = g.Nbc + 1;
        if (g.ndlu == 1) g.ndlu = kept.added->ndlu;
        if (g.NbSamples == 0) g.NbSamples = kept.added->NbSamples;
        // The monitor goes back only while it still equals the sum the adding wrote; any other
        // value was set later. Dropping the note afterwards keeps a second restore from applying
        // it again.
        if (g.Monit(first) == kept.added->monitorSum) g.Monit(first) = kept.added->monitor;
        kept.added.reset();
    }
    forgetRemovedPixels();
    // The scale factors applied went with the maps they were applied to: nothing is left to restore.
    g.MapScaleDone.fill(1.0f);
    return true;
}

} // namespace maps_as_read
