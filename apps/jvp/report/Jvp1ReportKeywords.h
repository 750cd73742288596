#pragma once
// The keywords of Orlent JVP's device report: the positioner's and the process controller's
// values as the shared keyword rules (BoundDeviceReport) make them from the program's bound
// variables and the values PostProcessCommandData keeps. No HART command is sent. UI thread.

#include <span>
#include <string>

#include "report/BoundDeviceReport.h"

namespace kv::jvp {

// Either end of the spring range, or its span, beyond this makes the range one no valve has:
// "LSpringRange", "USpringRange" and "Signature" then stay empty.
inline constexpr double kSpringRangeLimit = 1100.0;

// The table in search order.
std::span<const kv::appkit::BoundKeyword> Jvp1ReportKeywords();

// What the keywords read of the program.
kv::appkit::BoundReportSource Jvp1ReportSource();

// The text of one keyword; `index` is kNoKeywordIndex without brackets.
std::string Jvp1KeywordText(const std::string& name, int index, kv::appkit::TemplateKind kind);

}  // namespace kv::jvp
