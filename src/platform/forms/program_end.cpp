/*
 * Keeps a flag that the program is ending, set before the event loop is told to exit and kept
 * until reset.
 */
#include "platform/forms/program_end.h"

#include <QCoreApplication>

#include "platform/forms/message_box.h"

namespace forms {
namespace {
bool ending = false;
}

void endProgram() {
    ending = true;
    if (serviceMode() == ServiceMode::Interactive && QCoreApplication::instance() != nullptr)
        QCoreApplication::exit(0);
}

bool programEnding() {
    return ending;
}
void resetProgramEnd() {
    ending = false;
}

} // namespace forms
