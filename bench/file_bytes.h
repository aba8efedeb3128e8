#pragma once
// The floor a reader cannot go below: the file read whole into fresh memory that is not cleared first.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace bench {

// The whole file, or nothing when it cannot be read.
inline std::unique_ptr<char[]> fileBytes(const std::string& path) {
    const auto size = static_cast<size_t>(std::filesystem::file_size(path));
    auto bytes = std::make_unique_for_overwrite<char[]>(size);
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr || std::fread(bytes.get(), 1, size, f) != size) bytes.reset();
    if (f != nullptr) std::fclose(f);
    return bytes;
}

// Reads the file whole at each iteration.
inline void readWholeFile(benchmark::State& state, const std::string& path) {
    for (auto _ : state) {
        const auto bytes = fileBytes(path);
        benchmark::DoNotOptimize(bytes.get());
        if (!bytes) state.SkipWithError("the file was not read");
    }
}

} // namespace bench
