#include "formats/scratch_read.h"

#include <utility>

#include "state/program_state.h"

struct ScratchRead::Saved {
    FormatsState formats;
    BerlinState berlin;
    LabFormatsState lab;
    TextFormatsState text;
    float EWav = 0, EDist = 0, ECentreX = 0, ECentreY = 0, EradBC = 0;
    int32_t nnormt = 0, lsuccess = 0;
};

namespace {
int activeReads = 0;

// The detector buffers move rather than copy: a reader replaces them anyway.
template <class F> void forEachBuffer(FormatsState& a, FormatsState& b, F f) {
    f(a.buffer, b.buffer);
    f(a.bufferu2, b.bufferu2);
    f(a.bufferx, b.bufferx);
    f(a.bufferu, b.bufferu);
}
} // namespace

bool ScratchRead::active() {
    return activeReads > 0;
}

ScratchRead::ScratchRead() : saved_(std::make_unique<Saved>()) {
    ++activeReads;
    Saved& s = *saved_;
    FormatsState& formats = g;
    FormatsState buffers;
    forEachBuffer(buffers, formats, [](Array1<float>& kept, Array1<float>& live) {
        kept = std::move(live);
        live = Array1<float>{};
    });
    s.formats = formats;
    forEachBuffer(s.formats, buffers,
                  [](Array1<float>& saved, Array1<float>& kept) { saved = std::move(kept); });
    s.berlin = g;
    s.lab = g;
    s.text = g;
    s.EWav = g.EWav;
    s.EDist = g.EDist;
    s.ECentreX = g.ECentreX;
    s.ECentreY = g.ECentreY;
    s.EradBC = g.EradBC;
    s.nnormt = g.nnormt;
    s.lsuccess = g.lsuccess;
}

ScratchRead::~ScratchRead() {
    --activeReads;
    Saved& s = *saved_;
    static_cast<FormatsState&>(g) = std::move(s.formats);
    static_cast<BerlinState&>(g) = std::move(s.berlin);
    static_cast<LabFormatsState&>(g) = std::move(s.lab);
    static_cast<TextFormatsState&>(g) = std::move(s.text);
    g.EWav = s.EWav;
    g.EDist = s.EDist;
    g.ECentreX = s.ECentreX;
    g.ECentreY = s.ECentreY;
    g.EradBC = s.EradBC;
    g.nnormt = s.nnormt;
    g.lsuccess = s.lsuccess;
}
