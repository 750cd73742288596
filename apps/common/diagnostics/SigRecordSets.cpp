/*
 * Builds one signature record set from a chosen source; LoadSigRecordSet hands the work to a
 * loader for the device, for an older data file or for a diagnostic data file. The first two
 * obtain a spring range and raw counts and turn them into pressures with SignatureCurves, so the
 * range must be known before the curves are made. The third copies the curves a record already
 * holds. Callbacks in the services' options replace single steps. Shared state comes from
 * Diagnostics(), whose context supplies the scaling, the bound tag and the buffer that a device
 * read ends in.
 */
#include "diagnostics/SigRecordSets.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "datafile/DumpFile.h"
#include "diagnostics/DgnFile.h"
#include "diagnostics/DiagDevice.h"
#include "diagnostics/DiagText.h"
#include "diagnostics/DiagnosticDataFile.h"
#include "kv/platform/ProfileFile.h"

namespace kv::appkit {

namespace {

constexpr int kCmdPrepareSignatureRead = 191;
constexpr int kCmdReadSignature = 192;
constexpr std::size_t kHalfCounts = kSignatureBytes / 2;
constexpr float kFirstPosition = 10.0F;  // % travel of count 0 of each half
constexpr float kPositionStep = 10.0F;
constexpr long double kCountFraction = 0.00390625L;  // 1/256 of the spring range
// The speed byte carries the speed level in its upper six bits.
constexpr int kSpeedLevelDivisor = 4;
// Older data files' own pressure slope applies to these data-file kinds (device types 201, 202).
constexpr int kKindWithSlope2 = 2;
constexpr int kKindWithSlope3 = 3;
constexpr double kDefaultPressureSlope = 0.01;
constexpr const char* kDumpSection = "DATA";
// Text values of an older device data file are read into a buffer of this size.
constexpr std::uint32_t kDumpValueBuffer = 200;
// The date the older data files' sets carry.
constexpr const char* kDumpSetDate = "11/17/2005 18:05";

struct SourceNames {
    const char* kind;
    const char* title;
};
// Response times of a device are kept in tenths of a second.
constexpr float kResponseTimeUnit = 0.1F;
// Indexed by curve number in the same order as kDumpKeys and as the device and dump runs of
// SigCurveSource. Reordering one of them alone would label one curve with another's data.
constexpr std::array<SourceNames, 3> kCurveNames{SourceNames{"SIG-C", "Current"},
                                                 SourceNames{"SIG-S", "Saved"},
                                                 SourceNames{"SIG-F", "Baseline"}};

// The keys of one signature in an older device data file.
struct DumpKeys {
    const char* lower;
    const char* upper;
    const char* speed;
    const char* signature;
};
constexpr std::array<DumpKeys, 3> kDumpKeys{
    DumpKeys{"FLowerSpringRange", "FUpperSpringRange", "Speed", "Signature"},
    DumpKeys{"LowerSavedSpringRange", "UpperSavedSpringRange", "SavedSpeed", "SavedSignature"},
    DumpKeys{"LowerBaselineSpringRange", "UpperBaselineSpringRange", "BaselineSpeed",
             "BaselineSignature"}};

// Every curve number but 1 gets the baseline copy, so curve 0 has to be handled before the call,
// as UseOfflineCopy does.
const OfflineSignature& OfflineCopy(int curve) {
    DiagnosticsState& state = Diagnostics();
    return curve == 1 ? state.context.offlineSignature : state.context.offlineBaselineSignature;
}

// The copy that stands for the device's reply offline. The saved and baseline copies bring their
// spring range (the upper end keeps the 16 bits the variable has); the current signature read
// last keeps the range the variables hold from that read.
void UseOfflineCopy(DiagDevice& device, int curve) {
    DiagnosticsState& state = Diagnostics();
    if (curve == 0) {
        state.context.signatureIn = state.lastSignatureRead;
        return;
    }
    const OfflineSignature& copy = OfflineCopy(curve);
    state.context.signatureIn = copy.bytes;
    device.SetNumber("Scaled Lower Spring Range", copy.lowerSpringRangeScaled);
    device.SetNumber("Scaled Upper Spring Range",
                     static_cast<std::uint16_t>(copy.upperSpringRangeScaled));
}

// Gives UTC without zero padding, so four minutes past seven ends in "7:4". In std::tm the months
// count from 0 and the years from 1900, hence the two additions.
std::string FormatDeviceDate(std::time_t now) {
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::snprintf(text, sizeof text, "%d/%d/%d %d:%d", utc.tm_mon + 1, utc.tm_mday,
                  utc.tm_year + 1900, utc.tm_hour, utc.tm_min);
    return text;
}

// Unlike FormatDeviceDate this uses local time and padded fields, so the date and the legend of
// one set may show different hours.
std::string FormatLegendTime(std::time_t now) {
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%m/%d/%y %H:%M", &local);
    return text;
}

// Reads set.tag, so callers must assign the tag first.
void SetLegend(const SigRecordSetServices& services, SigRecordSet& set) {
    if (services.options.legend) {
        set.legend = set.tag + " - " + FormatLegendTime(services.now());
    }
}

// False when the device did not give the signature.
bool LoadFromDevice(int curve, const SigRecordSetServices& services, SigRecordSet& set) {
    const SigRecordSetOptions& options = services.options;
    // A custom reader needs no device, so only the lack of both ends here. That counts as success,
    // and the set stays as the caller prepared it.
    if (!options.readDeviceSignature && services.device == nullptr) {
        return true;
    }
    const DeviceSignature read = options.readDeviceSignature
                                     ? options.readDeviceSignature(curve)
                                     : ReadDeviceSignature(*services.device, curve);
    if (!read.answered) {
        return false;
    }
    const DiagnosticsContext& context = Diagnostics().context;
    if (read.pressureUnit) {
        set.pressureUnit = *read.pressureUnit;
    }
    // Integer division drops the two low bits: a raw byte of 14 gives level 3, while
    // deviceSpeedAsRead keeps the 14.
    set.speedLevel =
        options.deviceSpeedAsRead ? read.speedLevelRaw : read.speedLevelRaw / kSpeedLevelDivisor;
    // A range the reader gives in pressure units wins over the scaled pair. Otherwise each end
    // goes through the context's scaling: with scale 0.01 and offset 0, a scaled 1500 becomes 15.
    if (read.springRange) {
        set.lowerSpring = (*read.springRange)[0];
        set.upperSpring = (*read.springRange)[1];
    } else {
        set.lowerSpring = static_cast<float>(read.lowerScaled) * context.springRangeScale +
                          context.springRangeOffset;
        set.upperSpring = static_cast<float>(read.upperScaled) * context.springRangeScale +
                          context.springRangeOffset;
    }
    // Drawn before the diagnostic data is looked at, because the counts are fractions of this
    // range and not of the one that may replace it below.
    set.curves = SignatureCurves(read.counts, set.lowerSpring, set.upperSpring);
    // The caller's set may hold times from an earlier load, so both are cleared first. Only curve
    // 0 can then take new ones: 25 tenths become 2.5 s.
    set.responseOpen = set.responseClosed = kSigNotAvailable;
    if (curve == 0 && read.diagData) {
        // The device's own values replace the range the curves were drawn with.
        set.responseOpen = read.diagData->responseOpenTenths * kResponseTimeUnit;
        set.responseClosed = read.diagData->responseClosedTenths * kResponseTimeUnit;
        set.friction = read.diagData->friction;
        set.lowerSpring = read.diagData->lowerSpring;
        set.upperSpring = read.diagData->upperSpring;
    }
    set.kind = kCurveNames[curve].kind;
    set.title = kCurveNames[curve].title;
    set.tag = context.boundTag;
    set.date = FormatDeviceDate(services.now());
    SetLegend(services, set);
    return true;
}

// The buffer starts zeroed and the default is empty, so a key the file lacks gives an empty
// string. A signature of 18 fields of three characters needs 54 characters and fits well within
// the buffer.
std::string DumpText(const std::string& path, const char* key) {
    char buffer[kDumpValueBuffer] = {};
    kv::platform::GetPrivateProfileString(kDumpSection, key, "", buffer, sizeof buffer, path);
    return buffer;
}

// An empty text or one that does not start with a number gives 0, as strtod does; DumpSpringRange
// counts on this for a slope the file lacks.
double DumpReal(const std::string& path, const char* key) {
    return std::strtod(DumpText(path, key).c_str(), nullptr);
}

// The current signature's counts convert with the file's own slope where the file has one; a
// slope of 0 (or none) would divide by zero, so it takes the default as the older files do.
void DumpSpringRange(const std::string& path, int index, SigRecordSet& set) {
    const DiagnosticsContext& context = Diagnostics().context;
    const DumpKeys& keys = kDumpKeys[index];
    const double lower = DumpReal(path, keys.lower);
    const double upper = DumpReal(path, keys.upper);
    // Saved and baseline ranges use the context's scale and offset just as a device read does; the
    // file's own slope plays no part.
    if (index != 0) {
        set.lowerSpring =
            static_cast<float>(lower * context.springRangeScale + context.springRangeOffset);
        set.upperSpring =
            static_cast<float>(upper * context.springRangeScale + context.springRangeOffset);
        return;
    }
    // The offset is added after the division, so it is in the units of the result. With a scale of
    // 0.001, a stored 1500 gives 1.5 / 0.01 + 0 = 150 by default; a file slope of 0.02 and offset
    // of 1 give 75 + 1 = 76.
    const int kind = static_cast<int>(Diagnostics().dgnFileKind);
    double slope = kDefaultPressureSlope;
    double offset = 0.0;
    if (kind == kKindWithSlope2 || kind == kKindWithSlope3) {
        slope = DumpReal(path, "PressureSlope");
        offset = DumpReal(path, "PressureOffset");
        // Only the slope falls back to the default; an offset read from the file still applies.
        if (slope == 0.0) {
            slope = kDefaultPressureSlope;
        }
    }
    set.lowerSpring = static_cast<float>(lower * context.springRangeScale / slope + offset);
    set.upperSpring = static_cast<float>(upper * context.springRangeScale / slope + offset);
}

// Accepts both kinds of separator, whichever comes last in the path; a path without one is
// returned whole.
std::string FileNameOf(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

SigLoadOutcome LoadFromDump(int index, const SigRecordSetServices& services, SigRecordSet& set) {
    const std::string path = ChooseDumpFile(true, services.dumpChooser, services.options.dumpFile);
    if (path.empty()) {
        return SigLoadOutcome::StayOpen;
    }
    const SigRecordSetOptions& options = services.options;
    // Both range ends must be in the set before SignatureCurves uses them below, so a
    // dumpSpringRange callback has to fill lowerSpring and upperSpring itself.
    if (options.dumpSpringRange) {
        options.dumpSpringRange(path, index, set);
    } else {
        DumpSpringRange(path, index, set);
    }
    const DumpKeys& keys = kDumpKeys[index];
    set.speedLevel = kv::platform::GetPrivateProfileInt(kDumpSection, keys.speed, -1, path);
    // The division truncates toward zero: a speed byte of 13 gives 3, and the -1 of a missing key
    // becomes 0 and no longer reads as unknown.
    if (options.dumpSpeedInQuarters) {
        set.speedLevel /= kSpeedLevelDivisor;
    }
    const SignatureBytes counts = ParseSignatureText(DumpText(path, keys.signature));
    set.curves = SignatureCurves(counts, set.lowerSpring, set.upperSpring);
    if (options.dumpResponseTimes) {
        // Whole seconds are taken of the file's decimal texts; a key the file lacks leaves the
        // time not available rather than a huge number of seconds.
        const bool current = index == 0;
        set.responseOpen = current ? static_cast<float>(kv::platform::GetPrivateProfileInt(
                                         kDumpSection, "ResponseOpen", -1, path))
                                   : kSigNotAvailable;
        set.responseClosed = current ? static_cast<float>(kv::platform::GetPrivateProfileInt(
                                           kDumpSection, "ResponseClosed", -1, path))
                                     : kSigNotAvailable;
    }
    set.kind = kCurveNames[index].kind;
    set.title = kCurveNames[index].title;
    if (options.dumpTitleWithFileName) {
        set.title += "-" + FileNameOf(path);
    }
    set.tag = DumpText(path, "Tag");
    set.date = kDumpSetDate;
    SetLegend(services, set);
    return SigLoadOutcome::Loaded;
}

// Changes the unit code alone; pressures already in the set are not converted. It has to run after
// the source has stored its own unit, or that unit would win.
void InCurrentUnit(const SigRecordSetOptions& options, SigRecordSet& set) {
    if (options.setPressureUnit) {
        set.pressureUnit = options.setPressureUnit();
    }
}

SigLoadOutcome LoadFromDgn(bool onlySignatures, const SigRecordSetServices& services,
                           SigRecordSet& set) {
    // Both callbacks are needed to get a record, so without either one this ends like a cancelled
    // dialog, before a file is opened.
    if (services.dgnChooser == nullptr || !services.pickRecord) {
        return SigLoadOutcome::StayOpen;
    }
    DgnFile file;
    std::string fileTag;
    if (!OpenDgnForReading(services.device, *services.dgnChooser, file, set.title, fileTag,
                           services.options.dgnGeneration)) {
        return SigLoadOutcome::StayOpen;
    }
    const std::optional<DgnRecord> record =
        services.pickRecord(file, fileTag, onlySignatures ? kSignatureKinds : kAllRecordKinds);
    // Closed before the pick is examined, so that cancelling the picker does not leave the file
    // open; the record is held by value and does not need it.
    file.Close();
    if (!record) {
        return SigLoadOutcome::StayOpen;
    }
    // The assignment replaces the whole set, so the source is carried across it. The file name
    // that OpenDgnForReading put in set.title is copied into the new set before the old one is
    // overwritten.
    const int source = set.source;
    set = SigRecordSetFromDgn(*record, set.title, fileTag, Diagnostics().dgnFileKind,
                              services.options);
    set.source = source;
    return SigLoadOutcome::Loaded;
}

}  // namespace

// The sum is done in long double and rounded to float once. For a range of 3 to 15, count 128
// gives 12 * 128 / 256 + 3 = 9. The largest count, 255, gives about 14.95, one step short of
// `upper`.
float SignatureCountPressure(std::uint8_t count, float lower, float upper) {
    const long double span = static_cast<long double>(upper) - lower;
    return static_cast<float>(span * count * kCountFraction + lower);
}

DiagCurveSet SignatureCurves(const SignatureBytes& counts, float lower, float upper) {
    DiagCurveSet curves;
    for (std::size_t k = 0; k < kHalfCounts; ++k) {
        curves.A1.push_back(SignatureCountPressure(counts[k], lower, upper));
        curves.A2.push_back(kFirstPosition + kPositionStep * static_cast<float>(k));
    }
    // The second half starts again at the first position: counts[9] belongs to 10 % and counts[17]
    // to 10 + 10 * 8 = 90 %. Pressure and position are pushed together, so equal indexes in A3 and
    // A4 form one point.
    for (std::size_t k = 0; k < kHalfCounts; ++k) {
        curves.A3.push_back(SignatureCountPressure(counts[kHalfCounts + k], lower, upper));
        curves.A4.push_back(kFirstPosition + kPositionStep * static_cast<float>(k));
    }
    return curves;
}

SignatureBytes ParseSignatureText(std::string_view text) {
    // The fields are taken by position: reading them as numbers that skip blanks first would
    // run a short field into the next one (" 17255" would give 172 and 55). A settings file
    // gives the text without its leading blanks, which belong to the first field: they are put
    // back so that the text is whole fields again.
    constexpr std::size_t kFieldWidth = 3;
    // "17255" has 5 characters, so 5 % 3 = 2 and one blank is put in front, which gives the fields
    // " 17" and "255". The outer remainder turns 3 into 0 when the length already is a multiple of
    // three. At most two blanks can be restored this way.
    const std::size_t cut = (kFieldWidth - text.size() % kFieldWidth) % kFieldWidth;
    const std::string fields = std::string(cut, ' ') + std::string(text);
    SignatureBytes counts{};
    for (std::size_t i = 0; i < counts.size(); ++i) {
        const std::size_t at = i * kFieldWidth;
        if (at >= fields.size()) {
            break;
        }
        const std::string field(fields.substr(at, kFieldWidth));
        char* end = nullptr;
        const long value = std::strtol(field.c_str(), &end, 10);
        // A field of blanks has no digits, so strtol leaves `end` at the start. Stopping here
        // keeps the zeros that the array was initialised with for this count and the later ones.
        if (end == field.c_str()) {
            break;
        }
        // The cast keeps the low eight bits, so a field of "300" would be stored as 44.
        counts[i] = static_cast<std::uint8_t>(value);
    }
    return counts;
}

// Options not named here keep their defaults. An empty `read` falls back to ReadDeviceSignature
// and an empty `shownUnit` leaves each set its own unit, since both are tested before they are
// called.
SigRecordSetOptions AsReadSignatureOptions(std::function<DeviceSignature(int)> read,
                                           DumpFileOptions dumpFile,
                                           std::function<int()> shownUnit) {
    SigRecordSetOptions options;
    options.readDeviceSignature = std::move(read);
    options.deviceSpeedAsRead = true;
    options.legend = true;
    options.dumpFile = std::move(dumpFile);
    options.setPressureUnit = std::move(shownUnit);
    return options;
}

// The order matters: the curve is selected before command 192 asks for it, and the speed level is
// held across that command and written back, so whatever the read leaves in the variable is
// discarded. The send results are ignored, and `answered` stays true even when a command fails.
DeviceSignature ReadDeviceSignature(DiagDevice& device, int curve) {
    (void)device.Send(kCmdPrepareSignatureRead);
    device.SetNumber("Curve Select", curve);
    DeviceSignature read;
    read.speedLevelRaw = static_cast<std::uint8_t>(device.Number("Speed Level"));
    (void)device.Send(kCmdReadSignature);
    device.SetNumber("Speed Level", read.speedLevelRaw);
    // The copy has to be in place before the lines below, which take the range and the counts from
    // the same variables and buffer whether or not a device replied.
    if (Diagnostics().context.offline) {
        UseOfflineCopy(device, curve);
    }
    read.lowerScaled = static_cast<std::uint16_t>(device.Number("Scaled Lower Spring Range"));
    read.upperScaled = static_cast<std::uint16_t>(device.Number("Scaled Upper Spring Range"));
    read.counts = Diagnostics().context.signatureIn;
    return read;
}

bool OpenDgnForReading(DiagDevice* device, DgnFileChooser& chooser, DgnFile& file,
                       std::string& fileName, std::string& fileTag,
                       const DgnFileGeneration& generation) {
    std::string deviceTag;
    long deviceNumber = 0;
    // The header check needs a tag and a number. The number is the first byte of the id, or 0 when
    // the id is empty; without a device the tag stays empty and the number 0.
    if (device != nullptr) {
        const std::vector<std::uint8_t> id = device->Bytes("DeviceID");
        deviceNumber = id.empty() ? 0 : id.front();
        deviceTag = device->Text("Tag");
    }
    std::string path;
    // A result of 0 means that no file is open for reading; `fileName` is then left as it was.
    if (OpenDiagnosticDataFile(file, false, chooser, path, fileTag, deviceTag, deviceNumber,
                               generation) == 0) {
        return false;
    }
    fileName = FileNameOf(path);
    return true;
}

SigRecordSet SigRecordSetFromDgn(const DgnRecord& record, const std::string& fileName,
                                 const std::string& fileTag, DgnFileKind fileKind,
                                 const SigRecordSetOptions& options) {
    SigRecordSet set;
    set.source = static_cast<int>(SigCurveSource::DgnRecord);
    set.title = fileName;
    set.date = DgnRecordDate(record);
    // The trimming matters when the record has no date: the text would end in " - " and is cut to
    // end in " -".
    set.caption = diag_text::TrimRight(fileTag + " - " + set.date);
    set.tag = fileTag;
    set.firmwareVersion = record.firmwareVersion;
    set.supplyPressure = record.supplyPressure;
    set.pressureUnit = record.pressureUnits;
    set.doubleActing = record.doubleActing;
    set.startPosition = record.start;
    set.endPosition = record.end;
    set.kind = record.recordKind;
    set.speedLevel = record.speed;
    set.speedValue = record.speedValue;
    if (options.legend) {
        set.legend = fileTag + " - " + set.date;
    }
    // A file of another kind never passes, whatever the option. Where this is false, the new set
    // keeps its defaults: times and range at kSigNotAvailable, friction at 0.
    const bool withValues = options.dgnValuesOfCurrentOnly
                                ? fileKind == DgnFileKind::Jvp21 && record.recordKind == "SIG-C"
                                : fileKind == DgnFileKind::Jvp21;
    if (withValues) {
        // The positions in signatureValues are fixed: opening time, closing time, friction, then
        // the lower and the upper spring end.
        set.responseOpen = record.signatureValues[0];
        set.responseClosed = record.signatureValues[1];
        set.friction = record.signatureValues[2];
        set.lowerSpring = record.signatureValues[3];
        set.upperSpring = record.signatureValues[4];
    }
    // The record brings finished curves, so unlike the device and dump sources nothing is computed
    // from the spring range, and missing range values do no harm to them.
    set.curves = record.curves;
    InCurrentUnit(options, set);
    return set;
}

SigLoadOutcome LoadSigRecordSet(SigCurveSource source, bool onlySignatures,
                                const SigRecordSetServices& services, SigRecordSet& set) {
    // Only these fields and the source are reset for every choice. The device and dump loaders
    // write into the caller's set, so a field they do not assign keeps its earlier value; None and
    // a picked record replace the set as a whole.
    set.title.clear();
    set.caption.clear();
    set.kind = "SIG-C";
    const int index = static_cast<int>(source);
    set.source = index;
    // Subtracting the first source of a run gives the curve number: DeviceBaseline is 3 - 1 = 2
    // and DumpSaved is 5 - 4 = 1. This holds only while each run of three stays consecutive and in
    // the order current, saved, baseline.
    switch (source) {
        case SigCurveSource::None:
            set = SigRecordSet{};
            set.source = index;
            return SigLoadOutcome::Loaded;
        case SigCurveSource::DeviceCurrent:
        case SigCurveSource::DeviceSaved:
        case SigCurveSource::DeviceBaseline:
            if (!LoadFromDevice(index - static_cast<int>(SigCurveSource::DeviceCurrent), services,
                                set)) {
                return SigLoadOutcome::StayOpen;
            }
            InCurrentUnit(services.options, set);
            return SigLoadOutcome::Loaded;
        case SigCurveSource::DumpCurrent:
        case SigCurveSource::DumpSaved:
        case SigCurveSource::DumpBaseline: {
            const SigLoadOutcome outcome =
                LoadFromDump(index - static_cast<int>(SigCurveSource::DumpCurrent), services, set);
            // Runs whatever the outcome, so a cancelled file dialog can still change the set's
            // unit.
            InCurrentUnit(services.options, set);
            return outcome;
        }
        case SigCurveSource::DgnRecord:
            // The unit option needs no call here, since SigRecordSetFromDgn has already applied
            // it.
            return LoadFromDgn(onlySignatures, services, set);
    }
    // Reached only by a value outside the enumeration, such as an integer 8 cast to it.
    return SigLoadOutcome::StayOpen;
}

}  // namespace kv::appkit
