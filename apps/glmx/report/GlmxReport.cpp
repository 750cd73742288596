/*
 * Configures the shared report engine and the setup dialog for GLMX and starts them for the sheet.
 * Both option builders pass the same settings section, title and setting capacity, so the two have
 * to be changed together. In a report, the keywords hook turns a name into text through
 * KeywordValue and fits it to the template kind with TemplateText. The setup dialog reaches the
 * path trimming through its findProgram hook.
 */
#include "report/GlmxReport.h"

#include <QWidget>

#include "report/CReportSetupDlg.h"
#include "report/CRtfReport.h"
#include "report/FindWordProcessor.h"
#include "report/GlmxReportKeywords.h"
#include "report/TemplateCopy.h"
#include "startup/GlmxGlobals.h"
#include "ui/ModalRunner.h"
#include "ui/QtNotifier.h"

namespace kv::glmx {

namespace glmx_report {

namespace appkit = kv::appkit;

constexpr std::size_t kKeywordNameLimit = 63;
constexpr char kQuote = '"';
constexpr char kVariableMark = '%';
constexpr char kProgramFiles[] = "c:\\Program Files";

}  // namespace glmx_report

using namespace glmx_report;

// The quotes go first, so a quoted value can still have its leading variable replaced:
// "%ProgramFiles%\WP\w.exe" in quotes becomes c:\Program Files\WP\w.exe. The last character is
// dropped without a look at what it is, and a lone quote gives an empty text.
std::string TrimRegisteredProgram(std::string value) {
    if (!value.empty() && value.front() == kQuote) {
        value = value.size() < 2 ? std::string() : value.substr(1, value.size() - 2);
    }
    // Tested for empty again, because removing the quotes can leave nothing and front() needs a
    // character.
    if (!value.empty() && value.front() == kVariableMark) {
        // The search starts behind the first mark; a value with no second one stays as it is.
        const auto second = value.find(kVariableMark, 1);
        if (second != std::string::npos) {
            value = kProgramFiles + value.substr(second + 1);
        }
    }
    return value;
}

std::string FindGlmxWordProcessor(std::string_view programFile) {
    return TrimRegisteredProgram(appkit::RegisteredProgramValue(programFile, kProgramPathCapacity));
}

appkit::ReportOptions GlmxReportOptions() {
    appkit::ReportOptions options;
    options.section = kReportSection;
    options.productTitle = kProgramTitle;
    options.settingCapacity = kReportSettingCapacity;
    options.interactiveOutput = appkit::InteractiveOutput::FixedTemporaryName;
    options.reportName = kReportName;
    options.grammar.underscoreInName = false;
    options.grammar.maxNameLength = kKeywordNameLimit;
    // The values are plain text: the template reads them literally (a tag's backslash cannot
    // start an RTF control word).
    options.keywords = [](const std::string& name, int index, appkit::TemplateKind kind) {
        return appkit::TemplateText(KeywordValue(name, index), kind);
    };
    // The report formats what the pages and the full read left in the variables.
    options.readReportData = [] {};
    options.showBusy = kv::appkit::ShowApplicationBusy;
    return options;
}

appkit::ReportSetupOptions GlmxReportSetupOptions() {
    // Starts from the shared defaults, so a field not set below keeps its default.
    appkit::ReportSetupOptions options = appkit::DefaultReportSetupOptions(kReportSection);
    options.productTitle = kProgramTitle;
    options.settingCapacity = kReportSettingCapacity;
    options.templateLabel = "Report File Name";
    // The program browse offers every file and starts where the file dialog likes.
    options.programFilter.clear();
    options.findProgram = FindGlmxWordProcessor;
    return options;
}

void RunGlmxReport(QWidget* parent) {
    appkit::CRtfReport report(GlmxReportOptions());
    report.CreateReport(kv::ui::QtNotifier::WindowToken(parent));
}

void RunGlmxReportSetup(QWidget* parent) {
    appkit::CReportSetupDlg dialog(GlmxReportSetupOptions(), parent);
    kv::ui::RunModal(dialog);
}

}  // namespace kv::glmx
