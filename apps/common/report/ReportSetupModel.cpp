/*
 * Keeps two paths, the report template and the program that opens reports, in memory between the
 * settings file and a dialog. Load fills both, browsing, AutoFind and the setters change them, and
 * Accept alone writes them back, so edits dropped before Accept leave both settings as they were.
 * The hooks in the options supply the start folder, the remembering of a chosen template and the
 * program lookup, and each may be empty.
 */
#include "report/ReportSetupModel.h"

#include <filesystem>
#include <optional>
#include <system_error>

#include "kv/platform/ProfileFile.h"
#include "report/FindWordProcessor.h"
#include "settings/ApplicationRegistry.h"
#include "settings/FrameworkLog.h"
#include "settings/ProductSettings.h"

namespace kv::appkit {

namespace {

namespace df = kv::devframework;

bool WriteSetting(const std::string& section, const std::string& key, const std::string& value) {
    return kv::platform::WritePrivateProfileString(section.c_str(), key.c_str(), value.c_str(),
                                                   df::GetSettingsPath());
}

// An open dialog offering "*.<extension>" files in `folder`.
std::optional<std::string> AskForFile(const FileChooser& choose, const std::string& folder,
                                      const std::string& extension, const std::string& filter) {
    FileChoice choice;
    choice.folder = folder;
    choice.fileName = "*." + extension;
    choice.defaultExtension = extension;
    choice.filter = filter;
    choice.promptOverwrite = true;
    return choose(choice);
}

}  // namespace

std::string ReadReportSetting(const std::string& section, const std::string& key,
                              const std::string& defaultValue, std::size_t capacity) {
    if (capacity == 0) {
        return kv::platform::GetPrivateProfileString(section, key, defaultValue,
                                                     df::GetSettingsPath());
    }
    // The read fills the string's own storage and returns the number of characters before the
    // terminator; the resize drops the unused rest. With capacity 8 and the value "abc" it returns
    // 3, so the result is "abc" and not eight characters padded with zeros.
    std::string value(capacity, '\0');
    const std::uint32_t length = kv::platform::GetPrivateProfileString(
        section, key, defaultValue, value.data(), static_cast<std::uint32_t>(capacity),
        df::GetSettingsPath());
    value.resize(length);
    return value;
}

std::string ShippedReportTemplate(const std::filesystem::path& program) {
    if (program.empty()) {
        return {};
    }
    // The extension stays part of the name: "bin/App.exe" gives "bin/Reports/App.exe.rtf".
    // Replacing the extension instead would look for another file.
    std::filesystem::path shipped = program.parent_path() / "Reports" / program.filename();
    shipped += ".rtf";
    // With an error code the check returns false instead of throwing, so an unreadable folder
    // counts as no shipped template.
    std::error_code error;
    return std::filesystem::is_regular_file(shipped, error) ? shipped.string() : std::string();
}

ReportSetupOptions DefaultReportSetupOptions(std::string section) {
    ReportSetupOptions options;
    options.section = std::move(section);
    options.productTitle = df::RegisteredApplication().productTitle;
    // Looked up at each browse, under the same key rememberTemplate writes, whereas the title
    // above is copied once, here.
    options.templateFolder = [] { return df::GetProductFolder(df::kReportTemplateKey); };
    options.rememberTemplate = [](const std::string& path) {
        return df::WriteProductSetting(df::kReportTemplateKey, path);
    };
    options.findProgram = [](std::string_view programFile) {
        return FindWordProcessor(programFile);
    };
    return options;
}

ReportSetupModel::ReportSetupModel(ReportSetupOptions options) : m_options(std::move(options)) {}

void ReportSetupModel::Load() {
    m_templatePath = ReadReportSetting(m_options.section, m_options.templateKey,
                                       ShippedReportTemplate(), m_options.settingCapacity);
    m_programPath =
        ReadReportSetting(m_options.section, m_options.programKey, "", m_options.settingCapacity);
}

bool ReportSetupModel::Accept() {
    return WriteSetting(m_options.section, m_options.programKey, m_programPath) &&
           WriteSetting(m_options.section, m_options.templateKey, m_templatePath);
}

bool ReportSetupModel::BrowseTemplate(const FileChooser& choose) {
    // Calling an empty std::function throws, so without this hook the dialog gets an empty start
    // folder.
    const std::string folder =
        m_options.templateFolder ? m_options.templateFolder() : std::string();
    const auto chosen = AskForFile(choose, folder, "rtf", m_options.templateFilter);
    if (!chosen) {
        return false;
    }
    m_templatePath = *chosen;
    // The folder is a convenience for the next browse; the choice stands without it.
    if (m_options.rememberTemplate && !m_options.rememberTemplate(*chosen)) {
        df::FrameworkLog(kLogError, "Could not remember the report template folder of %s",
                         chosen->c_str());
    }
    return true;
}

bool ReportSetupModel::BrowseProgram(const FileChooser& choose) {
    const auto chosen = AskForFile(choose, {}, "exe", m_options.programFilter);
    // A cancelled dialog keeps the program path held so far.
    if (chosen) {
        m_programPath = *chosen;
    }
    return chosen.has_value();
}

void ReportSetupModel::AutoFind(std::string_view programFile) {
    // Unlike a cancelled browse, a lookup that finds nothing clears the program path, and so does
    // a missing lookup hook.
    m_programPath = m_options.findProgram ? m_options.findProgram(programFile) : std::string();
}

}  // namespace kv::appkit
