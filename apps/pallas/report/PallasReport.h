#pragma once
// The report commands of Orlent Pallas: the Overview page's "Report" and "Report Setup" and the
// set-up wizard's automatic report, built on the shared report engine with the program's section
// [PALLAS], its keywords, its device reads under the HART lock and its texts. UI thread only.

#include <string>

#include "report/ReportOptions.h"
#include "report/ReportSetupModel.h"

class QWidget;

namespace kv::pallas {

constexpr const char* kPallasSection = "PALLAS";

// The engine's options for this program; `parent` owns the save dialog. The device reads hold
// the program's HART lock (g_hartLock).
kv::appkit::ReportOptions PallasReportOptions(QWidget* parent);
kv::appkit::ReportSetupOptions PallasReportSetupOptions();

// The Overview page's "Report".
void RunPallasReport(QWidget* parent);
// The wizard's automatic report: 1 when written (its path, in quotes, in `outputPath`), else 0.
int RunPallasAutoReport(QWidget* parent, std::string& outputPath);
// The Overview page's "Report Setup".
void RunPallasReportSetup(QWidget* parent);

// Shared with the programs built on this one: the device tag as text, the command gate on the
// first option byte the device reported, and the wait cursor around a report.
std::string ReportDeviceTag();
bool ReportCommandAllowed(int command);
void ShowReportBusy(bool busy);

}  // namespace kv::pallas
