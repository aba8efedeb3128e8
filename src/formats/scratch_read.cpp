#include "formats/scratch_read.h"

namespace {
// ScratchReads alive; each ends before the handler that made it returns.
int activeReads = 0;
} // namespace

bool ScratchRead::active() {
    return activeReads > 0;
}

ScratchRead::ScratchRead() {
    ++activeReads;
}

ScratchRead::~ScratchRead() {
    --activeReads;
    kept_.putBack();
}
