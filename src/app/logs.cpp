#include "app/logs.h"

#include <cstdio>
#include <string_view>
#include <utility>

#include "platform/clock.h"
#include "platform/forms/message_box.h"
#include "platform/text_io.h"
#include "state/program_state.h"

namespace {
std::string twoDigits(int v) {
    return (v < 10 ? "0" : "") + std::to_string(v);
}

// The debug log stays open from one line to the next, and each line goes to the system at once, so a
// crash loses nothing and a line costs one write. It is opened to add at its end: when the start-up
// empties the file through another handle, the next line still lands at the new end. Another path (a
// new program directory) opens it anew.
class DebugLogFile {
public:
    ~DebugLogFile() { close(); }

    bool writeLine(const std::string& path, std::string_view line) {
        if (file_ != nullptr && path != path_) close();
        if (file_ == nullptr && !open(path)) return false;
        const bool ok = std::fwrite(line.data(), 1, line.size(), file_) == line.size();
        return std::fflush(file_) == 0 && ok;
    }

    void close() {
        if (file_ != nullptr) std::fclose(file_);
        file_ = nullptr;
        path_.clear();
    }

private:
    bool open(const std::string& path) {
        // A pipe or a device under the name would block or swallow the log: it counts as unwritable.
        if (!textio::isWritablePath(path)) return false;
        file_ = std::fopen(path.c_str(), "ab");
        if (file_ != nullptr) path_ = path;
        return file_ != nullptr;
    }

    std::FILE* file_ = nullptr;
    std::string path_;
};

DebugLogFile& debugLog() {
    static DebugLogFile log;
    return log;
}
} // namespace

int16_t writeLog(const std::string& text) {
    if (g.idebug <= 0) return 0;
    if (g.idebug == 2) forms::MsgBox(text);
    std::string line = timeStamp();
    line.reserve(line.size() + text.size() + 4);
    line += "  ";
    line += text;
    line += "\r\n";
    debugLog().writeLine(g.dirNameFull + "DebugFile.txt", line);
    return 0;
}

std::string timeStamp() {
    const DateTime now = clockNow();
    g.cYear = std::to_string(now.year);
    g.cMonth = twoDigits(now.month);
    g.cDay = twoDigits(now.day);
    g.cHour = twoDigits(now.hour);
    g.cMinute = twoDigits(now.minute);
    g.cSecond = twoDigits(now.second);
    g.histoName = "st" + g.cYear + g.cMonth + g.cDay + "_" + g.cHour + g.cMinute + ".txt";
    return g.cDay + "/" + g.cMonth + "/" + g.cYear + " " + g.cHour + ":" + g.cMinute + "  ";
}

void writeJournal(const std::string& text) {
    textio::appendLine(g.logFile.empty() ? g.CurrentDir + "datv/log.txt" : g.logFile, text);
}

void closeDebugLog() {
    debugLog().close();
}

void logLine(const std::string& text) {
    g.strlog = text;
    g.istat = writeLog(g.strlog);
}

std::string excerpt(std::string_view text, std::size_t most) {
    if (text.size() <= most) return std::string(text);
    std::size_t cut = most;
    // A UTF-8 character is cut before its first byte: back over at most three continuation bytes.
    for (int k = 0; k < 3 && cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80; ++k) --cut;
    std::string out(text.substr(0, cut));
    out += "…";
    return out;
}

std::string quotedExcerpt(std::string_view text) {
    return '"' + excerpt(text) + '"';
}

std::string lineExcerpt(std::string_view line) {
    return excerpt(line, kQuotedLineChars);
}

ReadTrace::ReadTrace(std::string routine, RunText runText, std::size_t most)
    : routine_(std::move(routine)), runText_(std::move(runText)), most_(most) {}

ReadTrace::~ReadTrace() {
    try {
        close();
    } catch (...) { // a log line that cannot be made is no reason to end the program
    }
}

void ReadTrace::nothing(std::size_t number, std::string_view text) {
    if (runFrom_ == 0) {
        runFrom_ = number;
        runFirst_.assign(text);
    }
    runTo_ = number;
}

void ReadTrace::endRun() {
    if (runFrom_ == 0) return;
    const std::size_t from = std::exchange(runFrom_, 0);
    line([&] { return runText_ ? runText_(from, runTo_, runFirst_) : std::string(); });
}

void ReadTrace::write(const std::string& text) {
    logLine(text);
    ++written_;
}

void ReadTrace::close() {
    endRun();
    if (left_ > 0) logLine("In " + routine_ + "  " + std::to_string(left_) + " more log lines left out");
    left_ = 0;
}
