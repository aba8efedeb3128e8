#pragma once
// Waiting while the program works without giving control back (a fit's cycles, a replay). Interactive
// mode waits the time while the windows go on painting; the user's input (mouse, keys, close boxes)
// and the program's timers wait until the work gives control back. Scripted mode (tests, headless
// runs) returns at once and records the time asked for.

#include <vector>

namespace forms {

void pause(int milliseconds);

// Processes the pending Qt events but the user's input, if there is an application to process them.
void doEvents();

// True inside a pause or doEvents: the program's timers do not tick then.
bool pausing();

// Scripted mode: every pause asked for, in milliseconds, in order.
const std::vector<int>& pausesRequested();
void clearPauses();

} // namespace forms
