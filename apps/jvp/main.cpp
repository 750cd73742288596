// orlent-jvp: Orlent JVP, the program of the first-generation JVP positioner.

#include <QApplication>
#include <string>
#include <vector>

#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "sheet/Jvp1SheetRoutines.h"
#include "startup/Jvp1Globals.h"
#include "startup/Jvp1Program.h"
#include "ui/DesktopHelp.h"
#include "ui/QtNotifier.h"

// Starts Qt, loads the program texts and hands the command line to Jvp1Program, whose result
// becomes the exit code. The notifier is created before the texts load, so that a failed load can
// still be shown in a box; the process then ends with 1.
int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orlent JVP"));
    kv::ui::QtNotifier notifier;
    kv::ui::UseProgramHelp(kv::jvp::kJvp1HelpBook);
    std::string error;
    if (!kv::rc::LoadProgramTexts("jvp", error)) {
        notifier.MessageBox(error, kv::jvp::kProgramTitle, MB_OK | MB_ICONERROR);
        return 1;
    }
    const std::vector<std::string> args(argv, argv + argc);
    const int result = kv::jvp::Jvp1Program().Run(args);
    kv::rc::SetProgramTexts(nullptr);
    return result;
}
