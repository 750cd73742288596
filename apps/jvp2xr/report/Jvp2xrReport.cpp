/*
 * Connects the shared report engine to this program's bound variables and device commands.
 * ReadReportData refreshes the values over the Monitor's send, and the report source then hands
 * them out through callbacks, so a report shows what is held when it asks. The signature records
 * are shared state: the reads fill them and the source returns the same records. The report and
 * its setup dialog are given the same settings section and capacity.
 */
#include "report/Jvp2xrReport.h"

#include <QWidget>
#include <algorithm>
#include <array>

#include "datafile/Jvp2xrDataKeys.h"
#include "helpers/Jvp2xrBound.h"
#include "helpers/Jvp2xrCommandRules.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "monitor/Jvp2xrConsole.h"
#include "monitor/Jvp2xrMonitorModel.h"
#include "report/CReportSetupDlg.h"
#include "report/CRtfReport.h"
#include "report/PositionerReport.h"
#include "report/ReportSignatureReads.h"
#include "startup/Jvp2xrGlobals.h"
#include "ui/ModalRunner.h"
#include "ui/QtNotifier.h"

namespace kv::jvp2xr {

namespace jvp2xr_report {

namespace appkit = kv::appkit;

constexpr int kReadOptions = 200;
constexpr int kReadSignature = 192;
// Read in this order, each when the command rules allow it.
constexpr std::array kOptionalReads = {191, 139, 2, 141, 137, 142};
// The baseline's speed is kept in eighths from this firmware on, in quarters below.
constexpr unsigned kEighthSpeedFirmware = 30105;
constexpr int kEighthShift = 3;
constexpr int kQuarterShift = 2;

void Send(int command, CmdCtrlBlock& block) {
    Jvp2xrMonitorModel::Send(command, block);
}

// The records keep the speed read before the signatures, the baseline's scaled down.
void ReadSignatures(CmdCtrlBlock& block) {
    // Taken before the first signature command and put back after each one, so a speed left behind
    // by a reply does not stay in the bound variable. "Curve" is not restored and keeps the last
    // curve asked for.
    const auto speed = Bound<std::uint8_t>("Speed");
    appkit::ReportSignatures& records = ReportSignatureRecords();
    const auto read = [&block, speed](std::uint8_t curve) {
        SetBound<std::uint8_t>("Curve", curve);
        Send(kReadSignature, block);
        SetBound<std::uint8_t>("Speed", speed);
        return block.IsResponseOk();
    };
    appkit::ReadReportSignatures(records, read, BoundSlot);
    // A held speed of 40 is recorded for the baseline as 40 >> 3 = 5 from firmware 30105 on, and
    // as 40 >> 2 = 10 below it. The saved and current records keep 40.
    const int shift =
        Jvp2xr().firmwareNumber >= kEighthSpeedFirmware ? kEighthShift : kQuarterShift;
    records.baseline.speed = static_cast<std::uint8_t>(speed >> shift);
    records.saved.speed = speed;
    records.current.speed = speed;
}

void ReadAll() {
    // One block serves every command; a reply's outcome is not judged.
    CmdCtrlBlock block(1, 1);
    // Sent without asking the command rules, and its data is converted before the rules are asked
    // about the other commands.
    Send(kReadOptions, block);
    PostProcessCommandData(kReadOptions);
    for (const int command : kOptionalReads) {
        if (IsCommandSupported(command) != 0) {
            Send(command, block);
        }
    }
    if (IsCommandSupported(kReadSignature) != 0) {
        ReadSignatures(block);
    }
}

std::uintptr_t OwnerOf(QWidget* parent) {
    return kv::ui::QtNotifier::WindowToken(parent);
}

}  // namespace jvp2xr_report

std::string ReportDeviceTag() {
    const std::span<std::uint8_t> tag = BoundSlot("Tag");
    // The tag ends at the first zero byte; a slot with no zero is taken whole, so it needs no
    // terminator.
    return std::string(tag.begin(), std::find(tag.begin(), tag.end(), std::uint8_t{0}));
}

void ReadReportData() {
    // Offline, the values already held stay as they are and a report is made from them.
    if (IsOffline()) {
        return;
    }
    jvp2xr_report::ReadAll();
}

kv::appkit::BoundReportSource Jvp2xrReportSource() {
    kv::appkit::BoundReportSource source;
    source.bytes = BoundSlot;
    // The explicit return type hands out the records by reference; without it the lambda would
    // return a copy.
    source.signatures = []() -> const kv::appkit::ReportSignatures& {
        return ReportSignatureRecords();
    };
    source.firmwareNumber = [] { return static_cast<int>(Jvp2xr().firmwareNumber); };
    source.optionText = FormatVersionText;
    source.characterization = [] { return static_cast<int>(Jvp2xr().characterizationIndex); };
    source.deadZonePercent = [] {
        return static_cast<double>(Jvp2xr().frameworkGlobals.DeadZonePercent);
    };
    source.keywords = kv::appkit::PositionerReportKeywords();
    source.supplyBitFirmware = static_cast<int>(kFirmwareWithPressureParam);
    return source;
}

kv::appkit::ReportOptions Jvp2xrReportOptions(QWidget* parent) {
    return kv::appkit::PositionerReportOptions(
        {kReportSection, kProgramTitle, kReportSettingCapacity, Jvp2xrReportSource(),
         ReadReportData, ReportDeviceTag},
        parent);
}

kv::appkit::ReportSetupOptions Jvp2xrReportSetupOptions() {
    kv::appkit::ReportSetupOptions options = kv::appkit::DefaultReportSetupOptions(kReportSection);
    options.productTitle = kProgramTitle;
    options.settingCapacity = kReportSettingCapacity;
    return options;
}

void RunJvp2xrReport(QWidget* parent) {
    kv::appkit::CRtfReport report(Jvp2xrReportOptions(parent));
    report.CreateReport(jvp2xr_report::OwnerOf(parent));
}

void RunJvp2xrReportSetup(QWidget* parent) {
    kv::appkit::CReportSetupDlg dialog(Jvp2xrReportSetupOptions(), parent);
    kv::ui::RunModal(dialog);
}

}  // namespace kv::jvp2xr
