// orlent-jvp2: Orlent JVP2, the program of the second-generation JVP positioner.

#include <QApplication>
#include <string>
#include <vector>

#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "sheet/Jvp2SheetRoutines.h"
#include "startup/Jvp2Globals.h"
#include "startup/Jvp2Program.h"
#include "ui/DesktopHelp.h"
#include "ui/QtNotifier.h"

int main(int argc, char** argv) {
    // Must come before any widget, including the message box for a failed text load.
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orlent JVP2"));
    kv::ui::QtNotifier notifier;
    kv::ui::UseProgramHelp(kv::jvp2::kJvp2HelpBook);
    std::string error;
    // The texts are loaded before the program runs; without them it ends with exit code 1.
    if (!kv::rc::LoadProgramTexts("jvp2", error)) {
        notifier.MessageBox(error, kv::jvp2::kProgramTitle, MB_OK | MB_ICONERROR);
        return 1;
    }
    // Copied after QApplication has removed the options Qt handles itself, so the program sees
    // only the rest.
    const std::vector<std::string> args(argv, argv + argc);
    const int result = kv::jvp2::Jvp2Program().Run(args);
    // Detached only after Run has returned, since the program may use the texts until then.
    kv::rc::SetProgramTexts(nullptr);
    return result;
}
