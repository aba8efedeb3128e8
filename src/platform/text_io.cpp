/*
 * Reads and writes text files as bytes, either directly through a reader or writer or by file
 * number. A reader loads the whole file and then moves one position forward through it; a writer
 * collects text in a buffer that reaches the file when it is large enough or at close. The
 * numbered functions look up a shared table whose entries own their reader or writer, so a number
 * must be opened before use, and removing its entry closes the file. The remaining functions split
 * lines or write a file in a single call.
 */
#include "platform/text_io.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <variant>

#include <sys/types.h>

namespace textio {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}
bool isLineEnd(char c) {
    return c == '\r' || c == '\n';
}

// Past this size the writer's buffer goes to disk before it grows further.
constexpr std::size_t flushSize = 64 * 1024;

} // namespace

bool isOrdinaryFile(const std::string& path) {
    std::error_code ec;
    // The status call follows links, so a link is judged by its target; the error code form
    // reports failure without throwing.
    const auto st = std::filesystem::status(path, ec);
    return !ec && std::filesystem::is_regular_file(st);
}

bool isWritablePath(const std::string& path) {
    std::error_code ec;
    const auto st = std::filesystem::status(path, ec);
    // Tested before the error code, because a missing path may also set that code and still has to
    // count as writable.
    if (st.type() == std::filesystem::file_type::not_found) return true;
    return !ec && std::filesystem::is_regular_file(st);
}

// ---- TextReader

bool TextReader::open(const std::string& path, std::size_t maxBytes) {
    text_.clear();
    pos_ = 0;
    if (!isOrdinaryFile(path)) return false;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) return false;
    char chunk[64 * 1024];
    std::size_t got;
    bool ok = true;
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
        // The subtraction cannot wrap, since the text never exceeds maxBytes. With a limit of
        // 100000, a first chunk of 65536 leaves room for 34464.
        if (got > maxBytes - text_.size()) { // a file that grew past what the caller takes
            ok = false;
            break;
        }
        text_.append(chunk, got);
    }
    ok = ok && !std::ferror(f);
    std::fclose(f);
    // A read that fails midway leaves an empty reader at its end, not a partial text.
    if (!ok) text_.clear();
    return ok;
}

// Consumes one comma or one line end (CRLF counts as one), if there is one at the position.
void TextReader::skipDelimiter() {
    // An item or line that ends with the text itself has no delimiter left to consume.
    if (pos_ >= text_.size()) return;
    char c = text_[pos_];
    if (c == ',' || c == '\n') {
        ++pos_;
    } else if (c == '\r') {
        ++pos_;
        if (pos_ < text_.size() && text_[pos_] == '\n') ++pos_;
    }
}

bool TextReader::readItem(std::string& out) {
    out.clear();
    if (eof()) return false;
    const std::size_t n = text_.size();
    while (pos_ < n && isBlank(text_[pos_])) ++pos_;
    if (pos_ < n && text_[pos_] == '"') {
        // The start lies past the opening quote, so commas inside quotes belong to the item: "a,b"
        // x,5 gives a,b and then 5.
        std::size_t start = ++pos_;
        while (pos_ < n && text_[pos_] != '"' && !isLineEnd(text_[pos_])) ++pos_;
        out.assign(text_, start, pos_ - start);
        while (pos_ < n && text_[pos_] != ',' && !isLineEnd(text_[pos_])) ++pos_; // the quote, and after
    } else {
        std::size_t start = pos_;
        while (pos_ < n && text_[pos_] != ',' && !isLineEnd(text_[pos_])) ++pos_;
        std::size_t end = pos_;
        while (end > start && isBlank(text_[end - 1])) --end;
        out.assign(text_, start, end - start);
    }
    // Just one delimiter goes, so "1,,2" gives 1, an empty item and 2, while a comma that ends the
    // text yields no further item.
    skipDelimiter();
    return true;
}

bool TextReader::readLine(std::string& out) {
    out.clear();
    if (eof()) return false;
    std::size_t end = text_.find_first_of("\r\n", pos_);
    if (end == std::string::npos) end = text_.size();
    out.assign(text_, pos_, end - pos_);
    // Moves onto the line end, which skipDelimiter then consumes; an empty line therefore still
    // advances and returns true with an empty text.
    pos_ = end;
    skipDelimiter();
    return true;
}

// ---- TextWriter

TextWriter& TextWriter::operator=(TextWriter&& other) noexcept {
    if (this != &other) {
        // The current file is closed first, while its buffered text can still be written to it;
        // replacing file_ alone would close the stream without that text.
        close();
        file_ = std::move(other.file_);
        buffer_ = std::move(other.buffer_);
        failed_ = other.failed_;
        sizeAtOpen_ = other.sizeAtOpen_;
        // A moved-from string has an unspecified content, and openWith does not empty the buffer,
        // so leftovers could reach the next file opened by that writer.
        other.buffer_.clear();
    }
    return *this;
}

bool TextWriter::openWith(const std::string& path, const char* mode) {
    close();
    // Reset after close(), which may set it for the previous file; from here a failure sticks
    // until the next open.
    failed_ = false;
    sizeAtOpen_ = 0;
    if (!isWritablePath(path)) return false;
    file_.reset(std::fopen(path.c_str(), mode));
    if (file_ == nullptr) return false;
    // The writer holds its own buffer: the stream's would only be another copy.
    std::setvbuf(file_.get(), nullptr, _IONBF, 0);
    // Opened to add, the file stands at its end.
    if (mode[0] == 'a') {
        // A position that cannot be obtained comes back negative and is recorded as 0.
        const off_t end = ftello(file_.get());
        sizeAtOpen_ = end > 0 ? static_cast<uintmax_t>(end) : 0;
    }
    return true;
}

void TextWriter::print(std::string_view text) {
    if (!file_) return;
    buffer_.append(text);
    // The whole buffer goes out at once, so a text longer than flushSize is also written in one
    // piece.
    if (buffer_.size() >= flushSize) flush();
}

void TextWriter::printLine(std::string_view text) {
    if (!file_) return;
    buffer_.append(text);
    buffer_.append("\r\n");
    if (buffer_.size() >= flushSize) flush();
}

bool TextWriter::flush() {
    // Needs an open file whenever the buffer holds text. A short write sets failed_, and the
    // buffer is emptied either way, so the same bytes are not sent twice.
    if (!buffer_.empty() && std::fwrite(buffer_.data(), 1, buffer_.size(), file_.get()) != buffer_.size())
        failed_ = true;
    buffer_.clear();
    return !failed_;
}

bool TextWriter::close() {
    if (!file_) return true;
    flush();
    // release() gives up ownership so that the stream is closed once, here, where the result of
    // fclose can be seen; the deleter ignores it.
    if (std::fclose(file_.release()) != 0) failed_ = true;
    return !failed_;
}

// ---- File numbers

namespace {

using OpenFile = std::variant<TextReader, TextWriter>;

std::map<int, OpenFile>& table() {
    // Built on first use; at normal program exit its destruction closes the files still open.
    static std::map<int, OpenFile> files;
    return files;
}

bool validNumber(int n) {
    return n >= 1 && n <= maxFileNumber;
}

} // namespace

int freeFile() {
    // With 1, 2 and 4 open, the loop stops at 4 and returns 3; with all 511 taken n reaches 512,
    // which becomes 0.
    int n = 1;
    for (const auto& entry : table()) { // the map is ordered: the first gap is the lowest free number
        if (entry.first != n) break;
        ++n;
    }
    return validNumber(n) ? n : 0;
}

OpenStatus open(int n, const std::string& path, OpenMode mode) {
    if (!validNumber(n)) return OpenStatus::BadNumber;
    if (table().contains(n)) return OpenStatus::NumberInUse;
    if (mode == OpenMode::Input) {
        // The file is opened before anything enters the table, so a failed open leaves the number
        // free.
        TextReader r;
        if (!r.open(path)) return OpenStatus::CannotOpen;
        table().emplace(n, std::move(r));
    } else {
        TextWriter w;
        if (!(mode == OpenMode::Append ? w.openAppend(path) : w.openOutput(path)))
            return OpenStatus::CannotOpen;
        table().emplace(n, std::move(w));
    }
    return OpenStatus::Ok;
}

bool isOpen(int n) {
    return table().contains(n);
}

void close(int n) {
    // Erasing the entry runs its destructor, which for a writer flushes the buffer and closes the
    // file.
    table().erase(n);
}

void closeAll() {
    table().clear();
}

TextReader* reader(int n) {
    auto it = table().find(n);
    // get_if gives null when the entry is a writer. The pointer stays valid while other numbers
    // open and close, since map entries do not move, but ends with its own number.
    return it == table().end() ? nullptr : std::get_if<TextReader>(&it->second);
}

TextWriter* writer(int n) {
    auto it = table().find(n);
    return it == table().end() ? nullptr : std::get_if<TextWriter>(&it->second);
}

bool readItem(int n, std::string& out) {
    TextReader* r = reader(n);
    // A number without a reader behaves like the end of a file, with out emptied as well.
    if (r == nullptr) {
        out.clear();
        return false;
    }
    return r->readItem(out);
}

bool readLine(int n, std::string& out) {
    TextReader* r = reader(n);
    if (r == nullptr) {
        out.clear();
        return false;
    }
    return r->readLine(out);
}

bool eof(int n) {
    TextReader* r = reader(n);
    return r == nullptr || r->eof();
}

bool print(int n, std::string_view text) {
    TextWriter* w = writer(n);
    if (w == nullptr) return false;
    w->print(text);
    return true;
}

bool printLine(int n, std::string_view text) {
    TextWriter* w = writer(n);
    if (w == nullptr) return false;
    w->printLine(text);
    return true;
}

std::vector<std::string> splitFields(std::string_view line) {
    std::vector<std::string> fields;
    // One allocation: a line of a megabyte of blanks is a million fields.
    fields.reserve(static_cast<size_t>(std::count(line.begin(), line.end(), ' ')) + 1);
    size_t start = 0;
    for (;;) {
        const size_t end = line.find(' ', start);
        // A blank at the end leaves start at the line's size, which gives a final empty field; an
        // empty line gives one empty field.
        fields.emplace_back(line.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) return fields;
        start = end + 1;
    }
}

std::vector<std::string_view> wordsOf(std::string_view item, std::string_view blanks) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < item.size()) {
        i = item.find_first_not_of(blanks, i);
        if (i == std::string_view::npos) break;
        // The last word has no blank after it, so the missing position is capped at the item's
        // size. The words are views and stay valid only as long as the characters behind item.
        const size_t end = std::min(item.find_first_of(blanks, i), item.size());
        words.push_back(item.substr(i, end - i));
        i = end;
    }
    return words;
}

bool appendLine(const std::string& path, std::string_view text) {
    TextWriter w;
    if (!w.openAppend(path)) return false;
    w.printLine(text);
    // The result of close() matters here, because a short line is still in the buffer until then.
    return w.close();
}

bool writeLines(const std::string& path, std::initializer_list<std::string> lines) {
    TextWriter w;
    if (!w.openOutput(path)) return false;
    for (const std::string& line : lines) w.printLine(line);
    return w.close();
}

bool rewriteInPlace(const std::string& path, std::string_view text) {
    std::error_code ec;
    if (std::filesystem::exists(path, ec) && !std::filesystem::is_regular_file(path, ec)) return false;
    // "r+b" keeps the file's blocks: emptying a file and closing it makes some file systems write it out at
    // once, which costs a disk write per call of a routine called at every khi2.
    std::FILE* f = std::fopen(path.c_str(), "r+b");
    // "r+b" does not create a file, so a missing one is created by "wb".
    if (!f) f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    ok = std::fclose(f) == 0 && ok;
    if (!ok) return false;
    // Measured after fclose, when the stream's bytes have been handed over. Writing 6 bytes over a
    // file of 10 leaves 4 old ones, which the resize cuts off.
    const uintmax_t size = std::filesystem::file_size(path, ec);
    if (!ec && size > text.size()) std::filesystem::resize_file(path, text.size(), ec);
    return !ec;
}

} // namespace textio
