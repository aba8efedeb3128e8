#pragma once
// A read that leaves no trace: a title or a transmission sum may look at a file without disturbing the
// data already loaded. While a ScratchRead lives, FVread may read into any slot; when it ends, the
// per-file context of every slot, the detector buffers and sizes, the header texts and the context
// values a read completes are put back as they were.

#include <memory>

class ScratchRead {
public:
    ScratchRead();
    ~ScratchRead();
    ScratchRead(const ScratchRead&) = delete;
    ScratchRead& operator=(const ScratchRead&) = delete;
    // A ScratchRead lives: what a read shows on screen is left alone too.
    static bool active();

private:
    struct Saved;
    std::unique_ptr<Saved> saved_;
};
