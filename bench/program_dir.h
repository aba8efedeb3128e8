#pragma once
// The program directory a benchmark runs in: a fresh copy of data/ under the temporary folder, removed
// again at the end. `ProgramDir` is the state after the tables are read, with the debug log on as the
// program runs; `StartedProgram` adds the windows layer and the start panel, as after a start on a
// 1080-line screen.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

#include <QApplication>

#include "app/defaults.h"
#include "app/form1.h"
#include "app/logs.h"
#include "app/startup.h"
#include "input_classic/fenterdata.h"
#include "platform/forms/file_dialog.h"
#include "platform/forms/forms.h"
#include "platform/forms/message_box.h"
#include "platform/forms/screen.h"
#include "platform/text_io.h"
#include "state/program_state.h"

namespace bench {

// A new empty folder `name`_XXXXXX of this run alone under `base`, the temporary folder when empty, ended
// by "/": two runs on one machine never share one.
inline std::string ownFolder(const std::string& name, const std::string& base = "") {
    namespace fs = std::filesystem;
    std::string pattern =
        ((base.empty() ? fs::temp_directory_path() : fs::path(base)) / name).string() + "_XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a folder " + pattern);
    return pattern + "/";
}

// A folder of this run alone, removed with what it holds when the benchmark program ends.
struct FolderOfTheRun {
    std::string path;
    explicit FolderOfTheRun(const std::string& name) : path(ownFolder(name)) {}
    ~FolderOfTheRun() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    FolderOfTheRun(const FolderOfTheRun&) = delete;
    FolderOfTheRun& operator=(const FolderOfTheRun&) = delete;
};

// An offscreen application for the benchmarks that draw or open windows.
inline void ensureApp() {
    if (QApplication::instance()) return;
    static int argc = 1;
    static char name[] = "vraq_bench";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Without a runtime folder of the session Qt makes one in the temporary folder and leaves it there: the
    // benchmark program's own, removed when it ends.
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
        static const FolderOfTheRun runtime("vraq_bench_runtime");
        qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(runtime.path));
    }
    new QApplication(argc, argv);
}

// The copy goes under `base`, the temporary folder when empty.
inline std::string freshCopyOfData(const std::string& name, const std::string& base = "") {
    closeDebugLog(); // the debug log of a former copy would go nowhere
    const std::string dir = ownFolder(name, base);
    std::filesystem::copy(VRAQ_DATA_DIR, dir, std::filesystem::copy_options::recursive);
    return dir;
}

struct ProgramDir {
    std::string dir;
    explicit ProgramDir(const std::string& name, const std::string& base = "")
        : dir(freshCopyOfData(name, base)) {
        g = ProgramState{};
        g.CurrentDir = g.dirNameFull = dir;
        g.logFile = dir + "datv/log.txt";
        VRQinit();
        g.idebug = 1;
    }
    ~ProgramDir() { std::filesystem::remove_all(dir); }
    ProgramDir(const ProgramDir&) = delete;
    ProgramDir& operator=(const ProgramDir&) = delete;
};

struct StartedProgram {
    std::string dir;
    explicit StartedProgram(const std::string& name) : dir(freshCopyOfData(name)) {
        ensureApp();
        forms::setServiceMode(forms::ServiceMode::Scripted);
        forms::setScreen({15, 15, 1920 * 15, 1080 * 15});
        g = ProgramState{};
        g.CurrentDir = g.dirNameFull = dir;
        setProgramDirectory(dir);
        forms::form<Form1>();
    }
    ~StartedProgram() {
        forms::unloadAll();
        forms::collectUnloaded();
        setProgramDirectory("");
        std::filesystem::remove_all(dir);
    }
    StartedProgram(const StartedProgram&) = delete;
    StartedProgram& operator=(const StartedProgram&) = delete;
};

// The sample's four files read and accepted through the classic input, as a user does: the map drawn.
inline void readSampleFiles(const std::string& dir) {
    g.iOldProcess = g.iDemo = g.iHelpBeg = 0;
    g.LCWavDist = "stored_values";
    g.LComboSource = "MOKQ_MO20_(ORN)";
    g.LCCalMeth = "cell_by_cell";
    g.idsource = 1;
    g.Fw = 1;
    g.calThresh = 0.1f;
    g.iRefFile = g.iCalFile = g.iBckFile = g.iDataFile = 1;
    g.C_fn(1) = dir + "sample/KQempty_cell.dat";
    g.C_fn(2) = dir + "sample/KQwater.dat";
    g.C_fn(3) = dir + "sample/KQbackground.dat";
    g.C_fn(g.Nbc + 1) = g.nc(g.Nbc + 1) = dir + "sample/KQsphere.dat";
    g.ndlu = 1;
    g.NbSamples = 0;
    FEnterData& input = forms::form<FEnterData>();
    input.CReadFiles_Click();
    input.EnterDataOK_Click();
}

// The history the program has written so far, each line ended by CR LF ("" when there is none).
inline std::string historyText() {
    std::string text;
    textio::TextReader file;
    std::string line;
    if (file.open(g.histoPath))
        while (file.readLine(line)) text += line + "\r\n";
    return text;
}

// The lines of a text whose lines end by CR LF.
inline int32_t lineCount(const std::string& text) {
    int32_t n = 0;
    for (size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos; at += 2) ++n;
    return n;
}

// `text` written to `path` as it stands; false when it could not be.
inline bool writeFile(const std::string& path, const std::string& text) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    const bool ok = f != nullptr && std::fwrite(text.data(), 1, text.size(), f) == text.size();
    if (f) std::fclose(f);
    return ok;
}

// "Replay process" on the start panel, the dialog answered with `path`.
inline void replayFromStartPanel(const std::string& path) {
    forms::clearMessages();
    forms::queueOpenFile({path});
    forms::form<Form1>().ExecOldProcess_Click();
}

} // namespace bench
