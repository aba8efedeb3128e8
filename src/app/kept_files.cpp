/*
 * Takes a snapshot of whole files in memory, then compares and restores from it. A path neither
 * plainly absent nor readable as an ordinary file gets no entry, so putting back never touches it.
 */
#include "app/kept_files.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>
#include <utility>

#include "app/history.h"
#include "app/logs.h"
#include "platform/text_io.h"

namespace fs = std::filesystem;

namespace {

// The bytes of an ordinary file; nothing when it cannot be read.
std::optional<std::string> bytesOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes{std::istreambuf_iterator<char>(in), {}};
    if (in.bad()) return std::nullopt;
    return bytes;
}

} // namespace

KeptFiles::KeptFiles(const std::vector<std::string>& paths) {
    for (const std::string& path : paths) {
        if (path.empty()) continue;
        std::error_code ec;
        // A failed query also returns false; without the `ec` test that file would count as absent
        // and be removed later.
        if (!fs::exists(path, ec) && !ec) {
            files_.push_back({path, false, {}});
        } else if (textio::isOrdinaryFile(path)) {
            if (std::optional<std::string> bytes = bytesOf(path))
                files_.push_back({path, true, std::move(*bytes)});
        }
    }
}

// One file's failure is logged and the rest still follow.
void KeptFiles::putBack() const {
    for (const File& f : files_) {
        std::error_code ec;
        if (!f.existed) {
            if (fs::exists(f.path, ec) && !fs::remove(f.path, ec))
                logLine("The file " + f.path + " could not be removed");
            continue;
        }
        // An unreadable file yields no value, which never equals the kept bytes, so rewriting is
        // tried.
        if (bytesOf(f.path) == f.bytes) continue;
        if (!history::rewriteWholeText(f.path, f.bytes))
            logLine("The file " + f.path + " could not be put back as it was");
    }
}
