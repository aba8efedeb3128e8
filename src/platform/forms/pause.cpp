#include "platform/forms/pause.h"

#include <chrono>
#include <memory>
#include <thread>

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "platform/forms/forms.h"
#include "platform/forms/message_box.h"

namespace forms {
namespace {
std::vector<int> pauses;
int holding = 0; // pauses and doEvents in progress

// The widgets whose clicks get through the hold, last registered last.
std::vector<QPointer<QWidget>>& throughWidgets() {
    static std::vector<QPointer<QWidget>> widgets;
    return widgets;
}

bool isClick(QEvent::Type type) {
    return type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
           type == QEvent::MouseButtonDblClick;
}

bool getsThrough(QObject* receiver) {
    for (auto* w = qobject_cast<QWidget*>(receiver); w != nullptr; w = w->parentWidget())
        for (const QPointer<QWidget>& through : throughWidgets())
            if (through == w) return true;
    return false;
}

// The window system's input reaches the hold (and is held there) only when some clicks must get through;
// otherwise it waits in the window system's own queue.
QEventLoop::ProcessEventsFlags waitFlags() {
    return throughWidgets().empty() ? QEventLoop::ExcludeUserInputEvents : QEventLoop::AllEvents;
}

bool isUserInput(QEvent::Type type) {
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
        return true;
    default:
        return false;
    }
}

// While the program works without giving control back, the user's input waits: the window system's
// input stays in its queue (ExcludeUserInputEvents), input posted to the widgets and the close boxes
// are held here and given back, in their order, when the wait ends.
class InputHold : public QObject {
public:
    InputHold() {
        ++holding;
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~InputHold() override {
        QCoreApplication::instance()->removeEventFilter(this);
        --holding;
        for (Held& h : held_) {
            if (h.receiver.isNull()) continue;
            if (h.event)
                QCoreApplication::postEvent(h.receiver, h.event.release());
            else
                QMetaObject::invokeMethod(static_cast<QWidget*>(h.receiver.data()), &QWidget::close,
                                          Qt::QueuedConnection);
        }
    }
    InputHold(const InputHold&) = delete;
    InputHold& operator=(const InputHold&) = delete;

    bool eventFilter(QObject* receiver, QEvent* e) override {
        if (!receiver->isWidgetType()) return false;
        if (e->type() == QEvent::Close) {
            e->ignore(); // the window stays until the wait is over
            held_.push_back({receiver, nullptr});
            return true;
        }
        if (!isUserInput(e->type())) return false;
        if (isClick(e->type()) && getsThrough(receiver)) return false;
        // Of moves that follow one another only the last one counts.
        if (e->type() == QEvent::MouseMove && !held_.empty() && held_.back().event &&
            held_.back().event->type() == QEvent::MouseMove && held_.back().receiver == receiver)
            held_.pop_back();
        held_.push_back({receiver, std::unique_ptr<QEvent>(e->clone())});
        return true;
    }

private:
    struct Held {
        QPointer<QObject> receiver;
        std::unique_ptr<QEvent> event; // none for a close
    };
    std::vector<Held> held_;
};
} // namespace

void pause(int milliseconds) {
    if (serviceMode() == ServiceMode::Scripted) {
        pauses.push_back(milliseconds);
        doEvents();
        return;
    }
    if (QCoreApplication::instance() == nullptr) {
        if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        return;
    }
    if (milliseconds <= 0) {
        doEvents();
        return;
    }
    // A local loop keeps the windows painting; the program ending (QCoreApplication::exit) ends it
    // early too.
    const InputHold hold;
    QEventLoop loop;
    QTimer::singleShot(milliseconds, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec(waitFlags());
}

void doEvents() {
    if (QCoreApplication::instance() == nullptr) return;
    const InputHold hold;
    QCoreApplication::processEvents(waitFlags());
}

bool pausing() {
    return holding > 0;
}

ClicksGetThrough::ClicksGetThrough(std::initializer_list<const Control*> controls) : count_(controls.size()) {
    for (const Control* c : controls) throughWidgets().emplace_back(c != nullptr ? c->widget() : nullptr);
}

ClicksGetThrough::~ClicksGetThrough() {
    auto& widgets = throughWidgets();
    widgets.resize(widgets.size() >= count_ ? widgets.size() - count_ : 0);
}

const std::vector<int>& pausesRequested() {
    return pauses;
}
void clearPauses() {
    pauses.clear();
}

} // namespace forms
