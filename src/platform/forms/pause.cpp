#include "platform/forms/pause.h"

#include <chrono>
#include <thread>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include "platform/forms/message_box.h"

namespace forms {
namespace {
std::vector<int> pauses;
}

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
    // A local loop keeps the windows painting and answering; the program ending (QCoreApplication::exit)
    // ends it early too.
    QEventLoop loop;
    QTimer::singleShot(milliseconds, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

void doEvents() {
    if (QCoreApplication::instance() != nullptr) QCoreApplication::processEvents();
}

const std::vector<int>& pausesRequested() {
    return pauses;
}
void clearPauses() {
    pauses.clear();
}

} // namespace forms
