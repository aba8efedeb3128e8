#pragma once
// The debug log DebugFile.txt, the user journal datv/log.txt and the time stamp.

#include <cstdint>
#include <string>

// Appends "dd/mm/yyyy hh:mm" + four blanks + text to DebugFile.txt of the program directory when the
// debug level is 1 or more (level 2 first shows the text in a message box). Always returns 0.
// The file stays open between lines (each line is flushed at once); another program directory opens
// the file there.
int16_t writeLog(const std::string& text);

// Lets the debug log go: the next line opens DebugFile.txt again. For a program directory that is
// removed and made again under the same path.
void closeDebugLog();

// writeLog as the program's routines call it: the text kept in strlog, the result in istat.
void logLine(const std::string& text);

// "dd/mm/yyyy hh:mm" followed by two blanks, for the present moment; also sets histoName and the
// date-part texts cYear ... cSecond.
std::string timeStamp();

// Appends one line to the user journal (no time stamp).
void writeJournal(const std::string& text);
