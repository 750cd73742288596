/*
 * Fits the shared report engine to this program and gives the calls that run it. Each run builds
 * its options anew in JvpReportOptions, makes a CRtfReport from them, calls it once and drops it,
 * so this code carries nothing from one report to the next. The Report Setup dialog takes a
 * smaller option set under the same settings section; the two must keep naming the same one.
 */
#include "report/JvpReport.h"

#include <QWidget>

#include "report/CReportSetupDlg.h"
#include "report/CRtfReport.h"
#include "report/JvpKeywords.h"
#include "report/PallasReport.h"
#include "settings/DesktopOpen.h"
#include "sheet/ShellState.h"
#include "startup/JvpStartup.h"
#include "ui/ModalRunner.h"
#include "ui/QtNotifier.h"

namespace kv::jvp4000 {

namespace appkit = kv::appkit;

namespace jvp_report {

// 200 is always read and fixed up; 141 (the raw values) is read in every case.
const std::vector<appkit::ReportCommand> kJvpReportCommands = {
    {200, false, true}, {139, true, false}, {2, true, false},
    {141, false, false}, {137, true, false}, {142, true, false},
};

std::uintptr_t OwnerOf(QWidget* parent) {
    return kv::ui::QtNotifier::WindowToken(parent);
}

}  // namespace jvp_report

appkit::ReportOptions JvpReportOptions(QWidget* parent) {
    appkit::ReportOptions options;
    options.section = kJvpReportSection;
    options.productTitle = kJvpTitle;
    options.interactiveOutput = appkit::InteractiveOutput::FixedTemporaryName;
    options.reportName = kJvpReportName;
    options.autoReportExaminesStart = true;
    options.grammar.underscoreInName = false;
    options.keywords = JvpKeywordText;
    options.commands = jvp_report::kJvpReportCommands;
    // Asked each time the engine calls it, not when the options are built, so a change of the
    // offline flag in between is seen.
    options.offline = [] { return kv::appkit::Shell().offlineMode != 0; };
    options.commandAllowed = kv::pallas::ReportCommandAllowed;
    options.openWithDesktop = kv::devframework::OpenWithDesktop;
    options.chooseFile = appkit::QtFileChooser(parent);
    options.deviceTag = kv::pallas::ReportDeviceTag;
    options.showBusy = kv::pallas::ShowReportBusy;
    return options;
}

appkit::ReportSetupOptions JvpReportSetupOptions() {
    appkit::ReportSetupOptions options = appkit::DefaultReportSetupOptions(kJvpReportSection);
    options.productTitle = kJvpTitle;
    return options;
}

void ReadJvpReportData() {
    // No window stands behind this run: the file chooser is built over a null parent.
    appkit::CRtfReport report(JvpReportOptions(nullptr));
    report.ReadReportData();
}

void RunJvpReport(QWidget* parent) {
    appkit::CRtfReport report(JvpReportOptions(parent));
    report.CreateReport(jvp_report::OwnerOf(parent));
}

bool RunJvpAutoReport(QWidget* parent, std::string& outputPath) {
    appkit::CRtfReport report(JvpReportOptions(parent));
    const int written = report.CreateAutoReport(jvp_report::OwnerOf(parent));
    // Read before the result is looked at, so the caller gets the path of a failed report too.
    outputPath = report.OutputPath();
    return written != 0;
}

void RunJvpReportSetup(QWidget* parent) {
    appkit::CReportSetupDlg dialog(JvpReportSetupOptions(), parent);
    kv::ui::RunModal(dialog);
}

}  // namespace kv::jvp4000
