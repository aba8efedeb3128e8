#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTimer>

#include "platform/forms/controls.h"
#include "platform/forms/file_dialog.h"
#include "platform/forms/held_messages.h"
#include "platform/forms/message_box.h"
#include "platform/forms/pause.h"
#include "platform/forms/program_end.h"
#include "platform/forms/screen.h"
#include "support/program_dir.h"
#include "support/qt_messages.h"

namespace {

// Every test starts and ends in scripted mode with nothing queued, recorded or overridden.
class FormsServices : public ::testing::Test {
protected:
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }
    static void clear() {
        forms::setServiceMode(forms::ServiceMode::Scripted);
        forms::clearOpenFileScript();
        forms::clearPauses();
        forms::resetProgramEnd();
        forms::resetScreen();
        forms::resetLocaleSample();
    }
};

} // namespace

TEST(QtNameFilters, ConvertsWindowsFilters) {
    struct Case {
        const char* windows;
        std::vector<std::string> qt;
    };
    const Case cases[] = {
        {"Text files (*.txt)|*.txt|All files (*.*)|*.*", {"Text files (*.txt)", "All files (*)"}},
        {"Images|*.tif;*.tiff", {"Images (*.tif *.tiff)"}},
        // brackets that disagree with the patterns give way to the patterns
        {"Images (*.tif)|*.tif; *.TIF ;;", {"Images (*.tif *.TIF)"}},
        // brackets without wildcards are part of the description; Qt reads the last brackets
        {"Data (2D)|*.dat", {"Data (2D) (*.dat)"}},
        {"|*.a;*.b", {"*.a *.b"}},
        {"One|*.one|Orphan", {"One (*.one)"}},
        {"Empty||Some|s*.?", {"Some (s*.?)"}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(forms::qtNameFilters(c.windows), c.qt) << c.windows;
}

// What the real dialog starts on: a folder opens as a folder with an empty name box, also when it is
// missing (its nearest folder that exists then); a proposed name goes with the folder; the names of
// several files chosen before (their folder, then each name after the character 0) give their folder,
// never a name with the character 0 in it, which only makes Qt complain.
TEST(DialogStartPath, FolderOrNameNeverAFolderInTheNameBox) {
    const std::string tmp = QDir::tempPath().toStdString();
    const std::string missing = tmp + "/vraq_no_such_folder/hist";
    struct Case {
        std::string initDir, fileName, start;
    };
    const Case cases[] = {
        {tmp, "", tmp},
        {tmp + "/", "", tmp + "/"},
        {missing, "", tmp},
        {missing, "st.txt", missing + "/st.txt"},
        {tmp, "/data/st.txt", "/data/st.txt"},
        {"", "st.txt", "st.txt"},
        {"", "", ""},
        // after a choice of several files: their folder
        {tmp, std::string("/runs\0KQsphere.dat\0KQwater.dat", 30), "/runs"},
    };
    for (const Case& c : cases) {
        forms::OpenFileRequest r;
        r.initDir = c.initDir;
        r.fileName = c.fileName;
        EXPECT_EQ(forms::dialogStartPath(r), c.start) << c.initDir << " | " << c.fileName;
    }
}

TEST_F(FormsServices, ScriptedOpenFileAnswersInOrderThenCancels) {
    forms::queueOpenFile({"/data/a.tif"});
    forms::queueOpenFileCancel();
    forms::queueOpenFile({"/data/b.dat", "/data/c.dat"});
    forms::queueOpenFile({});

    forms::OpenFileRequest request;
    request.title = "Open data";
    request.initDir = "/data";
    request.filter = "Data|*.dat|All|*.*";
    request.filterIndex = 2;
    request.multiSelect = true;
    request.fileName = "b.dat";

    struct Expected {
        bool cancelled;
        std::vector<std::string> paths;
    };
    const Expected expected[] = {
        {false, {"/data/a.tif"}},
        {true, {}},
        {false, {"/data/b.dat", "/data/c.dat"}},
        {true, {}}, // an empty list queued
        {true, {}}, // nothing left in the queue
    };
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const forms::OpenFileResult r = forms::showOpenFile(request);
        EXPECT_EQ(r.cancelled, expected[i].cancelled) << i;
        EXPECT_EQ(r.paths, expected[i].paths) << i;
        EXPECT_EQ(r.filterIndex, 2) << i;
    }

    const auto& recorded = forms::openFileRequests();
    ASSERT_EQ(recorded.size(), std::size(expected));
    EXPECT_EQ(recorded[0].title, "Open data");
    EXPECT_EQ(recorded[0].initDir, "/data");
    EXPECT_EQ(recorded[0].filter, "Data|*.dat|All|*.*");
    EXPECT_EQ(recorded[0].filterIndex, 2);
    EXPECT_TRUE(recorded[0].multiSelect);
    EXPECT_EQ(recorded[0].fileName, "b.dat");

    forms::queueOpenFile({"/left/over"});
    forms::clearOpenFileScript();
    EXPECT_TRUE(forms::openFileRequests().empty());
    EXPECT_TRUE(forms::showOpenFile({}).cancelled);
}

// Several files chosen at once leave the folder and the names joined by the character 0 in FileName;
// the next dialog of the same control must not take that as the name it proposes: Qt said "Broken
// filename passed to function" on standard error for every dialog opened after such a choice.
TEST_F(FormsServices, AChoiceOfSeveralFilesProposesNoNameToTheNextDialog) {
    const std::string tmp = QDir::tempPath().toStdString();
    forms::CommonDialog d("CommonDialog1");
    d.InitDir = tmp;
    d.Flags = forms::CommonDialog::cdlOFNAllowMultiselect;
    forms::queueOpenFile({tmp + "/a.dat", tmp + "/b.dat"});
    ASSERT_TRUE(d.ShowOpen());
    ASSERT_EQ(d.FileName, tmp + std::string("\0a.dat\0b.dat", 12));

    d.Flags = 0;
    forms::queueOpenFile({tmp + "/c.dat"});
    ASSERT_TRUE(d.ShowOpen());
    const forms::OpenFileRequest next = forms::openFileRequests().back();
    EXPECT_EQ(next.fileName.find('\0'), std::string::npos);
    // What the real dialog does with its starting path.
    QtMessages stderrText;
    QFileInfo(QString::fromStdString(forms::dialogStartPath(next))).absolutePath();
    EXPECT_EQ(stderrText.texts(), std::vector<std::string>{});
    EXPECT_EQ(forms::dialogStartPath(next), tmp);
    EXPECT_EQ(d.FileName, tmp + "/c.dat");

    // A single name is still proposed to the next dialog.
    forms::queueOpenFileCancel();
    EXPECT_FALSE(d.ShowOpen());
    EXPECT_EQ(forms::openFileRequests().back().fileName, tmp + "/c.dat");
}

TEST_F(FormsServices, ScreenOverrideAndReset) {
    const forms::ScreenMetrics real = forms::Screen();
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        EXPECT_EQ(real.twipsPerPixelX, 15);
        EXPECT_EQ(real.twipsPerPixelY, 15);
        EXPECT_EQ(real.widthTwips, 1920 * 15);
        EXPECT_EQ(real.heightTwips, 1080 * 15);
    }

    forms::setScreen({12, 12, 1280 * 12, 1024 * 12});
    const forms::ScreenMetrics set = forms::Screen();
    EXPECT_EQ(set.twipsPerPixelX, 12);
    EXPECT_EQ(set.twipsPerPixelY, 12);
    EXPECT_EQ(set.widthTwips, 1280 * 12);
    EXPECT_EQ(set.heightTwips, 1024 * 12);

    forms::resetScreen();
    const forms::ScreenMetrics back = forms::Screen();
    EXPECT_EQ(back.twipsPerPixelX, real.twipsPerPixelX);
    EXPECT_EQ(back.twipsPerPixelY, real.twipsPerPixelY);
    EXPECT_EQ(back.widthTwips, real.widthTwips);
    EXPECT_EQ(back.heightTwips, real.heightTwips);
}

TEST(TwipsPerPixel, RoundsToTheNearestWhole) {
    const std::pair<double, int> cases[] = {{96, 15}, {120, 12}, {144, 10}, {72, 20},
                                            {97, 15}, {110, 13}, {0, 15},   {-1, 15}};
    for (const auto& [dpi, twips] : cases) EXPECT_EQ(forms::twipsPerPixelAt(dpi), twips) << dpi;
}

TEST_F(FormsServices, LocaleSampleOverrideAndReset) {
    const std::string real = forms::decimalSeparatorSample();
    ASSERT_EQ(real.size(), 3u) << real; // "2" + separator + "5"
    EXPECT_EQ(real.front(), '2');
    EXPECT_EQ(real.back(), '5');

    forms::setLocaleSample("2,5");
    EXPECT_EQ(forms::decimalSeparatorSample(), "2,5");
    forms::resetLocaleSample();
    EXPECT_EQ(forms::decimalSeparatorSample(), real);
}

TEST_F(FormsServices, ScriptedPausesAreRecordedNotWaited) {
    // An hour each: waiting for real would hang the test.
    forms::pause(3'600'000);
    forms::pause(250);
    forms::doEvents();
    EXPECT_EQ(forms::pausesRequested(), (std::vector<int>{3'600'000, 250}));
    forms::clearPauses();
    EXPECT_TRUE(forms::pausesRequested().empty());
}

// In interactive mode the end also ends the application's event loop, the one main runs. The loop runs here
// for it: an end asked with no loop running would make every later loop of the application return at once
// (the pauses of the cases after this one).
TEST_F(FormsServices, EndProgramIsRecordedInBothModes) {
    ensureQtApp();
    forms::endProgram();
    EXPECT_TRUE(forms::programEnding());

    forms::setServiceMode(forms::ServiceMode::Interactive);
    forms::resetProgramEnd();
    EXPECT_FALSE(forms::programEnding());
    bool recorded = false;
    QTimer::singleShot(0, [&] {
        forms::endProgram();
        recorded = forms::programEnding();
    });
    // Should the end leave the loop running, the case fails instead of waiting for ever.
    QTimer stuck;
    stuck.setSingleShot(true);
    QObject::connect(&stuck, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    stuck.start(60000);
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_TRUE(recorded);
}

// While messages are held, a box that only informs is kept, a question is asked; what is taken is never
// shown, what is left is shown when the hold ends, to the hold around it when there is one.
TEST_F(FormsServices, HeldMessagesAreTakenOrShownAfter) {
    forms::clearMessages();
    {
        forms::HeldMessages outer;
        forms::MsgBox("first");
        {
            forms::HeldMessages inner;
            forms::MsgBox("second");
            EXPECT_EQ(forms::MsgBox("go on?", forms::vbYesNo), forms::vbYes);
            EXPECT_EQ(forms::shownMessages(), std::vector<std::string>{"go on?"});
        }
        EXPECT_EQ(outer.take(), (std::vector<std::string>{"first", "second"}));
        forms::MsgBox("third");
    }
    EXPECT_EQ(forms::shownMessages(), (std::vector<std::string>{"go on?", "third"}));
    forms::MsgBox("fourth");
    EXPECT_EQ(forms::shownMessages().back(), "fourth");
    forms::clearMessages();
}
