#pragma once
// The classic input form on a fresh program directory: the start panel loaded (the start-up ran), then
// the form, and no message recorded yet.

#include "app/form1.h"
#include "input_classic/fenterdata.h"
#include "platform/forms/message_box.h"
#include "support/program_dir.h"

class ClassicInputTest : public WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        forms::form<Form1>();
        f = &forms::form<FEnterData>();
        forms::clearMessages();
    }
    FEnterData* f = nullptr;
};
