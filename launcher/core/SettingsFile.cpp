#include "core/SettingsFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/DecimalText.h"
#include "core/LauncherSettings.h"
#include "core/MuxTypeNames.h"
#include "core/SerialPortList.h"
#include "core/SettingsKeys.h"
#include "kv/platform/ProfileFile.h"
#include "settings/ProductSettings.h"

namespace kv::launcher {

namespace {

using kv::platform::GetPrivateProfileString;
using kv::platform::WritePrivateProfileString;

// Texts are read through a buffer of this size, so a longer value is cut as the program has
// always cut it (127 characters and the end).
constexpr std::uint32_t kTextBufferSize = 128;
// What [JVP] "Port" reads as when the key is missing: the mark that the migration is due.
constexpr const char* kMissingMark = "empty";
constexpr const char* kMultipleInstanceSection = "Multiple Instance";
constexpr const char* kMultipleInstanceKey = "MultipleInstanceAllowed";
constexpr std::size_t kPortNumberOffset = 3;  // the number follows "COM"
constexpr unsigned kLowByteMask = 0xFF;

struct MigratedKey {
    const char* section;
    const char* key;
    const char* defaultValue;
};

constexpr std::array<MigratedKey, 7> kMigratedKeys{{
    {key::kJvp, key::kPort, "COM1"},
    {key::kJvp, key::kFile, ""},
    {key::kJvp, key::kFileUsed, "FALSE"},
    {key::kHart, key::kMultidrop, "OFF"},
    {key::kHart, key::kMaster, "Secondary"},
    {key::kMtl, key::kMux, "OFF"},
    {key::kMtl, key::kBaud, "9600"},
}};

std::string ReadText(const char* section, const char* name, const char* defaultValue,
                     const std::filesystem::path& file) {
    std::array<char, kTextBufferSize> buffer{};
    kv::platform::GetPrivateProfileString(section, name, defaultValue, buffer.data(),
                                          kTextBufferSize, file);
    return buffer.data();
}

// The leading decimal number of a text, 0 without one (the C library's reading).
int DecimalValue(std::string_view text) {
    return LeadingDecimal(text).value_or(0);
}

}  // namespace

std::filesystem::path LauncherSettingsPath() {
    return kv::devframework::DefaultSettingsPath();
}

namespace {

std::string Reason(int error) {
    return std::strerror(error);
}

// 0 when the file can be read (or does not exist), else the error.
int ReadError(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return errno == ENOENT ? 0 : errno;
    }
    char byte = 0;
    const int error = ::read(fd, &byte, 1) < 0 ? errno : 0;
    ::close(fd);
    return error;
}

// 0 when the file can be replaced: settings are written to a new file in its folder that is
// renamed over it, so the folder must take a new file and the name must not be a folder.
int WriteError(const std::filesystem::path& file) {
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec)) {
        return EISDIR;
    }
    const std::filesystem::path folder = file.parent_path();
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        return ec.value();
    }
    return ::access(folder.c_str(), W_OK | X_OK) == 0 ? 0 : errno;
}

}  // namespace

std::optional<std::string> SettingsFileProblem(const std::filesystem::path& settingsFile) {
    if (const int error = ReadError(settingsFile); error != 0) {
        return "The settings file " + settingsFile.string() + " cannot be read: " + Reason(error) +
               ".\nOrlent starts with the default settings.";
    }
    if (const int error = WriteError(settingsFile); error != 0) {
        return "The settings file " + settingsFile.string() +
               " cannot be written: " + Reason(error) + ".\nChanged settings will not be kept.";
    }
    return std::nullopt;
}

std::string SettingsNotSavedText(const std::filesystem::path& settingsFile, int error) {
    return "The options could not be saved to " + settingsFile.string() + ": " + Reason(error) +
           ".\nThey are in force until Orlent ends.";
}

bool MigrateOldSettings(const std::filesystem::path& settingsFile) {
    if (ReadText(key::kJvp, key::kPort, kMissingMark, settingsFile) != kMissingMark) {
        return true;
    }
    bool written = true;
    for (const MigratedKey& k : kMigratedKeys) {
        const std::string value = ReadText(k.section, k.key, k.defaultValue, kOldSettingsFile);
        written =
            WritePrivateProfileString(k.section, k.key, value.c_str(), settingsFile) && written;
    }
    return written;
}

bool MultipleInstanceAllowed(const std::filesystem::path& settingsFile) {
    const std::string text =
        ReadText(kMultipleInstanceSection, kMultipleInstanceKey, "", settingsFile);
    if (text.empty()) {
        // A failed write changes nothing here: the empty text already forbids a second instance.
        (void)WritePrivateProfileString(kMultipleInstanceSection, kMultipleInstanceKey, "0",
                                        settingsFile);
    }
    return (static_cast<unsigned>(DecimalValue(text)) & kLowByteMask) != 0;
}

std::uint8_t ComPortFromText(std::string_view text) {
    if (text.size() <= kPortNumberOffset) {
        return 0;
    }
    const int value = DecimalValue(text.substr(kPortNumberOffset));
    return value < 0 || value > kMaxPortNumber ? 0 : static_cast<std::uint8_t>(value);
}

void ReadLauncherSettings(const std::filesystem::path& file, LauncherSettings& s) {
    s.settingsPath = file;
    s.comPort = ComPortFromText(ReadText(key::kJvp, key::kPort, "COM1", file));
    s.deviceListFile = ReadText(key::kJvp, key::kFile, "", file);
    s.useDeviceListFile = ReadText(key::kJvp, key::kFileUsed, "FALSE", file) == "TRUE";
    // The modem scan may always poll beyond address 0; [HART] "Multidrop" is the Options
    // dialog's record of its check box and is not read back here.
    s.multidrop = true;
    s.primaryMaster = ReadText(key::kHart, key::kMaster, "Secondary", file) != "Secondary";
    s.udpPort = DecimalValue(ReadText(key::kUdp, key::kUdpPort, "5094", file));
    s.udpAddress = ReadText(key::kUdp, key::kIp, kDefaultGatewayAddress, file);
    s.muxOn = ReadText(key::kMtl, key::kMux, "OFF", file) != "OFF";
    s.muxBaud = DecimalValue(ReadText(key::kMtl, key::kBaud, "9600", file));
    s.muxType = static_cast<std::uint8_t>(
        MuxTypeFromName(ReadText(key::kMuxSection, key::kMuxType, "MTL", file)));
    s.hartServerMode = ReadText(key::kHart, key::kHartSvr, "OFF", file) != "OFF";
    s.userLevel = kUnrestrictedLevel;
}

}  // namespace kv::launcher
