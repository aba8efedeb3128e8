#pragma once
// The batch window as the start panel's "Full run new" opens it, in a fresh program directory that holds
// a summed-area file (so that the load has nothing to say).

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/form1.h"
#include "input_batch/fenterdata3.h"
#include "platform/forms/message_box.h"
#include "support/program_dir.h"

class BatchWindowTest : public WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        forms::form<Form1>();
        write("datv/transarea.txt", "30 32 30 32\r\n");
        forms::clearMessages();
    }
    // "Full run new" on the start panel.
    static FEnterdata3& open() {
        forms::form<Form1>().FullSoft_Click();
        return forms::form<FEnterdata3>();
    }
    static FEnterdata3& f() { return forms::form<FEnterdata3>(); }
    static const std::vector<std::string>& messages() { return forms::shownMessages(); }
};

// The same, opened before each test, with the messages of the load cleared.
class OpenBatchWindowTest : public BatchWindowTest {
protected:
    void SetUp() override {
        BatchWindowTest::SetUp();
        open();
        forms::clearMessages();
    }
};
