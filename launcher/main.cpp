// orlent: the launcher program.

#include <QApplication>

#include "kv/hartio/KvHartIO.h"
#include "settings/CKvHelp.h"
#include "ui/COrlent20App.h"
#include "ui/DesktopHelp.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orlent"));
    kv::ui::UseProgramHelp(CKvHelp::kLauncherHelpBook);
    // The app receives a factory, not a finished object, so the HART server is created when the
    // app calls it.
    COrlent20App app([] { return kv::hartio::CreateHartIO(); });
    return app.InitInstance();
}
