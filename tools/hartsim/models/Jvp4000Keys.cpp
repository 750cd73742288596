// The settings of `hartsim --model jvp4000,KEY=VALUE,...`.

#include <charconv>
#include <string>

#include "Jvp4000Model.h"
#include "kv/hartsim/CommandLine.h"

namespace kv::hartsim {

namespace {

using Error = std::string;

// The low three bits hold the signalling code and the upper five the revision, so revision 1 with
// the same code would be 11.
constexpr std::uint8_t kDefaultHardwareByte = 3;  // revision 0, signalling code 3
constexpr unsigned long kMaxByte = 0xFF;
constexpr unsigned long kMaxModeDelay = 100;
constexpr unsigned long kMaxProcedureMs = 600000;
// Top bit of the submode byte; the lower seven bits are left to the submode key.
constexpr std::uint8_t kMarginalPower = 0x80;
constexpr float kLowestSignal = 3.0F;
constexpr float kHighestSignal = 24.0F;

// "A:B:C": numbers up to max each, at most `most` of them.
template <typename T>
Error List(std::vector<T>& out, std::string_view value, unsigned long max, std::size_t most,
           const char* what) {
    // Starting empty makes a repeated key replace the earlier list instead of extending it. An
    // empty value gives an empty list.
    out.clear();
    while (!value.empty()) {
        const std::size_t colon = value.find(':');
        T n{};
        if (Error e = SetNumber(n, value.substr(0, colon), max, what); !e.empty()) {
            return e;
        }
        out.push_back(n);
        // Without a colon the item was the last, and the empty view ends the loop. "2:33" yields
        // 2, then 33; a trailing colon adds no item.
        value = colon == std::string_view::npos ? std::string_view{} : value.substr(colon + 1);
    }
    return out.size() > most ? std::string("too many values for ") + what : Error{};
}

// A word other than the two leaves the target as it was, and the key name goes into the message so
// that three settings can share this check.
Error Outcome(Jvp4000Options::Outcome& target, std::string_view value, const char* key) {
    if (value != "good" && value != "fail") {
        return std::string(key) + " must be good or fail";
    }
    target = value == "good" ? Jvp4000Options::Outcome::Good : Jvp4000Options::Outcome::Fail;
    return {};
}

Error Flag(bool& target, std::string_view value, const char* key) {
    if (value != "0" && value != "1") {
        return std::string(key) + " must be 0 or 1";
    }
    target = value == "1";
    return {};
}

Error Signal(float& target, std::string_view value) {
    float mA = 0.0F;
    // from_chars stops at the first character it cannot use, so the end has to be compared too:
    // "12mA" would otherwise pass as 12. It ignores the locale, so the decimal sign is always a
    // point.
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), mA);
    if (ec != std::errc{} || end != value.data() + value.size() || mA < kLowestSignal ||
        mA > kHighestSignal) {
        return "signal must be a current from 3 to 24 (mA)";
    }
    target = mA;
    return {};
}

Error AutoTune(Jvp4000Options& o, std::string_view value) {
    if (value == "good" || value == "fail") {
        return Outcome(o.autoTune, value, "autotune");
    }
    // A code leaves the good/fail outcome untouched. SetNumber is given only an upper limit, hence
    // the separate test that turns away 0 to 9.
    Error e = SetNumber(o.autoTuneCode, value, kMaxByte, "autotune (good, fail or a code 10-255)");
    if (e.empty() && o.autoTuneCode < 10) {
        return "autotune code must be 10 to 255";
    }
    return e;
}

// The hardware byte is passed separately because it belongs to the device state, which
// ParseJvp4000 builds only after all model keys are read.
Error Setting(Jvp4000Options& o, std::uint8_t& hardware, std::string_view key,
              std::string_view value) {
    if (key == "hwrev") {
        return SetNumber(hardware, value, kMaxByte, "hwrev (the byte, 0-255)");
    }
    if (key == "options") {
        std::vector<std::uint8_t> bytes;
        Error e = List(bytes, value, kMaxByte, kJvp4000OptionBytes, "options (bytes)");
        o.optionConfig.fill(0);
        std::ranges::copy(bytes, o.optionConfig.begin());
        return e;
    }
    if (key == "submode") {
        return SetNumber(o.submode, value, kMaxByte, "submode");
    }
    if (key == "marginal") {
        bool on = false;
        Error e = Flag(on, value, "marginal");
        // Changes one bit and keeps the rest: submode 5 becomes 133 with marginal=1. A submode key
        // applied afterwards replaces the whole byte, this bit included.
        o.submode = on ? o.submode | kMarginalPower : o.submode & ~kMarginalPower;
        return e;
    }
    if (key == "modedelay") {
        return SetNumber(o.modeDelayReads, value, kMaxModeDelay, "modedelay (249 reads, 0-100)");
    }
    if (key == "refusemode") {
        return Flag(o.refuseModeChange, value, "refusemode");
    }
    if (key == "airaction") {
        return Flag(o.airToOpen, value, "airaction");
    }
    if (key == "findstops") {
        return Outcome(o.findStops, value, "findstops");
    }
    if (key == "signature") {
        return Outcome(o.signature, value, "signature");
    }
    if (key == "autotune") {
        return AutoTune(o, value);
    }
    if (key == "faults") {
        // Bits count from 0, so the highest number allowed is one below the number of bits.
        return List(o.faults, value, kJvp4000FaultBits - 1, kJvp4000FaultBits, "fault bit (0-47)");
    }
    if (key == "signal") {
        return Signal(o.signal, value);
    }
    // What remains is proctime, so a new key needs its branch above this point as well as its name
    // in the list in ParseJvp4000. The limit of 600000 ms is ten minutes.
    unsigned long ms = 0;
    Error e = SetNumber(ms, value, kMaxProcedureMs, "proctime (ms)");
    o.procedureTime = std::chrono::milliseconds{ms};
    return e;
}

}  // namespace

// On an error in a model key it returns before touching the state, though options may already hold
// the keys read so far.
std::string ParseJvp4000(std::string_view settings, std::uint8_t polling, DeviceState& state,
                         Jvp4000Options& options) {
    std::uint8_t hardware = kDefaultHardwareByte;
    auto [rest, error] = SplitOff(
        settings,
        {"hwrev", "options", "submode", "marginal", "modedelay", "refusemode", "airaction",
         "findstops", "signature", "autotune", "faults", "signal", "proctime"},
        [&](std::string_view key, std::string_view value) {
            return Setting(options, hardware, key, value);
        });
    if (!error.empty()) {
        return error;
    }
    // This assignment replaces the whole state, so the remaining device keys have to be applied
    // after it; the other way round they would be lost.
    state = Jvp4000DeviceState(polling, hardware);
    return ApplyDeviceSettings(state, rest);
}

// Describes the same keys as the list in ParseJvp4000 and has to be extended with it; the leading
// blanks are part of the text and keep the columns aligned.
std::string_view Jvp4000Usage() {
    return "                          jvp4000: hwrev (identity byte; devrev, swrev, rev and\n"
           "                          type are the --device keys), options (OptionConfig\n"
           "                          bytes, e.g. 15:0:1), submode, marginal (0/1),\n"
           "                          modedelay (249 reads), refusemode (0/1), airaction\n"
           "                          (1 air-to-open), findstops, signature (good/fail),\n"
           "                          autotune (good, fail or a code 10-255), faults (bits at\n"
           "                          power-up, e.g. 2:33), signal (mA), proctime (ms)\n";
}

}  // namespace kv::hartsim
