#pragma once
// One program run played as a user plays it, mode after mode, and what each mode leaves: the files it
// writes, the messages it shows, the windows it leaves on show and the history it records. The modes are
// those the start panel leads to: the classic input with its workspace steps (a ring and a store, a 1-D or
// 2-D fit, several files side by side, a hole, "next", a serial run), the batch input (the sample batch, its
// window left open or taken again with "Full run new"), the run viewer, and "Replay process" of a user's
// history or of a demonstration file.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/program_dir.h"

namespace sessions {

enum class Mode {
    classic,    // the README's walk-through: the sample set read and confirmed, the ring, a group stored
    batch,      // the sample batch corrected, its window left open
    batchAgain, // the sample batch, its window left open, "Full run new" again and the same batch
    viewer,     // the run viewer on the raw file of rank 1, its window left open
    serial,     // three data files as a serial run: the first by hand (the ring, a store), then the run
    replay,     // "Replay process" of a user's history (the walk-through's, stored under another suffix)
    demo,       // "Replay process" of the first demonstration file
    fit1d,      // the walk-through, then a sphere fitted as "1_dimension" to the ring's curve, a store
    fit2d,      // the walk-through's input and ring, then a sphere fitted as "2_dim._XY", a store
    several,    // two data files side by side, the ring, a store
    hole,       // the walk-through's input and ring, a rectangular hole, a store
    next,       // the walk-through's input and ring, "next" (the next file of the folder), a store
};
constexpr Mode kModes[] = {Mode::classic, Mode::batch,   Mode::batchAgain, Mode::viewer,
                           Mode::serial,  Mode::replay,  Mode::demo,       Mode::fit1d,
                           Mode::fit2d,   Mode::several, Mode::hole,       Mode::next};
const char* nameOf(Mode m);
// The mode starts with "classic" on the start panel, after which the panel no longer opens the batch input.
bool clicksClassic(Mode m);
// The mode works in the batch window.
bool usesBatchWindow(Mode m);

// The program's logs: DebugFile.txt, the journal and the khi2's trace.
bool isLog(const std::string& file);
// The files of a program directory: path below it -> bytes, and the time each was last written.
struct Files {
    std::map<std::string, std::string> bytes;
    std::map<std::string, int64_t> written;
    int64_t takenAt = 0; // when, on the file system's clock
};
// The files of a program directory; a file not written since `known` was taken keeps the bytes it had there.
Files filesOf(const std::string& dir, const Files* known = nullptr);
// The files that differ between two states of one directory (written again, made, changed or removed).
std::vector<std::string> touched(const Files& before, const Files& after);

// What a window shows: each of its visible controls with its text, caption, value or picture, in order.
std::vector<std::string> windowShows(const std::string& form);
// The windows on show, by name.
std::vector<std::string> windowsOnShow();

// What one mode (or a series of modes) left: the files it touched, the final bytes of every file of the
// directory, the messages it showed, the windows on show with what they show, and the history it appended.
struct Played {
    std::vector<std::string> touched;
    Files after;
    std::vector<std::string> messages;
    // The messages a fit showed as it ended (its verdict), among `messages`.
    std::vector<std::string> fitEnds;
    std::map<std::string, std::vector<std::string>> windows;
    std::string history;
};

// A program run on a program directory of its own, made by the fixture (WindowsTest) that owns it.
class Session {
public:
    // `userHistory`: what the mode "replay" replays.
    Session(const std::string& dir, const std::string& userHistory) : dir_(dir), userHistory_(userHistory) {}
    // Plays `m` and says what it left.
    Played play(Mode m);
    // The history of the program run so far.
    std::string history() const;
    const std::string& dir() const { return dir_; }
    // Runs when the classic input opens for a mode: what the user finds there from the mode before.
    std::function<void()> onInputOpen;
    // The messages RUN FIT showed so far.
    std::vector<std::string> fitEnds;

    // The steps of the modes.
    void classicInput(const std::vector<std::string>& dataFiles);
    void ring();
    void store(const std::string& suffix);
    void walkThrough(const std::string& suffix);
    void sampleBatch(bool again);
    void runViewer();
    void serialRun();
    void replayFile(const std::string& relative);
    void fit(const std::string& fitType, const std::string& intensity, const std::string& width,
             const std::string& cycles);
    void several();
    void hole();
    void next();
    void openBatchWindow();

private:
    void playSteps(Mode m);
    std::string dir_, userHistory_;
    Files known_; // the directory after the last mode played
};

// The program directory's path taken out of a text, so that two directories compare.
std::string withoutDir(std::string text, const std::string& dir);

} // namespace sessions
