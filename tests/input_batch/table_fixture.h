#pragma once
// The batch window with its 26 table rows made, row k's rank buttons showing rank k + 1, as the layout
// leaves them, in a program directory with the defaults read.

#include <filesystem>
#include <string>
#include <vector>

#include "app/defaults.h"
#include "input_batch/fenterdata3.h"
#include "platform/forms/message_box.h"
#include "state/program_state.h"
#include "support/program_dir.h"

class BatchTableTest : public WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        VRQinit();
        g.idebug = 1;
        g.histoRunName = g.histoName = "st20180315_0907.txt";
        g.batchDir = dir + "data";
        std::filesystem::create_directories(g.batchDir);
        f = &forms::form<FEnterdata3>();
        for (int k = 0; k <= 25; ++k) {
            for (auto* a : {&f->Crank, &f->CrankT, &f->CrankC}) a->Load(k).Caption(std::to_string(k + 1));
            for (auto* a : {&f->Ttitle, &f->Ttransmission, &f->TthckSample, &f->TfilenameC, &f->TfilenameC1,
                            &f->TrCompar})
                a->Load(k);
            for (int c = 1; c <= 5; ++c) {
                f->rawNameBoxes(c).Load(k);
                f->transNameBoxes(c).Load(k);
            }
        }
        // As the layout leaves the window: the frames and nothing in them shown.
        for (forms::Frame* frame : {&f->FDatFiles, &f->FTransFiles, &f->FcorrectedFiles})
            for (forms::Control* c : frame->children()) c->Visible(false);
        forms::clearMessages();
    }
    static const std::vector<std::string>& messages() { return forms::shownMessages(); }
    FEnterdata3* f = nullptr;
};
