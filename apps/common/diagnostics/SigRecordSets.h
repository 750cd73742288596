#pragma once
// Signature record sets: one valve signature (or another diagnostic record) with the values that
// describe it, as the Diagnostic Graph compares them. LoadSigRecordSet builds a set from one of
// eight sources: nothing, the current, saved or baseline signature of the device (commands 191
// and 192), the same three kept in an older device data file, or a record of a diagnostic data
// file. No widgets: the file dialogs and the record picker come in as functions, so tests script
// them. UI thread only (the device exchange is blocking and may show its failure once).

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "diagnostics/DgnRecordReader.h"
#include "diagnostics/DiagCurveSet.h"
#include "diagnostics/DiagnosticsState.h"
#include "report/FileChoice.h"

namespace kv::appkit {

class DgnFile;
class DiagDevice;
class DgnFileChooser;

// The radio positions of the Choose Signature Curve dialog.
enum class SigCurveSource : int {
    None = 0,
    DeviceCurrent = 1,
    DeviceSaved = 2,
    DeviceBaseline = 3,
    DumpCurrent = 4,
    DumpSaved = 5,
    DumpBaseline = 6,
    DgnRecord = 7,
};
constexpr int kSigCurveSourceCount = 8;

// Not available: a spring range end, a response time.
constexpr float kSigNotAvailable = -1.0F;

struct SigRecordSet {
    int source = 0;       // the SigCurveSource that produced the set
    std::string title;    // "Current", "Saved", "Baseline", a data file's name, or empty
    std::string caption;  // a data file record: file tag, " - ", date (trailing blanks removed)
    std::string tag;
    std::string date;
    std::string kind = "SIG-C";  // "SIG-C", "SIG-S", "SIG-F", or a record's kind text
    int speedLevel = -1;
    float speedValue = -1.0F;  // a data file record's speed field as a number
    int firmwareVersion = 30101;
    float supplyPressure = 0.0F;
    int pressureUnit = 6;  // HART units code: 6 psi, 7 bar, 12 kPa
    int doubleActing = 0;
    float startPosition = 0.0F;
    float endPosition = 0.0F;
    float responseOpen = kSigNotAvailable;  // s
    float responseClosed = kSigNotAvailable;
    float friction = 0.0F;  // 0: not available
    float upperSpring = kSigNotAvailable;
    float lowerSpring = kSigNotAvailable;
    DiagCurveSet curves;
};

// The pressure of one signature count: a fraction of the spring range in 1/256 steps.
float SignatureCountPressure(std::uint8_t count, float lower, float upper);
// The curves of 18 signature counts: the first nine give A1 (pressures) and A2 (positions 10 to
// 90 %), the last nine A3 and A4.
DiagCurveSet SignatureCurves(const SignatureBytes& counts, float lower, float upper);
// The counts of a signature text: 18 fields of three characters each, by position (the first
// field may have lost its leading blanks); from the first field that is missing or no number
// on, the counts are 0.
SignatureBytes ParseSignatureText(std::string_view text);

// The signature of curve `curve` (0 current, 1 saved, 2 baseline) as the device gives it.
struct DeviceSignature {
    SignatureBytes counts{};
    std::uint16_t lowerScaled = 0;  // "Scaled Lower/Upper Spring Range", whole 16 bits
    std::uint16_t upperScaled = 0;
    std::uint8_t speedLevelRaw = 0;  // "Speed Level" as it was before the read (speed x 4)
};

// Commands 191 and 192 for `curve` with "Speed Level" put back after the read (the device
// copies 192's "Signature Data" into the bound "SignatureIn" buffer); offline, the kept copy of
// the curve takes the place of the reply: the current signature read last (with the spring
// range the variables hold), or the saved and baseline copies. Failures are shown by the device
// object once; the set is then built from what the variables and the buffer hold.
DeviceSignature ReadDeviceSignature(DiagDevice& device, int curve);

// Picks one record of an open diagnostic data file: the Pick Diagnostic Data dialog in the
// application. `kinds` is the list of record kinds ("SIG-C|SIG-S|SIG-F"); none: cancelled.
using DgnRecordPicker = std::function<std::optional<DgnRecord>(
    DgnFile& file, const std::string& fileTag, const std::string& kinds)>;

// What LoadSigRecordSet needs from outside.
struct SigRecordSetServices {
    DiagDevice* device = nullptr;          // the device sources (1 to 3) and source 7's tag
    FileChooser dumpChooser;               // the device data file dialog (sources 4 to 6)
    DgnFileChooser* dgnChooser = nullptr;  // the diagnostic data file dialog (source 7)
    DgnRecordPicker pickRecord;            // the record picker (source 7)
    std::function<std::time_t()> now = [] { return std::time(nullptr); };  // device sets' date
};

// The picker's kinds for the graph's curve choice.
constexpr const char* kSignatureKinds = "SIG-C|SIG-S|SIG-F";
constexpr const char* kAllRecordKinds = "SIG-C|SIG-S|SIG-F|SIG-EXT|SIG-POS|STEP";

// The set of a record picked from a diagnostic data file named `fileName` whose header carries
// `fileTag`; its spring range and response times count only in files of kind 4.
SigRecordSet SigRecordSetFromDgn(const DgnRecord& record, const std::string& fileName,
                                 const std::string& fileTag, DgnFileKind fileKind);

enum class SigLoadOutcome {
    Loaded,    // the dialog closes with OK
    StayOpen,  // a file dialog or the picker was cancelled, or the file was refused
};

// Builds the set of `source` into `set` (which may be partly changed when the outcome is
// StayOpen). Without a device the device sources give an empty set.
SigLoadOutcome LoadSigRecordSet(SigCurveSource source, bool onlySignatures,
                                const SigRecordSetServices& services, SigRecordSet& set);

}  // namespace kv::appkit
