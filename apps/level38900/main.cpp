// orlent-38900: Orlent 38900, the program of the 38900 level transmitter.

#include <QApplication>
#include <string>
#include <vector>

#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "sheet/LevelPages.h"
#include "startup/LevelProgram.h"
#include "ui/DesktopHelp.h"
#include "ui/QtNotifier.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orlent 38900"));
    // Created before the texts are loaded, because a loading failure is reported through it.
    kv::ui::QtNotifier notifier;
    kv::ui::UseProgramHelp(kv::level38900::kLevelHelpBook);
    std::string error;
    if (!kv::rc::LoadProgramTexts("38900", error)) {
        notifier.MessageBox(error, "Orlent 38900", MB_OK | MB_ICONERROR);
        return 1;
    }
    // Copied after QApplication is built, which removes the options Qt handles itself from argc
    // and argv.
    const std::vector<std::string> args(argv, argv + argc);
    const int result = kv::level38900::LevelProgram().Run(args);
    // Only after Run has returned, since dialogs look up texts while they run.
    kv::rc::SetProgramTexts(nullptr);
    return result;
}
