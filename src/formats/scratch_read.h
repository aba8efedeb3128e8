#pragma once
// A read that leaves no trace: a title or a transmission sum may look at a file without disturbing the
// data already loaded. While a ScratchRead lives, FVread may read into any slot; when it ends, what the
// reads set is put back as it was (ReadEntryState).

#include "formats/read_entry_state.h"

class ScratchRead {
public:
    ScratchRead();
    ~ScratchRead();
    ScratchRead(const ScratchRead&) = delete;
    ScratchRead& operator=(const ScratchRead&) = delete;
    // A ScratchRead lives: what a read shows on screen is left alone too.
    static bool active();

private:
    ReadEntryState kept_;
};
