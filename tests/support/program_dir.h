#pragma once
// A fresh program directory for each test that touches files: a copy of data/ in a temporary folder,
// a clean program state pointing at it, scripted message boxes and a fixed clock.

#include <string>

#include <gtest/gtest.h>

// Makes a temporary copy of data/ and returns its path, ending with '/'.
std::string makeProgramDir();
std::string readTextFile(const std::string& path);
void writeTextFile(const std::string& path, const std::string& content);

class ProgramDirTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Path of a file of the program directory ("datv/log.txt").
    std::string path(const std::string& relative) const { return dir + relative; }
    std::string read(const std::string& relative) const { return readTextFile(path(relative)); }
    void write(const std::string& relative, const std::string& content) const {
        writeTextFile(path(relative), content);
    }
    std::string dir;
};
