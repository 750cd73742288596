#pragma once
// The contents of the Diagnostics Result dialog: a grid of the analysis results of up to three
// curves (the current one and two selected ones) by result kind, with its header rows, merged
// header cells and column widths, and the grid as comma-separated text for the spreadsheet
// export. Also the "not available" test of spring-range based values that the Diagnostic
// Information dialog shares. No widgets.

#include <array>
#include <string>
#include <vector>

#include "diagnostics/CurveProcessing.h"
#include "diagnostics/DiagCurveSet.h"
#include "diagnostics/DiagnosticsState.h"

namespace kv::appkit {

// What a value that is not available shows.
constexpr const char* kNotAvailableText = "N/A";

// Whether the result grid applies the test: the setting DisplaySigDataNAResult is "1", and the
// data file opened last is of kind 4 or the firmware is 30105 or later.
struct NotAvailableRule {
    bool setting = true;
    bool applies = true;
};
// The rule from the settings file and the diagnostics state; without `fileKindOpensRule` only
// the firmware opens it.
NotAvailableRule CurrentNotAvailableRule(bool fileKindOpensRule = true);

// Where the programs' result grids differ; the defaults are the first graph's.
struct DiagResultOptions {
    // The third row of a step block.
    std::string stepTimeLabel = "T86(%)";
    // 0: the narrowest range is 5 and a curve's supply pressure is compared in psi. A HART
    // pressure unit code: the narrowest range is 5 psi in that unit and the supply pressure is
    // converted into it (a pair of codes the conversion does not know gives 0, no supply).
    int displayUnits = 0;
    // With display units: the current curve's supply is converted too (else taken as it is).
    bool convertCurrentSupply = true;
    // A kind 4 data file opened last applies the test whatever the firmware.
    bool fileKindOpensRule = true;
    // The window title of kind 3 (a ramp test, or the positioner signature in its place).
    std::string rampTitle = "Ramp Test Result";
};

// A block of cells shown as one.
struct GridSpan {
    int row = 0;
    int column = 0;
    int rows = 1;
    int columns = 1;
    bool operator==(const GridSpan&) const = default;
};

struct ResultGrid {
    std::string title;
    int fixedRows = 1;
    std::vector<std::vector<std::string>> cells;  // rows of columns
    std::vector<int> columnWidths;                // twips
    std::vector<GridSpan> spans;

    int Rows() const { return static_cast<int>(cells.size()); }
    int Columns() const { return cells.empty() ? 0 : static_cast<int>(cells.front().size()); }
};

// Every cell, row by row: column 0, then "," and each further column, then CR LF.
std::string GridAsCsv(const ResultGrid& grid);

// One curve slot: 2 current, 3 selected curve 1, 4 selected curve 2.
struct DiagResultSlot {
    std::vector<float> values;  // the analysis values of the curve
    std::string title;
    std::string date;
    float supplyPressure = 0.0F;
    int supplyUnits = 0;  // HART units code of the supply pressure
};

class DiagResultModel {
public:
    static constexpr int kFirstSlot = 2;
    static constexpr int kSlotCount = 3;

    DiagResultModel(DiagDataKind kind, std::vector<float> result1, std::vector<float> result2,
                    std::vector<float> result3, DiagResultOptions options = {});

    // Title and date of slot 2, 3 or 4 and the pressure unit text; another slot is ignored.
    void SetColumnTexts(int slot, std::string title, std::string date, std::string unitText);
    void SetSupply(int slot, float pressure, int unitsCode);

    DiagDataKind Kind() const { return m_kind; }
    const DiagResultOptions& Options() const { return m_options; }
    ResultGrid Grid(NotAvailableRule rule) const;
    // The grid by the rule in force now.
    ResultGrid Grid() const { return Grid(CurrentNotAvailableRule(m_options.fileKindOpensRule)); }

private:
    void FillSignature(ResultGrid& grid, NotAvailableRule rule) const;
    void FillStep(ResultGrid& grid) const;
    void FillRamp(ResultGrid& grid) const;
    bool SlotNotAvailable(std::size_t slot, float lower, float upper) const;

    DiagDataKind m_kind;
    DiagResultOptions m_options;
    std::array<DiagResultSlot, kSlotCount> m_slots;
    std::string m_unitText;
};

}  // namespace kv::appkit
