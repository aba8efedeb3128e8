#pragma once
// A fresh program directory for each test that touches files: a copy of data/ in a temporary folder,
// a clean program state pointing at it, scripted message boxes and a fixed clock.

#include <string>
#include <vector>

#include <gtest/gtest.h>

// A new empty folder `name`_XXXXXX of this run alone in the temporary folder (no '/' at its end): two runs
// of the tests on one machine never share one.
std::string ownTempFolder(const std::string& name);
// An ownTempFolder that is removed, with all it holds, when the object goes, whatever the case's outcome.
class OwnTempFolder {
public:
    explicit OwnTempFolder(const std::string& name) : path_(ownTempFolder(name) + "/") {}
    ~OwnTempFolder();
    OwnTempFolder(const OwnTempFolder&) = delete;
    OwnTempFolder& operator=(const OwnTempFolder&) = delete;
    // The folder's path, ending with '/'.
    const std::string& path() const { return path_; }

private:
    std::string path_;
};
// Makes a temporary copy of data/ and returns its path, ending with '/'.
std::string makeProgramDir();
std::string readTextFile(const std::string& path);
void writeTextFile(const std::string& path, const std::string& content);
// The lines of a text the program wrote, each ended by CR LF (a last line without its end is left out).
std::vector<std::string> crlfLines(const std::string& text);
// Where two texts first differ: the line of each (and the `lines` - 1 lines after it), for a failure message
// that stays short.
std::string firstDifference(const std::string& a, const std::string& b, int lines = 1);

// The one QApplication of a test program (offscreen), made on first use.
void ensureQtApp();

// The program (resetProgramState) and the platform's scripted services (message boxes, file dialogs,
// pauses, clock, screen, locale, program directory) as a test program starts with them. The test programs'
// main does it before every case, so that a case runs as it would alone, whatever cases its process ran
// before it.
void startAfresh();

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

// A program directory with its tables read and the debug log on, as the readers of data files run.
class ReaderTest : public ProgramDirTest {
protected:
    void SetUp() override;
    // Writes `text` as tmp/<name> of the program directory; its path.
    std::string file(const std::string& name, const std::string& text) const {
        const std::string p = path("tmp/" + name);
        writeTextFile(p, text);
        return p;
    }
};

// A program directory plus what windows need: the Qt application, no window loaded, files closed,
// a screen of 1920 x 1080 pixels at 15 twips per pixel and a "." locale.
class WindowsTest : public ProgramDirTest {
protected:
    void SetUp() override;
};
