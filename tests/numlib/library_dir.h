#pragma once
// The library works in the current directory: each test runs in a fresh temporary one, with the
// library's static state as at load.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "orn_read.h"

class LibraryDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous = std::filesystem::current_path();
        std::string pattern = (std::filesystem::temp_directory_path() / "lemvarin_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        std::filesystem::current_path(dir);
        numlib::libraryState() = numlib::LibraryState{};
    }
    void TearDown() override {
        std::filesystem::current_path(previous);
        std::filesystem::remove_all(dir);
    }
    static void write(const std::string& name, const std::string& bytes) {
        std::ofstream(name, std::ios::binary) << bytes;
    }
    static std::string read(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The lines of a file written with CRLF ends (every line must have one).
    static std::vector<std::string> lines(const std::string& name) {
        const std::string text = read(name);
        std::vector<std::string> out;
        size_t start = 0;
        while (start < text.size()) {
            const size_t end = text.find("\r\n", start);
            EXPECT_NE(end, std::string::npos) << name << " ends without CRLF";
            if (end == std::string::npos) break;
            out.push_back(text.substr(start, end - start));
            start = end + 2;
        }
        return out;
    }
    static bool exists(const std::string& name) { return std::filesystem::exists(name); }

    std::filesystem::path previous, dir;
};

// A header record as the instruments write it: name, title and sample, then the counting time in
// columns 25-30 and the monitor in columns 31-38 (both whole numbers), the date, and `rest`.
inline std::string ornHeader(const std::string& countTime = "   600", const std::string& monitor = "  150000",
                             const std::string& rest = "") {
    return "KQ0042TITLE1SAMPLE NAME " + countTime + monitor + "14/03/2024" + rest;
}

// A laboratory raw file: the header record, then `records` data records of 128 big-endian words each,
// word(record, position) giving each word (record from 2, position from 1).
template <class Word> std::string ornFile(const std::string& header, int records, Word word) {
    std::string bytes(header.substr(0, 127));
    bytes.resize(256, 'z');
    for (int rec = 2; rec <= records + 1; ++rec) {
        for (int j = 1; j <= 128; ++j) {
            const uint16_t w = word(rec, j);
            bytes += static_cast<char>(w >> 8);
            bytes += static_cast<char>(w & 0xFF);
        }
    }
    return bytes;
}
