/*
 * Turns device values and curves into fixed-column text lines and opens the files they are
 * appended to. Opening asks for a path, locks the file, then either writes a header into an empty
 * file or checks the header found there; the caller then adds a record line followed by its curve
 * lines. The Format functions only build strings, and the Write functions hand those to
 * DgnFile::Append. A DgnFileGeneration argument selects tags, messages and line layout. The shared
 * diagnostics state receives the file kind and last folder here, and supplies the firmware version
 * for record lines.
 */
#include "diagnostics/DiagnosticDataFile.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "diagnostics/DgnFile.h"
#include "diagnostics/DiagDevice.h"
#include "diagnostics/DiagSettings.h"
#include "diagnostics/DiagMessages.h"
#include "diagnostics/DiagText.h"
#include "kv/hartcmds/support/StringPrintf.h"

namespace kv::appkit {

namespace {

using kv::hartcmds::StringPrintf;
using diag_text::TrimRight;

constexpr std::size_t kFieldWidth = 10;
// The last field of a record header ends with CR LF in its characters 9 and 10.
constexpr std::size_t kLastFieldValueWidth = kFieldWidth - 2;
constexpr std::size_t kKindTextWidth = 8;
constexpr std::size_t kTagWidth = 8;
constexpr std::size_t kDeviceNumberWidth = 8;
constexpr std::size_t kSpeedUnitColumn = 7;  // "%/s" in characters 8 to 10 of the speed field
constexpr const char* kSpeedUnit = "%/s";
constexpr std::size_t kTagColumn = 16;
constexpr std::size_t kMarkerColumn = 8;
constexpr std::size_t kKindCharacters = 7;
constexpr float kSpeedStepSignature = 0.25F;
constexpr float kSpeedStepExtended = 0.125F;
constexpr int kYearBase = 1900;
constexpr std::size_t kValueWidth = 9;  // "%8.2f" and its TAB
constexpr float kTenth = 0.1F;

// The file class's cause numbers.
enum FileCause : int {
    kCauseGeneric = 1,
    kCauseNotFound = 2,
    kCauseBadPath = 3,
    kCauseTooManyOpen = 4,
    kCauseAccessDenied = 5,
    kCauseInvalidFile = 6,
    kCauseHardIo = 10,
    kCauseSharing = 11,
    kCauseDiskFull = 13,
};
struct CauseOf {
    int error;
    FileCause cause;
};
// FileClassCause takes the first entry that matches. Two entries serve OpenLocked in particular:
// EWOULDBLOCK is what a lock held elsewhere reports, and EINVAL is what it sets for anything but a
// regular file.
constexpr std::array kFileCauses{
    CauseOf{ENOENT, kCauseNotFound},      CauseOf{ENOTDIR, kCauseBadPath},
    CauseOf{ENAMETOOLONG, kCauseBadPath}, CauseOf{ELOOP, kCauseBadPath},
    CauseOf{EMFILE, kCauseTooManyOpen},   CauseOf{ENFILE, kCauseTooManyOpen},
    CauseOf{EACCES, kCauseAccessDenied},  CauseOf{EPERM, kCauseAccessDenied},
    CauseOf{EROFS, kCauseAccessDenied},   CauseOf{EISDIR, kCauseAccessDenied},
    CauseOf{EINVAL, kCauseInvalidFile},   CauseOf{EIO, kCauseHardIo},
    CauseOf{EWOULDBLOCK, kCauseSharing},  CauseOf{ENOSPC, kCauseDiskFull},
    CauseOf{EDQUOT, kCauseDiskFull},
};

struct KindTag {
    std::string_view text;
    DgnFileKind kind;
};
// Each text must be exactly seven characters, its trailing blank included, because DgnFileKindOf
// compares it for equality with a seven-character slice of the header.
constexpr std::array kFileKinds{
    KindTag{"JVP2.1 ", DgnFileKind::Jvp21}, KindTag{"JVP2A.0", DgnFileKind::Jvp2A0},
    KindTag{"JVP2.0 ", DgnFileKind::Jvp20}, KindTag{"JVP1.0 ", DgnFileKind::Jvp10}};

// Only shortens; callers that need a fixed width must pad the result themselves.
std::string Cut(std::string text, std::size_t width) {
    if (text.size() > width) {
        text.resize(width);
    }
    return text;
}

std::string Text(const char* message, const DgnMessages& messages) {
    return messages.fromTextLibrary ? DiagLibraryText(message) : std::string(message);
}

// The open-failure message with its cause; the text carries at most one "%d".
std::string OpenFailureText(int error, const DgnFileGeneration& generation) {
    const DgnMessages& messages = generation.messages;
    const int cause = generation.fileClassCauses ? FileClassCause(error) : error;
    std::string text = Text(messages.openFailure, messages);
    const std::size_t at = text.find("%d");
    // Plain text replacement rather than printf formatting, so any other percent sign in the
    // message is left as it is.
    if (at != std::string::npos) {
        text.replace(at, 2, std::to_string(cause));
    }
    return text;
}

// A field: the value cut and padded with blanks to 10 characters; the last field of the line
// keeps 8 and ends with CR LF.
std::string Field(const std::string& value, bool last = false) {
    // The array starts as NULs. Whatever the value does not fill, and any NUL inside the value,
    // becomes a blank below, so a field has no terminator and is returned by its explicit size. As
    // a last field, "123456789" becomes "12345678" and CR LF.
    std::array<char, kFieldWidth> field{};
    const std::size_t width = last ? kLastFieldValueWidth : kFieldWidth;
    std::memcpy(field.data(), value.data(), std::min(value.size(), width));
    NulsToBlanks(field.data(), width);
    if (last) {
        field[kFieldWidth - 2] = '\r';
        field[kFieldWidth - 1] = '\n';
    }
    return std::string(field.data(), field.size());
}

// With the unit, the number is cut and then padded to 7 characters so that the unit always starts
// in the same column: 0.5 gives "0.500  %/s". Without it, the number may use all 10 characters.
std::string SpeedField(float speed, bool withUnit) {
    std::string value = StringPrintf("%3.3f", static_cast<double>(speed));
    if (!withUnit) {
        return Field(value);
    }
    value = Cut(value, kSpeedUnitColumn);
    value.resize(kSpeedUnitColumn, ' ');
    return Field(value + kSpeedUnit);
}

// Months count from 0 and years from 1900 in std::tm. Parts are padded with blanks, not zeros: 5
// March 2024, 09:07 is " 3/ 5/2024  9: 7", which is 16 characters for a four-digit year.
std::string TimeText(const std::tm& at) {
    return StringPrintf("%2d/%2d/%4d %2d:%2d", at.tm_mon + 1, at.tm_mday, at.tm_year + kYearBase,
                  at.tm_hour, at.tm_min);
}

// Builds the tail of a FixedFields record line. The last field brings the CR LF, so nothing may be
// added after it. An empty result means the kind has no record; FormatRecordHeader passes that on
// and WriteRecordHeader turns it into false.
std::string KindFields(const DgnRecordValues& r) {
    const auto f2 = [](float value) { return StringPrintf("%4.2f", static_cast<double>(value)); };
    switch (r.dataKind) {
        case DiagDataKind::StandardSignature: {
            if (!r.signatureResults) {
                // Five blank fields keep the line as long as one with results, so the columns stay
                // in place.
                return Field("") + Field("") + Field("") + Field("") + Field("", true);
            }
            const DgnSignatureResults& v = *r.signatureResults;
            const auto f = [](const char* format, float value) {
                return StringPrintf(format, static_cast<double>(value));
            };
            // Tenths of a second become seconds: a stored 25 is written as "  2.5".
            return Field(f("%5.1f", v.responseOpenTenths * kTenth)) +
                   Field(f("%5.1f", v.responseClosedTenths * kTenth)) +
                   Field(f("%5.2f", v.friction)) + Field(f("%5.2f", v.lowerSpringRange)) +
                   Field(f("%5.2f", v.upperSpringRange), true);
        }
        case DiagDataKind::StepTest:
            return Field(f2(r.step.startPosition)) + Field(f2(r.step.endPosition)) +
                   Field(f2(r.step.time)) + Field(StringPrintf("%4d", r.step.sampleRate)) +
                   Field(f2(r.step.stepSize), true);
        case DiagDataKind::RampTest:
            return Field(f2(r.ramp.startSignal)) + Field(f2(r.ramp.endSignal)) +
                   Field(StringPrintf("%4.0f", static_cast<double>(r.ramp.rampLength)), true);
        case DiagDataKind::ExtendedSignature:
            return Field(f2(r.extStartPosition)) + Field(f2(r.extStopPosition), true);
        default:
            return {};
    }
}

// Exactly 8 characters come back, so the columns after it do not move: "STEP" gains four blanks.
std::string KindText(std::string_view kindText) {
    std::string text = Cut(std::string(kindText), kKindTextWidth);
    text.resize(kKindTextWidth, ' ');
    return text;
}

// Opens `path` read-write for the caller alone; creates it when `create`. -1 with errno set.
int OpenLocked(const std::string& path, bool create) {
    // O_NONBLOCK: a FIFO planted under the chosen name must not hang the dialog; it is refused
    // below with every other file that is not a regular file.
    int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    // Creation is tried only after a plain open found nothing, and no open here truncates, so the
    // contents of an existing file survive.
    if (fd < 0 && errno == ENOENT && create) {
        fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY | O_NONBLOCK,
                    0666);
        if (fd < 0 && errno == EEXIST) {  // made by someone else in between: open that one
            fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
        }
    }
    if (fd < 0) {
        return -1;
    }
    struct stat info {};
    // The checks run in order and stop at the first failure: the file must be regular before it is
    // locked, and the lock is tried without waiting. The last step clears O_NONBLOCK, which was
    // needed only for the open, so later reads and writes behave normally.
    int cause = 0;
    if (::fstat(fd, &info) != 0) {
        cause = errno;
    } else if (!S_ISREG(info.st_mode)) {
        cause = EINVAL;
    } else if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        cause = errno;  // another open holds it: shared with nobody
    } else if (::fcntl(fd, F_SETFL, 0) != 0) {
        cause = errno;
    }
    if (cause != 0) {
        ::close(fd);
        // close may change errno, and the caller builds its message from errno, so the saved cause
        // is put back afterwards.
        errno = cause;
        return -1;
    }
    return fd;
}

// Reads what there is of the first 44 characters.
std::string ReadHeaderStart(int fd) {
    std::string header(kDgnHeaderCheckLength, '\0');
    std::size_t got = 0;
    // pread may return less than asked, so the loop goes on until the 44 characters are there or
    // the file ends, and a call interrupted by a signal is repeated. The offset is passed
    // explicitly, so the file position does not move. An empty file gives an empty string, by
    // which the opener knows that a header is needed.
    while (got < header.size()) {
        const ssize_t n =
            ::pread(fd, header.data() + got, header.size() - got, static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        got += static_cast<std::size_t>(n);
    }
    header.resize(got);
    return header;
}

// The tag sits in characters 16 to 23. The length check comes first because substr throws when its
// start lies beyond the end; a header that short has an empty tag.
std::string TagOf(std::string_view header, const DgnFileGeneration& generation) {
    if (header.size() <= kTagColumn) {
        return {};
    }
    std::string tag = TrimRight(header.substr(kTagColumn, kTagWidth));
    // FormatDgnHeader right-aligns short tags, so "PV1" stands in the file as five blanks and
    // "PV1". Only a generation with this flag drops those blanks before comparing.
    if (generation.trimLeadingTagBlanks) {
        tag.erase(0, tag.find_first_not_of(' ') == std::string::npos ? tag.size()
                                                                     : tag.find_first_not_of(' '));
    }
    return tag;
}

bool StartsWithPrefix(std::string_view text, std::size_t column, std::string_view expected,
                      std::size_t length) {
    // Compares at most `length` characters of `expected`. A text too short to hold them is a
    // mismatch, and that size test also keeps the substr after it in range.
    const std::string_view wanted = expected.substr(0, length);
    return text.size() >= column + wanted.size() && text.substr(column, wanted.size()) == wanted;
}

// The kind an opened file is taken for.
DgnFileKind KindOf(std::string_view header, const DgnFileGeneration& generation) {
    // A JVP2.1 header always keeps its kind. With olderFilesAs set, everything else takes that
    // kind, even a header that matches no known text.
    const DgnFileKind kind = DgnFileKindOf(header);
    if (generation.olderFilesAs && kind != DgnFileKind::Jvp21) {
        return *generation.olderFilesAs;
    }
    return kind;
}

// 1 when the caller may append to this existing file; else tells the user why not.
int CheckAppend(std::string_view header, std::string_view deviceTag,
                const DgnFileGeneration& generation) {
    // The kind is told by the first seven characters, the data marker by seven as well.
    if (!StartsWithPrefix(header, 0, generation.versionTag, kKindCharacters) ||
        !StartsWithPrefix(header, kMarkerColumn, generation.dataMarker, kKindCharacters)) {
        TellDiag(Text(generation.messages.wrongKind, generation.messages));
        return 0;
    }
    // Trailing blanks are dropped on both sides, so a padded device tag "PV1     " counts as
    // "PV1".
    if (TagOf(header, generation) != TrimRight(deviceTag)) {
        TellDiag(Text(generation.messages.otherDevice, generation.messages));
        return 0;
    }
    return 1;
}

}  // namespace

DgnFileGeneration DgnGenerationJvp20() {
    DgnFileGeneration generation;
    generation.versionTag = "JVP2.0  ";
    generation.folderKey = "DGN2";
    generation.defaultSaveName = false;
    generation.recordLine = DgnRecordLine::Dated;
    return generation;
}

// Starts from the JVP2.0 settings, so a change made there applies here as well; only the version
// tag and the folder key differ.
DgnFileGeneration DgnGenerationJvp10() {
    DgnFileGeneration generation = DgnGenerationJvp20();
    generation.versionTag = "JVP1.0  ";
    generation.folderKey = "DGN1";
    return generation;
}

DgnFileGeneration DgnGenerationWlq10() {
    DgnFileGeneration generation;
    generation.versionTag = "WLQ1.0  ";
    generation.dataMarker = "WLQ DATA";
    // Zero-padded to seven digits, then right-aligned in the 8-character header field: 1234 is
    // stored as " 0001234".
    generation.deviceNumberFormat = "%07ld";
    generation.folderKey = "DGN_38900";
    generation.defaultSaveName = false;
    generation.trimLeadingTagBlanks = true;
    generation.recordLine = DgnRecordLine::DatedKindOnly;
    // Filled by position: open failure, wrong kind, other device, then the library flag, so the
    // order must follow DgnMessages. With the flag false, Text returns these strings as they are.
    // The struct keeps bare pointers, which is fine for literals since they live as long as the
    // program.
    generation.messages = {"Couldn't open file - %d", "Wrong File Type",
                           "File contains data from different\r\ntag number.  Choose another file.",
                           false};
    generation.filter = "JVP Data Files | *.dgn|All Files |*.*||";
    generation.fileClassCauses = true;
    return generation;
}

// A header shorter than seven characters matches nothing and is Other; so is a WLQ1.0 header,
// which has no entry in the table.
DgnFileKind DgnFileKindOf(std::string_view header) {
    for (const KindTag& entry : kFileKinds) {
        if (header.substr(0, kKindCharacters) == entry.text) {
            return entry.kind;
        }
    }
    return DgnFileKind::Other;
}

// The widths add up to 8 + 8 + 8 + 8 + 16 + 2 = 50. Values are cut before "%8s" because a printf
// width is only a minimum, and a longer tag would push the later columns out of place, including
// those TagOf and CheckAppend read.
std::string FormatDgnHeader(std::string_view deviceTag, long deviceNumber, const std::tm& at,
                            const DgnFileGeneration& generation) {
    std::string version = Cut(generation.versionTag, kKindTextWidth);
    version.resize(kKindTextWidth, ' ');
    const std::string tag = StringPrintf("%8s", Cut(std::string(deviceTag), kTagWidth).c_str());
    std::string marker = Cut(generation.dataMarker, kKindTextWidth);
    marker.resize(kKindTextWidth, ' ');
    const std::string number = StringPrintf(
        "%8s",
        Cut(StringPrintf(generation.deviceNumberFormat, deviceNumber), kDeviceNumberWidth).c_str());
    return version + marker + tag + number + TimeText(at) + "\r\n";
}

std::string DefaultDgnFileName(std::string_view deviceTag, long deviceNumber,
                               const DgnFileGeneration& generation) {
    // The tag is trimmed before it is cut, so trailing blanks do not use up the limit. The number
    // is appended uncut: tag "FV/101" with number 1234 gives "FV_101    1234".
    std::string name =
        generation.trimDefaultNameTag ? TrimRight(deviceTag) : std::string(deviceTag);
    if (generation.defaultNameTagLimit > 0) {
        name = Cut(std::move(name), generation.defaultNameTagLimit);
    }
    for (char& c : name) {
        // Through unsigned char, bytes from 0x80 up are not negative and so do not pass for
        // control characters; non-ASCII letters stay in the name. strchr also finds its own
        // terminator, so a NUL in the tag becomes "_" too.
        const auto byte = static_cast<unsigned char>(c);
        // The characters a file name cannot hold, and control characters besides.
        if (std::strchr("\\|/:*?\"<>", c) != nullptr || byte < 0x20 || byte == 0x7F) {
            c = '_';
        }
    }
    return name + StringPrintf("%8ld", deviceNumber);
}

int OpenDiagnosticDataFile(DgnFile& file, bool save, DgnFileChooser& chooser, std::string& path,
                           std::string& fileTag, std::string_view deviceTag, long deviceNumber,
                           const DgnFileGeneration& generation,
                           const std::function<std::tm()>& now) {
    DgnDialogRequest request;
    request.save = save;
    request.folder = kv::devframework::GetProductFolder(generation.folderKey);
    if (save && generation.defaultSaveName) {
        request.defaultName = DefaultDgnFileName(deviceTag, deviceNumber, generation);
    }
    // A default DgnMessages has the library flag set, so "sDG32" is looked up in the text library
    // even for a generation whose own messages are plain texts.
    request.filter =
        generation.filter != nullptr ? generation.filter : Text("sDG32", DgnMessages{});
    request.defaultExtension = kDgnExtension;
    const std::optional<std::string> chosen = chooser.Choose(request);
    // Cancelling ends here silently, before the path, the remembered folder or the shared state is
    // touched.
    if (!chosen || chosen->empty()) {
        return 0;
    }
    // From here on the choice counts even if the file is refused later: the path, the setting and
    // the last folder are already updated.
    path = *chosen;
    // Only the next dialog's starting folder depends on it; the file itself is still usable.
    [[maybe_unused]] const bool remembered =
        kv::devframework::WriteProductSetting(generation.folderKey, path);
    const std::size_t slash = path.rfind('/');
    Diagnostics().context.lastDataFolder =
        slash == std::string::npos ? path : path.substr(0, slash);

    // Only a save may create the file; in an open dialog a missing file is reported as an open
    // failure.
    const int fd = OpenLocked(path, save);
    if (fd < 0) {
        TellDiag(OpenFailureText(errno, generation));
        return 0;
    }
    // Work goes on in a local object that is moved into `file` only on success, so a refusal
    // leaves the caller's `file` as it was. None of the returns below closes fd itself; that is
    // left to `opened`.
    DgnFile opened;
    opened.Adopt(fd);
    const std::string header = ReadHeaderStart(fd);
    // An empty file gets a header whether it was chosen for saving or for opening. `fileTag` is
    // not set on this path, so the caller must not take its old value for the tag of this file.
    if (header.empty()) {
        const std::string newHeader =
            FormatDgnHeader(deviceTag, deviceNumber, now ? now() : LocalTimeNow(), generation);
        if (!opened.Append(newHeader)) {
            TellDiag(OpenFailureText(errno, generation));
            return 0;
        }
        Diagnostics().dgnFileKind = KindOf(newHeader, generation);
        file = std::move(opened);
        return 1;
    }
    // Kind and tag are recorded before the append check, so they describe the chosen file even
    // when that check refuses it.
    Diagnostics().dgnFileKind = KindOf(header, generation);
    fileTag = TagOf(header, generation);
    if (save && CheckAppend(header, deviceTag, generation) == 0) {
        return 0;
    }
    // The header was read without moving the file position, so this is what places it. A header
    // shorter than 44 characters puts it at the end of what was read.
    if (!opened.Seek(static_cast<long>(header.size()))) {
        TellDiag(OpenFailureText(errno, generation));
        return 0;
    }
    file = std::move(opened);
    return 1;
}

float DgnRecordSpeed(DiagDataKind kind, float speedLevel, int firmwareVersion) {
    switch (kind) {
        case DiagDataKind::StandardSignature:
            return speedLevel * kSpeedStepSignature;
        case DiagDataKind::ExtendedSignature:
            return speedLevel * (firmwareVersion < kExtSignatureFirmware ? kSpeedStepSignature
                                                                         : kSpeedStepExtended);
        default:
            return 0.0F;
    }
}

std::string FormatRecordHeader(const DgnRecordValues& record, const std::tm& at,
                               const DgnFileGeneration& generation) {
    // The two short layouts return before the data kind is looked at, so they give a line for any
    // kind; only FixedFields can come back empty.
    if (generation.recordLine == DgnRecordLine::Dated) {
        return KindText(record.kindText) +
               StringPrintf("%2d ", static_cast<int>(static_cast<std::int16_t>(record.speed))) +
               TimeText(at) + "\r\n";
    }
    if (generation.recordLine == DgnRecordLine::DatedKindOnly) {
        return KindText(record.kindText) + " " + TimeText(at) + "\r\n";
    }
    const std::string kindFields = KindFields(record);
    if (kindFields.empty()) {
        return {};
    }
    const DiagnosticsContext& context = Diagnostics().context;
    const bool extended = record.dataKind == DiagDataKind::ExtendedSignature;
    // The tests run left to right, so the settings file is read only for an extended signature on
    // new enough firmware.
    const bool speedUnit = extended && context.firmwareVersion >= kExtSignatureFirmware &&
                           DiagSettings(context.settingsPath).Param3() == 1;
    // The device bit marks single acting, while the file stores the opposite: a clear bit is
    // written as 1.
    const int doubleActing = (record.optionConfig1 & kSingleActingBit) == 0 ? 1 : 0;
    // Kind, blank and time take 8 + 1 + 16 = 25 characters and the five common fields 50, so the
    // fields of the data kind start at column 75. Adding or resizing a field here moves everything
    // after it.
    return KindText(record.kindText) + " " + TimeText(at) +
           Field(StringPrintf(" %5d", context.firmwareVersion)) + SpeedField(record.speed, speedUnit) +
           Field(StringPrintf("%3.2f", static_cast<double>(record.supplyPressure))) +
           Field(StringPrintf("%2d", record.pressureUnits)) + Field(StringPrintf("%1d", doubleActing)) +
           kindFields;
}

// False has two meanings: the kind has no record and nothing was tried, or the append failed.
bool WriteRecordHeader(DgnFile& file, const DgnRecordValues& record, const std::tm& at,
                       const DgnFileGeneration& generation) {
    const std::string line = FormatRecordHeader(record, at, generation);
    return !line.empty() && file.Append(line);
}

std::string FormatCurveColumns(const DiagCurveSet& curves, bool wholeValues) {
    std::string text;
    const auto line = [&text, wholeValues](const std::vector<float>& values, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            if (wholeValues) {
                text += StringPrintf("%8.2f\t", static_cast<double>(values[i]));
                continue;
            }
            // The cut counts the tab: 12.5 gives "   12.50" and its tab, 9 characters in all,
            // whereas 123456.5 fills all 9 with "123456.50" and has no tab after it.
            text += Cut(StringPrintf("%8.2f\t", static_cast<double>(values[i])), kValueWidth);
        }
        text += "\r\n";
    };
    // The order A1, A2, A3, A4 is the file's layout, and an empty series still writes its CR LF,
    // so there are always four lines. The second of a pair stops at the shorter length: with 100
    // values in A1, an A2 of 80 gives 80 and an A2 of 120 gives 100.
    line(curves.A1, curves.A1.size());
    line(curves.A2, std::min(curves.A1.size(), curves.A2.size()));
    line(curves.A3, curves.A3.size());
    line(curves.A4, std::min(curves.A3.size(), curves.A4.size()));
    return text;
}

bool WriteCurveColumns(DgnFile& file, const DiagCurveSet& curves) {
    return file.Append(FormatCurveColumns(curves));
}

// Writes whatever diagSaveCurves holds at this moment, so it must be filled before the call.
bool WriteCurveColumns(DgnFile& file) {
    return WriteCurveColumns(file, Diagnostics().diagSaveCurves);
}

std::string DgnWriteFailureText(int error) {
    return StringPrintf(
        "The diagnostic data could not be written to the file (%s).\r\nThe file keeps the "
        "records it held before.",
        std::strerror(error));
}

int FileClassCause(int error) {
    for (const CauseOf& entry : kFileCauses) {
        if (entry.error == error) {
            return entry.cause;
        }
    }
    return kCauseGeneric;
}

// Works in place on raw bytes and does not stop at a terminator; one that lies within `length` is
// overwritten too, so the buffer may no longer be a C string afterwards.
std::size_t NulsToBlanks(char* buffer, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i) {
        if (buffer[i] == '\0') {
            buffer[i] = ' ';
        }
    }
    return length;
}

// localtime_r fills the local struct instead of the static one localtime shares between callers.
std::tm LocalTimeNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    return local;
}

}  // namespace kv::appkit
