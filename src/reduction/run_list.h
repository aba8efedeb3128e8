#pragma once
// Run-number lists as typed: numbers and ranges ("15-17") separated by blanks.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

constexpr int kMaxRuns = 50;  // runs a list holds
constexpr int kMaxItems = 49; // items of the text taken

struct RunList {
    std::vector<std::string> runs;         // at most kMaxRuns
    std::optional<std::string> normalised; // "  " before each run; nothing when a run is empty
    std::vector<std::string> notTaken;     // each refused item (or the runs cut off) with the reason
};

// The runs of a non-empty text. Runs of blanks shrink to their last blank, a leading blank goes, and the
// text is split at blanks (so two leading blanks still give an empty first item); the letter "z" is
// dropped. Of the first kMaxItems items, one whose last "-" stands after its first character is a range
// a-b of whole numbers from -32768 to 32767, expanded to a, a + 1, ..., b; any other item is one run as
// typed. A range with other bounds or running downwards is refused; runs beyond kMaxRuns are cut off.
RunList runListOf(const std::string& text);

// The same for the run list `text` typed by the user: an empty text gives the message "No input" and
// changes nothing; otherwise runList and nta receive the runs, `text` becomes the normalised list when
// every run is non-empty, and what was not taken is shown in one message. Returns 0.
int16_t VQolSyntaxAnalysis(std::string& text);
