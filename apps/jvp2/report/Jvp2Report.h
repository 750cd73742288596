#pragma once
// Orlent JVP2's device report and Report Setup on the shared report engine and dialog: the
// settings section [JVP2] (Report, Program, each read with 300 characters), the question sAP4a
// before the interactive report, which always writes "Temp.rtf" in the temporary folder; keyword
// names of letters and digits over the program's keyword table (Jvp2ReportKeywords); the
// template browse remembered under [DIR2] TEMPLATE2; the reads before a report, a data-file save
// or restore and the automatic backup (ReadReportData). UI thread only.

#include <cstddef>
#include <span>
#include <string>

#include "report/BoundDeviceReport.h"
#include "report/ProgramStarter.h"
#include "report/ReportOptions.h"
#include "report/ReportSetupModel.h"

class QWidget;

namespace kv::jvp2 {

inline constexpr char kReportSection[] = "JVP2";
inline constexpr std::size_t kReportSettingCapacity = 300;
inline constexpr char kReportQuestion[] = "sAP4a";
inline constexpr char kReportName[] = "Temp.rtf";

// The values the periodic polling does not keep fresh. Online only: 191, 139, 2, 141 and 137
// (with its fix-up); from firmware 10204 on 202; from 10201 on the baseline, saved and current
// signatures (192 with "Curve" 2, 1, 0) into the signature records with each reply's own speed,
// then the pressure calibration: the raw read at 0x3B0C when the software and hardware revisions
// are both 1, else the nominal slope of the unit. A signature the device did not answer keeps
// its record (the variables would still hold the curve before it). Other replies are not judged
// (a failed command leaves its values). A failed server call (KvComError) ends the reads and
// reaches the caller: the data file's save then writes nothing; the report tells it and goes on
// with the values held.
void ReadReportData();

// "Tag" as held, which names the automatic report.
std::string ReportDeviceTag();

// The program's keywords: Orlent JVP II XR's with this program's variables and differences.
std::span<const kv::appkit::BoundKeyword> Jvp2ReportKeywords();
// What the report keywords read of the program.
kv::appkit::BoundReportSource Jvp2ReportSource();

// The engine's options; `parent` owns the boxes' windows (may be null).
kv::appkit::ReportOptions Jvp2ReportOptions(QWidget* parent);
kv::appkit::ReportSetupOptions Jvp2ReportSetupOptions();

// The Monitor's Report and Report Setup commands; `start` starts the word processor.
void RunJvp2Report(QWidget* parent,
                   const kv::appkit::ProgramStarter& start = kv::appkit::SpawnProgram);
void RunJvp2ReportSetup(QWidget* parent);
// The automatic report of the runner's report-and-backup task: 1 when it was written and the
// word processor started, 0 otherwise (told).
int CreateJvp2AutoReport(QWidget* parent,
                         const kv::appkit::ProgramStarter& start = kv::appkit::SpawnProgram);

}  // namespace kv::jvp2
