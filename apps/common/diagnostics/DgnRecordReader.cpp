/*
 * Turns the text of a diagnostic data file into records. ParseDgnRecords walks the lines in one of
 * two states: with no record open it looks for a header line and has ParseHeader cut it into
 * fields by column; with one open it passes the next four lines to ParseValues and stores the
 * numbers in A1 to A4. The finished record is moved to the result and the search starts again.
 * ReadDgnRecords puts a size-limited file read in front of this.
 */
#include "diagnostics/DgnRecordReader.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "diagnostics/DgnFile.h"
#include "diagnostics/DiagText.h"

namespace kv::appkit {

namespace {

using diag_text::TrimRight;

struct KindEntry {
    std::string_view text;
    DiagDataKind kind;
};
// The texts keep their padding to eight characters because DgnDataKindOf compares the full width:
// "SIG-C" without its blanks matches no entry.
constexpr std::array kRecordKinds{
    KindEntry{"SIG-C   ", DiagDataKind::StandardSignature},
    KindEntry{"SIG-S   ", DiagDataKind::StandardSignature},
    KindEntry{"SIG-F   ", DiagDataKind::StandardSignature},
    KindEntry{"STEP    ", DiagDataKind::StepTest},
    KindEntry{"SIG-POS ", DiagDataKind::RampTest},
    KindEntry{"SIG-EXT ", DiagDataKind::ExtendedSignature},
};

constexpr std::size_t kRecordTextLength = 25;
constexpr std::size_t kOlderRecordTextLength = 27;
constexpr std::size_t kKindLength = 7;
constexpr std::size_t kValueLines = 4;
constexpr std::size_t kMaxNumberText = 126;

// Columns of a record header of the current layout: first and last character of each slice.
struct Columns {
    std::size_t first;
    std::size_t last;
};
constexpr Columns kFirmwareColumns{26, 30};
constexpr Columns kSpeedColumns{35, 43};
constexpr Columns kSupplyColumns{45, 53};
constexpr Columns kUnitsColumns{55, 63};
constexpr std::size_t kDoubleActingColumn = 65;
constexpr std::array kSignatureColumns{Columns{75, 83}, Columns{85, 93}, Columns{95, 103},
                                       Columns{105, 113}, Columns{115, std::string_view::npos}};
constexpr Columns kOlderSpeedColumns{8, 9};

// Both columns are inclusive, hence the + 1: 26 to 30 gives five characters. The test on `first`
// is needed because substr throws for a start past the end; a line that ends inside the slice
// gives the characters it has.
std::string Slice(std::string_view line, Columns columns) {
    if (columns.first >= line.size()) {
        return {};
    }
    const std::size_t count = columns.last == std::string_view::npos
                                  ? std::string_view::npos
                                  : columns.last - columns.first + 1;
    return std::string(line.substr(columns.first, count));
}

// A blank or missing column reads as 0, so it replaces the default of the record field instead of
// keeping it.
float Number(std::string_view line, Columns columns) {
    return std::strtof(Slice(line, columns).c_str(), nullptr);
}

int Integer(std::string_view line, Columns columns) {
    return std::atoi(Slice(line, columns).c_str());
}

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

DgnRecord ParseHeader(std::string_view line, DgnFileKind fileKind) {
    DgnRecord record;
    record.headerLine = std::string(line);
    record.recordKind = TrimRight(line.substr(0, kKindLength));
    record.dataKind = DgnDataKindOf(line.substr(0, 8));
    // These files carry no further columns, so the early return leaves the remaining fields at
    // their defaults.
    if (fileKind != DgnFileKind::Jvp21) {
        record.recordText = std::string(line.substr(0, kOlderRecordTextLength));
        record.speed = Integer(line, kOlderSpeedColumns);
        record.speedValue = Number(line, kOlderSpeedColumns);
        return record;
    }
    record.recordText = std::string(line.substr(0, kRecordTextLength));
    record.firmwareVersion = Integer(line, kFirmwareColumns);
    // The same columns are read twice: "2.5" gives a speed of 2 and a speedValue of 2.5.
    record.speed = Integer(line, kSpeedColumns);
    record.speedValue = Number(line, kSpeedColumns);
    record.supplyPressure = Number(line, kSupplyColumns);
    record.pressureUnits = Integer(line, kUnitsColumns);
    record.doubleActing = Integer(line, {kDoubleActingColumn, std::string_view::npos}) == 1 ? 1 : 0;
    if (Contains(record.recordText, "SIG-EXT") || Contains(record.recordText, "STEP")) {
        record.start = Number(line, kSignatureColumns[0]);
        // The slice runs to the end of the line; strtof stops at the first character that cannot
        // belong to the number.
        record.end = Number(line, {kSignatureColumns[1].first, std::string_view::npos});
    }
    if (Contains(record.recordText, "SIG-C") || Contains(record.recordText, "SIG-S") ||
        Contains(record.recordText, "SIG-F")) {
        for (std::size_t i = 0; i < kSignatureColumns.size(); ++i) {
            record.signatureValues[i] = Number(line, kSignatureColumns[i]);
        }
    }
    return record;
}

// The numbers of a value line. A token that holds no number adds no value (an empty line is an
// empty series).
std::vector<float> ParseValues(std::string_view line, const DgnReadRules& rules) {
    // With the TAB left out it stays inside the token, where strtof stops at it: "12", TAB, "13"
    // gives the one value 12.
    const char* separators = rules.tabEndsValue ? " \t\r" : " \r";
    std::vector<float> values;
    std::size_t at = 0;
    while (at < line.size()) {
        const std::size_t start = line.find_first_not_of(separators, at);
        if (start == std::string_view::npos) {
            break;
        }
        std::size_t stop = std::min(line.find_first_of(separators, start), line.size());
        // Set before `stop` may be shortened, so the cut-off tail of a long token is skipped and
        // not read as another value. Of a token of 130 characters the first 126 are read.
        at = stop;
        if (stop - start > kMaxNumberText) {
            if (!rules.cutLongValues) {
                continue;  // a token longer than a number text can be is no number
            }
            stop = start + kMaxNumberText;
        }
        const std::string token(line.substr(start, stop - start));
        char* end = nullptr;
        const float value = std::strtof(token.c_str(), &end);
        // strtof leaves `end` at the start when it finds no number, which tells a bad token from a
        // real 0. For 1e39 it returns infinity, which goes into the list unless finiteOnly is set.
        if (end != token.c_str() && (!rules.finiteOnly || std::isfinite(value))) {
            values.push_back(value);
        }
    }
    return values;
}

std::vector<float>& ValueList(DiagCurveSet& curves, std::size_t index) {
    std::array<std::vector<float>*, kValueLines> lists{&curves.A1, &curves.A2, &curves.A3,
                                                       &curves.A4};
    return *lists[index];
}

}  // namespace

std::string DgnRecordDate(const DgnRecord& record) {
    constexpr std::size_t kDateLength = 16;
    const std::string& text = record.recordText;
    // A record text of 25 characters gives characters 9 to 24; a text of 16 or fewer comes back
    // whole.
    return text.size() > kDateLength ? text.substr(text.size() - kDateLength) : text;
}

DgnReadRules DgnReadRulesWlq10() {
    DgnReadRules rules;
    rules.tabEndsValue = false;
    rules.cutLongValues = true;
    rules.finiteOnly = true;
    return rules;
}

DiagDataKind DgnDataKindOf(std::string_view kindText) {
    for (const KindEntry& entry : kRecordKinds) {
        if (kindText.substr(0, entry.text.size()) == entry.text) {
            return entry.kind;
        }
    }
    return DiagDataKind::None;
}

std::vector<DgnRecord> ParseDgnRecords(std::string_view text, DgnFileKind fileKind,
                                       const DgnReadRules& rules) {
    std::vector<DgnRecord> records;
    std::optional<DgnRecord> current;
    std::size_t linesRead = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t lf = text.find('\n', at);
        const std::size_t stop = lf == std::string_view::npos ? text.size() : lf;
        std::string_view line = text.substr(at, stop - at);
        // Without a final line feed the position jumps to the end of the text, so the last line is
        // still handled and the loop then stops.
        at = lf == std::string_view::npos ? text.size() : lf + 1;
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (current) {
            // While a record is open its lines are taken by position: an empty line uses up one of
            // the four, and a line starting with "S" is not seen as a new header.
            ValueList(current->curves, linesRead) = ParseValues(line, rules);
            if (++linesRead == kValueLines) {
                records.push_back(std::move(*current));
                // Closing the record sends the next line back to the header test.
                current.reset();
            }
        } else if (!line.empty() && line.front() == 'S') {
            current = ParseHeader(line, fileKind);
            linesRead = 0;
        }
    }
    return records;
}

std::optional<std::vector<DgnRecord>> ReadDgnRecords(DgnFile& file, DgnFileKind fileKind,
                                                     const DgnReadRules& rules) {
    std::string text;
    if (!file.ReadRest(text, kMaxDgnFileSize)) {
        return std::nullopt;
    }
    return ParseDgnRecords(text, fileKind, rules);
}

}  // namespace kv::appkit
