/*
 * Binds the shared diagnostic file routines to one file generation, so that opening, record
 * headers and the picker's reading rules agree. A record is a header line followed by the columns
 * of four process-wide series, which SweepSeries copies out and SetSweepSeries replaces. The
 * caller opens the file with SaveDiagnosticData first, then appends to it or picks from it.
 */
#include "diag/LevelDiagFile.h"

#include "diagnostics/DgnFile.h"
#include "diagnostics/DgnRecordReader.h"
#include "procedure/RunningProcedureModel.h"

namespace kv::level38900 {

using kv::appkit::DgnFile;
using kv::appkit::DiagCurveSet;

int SaveDiagnosticData(DgnFile& file, bool write, kv::appkit::DgnFileChooser& chooser,
                       std::string& path, std::string& fileTag, std::string_view deviceTag,
                       long deviceId) {
    return kv::appkit::OpenDiagnosticDataFile(file, write, chooser, path, fileTag, deviceTag,
                                              deviceId, kv::appkit::DgnGenerationWlq10());
}

bool WriteDiagRecordHeader(DgnFile& file, std::string_view kind) {
    kv::appkit::DgnRecordValues record;
    record.kindText = std::string(kind);
    return kv::appkit::WriteRecordHeader(file, record, kv::appkit::LocalTimeNow(),
                                         kv::appkit::DgnGenerationWlq10());
}

// A1 and A2 take the setpoints and read-backs, A3 and A4 the x and y of the second series.
// SetSweepSeries must keep this order, or a record loaded again would come back with its axes
// exchanged.
DiagCurveSet SweepSeries() {
    return {kv::appkit::g_sweepSetpoints, kv::appkit::g_sweepReadbacks, kv::appkit::g_secondSeriesX,
            kv::appkit::g_secondSeriesY};
}

void SetSweepSeries(const DiagCurveSet& series) {
    kv::appkit::g_sweepSetpoints = series.A1;
    kv::appkit::g_sweepReadbacks = series.A2;
    kv::appkit::g_secondSeriesX = series.A3;
    kv::appkit::g_secondSeriesY = series.A4;
}

bool AppendSweepRecord(DgnFile& file) {
    return WriteDiagRecordHeader(file, kSweepRecordKind) &&
           kv::appkit::WriteCurveColumns(file, SweepSeries());
}

kv::appkit::PickDiagDataOptions LevelPickOptions() {
    kv::appkit::PickDiagDataOptions options;
    options.titleSuffix = kPickDiagDataTitle;
    options.rowPerMatchingKind = true;
    options.maxHeaderLine = kPickLineLength;
    options.noSelection = kNoSelectionMade;
    options.readRules = kv::appkit::DgnReadRulesWlq10();
    return options;
}

}  // namespace kv::level38900
