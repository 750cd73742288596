/*
 * Supplies the shared diagnostic dialogs with option sets taken from the bound variables, and
 * reads a signature for them from the device or, offline, from the restored records. The option
 * functions refresh the shared context before they build anything; the chooser's setup gets that
 * refresh through the two option functions it calls. Restored records travel two ways: as copies
 * inside the context, and through the bound variables when a signature is read.
 */
#include "diagnostics/Jvp2DiagDialogs.h"

#include <algorithm>
#include <cstdint>

#include "datafile/Jvp2DataFiles.h"
#include "datafile/Jvp2DataKeys.h"
#include "diagnostics/DiagnosticsState.h"
#include "hart/TableCommand.h"
#include "helpers/Jvp2Bound.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "report/BoundDeviceReport.h"

namespace kv::jvp2 {

namespace ak = kv::appkit;

namespace {

constexpr int kSavedCurve = 1;

// Curve numbers are not checked: whatever is neither 0 nor 1 yields the baseline. The result
// refers to the shared record itself, so a later load shows through it.
const ak::SignatureSummary& RestoredRecord(int curve) {
    const ak::ReportSignatures& records = Jvp2SignatureRecords();
    return curve == 0 ? records.current : curve == kSavedCurve ? records.saved : records.baseline;
}

// The casts keep the low 16 bits, so a negative limit survives: -2 is held as 65534, and the cast
// back to a signed 16-bit value in ReadJvp2StoredSignature gives -2 again.
ak::OfflineSignature Kept(const ak::SignatureSummary& summary) {
    ak::OfflineSignature kept;
    std::copy(summary.signature.begin(), summary.signature.end(), kept.bytes.begin());
    kept.lowerSpringRangeScaled = static_cast<std::uint16_t>(summary.lowerSpringRange);
    kept.upperSpringRangeScaled = static_cast<std::uint16_t>(summary.upperSpringRange);
    return kept;
}

}  // namespace

void SyncDiagnosticsContext() {
    // Offline, the saved and the baseline signature come from the device data file (the
    // baseline is not the saved one again).
    ak::SyncDiagnosticsContext({.offline = IsOffline(),
                                .userLevel = Jvp2().launch.userLevel,
                                .firmwareVersion = Jvp2().firmwareNumber,
                                .appTitle = kProgramTitle,
                                .springRangeScale = Bound<float>("PresSlope"),
                                .springRangeOffset = Bound<float>("PresOffset"),
                                .boundTag = Jvp2().parameters.Text("Tag"),
                                .offlineSignature = Kept(Jvp2SignatureRecords().saved),
                                .offlineBaselineSignature = Kept(Jvp2SignatureRecords().baseline)});
}

ak::DiagResultOptions ResultOptions() {
    SyncDiagnosticsContext();
    ak::DiagResultOptions options;
    options.stepTimeLabel = "T86(s)";
    options.rampTitle = "Positioner Signature Result";
    options.displayUnits = Bound<std::uint8_t>("PresUnits");
    options.fileKindOpensRule = false;
    return options;
}

ak::DiagInfoOptions InfoOptions() {
    SyncDiagnosticsContext();
    return ak::InfoOptionsWithoutPercentOfNoRange(Bound<std::uint8_t>("PresUnits"));
}

ak::PickDiagDataOptions PickOptions(bool multiple) {
    SyncDiagnosticsContext();
    ak::PickDiagDataOptions options;
    options.multiple = multiple;
    options.rowPerMatchingKind = true;
    options.readRules = ak::DgnReadRulesWlq10();
    return options;
}

// The unit is passed as a function and read at each call, unlike the other option sets here, which
// fix it when they are built.
ak::SigRecordSetOptions SignatureCurveOptions() {
    SyncDiagnosticsContext();
    return ak::AsReadSignatureOptions(ReadBoundSignature, Jvp2DumpFileOptions(), [] {
        return static_cast<int>(Bound<std::uint8_t>("PresUnits"));
    });
}

ak::DeviceSignature ReadBoundSignature(int curve) {
    CmdCtrlBlock block(1, 1);
    ak::SendTableCommand(kCmdReadDiagData, block);
    // Has to be set before 192 goes out, since it selects the signature that command asks for.
    SetBound<std::uint8_t>("Curve", static_cast<std::uint8_t>(curve));
    ak::SendTableCommand(kCmdReadSignature, block);
    // Comes after both sends and overwrites the bound values, so the code below reads the same
    // variables online and offline. Speed and pressure unit are not part of this copy and stay as
    // bound.
    if (IsOffline()) {
        const ak::SignatureSummary& record = RestoredRecord(curve);
        std::copy(record.signature.begin(), record.signature.end(), BoundBytes("SignatureIn"));
        SetBound<std::int16_t>("LowerSpringRangeScaled", record.lowerSpringRange);
        SetBound<std::int16_t>("UpperSpringRangeScaled", record.upperSpringRange);
    }
    ak::DeviceSignature read;
    read.speedLevelRaw = Bound<std::uint8_t>("Speed");
    read.pressureUnit = Bound<std::uint8_t>("PresUnits");
    std::copy_n(BoundBytes("SignatureIn"), read.counts.size(), read.counts.begin());
    // The limits are returned still scaled; PresSlope and PresOffset are not applied here.
    read.lowerScaled = Bound<std::int16_t>("LowerSpringRangeScaled");
    read.upperScaled = Bound<std::int16_t>("UpperSpringRangeScaled");
    return read;
}

ak::ChooseSigCurveSetup ChooserSetup() {
    return ak::ProgramChooserSetup(SignatureCurveOptions(), PickOptions(false), kDumpFileExtension);
}

}  // namespace kv::jvp2
