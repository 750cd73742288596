#pragma once
// Reads the records of a diagnostic data file: after the header, a line whose first character
// is "S" is a record header, taken apart by the columns of its file kind, and the four lines
// after it are its values. Pure parsing of bounded text; a record cut short by the end of the
// file is left out.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "diagnostics/DiagCurveSet.h"
#include "diagnostics/DiagnosticsState.h"

namespace kv::appkit {

class DgnFile;

struct DgnRecord {
    std::string headerLine;  // the whole record header line, without its line end
    std::string recordText;  // characters 0-24 (0-26 in older files)
    std::string recordKind;  // characters 0-6, blanks at the end removed
    DiagDataKind dataKind = DiagDataKind::None;
    // Older files carry only kind, speed and date: the other fields keep these defaults.
    int firmwareVersion = 30101;
    int speed = -1;         // the integer part of the speed field
    float speedValue = -1;  // the speed field as a number
    float supplyPressure = 0.0F;
    int pressureUnits = 6;  // psi
    int doubleActing = 0;
    float start = 0.0F;  // step and extended signature records
    float end = 0.0F;
    std::array<float, 5> signatureValues{};  // standard signature records
    DiagCurveSet curves;                     // the four value lines, in file order
    // The device tag of the file the record was picked from; none when not known.
    std::optional<std::string> fileTag;
};

// The date and time text of a record: the last 16 characters of its record text.
std::string DgnRecordDate(const DgnRecord& record);
// How the lines of a record are read. By default a value ends at a blank or a TAB; the
// transmitter's files end a value at a blank only, so a value written without a blank before it
// (10000.00 and up) runs into the one before it.
struct DgnReadRules {
    bool tabEndsValue = true;
    // A value text longer than a number can be: false, no value; true, its start is read.
    bool cutLongValues = false;
    // A number a float cannot hold (1e39, or a cut run of digits) is no value: the graph and
    // the next save could not use it.
    bool finiteOnly = false;
};
// The rules of the transmitter's "WLQ1.0" files: values of at most 126 characters read.
DgnReadRules DgnReadRulesWlq10();

// The data kind of a record kind text ("SIG-C   " ... "SIG-EXT "); None for another text.
DiagDataKind DgnDataKindOf(std::string_view kindText);

// The records in `text` (the file from anywhere before its first record).
std::vector<DgnRecord> ParseDgnRecords(std::string_view text, DgnFileKind fileKind,
                                       const DgnReadRules& rules = {});

// Largest file the reader takes in.
constexpr std::size_t kMaxDgnFileSize = std::size_t{64} << 20;

// Reads the rest of an open file; none (errno set) when it cannot be read or is too large.
std::optional<std::vector<DgnRecord>> ReadDgnRecords(DgnFile& file, DgnFileKind fileKind,
                                                     const DgnReadRules& rules = {});

}  // namespace kv::appkit
