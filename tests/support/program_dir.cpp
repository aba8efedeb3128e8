#include "support/program_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <QApplication>

#include "app/defaults.h"
#include "app/program_reset.h"
#include "app/startup.h"
#include "platform/clock.h"
#include "platform/forms/file_dialog.h"
#include "platform/forms/message_box.h"
#include "platform/forms/pause.h"
#include "platform/forms/screen.h"
#include "state/program_state.h"

namespace fs = std::filesystem;

std::string ownTempFolder(const std::string& name) {
    std::string pattern = (fs::temp_directory_path() / name).string() + "_XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a temporary folder " + pattern);
    return pattern;
}

OwnTempFolder::~OwnTempFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
}

std::string makeProgramDir() {
    const std::string dir = ownTempFolder("vraq");
    fs::copy(VRAQ_DATA_DIR, dir, fs::copy_options::recursive);
    return dir + "/";
}

std::string readTextFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeTextFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

std::vector<std::string> crlfLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

std::string firstDifference(const std::string& a, const std::string& b, int lines) {
    size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
    const auto linesAround = [at, lines](const std::string& t) {
        const size_t from = t.rfind('\n', at == 0 ? 0 : at - 1);
        const size_t start = from == std::string::npos || at == 0 ? 0 : from + 1;
        size_t end = t.find('\n', start);
        for (int n = 1; n < lines && end != std::string::npos; ++n) end = t.find('\n', end + 1);
        return t.substr(start, end == std::string::npos ? std::string::npos : end - start);
    };
    return "\n  " + linesAround(a) + "\n  " + linesAround(b);
}

void startAfresh() {
    resetProgramState();
    forms::setServiceMode(forms::ServiceMode::Scripted);
    forms::clearMessages();
    forms::setMessageObserver(nullptr);
    forms::clearOpenFileScript();
    forms::clearPauses();
    forms::resetScreen();
    forms::resetLocaleSample();
    setClock({});
    setProgramDirectory("");
}

namespace {
// Removes a program directory. A file choice makes it the process's current directory (as the program does
// after every dialog): the process leaves it first, so that the next case, in whatever order, finds a
// current directory that is there.
void removeProgramDir(const std::string& dir) {
    std::error_code ec;
    std::string root = dir;
    while (root.size() > 1 && root.back() == '/') root.pop_back();
    const std::string cwd = fs::current_path(ec).string();
    if (ec || cwd == root || cwd.starts_with(root + "/")) fs::current_path(fs::temp_directory_path(), ec);
    fs::remove_all(dir, ec);
}
} // namespace

void ProgramDirTest::SetUp() {
    startAfresh();
    if (!dir.empty()) removeProgramDir(dir); // a test that starts afresh within itself
    dir = makeProgramDir();
    g.CurrentDir = g.dirNameFull = dir;
    setClock([] { return DateTime{2018, 3, 15, 9, 7, 5}; });
}

void ProgramDirTest::TearDown() {
    // The windows go before their folder: their Unload handlers may still write there.
    startAfresh();
    removeProgramDir(dir);
    dir.clear();
}

void ensureQtApp() {
    if (QApplication::instance()) return;
    static int argc = 1;
    static char name[] = "vraq_tests";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Without a runtime folder of the session Qt makes one in the temporary folder and leaves it there: the
    // test program's own, removed when it ends.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        static const OwnTempFolder runtime("vraq_runtime");
        qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(runtime.path()));
    }
    // Never destroyed: Qt's own objects must not be torn down among the program's static objects.
    new QApplication(argc, argv);
}

void ReaderTest::SetUp() {
    ProgramDirTest::SetUp();
    VRQinit();
    g.idebug = 1;
}

void WindowsTest::SetUp() {
    ProgramDirTest::SetUp();
    ensureQtApp();
    forms::setScreen({15, 15, 1920 * 15, 1080 * 15});
    takeWindowScale(); // as the start panel does: the windows' layout scales by it
    forms::setLocaleSample("2.5");
    setProgramDirectory(dir);
}
