/*
 * Turns the text keys of the level transmitter's command-line settings into a GlmxOptions.
 * SplitGlmxSettings names the keys that belong to this model and lets SplitOff pass each one to
 * GlmxSetting, which checks the value, stores it and answers an error text, empty when the value
 * was taken. The help text is kept here as well, so that a new key, its check and its description
 * change together.
 */
#include "GlmxSettings.h"

#include <algorithm>
#include <array>
#include <charconv>

#include "ModelKeys.h"
#include "kv/hartsim/CommandLine.h"

namespace kv::hartsim {

namespace {

using GlmxError = std::string;

constexpr unsigned long kGlmxMaxByte = 255;
// The response codes that 36 and 37 may be told to answer; any other number is refused here, so
// the model never gets one from the command line.
constexpr auto kGlmxRangeCodes = std::to_array<unsigned long>({0, 7, 9, 10, 14, 16});
constexpr long kGlmxMaxCoupling = 1000000;

// Stores one value. The checks written out below come before the assignment, so a refused value
// leaves its option as it was.
GlmxError GlmxSetting(GlmxOptions& o, std::string_view key, std::string_view value) {
    if (key == "hwrev") {
        if (value != "4" && value != "5") {
            return "hwrev must be 4 or 5";
        }
        o.hardwareRevision = value == "4" ? 4 : 5;
        return {};
    }
    if (key == "controller") {
        return ParseFlag(o.controllerOption, value, key);
    }
    if (key == "ctrlon") {
        return ParseFlag(o.controllerOn, value, key);
    }
    if (key == "interface") {
        return ParseFlag(o.interfaceService, value, key);
    }
    if (key == "hz") {
        if (value != "50" && value != "60") {
            return "hz must be 50 or 60";
        }
        o.lineFrequency50 = value == "50";
        return {};
    }
    if (key == "sgmeter") {
        return ParseFlag(o.sgMeter, value, key);
    }
    if (key == "sgcalibrate") {
        return SetNumber(o.sgCalibrate, value, kGlmxMaxByte, "sgcalibrate (0-255)");
    }
    if (key == "mode") {
        const auto mode = ParseNumber(value, kGlmxMaxByte);
        // A missing number and one outside 3 to 8 give the same message, so the cast to a byte
        // further down cannot lose anything.
        if (!mode || *mode < GlmxModel::kOperating || *mode > GlmxModel::kProcedure) {
            return "mode must be 3 to 8";
        }
        o.mode = static_cast<std::uint8_t>(*mode);
        return {};
    }
    if (key == "faults") {
        return ParseHexBytes(o.faults, value, "faults");
    }
    if (key == "autotune") {
        if (value != "ok" && value != "fail") {
            return "autotune must be ok or fail";
        }
        o.autotuneFails = value == "fail";
        return {};
    }
    if (key == "sensortest") {
        static constexpr std::array<std::pair<std::string_view, GlmxSensorTest>, 4> kOutcomes{{
            {"ok", GlmxSensorTest::Pass},
            {"fault4", GlmxSensorTest::Fault4},
            {"fault1", GlmxSensorTest::Fault1},
            {"mode8", GlmxSensorTest::Failure},
        }};
        const auto it = std::ranges::find(kOutcomes, value,
                                          &std::pair<std::string_view, GlmxSensorTest>::first);
        if (it == kOutcomes.end()) {
            return "sensortest must be ok, fault4, fault1 or mode8";
        }
        o.sensorTest = it->second;
        return {};
    }
    if (key == "rangecode") {
        const auto code = ParseNumber(value, kGlmxMaxByte);
        if (!code || std::ranges::find(kGlmxRangeCodes, *code) == kGlmxRangeCodes.end()) {
            return "rangecode must be 0, 7, 9, 10, 14 or 16";
        }
        o.rangeCode = static_cast<std::uint8_t>(*code);
        return {};
    }
    if (key == "coupling") {
        long counts = 0;
        const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), counts);
        // The end test refuses trailing text: "12x" parses as 12 but stops before the x. An empty
        // value or one too large for long is caught by the error code, and a leading plus sign is
        // not accepted.
        if (ec != std::errc{} || end != value.data() + value.size() || counts < -kGlmxMaxCoupling ||
            counts > kGlmxMaxCoupling) {
            return "coupling must be a whole number of counts from -1000000 to 1000000";
        }
        o.coupling = static_cast<std::int32_t>(counts);
        return {};
    }
    // No test of the key: writeprotect is what remains. A key added to the list in
    // SplitGlmxSettings without a branch above would end up here and switch write protection.
    return ParseFlag(o.writeProtected, value, "writeprotect");
}

}  // namespace

std::pair<std::string, std::string> SplitGlmxSettings(std::string_view settings,
                                                      GlmxOptions& options) {
    // This list and the branches of GlmxSetting must name the same keys.
    return SplitOff(
        settings,
        {"hwrev", "controller", "ctrlon", "interface", "hz", "sgmeter", "sgcalibrate", "mode",
         "faults", "autotune", "sensortest", "rangecode", "coupling", "writeprotect"},
        [&](std::string_view key, std::string_view value) {
            return GlmxSetting(options, key, value);
        });
}

std::string GlmxUsageText() {
    // The two HWRev values come from the revision in bits 3 to 7 and signalling 2 in the low bits:
    // 4 * 8 + 2 = 0x22 and 5 * 8 + 2 = 0x2A.
    return "                          glmx: hwrev (4 or 5, default 5: HWRev 0x22 or 0x2A),\n"
           "                          controller (0/1: the controller option, memory 0x0F2F),\n"
           "                          ctrlon (0/1: controller on), interface (0/1: interface\n"
           "                          service), hz (50 or 60), sgmeter (0/1: SG meter fitted),\n"
           "                          sgcalibrate (0-255), mode (3-8 at power-up, default 3;\n"
           "                          6 Calibration), faults (8 hex digits: FaultCode1-4),\n"
           "                          autotune (ok or fail), sensortest (ok, fault4, fault1 or\n"
           "                          mode8), rangecode (answer of 36 and 37: 0, 7, 9, 10, 14\n"
           "                          or 16), coupling (raw counts added to 1048560),\n"
           "                          writeprotect (0/1)\n";
}

}  // namespace kv::hartsim
