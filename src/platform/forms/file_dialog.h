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

// The description|patterns pairs of a filter as Qt name filters, "Description (*.a *.b)". Patterns are
// separated by ';' and "*.*" becomes "*", which also matches names without a dot as it does on Windows.
// A description without patterns is dropped.
std::vector<std::string> qtNameFilters(const std::string& filter);

// Where a real dialog opens: the proposed name (a name relative to the initial folder is taken in it),
// else the initial folder. A name that lists several files ("folder", then each name, each after the
// character 0, as a choice of several files leaves it) proposes its folder.
std::string dialogStart(const OpenFileRequest& request);

// Scripted mode.
void queueOpenFile(std::vector<std::string> paths); // an empty list is a cancel
void queueOpenFileCancel();
const std::vector<OpenFileRequest>& openFileRequests();
void clearOpenFileScript(); // forgets the recorded requests and the queued answers

} // namespace forms
