#pragma once
// A device report: reads the device (ReadReportData), copies the template named in the settings
// into a report file while replacing its keywords (SubstituteKeywords), and opens the report with
// the program named in the settings (or the desktop when none is). Built on the caller's stack
// for one report; every box goes through the notifier with the product title. UI thread only.

#include <cstdint>
#include <string>
#include <string_view>

#include "report/ReportOptions.h"

namespace kv::appkit {

class ReportOutputFile;

class CRtfReport {
public:
    explicit CRtfReport(ReportOptions options);
    ~CRtfReport();
    CRtfReport(const CRtfReport&) = delete;
    CRtfReport& operator=(const CRtfReport&) = delete;

    // The interactive report; `owner` is the window token of its boxes.
    void CreateReport(std::uintptr_t owner = 0);
    // The report without questions, named after the device tag and the time in the temporary
    // folder: 1 when it was written, 0 otherwise.
    int CreateAutoReport(std::uintptr_t owner = 0);

    // The options' commands under the HART lock; nothing while offline or without a device.
    void ReadReportData();
    // The text of one keyword of the template being copied.
    std::string SubstituteKeywords(const std::string& name, int index);

    // The report file; after the word processor was started it is written in double quotes.
    const std::string& OutputPath() const { return m_outputPath; }
    TemplateKind Kind() const { return m_kind; }
    const std::string& ProgramPath() const { return m_programPath; }
    const std::string& TemplatePath() const { return m_templatePath; }

private:
    std::string Setting(const std::string& key, const std::string& defaultValue) const;
    void Show(const std::string& text) const;
    void ShowText(const char* symbol) const;
    void ShowOutputFailure() const;
    // The options' first question answered with OK, or none asked.
    bool FirstQuestionTaken() const;
    // The template's bytes; false (sRP1_1 shown) when it cannot be read.
    bool ReadTemplate(std::string& bytes) const;
    // The interactive report's output path; false when the user cancelled.
    bool ChooseInteractiveOutput();
    bool CreateOutput(ReportOutputFile& file) const;
    // Reads the device and writes the report; false (message shown) when writing failed.
    bool WriteReport(const std::string& templateBytes, ReportOutputFile& file);
    StartOutcome StartWordProcessor();
    void ShowStartFailure(StartOutcome outcome) const;
    void Busy(bool busy) const;

    ReportOptions m_options;
    std::string m_programPath;
    std::string m_templatePath;
    std::string m_outputPath;
    TemplateKind m_kind = TemplateKind::Text;
    std::uintptr_t m_owner = 0;
};

// The text with its first "%d" replaced by the number (texts of the program's library are not
// used as printf formats).
std::string FormatTextWithNumber(std::string_view text, int number);

}  // namespace kv::appkit
