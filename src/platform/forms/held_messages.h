#pragma once
// Messages held back. While a HeldMessages lives, the texts of the message boxes that only inform (an OK
// button alone) are kept instead of shown, so that a step run on the user's behalf (a replayed record)
// can say in one message of its own why it stopped. Boxes that ask are shown as always.

#include <string>
#include <vector>

namespace forms {

class HeldMessages {
public:
    HeldMessages();
    // Shows the texts still held, in their order (to the hold around this one, when there is one).
    ~HeldMessages();
    HeldMessages(const HeldMessages&) = delete;
    HeldMessages& operator=(const HeldMessages&) = delete;

    // The texts held so far; they are no longer shown.
    std::vector<std::string> take();
    // The same as one text, a line break (line feed, carriage return) between two.
    std::string takeJoined();

private:
    friend int MsgBox(const std::string& text, int buttons, const std::string& title);
    HeldMessages* outer_;
    std::vector<std::string> texts_;
};

// No hold on: the texts of a hold that a step left behind are dropped, and boxes show again.
void resetHeldMessages();

} // namespace forms
