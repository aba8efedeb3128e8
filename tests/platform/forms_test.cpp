#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QScrollBar>
#include <QWidget>

#include "platform/forms/controls.h"
#include "platform/forms/file_dialog.h"
#include "platform/forms/message_box.h"
#include "platform/forms/screen.h"
#include "support/program_dir.h"

using namespace forms;

namespace {
class TestForm : public Form {
public:
    static inline int loads = 0, unloads = 0;
    TestForm() : Form("TestForm") {
        setScaleMode(ScaleMode::Pixels);
        KeyPreview(true);
        Caption("Design");
        box.Text("design");
        frame.Move(10, 10, 200, 150);
        pic.setScaleMode(ScaleMode::Pixels);
        pic.Move(220, 10, 100, 80);
        inPic.Move(5, 6, 30, 20);
        labels[0].Caption("first");
        labels[0].FontBold(true);
        labels[0].Move(0, 200, 50, 20);
        box.onKeyPress = [this](int& key) { events.push_back("box " + std::to_string(key)); };
        button.onClick = [this] { events.push_back("button"); };
        labels.onClick = [this](int i) { events.push_back("label " + std::to_string(i)); };
    }
    Frame frame{this, "frame"};
    CommandButton button{&frame, "button"};
    OptionButton opt1{&frame, "opt1"}, opt2{&frame, "opt2"};
    TextBox box{this, "box"};
    PictureBox pic{this, "pic"};
    Label inPic{&pic, "inPic"};
    ComboBox combo{this, "combo", -1, ComboBox::DropdownList};
    CheckBox check{this, "check"};
    VScrollBar scroll{this, "scroll"};
    ControlArray<Label> labels{this, "labels", {0}};
    Timer timer{this, "timer"};
    std::vector<std::string> events;

    void Form_Load() override { ++loads; }
    void Form_Unload() override { ++unloads; }
    void Form_KeyPress(int& key) override {
        events.push_back("form " + std::to_string(key));
        if (key == 'x') key = 0;
    }
};

class FormsTest : public WindowsTest {
protected:
    void SetUp() override {
        WindowsTest::SetUp();
        TestForm::loads = TestForm::unloads = 0;
    }
};
} // namespace

TEST_F(FormsTest, TouchingAControlLoadsTheWindowOnce) {
    EXPECT_FALSE(isLoaded<TestForm>());
    EXPECT_EQ(form<TestForm>().box.Text(), "design");
    form<TestForm>().box.Text("typed");
    EXPECT_EQ(TestForm::loads, 1);
    EXPECT_TRUE(isLoaded<TestForm>());
    EXPECT_FALSE(form<TestForm>().widget()->isVisible()); // loaded, not shown
    form<TestForm>().Show(true);                          // a modal show does not wait when scripted
    EXPECT_TRUE(form<TestForm>().widget()->isVisible());
}

TEST_F(FormsTest, UnloadThenTouchReloadsTheDesignValues) {
    form<TestForm>().box.Text("typed");
    form<TestForm>().labels.Load(4);
    unload<TestForm>();
    EXPECT_EQ(TestForm::unloads, 1);
    EXPECT_FALSE(isLoaded<TestForm>());
    EXPECT_EQ(form<TestForm>().box.Text(), "design");
    EXPECT_FALSE(form<TestForm>().labels.exists(4));
    EXPECT_EQ(TestForm::loads, 2);
    // Closing through the title bar unloads too.
    form<TestForm>().Show();
    form<TestForm>().widget()->close();
    EXPECT_FALSE(isLoaded<TestForm>());
    EXPECT_EQ(TestForm::unloads, 2);
}

TEST_F(FormsTest, AWindowMayUnloadItselfFromItsOwnHandler) {
    TestForm& f = form<TestForm>();
    f.button.onClick = [&f] {
        unload<TestForm>();
        f.box.Text("still here until the handler returns");
    };
    f.button.Click();
    EXPECT_FALSE(isLoaded<TestForm>());
    collectUnloaded();
}

TEST_F(FormsTest, GeometryFollowsTheScaleOfTheContainer) {
    TestForm& f = form<TestForm>();
    f.button.Move(300, 150, 1500, 450); // a frame holds its controls in twips
    EXPECT_EQ(f.button.widget()->geometry(), QRect(20, 10, 100, 30));
    f.box.Move(20, 30, 100, 21); // the window is in pixels
    EXPECT_EQ(f.box.leftTwips(), 300);
    EXPECT_EQ(f.box.Width(), 100);
    EXPECT_EQ(f.inPic.widget()->geometry(), QRect(5, 6, 30, 20)); // a pixel picture box
    EXPECT_EQ(f.pic.ScaleWidth(), 100);
    f.setGeometryTwips(0, 0, 4500, 3000);
    EXPECT_EQ(f.ScaleWidth(), 300);
    EXPECT_EQ(f.Width(), 4500); // a window's own size is in twips
    // Twips made pixels at 12 twips per pixel.
    setScreen({12, 12, 1920 * 12, 1080 * 12});
    f.button.Move(300, 150, 1500, 450);
    EXPECT_EQ(f.button.widget()->geometry(), QRect(25, 12, 125, 38)); // halves to the even pixel
}

TEST_F(FormsTest, TheWindowSeesKeysFirst) {
    TestForm& f = form<TestForm>();
    EXPECT_EQ(f.box.KeyPress('a'), 'a');
    EXPECT_EQ(f.box.KeyPress('x'), 0); // swallowed by the window
    EXPECT_EQ(f.events, (std::vector<std::string>{"form 97", "box 97", "form 120"}));
    // A real key typed into the box takes the same way.
    f.events.clear();
    f.Show();
    QApplication::setActiveWindow(f.widget());
    f.box.SetFocus();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QApplication::sendEvent(QApplication::focusWidget(), &enter);
    EXPECT_EQ(f.events, (std::vector<std::string>{"form 13", "box 13"}));
}

TEST_F(FormsTest, ChoicesAndValuesFireTheirEvents) {
    TestForm& f = form<TestForm>();
    int comboClicks = 0, checkClicks = 0, changes = 0, opt2Clicks = 0;
    f.combo.onClick = [&] { ++comboClicks; };
    f.check.onClick = [&] { ++checkClicks; };
    f.scroll.onChange = [&] { ++changes; };
    f.opt2.onClick = [&] { ++opt2Clicks; };

    for (const char* item : {"I", "ln(I)", "sqrt(I)"}) f.combo.AddItem(item);
    f.combo.ListIndex(1);
    f.combo.Text("sqrt(I)");
    EXPECT_EQ(f.combo.Text(), "sqrt(I)");
    EXPECT_EQ(comboClicks, 0); // code chooses without a Click
    static_cast<QComboBox*>(f.combo.widget())->activated(0);
    EXPECT_EQ(comboClicks, 1); // the user's choice

    f.check.Value(1);
    f.check.Value(1);
    f.check.Value(0);
    EXPECT_EQ(checkClicks, 2);

    f.opt1.Value(true);
    f.opt2.Value(true);
    EXPECT_FALSE(f.opt1.Value());
    EXPECT_EQ(opt2Clicks, 1);

    f.scroll.Max(10);
    f.scroll.Value(3);
    f.scroll.Value(3);
    static_cast<QScrollBar*>(f.scroll.widget())->setValue(5); // the user drags
    f.scroll.Value(99);
    EXPECT_EQ(f.scroll.Value(), 10);
    EXPECT_EQ(changes, 3);

    f.button.Click();
    static_cast<QAbstractButton*>(f.button.widget())->click();
    EXPECT_EQ(f.events, (std::vector<std::string>{"button", "button"}));
}

TEST_F(FormsTest, ArrayElementsLoadedAtRunTimeCopyTheFirst) {
    TestForm& f = form<TestForm>();
    Label& l = f.labels.Load(3);
    EXPECT_FALSE(l.Visible());
    EXPECT_EQ(l.Caption(), "first");
    EXPECT_TRUE(l.FontBold());
    EXPECT_EQ(l.Top(), 200);
    EXPECT_EQ(f.labels.UBound(), 3);
    l.Click();
    EXPECT_EQ(f.events, (std::vector<std::string>{"label 3"}));
}

TEST_F(FormsTest, APictureBoxKeepsWhatIsDrawnInIt) {
    TestForm& f = form<TestForm>();
    f.pic.BackColor(RGB(255, 255, 255));
    f.pic.Cls();
    EXPECT_EQ(f.pic.image().size(), QSize(100, 80));
    EXPECT_EQ(f.pic.image().pixel(50, 5), qRgb(255, 255, 255));
    f.pic.CurrentX = 2;
    f.pic.CurrentY = 2;
    f.pic.Print("Wg");
    EXPECT_EQ(f.pic.CurrentX, 0);
    EXPECT_GT(f.pic.CurrentY, 10);
    int dark = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) dark += qGray(f.pic.image().pixel(x, y)) < 128;
    EXPECT_GT(dark, 10);
    f.pic.Width(200); // growing keeps what was drawn
    EXPECT_EQ(f.pic.image().size(), QSize(200, 80));
    int stillDark = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) stillDark += qGray(f.pic.image().pixel(x, y)) < 128;
    EXPECT_EQ(stillDark, dark);
}

TEST_F(FormsTest, ScriptedTimersTickByHand) {
    TestForm& f = form<TestForm>();
    int ticks = 0;
    f.timer.onTimer = [&] { ++ticks; };
    f.timer.Interval(200);
    f.timer.tick();
    f.timer.Enabled(false);
    f.timer.tick();
    EXPECT_EQ(ticks, 1);
}

TEST_F(FormsTest, ScriptedServicesRecordAndAnswer) {
    EXPECT_EQ(MsgBox("Saved?", vbYesNoCancel), vbYes);
    queueAnswer(vbNo);
    EXPECT_EQ(MsgBox("Again?", vbYesNo), vbNo);
    EXPECT_EQ(MsgBox("Done"), vbOK);
    EXPECT_EQ(shownMessages(), (std::vector<std::string>{"Saved?", "Again?", "Done"}));

    CommonDialog d("CommonDialog1");
    d.Flags = CommonDialog::cdlOFNAllowMultiselect;
    d.FileName = "before";
    EXPECT_FALSE(d.ShowOpen()); // nothing queued: cancel
    EXPECT_EQ(d.FileName, "before");
    queueOpenFile({"/data/run/KQ1.32"});
    ASSERT_TRUE(d.ShowOpen());
    EXPECT_EQ(d.FileName, "/data/run/KQ1.32");
    queueOpenFile({"/data/run/KQ1.32", "/data/run/KQ2.32"});
    ASSERT_TRUE(d.ShowOpen());
    EXPECT_EQ(d.FileName, std::string("/data/run\0KQ1.32\0KQ2.32", 23));
}

TEST_F(FormsTest, AKeyThatUnloadsTheWindowReachesItOnce) {
    int quits = 0;
    struct Panel : Form {
        int* quits;
        explicit Panel(int* q = nullptr) : Form("Panel"), quits(q) { KeyPreview(true); }
        Frame frame{this, "frame"};
        CommandButton button{&frame, "button"};
        void Form_KeyPress(int& key) override {
            if (key == 27) {
                ++*quits;
                unloadAll();
            }
        }
    };
    formSlot<Panel>() = std::make_unique<Panel>(&quits);
    Panel& p = *formSlot<Panel>();
    detail::registerForm(&p, []() -> Form* { return formSlot<Panel>().release(); });
    p.Show();
    QApplication::setActiveWindow(p.widget());
    p.button.SetFocus();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(p.button.widget(), &escape);
    EXPECT_EQ(quits, 1);
    EXPECT_FALSE(isLoaded<Panel>());
}

TEST_F(FormsTest, AWindowThatUnloadsItselfDuringItsLoadIsStillReturned) {
    struct Quitter : Form {
        Quitter() : Form("Quitter") {}
        Label label{this, "label"};
        void Form_Load() override { unload<Quitter>(); }
    };
    Quitter& q = form<Quitter>();
    q.label.Caption("still alive");
    EXPECT_FALSE(isLoaded<Quitter>());
    collectUnloaded();
}
