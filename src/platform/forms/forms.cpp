#include "platform/forms/forms.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include <QApplication>
#include <QEventLoop>
#include <QFont>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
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
namespace {
// Pixels of a length in twips. A length the program computed from a scale not yet known (infinite or
// undefined) has no pixels: it shows as none; any other stays within what a window can reach.
int pixels(double twips, double twipsPerPixel) {
    constexpr double kFar = 1 << 24;
    const double v = std::nearbyint(twips / twipsPerPixel);
    if (!std::isfinite(v)) return 0;
    return static_cast<int>(std::clamp(v, -kFar, kFar));
}
} // namespace

int Control::pxX(double twips) {
    return pixels(twips, twipsPerPixelX());
}
int Control::pxY(double twips) {
    return pixels(twips, twipsPerPixelY());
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
    if (!widget_) return;
    placeWidget();
    if (parent_) parent_->refitChildren(this);
    // A container that moved or changed its size gives its own controls other room.
    if (auto* container = dynamic_cast<Container*>(this)) container->refitChildren(nullptr);
}

QRect Control::designRect() const {
    return QRect(pxX(left_), pxY(top_), pxX(width_), pxY(height_));
}

void Control::placeWidget() {
    if (!widget_ || !parent_) return;
    const QRect shown = shownRect();
    displaced_ = shown != designRect();
    widget_->setGeometry(shown);
    // A one-line label whose caption has no room to show whole, even grown, is not broken into lines it
    // cannot show (broken at a blank, it would hide all that follows the blank): it shows what fits of the
    // line, and the whole caption as its tooltip where the program gave it none.
    if (auto* label = qobject_cast<QLabel*>(widget_)) {
        const bool oneLine = shown.height() < 2 * QFontMetrics(label->font()).lineSpacing();
        const bool cut = oneLine && neededWidth() > 0 && neededHeight(shown.width()) > shown.height();
        label->setWordWrap(!cut);
        label->setToolTip(cut && toolTip_.empty() ? label->text() : QString::fromStdString(toolTip_));
    }
}

void Control::captionChanged() {
    widthMeasuredFor_ = QSize();
    neededHeight_ = {-1, 0};
    placeWidget();
}

int Control::neededWidth() const {
    const QSize design = designRect().size();
    if (design != widthMeasuredFor_) {
        widthMeasuredFor_ = design;
        neededWidth_ = widget_ ? captionWidth(design) : 0;
    }
    return neededWidth_;
}

int Control::neededHeight(int width) const {
    if (neededHeight_.first != width) neededHeight_ = {width, widget_ ? captionHeight(width) : 0};
    return neededHeight_.second;
}

bool Control::captionOverflows() const {
    const int need = neededWidth();
    if (need <= 0) return false;
    const QRect design = designRect();
    return need > design.width() || neededHeight(design.width()) > design.height();
}

QRect Control::shownRect() const {
    const QRect design = designRect();
    if (!parent_ || !captionOverflows()) return design;
    const QRect area = parent_->innerRect();
    // The room is what no other visible control of the container takes. A control the design already
    // lays over this one keeps it from growing further under it, on its side.
    std::vector<QRect> others, over;
    for (const Control* c : parent_->children_) {
        if (c == this || !c->widget_ || !c->visible_) continue;
        const QRect r = c->designRect();
        if (r.isEmpty()) continue;
        (r.intersects(design) ? over : others).push_back(r);
    }
    constexpr int kGap = 1; // a grown control does not touch its neighbour
    QRect shown = design;
    const int extra = neededWidth() - design.width();
    if (extra > 0) {
        int left = area.left(), right = area.right();
        for (const QRect& o : others) {
            if (o.bottom() < design.top() || o.top() > design.bottom()) continue;
            if (o.left() > design.right())
                right = std::min(right, o.left() - 1 - kGap);
            else if (o.right() < design.left())
                left = std::max(left, o.right() + 1 + kGap);
        }
        for (const QRect& o : over) {
            if (o.center().x() < design.center().x())
                left = std::max(left, design.left());
            else
                right = std::min(right, design.right());
        }
        const int roomRight = std::max(0, right - design.right());
        const int roomLeft = std::max(0, design.left() - left);
        int toLeft = 0, toRight = 0;
        switch (captionAlignment()) {
        case 1:
            toLeft = std::min(extra, roomLeft);
            toRight = std::min(extra - toLeft, roomRight);
            break;
        case 2:
            toLeft = std::min(extra / 2, roomLeft);
            toRight = std::min(extra - toLeft, roomRight);
            toLeft = std::min(extra - toRight, roomLeft);
            break;
        default:
            toRight = std::min(extra, roomRight);
            toLeft = std::min(extra - toRight, roomLeft);
            break;
        }
        shown.adjust(-toLeft, 0, toRight, 0);
    }
    const int height = neededHeight(shown.width());
    if (height > shown.height()) {
        int bottom = area.bottom();
        for (const QRect& o : others)
            if (o.right() >= shown.left() && o.left() <= shown.right() && o.top() > shown.bottom())
                bottom = std::min(bottom, o.top() - 1 - kGap);
        shown.setBottom(shown.bottom() +
                        std::min(height - shown.height(), std::max(0, bottom - shown.bottom())));
    }
    return shown;
}

void Control::Visible(bool v) {
    visible_ = v;
    if (widget_) widget_->setVisible(v);
    if (parent_) parent_->refitChildren(this);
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
    if (!widget_) return;
    widget_->setFont(makeFont(fontName_, fontSize_, fontBold_, fontItalic_));
    captionChanged();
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

QRect Container::innerRect() const {
    return QRect(0, 0, pxX(width_), pxY(height_));
}

void Container::refitChildren(const Control* changed) {
    for (Control* c : children_)
        if (c != changed && c->widget_ && (c->displaced_ || c->captionOverflows())) c->placeWidget();
}

// ---- Form ----------------------------------------------------------------------------------------

Form::Form(std::string name) : Container(nullptr, std::move(name)) {
    visible_ = false;
    width_ = 4800;
    height_ = 3600;
    auto* w = new QWidget(nullptr, Qt::Window);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    // The client area lies in a view that scrolls when the window is made smaller than it; the view
    // takes the window's colour and never the focus, so that keys go where they always went.
    auto* layout = new QVBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(w);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->setWidgetResizable(false);
    scroll_->setBackgroundRole(QPalette::Window);
    scroll_->viewport()->setBackgroundRole(QPalette::Window);
    content_ = new QWidget;
    content_->setBackgroundRole(QPalette::Window);
    content_->setAutoFillBackground(true);
    scroll_->setWidget(content_);
    layout->addWidget(scroll_);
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
    return content_->grab().toImage();
}

QRect Form::innerRect() const {
    return QRect(QPoint(0, 0), content_->size());
}

bool Form::scrolls() const {
    const QSize client(pxX(width_), pxY(height_));
    const QSize shown = windowSizeFor(client);
    return shown.width() < client.width() || shown.height() < client.height();
}

void Form::applyColors() {
    Control::applyColors();
    // The client area shows the window's colour, whatever part of it is scrolled into view.
    if (content_) content_->setPalette(widget_->palette());
}

QSize Form::windowSizeFor(QSize client) const {
    QSize limit = availableArea().size();
    // Once shown under a window manager, the window's frame takes its share of the area too.
    if (widget_->isVisible()) limit -= widget_->frameGeometry().size() - widget_->size();
    const int bar = scroll_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scroll_);
    // A scroll bar along one side takes room from the other side, which may then need its own.
    bool down = client.height() > limit.height();
    bool across = client.width() + (down ? bar : 0) > limit.width();
    down = down || client.height() + (across ? bar : 0) > limit.height();
    across = across || client.width() + (down ? bar : 0) > limit.width();
    return QSize(std::min(client.width() + (down ? bar : 0), std::max(1, limit.width())),
                 std::min(client.height() + (across ? bar : 0), std::max(1, limit.height())));
}

QRect Form::frameRect() const {
    const QSize frame = widget_->isVisible() ? widget_->frameGeometry().size() - widget_->size() : QSize();
    return QRect(QPoint(pxX(left_), pxY(top_)), windowSizeFor(QSize(pxX(width_), pxY(height_))) + frame);
}

void Form::applyGeometry() {
    if (!widget_) return;
    // A window's own place and size are in twips of the screen; its client area takes the whole size,
    // and the window shows as much of it as the available area holds.
    const QSize client(pxX(width_), pxY(height_));
    content_->setFixedSize(client);
    const QSize size = windowSizeFor(client);
    if (fixedBorder_)
        widget_->setFixedSize(size);
    else
        widget_->resize(size);
    if (placed_ || !centred_) {
        // Kept on the available area, frame included.
        const QRect area = availableArea();
        const QRect frame = frameRect();
        const int x = std::max(area.left(), std::min(frame.left(), area.right() + 1 - frame.width()));
        const int y = std::max(area.top(), std::min(frame.top(), area.bottom() + 1 - frame.height()));
        widget_->move(x, y);
    }
    refitChildren(nullptr);
}

namespace {
// The visible controls of a window, on the screen: those a dialog should leave in sight. A container
// counts through what it holds (a frame only holds controls), or as a control when it holds nothing in
// sight (a picture); what is scrolled out of the view is not in sight.
void visibleControls(const Container& container, const QRect& view, std::vector<QRect>& out) {
    for (const Control* c : container.children()) {
        if (!c->Visible() || c->widget() == nullptr) continue;
        const QRect seen =
            QRect(c->widget()->mapToGlobal(QPoint(0, 0)), c->widget()->size()).intersected(view);
        if (seen.isEmpty()) continue;
        const auto* inner = dynamic_cast<const Container*>(c);
        const size_t before = out.size();
        if (inner) visibleControls(*inner, seen, out);
        if (out.size() == before) out.push_back(seen);
    }
}
} // namespace

void Form::placeBeside(const Form& opener) {
    if (!opener.widget_->isVisible()) return;
    const QRect view(opener.scroll_->viewport()->mapToGlobal(QPoint(0, 0)),
                     opener.scroll_->viewport()->size());
    std::vector<QRect> controls;
    visibleControls(opener, view, controls);
    const QRect area = availableArea();
    const QRect own = frameRect();
    const QRect other = opener.widget_->frameGeometry();
    auto keptIn = [&](QPoint p) {
        return QPoint(std::max(area.left(), std::min(p.x(), area.right() + 1 - own.width())),
                      std::max(area.top(), std::min(p.y(), area.bottom() + 1 - own.height())));
    };
    const QPoint candidates[] = {own.topLeft(),
                                 {other.right() + 1, own.top()},
                                 {other.left() - own.width(), own.top()},
                                 {own.left(), other.bottom() + 1},
                                 {own.left(), other.top() - own.height()},
                                 area.topLeft(),
                                 {area.right(), area.top()},
                                 {area.left(), area.bottom()},
                                 area.bottomRight()};
    struct Score {
        int covered;
        long long overlap;
        int distance;
        bool operator<(const Score& o) const {
            return std::tie(covered, overlap, distance) < std::tie(o.covered, o.overlap, o.distance);
        }
    };
    QPoint best = keptIn(own.topLeft());
    Score bestScore{};
    bool first = true;
    for (const QPoint& wanted : candidates) {
        const QRect at(keptIn(wanted), own.size());
        Score score{0, 0, (at.topLeft() - own.topLeft()).manhattanLength()};
        for (const QRect& c : controls)
            if (c.intersects(at)) ++score.covered;
        const QRect common = at.intersected(other);
        score.overlap = static_cast<long long>(common.width()) * common.height();
        if (first || score < bestScore) {
            best = at.topLeft();
            bestScore = score;
            first = false;
        }
    }
    placed_ = true;
    setGeometryTwips(best.x() * twipsPerPixelX(), best.y() * twipsPerPixelY(), width_, height_);
}

void Form::Show(bool modal) {
    if (unloading_) return;
    if (centred_ && !placed_) {
        const QRect area = availableArea();
        const QRect frame = frameRect();
        left_ = std::max<double>(area.left(), area.left() + (area.width() - frame.width()) / 2) *
                twipsPerPixelX();
        top_ = std::max<double>(area.top(), area.top() + (area.height() - frame.height()) / 2) *
               twipsPerPixelY();
    }
    placed_ = true;
    if (fixedBorder_) widget_->setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    applyGeometry();
    Visible(true);
    // Shown, the window has its frame: kept on the available area with it.
    applyGeometry();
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
