#pragma once
// The launcher's start before any window: the settings file, the move of an older installation's
// settings, the single-instance rule, the text library and the settings record. UI thread, once.

#include <memory>

namespace kv::platform {
class SingleInstance;
}

namespace kv::launcher {

struct LauncherSettings;

inline constexpr const char* kProductTitle = "Orlent ";
inline constexpr const char* kInstanceName = "Orlent";
// The launcher's section of the settings file, under which it registers with the framework.
inline constexpr const char* kProductSection = "ORLENT";
inline constexpr const char* kAlreadyRunningText = "Already running";

// Fills `settings` for the run. False after the box "Already running" when another instance runs
// and the settings do not allow a second one; the caller then ends. `instance` holds the
// program's instance lock for as long as the caller keeps it.
bool PrepareLauncher(LauncherSettings& settings,
                     std::unique_ptr<kv::platform::SingleInstance>& instance);

}  // namespace kv::launcher
