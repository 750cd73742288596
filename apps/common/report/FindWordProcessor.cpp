/*
 * Looks up a program's path in the settings file and cleans it up for starting. FindWordProcessor
 * trims the stored value before expanding it, so a variable inside quotes is still found at the
 * front; RegisteredProgramValue skips both steps.
 */
#include "report/FindWordProcessor.h"

#include <cstdlib>

#include "kv/platform/ProfileFile.h"
#include "report/ReportSetupModel.h"
#include "settings/ProductSettings.h"

namespace kv::appkit {

namespace {

constexpr std::string_view kTrimmed = " \"";
constexpr char kVariableMark = '%';

std::string Trim(const std::string& value, std::string_view characters) {
    const auto first = value.find_first_not_of(characters);
    if (first == std::string::npos) {
        return {};
    }
    const auto last = value.find_last_not_of(characters);
    return value.substr(first, last - first + 1);
}

}  // namespace

// With HOME set to /home/u, "%HOME%/bin/edit" becomes "/home/u/bin/edit". The result is not
// scanned again, and variables further along the text stay as they are.
std::string ExpandLeadingVariable(const std::string& value) {
    if (value.empty() || value.front() != kVariableMark) {
        return value;
    }
    const auto second = value.find(kVariableMark, 1);
    if (second == std::string::npos) {
        return value;
    }
    std::string name = value.substr(0, second);
    // For "%%rest" nothing is left of the name, the erase clears it, and the result is "rest"
    // without asking the environment.
    name.erase(0, name.find_first_not_of(" %"));
    const char* expansion = name.empty() ? nullptr : std::getenv(name.c_str());
    return std::string(expansion != nullptr ? expansion : "") + value.substr(second + 1);
}

std::string FindWordProcessor(std::string_view programFile,
                              const std::filesystem::path& settingsFile) {
    const std::string value =
        kv::platform::GetPrivateProfileString(kAppPathsSection, programFile, "", settingsFile);
    return ExpandLeadingVariable(Trim(value, kTrimmed));
}

std::string FindWordProcessor(std::string_view programFile) {
    return FindWordProcessor(programFile, kv::devframework::GetSettingsPath());
}

std::string RegisteredProgramValue(std::string_view programFile, std::size_t capacity) {
    return ReadReportSetting(kAppPathsSection, std::string(programFile), "", capacity);
}

}  // namespace kv::appkit
