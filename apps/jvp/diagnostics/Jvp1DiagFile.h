#pragma once
// Orlent JVP's diagnostic data files (".dgn"): the shared files of the "JVP1.0" generation, the
// last file kept under [JVP] DGN1, the header with the device's tag and 24-bit identifier, and
// the short record line (label, number, date and time); a series value wider than its field is
// written whole; the header's tag is compared without the blanks that right-align it. The
// positioner's three signatures as the bound variables hold them, and as curves: the current one
// over the spring range of the last signature (b/256 of it), the saved and factory ones over their
// own spring range, kept as signed hundredths. UI thread only, like the bound variables.

#include <ctime>
#include <functional>
#include <optional>
#include <string>

#include "diagnostics/DiagCurveSet.h"
#include "diagnostics/DiagDataFileOptions.h"
#include "diagnostics/DiagnosticDataFile.h"
#include "diagnostics/DiagnosticsState.h"

namespace kv::appkit {
class DgnFile;
class DiagDevice;
}  // namespace kv::appkit

namespace kv::jvp {

// The positioner's signatures as the shared page and the chooser number them.
inline constexpr int kCurrentSignature = 0;
inline constexpr int kSavedSignature = 1;
inline constexpr int kFactorySignature = 2;

// The commands that read them into the bound variables.
inline constexpr int kCmdReadSignature = 192;
inline constexpr int kCmdReadSavedSignature = 193;
inline constexpr int kCmdReadFactorySignature = 194;

// Where one signature lies in the bound variables after its read command: the counts, the speed
// (two bytes for the current one, one byte for the stored ones) and the spring range. The
// current one's range is the float pair of the last signature in pressure units; the stored
// ones keep theirs as signed 16-bit hundredths (a vacuum spring's end lies below zero).
struct Jvp1StoredSignature {
    int command;
    const char* counts;
    const char* speed;
    const char* lower;  // null: "LowerSpringRange" and "UpperSpringRange"
    const char* upper;
};
// The variables of `curve` (kCurrentSignature, kSavedSignature or kFactorySignature; any other
// number is taken for the current one).
const Jvp1StoredSignature& Jvp1StoredSignatureOf(int curve);

// One signature as the bound variables hold it, its spring range in pressure units.
struct Jvp1HeldSignature {
    kv::appkit::SignatureBytes counts{};
    int speed = 0;
    float lower = 0.0F;
    float upper = 0.0F;
};
Jvp1HeldSignature Jvp1HeldSignatureOf(int curve);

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

// The curves of a signature as held: each count b is the pressure lower + (upper - lower) x
// b / 256 of its spring range, the first nine at 10 .. 90 % of the first stroke, the last nine
// of the second. The page, its data file records and the curve chooser all draw them so.
kv::appkit::DiagCurveSet Jvp1SignatureCurves(const Jvp1HeldSignature& held);
kv::appkit::DiagCurveSet Jvp1SignatureCurves(int curve);
// The saved (193) or factory (194) signature read; none when the read did not complete.
std::optional<kv::appkit::DiagCurveSet> ReadJvp1StoredSignature(kv::appkit::DiagDevice& device,
                                                                int curve);
// The speed of the saved or factory signature (SavedSpeed, FactorySpeed).
float Jvp1StoredSignatureSpeed(int curve);

// The options the Diagnostics page saves its records with.
kv::appkit::DiagDataFileOptions Jvp1DiagDataFileOptions();

}  // namespace kv::jvp
