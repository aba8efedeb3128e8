// Captions that do not fit their controls in the fonts in use, windows larger than the screen, and
// dialogs placed beside the window they are opened from.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <QFontMetrics>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>

#include "platform/forms/controls.h"
#include "platform/forms/screen.h"
#include "platform/qt_text.h"
#include "support/program_dir.h"

using namespace forms;

namespace {

// The width a caption takes in the control's font, each of its lines unbroken.
int textWidth(const Control& c, const std::string& caption) {
    const QFontMetrics m(c.widget()->font());
    int w = 0;
    for (const QString& line : toDisplayText(caption).split('\n')) w = std::max(w, m.horizontalAdvance(line));
    return w;
}

// A frame of action buttons as the workspace has them: narrow buttons with bold captions made for
// narrower fonts, a button pair on one row, and a label with a two-line status in one row above an
// empty row.
class CaptionForm : public Form {
public:
    CaptionForm() : Form("CaptionForm") {
        setScaleMode(ScaleMode::Pixels);
        setGeometryTwips(0, 0, 500 * 15, 400 * 15);
        frame.Move(10, 10, 100, 200);
        for (CommandButton* b : {&fit, &run, &hole, &go, &wraps, &boxed}) {
            b->FontName("Arial");
            b->FontBold(true);
            b->FontSize(10);
        }
        // Twips inside the frame: "Fit" then "Run" over its right end, 26 pixels wide; "hole" and "Go"
        // the same with no room left in the frame.
        fit.Caption("Fit");
        fit.Move(50, 600, 1000, 300);
        run.Caption("Run");
        run.Move(950, 600, 390, 300);
        hole.Caption("hole");
        hole.Move(50, 1000, 1000, 300);
        go.Caption("Go the whole way");
        go.Move(950, 1000, 390, 300);
        // Two lines of room: the caption breaks at its blank and needs no more width.
        wraps.Caption("store group");
        wraps.Move(50, 1400, 900, 600);
        // Between two neighbours on its row: no room at all.
        left.Move(200, 250, 40, 20);
        boxed.Caption("a caption far too long");
        boxed.Move(240, 250, 40, 20);
        right.Move(280, 250, 40, 20);

        status.FontName("Arial");
        status.FontSize(8);
        status.Caption("eval: khi2 decreased after \n\rthe increment was diminished");
        status.Move(200, 20, 100, 16);
        above.Move(200, 0, 100, 16);
        below.Move(200, 66, 100, 16);
    }
    Frame frame{this, "frame"};
    CommandButton fit{&frame, "fit"}, run{&frame, "run"}, hole{&frame, "hole"}, go{&frame, "go"};
    CommandButton wraps{&frame, "wraps"};
    Label left{this, "left"}, right{this, "right"};
    CommandButton boxed{this, "boxed"};
    Label above{this, "above"}, status{this, "status"}, below{this, "below"};
};

class FormsLayoutTest : public WindowsTest {};

} // namespace

// A caption that does not fit its control grows it into the free room beside it (and a label into the
// free room below it), never into another control nor past the frame; what the program set stays.
TEST_F(FormsLayoutTest, CaptionsGrowIntoFreeRoomOnly) {
    CaptionForm& f = form<CaptionForm>();
    const QRect inner = f.frame.innerRect();

    // "Run" needs its margins of 3 pixels on each side: it takes the room up to the frame's border.
    const QRect run = f.run.widget()->geometry();
    EXPECT_GE(run.width() - 6, textWidth(f.run, "Run"));
    EXPECT_EQ(run.left(), f.run.designRect().left());
    EXPECT_LE(run.right(), inner.right());
    EXPECT_EQ(f.run.Width(), 390); // the program's value stays
    EXPECT_EQ(f.fit.widget()->geometry(), f.fit.designRect());

    // "Go the whole way" cannot fit: it takes what the frame leaves, and no more.
    const QRect go = f.go.widget()->geometry();
    EXPECT_GT(go.width(), f.go.designRect().width());
    EXPECT_EQ(go.right(), inner.right());

    // A caption that breaks into the lines its height holds needs no more width.
    EXPECT_EQ(f.wraps.widget()->geometry(), f.wraps.designRect());

    // Neighbours on both sides: it stays as it is.
    EXPECT_EQ(f.boxed.widget()->geometry(), f.boxed.designRect());

    // The two-line status takes the free row below it, and stops short of the next label.
    const QRect status = f.status.widget()->geometry();
    const QFontMetrics m(f.status.widget()->font());
    EXPECT_GE(status.height(), 2 * m.height());
    EXPECT_LT(status.bottom(), f.below.widget()->geometry().top());
    EXPECT_EQ(status.top(), 20);
    EXPECT_EQ(f.status.Height(), 16);

    // A neighbour shown later takes its room back; hidden again, it gives it back.
    f.right.Visible(false);
    EXPECT_GT(f.boxed.widget()->width(), f.boxed.designRect().width());
    f.right.Visible(true);
    EXPECT_EQ(f.boxed.widget()->geometry(), f.boxed.designRect());

    // A new caption that fits puts the control back where the program put it.
    f.run.Caption("R");
    EXPECT_EQ(f.run.widget()->geometry(), f.run.designRect());
}

namespace {
class Tall : public Form {
public:
    Tall() : Form("Tall") {
        setScaleMode(ScaleMode::Pixels);
        setGeometryTwips(0, 0, 1200 * 15, 1020 * 15);
        last.Caption("OK");
        last.Move(20, 990, 80, 25);
    }
    CommandButton last{this, "last"};
};
class Wide : public Form {
public:
    Wide() : Form("Wide") {
        setScaleMode(ScaleMode::Pixels);
        setGeometryTwips(0, 0, 1627 * 15, 840 * 15);
        last.Move(1500, 100, 120, 300);
    }
    Frame last{this, "last"};
};
class Small : public Form {
public:
    Small() : Form("Small") { setGeometryTwips(1500 * 15, 900 * 15, 400 * 15, 300 * 15); }
};

QRect windowRect(const Form& f) {
    return f.widget()->frameGeometry();
}

// What the window shows of a control, on the screen.
QRect onScreen(const Control& c) {
    const QWidget* view = c.ParentForm()->scrollArea()->viewport();
    const QRect r(c.widget()->mapTo(view, QPoint(0, 0)), c.widget()->size());
    return r.intersected(view->rect())
        .translated(view->mapTo(c.ParentForm()->widget(), QPoint(0, 0)) + c.ParentForm()->widget()->pos());
}
} // namespace

// A window larger than the area of the screen that windows may take is made as large as that area; its
// scroll bars reach every control. A window that fits shows whole, and every window stays on the area.
TEST_F(FormsLayoutTest, WindowsLargerThanTheScreenScroll) {
    setScreen({15, 15, 1600 * 15, 1000 * 15});
    const QRect screen(0, 0, 1600, 1000);

    Tall& tall = form<Tall>();
    tall.Show();
    EXPECT_EQ(windowRect(tall).height(), 1000); // its frame included
    EXPECT_TRUE(tall.scrolls());
    EXPECT_EQ(tall.ScaleHeight(), 1020);                                   // the client area keeps its size
    EXPECT_TRUE(tall.scrollArea()->horizontalScrollBar()->maximum() == 0); // the bar's width was added
    EXPECT_FALSE(screen.contains(onScreen(tall.last)) &&
                 onScreen(tall.last).size() == tall.last.widget()->size());
    tall.scrollArea()->ensureWidgetVisible(tall.last.widget());
    EXPECT_EQ(onScreen(tall.last).size(), tall.last.widget()->size());
    EXPECT_TRUE(screen.contains(onScreen(tall.last)));
    // The picture of the window holds the whole client area, scrolled or not.
    EXPECT_EQ(tall.clientImage().size(), QSize(1200, 1020));

    Wide& wide = form<Wide>();
    wide.Show();
    EXPECT_EQ(windowRect(wide).width(), 1600);
    EXPECT_TRUE(wide.scrolls());
    wide.scrollArea()->horizontalScrollBar()->setValue(wide.scrollArea()->horizontalScrollBar()->maximum());
    EXPECT_TRUE(screen.contains(onScreen(wide.last)));
    EXPECT_EQ(onScreen(wide.last).size(), wide.last.widget()->size());

    // A task bar takes part of the screen.
    unload<Wide>();
    setScreen({15, 15, 1920 * 15, 1080 * 15, 0, 0, 1920 * 15, 1040 * 15});
    Tall& again = form<Tall>();
    again.Height(1000 * 15);
    EXPECT_FALSE(again.scrolls());
    EXPECT_EQ(again.widget()->height(), 1000);
    again.Height(1060 * 15);
    EXPECT_TRUE(again.scrolls());
    EXPECT_EQ(windowRect(again).height(), 1040);

    // One that fits is not touched, and is moved onto the screen when placed beyond its edge.
    setScreen({15, 15, 1600 * 15, 1000 * 15});
    Small& small = form<Small>();
    small.Show();
    EXPECT_FALSE(small.scrolls());
    EXPECT_EQ(small.widget()->size(), QSize(400, 300));
    EXPECT_EQ(windowRect(small).bottomRight(), QPoint(1599, 999));
    EXPECT_EQ(small.Left(), 1500 * 15); // where the program put it
}

namespace {
// An input window with its controls at the top left and a button at the top right, and a dialog that
// was never placed (at the top left corner of the screen).
class Opener : public Form {
public:
    Opener() : Form("Opener") {
        setScaleMode(ScaleMode::Pixels);
        setGeometryTwips(0, 0, 1250 * 15, 1000 * 15);
        for (int i = 0; i < 8; ++i) rows[i].Move(10, 10 + 60 * i, 900, 40);
        quit.Move(1150, 10, 90, 25);
        hidden.Move(1150, 900, 90, 25);
        hidden.Visible(false);
    }
    ControlArray<TextBox> rows{this, "rows", {0, 1, 2, 3, 4, 5, 6, 7}};
    CommandButton quit{this, "quit"};
    CommandButton hidden{this, "hidden"};
};
class Dialog : public Form {
public:
    Dialog() : Form("Dialog") { setGeometryTwips(0, 0, 474 * 15, 454 * 15); }
};
class Centred : public Form {
public:
    Centred() : Form("Centred") {
        setGeometryTwips(0, 0, 712 * 15, 458 * 15);
        setCentred(true);
    }
};
class Low : public Form {
public:
    Low() : Form("Low") { setGeometryTwips(600, 8400, 520 * 15, 260 * 15); }
};
} // namespace

// A dialog opened from a window goes beside it when the screen has room, as near its own place as it
// can; otherwise where it covers none (or the fewest) of that window's visible controls.
TEST_F(FormsLayoutTest, ADialogLeavesItsOpenersControlsInSight) {
    setScreen({15, 15, 1600 * 15, 1000 * 15});

    // No room beside the input window: the corner where it covers no control (the hidden one does not
    // count), not the top right one that covers "quit".
    Opener& opener = form<Opener>();
    opener.Show();
    Dialog& dialog = form<Dialog>();
    dialog.placeBeside(opener);
    dialog.Show();
    EXPECT_EQ(windowRect(dialog).bottomRight(), QPoint(1599, 999));
    for (int i = 0; i < 8; ++i) EXPECT_FALSE(windowRect(dialog).intersects(onScreen(opener.rows[i])));
    EXPECT_FALSE(windowRect(dialog).intersects(onScreen(opener.quit)));

    // Room below a centred window: the low dialog goes just under it, the nearest clear place.
    Centred& centred = form<Centred>();
    centred.Show();
    Low& low = form<Low>();
    low.placeBeside(centred);
    low.Show();
    EXPECT_FALSE(windowRect(low).intersects(windowRect(centred)));
    EXPECT_EQ(windowRect(low).top(), windowRect(centred).bottom() + 1);
    EXPECT_EQ(windowRect(low).left(), 40);

    // Already clear: it stays where it is.
    const QPoint before = windowRect(low).topLeft();
    low.placeBeside(centred);
    EXPECT_EQ(windowRect(low).topLeft(), before);
}

// A place or size computed from a scale not yet known (the program divides by it) is infinite or not a
// number: it shows as none, and the room left to its neighbours stays sane.
TEST_F(FormsLayoutTest, SizesThatAreNoNumberOfPixelsShowAsNone) {
    CaptionForm& f = form<CaptionForm>();
    const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
    f.boxed.Move(240, 250, inf, nan);
    EXPECT_EQ(f.boxed.designRect(), QRect(240, 250, 0, 0));
    EXPECT_EQ(f.boxed.shownRect().height(), 0);
    f.left.Move(-inf, nan, 40, 20);
    EXPECT_EQ(f.left.designRect(), QRect(0, 0, 40, 20));
    // The caption that did not fit still finds what room there is.
    f.status.Caption("a caption far too long for its label, which grows into the room beside it");
    EXPECT_GE(f.status.widget()->width(), f.status.designRect().width());
}
