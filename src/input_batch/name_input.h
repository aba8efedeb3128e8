#pragma once
// The names of a batch before they reach the window: what the open-file dialog returned, cut into
// folder, prefix, run number and suffix; the run numbers from a first and a last number; and what an
// acquisition command file (".sca" for sample runs, ".sct" for transmission runs) holds. All of it is
// plain text work, so it runs without a window.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace batchnames {

// Room of the run table and of the pending-name list.
constexpr int kMaxNames = 1000;

// The text left-padded with "0" to `width` characters (unchanged when as long or longer).
std::string padZeros(const std::string& text, std::size_t width);

// A run number padded to the width of the data source's names: 4 digits for the sources 1 and 2, 7 for
// source 8; unchanged for the others.
std::string padNumberFormat(const std::string& text, int16_t idsource);

// ---- The dialog

// What the dialog returned: one full path, or the folder and the chosen names separated by the
// character 0 (a multiple selection).
struct DialogSelection {
    std::string folder;
    std::vector<std::string> paths; // full paths, in the order the dialog gave them
    bool several = false;           // a multiple selection
};
DialogSelection splitDialogReturn(const std::string& returned);

// A data file's short name cut as the data source `idsource` names its files. The base is the name up
// to its last "."; the suffix is that "." and what follows (empty without a dot). Sources 1 and 2 keep
// two letters of prefix, source 8 one; other sources none.
struct RunName {
    std::string prefix, run, suffix;
    int16_t digits = 0; // width of run numbers its first letters tell (4 or 7), 0 when they tell none
};
RunName splitRunName(const std::string& shortName, int16_t idsource);

// ---- First and last run number

// The run numbers first..last, each padded to 7 digits; or, when the texts are refused, the message
// that says why (no names then).
struct NumberRange {
    std::vector<std::string> names;
    std::string message;
};
NumberRange firstLastNames(const std::string& firstText, const std::string& lastText);

// ---- Acquisition command files

// The pieces of a name line: cut at every run of five blanks, from the left without overlap (ten blanks
// give an empty piece between).
std::vector<std::string> nameLinePieces(const std::string& line);
// A suffix piece of a command file as a file suffix: 1, 2 or 3 characters become ".00x", ".0xx" or
// ".xxx"; any other length is taken as it stands.
std::string commandSuffix(const std::string& piece);

struct CommandBlock {
    enum Kind { Sample, Cadmium, EmptyHole, Role, Other };
    Kind kind = Other;
    std::string value;              // the header's value: "Sample", "Water", ...
    std::string transmission;       // the transmission the block gives, as written; empty when none
    std::vector<std::string> names; // run numbers padded to 7 digits, in file order
    bool notUsed = false;           // a Cadmium or EmptyHole block marked "*not used."
};

struct CommandFile {
    // Why the file cannot be taken, naming its line ("line 12: ..."); empty when it can. A file is refused
    // when it has no "*Execution finished:" item (it may be cut short), ends inside a block, gives a
    // transmission that is no number above 0 and at most 1, or a run that is no run number (a lost "End"
    // makes the next block's lines runs).
    std::string refusal;
    std::vector<CommandBlock> blocks;
    std::vector<std::string> corrNames; // names written during the execution (the log part)
    // The suffix shared by the batch: from the name lines of the first Sample block; when no Sample
    // block names a run, from the first role block that gives one. Nothing when none does.
    std::optional<std::string> suffix;
    bool samplePrefix = false; // a Sample block named a run: the batch's prefix is "D"
};

// Reads the items of a command file up to its first "*Execution finished:" item.
CommandFile parseCommandFile(const std::string& text);

} // namespace batchnames
