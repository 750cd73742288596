/*
 * Decides whether a device-list command may run, by three tests that callers combine: a running
 * application and the server mode, the user's level, and the line mode with the selected row.
 * Refusals come back as the text to show, and no value means the command may go ahead. The level
 * rule sits in one function, which both the refusal text and the menu greying ask, so the two
 * agree.
 */
#include "core/DeviceListGuards.h"

#include <algorithm>
#include <cctype>

#include "core/DecimalText.h"
#include "core/DeviceList.h"
#include "core/LauncherSettings.h"
#include "core/LauncherTexts.h"

namespace kv::launcher {

std::optional<std::string> GuardRefusal(GuardedCommand command, bool applicationRunning,
                                        bool hartServerMode) {
    if (!applicationRunning) {
        return std::nullopt;
    }
    switch (command) {
    case GuardedCommand::Select:
    case GuardedCommand::ReScan:
        if (hartServerMode) {
            return std::nullopt;
        }
        return std::string(LauncherText(text::kModuleRunning));
    case GuardedCommand::MuxReset:
        if (hartServerMode) {
            return std::nullopt;
        }
        return kModuleRunningText;
    case GuardedCommand::SetOptions:
    case GuardedCommand::MuxSetup:
    case GuardedCommand::BurstModeControl:
        return kModuleRunningText;
    }
    // Reached only by a value outside the enumerators, which is refused like the stricter
    // commands.
    return kModuleRunningText;
}

namespace {

// Takes its text by value so that it can be upper-cased in place. The whole text must match, so
// "Pallas" counts and "Pallas 2" does not.
bool IsAdapterType(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return text == "PALLAS" || text == "LANCET";
}

}  // namespace

bool UserLevelAllows(int command, const LauncherSettings& settings) {
    const bool levelLimited = command == kBurstModeCommand || command == kMuxSetupCommand ||
                              command == kMuxResetCommand;
    return settings.userLevel != 0 || !levelLimited;
}

std::optional<std::string> LevelRefusal(GuardedCommand command, const LauncherSettings& settings) {
    // Stays 0 only for a value outside the enumerators; 0 is no level-limited command, so
    // UserLevelAllows lets it pass.
    int menuCommand = 0;
    switch (command) {
    case GuardedCommand::BurstModeControl:
        menuCommand = kBurstModeCommand;
        break;
    case GuardedCommand::MuxSetup:
        menuCommand = kMuxSetupCommand;
        break;
    case GuardedCommand::MuxReset:
        menuCommand = kMuxResetCommand;
        break;
    case GuardedCommand::Select:
    case GuardedCommand::ReScan:
    case GuardedCommand::SetOptions:
        return std::nullopt;
    }
    if (UserLevelAllows(menuCommand, settings)) {
        return std::nullopt;
    }
    return std::string(kLevelRefusedText);
}

bool DeviceListItemEnabled(int command, const LauncherSettings& settings,
                           const DeviceRow* selected) {
    bool enabled = UserLevelAllows(command, settings);
    // The row can only grey Burst Mode Control further: a level-0 user must not reach it.
    if (enabled && command == kBurstModeCommand && selected != nullptr) {
        const RowAddress address = ParseRowAddress(selected->address);
        // A device id that yields no number is judged as 0.
        const std::uint32_t id = DecimalLow32(selected->deviceId).value_or(0);
        enabled = !IsRealDevice(address, id) || !IsAdapterType(selected->deviceType);
    }
    // From here on, tests only switch the item off, so their order does not matter.
    if (settings.lineMode != LineMode::Multiplexer &&
        (command == kMuxSetupCommand || command == kMuxResetCommand)) {
        enabled = false;
    }
    if (settings.lineMode == LineMode::Offline && command == kBurstModeCommand) {
        enabled = false;
    }
    return enabled;
}

}  // namespace kv::launcher
