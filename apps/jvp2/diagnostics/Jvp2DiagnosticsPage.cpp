/*
 * Configures the shared Diagnostics page for this program. The page's constructor joins device,
 * host and dialogs, then gives the model its test rules, its data file rules and the source of the
 * device's identity. Rules that depend on the device are passed as functions, so they see the
 * bound values at the time of the call. Stored signatures come from the device's reply online and
 * from the synced context offline, while graphs and record picking use a supplied hook if there is
 * one and the program's own dialogs otherwise.
 */
#include "diagnostics/Jvp2DiagnosticsPage.h"

#include <algorithm>
#include <cstdint>

#include "datafile/Jvp2DataKeys.h"
#include "diagnostics/CPickDiagDataDlg.h"
#include "diagnostics/DgnFile.h"
#include "diagnostics/DgnRecordReader.h"
#include "diagnostics/DiagnosticsState.h"
#include "diagnostics/Jvp2DiagDialogs.h"
#include "diagnostics/Jvp2DiagGraph.h"
#include "diagnostics/SigRecordSets.h"
#include "helpers/HartDate.h"
#include "helpers/Jvp2Bound.h"
#include "helpers/UnitsCode.h"
#include "kv/hartcmds/support/StringPrintf.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/rc/ProgramTexts.h"
#include "report/ReportSignatureReads.h"
#include "startup/Jvp2Globals.h"

namespace kv::jvp2 {

namespace ak = kv::appkit;
using kv::hartcmds::StringPrintf;

namespace {

constexpr std::uint8_t kPressureSensors = 0x03;  // "OptionConfig": bits 0-1
constexpr std::uint8_t kOptionFlag = 0x04;       // "ConfigFlags1": bit 2
constexpr int kStepTimeBefore = 10;              // below the signature firmware
constexpr int kStepTime = 60;
constexpr int kMaxSpeed = 10;
constexpr float kMinSignal = 3.5F;
constexpr float kMaxSignal = 22.0F;
constexpr float kOptionSpeed = 4.0F;
constexpr int kReportCommand = 32841;
constexpr int kSignatureRead = 192;

int Firmware() {
    return Jvp2().firmwareNumber;
}

// Either bit is enough: 0x01, 0x02 and 0x03 count as a sensor, 0x04 alone does not.
bool PressureSensor() {
    return (Bound<std::uint8_t>("OptionConfig") & kPressureSensors) != 0;
}

// The option of the first test's entries: a signature firmware with a pressure sensor, and
// below 10204 also bit 2 of ConfigFlags1.
bool TestOption() {
    return Firmware() >= kSignatureFirmware && PressureSensor() &&
           (Firmware() >= kOptionFirmware || (Bound<std::uint8_t>("ConfigFlags1") & kOptionFlag));
}

// Wider than TestOption: a signature firmware below 10204 with a sensor but bit 2 of ConfigFlags1
// clear has these functions without the option.
bool SignatureFunctions() {
    return Firmware() >= kSignatureFirmware && PressureSensor();
}

std::string Number(float value) {
    return StringPrintf("%.2f", static_cast<double>(value));
}

ak::DiagIdentity BoundIdentity() {
    Jvp2Globals& g = Jvp2();
    ak::DiagIdentity identity;
    const std::uint8_t* date = BoundBytes("Date");
    identity.date = kv::devframework::FormatHartDate(date[0], date[1], date[2]);
    identity.tag = g.parameters.Text("Tag");
    identity.descriptor = g.parameters.Text("Descriptor");
    identity.message = g.parameters.Text("Message");
    identity.assembly = StringPrintf("%u", g.boundValues.AssyNumber);
    return identity;
}

}  // namespace

// The factor k scales each pressure but cancels out of the friction share: friction 2 over a range
// from 3 to 11 gives 2 * 100 / 8 = "25.00" for k = 1 and for k = 2 alike. A k of 0 makes both ends
// equal and so gives "n/a".
std::string Jvp2SignatureLines(float k) {
    const float friction = Bound<float>("Friction") * k;
    const float lower = Bound<float>("LowerSpringRange") * k;
    const float upper = Bound<float>("UpperSpringRange") * k;
    const float low = Bound<float>("LowPressureActual") * k;
    const float high = Bound<float>("HighPressureActual") * k;
    const std::string unit = kv::devframework::FormatUnitsCode(Bound<std::uint8_t>("PresUnits"));
    const char* u = unit.c_str();
    // Equal ends of the spring range give no share.
    const std::string share = upper != lower ? Number(friction * 100.0F / (upper - lower)) : "n/a";
    // The text must take eleven strings in exactly this order. The temporaries from Number live
    // until the whole call ends, which keeps their c_str pointers valid while the text is
    // formatted.
    return StringPrintf(std::string(kv::rc::ProgramText("sCL5_51b")).c_str(),
                        Number(friction).c_str(), u, share.c_str(), Number(lower).c_str(), u,
                        Number(upper).c_str(), u, Number(low).c_str(), u, Number(high).c_str(), u);
}

ak::DiagnosticsPageOptions Jvp2DiagnosticsOptions(std::function<int()> displayState) {
    ak::DiagnosticsPageOptions options = ak::ModeDrivenPageOptions(SyncDiagnosticsContext);
    options.rawCounters = true;
    options.signatureResults = true;
    options.redrawOnUnitChange = false;
    options.signatureLines = Jvp2SignatureLines;
    options.speedFromSignatureRead = true;
    // Targets the same current record that ReadBoundSignature returns for curve 0 in offline work.
    options.signatureRead = [] {
        ak::TakeBoundSignature(Jvp2SignatureRecords().current, Jvp2BoundSlot);
    };
    options.reportItem = true;
    options.reportCommand = kReportCommand;
    options.updateConfiguredItem = false;
    options.preferenceItem = false;
    options.resetByLevelOnly = true;
    options.tag = [] {
        std::string tag = Jvp2().parameters.Text("Tag");
        // Drops trailing blanks: "PT 1  " has its last other character at index 3 and is cut from
        // index 4. For an empty or all-blank tag the search returns npos, which plus one wraps to
        // 0, so the result is empty.
        tag.erase(tag.find_last_not_of(' ') + 1);
        return tag;
    };
    options.captionByOption = true;
    options.testOption = TestOption;
    options.signatureFunctions = SignatureFunctions;
    options.optionSpeed = kOptionSpeed;
    options.blockingFlags = [] { return Bound<std::uint8_t>("ConfigFlags2"); };
    options.blockingBitsAlone = true;
    // Without a display-state function the device never counts as lost; the test for an empty
    // function also prevents the exception that calling it would throw.
    options.deviceLost = [display = std::move(displayState)] {
        return display && display() == kDiagDeviceLost;
    };
    options.askOnceBeforeTest = true;
    options.wholeSpeedMax = kMaxSpeed;
    // Decided at each call, because the firmware number changes when a device data file is loaded.
    options.stepTimeLimit = [] {
        return Firmware() < kSignatureFirmware ? kStepTimeBefore : kStepTime;
    };
    options.stepSampleRate = false;
    options.positionMessage = "s2DG1";
    options.minRampSignal = kMinSignal;
    options.maxRampSignal = kMaxSignal;
    options.rampInManualMode = true;
    options.extendedByHysteresis = true;
    options.rampCaption = "Positioner Sig.";
    return options;
}

// Returns the signature's curves with the spring range as pressures, or nothing when the online
// read fails. Offline, curve 1 is the saved signature and any other number the baseline.
std::optional<ak::DiagCurveSet> ReadJvp2StoredSignature(int curve) {
    // Needed first: the kept signatures and the pressure scaling used below are read from the
    // context this call fills.
    SyncDiagnosticsContext();
    SetBound("Curve", static_cast<std::uint8_t>(curve));
    // Sent offline as well: the server then leaves the variables as they are.
    Jvp2DiagDevice device;
    // The status matters only online, where 1 alone counts as success; offline it is ignored.
    const int status = device.Send(kSignatureRead);
    const ak::DiagnosticsContext& context = ak::Diagnostics().context;
    ak::SignatureBytes counts{};
    std::int32_t lower = 0;
    std::int32_t upper = 0;
    if (IsOffline()) {
        const ak::OfflineSignature& kept =
            curve == 1 ? context.offlineSignature : context.offlineBaselineSignature;
        counts = kept.bytes;
        // The cast back to signed restores negative limits that the context holds as unsigned
        // 16-bit values.
        lower = static_cast<std::int16_t>(kept.lowerSpringRangeScaled);
        upper = static_cast<std::int16_t>(kept.upperSpringRangeScaled);
    } else {
        if (status != 1) {
            return std::nullopt;  // the buffer still holds the signature read before
        }
        std::copy_n(BoundBytes("SignatureIn"), counts.size(), counts.begin());
        lower = Bound<std::int16_t>("LowerSpringRangeScaled");
        upper = Bound<std::int16_t>("UpperSpringRangeScaled");
    }
    // Turns a scaled limit into a pressure: with a scale of 0.01 and an offset of -2, a limit of
    // 500 becomes 5 - 2 = 3.
    const auto pressure = [&context](std::int32_t scaled) {
        return static_cast<float>(scaled) * context.springRangeScale + context.springRangeOffset;
    };
    return ak::SignatureCurves(counts, pressure(lower), pressure(upper));
}

ak::DiagDataFileOptions Jvp2DiagDataFileOptions() {
    ak::DiagDataFileOptions options;
    options.prepare = SyncDiagnosticsContext;
    options.generation = ak::DgnGenerationJvp20();
    // Must follow the assignment above, which replaces the whole generation, folder key included.
    options.generation.folderKey = kDiagnosticDataKey;
    options.deviceNumber = [] { return static_cast<long>(Jvp2().boundValues.DeviceID); };
    options.storedSignature = ReadJvp2StoredSignature;
    options.recordAtTestTime = false;
    return options;
}

void Jvp2DiagDialogs::Graph(const ak::DiagGraphRequest& request, bool report) {
    // A supplied graph link replaces the program's own graph window completely.
    if (m_links.graph) {
        m_links.graph(request, report);
        return;
    }
    (void)OpenJvp2DiagGraph(Parent(), request, report);
}

// A supplied picker bypasses the file dialog and the context refresh. Otherwise the result is
// empty when no file is opened; an opened file's records are offered for the given kind together
// with its tag.
std::optional<ak::DgnRecord> Jvp2DiagDialogs::PickRecord(const char* kind) {
    if (m_picker) {
        return m_picker(kind);
    }
    SyncDiagnosticsContext();
    Jvp2DiagDevice device;
    ak::DgnFile file;
    std::string fileName;
    std::string fileTag;
    if (!ak::OpenDgnForReading(&device, DataFileChooser(), file, fileName, fileTag)) {
        return std::nullopt;
    }
    return ak::CPickDiagDataDlg::Picker(Parent())(file, fileTag, kind);
}

// The links are moved into the host, so the dialogs must take them from there, and the host has to
// be declared before the dialogs. The dialogs start without a parent because the page does not
// exist yet.
Jvp2DiagnosticsParts::Jvp2DiagnosticsParts(Jvp2DiagnosticsLinks links)
    : host(std::move(links), SyncDiagnosticsContext), dialogs(nullptr, host.Links()) {}

// The parts are a base class so that device, host and dialogs are already constructed when
// CDiagnosticsPage receives them; this needs them to come first in the list of bases.
Jvp2DiagnosticsPage::Jvp2DiagnosticsPage(Jvp2DiagnosticsLinks links, QWidget* parent)
    : Jvp2DiagnosticsParts(std::move(links)), CDiagnosticsPage(device, host, dialogs, parent) {
    dialogs.SetParent(this);
    Model().SetOptions(Jvp2DiagnosticsOptions(host.Links().displayState));
    Model().SetDataFileOptions(Jvp2DiagDataFileOptions());
    SetIdentitySource(BoundIdentity);
}

}  // namespace kv::jvp2
