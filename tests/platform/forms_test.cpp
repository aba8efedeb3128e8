/*
 * Runs small windows through the forms layer and checks what their controls report back. A window
 * comes into being when form<T>() first touches it, leaves through unload, its own handlers or its
 * title bar, and is built afresh on the next touch. The test windows' handlers mostly append short
 * strings to an events vector, and comparing that vector with an expected list checks both which
 * events fired and in what order. Message boxes, file dialogs and timers are in scripted mode
 * except in the pause test, which switches to interactive mode and back. A reference to a window
 * must not be used once the window has been unloaded and collected.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>

#include "platform/forms/controls.h"
#include "platform/forms/file_dialog.h"
#include "platform/forms/message_box.h"
#include "platform/forms/pause.h"
#include "platform/forms/screen.h"
#include "support/program_dir.h"
#include "support/qt_messages.h"
#include "support/typing.h"

using namespace forms;

namespace {
// The window most tests share: a twips frame and a pixel picture box inside a pixel window, so one
// form covers both scales. The values set in the constructor are the design values that a reload
// has to bring back.
class TestForm : public Form {
public:
    // Static because each unload ends the instance; counters kept in the window would start again
    // with every reload.
    static inline int loads = 0, unloads = 0;
    TestForm() : Form("TestForm") {
        setScaleMode(ScaleMode::Pixels);
        // With the preview on, Form_KeyPress runs before the focused control's own key handler.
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
        // One handler serves the whole array and receives the index of the element, including
        // elements loaded later.
        labels.onClick = [this](int i) { events.push_back("label " + std::to_string(i)); };
    }
    // Members are built in the order written, so a container must stand above the controls that
    // take its address as their parent.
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
        // The key is passed by reference; setting it to 0 swallows it, and the control never sees
        // it.
        if (key == 'x') key = 0;
    }
};

class FormsTest : public WindowsTest {
protected:
    // The counters outlive the windows, so they are put back to zero before each test; otherwise
    // the counts would depend on which tests ran earlier.
    void SetUp() override {
        WindowsTest::SetUp();
        TestForm::loads = TestForm::unloads = 0;
    }
};
} // namespace

// The first form<TestForm>() builds the window and runs Form_Load; the later calls return the same
// window, so loads stays at 1 and the typed text is kept.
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

// Unloading throws away both run-time changes, the typed text and the array element 4. The window
// is fetched anew through form<TestForm>() each time, since a reference kept from before the
// unload would point to the old instance.
TEST_F(FormsTest, UnloadThenTouchReloadsTheDesignValues) {
    form<TestForm>().box.Text("typed");
    form<TestForm>().labels.Load(4);
    unload<TestForm>();
    EXPECT_EQ(TestForm::unloads, 1);
    EXPECT_FALSE(isLoaded<TestForm>());
    // isLoaded only asks, while this call loads a second instance, which is why loads is 2 below.
    EXPECT_EQ(form<TestForm>().box.Text(), "design");
    EXPECT_FALSE(form<TestForm>().labels.exists(4));
    EXPECT_EQ(TestForm::loads, 2);
    // Closing through the title bar unloads too.
    form<TestForm>().Show();
    form<TestForm>().widget()->close();
    EXPECT_FALSE(isLoaded<TestForm>());
    EXPECT_EQ(TestForm::unloads, 2);
}

// The button's handler belongs to the window it unloads, so the object has to outlive the handler:
// the window counts as unloaded at once, yet its box can still be written to. collectUnloaded
// comes last, when no handler is running and f is no longer needed.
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
    // At 15 twips per pixel: 300 / 15 = 20, 150 / 15 = 10, 1500 / 15 = 100 and 450 / 15 = 30.
    f.button.Move(300, 150, 1500, 450); // a frame holds its controls in twips
    EXPECT_EQ(f.button.widget()->geometry(), QRect(20, 10, 100, 30));
    f.box.Move(20, 30, 100, 21); // the window is in pixels
    // The box sits directly in the window, so its 20 is pixels and becomes 20 * 15 = 300 twips,
    // while Width answers in the container's own unit.
    EXPECT_EQ(f.box.leftTwips(), 300);
    EXPECT_EQ(f.box.Width(), 100);
    EXPECT_EQ(f.inPic.widget()->geometry(), QRect(5, 6, 30, 20)); // a pixel picture box
    EXPECT_EQ(f.pic.ScaleWidth(), 100);
    // The window measures 4500 twips outside its scale, and 4500 / 15 = 300 pixels in it.
    f.setGeometryTwips(0, 0, 4500, 3000);
    EXPECT_EQ(f.ScaleWidth(), 300);
    EXPECT_EQ(f.Width(), 4500); // a window's own size is in twips
    // Twips made pixels at 12 twips per pixel.
    setScreen({12, 12, 1920 * 12, 1080 * 12});
    // The same move under the new screen: 300 / 12 = 25 and 1500 / 12 = 125 are whole, while 150 /
    // 12 = 12.5 goes down to 12 and 450 / 12 = 37.5 goes up to 38.
    f.button.Move(300, 150, 1500, 450);
    EXPECT_EQ(f.button.widget()->geometry(), QRect(25, 12, 125, 38)); // halves to the even pixel
}

TEST_F(FormsTest, TheWindowSeesKeysFirst) {
    TestForm& f = form<TestForm>();
    // KeyPress returns the key as the handlers leave it. 'a' (97) passes the window and then the
    // box; 'x' (120) is set to 0 by the window, so there is no "box 120" among the events.
    EXPECT_EQ(f.box.KeyPress('a'), 'a');
    EXPECT_EQ(f.box.KeyPress('x'), 0); // swallowed by the window
    EXPECT_EQ(f.events, (std::vector<std::string>{"form 97", "box 97", "form 120"}));
    // A real key typed into the box takes the same way.
    f.events.clear();
    // The window must be shown and active before SetFocus, or QApplication::focusWidget() has no
    // box to give the event to.
    f.Show();
    QApplication::setActiveWindow(f.widget());
    f.box.SetFocus();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QApplication::sendEvent(QApplication::focusWidget(), &enter);
    EXPECT_EQ(f.events, (std::vector<std::string>{"form 13", "box 13"}));
}

// Escape anywhere in the window clicks its cancel button, before the key preview sees it; a hidden or
// disabled cancel button lets the key go its usual way.
TEST_F(FormsTest, EscapeClicksTheCancelButton) {
    TestForm& f = form<TestForm>();
    // No cancel button is set yet, so Escape (27) goes the usual way, to the window and then to
    // the box.
    EXPECT_EQ(f.box.KeyPress(27), 27);
    f.button.Cancel(true);
    EXPECT_TRUE(f.button.Cancel());
    // The button takes the key: 0 comes back and only "button" is recorded. The next line gives
    // the key to the window itself, with the same result.
    EXPECT_EQ(f.box.KeyPress(27), 0);
    EXPECT_EQ(f.KeyPress(27), 0);
    EXPECT_EQ(f.box.KeyPress('a'), 'a');
    f.button.Enabled(false);
    EXPECT_EQ(f.box.KeyPress(27), 27);
    f.button.Enabled(true);
    f.button.Cancel(false);
    EXPECT_EQ(f.box.KeyPress(27), 27);
    // Ten entries in five pairs: Escape without a cancel button, two button clicks, the 'a',
    // Escape with the button disabled, and Escape after Cancel is taken away.
    EXPECT_EQ(f.events, (std::vector<std::string>{"form 27", "box 27", "button", "button", "form 97",
                                                  "box 97", "form 27", "box 27", "form 27", "box 27"}));
}

// A box's text is the user's from their edit (keys, a paste) until the program sets a text, the same one
// included: what the program wrote is told from what the user typed by the typing alone.
TEST_F(FormsTest, ATextBoxKnowsWhetherTheUserTypedItsText) {
    TestForm& f = form<TestForm>();
    int changes = 0;
    // The handler reads Typed() itself, so the flag has to be settled before Change fires, not
    // after.
    f.box.onChange = [&] {
        ++changes;
        f.events.push_back(f.box.Typed() ? "typed" : "set");
    };
    EXPECT_FALSE(f.box.Typed());
    typeInto(f.box, "9.23E10");
    EXPECT_EQ(f.box.Text(), "9.23E10");
    EXPECT_TRUE(f.box.Typed());
    EXPECT_EQ(f.events.back(), "typed"); // already so when Change fires
    f.box.Text("9.229999E+10");
    EXPECT_FALSE(f.box.Typed());
    EXPECT_EQ(f.events.back(), "set");
    typeInto(f.box, "12");
    // The text does not differ here, so the flag cannot be cleared by waiting for a change;
    // setting the text has to clear it by itself.
    f.box.Text("12"); // the same text, now the program's
    EXPECT_FALSE(f.box.Typed());
    // insert replaces the selection as a paste does, without key events and without passing
    // through Text. The cast holds because box is a single-line text box.
    static_cast<QLineEdit*>(f.box.widget())->selectAll();
    static_cast<QLineEdit*>(f.box.widget())->insert("7"); // a paste
    EXPECT_TRUE(f.box.Typed());
    typeInto(f.box, "");
    EXPECT_EQ(f.box.Text(), "");
    EXPECT_TRUE(f.box.Typed());
    // Only a lower bound, because the number of Change events during typing depends on how the
    // text is entered.
    EXPECT_GT(changes, 4);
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
    // Qt emits activated when the user picks an entry, so raising it by hand stands for that
    // choice.
    static_cast<QComboBox*>(f.combo.widget())->activated(0);
    EXPECT_EQ(comboClicks, 1); // the user's choice

    f.check.Value(1);
    f.check.Value(1);
    f.check.Value(0);
    // Only changes count: 0 to 1 fires, 1 to 1 does not, 1 to 0 fires. Unlike the combo box, a
    // check box fires Click when code sets it.
    EXPECT_EQ(checkClicks, 2);

    f.opt1.Value(true);
    // Both option buttons sit in the same frame and so form one group: choosing the second clears
    // the first.
    f.opt2.Value(true);
    EXPECT_FALSE(f.opt1.Value());
    EXPECT_EQ(opt2Clicks, 1);

    // Three changes: 0 to 3, the drag to 5, and 99 held to the maximum of 10. Setting 3 again
    // changes nothing, and neither does raising the maximum.
    f.scroll.Max(10);
    f.scroll.Value(3);
    f.scroll.Value(3);
    static_cast<QScrollBar*>(f.scroll.widget())->setValue(5); // the user drags
    f.scroll.Value(99);
    EXPECT_EQ(f.scroll.Value(), 10);
    EXPECT_EQ(changes, 3);

    // The program's Click and the widget's click end in the same handler, once each.
    f.button.Click();
    static_cast<QAbstractButton*>(f.button.widget())->click();
    EXPECT_EQ(f.events, (std::vector<std::string>{"button", "button"}));
}

TEST_F(FormsTest, ArrayElementsLoadedAtRunTimeCopyTheFirst) {
    TestForm& f = form<TestForm>();
    // Indexes may leave gaps: with only 0 and 3 present, UBound is 3. The new element copies the
    // first one's caption, font and place but starts hidden, so the program has to show it.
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
    // Print ends the line: X returns to 0 and Y moves down from 2 by the height of the text.
    EXPECT_EQ(f.pic.CurrentX, 0);
    EXPECT_GT(f.pic.CurrentY, 10);
    // Counts dark pixels in the 40 by 30 corner where the text stands. The exact shapes depend on
    // the font, so the test asks only for more than 10, then for the same count after the box has
    // grown.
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

// A tick by hand needs no waiting for the 200 ms, but it still respects Enabled: the second one
// does nothing, so ticks is 1.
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
    // With nothing queued, a box asking Yes, No or Cancel answers vbYes and a plain one vbOK. A
    // queued answer serves one box and is then used up; each text is recorded in either case.
    EXPECT_EQ(MsgBox("Saved?", vbYesNoCancel), vbYes);
    queueAnswer(vbNo);
    EXPECT_EQ(MsgBox("Again?", vbYesNo), vbNo);
    EXPECT_EQ(MsgBox("Done"), vbOK);
    EXPECT_EQ(shownMessages(), (std::vector<std::string>{"Saved?", "Again?", "Done"}));

    CommonDialog d("CommonDialog1");
    d.Flags = CommonDialog::cdlOFNAllowMultiselect;
    d.FileName = "before";
    // A cancelled dialog returns false and leaves FileName as it was, so callers must look at the
    // result and not at the name.
    EXPECT_FALSE(d.ShowOpen()); // nothing queued: cancel
    EXPECT_EQ(d.FileName, "before");
    queueOpenFile({"/data/run/KQ1.32"});
    ASSERT_TRUE(d.ShowOpen());
    EXPECT_EQ(d.FileName, "/data/run/KQ1.32");
    queueOpenFile({"/data/run/KQ1.32", "/data/run/KQ2.32"});
    ASSERT_TRUE(d.ShowOpen());
    // Several files come back as the folder and then the bare names, parted by zero characters; a
    // single file keeps its full path. The length is given because the string would otherwise end
    // at the first zero: 9 + 1 + 6 + 1 + 6 = 23.
    EXPECT_EQ(d.FileName, std::string("/data/run\0KQ1.32\0KQ2.32", 23));
}

TEST_F(FormsTest, AKeyThatUnloadsTheWindowReachesItOnce) {
    int quits = 0;
    struct Panel : Form {
        // The counter lives in the test and is reached by pointer, so it can still be read after
        // the panel is gone.
        int* quits;
        explicit Panel(int* q = nullptr) : Form("Panel"), quits(q) { KeyPreview(true); }
        Frame frame{this, "frame"};
        CommandButton button{&frame, "button"};
        // The key is deliberately left at 27 after the unload. If it were set to 0, the test could
        // not show that a key still alive is not handed to the window again.
        void Form_KeyPress(int& key) override {
            if (key == 27) {
                ++*quits;
                unloadAll();
            }
        }
    };
    // The panel is put into its slot by hand because it needs the counter, which form<Panel>() has
    // no way to pass. Registering it then gives unloadAll, which knows no types, a function that
    // releases it from that slot.
    formSlot<Panel>() = std::make_unique<Panel>(&quits);
    Panel& p = *formSlot<Panel>();
    detail::registerForm(&p, []() -> Form* { return formSlot<Panel>().release(); });
    p.Show();
    QApplication::setActiveWindow(p.widget());
    p.button.SetFocus();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Qt offers a key that a widget does not accept to the widget's parents in turn, here button,
    // frame and window. Handling it at more than one of these would count more than one quit.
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
    // Form_Load runs inside this call and empties the slot before the call returns. The reference
    // must still lead to a living object, which stays usable until collectUnloaded.
    Quitter& q = form<Quitter>();
    q.label.Caption("still alive");
    EXPECT_FALSE(isLoaded<Quitter>());
    collectUnloaded();
}

// ---- real mouse actions on every kind of control ---------------------------------------------------

namespace {
// Mouse events as the window system delivers them: to the innermost widget under the point.
void sendMouse(QWidget* top, QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    // Kept between calls so that each event is later than the one before it and no two share a
    // timestamp.
    static quint64 time = 1000;
    QWidget* target = top->childAt(at) ? top->childAt(at) : top;
    const QPoint local = target->mapFrom(top, at);
    // Qt's buttons() gives the state after the event: a released button is no longer held, and a
    // plain move holds none.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease || type == QEvent::MouseMove
                                      ? Qt::NoButton
                                      : Qt::MouseButtons(button);
    QMouseEvent e(type, local, target->mapToGlobal(local), type == QEvent::MouseMove ? Qt::NoButton : button,
                  held, Qt::NoModifier);
    e.setTimestamp(++time);
    QApplication::sendEvent(target, &e);
}
void userClick(QWidget* w, QPoint at) {
    sendMouse(w, QEvent::MouseButtonPress, at);
    sendMouse(w, QEvent::MouseButtonRelease, at);
}
// Qt reports the second press of a double click as MouseButtonDblClick in place of a press, so
// there is only one MouseButtonPress in the sequence.
void userDoubleClick(QWidget* w, QPoint at) {
    userClick(w, at);
    sendMouse(w, QEvent::MouseButtonDblClick, at);
    sendMouse(w, QEvent::MouseButtonRelease, at);
}

// One control of each kind the program's windows click, each recording its events.
class KindsForm : public Form {
public:
    KindsForm() : Form("KindsForm") {
        setScaleMode(ScaleMode::Pixels);
        setGeometryTwips(0, 0, 800 * 15, 600 * 15);
        button.Caption("button");
        button.Move(10, 10, 100, 30);
        label.Caption("label");
        label.Move(120, 10, 100, 30);
        frame.Caption("frame");
        frame.Move(230, 10, 200, 120);
        inFrame.Caption("in frame");
        // In pixels this is 20, 40 from the frame's corner and 80 by 20 in size.
        inFrame.Move(300, 600, 1200, 300); // twips: frames hold twips
        picture.Move(440, 10, 100, 60);
        image.Picture(VRAQ_DATA_DIR "/datv/UKflag_w128.jpg");
        image.Move(550, 10);
        text.Move(10, 150, 100, 24);
        memo.Move(120, 150, 100, 60);
        combo.Move(230, 150, 100, 24);
        combo.AddItem("I");
        combo.AddItem("ln(I)");
        choice.Move(230, 180, 100, 24);
        choice.AddItem("MOKQ_(ORN)");
        list.Move(340, 150, 100, 80);
        list.AddItem("first");
        list.AddItem("second");
        check.Caption("check");
        check.Move(10, 250, 100, 24);
        option.Caption("option");
        option.Move(120, 250, 100, 24);
        scroll.Move(230, 250, 200, 20);
        scroll.Max(100);
        scroll.LargeChange(10);
        // The handlers go on after the controls are filled, so nothing fired by the set-up is
        // recorded. Each takes its own copy of the name, since n ends with its turn of the loop.
        for (Control* c : kinds()) {
            const std::string n = c->Name();
            c->onClick = [this, n] { events.push_back(n + " Click"); };
            c->onDblClick = [this, n] { events.push_back(n + " DblClick"); };
            c->onMouseDown = [this, n](int b, int, double, double) {
                events.push_back(n + " MouseDown " + std::to_string(b));
            };
            c->onMouseUp = [this, n](int, int, double, double) { events.push_back(n + " MouseUp"); };
            c->onMouseMove = [this, n](int, int, double x, double y) {
                events.push_back(n + " MouseMove");
                lastMove = {x, y};
            };
        }
    }
    // The drop-down list "choice" is left out: it has no recording handlers and serves only the
    // colour test.
    std::vector<Control*> kinds() {
        return {&button, &label, &frame, &inFrame, &picture, &image, &text,
                &memo,   &combo, &list,  &check,   &option,  &scroll};
    }
    CommandButton button{this, "button"};
    Label label{this, "label"};
    Frame frame{this, "frame"};
    Label inFrame{&frame, "inFrame"};
    PictureBox picture{this, "picture"};
    Image image{this, "image"};
    TextBox text{this, "text"};
    TextBox memo{this, "memo", -1, true};
    ComboBox combo{this, "combo"};
    ComboBox choice{this, "choice", -1, ComboBox::DropdownList};
    ListBox list{this, "list"};
    CheckBox check{this, "check"};
    OptionButton option{this, "option"};
    HScrollBar scroll{this, "scroll"};
    std::vector<std::string> events;
    std::pair<double, double> lastMove;
};

// Picks one control's events and cuts off its name: "label MouseUp" gives "MouseUp" for "label".
// The blank is part of the match, so a name does not match a longer one that begins with it.
std::vector<std::string> of(const std::vector<std::string>& events, const std::string& name) {
    std::vector<std::string> mine;
    for (const std::string& e : events)
        if (e.rfind(name + " ", 0) == 0) mine.push_back(e.substr(name.size() + 1));
    return mine;
}
} // namespace

TEST_F(FormsTest, EveryKindOfControlAnswersTheMouse) {
    KindsForm& f = form<KindsForm>();
    f.Show();
    QWidget* window = f.widget();
    using Events = std::vector<std::string>;
    struct Case {
        Control* control;
        QPoint at;       // in the control
        Events click;    // what a click gives
        Events dblClick; // what a double click gives after that
    };
    const Events releaseClick = {"MouseDown 1", "MouseUp", "Click"};
    // The second press arrives as DblClick, so there is no second MouseDown, and the release after
    // it gives no second Click. Push buttons and check boxes differ: their second release does
    // click again.
    const Events releaseDouble = {"MouseDown 1", "MouseUp", "Click", "DblClick", "MouseUp"};
    const Events signalClick = {"MouseDown 1", "MouseUp", "Click"};
    const Case cases[] = {
        {&f.button,
         {50, 15},
         signalClick,
         {"MouseDown 1", "MouseUp", "Click", "DblClick", "MouseUp", "Click"}},
        {&f.label, {20, 10}, releaseClick, releaseDouble},
        {&f.frame, {150, 100}, releaseClick, releaseDouble},
        {&f.inFrame, {10, 10}, releaseClick, releaseDouble},
        {&f.picture, {50, 30}, releaseClick, releaseDouble},
        {&f.image, {20, 20}, releaseClick, releaseDouble},
        {&f.text, {50, 12}, releaseClick, releaseDouble},
        {&f.memo, {50, 30}, releaseClick, releaseDouble},
        // A combo box's Click is a choice from its list (below).
        {&f.combo, {30, 12}, {"MouseDown 1", "MouseUp"}, {"MouseDown 1", "MouseUp", "DblClick", "MouseUp"}},
        {&f.list, {30, 8}, signalClick, releaseDouble},
        {&f.check, {8, 12}, signalClick, {"MouseDown 1", "MouseUp", "Click", "DblClick", "MouseUp", "Click"}},
        // A chosen option button is not chosen again.
        {&f.option, {8, 12}, signalClick, {"MouseDown 1", "MouseUp", "DblClick", "MouseUp"}},
        {&f.scroll, {100, 10}, releaseClick, releaseDouble},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.control->Name());
        // The cases run in order on one window, so the option button is already chosen by its
        // single click when the double click comes.
        const QPoint at = c.control->widget()->mapTo(window, c.at);
        f.events.clear();
        userClick(window, at);
        EXPECT_EQ(f.events, [&] {
            Events named;
            for (const std::string& e : c.click) named.push_back(c.control->Name() + " " + e);
            return named;
        }());
        f.events.clear();
        userDoubleClick(window, at);
        EXPECT_EQ(of(f.events, c.control->Name()), c.dblClick);
        // Equal sizes mean that filtering by name removed nothing, so neither the container nor a
        // neighbour recorded the same action.
        EXPECT_EQ(f.events.size(), of(f.events, c.control->Name()).size()); // no other control heard it
        f.events.clear();
        sendMouse(window, QEvent::MouseMove, at + QPoint(1, 0));
        EXPECT_EQ(f.events, Events{c.control->Name() + " MouseMove"});
    }
    // Positions are in the control's own scale: pixels in a pixel picture, twips elsewhere.
    f.picture.setScaleMode(ScaleMode::Pixels);
    sendMouse(window, QEvent::MouseMove, f.picture.widget()->mapTo(window, QPoint(7, 9)));
    EXPECT_EQ(f.lastMove, std::make_pair(7.0, 9.0));
    sendMouse(window, QEvent::MouseMove, f.text.widget()->mapTo(window, QPoint(7, 9)));
    // 7 * 15 = 105 and 9 * 15 = 135: the text box reports twips although the window around it is
    // in pixels.
    EXPECT_EQ(f.lastMove, std::make_pair(105.0, 135.0));
    // The right button is button 2.
    f.events.clear();
    sendMouse(window, QEvent::MouseButtonPress, f.label.widget()->mapTo(window, QPoint(5, 5)),
              Qt::RightButton);
    EXPECT_EQ(f.events, Events{"label MouseDown 2"});

    // The choice of an entry from a combo box's list, with the mouse, is its Click.
    auto* combo = static_cast<QComboBox*>(f.combo.widget());
    // The list opens as a window of its own, so the events go to its viewport and not through the
    // form. It has to be open before the place of the second entry is asked for.
    combo->showPopup();
    QAbstractItemView* view = combo->view();
    ASSERT_TRUE(view->isVisible());
    f.events.clear();
    const QPoint entry = view->visualRect(view->model()->index(1, 0)).center();
    sendMouse(view->viewport(), QEvent::MouseButtonPress, entry);
    sendMouse(view->viewport(), QEvent::MouseButtonRelease, entry);
    EXPECT_EQ(of(f.events, "combo"), Events{"Click"});
    EXPECT_EQ(f.combo.Text(), "ln(I)");
}

// ---- colours -----------------------------------------------------------------------------------------

TEST_F(FormsTest, BackColoursArePaintedFlatAndExact) {
    KindsForm& f = form<KindsForm>();
    f.Show();
    const std::vector<Control*> coloured = {&f.button, &f.label,  &f.frame, &f.picture, &f.text,  &f.memo,
                                            &f.combo,  &f.choice, &f.list,  &f.check,   &f.option};
    for (const int32_t colour : {RGB(1, 130, 255), RGB(192, 0, 0), RGB(250, 250, 12)}) {
        // The colour number holds red in its lowest byte, then green, then blue, while QRgb has
        // blue lowest, so the parts are taken out one by one: RGB(1, 130, 255) is 16744961 and
        // gives back 1, 130 and 255.
        const QRgb want = qRgb(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
        for (Control* c : coloured) {
            SCOPED_TRACE(c->Name() + " " + std::to_string(colour));
            c->BackColor(colour);
            // A picture box shows the image it keeps, so it is cleared to fill that image with the
            // new colour.
            if (auto* p = dynamic_cast<PictureBox*>(c)) p->Cls();
            const QImage shot = c->widget()->grab().toImage();
            const int w = shot.width(), h = shot.height();
            // Inside the border, away from the caption; a combo box's drop-down button keeps the
            // system's face.
            std::vector<QPoint> inside = {QPoint(4, h - 5), QPoint(w / 2, h - 4), QPoint(w - 30, h - 5)};
            // For a control 100 by 30 this adds the point 94, 15. In a combo box that lies on the
            // drop-down button, while w - 30 stays to the left of it.
            if (!dynamic_cast<ComboBox*>(c)) inside.push_back(QPoint(w - 6, h / 2));
            for (const QPoint at : inside) EXPECT_EQ(shot.pixel(at), want) << at.x() << "," << at.y();
        }
    }
}

// ---- pauses --------------------------------------------------------------------------------------------

TEST_F(FormsTest, APauseLetsPaintingThroughAndNoUserInput) {
    TestForm& f = form<TestForm>();
    f.Show();
    // Scripted timers tick only by hand, so the real ones are needed to show that a timer which is
    // due stays quiet during the pause. The mode outlives the window, so the end of the test sets
    // it back.
    setServiceMode(ServiceMode::Interactive);
    // Kept outside the window, because the clicks are read after the window has been unloaded.
    std::vector<std::string> clicks;
    int ticks = 0, paints = 0;
    f.button.onClick = [&clicks] { clicks.push_back("button"); };
    f.timer.onTimer = [&] { ++ticks; };
    struct PaintCounter : QObject {
        int* paints;
        explicit PaintCounter(int* p) : paints(p) {}
        bool eventFilter(QObject*, QEvent* e) override {
            // Counts the paint events and returns false, so the label still receives them and
            // paints itself.
            if (e->type() == QEvent::Paint) ++*paints;
            return false;
        }
    } counter(&paints);
    f.labels[0].widget()->installEventFilter(&counter);
    QCoreApplication::processEvents(); // the first painting of the shown window

    // While the program works, the user clicks the button and closes the window, the window asks to
    // be painted again, and the window's timer is due.
    QTimer::singleShot(10, [&] {
        // Runs about 10 ms into the 150 ms pause. The clicks are posted, not sent, so they wait in
        // Qt's queue, which takes ownership of the events; close() is called directly and still
        // must not unload the window yet.
        QWidget* b = f.button.widget();
        const QPoint at = b->rect().center();
        for (auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease})
            QCoreApplication::postEvent(
                b, new QMouseEvent(type, at, b->mapToGlobal(at), Qt::LeftButton,
                                   type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                                   Qt::NoModifier));
        f.widget()->close();
        // Reset just before the new caption, so that only painting asked for during the pause
        // counts.
        paints = 0;
        f.labels[0].Caption("painted during the pause");
    });
    // At 5 ms the timer falls due many times within the pause, yet ticks must stay 0. It is turned
    // off before the events held back are let through.
    f.timer.Interval(5);
    pause(150);
    f.timer.Enabled(false);
    f.labels[0].widget()->removeEventFilter(&counter);
    EXPECT_TRUE(clicks.empty());
    EXPECT_TRUE(isLoaded<TestForm>());
    EXPECT_EQ(ticks, 0);
    EXPECT_GT(paints, 0);

    // Once the work is over, what the user did arrives, in its order.
    QCoreApplication::processEvents();
    // The click comes before the close, as the user did them. From here on f must not be used,
    // since closing has unloaded the window.
    EXPECT_EQ(clicks, std::vector<std::string>{"button"});
    EXPECT_FALSE(isLoaded<TestForm>());
    setServiceMode(ServiceMode::Scripted);
}

// Clearing a picture with no name (as the model catalogue does before showing a description) reads no
// file: Qt used to say "QFSFileEngine::open: No file name specified" on standard error each time.
TEST_F(FormsTest, APictureOfNoNameClearsItWithoutAFileCall) {
    KindsForm& w = form<KindsForm>();
    // The constructor has loaded a picture, so the clearing below has something to remove.
    ASSERT_FALSE(w.image.picture().isNull());
    // Collecting starts after the window is built, so messages from its set-up are not counted.
    QtMessages stderrText;
    // The result is false because no picture was loaded, although the old one has been cleared.
    EXPECT_FALSE(w.image.Picture(""));
    EXPECT_TRUE(w.image.picture().isNull());
    EXPECT_EQ(stderrText.texts(), std::vector<std::string>{});
}
