/*
 * Turns a model specification such as "pallas,variant=lancet" into options and a device state, and
 * later adds the chosen instrument to a line. ParseModel cuts the name off, lets the family's own
 * parser take its keys, builds the state from those options and applies the leftover keys to it.
 * InstallModel picks the family by the same name, so it needs a ModelOptions that ParseModel
 * filled without error. Errors travel as text, and an empty string means success.
 */
#include "DeviceModels.h"

#include <algorithm>
#include <array>

#include "GlmxSettings.h"
#include "Jvp2Settings.h"
#include "Jvp2XrSettings.h"
#include "JvpSettings.h"
#include "kv/hartsim/CommandLine.h"

namespace kv::hartsim {

namespace {

using Error = std::string;

constexpr unsigned long kMaxAnswers = 100;
constexpr unsigned long kMaxJoinMs = 3600000;
constexpr std::size_t kMaxPasswordChars = 10;

struct Variant {
    std::string_view name;
    PallasOptions::Variant variant;
};
// The accepted values of the variant key. The error text in PallasSetting and the usage text spell
// the same names out, so a new row needs both changed.
constexpr std::array<Variant, 5> kVariants{
    {{"pallas", PallasOptions::Variant::Pallas},
     {"lancet", PallasOptions::Variant::Lancet},
     {"wrongid", PallasOptions::Variant::WrongIdentity},
     {"guarded", PallasOptions::Variant::GuardedFirmware},
     {"crcerror", PallasOptions::Variant::MemoryChecksumError}}};

// Parses into a local first, so target keeps its old value when the number is bad or not on the
// list. For example "8" is taken for eventcode, where warningAllowed is true, and refused for
// busycode.
Error BusyCode(std::uint8_t& target, std::string_view value, bool warningAllowed) {
    unsigned long code = 0;
    if (Error e = SetNumber(code, value, 0xFF, "response code"); !e.empty()) {
        return e;
    }
    if (!(code == 32 || code == 33 || code == 34 || (warningAllowed && code == 8))) {
        return warningAllowed ? "eventcode must be 8, 32, 33 or 34"
                              : "busycode must be 32, 33 or 34";
    }
    target = static_cast<std::uint8_t>(code);
    return {};
}

// The last block does not test the key: whatever no branch above has claimed is read as the join
// time. A key added to the list in ParseModel therefore needs its own branch before that point.
Error PallasSetting(PallasOptions& o, std::string_view key, std::string_view value) {
    if (key == "variant") {
        const auto* it = std::ranges::find(kVariants, value, &Variant::name);
        if (it == kVariants.end()) {
            return "variant must be pallas, lancet, wrongid, guarded or crcerror";
        }
        o.variant = it->variant;
        return {};
    }
    if (key == "busy") {
        return SetNumber(o.refreshBusyAnswers, value, kMaxAnswers, "busy (answers, 0-100)");
    }
    if (key == "busycode") {
        return BusyCode(o.refreshBusyCode, value, false);
    }
    if (key == "eventbusy") {
        return SetNumber(o.eventWriteBusyAnswers, value, kMaxAnswers, "eventbusy (answers, 0-100)");
    }
    if (key == "eventcode") {
        return BusyCode(o.eventWriteCode, value, true);
    }
    if (key == "events") {
        Error e = SetNumber(o.events, value, 12, "events (1-12)");
        // Zero is ruled out here, since the limit given to SetNumber is the upper one; an error
        // from the parse itself takes precedence.
        return e.empty() && o.events == 0 ? "events must be 1 to 12" : e;
    }
    if (key == "alerts") {
        // "3:19": raised at power-up
        while (!value.empty()) {
            // Each pass takes the text up to the next colon. "3:19" gives 3 and leaves "19", which
            // has no colon, so 19 is taken and nothing is left. An empty value adds no alert, and
            // a repeated number is added twice.
            const std::size_t colon = value.find(':');
            std::size_t alert = 0;
            if (Error e = SetNumber(alert, value.substr(0, colon), kPallasAlerts - 1,
                                    "alert (0-19)");
                !e.empty()) {
                return e;
            }
            o.alerts.push_back(alert);
            value = colon == std::string_view::npos ? std::string_view{} : value.substr(colon + 1);
        }
        return {};
    }
    if (key == "password") {
        if (value.size() > kMaxPasswordChars) {
            return "password must be at most 10 characters";
        }
        o.password = value;
        return {};
    }
    unsigned long ms = 0;
    Error e = SetNumber(ms, value, kMaxJoinMs, "jointime (ms)");
    o.joinTime = std::chrono::milliseconds{ms};
    return e;
}

}  // namespace

// The family's keys go first because the state is built from them; the leftover keys come last so
// that they can override what the options put there. After an error, model may be partly filled.
std::string ParseModel(std::string_view spec, std::uint8_t polling, ModelOptions& model) {
    const std::size_t comma = spec.find(',');
    model.name = spec.substr(0, comma);
    // Without a comma, npos + 1 would wrap to 0 and the model name itself would be parsed as a
    // setting, so that case gets an empty view.
    const std::string_view settings =
        comma == std::string_view::npos ? std::string_view{} : spec.substr(comma + 1);
    if (model.name == "jvp2xr") {
        auto [rest, error] = SplitJvp2XrSettings(settings, model.jvp2xr);
        if (error.empty()) {
            error = Jvp2XrCheck(model.jvp2xr);
        }
        if (!error.empty()) {
            return error;
        }
        model.state = Jvp2XrDeviceState(model.jvp2xr, polling);
        return ApplyDeviceSettings(model.state, rest);
    }
    if (model.name == "level38900") {
        auto [rest, error] = TakeLevel38900Settings(settings, model.level38900);
        if (!error.empty()) {
            return error;
        }
        model.state = Level38900DeviceState(model.level38900, polling);
        return ApplyDeviceSettings(model.state, rest);
    }
    if (model.name == "jvp2") {
        auto [rest, error] = SplitJvp2Settings(settings, model.jvp2);
        if (!error.empty()) {
            return error;
        }
        model.state = Jvp2DeviceState(model.jvp2, polling);
        return ApplyDeviceSettings(model.state, rest);
    }
    if (model.name == "jvp") {
        auto [rest, error] = SplitJvpSettings(settings, model.jvp);
        if (!error.empty()) {
            return error;
        }
        model.state = JvpDeviceState(model.jvp, polling);
        return ApplyDeviceSettings(model.state, rest);
    }
    if (model.name == "glmx") {
        auto [rest, error] = SplitGlmxSettings(settings, model.glmx);
        if (!error.empty()) {
            return error;
        }
        model.state = GlmxDeviceState(model.glmx, polling);
        return ApplyDeviceSettings(model.state, rest);
    }
    if (model.name == "jvp4000") {
        // This parser is handed the state as well as its own options, so no separate step for the
        // device keys follows.
        return ParseJvp4000(settings, polling, model.state, model.jvp4000);
    }
    // Names handled above have returned by now, so what is left is pallas or an error. A new
    // family needs its branch above this test, one in InstallModel and its name in the message.
    if (model.name != "pallas") {
        return "unknown model \"" + model.name +
               "\" (models: pallas, jvp2xr, level38900, jvp4000, jvp2, jvp, glmx)";
    }
    auto [rest, error] = SplitOff(
        settings,
        {"variant", "busy", "busycode", "eventbusy", "eventcode", "events", "password", "jointime",
         "alerts"},
        [&](std::string_view key, std::string_view value) {
            return PallasSetting(model.pallas, key, value);
        });
    if (!error.empty()) {
        return error;
    }
    model.state = PallasDeviceState(model.pallas.variant, polling);
    return ApplyDeviceSettings(model.state, rest);
}

// A name that matches no test is installed as pallas at the end, so this relies on ParseModel
// having turned unknown names away.
void InstallModel(LineSimulator& line, std::size_t index, const ModelOptions& model) {
    if (model.name == "jvp4000") {
        Jvp4000Model::Install(line, index, model.jvp4000);
        return;
    }
    if (model.name == "jvp2xr") {
        // The device's own settings (write protection) may have been changed by --device keys.
        Jvp2XrOptions options = model.jvp2xr;
        options.writeProtected = model.state.writeProtected;
        Jvp2XrModel::Install(line, index, options);
        return;
    }
    if (model.name == "jvp2") {
        // Edits a copy, since model is const. If the options said unprotected and a device key
        // then set protection, the state holds the newer answer.
        Jvp2Options options = model.jvp2;
        options.writeProtected = model.state.writeProtected;
        Jvp2Model::Install(line, index, options);
        return;
    }
    if (model.name == "jvp") {
        JvpOptions options = model.jvp;
        options.writeProtected = model.state.writeProtected;
        JvpModel::Install(line, index, options);
        return;
    }
    if (model.name == "glmx") {
        GlmxOptions options = model.glmx;
        options.writeProtected = model.state.writeProtected;
        GlmxModel::Install(line, index, options);
        return;
    }
    if (model.name == "level38900") {
        Level38900Model::Install(line, index, model.level38900);
        return;
    }
    PallasModel::Install(line, index, model.pallas);
}

std::string ModelUsageText() {
    return std::string("  --model NAME[,KEY=VALUE,...]  a simulated instrument (repeat for more), with the\n"
           "                          keys of --device (polling default 15) and its own:\n"
           "                          pallas: variant (pallas, lancet, wrongid, guarded,\n"
           "                          crcerror), busy (133 busy answers after 138), busycode\n"
           "                          (32-34), eventbusy, eventcode (8, 32-34), events (1-12),\n"
           "                          password (factory reset), jointime (ms), alerts\n"
           "                          (raised at power-up, e.g. 3:19)\n") +
           Jvp2XrUsageText() + Jvp2UsageText() + JvpUsageText() + GlmxUsageText() + Level38900UsageText() + std::string(Jvp4000Usage());
}

}  // namespace kv::hartsim
