/*
 * Builds a CSV text with the curves of three graph slots side by side, then saves it and hands the
 * file to a spreadsheet opener. ExportColumns collects pointers to the arrays, CurvesText writes
 * headings, parameters and data from them, and ResultBlock supplies the closing table.
 * CurveExportText returns the same content as a string without touching a file. ExportCurves
 * reports failures to the user and tells the caller through its outcome how far it got. The slots
 * occupy four columns each, and the separators in all blocks are counted to keep that grid.
 */
#include "diagnostics/CurveExport.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "diagnostics/CurveHysteresis.h"
#include "diagnostics/CurveProcessing.h"
#include "diagnostics/DiagGraphModel.h"
#include "diagnostics/DiagnosticsState.h"
#include "helpers/UnitsCode.h"
#include "kv/platform/Notifier.h"
#include "kv/platform/Paths.h"
#include "kv/rc/ProgramTexts.h"
#include "report/FindWordProcessor.h"
#include "report/ReportOutputFile.h"

namespace kv::appkit {

namespace {

// Four arrays for each of three slots. The fixed headings in CurvesText name the same twelve
// columns, so the two must change together.
constexpr int kColumns = 12;
// A response time the export does not know.
constexpr float kNoValue = -1.0F;

template <typename... Args>
std::string Format(const char* format, Args... args) {
    // The first call only measures. The buffer gets one more character for the terminator, which
    // pop_back then removes; a failed measurement counts as length 0 and yields an empty string.
    const int length = std::snprintf(nullptr, 0, format, args...);
    std::string text(static_cast<std::size_t>(std::max(length, 0)) + 1, '\0');
    std::snprintf(text.data(), text.size(), format, args...);
    text.pop_back();
    return text;
}

// A cell of text that comes from a record or the device (a tag, a date, a file's caption): quoted
// when it holds a separator, a quote or a line end, so the columns stay where they are, and
// started with an apostrophe when a spreadsheet would take it for a formula.
std::string TextCell(const std::string& text) {
    std::string cell;
    if (!text.empty() &&
        std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos) {
        cell += '\'';
    }
    cell += text;
    // Tested after the apostrophe has been added, so that it ends up inside the quotes: =A1,B
    // becomes "'=A1,B".
    if (cell.find_first_of(",\"\r\n") == std::string::npos) {
        return cell;
    }
    std::string quoted = "\"";
    for (const char c : cell) {
        quoted += c;
        // A quote inside a quoted cell is written twice, so 5" valve becomes "5"" valve".
        if (c == '"') {
            quoted += '"';
        }
    }
    return quoted + '"';
}

// The five parameter lines' cells of one slot.
std::array<std::string, 5> ParameterCells(const DiagGraphSlot& slot) {
    // Each string already holds two cells, name and value, because the comma is part of the
    // format; the pressure unit shares the cell of its value.
    return {
        Format("%s,%f", "Speed", static_cast<double>(slot.speedValue)),
        Format("%s,%.2f%s", "Supply Pressure", static_cast<double>(slot.supplyPressure),
               kv::devframework::FormatUnitsCode(static_cast<std::uint8_t>(slot.pressureUnit))
                   .c_str()),
        Format("%s,%s", "Double Acting", slot.doubleActing ? "Yes" : "No"),
        Format("%s,%.2f", "Start Position", static_cast<double>(slot.rangeLow)),
        Format("%s,%.2f", "End Position", static_cast<double>(slot.rangeHigh)),
    };
}

// The parameter block: one cell group per slot shown, the groups apart by the empty cells of
// the slots between them; the block of the current result alone keeps its own line ends.
std::string ParameterBlock(const DiagGraphModel& model) {
    // A comparison slot counts as shown when it has a caption, whether or not it holds curves.
    const bool first = !model.Slot(1).caption.empty();
    const bool second = !model.Slot(2).caption.empty();
    const std::array<std::string, 5> current = ParameterCells(model.Slot(0));
    std::string block;
    for (std::size_t line = 0; line < current.size(); ++line) {
        block += current[line];
        if (!first && !second) {
            block += line == 0 ? ",,,,,,," : ",,,,,,,,";
        } else {
            for (int k = 1; k <= 2; ++k) {
                if (k == 1 ? first : second) {
                    // Slot k starts at column 4k. The cells before it end in column 1 or 5, so
                    // three commas lead to column 4 or 8; without slot 1, seven commas lead from
                    // column 1 straight to 8.
                    block += (k == 2 && !first) ? ",,,,,,," : ",,,";
                    block += ParameterCells(model.Slot(k))[line];
                }
            }
            block += ",";
        }
        block += "\r\n";
    }
    return block;
}

std::array<const std::vector<float>*, kColumns> ExportColumns(const DiagGraphModel& model) {
    std::array<const std::vector<float>*, kColumns> columns{};
    for (int k = 0; k < DiagGraphModel::kSlots; ++k) {
        // Extended signatures are exported from the plotted curves, the other kinds from the
        // slot's own store.
        const DiagCurveSet& set = model.Slot(k).kind == static_cast<int>(DiagDataKind::ExtendedSignature)
                                      ? Diagnostics().plotCurves.at(static_cast<std::size_t>(k))
                                      : SlotCurves(k);
        const auto base = static_cast<std::size_t>(4 * k);
        // Pointers, not copies: the curve stores must stay in place and unchanged until DataLines
        // has read them.
        columns[base] = &set.A1;
        columns[base + 1] = &set.A2;
        columns[base + 2] = &set.A3;
        columns[base + 3] = &set.A4;
    }
    return columns;
}

std::size_t LongestColumn(const std::array<const std::vector<float>*, kColumns>& columns) {
    std::size_t longest = 0;
    for (const std::vector<float>* column : columns) {
        longest = std::max(longest, column->size());
    }
    return longest;
}

std::string DataLines(const std::array<const std::vector<float>*, kColumns>& columns) {
    std::string lines;
    const std::size_t count = LongestColumn(columns);
    for (std::size_t i = 0; i < count; ++i) {
        for (const std::vector<float>* column : columns) {
            // A column that has ended still writes its separator, so the longer ones stay in
            // place: with lengths 3 and 2, the third line has a blank second cell.
            lines += i < column->size() ? Format("%f, ", static_cast<double>((*column)[i])) : " , ";
        }
        lines += "\r\n";
    }
    return lines;
}

// The information dialog's speed field: the later graphs show the speed level.
float InfoSpeed(const DiagGraphModel& model, const DiagGraphSlot& slot) {
    return model.Options().convertedExportInfo ? static_cast<float>(slot.speedLevel)
                                               : slot.speedValue;
}

DiagInfoColumn HysteresisColumn(const DiagGraphModel& model, const DiagGraphSlot& slot,
                                DiagCurveSet curves) {
    // The curves come in by value, so the stored arrays are not affected by this computation. Its
    // results take the friction and spring places of the column, and the response times are marked
    // as unknown.
    const CurveHysteresis values =
        ComputeCurveHysteresis(curves.A1, curves.A2, curves.A3, curves.A4,
                               static_cast<int>(curves.A1.size()), static_cast<int>(curves.A3.size()));
    return {InfoSpeed(model, slot), kNoValue,     kNoValue,           values.hysteresis,
            values.lower,           values.upper, slot.supplyPressure};
}

// A comparison slot's column: Orlent Pallas writes it as recorded without response times; the
// later graphs convert its pressures (supply included) to the current unit and keep the slot's
// response times.
DiagInfoColumn ComparisonColumn(DiagGraphModel& model, const DiagGraphSlot& slot,
                                DiagInfoColumn column) {
    const DiagGraphModelOptions& options = model.Options();
    if (!options.convertedExportInfo) {
        return column;
    }
    const int units = model.CurrentPressureUnits();
    // Each value is converted in place, from the unit the slot was recorded in to the current one.
    for (float* value :
         {&column.friction, &column.lowerSpring, &column.upperSpring, &column.supplyPressure}) {
        *value = ConvertPressure(*value, slot.pressureUnit, units, options.curves);
    }
    // Replaces the kNoValue that both callers put into these two fields.
    column.responseOpen = slot.responseOpen;
    column.responseClosed = slot.responseClosed;
    return column;
}

DiagInfoColumns ExportInfoColumns(DiagGraphModel& model) {
    DiagInfoColumns columns;
    const DiagGraphSlot& current = model.Slot(0);
    // A slot without curves, or one that is neither a standard nor an extended signature, keeps
    // its default column.
    if (!SlotCurves(0).A1.empty()) {
        if (current.isSignature) {
            columns[0] = DiagInfoColumn{InfoSpeed(model, current), current.responseOpen,
                                        current.responseClosed,    current.friction,
                                        current.lowerSpring,       current.upperSpring,
                                        current.supplyPressure};
        } else if (current.isExtended) {
            columns[0] = HysteresisColumn(model, current, SlotCurves(0));
        }
    }
    for (int k = 1; k < DiagGraphModel::kSlots; ++k) {
        const DiagGraphSlot& slot = model.Slot(k);
        const DiagCurveSet& store = SlotCurves(k);
        if (store.A1.empty()) {
            continue;
        }
        if (slot.isSignature) {
            // The estimate is given local copies, so the slot's recorded figures stay as they are.
            // The current result above is not estimated again; its stored figures are used.
            float friction = slot.friction;
            float lower = slot.lowerSpring;
            float upper = slot.upperSpring;
            EstimateFrictionAndSpringRange(store.A1, store.A3, friction, lower, upper,
                                           model.Options().curves);
            columns.at(static_cast<std::size_t>(k)) =
                ComparisonColumn(model, slot,
                                 {InfoSpeed(model, slot), kNoValue, kNoValue, friction, lower,
                                  upper, slot.supplyPressure});
        } else if (slot.isExtended) {
            columns.at(static_cast<std::size_t>(k)) =
                ComparisonColumn(model, slot, HysteresisColumn(model, slot, store));
        }
    }
    return columns;
}

// The information table, or the result table; none when the analysis has no result and the
// model's options want one.
std::optional<std::string> ResultBlock(DiagGraphModel& model) {
    if (model.Options().curvesOnlyExport) {
        // An empty text is not the same as no result: ExportCurves writes nothing more and still
        // opens the file, whereas nullopt makes it stop with NoResult.
        return std::string{};
    }
    bool anySignature = false;
    for (int k = 0; k < DiagGraphModel::kSlots; ++k) {
        anySignature = anySignature || model.Slot(k).isSignature;
    }
    // One signature in any slot is enough for the information table; the curves are then not
    // analysed here.
    if (anySignature) {
        return model.Dialogs().InfoCsv(model.UnitText(), ExportInfoColumns(model));
    }
    const DiagAnalysis analysis = model.AnalyzeCurves();
    if (analysis.kind < 0 && model.Options().kindsMustAgree) {
        return std::nullopt;
    }
    return model.Dialogs().ResultCsv(analysis);
}

// Everything before the result table.
std::string CurvesText(const DiagGraphModel& model,
                       const std::array<const std::vector<float>*, kColumns>& columns) {
    std::string text;
    // Four commas between the texts put each one at the first column of its slot.
    text += TextCell(model.Slot(0).title) + ",,,," + TextCell(model.Slot(1).title) + ",,,," +
            TextCell(model.Slot(2).title) + "\r\n";
    text += TextCell(model.Slot(0).caption) + ",,,," + TextCell(model.Slot(1).caption) + ",,,," +
            TextCell(model.Slot(2).caption) + "\r\n";
    if (!model.Options().curvesOnlyExport) {
        text += ParameterBlock(model);
    }
    text += "Curve1,,Curve2,,Curve1,,Curve2,,Curve1,,Curve2,\r\n";
    text += "X,Y,X,Y,X,Y,X,Y,X,Y,X,Y\r\n";
    text += DataLines(columns);
    return text;
}

void Tell(const std::string& text, const std::string& caption, unsigned type) {
    kv::platform::GetNotifier().MessageBox(text, caption, type);
}

}  // namespace

std::filesystem::path ProgramFolderExportPath() {
    return kv::platform::ProgramFolder() / "temp.csv";
}

std::filesystem::path TempFolderExportPath() {
    return kv::platform::TempFolder() / "Temp.csv";
}

kv::devframework::OpenFunction SpreadsheetOpener(ProgramStarter start,
                                                 kv::devframework::OpenFunction desktop) {
    return [start = std::move(start), desktop = std::move(desktop)](const std::string& target) {
        // Looked up at each call, not when the opener is made. The desktop function is used only
        // when the program is not found; if it is found but does not start, the result is false
        // with no second attempt.
        const std::string program = FindWordProcessor("Excel.exe");
        if (program.empty()) {
            return desktop(target);
        }
        return start({program, target}) == StartOutcome::Started;
    };
}

std::string CurveExportText(DiagGraphModel& model) {
    const auto columns = ExportColumns(model);
    if (LongestColumn(columns) == 0) {
        return {};
    }
    // A missing result is simply left out here, while ExportCurves reports it as NoResult.
    return CurvesText(model, columns) + ResultBlock(model).value_or(std::string{});
}

CurveExportOutcome ExportCurves(DiagGraphModel& model, const std::filesystem::path& path,
                                const kv::devframework::OpenFunction& open) {
    const std::string& caption = Diagnostics().context.appTitle;
    const auto columns = ExportColumns(model);
    if (LongestColumn(columns) == 0) {
        Tell("No curves to export", caption, MB_OK);
        return CurveExportOutcome::NoCurves;
    }
    // The file is created before ResultBlock runs, so a path that cannot be written ends the
    // export without an analysis.
    ReportOutputFile file;
    const bool created = file.Create(path);
    const std::optional<std::string> result =
        created ? ResultBlock(model) : std::optional<std::string>{};
    // The chain stops at the first failure. Close is part of it because buffered data may fail to
    // reach the disk only then.
    if (!created || !file.Write(CurvesText(model, columns)) || (result && !file.Write(*result)) ||
        !file.Close()) {
        const int cause = file.ErrorCode();
        const std::string sAP5(kv::rc::ProgramText("sAP5"));
        // The program text is itself the format string and receives one int, so it must contain no
        // conversion other than one for an int.
        Tell(Format("%s: %s", Format(sAP5.c_str(), cause).c_str(), std::strerror(cause)),
             caption, MB_OK);
        return CurveExportOutcome::FileFailed;
    }
    // The file with the curves is already written and closed at this point; it is only not opened.
    if (!result) {
        return CurveExportOutcome::NoResult;
    }
    // Runs after Close, so the other program finds the complete file.
    if (!open(path.string())) {
        Tell("Excel not installed properly", "Error", MB_OK | MB_ICONERROR);
        return CurveExportOutcome::OpenFailed;
    }
    return CurveExportOutcome::Opened;
}

}  // namespace kv::appkit
