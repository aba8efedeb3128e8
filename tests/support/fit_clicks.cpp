/*
 * Delivers left-button clicks to a control's widget through Qt's events. queueClick posts press
 * and release at once, whatever the fit is doing, while ClickWhen polls from a timer and sends
 * them itself when a fit runs and its condition holds. Both depend on the program processing its
 * events.
 */
#include "support/fit_clicks.h"

#include <utility>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "platform/forms/forms.h"
#include "state/program_state.h"

namespace {

QPointF centreOf(const QWidget* w) {
    return {w->width() / 2.0, w->height() / 2.0};
}

QMouseEvent press(const QWidget* w) {
    const QPointF at = centreOf(w);
    return {QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier};
}

QMouseEvent release(const QWidget* w) {
    const QPointF at = centreOf(w);
    // The button state is NoButton because it describes the buttons still held after the release.
    return {QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier};
}

} // namespace

void queueClick(forms::Control& c) {
    QWidget* w = c.widget();
    // The event queue takes ownership and deletes what is posted, so it gets heap clones, not the
    // temporaries.
    QCoreApplication::postEvent(w, press(w).clone());
    QCoreApplication::postEvent(w, release(w).clone());
}

// A timer of no interval fires each time the program takes its events; the click goes once `when` holds.
struct ClickWhen::Waiting {
    QTimer timer;
    QPointer<QWidget> target;
    std::function<bool()> when;
    bool clicked = false;
};

// The callback keeps a raw pointer to the Waiting object, whose address stays fixed on the heap.
// Destroying it destroys the timer and with it the connection.
ClickWhen::ClickWhen(forms::Control& c, std::function<bool()> when) : waiting_(std::make_unique<Waiting>()) {
    Waiting* w = waiting_.get();
    w->target = c.widget();
    w->when = std::move(when);
    w->timer.setInterval(0);
    QObject::connect(&w->timer, &QTimer::timeout, [w] {
        if (g.ifitrun != 1 || w->target.isNull() || !w->when()) return;
        // Stopped and marked before the events go out: sendEvent runs the handlers at once, and
        // one that processes events could otherwise enter this callback again and click twice.
        w->timer.stop();
        w->clicked = true;
        QMouseEvent down = press(w->target), up = release(w->target);
        QCoreApplication::sendEvent(w->target, &down);
        // Handling the press may destroy the widget; the QPointer is then null and no release is
        // sent.
        if (!w->target.isNull()) QCoreApplication::sendEvent(w->target, &up);
    });
    w->timer.start();
}

ClickWhen::~ClickWhen() = default;

bool ClickWhen::clicked() const {
    return waiting_->clicked;
}

// Uses >= so that the click still goes out if the timer first gets its turn after the given cycle.
ClickInCycle::ClickInCycle(forms::Control& c, int32_t cycle)
    : ClickWhen(c, [cycle] { return g.lc >= cycle; }) {}
