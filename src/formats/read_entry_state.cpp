#include "formats/read_entry_state.h"

#include <tuple>
#include <utility>

#include "state/program_state.h"

namespace {

// The formats' own state: every value of it is a read's or a read's input.
using OwnParts = std::tuple<FormatsState, BerlinState, ImageFormatsState, TextFormatsState, LabFormatsState>;

// What a read sets of other parts of the program.
constexpr auto kSetBeside = std::make_tuple(
    // The context a read completes from the context files, and the calibration type of a water read.
    &ProgramState::EWav, &ProgramState::EDist, &ProgramState::ECentreX, &ProgramState::ECentreY,
    &ProgramState::EradBC, &ProgramState::nnormt,
    // The reader's result.
    &ProgramState::lsuccess,
    // What the readers take from their data: the range, a curve's abscissa limits, scale and filter
    // window, the cell size an ORN file gives the instrument constants.
    &ProgramState::Imin, &ProgramState::Imax, &ProgramState::xmin, &ProgramState::xmax, &ProgramState::ymin,
    &ProgramState::ymax, &ProgramState::xyscale, &ProgramState::IXM, &ProgramState::JXM,
    &ProgramState::geomPar,
    // What a reading is given beside the paths and the data source, which no reader sets: the check of a
    // replayed block's files (filesReadWhole) reads them with the block's number of data files and binning
    // (the FITS reader bins by it), and leaves those in force as they were.
    &ProgramState::ndlu, &ProgramState::binning);

template <class> struct ValueOf;
template <class T, class Part> struct ValueOf<T Part::*> { using type = T; };
template <class> struct ValuesOf;
template <class... Members> struct ValuesOf<std::tuple<Members...>> {
    using type = std::tuple<typename ValueOf<Members>::type...>;
};
using BesideValues = ValuesOf<std::remove_const_t<decltype(kSetBeside)>>::type;
constexpr auto kBeside = std::make_index_sequence<std::tuple_size_v<BesideValues>>{};

template <class... Parts> std::tuple<Parts...> partsOf(const ProgramState& s, std::tuple<Parts...>*) {
    return {static_cast<const Parts&>(s)...};
}

template <size_t... I> BesideValues besideOf(const ProgramState& s, std::index_sequence<I...>) {
    return {s.*std::get<I>(kSetBeside)...};
}

template <size_t... I> void putBesideBack(BesideValues& kept, std::index_sequence<I...>) {
    ((g.*std::get<I>(kSetBeside) = std::move(std::get<I>(kept))), ...);
}

// The detector buffers, which a read replaces.
template <class F> void forEachBuffer(FormatsState& a, FormatsState& b, F f) {
    f(a.buffer, b.buffer);
    f(a.bufferu2, b.bufferu2);
    f(a.bufferx, b.bufferx);
    f(a.bufferu, b.bufferu);
}

} // namespace

struct ReadEntryState::Kept {
    FormatsState buffers; // the detector buffers taken
    OwnParts own;
    BesideValues beside;
    bool put = false;
};

ReadEntryState::ReadEntryState() : kept_(std::make_unique<Kept>()) {
    Kept& k = *kept_;
    FormatsState& live = g;
    forEachBuffer(k.buffers, live, [](Array1<float>& kept, Array1<float>& read) {
        kept = std::move(read);
        read = Array1<float>{};
    });
    k.own = partsOf(g, static_cast<OwnParts*>(nullptr));
    k.beside = besideOf(g, kBeside);
}

ReadEntryState::~ReadEntryState() {
    if (kept_->put) return;
    FormatsState& live = g;
    forEachBuffer(kept_->buffers, live, [](Array1<float>& kept, Array1<float>& read) {
        if (read.size() == 0) read = std::move(kept);
    });
}

void ReadEntryState::putBack() {
    Kept& k = *kept_;
    if (k.put) return;
    k.put = true;
    auto& formats = std::get<FormatsState>(k.own);
    forEachBuffer(formats, k.buffers,
                  [](Array1<float>& saved, Array1<float>& kept) { saved = std::move(kept); });
    formats.FormatMsgShown = g.FormatMsgShown;
    std::apply(
        [](auto&... part) {
            ((static_cast<std::remove_reference_t<decltype(part)>&>(g) = std::move(part)), ...);
        },
        k.own);
    putBesideBack(k.beside, kBeside);
}
