#pragma once
// Things that are not ordinary files, put under a file's name: the program must refuse each of them as
// it refuses a missing file, at once (no wait on a pipe, no endless read of a device).

#include <string>
#include <vector>

enum class Hostile { Pipe, DevZeroLink, Directory };

struct HostileCase {
    Hostile kind;
    const char* name;
};
// Every kind, named for the test output.
const std::vector<HostileCase>& hostileKinds();

// Replaces whatever stands at `path` with the hostile thing.
void makeHostile(const std::string& path, Hostile kind);
// Removes it again (the test's program directory is removed whole anyway).
void removeHostile(const std::string& path);
