// Captures of the workspace window with a line of results.

#include "results/capture.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <optional>
#include <system_error>

#include <QImageWriter>

#include "app/form1.h"
#include "app/logs.h"
#include "app/seq_steps.h"
#include "app/serial_run.h"
#include "fit_setup/parameter_table.h"
#include "input_classic/chosen_files.h"
#include "input_classic/fenterdata.h"
#include "platform/forms/forms.h"
#include "platform/forms/message_box.h"
#include "platform/forms/pause.h"
#include "platform/numtext.h"
#include "platform/text_io.h"
#include "results/results_text.h"
#include "state/program_state.h"
#include "workspace/form3.h"

namespace capture {

namespace {

std::string twoDigits(int v) {
    return (v < 10 ? "0" : "") + std::to_string(v);
}

// The latest stamped part, or the one of now while nothing has been stamped.
std::string stamped(const std::string& part, int now) {
    return part.empty() ? twoDigits(now) : part;
}

} // namespace

std::string shortDataName(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot + 1 < name.size()) name.erase(dot);
    return name;
}

namespace {
// The characters a file name cannot hold (and control characters) as "_".
std::string withFileNameCharacters(std::string name) {
    for (char& c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 32 || u == 127 || std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos) c = '_';
    }
    return name;
}
} // namespace

std::string safeFileName(const std::string& name) {
    return name.empty() ? "data" : withFileNameCharacters(name);
}

std::string resultsFileName(const std::string& prefix, const std::string& dataName, const DateTime& now) {
    // No file captured yet: nothing between the prefix and the date.
    return prefix + withFileNameCharacters(shortDataName(dataName)) + "_" + std::to_string(now.year) + "_" +
           stamped(g.cMonth, now.month) + "_" + stamped(g.cDay, now.day) + "_" + stamped(g.cHour, now.hour) +
           "_" + stamped(g.cMinute, now.minute) + ".txt";
}

std::string pictureName(const std::string& dataPath, const DateTime& now) {
    return safeFileName(shortDataName(dataPath)) + "_" + twoDigits(now.day) + twoDigits(now.hour) +
           twoDigits(now.minute) + twoDigits(now.second) + ".jpg";
}

std::string parameterText(double value) {
    // Every significant digit: a width over Q or over a curve read is a few thousandths, which hundredths
    // would turn into 0.01 or 0, far from the value the panel shows.
    if (value == 0) value = 0; // no "-0"
    return generalDouble(value);
}

ResultsLine currentResults(const std::string& file) {
    ResultsLine r;
    r.file = file;
    r.sumInt = g.SumInt;
    r.sumMonit = g.SumMonit;
    r.sumMaskMonit = g.SumMaskMonit;
    // A model fitted to other data is no result of this file: a fresh program's line, without a fit.
    if (!fitOfDataInForce()) return r;
    r.khi2Text = g.khi2Text;
    int p = 0; // parameters taken so far
    auto take = [&](std::vector<double>& values) {
        if (p + 1 <= g.parr.ubound()) values.push_back(g.parr(++p));
    };
    for (int j = 1; j <= g.npbck; ++j) take(r.background);
    for (int k = 1; k <= g.nfunc && k <= g.nptyp.ubound(); ++k) {
        ResultsFunction f;
        if (k <= g.resFuncName.ubound()) f.name = g.resFuncName(k);
        for (int q = 1; q <= g.nptyp(k); ++q) {
            std::string name;
            if (k <= g.iparcode.ubound(1) && q <= g.iparcode.ubound(2)) {
                const int code = g.iparcode(k, q);
                if (code >= g.sParName.lbound() && code <= g.sParName.ubound()) name = g.sParName(code);
            }
            f.parameterNames.push_back(name);
            take(f.values);
        }
        r.functions.push_back(std::move(f));
    }
    r.end = rtext::statusLine(g.ifitstat, g.fitEndNote);
    return r;
}

namespace {

std::string parameterNames(const ResultsFunction& f) {
    std::string out;
    for (const std::string& name : f.parameterNames) out += " " + name;
    return out;
}

std::string values(const std::vector<double>& v) {
    std::string out;
    for (double x : v) out += " " + parameterText(x);
    return out;
}

} // namespace

std::string captureHeader(const ResultsLine& r) {
    std::string out = std::string(" File   ") + "        Sum   " + " Sum/monit" + " SumMask/monit" +
                      "   Khi2   " + " background" + "   function      ";
    for (const ResultsFunction& f : r.functions) out += parameterNames(f);
    return out;
}

std::string captureLine(const ResultsLine& r) {
    std::string out = r.file + "  " + generalSingle(r.sumInt) + "  " + generalSingle(r.sumMonit) + "  " +
                      generalSingle(r.sumMaskMonit) + "  " + r.khi2Text + "    " + values(r.background);
    for (const ResultsFunction& f : r.functions) out += "       " + f.name + "     " + values(f.values);
    return out;
}

// The serial-run table has one title per value, so that it reads as columns: a title for each
// background parameter (level, then the slopes along X and Y of an inclined background), and each
// function's name over the name its rows carry.
std::string resultsTableHeader(const ResultsLine& r) {
    std::string out =
        std::string(" File   ") + " Sum   " + " Sum/monit" + " " + " sumResMaskn" + " " + "   Khi2  " + " ";
    for (size_t j = 0; j < r.background.size(); ++j)
        out += j == 0   ? " background"
               : j <= 2 ? std::string(" background_") + "XY"[j - 1]
                        : " background_" + std::to_string(j + 1);
    for (const ResultsFunction& f : r.functions) out += " " + f.name + parameterNames(f);
    return out + " fit_end";
}

std::string resultsRow(const ResultsLine& r) {
    // Before any fit the panel has shown no khi2: the column says so rather than stay empty.
    const bool noKhi2 = r.khi2Text.find_first_not_of(' ') == std::string::npos;
    std::string out = r.file + " " + generalSingle(r.sumInt) + " " + generalSingle(r.sumMonit) + " " +
                      generalSingle(r.sumMaskMonit) + " " + (noKhi2 ? "none" : r.khi2Text) + " " +
                      values(r.background);
    for (const ResultsFunction& f : r.functions) out += " " + f.name + values(f.values);
    // One column however many words the end takes.
    std::string end = r.end.empty() ? "none" : r.end;
    for (char& c : end)
        if (std::isspace(static_cast<unsigned char>(c))) c = '_';
    return out + " " + end;
}

std::optional<std::string> beyondSingles(const ResultsLine& r) {
    const float M1 = g.Monit(g.Nbc + 1);
    std::string column, why;
    if (!std::isfinite(r.sumInt)) {
        column = "Sum";
        why = "the corrected intensities of data file 1, which it adds up, reach " + generalSingle(g.Imax);
    } else if (!std::isfinite(r.sumMonit)) {
        column = "Sum/monit";
        why = "the sum of the corrected intensities of data file 1, " + generalSingle(r.sumInt) +
              ", divided by its monitor, " + generalSingle(M1);
    } else if (!std::isfinite(r.sumMaskMonit)) {
        column = "SumMask/monit";
        why = "the sum of the intensities the filter selects divided by the monitor of data file 1, " +
              generalSingle(M1);
    } else {
        const auto finite = [](const std::vector<double>& v) {
            return std::all_of(v.begin(), v.end(), [](double x) { return std::isfinite(x); });
        };
        bool parameters = finite(r.background);
        for (const ResultsFunction& f : r.functions) parameters = parameters && finite(f.values);
        if (parameters) return std::nullopt;
        column = "parameter values";
        why = "the fit's values hold them";
    }
    return "The line of results of " + r.file + " is not written: its " + column +
           " goes beyond the single floats: " + why + ".";
}

std::string prepareFolder(const std::string& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (std::filesystem::is_directory(folder, ec)) return "";
    return "The folder " + folder + " cannot be made: nothing was captured";
}

std::string saveWindowPicture(const QImage& picture, const std::string& path) {
    const std::string failed = "The picture of the window cannot be written to " + path;
    if (picture.isNull() || !textio::isWritablePath(path)) return failed;
    QImageWriter writer(QString::fromStdString(path), "jpeg");
    writer.setQuality(90);
    if (writer.write(picture)) return "";
    std::error_code ec;
    std::filesystem::remove(path, ec);
    return failed;
}

} // namespace capture

namespace {

// The program's folder of captures and results files, made when missing; false after the message.
bool tmpFolderReady() {
    const std::string message = capture::prepareFolder(g.CurrentDir + "tmp");
    if (message.empty()) return true;
    forms::MsgBox(message);
    return false;
}

// Writes the file anew with the lines; a file that could not be written whole is removed.
bool writeWhole(const std::string& path, std::initializer_list<std::string> lines) {
    if (textio::isWritablePath(path) && textio::writeLines(path, lines)) return true;
    std::error_code ec;
    if (textio::isOrdinaryFile(path)) std::filesystem::remove(path, ec);
    return false;
}

// The picture of the workspace window under tmp/; false after the message.
bool savePicture(const std::string& path) {
    const std::string message = capture::saveWindowPicture(forms::form<Form3>().clientImage(), path);
    if (message.empty()) return true;
    forms::MsgBox(message);
    return false;
}

} // namespace

bool capture::saveCurrentPicture(const std::string& who) {
    const std::string picture = pictureName(dataFilePath(1), clockNow());
    logLine(who + "  filenameshort=" + picture);
    return tmpFolderReady() && savePicture(g.CurrentDir + "tmp/" + picture);
}

int16_t Form3::Bimage_f() {
    Hide();
    const chosen_files::InForce inForce; // named after the data file in force
    g.seqFileName = forms::isLoaded<FEnterData>() ? forms::form<FEnterData>().NData[0].Text() : std::string();
    const std::string path =
        g.CurrentDir + "tmp/" + capture::resultsFileName("results_", g.seqFileName, clockNow());
    // A failure is told once the window is back, over it.
    // A line that would hold a number beyond the single floats is neither written nor pictured.
    const capture::ResultsLine line = capture::currentResults(g.seqFileName);
    const std::optional<std::string> beyond = capture::beyondSingles(line);
    std::string problem = beyond ? *beyond : capture::prepareFolder(g.CurrentDir + "tmp");
    const bool ready = problem.empty();
    if (ready && !writeWhole(path, {capture::captureHeader(line), capture::captureLine(line)}))
        problem = "The results file " + path + " cannot be written";
    Frame2.Visible(false);
    Frame2.Enabled(false);
    Show();
    Hide();
    // The picture is taken when the start panel's timer fires, with the window shown again.
    if (ready) {
        forms::form<Form1>().TimerCapture.Enabled(true);
        logLine("In Bimage_f TimerCapture.enabled");
    }
    Frame2.Enabled(true);
    Frame2.Visible(true);
    Show();
    if (!problem.empty()) forms::MsgBox(problem);
    return beyond ? 1 : 0;
}

int16_t Form3::Bimage2_f() {
    Frame2.Visible(false);
    Frame2.Enabled(false);
    Show();
    const DateTime now = clockNow();
    const std::string dataPath = dataFilePath(1);
    // The row is named after its file; the file "capture" took last, which names a later run's table,
    // stays: the run's rows are its own.
    const std::string rowName = capture::shortDataName(dataPath);
    const std::string picture = capture::pictureName(dataPath, now);
    logLine("In Bimage2_f filenameshort=" + picture);
    if (tmpFolderReady()) {
        savePicture(g.CurrentDir + "tmp/" + picture);
        forms::pause(100);
        const std::string table = g.CurrentDir + "tmp/" + g.seqResPath;
        const bool named = !g.seqResPath.empty() && g.seqResPath.find_first_of("/\\") == std::string::npos;
        const capture::ResultsLine line = capture::currentResults(rowName);
        if (const std::optional<std::string> beyond = capture::beyondSingles(line))
            forms::MsgBox(*beyond);
        else if (!named || !textio::isWritablePath(table) ||
                 !textio::appendLine(table, capture::resultsRow(line)))
            forms::MsgBox("The results table " + table + " cannot be written");
    }
    Frame2.Enabled(true);
    Frame2.Visible(true);
    Show();
    return 0;
}

void Form3::Bimage_Click() {
    g.istat = Bimage_f();
    if (g.istat == 0 && g.nseqrank > 0 && g.lastSeqStep != seqstep::Capture) {
        g.lastSeqStep = std::string(seqstep::Capture);
        g.istat = storeSeqStep(g.lastSeqStep);
    }
}

void Form1::TimerCapture_Timer() {
    // One picture per click: off before anything can wait (the message box runs the event loop).
    TimerCapture.Enabled(false);
    const bool saved = capture::saveCurrentPicture("TimerCapture");
    forms::pause(100);
    if (saved && g.istepSeq == 0) forms::MsgBox("Image capture done ");
}
