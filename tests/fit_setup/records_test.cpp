/*
 * Checks the text records of a fit: the context file, which is written from the shared state g and
 * read back into it, and FITdat.txt with the history block, which are written together. The
 * fixture's build fills the form first where a record depends on the model. Failures are judged by
 * the return value and by the messages collected in forms, so that list is cleared before each
 * provoked failure.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "app/history.h"
#include "fit_model_fixture.h"
#include "fit_setup/fit_records.h"
#include "platform/forms/message_box.h"
#include "platform/numtext.h"
#include "platform/text_io.h"
#include "support/hostile_files.h"

using FitRecords = FitModelTest;

TEST_F(FitRecords, TheContextFileHoldsFifteenTrimmedLines) {
    // The leading blank must be gone from the third line of the file.
    g.sSymmetry = " none";
    g.skResolution = "2.50";
    g.kresol = 2.5f;
    ASSERT_TRUE(writeFitContextFile());
    const std::string text = read("datv/FitContext.txt");
    EXPECT_EQ(text,
              "2_dim._XY\r\nORN\r\nnone\r\nno\r\nnone\r\n10\r\n0.01\r\n1/5\r\n2.50\r\n0.\r\nkeyboard\r\n"
              "not_centered\r\nnone\r\n0.\r\nstraight\r\n");
    build({1, {}});
    ASSERT_TRUE(writeFitRecords());
    textio::TextReader dat(read("datv/FITdat.txt"));
    std::string line;
    dat.readLine(line);
    // The options are on the second line, so the first is read and dropped. Here the resolution is
    // formatted from the number, 2.5, while the context file keeps the typed text, 2.50.
    dat.readLine(line);
    EXPECT_EQ(line, "2_dim._XY ORN none no none 10 0.01 1/5 2.5 0 keyboard not_centered none 0. straight");

    // Read back by the workspace's fit command: fifteen values, the codes from the fit type.
    g.sSymmetry = g.sFitType = "";
    // Cleared beforehand, so that 210 can only come from the reading.
    g.ifonc = 0;
    EXPECT_EQ(readFitContext(), 0);
    EXPECT_EQ(g.sSymmetry, "none");
    EXPECT_EQ(g.skResolution, "2.50");
    EXPECT_EQ(g.sMultipleFiles, "straight");
    EXPECT_EQ(g.ifonc, 210);
    EXPECT_FLOAT_EQ(g.kresol, 2.5f);
    EXPECT_EQ(form().TkResolution.Text(), "2.50");
    EXPECT_TRUE(forms::shownMessages().empty());
}

// The resolutions the fit took come back from the fit block as the same singles, also where that takes 9
// significant digits.
TEST_F(FitRecords, TheResolutionsComeBackAsTheSinglesTaken) {
    // One step above the single 0.05: printed with six digits it would read back as 0.05 itself, a
    // different single.
    g.kresol = std::nextafter(0.05f, 1.0f);
    g.aresol = std::nextafter(2.5f, 0.0f);
    build({1, {}});
    const history::FitBlock b = fitBlockOfForm();
    EXPECT_EQ(static_cast<float>(valText(b.context[8])), g.kresol) << b.context[8];
    EXPECT_EQ(static_cast<float>(valText(b.context[9])), g.aresol) << b.context[9];
}

TEST_F(FitRecords, CofactorsOfEveryRepeatedSlot) {
    g.sCofactor(12) = "cos";
    g.sCofactor(3) = "corr_hole";
    g.sCofactor(50) = "other";
    // A stale code: an unrecognised name must reset it to 0, not leave 7.
    g.icofac(50) = 7;
    ASSERT_TRUE(writeFitRecords());
    EXPECT_EQ(g.icofac(12), 2);
    EXPECT_EQ(g.icofac(3), 3);
    EXPECT_EQ(g.icofac(50), 0);
}

TEST_F(FitRecords, AWriteFailureIsReportedAndTheFileKept) {
    for (const auto& h : hostileKinds()) {
        for (const char* name : {"datv/FitContext.txt", "datv/FITdat.txt"}) {
            forms::clearMessages();
            makeHostile(path(name), h.kind);
            const bool ok =
                std::string(name) == "datv/FitContext.txt" ? writeFitContextFile() : writeFitRecords();
            EXPECT_FALSE(ok) << h.name << " " << name;
            // Stops the test here if the list is empty, since the next line indexes its first
            // entry.
            ASSERT_EQ(forms::shownMessages().size(), 1u) << h.name << " " << name;
            EXPECT_NE(forms::shownMessages()[0].find(path(name)), std::string::npos);
            removeHostile(path(name));
        }
    }
    // The history file cannot take the block: reported, FITdat.txt still written.
    forms::clearMessages();
    // A directory, which cannot be opened as the history file.
    g.histoPath = path("datv");
    EXPECT_FALSE(writeFitRecords());
    EXPECT_EQ(forms::shownMessages().size(), 1u);
    EXPECT_TRUE(textio::isOrdinaryFile(path("datv/FITdat.txt")));
}
