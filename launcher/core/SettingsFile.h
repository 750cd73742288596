#pragma once
// Reading the launcher's settings at start: where the file is, the one-time move of an older
// installation's settings into it, the single-instance switch, and the values of
// LauncherSettings. Writes only what start-up must write. Any thread, one caller at a time.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kv::launcher {

struct LauncherSettings;

// The old settings file, looked up in the Windows folder.
inline constexpr const char* kOldSettingsFile = "JVP.ini";
// The gateway address used until the Options dialog stores one.
inline constexpr const char* kDefaultGatewayAddress = "127.0.0.1";

// "<common application data>/Brokmar/Orlent/KVSettings.ini".
std::filesystem::path LauncherSettingsPath();

// When [JVP] "Port" is missing, copies the seven keys of the old installation (or their
// defaults) into the settings file; a file that has "Port" is left alone. False when a key
// could not be written.
[[nodiscard]] bool MigrateOldSettings(const std::filesystem::path& settingsFile);

// Whether a second instance may start. An empty "MultipleInstanceAllowed" is written as "0".
bool MultipleInstanceAllowed(const std::filesystem::path& settingsFile);

// The port number of a "Port" text: the decimal value from its fourth character on ("COM12"
// is 12, "COM" is 0). A value that does not fit a port number (above 255) is 0, no port.
std::uint8_t ComPortFromText(std::string_view text);

// Why the settings file cannot serve this run, naming the file and the reason: it exists but
// cannot be read, or it (or its folder) cannot be written. Nothing when it is usable.
std::optional<std::string> SettingsFileProblem(const std::filesystem::path& settingsFile);

// The message for settings that could not be saved: the file and the system's reason.
std::string SettingsNotSavedText(const std::filesystem::path& settingsFile, int error);

// Fills the connection fields of `settings` from the file; writes nothing.
void ReadLauncherSettings(const std::filesystem::path& settingsFile, LauncherSettings& settings);

}  // namespace kv::launcher
