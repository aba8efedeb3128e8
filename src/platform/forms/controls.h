#pragma once
// The controls the program's windows are made of.

#include <QImage>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/forms/forms.h"

class QTimer;
class QAction;
class QMenu;

namespace forms {

class CommandButton : public Control {
public:
    CommandButton(Container* parent, std::string name, int index = -1);
    ~CommandButton() override;
    const std::string& Caption() const { return caption_; }
    void Caption(const std::string& v);
    // The cancel button of its window answers the Escape key; one button per window holds it.
    bool Cancel() const;
    void Cancel(bool v);
    // A picture shown on the button; false (no picture) when the file cannot be read or for "".
    bool Picture(const std::string& path);
    void copyPropertiesFrom(const Control& other) override;

private:
    void applyColors() override;
    int captionWidth(QSize design) const override;
    int captionAlignment() const override { return 2; }
    std::string caption_;
};

class Label : public Control {
public:
    Label(Container* parent, std::string name, int index = -1);
    const std::string& Caption() const { return caption_; }
    void Caption(const std::string& v);
    enum Alignment { LeftJustify = 0, RightJustify = 1, Center = 2 };
    void Alignment(int a);
    void WordWrap(bool v);
    void BorderStyle(int v); // 0 none, 1 fixed single
    void copyPropertiesFrom(const Control& other) override;

private:
    bool clicksOnRelease() const override;
    int captionWidth(QSize design) const override;
    int captionHeight(int width) const override;
    int captionAlignment() const override { return alignment_; }
    int border() const;
    std::string caption_;
    int alignment_ = LeftJustify, borderStyle_ = 0;
    bool wordWrap_ = false;
};

class TextBox : public Control {
public:
    TextBox(Container* parent, std::string name, int index = -1, bool multiLine = false);
    // The text as the user left it or as code set it; setting it fires Change.
    std::string Text() const;
    void Text(const std::string& v);
    // Whether the text is the user's: edited in the box (typed, pasted, cut) since code last set it. A
    // multi-line box never says so.
    bool Typed() const { return typed_; }
    bool Locked() const { return locked_; }
    void Locked(bool v);
    void Alignment(int a); // 0 left, 1 right, 2 centre
    void copyPropertiesFrom(const Control& other) override;

private:
    bool clicksOnRelease() const override { return true; }
    bool multiLine_;
    bool locked_ = false;
    bool typed_ = false;
    int alignment_ = 0;
};

class Frame : public Container {
public:
    Frame(Container* parent, std::string name, int index = -1);
    const std::string& Caption() const { return caption_; }
    void Caption(const std::string& v);
    void BorderStyle(int v); // 0 none, 1 fixed single
    void copyPropertiesFrom(const Control& other) override;
    QRect innerRect() const override; // inside the border

private:
    bool clicksOnRelease() const override;
    std::string caption_;
    int borderStyle_ = 1;
};

// Click fires on a choice by the user only; Change when the user edits the text of an editable box.
class ComboBox : public Control {
public:
    enum Style { DropdownCombo = 0, DropdownList = 2 };
    ComboBox(Container* parent, std::string name, int index = -1, Style style = DropdownCombo);
    void AddItem(const std::string& item);
    void AddItem(const std::string& item, int at);
    void RemoveItem(int at);
    void Clear();
    int ListCount() const { return static_cast<int>(items_.size()); }
    const std::string& List(int i) const;
    // -1 when no entry is chosen.
    int ListIndex() const;
    void ListIndex(int i);
    std::string Text() const;
    // An editable box takes any text; a list box only the text of one of its entries.
    void Text(const std::string& v);
    void copyPropertiesFrom(const Control& other) override;

private:
    void applyColors() override;
    Style style_;
    std::vector<std::string> items_;
    std::string text_;
};

class ListBox : public Control {
public:
    ListBox(Container* parent, std::string name, int index = -1, bool multiSelect = false);
    void AddItem(const std::string& item);
    void RemoveItem(int at);
    void Clear();
    int ListCount() const { return static_cast<int>(items_.size()); }
    const std::string& List(int i) const;
    int ListIndex() const;
    void ListIndex(int i);
    bool Selected(int i) const;
    void Selected(int i, bool v);
    std::string Text() const;
    void copyPropertiesFrom(const Control& other) override;

private:
    bool multiSelect_;
    std::vector<std::string> items_;
};

// Click fires whenever Value changes, by the user or by code.
class CheckBox : public Control {
public:
    CheckBox(Container* parent, std::string name, int index = -1);
    const std::string& Caption() const { return caption_; }
    void Caption(const std::string& v);
    int Value() const { return value_; } // 0 unchecked, 1 checked, 2 greyed
    void Value(int v);
    void copyPropertiesFrom(const Control& other) override;

private:
    int captionWidth(QSize design) const override;
    std::string caption_;
    int value_ = 0;
};

// Setting Value to true clears the other option buttons of the same container and fires Click.
class OptionButton : public Control {
public:
    OptionButton(Container* parent, std::string name, int index = -1);
    const std::string& Caption() const { return caption_; }
    void Caption(const std::string& v);
    bool Value() const { return value_; }
    void Value(bool v);
    void copyPropertiesFrom(const Control& other) override;

private:
    int captionWidth(QSize design) const override;
    std::string caption_;
    bool value_ = false;
};

// A picture box keeps a persistent image: what is drawn into it stays when the window repaints.
class PictureBox : public Container {
public:
    PictureBox(Container* parent, std::string name, int index = -1);
    ScaleMode childScale() const override { return scaleMode_; }
    ScaleMode ScaleModeValue() const { return scaleMode_; }
    void setScaleMode(ScaleMode m) { scaleMode_ = m; }
    double ScaleWidth() const;
    double ScaleHeight() const;
    void BorderStyle(int v);

    // The persistent image, of the box's client size (grown when the box grows).
    QImage& image();
    // A device context drawing into the persistent image (made on first use, released with the box),
    // holding the box's font until code selects another.
    uint32_t hDC();
    ~PictureBox() override;
    // Loads a picture file into the image; false (image left empty) when it cannot be read.
    bool Picture(const std::string& path);
    void Cls(); // back colour everywhere, current position to 0, 0
    // Prints at the current position (in the box's scale) with the current font, the position being
    // the top left of the text; the position moves to the start of the next line.
    void Print(const std::string& text);
    double CurrentX = 0, CurrentY = 0;
    void copyPropertiesFrom(const Control& other) override;

private:
    bool clicksOnRelease() const override;
    void applyGeometry() override;
    void ensureImage();
    ScaleMode scaleMode_ = ScaleMode::Twips;
    QImage image_;
    int borderStyle_ = 1;
    void applyFont() override;
    void selectControlFont();
    uint32_t dc_ = 0, font_ = 0;
};

// An image control shows a picture, stretched to its size when Stretch is on.
class Image : public Control {
public:
    Image(Container* parent, std::string name, int index = -1);
    // Shows the picture of a file; false (no picture) when it cannot be read. "" clears the picture.
    bool Picture(const std::string& path);
    const QImage& picture() const { return picture_; }
    void Stretch(bool v);
    void copyPropertiesFrom(const Control& other) override;

private:
    bool clicksOnRelease() const override;
    void applyGeometry() override;
    void showPicture();
    QImage picture_;
    bool stretch_ = false;
};

// Change fires on every change of Value, by the user or by code; a click on the bar is a Click too.
class ScrollBar : public Control {
public:
    ScrollBar(Container* parent, std::string name, bool vertical, int index = -1);
    int Value() const { return value_; }
    void Value(int v);
    int Min() const { return min_; }
    int Max() const { return max_; }
    void Min(int v);
    void Max(int v);
    void SmallChange(int v);
    void LargeChange(int v);
    std::function<void()> onScroll;
    void copyPropertiesFrom(const Control& other) override;

private:
    bool clicksOnRelease() const override { return true; }
    void applyRange();
    int value_ = 0, min_ = 0, max_ = 32767, small_ = 1, large_ = 1;
};

class VScrollBar : public ScrollBar {
public:
    VScrollBar(Container* parent, std::string name, int index = -1)
        : ScrollBar(parent, std::move(name), true, index) {}
};
class HScrollBar : public ScrollBar {
public:
    HScrollBar(Container* parent, std::string name, int index = -1)
        : ScrollBar(parent, std::move(name), false, index) {}
};

// A timer: in interactive mode a real QTimer calls onTimer; in scripted mode nothing runs by itself and
// tests call tick().
class Timer {
public:
    Timer(Container* parent, std::string name);
    ~Timer();
    const std::string& Name() const { return name_; }
    int Interval() const { return interval_; }
    void Interval(int ms);
    bool Enabled() const { return enabled_; }
    void Enabled(bool v);
    std::function<void()> onTimer;
    void tick();

private:
    void sync();
    std::string name_;
    int interval_ = 0;
    bool enabled_ = true;
    std::unique_ptr<QTimer> timer_;
};

// A menu entry of a window's menu bar; entries may hold sub-entries.
class Menu {
public:
    Menu(Form* form, std::string name, const std::string& caption);
    Menu(Menu* parent, std::string name, const std::string& caption);
    ~Menu();
    const std::string& Caption() const { return caption_; }
    void Caption(const std::string& v);
    bool Visible() const { return visible_; }
    void Visible(bool v);
    bool Enabled() const { return enabled_; }
    void Enabled(bool v);
    bool Checked() const { return checked_; }
    void Checked(bool v);
    std::function<void()> onClick;
    void Click() {
        if (onClick) onClick();
    }

private:
    std::string name_, caption_;
    bool visible_ = true, enabled_ = true, checked_ = false;
    QMenu* menu_ = nullptr;     // for an entry with sub-entries, or a top-level entry
    QAction* action_ = nullptr; // the entry in its parent
};

// The common open-file dialog. With several files chosen, FileName holds the folder, then each name,
// separated by the character 0.
class CommonDialog {
public:
    explicit CommonDialog(std::string name) : name_(std::move(name)) {}
    std::string DialogTitle, InitDir, Filter, FileName;
    int FilterIndex = 1;
    long Flags = 0;
    static constexpr long cdlOFNAllowMultiselect = 0x200;
    // Shows the dialog, proposing FileName unless it holds several names; false when the user cancelled
    // (FileName is then left as it was). Several files chosen: the folder, then each name, separated by
    // the character 0.
    bool ShowOpen();

private:
    std::string name_;
};

// A control array: elements made at design time and elements loaded at run time, which copy the
// properties of the lowest element and start hidden. The array's handlers receive the index.
template <class T> class ControlArray {
public:
    ControlArray(Container* parent, std::string name, std::initializer_list<int> designIndexes)
        : parent_(parent), name_(std::move(name)) {
        for (int i : designIndexes) make(i);
    }
    T& operator[](int i) { return *elements_.at(i); }
    const T& operator[](int i) const { return *elements_.at(i); }
    bool exists(int i) const { return elements_.count(i) != 0; }
    // Run-time element, hidden, with the properties of the lowest element.
    T& Load(int i) {
        if (exists(i)) return (*this)[i];
        T& e = make(i);
        if (!elements_.empty() && elements_.begin()->first != i)
            e.copyPropertiesFrom(*elements_.begin()->second);
        e.Visible(false);
        return e;
    }
    void Unload(int i) { elements_.erase(i); }
    int LBound() const { return elements_.empty() ? 0 : elements_.begin()->first; }
    int UBound() const { return elements_.empty() ? -1 : elements_.rbegin()->first; }
    int Count() const { return static_cast<int>(elements_.size()); }
    auto begin() { return elements_.begin(); }
    auto end() { return elements_.end(); }

    std::function<void(int index)> onClick, onDblClick, onChange, onGotFocus, onLostFocus;
    std::function<void(int index, int& key)> onKeyPress;
    std::function<void(int index, int button, int shift, double x, double y)> onMouseDown, onMouseUp,
        onMouseMove;

private:
    T& make(int i) {
        auto e = std::make_unique<T>(parent_, name_, i);
        e->onClick = [this, i] { call(onClick, i); };
        e->onDblClick = [this, i] { call(onDblClick, i); };
        e->onChange = [this, i] { call(onChange, i); };
        e->onGotFocus = [this, i] { call(onGotFocus, i); };
        e->onLostFocus = [this, i] { call(onLostFocus, i); };
        e->onKeyPress = [this, i](int& key) {
            if (onKeyPress) onKeyPress(i, key);
        };
        e->onMouseDown = [this, i](int b, int s, double x, double y) {
            if (onMouseDown) onMouseDown(i, b, s, x, y);
        };
        e->onMouseUp = [this, i](int b, int s, double x, double y) {
            if (onMouseUp) onMouseUp(i, b, s, x, y);
        };
        e->onMouseMove = [this, i](int b, int s, double x, double y) {
            if (onMouseMove) onMouseMove(i, b, s, x, y);
        };
        T& ref = *e;
        elements_[i] = std::move(e);
        return ref;
    }
    static void call(const std::function<void(int)>& f, int i) {
        if (f) f(i);
    }
    Container* parent_;
    std::string name_;
    std::map<int, std::unique_ptr<T>> elements_;
};

// Sets element i of a control array from the code without running its Click and Change handlers (a
// ticked box or a typed value that the program writes back must not act as if the user had done it).
template <class T, class Set> void quietly(ControlArray<T>& a, int i, Set set) {
    if (!a.exists(i)) return;
    auto click = std::exchange(a.onClick, nullptr);
    auto change = std::exchange(a.onChange, nullptr);
    set(a[i]);
    a.onClick = std::move(click);
    a.onChange = std::move(change);
}

} // namespace forms
