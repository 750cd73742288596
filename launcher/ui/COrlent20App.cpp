/*
 * Runs the launcher from start to exit. Settings and the single-instance check come first, and a
 * refusal there ends the run with exit code 0; then the main sheet runs modally.
 */
#include "ui/COrlent20App.h"

#include <memory>

#include "core/LauncherSettings.h"
#include "core/LauncherStartup.h"
#include "io/ProcessHartIO.h"
#include "kv/hartio/IKVHartIO.h"
#include "kv/platform/SingleInstance.h"
#include "kv/rc/ProgramTexts.h"
#include "ui/CMainSheet.h"
#include "ui/QtNotifier.h"

COrlent20App::COrlent20App(kv::launcher::HartServerFactory createServer)
    : m_createServer(std::move(createServer)) {}

int COrlent20App::InitInstance() {
    kv::ui::QtNotifier notifier;
    kv::launcher::LauncherSettings settings;
    std::unique_ptr<kv::platform::SingleInstance> instance;
    if (!kv::launcher::PrepareLauncher(settings, instance)) {
        return 0;
    }
    {
        // The inner scope destroys the sheet while the process-wide server and the texts are still
        // set.
        CMainSheet sheet(settings, m_createServer);
        notifier.SetMainWindow(&sheet);
        sheet.DoModal();
        notifier.SetMainWindow(nullptr);
    }
    // The server goes before the text library: its last boxes may still read texts.
    kv::devframework::SetProcessHartIO(nullptr);
    kv::rc::SetProgramTexts(nullptr);
    return 0;
}
