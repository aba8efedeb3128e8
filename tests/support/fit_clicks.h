#pragma once
// Clicks of the mouse that reach a running fit as the user's do: the fit button ("end fit") and QUIT get
// through the pauses of the fit's cycles.

#include <cstdint>
#include <memory>

namespace forms {
class Control;
}

// A press and a release at the control's centre as the window system hands them over, queued until the
// program next takes its events (during a fit: the pause of its first cycle).
void queueClick(forms::Control& c);

// While it lives: once a running fit is in cycle `cycle`, a click on `c` arrives as the program takes
// its events, that is during that cycle's pause, as the user's click does.
class ClickInCycle {
public:
    ClickInCycle(forms::Control& c, int32_t cycle);
    ~ClickInCycle();
    ClickInCycle(const ClickInCycle&) = delete;
    ClickInCycle& operator=(const ClickInCycle&) = delete;
    bool clicked() const;

private:
    struct Waiting;
    std::unique_ptr<Waiting> waiting_;
};
