/*
 * Reads and writes the remembered folders in the product section of the shared settings file.
 * Start-up code sets the file path and folder names, which live in globals behind one mutex; the
 * later reads copy them out under the lock. A lookup builds a default folder, lets a stored value
 * override it, and cuts the result at its last separator. The application has to be registered
 * first, because the section name comes from its registration.
 */
#include "settings/ProductSettings.h"

#include <mutex>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "kv/platform/Paths.h"
#include "kv/platform/ProfileFile.h"
#include "settings/ApplicationRegistry.h"

namespace kv::devframework {

namespace {

constexpr const char* kVendorFolder = "Brokmar";
constexpr const char* kSuiteFolder = "Orlent";
constexpr const char* kSettingsFileName = "KVSettings.ini";
constexpr const char* kReportFolder = "Report";
constexpr const char* kDataFolder = "data";

// guards g_settingsPath, g_productFolder, g_dataFolderName, g_reportTemplateKey
std::mutex g_settingsPathMutex;
std::filesystem::path g_settingsPath;
std::string g_productFolder;
std::string g_dataFolderName;
std::string g_reportTemplateKey = kReportTemplateKey;

// Every lookup and write goes through this check, so an unregistered program fails loudly and does
// not use a section without a name.
const std::string& ProductSection() {
    const std::string& section = RegisteredApplication().productSection;
    if (section.empty()) {
        throw std::logic_error("No product section: the application has not registered");
    }
    return section;
}

// With the closing separator, so that the cut below gives the folder itself.
std::string DefaultProductFolder(std::string_view key, const std::string& section) {
    std::string product;
    std::string dataLeaf;
    bool reportKey = false;
    {
        // The lock covers just the copying. The mutex is not recursive, so nothing called inside
        // this block may take it again, as GetSettingsPath does.
        std::lock_guard guard(g_settingsPathMutex);
        product = g_productFolder.empty() ? section : g_productFolder;
        dataLeaf = g_dataFolderName.empty() ? std::string(kDataFolder) : g_dataFolderName;
        reportKey = key == g_reportTemplateKey;
    }
    const std::string leaf = reportKey ? std::string(kReportFolder) : dataLeaf;
    // A default has no file name to cut off, so the closing '/' stands in for one:
    // ".../PALLAS/data/" becomes ".../PALLAS/data" in GetProductFolder.
    return (kv::platform::CommonAppDataFolder() / kVendorFolder / kSuiteFolder / product / leaf)
               .string() +
           '/';
}

}  // namespace

std::filesystem::path DefaultSettingsPath() {
    return kv::platform::CommonAppDataFolder() / kVendorFolder / kSuiteFolder / kSettingsFileName;
}

void SetSettingsPath(const std::filesystem::path& path) {
    std::lock_guard guard(g_settingsPathMutex);
    g_settingsPath = path;
}

void SetProductFolders(std::string productFolder, std::string dataFolderName,
                       std::string reportTemplateKey) {
    // All three names change under one lock, so a lookup cannot mix old and new ones.
    std::lock_guard guard(g_settingsPathMutex);
    g_productFolder = std::move(productFolder);
    g_dataFolderName = std::move(dataFolderName);
    g_reportTemplateKey = std::move(reportTemplateKey);
}

std::filesystem::path GetSettingsPath() {
    std::lock_guard guard(g_settingsPathMutex);
    return g_settingsPath.empty() ? DefaultSettingsPath() : g_settingsPath;
}

std::string GetProductFolder(std::string_view key) {
    const std::string& section = ProductSection();
    std::string folder = kv::platform::GetPrivateProfileString(
        section, key, DefaultProductFolder(key, section), GetSettingsPath());
    const auto lastSeparator = folder.rfind('/');
    // A stored "/srv/a/x.dat" gives "/srv/a". For "/x.dat" the separator is at 0, and cutting
    // there would leave an empty folder, so the value stays whole.
    if (lastSeparator != std::string::npos && lastSeparator > 0) {
        folder.resize(lastSeparator);
    }
    return folder;
}

bool WriteProductSetting(std::string_view key, std::string_view value) {
    const std::string section = ProductSection();
    // A fresh machine has no settings folder yet; without it the choice would be lost.
    const auto settingsPath = GetSettingsPath();
    std::error_code ignored;  // a folder that cannot be made fails the write below
    std::filesystem::create_directories(settingsPath.parent_path(), ignored);
    // A string_view need not end in a zero byte, so key and value are copied into strings, which
    // live until the call returns.
    return kv::platform::WritePrivateProfileString(section.c_str(), std::string(key).c_str(),
                                                   std::string(value).c_str(), settingsPath);
}

}  // namespace kv::devframework
