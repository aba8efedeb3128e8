#pragma once
// Clicks of the mouse that reach a running fit as the user's do: the fit button ("end fit") and QUIT get
// through the pauses of the fit's cycles.

#include <cstdint>
#include <functional>
#include <memory>

namespace forms {
class Control;
}

// A press and a release at the control's centre as the window system hands them over, queued until the
// program next takes its events (during a fit: the pause of its first cycle).
void queueClick(forms::Control& c);

// While it lives: the first time the program takes its events (a fit: the pause of each cycle, and the
// final evaluation between its evaluations) with a fit running and `when` true, a click on `c` arrives, as
// the user's click does.
class ClickWhen {
public:
    ClickWhen(forms::Control& c, std::function<bool()> when);
    ~ClickWhen();
    ClickWhen(const ClickWhen&) = delete;
    ClickWhen& operator=(const ClickWhen&) = delete;
    bool clicked() const;

private:
    struct Waiting;
    std::unique_ptr<Waiting> waiting_;
};

// Once a running fit is in cycle `cycle`: the click arrives during that cycle's pause.
class ClickInCycle : public ClickWhen {
public:
    ClickInCycle(forms::Control& c, int32_t cycle);
};
