#include "formats/scratch_read.h"

#include <utility>

#include "state/program_state.h"

struct ReadEntryState::Saved {
    FormatsState formats;
    BerlinState berlin;
    LabFormatsState lab;
    TextFormatsState text;
    float EWav = 0, EDist = 0, ECentreX = 0, ECentreY = 0, EradBC = 0;
    int32_t nnormt = 0, lsuccess = 0;
    // Beside the formats' own state: the range and limits a reader takes from its data, the cell size it
    // gives the instrument constants, the filter window of a curve.
    float Imin = 0, Imax = 0;
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    Array1<float> xyscale, geomPar;
    Array1<int32_t> IXM, JXM;
    bool put = false;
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

ReadEntryState::ReadEntryState(bool moveBuffers) : saved_(std::make_unique<Saved>()) {
    Saved& s = *saved_;
    FormatsState& formats = g;
    if (moveBuffers) {
        FormatsState buffers;
        forEachBuffer(buffers, formats, [](Array1<float>& kept, Array1<float>& live) {
            kept = std::move(live);
            live = Array1<float>{};
        });
        s.formats = formats;
        forEachBuffer(s.formats, buffers,
                      [](Array1<float>& saved, Array1<float>& kept) { saved = std::move(kept); });
    } else {
        s.formats = formats;
    }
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
    s.Imin = g.Imin;
    s.Imax = g.Imax;
    s.xmin = g.xmin;
    s.xmax = g.xmax;
    s.ymin = g.ymin;
    s.ymax = g.ymax;
    s.xyscale = g.xyscale;
    s.geomPar = g.geomPar;
    s.IXM = g.IXM;
    s.JXM = g.JXM;
}

ReadEntryState::~ReadEntryState() = default;

void ReadEntryState::putBack() {
    Saved& s = *saved_;
    if (s.put) return;
    s.put = true;
    // The readers' doubt about a file's format is said once a run, put back or not.
    s.formats.FormatMsgShown = g.FormatMsgShown;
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
    g.Imin = s.Imin;
    g.Imax = s.Imax;
    g.xmin = s.xmin;
    g.xmax = s.xmax;
    g.ymin = s.ymin;
    g.ymax = s.ymax;
    g.xyscale = std::move(s.xyscale);
    g.geomPar = std::move(s.geomPar);
    g.IXM = std::move(s.IXM);
    g.JXM = std::move(s.JXM);
}

bool ScratchRead::active() {
    return activeReads > 0;
}

ScratchRead::ScratchRead() : kept_(true) {
    ++activeReads;
}

ScratchRead::~ScratchRead() {
    --activeReads;
    kept_.putBack();
}
