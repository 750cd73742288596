// orlent-pallas: Orlent Pallas, the program of the PALLAS WirelessHART adapter.

#include <QApplication>
#include <string>
#include <vector>

#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "sheet/PallasSheet.h"
#include "startup/PallasProgram.h"
#include "ui/DesktopHelp.h"
#include "ui/QtNotifier.h"

// Starts Qt, loads the program's texts and runs PallasProgram, whose result becomes the exit code.
// Texts that cannot be loaded are reported and end the program with 1, which is why the notifier
// is created before them.
int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orlent Pallas"));
    kv::ui::QtNotifier notifier;
    kv::ui::UseProgramHelp(kv::pallas::kPallasHelpBook);
    std::string error;
    if (!kv::rc::LoadProgramTexts("pallas", error)) {
        notifier.MessageBox(error, "Orlent Pallas", MB_OK | MB_ICONERROR);
        return 1;
    }
    const std::vector<std::string> args(argv, argv + argc);
    const int result = kv::pallas::PallasProgram().Run(args);
    // The texts are unset only after the run has ended.
    kv::rc::SetProgramTexts(nullptr);
    return result;
}
