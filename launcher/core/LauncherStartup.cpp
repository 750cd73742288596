#include "core/LauncherStartup.h"

#include <optional>
#include <string>
#include <utility>

#include "core/LauncherSettings.h"
#include "core/LauncherTexts.h"
#include "core/SettingsFile.h"
#include "kv/platform/DebugOutput.h"
#include "kv/platform/Notifier.h"
#include "kv/platform/SingleInstance.h"
#include "kv/rc/BuildVersion.h"
#include "kv/rc/ProgramTexts.h"
#include "settings/ApplicationRegistry.h"

namespace kv::launcher {

bool PrepareLauncher(LauncherSettings& settings,
                     std::unique_ptr<kv::platform::SingleInstance>& instance) {
    settings.productTitle = kProductTitle;
    settings.aboutText = settings.productTitle + kv::rc::BuildVersion();
    settings.settingsPath = LauncherSettingsPath();
    // The framework's own boxes (help, device errors, About) carry the launcher's title.
    kv::devframework::ApplicationInfo application;
    application.productSection = kProductSection;
    application.productTitle = settings.productTitle;
    kv::devframework::RegisterApplication(std::move(application));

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
    // Said once, at start: a settings file the launcher cannot read or write would otherwise
    // lose every change silently.
    if (const std::optional<std::string> problem = SettingsFileProblem(settings.settingsPath)) {
        kv::platform::GetNotifier().MessageBox(*problem, settings.productTitle,
                                               MB_OK | MB_ICONWARNING);
    } else if (!MigrateOldSettings(settings.settingsPath)) {
        kv::platform::DebugOutput("Orlent: the old settings could not be moved into " +
                                  settings.settingsPath.string());
    }
    ReadLauncherSettings(settings.settingsPath, settings);
    return true;
}

}  // namespace kv::launcher
