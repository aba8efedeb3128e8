#pragma once
// Catches what Qt writes to standard error (warnings about file names and the like) while it lives, so
// that a test can say that a user's steps leave standard error empty.

#include <string>
#include <vector>

#include <QtGlobal>

class QtMessages {
public:
    QtMessages() : previous_(qInstallMessageHandler(&QtMessages::record)) { caught().clear(); }
    ~QtMessages() { qInstallMessageHandler(previous_); }
    QtMessages(const QtMessages&) = delete;
    QtMessages& operator=(const QtMessages&) = delete;

    // The messages caught so far.
    const std::vector<std::string>& texts() const { return caught(); }

private:
    static std::vector<std::string>& caught() {
        static std::vector<std::string> texts;
        return texts;
    }
    static void record(QtMsgType, const QMessageLogContext&, const QString& text) {
        caught().push_back(text.toStdString());
    }
    QtMessageHandler previous_;
};
