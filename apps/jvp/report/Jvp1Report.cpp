#include "report/Jvp1Report.h"

#include <QWidget>
#include <array>
#include <string>

#include "binding/Jvp1Conversions.h"
#include "hart/NoWaitBlock.h"
#include "kv/hartcmds/support/StringPrintf.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/platform/KvComError.h"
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

// Reads that ended with the device no longer answering: the values not read would pass for the
// device's.
constexpr const char* kDeviceLostText =
    "The device stopped answering at command %d: its values from there on were not read.";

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
    // One block serves every command; a reply's outcome is not judged, but commands that go
    // unanswered one after another tell of a device that is gone.
    CmdCtrlBlock block(1, 1);
    kv::appkit::PollTimeouts unanswered;
    unanswered.SetLimitFor(Jvp1().frameworkGlobals.ConnectionState);
    int firstUnanswered = -1;  // of the run of unanswered commands going on
    const auto send = [&](int command) {
        Jvp1MonitorModel::Send(command, block);
        const bool lost = unanswered.Count(block.m_Status);
        if (unanswered.Timeouts() == 0) {
            firstUnanswered = -1;
        } else if (firstUnanswered < 0) {
            firstUnanswered = command;
        }
        return !lost;
    };
    if (send(r::kReadIdentity)) {
        PostProcessCommandData(r::kReadIdentity);
        for (const int command : r::kReads) {
            if (!send(command)) {
                break;
            }
        }
    }
    // The values read are converted whatever came after them.
    for (const int command : r::kConversions) {
        PostProcessCommandData(command);
    }
    // As many unanswered commands in a row as the Monitor takes for a lost device, or any at the
    // end: the device (or its line) went during the reads.
    if (unanswered.Timeouts() > 0) {
        throw KvComError(E_FAIL, kv::hartcmds::StringPrintf(r::kDeviceLostText, firstUnanswered));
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
