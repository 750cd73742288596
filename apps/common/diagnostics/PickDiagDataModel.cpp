/*
 * Turns the text of a diagnostic data file into a filtered list of records and checks what the
 * user picks from it. The constructor splits the wanted kinds, Build parses and filters the
 * records, and Choose copies the picked ones out. Rows and records are filled in step, so a row
 * number indexes both. Build comes before Choose and TipFor, which work on its lists, and each new
 * Build also drops the earlier choice.
 */
#include "diagnostics/PickDiagDataModel.h"

#include <algorithm>
#include <cstdlib>

#include "diagnostics/DgnFile.h"
#include "diagnostics/DiagMessages.h"
#include "diagnostics/DiagText.h"

namespace kv::appkit {

namespace {

// Columns of a record header line: first character and length.
struct HeaderSlice {
    // Zero-based: {9, 17} covers characters 9 to 25.
    std::size_t first;
    std::size_t length;
};
constexpr HeaderSlice kSignType{0, 8};
constexpr HeaderSlice kDateTime{9, 17};
// Overlaps the sign type column but is one character shorter; the longest kinds in the detail
// table, such as "SIG-EXT", fill it exactly.
constexpr HeaderSlice kKind{0, 7};
constexpr HeaderSlice kFirmware{26, 5};
constexpr HeaderSlice kSpeed{35, 10};
constexpr HeaderSlice kSupply{45, 10};
constexpr HeaderSlice kUnits{55, 10};
constexpr std::size_t kDoubleActing = 65;
constexpr HeaderSlice kField1{75, 10};
constexpr HeaderSlice kField2{85, 10};
constexpr HeaderSlice kField3{95, 10};
constexpr HeaderSlice kField4{105, 10};
constexpr HeaderSlice kField5{115, 10};

constexpr int kPickUnitsPsi = 6;
constexpr int kPickUnitsBar = 7;
constexpr int kPickUnitsKpa = 12;

std::string CutSlice(std::string_view line, HeaderSlice slice) {
    // The check matters because substr throws when the start lies beyond the end of the line. A
    // slice that starts inside the line but runs past its end is just cut short.
    return slice.first >= line.size() ? std::string()
                                      : std::string(line.substr(slice.first, slice.length));
}

const char* UnitName(int code) {
    switch (code) {
        case kPickUnitsPsi:
            return "psi";
        case kPickUnitsBar:
            return "bar";
        case kPickUnitsKpa:
            return "kPa";
        default:
            // An unknown code leaves the pressure without a unit.
            return "";
    }
}

// The further lines of a row's detail, by the record's kind.
struct DetailLine {
    const char* label;
    HeaderSlice slice;
    const char* unit;
};
struct KindDetail {
    std::string_view kind;
    // Whether the detail has a Speed Level line, which goes before the supply pressure; the
    // entries of `lines` come at the end.
    bool speed;
    std::vector<DetailLine> lines;
};
const std::vector<KindDetail>& KindDetails() {
    static const std::vector<KindDetail> details{
        {"SIG-C", true, {}},
        {"SIG-S", true, {}},
        {"SIG-F", true, {}},
        {"SIG-EXT",
         true,
         {{"\nStart Position: ", kField1, "%"}, {"\nEnd Position: ", kField2, "%"}}},
        {"SIG-POS",
         false,
         {{"\nStart Signal: ", kField1, "mA"},
          {"\nEnd Signal: ", kField2, "mA"},
          {"\nNumber of Samples: ", kField3, ""}}},
        {"STEP",
         false,
         {{"\nStart Position: ", kField1, "%"},
          {"\nEnd Position: ", kField2, "%"},
          {"\nTime: ", kField3, " s"},
          {"\nSample Rate: ", kField4, " samples/s"},
          {"\nStep Size: ", kField5, " %"}}},
    };
    return details;
}

const KindDetail* DetailOf(std::string_view kind) {
    for (const KindDetail& detail : KindDetails()) {
        // Compares the whole kind, so padding must be trimmed off first. A kind not in the table
        // gets null, and its detail then has only the common lines.
        if (detail.kind == kind) {
            return &detail;
        }
    }
    return nullptr;
}

}  // namespace

PickDiagDataModel::PickDiagDataModel(std::string_view kinds, std::string fileTag,
                                     DgnFileKind fileKind, PickDiagDataOptions options)
    : m_fileTag(std::move(fileTag)), m_fileKind(fileKind), m_options(options) {
    std::size_t at = 0;
    // For "SIG-C|STEP" the first bar is at 5 and the next piece starts at 6; no further bar is
    // found, so the piece ends at 10, and 11 ends the loop.
    while (at <= kinds.size() && m_kinds.size() < kMaxKinds) {
        const std::size_t bar = std::min(kinds.find('|', at), kinds.size());
        // Empty pieces are skipped, since an empty kind would match every header line.
        if (bar > at) {
            m_kinds.emplace_back(kinds.substr(at, bar - at));
        }
        at = bar + 1;
    }
}

// How many of the kinds `line` starts with (each compared over its own length).
std::size_t PickDiagDataModel::MatchingKinds(std::string_view line) const {
    // A line shorter than a kind cannot match it, because substr then gives fewer characters. When
    // one wanted kind is the beginning of another, a single line can count for both.
    return static_cast<std::size_t>(std::count_if(
        m_kinds.begin(), m_kinds.end(),
        [line](const std::string& kind) { return line.substr(0, kind.size()) == kind; }));
}

std::string PickDiagDataModel::DetailText(std::string_view line, std::string_view kind) const {
    const KindDetail* detail = DetailOf(kind);
    std::string text = "Tag:" + m_fileTag + "\nFirmware Version: " + CutSlice(line, kFirmware);
    if (detail != nullptr && detail->speed) {
        text += "\nSpeed Level: " + CutSlice(line, kSpeed);
    }
    // The unit column holds a number as text; atoi skips leading blanks and gives 0 for an empty
    // slice, which names no unit.
    text += "\nSupply Pressure: " + CutSlice(line, kSupply) +
            UnitName(std::atoi(CutSlice(line, kUnits).c_str()));
    // Anything but '1' in this column, or a line that ends before it, reads as Single.
    const bool isDouble = kDoubleActing < line.size() && line[kDoubleActing] == '1';
    text += std::string("\nDouble Acting: ") + (isDouble ? "Double" : "Single");
    if (detail != nullptr) {
        for (const DetailLine& extra : detail->lines) {
            text += extra.label + CutSlice(line, extra.slice) + extra.unit;
        }
    }
    return text;
}

void PickDiagDataModel::Build(std::string_view text) {
    m_rows.clear();
    m_records.clear();
    m_chosen.clear();
    for (DgnRecord& record : ParseDgnRecords(text, m_fileKind, m_options.readRules)) {
        const std::size_t matches = MatchingKinds(record.headerLine);
        if (matches == 0) {
            continue;
        }
        // The cut comes after the kind match but before the row is made, so the columns it removes
        // are missing from the detail too. With a limit of 65, character 65 is gone and the detail
        // says Single.
        if (m_options.maxHeaderLine > 0 && record.headerLine.size() > m_options.maxHeaderLine) {
            record.headerLine.resize(m_options.maxHeaderLine);
        }
        if (!UsesListView()) {
            record.pressureUnits = m_options.olderFilePressureUnits;
        }
        PickDiagRow row;
        row.line = record.headerLine;
        if (UsesListView()) {
            row.signType = CutSlice(row.line, kSignType);
            row.dateTime = CutSlice(row.line, kDateTime);
            row.detail = DetailText(row.line, diag_text::TrimRight(CutSlice(row.line, kKind)));
        }
        // Adds only the extra copies, so it starts at 1: with two matches it adds one row and the
        // pushes below add the second. Those pushes move the row and record, so they must come
        // last.
        for (std::size_t i = 1; m_options.rowPerMatchingKind && i < matches; ++i) {
            m_rows.push_back(row);
            m_records.push_back(record);
        }
        m_rows.push_back(std::move(row));
        m_records.push_back(std::move(record));
    }
}

std::string PickDiagDataModel::RecordLabel(const DgnRecord& record) const {
    return m_fileTag + " - " + DgnRecordDate(record);
}

bool PickDiagDataModel::Build(DgnFile& file) {
    std::string text;
    // When the read fails, the rows and choice of an earlier Build stay as they were.
    if (!file.ReadRest(text, kMaxDgnFileSize)) {
        return false;
    }
    Build(text);
    return true;
}

std::optional<std::string> PickDiagDataModel::TipFor(const std::vector<int>& selectedRows) const {
    if (selectedRows.size() != 1) {
        return std::nullopt;
    }
    const int row = selectedRows.front();
    // Rows of older files have an empty detail and so give no tip.
    if (row < 0 || static_cast<std::size_t>(row) >= m_rows.size() || m_rows[row].detail.empty()) {
        return std::nullopt;
    }
    return m_rows[row].detail;
}

bool PickDiagDataModel::Choose(std::vector<int> selectedRows) {
    // Invalid row numbers go before anything is counted, so a selection of just -1 is told as no
    // selection.
    std::erase_if(selectedRows, [this](int row) {
        return row < 0 || static_cast<std::size_t>(row) >= m_records.size();
    });
    // Sorting makes the records load in list order, whatever order the rows were clicked in.
    std::sort(selectedRows.begin(), selectedRows.end());
    if (selectedRows.empty()) {
        TellDiag(m_options.noSelection != nullptr ? std::string(m_options.noSelection)
                                                  : DiagLibraryText("sDG21"));
        return false;
    }
    if (!m_options.multiple && selectedRows.size() > 1) {
        TellDiag(kOneGroupOnly);
        return false;
    }
    // Reached with several rows only in multiple mode, as single mode has already refused them
    // above.
    if (selectedRows.size() > kMaxGroups) {
        TellDiag(kAtMostThree);
        return false;
    }
    // The topmost selected row sets the kind the others must have. The kind the reader gave the
    // record is compared, not the header text.
    const std::string& kind = m_records[selectedRows.front()].recordKind;
    for (int row : selectedRows) {
        if (m_records[row].recordKind != kind) {
            TellDiag(kSameType);
            return false;
        }
    }
    // The old choice is replaced only once all checks have passed, so a refused selection leaves
    // it intact. The records are copied, which lets the same rows be chosen again.
    m_chosen.clear();
    for (int row : selectedRows) {
        m_chosen.push_back(m_records[row]);
    }
    return true;
}

}  // namespace kv::appkit
