#pragma once
// The open-file dialog. Interactive mode shows a real dialog; scripted mode (tests, headless runs)
// records each request and answers from a queue of scripted answers (cancel when it is empty).
// The mode is the one of the message boxes (forms::serviceMode()).

#include <string>
#include <vector>

namespace forms {

struct OpenFileRequest {
    std::string title, initDir;
    std::string filter;  // "Text files (*.txt)|*.txt|All files (*.*)|*.*": description|patterns pairs
    int filterIndex = 1; // 1-based pair shown first
    bool multiSelect = false;
    std::string fileName; // proposed name, relative to initDir unless absolute
};

struct OpenFileResult {
    bool cancelled = true;
    std::vector<std::string> paths; // full paths; one unless multiSelect
    int filterIndex = 1;            // 1-based pair in force when the user chose
};

OpenFileResult showOpenFile(const OpenFileRequest& request);

// The path the real dialog starts on. Without a proposed name it is the starting folder, or, when that
// folder is missing, its nearest folder that exists: the dialog would take the last part of a missing
// folder for a file name and show it in its name box. A proposed name goes with the folder (an absolute
// one alone); one that lists several files (their folder, then each name after the character 0, as a
// choice of several files leaves it) proposes their folder.
std::string dialogStartPath(const OpenFileRequest& request);

// The description|patterns pairs of a filter as Qt name filters, "Description (*.a *.b)". Patterns are
// separated by ';' and "*.*" becomes "*", which also matches names without a dot as it does on Windows.
// A description without patterns is dropped.
std::vector<std::string> qtNameFilters(const std::string& filter);

// Scripted mode.
void queueOpenFile(std::vector<std::string> paths); // an empty list is a cancel
void queueOpenFileCancel();
const std::vector<OpenFileRequest>& openFileRequests();
void clearOpenFileScript(); // forgets the recorded requests and the queued answers

} // namespace forms
