#pragma once
// Signature record sets: one valve signature (or another diagnostic record) with the values that
// describe it, as the Diagnostic Graph compares them. LoadSigRecordSet builds a set from one of
// eight sources: nothing, the current, saved or baseline signature of the device (commands 191
// and 192), the same three kept in an older device data file, or a record of a diagnostic data
// file. No widgets: the file dialogs and the record picker come in as functions, so tests script
// them. UI thread only (the device exchange is blocking and may show its failure once).

#include <array>
#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "datafile/DumpFile.h"
#include "diagnostics/DgnRecordReader.h"
#include "diagnostics/DiagCurveSet.h"
#include "diagnostics/DiagnosticDataFile.h"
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
    std::string legend;  // with SigRecordSetOptions::legend: the graph's legend of the set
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

// The values of the device's diagnostic data (command 191) a current signature takes.
struct DeviceDiagData {
    float responseOpenTenths = 0.0F;  // stroke times in 0.1 s
    float responseClosedTenths = 0.0F;
    float friction = 0.0F;
    float lowerSpring = 0.0F;
    float upperSpring = 0.0F;
};

// The signature of curve `curve` (0 current, 1 saved, 2 baseline) as the device gives it.
struct DeviceSignature {
    SignatureBytes counts{};
    std::int32_t lowerScaled = 0;  // the scaled spring range as the device's variables hold it
    std::int32_t upperScaled = 0;
    std::uint8_t speedLevelRaw = 0;  // "Speed Level" as it was before the read (speed x 4)
    std::optional<int> pressureUnit;         // the set's unit code, where the read gives one
    std::optional<DeviceDiagData> diagData;  // the current signature takes these values
    // The spring range in pressure units where the device keeps it so (lower, upper); the
    // curves and the set's range then take it in place of the scaled values.
    std::optional<std::array<float, 2>> springRange;
    // False: the device did not give the signature (the reader told the user why); nothing is
    // loaded and the chooser stays open.
    bool answered = true;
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

// Where the programs' curve choices differ; the defaults are the first graph's.
struct SigRecordSetOptions {
    // Reads a device signature; empty: ReadDeviceSignature over the services' device.
    std::function<DeviceSignature(int curve)> readDeviceSignature;
    // A device data file's set is titled "Current-", "Saved-" or "Baseline-" + the file's name.
    bool dumpTitleWithFileName = false;
    // The speed keys of a device data file hold the speed byte: the level is a quarter of it
    // (truncated; a missing key gives 0).
    bool dumpSpeedInQuarters = false;
    // The current signature of a device data file takes the file's response times (their
    // integer part); a missing key leaves a time not available.
    bool dumpResponseTimes = false;
    // Each set gets a legend: tag + " - " + local time "%m/%d/%y %H:%M"; a record's label.
    bool legend = false;
    // A diagnostic data file record's spring range and friction count only for a current
    // signature ("SIG-C") of a kind 4 file; any other record's response times and spring range
    // are not available.
    bool dgnValuesOfCurrentOnly = false;
    // A device signature's speed is the speed byte as read (else its level, a quarter of it).
    bool deviceSpeedAsRead = false;
    // The device data file dialog of the sources 4 to 6 (its folder key, filters and the data-file
    // kind that chooses the current signature's pressure slope).
    DumpFileOptions dumpFile;
    // Gives the unit every set is taken to be in (a program that draws stored curves as they
    // are, in the unit it shows now); empty: the device's or the record's own unit.
    std::function<int()> setPressureUnit;
    // The spring range of a device data file's signature (`index` 0 current, 1 saved, 2
    // baseline) from the file at `path` into the set's lowerSpring and upperSpring; empty: the
    // later positioners' rule (the context's scaling, the file's slope for device types 201 and
    // 202).
    std::function<void(const std::string& path, int index, SigRecordSet& set)> dumpSpringRange;
    // The diagnostic data files read (source 7, Run Report): the file dialog's folder, filter
    // and messages.
    DgnFileGeneration dgnGeneration;
};

// The choices of a program that reads the device's signature with `read`, its speed byte as
// read, gives each set a legend (the name its report gives the set's curve: the device's or a
// device data file's tag and the time of the choice), chooses device data files with
// `dumpFile`, and draws stored curves as they are, in the unit `shownUnit` gives.
SigRecordSetOptions AsReadSignatureOptions(std::function<DeviceSignature(int curve)> read,
                                           DumpFileOptions dumpFile,
                                           std::function<int()> shownUnit);

// What LoadSigRecordSet needs from outside.
struct SigRecordSetServices {
    DiagDevice* device = nullptr;          // the device sources (1 to 3) and source 7's tag
    FileChooser dumpChooser;               // the device data file dialog (sources 4 to 6)
    DgnFileChooser* dgnChooser = nullptr;  // the diagnostic data file dialog (source 7)
    DgnRecordPicker pickRecord;            // the record picker (source 7)
    std::function<std::time_t()> now = [] { return std::time(nullptr); };  // device sets' date
    SigRecordSetOptions options;
};

// The picker's kinds for the graph's curve choice.
constexpr const char* kSignatureKinds = "SIG-C|SIG-S|SIG-F";
constexpr const char* kAllRecordKinds = "SIG-C|SIG-S|SIG-F|SIG-EXT|SIG-POS|STEP";

// The diagnostic data file dialog for reading, the header checked against the device's tag
// and number (no device: none); true when `file` is open after its header, with the file's
// name (the path after its last separator) and its header's tag. `generation` gives the dialog's
// folder, filter and messages.
bool OpenDgnForReading(DiagDevice* device, DgnFileChooser& chooser, DgnFile& file,
                       std::string& fileName, std::string& fileTag,
                       const DgnFileGeneration& generation = {});

// The set of a record picked from a diagnostic data file named `fileName` whose header carries
// `fileTag`; its spring range and response times count only in files of kind 4.
SigRecordSet SigRecordSetFromDgn(const DgnRecord& record, const std::string& fileName,
                                 const std::string& fileTag, DgnFileKind fileKind,
                                 const SigRecordSetOptions& options = {});

enum class SigLoadOutcome {
    Loaded,    // the dialog closes with OK
    StayOpen,  // a file dialog or the picker was cancelled, or the file was refused
};

// Builds the set of `source` into `set` (which may be partly changed when the outcome is
// StayOpen). Without a device the device sources give an empty set; a device signature that was
// not answered (DeviceSignature::answered) keeps the chooser open.
SigLoadOutcome LoadSigRecordSet(SigCurveSource source, bool onlySignatures,
                                const SigRecordSetServices& services, SigRecordSet& set);

}  // namespace kv::appkit
