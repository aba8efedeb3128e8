#include "platform/forms/pause.h"

#include <chrono>
#include <memory>
#include <thread>

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "platform/forms/message_box.h"

namespace forms {
namespace {
std::vector<int> pauses;
int holding = 0; // pauses and doEvents in progress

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
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

void doEvents() {
    if (QCoreApplication::instance() == nullptr) return;
    const InputHold hold;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

bool pausing() {
    return holding > 0;
}

const std::vector<int>& pausesRequested() {
    return pauses;
}
void clearPauses() {
    pauses.clear();
}

} // namespace forms
