#pragma once
// Orlent JVP II XR's diagnostic data files: "JVP2.1" files whose last folder is kept under
// [DIR2XR] DGN2XR, named by default after the tag (trailing blanks dropped, the characters a
// file name cannot hold made "_") and the whole device id; a file of any other layout is read
// as the older generation (3). The Diagnostics page saves with these options: the program's
// state brought into the diagnostics' context first, the whole device id in the header, the
// supply pressure (TV) in the data's unit for step, ramp and extended signature records, the
// signature records' result fields from the bound values, the stored signatures read with 192
// ("Curve" 1 or 2, "Speed" kept; offline the restored saved record for 'Last' and the baseline
// record for the baseline) and the test's time on each record. UI thread only, like the bound
// variables they read.

#include <optional>
#include <string>
#include <string_view>

#include "diagnostics/DiagCurveSet.h"
#include "diagnostics/DiagDataFileOptions.h"
#include "diagnostics/DiagnosticDataFile.h"

namespace kv::jvp2xr {

// The program's file generation: "JVP2.1" under DGN2XR, the default name as above.
kv::appkit::DgnFileGeneration Jvp2xrDgnGeneration();

// The options the program's Diagnostics page saves with
// (DiagnosticsPageModel::SetDataFileOptions).
kv::appkit::DiagDataFileOptions Jvp2xrDataFileOptions();

// The default file name for the bound tag and device id.
std::string Jvp2xrDefaultDgnName(std::string_view tag, long deviceId);

// The result fields of a signature record from the bound ResponseOpen, ResponseClosed,
// Friction, LowerSpringRange and UpperSpringRange.
kv::appkit::DgnSignatureResults BoundSignatureResults();

// The stored signature `curve` (1 saved, 2 baseline) as a signature record's curves: command
// 192 with "Curve" = curve and "Speed" put back; offline the restored record of the curve. None
// when the device did not answer the read (the server's block has shown why).
std::optional<kv::appkit::DiagCurveSet> ReadStoredSignatureCurves(int curve);

}  // namespace kv::jvp2xr
