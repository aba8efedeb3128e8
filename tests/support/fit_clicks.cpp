#include "support/fit_clicks.h"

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
    return {QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier};
}

} // namespace

void queueClick(forms::Control& c) {
    QWidget* w = c.widget();
    QCoreApplication::postEvent(w, press(w).clone());
    QCoreApplication::postEvent(w, release(w).clone());
}

// A timer of no interval fires each time the program takes its events; the click goes once the fit's
// cycle is reached.
struct ClickInCycle::Waiting {
    QTimer timer;
    QPointer<QWidget> target;
    bool clicked = false;
};

ClickInCycle::ClickInCycle(forms::Control& c, int32_t cycle) : waiting_(std::make_unique<Waiting>()) {
    Waiting* w = waiting_.get();
    w->target = c.widget();
    w->timer.setInterval(0);
    QObject::connect(&w->timer, &QTimer::timeout, [w, cycle] {
        if (g.ifitrun != 1 || g.lc < cycle || w->target.isNull()) return;
        w->timer.stop();
        w->clicked = true;
        QMouseEvent down = press(w->target), up = release(w->target);
        QCoreApplication::sendEvent(w->target, &down);
        if (!w->target.isNull()) QCoreApplication::sendEvent(w->target, &up);
    });
    w->timer.start();
}

ClickInCycle::~ClickInCycle() = default;

bool ClickInCycle::clicked() const {
    return waiting_->clicked;
}
