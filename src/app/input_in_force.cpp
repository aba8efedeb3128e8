#include "app/input_in_force.h"

#include "app/replay.h"
#include "state/program_state.h"
#include "workspace/banner.h"

namespace {

// The banners name the history replayed while its input is in force. Once the user's own input takes over
// they name none, as in a fresh program, from then on; within a replay (a fast start waiting for the data
// input the user confirms) the history goes on.
void replayedInputEnds() {
    if (replayGoesOn() || g.processName.empty()) return;
    g.processName.clear();
    refreshBanner();
}

} // namespace

bool batchInputInForce() {
    return g.inputOwner != InputOwner::Classic;
}

void batchInputTakesOver() {
    replayedInputEnds();
    g.inputOwner = InputOwner::Batch;
}

bool viewerRunInForce() {
    return g.inputOwner == InputOwner::Viewer;
}

void viewerRunTakesOver() {
    replayedInputEnds();
    g.inputOwner = InputOwner::Viewer;
}

bool classicInputTakesOver() {
    const bool batch = batchInputInForce();
    replayedInputEnds();
    g.inputOwner = InputOwner::Classic;
    return batch;
}

void recordedInputTakesOver(bool batchsBlock) {
    g.inputOwner = batchsBlock ? InputOwner::Batch : InputOwner::Classic;
}
