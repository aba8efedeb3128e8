/*
 * Sends key presses straight to the QLineEdit behind a form's text box, so that its own key
 * handling edits the text.
 */
#include "support/typing.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include "platform/forms/controls.h"

void typeInto(forms::TextBox& box, const std::string& text) {
    auto* edit = qobject_cast<QLineEdit*>(box.widget());
    if (edit == nullptr) return;
    edit->selectAll();
    if (text.empty()) {
        QKeyEvent erase(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
        QApplication::sendEvent(edit, &erase);
        return;
    }
    for (const QChar c : QString::fromStdString(text)) {
        // The key code is the capital's, the text keeps its case: "a" goes as code 65 with "a".
        QKeyEvent key(QEvent::KeyPress, static_cast<int>(c.toUpper().unicode()), Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &key);
    }
}
