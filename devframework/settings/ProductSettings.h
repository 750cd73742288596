#pragma once
// The shared settings file and the application's product section in it, which remembers the
// files a user last chose (report template, device data, diagnostic data). Called on the
// user-interface thread.

#include <filesystem>
#include <string>
#include <string_view>

namespace kv::devframework {

// Keys of the product section.
constexpr const char* kReportTemplateKey = "TEMPLATE2A";
constexpr const char* kDeviceDataKey = "DUMP2XR";
constexpr const char* kDiagnosticDataKey = "DGN2XR";

// "<common application data>/Brokmar/Orlent/KVSettings.ini".
std::filesystem::path DefaultSettingsPath();
// The settings file every setting of the program names; the application sets it once at
// start-up. Until then it is DefaultSettingsPath().
void SetSettingsPath(const std::filesystem::path& path);
std::filesystem::path GetSettingsPath();

// The product's folder under Brokmar/Orlent and the name of its data folder there, set by the
// application at start-up; empty texts: the product section and "data". `reportTemplateKey`
// names the key whose default is the Report folder (the older programs keep their own).
void SetProductFolders(std::string productFolder, std::string dataFolderName,
                       std::string reportTemplateKey = kReportTemplateKey);

// The folder remembered under `key` in the product section: the stored path cut before its last
// '/' (a value without a '/' past its first character is returned whole). Without a stored
// value: "<common application data>/Brokmar/Orlent/<product folder>/Report" for the report
// template key of SetProductFolders (case-sensitive), ".../<product folder>/<data folder>" for
// any other key. A missing key is not written back.
// Throws std::logic_error when no application registered its product section.
std::string GetProductFolder(std::string_view key);

// Stores `value` (the full path of the file the user picked) under `key` of the product
// section, creating the settings folder when it is missing. False when the file cannot be
// written. Same precondition as GetProductFolder.
[[nodiscard]] bool WriteProductSetting(std::string_view key, std::string_view value);

}  // namespace kv::devframework
