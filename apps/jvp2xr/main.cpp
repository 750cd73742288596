// orlent-jvp2xr: Orlent JVP II XR, the program of the JVP II XR positioner.

#include <QApplication>
#include <string>
#include <vector>

#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "sheet/Jvp2xrSheet.h"
#include "startup/Jvp2xrGlobals.h"
#include "startup/Jvp2xrProgram.h"
#include "ui/DesktopHelp.h"
#include "ui/QtNotifier.h"

// Starts Qt, then the notifier, because a failed text load is reported through it; that failure
// returns 1 before the program object exists. The texts stay in place for the whole of Run and are
// cleared only afterwards, and Run's result becomes the exit code.
int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orlent JVP II XR"));
    kv::ui::QtNotifier notifier;
    kv::ui::UseProgramHelp(kv::jvp2xr::kJvp2xrHelpBook);
    std::string error;
    if (!kv::rc::LoadProgramTexts("jvp2xr", error)) {
        notifier.MessageBox(error, kv::jvp2xr::kProgramTitle, MB_OK | MB_ICONERROR);
        return 1;
    }
    const std::vector<std::string> args(argv, argv + argc);
    const int result = kv::jvp2xr::Jvp2xrProgram().Run(args);
    kv::rc::SetProgramTexts(nullptr);
    return result;
}
