#pragma once
// The Report Setup dialog's logic: the report template and the program that opens reports, read
// from and written to the product section of the settings file, chosen by browsing or found with
// the application's word-processor lookup. What differs between the applications (section, keys,
// the remembered template folder, filters, the lookup) comes in ReportSetupOptions. UI thread.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "kv/platform/Paths.h"
#include "report/FileChoice.h"

namespace kv::appkit {

struct ReportSetupOptions {
    std::string section;       // product section of the settings file
    std::string productTitle;  // caption of the dialog's boxes
    std::string templateKey = "Report";
    std::string programKey = "Program";
    std::string templateFilter =
        "Rich Text Format Files (*.rtf)|*.rtf|Text Files (*.txt)|*.txt|All Files (*.*)|*.*||";
    std::string programFilter = "Exe Files (*.exe)|*.exe|All Files (*.*)|*.*||";
    // The label over the template field.
    std::string templateLabel = "Report Template File Name";
    // The folder the template browse starts in, and where it remembers the template chosen.
    std::function<std::string()> templateFolder;
    std::function<bool(const std::string& path)> rememberTemplate;
    // The program path registered for a program file name ("winword.exe"), empty when none.
    std::function<std::string(std::string_view programFile)> findProgram;
    // The application's help topic of the dialog (0: no help).
    int helpTopic = 0;
    // Settings are read into a buffer of this many characters, terminator included (0: whole).
    std::size_t settingCapacity = 0;
};

// A report setting of the settings file: at most capacity - 1 characters (0: the whole value).
std::string ReadReportSetting(const std::string& section, const std::string& key,
                              const std::string& defaultValue, std::size_t capacity);

// The report template a program ships ("Reports/<program file name>.rtf" in the program's
// folder), empty when there is none: the report and Report Setup start with the running
// program's while the settings name no template.
std::string ShippedReportTemplate(const std::filesystem::path& program = kv::platform::ProgramPath());

// The options of an application whose product section is the registered one: its title, the
// template folder under TEMPLATE2A, the word processor from [App Paths].
ReportSetupOptions DefaultReportSetupOptions(std::string section);

class ReportSetupModel {
public:
    explicit ReportSetupModel(ReportSetupOptions options);

    // Reads both paths from the settings (missing: the shipped template, and no program).
    void Load();
    // Writes the program, then the template. False (nothing more written) when a write fails.
    [[nodiscard]] bool Accept();

    const std::string& TemplatePath() const { return m_templatePath; }
    const std::string& ProgramPath() const { return m_programPath; }
    void SetTemplatePath(std::string path) { m_templatePath = std::move(path); }
    void SetProgramPath(std::string path) { m_programPath = std::move(path); }

    // A chosen template becomes the template path and is remembered for the next browse; the
    // template setting itself is written only by Accept. False when nothing was chosen.
    bool BrowseTemplate(const FileChooser& choose);
    bool BrowseProgram(const FileChooser& choose);
    // The program path becomes the registered path of `programFile`, possibly empty.
    void AutoFind(std::string_view programFile);

    const ReportSetupOptions& Options() const { return m_options; }

private:
    ReportSetupOptions m_options;
    std::string m_templatePath;
    std::string m_programPath;
};

}  // namespace kv::appkit
