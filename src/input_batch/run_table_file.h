#pragma once
// The run-table file ".sto": a whole batch input as text, and its reading back.
//
// One item a line, CRLF. A name list is one line holding each name followed by one blank, an empty name
// being an empty field, so a list is read by splitting its whole line at single blanks: every name keeps
// its position, and an empty prefix or suffix keeps its place on the prefix/suffix line. Lines are read
// whole (a comma in a path or a name is part of it). The role lists are written whole (15 entries), and
// a "Thickness=" line follows the names of each rank and of the water and background roles; older files
// without them still read, and older readers pass these lines over as items they do not know.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct RunTableRole {
    std::string transmission;            // text of the role's transmission box (not for the cadmium)
    std::vector<std::string> names;      // list entries from 0
    std::vector<std::string> transFiles; // transmission-file boxes from 0 (not for the cadmium)
    std::optional<std::string> thickness;
};

struct RunTableRank {
    std::string transmission; // text after "Transmission="
    std::array<std::string, 5> raw, trans;
    std::optional<std::string> thickness;
};

struct RunTableFile {
    int32_t lastRank = 0;
    std::optional<std::string> path;
    std::string prefix, suffix;
    std::optional<std::array<std::string, 4>> area;
    std::optional<RunTableRole> cadmium, water, waterBackground, sampleBackground;
    std::optional<std::vector<std::string>> emptyBeam;
    std::vector<RunTableRank> ranks;
};

// The file's text, lines ended by CRLF.
std::string runTableText(const RunTableFile& file);

// Reads the lines of a file (without their line ends). Nothing, with `why` set, when the file is damaged:
// it ends before "End", a block ends early, or a transmission or thickness is not a number. The trace of
// the reading goes to the debug log.
std::optional<RunTableFile> parseRunTable(const std::vector<std::string>& lines, std::string& why);
