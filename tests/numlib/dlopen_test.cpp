// The built library as an outside caller sees it: loaded by path, both entries found by name.

#include <dlfcn.h>

#include "library_dir.h"

namespace {

using ReadEntry = int32_t (*)();
using FrameEntry = int32_t (*)(int32_t);

TEST_F(LibraryDirTest, LoadedLibraryExportsBothEntriesByName) {
    void* handle = dlopen(LEMVARIN_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    const auto read = reinterpret_cast<ReadEntry>(dlsym(handle, "FVreaddata"));
    const auto frame = reinterpret_cast<FrameEntry>(dlsym(handle, "lemvarin"));
    ASSERT_NE(read, nullptr);
    ASSERT_NE(frame, nullptr);
    // The library's own routines stay inside it.
    EXPECT_EQ(dlsym(handle, "_ZN6numlib7HCONVNBERKNSt7__cxx1112basic_stringIcSt11char_traitsIcESaIcEEERf"),
              nullptr);

    // The state at load is empty: a source without a reader writes it as it is, and answers 2.
    write("IDSource.txt", "source\r\n 3\r\n");
    write("Filename.txt", "none.dat\r\n");
    EXPECT_EQ(read(), 2);
    EXPECT_EQ(lines("test_buff2"), (std::vector<std::string>{"0", "0", "1E+30", "-1E+30"}));

    write("temp_recip_names.txt", "cell.txt\r\nframe.txt\r\n");
    write("cell.txt", "\r\n\r\n5 5 5 90 90 90\r\n1 0 0\r\n0 1 0\r\n");
    EXPECT_EQ(frame(1), 1);
    const auto rows = lines("frame.txt");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_NEAR(std::stod(rows[0].substr(0, 12)), 1.2566371, 1.01e-7);
    EXPECT_EQ(frame(2), 1);
    EXPECT_EQ(lines("ifonct.txt"), (std::vector<std::string>{" 2"}));
    EXPECT_EQ(dlclose(handle), 0);
}

} // namespace
