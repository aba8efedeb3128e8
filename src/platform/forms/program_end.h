#pragma once
// The program ends through one call. It is recorded first, because a quit asked for before the event
// loop runs would otherwise be lost: main() checks programEnding() after the start-up.

namespace forms {

// Records the end; in interactive mode also asks the running event loop to exit with code 0.
void endProgram();
bool programEnding();
void resetProgramEnd(); // tests

} // namespace forms
