#include "app/logs.h"

#include "platform/clock.h"
#include "platform/forms/message_box.h"
#include "platform/text_io.h"
#include "state/program_state.h"

namespace {
std::string twoDigits(int v) {
    return (v < 10 ? "0" : "") + std::to_string(v);
}
} // namespace

int16_t writeLog(const std::string& text) {
    if (g.idebug <= 0) return 0;
    if (g.idebug == 2) forms::MsgBox(text);
    // Opened and closed on every line, so that the log is complete whenever the program stops.
    textio::appendLine(g.dirNameFull + "DebugFile.txt", timeStamp() + "  " + text);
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

void logLine(const std::string& text) {
    g.strlog = text;
    g.istat = writeLog(g.strlog);
}
