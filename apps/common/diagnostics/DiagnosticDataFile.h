#pragma once
// Diagnostic data files (".dgn"): one 50-character header line naming the device, then records
// of one header line and four lines of values, CR LF everywhere. Choosing, opening or creating
// a file and checking or writing its header (OpenDiagnosticDataFile), and appending a record
// (WriteRecordHeader, then WriteCurveColumns). UI thread: it asks the user through the chooser
// and the notifier, and records the file kind in the diagnostics state.

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "diagnostics/DiagCurveSet.h"
#include "diagnostics/DiagnosticsState.h"
#include "settings/ProductSettings.h"

namespace kv::appkit {

class DgnFile;

constexpr std::size_t kDgnHeaderLength = 50;
// Readers check this much of the header; an opened existing file is positioned after it.
constexpr std::size_t kDgnHeaderCheckLength = 44;
constexpr const char* kDgnExtension = "dgn";

// How a record header line is laid out.
enum class DgnRecordLine {
    FixedFields,    // kind, date and time, then 10-character fields
    Dated,          // the older files: kind, speed and date and time only
    DatedKindOnly,  // kind, a blank, date and time
};

// The messages of opening a file: text-library symbols, or the texts themselves.
struct DgnMessages {
    const char* openFailure = "sAP5";  // carries the cause number ("%d")
    const char* wrongKind = "sAP6";
    const char* otherDevice = "sAP8";
    bool fromTextLibrary = true;
};

// What differs between the programs that write diagnostic data files; the default is this
// file generation ("JVP2.1").
struct DgnFileGeneration {
    const char* versionTag = "JVP2.1  ";  // characters 0-7; a save appends only to this kind
    const char* dataMarker = "JVP DATA";  // characters 8-15; a save checks the first seven
    const char* deviceNumberFormat = "%8ld";
    const char* folderKey = kv::devframework::kDiagnosticDataKey;  // remembers the last file
    bool defaultSaveName = true;                                   // a save dialog proposes a name
    bool trimDefaultNameTag = false;    // the proposed name drops the tag's trailing blanks
    std::size_t defaultNameTagLimit = 15;  // characters of the tag in the proposed name; 0: all
    bool trimLeadingTagBlanks = false;  // a header tag is compared without its leading blanks
    DgnRecordLine recordLine = DgnRecordLine::FixedFields;
    DgnMessages messages;
    const char* filter = nullptr;  // the file dialog's filter; none: the text library's "sDG32"
    // An open failure names its cause by the file class's numbers (2 a missing file, 5 access
    // denied, 11 a file another program holds ...) instead of the system's error number.
    bool fileClassCauses = false;
    // The kind an opened file that is not a "JVP2.1" file is taken for; none: the kind its
    // first seven characters name.
    std::optional<DgnFileKind> olderFilesAs;
    // A value wider than its 9-character field is written whole instead of cut (the values of a
    // line are told apart by their tabs).
    bool wholeValues = false;
};
// The older generations: "JVP2.0" and "JVP1.0" files, and the transmitter's "WLQ1.0" files.
DgnFileGeneration DgnGenerationJvp20();
DgnFileGeneration DgnGenerationJvp10();
DgnFileGeneration DgnGenerationWlq10();

// What the file dialog is asked.
struct DgnDialogRequest {
    bool save = false;
    std::string folder;
    std::string defaultName;  // empty: none
    std::string filter;       // "Text|pattern|...||"
    std::string defaultExtension;
};

// Shows the file dialog; the application's implementation is a window, tests script it.
class DgnFileChooser {
public:
    virtual ~DgnFileChooser() = default;
    // The chosen full path; none when the user cancelled.
    virtual std::optional<std::string> Choose(const DgnDialogRequest& request) = 0;
};

// The kind of a file by the first seven characters of its header.
DgnFileKind DgnFileKindOf(std::string_view header);

// The header line for a new file: "JVP2.1  JVP DATA%8s%8ld%2d/%2d/%4d %2d:%2d\r\n" (with the
// generation's version tag), every field cut to its width so the line stays 50 characters.
std::string FormatDgnHeader(std::string_view deviceTag, long deviceNumber, const std::tm& at,
                            const DgnFileGeneration& generation = {});

// The save dialog's default name: the tag's characters that cannot be in a file name become
// "_", at most 15 of them, then the device number right-aligned in 8 characters.
std::string DefaultDgnFileName(std::string_view deviceTag, long deviceNumber,
                               const DgnFileGeneration& generation = {});

// Lets the user choose a file and opens it. `save`: a save dialog, and the file must be one of
// this device that the generation may append to (or empty or new, which gets a header);
// otherwise an open dialog. 1 when `file` is open: after the first 44 characters of an existing
// header, or after the new header. `path` receives the chosen path, `fileTag` the tag of an
// existing file's header. 0 when cancelled or refused (the user was told why). A new header
// carries the time `now` gives (empty: the local time).
int OpenDiagnosticDataFile(DgnFile& file, bool save, DgnFileChooser& chooser, std::string& path,
                           std::string& fileTag, std::string_view deviceTag, long deviceNumber,
                           const DgnFileGeneration& generation = {},
                           const std::function<std::tm()>& now = {});

// The result fields of a signature record: the response times in tenths of a second as the
// device keeps them, friction and spring range in the pressure unit.
struct DgnSignatureResults {
    float responseOpenTenths = 0.0F;
    float responseClosedTenths = 0.0F;
    float friction = 0.0F;
    float lowerSpringRange = 0.0F;
    float upperSpringRange = 0.0F;
};

// The parameters of the test a record holds, as the diagnostics page keeps them.
struct DgnStepParameters {
    float startPosition = 0.0F;
    float endPosition = 0.0F;
    float time = 0.0F;
    int sampleRate = 0;
    float stepSize = 0.0F;
};
struct DgnRampParameters {
    float startSignal = 0.0F;
    float endSignal = 0.0F;
    float rampLength = 0.0F;
};

// One record header's values: the kind text and speed the caller chooses, the device values
// ("Supply Pressure", the second byte of "OptionConfig", "EXT Start Position", "EXT Stop
// Position") and the page's values. The firmware number comes from the diagnostics context and
// PARAM3 from the settings.
struct DgnRecordValues {
    std::string kindText;  // "SIG-C   ", "SIG-S   ", "SIG-F   ", "STEP    ", "SIG-POS ", "SIG-EXT "
    float speed = 0.0F;
    DiagDataKind dataKind = DiagDataKind::None;
    float supplyPressure = 0.0F;
    std::uint8_t optionConfig1 = 0;  // bit 1 set: single acting
    int pressureUnits = 0;
    DgnStepParameters step;
    DgnRampParameters ramp;
    float extStartPosition = 0.0F;
    float extStopPosition = 0.0F;
    // Signature records: written as "%5.1f" (times in seconds) and "%5.2f"; none: blank fields.
    std::optional<DgnSignatureResults> signatureResults;
};

// The speed a record carries: "Speed Level" x 0.25 for signatures; x 0.125 for extended
// signatures from firmware 30105 on; 0 for step and ramp tests.
float DgnRecordSpeed(DiagDataKind kind, float speedLevel, int firmwareVersion);

// The record header line (with its CR LF) for a record written at `at`; empty for a data kind
// that has no record.
std::string FormatRecordHeader(const DgnRecordValues& record, const std::tm& at,
                               const DgnFileGeneration& generation = {});
// Appends the record header line; false when the kind has no record or writing fails.
[[nodiscard]] bool WriteRecordHeader(DgnFile& file, const DgnRecordValues& record,
                                     const std::tm& at, const DgnFileGeneration& generation = {});
// The four value lines of a curve set: each value "%8.2f\t" cut to 9 characters, CR LF per
// line. The first series of a pair is written whole, the second as far as the first goes (and
// never past its own end). `wholeValues`: a wider value is not cut.
std::string FormatCurveColumns(const DiagCurveSet& curves, bool wholeValues = false);
// Appends the value lines of `curves` (by default the store written to records).
[[nodiscard]] bool WriteCurveColumns(DgnFile& file, const DiagCurveSet& curves);
[[nodiscard]] bool WriteCurveColumns(DgnFile& file);

// The message of a record that could not be appended, with the system's reason; the file keeps
// what it held before (DgnFile::Append).
std::string DgnWriteFailureText(int error);

// The file class's cause number of a system error number (1, the generic cause, when it has
// none of its own).
int FileClassCause(int error);

// Replaces every NUL among the first `length` bytes by a blank; returns `length`.
std::size_t NulsToBlanks(char* buffer, std::size_t length);

// Local time now, for the header lines.
std::tm LocalTimeNow();

}  // namespace kv::appkit
