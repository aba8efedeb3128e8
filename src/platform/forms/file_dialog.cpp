/*
 * Runs an open-file request either through Qt's file dialog or from a script held in memory.
 * showOpenFile picks the route: the interactive one turns the filter string and the starting
 * folder into Qt's form and the chosen paths back into a result, while the scripted one records
 * the request and hands out the oldest queued answer. Answers must therefore be queued before the
 * call that is to receive them. Requests and answers are shared by the whole process and stay
 * until clearOpenFileScript empties them.
 */
#include "platform/forms/file_dialog.h"

#include <deque>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include "platform/forms/message_box.h"

namespace forms {
namespace {
std::vector<OpenFileRequest> requests;
std::deque<OpenFileResult> answers;

std::string trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// Keeps empty parts, so "a||b" gives three parts and an empty string gives one empty part; callers
// can rely on at least one element.
std::vector<std::string> split(const std::string& s, char separator) {
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    for (;;) {
        const auto end = s.find(separator, start);
        parts.push_back(s.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return parts;
        start = end + 1;
    }
}

// A description often repeats its patterns in brackets; Qt reads the patterns from the last brackets,
// so those are replaced by the real ones rather than shown twice.
std::string withoutPatternBrackets(const std::string& description) {
    const auto open = description.rfind('(');
    // Only closing brackets that hold a wildcard are dropped: "Text (*.txt)" becomes "Text", while
    // "Report (old)" stays whole.
    if (description.empty() || description.back() != ')' || open == std::string::npos) return description;
    if (description.find_first_of("*?", open) == std::string::npos) return description;
    return trimmed(description.substr(0, open));
}

OpenFileResult interactiveOpenFile(const OpenFileRequest& request) {
    const std::vector<std::string> converted = qtNameFilters(request.filter);
    QStringList filters;
    for (const std::string& f : converted) filters << QString::fromStdString(f);
    QString selected;
    // filterIndex counts from 1; a value outside the list leaves the selection empty, so no filter
    // is preselected.
    if (request.filterIndex >= 1 && request.filterIndex <= filters.size())
        selected = filters[request.filterIndex - 1];

    const QString start = QString::fromStdString(dialogStartPath(request));
    // Qt's own dialog matches patterns regardless of case, as Windows does; native ones may not.
    const QFileDialog::Options options = QFileDialog::DontUseNativeDialog;
    const QString caption = QString::fromStdString(request.title);
    const QString filterText = filters.join(";;");

    QStringList chosen;
    if (request.multiSelect) {
        chosen = QFileDialog::getOpenFileNames(QApplication::activeWindow(), caption, start, filterText,
                                               &selected, options);
    } else {
        const QString one = QFileDialog::getOpenFileName(QApplication::activeWindow(), caption, start,
                                                         filterText, &selected, options);
        if (!one.isEmpty()) chosen << one;
    }

    OpenFileResult result;
    result.filterIndex = request.filterIndex;
    if (chosen.isEmpty()) return result;
    result.cancelled = false;
    for (const QString& path : chosen) result.paths.push_back(path.toStdString());
    // Qt writes the filter in use at the end back into selected; its position from 0 becomes an
    // index from 1. If the text is not in the list, the requested index stands.
    const auto at = filters.indexOf(selected);
    if (at >= 0) result.filterIndex = static_cast<int>(at) + 1;
    return result;
}
} // namespace

std::string dialogStartPath(const OpenFileRequest& request) {
    // Qt takes the proposed file name as part of the starting directory. A name that lists several
    // files proposes their folder: no file system takes a name with the character 0 in it.
    QString start = QString::fromStdString(request.initDir);
    const std::string proposed = request.fileName.substr(0, request.fileName.find('\0'));
    if (!proposed.empty()) {
        const QString name = QString::fromStdString(proposed);
        // An absolute name overrides the starting folder; a relative one is joined to it, if there
        // is one.
        start = QDir::isAbsolutePath(name) || start.isEmpty() ? name : QDir(start).filePath(name);
        return start.toStdString();
    }
    // Climbs to the nearest existing folder: with only /data present, /data/a/b becomes /data. The
    // check for an unchanged parent keeps the loop from running forever at a root.
    while (!start.isEmpty() && !QFileInfo(start).isDir()) {
        const QString up = QFileInfo(start).path();
        if (up == start) break;
        start = up;
    }
    return start.toStdString();
}

std::vector<std::string> qtNameFilters(const std::string& filter) {
    std::vector<std::string> out;
    if (filter.empty()) return out;
    const std::vector<std::string> parts = split(filter, '|');
    // Descriptions and patterns alternate, so "Text|*.txt;*.log|All|*.*" gives "Text (*.txt
    // *.log)" and "All (*)". A last description without patterns is dropped.
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        std::string patterns;
        for (const std::string& p : split(parts[i + 1], ';')) {
            std::string pattern = trimmed(p);
            if (pattern.empty()) continue;
            // In Qt "*.*" needs a dot in the name, so files without an extension would be hidden.
            if (pattern == "*.*") pattern = "*";
            if (!patterns.empty()) patterns += ' ';
            patterns += pattern;
        }
        if (patterns.empty()) continue;
        const std::string description = withoutPatternBrackets(trimmed(parts[i]));
        // Without a description Qt shows the patterns themselves.
        out.push_back(description.empty() ? patterns : description + " (" + patterns + ")");
    }
    return out;
}

OpenFileResult showOpenFile(const OpenFileRequest& request) {
    // The cast gives null both without an application object and with one that has no widgets, and
    // the request then takes the scripted route.
    if (serviceMode() == ServiceMode::Interactive &&
        qobject_cast<QApplication*>(QCoreApplication::instance()))
        return interactiveOpenFile(request);
    requests.push_back(request);
    OpenFileResult result;
    if (!answers.empty()) {
        result = std::move(answers.front());
        answers.pop_front();
    }
    // The index always comes from the request, even for a queued answer.
    result.filterIndex = request.filterIndex;
    return result;
}

void queueOpenFile(std::vector<std::string> paths) {
    OpenFileResult answer;
    answer.cancelled = paths.empty(); // a dialog never returns "chosen" with nothing chosen
    answer.paths = std::move(paths);
    answers.push_back(std::move(answer));
}
void queueOpenFileCancel() {
    answers.push_back(OpenFileResult{});
}
// The reference is to the live list: later scripted calls add to it and clearing empties it, so
// copy whatever must outlast them.
const std::vector<OpenFileRequest>& openFileRequests() {
    return requests;
}
void clearOpenFileScript() {
    requests.clear();
    answers.clear();
}

} // namespace forms
