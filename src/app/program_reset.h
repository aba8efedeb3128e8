#pragma once
// The program as at the start of a run, in one place: `g` and every piece of state its subsystems keep
// beside it. A subsystem that keeps state between steps outside `g` (a static, a cache that changes with
// use, a window kept loaded) gives it a reset and a check, named below, that resetProgramState calls; tables
// computed once from constants need none.

#include <span>

// Unloads every window, closes the files left open, and gives `g` and the state kept beside it their
// values at the start of a run (before VRQinit). The platform's scripted services (message answers, file
// dialog script, clock, screen) are the caller's.
void resetProgramState();

// The state the subsystems keep beside `g` between steps, each with the reset that gives it its values at the
// start of a run and the check of whether it holds anything (which the test of the reset asks). They are
// defined beside the state they reset, in the subsystem's own file, and named here alone.
struct StateBesideG {
    const char* what;
    void (*reset)();
    bool (*kept)();
};
std::span<const StateBesideG> stateBesideG();

// The input form's files chosen and not read, and its edits and steps under way (input_classic/chosen_files).
namespace chosen_files {
void resetState();
bool stateKept();
} // namespace chosen_files
// The record of a data input waiting for the correction's verdict: InputRecord::reset and
// InputRecord::awaiting (app/input_record).
// A replay under way, a fast start waiting with its file open (app/replay; whether one is kept:
// replayGoesOn, app/replay.h).
void resetReplayState();
// The regrouping table and the fitted curve kept from earlier curves (masking/curves).
void resetCurvesState();
bool curvesStateKept();
// The khi2's set-up and timing kept from earlier evaluations, its cell rays and deferred batches (fit/khi2).
void resetKhi2State();
bool khi2StateKept();
// What the last summing of the transmission areas left: files read, brightest pixel, centres
// (input_batch/batch_transmission).
void resetTransmissionState();
bool transmissionStateKept();
