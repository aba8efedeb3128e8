/*
 * Lines go in and out of ordinary files through stdio streams laid over descriptors that are
 * opened and checked first, and numbers become fixed-width text. Input passes through
 * TextIn::readField, which fills a blank-padded field and leaves two flags behind; readName looks
 * at the spilled flag right after the call to tell a cut line from a whole one. Output passes
 * through TextOut, where write errors surface only in the answer of close(). The number formatters
 * build their text first and leave the width to fitOrStars, except formatFree, which has none.
 */
#include "fortran_io.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace numlib {

int openOrdinaryFile(const std::string& path, int& status) {
    // Read-only, so a name that points nowhere leaves no new file behind; no wait on a pipe without a
    // writer: the open does not block, and anything but an ordinary file is refused just after.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        status = errno;
        return -1;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        status = ENOENT;
        return -1;
    }
    status = 0;
    return fd;
}

bool TextIn::open(const std::string& path, int& status) {
    close();
    const int fd = openOrdinaryFile(path, status);
    if (fd < 0) return false;
    file_ = fdopen(fd, "rb");
    if (!file_) {
        // errno is saved before ::close, which may overwrite it.
        status = errno;
        ::close(fd);
        return false;
    }
    status = 0;
    return true;
}

void TextIn::close() {
    // fclose also closes the descriptor that fdopen took over.
    if (file_) std::fclose(file_);
    file_ = nullptr;
    spilled_ = tooLong_ = false;
}

bool TextIn::readField(std::string& field, int width) {
    field.assign(width, ' ');
    spilled_ = false;
    if (!file_ || tooLong_) return false;
    int c = std::getc(file_);
    // Only an EOF before the first character ends the file: an empty line gives true, and so does
    // a last line without a line end.
    if (c == EOF) return false;
    const auto w = static_cast<size_t>(width);
    size_t len = 0, past = 0; // characters of the line, and those past the field that are no blanks
    bool lastWasCR = false;
    while (c != EOF && c != '\n') {
        // One character more than the cap may still be the CR of a CRLF line end.
        if (len == static_cast<size_t>(MaxLine) + 1) break;
        if (len < w)
            field[len] = static_cast<char>(c);
        else if (c != ' ')
            ++past;
        ++len;
        lastWasCR = c == '\r';
        c = std::getc(file_);
    }
    // A CRLF line end belongs to no line.
    if (lastWasCR && (c == '\n' || c == EOF)) {
        // The CR was counted in the loop and is taken back here. With width 80, a line of 80
        // letters and a CR reaches len 81 and past 1; both drop by one, so spilled() stays false.
        --len;
        if (len < w)
            field[len] = ' ';
        else
            --past;
    }
    if (len > static_cast<size_t>(MaxLine)) {
        // No file of the library's holds such a line; reading on would only take time.
        tooLong_ = spilled_ = true;
        field.assign(width, ' ');
        return false;
    }
    spilled_ = past > 0;
    return true;
}

bool TextOut::open(const std::string& path) {
    close();
    // O_TRUNC empties an existing file at once, so its old content is lost even if nothing is
    // written afterwards.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    file_ = fdopen(fd, "wb");
    if (!file_) {
        ::close(fd);
        return false;
    }
    return true;
}

void TextOut::line(std::string_view text) {
    // Without an open file the text is dropped silently and close() still answers true, so the
    // answer of open() must be checked.
    if (!file_) return;
    std::fwrite(text.data(), 1, text.size(), file_);
    std::fwrite("\r\n", 1, 2, file_);
}

bool TextOut::close() {
    if (!file_) return true;
    // The error flag has to be read before fclose destroys the stream; fclose itself flushes the
    // buffer, so a full disk may show only there.
    const bool failed = std::ferror(file_) != 0;
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    return !failed && closed;
}

bool createIfMissing(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    struct stat st {};
    const bool ordinary = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    return ::close(fd) == 0 && ordinary;
}

bool sameFile(const std::string& a, const std::string& b) {
    struct stat sa {
    }, sb{};
    // Device and inode together identify a file, so links and different spellings of one path
    // compare equal.
    return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

static bool readName(TextIn& file, std::string& field, int width) {
    // The answer is not needed: end of file leaves spilled() false and gives a blank name with
    // true, while a line over MaxLine sets the flag.
    file.readField(field, width);
    if (!file.spilled()) return true;
    field.assign(width, ' ');
    return false;
}
bool RDLINE80(TextIn& file, std::string& field) {
    return readName(file, field, 80);
}
bool RDLINE40(TextIn& file, std::string& field) {
    return readName(file, field, 40);
}

std::string trimRight(const std::string& field) {
    const auto end = field.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : field.substr(0, end + 1);
}

// Shared last step of the fixed-width forms; w must not be negative, since it becomes a string
// length.
static std::string fitOrStars(const std::string& text, int w) {
    if (static_cast<int>(text.size()) > w) return std::string(w, '*');
    return std::string(w - text.size(), ' ') + text;
}

std::string formatI(long long value, int w) {
    return fitOrStars(std::to_string(value), w);
}

std::string formatF(double value, int w, int d) {
    if (!std::isfinite(value)) return std::string(w, '*');
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.*f", d, value);
    std::string text = buf;
    // A value that rounds to zero is written without a sign.
    if (text[0] == '-' && text.find_first_not_of("-0.") == std::string::npos) text.erase(0, 1);
    return fitOrStars(text, w);
}

std::string formatE(float value, int w, int d) {
    if (!std::isfinite(value)) return std::string(w, '*');
    std::string digits(d, '0');
    int exponent = 0;
    if (value != 0.0f) {
        // d significant digits, then the point moves in front of the first one.
        char buf[64];
        // For 128 and d = 8 this gives "1.2800000E+02": digits become "12800000" and the exponent
        // 3, hence 0.12800000E+03. Rounding happens here, so a carry is already in the exponent.
        std::snprintf(buf, sizeof buf, "%.*E", d - 1, std::fabs(static_cast<double>(value)));
        const std::string s = buf;
        const auto e = s.find('E');
        digits = s.substr(0, 1) + (d > 1 ? s.substr(2, d - 1) : "");
        exponent = std::atoi(s.c_str() + e + 1) + 1;
    }
    const int magnitude = std::abs(exponent);
    std::string exp = magnitude > 99 ? "" : "E";
    exp += exponent < 0 ? '-' : '+';
    std::string expDigits = std::to_string(magnitude);
    if (expDigits.size() < 2) expDigits.insert(0, "0");
    std::string text = std::string(value < 0.0f ? "-" : "") + "0." + digits + exp + expDigits;
    return fitOrStars(text, w);
}

std::string formatFree(float value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.7G", static_cast<double>(value));
    std::string s = buf;
    // The exponent is split off first, or trimming zeros would turn "1.5E+30" into "1.5E+3".
    const auto e = s.find('E');
    std::string mantissa = e == std::string::npos ? s : s.substr(0, e);
    const std::string exp = e == std::string::npos ? "" : s.substr(e);
    if (mantissa.find('.') != std::string::npos) {
        mantissa.erase(mantissa.find_last_not_of('0') + 1);
        if (mantissa.back() == '.') mantissa.pop_back();
    }
    if (mantissa == "-0") mantissa = "0";
    return mantissa + exp;
}

} // namespace numlib
