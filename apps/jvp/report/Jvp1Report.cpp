#include "report/Jvp1Report.h"

#include <QWidget>
#include <array>
#include <string>

#include "binding/Jvp1Conversions.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "monitor/Jvp1MonitorModel.h"
#include "report/CReportSetupDlg.h"
#include "report/CRtfReport.h"
#include "report/Jvp1ReportKeywords.h"
#include "report/ReportFileNames.h"
#include "settings/ProductSettings.h"
#include "startup/Jvp1Globals.h"
#include "ui/ModalRunner.h"
#include "ui/QtNotifier.h"

namespace kv::jvp {

namespace jvp1_report {

constexpr const char* kConfirmReport = "sAP1a";
constexpr int kReadIdentity = 0;
// After the identity, in this order.
constexpr std::array kReads = {2,   3,   12,  13,  16,  136, 249, 137, 139, 210, 211, 212, 213,
                               216, 217, 191, 192, 193, 194, 221, 214, 218, 219, 220, 141};
// The conversions after the reads, in this order.
constexpr std::array kConversions = {kCmdReadDiagData, kCmdReadLoopParam, kCmdReadConfigData,
                                     kCmdReadErrorLimits, kCmdReadPid};

std::string DeviceTag() {
    return Jvp1().parameters.Text("Tag");
}

}  // namespace jvp1_report

void ReadReportData() {
    namespace r = jvp1_report;
    if (IsOffline()) {
        return;
    }
    Jvp1().launch.pollingAddress = BoundValue<std::uint8_t>("PollingAddress");
    // One block serves every command; a reply's outcome is not judged.
    CmdCtrlBlock block(1, 1);
    Jvp1MonitorModel::Send(r::kReadIdentity, block);
    PostProcessCommandData(r::kReadIdentity);
    for (const int command : r::kReads) {
        Jvp1MonitorModel::Send(command, block);
    }
    for (const int command : r::kConversions) {
        PostProcessCommandData(command);
    }
}

kv::appkit::ReportOptions Jvp1ReportOptions() {
    kv::appkit::ReportOptions options;
    options.section = kReportSection;
    options.productTitle = kProgramTitle;
    options.settingCapacity = kReportSettingCapacity;
    options.firstQuestion = jvp1_report::kConfirmReport;
    options.interactiveOutput = kv::appkit::InteractiveOutput::FixedTemporaryName;
    options.reportName = kReportName;
    options.autoReportExaminesStart = true;
    options.grammar.underscoreInName = false;
    options.grammar.maxNameLength = kKeywordNameLimit;
    options.grammar.keywordLength = kKeywordLengthLimit;
    options.grammar.unclosedIndexText = kv::appkit::kUnknownKeyword;
    options.keywords = Jvp1KeywordText;
    // The report formats what the pages and ReadReportData left in the variables.
    options.readReportData = [] {};
    options.deviceTag = jvp1_report::DeviceTag;
    options.showBusy = kv::appkit::ShowApplicationBusy;
    return options;
}

kv::appkit::ReportSetupOptions Jvp1ReportSetupOptions() {
    namespace df = kv::devframework;
    kv::appkit::ReportSetupOptions options = kv::appkit::DefaultReportSetupOptions(kReportSection);
    options.productTitle = kProgramTitle;
    options.settingCapacity = kReportSettingCapacity;
    options.templateFolder = [] { return df::GetProductFolder(kReportTemplateKey); };
    options.rememberTemplate = [](const std::string& path) {
        return df::WriteProductSetting(kReportTemplateKey, path);
    };
    return options;
}

void RunJvp1Report(QWidget* parent) {
    kv::appkit::CRtfReport report(Jvp1ReportOptions());
    report.CreateReport(kv::ui::QtNotifier::WindowToken(parent));
}

void RunJvp1ReportSetup(QWidget* parent) {
    kv::appkit::CReportSetupDlg dialog(Jvp1ReportSetupOptions(), parent);
    kv::ui::RunModal(dialog);
}

int CreateJvp1AutoReport(std::uintptr_t owner) {
    kv::appkit::CRtfReport report(Jvp1ReportOptions());
    return report.CreateAutoReport(owner);
}

}  // namespace kv::jvp
