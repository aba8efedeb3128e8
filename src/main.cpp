#include <filesystem>
#include <system_error>

#include <QApplication>

#include "app/form1.h"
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
    if (forms::programEnding()) return 0;
    return app.exec();
}
