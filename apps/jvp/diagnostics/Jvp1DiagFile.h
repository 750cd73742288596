#pragma once
// Orlent JVP's diagnostic data files (".dgn"): the shared files of the "JVP1.0" generation, the
// last file kept under [JVP] DGN1, the header with the device's tag and 24-bit identifier, and
// the short record line (label, number, date and time); a series value wider than its field is
// written whole; the header's tag is compared without the blanks that right-align it. The
// signatures as curves: the current one over the spring range of the last signature (b/256 of it),
// the saved and factory ones over their own spring range kept in hundredths. UI thread only, like
// the bound variables.

#include <ctime>
#include <functional>
#include <optional>
#include <string>

#include "diagnostics/DiagCurveSet.h"
#include "diagnostics/DiagDataFileOptions.h"
#include "diagnostics/DiagnosticDataFile.h"

namespace kv::appkit {
class DgnFile;
class DiagDevice;
}  // namespace kv::appkit

namespace kv::jvp {

// The stored signatures as the shared page numbers them.
inline constexpr int kSavedSignature = 1;
inline constexpr int kFactorySignature = 2;

// The generation of the JVP's files.
kv::appkit::DgnFileGeneration Jvp1DgnGeneration();

// The device identifier of a file's header: the 24 bits of DeviceID.
long Jvp1DeviceNumber();

// Opening a file for the Diagnostics page, the graph and the report: mode 0 opens an existing
// file for reading, mode 1 opens or creates one to append to (the device's "Tag" must match its
// header). 1 when `file` is open and positioned; 0 when cancelled or refused (the user was
// told why). A new or empty file gets the header for the time `now` gives (empty: now).
int Jvp1DiagnosticFileIO(kv::appkit::DgnFile& file, int mode, kv::appkit::DgnFileChooser& chooser,
                         std::string& path, std::string& fileTag,
                         const std::function<std::tm()>& now = {});

// The current signature (SignatureIn) over LowerSpringRange .. UpperSpringRange.
kv::appkit::DiagCurveSet Jvp1CurrentSignatureCurves();
// The saved (1) or factory (2) signature as held in the bound variables.
kv::appkit::DiagCurveSet Jvp1StoredSignatureCurves(int curve);
// The saved (193) or factory (194) signature read; none when the read did not complete.
std::optional<kv::appkit::DiagCurveSet> ReadJvp1StoredSignature(kv::appkit::DiagDevice& device,
                                                                int curve);
// The speed of the saved or factory signature (SavedSpeed, FactorySpeed).
float Jvp1StoredSignatureSpeed(int curve);

// The options the Diagnostics page saves its records with.
kv::appkit::DiagDataFileOptions Jvp1DiagDataFileOptions();

}  // namespace kv::jvp
