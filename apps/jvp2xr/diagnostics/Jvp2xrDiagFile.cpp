/*
 * Supplies what the shared diagnostic data file code needs from this program: file naming rules,
 * the device number, signature results and stored curves. Jvp2xrDataFileOptions gathers these,
 * mostly as functions, so that values are fetched when a file operation asks for them.
 */
#include "diagnostics/Jvp2xrDiagFile.h"

#include "diagnostics/DiagnosticsState.h"
#include "diagnostics/Jvp2xrDiagDialogs.h"
#include "diagnostics/Jvp2xrDiagProcessing.h"
#include "diagnostics/SigRecordSets.h"
#include "helpers/Jvp2xrBound.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "startup/Jvp2xrGlobals.h"

namespace kv::jvp2xr {

namespace ak = kv::appkit;

namespace {

constexpr char kFolderKey[] = "DGN2XR";

}  // namespace

ak::DgnFileGeneration Jvp2xrDgnGeneration() {
    ak::DgnFileGeneration generation;
    generation.folderKey = kFolderKey;
    generation.trimDefaultNameTag = true;
    generation.defaultNameTagLimit = 0;
    generation.olderFilesAs = ak::DgnFileKind::Jvp2A0;
    generation.fileClassCauses = true;
    return generation;
}

std::string Jvp2xrDefaultDgnName(std::string_view tag, long deviceId) {
    return ak::DefaultDgnFileName(tag, deviceId, Jvp2xrDgnGeneration());
}

// Reads the bound values as they stand and sends no command, so they are as recent as the last
// read that filled them.
ak::DgnSignatureResults BoundSignatureResults() {
    return {static_cast<float>(Bound<std::uint16_t>("ResponseOpen")),
            static_cast<float>(Bound<std::uint16_t>("ResponseClosed")), Bound<float>("Friction"),
            Bound<float>("LowerSpringRange"), Bound<float>("UpperSpringRange")};
}

std::optional<ak::DiagCurveSet> ReadStoredSignatureCurves(int curve) {
    SyncDiagnosticsContext();
    CmdCtrlBlock block(1, 1);
    const ak::DeviceSignature read = ReadStoredSignature(curve, block);
    // Offline the curve comes from the restored records, so the status of the block decides
    // nothing there.
    if (!IsOffline() && block.m_Status != 1) {
        return std::nullopt;  // the buffer still holds the signature read before
    }
    const ak::DiagnosticsContext& context = ak::Diagnostics().context;
    // Turns a scaled count into a pressure: with scale 0.01 and offset 3, a count of 500 gives 8.
    // The context was synced at the top, so the scaling is the Monitor's present one.
    const auto pressure = [&context](std::int32_t scaled) {
        return static_cast<float>(scaled) * context.springRangeScale + context.springRangeOffset;
    };
    return ak::SignatureCurves(read.counts, pressure(read.lowerScaled), pressure(read.upperScaled));
}

ak::DiagDataFileOptions Jvp2xrDataFileOptions() {
    SyncDiagnosticsContext();
    ak::DiagDataFileOptions options;
    // Lets the context be synced again at use, as the program's state may have changed since the
    // options were built.
    options.prepare = SyncDiagnosticsContext;
    options.generation = Jvp2xrDgnGeneration();
    options.deviceNumber = [] { return static_cast<long>(Jvp2xr().boundValues.DeviceID); };
    options.supplyInDataUnit = true;
    options.curves = GraphModelOptions().curves;
    options.signatureResults = BoundSignatureResults;
    options.storedSignature = ReadStoredSignatureCurves;
    options.recordAtTestTime = true;
    return options;
}

}  // namespace kv::jvp2xr
