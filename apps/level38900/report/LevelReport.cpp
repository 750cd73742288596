/*
 * Assembles the callbacks and settings that turn the shared report engine and its setup dialog
 * into this program's own. RunLevelReport builds the options and hands control to the engine,
 * which comes back through them for the device read, each keyword's text, the busy cursor and the
 * failure message. The device read returns nothing: the keywords take their texts from the device
 * variables afterwards, so it has to come before the template is copied.
 */
#include "report/LevelReport.h"

#include <QApplication>
#include <QCursor>
#include <QWidget>

#include "device/CHartDevice.h"
#include "kv/hartcmds/support/CKvHartException.h"
#include "kv/hartcmds/support/StringPrintf.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/platform/Notifier.h"
#include "monitor/LevelValues.h"
#include "report/CReportSetupDlg.h"
#include "report/CRtfReport.h"
#include "report/LevelKeywords.h"
#include "report/TemplateCopy.h"
#include "settings/DesktopOpen.h"
#include "settings/FrameworkLog.h"
#include "sheet/LevelSheet.h"
#include "startup/LevelStartup.h"
#include "ui/ModalRunner.h"
#include "ui/QtNotifier.h"

namespace kv::level38900 {

namespace level_report {

namespace appkit = kv::appkit;

// A name and its index together are at most 64 characters; a longer run ends there and the
// rest is copied as text.
constexpr std::size_t kKeywordLimit = 64;
constexpr int kOutputTries = 2;

// Qt keeps override cursors on a stack, so each call with true needs one with false; a missing one
// leaves the wait cursor on the whole application.
void ShowBusy(bool busy) {
    if (busy) {
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    } else {
        QApplication::restoreOverrideCursor();
    }
}

}  // namespace level_report

using namespace level_report;

std::string ReportOutputFailureText(const std::string& outputPath) {
    return kv::hartcmds::StringPrintf(
        " Can't create output file '%s'.\r\n Please make sure it is not read-only. ",
        outputPath.c_str());
}

// Without a device it returns silently and the report uses the values already held. Only
// CKvHartException is handled; another exception type passes to the caller.
void ReadLevelReportData() {
    CHartDevice* device = CHartDevice::GetInstance(false);
    if (device == nullptr) {
        return;
    }
    // Declared outside the try so that the handler can still read the status, response word and
    // command the failed exchange left in it.
    CmdCtrlBlock block(true, 1, 0);
    try {
        device->SendHartCmd(kReportCommand, &block, -1);
    } catch (CKvHartException& error) {
        // The report goes on with the values the variables hold.
        const char* text = CmdCtrlBlock::GetStatusText(block.m_Status, block.m_RspWord, block.m_Cmd);
        kv::devframework::FrameworkLog(kLogError, "%s", text);
        LevelMessageBox(text, MB_OK | MB_ICONERROR);
        error.SetReported(true);
    }
}

appkit::ReportOptions LevelReportOptions(QWidget* parent) {
    appkit::ReportOptions options;
    options.section = kReportSection;
    options.productTitle = kLevelTitle;
    options.interactiveOutput = appkit::InteractiveOutput::TemporaryWithTemplateType;
    options.grammar.underscoreInName = false;
    options.grammar.maxNameLength = kKeywordLimit;
    options.grammar.maxIndexLength = kKeywordLimit;
    // The keywords' values are plain text: the template reads them literally.
    options.keywords = [](const std::string& name, int, appkit::TemplateKind kind) {
        // The int argument is left unnamed because the text depends on the name alone; the
        // template kind matters only to TemplateText.
        return appkit::TemplateText(KeywordValue(name), kind);
    };
    options.readReportData = ReadLevelReportData;
    options.outputCreateTries = kOutputTries;
    options.outputFailureText = ReportOutputFailureText;
    options.openWithDesktop = kv::devframework::OpenWithDesktop;
    options.chooseFile = appkit::QtFileChooser(parent);
    options.showBusy = ShowBusy;
    return options;
}

appkit::ReportSetupOptions LevelReportSetupOptions() {
    appkit::ReportSetupOptions options = appkit::DefaultReportSetupOptions(kReportSection);
    options.productTitle = kLevelTitle;
    // The program browse offers every file.
    options.programFilter.clear();
    options.helpTopic = kReportSetupHelpTopic;
    return options;
}

void RunLevelReport(QWidget* parent) {
    appkit::CRtfReport report(LevelReportOptions(parent));
    report.CreateReport(kv::ui::QtNotifier::WindowToken(parent));
}

void RunLevelReportSetup(QWidget* parent) {
    // The sheet is looked up when help is asked for, not when the dialog opens; without a sheet
    // the request does nothing.
    appkit::CReportSetupDlg dialog(LevelReportSetupOptions(), parent, {}, [](int topic) {
        if (g_pBaseSheet != nullptr) {
            g_pBaseSheet->ShowHelp(topic);
        }
    });
    kv::ui::RunModal(dialog);
}

}  // namespace kv::level38900
