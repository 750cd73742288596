#include "report/PallasReport.h"

#include <QApplication>
#include <QCursor>
#include <QWidget>

#include "device/CHartDevice.h"
#include "helpers/CommandRules.h"
#include "kv/hartcmds/variables/CHartVariableMap.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "report/CReportSetupDlg.h"
#include "report/CRtfReport.h"
#include "report/PallasKeywords.h"
#include "report/TemplateCopy.h"
#include "settings/DesktopOpen.h"
#include "sheet/PallasSheet.h"
#include "startup/PallasState.h"
#include "ui/ModalRunner.h"
#include "ui/QtNotifier.h"

namespace kv::pallas {

namespace {

namespace appkit = kv::appkit;

// What the report reads before the copy: the device's configuration (200, with its fix-up), the
// gated identity reads, the adapter's settings. The positioners' report also reads their raw
// values with 141; on the adapter 141 is the factory reset (its only request field is the user
// password), so a report must never send it: an adapter without a password set, or a password
// still held from an earlier dialog, would lose its whole configuration to a report.
const std::vector<appkit::ReportCommand> kPallasReportCommands = {
    {200, false, true}, {139, true, false}, {2, true, false},
    {137, true, false}, {142, true, false},
};

const CKvHartVariable* ReportVariable(const char* name) {
    CHartDevice* device = CHartDevice::GetInstance(false);
    CHartVariableMap* variables = device != nullptr ? device->GetCurrentVariableMap() : nullptr;
    return variables != nullptr ? variables->FindVariableByName(name, false) : nullptr;
}

std::uintptr_t OwnerOf(QWidget* parent) {
    return kv::ui::QtNotifier::WindowToken(parent);
}

}  // namespace

std::string ReportDeviceTag() {
    const CKvHartVariable* tag = ReportVariable("Tag");
    return tag != nullptr ? tag->AsString(nullptr) : std::string();
}

// The gate looks at the first option byte the device reported.
bool ReportCommandAllowed(int command) {
    const CKvHartVariable* options = ReportVariable("OptionConfig");
    const std::uint8_t first = options != nullptr ? static_cast<std::uint8_t>(*options) : 0;
    return kv::devframework::IsCommandAllowed(command, first);
}

void ShowReportBusy(bool busy) {
    if (busy) {
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    } else {
        QApplication::restoreOverrideCursor();
    }
}

appkit::ReportOptions PallasReportOptions(QWidget* parent) {
    appkit::ReportOptions options;
    options.section = kPallasSection;
    options.productTitle = NamesForManufacturer(DeviceMfgId()).productTitle;
    // The keywords' values are plain text: the template reads them literally.
    options.keywords = [](const std::string& name, int index, appkit::TemplateKind kind) {
        return appkit::TemplateText(PallasKeywordText(name, index), kind);
    };
    options.commands = kPallasReportCommands;
    options.hartLock = appkit::g_hartLock;
    options.offline = [] { return Shell().offlineMode != 0; };
    options.commandAllowed = ReportCommandAllowed;
    options.openWithDesktop = kv::devframework::OpenWithDesktop;
    options.chooseFile = appkit::QtFileChooser(parent);
    options.deviceTag = ReportDeviceTag;
    options.showBusy = ShowReportBusy;
    return options;
}

appkit::ReportSetupOptions PallasReportSetupOptions() {
    appkit::ReportSetupOptions options = appkit::DefaultReportSetupOptions(kPallasSection);
    options.productTitle = NamesForManufacturer(DeviceMfgId()).productTitle;
    return options;
}

void RunPallasReport(QWidget* parent) {
    appkit::CRtfReport report(PallasReportOptions(parent));
    report.CreateReport(OwnerOf(parent));
}

int RunPallasAutoReport(QWidget* parent, std::string& outputPath) {
    appkit::CRtfReport report(PallasReportOptions(parent));
    const int written = report.CreateAutoReport(OwnerOf(parent));
    outputPath = report.OutputPath();
    return written;
}

void RunPallasReportSetup(QWidget* parent) {
    appkit::CReportSetupDlg dialog(PallasReportSetupOptions(), parent);
    kv::ui::RunModal(dialog);
}

}  // namespace kv::pallas
