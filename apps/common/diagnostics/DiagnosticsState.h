#pragma once
// The diagnostics' process-wide state: the curve stores that pass measured data between the
// diagnostic pages and dialogs, the kind of the diagnostic data file opened last, and the
// application values the diagnostics read (filled by the application, by tests directly).
// One object per process, reached through Diagnostics(); UI thread only.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "diagnostics/DiagCurveSet.h"

namespace kv::appkit {

constexpr std::size_t kSignatureBytes = 18;
using SignatureBytes = std::array<std::uint8_t, kSignatureBytes>;

// A device signature kept for offline work: the 18 signature bytes and the scaled spring range.
struct OfflineSignature {
    SignatureBytes bytes{};
    std::uint16_t lowerSpringRangeScaled = 0;
    std::uint32_t upperSpringRangeScaled = 0;
};

// What the application tells the diagnostics about itself.
struct DiagnosticsContext {
    bool offline = false;
    int userLevel = 0;
    int firmwareVersion = 0;             // HWRev x 10000 + TxRev x 100 + SWRev
    std::filesystem::path settingsPath;  // KVSettings.ini, its [JVP2XR] section
    std::string lastDataFolder;          // folder of the data file chosen last
    std::string appTitle;                // caption of the diagnostics' message boxes
    float springRangeScale = 0.0F;       // pressure = count x scale + offset
    float springRangeOffset = 0.0F;
    SignatureBytes signatureIn{};  // the bound "SignatureIn" buffer
    std::string boundTag;          // the bound "Tag" text
    OfflineSignature offlineSignature;
    OfflineSignature offlineBaselineSignature;
};

// Kinds of diagnostic data file, by the first seven characters of the header.
enum class DgnFileKind : int { Other = 0, Jvp10 = 1, Jvp20 = 2, Jvp2A0 = 3, Jvp21 = 4 };

struct DiagnosticsState {
    DiagnosticsContext context;
    DiagCurveSet diagCurves;                 // current result: a test, a loaded record, a read
    DiagCurveSet diagSaveCurves;             // copy written to a record; first comparison slot
    DiagCurveSet diagCompareCurves;          // second comparison slot
    std::array<DiagCurveSet, 3> plotCurves;  // the graph's display copies
    SignatureBytes lastSignatureRead{};
    DgnFileKind dgnFileKind = DgnFileKind::Other;
};

// What a program tells the diagnostics' context about its state now; the rest of the context
// (the data folder chosen last, the signature buffer) stays as it is.
struct ProgramDiagnosticsState {
    bool offline = false;
    int userLevel = 0;
    int firmwareVersion = 0;
    std::string appTitle;
    float springRangeScale = 0.0F;  // the program's pressure scaling of the spring range
    float springRangeOffset = 0.0F;
    std::string boundTag;
    // The saved and the baseline signature kept for offline work (a program that keeps them
    // from its device data file); none: the context keeps the ones it holds.
    std::optional<OfflineSignature> offlineSignature;
    std::optional<OfflineSignature> offlineBaselineSignature;
};

DiagnosticsState& Diagnostics();
// Brings the context up to date with `program` and the settings file in use.
void SyncDiagnosticsContext(const ProgramDiagnosticsState& program);
// The store of a graph slot: 0 the current result, 1 the saved copy, 2 the comparison.
const DiagCurveSet& SlotCurves(int slot);
// Back to a fresh state (tests, and an application that starts over).
void ResetDiagnostics();

}  // namespace kv::appkit
