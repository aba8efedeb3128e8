#pragma once
// Message boxes. Interactive mode shows a real modal box; scripted mode (tests, headless runs) shows
// nothing, records every text and answers from a queue of scripted answers (OK when it is empty).

#include <functional>
#include <string>
#include <vector>

namespace forms {

// Buttons and answers, with the values the program's code compares against.
enum MsgButtons { vbOKOnly = 0, vbOKCancel = 1, vbYesNoCancel = 3, vbYesNo = 4 };
enum MsgAnswer { vbOK = 1, vbCancel = 2, vbYes = 6, vbNo = 7 };

enum class ServiceMode { Interactive, Scripted };
void setServiceMode(ServiceMode mode);
ServiceMode serviceMode();

// Shows `text` (lines joined by "\n\r", as the program writes them) and returns the answer.
int MsgBox(const std::string& text, int buttons = vbOKOnly, const std::string& title = "");

// Scripted mode.
const std::vector<std::string>& shownMessages();
// Called with each text as it is shown (while the box would be up), until set to nothing: what the windows
// and files say at that moment.
void setMessageObserver(std::function<void(const std::string&)> observer);
void queueAnswer(int answer);
void clearMessages(); // forgets the recorded texts and the queued answers

} // namespace forms
