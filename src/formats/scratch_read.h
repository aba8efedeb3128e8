#pragma once
// What reads through the read entry change, kept so that it can be put back: the per-file context of
// every slot, the detector buffers and sizes, the header texts, the context values a read completes, and
// what the readers set beside them (the range and the abscissa limits of the data read, the instrument
// constants, the filter window of a curve). A message said once a run stays said.

#include <memory>

class ReadEntryState {
public:
    // Keeps the present state. With `moveBuffers` the detector buffers are taken, not copied: the reads
    // that follow must replace them.
    explicit ReadEntryState(bool moveBuffers = false);
    ~ReadEntryState();
    ReadEntryState(const ReadEntryState&) = delete;
    ReadEntryState& operator=(const ReadEntryState&) = delete;
    // Puts the state kept back (once).
    void putBack();

private:
    struct Saved;
    std::unique_ptr<Saved> saved_;
};

// A read that leaves no trace: a title or a transmission sum may look at a file without disturbing the
// data already loaded. While a ScratchRead lives, FVread may read into any slot; when it ends, what the
// reads changed is put back as it was (ReadEntryState).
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
