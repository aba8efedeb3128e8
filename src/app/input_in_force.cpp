#include "app/input_in_force.h"

#include "state/program_state.h"

bool batchInputInForce() {
    return g.inputOwner != InputOwner::Classic;
}

void batchInputTakesOver() {
    g.inputOwner = InputOwner::Batch;
}

bool viewerRunInForce() {
    return g.inputOwner == InputOwner::Viewer;
}

void viewerRunTakesOver() {
    g.inputOwner = InputOwner::Viewer;
}

bool classicInputTakesOver() {
    const bool batch = batchInputInForce();
    g.inputOwner = InputOwner::Classic;
    return batch;
}

void recordedInputTakesOver(bool batchsBlock) {
    g.inputOwner = batchsBlock ? InputOwner::Batch : InputOwner::Classic;
}
