// The main of every test program: GoogleTest's, with the program and its services started afresh before
// each case. A test program runs as shards of several cases per process (and in any order under
// --gtest_shuffle): no case may pass or fail by the cases run before it.

#include <malloc.h>

#include <gtest/gtest.h>

#include "support/program_dir.h"

namespace {

class StartEachCaseAfresh : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { startAfresh(); }
};

} // namespace

int main(int argc, char** argv) {
    // Each case builds the program's state afresh, tens of megabytes of zeroed arrays: the memory freed is
    // kept for the next build, not handed back to the system and faulted in again page by page.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new StartEachCaseAfresh);
    return RUN_ALL_TESTS();
}
