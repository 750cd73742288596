// orlent-jvp4000: Orlent JVp4000, the program of the JVp4000 positioner.

#include <QApplication>
#include <string>
#include <vector>

#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "sheet/JvpSheet.h"
#include "startup/JvpProgram.h"
#include "ui/DesktopHelp.h"
#include "ui/QtNotifier.h"

int main(int argc, char** argv) {
    // Qt needs the application object before any widget, including the message box below.
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orlent JVp4000"));
    kv::ui::QtNotifier notifier;
    kv::ui::UseProgramHelp(kv::jvp4000::kJvpHelpBook);
    std::string error;
    // The texts must be loaded before Run, since pages look them up by name; without them the
    // program ends with code 1.
    if (!kv::rc::LoadProgramTexts("jvptmr", error)) {
        notifier.MessageBox(error, "Orlent JVp4000", MB_OK | MB_ICONERROR);
        return 1;
    }
    const std::vector<std::string> args(argv, argv + argc);
    const int result = kv::jvp4000::JvpProgram().Run(args);
    // Detached only after Run has returned, when its result is already held.
    kv::rc::SetProgramTexts(nullptr);
    return result;
}
