#include "diagnostics/Jvp1DiagDialogs.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>

#include "datafile/Jvp1DataFile.h"
#include "diagnostics/DiagMessages.h"
#include "diagnostics/DiagnosticsState.h"
#include "diagnostics/Jvp1DiagFile.h"
#include "diagnostics/Jvp1DiagPick.h"
#include "hart/TableCommand.h"
#include "kv/hartcmds/support/StringPrintf.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/platform/ProfileFile.h"
#include "startup/Jvp1Globals.h"

namespace kv::jvp {

namespace ak = kv::appkit;

namespace {

// The positioner keeps its saved and factory spring ranges in hundredths of the pressure unit;
// a device data file of device type 200 keeps its saved and baseline ranges so too.
constexpr float kHundredths = 0.01F;
// A device data file of this device type carries its own pressure slope and offset.
constexpr int kSlopeFileKind = 2;  // Jvp1DumpFileOptions' kind of device type 201
constexpr const char* kDumpSection = "DATA";
// Text values of a device data file are read into a buffer of this size.
constexpr std::uint32_t kDumpValueBuffer = 200;

// The keys of one signature's spring range in a device data file.
struct DumpRangeKeys {
    const char* lower;
    const char* upper;
};
constexpr std::array<DumpRangeKeys, 3> kDumpRangeKeys{{
    {"FLowerSpringRange", "FUpperSpringRange"},
    {"LowerSavedSpringRange", "UpperSavedSpringRange"},
    {"LowerBaselineSpringRange", "UpperBaselineSpringRange"},
}};

// A decimal number's leading part, as the file's texts are read; 0 when there is none.
double DumpNumber(const std::string& path, const char* key) {
    char buffer[kDumpValueBuffer] = {};
    kv::platform::GetPrivateProfileString(kDumpSection, key, "", buffer, sizeof buffer, path);
    return std::strtod(buffer, nullptr);
}

}  // namespace

void SyncDiagnosticsContext() {
    ak::SyncDiagnosticsContext({.offline = IsOffline(),
                                .userLevel = Jvp1().launch.userLevel,
                                .firmwareVersion = 0,
                                .appTitle = kProgramTitle,
                                .springRangeScale = kHundredths,
                                .springRangeOffset = 0.0F,
                                .boundTag = Jvp1().parameters.Text("Tag"),
                                .offlineSignature = std::nullopt,
                                .offlineBaselineSignature = std::nullopt});
}

ak::DiagInfoOptions InfoOptions() {
    SyncDiagnosticsContext();
    return ak::InfoOptionsWithoutPercentOfNoRange(BoundValue<std::uint8_t>("PresUnits"));
}

ak::DeviceSignature ReadBoundSignature(int curve) {
    const int command = Jvp1StoredSignatureOf(curve).command;
    ak::DeviceSignature read;
    if (!IsOffline()) {
        CmdCtrlBlock block(1, 1);
        for (const int sent : {kCmdReadDiagData, command}) {
            ak::SendTableCommand(sent, block);
            if (!block.IsResponseOk()) {
                ak::TellDiag(kv::hartcmds::StringPrintf(
                    kSignatureNotReadText, sent,
                    CmdCtrlBlock::GetStatusText(block.m_Status, block.m_RspWord, sent)));
                read.answered = false;
                return read;
            }
        }
    }
    const Jvp1HeldSignature held = Jvp1HeldSignatureOf(curve);
    read.speedLevelRaw = static_cast<std::uint8_t>(std::clamp(held.speed, 0, 255));
    read.counts = held.counts;
    // The chooser draws the counts over this range as the page does.
    read.springRange = {held.lower, held.upper};
    return read;
}

void ReadDumpSpringRange(const std::string& path, int index, ak::SigRecordSet& set) {
    const DumpRangeKeys& keys = kDumpRangeKeys.at(static_cast<std::size_t>(index));
    const double lower = DumpNumber(path, keys.lower);
    const double upper = DumpNumber(path, keys.upper);
    if (index == 0) {
        set.lowerSpring = static_cast<float>(lower);
        set.upperSpring = static_cast<float>(upper);
        return;
    }
    double slope = kHundredths;
    double offset = 0.0;
    if (static_cast<int>(ak::Diagnostics().dgnFileKind) == kSlopeFileKind) {
        // A file without a slope would put every point on the offset: it keeps hundredths.
        const double fileSlope = DumpNumber(path, "PressureSlope");
        slope = fileSlope != 0.0 ? fileSlope : slope;
        offset = DumpNumber(path, "PressureOffset");
    }
    set.lowerSpring = static_cast<float>(lower * slope + offset);
    set.upperSpring = static_cast<float>(upper * slope + offset);
}

ak::SigRecordSetOptions SignatureCurveOptions() {
    SyncDiagnosticsContext();
    ak::SigRecordSetOptions options = ak::AsReadSignatureOptions(
        ReadBoundSignature, Jvp1DumpFileOptions(),
        [] { return static_cast<int>(BoundValue<std::uint8_t>("PresUnits")); });
    options.dumpSpringRange = ReadDumpSpringRange;
    options.dgnGeneration = Jvp1DgnReadGeneration();
    return options;
}

ak::ChooseSigCurveSetup ChooserSetup() {
    return ak::ProgramChooserSetup(SignatureCurveOptions(), PickOptions(false), kDumpFileExtension);
}

}  // namespace kv::jvp
