/*
 * Turns the program's arguments into SimulatorOptions or an error text. ParseCommandLine looks
 * each argument up in kSwitches, whose handlers fill one shared Parse in command-line order. Only
 * then do CheckTopology, MakeDevices and CheckAddresses run, in that order, because they need to
 * have seen the whole line and the last one needs the finished devices. KEY=VALUE lists are
 * applied through kDeviceKeys, after SplitOff has taken out the keys that belong to the switch
 * itself. An empty error string means success, and the first error ends the parse.
 */
#include "kv/hartsim/CommandLine.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <optional>

#include "kv/hartsim/PackedAscii.h"

namespace kv::hartsim {

// Base 0 lets strtoul pick the base from the prefix: 0x1F is 31, 010 is 8 and 10 is ten. A leading
// sign is refused because strtoul accepts "-1" and wraps it to a huge value.
std::optional<unsigned long> ParseNumber(std::string_view text, unsigned long max) {
    const std::string s(text);
    if (s.empty() || s[0] == '-' || s[0] == '+') {
        return std::nullopt;
    }
    errno = 0;
    char* end = nullptr;
    const unsigned long value = std::strtoul(s.c_str(), &end, 0);
    // The end pointer must reach the end of the text, so "12x" is refused instead of read as 12.
    // errno reports a number too large for unsigned long, which strtoul otherwise returns as the
    // largest value; it is cleared above because strtoul never resets it.
    if (errno != 0 || end != s.c_str() + s.size() || value > max) {
        return std::nullopt;
    }
    return value;
}

// Hands each KEY=VALUE item whose key is listed to take, and joins the others with commas in their
// old order. With the key "delay", the spec "tag=A,delay=5,id=7" gives take 5 and returns
// "tag=A,id=7". The second of the pair is the error text; when it is set, the first holds only
// what came before the bad item.
std::pair<std::string, std::string> SplitOff(std::string_view spec,
                                             std::initializer_list<std::string_view> keys,
                                             const SettingTaker& take) {
    std::string rest;
    while (!spec.empty()) {
        const std::size_t comma = spec.find(',');
        const std::string_view item = spec.substr(0, comma);
        // The last item leaves spec empty, which ends the loop; a single trailing comma does the
        // same and adds no item.
        spec = comma == std::string_view::npos ? std::string_view{} : spec.substr(comma + 1);
        const std::size_t eq = item.find('=');
        const std::string_view key = item.substr(0, eq);
        // An item without '=' is passed on even if its text equals a listed key, so that whoever
        // parses the rest can report it.
        if (eq != std::string_view::npos && std::ranges::find(keys, key) != keys.end()) {
            if (std::string e = take(key, item.substr(eq + 1)); !e.empty()) {
                return {rest, e};
            }
            continue;
        }
        rest += rest.empty() ? "" : ",";
        rest += item;
    }
    return {rest, {}};
}

namespace {

constexpr std::size_t kMaxDevices = 64;  // polling addresses 0..63
constexpr std::size_t kMinPreambles = 2;
constexpr std::size_t kMaxPreambles = 30;
constexpr unsigned long kMaxByte = 0xFF;
constexpr unsigned long kMaxSeed = 0xFFFFFFFF;
// 3600000 ms is one hour, the upper limit for the burst and second-master periods and the gateway
// delay.
constexpr unsigned long kMaxPeriodMs = 3600000;

// Accepts any number that strtod reads to the end of the text, such as -40 or 1e3, not just 0 to
// 1. Range checks are up to the caller: FaultRate has one, while the pv key takes the number as it
// is.
std::optional<double> ParseFraction(std::string_view text) {
    const std::string s(text);
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(s.c_str(), &end);
    if (s.empty() || errno != 0 || end != s.c_str() + s.size()) {
        return std::nullopt;
    }
    return value;
}

// Maps a to z by arithmetic instead of toupper, so the result does not depend on the locale and
// other bytes pass unchanged.
std::string Upper(std::string_view text) {
    std::string s(text);
    std::ranges::transform(s, s.begin(), [](char c) {
        return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    });
    return s;
}

using Error = std::string;  // empty: fine

// --device keys -------------------------------------------------------------------------------

Error SetText(std::string& target, std::string_view value, std::size_t max, const char* what) {
    // Capitals are made before the check, so lower-case input is accepted: "pump1" is stored as
    // "PUMP1". The target is written only once both length and characters have passed.
    const std::string text = Upper(value);
    if (text.size() > max || !IsPackable(text)) {
        return std::string(what) + " must be at most " + std::to_string(max) +
               " characters of letters, digits and punctuation";
    }
    target = text;
    return {};
}

// One settable property: the exact, case-sensitive key and the function that parses its value into
// the device.
struct DeviceKey {
    const char* name;
    Error (*apply)(DeviceState& d, std::string_view value);
};

// The size is written out and must grow with the entries. Too many entries do not compile, but a
// size larger than the list leaves entries with a null name, which the lookup by name would then
// read. The lambdas capture nothing, since they must convert to plain function pointers.
constexpr std::array<DeviceKey, 16> kDeviceKeys{{
    {"polling", [](DeviceState& d, std::string_view v) {
         // The limit is 64 - 1 = 63, the highest polling address.
         Error e = SetNumber(d.pollingAddress, v, kMaxDevices - 1, "polling address");
         // Loop current follows the address: polling=0 turns it on, and 1 to 63 turn it off.
         d.loopCurrentEnabled = d.pollingAddress == 0;
         return e;
     }},
    {"tag", [](DeviceState& d, std::string_view v) { return SetText(d.tag, v, kTagChars, "tag"); }},
    {"descriptor", [](DeviceState& d, std::string_view v) {
         return SetText(d.descriptor, v, kDescriptorChars, "descriptor");
     }},
    {"message", [](DeviceState& d, std::string_view v) {
         return SetText(d.message, v, kMessageChars, "message");
     }},
    {"longtag", [](DeviceState& d, std::string_view v) {
         // Unlike tag, descriptor and message, the long tag does not go through SetText, so it is
         // neither turned into capitals here nor limited to the packable characters.
         if (v.size() > kLongTagBytes) {
             return Error("long tag must be at most 32 characters");
         }
         SetLongTag(d, v);
         return Error();
     }},
    {"mfr", [](DeviceState& d, std::string_view v) {
         return SetNumber(d.manufacturerId, v, kMaxByte, "manufacturer id");
     }},
    {"type", [](DeviceState& d, std::string_view v) {
         return SetNumber(d.deviceType, v, kMaxByte, "device type");
     }},
    {"id", [](DeviceState& d, std::string_view v) {
         return SetNumber(d.deviceId, v, kMaxDeviceId, "device id");
     }},
    {"rev", [](DeviceState& d, std::string_view v) {
         Error e = SetNumber(d.universalRevision, v, kHighestUniversalRevision, "revision");
         // SetNumber is given only the upper limit, so the lower one is tested after the number
         // has been stored. A refused revision therefore stays in the device, and the caller has
         // to drop the device on error.
         if (e.empty() && d.universalRevision < kLowestUniversalRevision) {
             e = "revision must be 5, 6 or 7";
         }
         return e;
     }},
    {"devrev", [](DeviceState& d, std::string_view v) {
         return SetNumber(d.deviceRevision, v, kMaxByte, "device revision");
     }},
    {"swrev", [](DeviceState& d, std::string_view v) {
         return SetNumber(d.softwareRevision, v, kMaxByte, "software revision");
     }},
    {"burst", [](DeviceState& d, std::string_view v) {
         std::uint8_t command = 0;
         Error e = SetNumber(command, v, kMaxByte, "burst command");
         d.burstCommand = command;
         return e;
     }},
    {"burstms", [](DeviceState& d, std::string_view v) {
         // Parsed as a plain count first, because the field is a duration; 0 is within the limit.
         unsigned long ms = 0;
         Error e = SetNumber(ms, v, kMaxPeriodMs, "burst period");
         d.burstPeriod = std::chrono::milliseconds{ms};
         return e;
     }},
    {"pv", [](DeviceState& d, std::string_view v) {
         // Sets the first variable only; the double is narrowed to float when stored.
         const auto value = ParseFraction(v);
         if (!value) {
             return Error("invalid pv \"" + std::string(v) + "\"");
         }
         d.variables[0].value = static_cast<float>(*value);
         return Error();
     }},
    {"wp", [](DeviceState& d, std::string_view v) {
         unsigned long on = 0;
         // The limit of 1 makes the number a flag: 0 and 1 pass, 2 is an error.
         Error e = SetNumber(on, v, 1, "wp (0 or 1)");
         d.writeProtected = on != 0;
         return e;
     }},
    {"coldstart", [](DeviceState& d, std::string_view v) {
         unsigned long on = 0;
         Error e = SetNumber(on, v, 1, "coldstart (0 or 1)");
         d.coldStart = on != 0;
         return e;
     }},
}};

}  // namespace

// Applies the settings from left to right, so the later of two equal keys wins. An empty spec
// changes nothing. On an error the settings before the bad one have already been made:
// "tag=A,foo=1" fails with the tag changed.
std::string ApplyDeviceSettings(DeviceState& device, std::string_view spec) {
    while (!spec.empty()) {
        const std::size_t comma = spec.find(',');
        const std::string_view item = spec.substr(0, comma);
        spec = comma == std::string_view::npos ? std::string_view{} : spec.substr(comma + 1);
        // Only the first '=' separates, so a value may contain more of them. A value cannot
        // contain a comma, since that already ended the item.
        const std::size_t eq = item.find('=');
        if (eq == std::string_view::npos) {
            return "device setting \"" + std::string(item) + "\" needs KEY=VALUE";
        }
        const std::string_view key = item.substr(0, eq);
        const auto it = std::ranges::find(kDeviceKeys, key, &DeviceKey::name);
        if (it == kDeviceKeys.end()) {
            return "unknown device setting \"" + std::string(key) + "\"";
        }
        if (Error e = it->apply(device, item.substr(eq + 1)); !e.empty()) {
            return e;
        }
    }
    return {};
}

namespace {

// "polling=1,tag=TAG1,..." on top of the default device of that position.
Error ParseDevice(std::string_view spec, std::size_t position, DeviceState& device) {
    device = DefaultDevice(position);
    return ApplyDeviceSettings(device, spec);
}

// Program switches ----------------------------------------------------------------------------

constexpr unsigned long kMaxPort = 0xFFFF;
constexpr std::uint16_t kDefaultHartIpPort = 5094;
constexpr std::size_t kMaxSubDevices = 250;
constexpr std::uint8_t kGatewayDeviceType = 0x7F;
constexpr std::uint32_t kGatewayDeviceId = 0xF00001;

enum class Attach { None, Device, SubDevice };

// What the switch handlers share while the arguments are read. deviceSpecs and
// options.descriptionPaths grow together, so that index i means the same device in both. The specs
// are views into the arguments, which must stay alive until MakeDevices has read them.
struct Parse {
    SimulatorOptions options;
    std::size_t deviceCount = 0;  // --devices N
    std::vector<std::string_view> deviceSpecs;
    Attach last = Attach::None;  // what a following --describe describes
};

// An OptionalValue switch leaves the next argument alone if it starts with "--"; a Value switch
// takes it in any case.
enum class Takes { Nothing, Value, OptionalValue };

struct Switch {
    const char* name;
    Takes takes;
    Error (*apply)(Parse& p, std::string_view value);
};

Error FaultRate(Parse& p, std::string_view v) {
    // Without an '=' the whole text is taken as the kind and the rate stays unset. A known kind
    // given alone thus gets the message about the rate, not the one about an unknown kind.
    const std::size_t eq = v.find('=');
    const auto kind = FaultKindFromName(v.substr(0, eq));
    const auto rate = eq == std::string_view::npos ? std::nullopt : ParseFraction(v.substr(eq + 1));
    if (!kind) {
        return "unknown fault kind in \"" + std::string(v) +
               "\" (noreply, checksum, cut, garbage, busy, delayed, wrongcmd, wrongaddr, late)";
    }
    if (!rate || *rate < 0.0 || *rate > 1.0) {
        return "fault rate in \"" + std::string(v) + "\" must be KIND=P with P from 0 to 1";
    }
    // Repeating the switch adds another entry, even for the same kind; nothing is replaced here.
    p.options.faultRates.emplace_back(*kind, *rate);
    return {};
}

// Fills in a complete default gateway first and then lets the given keys override it, so a bare
// --gateway works. Giving the switch again starts over from these defaults, except for the delay,
// which keeps its last value unless it is given again.
Error GatewayOption(Parse& p, std::string_view v) {
    SimulatorOptions& o = p.options;
    o.gateway = true;
    o.gatewayDevice = DefaultDevice(0);
    o.gatewayDevice.tag = "GW1";
    o.gatewayDevice.descriptor = "HARTSIM GATEWAY";
    o.gatewayDevice.deviceType = kGatewayDeviceType;
    o.gatewayDevice.deviceId = kGatewayDeviceId;
    SetLongTag(o.gatewayDevice, "HARTSIM GATEWAY");
    // The delay has to come out first, because ApplyDeviceSettings would refuse it as an unknown
    // setting. "delay=200,tag=GW2" sets the delay to 200 ms and leaves "tag=GW2" for the gateway
    // device.
    auto [rest, error] = SplitOff(v, {"delay"}, [&](std::string_view, std::string_view value) {
        unsigned long ms = 0;
        Error e = SetNumber(ms, value, kMaxPeriodMs, "gateway delay");
        o.gatewayDelay = std::chrono::milliseconds{ms};
        return e;
    });
    if (error.empty()) {
        error = ApplyDeviceSettings(o.gatewayDevice, rest);
    }
    return error.empty() ? Error() : "--gateway: " + error;
}

// Builds the sub-device in a local and adds it to the list only when every key has been accepted.
// Defaults come from its position among the sub-devices, then its own keys or a model replace
// them.
Error SubDevice(Parse& p, std::string_view v) {
    auto& subs = p.options.subDevices;
    if (subs.size() >= kMaxSubDevices) {
        return "at most 250 sub-devices";
    }
    SubDeviceOptions sub;
    sub.state = DefaultDevice(subs.size());
    // Each sub-device has a channel of its own, so it drives its loop at address 0.
    sub.state.pollingAddress = 0;
    sub.state.loopCurrentEnabled = true;
    bool channelGiven = false;
    std::string model;
    auto [rest, error] = SplitOff(v, {"card", "channel", "behind", "model"},
                                  [&](std::string_view key, std::string_view value) {
        // The name is only kept here, because the keys that adjust the model may come before or
        // after it in the spec.
        if (key == "model") {
            model = value;
            return Error();
        }
        if (key == "card") {
            return SetNumber(sub.card, value, kMaxByte, "card");
        }
        if (key == "channel") {
            channelGiven = true;
            return SetNumber(sub.channel, value, kMaxByte, "channel");
        }
        // Only "behind" can be left, as SplitOff calls this for the four listed keys alone. The
        // limit is the number of sub-devices given so far: with two in the list, 2 is accepted and
        // 3 is not. Order on the command line therefore matters.
        Error e = SetNumber(sub.behind, value, subs.size(), "behind (an earlier sub-device)");
        return e;
    });
    // The remaining keys go to ParseModel behind the name: "card=2,model=X,tag=A" is passed on as
    // "X,tag=A". The model's state then replaces the whole default state, including the address
    // and loop current set above, which is why 0 is passed as the polling address. An empty model=
    // counts as no model.
    if (error.empty() && !model.empty()) {
        sub.model.emplace();
        error = ParseModel(model + (rest.empty() ? "" : "," + rest), 0, *sub.model);
        sub.state = sub.model->state;
    } else if (error.empty()) {
        error = ApplyDeviceSettings(sub.state, rest);
    }
    if (!error.empty()) {
        return "--subdevice " + std::string(v) + ": " + error;
    }
    // Two earlier sub-devices with the same behind value give channel 3. The list is below 250 at
    // this point, so the sum fits into a byte.
    if (!channelGiven) {
        // The next free channel behind the same gateway or adapter, from 1.
        sub.channel = static_cast<std::uint8_t>(
            1 + std::ranges::count(subs, sub.behind, &SubDeviceOptions::behind));
    }
    subs.push_back(std::move(sub));
    p.last = Attach::SubDevice;
    return {};
}

// Attaches the file to whatever p.last names, so the switch must come after the device it
// describes. A second --describe for the same device replaces the first path.
Error Describe(Parse& p, std::string_view v) {
    if (v.empty()) {
        return "--describe needs a file name";
    }
    switch (p.last) {
        case Attach::SubDevice:
            // back() has an entry here, because p.last becomes SubDevice only after one was added.
            p.options.subDevices.back().descriptionPath = v;
            break;
        case Attach::Device:
            p.options.descriptionPaths.back() = v;
            break;
        case Attach::None:
            // No device was given yet, so an empty spec creates one with the defaults of its
            // position. The spec and the path are added together to keep both lists the same
            // length.
            p.deviceSpecs.emplace_back();
            p.options.descriptionPaths.emplace_back(v);
            p.last = Attach::Device;
            break;
    }
    return {};
}

// Two models that both end up at this address are refused by CheckAddresses, so a second one needs
// an address of its own.
constexpr std::uint8_t kDefaultModelPolling = 15;

// Leaves p.last unchanged: a --describe after --model still belongs to the last --device or
// --subdevice, or makes a new device if there was none.
Error Model(Parse& p, std::string_view v) {
    ModelOptions model;
    if (Error e = ParseModel(v, kDefaultModelPolling, model); !e.empty()) {
        return "--model " + std::string(v) + ": " + e;
    }
    p.options.models.push_back(std::move(model));
    return {};
}

// A handler sees only the switches before its own, so rules about combinations belong in
// CheckTopology and not here. As with kDeviceKeys, the size must match the number of entries.
constexpr std::array<Switch, 19> kSwitches{{
    {"--devices", Takes::Value,
     [](Parse& p, std::string_view v) {
         const auto n = ParseNumber(v, kMaxDevices);
         // ParseNumber has no lower limit, so 0 is refused here. It must not get through, since a
         // deviceCount of 0 means that --devices was not given.
         if (!n || *n == 0) {
             return Error("--devices takes a number from 1 to 64");
         }
         p.deviceCount = *n;
         return Error();
     }},
    {"--device", Takes::Value,
     [](Parse& p, std::string_view v) {
         // The empty path holds the place for a later --describe and keeps the two lists in step.
         p.deviceSpecs.push_back(v);
         p.options.descriptionPaths.emplace_back();
         p.last = Attach::Device;
         return Error();
     }},
    {"--describe", Takes::Value, Describe},
    {"--model", Takes::Value, Model},
    {"--gateway", Takes::OptionalValue, GatewayOption},
    {"--subdevice", Takes::Value, SubDevice},
    {"--hartip", Takes::OptionalValue,
     [](Parse& p, std::string_view v) {
         // Both branches become an optional, so a missing value gives 5094 and a bad one gives
         // nothing. The limit of 65535 means that the cast below loses no bits.
         const auto port = v.empty() ? kDefaultHartIpPort : ParseNumber(v, kMaxPort);
         if (!port) {
             return Error("--hartip takes a port from 0 to 65535 (0: any free port)");
         }
         p.options.hartIpPort = static_cast<std::uint16_t>(*port);
         return Error();
     }},
    {"--port", Takes::Value,
     [](Parse& p, std::string_view v) {
         p.options.port = v;
         return Error();
     }},
    {"--pace", Takes::Nothing,
     [](Parse& p, std::string_view) {
         p.options.pace = true;
         return Error();
     }},
    {"--preambles", Takes::Value,
     [](Parse& p, std::string_view v) {
         const auto n = ParseNumber(v, kMaxPreambles);
         if (!n || *n < kMinPreambles) {
             return Error("--preambles takes a number from 2 to 30");
         }
         p.options.preambles = *n;
         return Error();
     }},
    {"--fault-rate", Takes::Value, FaultRate},
    {"--seed", Takes::Value,
     [](Parse& p, std::string_view v) { return SetNumber(p.options.seed, v, kMaxSeed, "seed"); }},
    {"--log", Takes::Value,
     [](Parse& p, std::string_view v) {
         p.options.logPath = v;
         return Error();
     }},
    {"--second-master", Takes::Value,
     [](Parse& p, std::string_view v) {
         // 0 is accepted, and CheckTopology treats it like no second master.
         unsigned long ms = 0;
         Error e = SetNumber(ms, v, kMaxPeriodMs, "second-master period");
         p.options.secondMasterPeriod = std::chrono::milliseconds{ms};
         return e;
     }},
    {"--mux", Takes::Value,
     [](Parse& p, std::string_view v) { return AddMux(p.options.muxes, v); }},
    {"--instrument", Takes::Value,
     [](Parse& p, std::string_view v) { return AddMuxInstrument(p.options.muxes, v); }},
    {"--boot-loader", Takes::Nothing,
     [](Parse& p, std::string_view) {
         p.options.bootLoader = true;
         return Error();
     }},
    {"--identities", Takes::Nothing,
     [](Parse& p, std::string_view) {
         p.options.identities = true;
         return Error();
     }},
    {"--help", Takes::Nothing,
     [](Parse& p, std::string_view) {
         // Only sets the flag; the other arguments are still parsed and checked, so a mistake in
         // them is returned instead of the help request.
         p.options.help = true;
         return Error();
     }},
}};

// Refuses switches that contradict each other. It looks at the collected result, so the order in
// which they were given makes no difference.
Error CheckTopology(const Parse& p) {
    const SimulatorOptions& o = p.options;
    // deviceSpecs is also filled by a --describe with no device before it, so that form is refused
    // together with --gateway too. After a --subdevice, --describe adds no spec and passes.
    if (o.gateway && (p.deviceCount != 0 || !p.deviceSpecs.empty())) {
        return "with --gateway, give the devices behind it with --subdevice";
    }
    if (!o.gateway && !o.subDevices.empty()) {
        return "--subdevice needs --gateway";
    }
    if (!o.muxes.empty() &&
        (o.gateway || p.deviceCount != 0 || !p.deviceSpecs.empty() || o.hartIpPort)) {
        return "with --mux, the line's devices are the multiplexers (no --gateway, --devices, "
               "--device or --hartip)";
    }
    if (o.bootLoader && (o.hartIpPort || o.gateway || !o.muxes.empty())) {
        return "--boot-loader runs on device 0 of a serial line (no --hartip, --gateway or --mux)";
    }
    if (o.hartIpPort && (!o.port.empty() || o.pace || o.secondMasterPeriod.count() > 0)) {
        return "--hartip serves UDP: --port, --pace and --second-master are for a serial line";
    }
    return {};
}

// Turns the collected specs or the count into options.devices. The early returns leave that list
// empty, for lines made of a gateway, multiplexers or models alone.
Error MakeDevices(Parse& p) {
    if (p.deviceCount != 0 && !p.deviceSpecs.empty()) {
        return "give either --devices or --device, not both";
    }
    if (p.options.gateway || !p.options.muxes.empty()) {
        return p.options.models.empty() ? Error() : "--model puts instruments on the line: not "
                                                    "with --gateway or --mux";
    }
    if (!p.options.models.empty() && p.deviceSpecs.empty() && p.deviceCount == 0) {
        return {};  // the models are the line's devices
    }
    // Two --device switches give 2, --devices 3 gives 3, and neither of them gives max(0, 1) = 1,
    // a single default device.
    const std::size_t count = p.deviceSpecs.empty() ? std::max<std::size_t>(p.deviceCount, 1)
                                                    : p.deviceSpecs.size();
    // With --device the paths already have this length. With --devices there are none yet, and
    // this adds an empty one for each device.
    p.options.descriptionPaths.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        DeviceState device = DefaultDevice(i);
        // With --devices there are no specs, so each device keeps the defaults of its position.
        if (i < p.deviceSpecs.size()) {
            if (Error e = ParseDevice(p.deviceSpecs[i], i, device); !e.empty()) {
                return "--device " + std::string(p.deviceSpecs[i]) + ": " + e;
            }
        }
        p.options.devices.push_back(device);
    }
    return {};
}

// A polling address two devices would share (a model after the devices it joins).
Error CheckAddresses(const SimulatorOptions& o) {
    std::vector<std::uint8_t> taken;
    // The devices only fill the list. The check runs for each model, against the devices and the
    // models before it.
    for (const DeviceState& d : o.devices) {
        taken.push_back(d.pollingAddress);
    }
    for (const ModelOptions& m : o.models) {
        if (std::ranges::find(taken, m.state.pollingAddress) != taken.end()) {
            return "--model " + m.name + ": polling address " +
                   std::to_string(m.state.pollingAddress) + " is taken";
        }
        taken.push_back(m.state.pollingAddress);
    }
    return {};
}

}  // namespace

// Expects the arguments without the program name, since the first one is looked up as a switch
// like the rest. On an error the options come back as defaults, not half filled.
CommandLineResult ParseCommandLine(std::span<const std::string_view> args) {
    Parse p;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const auto it = std::ranges::find(kSwitches, args[i], &Switch::name);
        if (it == kSwitches.end()) {
            return {{}, "unknown argument \"" + std::string(args[i]) + "\""};
        }
        if (it->takes == Takes::Value && i + 1 >= args.size()) {
            return {{}, std::string(it->name) + " needs a value"};
        }
        // "--gateway --subdevice" leaves the gateway's value empty, while "--hartip 0" takes the
        // 0. A value taken here is skipped by ++i, so it is not looked up as a switch itself.
        const bool valueFollows = i + 1 < args.size() &&
                                  (it->takes == Takes::Value ||
                                   (it->takes == Takes::OptionalValue && !args[i + 1].starts_with("--")));
        const std::string_view value = valueFollows ? args[++i] : std::string_view{};
        if (Error e = it->apply(p, value); !e.empty()) {
            return {{}, e};
        }
    }
    if (Error e = CheckTopology(p); !e.empty()) {
        return {{}, e};
    }
    if (Error e = MakeDevices(p); !e.empty()) {
        return {{}, e};
    }
    if (Error e = CheckAddresses(p.options); !e.empty()) {
        return {{}, e};
    }
    return {std::move(p.options), {}};
}

// Names, limits and defaults are typed out by hand, so a change to kSwitches, kDeviceKeys or a
// constant such as kDefaultHartIpPort needs the same change here. The literals join into one
// before each +, so the functions between them must return std::string for the sum to compile.
std::string UsageText() {
    return "usage: hartsim [options]\n"
           "  --devices N             N default devices at polling addresses 0..N-1\n"
           "  --device KEY=VALUE,...  one device (repeat for more); keys: polling, tag,\n"
           "                          longtag, descriptor, message, mfr, type, id, rev (5-7),\n"
           "                          devrev, swrev, burst (1,2,3,48), burstms, pv, wp, coldstart\n" +
           ModelUsageText() +
           "  --port PATH             serve this serial device instead of a new pseudo-terminal\n"
           "  --pace                  real line timing: 1200 baud, 11 bits a character\n"
           "  --preambles N           preambles before each reply (default 5)\n"
           "  --fault-rate KIND=P     noreply, checksum, cut, garbage, busy, delayed, wrongcmd,\n"
           "                          wrongaddr, late\n"
           "  --seed N                seed for fault rates (default 1)\n"
           "  --second-master MS      another master polls device 0 every MS milliseconds\n"
           "  --log FILE              log every frame (- for standard output)\n"
           "  --identities            before the readiness line, one line per device of the\n"
           "                          line: hartsim: device polling=P mfr=MM type=TT id=IIIIII\n"
           "                          tag=TAG (hexadecimal but the polling address)\n"
           "  --boot-loader           device 0 starts a boot loader on command 129 (sub-command\n"
           "                          2, mode): D, I, M, O, R, P frames on a 64 KiB flash image\n"
           "  --describe FILE         the last --device or --subdevice (or a new device) runs\n"
           "                          the device description FILE\n"
           "  --hartip [PORT]         serve HART-IP on UDP 127.0.0.1:PORT (default 5094, 0: any\n"
           "                          free port) instead of a serial line\n"
           "  --gateway [KEY=VALUE,...]  the line's device is a gateway (device keys, and\n"
           "                          delay=MS for its delayed responses, default 500)\n"
           "  --subdevice KEY=VALUE,...  a device behind the gateway (repeat for more): device\n"
           "                          keys, and card, channel (default: the next from 1) and\n"
           "                          behind=N to sit behind sub-device N, an adapter;\n"
           "                          model=NAME and its keys for a simulated instrument\n" +
           MuxUsageText();
}

}  // namespace kv::hartsim
