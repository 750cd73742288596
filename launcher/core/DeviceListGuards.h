#pragma once
// Which device-list commands a running device application refuses, and with which text: the
// application holds the line, so nothing may change or use it meanwhile. Behind another HART
// server the line is shared, so selecting, scanning and resetting stay allowed there.
// Pure functions; any thread.

#include <optional>
#include <string>

namespace kv::launcher {

enum class GuardedCommand { Select, ReScan, MuxReset, SetOptions, MuxSetup, BurstModeControl };

inline constexpr const char* kModuleRunningText =
    "Can't perform this operation while\r\na device module is running";

// The refusal text, or nothing when the command may run.
std::optional<std::string> GuardRefusal(GuardedCommand command, bool applicationRunning,
                                        bool hartServerMode);

}  // namespace kv::launcher

namespace kv::launcher {

struct DeviceRow;
struct LauncherSettings;

inline constexpr int kSetOptionsCommand = 32772;
inline constexpr int kBurstModeCommand = 32773;
inline constexpr int kMuxSetupCommand = 32776;
inline constexpr int kMuxResetCommand = 32777;

// Told when a command that needs a user level above 0 is asked for at level 0.
inline constexpr const char* kLevelRefusedText =
    "Your user level does not allow this command.";

// Whether the user's level allows `command`: Burst Mode Control, Mux Setup and Mux Reset need a
// level above 0. The menus grey what it refuses, and the commands' handlers ask it again.
bool UserLevelAllows(int command, const LauncherSettings& settings);

// The refusal text for a guarded command the user's level does not allow, or nothing.
std::optional<std::string> LevelRefusal(GuardedCommand command, const LauncherSettings& settings);

// Whether a Tools or context-menu item is offered: by user level and line mode, and for Burst
// Mode Control by the selected row (`selected` may be null). The adapters have no burst mode of
// their own to control.
bool DeviceListItemEnabled(int command, const LauncherSettings& settings,
                           const DeviceRow* selected);

}  // namespace kv::launcher
