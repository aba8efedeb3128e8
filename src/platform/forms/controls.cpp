/*
 * Presents Qt widgets as form controls whose properties are read and set through overloaded
 * methods. A control's constructor builds its widget in the parent's child area, connects the
 * widget's signals to the control's handlers and passes it to attach; later methods cast widget_
 * back to that type unchecked. Setters keep the value in the control and bring the widget into
 * line, often with its signals blocked so that code does not set off a user's event. Timer, Menu
 * and CommonDialog work without widget_: on a QTimer, on menu actions and on a file dialog
 * request.
 */
#include "platform/forms/controls.h"

#include <algorithm>
#include <cmath>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QStyleOptionFocusRect>
#include <QStylePainter>
#include <QTimer>
#include <qdrawutil.h>

#include "platform/forms/file_dialog.h"
#include "platform/forms/message_box.h"
#include "platform/forms/pause.h"
#include "platform/gdi/gdi.h"
#include "platform/qt_text.h"

namespace forms {

namespace {
// Without a container the widget gets no Qt parent, which makes it a window of its own.
QWidget* areaOf(Container* parent) {
    return parent ? parent->childArea() : nullptr;
}

// The colour picture boxes and windows take when the program sets none (the system's button face).
constexpr int32_t kButtonFace = RGB(240, 240, 240);

// 1 is right and 2 is centre; every other value counts as left.
Qt::Alignment horizontal(int alignment) {
    return alignment == 1 ? Qt::AlignRight : alignment == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
}

// The narrowest text width from `width` on at which `text`, broken at blanks as the control breaks it,
// fits `height` pixels with no word cut: `width` itself when it fits there, the width of its longest
// line when it fits nowhere.
int widthToFit(const QFont& font, const QString& text, int width, int height, Qt::Alignment alignment) {
    const QFontMetrics metrics(font);
    int longest = 0, widestWord = 0;
    for (const QString& line : text.split('\n')) {
        longest = std::max(longest, metrics.horizontalAdvance(line));
        for (const QString& word : line.split(' ', Qt::SkipEmptyParts))
            widestWord = std::max(widestWord, metrics.horizontalAdvance(word));
    }
    // When the longest line fits, nothing has to be broken and the height is not looked at.
    if (longest <= width) return width;
    const auto fits = [&](int w) {
        const int flags = static_cast<int>(alignment) | Qt::AlignTop | Qt::TextWordWrap;
        // The rectangle is about a million pixels tall, so the measured height is that of the text
        // and not of the rectangle.
        return metrics.boundingRect(QRect(0, 0, w, 1 << 20), flags, text).height() <= height;
    };
    // Starting at the widest word keeps a word from being cut, even where a narrower width would
    // give the right height.
    int low = std::max(width, widestWord);
    if (fits(low)) return low;
    if (!fits(longest)) return longest;
    // fits(high) holds, fits(low) does not.
    int high = longest;
    // Halves the gap until the two are neighbours. From 60 and 100 the first try is 80; if that
    // fits, the next is 70, and `high` ends as the narrowest width found to fit.
    while (high - low > 1) {
        const int mid = low + (high - low) / 2;
        (fits(mid) ? high : low) = mid;
    }
    return high;
}

// The picture of a file; none for no name, as loading "" gives on Windows (it is no file to open).
QImage pictureFile(const std::string& path) {
    return path.empty() ? QImage() : QImage(QString::fromStdString(path));
}
} // namespace

// ---- CommandButton -------------------------------------------------------------------------------

namespace {
// The raised and sunken edges of a coloured button, in the system's 3D colours whatever its face.
QPalette edgesAround(const QColor& face) {
    // The palette derived from the face would tint the edges with it; the fixed greys below
    // replace those roles.
    QPalette p(face);
    p.setColor(QPalette::Light, QColor(255, 255, 255));
    p.setColor(QPalette::Midlight, QColor(227, 227, 227));
    p.setColor(QPalette::Mid, QColor(160, 160, 160));
    p.setColor(QPalette::Dark, QColor(160, 160, 160));
    p.setColor(QPalette::Shadow, QColor(105, 105, 105));
    return p;
}

// A button whose caption breaks into lines at blanks when it is wider than the button, as the
// program's captions ("   Help for     beginners off") expect. A button given a back colour shows it
// flat and exact, within raised edges (sunken while pressed); the others are drawn by the style.
class WrappingButton : public QPushButton {
public:
    using QPushButton::QPushButton;
    void setFace(const QColor& face) {
        // An invalid colour gives the button back to the style, as paintEvent tests only
        // isValid().
        face_ = face;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QStylePainter p(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        const QString caption = option.text;
        // The style would draw the caption on one line, so it is taken out of the option and drawn
        // last, with word wrap. The icon stays in the option for the style to draw.
        option.text.clear();
        const bool sunken = isDown() || isChecked();
        if (face_.isValid()) {
            const QBrush fill(face_);
            qDrawWinButton(&p, rect(), edgesAround(face_), sunken, &fill);
            if (!option.icon.isNull()) {
                const QPixmap picture = option.icon.pixmap(option.iconSize);
                // The size is in layout pixels, not the pixmap's own, so the picture is centred
                // properly on a scaled screen too.
                QRect at(QPoint(), picture.deviceIndependentSize().toSize());
                at.moveCenter(rect().center());
                p.drawPixmap(at.topLeft(), picture);
            }
            if (hasFocus()) {
                QStyleOptionFocusRect focus;
                focus.initFrom(this);
                focus.rect = rect().adjusted(4, 4, -4, -4);
                focus.backgroundColor = face_;
                p.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
            }
        } else {
            p.drawControl(QStyle::CE_PushButton, option);
        }
        // captionWidth counts on this margin: 6 pixels in all across and 4 down. The two must be
        // changed together.
        QRect area = rect().adjusted(3, 2, -3, -2);
        // The caption moves with the sunken face; for the other buttons no shift is made here.
        if (face_.isValid() && sunken) area.translate(1, 1);
        p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
        if (!option.icon.isNull()) return; // a picture button shows its picture
        p.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, caption);
    }

private:
    QColor face_; // invalid: the style's own face
};
} // namespace

CommandButton::CommandButton(Container* parent, std::string name, int index)
    : Control(parent, std::move(name), index) {
    // applyColors casts widget_ to WrappingButton, so no plain QPushButton may be put here.
    auto* w = new WrappingButton(areaOf(parent));
    QObject::connect(w, &QPushButton::clicked, [this] { Click(); });
    attach(w);
}

CommandButton::~CommandButton() {
    // The form keeps a pointer to its cancel button, which would be left pointing at a destroyed
    // control.
    Cancel(false);
}

// The property lives in the form, which holds one cancel control: giving it to another button
// takes it from this one without any call here.
bool CommandButton::Cancel() const {
    const Form* f = ParentForm();
    return f && f->cancelControl() == this;
}

void CommandButton::Cancel(bool v) {
    Form* f = ParentForm();
    if (!f) return;
    // Switching off counts only for the button that holds the role, so Cancel(false) on another
    // one leaves the form's choice alone.
    if (v)
        f->cancelControl(this);
    else if (f->cancelControl() == this)
        f->cancelControl(nullptr);
}

void CommandButton::Caption(const std::string& v) {
    // The caption is kept as it was given, because the widget holds only what toDisplayText made
    // of it; copying and measuring start from caption_.
    caption_ = v;
    static_cast<QPushButton*>(widget_)->setText(toDisplayText(v));
    captionChanged();
}

bool CommandButton::Picture(const std::string& path) {
    auto* w = static_cast<QPushButton*>(widget_);
    const QImage picture = pictureFile(path);
    // An empty path or a file that cannot be read takes the present picture away and returns
    // false; otherwise the icon size is set to the picture's, so that it is not shrunk to the
    // style's icon size.
    w->setIcon(picture.isNull() ? QIcon() : QIcon(QPixmap::fromImage(picture)));
    if (!picture.isNull()) w->setIconSize(picture.size());
    captionChanged();
    return !picture.isNull();
}

// The caption is drawn centred inside a margin of 3 pixels across and 2 down (WrappingButton); a button
// that shows a picture shows no caption.
int CommandButton::captionWidth(QSize design) const {
    const auto* w = static_cast<const QPushButton*>(widget_);
    // 0 means that there is no caption to make room for, as against the design width, which means
    // that it fits.
    if (caption_.empty() || !w->icon().isNull()) return 0;
    const int text = design.width() - 6;
    const int needed =
        widthToFit(w->font(), toDisplayText(caption_), text, design.height() - 4, Qt::AlignHCenter);
    // The 7 is the margin of 6 and one pixel to spare: a button designed 80 wide has 74 for text,
    // and a caption needing 90 asks for 97.
    return needed > text ? needed + 7 : design.width();
}

void CommandButton::applyColors() {
    // The base class goes first; then the face is passed on, an invalid QColor standing for the
    // default colour.
    Control::applyColors();
    if (widget_)
        static_cast<WrappingButton*>(widget_)->setFace(backColor_ != kDefaultColor ? toQColor(backColor_)
                                                                                   : QColor());
}

void CommandButton::copyPropertiesFrom(const Control& other) {
    Control::copyPropertiesFrom(other);
    // Another kind of control passes on only what the base class copies. The picture and the
    // cancel role are not copied here.
    if (auto* o = dynamic_cast<const CommandButton*>(&other)) Caption(o->caption_);
}

// ---- Label ---------------------------------------------------------------------------------------

Label::Label(Container* parent, std::string name, int index) : Control(parent, std::move(name), index) {
    auto* w = new QLabel(areaOf(parent));
    // A label breaks its caption at its own width, as the program's labels always did.
    w->setWordWrap(true);
    w->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    attach(w);
}

void Label::Caption(const std::string& v) {
    caption_ = v;
    static_cast<QLabel*>(widget_)->setText(toDisplayText(v));
    captionChanged();
}

void Label::Alignment(int a) {
    alignment_ = a;
    static_cast<QLabel*>(widget_)->setAlignment(horizontal(a) | Qt::AlignTop);
    captionChanged();
}

void Label::WordWrap(bool v) {
    // Only remembered: the widget goes on wrapping as the constructor set it.
    wordWrap_ = v;
}

void Label::BorderStyle(int v) {
    borderStyle_ = v;
    // Any value but 0 draws the sunken panel. Its frame takes room from the text, so the caption
    // has to be measured again.
    static_cast<QLabel*>(widget_)->setFrameStyle(v ? QFrame::Panel | QFrame::Sunken : QFrame::NoFrame);
    captionChanged();
}

int Label::border() const {
    return static_cast<const QLabel*>(widget_)->frameWidth();
}

int Label::captionWidth(QSize design) const {
    if (caption_.empty()) return 0;
    const int b = border();
    const int text = design.width() - 2 * b;
    // Measured inside the frame on both sides: with a border of 1 a label 100 wide has 98 for
    // text, and a caption needing 120 asks for 120 + 2 + 1 = 123.
    const int needed = widthToFit(widget_->font(), toDisplayText(caption_), text, design.height() - 2 * b,
                                  horizontal(alignment_));
    return needed > text ? needed + 2 * b + 1 : design.width();
}

int Label::captionHeight(int width) const {
    if (caption_.empty()) return 0;
    const int b = border();
    const QFontMetrics metrics(widget_->font());
    const int flags = static_cast<int>(horizontal(alignment_)) | Qt::AlignTop | Qt::TextWordWrap;
    // The height of the caption wrapped at `width`, with the border added back. The text width is
    // held to at least 1, so a label narrower than its borders still gives a usable rectangle.
    return metrics
               .boundingRect(QRect(0, 0, std::max(1, width - 2 * b), 1 << 20), flags, toDisplayText(caption_))
               .height() +
           2 * b;
}

bool Label::clicksOnRelease() const {
    return true;
}

void Label::copyPropertiesFrom(const Control& other) {
    Control::copyPropertiesFrom(other);
    if (auto* o = dynamic_cast<const Label*>(&other)) {
        // The setters are used so that the widget follows the copied values.
        Caption(o->caption_);
        Alignment(o->alignment_);
        BorderStyle(o->borderStyle_);
        wordWrap_ = o->wordWrap_;
    }
}

// ---- TextBox -------------------------------------------------------------------------------------

TextBox::TextBox(Container* parent, std::string name, int index, bool multiLine)
    : Control(parent, std::move(name), index), multiLine_(multiLine) {
    // multiLine_ decides here which widget is built, and every later cast depends on it, so it
    // must not change during the control's life.
    if (multiLine_) {
        auto* w = new QPlainTextEdit(areaOf(parent));
        QObject::connect(w, &QPlainTextEdit::textChanged, [this] { fire(onChange); });
        attach(w);
    } else {
        auto* w = new QLineEdit(areaOf(parent));
        // Only the user's edits: a text set by code is not signalled here.
        QObject::connect(w, &QLineEdit::textEdited, [this] { typed_ = true; });
        // Unlike textEdited this comes for texts set by code too, so the Change handler runs for
        // both.
        QObject::connect(w, &QLineEdit::textChanged, [this] { fire(onChange); });
        attach(w);
    }
}

std::string TextBox::Text() const {
    if (multiLine_) return static_cast<QPlainTextEdit*>(widget_)->toPlainText().toStdString();
    return static_cast<QLineEdit*>(widget_)->text().toStdString();
}

void TextBox::Text(const std::string& v) {
    typed_ = false;          // the program's text from now on, even where it is the one the user typed
    if (v == Text()) return; // no change, no Change event
    // No handler is called from here: the widget's textChanged signal runs onChange.
    if (multiLine_)
        static_cast<QPlainTextEdit*>(widget_)->setPlainText(toDisplayText(v));
    else
        static_cast<QLineEdit*>(widget_)->setText(QString::fromStdString(v));
}

void TextBox::Locked(bool v) {
    locked_ = v;
    if (multiLine_)
        static_cast<QPlainTextEdit*>(widget_)->setReadOnly(v);
    else
        static_cast<QLineEdit*>(widget_)->setReadOnly(v);
}

void TextBox::Alignment(int a) {
    alignment_ = a;
    // For a multi-line box the value is only remembered.
    if (!multiLine_) static_cast<QLineEdit*>(widget_)->setAlignment(horizontal(a) | Qt::AlignVCenter);
}

void TextBox::copyPropertiesFrom(const Control& other) {
    Control::copyPropertiesFrom(other);
    if (auto* o = dynamic_cast<const TextBox*>(&other)) {
        // The text itself is not copied here, nor whether the user typed it.
        Locked(o->locked_);
        Alignment(o->alignment_);
    }
}

// ---- Frame ---------------------------------------------------------------------------------------

namespace {
// A frame as the program's windows were designed with: the back colour over the whole frame, an etched
// line around it whose top runs through the middle of the caption, the caption on that line at the
// left. Controls are placed from the frame's outer corner, so a control at the design top of its
// frame's first row lies under the caption, not across it.
class CaptionFrame : public QGroupBox {
public:
    using QGroupBox::QGroupBox;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QFontMetrics metrics(font());
        const QString caption = title();
        // The line runs at half the caption's height, at 8 for a font 16 high, and at the very top
        // when there is no caption.
        const int lineY = caption.isEmpty() ? 0 : metrics.height() / 2;
        if (!isFlat()) {
            // Two rectangles one pixel apart make the etched look. drawRect reaches one pixel past
            // the size it is given, hence the reductions: in a frame 100 wide the dark one covers
            // columns 0 to 98 and the light one 1 to 99.
            const QRect edge = rect().adjusted(0, lineY, -1, -1);
            p.setPen(QColor(160, 160, 160));
            p.drawRect(edge.adjusted(0, 0, -1, -1));
            p.setPen(QColor(255, 255, 255));
            p.drawRect(edge.adjusted(1, 1, 0, 0));
        }
        if (caption.isEmpty()) return;
        // The caption begins 7 pixels in and is cut off at the frame's right edge.
        const QRect text(7, 0, std::min(width() - 7, metrics.horizontalAdvance(caption) + 2),
                         metrics.height());
        // Painted over the line already drawn, so that it stops at the caption instead of running
        // through it.
        p.fillRect(text, palette().brush(QPalette::Window));
        p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
        p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, caption);
    }
};
} // namespace

Frame::Frame(Container* parent, std::string name, int index) : Container(parent, std::move(name), index) {
    auto* w = new CaptionFrame(areaOf(parent));
    w->setAutoFillBackground(true); // a frame hides what lies beneath it
    attach(w);
}

void Frame::Caption(const std::string& v) {
    caption_ = v;
    static_cast<QGroupBox*>(widget_)->setTitle(toDisplayText(v));
}

void Frame::BorderStyle(int v) {
    borderStyle_ = v;
    // CaptionFrame reads flat as "no line"; the caption is still drawn.
    static_cast<QGroupBox*>(widget_)->setFlat(v == 0);
}

bool Frame::clicksOnRelease() const {
    return true;
}

QRect Frame::innerRect() const {
    // Two pixels a side, the thickness of the etched line; the caption's height is not taken off.
    return Container::innerRect().adjusted(2, 2, -2, -2);
}

void Frame::copyPropertiesFrom(const Control& other) {
    Control::copyPropertiesFrom(other);
    if (auto* o = dynamic_cast<const Frame*>(&other)) {
        Caption(o->caption_);
        BorderStyle(o->borderStyle_);
    }
}

// ---- ComboBox ------------------------------------------------------------------------------------

namespace {
// A combo box given a back colour shows it flat in its text field; its drop-down button keeps the
// system's face.
class FlatCombo : public QComboBox {
public:
    using QComboBox::QComboBox;
    void setFace(const QColor& face) {
        face_ = face;
        update();
    }

protected:
    void paintEvent(QPaintEvent* e) override {
        // Without a colour of its own the box is left wholly to the style.
        if (!face_.isValid()) {
            QComboBox::paintEvent(e);
            return;
        }
        QStylePainter p(this);
        QStyleOptionComboBox option;
        initStyleOption(&option);
        // The button colour comes from the application's palette, as the widget's own may carry
        // the back colour.
        option.palette.setColor(QPalette::Button, QApplication::palette(this).color(QPalette::Button));
        p.drawComplexControl(QStyle::CC_ComboBox, option);
        // An editable box's field is its line edit, which paints the colour itself.
        if (!isEditable())
            p.fillRect(
                style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this),
                face_);
        // The label comes last, since the fill above would otherwise cover the chosen text.
        p.drawControl(QStyle::CE_ComboBoxLabel, option);
    }

private:
    QColor face_;
};
} // namespace

ComboBox::ComboBox(Container* parent, std::string name, int index, Style style)
    : Control(parent, std::move(name), index), style_(style) {
    auto* w = new FlatCombo(areaOf(parent));
    w->setEditable(style_ == DropdownCombo);
    // Otherwise Enter in an editable box would add the typed text to the widget's list, and its
    // positions would no longer match items_.
    w->setInsertPolicy(QComboBox::NoInsert);
    // A choice made by the user: a choice made in code runs no handler.
    QObject::connect(w, &QComboBox::activated, [this](int) { Click(); });
    // Only an editable box has a line edit. textEdited comes from typing alone, so Text(v) does
    // not run onChange.
    if (w->lineEdit())
        QObject::connect(w->lineEdit(), &QLineEdit::textEdited, [this](const QString&) { fire(onChange); });
    attach(w);
}

void ComboBox::AddItem(const std::string& item) {
    AddItem(item, ListCount());
}

void ComboBox::AddItem(const std::string& item, int at) {
    // A position outside the list goes to the nearer end: -1 to the front, anything past the last
    // item to the back.
    at = std::clamp(at, 0, ListCount());
    items_.insert(items_.begin() + at, item);
    auto* w = static_cast<QComboBox*>(widget_);
    const QSignalBlocker block(w);
    // Qt selects the first item put into an empty box, which would overwrite what stands in an
    // editable field; the text is therefore taken before the insertion and put back after it.
    const QString text = w->currentText();
    w->insertItem(at, QString::fromStdString(item));
    if (style_ == DropdownCombo) w->setEditText(text);
    if (ListIndex() < 0) w->setCurrentIndex(-1);
}

void ComboBox::RemoveItem(int at) {
    if (at < 0 || at >= ListCount()) return;
    // items_ and the widget are shortened at the same position, as List reads the one and
    // ListIndex the other.
    items_.erase(items_.begin() + at);
    auto* w = static_cast<QComboBox*>(widget_);
    const QSignalBlocker block(w);
    w->removeItem(at);
}

void ComboBox::Clear() {
    items_.clear();
    auto* w = static_cast<QComboBox*>(widget_);
    const QSignalBlocker block(w);
    w->clear();
}

const std::string& ComboBox::List(int i) const {
    // The result is a reference, so a position outside the list needs a string that outlives the
    // call. A reference to an item holds only until the list is next changed.
    static const std::string none;
    return i >= 0 && i < ListCount() ? items_[static_cast<size_t>(i)] : none;
}

int ComboBox::ListIndex() const {
    return static_cast<QComboBox*>(widget_)->currentIndex();
}

void ComboBox::ListIndex(int i) {
    auto* w = static_cast<QComboBox*>(widget_);
    const QSignalBlocker block(w);
    // Any position outside the list means no choice. The signals are blocked while it is set.
    w->setCurrentIndex(i >= 0 && i < ListCount() ? i : -1);
}

std::string ComboBox::Text() const {
    return static_cast<QComboBox*>(widget_)->currentText().toStdString();
}

void ComboBox::Text(const std::string& v) {
    auto* w = static_cast<QComboBox*>(widget_);
    const QSignalBlocker block(w);
    const int at = w->findText(QString::fromStdString(v), Qt::MatchExactly);
    if (style_ == DropdownCombo) {
        // The index goes first, because setting it rewrites the field: a text not in the list
        // gives -1, which empties the field, and the next line then puts the text in.
        w->setCurrentIndex(at);
        w->setEditText(QString::fromStdString(v));
    } else if (at >= 0) {
        // A box that cannot be edited keeps its present choice when the text is not in its list.
        w->setCurrentIndex(at);
    }
}

void ComboBox::applyColors() {
    Control::applyColors();
    if (widget_)
        static_cast<FlatCombo*>(widget_)->setFace(backColor_ != kDefaultColor ? toQColor(backColor_)
                                                                              : QColor());
}

void ComboBox::copyPropertiesFrom(const Control& other) {
    Control::copyPropertiesFrom(other);
    if (auto* o = dynamic_cast<const ComboBox*>(&other)) {
        // The items are replaced through AddItem, so that list and widget stay in step; the choice
        // is not copied.
        Clear();
        for (const auto& item : o->items_) AddItem(item);
    }
}

// ---- ListBox -------------------------------------------------------------------------------------

ListBox::ListBox(Container* parent, std::string name, int index, bool multiSelect)
    : Control(parent, std::move(name), index), multiSelect_(multiSelect) {
    auto* w = new QListWidget(areaOf(parent));
    // With MultiSelection each click switches one item on or off and leaves the others; otherwise
    // a click moves the single selection.
    w->setSelectionMode(multiSelect_ ? QAbstractItemView::MultiSelection
                                     : QAbstractItemView::SingleSelection);
    // A double click anywhere in the list is reported by the event router, like every control's.
    QObject::connect(w, &QListWidget::itemClicked, [this](QListWidgetItem*) { Click(); });
    attach(w);
}

void ListBox::AddItem(const std::string& item) {
    items_.push_back(item);
    static_cast<QListWidget*>(widget_)->addItem(QString::fromStdString(item));
}

void ListBox::RemoveItem(int at) {
    if (at < 0 || at >= ListCount()) return;
    items_.erase(items_.begin() + at);
    // takeItem hands the item over to the caller, so it must be deleted here.
    delete static_cast<QListWidget*>(widget_)->takeItem(at);
}

void ListBox::Clear() {
    items_.clear();
    static_cast<QListWidget*>(widget_)->clear();
}

const std::string& ListBox::List(int i) const {
    static const std::string none;
    return i >= 0 && i < ListCount() ? items_[static_cast<size_t>(i)] : none;
}

int ListBox::ListIndex() const {
    // The current row, which in a multi-select list need not be a selected one; Selected tells
    // that.
    return static_cast<QListWidget*>(widget_)->currentRow();
}

void ListBox::ListIndex(int i) {
    auto* w = static_cast<QListWidget*>(widget_);
    // Only itemClicked is connected, so setting the row from code runs no handler and needs no
    // blocker.
    w->setCurrentRow(i >= 0 && i < ListCount() ? i : -1);
}

bool ListBox::Selected(int i) const {
    // item() gives null for a position outside the list, which reads as not selected and is
    // ignored when setting.
    auto* item = static_cast<QListWidget*>(widget_)->item(i);
    return item && item->isSelected();
}

void ListBox::Selected(int i, bool v) {
    if (auto* item = static_cast<QListWidget*>(widget_)->item(i)) item->setSelected(v);
}

std::string ListBox::Text() const {
    // With no current row ListIndex is -1, for which List gives the empty string.
    return List(ListIndex());
}

void ListBox::copyPropertiesFrom(const Control& other) {
    Control::copyPropertiesFrom(other);
    if (auto* o = dynamic_cast<const ListBox*>(&other)) {
        Clear();
        for (const auto& item : o->items_) AddItem(item);
    }
}

// ---- CheckBox ------------------------------------------------------------------------------------

CheckBox::CheckBox(Container* parent, std::string name, int index) : Control(parent, std::move(name), index) {
    auto* w = new QCheckBox(areaOf(parent));
    // clicked is not sent by setCheckState; the user's click goes through Value, which runs the
    // handler.
    QObject::connect(w, &QCheckBox::clicked, [this](bool checked) { Value(checked ? 1 : 0); });
    attach(w);
}

void CheckBox::Caption(const std::string& v) {
    caption_ = v;
    static_cast<QCheckBox*>(widget_)->setText(toDisplayText(v));
    captionChanged();
}

// The box and its caption on one line.
int CheckBox::captionWidth(QSize design) const {
    // The design width is the least: designed 90 wide, a box whose hint is 104 asks for 104, and
    // one whose hint is 70 stays at 90.
    return caption_.empty() ? 0 : std::max(design.width(), widget_->sizeHint().width());
}

void CheckBox::Value(int v) {
    // 0 is unchecked, 1 checked and 2 the middle state; other values go to the nearer end.
    v = std::clamp(v, 0, 2);
    auto* w = static_cast<QCheckBox*>(widget_);
    {
        const QSignalBlocker block(w);
        w->setCheckState(v == 0 ? Qt::Unchecked : v == 1 ? Qt::Checked : Qt::PartiallyChecked);
    }
    // Compared with value_ and not with the widget, which the user's click has already changed.
    // From 0, a click gives Value(1) and one Click(); setting 1 again gives none. A change made by
    // code runs the handler as well.
    if (v == value_) return;
    value_ = v;
    Click();
}

void CheckBox::copyPropertiesFrom(const Control& other) {
    Control::copyPropertiesFrom(other);
    // The state is not set here, as Value could run the click handler.
    if (auto* o = dynamic_cast<const CheckBox*>(&other)) Caption(o->caption_);
}

// ---- OptionButton --------------------------------------------------------------------------------

OptionButton::OptionButton(Container* parent, std::string name, int index)
    : Control(parent, std::move(name), index) {
    auto* w = new QRadioButton(areaOf(parent));
    w->setAutoExclusive(false); // the container's group is kept here, across control arrays too
    // Without Qt's own grouping a click on the chosen button would switch it off; passing true
    // whatever the new state is switches it on again.
    QObject::connect(w, &QRadioButton::clicked, [this](bool) { Value(true); });
    attach(w);
}

void OptionButton::Caption(const std::string& v) {
    caption_ = v;
    static_cast<QRadioButton*>(widget_)->setText(toDisplayText(v));
    captionChanged();
}

int OptionButton::captionWidth(QSize design) const {
    return caption_.empty() ? 0 : std::max(design.width(), widget_->sizeHint().width());
}

void OptionButton::Value(bool v) {
    auto* w = static_cast<QRadioButton*>(widget_);
    {
        const QSignalBlocker block(w);
        // Written before the comparison below, because the widget may differ from value_ after a
        // click on the button already chosen.
        w->setChecked(v);
    }
    if (v == value_) return;
    value_ = v;
    // Switching off chooses no other button and runs no handler, so a group can be left with none
    // chosen.
    if (!v) return;
    // The group is all the option buttons that are direct children of the same container.
    if (parent_)
        for (Control* sibling : parent_->children())
            if (auto* o = dynamic_cast<OptionButton*>(sibling); o && o != this && o->value_) {
                // Set directly rather than through Value(false), with the sibling's signals
                // blocked.
                o->value_ = false;
                const QSignalBlocker block(o->widget_);
                static_cast<QRadioButton*>(o->widget_)->setChecked(false);
            }
    // Runs last, so that the handler already finds the other buttons of the group off.
    Click();
}

void OptionButton::copyPropertiesFrom(const Control& other) {
    Control::copyPropertiesFrom(other);
    if (auto* o = dynamic_cast<const OptionButton*>(&other)) Caption(o->caption_);
}

// ---- PictureBox ----------------------------------------------------------------------------------

namespace {
// Paints the box's persistent image.
class PictureWidget : public QWidget {
public:
    // Keeps the address of the control's image, not a copy: whatever is drawn there shows at the
    // next repaint.
    PictureWidget(QWidget* parent, const QImage* image) : QWidget(parent), image_(image) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        if (!image_->isNull()) p.drawImage(0, 0, *image_);
    }

private:
    const QImage* image_;
};
} // namespace

PictureBox::PictureBox(Container* parent, std::string name, int index)
    : Container(parent, std::move(name), index) {
    backColor_ = kButtonFace;
    // image_ must stay the same object for as long as the widget lives.
    attach(new PictureWidget(areaOf(parent), &image_));
}

double PictureBox::ScaleWidth() const {
    // width_ is in twips: at 15 twips a pixel, 1500 gives 100 in pixel mode and 1500 otherwise.
    return width_ / (scaleMode_ == ScaleMode::Pixels ? twipsPerPixelX() : 1.0);
}
double PictureBox::ScaleHeight() const {
    return height_ / (scaleMode_ == ScaleMode::Pixels ? twipsPerPixelY() : 1.0);
}

void PictureBox::BorderStyle(int v) {
    borderStyle_ = v;
}

void PictureBox::applyGeometry() {
    Control::applyGeometry();
    ensureImage();
}

// The image follows the box's size; what was drawn stays in the part that remains.
void PictureBox::ensureImage() {
    // At least one pixel each way, since an image with an empty side is null and cannot be painted
    // on.
    const QSize size(std::max(1, pxX(width_)), std::max(1, pxY(height_)));
    if (image_.size() == size) return;
    QImage grown(size, QImage::Format_RGB32);
    // Filled before the old image is laid over it at the top left, so that an area gained by
    // growing has the back colour.
    grown.fill(toQColor(backColor_ == kDefaultColor ? kButtonFace : backColor_));
    if (!image_.isNull()) {
        QPainter p(&grown);
        p.drawImage(0, 0, image_);
    }
    // Only the contents are replaced. PictureWidget and the context made by hDC hold the address
    // of image_, which stays as it is.
    image_ = std::move(grown);
}

QImage& PictureBox::image() {
    // The size is brought up to date first, so the caller draws on an image as large as the box.
    ensureImage();
    return image_;
}

bool PictureBox::Picture(const std::string& path) {
    const QImage picture = pictureFile(path);
    // A file that cannot be read leaves the drawing as it is.
    if (picture.isNull()) return false;
    ensureImage();
    QPainter p(&image_);
    p.drawImage(0, 0, picture);
    // The painter lets go of the image before Refresh asks for it to be shown.
    p.end();
    Refresh();
    return true;
}

void PictureBox::Cls() {
    ensureImage();
    image_.fill(toQColor(backColor_ == kDefaultColor ? kButtonFace : backColor_));
    // The next Print starts again at the top left.
    CurrentX = CurrentY = 0;
    Refresh();
}

// Prints through the box's context, so that a font or text alignment selected into it applies.
void PictureBox::Print(const std::string& text) {
    const gdi::HDC dc = hDC();
    // Pixels to one unit of the scale: at 15 twips a pixel a CurrentX of 300 becomes 20 pixels.
    const double ux = scaleMode_ == ScaleMode::Pixels ? 1.0 : 1.0 / twipsPerPixelX();
    const double uy = scaleMode_ == ScaleMode::Pixels ? 1.0 : 1.0 / twipsPerPixelY();
    gdi::SetTextColor(dc, static_cast<gdi::COLORREF>(foreColor_ == kDefaultColor ? 0 : foreColor_));
    gdi::SetBkMode(dc, gdi::TRANSPARENT);
    gdi::TextOut(dc, static_cast<int32_t>(std::nearbyint(CurrentX * ux)),
                 static_cast<int32_t>(std::nearbyint(CurrentY * uy)), text);
    gdi::SIZE size;
    gdi::GetTextExtentPoint32(dc, text, &size);
    CurrentX = 0;
    CurrentY += size.cy / uy;
    Refresh();
}

gdi::HDC PictureBox::hDC() {
    // Made at the first call and kept. dc_ must be set before selectControlFont, which does
    // nothing without a context; font changes made earlier take effect here.
    if (dc_ == 0) {
        ensureImage();
        dc_ = gdi::CreateImageDC(&image_);
        selectControlFont();
    }
    return dc_;
}

// The box's own font in its context, as its font properties give it.
void PictureBox::selectControlFont() {
    if (dc_ == 0) return;
    gdi::LOGFONT lf;
    // Points to pixels at 96 to the inch, 72 points each: 9 gives 12. The minus sign asks for the
    // height of the characters rather than of the line cell.
    lf.lfHeight = -gdi::MulDiv(static_cast<int32_t>(std::nearbyint(fontSize_)), 96, 72);
    lf.lfWeight = fontBold_ ? 700 : 400;
    lf.lfItalic = fontItalic_ ? 1 : 0;
    // A long name is cut to leave the last place in the field for the terminator.
    const size_t n = std::min(fontName_.size(), sizeof lf.lfFaceName - 1);
    std::copy_n(fontName_.begin(), n, lf.lfFaceName);
    const gdi::HFONT font = gdi::CreateFontIndirect(lf);
    // The new font is selected before the old one is deleted, since a font still selected in the
    // context cannot be let go.
    const gdi::HGDIOBJ displaced = gdi::SelectObject(dc_, font);
    if (font_ != 0) gdi::DeleteObject(font_); // refused while code keeps it selected elsewhere
    (void)displaced;
    font_ = font;
}

void PictureBox::applyFont() {
    Control::applyFont();
    selectControlFont();
}

PictureBox::~PictureBox() {
    // The context goes first, as the font is still selected in it.
    if (dc_ != 0) gdi::DeleteDC(dc_);
    if (font_ != 0) gdi::DeleteObject(font_);
}

bool PictureBox::clicksOnRelease() const {
    return true;
}

void PictureBox::copyPropertiesFrom(const Control& other) {
    Control::copyPropertiesFrom(other);
    // What was drawn in the other box is not copied.
    if (auto* o = dynamic_cast<const PictureBox*>(&other)) scaleMode_ = o->scaleMode_;
}

// ---- Image ---------------------------------------------------------------------------------------

Image::Image(Container* parent, std::string name, int index) : Control(parent, std::move(name), index) {
    auto* w = new QLabel(areaOf(parent));
    w->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    attach(w);
}

bool Image::Picture(const std::string& path) {
    // Replaced even when loading fails, so an unreadable file or an empty path leaves the control
    // without a picture.
    picture_ = pictureFile(path);
    // Without stretching the control takes the picture's size.
    if (!picture_.isNull() && !stretch_)
        setGeometryTwips(left_, top_, picture_.width() * twipsPerPixelX(),
                         picture_.height() * twipsPerPixelY());
    showPicture();
    return !picture_.isNull();
}

void Image::Stretch(bool v) {
    stretch_ = v;
    showPicture();
}

void Image::applyGeometry() {
    Control::applyGeometry();
    // A stretched picture depends on the control's size and has to be made anew with each change.
    showPicture();
}

void Image::showPicture() {
    auto* w = static_cast<QLabel*>(widget_);
    if (!w) return;
    if (picture_.isNull()) {
        w->clear();
        return;
    }
    // Scaled from the picture as loaded and not from the one last shown, so repeated resizing does
    // not blur it further.
    const QImage shown = stretch_ ? picture_.scaled(std::max(1, pxX(width_)), std::max(1, pxY(height_)),
                                                    Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                  : picture_;
    w->setPixmap(QPixmap::fromImage(shown));
}

bool Image::clicksOnRelease() const {
    return true;
}

void Image::copyPropertiesFrom(const Control& other) {
    Control::copyPropertiesFrom(other);
    if (auto* o = dynamic_cast<const Image*>(&other)) {
        // The fields are set directly and shown once; going through Stretch would scale the old
        // picture first.
        stretch_ = o->stretch_;
        picture_ = o->picture_;
        showPicture();
    }
}

// ---- ScrollBar -----------------------------------------------------------------------------------

ScrollBar::ScrollBar(Container* parent, std::string name, bool vertical, int index)
    : Control(parent, std::move(name), index) {
    auto* w = new QScrollBar(vertical ? Qt::Vertical : Qt::Horizontal, areaOf(parent));
    QObject::connect(w, &QScrollBar::valueChanged, [this](int v) {
        // value_ is set before onChange runs, so a handler that reads Value finds the new
        // position.
        if (v == value_) return;
        value_ = v;
        fire(onChange);
    });
    QObject::connect(w, &QScrollBar::sliderMoved, [this](int) { fire(onScroll); });
    attach(w);
    // Needs the widget, so it comes after attach.
    applyRange();
}

void ScrollBar::applyRange() {
    auto* w = static_cast<QScrollBar*>(widget_);
    const QSignalBlocker block(w);
    // Qt wants the smaller limit first, while Min may lie above Max: with Min 100 and Max 0 the
    // range is 0 to 100 and the bar is drawn reversed.
    w->setRange(std::min(min_, max_), std::max(min_, max_));
    w->setInvertedAppearance(min_ > max_);
    w->setSingleStep(small_);
    w->setPageStep(large_);
    w->setValue(value_);
}

void ScrollBar::Value(int v) {
    // The limits are sorted here too, as clamp requires.
    v = std::clamp(v, std::min(min_, max_), std::max(min_, max_));
    if (v == value_) return;
    value_ = v;
    applyRange();
    // applyRange blocks the widget's signals, so the handler is run here, once for each change.
    fire(onChange);
}

void ScrollBar::Min(int v) {
    min_ = v;
    applyRange();
}
void ScrollBar::Max(int v) {
    max_ = v;
    applyRange();
}
void ScrollBar::SmallChange(int v) {
    small_ = v;
    applyRange();
}
void ScrollBar::LargeChange(int v) {
    large_ = v;
    applyRange();
}

void ScrollBar::copyPropertiesFrom(const Control& other) {
    Control::copyPropertiesFrom(other);
    if (auto* o = dynamic_cast<const ScrollBar*>(&other)) {
        // All the fields are set before one applyRange, so no half-copied range reaches the widget
        // and no Change event runs.
        min_ = o->min_;
        max_ = o->max_;
        small_ = o->small_;
        large_ = o->large_;
        value_ = o->value_;
        applyRange();
    }
}

// ---- Timer ---------------------------------------------------------------------------------------

Timer::Timer(Container*, std::string name) : name_(std::move(name)) {}

// Defined where QTimer is a complete type, as deleting it through the smart pointer requires.
Timer::~Timer() = default;

void Timer::Interval(int ms) {
    interval_ = ms;
    sync();
}

void Timer::Enabled(bool v) {
    enabled_ = v;
    sync();
}

void Timer::tick() {
    // Tests neither interval nor service mode, so a direct call runs the handler of an enabled
    // timer even when no real timer is running.
    if (enabled_ && onTimer) onTimer();
}

// A real timer runs only in interactive mode and only while enabled with an interval above 0.
void Timer::sync() {
    const bool run = enabled_ && interval_ > 0 && serviceMode() == ServiceMode::Interactive &&
                     QCoreApplication::instance() != nullptr;
    if (!run) {
        if (timer_) timer_->stop();
        return;
    }
    // Made when first needed and kept: stopping and starting again use the same QTimer and the
    // same connection.
    if (!timer_) {
        timer_ = std::make_unique<QTimer>();
        // A tick that falls in a pause is left out, as the program's work holds its timers.
        QObject::connect(timer_.get(), &QTimer::timeout, [this] {
            if (!pausing()) tick();
        });
    }
    // Starting a running timer begins its interval afresh, so each setting of Interval or Enabled
    // that leads here puts off the next tick.
    timer_->start(interval_);
}

// ---- Menu ----------------------------------------------------------------------------------------

Menu::Menu(Form* form, std::string name, const std::string& caption) : name_(std::move(name)) {
    QWidget* window = form->widget();
    // The first menu creates the window's bar and later ones share it. Only direct children are
    // searched, so a bar deeper inside the window is not taken for it.
    auto* bar = window->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
    if (bar == nullptr) {
        bar = new QMenuBar(window);
        // A child added to a window already on screen stays hidden until it is shown.
        bar->show();
    }
    menu_ = bar->addMenu(QString());
    // A top-level menu is handled through its action, so the setters below serve both kinds of
    // menu alike.
    action_ = menu_->menuAction();
    QObject::connect(menu_, &QMenu::aboutToShow, [this] { Click(); });
    Caption(caption);
}

Menu::Menu(Menu* parent, std::string name, const std::string& caption) : name_(std::move(name)) {
    // `parent` must come from the other constructor: this one gives its entry an action but no
    // menu_ to add to.
    action_ = parent->menu_->addAction(QString());
    QObject::connect(action_, &QAction::triggered, [this] { Click(); });
    Caption(caption);
}

Menu::~Menu() = default; // the window's widgets own the menus and actions

void Menu::Caption(const std::string& v) {
    caption_ = v;
    action_->setText(toDisplayText(v));
}

void Menu::Visible(bool v) {
    visible_ = v;
    action_->setVisible(v);
}

void Menu::Enabled(bool v) {
    enabled_ = v;
    action_->setEnabled(v);
}

void Menu::Checked(bool v) {
    checked_ = v;
    // An action that is not checkable ignores setChecked, so this comes first.
    action_->setCheckable(true);
    action_->setChecked(v);
}

// ---- CommonDialog --------------------------------------------------------------------------------

bool CommonDialog::ShowOpen() {
    OpenFileRequest request;
    request.title = DialogTitle;
    request.initDir = InitDir;
    request.filter = Filter;
    request.filterIndex = FilterIndex;
    request.multiSelect = (Flags & cdlOFNAllowMultiselect) != 0;
    // After several files were chosen FileName holds the folder and the names joined by the character 0:
    // no name to propose, the dialog opens on InitDir.
    if (FileName.find('\0') == std::string::npos) request.fileName = FileName;
    const OpenFileResult result = showOpenFile(request);
    // Cancelling leaves FileName and FilterIndex as they were.
    if (result.cancelled || result.paths.empty()) return false;
    FilterIndex = result.filterIndex;
    if (result.paths.size() == 1) {
        FileName = result.paths.front();
        return true;
    }
    // Several files: the folder, then each name, separated by the character 0.
    const std::string& first = result.paths.front();
    // Only the first file's folder is kept, which counts on all of them lying in one. "/a/x.tif"
    // and "/a/y.tif" give "/a", "x.tif" and "y.tif" with the character 0 between them.
    FileName = first.substr(0, first.find_last_of('/'));
    for (const std::string& p : result.paths) {
        FileName += '\0';
        FileName += p.substr(p.find_last_of('/') + 1);
    }
    return true;
}

} // namespace forms
