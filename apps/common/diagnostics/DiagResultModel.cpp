/*
 * Builds a grid of texts from the analysis values of up to three curves and can write it as
 * comma-separated text. The constructor takes the values; SetColumnTexts and SetSupply add titles,
 * dates, units and supply pressures, which the signature grid uses and which must therefore be set
 * before Grid is called. Grid picks a fill method by result kind, then sets the title and records
 * which equal cells are to be shown as one. The model is not changed by this, so a grid can be
 * built repeatedly under different rules.
 */
#include "diagnostics/DiagResultModel.h"

#include <algorithm>

#include "diagnostics/DiagSettings.h"
#include "kv/hartcmds/support/StringPrintf.h"

namespace kv::appkit {

namespace {

constexpr float kPsiPerBar = 14.503263F;
// A hundredth of the bar factor, as 1 bar is 100 kPa.
constexpr float kPsiPerKpa = 0.14503263F;

constexpr int kWideColumn = 1600;  // twips
constexpr int kNarrowColumn = 800;
constexpr int kTestColumn = 1500;

// Two header rows and one row for each of the three slots. The ten columns are tag, time stamp and
// the eight values.
constexpr int kSignatureRows = 5;
constexpr int kSignatureGridColumns = 10;
constexpr int kSignatureFixedRows = 2;
constexpr std::size_t kSignatureValues = 8;
constexpr int kTestColumns = 5;
constexpr int kRampRows = 7;
constexpr std::size_t kRampValues = 6;
constexpr std::size_t kStepValuesPerStep = 4;
// The columns whose equal neighbours above and below merge.
constexpr int kMergedColumns = 2;

std::string TrimBothEnds(const std::string& text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        return {};
    }
    // The text holds a character other than a space here, so the second search succeeds too. "  AB
    // " has first 2 and last 3, which gives a length of 2.
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Codes other than bar and kPa pass through unchanged, as if already in psi. 2 bar gives about
// 29.0.
float SupplyInPsi(float pressure, int units) {
    switch (units) {
        case kUnitsBar:
            return pressure * kPsiPerBar;
        case kUnitsKpa:
            return pressure * kPsiPerKpa;
        default:
            return pressure;
    }
}

const char* TitleOf(DiagDataKind kind) {
    switch (kind) {
        case DiagDataKind::StandardSignature:
            return "Standard Actuator Signature Result";
        case DiagDataKind::StepTest:
            return "Step Response Test Result";
        case DiagDataKind::RampTest:
            return "Ramp Test Result";
        case DiagDataKind::ExtendedSignature:
            return "Extended Actuator Signature Result";
        default:
            return "";
    }
}

bool IsSignature(DiagDataKind kind) {
    return kind == DiagDataKind::StandardSignature || kind == DiagDataKind::ExtendedSignature;
}

// All rows get the same length, which Columns() relies on since it looks at the first row alone.
// The result is a new grid, so assigning it resets fixed rows, widths and spans; callers set those
// afterwards.
ResultGrid EmptyGrid(int rows, int columns) {
    ResultGrid grid;
    grid.cells.assign(static_cast<std::size_t>(rows),
                      std::vector<std::string>(static_cast<std::size_t>(columns)));
    return grid;
}

// Writes from column 0 and leaves the cells beyond the given texts as they are. There is no length
// check: texts must not be longer than the row.
void SetRow(ResultGrid& grid, int row, const std::vector<std::string>& texts) {
    std::copy(texts.begin(), texts.end(), grid.cells[static_cast<std::size_t>(row)].begin());
}

// Equal, non-empty neighbours merge: across the header rows, and down the first two columns
// (the grid merges no value cells side by side, so every value keeps its own column).
void MergeEqualNeighbours(ResultGrid& grid) {
    // Marks header cells already taken by a sideways span, so that the downward pass cannot put a
    // second span over them.
    std::vector<std::vector<bool>> covered(grid.cells.size(),
                                           std::vector<bool>(grid.Columns(), false));
    for (int row = 0; row < grid.fixedRows && row < grid.Rows(); ++row) {
        const auto& cells = grid.cells[row];
        for (int column = 0; column < grid.Columns();) {
            int end = column + 1;
            // In the signature header "Spring Range" stands in columns 2 and 3 of row 0, which
            // gives the span {0, 2, 1, 2}. Empty cells never merge.
            while (end < grid.Columns() && !cells[column].empty() && cells[end] == cells[column]) {
                ++end;
            }
            if (end - column > 1) {
                grid.spans.push_back({row, column, 1, end - column});
                for (int c = column; c < end; ++c) {
                    covered[row][c] = true;
                }
            }
            column = end;
        }
    }
    for (int column = 0; column < std::min(kMergedColumns, grid.Columns()); ++column) {
        // This pass covers header and value rows alike: "TAG" in rows 0 and 1 gives {0, 0, 2, 1},
        // and the four "Step 1" rows give {1, 0, 4, 1}. Two signatures in adjacent rows with the
        // same title or date merge as well.
        for (int row = 0; row < grid.Rows();) {
            int end = row + 1;
            const std::string& text = grid.cells[row][column];
            while (end < grid.Rows() && !text.empty() && !covered[row][column] &&
                   !covered[end][column] && grid.cells[end][column] == text) {
                ++end;
            }
            if (end - row > 1) {
                grid.spans.push_back({row, column, end - row, 1});
            }
            row = end;
        }
    }
}

}  // namespace

// Nothing is kept between calls, so Grid() without an argument follows a data file or firmware
// version that has changed since the last grid.
NotAvailableRule CurrentNotAvailableRule(bool fileKindOpensRule) {
    const DiagnosticsState& state = Diagnostics();
    NotAvailableRule rule;
    rule.setting = DiagSettings(state.context.settingsPath).DisplaySigDataNAResult();
    rule.applies = (fileKindOpensRule && state.dgnFileKind == DgnFileKind::Jvp21) ||
                   state.context.firmwareVersion >= kExtSignatureFirmware;
    return rule;
}

// Spans are ignored: a merged text appears in each of its cells, because merging records positions
// and leaves the cells filled.
std::string GridAsCsv(const ResultGrid& grid) {
    std::string text;
    for (const auto& row : grid.cells) {
        for (std::size_t column = 0; column < row.size(); ++column) {
            if (column > 0) {
                text += ',';
            }
            text += row[column];
        }
        text += "\r\n";
    }
    return text;
}

DiagResultModel::DiagResultModel(DiagDataKind kind, std::vector<float> result1,
                                 std::vector<float> result2, std::vector<float> result3,
                                 DiagResultOptions options)
    : m_kind(kind), m_options(std::move(options)) {
    m_slots[0].values = std::move(result1);
    m_slots[1].values = std::move(result2);
    m_slots[2].values = std::move(result3);
}

void DiagResultModel::SetColumnTexts(int slot, std::string title, std::string date,
                                     std::string unitText) {
    if (slot < kFirstSlot || slot >= kFirstSlot + kSlotCount) {
        return;
    }
    // Slot numbers 2 to 4 map to indices 0 to 2. The unit text belongs to the whole model, so the
    // last accepted call decides it for all curves.
    DiagResultSlot& target = m_slots[static_cast<std::size_t>(slot - kFirstSlot)];
    target.title = std::move(title);
    target.date = std::move(date);
    m_unitText = std::move(unitText);
}

void DiagResultModel::SetSupply(int slot, float pressure, int unitsCode) {
    if (slot < kFirstSlot || slot >= kFirstSlot + kSlotCount) {
        return;
    }
    DiagResultSlot& target = m_slots[static_cast<std::size_t>(slot - kFirstSlot)];
    target.supplyPressure = pressure;
    target.supplyUnits = unitsCode;
}

// Kinds other than the signatures and the step test are filled as a ramp test. The title comes
// after the fill, which replaces the whole grid, and merging comes last because it needs the
// finished cells and the number of fixed rows.
ResultGrid DiagResultModel::Grid(NotAvailableRule rule) const {
    ResultGrid grid;
    if (IsSignature(m_kind)) {
        FillSignature(grid, rule);
    } else if (m_kind == DiagDataKind::StepTest) {
        FillStep(grid);
    } else {
        FillRamp(grid);
    }
    grid.title = m_kind == DiagDataKind::RampTest ? m_options.rampTitle : TitleOf(m_kind);
    MergeEqualNeighbours(grid);
    return grid;
}

void DiagResultModel::FillSignature(ResultGrid& grid, NotAvailableRule rule) const {
    grid = EmptyGrid(kSignatureRows, kSignatureGridColumns);
    grid.fixedRows = kSignatureFixedRows;
    grid.columnWidths.assign(kSignatureGridColumns, kNarrowColumn);
    grid.columnWidths[0] = grid.columnWidths[1] = kWideColumn;
    SetRow(grid, 0,
           {"TAG", "TimeStamp", "Spring Range", "Spring Range", "Max Friction", "Max Friction",
            "Min Friction", "Min Friction", "Mean Friction", "Mean Friction"});
    SetRow(grid, 1,
           {"TAG", "TimeStamp", "High", "Low", m_unitText, "%", m_unitText, "%", m_unitText, "%"});
    // Spring range high and low and the three friction percentages depend on the spring range.
    constexpr std::array kRangeColumns{2, 3, 5, 7, 9};
    int row = kSignatureFixedRows;
    for (const DiagResultSlot& slot : m_slots) {
        // Curves without values take no row and later ones move up: with slots 0 and 2 filled,
        // their rows are 2 and 3 and row 4 stays blank.
        if (slot.values.empty()) {
            continue;
        }
        auto& cells = grid.cells[static_cast<std::size_t>(row++)];
        cells[0] = TrimBothEnds(slot.title);
        cells[1] = TrimBothEnds(slot.date);
        // Value i goes to column 2 + i. Fewer than eight values leave the remaining cells empty,
        // and further ones are ignored.
        for (std::size_t i = 0; i < kSignatureValues && i < slot.values.size(); ++i) {
            cells[2 + i] = kv::hartcmds::StringPrintf("%.2f", slot.values[i]);
        }
        // The high end of the range comes first in the values. The check above guarantees that it
        // exists; a missing low end counts as 0.
        const float upper = slot.values[0];
        const float lower = slot.values.size() > 1 ? slot.values[1] : 0.0F;
        // The slot index comes from the address, as the row number no longer matches it once an
        // empty slot has been skipped.
        const auto index = static_cast<std::size_t>(&slot - m_slots.data());
        if (rule.setting && rule.applies && SlotNotAvailable(index, lower, upper)) {
            // Runs after the values are written and overwrites them. The frictions in pressure
            // units, in columns 4, 6 and 8, stay visible.
            for (int column : kRangeColumns) {
                cells[static_cast<std::size_t>(column)] = kNotAvailableText;
            }
        }
    }
}

bool DiagResultModel::SlotNotAvailable(std::size_t slot, float lower, float upper) const {
    const DiagResultSlot& values = m_slots[slot];
    if (m_options.displayUnits == 0) {
        return SpringRangeNotAvailable(lower, upper,
                                       SupplyInPsi(values.supplyPressure, values.supplyUnits));
    }
    // Slots 1 and 2 are converted in any case; the option concerns slot 0, whose supply may be
    // taken as already being in display units.
    const bool convert = slot != 0 || m_options.convertCurrentSupply;
    const float supply =
        convert ? ConvertPressure(values.supplyPressure, values.supplyUnits, m_options.displayUnits)
                : values.supplyPressure;
    return SpringRangeNotAvailable(lower, upper, supply, MinSpringRange(m_options.displayUnits));
}

void DiagResultModel::FillStep(ResultGrid& grid) const {
    // The curve with the most values sets the number of rows; shorter ones leave blank cells below
    // their last value.
    std::size_t n = 0;
    for (const DiagResultSlot& slot : m_slots) {
        n = std::max(n, slot.values.size());
    }
    grid = EmptyGrid(static_cast<int>(n) + 1, kTestColumns);
    grid.columnWidths.assign(kTestColumns, kTestColumn);
    SetRow(grid, 0, {"", "", "Current Curve", "Selected Curve1", "Selected Curve2"});
    const std::array<const char*, kStepValuesPerStep> labels{
        "Start(%)", "End(%)", m_options.stepTimeLabel.c_str(), "Overshoot(%)"};
    // Labels are written for complete blocks of four. With 8 values, step 2 starts at row 4 * 1 +
    // 0 + 1 = 5; a ninth value would get a row without labels.
    for (std::size_t step = 1; step <= n / kStepValuesPerStep; ++step) {
        const std::string name = "Step " + std::to_string(step);
        for (std::size_t k = 0; k < kStepValuesPerStep; ++k) {
            SetRow(grid, static_cast<int>(kStepValuesPerStep * (step - 1) + k + 1),
                   {name, labels[k]});
        }
    }
    for (std::size_t s = 0; s < m_slots.size(); ++s) {
        const std::vector<float>& values = m_slots[s].values;
        for (std::size_t i = 0; i < values.size(); ++i) {
            grid.cells[i + 1][2 + s] = kv::hartcmds::StringPrintf("%.3f", values[i]);
        }
    }
}

void DiagResultModel::FillRamp(ResultGrid& grid) const {
    grid = EmptyGrid(kRampRows, kTestColumns);
    grid.columnWidths.assign(kTestColumns, kTestColumn);
    SetRow(grid, 0, {"", "", "Current Curve", "Selected Curve1", "Selected Curve2"});
    const std::array<const char*, 3> labels{"Max(%)", "Min(%)", "Average(%)"};
    for (std::size_t k = 0; k < labels.size(); ++k) {
        // Values 0 to 2 are the Hyst+DB figures in rows 1 to 3 and values 3 to 5 the Linearity
        // figures in rows 4 to 6, so both label groups must keep the order of the values.
        SetRow(grid, static_cast<int>(k + 1), {"Hyst+DB", labels[k]});
        SetRow(grid, static_cast<int>(k + 4), {"Linearity", labels[k]});
    }
    for (std::size_t s = 0; s < m_slots.size(); ++s) {
        const std::vector<float>& values = m_slots[s].values;
        // A curve with fewer than six values leaves its column empty instead of showing part of a
        // result; values after the sixth are not shown.
        if (values.size() < kRampValues) {
            continue;
        }
        for (std::size_t i = 0; i < kRampValues; ++i) {
            grid.cells[i + 1][2 + s] = kv::hartcmds::StringPrintf("%.3f", values[i]);
        }
    }
}

}  // namespace kv::appkit
