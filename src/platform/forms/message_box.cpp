/*
 * Sends a message box request down one of three paths: kept by the innermost hold, shown as a real
 * modal box, or recorded and answered from a queue. Holds form a stack through their outer
 * pointers, so they must end in the reverse order of their creation. The state is shared by the
 * whole process without locks, so calls belong on one thread.
 */
#include "platform/forms/message_box.h"
#include "platform/forms/held_messages.h"
#include "platform/qt_text.h"

#include <deque>
#include <utility>

#include <QApplication>
#include <QMessageBox>
#include <QString>

namespace forms {
namespace {
ServiceMode mode = ServiceMode::Scripted;
std::vector<std::string> shown;
std::deque<int> answers;
std::function<void(const std::string&)> observer;
HeldMessages* innermostHold = nullptr;

int interactiveBox(const std::string& text, int buttons, const std::string& title) {
    const QString body = toDisplayText(text);

    QMessageBox box(QMessageBox::NoIcon, QString::fromStdString(title.empty() ? "VRAQ" : title), body);
    switch (buttons) {
    case vbOKCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case vbYesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
    case vbYesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    default:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    }
    switch (box.exec()) {
    case QMessageBox::Cancel:
        return vbCancel;
    case QMessageBox::Yes:
        return vbYes;
    case QMessageBox::No:
        return vbNo;
    default:
        return vbOK;
    }
}
} // namespace

void setServiceMode(ServiceMode m) {
    mode = m;
}
ServiceMode serviceMode() {
    return mode;
}

int MsgBox(const std::string& text, int buttons, const std::string& title) {
    // Tested before the mode, so a held text is not recorded, not passed to the observer and uses
    // up no queued answer while it is held.
    if (innermostHold != nullptr && buttons == vbOKOnly) {
        innermostHold->texts_.push_back(text);
        return vbOK;
    }
    if (mode == ServiceMode::Interactive && QApplication::instance() != nullptr)
        return interactiveBox(text, buttons, title);
    shown.push_back(text);
    // Runs before the queue is looked at, so an observer can still queue the answer to this very
    // box.
    if (observer) observer(text);
    if (answers.empty()) return buttons == vbYesNo || buttons == vbYesNoCancel ? vbYes : vbOK;
    int a = answers.front();
    answers.pop_front();
    return a;
}

const std::vector<std::string>& shownMessages() {
    return shown;
}
void queueAnswer(int answer) {
    answers.push_back(answer);
}
void setMessageObserver(std::function<void(const std::string&)> f) {
    observer = std::move(f);
}
HeldMessages::HeldMessages() : outer_(innermostHold) {
    innermostHold = this;
}

HeldMessages::~HeldMessages() {
    // The outer hold must be back in force first, otherwise MsgBox would push each text onto the
    // very list being walked here.
    innermostHold = outer_;
    for (const std::string& text : texts_) MsgBox(text);
}

std::vector<std::string> HeldMessages::take() {
    return std::exchange(texts_, {});
}

std::string HeldMessages::takeJoined() {
    std::string joined;
    // take() empties the list, so the destructor does not show these texts again; "a" and "b" give
    // "a\n\rb".
    for (const std::string& text : take()) joined += (joined.empty() ? "" : "\n\r") + text;
    return joined;
}

void resetHeldMessages() {
    innermostHold = nullptr;
}

void clearMessages() {
    shown.clear();
    answers.clear();
}

} // namespace forms
