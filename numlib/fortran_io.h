#pragma once
// Text files as the library's entries use them: lines read into fixed-width blank-padded fields, lines
// written with CRLF ends, and the fixed-width number forms of its output (I, F and E edit forms).

#include <cstdio>
#include <string>
#include <string_view>

namespace numlib {

// No line the library reads is longer than this many characters (its line end aside), as in the
// program's own readers: a longer line is refused, and its file is read no further.
constexpr int MaxLine = 1 << 20;

// The descriptor of an ordinary file opened read-only, or -1 with status the system's error number
// (ENOENT for a pipe, a device or a folder under the name).
int openOrdinaryFile(const std::string& path, int& status);

// A file read line by line. Only ordinary files open: a pipe, a device or a folder under the name counts
// as a missing file, so that no read waits for ever or never ends.
class TextIn {
public:
    TextIn() = default;
    TextIn(const TextIn&) = delete;
    TextIn& operator=(const TextIn&) = delete;
    ~TextIn() { close(); }
    // False when the file cannot be opened; `status` is then the system's error number.
    bool open(const std::string& path, int& status);
    bool open(const std::string& path) {
        int status = 0;
        return open(path, status);
    }
    void close();
    // The next line in a field of `width` characters: the start of the line, blank-padded; the rest of
    // a longer line is dropped. At end of file (or on a read error) the field is all blanks and the
    // answer is false; so it is at a line longer than MaxLine, after which tooLong() is true and
    // nothing more is read from the file.
    bool readField(std::string& field, int width);
    // The last line read had more than blanks past its field.
    bool spilled() const { return spilled_; }
    bool tooLong() const { return tooLong_; }

private:
    std::FILE* file_ = nullptr;
    bool spilled_ = false, tooLong_ = false;
};

// A text file rewritten from its start. Only an ordinary file (or a new one) is written.
class TextOut {
public:
    TextOut() = default;
    TextOut(const TextOut&) = delete;
    TextOut& operator=(const TextOut&) = delete;
    ~TextOut() { close(); }
    bool open(const std::string& path);
    bool isOpen() const { return file_ != nullptr; }
    // Writes the bytes as they stand (NUL bytes included) and a CRLF line end.
    void line(std::string_view text);
    // Closes the file; false when anything written since the open did not reach it.
    bool close();

private:
    std::FILE* file_ = nullptr;
};

// Creates the file, empty, when nothing stands under its name, and leaves an ordinary file as it is.
// False when there is something else under the name, or it cannot be created.
bool createIfMissing(const std::string& path);

// True when the two paths name the same existing file.
bool sameFile(const std::string& a, const std::string& b);

// The line-reading family: one line of the open file into a field of 80 or 40 characters (all blanks
// at end of file). False when the line does not fit: more than blanks past the field, or a line longer
// than MaxLine; the field is then all blanks, for such a name is not the start of another.
bool RDLINE80(TextIn& file, std::string& field);
bool RDLINE40(TextIn& file, std::string& field);

// The field without its trailing blanks.
std::string trimRight(const std::string& field);

// Iw: the integer right-aligned in w characters; w asterisks when it does not fit.
std::string formatI(long long value, int w);
// Fw.d: fixed point, d decimals, right-aligned in w characters; w asterisks when it does not fit.
std::string formatF(double value, int w, int d);
// Ew.d with a mantissa 0.ddd...: " 0.12800000E+03" for 128 in E15.8.
std::string formatE(float value, int w, int d);
// A single in free form: at most 7 significant digits, no trailing zeros, exponent form E+30 for large
// and small magnitudes.
std::string formatFree(float value);

} // namespace numlib
