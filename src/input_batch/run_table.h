#pragma once
// Small rules of the run table shared by the batch window's handlers.

#include <string>

// The typed name left-padded with "0" to nDigitsRun characters (unchanged when as long or longer).
std::string padNumber(const std::string& text);
// What a name box shows: the last 10 characters of the name, the whole name when shorter.
std::string lastTen(const std::string& name);
// The full path of a stored short name: Dir_data + "/" + namePrefix + name + nameSuffix.
std::string runTablePath(const std::string& name);
// A name that may stand as one part of a path: not empty, no folder separator, not "." or "..", no
// character below the blank. Output folders and the parts of output names must pass it.
bool isPlainName(const std::string& name);
