#pragma once
// Files as they were at one moment, to be put back: what the program wrote to them since is taken back,
// and a file it made since is removed. A step whose work is refused after it wrote its records, and a
// demonstration that leaves the user's files as it found them, keep them so.

#include <string>
#include <vector>

class KeptFiles {
public:
    KeptFiles() = default;
    // The files of these full paths as they are now; an empty path is passed over.
    explicit KeptFiles(const std::vector<std::string>& paths);
    // Each file as it was: its bytes written back, or the file removed when it was not there. A file that
    // could not be read, and a file that is as it was, are left alone.
    void putBack() const;

private:
    struct File {
        std::string path;
        bool existed = false;
        std::string bytes;
    };
    std::vector<File> files_;
};
