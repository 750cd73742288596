/*
 * Collects the device values for a report and sets up the shared report engine and its setup
 * dialog for this program. ReadReportData refreshes the program's variables by table commands, and
 * the engine receives it as a function beside a source of callbacks that look values up when
 * called. Values read just before a report are therefore the ones it shows. The interactive and
 * the automatic report use the same options and differ in the final call on CRtfReport.
 */
#include "report/Jvp2Report.h"

#include <QWidget>
#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include "console/Jvp2Console.h"
#include "datafile/Jvp2DataKeys.h"
#include "hart/TableCommand.h"
#include "helpers/Jvp2Bound.h"
#include "helpers/Jvp2CommandData.h"
#include "helpers/Jvp2PressureScale.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "report/CReportSetupDlg.h"
#include "report/CRtfReport.h"
#include "report/FindWordProcessor.h"
#include "report/PositionerReport.h"
#include "report/ReportSignatureReads.h"
#include "settings/ProductSettings.h"
#include "startup/Jvp2Globals.h"
#include "ui/ModalRunner.h"
#include "ui/QtNotifier.h"

namespace kv::jvp2 {

namespace jvp2_report {

namespace appkit = kv::appkit;

constexpr int kReadOutputSwitches = 137;
constexpr int kReadOptionBytes = 202;
constexpr int kReadSignature = 192;
// Read in this order, each without asking whether the device has it.
constexpr std::array kPlainReads = {191, 139, 2, 141, kReadOutputSwitches};
constexpr unsigned kOptionBytesFirmware = 10204;
constexpr unsigned kSignatureFirmware = 10201;
// The firmware that keeps its pressure calibration in memory.
constexpr std::uint8_t kCalibratedSoftware = 1;
constexpr std::uint8_t kCalibratedHardware = 1;

void ReadSignatures(CmdCtrlBlock& block) {
    // "Curve" must be set before the send, since it selects which signature command 192 asks for.
    // The returned outcome tells the shared routine whether the variables now hold that curve.
    const auto read = [&block](std::uint8_t curve) {
        SetBound<std::uint8_t>("Curve", curve);
        appkit::SendTableCommand(kReadSignature, block);
        return block.IsResponseOk();
    };
    appkit::ReadReportSignatures(Jvp2SignatureRecords(), read, Jvp2BoundSlot);
}

void ReadPressureScale() {
    // Both revisions must equal 1 exactly; this is no minimum. Software 1 with hardware 2, for
    // example, takes the nominal scale and does not touch the device's memory.
    if (Bound<std::uint8_t>("SWRev") == kCalibratedSoftware &&
        Jvp2().hwRevisionNumber == kCalibratedHardware) {
        ReadPressureScaleFromMemory();
    } else {
        SetNominalPressureScale();
    }
}

void ReadAll() {
    // One block serves every command; a reply's outcome is judged only for the signatures.
    CmdCtrlBlock block(1, 1);
    for (const int command : kPlainReads) {
        appkit::SendTableCommand(command, block);
    }
    // The fix-up works on what 137 left in the variables, so it has to follow the loop. It runs
    // whatever the reply was.
    PostProcessCommandData(kReadOutputSwitches);
    const unsigned firmware = Jvp2().firmwareNumber;
    // The two limits are tested separately: 10203 skips the option bytes but reads signatures and
    // pressure scale, while 10200 does neither.
    if (firmware >= kOptionBytesFirmware) {
        appkit::SendTableCommand(kReadOptionBytes, block);
    }
    if (firmware >= kSignatureFirmware) {
        ReadSignatures(block);
        ReadPressureScale();
    }
}

std::pair<double, double> ErrorSeconds() {
    const Jvp2Globals& g = Jvp2();
    // Two plain doubles look alike to the receiver, so the order, time 1 and then time 2, must
    // stay.
    return {g.positionTime1Sec, g.positionTime2Sec};
}

std::uintptr_t OwnerOf(QWidget* parent) {
    return kv::ui::QtNotifier::WindowToken(parent);
}

}  // namespace jvp2_report

void ReadReportData() {
    // Offline the variables stay untouched, and a report shows the values held.
    if (IsOffline()) {
        return;
    }
    jvp2_report::ReadAll();
}

std::string ReportDeviceTag() {
    const std::span<std::uint8_t> tag = Jvp2BoundSlot("Tag");
    // The slot has a fixed length and the text ends at its first zero byte: 'A', 'B', 0 gives
    // "AB". A tag that fills the slot has no zero; find then returns the end and the whole slot is
    // taken.
    return std::string(tag.begin(), std::find(tag.begin(), tag.end(), std::uint8_t{0}));
}

kv::appkit::BoundReportSource Jvp2ReportSource() {
    kv::appkit::BoundReportSource source;
    source.bytes = Jvp2BoundSlot;
    // The written return type keeps this a reference to the program's records; without it the
    // lambda would return a copy.
    source.signatures = []() -> const kv::appkit::ReportSignatures& {
        return Jvp2SignatureRecords();
    };
    // Like the callbacks below, this asks Jvp2() at each call. A value captured here would date
    // from before the report's reads.
    source.firmwareNumber = [] { return static_cast<int>(Jvp2().firmwareNumber); };
    source.optionText = FormatOptionText;
    source.characterization = [] { return static_cast<int>(Jvp2().characterizationCode); };
    source.deadZonePercent = [] {
        return static_cast<double>(Jvp2().frameworkGlobals.DeadZonePercent);
    };
    source.hardwareRevision = [] { return static_cast<int>(Jvp2().hwRevisionNumber); };
    source.errorSeconds = jvp2_report::ErrorSeconds;
    // The keywords are a span over a static table that lives until the program ends, so the source
    // may outlive this call.
    source.keywords = Jvp2ReportKeywords();
    return source;
}

kv::appkit::ReportOptions Jvp2ReportOptions(QWidget* parent) {
    kv::appkit::ReportOptions options =
        kv::appkit::PositionerReportOptions({kReportSection, kProgramTitle, kReportSettingCapacity,
                                             Jvp2ReportSource(), ReadReportData, ReportDeviceTag},
                                            parent);
    options.firstQuestion = kReportQuestion;
    // With a fixed name, each interactive report goes to the same path as the one before.
    options.interactiveOutput = kv::appkit::InteractiveOutput::FixedTemporaryName;
    options.reportName = kReportName;
    return options;
}

kv::appkit::ReportSetupOptions Jvp2ReportSetupOptions() {
    kv::appkit::ReportSetupOptions options = kv::appkit::DefaultReportSetupOptions(kReportSection);
    options.productTitle = kProgramTitle;
    options.settingCapacity = kReportSettingCapacity;
    // Reading and remembering must use the same key, or the next browse would not start from the
    // template chosen last.
    options.templateFolder = [] { return kv::devframework::GetProductFolder(kReportTemplateKey); };
    options.rememberTemplate = [](const std::string& path) {
        return kv::devframework::WriteProductSetting(kReportTemplateKey, path);
    };
    return options;
}

void RunJvp2Report(QWidget* parent, const kv::appkit::ProgramStarter& start) {
    kv::appkit::ReportOptions options = Jvp2ReportOptions(parent);
    options.start = start;
    // The report is local and takes over the options, `start` included, so nothing may refer to it
    // after CreateReport returns.
    kv::appkit::CRtfReport report(std::move(options));
    report.CreateReport(jvp2_report::OwnerOf(parent));
}

void RunJvp2ReportSetup(QWidget* parent) {
    kv::appkit::CReportSetupDlg dialog(Jvp2ReportSetupOptions(), parent);
    kv::ui::RunModal(dialog);
}

int CreateJvp2AutoReport(QWidget* parent, const kv::appkit::ProgramStarter& start) {
    kv::appkit::ReportOptions options = Jvp2ReportOptions(parent);
    options.start = start;
    kv::appkit::CRtfReport report(std::move(options));
    // The result goes back unchanged, as the calling task depends on it.
    return report.CreateAutoReport(jvp2_report::OwnerOf(parent));
}

}  // namespace kv::jvp2
