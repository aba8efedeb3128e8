#pragma once
// The batch window on a fresh program directory after the start-up, with its first rows numbered as the
// layout numbers them (row r shows rank r + 1), the debug log on and a folder of runs.

#include <filesystem>
#include <string>

#include "app/form1.h"
#include "input_batch/fenterdata3.h"
#include "platform/forms/file_dialog.h"
#include "platform/forms/message_box.h"
#include "state/program_state.h"
#include "support/program_dir.h"

class NamesWindowTest : public WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        forms::form<Form1>();
        f = &forms::form<FEnterdata3>();
        for (int r = 0; r <= 20; ++r) {
            f->Crank.Load(r).Caption(std::to_string(r + 1));
            f->CrankC.Load(r).Caption(std::to_string(r + 1));
        }
        g.idebug = 1;
        std::filesystem::create_directories(dir + "runs");
        forms::clearMessages();
    }
    std::string run(const std::string& name) const { return dir + "runs/" + name; }
    std::string debugLog() const { return read("DebugFile.txt"); }
    static std::vector<std::string> messages() { return forms::shownMessages(); }
    FEnterdata3* f = nullptr;
};
