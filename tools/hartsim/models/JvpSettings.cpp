/*
 * Turns the KEY=VALUE items of the jvp model's command-line settings into fields of JvpOptions.
 * SplitJvpSettings hands the known keys and a callback to SplitOff; the callback passes each item
 * to Setting, which parses the value, checks its range and stores it, or returns an error text. An
 * empty string means success throughout.
 */
#include "JvpSettings.h"

#include <algorithm>
#include <array>

#include "ModelKeys.h"
#include "kv/hartsim/CommandLine.h"

namespace kv::hartsim {

namespace {

using Error = std::string;

constexpr unsigned long kMaxSignalMicroamps = 24000;
constexpr unsigned long kMaxHardwareRevision = 31;  // bits 3..7 of the HWRev byte
// The largest value of one byte; it also bounds presunits and autotune, which are not revisions.
constexpr unsigned long kMaxRevision = 255;
constexpr auto kAutoTuneCodes = std::to_array<unsigned long>({0, 45, 55, 66, 77});

// Takes whole microamps, so the command line needs no decimal point: 12500 becomes 12.5 mA. On an
// error the target keeps its former value.
Error Milliamps(float& target, std::string_view value, const char* what) {
    unsigned long microamps = 0;
    Error e = SetNumber(microamps, value, kMaxSignalMicroamps, what);
    if (e.empty()) {
        target = static_cast<float>(microamps) / 1000.0F;
    }
    return e;
}

Error Setting(JvpOptions& o, std::string_view key, std::string_view value) {
    if (key == "hwrev") {
        return SetNumber(o.firmware[0], value, kMaxHardwareRevision, "hwrev (0-31)");
    }
    if (key == "txrev") {
        return SetNumber(o.firmware[1], value, kMaxRevision, "txrev (0-255)");
    }
    if (key == "swrev") {
        return SetNumber(o.firmware[2], value, kMaxRevision, "swrev (0-255)");
    }
    if (key == "controller") {
        return ParseFlag(o.controller, value, key);
    }
    if (key == "presunits") {
        return SetNumber(o.presUnits, value, kMaxRevision, "presunits (a unit code)");
    }
    if (key == "faults") {
        return ParseHexBytes(o.faults, value, "faults");
    }
    if (key == "writeprotect") {
        return ParseFlag(o.writeProtected, value, key);
    }
    if (key == "failure") {
        return ParseFlag(o.deviceFailure, value, key);
    }
    if (key == "findstops") {
        return ParseOutcome(o.findStopsFails, value, key);
    }
    if (key == "autotune") {
        // The limit of 255 makes the later cast to a byte lossless. A number in range but not in
        // the list, such as 50, gets the same error as text that is no number.
        const auto code = ParseNumber(value, kMaxRevision);
        if (!code || std::ranges::find(kAutoTuneCodes, *code) == kAutoTuneCodes.end()) {
            return "autotune must be 0, 45, 55, 66 or 77";
        }
        o.autoTuneCode = static_cast<std::uint8_t>(*code);
        return {};
    }
    if (key == "xmtr") {
        return Milliamps(o.xmtrSignalMa, value, "xmtr (0-24000, in 0.001 mA)");
    }
    // Reached for "signal" without a test of the key. A key added to the list in SplitJvpSettings
    // but given no branch above would silently set the loop signal.
    return Milliamps(o.signalMa, value, "signal (0-24000, in 0.001 mA)");
}

}  // namespace

std::pair<std::string, std::string> SplitJvpSettings(std::string_view settings,
                                                     JvpOptions& options) {
    // This list, the branches of Setting and the usage text are kept in step by hand.
    return SplitOff(
        settings,
        {"hwrev", "txrev", "swrev", "controller", "presunits", "faults", "writeprotect", "failure",
         "findstops", "autotune", "xmtr", "signal"},
        [&](std::string_view key, std::string_view value) { return Setting(options, key, value); });
}

std::string JvpUsageText() {
    return "                          jvp: hwrev (0-31; the program's rules change at 3, 4,\n"
           "                          7, 8 and 11; default 8), txrev, swrev, controller (0/1:\n"
           "                          the controller option), presunits (unit code, default\n"
           "                          6 psi), faults (8 hex digits: FaultCode1-4),\n"
           "                          writeprotect, failure (0/1: mode 8), findstops (ok or\n"
           "                          fail), autotune (result 0, 45, 55, 66 or 77), signal,\n"
           "                          xmtr (loop and second input in 0.001 mA); the --device\n"
           "                          keys tag and type (201: a wrong identity) apply too\n";
}

}  // namespace kv::hartsim
