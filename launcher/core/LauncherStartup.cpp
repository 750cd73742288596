#include "core/LauncherStartup.h"

#include <string>

#include "core/LauncherSettings.h"
#include "core/LauncherTexts.h"
#include "core/SettingsFile.h"
#include "kv/platform/DebugOutput.h"
#include "kv/platform/Notifier.h"
#include "kv/platform/SingleInstance.h"
#include "kv/rc/BuildVersion.h"
#include "kv/rc/ProgramTexts.h"

namespace kv::launcher {

bool PrepareLauncher(LauncherSettings& settings,
                     std::unique_ptr<kv::platform::SingleInstance>& instance) {
    settings.productTitle = kProductTitle;
    settings.aboutText = settings.productTitle + kv::rc::BuildVersion();
    settings.settingsPath = LauncherSettingsPath();

    const bool secondAllowed = MultipleInstanceAllowed(settings.settingsPath);
    instance = std::make_unique<kv::platform::SingleInstance>(kInstanceName);
    if (!secondAllowed && instance->AnotherInstanceRuns()) {
        kv::platform::GetNotifier().MessageBox(kAlreadyRunningText, settings.productTitle, MB_OK);
        return false;
    }
    if (!instance->IsFirstInstance() && !instance->AnotherInstanceRuns()) {
        // A runtime folder without locks must not keep the program from starting.
        kv::platform::DebugOutput("Orlent: instance lock unusable: " + instance->ErrorText());
    }

    std::string error;
    if (!kv::rc::LoadProgramTexts(kTextLibrary, error)) {
        // The texts then show by their names; everything else works.
        kv::platform::DebugOutput("Orlent: " + error);
    }
    settings.modemBaud = kModemBaud;
    if (!MigrateOldSettings(settings.settingsPath)) {
        kv::platform::DebugOutput("Orlent: the old settings could not be moved into " +
                                  settings.settingsPath.string());
    }
    ReadLauncherSettings(settings.settingsPath, settings);
    return true;
}

}  // namespace kv::launcher
