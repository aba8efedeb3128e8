#pragma once
// Captures of the workspace window: the names of the files they write, the one-line results of the
// capture button and the rows of the serial-run table (one layout for both writers), and the picture.

#include <optional>
#include <string>
#include <vector>

#include <QImage>

#include "platform/clock.h"

namespace capture {

// The name of a data file without its folder and its extension: the part after the last "/" or "\",
// cut before its last "." unless that "." ends the name.
std::string shortDataName(const std::string& path);

// A name that can stand in a file name: the characters \ / : * ? " < > | and control characters become
// "_"; an empty name becomes "data".
std::string safeFileName(const std::string& name);

// "results_" or "Results_" + the short name (its characters made safe; none for no name) + "_" + year +
// "_" + month + "_" + day + "_" + hour + "_" + minute + ".txt": the year of `now`, the other parts from
// the latest time stamp of the debug log (those of `now` while no line has been stamped).
std::string resultsFileName(const std::string& prefix, const std::string& dataName, const DateTime& now);

// The picture's name: the safe short name + "_" + day, hour, minute and second on two digits + ".jpg".
std::string pictureName(const std::string& dataPath, const DateTime& now);

// A parameter value as the tables write it: the general text of a double (15 significant digits, no
// trailing zeros), so that it gives back the end value the results panel shows.
std::string parameterText(double value);

struct ResultsFunction {
    std::string name;
    std::vector<std::string> parameterNames;
    std::vector<double> values;
};

// What one line of results holds.
struct ResultsLine {
    std::string file;
    float sumInt = 0, sumMonit = 0, sumMaskMonit = 0;
    std::string khi2Text;
    std::vector<double> background;
    std::vector<ResultsFunction> functions;
    // How the fit ended, as the results panel says it, on one line; "" where no fit has ended.
    std::string end;
};

// The line of the current data file from the program's state: sums, khi2 as the panel shows it, the
// background parameters and every function with its parameters (within the bounds of the tables).
ResultsLine currentResults(const std::string& file);

// The capture button's two lines: the header names only the functions' parameters.
std::string captureHeader(const ResultsLine& r);
std::string captureLine(const ResultsLine& r);

// The serial-run table: its header (written once when the run starts) and one row per file. Its columns are
// apart by blanks: the last, the fit's end, has its blanks made "_".
std::string resultsTableHeader(const ResultsLine& r);
std::string resultsRow(const ResultsLine& r);

// Why a line of results cannot be written: the first of its numbers that is not finite, named as its
// column, with what took it there ("the sum of the corrected intensities of data file 1, 1234.5, divided by
// its monitor, 1E-37"). Nothing when every number is finite.
std::optional<std::string> beyondSingles(const ResultsLine& r);

// Makes the folder when it is missing; "" when it is there, else the message naming it.
std::string prepareFolder(const std::string& folder);

// Writes the picture as JPEG (quality 90); "" when done, else the message naming the path. A file that
// could not be written whole is removed.
std::string saveWindowPicture(const QImage& picture, const std::string& path);
// The picture of the workspace window under tmp/, named after the current data file (the serial run's,
// else the first) and the time, with the log line "<who>  filenameshort=<name>"; false after the message
// that tells why it could not be saved.
bool saveCurrentPicture(const std::string& who);

} // namespace capture
