#pragma once
// Windows and controls over Qt Widgets, with the behaviour the program's windows were designed for:
// a window is created on first touch and runs its Load handler then, Unload destroys it and the next
// touch makes it again with its design values; controls carry their properties in the units of their
// container (twips, or pixels in pixel-scale containers); events are plain member functions that code,
// tests and the replay call directly, and that the real widgets call too. A window whose Load is the
// program's start-up loads once per run: once unloaded it is never loaded again by a touch.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <QImage>
#include <QRect>

class QScrollArea;
class QWidget;

namespace forms {

class Container;
class Form;

enum class ScaleMode { Twips, Pixels };

// Colours are 0x00BBGGRR values, as the program stores them.
constexpr int32_t RGB(int r, int g, int b) {
    return r + 256 * g + 65536 * b;
}
constexpr int32_t kDefaultColor = -1; // the widget's own colour

// Twips per pixel of the screen in force (horizontal and vertical).
double twipsPerPixelX();
double twipsPerPixelY();

// Mouse buttons and shift state as the handlers receive them.
enum MouseButton { vbLeftButton = 1, vbRightButton = 2, vbMiddleButton = 4 };

class Control {
public:
    Control(Container* parent, std::string name, int index = -1);
    virtual ~Control();
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    const std::string& Name() const { return name_; }
    int Index() const { return index_; } // -1 outside a control array
    Container* Parent() const { return parent_; }
    Form* ParentForm() const;
    QWidget* widget() const { return widget_; }

    // Geometry in the units of the container.
    double Left() const;
    double Top() const;
    double Width() const;
    double Height() const;
    void Left(double v);
    void Top(double v);
    void Width(double v);
    void Height(double v);
    void Move(double left, double top);
    void Move(double left, double top, double width, double height);
    // The same in twips, whatever the container.
    double leftTwips() const { return left_; }
    double topTwips() const { return top_; }
    double widthTwips() const { return width_; }
    double heightTwips() const { return height_; }
    void setGeometryTwips(double left, double top, double width, double height);

    // The control's own Visible: true for a shown control of a hidden window.
    bool Visible() const { return visible_; }
    void Visible(bool v);
    bool Enabled() const { return enabled_; }
    void Enabled(bool v);
    const std::string& ToolTipText() const { return toolTip_; }
    void ToolTipText(const std::string& v);
    const std::string& Tag() const { return tag_; }
    void Tag(const std::string& v) { tag_ = v; }

    const std::string& FontName() const { return fontName_; }
    double FontSize() const { return fontSize_; }
    bool FontBold() const { return fontBold_; }
    bool FontItalic() const { return fontItalic_; }
    void FontName(const std::string& v);
    void FontSize(double points);
    void FontBold(bool v);
    void FontItalic(bool v);
    int32_t ForeColor() const { return foreColor_; }
    int32_t BackColor() const { return backColor_; }
    void ForeColor(int32_t v);
    void BackColor(int32_t v);

    void SetFocus();
    void Refresh();
    // The widget's own rectangle, in pixels.
    QRect rect() const;
    // Where the control shows, in pixels of its container: its place and size, grown where its caption
    // does not fit them in the font in use and the container has free room beside it (and, for a
    // label, below it). The sizes of the windows were made for the metrics of other fonts; growing into
    // free room keeps every caption readable without moving the layout into other controls. Its
    // Left/Top/Width/Height stay as set.
    QRect shownRect() const;
    // The place and size as set, in pixels of the container.
    QRect designRect() const;

    // Events. The handlers are set by the window that owns the control; calling them from code is the
    // same as a user action.
    std::function<void()> onClick, onDblClick, onChange, onGotFocus, onLostFocus;
    std::function<void(int& key)> onKeyPress;
    // Button (vbLeftButton ...), shift state, position in the control's own scale.
    std::function<void(int button, int shift, double x, double y)> onMouseDown, onMouseUp, onMouseMove;

    void Click() { fire(onClick); }
    void DblClick() { fire(onDblClick); }
    // A key typed in the control: the window's key preview sees it first; returns the key the control
    // was left with (0 when a handler swallowed it).
    int KeyPress(int key);

    // Properties copied into a new element of a control array.
    virtual void copyPropertiesFrom(const Control& other);

protected:
    // Makes the widget of the control; called by the constructors of the concrete controls.
    void attach(QWidget* widget);
    virtual void applyGeometry();
    virtual void applyFont();
    virtual void applyColors();
    // Labels, pictures, images, frames, text boxes and scroll bars report a click when the mouse is
    // released over them; buttons, check boxes, option buttons, combo boxes (a choice) and lists (an
    // entry) through their widget's own signal.
    virtual bool clicksOnRelease() const { return false; }
    static void fire(const std::function<void()>& handler) {
        if (handler) handler();
    }
    // Pixels from twips for widget geometry.
    static int pxX(double twips);
    static int pxY(double twips);
    double unitsX() const; // twips per unit of the container along x
    double unitsY() const;

    // The width the caption needs in the font in use, margins included, for a control made `design`
    // pixels large (0: no caption to fit; a caption that wraps needs no more than fits the design height),
    // and the height it needs at a given width (0: the control does not grow downwards). Which side a
    // caption grows to first follows its alignment (0 left, 1 right, 2 centred).
    virtual int captionWidth(QSize design) const { return 0; }
    virtual int captionHeight(int width) const { return 0; }
    virtual int captionAlignment() const { return 0; }
    // A caption or font changed: the size the caption needs is measured again.
    void captionChanged();
    // Puts the widget where shownRect() says.
    void placeWidget();

    std::string name_;
    int index_;
    Container* parent_;
    QWidget* widget_ = nullptr;
    double left_ = 0, top_ = 0, width_ = 1200, height_ = 375; // twips
    bool visible_ = true, enabled_ = true;
    std::string toolTip_, tag_;
    std::string fontName_ = "MS Sans Serif";
    double fontSize_ = 8.25;
    bool fontBold_ = false, fontItalic_ = false;
    int32_t foreColor_ = kDefaultColor, backColor_ = kDefaultColor;

private:
    friend class Container;
    friend class EventRouter;
    bool captionOverflows() const;
    int neededWidth() const;
    int neededHeight(int width) const;
    // The measures last taken, until the caption or the font changes.
    mutable QSize widthMeasuredFor_;
    mutable int neededWidth_ = 0;
    mutable std::pair<int, int> neededHeight_{-1, 0}; // (width, height needed at that width)
    bool displaced_ = false;                          // the widget is not at its design place and size
};

// A control that holds other controls: windows, frames and picture boxes.
class Container : public Control {
public:
    Container(Container* parent, std::string name, int index = -1);
    ~Container() override;

    // Units of the children's geometry: frames are always in twips.
    virtual ScaleMode childScale() const { return ScaleMode::Twips; }
    // The widget the children are placed in.
    virtual QWidget* childArea() const { return widget_; }
    // The part of the child area that children may grow into, in its pixels (inside a frame's border).
    virtual QRect innerRect() const;

    const std::vector<Control*>& children() const { return children_; }

protected:
    // Places again the children whose captions do not fit, after `changed` moved, resized, showed or
    // hid (nullptr: the container itself changed).
    void refitChildren(const Control* changed);

private:
    friend class Control;
    std::vector<Control*> children_;
};

// A window. Subclasses declare their controls as members (containers before what they hold), set the
// design values in their constructor and override the handlers they need.
class Form : public Container {
public:
    explicit Form(std::string name);
    ~Form() override;

    const std::string& Caption() const { return caption_; }
    void Caption(const std::string& v);

    ScaleMode ScaleModeValue() const { return scaleMode_; }
    void setScaleMode(ScaleMode m) { scaleMode_ = m; }
    ScaleMode childScale() const override { return scaleMode_; }
    // Client area in the window's scale.
    double ScaleWidth() const;
    double ScaleHeight() const;
    // A picture of the client area as it is drawn now, shown or not, scrolled or not (no screen pixels
    // are read, so overlapping windows do not show and no display is needed).
    QImage clientImage() const;
    // The client area lies in a scrolled view: a window larger than the area of the screen that windows
    // may take is made as large as that area, and scroll bars reach the rest. A window is also kept on
    // that area.
    QWidget* childArea() const override { return content_; }
    QRect innerRect() const override;
    bool scrolls() const; // the client area is larger than the window shows
    QScrollArea* scrollArea() const { return scroll_; }
    // Moves the window to where it covers as few of the visible controls of `opener` as the available
    // area allows (none when there is room beside it), then the least of it, and as near to its own
    // place as that leaves: a dialog opened from a window leaves that window's controls in sight.
    void placeBeside(const Form& opener);

    bool KeyPreview() const { return keyPreview_; }
    void KeyPreview(bool v) { keyPreview_ = v; }
    // Fixed size, no maximise button, placed at the centre of the screen when first shown.
    void setFixedBorder(bool v) { fixedBorder_ = v; }
    void setCentred(bool v) { centred_ = v; }

    // Shows the window. A modal show waits until the window is hidden or unloaded (not in scripted mode).
    void Show(bool modal = false);
    void Hide();
    bool isLoaded() const { return !unloading_; }

    // A window whose Load must run once per run (the start-up): after its unload, touching it gives
    // back the unloaded window, hidden, without running its Load again.
    void setLoadsOnce(bool v) { loadsOnce_ = v; }
    bool loadsOnce() const { return loadsOnce_; }

    // The window's cancel button: the Escape key typed anywhere in the window clicks it (when it is
    // visible and enabled) before the window's key preview sees the key. Set by CommandButton::Cancel.
    Control* cancelControl() const { return cancelControl_; }
    void cancelControl(Control* c) { cancelControl_ = c; }

    // Handlers. QueryUnload runs when the user closes the window with its close box (`unloadMode`
    // vbFormControlMenu); a nonzero `cancel` keeps the window, otherwise Unload follows.
    virtual void Form_Load() {}
    virtual void Form_QueryUnload(int& cancel, int unloadMode) {}
    virtual void Form_Unload() {}
    virtual void Form_KeyPress(int& key) {}
    virtual void Form_Activate() {}

    // Run by the registry.
    void runLoad();
    void runUnload();

protected:
    void applyGeometry() override;
    void applyColors() override;

private:
    // The window's outer size for a client area of `client` pixels on the available area.
    QSize windowSizeFor(QSize client) const;
    QRect frameRect() const; // the window on the screen, frame included, where it is or will show
    QScrollArea* scroll_ = nullptr;
    QWidget* content_ = nullptr;
    std::string caption_;
    ScaleMode scaleMode_ = ScaleMode::Twips;
    bool keyPreview_ = false, fixedBorder_ = false, centred_ = false, placed_ = false;
    bool unloading_ = false, loadsOnce_ = false;
    Control* cancelControl_ = nullptr;
};

// The unload modes QueryUnload receives.
enum UnloadMode { vbFormControlMenu = 0, vbFormCode = 1 };

// The registry of loaded windows.
namespace detail {
// `release` hands the object over when the window is unloaded.
void registerForm(Form* form, std::function<Form*()> release);
void forgetForm(Form* form);
} // namespace detail

// Windows in the order they were loaded.
std::vector<Form*> loadedForms();
// Unloads every loaded window (their Unload handlers run).
void unloadAll();
// Destroys the objects of windows unloaded earlier. Unloading a window from one of its own handlers
// keeps its object alive until the handler has returned; the event loop destroys those objects by
// itself, but keeps the windows that load once. This call destroys them too, so that their next touch
// loads them afresh: the end of the program calls it (before the application object goes), and tests
// call it to start a new run.
void collectUnloaded();

template <class F> std::unique_ptr<F>& formSlot() {
    static std::unique_ptr<F> slot;
    return slot;
}

// The window of class F, loaded (and its Load handler run) when it is not: touching a window or one
// of its controls goes through here. A window that loads once and was unloaded is returned as it is.
template <class F> F& form() {
    auto& slot = formSlot<F>();
    if (!slot) {
        slot = std::make_unique<F>();
        F* loading = slot.get();
        detail::registerForm(loading, []() -> Form* { return formSlot<F>().release(); });
        loading->runLoad();
        // A window whose Load unloaded it (a quit during the start-up) stays alive until collected.
        if (!slot) return *loading;
    }
    return *slot;
}

template <class F> bool isLoaded() {
    const auto& slot = formSlot<F>();
    return slot != nullptr && slot->isLoaded();
}

// Unloads the window of class F when it is loaded: its Unload handler runs, then it is destroyed.
template <class F> void unload() {
    if (auto& slot = formSlot<F>()) slot->runUnload();
}

} // namespace forms
