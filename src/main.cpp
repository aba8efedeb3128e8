#include <QApplication>

#include <cstdio>

#include "platform/forms/message_box.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    forms::setServiceMode(forms::ServiceMode::Interactive);
    std::puts("VRAQ is built; its start panel comes with the windows layer.");
    return 0;
}
