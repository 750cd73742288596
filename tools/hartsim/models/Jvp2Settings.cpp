/*
 * Turns the text settings of a simulated positioner into fields of Jvp2Options. SplitJvp2Settings
 * hands SplitOff the list of known keys and a callback into Setting, which parses one value,
 * stores it and returns an error text that is empty on success. A key therefore has to stand in
 * the key list, in Setting and in the usage text.
 */
#include "Jvp2Settings.h"

#include <algorithm>
#include <array>

#include "ModelKeys.h"
#include "kv/hartsim/CommandLine.h"

namespace kv::hartsim {

namespace {

using Error = std::string;

// In microamps: the largest value, 24000, is divided by 1000 and gives a signalMa of 24.0.
constexpr unsigned long kMaxSignalMicroamps = 24000;

// The firmware numbers the program's pages compare, with the options such a device carries:
// before 1.2.1 no pressure sensor, from it on one.
struct Preset {
    std::string_view name;
    std::array<std::uint8_t, 3> firmware;
    std::uint8_t optionConfig;
};
// The names are matched as text, so a new entry also belongs in the error message of Setting and
// in the usage text.
constexpr std::array<Preset, 5> kPresets{{{"10105", {1, 1, 5}, 0x00},
                                          {"10200", {1, 2, 0}, 0x00},
                                          {"10201", {1, 2, 1}, 0x01},
                                          {"10202", {1, 2, 2}, 0x01},
                                          {"10204", {1, 2, 4}, 0x01}}};

Error Setting(Jvp2Options& o, std::string_view key, std::string_view value) {
    if (key == "firmware") {
        return ParseFirmware(value, "10204", o.firmware);
    }
    if (key == "preset") {
        // The projection compares the value with each name: "10201" stores firmware 1.2.1 and
        // optionConfig 0x01. An unknown name returns before either field is touched.
        const auto* it = std::ranges::find(kPresets, value, &Preset::name);
        if (it == kPresets.end()) {
            return "preset must be 10105, 10200, 10201, 10202 or 10204";
        }
        o.firmware = it->firmware;
        // The options key writes this same byte, so of the two the one applied later wins.
        o.optionConfig = it->optionConfig;
        return {};
    }
    if (key == "options") {
        // The span presents the single byte as a range of one, the form in which the other hex
        // keys pass their arrays.
        return ParseHexBytes(std::span(&o.optionConfig, 1), value, "options");
    }
    if (key == "optionsex") {
        return ParseHexBytes(o.optionConfigEx, value, "optionsex");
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
    if (key == "calrefuse") {
        return ParseFlag(o.calibrationRefused, value, key);
    }
    if (key == "findstops") {
        return ParseOutcome(o.findStopsFails, value, key);
    }
    if (key == "autotune") {
        return ParseOutcome(o.autoTuneFails, value, key);
    }
    if (key == "signature") {
        return ParseOutcome(o.signatureFails, value, key);
    }
    // Signal is the one listed key without a branch above. A new key needs its own branch, or its
    // value would be read as a current.
    unsigned long microamps = 0;
    Error e = SetNumber(microamps, value, kMaxSignalMicroamps, "signal (0-24000, in 0.001 mA)");
    o.signalMa = static_cast<float>(microamps) / 1000.0F;
    return e;
}

}  // namespace

std::pair<std::string, std::string> SplitJvp2Settings(std::string_view settings,
                                                      Jvp2Options& options) {
    return SplitOff(
        settings,
        {"firmware", "preset", "options", "optionsex", "faults", "writeprotect", "failure",
         "calrefuse", "findstops", "autotune", "signature", "signal"},
        [&](std::string_view key, std::string_view value) { return Setting(options, key, value); });
}

std::string Jvp2UsageText() {
    return "                          jvp2: firmware (H.T.S or e.g. 10204), preset (10105,\n"
           "                          10200, 10201, 10202, 10204: firmware and options),\n"
           "                          options (2 hex digits: OptionConfig, bits 0-1 pressure\n"
           "                          sensors, bit 6 model variant, bit 7 no diagnostics),\n"
           "                          optionsex (8 hex digits: OptionConfigEx0-3), faults\n"
           "                          (8 hex digits: FaultCode1-4), writeprotect, failure,\n"
           "                          calrefuse (0/1), findstops, autotune, signature (ok or\n"
           "                          fail), signal (loop current in 0.001 mA)\n";
}

}  // namespace kv::hartsim
