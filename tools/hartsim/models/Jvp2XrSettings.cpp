/*
 * Turns the KEY=VALUE items for the simulated positioner into fields of Jvp2XrOptions.
 * SplitJvp2XrSettings names the model's keys and passes a callback, through which each one reaches
 * Jvp2XrSetting; that converts the value itself or hands it to a helper for firmware, variant or
 * autotune. Errors travel back as text, with an empty string for success. Settings act on the
 * options as they stand, so the order of keys can matter, and Jvp2XrCheck belongs after the last
 * of them.
 */
#include "Jvp2XrSettings.h"

#include <algorithm>
#include <array>

#include "KvMemoryLayout.h"
#include "ModelKeys.h"
#include "kv/hartsim/CommandLine.h"

namespace kv::hartsim {

namespace {

using Error = std::string;

// OptionConfig byte 0: bits 0-2 the pressure sensors, bit 4 range commands, bits 5-7 the
// diagnostics level; byte 1 bit 1: a single actuator pressure sensor.
constexpr std::uint8_t kSensorBits = 0x07;
constexpr std::uint8_t kRangeBit = 0x10;
// The level is a number in the top three bits: level 1 is 0x20, level 2 is 0x40.
constexpr std::uint8_t kLevelShift = 5;
constexpr std::uint8_t kLevelBits = 0xE0;
constexpr std::uint8_t kSingleSensorBit = 0x02;
constexpr std::uint8_t kDefaultLevel = 2;

// "H.T.S" or the firmware number H*10000 + T*100 + S.
Error Firmware(Jvp2XrOptions& o, std::string_view value) {
    // As a plain number 30105 is 3*10000 + 1*100 + 5, the same firmware as 3.1.5.
    if (Error e = ParseFirmware(value, "30105", o.firmware); !e.empty()) {
        return e;
    }
    // This overrides a revision applied earlier, while one applied later replaces the 6 again;
    // revision=5 after a 4.x firmware is then caught by Jvp2XrCheck. Older firmware leaves the
    // revision as it is.
    if (o.firmware[0] >= 4) {
        o.universalRevision = 6;  // the 4.x firmware exists only as a HART 6 device
    }
    return {};
}

// Each pressure or diagnostics variant changes only its own bits, so variant=single and
// variant=diag1 add up when both are given. They edit whatever bytes are present, so a full
// options value should be applied before them. An unknown word changes nothing.
Error Variant(Jvp2XrOptions& o, std::string_view value) {
    std::uint8_t& b0 = o.optionConfig[0];
    std::uint8_t& b1 = o.optionConfig[1];
    if (value == "nopressure") {
        b0 = static_cast<std::uint8_t>(b0 & ~kSensorBits);
    } else if (value == "single") {
        b1 |= kSingleSensorBit;
    } else if (value == "double") {
        b1 = static_cast<std::uint8_t>(b1 & ~kSingleSensorBit);
    } else if (value == "diag1") {
        // The old level is cleared before the new one is put in, otherwise 2 and 1 would merge
        // into 3. The shift binds tighter than the OR: 0x57 (level 2) becomes 0x17, then 0x37
        // (level 1), with the lower five bits kept.
        b0 = static_cast<std::uint8_t>((b0 & ~kLevelBits) | 1U << kLevelShift);
    } else if (value == "206") {
        o.deviceType = 206;
    } else {
        return "variant must be nopressure, single, double, diag1 or 206";
    }
    return {};
}

Error AutoTune(Jvp2XrOptions& o, std::string_view value) {
    if (value == "ok") {
        o.autoTune = Jvp2XrOptions::AutoTune::Succeed;
        return {};
    }
    if (value == "fail") {
        o.autoTune = Jvp2XrOptions::AutoTune::Fail;
        return {};
    }
    // Anything but the two words is taken as a number that has to fit one byte. The mode changes
    // before the number is checked, so it stays changed when an error is returned.
    o.autoTune = Jvp2XrOptions::AutoTune::ResultCode;
    return SetNumber(o.autoTuneCode, value, 0xFF, "autotune (ok, fail or a result code)");
}

}  // namespace

std::pair<std::string, std::string> SplitJvp2XrSettings(std::string_view settings,
                                                        Jvp2XrOptions& options) {
    // This list and the branches of Jvp2XrSetting have to agree. A key added here without a branch
    // there would end up in the last block and be read as a signal current.
    return SplitOff(settings,
                    {"firmware", "revision", "variant", "options", "writeprotect", "guarded",
                     "crcerror", "failure", "faults", "autotune", "findstops", "openstop",
                     "zerofail", "signal", "bursting", "memory", "refuse"},
                    [&](std::string_view key, std::string_view value) {
                        return Jvp2XrSetting(options, key, value);
                    });
}

Error Jvp2XrSetting(Jvp2XrOptions& o, std::string_view key, std::string_view value) {
    if (key == "firmware") {
        return Firmware(o, value);
    }
    if (key == "revision") {
        if (value != "5" && value != "6") {
            return "revision must be 5 or 6";
        }
        // The test above admits just the one-character strings 5 and 6, so subtracting '0' from
        // the first character gives the number.
        o.universalRevision = static_cast<std::uint8_t>(value[0] - '0');
        return {};
    }
    if (key == "variant") {
        return Variant(o, value);
    }
    if (key == "options") {
        return ParseHexBytes(o.optionConfig, value, "options");
    }
    if (key == "faults") {
        return ParseHexBytes(o.faults, value, "faults");
    }
    if (key == "memory") {
        o.memoryLayout = kvmemory::ParseLayout(value);
        return o.memoryLayout ? Error() : "memory must be KV2 to KV9 or JM0 to JM8";
    }
    // Pairs each on/off key with a pointer to its member, so one loop serves all six. A further
    // flag needs an entry here and its name in the key list.
    constexpr std::array<std::pair<std::string_view, bool Jvp2XrOptions::*>, 6> kFlags{
        {{"writeprotect", &Jvp2XrOptions::writeProtected},
         {"guarded", &Jvp2XrOptions::guardedMemory},
         {"crcerror", &Jvp2XrOptions::memoryChecksumError},
         {"failure", &Jvp2XrOptions::deviceFailure},
         {"zerofail", &Jvp2XrOptions::zeroFailsWithAir},
         {"bursting", &Jvp2XrOptions::bursting}}};
    for (const auto& [name, member] : kFlags) {
        if (key == name) {
            return ParseFlag(o.*member, value, name);
        }
    }
    if (key == "autotune") {
        return AutoTune(o, value);
    }
    if (key == "findstops") {
        o.findStopsFails = value == "fail";
        return value == "fail" || value == "ok" ? Error() : "findstops must be ok or fail";
    }
    if (key == "openstop") {
        // Read as a whole number and then converted, because the option is a float; fractions of a
        // percent cannot be given.
        unsigned long percent = 0;
        Error e = SetNumber(percent, value, 100, "openstop (0-100 %)");
        o.openStop = static_cast<float>(percent);
        return e;
    }
    if (key == "refuse") {
        unsigned long command = 0;
        Error e = SetNumber(command, value, 0xFF, "refuse (a command number 0-255)");
        o.refusedCommand = static_cast<int>(command);
        return e;
    }
    // Reached for signal, the one listed key without a test of its own. 12000 becomes 12.0 mA and
    // 4500 becomes 4.5 mA.
    unsigned long microamps = 0;
    Error e = SetNumber(microamps, value, 24000, "signal (0-24000, in 0.001 mA)");
    o.signalMa = static_cast<float>(microamps) / 1000.0F;
    return e;
}

// Looks at the final combination, since firmware and revision may be given in either order and
// neither key alone shows the conflict.
Error Jvp2XrCheck(const Jvp2XrOptions& o) {
    if (o.firmware[0] >= 4 && o.universalRevision < 6) {
        return "firmware 4.x.x needs revision 6";
    }
    return {};
}

std::string Jvp2XrUsageText() {
    return "                          jvp2xr: firmware (H.T.S or e.g. 30105; 4.x.x is revision\n"
           "                          6), revision (5, 6), variant (nopressure, single, double,\n"
           "                          diag1, 206), options (32 hex digits: the 16 OptionConfig\n"
           "                          bytes), writeprotect, guarded, crcerror, failure,\n"
           "                          zerofail, bursting (0/1: 109 starts real bursts), memory\n"
           "                          (layout KV2-KV9, JM0-JM8; default by firmware), faults\n"
           "                          (12 hex digits), autotune (ok,\n"
           "                          fail or a result code), findstops (ok, fail), openstop\n"
           "                          (% after find stops), signal (loop current in\n"
           "                          0.001 mA, 12000 = 12 mA), refuse (a command answered\n"
           "                          with response code 2)\n";
}

}  // namespace kv::hartsim
