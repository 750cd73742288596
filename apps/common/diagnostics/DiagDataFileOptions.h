#pragma once
// What differs between the programs when the Diagnostics page saves its data to a diagnostic
// data file: the file's generation and name, the device number, the supply pressure and unit a
// record carries, the signature records' result fields, how a stored signature is read and which
// time a record carries. The defaults are the first Diagnostics page's. Plain values and hooks;
// the hooks run on the UI thread while the page saves.

#include <functional>
#include <optional>

#include "diagnostics/CurveProcessing.h"
#include "diagnostics/DiagCurveSet.h"
#include "diagnostics/DiagnosticDataFile.h"

namespace kv::appkit {

struct DiagDataFileOptions {
    // Runs first when a save begins: the program brings its state (offline work, firmware,
    // pressure scaling) into the diagnostics' context. Empty: the context is taken as it is.
    std::function<void()> prepare;
    DgnFileGeneration generation;
    // The device number of a new file's header and of the default name; empty: the first byte
    // of "DeviceID".
    std::function<long()> deviceNumber;
    // Step, ramp and extended signature records carry the supply pressure in the data's unit
    // (converted from the device's "Pressure Units" while online, as read while offline) and
    // the data's unit; signature records carry the supply pressure as read and the device's
    // unit. false: every record carries the supply pressure as read and the data's unit.
    bool supplyInDataUnit = false;
    CurveOptions curves;  // the pressure conversion's
    // The result fields of a signature record (SIG-C, SIG-S, SIG-F), read when the record is
    // written; empty: the fields stay blank.
    std::function<DgnSignatureResults()> signatureResults;
    // The stored signature `curve` (1 saved, 2 baseline) for a SIG-S or SIG-F record; none when
    // the device did not give it (the record is then left out). Empty: the page's own read
    // ("Curve Select", command 192 with "Speed Level" kept; offline the kept copies).
    std::function<std::optional<DiagCurveSet>(int curve)> storedSignature;
    // The speed of the stored signature `curve`'s record (read after `storedSignature`); empty:
    // the speed of the current signature.
    std::function<float(int curve)> storedSignatureSpeed;
    // A record carries the time its test started; false: the time it is written.
    bool recordAtTestTime = false;
};

}  // namespace kv::appkit
