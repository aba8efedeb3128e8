#include "formats/line_source.h"

#include <filesystem>

namespace {

constexpr std::size_t kChunk = 64 * 1024;
const std::string kByteOrderMark = "\xEF\xBB\xBF"; // some editors write it at the start of a text

// Where the next line end (CR or LF) stands from `from` on; npos when there is none.
std::size_t lineEnd(const std::string& s, std::size_t from) {
    const char* p = s.data();
    for (std::size_t i = from, n = s.size(); i < n; ++i)
        if (p[i] == '\n' || p[i] == '\r') return i;
    return std::string::npos;
}

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

} // namespace

LineSource::LineSource(std::string text, std::size_t maxLine)
    : buffer_(std::move(text)), maxBytes_(UINT64_MAX), size_(buffer_.size()), maxLine_(maxLine) {}

LineSource::Open LineSource::open(const std::string& path, std::uint64_t maxBytes, std::size_t maxLine) {
    *this = LineSource();
    maxLine_ = maxLine;
    if (!textio::isOrdinaryFile(path)) return Open::Missing;
    std::error_code ec;
    const std::uint64_t size = std::filesystem::file_size(path, ec);
    if (ec) return Open::Missing;
    if (size > maxBytes) return Open::TooLarge;
    size_ = size;
    file_.reset(std::fopen(path.c_str(), "rb"));
    if (!file_) return Open::Missing;
    maxBytes_ = maxBytes;
    atEnd_ = false;
    return Open::Ok;
}

void LineSource::rewind() {
    pos_ = 0;
    line_ = 0;
    items_.reset();
    if (!file_) return; // a text: its buffer is the whole of it
    std::rewind(file_.get());
    buffer_.clear();
    loaded_ = 0;
    atEnd_ = false;
}

bool LineSource::fill() {
    if (atEnd_) return false;
    buffer_.resize(kChunk);
    const std::size_t got = std::fread(buffer_.data(), 1, kChunk, file_.get());
    buffer_.resize(got);
    pos_ = 0;
    if (got == 0) {
        atEnd_ = true;
        return false;
    }
    if (loaded_ == 0 && buffer_.starts_with(kByteOrderMark)) pos_ = kByteOrderMark.size();
    loaded_ += got;
    if (loaded_ > maxBytes_)
        throw NotOfKind{"it grew beyond " + std::to_string(maxBytes_) + " bytes while it was read"};
    return true;
}

int LineSource::peek() {
    if (pos_ >= buffer_.size() && !fill()) return -1;
    return static_cast<unsigned char>(buffer_[pos_]);
}

bool LineSource::readLine(std::string& out) {
    out.clear();
    items_.reset();
    if (!file_ && line_ == 0 && pos_ == 0 && buffer_.starts_with(kByteOrderMark))
        pos_ = kByteOrderMark.size();
    if (peek() < 0) return false;
    for (;;) {
        const std::size_t end = lineEnd(buffer_, pos_);
        const std::size_t stop = end == std::string::npos ? buffer_.size() : end;
        if (out.size() + (stop - pos_) > maxLine_)
            throw NotOfKind{"its line " + std::to_string(line_ + 1) + " is longer than " +
                            std::to_string(maxLine_) + " characters"};
        out.append(buffer_, pos_, stop - pos_);
        pos_ = stop;
        if (end != std::string::npos) break;
        if (peek() < 0) { // the last line, with no line end
            ++line_;
            ended_ = false;
            return true;
        }
    }
    if (buffer_[pos_++] == '\r' && peek() == '\n') ++pos_;
    ++line_;
    ended_ = true;
    return true;
}

bool LineSource::readItem(std::string& out) {
    for (;;) {
        if (items_ && items_->readItem(out)) return true;
        std::string line;
        if (!readLine(line)) {
            out.clear();
            return false;
        }
        // A line without commas or quotes is one item, its blanks around it dropped (most lines).
        if (line.find_first_of(",\"") == std::string::npos) {
            std::size_t a = 0, b = line.size();
            while (a < b && isBlank(line[a])) ++a;
            while (b > a && isBlank(line[b - 1])) --b;
            out.assign(line, a, b - a);
            return true;
        }
        // With its line end a line gives the items the whole text would ("a," ends with an empty item).
        if (ended_) line += '\n';
        items_.emplace(std::move(line));
    }
}

bool openFormatFile(LineSource& in, const std::string& path, std::uint64_t maxBytes) {
    switch (in.open(path, maxBytes)) {
    case LineSource::Open::Ok:
        return true;
    case LineSource::Open::Missing:
        return false;
    case LineSource::Open::TooLarge:
        break;
    }
    throw NotOfKind{"it is larger than " + std::to_string(maxBytes) +
                    " bytes, more than a file of its kind holds"};
}

LineSource::Open readWholeFile(const std::string& path, std::uint64_t maxBytes, std::string& bytes) {
    bytes.clear();
    if (!textio::isOrdinaryFile(path)) return LineSource::Open::Missing;
    std::error_code ec;
    const std::uint64_t size = std::filesystem::file_size(path, ec);
    if (ec) return LineSource::Open::Missing;
    if (size > maxBytes) return LineSource::Open::TooLarge;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!f) return LineSource::Open::Missing;
    bytes.resize(static_cast<std::size_t>(size));
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f.get()));
    // A file that grew since its size was taken: what it held then.
    return LineSource::Open::Ok;
}
