#include <filesystem>
#include <system_error>

#include <QApplication>

#include "app/form1.h"
#include "app/quit.h"
#include "app/startup.h"
#include "platform/forms/message_box.h"
#include "platform/forms/program_end.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setStyle("Fusion");
    forms::setServiceMode(forms::ServiceMode::Interactive);
    setProgramDirectory(QCoreApplication::applicationDirPath().toStdString());
    // The program works from its own folder: relative paths (the first open dialog's folder among them)
    // are taken from there, wherever it was started from.
    std::error_code ec;
    std::filesystem::current_path(programDirectory(), ec);
    // The start panel's Load is the whole start-up; it shows the panel, or ends the program.
    forms::form<Form1>();
    if (!forms::programEnding()) {
        QApplication::exec();
        // The last window closed some other way than through the quit routine: end as it ends.
        if (!forms::programEnding()) quitprog();
    }
    // The windows go while the application still exists: a widget destroyed after it complains on
    // standard error.
    forms::collectUnloaded();
    return 0;
}
