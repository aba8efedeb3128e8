#pragma once
// Waiting while the program works without giving control back (a fit's cycles, a replay). Interactive
// mode waits the time while the windows go on painting; the user's input (mouse, keys, close boxes)
// and the program's timers wait until the work gives control back. Scripted mode (tests, headless
// runs) does not wait: it records the time asked for and takes the events already queued, under the
// same hold.

#include <cstddef>
#include <initializer_list>
#include <vector>

namespace forms {

class Control;

void pause(int milliseconds);

// Processes the pending Qt events but the user's input, if there is an application to process them.
void doEvents();

// True inside a pause or doEvents: the program's timers do not tick then.
bool pausing();

// While it lives, the clicks on these controls reach them through the pauses (the fit's end and quit
// buttons while a fit runs); every other input stays held.
class ClicksGetThrough {
public:
    explicit ClicksGetThrough(std::initializer_list<const Control*> controls);
    ~ClicksGetThrough();
    ClicksGetThrough(const ClicksGetThrough&) = delete;
    ClicksGetThrough& operator=(const ClicksGetThrough&) = delete;

private:
    std::size_t count_;
};

// Scripted mode: every pause asked for, in milliseconds, in order.
const std::vector<int>& pausesRequested();
void clearPauses();

} // namespace forms
