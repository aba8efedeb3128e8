#pragma once
// The program as at the start of a run, in one place: `g` and every piece of state its subsystems keep
// beside it. A subsystem that keeps state between steps outside `g` (a static, a cache that changes with
// use, a window kept loaded) gives it a reset function that resetProgramState calls; tables computed once
// from constants need none.

// Unloads every window, closes the files left open, and gives `g` and the state kept beside it their
// values at the start of a run (before VRQinit). The platform's scripted services (message answers, file
// dialog script, clock, screen) are the caller's.
void resetProgramState();
