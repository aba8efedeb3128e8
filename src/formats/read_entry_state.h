#pragma once
// What a read through the read entry sets, and its undo, in one place. A read sets:
//  - the formats' own state, whole: the per-file table of the 20 slots with their paths, the data source,
//    the detector size and buffers, the header texts of the last files read, the marks of the data read;
//  - values of other parts of the program, each named once in read_entry_state.cpp: the context a read
//    completes from the context files, the calibration type a water file sets, the reader's result, what
//    the readers take from their data (the range, a curve's abscissa limits, scale and filter window, the
//    cell size an ORN file gives the instrument constants), and what a reading is given beside the paths
//    and the data source (the number of data files, the binning).
// A value a reader comes to set belongs to one of the two: the tests read a file of every format and find
// any other value of the program changed.

#include <memory>

class ReadEntryState {
public:
    // Keeps what a read sets. The detector buffers are taken, not copied: the reads that follow fill them
    // anew, and a reading that goes through has no use for the old ones. A buffer that no read filled
    // comes back when the state is dropped, so the reading leaves it as it was.
    ReadEntryState();
    ~ReadEntryState();
    ReadEntryState(const ReadEntryState&) = delete;
    ReadEntryState& operator=(const ReadEntryState&) = delete;
    // Puts back what was kept (once): the reads are undone. A doubt about a file's format, said once a run,
    // stays said.
    void putBack();

private:
    struct Kept;
    std::unique_ptr<Kept> kept_;
};
