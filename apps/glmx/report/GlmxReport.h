#pragma once
// Orlent GLMX's device report and Report Setup on the shared report engine and dialog: the
// settings section [GLMX] (Report, Program, each read with 300 characters), no device read and no
// question before the copy (the report is "Temp.rtf" in the temporary folder, never written
// through a link or into another user's file), keyword names of letters and digits of at most 63
// characters with GLMX's keyword values, and the word processors' paths trimmed GLMX's way.
// UI thread only.

#include <cstddef>
#include <string>
#include <string_view>

#include "report/ReportOptions.h"
#include "report/ReportSetupModel.h"

class QWidget;

namespace kv::glmx {

inline constexpr char kReportSection[] = "GLMX";
inline constexpr char kReportName[] = "Temp.rtf";
inline constexpr std::size_t kReportSettingCapacity = 300;
// The register's value is read into this many bytes.
inline constexpr std::size_t kProgramPathCapacity = 512;

// A registered word-processor path as GLMX trims it: a value that starts with a double quote
// loses its first and its last character; then a value that starts with "%" and has a second
// "%" later becomes "c:\Program Files" followed by what comes after that second "%".
std::string TrimRegisteredProgram(std::string value);
// The registered path of `programFile` ("winword.exe") trimmed so; empty when there is none.
std::string FindGlmxWordProcessor(std::string_view programFile);

// The engine's options.
kv::appkit::ReportOptions GlmxReportOptions();
kv::appkit::ReportSetupOptions GlmxReportSetupOptions();

// The sheet's Report (32780) and Report Setup (32950) commands.
void RunGlmxReport(QWidget* parent);
void RunGlmxReportSetup(QWidget* parent);

}  // namespace kv::glmx
