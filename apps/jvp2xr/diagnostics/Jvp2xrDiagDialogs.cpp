/*
 * Builds the option sets the shared diagnostic dialogs run on, and reads signatures with commands
 * 191 and 192. The option builders sync the shared context before filling their options;
 * ChooserSetup gets this through the two builders it calls. A signature read goes through the
 * bound variables: the curve number is bound, the command is sent, and the result is copied into a
 * DeviceSignature. Offline, the restored records supply the counts and spring range instead.
 */
#include "diagnostics/Jvp2xrDiagDialogs.h"

#include <algorithm>

#include "datafile/Jvp2xrDataKeys.h"
#include "diagnostics/DiagnosticsState.h"
#include "helpers/Jvp2xrBound.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/platform/ProfileFile.h"
#include "monitor/Jvp2xrMonitorModel.h"
#include "settings/ProductSettings.h"

namespace kv::jvp2xr {

namespace ak = kv::appkit;

namespace {

constexpr const char* kSection = "JVP2XR";
constexpr int kStepResponse63 = 63;
constexpr int kDefaultStepResponse = 86;
constexpr int kDefaultDgnPressureUnits = 6;
constexpr int kSavedCurve = 1;

// Curve 0 gives the current record and 1 the saved one; any other number falls through to the
// baseline, so 2 is not checked for. The result refers to the program's own record, not to a copy.
const SignatureSummary& RestoredRecord(int curve) {
    const ReportSignatures& records = ReportSignatureRecords();
    return curve == 0 ? records.current : curve == kSavedCurve ? records.saved : records.baseline;
}

}  // namespace

// Must run again after the offline flag, tag, firmware number or pressure scaling changes, since
// the values are taken at the call.
void SyncDiagnosticsContext() {
    ak::SyncDiagnosticsContext({.offline = IsOffline(),
                                .userLevel = UserLevel(),
                                .firmwareVersion = Jvp2xr().firmwareNumber,
                                .appTitle = kProgramTitle,
                                .springRangeScale = Monitor().pressureSlope,
                                .springRangeOffset = Monitor().pressureOffset,
                                .boundTag = Jvp2xr().parameters.Text("Tag"),
                                .offlineSignature = std::nullopt,
                                .offlineBaselineSignature = std::nullopt});
}

std::string StepTimeLabel() {
    // A missing key yields 86 and so "T86(s)"; a stored value such as 70 gives that label too, as
    // only 63 is tested for.
    const int time = kv::platform::GetPrivateProfileInt(
        kSection, "StepResponseTime", kDefaultStepResponse, kv::devframework::GetSettingsPath());
    return time == kStepResponse63 ? "T63(s)" : "T86(s)";
}

ak::DiagResultOptions ResultOptions() {
    SyncDiagnosticsContext();
    ak::DiagResultOptions options;
    options.stepTimeLabel = StepTimeLabel();
    options.displayUnits = Bound<std::uint8_t>("PresUnits");
    // The current curve's supply pressure is in the device's unit unless it came from a file.
    options.convertCurrentSupply = IsOffline();
    options.fileKindOpensRule = false;
    return options;
}

ak::DiagInfoOptions InfoOptions() {
    SyncDiagnosticsContext();
    ak::DiagInfoOptions options;
    options.displayUnits = Bound<std::uint8_t>("PresUnits");
    options.responseTimesOfEveryColumn = true;
    return options;
}

ak::PickDiagDataOptions PickOptions(bool multiple) {
    SyncDiagnosticsContext();
    ak::PickDiagDataOptions options;
    options.multiple = multiple;
    options.initialTip = kPickFirstTip;
    options.listViewMultiple = true;
    // Without the setting, 6 is used as the unit for older files.
    options.olderFilePressureUnits = kv::platform::GetPrivateProfileInt(
        kSection, "DefaultDGNFilePressUnit", kDefaultDgnPressureUnits,
        kv::devframework::GetSettingsPath());
    options.maxHeaderLine = kPickLineLimit;
    return options;
}

ak::SigRecordSetOptions SignatureCurveOptions() {
    SyncDiagnosticsContext();
    ak::SigRecordSetOptions options;
    // Handed over as a function, so building the options sends no command; the device is read only
    // when this is called.
    options.readDeviceSignature = ReadBoundSignature;
    options.dumpTitleWithFileName = true;
    options.dumpSpeedInQuarters = true;
    options.dumpResponseTimes = true;
    options.legend = true;
    options.dgnValuesOfCurrentOnly = true;
    return options;
}

// Leaves "Curve" set to the requested number; only "Speed" is restored. The block's status is not
// tested here, so a caller that must tell a failed read from a good one looks at the block
// afterwards, as ReadStoredSignatureCurves does.
ak::DeviceSignature ReadStoredSignature(int curve, CmdCtrlBlock& block) {
    ak::DeviceSignature read;
    // Taken before the send, because the reply overwrites the bound "Speed".
    read.speedLevelRaw = Bound<std::uint8_t>("Speed");
    // Must be bound before the send, since it selects the curve that command 192 asks for.
    SetBound<std::uint8_t>("Curve", static_cast<std::uint8_t>(curve));
    Jvp2xrMonitorModel::Send(kCmdReadSignature, block);
    // The reply's speed belongs to the stored curve; the program's own value stays.
    SetBound<std::uint8_t>("Speed", read.speedLevelRaw);
    read.pressureUnit = Bound<std::uint8_t>("PresUnits");
    if (IsOffline()) {
        const SignatureSummary& record = RestoredRecord(curve);
        std::copy_n(record.signature.begin(), read.counts.size(), read.counts.begin());
        // Both branches give the spring range as unconverted scaled integers; slope and offset are
        // applied later by the user of the result.
        read.lowerScaled = record.lowerSpringRange;
        read.upperScaled = record.upperSpringRange;
    } else {
        std::copy_n(BoundBytes("SignatureIn"), read.counts.size(), read.counts.begin());
        read.lowerScaled = Bound<std::int16_t>("LowerSpringRangeScaled");
        read.upperScaled = Bound<std::int16_t>("UpperSpringRangeScaled");
    }
    return read;
}

// Sends 191 before 192 on the same block, whichever curve is asked for.
ak::DeviceSignature ReadBoundSignature(int curve) {
    CmdCtrlBlock block(1, 1);
    Jvp2xrMonitorModel::Send(kCmdReadDiagData, block);
    ak::DeviceSignature read = ReadStoredSignature(curve, block);
    // The values from 191 describe the current signature only, so for curves 1 and 2 diagData
    // stays unset. The initializer is positional: response open, response closed, friction, lower
    // and upper spring range.
    if (curve == 0) {
        read.diagData = ak::DeviceDiagData{
            static_cast<float>(Bound<std::uint16_t>("ResponseOpen")),
            static_cast<float>(Bound<std::uint16_t>("ResponseClosed")), Bound<float>("Friction"),
            Bound<float>("LowerSpringRange"), Bound<float>("UpperSpringRange")};
    }
    return read;
}

CExtSignaturePrefDlg::CExtSignaturePrefDlg(QWidget* parent)
    : ak::CExtSigPrefDlg(kv::devframework::GetSettingsPath(), Jvp2xr().firmwareNumber,
                         BoundByte("OptionConfig", 1), parent) {}

ak::ChooseSigCurveSetup ChooserSetup() {
    ak::ChooseSigCurveSetup setup;
    setup.helpContext = kChooseSignatureCurveHelp;
    setup.options = SignatureCurveOptions();
    setup.pickOptions = PickOptions(false);
    return setup;
}

}  // namespace kv::jvp2xr
