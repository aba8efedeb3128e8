#pragma once
// Keys typed into a box as the user types them.

#include <string>

namespace forms {
class TextBox;
}

// `text` typed into the box: its text selected, then replaced key by key as the window system hands the
// keys over (an empty text: the selection deleted). The box takes it as the user's typing.
void typeInto(forms::TextBox& box, const std::string& text);
