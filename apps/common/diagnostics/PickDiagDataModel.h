#pragma once
// The decisions of the Pick Diagnostic Data dialog: which records of an open diagnostic data
// file it lists (those of the chosen kinds), the row texts and per-row details of a current file
// (kind 4: a two-column list with a tooltip per row) or the whole header lines of an older one,
// and what a choice loads. One record normally; the report's picker takes up to three records
// of one kind (multiple mode). No widgets; refusals are told through the notifier.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "diagnostics/DgnRecordReader.h"
#include "diagnostics/DiagnosticsState.h"

namespace kv::appkit {

class DgnFile;

// The tooltip's text before a row is chosen, as the first picker shows it.
inline constexpr const char* kPickInitialTip =
    "Tag: New\nFirmware Version: 30101\nSupply Pressure: 0.00 psi\nIs Double: No\n"
    "Start Signal: 4.80 mA\nEnd Signal: 19.20 mA\nNumber of Sample: 10";

struct PickDiagDataOptions {
    bool multiple = false;  // up to kMaxGroups records of one kind
    const char* titleSuffix = " -- Pick Signature Data";
    // A fixed caption in place of the file tag and the suffix.
    const char* title = nullptr;
    const char* initialTip = kPickInitialTip;
    // The list view takes several rows in single mode too (a choice of more is then refused).
    bool listViewMultiple = false;
    // The pressure unit code of the records of older files, which carry none.
    int olderFilePressureUnits = 6;
    // The longest header line a row keeps (0: any); its values still start after the whole line.
    std::size_t maxHeaderLine = 0;
    bool rowPerMatchingKind = false;    // a line matching two kinds is listed twice
    const char* noSelection = nullptr;  // told when OK finds no row; none: the library's "sDG21"
    DgnReadRules readRules;
};

struct PickDiagRow {
    std::string line;      // the whole record header line (the list box's text)
    std::string signType;  // characters 0-7
    std::string dateTime;  // characters 9-25
    std::string detail;    // the row's tooltip text (kind 4 only)
};

class PickDiagDataModel {
public:
    static constexpr std::size_t kMaxKinds = 8;
    static constexpr std::size_t kMaxGroups = 3;
    static constexpr const char* kInitialTip = kPickInitialTip;
    // The tooltip's text before a row is chosen.
    static constexpr const char* kOneGroupOnly = "Please only select one group of diagnostic data.";
    static constexpr const char* kAtMostThree =
        "The report only allows at most three groups of diagnostic data.";
    static constexpr const char* kSameType = "All selections must be the same diagnostic type.";

    // `kinds`: record kinds separated by "|" (at most eight count); `fileTag`: the tag of the
    // file's header.
    PickDiagDataModel(std::string_view kinds, std::string fileTag, DgnFileKind fileKind,
                      PickDiagDataOptions options = {});

    // Lists the records of `text` (the file after its header) of the chosen kinds.
    void Build(std::string_view text);
    // Reads the rest of an open file and lists its records; false when it cannot be read.
    [[nodiscard]] bool Build(DgnFile& file);

    // A current file (kind 4) shows the two-column list with tooltips; older ones the lines.
    bool UsesListView() const { return m_fileKind == DgnFileKind::Jvp21; }
    bool Multiple() const { return m_options.multiple; }
    const PickDiagDataOptions& Options() const { return m_options; }
    std::string WindowTitle() const {
        return m_options.title != nullptr ? m_options.title : m_fileTag + m_options.titleSuffix;
    }
    const std::vector<PickDiagRow>& Rows() const { return m_rows; }
    // The tooltip for the selected rows: a row's detail when exactly one with a detail is
    // selected; none otherwise (the tooltip keeps its text).
    std::optional<std::string> TipFor(const std::vector<int>& selectedRows) const;

    // Loads the selected rows (in list order). False, after telling the user why, when the
    // selection does not fit; the dialog then stays open.
    bool Choose(std::vector<int> selectedRows);
    // The records loaded by the last successful Choose, in list order.
    const std::vector<DgnRecord>& Chosen() const { return m_chosen; }
    // A record's label: the file tag, " - " and its date and time.
    std::string RecordLabel(const DgnRecord& record) const;

private:
    std::size_t MatchingKinds(std::string_view line) const;
    std::string DetailText(std::string_view line, std::string_view kind) const;

    std::vector<std::string> m_kinds;
    std::string m_fileTag;
    DgnFileKind m_fileKind;
    PickDiagDataOptions m_options;
    std::vector<PickDiagRow> m_rows;
    std::vector<DgnRecord> m_records;  // one per row
    std::vector<DgnRecord> m_chosen;
};

}  // namespace kv::appkit
