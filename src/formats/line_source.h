#pragma once
// Text files read forward a line (or an item) at a time through a small buffer, so that what a reader
// holds grows with the map it makes and not with the file: a damaged or foreign file of any size is
// read in bounded memory and refused as soon as it breaks a limit of its format.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "platform/text_io.h"

// Thrown by a reader for a file that is not of its kind; `why` says what gave it away.
struct NotOfKind {
    std::string why;
};

class LineSource {
public:
    // No line of a detector or context file is longer than this: a longer one is refused.
    static constexpr std::size_t kMaxLine = std::size_t{1} << 20;

    enum class Open {
        Ok,
        Missing,  // nothing there, or not an ordinary file (a pipe, a device, a folder), or unreadable
        TooLarge, // larger than the format allows: refused before anything is read
    };

    LineSource() = default;
    // Reads `text` as if it were the content of a file.
    explicit LineSource(std::string text, std::size_t maxLine = kMaxLine);

    // Opens the file for reading. A file of more than `maxBytes` bytes is not opened.
    Open open(const std::string& path, std::uint64_t maxBytes, std::size_t maxLine = kMaxLine);

    // Next line without its line end (CRLF, LF or a lone CR); false at the end. Throws NotOfKind for a
    // line longer than the limit and for a file that grew beyond its limit while being read. A byte-order
    // mark at the start of the file is skipped.
    bool readLine(std::string& out);
    // Next item, exactly as textio::TextReader::readItem reads it (items never span lines).
    bool readItem(std::string& out);
    // Back to the start of the file.
    void rewind();

    // Number of the last line read, from 1.
    std::size_t lineNumber() const { return line_; }
    // Bytes of the file (of the text) as it was opened.
    std::uint64_t size() const { return size_; }

private:
    bool fill();
    int peek();
    struct FileCloser {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, FileCloser> file_;
    std::string buffer_;
    std::size_t pos_ = 0;
    bool atEnd_ = true; // nothing more to load into the buffer
    std::uint64_t maxBytes_ = 0, loaded_ = 0, size_ = 0;
    std::size_t maxLine_ = kMaxLine;
    std::size_t line_ = 0;
    bool ended_ = false;                      // the last line read had its line end
    std::optional<textio::TextReader> items_; // the items left on the current line
};

// Opens a detector file for its reader: false when it is missing (nothing there, or a pipe, a device or a
// folder under its name). Throws NotOfKind for a file larger than `maxBytes`, the most its format holds.
bool openFormatFile(LineSource& in, const std::string& path, std::uint64_t maxBytes);

// The bytes of a file of at most `maxBytes` bytes (a binary format's whole file): Missing for nothing
// there or not an ordinary file, TooLarge (nothing read) beyond the limit.
LineSource::Open readWholeFile(const std::string& path, std::uint64_t maxBytes, std::string& bytes);

// The largest text file of a format: room for `values` numbers of up to 32 characters each (with their
// separators) beside a header of at most a megabyte.
constexpr std::uint64_t textFileLimit(std::uint64_t values) {
    return (std::uint64_t{1} << 20) + 32 * values;
}
