#pragma once
// Waiting without freezing the windows. Interactive mode waits the time while Qt events go on being
// processed; scripted mode (tests, headless runs) returns at once and records the time asked for.

#include <vector>

namespace forms {

void pause(int milliseconds);

// Processes the pending Qt events, if there is an application to process them.
void doEvents();

// Scripted mode: every pause asked for, in milliseconds, in order.
const std::vector<int>& pausesRequested();
void clearPauses();

} // namespace forms
