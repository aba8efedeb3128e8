#pragma once
// The debug log DebugFile.txt, the user journal datv/log.txt and the time stamp.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// Appends "dd/mm/yyyy hh:mm" + four blanks + text to DebugFile.txt of the program directory when the
// debug level is 1 or more (level 2 first shows the text in a message box). Always returns 0.
// The file stays open between lines (each line is flushed at once); another program directory opens
// the file there.
int16_t writeLog(const std::string& text);

// Lets the debug log go: the next line opens DebugFile.txt again. For a program directory that is
// removed and made again under the same path.
void closeDebugLog();

// writeLog as the program's routines call it: the text kept in strlog, the result in istat.
void logLine(const std::string& text);

// "dd/mm/yyyy hh:mm" followed by two blanks, for the present moment; also sets histoName and the
// date-part texts cYear ... cSecond.
std::string timeStamp();

// Appends one line to the user journal (no time stamp).
void writeJournal(const std::string& text);

// ---- What the readers of files write about them.

// The most bytes of a value that a message or a log line quotes.
constexpr std::size_t kQuotedChars = 40;
// The most bytes of a record's whole line (a few values) that a message quotes.
constexpr std::size_t kQuotedLineChars = 100;

// A value from a file as a message or a log line shows it: whole up to `most` bytes, else its first
// bytes (never half a UTF-8 character) and "…", so that a value of any length keeps the line short.
std::string excerpt(std::string_view text, std::size_t most = kQuotedChars);
// The excerpt between double quotes.
std::string quotedExcerpt(std::string_view text);
// A record's whole line as a refusal quotes it: its start, enough to know it by beside its line number.
std::string lineExcerpt(std::string_view line);

// The line-by-line debug log of one read. A line of the file that gives something has its log lines; a
// run of lines that give nothing has one; past `most` log lines (kMaxLines unless told) the rest is only
// counted, and the count closes the log. The log of a read thus stays small whatever the file holds, and
// a line that gives nothing costs next to nothing. A pass over points, whose lines all look alike, keeps
// kFewLines of them.
class ReadTrace {
public:
    static constexpr std::size_t kMaxLines = 1000;
    static constexpr std::size_t kFewLines = 3;
    // The log text of the run of lines `from` to `to` (from 1) that gave nothing, `first` the first of them.
    using RunText = std::function<std::string(std::size_t from, std::size_t to, std::string_view first)>;

    // `routine` names the reader in the closing count.
    explicit ReadTrace(std::string routine, RunText runText = {}, std::size_t most = kMaxLines);
    ReadTrace(const ReadTrace&) = delete;
    ReadTrace& operator=(const ReadTrace&) = delete;
    // Closes the log, when the read ends early too.
    ~ReadTrace();

    // A log line of what gives something; `text()` builds it, only when it is written.
    template <class Text> void line(Text&& text) {
        endRun();
        if (written_ < most_)
            write(text());
        else
            ++left_;
    }
    // Line `number` of the file gives nothing: it joins the run under way.
    void nothing(std::size_t number, std::string_view text);
    // Writes the run under way and how many log lines were left out.
    void close();

private:
    void endRun();
    void write(const std::string& text);

    std::string routine_;
    RunText runText_;
    std::size_t most_;
    std::size_t written_ = 0, left_ = 0;
    std::size_t runFrom_ = 0, runTo_ = 0; // runFrom_ 0: no run under way
    std::string runFirst_;
};
