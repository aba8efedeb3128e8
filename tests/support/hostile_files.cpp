/*
 * Creates and removes a named pipe, a link to /dev/zero or a folder at a given path. Creation
 * clears the path first and throws if it fails, so a test cannot go on without its obstacle.
 */
#include "support/hostile_files.h"

#include <filesystem>
#include <stdexcept>

#include <sys/stat.h>

const std::vector<HostileCase>& hostileKinds() {
    static const std::vector<HostileCase> kinds{
        {Hostile::Pipe, "named pipe"}, {Hostile::DevZeroLink, "link to /dev/zero"}, {Hostile::Directory, "folder"}};
    return kinds;
}

void makeHostile(const std::string& path, Hostile kind) {
    // Needed because mkfifo and create_symlink fail on an existing path, and create_directory
    // returns false for an existing folder.
    removeHostile(path);
    bool ok = false;
    switch (kind) {
    case Hostile::Pipe:
        ok = mkfifo(path.c_str(), 0600) == 0;
        break;
    case Hostile::DevZeroLink: {
        std::error_code ec;
        std::filesystem::create_symlink("/dev/zero", path, ec);
        ok = !ec;
        break;
    }
    case Hostile::Directory: {
        std::error_code ec;
        ok = std::filesystem::create_directory(path, ec);
        break;
    }
    }
    if (!ok) throw std::runtime_error("cannot make the hostile file " + path);
}

void removeHostile(const std::string& path) {
    std::error_code ec;
    // Removes a link itself, not its target; a missing path is no error.
    std::filesystem::remove_all(path, ec);
}
