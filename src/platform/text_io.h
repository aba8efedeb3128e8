#pragma once
// Sequential text files as the program reads and writes them: items (ended by a comma or a line end),
// whole lines, and lines written with CRLF. Files are held open under numbers 1..511; the number layer
// is a thin registry over TextReader and TextWriter, which code may also use directly.
//
// Everything works on bytes: no locale, no newline translation. Readers accept CRLF, LF and a lone CR.

#include <concepts>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/numtext.h"

namespace textio {

// True for an existing ordinary file (or a link to one). Every file the program opens is tested with this
// first: a pipe, a device or a folder under a file's name is treated as a missing file, since opening or
// reading it could wait or run without end.
bool isOrdinaryFile(const std::string& path);
// True when the path names nothing yet or an ordinary file: a file that may be created or written anew.
bool isWritablePath(const std::string& path);

// A text file loaded whole at open (the program's files are small), read forward from the start.
class TextReader {
public:
    TextReader() = default;
    // Reads `text` as if it were the content of a file.
    explicit TextReader(std::string text) : text_(std::move(text)) {}

    // Loads the file; false when it cannot be read (missing, not an ordinary file, no permission) or
    // when it holds more than `maxBytes` bytes (nothing is then loaded).
    static constexpr std::size_t noLimit = static_cast<std::size_t>(-1);
    bool open(const std::string& path, std::size_t maxBytes = noLimit);

    // Next item: blanks and tabs before it are skipped; an unquoted item runs to the next comma or line
    // end and loses its trailing blanks; a quoted item runs to its closing quote (or the line end when
    // there is none), and whatever follows the quote up to the next comma or line end is skipped. The
    // comma or line end after the item is consumed. False, with `out` empty, when nothing is left.
    bool readItem(std::string& out);
    // Next item read as a number the tolerant way (valText: "" and non-numeric text give 0).
    template <std::floating_point T> bool readNumber(T& out) {
        std::string item;
        if (!readItem(item)) return false;
        out = static_cast<T>(valText(item));
        return true;
    }
    // Next whole line without its line end, blanks kept. False, with `out` empty, when nothing is left.
    bool readLine(std::string& out);

    bool eof() const { return pos_ >= text_.size(); }
    // Where the next read starts, counted in bytes from the start of the text.
    std::size_t position() const { return pos_; }

private:
    void skipDelimiter();
    std::string text_;
    std::size_t pos_ = 0;
};

// A text file written through a buffer that goes to disk when it fills and on close.
class TextWriter {
public:
    TextWriter() = default;
    ~TextWriter() { close(); }
    TextWriter(TextWriter&& other) noexcept = default;
    TextWriter& operator=(TextWriter&& other) noexcept;
    TextWriter(const TextWriter&) = delete;
    TextWriter& operator=(const TextWriter&) = delete;

    // Creates the file anew (emptying an existing one), or opens it to add at its end (creating it when
    // missing). False when the file cannot be opened or the path names something other than an ordinary
    // file; an open writer is closed first.
    bool openOutput(const std::string& path) { return openWith(path, "wb"); }
    bool openAppend(const std::string& path) { return openWith(path, "ab"); }

    // Writes the text with no line end, so that a line can be built piecewise.
    void print(std::string_view text);
    // Writes the text and a CRLF.
    void printLine(std::string_view text = {});
    // Writes a number in the line printer's form (" 5 ", "-2.5 "), with no line end.
    template <class T>
    requires std::integral<T> || std::floating_point<T>
    void printNumber(T v) { print(linePrinterText(v)); }

    // Writes what is buffered and closes the file; false when a write failed. Closing a closed writer
    // does nothing and gives true.
    bool close();
    bool isOpen() const { return file_ != nullptr; }
    // Bytes in the file when it was opened to add at its end (0 for a new file, or when not open that way).
    uintmax_t sizeAtOpen() const { return sizeAtOpen_; }

private:
    struct FileCloser {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    bool openWith(const std::string& path, const char* mode);
    bool flush();
    std::unique_ptr<std::FILE, FileCloser> file_;
    std::string buffer_;
    bool failed_ = false;
    uintmax_t sizeAtOpen_ = 0;
};

// The fields of a record line: the pieces between single blanks, empty pieces included ("a  b " gives
// "a", "", "b", "").
std::vector<std::string> splitFields(std::string_view line);

// The words of an item: the runs of characters between any number of the `blanks` characters.
std::vector<std::string_view> wordsOf(std::string_view item, std::string_view blanks = " \t");

// Opens the file to add at its end (creating it), writes one line and closes it again, so that the
// line is on disk at once (logs and journals). False when the file cannot be written.
bool appendLine(const std::string& path, std::string_view text);

// Makes the file hold exactly `text`, written over its old contents where it exists (cut after `text` when
// it was longer) rather than emptied first: for a file rewritten very often. False when it cannot be written.
bool rewriteInPlace(const std::string& path, std::string_view text);

// Writes the file anew with the given lines. False when it cannot be written.
bool writeLines(const std::string& path, std::initializer_list<std::string> lines);

// The file numbers.

constexpr int maxFileNumber = 511;

enum class OpenMode { Input, Output, Append };
enum class OpenStatus {
    Ok,
    BadNumber,   // outside 1..maxFileNumber
    NumberInUse, // a file is already open under that number; it stays open
    CannotOpen,  // missing file for Input, or the file cannot be created or read
};

// Lowest number not in use; 0 when every number is taken.
int freeFile();
OpenStatus open(int n, const std::string& path, OpenMode mode);
bool isOpen(int n);
// Closing a number that is not open does nothing.
void close(int n);
void closeAll();

// The reader or writer under a number; nullptr when the number is not open in that direction.
TextReader* reader(int n);
TextWriter* writer(int n);

// Reads through a number opened for Input: false at the end of the file, or when the number is not
// open for Input.
bool readItem(int n, std::string& out);
bool readLine(int n, std::string& out);
template <std::floating_point T> bool readNumber(int n, T& out) {
    TextReader* r = reader(n);
    return r != nullptr && r->readNumber(out);
}
// True at the end of the file, and for a number not open for Input (nothing is left to read there).
bool eof(int n);

// Writes through a number opened for Output or Append: false when the number is not open for writing.
bool print(int n, std::string_view text);
bool printLine(int n, std::string_view text = {});
template <class T>
requires std::integral<T> || std::floating_point<T>
bool printNumber(int n, T v) {
    return print(n, linePrinterText(v));
}

} // namespace textio
