#include "platform/forms/forms.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QEventLoop>
#include <QFont>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include "platform/forms/message_box.h"
#include "platform/forms/screen.h"
#include "platform/qt_text.h"

namespace forms {

double twipsPerPixelX() {
    return Screen().twipsPerPixelX;
}
double twipsPerPixelY() {
    return Screen().twipsPerPixelY;
}

// ---- event routing -------------------------------------------------------------------------------

namespace {
const char* const kControlProperty = "vraqControl";

Control* controlOf(const QObject* o) {
    return o ? static_cast<Control*>(o->property(kControlProperty).value<void*>()) : nullptr;
}

// The nearest control a widget belongs to (an editable combo box's inner line edit belongs to the box).
Control* owningControl(QObject* o) {
    for (; o != nullptr; o = o->parent())
        if (Control* c = controlOf(o)) return c;
    return nullptr;
}

int keyCode(const QKeyEvent* e) {
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 13;
    case Qt::Key_Escape:
        return 27;
    case Qt::Key_Backspace:
        return 8;
    default:
        break;
    }
    const QString t = e->text();
    if (t.isEmpty()) return 0;
    const uint u = t.at(0).unicode();
    return u < 32 && u != 8 && u != 13 && u != 27 ? 0 : static_cast<int>(u);
}

int buttonOf(Qt::MouseButton b) {
    switch (b) {
    case Qt::LeftButton:
        return vbLeftButton;
    case Qt::RightButton:
        return vbRightButton;
    case Qt::MiddleButton:
        return vbMiddleButton;
    default:
        return 0;
    }
}

int shiftOf(Qt::KeyboardModifiers m) {
    return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) |
           (m & Qt::AltModifier ? 4 : 0);
}
} // namespace

// Turns real key, mouse and focus events into calls of the controls' handlers.
class EventRouter : public QObject {
public:
    // Watches every control's widget (and the inner widgets of compound ones).
    static EventRouter& instance() {
        static EventRouter router;
        return router;
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
            return keyPress(watched, static_cast<QKeyEvent*>(event));
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove:
        case QEvent::MouseButtonDblClick:
            return mouse(watched, static_cast<QMouseEvent*>(event));
        case QEvent::Close:
            return close(watched, event);
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            if (Control* c = controlOf(watched)) {
                auto& handler = event->type() == QEvent::FocusIn ? c->onGotFocus : c->onLostFocus;
                if (handler) handler();
            }
            return false;
        default:
            return false;
        }
    }

private:
    // A key goes first to the window when it previews keys, then to the control that has the focus.
    bool keyPress(QObject* watched, QKeyEvent* e) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w == nullptr) return false;
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : w->window();
        if (w != target) return false; // seen once, at the widget the key was meant for
        const int key = keyCode(e);
        if (key == 0) return false;
        Control* c = owningControl(w);
        if (c == nullptr) return false;
        QPointer<QWidget> before(target);
        if (c->KeyPress(key) == 0) return true;
        // A handler that moved the focus, hid the control or unloaded the window has used the key up:
        // it must not reach the window again on its way up.
        return before.isNull() || QApplication::focusWidget() != before || !before->isVisible();
    }

    // The close box: the window's QueryUnload may keep it; otherwise it is unloaded, and its next use
    // loads it again (unless it loads once).
    static bool close(QObject* watched, QEvent* event) {
        auto* f = dynamic_cast<Form*>(controlOf(watched));
        if (f == nullptr || !f->isLoaded()) return false;
        int cancel = 0;
        f->Form_QueryUnload(cancel, vbFormControlMenu);
        if (cancel != 0) {
            event->ignore();
            return true;
        }
        f->runUnload();
        return false;
    }

    // Mouse events of a control's widget, or of the inner widgets of a compound one (the line edit of
    // a combo box, the viewport of a list), become the control's MouseDown, MouseUp, MouseMove, Click
    // and DblClick, in the control's own scale.
    bool mouse(QObject* watched, QMouseEvent* e) {
        auto* w = qobject_cast<QWidget*>(watched);
        Control* c = owningControl(watched);
        if (w == nullptr || c == nullptr || c->widget() == nullptr) return false;
        // The drop-down list of a combo box is a window of its own, not the box.
        if (w->window() != c->widget()->window()) return false;
        // An inner widget that ignores an event passes it on to the control's widget: it counts once.
        if (isRepeat(c, e)) return false;
        last_ = {c, e->type(), e->timestamp(), e->globalPosition()};
        const QPointF at = w == c->widget() ? e->position() : w->mapTo(c->widget(), e->position());
        const double x = at.x() * twipsPerPixelX() / scaleX(c);
        const double y = at.y() * twipsPerPixelY() / scaleY(c);
        const int button = buttonOf(e->button());
        const int shift = shiftOf(e->modifiers());
        switch (e->type()) {
        case QEvent::MouseButtonPress:
            doubleClicked_ = nullptr;
            if (c->onMouseDown) c->onMouseDown(button, shift, x, y);
            break;
        case QEvent::MouseButtonRelease: {
            // The release that ends a double click gives no second Click.
            const bool afterDouble = doubleClicked_ == c;
            doubleClicked_ = nullptr;
            QPointer<QWidget> alive(c->widget());
            if (c->onMouseUp) c->onMouseUp(button, shift, x, y);
            // Buttons, check boxes, option buttons, combo boxes and lists report their clicks through
            // their own widgets.
            if (alive && !afterDouble && c->clicksOnRelease() && c->rect().contains(at.toPoint())) c->Click();
            break;
        }
        case QEvent::MouseMove:
            if (c->onMouseMove)
                c->onMouseMove(buttonOf(static_cast<Qt::MouseButton>(int(e->buttons()))), shift, x, y);
            break;
        case QEvent::MouseButtonDblClick:
            doubleClicked_ = c;
            c->DblClick();
            break;
        default:
            break;
        }
        return false;
    }

    bool isRepeat(const Control* c, const QMouseEvent* e) const {
        return last_.control == c && last_.type == e->type() && last_.timestamp == e->timestamp() &&
               last_.global == e->globalPosition();
    }

    struct Handled {
        const Control* control = nullptr;
        QEvent::Type type = QEvent::None;
        quint64 timestamp = 0;
        QPointF global;
    };
    Handled last_;
    const Control* doubleClicked_ = nullptr;

    static double scaleX(const Control* c) {
        auto* cont = dynamic_cast<const Container*>(c);
        return cont && cont->childScale() == ScaleMode::Pixels ? twipsPerPixelX() : 1.0;
    }
    static double scaleY(const Control* c) {
        auto* cont = dynamic_cast<const Container*>(c);
        return cont && cont->childScale() == ScaleMode::Pixels ? twipsPerPixelY() : 1.0;
    }
};

// ---- Control -------------------------------------------------------------------------------------

Control::Control(Container* parent, std::string name, int index)
    : name_(std::move(name)), index_(index), parent_(parent) {
    if (parent_) parent_->children_.push_back(this);
}

Control::~Control() {
    if (parent_) std::erase(parent_->children_, this);
    delete widget_;
}

Form* Control::ParentForm() const {
    const Control* c = this;
    while (c->parent_) c = c->parent_;
    return const_cast<Form*>(dynamic_cast<const Form*>(c));
}

void Control::attach(QWidget* widget) {
    widget_ = widget;
    widget_->setProperty(kControlProperty, QVariant::fromValue(static_cast<void*>(this)));
    // A control's mouse events are its own: they never reach the container beneath it, and a move
    // without a button pressed is reported too.
    if (parent_ != nullptr) widget_->setAttribute(Qt::WA_NoMousePropagation);
    widget_->setMouseTracking(true);
    widget_->installEventFilter(&EventRouter::instance());
    for (QWidget* inner : widget_->findChildren<QWidget*>()) {
        inner->setMouseTracking(true);
        inner->installEventFilter(&EventRouter::instance());
    }
    applyGeometry();
    applyFont();
    applyColors();
    widget_->setVisible(visible_);
}

double Control::unitsX() const {
    return parent_ && parent_->childScale() == ScaleMode::Pixels ? twipsPerPixelX() : 1.0;
}
double Control::unitsY() const {
    return parent_ && parent_->childScale() == ScaleMode::Pixels ? twipsPerPixelY() : 1.0;
}
int Control::pxX(double twips) {
    return static_cast<int>(std::nearbyint(twips / twipsPerPixelX()));
}
int Control::pxY(double twips) {
    return static_cast<int>(std::nearbyint(twips / twipsPerPixelY()));
}

double Control::Left() const {
    return left_ / unitsX();
}
double Control::Top() const {
    return top_ / unitsY();
}
double Control::Width() const {
    return width_ / unitsX();
}
double Control::Height() const {
    return height_ / unitsY();
}
void Control::Left(double v) {
    setGeometryTwips(v * unitsX(), top_, width_, height_);
}
void Control::Top(double v) {
    setGeometryTwips(left_, v * unitsY(), width_, height_);
}
void Control::Width(double v) {
    setGeometryTwips(left_, top_, std::max(0.0, v) * unitsX(), height_);
}
void Control::Height(double v) {
    setGeometryTwips(left_, top_, width_, std::max(0.0, v) * unitsY());
}
void Control::Move(double left, double top) {
    setGeometryTwips(left * unitsX(), top * unitsY(), width_, height_);
}
void Control::Move(double left, double top, double width, double height) {
    setGeometryTwips(left * unitsX(), top * unitsY(), std::max(0.0, width) * unitsX(),
                     std::max(0.0, height) * unitsY());
}

void Control::setGeometryTwips(double left, double top, double width, double height) {
    left_ = left;
    top_ = top;
    width_ = width;
    height_ = height;
    applyGeometry();
}

void Control::applyGeometry() {
    if (widget_) widget_->setGeometry(pxX(left_), pxY(top_), pxX(width_), pxY(height_));
}

void Control::Visible(bool v) {
    visible_ = v;
    if (widget_) widget_->setVisible(v);
}

void Control::Enabled(bool v) {
    enabled_ = v;
    if (widget_) widget_->setEnabled(v);
}

void Control::ToolTipText(const std::string& v) {
    toolTip_ = v;
    if (widget_) widget_->setToolTip(QString::fromStdString(v));
}

void Control::FontName(const std::string& v) {
    fontName_ = v;
    applyFont();
}
void Control::FontSize(double points) {
    fontSize_ = points;
    applyFont();
}
void Control::FontBold(bool v) {
    fontBold_ = v;
    applyFont();
}
void Control::FontItalic(bool v) {
    fontItalic_ = v;
    applyFont();
}

void Control::applyFont() {
    if (widget_) widget_->setFont(makeFont(fontName_, fontSize_, fontBold_, fontItalic_));
}

void Control::ForeColor(int32_t v) {
    foreColor_ = v;
    applyColors();
}
void Control::BackColor(int32_t v) {
    backColor_ = v;
    applyColors();
}

void Control::applyColors() {
    if (!widget_) return;
    QPalette p = widget_->palette();
    if (foreColor_ != kDefaultColor) {
        p.setColor(QPalette::WindowText, toQColor(foreColor_));
        p.setColor(QPalette::Text, toQColor(foreColor_));
        p.setColor(QPalette::ButtonText, toQColor(foreColor_));
    }
    if (backColor_ != kDefaultColor) {
        p.setColor(QPalette::Window, toQColor(backColor_));
        p.setColor(QPalette::Base, toQColor(backColor_));
        p.setColor(QPalette::Button, toQColor(backColor_));
        widget_->setAutoFillBackground(true);
    }
    widget_->setPalette(p);
}

void Control::SetFocus() {
    if (widget_) widget_->setFocus(Qt::OtherFocusReason);
}

void Control::Refresh() {
    if (widget_) widget_->update();
}

QRect Control::rect() const {
    return widget_ ? widget_->rect() : QRect();
}

int Control::KeyPress(int key) {
    Form* f = ParentForm();
    if (key == 27 && f) {
        Control* cancel = f->cancelControl();
        if (cancel && cancel->Visible() && cancel->Enabled()) {
            cancel->Click();
            return 0;
        }
    }
    if (f && f != this && f->KeyPreview()) {
        f->Form_KeyPress(key);
        if (key == 0) return 0;
    }
    if (f == this) {
        f->Form_KeyPress(key);
        return key;
    }
    if (onKeyPress) onKeyPress(key);
    return key;
}

void Control::copyPropertiesFrom(const Control& o) {
    setGeometryTwips(o.left_, o.top_, o.width_, o.height_);
    Enabled(o.enabled_);
    ToolTipText(o.toolTip_);
    tag_ = o.tag_;
    fontName_ = o.fontName_;
    fontSize_ = o.fontSize_;
    fontBold_ = o.fontBold_;
    fontItalic_ = o.fontItalic_;
    applyFont();
    foreColor_ = o.foreColor_;
    backColor_ = o.backColor_;
    applyColors();
}

// ---- Container -----------------------------------------------------------------------------------

Container::Container(Container* parent, std::string name, int index)
    : Control(parent, std::move(name), index) {}

Container::~Container() {
    for (Control* c : children_) c->parent_ = nullptr;
}

// ---- Form ----------------------------------------------------------------------------------------

Form::Form(std::string name) : Container(nullptr, std::move(name)) {
    visible_ = false;
    width_ = 4800;
    height_ = 3600;
    auto* w = new QWidget(nullptr, Qt::Window);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    attach(w);
}

Form::~Form() = default;

void Form::Caption(const std::string& v) {
    caption_ = v;
    widget_->setWindowTitle(QString::fromStdString(v));
}

double Form::ScaleWidth() const {
    return width_ / (scaleMode_ == ScaleMode::Pixels ? twipsPerPixelX() : 1.0);
}
double Form::ScaleHeight() const {
    return height_ / (scaleMode_ == ScaleMode::Pixels ? twipsPerPixelY() : 1.0);
}

QImage Form::clientImage() const {
    return widget_->grab().toImage();
}

void Form::applyGeometry() {
    if (!widget_) return;
    // A window's own place and size are in twips of the screen; the client area takes its whole size.
    const QSize size(pxX(width_), pxY(height_));
    if (fixedBorder_)
        widget_->setFixedSize(size);
    else
        widget_->resize(size);
    if (placed_ || !centred_) widget_->move(pxX(left_), pxY(top_));
}

void Form::Show(bool modal) {
    if (unloading_) return;
    if (centred_ && !placed_) {
        const ScreenMetrics s = Screen();
        left_ = std::max(0.0, (s.widthTwips - width_) / 2);
        top_ = std::max(0.0, (s.heightTwips - height_) / 2);
    }
    placed_ = true;
    if (fixedBorder_) widget_->setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    applyGeometry();
    Visible(true);
    widget_->raise();
    Form_Activate();
    if (modal && serviceMode() == ServiceMode::Interactive && QCoreApplication::instance()) {
        QPointer<QWidget> watched(widget_);
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!watched || !watched->isVisible()) loop.quit();
        });
        poll.start(50);
        loop.exec();
    }
}

void Form::Hide() {
    Visible(false);
}

void Form::runLoad() {
    Form_Load();
}

void Form::runUnload() {
    if (unloading_) return;
    unloading_ = true;
    Form_Unload();
    widget_->hide();
    visible_ = false;
    detail::forgetForm(this);
}

// ---- registry ------------------------------------------------------------------------------------

namespace {
struct Registered {
    Form* form;
    std::function<Form*()> release;
};
// Loaded windows, in the order they were loaded.
std::vector<Registered>& registered() {
    static std::vector<Registered> r;
    return r;
}
// Unloaded windows that load once: their objects stay in their slots.
std::vector<Registered>& ended() {
    static std::vector<Registered> e;
    return e;
}
std::vector<std::unique_ptr<Form>>& graveyard() {
    static std::vector<std::unique_ptr<Form>> g;
    return g;
}
void collectGraveyard() {
    graveyard().clear();
}
} // namespace

namespace detail {
void registerForm(Form* form, std::function<Form*()> release) {
    registered().push_back({form, std::move(release)});
}

void forgetForm(Form* form) {
    auto& r = registered();
    auto it = std::find_if(r.begin(), r.end(), [form](const Registered& x) { return x.form == form; });
    if (it == r.end()) return;
    if (form->loadsOnce()) {
        ended().push_back(std::move(*it));
        r.erase(it);
        return;
    }
    graveyard().emplace_back(it->release());
    r.erase(it);
    // The object may be running one of its own handlers: it is destroyed once the event loop is back.
    if (QCoreApplication::instance()) QTimer::singleShot(0, [] { collectGraveyard(); });
}
} // namespace detail

std::vector<Form*> loadedForms() {
    std::vector<Form*> forms;
    for (const auto& r : registered()) forms.push_back(r.form);
    return forms;
}

void unloadAll() {
    for (Form* f : loadedForms()) f->runUnload();
}

void collectUnloaded() {
    for (Registered& e : ended()) graveyard().emplace_back(e.release());
    ended().clear();
    collectGraveyard();
}

} // namespace forms
