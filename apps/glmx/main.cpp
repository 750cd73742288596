// orlent-glmx: Orlent GLMX, the program of the GLMX level transmitter.

#include <QApplication>
#include <string>
#include <vector>

#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "sheet/GlmxSheet.h"
#include "startup/GlmxGlobals.h"
#include "startup/GlmxProgram.h"
#include "ui/DesktopHelp.h"
#include "ui/QtNotifier.h"

// The notifier is created before the texts are loaded, so that a failed load can still be shown;
// the program then ends with 1 and Run is not reached.
int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orlent GLMX"));
    kv::ui::QtNotifier notifier;
    kv::ui::UseProgramHelp(kv::glmx::kGlmxHelpBook);
    std::string error;
    if (!kv::rc::LoadProgramTexts("glmx", error)) {
        notifier.MessageBox(error, kv::glmx::kProgramTitle, MB_OK | MB_ICONERROR);
        return 1;
    }
    const std::vector<std::string> args(argv, argv + argc);
    const int result = kv::glmx::GlmxProgram().Run(args);
    // Cleared only after Run has returned, because the program looks up its texts while it runs.
    kv::rc::SetProgramTexts(nullptr);
    return result;
}
