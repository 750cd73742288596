/*
 * Answers HART commands for one simulated level transmitter. Install hooks a model into a device
 * on the line, and from then on Execute runs per request: it carries out a pending reset, advances
 * the simulated tank to the request's time, then lets Dispatch pick a shared universal handler or
 * Run. Run is driven by the layout table: gate, decode, Check, store, Act, refresh, encode. Most
 * field values live as big-endian byte strings in m_values, keyed by field name, while level,
 * timers, trims and faults are members that UpdateLiveValues copies into that map. Time moves only
 * with requests, so the process is integrated over the gap since the last one.
 */
#include "Level38900Model.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>
#include <stdexcept>

#include "Level38900Layout.h"
#include "kv/devices/Level38900.h"
#include "kv/hartsim/ByteReader.h"
#include "kv/hartsim/CommandLine.h"
#include "kv/hartsim/DeviceClock.h"
#include "kv/hartsim/LineSimulator.h"
#include "kv/hartsim/SimDevice.h"
#include "kv/hartsim/UniversalCommands.h"

namespace kv::hartsim {

namespace {

using level38900::FindLayout;
using level38900::Gate;
using level38900::Kind;
using level38900::Layout;
using Values = std::map<std::string, std::vector<std::uint8_t>, std::less<>>;

constexpr std::uint8_t kMfg = 101;
constexpr std::uint8_t kType = 101;
constexpr std::uint8_t kUnitInch = 47;
constexpr std::uint8_t kRcTransmitterError = 6;
constexpr std::uint8_t kRcAccessRestricted = 16;
constexpr std::uint8_t kRcWrongMode = 33;
// Used where two end points do not leave a usable span: command 35 and the output current limits
// of 171/242.
constexpr std::uint8_t kRcSpanInvalid = 29;
// Answer to command 36 when the present level lies too close to the lower calibration point.
constexpr std::uint8_t kRcProcessTooHigh = 9;

// Commands whose common handlers answer from the device state (HART 5 layouts).
constexpr std::array<std::uint8_t, 13> kUniversal{0, 6, 11, 12, 13, 14, 15, 16, 17, 18, 19, 38, 48};

// The numbers travel in requests and replies as Device Mode. ChangeMode rejects whatever is above
// kNormal, so a new mode needs a look there as well.
enum Mode : std::uint8_t { kSetup = 0, kManual = 1, kFailsafe = 2, kNormal = 3 };
// Bits of HART Lock Options. While a bit is set, its group of commands needs the matching
// password; while it is clear, the password sent is not compared.
constexpr std::uint8_t kLockModeChange = 0x02;
constexpr std::uint8_t kLockFaultClearing = 0x04;
// 184 is 0xB8, so the controller value already contains both option bits below.
constexpr std::uint8_t kFactoryController = 184;
constexpr std::uint8_t kFactoryDo = 0x08;
constexpr std::uint8_t kFactorySecondOutput = 0x10;

// Fault numbers count from 1, as RaiseFault takes them; the bit index is one less.
constexpr std::size_t kFaultSgRange = 57;
constexpr std::size_t kFaultAutotune = 37;
// Smallest distance in raw counts between two calibration points, shared by the SG check and by
// command 36.
constexpr double kMinRawRange = 5600.0;
// Largest signed 32-bit value, since the raw range ends are stored and read back as std::int32_t.
constexpr double kMaxRawRange = 2147483647.0;

constexpr std::uint8_t kBufferArm = 128;
// 8 pairs of two 16-bit words fill the 32 data bytes of one command 192 reply.
constexpr std::size_t kPairsPerBlock = 8;
constexpr std::int16_t kInvalidWord = -32768;
constexpr std::size_t kMaxSweepPoints = 2000;
constexpr float kSweepLow = 3.6F;
constexpr float kSweepHigh = 20.0F;
constexpr float kMaxSweepStep = 30.0F;

// Raw counts at 0 % and 100 % level. SetDefaults puts the same two numbers into CalibLRV and
// CalibURV, so a new device is calibrated over the full sensor.
constexpr double kSensorEmptyRaw = 120000.0;
constexpr double kSensorFullRaw = 1320000.0;
constexpr std::int32_t kMeterZeroRaw = 180000;
constexpr std::int32_t kMeterSpanRaw = 980000;
// The largest whole number of days whose seconds fit a signed 32-bit count: 24855 days are
// 2147472000 s, one day more exceeds 2147483647.
constexpr std::uint32_t kMaxServiceSeconds = 24855U * 86400U;
// At 100 % output the level rises by (100 - 50) / 5 = 10 % per second.
constexpr double kProcessLagS = 5.0;  // %/s of level per % of controller output off balance
constexpr double kStepS = 0.1;
// One hour at kStepS. A longer gap between requests is still covered in full, but with longer
// steps.
constexpr std::size_t kMaxSteps = 36000;

// Gives the m_values key of a field: with selector "2", "Alarm Time" becomes "Alarm Time#2", while
// the selector field itself and fields of layouts without a selector keep their plain name.
std::string KeyFor(std::string_view name, const Layout& layout, const std::string& selector) {
    std::string key(name);
    if (!layout.selector.empty() && name != layout.selector) {
        key += '#' + selector;
    }
    return key;
}

// Fills from the last byte backwards. A size below 4 drops the high bytes, and a size above 4
// would give leading zeros.
std::vector<std::uint8_t> BigEndian(std::uint32_t value, std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = size; i-- > 0; value >>= 8) {
        bytes[i] = static_cast<std::uint8_t>(value);
    }
    return bytes;
}

// Uses at most the first four bytes, so longer fields can be passed whole; an empty span gives
// 0.0. Bytes 41 A0 00 00 give 20.0.
float AsFloat(std::span<const std::uint8_t> bytes) {
    std::uint32_t bits = 0;
    for (const std::uint8_t b : bytes.first(std::min<std::size_t>(bytes.size(), 4))) {
        bits = bits << 8 | b;
    }
    return std::bit_cast<float>(bits);
}

// Reads a value proposed by a request. The fallback covers fields the request does not carry,
// which lets the checks combine new values with stored ones.
float FloatIn(const Values& values, const std::string& key, float fallback) {
    const auto it = values.find(key);
    return it == values.end() || it->second.size() < 4 ? fallback : AsFloat(it->second);
}

// The valid range can depend on the options fitted, so the same selector byte may be accepted by
// one simulated device and refused by another.
bool ValidSelector(std::string_view selector, std::uint8_t value, const Level38900Options& o) {
    if (selector == "Alarm Selector") {
        return value <= 3;
    }
    if (selector == "User Fault Index") {
        return value == 1 || value == 2;
    }
    if (selector == "DO Under Config") {
        return value <= 1 && (o.discreteOutputs || o.controller);
    }
    if (selector == "AO_type_Selector") {
        // Channel 1 exists on each device; channel 0 needs the second output or the controller.
        return value == 1 || (value == 0 && (o.secondOutput || o.controller));
    }
    return value <= 1;  // AO Channel Selector
}

// Returns an error text, or an empty string on success. The target keeps its value on an error.
std::string Flag(bool& target, std::string_view value, const char* key) {
    if (value != "0" && value != "1") {
        return std::string(key) + " must be 0 or 1";
    }
    target = value == "1";
    return {};
}

// Applies one setting and returns an error text, empty on success. A key that matches none of the
// tests below is parsed as the fault list, so a key added to TakeLevel38900Settings needs its own
// branch here.
std::string Level38900Setting(Level38900Options& o, std::string_view key, std::string_view value) {
    if (key == "firmware") {
        unsigned long firmware = 0;
        if (std::string e = SetNumber(firmware, value, 10104, "firmware (10101-10104)");
            !e.empty()) {
            return e;
        }
        // The call above is given just the upper limit, so the lower one is tested here. The range
        // is narrower than the one the constructor accepts (up to 10199).
        if (firmware < 10101) {
            return "firmware must be 10101 to 10104";
        }
        o.firmware = static_cast<std::uint16_t>(firmware);
        return {};
    }
    if (key == "controller") {
        return Flag(o.controller, value, "controller");
    }
    if (key == "do") {
        return Flag(o.discreteOutputs, value, "do");
    }
    if (key == "ao2") {
        return Flag(o.secondOutput, value, "ao2");
    }
    if (key == "sil") {
        return Flag(o.sil, value, "sil");
    }
    if (key == "failsafe") {
        return Flag(o.failsafe, value, "failsafe");
    }
    if (key == "sgfactory") {
        return Flag(o.factorySgMeter, value, "sgfactory");
    }
    if (key == "autotune") {
        if (value != "ok" && value != "fail") {
            return "autotune must be ok or fail";
        }
        o.autotuneFails = value == "fail";
        return {};
    }
    if (key == "lock") {
        return SetNumber(o.lockOptions, value, 0xFF, "lock (HART Lock Options, 0-255)");
    }
    if (key == "password") {
        // 16 hex digits, as the program's password entry takes them.
        if (value.empty() || value.size() > 16 ||
            value.find_first_not_of("0123456789abcdefABCDEF") != std::string_view::npos) {
            return "password must be 1 to 16 hex digits";
        }
        // The test above leaves 1 to 16 hex digits, which fit 64 bits, so the conversion cannot
        // throw. Fewer digits count as if padded with zeros on the left.
        o.password = std::stoull(std::string(value), nullptr, 16);
        return {};
    }
    // "faults=3:44": raised at power-up
    o.faults.clear();
    // Takes one number per turn: "3:44" gives 3, then "44" remains, and with no further colon the
    // rest becomes empty and the loop ends. An empty value leaves an empty list.
    while (!value.empty()) {
        const std::size_t colon = value.find(':');
        std::size_t fault = 0;
        if (std::string e =
                SetNumber(fault, value.substr(0, colon), kLevel38900Faults, "fault (1-64)");
            !e.empty()) {
            return e;
        }
        // Zero passes the upper limit above but has no bit, and RaiseFault would throw on it
        // later.
        if (fault == 0) {
            return "faults are numbered 1 to 64";
        }
        o.faults.push_back(fault);
        value = colon == std::string_view::npos ? std::string_view{} : value.substr(colon + 1);
    }
    return {};
}

}  // namespace

// The key list and the branches of Level38900Setting belong together: a key listed here without a
// branch there would end up in the fault parser.
std::pair<std::string, std::string> TakeLevel38900Settings(std::string_view settings,
                                                           Level38900Options& options) {
    return SplitOff(settings,
                    {"firmware", "controller", "do", "ao2", "sil", "failsafe", "sgfactory",
                     "autotune", "lock", "password", "faults"},
                    [&](std::string_view key, std::string_view value) {
                        return Level38900Setting(options, key, value);
                    });
}

// The wp setting mentioned at the end is not among the keys taken above; the model sees the jumper
// as writeProtected in the device state.
std::string Level38900UsageText() {
    return "                          level38900: firmware (10101-10104), controller (0/1),\n"
           "                          do, ao2, sil (0/1: options), lock (HART Lock Options),\n"
           "                          password (16 hex digits), failsafe (0/1), sgfactory\n"
           "                          (0/1: 150/101 restores), autotune (ok, fail), faults\n"
           "                          (raised at power-up, e.g. 3:44); wp=1 sets the jumper\n";
}

// Builds the state that the shared universal handlers answer from. It must be given the same
// options as the model, or the revision reported there and the firmware test in Dispatch disagree.
DeviceState Level38900DeviceState(const Level38900Options& options, std::uint8_t polling) {
    if (options.firmware < 10101 || options.firmware > 10199) {
        throw std::invalid_argument("firmware must be 10101 to 10199");
    }
    DeviceState s = DefaultDevice(0);
    s.manufacturerId = kMfg;
    s.deviceType = kType;
    s.privateLabelDistributor = kMfg;
    s.universalRevision = 5;
    // Firmware number = SWRev + 100 TxRev + 10000 hardware major.
    s.hardwareRevision = 1;
    s.deviceRevision = 1;
    // Firmware 10103 gives software revision 3. The range check above keeps the two fixed
    // revisions of 1 true for each accepted number.
    s.softwareRevision = static_cast<std::uint8_t>(options.firmware - 10100);
    // Adding the polling address gives devices at different addresses on one line different ids.
    s.deviceId = 0x038900U + polling;
    s.pollingAddress = polling;
    // By HART 5 convention a device with a nonzero polling address is in multidrop and does not
    // signal on the loop current.
    s.loopCurrentEnabled = polling == 0;
    s.tag = "LT38900";
    s.descriptor = "LEVEL TRANSMITTR";
    s.message = "SIMULATED 38900 LEVEL XMTR";
    s.date = {14, 10, 126};
    s.finalAssemblyNumber = 389001;
    // The same unit serves range, transducer limits and primary variable, so the 7.0 below is 50 %
    // of the 0 to 14 range.
    s.rangeUnits = kUnitInch;
    s.upperRangeValue = 14.0F;
    s.lowerRangeValue = 0.0F;
    s.transducerUnits = kUnitInch;
    s.upperTransducerLimit = 14.0F;
    s.lowerTransducerLimit = 0.0F;
    s.minimumSpan = 0.5F;
    s.damping = 0.2F;
    s.variables[0] = {kUnitInch, 7.0F, kClassNone, {}};
    s.variables[1] = {kUnitDegreeCelsius, 31.5F, kClassTemperature, {}};
    s.variables[2] = {kUnitDegreeCelsius, 24.0F, kClassTemperature, {}};
    s.variables[3] = {kUnitPercent, 50.0F, kClassNone, {}};
    return s;
}

Level38900Model::Level38900Model(Level38900Options options, TimePoint start)
    : m_options(std::move(options)), m_start(start), m_last(start) {
    // Tests m_options because the parameter has been moved from by now.
    if (m_options.firmware < 10101 || m_options.firmware > 10199) {
        throw std::invalid_argument("firmware must be 10101 to 10199");
    }
    SetDefaults();
    // A fault number outside 1 to 64 makes RaiseFault throw, so such options never yield a model.
    for (const std::size_t fault : m_options.faults) {
        RaiseFault(fault);
    }
    // A device does not start in setup mode, so gated writes are refused until command 135 has
    // switched it over.
    m_mode = m_options.failsafe ? kFailsafe : kNormal;
}

Level38900Model::~Level38900Model() = default;

// Creates the model in a shared_ptr because Attach calls shared_from_this. The handlers stored in
// the device hold further owners, so the model lives on if the caller drops the returned pointer.
std::shared_ptr<Level38900Model> Level38900Model::Install(LineSimulator& line, std::size_t index,
                                                          Level38900Options options) {
    auto model = std::make_shared<Level38900Model>(std::move(options), DeviceClock().Now());
    // The mask is registered before the handlers, so password and key bytes are hidden from the
    // first request this model answers.
    line.AddLogMask(&Level38900Model::SecretRanges);
    line.EditDevice(index, [&model](SimDevice& device) { model->Attach(device); });
    return model;
}

// Takes over the union of three command lists, so that Dispatch alone decides what this device
// answers.
void Level38900Model::Attach(SimDevice& device) {
    std::vector<std::uint8_t> numbers(kUniversal.begin(), kUniversal.end());
    for (const Layout& l : level38900::Layouts()) {
        numbers.push_back(l.command);
    }
    // Includes common commands this device may not have. Without a layout they reach Dispatch and
    // get kRcNotImplemented.
    for (const UniversalCommand& u : UniversalCommands()) {
        numbers.push_back(u.number);
    }
    // std::ranges::unique drops just neighbouring duplicates, so the numbers have to be sorted
    // first.
    std::ranges::sort(numbers);
    const auto [first, last] = std::ranges::unique(numbers);
    numbers.erase(first, last);
    for (const std::uint8_t number : numbers) {
        device.SetCommand(number,
                          [self = shared_from_this()](SimDevice& d, const CommandRequest& r) {
                              return self->Execute(d, r);
                          });
    }
}

// ---- values
// --------------------------------------------------------------------------------------

void Level38900Model::SetBytes(std::string_view key, std::vector<std::uint8_t> bytes) {
    // Overwrites a value already there, including its length. The key is copied because the map
    // owns std::string keys; lookups by string_view need no copy.
    m_values[std::string(key)] = std::move(bytes);
}

// The size should match the width of the field in the layout. Run cuts or zero-fills at the end,
// so a number stored with another width would come out with its bytes in the wrong places.
void Level38900Model::SetNumber(std::string_view key, std::uint32_t value, std::size_t size) {
    SetBytes(key, BigEndian(value, size));
}

// Stores the IEEE 754 bit pattern, high byte first, which is how HART sends floats.
void Level38900Model::SetFloat(std::string_view key, float value) {
    SetNumber(key, std::bit_cast<std::uint32_t>(value), 4);
}

// Reads the stored bytes as one unsigned number. A missing key gives 0, a field longer than four
// bytes gives its last four, and a float field gives its bit pattern rather than its value.
std::uint32_t Level38900Model::Number(std::string_view key) const {
    const auto it = m_values.find(key);
    if (it == m_values.end()) {
        return 0;
    }
    std::uint32_t value = 0;
    for (const std::uint8_t b : it->second) {
        value = value << 8 | b;
    }
    return value;
}

// Meant for four-byte fields: a shorter one is not sign-extended, so two bytes FF FF read as
// 65535.
std::int32_t Level38900Model::Signed32(std::string_view key) const {
    return static_cast<std::int32_t>(Number(key));
}

// Leaves RecalcLRV and RecalcURV as they were; Act rewrites those for commands 36, 37 and 150.
void Level38900Model::SetCalibrationRange(std::int32_t lower, std::int32_t upper) {
    SetNumber("CalibLRV", static_cast<std::uint32_t>(lower), 4);
    SetNumber("CalibURV", static_cast<std::uint32_t>(upper), 4);
}

// UpdateLiveValues treats the meter as calibrated when both ends lie strictly inside the
// kNotCalibrated limits, so writing those limits here makes it uncalibrated again.
void Level38900Model::SetSgMeterRange(std::int32_t lower, std::int32_t upper) {
    SetNumber("SGmeterLRV", static_cast<std::uint32_t>(lower), 4);
    SetNumber("SGmeterURV", static_cast<std::uint32_t>(upper), 4);
}

// A missing key reads as 0.0, so a misspelt name shows up as a zero and not as an error.
float Level38900Model::FloatValue(std::string_view key) const {
    const auto it = m_values.find(key);
    return it == m_values.end() ? 0.0F : AsFloat(it->second);
}

// Returns a copy, empty for an unknown key; Run then fills the reply field with zeros.
std::vector<std::uint8_t> Level38900Model::Value(std::string_view key) const {
    const auto it = m_values.find(key);
    return it == m_values.end() ? std::vector<std::uint8_t>{} : it->second;
}

// Fills m_values under the exact names the layouts use, with "#n" added the way KeyFor does it. A
// name that differs by one character would leave the real field answering zeros.
void Level38900Model::SetDefaults() {
    const bool controller = m_options.controller;
    std::vector<std::uint8_t> factory(16, 0);
    // The controller value replaces the option bits instead of being combined with them.
    factory[0] =
        controller ? kFactoryController
                   : static_cast<std::uint8_t>((m_options.discreteOutputs ? kFactoryDo : 0) |
                                               (m_options.secondOutput ? kFactorySecondOutput : 0));
    SetBytes("Factory Options", factory);
    SetBytes("Eng Units Options", std::vector<std::uint8_t>(32, 0));
    SetBytes("zFramSignature", {0x05, 0x00, 'L', 'K'});
    SetNumber("Firmware CRC", 0x3A7C, 2);
    SetBytes("BuildDate", {'2', '0', '2', '6', '-', '1', '0', '-', '1', '4', ' ', ' '});
    SetNumber("controller status", controller ? 1 : 0, 1);
    SetNumber("HART Lock Options", m_options.lockOptions, 1);
    SetNumber("SIL Configuration", m_options.sil ? 1 : 0, 1);
    SetNumber("ErrorCounterLimit", 10, 1);
    SetNumber("UI Language", 0, 1);
    SetNumber("UI Lock Level", 0, 1);
    SetNumber("UI Password Enabled Flag", 0, 1);
    SetNumber("UI password", 1234, 2);
    SetFloat("Alarm Hysteresis", 2.0F);
    // Indexes 0 and 1 are the low alarms, 2 and 3 the high ones, in the range unit.
    // UpdateLevelAlarms and CheckAlarm rely on this order.
    const float thresholds[] = {1.0F, 0.5F, 13.0F, 13.5F};
    for (std::uint32_t i = 0; i < 4; ++i) {
        const std::string n = std::to_string(i);
        // Enables the low alarm at 1.0 and the high alarm at 13.0. Over a 0 to 14 range the
        // simulated swing of 2 to 98 % passes both and stays beyond each for about 18 s, longer
        // than the 5 s delay.
        SetNumber("Alarm Enabled#" + n, i == 0 || i == 2 ? 1 : 0, 1);
        SetFloat("Alarm Threshold#" + n, thresholds[i]);
        SetFloat("Alarm Time#" + n, 5.0F);
    }
    // User faults are numbered from 1, as ValidSelector expects, unlike the channels below, which
    // start at 0.
    for (const char* n : {"1", "2"}) {
        SetNumber(std::string("User Fault FailLowHigh#") + n, 3, 1);
    }
    for (const char* n : {"0", "1"}) {
        const std::string s(n);
        SetNumber("DO Normal State#" + s, 0, 1);
        SetNumber("DO Function#" + s, s == "0" ? 8 : 5, 1);
        SetNumber("DO Modes map#" + s, 0x08, 1);
        SetNumber("DO Fault attributes map#" + s, 0x08, 1);
        SetBytes("DO Detailed Faults Map#" + s, std::vector<std::uint8_t>(16, 0));
        SetNumber("confDirectionFlag#" + s, 1, 1);
        SetFloat("Output Current URV#" + s, 20.0F);
        SetFloat("Output Current LRV#" + s, 4.0F);
        SetNumber("Device Range Values#" + s, 0x0C8033E0U, 4);  // 3200, 13280 counts
        SetNumber("User Range Values#" + s, 0x0C8033E0U, 4);
    }
    SetNumber("Device Range Values", 0x00640FA0U, 4);  // 100, 4000 counts of the signal input
    SetNumber("User Range Values", 0x00640FA0U, 4);
    SetFloat("AO Fail Low Current", 3.6F);
    SetFloat("AO Fail High Current", 21.0F);
    SetNumber("confMountingFlag", 1, 1);
    SetNumber("confServiceFlag", 0, 1);
    SetNumber("RatioFilterStatus", 0, 1);
    SetNumber("SmartFilterStatus", 1, 1);
    SetNumber("A1FilterStatus", 1, 1);
    SetFloat("RatioFilterTimeConstant", 1.0F);
    SetFloat("SmartFilterTimeConstant", 2.0F);
    SetFloat("SmartFilterDeadZone", 1.0F);
    SetFloat("SmartFilterValidateWindow", 3.0F);
    SetFloat("A1FilterTimeConstant", 0.5F);
    SetFloat("SG_CalLevel", 1.0F);
    SetFloat("SG_SerLevel", 1.0F);
    SetFloat("SG_CalInterfaceL", 0.8F);
    SetFloat("SG_CalInterfaceH", 1.0F);
    SetFloat("SG_SerInterfaceL", 0.8F);
    SetFloat("SG_SerInterfaceH", 1.0F);
    SetFloat("SG_CalSGMeter", 1.0F);
    SetFloat("SG_CalSGMeterFactory", 0.998F);
    SetNumber("CalibLRV", 120000, 4);
    SetNumber("CalibURV", 1320000, 4);
    SetNumber("RecalcLRV", 120000, 4);
    SetNumber("RecalcURV", 1320000, 4);
    // The meter starts uncalibrated, so SG_SerSGMeter reads 0 until command 204 or 150/101 has set
    // both ends.
    SetNumber("SGmeterLRV", static_cast<std::uint32_t>(kNotCalibratedLow), 4);
    SetNumber("SGmeterURV", static_cast<std::uint32_t>(kNotCalibratedHigh), 4);
    SetFloat("Disp Vol", 1.6F);
    SetNumber("Disp Vol Units", 41, 1);
    SetFloat("Disp Weight", 2.3F);
    SetNumber("Disp Weight Units", 61, 1);
    SetFloat("Disp Height", 356.0F);
    SetNumber("Disp Height Units", 49, 1);
    SetFloat("Disp Diameter", 76.0F);
    for (const auto& [key, value] : {std::pair{"Chamber Type", 1},
                                     {"Materials", 2},
                                     {"Force", 1},
                                     {"Arm Length", 4},
                                     {"Displacer Options", 1},
                                     {"General Options", 0},
                                     {"Chamber Options", 2}}) {
        SetNumber(key, static_cast<std::uint32_t>(value), 1);
    }
    SetFloat("ZeroShift", 0.0F);
    SetFloat("ReducedSpan", 0.0F);
    SetFloat("Process Temperature", 20.0F);
    SetNumber("Service Interval", 365U * 86400U, 4);
    SetNumber("LocalSP Units", kUnitPercent, 1);
    SetNumber("P Count", 5, 1);
    SetFloat("Initial SP", 50.0F);
    SetFloat("Local Setpoint", 50.0F);
    SetNumber("Change LocalSP", 0, 1);
    SetFloat("Lower SP", 0.0F);
    SetFloat("Upper SP", 100.0F);
    SetNumber("P", 150, 2);
    SetNumber("I", 100, 2);
    SetNumber("D", 0, 2);
    SetNumber("Kd", 10, 1);
    SetNumber("Beta", 0, 1);
    SetFloat("Lower SP Limit", 5.0F);
    SetFloat("Upper SP Limit", 95.0F);
    SetFloat("Lower Alarm", 10.0F);
    SetFloat("Upper Alarm", 90.0F);
    SetNumber("Output Rate Limit", 100, 2);
    SetNumber("Reset Bias", 8192, 2);
    SetNumber("LC Flags", 0x21, 1);  // setpoint tracking, setpoint scaled to the level range
    SetNumber("Dead Band", 0, 2);
    SetFloat("Ratio Gain", 1.0F);
    SetFloat("Ratio Bias", 0.0F);
    SetNumber("Tempr Units#0", kUnitDegreeCelsius, 1);
    SetNumber("Tempr Units#1", kUnitDegreeCelsius, 1);
}

// ---- faults and modes
// ------------------------------------------------------------------------------

void Level38900Model::RaiseFault(std::size_t fault) {
    if (fault == 0 || fault > kLevel38900Faults) {
        throw std::out_of_range("faults are numbered 1 to 64");
    }
    // Fault n is bit n - 1, lowest bit first in each byte: fault 9 is bit 0 of byte 1, fault 57 is
    // bit 0 of byte 7.
    const std::size_t bit = fault - 1;
    m_current[bit / 8] |= static_cast<std::uint8_t>(1U << (bit % 8));
    // History is set along with the current bit but outlives it: SetFaultBit clears the current
    // bit alone, and history goes with command 138 (flag 1) or 197.
    m_history[bit / 8] |= static_cast<std::uint8_t>(1U << (bit % 8));
}

bool Level38900Model::FaultActive(std::size_t fault) const {
    // A number out of range is simply not active here, whereas RaiseFault throws on it.
    if (fault == 0 || fault > kLevel38900Faults) {
        return false;
    }
    const std::size_t bit = fault - 1;
    return (m_current[bit / 8] >> (bit % 8) & 1U) != 0;
}

// Compares the last password received with the configured one, byte for byte. Commands 135, 138
// and 197 must therefore store theirs before calling this; until one of them has come, the stored
// value is empty and cannot equal eight bytes.
bool Level38900Model::PasswordMatches() const {
    const std::vector<std::uint8_t> want = [&] {
        auto high = BigEndian(static_cast<std::uint32_t>(m_options.password >> 32), 4);
        const auto low = BigEndian(static_cast<std::uint32_t>(m_options.password), 4);
        high.insert(high.end(), low.begin(), low.end());
        return high;
    }();
    return Value("Device Password") == want;
}

// ---- live values
// -------------------------------------------------------------------------------------

float Level38900Model::LevelPercent() const {
    return m_levelPercent;
}

// 50 % gives 120000 + 1200000 * 50 / 100 = 720000 counts.
std::int32_t Level38900Model::RawCount(float levelPercent) const {
    // The sensor's own counts: they do not depend on the calibration.
    return static_cast<std::int32_t>(
        std::lround(kSensorEmptyRaw + (kSensorFullRaw - kSensorEmptyRaw) * levelPercent / 100.0));
}

// The sources have a fixed priority: a current set by command 40, then the fail-low current in
// failsafe mode, then the controller output, then the level.
float Level38900Model::OutputCurrent() const {
    // Zero stands for "not fixed", which is also how command 40 with 0 mA releases the loop.
    if (m_fixedCurrent != 0.0F) {
        return m_fixedCurrent;
    }
    if (m_mode == kFailsafe) {
        return FloatValue("AO Fail Low Current");
    }
    const bool controlling = m_options.controller && Number("controller status") != 0;
    double percent = controlling ? m_outputPercent : m_levelPercent;
    // The reverse direction applies to the level signal and not to a controller output.
    if (!controlling && Number("confDirectionFlag#1") == 0) {
        percent = 100.0 - percent;
    }
    const double low = FloatValue("Output Current LRV#1");
    const double high = FloatValue("Output Current URV#1");
    // With limits of 4 and 20 mA, 25 % gives 4 + 16 * 0.25 = 8 mA. The clamp keeps the result
    // between the two configured limits.
    return static_cast<float>(low + (high - low) * std::clamp(percent, 0.0, 100.0) / 100.0);
}

// Example with gain 1.5, reset 10 s, setpoint 60, level 50, integral 50 and a step of 0.1 s: the
// integral grows by 1.5 * 10 * 0.1 / 10 = 0.15, the output becomes 65.15 %, and the level rises by
// 15.15 * 0.1 / 5 = 0.303 %.
void Level38900Model::StepController(double seconds) {
    // An integrating process (the tank) under a PI controller with the setpoint in % of range.
    const double setpoint =
        std::clamp(static_cast<double>(FloatValue("Local Setpoint")), 0.0, 100.0);
    const double gain = Number("P") / 100.0;
    const double reset = Number("I") / 10.0;  // s
    const double error = setpoint - m_levelPercent;
    // A reset time of 0 switches the integral part off, which also avoids the division by zero.
    // The clamp stops the integral from running away while the output is saturated.
    if (reset > 0.0) {
        m_integral = std::clamp(m_integral + gain * error * seconds / reset, 0.0, 100.0);
    }
    m_outputPercent =
        static_cast<float>(std::clamp(50.0 + gain * error + (m_integral - 50.0), 0.0, 100.0));
    // An output of 50 % balances the tank, so the level stands still there. It uses the output
    // just computed.
    m_levelPercent = static_cast<float>(
        std::clamp(m_levelPercent + (m_outputPercent - 50.0) * seconds / kProcessLagS, 0.0, 100.0));
}

// Brings procedures, level, alarms and counters up to now, in steps small enough for the
// controller and for the alarm delays. Execute calls it before the command is handled, so the
// command sees the state at its own time.
void Level38900Model::Advance(SimDevice& device, TimePoint now) {
    // Tested before the early return, so a procedure that is due ends even when no time has passed
    // since the last request.
    if (m_procedure != Procedure::None && now - m_procedureStart >= m_procedureLength) {
        FinishProcedure();
    }
    const double elapsed = std::chrono::duration<double>(now - m_last).count();
    // A clock that stands still or runs backwards changes nothing, and m_last keeps the later
    // time.
    if (elapsed <= 0.0) {
        return;
    }
    // Moved before the work below because UpdateLiveValues derives its time from m_last.
    m_last = now;
    const bool controlling =
        m_options.controller && Number("controller status") != 0 && m_mode == kNormal;
    // The added 1 gives at least one step and keeps each step at or below kStepS until the cap
    // applies: 0.25 s gives 3 steps of about 0.083 s.
    const std::size_t steps = std::min(kMaxSteps, static_cast<std::size_t>(elapsed / kStepS) + 1);
    const double step = elapsed / static_cast<double>(steps);
    // Seconds from the model's start to the beginning of this gap. The tank curve is a function of
    // this absolute time, so the level does not depend on how often requests arrive.
    const double t0 = std::chrono::duration<double>(now - m_start).count() - elapsed;
    for (std::size_t i = 1; i <= steps; ++i) {
        // With the controller option but outside normal mode, or with the controller status at 0,
        // neither branch runs and the level holds its value.
        if (controlling) {
            StepController(step);
        } else if (!m_options.controller) {
            // A tank that fills and drains over two minutes.
            const double t = t0 + step * static_cast<double>(i);
            // Swings between 2 and 98 %, far enough to pass both the 5 % and the 95 % mark below,
            // so each cycle counts as a filling.
            m_levelPercent =
                static_cast<float>(50.0 + 48.0 * std::sin(2.0 * std::numbers::pi * t / 120.0));
        }
        // Each step passes its own time, the last one exactly now, so an alarm delay that runs out
        // in the middle of a long gap is measured correctly.
        UpdateLevelAlarms(
            now - std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                      std::chrono::duration<double>(step * static_cast<double>(steps - i))));
        // 100 % would give band 10, so it is counted in the last band, 90 to 99.
        const std::size_t band =
            std::min<std::size_t>(9, static_cast<std::size_t>(m_levelPercent / 10.0F));
        m_bandSeconds[band] += step;
        if (m_levelPercent >= 95.0F) {
            m_fullSeconds += step;
            // A filling counts once on reaching 95 %, and only if the level has been at 5 % or
            // below since the previous one. Ripple around 95 % is therefore not counted again.
            if (m_wasLow) {
                ++m_fillings;
                m_wasLow = false;
            }
        } else if (m_levelPercent <= 5.0F) {
            m_emptySeconds += step;
            m_wasLow = true;
        }
    }
    m_workSeconds += elapsed;
    m_serviceSeconds += elapsed;
    UpdateLiveValues(device);
}

// Clearing touches the current bits alone, so the history still shows that the fault occurred.
// This path has no range check: the fault number must be 1 to 64.
void Level38900Model::SetFaultBit(std::size_t fault, bool active) {
    if (active) {
        RaiseFault(fault);
        return;
    }
    const std::size_t bit = fault - 1;
    m_current[bit / 8] &= static_cast<std::uint8_t>(~(1U << (bit % 8)));
}

// An alarm has three zones: beyond the threshold its delay runs, back past threshold and
// hysteresis it clears, and in between it keeps its state. With a span of 14 and 2 % hysteresis
// the low alarm at 1.0 starts below 1.0 and clears above 1.28.
void Level38900Model::UpdateLevelAlarms(TimePoint at) {
    constexpr std::size_t kFirstAlarmFault = 7;  // Low Alarm #1, #2, High Alarm #1, #2
    // m_lower and m_span are copies taken by UpdateLiveValues, so a new range counts here once
    // that has run.
    const float position = m_lower + m_span * m_levelPercent / 100.0F;
    const float hysteresis = FloatValue("Alarm Hysteresis") / 100.0F * std::fabs(m_span);
    for (std::size_t i = 0; i < m_alarmSince.size(); ++i) {
        const std::string n = std::to_string(i);
        const float threshold = FloatValue("Alarm Threshold#" + n);
        const bool low = i < 2;
        const bool beyond = low ? position < threshold : position > threshold;
        const bool back =
            low ? position > threshold + hysteresis : position < threshold - hysteresis;
        const std::size_t fault = kFirstAlarmFault + i;
        // A disabled alarm is treated like one that has cleared: its timer restarts from nothing
        // when it is enabled again.
        if (Number("Alarm Enabled#" + n) == 0 || back) {
            m_alarmSince[i].reset();
            SetFaultBit(fault, false);
            continue;
        }
        // The timer is not reset here either, so a short return into this zone does not restart
        // the delay.
        if (!beyond) {
            continue;  // inside the hysteresis: as it was
        }
        // Remembers the first moment beyond the threshold; later steps measure the delay from
        // there.
        if (!m_alarmSince[i]) {
            m_alarmSince[i] = at;
        }
        const auto delay = std::chrono::duration<double>(FloatValue("Alarm Time#" + n));
        if (at - *m_alarmSince[i] >= delay) {
            SetFaultBit(fault, true);
        }
    }
}

// Recomputes the derived fields from the members and the device state, overwriting what a request
// or handler left under those keys. It advances nothing, so it can run several times per request:
// after the time step, after Act and once more at the end of Execute.
void Level38900Model::UpdateLiveValues(SimDevice& device) {
    DeviceState& s = device.State();
    const double t = std::chrono::duration<double>(m_last - m_start).count();
    const float span = s.upperRangeValue - s.lowerRangeValue;
    m_span = span;
    SetNumber("Position Units", s.rangeUnits, 1);
    SetNumber("DeviceID", s.deviceId, 3);
    m_lower = s.lowerRangeValue;
    SetFloat("Position", s.lowerRangeValue + span * m_levelPercent / 100.0F);
    const float current = OutputCurrent();
    SetFloat("Signal", current);
    // Relative to a fixed 4 to 20 mA scale, whatever the output limits: 12 mA is 50 %, and 3.6 mA
    // is -2.5 %.
    SetFloat("Signal Percent", (current - 4.0F) / 16.0F * 100.0F);
    const float electronics = static_cast<float>(31.5 + 1.5 * std::sin(t / 90.0));
    const float sensor = static_cast<float>(24.0 + 2.0 * std::sin(t / 150.0));
    SetFloat("Current Temperature#0", electronics);
    SetFloat("Current Temperature#1", sensor);
    // Two floats in one field, the electronics value first and the sensor value second.
    SetBytes("Min Temperature", [&] {
        auto b = BigEndian(std::bit_cast<std::uint32_t>(30.0F), 4);
        const auto c = BigEndian(std::bit_cast<std::uint32_t>(22.0F), 4);
        b.insert(b.end(), c.begin(), c.end());
        return b;
    }());
    SetBytes("Max Temperature", [&] {
        auto b = BigEndian(std::bit_cast<std::uint32_t>(33.0F), 4);
        const auto c = BigEndian(std::bit_cast<std::uint32_t>(26.0F), 4);
        b.insert(b.end(), c.begin(), c.end());
        return b;
    }());
    SetFloat("Coupling Value",
             m_heldCoupling.value_or(static_cast<float>(1.2 + 0.8 * std::sin(t / 20.0))));
    const std::int32_t raw = RawCount(m_levelPercent);
    // Rounds and goes through std::int32_t, so negative values are stored in two's complement.
    const auto set32 = [this](const char* key, double value) {
        SetNumber(key, static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(value))),
                  4);
    };
    // 1/256 degree per count, so 31.5 becomes 8064; the TC fields below use hundredths, giving
    // 3150.
    set32("TMP100 Main", electronics * 256.0);
    set32("TMP100 Sensor", sensor * 256.0);
    set32("TC Main Tempr", electronics * 100.0);
    set32("TC Sensor Tempr", sensor * 100.0);
    set32("AMRVoltage", 1650000.0 + raw / 4.0);
    set32("AMROutput", raw);
    set32("AMRRatio", raw / 2.0);
    set32("AMRTCompMain", raw + (electronics - 25.0) * 12.0);
    set32("AMRTCompSensor", raw + (sensor - 25.0) * 9.0);
    set32("AMRLinearized", raw);
    // Thousandths of a mA: 4 mA is stored as 4000.
    set32("Loop Current", current * 1000.0);
    set32("Loop Current TC", (current + m_zeroTrim) * 1000.0);
    set32("V Loop", 2400.0);
    set32("V Loop TC", 2400.0);
    set32("VS Diag", 3300.0);
    set32("V HART", 1200.0);
    set32("V Core", 1800.0);
    // Without a fixed value of its own the second output follows the loop current.
    const float secondary = m_fixedSecondary != 0.0F ? m_fixedSecondary : current;
    // 4 mA is 3200 counts and 20 mA is 3200 + 16 * 630 = 13280, the same pair as in the default
    // Device Range Values.
    const std::uint32_t rawPrimary =
        static_cast<std::uint32_t>(std::lround(3200 + (current - 4.0F) * 630.0F));
    // The same count goes into both 16-bit halves.
    SetNumber("RawAO", (rawPrimary & 0xFFFFU) | (rawPrimary << 16 & 0xFFFF0000U), 4);
    // The second output comes first, then the primary one, each with its trim added and in
    // thousandths of a mA.
    SetBytes("AOpreTC", [&] {
        auto b = BigEndian(
            static_cast<std::uint32_t>(std::lround((secondary + m_secondaryTrim) * 1000.0F)), 4);
        const auto c =
            BigEndian(static_cast<std::uint32_t>(std::lround((current + m_zeroTrim) * 1000.0F)), 4);
        b.insert(b.end(), c.begin(), c.end());
        return b;
    }());
    // Both ends have to be set; a meter with just its zero point done still reads 0 below.
    const bool meterCalibrated =
        Signed32("SGmeterLRV") > kNotCalibratedLow && Signed32("SGmeterURV") < kNotCalibratedHigh;
    SetFloat("SG_SerSGMeter", meterCalibrated
                                  ? FloatValue("SG_CalSGMeter") *
                                        static_cast<float>(1.0 + 0.002 * std::sin(t / 30.0))
                                  : 0.0F);
    // Reads back the Position stored above, so it has to stay after it. The switch compares
    // directly with the first high alarm threshold, without hysteresis or delay.
    SetNumber("DO Switch State", FloatValue("Position") > FloatValue("Alarm Threshold#2") ? 1 : 0,
              1);
    SetNumber("dgNumberFilling", m_fillings, 4);
    SetNumber("dgTimeFull", static_cast<std::uint32_t>(m_fullSeconds), 4);
    SetNumber("dgTimeEmpty", static_cast<std::uint32_t>(m_emptySeconds), 4);
    SetNumber("dgTimeWorking", static_cast<std::uint32_t>(m_workSeconds), 4);
    for (std::size_t b = 0; b < m_bandSeconds.size(); ++b) {
        // Builds names from dgTime_0to9_Percent upwards in steps of ten; they must match the
        // layout's field names.
        const std::string key =
            "dgTime_" + std::to_string(b * 10) + "to" + std::to_string(b * 10 + 9) + "_Percent";
        SetNumber(key, static_cast<std::uint32_t>(m_bandSeconds[b]), 4);
    }
    SetNumber("Time Since Service", static_cast<std::uint32_t>(m_serviceSeconds), 4);
    if (m_procedure == Procedure::None) {
        SetNumber("Percent Complete", 0, 1);
        SetNumber("Process Id", 0, 1);
    } else {
        const double done = std::chrono::duration<double>(m_last - m_procedureStart).count() /
                            std::chrono::duration<double>(m_procedureLength).count();
        // Held at 99 while the procedure is still set. Once it has ended, the branch above reports
        // 0 for both fields.
        SetNumber("Percent Complete",
                  static_cast<std::uint32_t>(std::clamp(done * 100.0, 0.0, 99.0)), 1);
        // The numeric value of the Procedure enumerator goes out to the host, so renumbering the
        // enum changes replies.
        SetNumber("Process Id", static_cast<std::uint32_t>(m_procedure), 1);
    }
    SetNumber("Device Mode", m_mode, 1);
    SetBytes("CurrentStatus", {m_current.begin(), m_current.end()});
    SetBytes("HistoryStatus", {m_history.begin(), m_history.end()});
}

// Says whether a read should repeat the previous block, to imitate a device that is slow to fill
// its buffer. With muxStaleReads at 2, the first two reads of a tag are stale and later reads of
// the same tag are fresh; a different tag starts the count again.
bool Level38900Model::StaleBlock(std::uint32_t tag) {
    if (tag != m_staleTag) {
        m_staleTag = tag;
        m_staleReads = 0;
    }
    if (m_staleReads >= m_options.muxStaleReads) {
        return false;
    }
    ++m_staleReads;
    return true;
}

// Applies the outcome of a procedure that ran its full time. Command 253 and a restart set
// Procedure::None directly, so a stopped autotune leaves the filter values alone. A sweep has
// nothing to apply, since its samples are computed at the start.
void Level38900Model::FinishProcedure() {
    if (m_procedure == Procedure::Autotune) {
        if (m_options.autotuneFails) {
            RaiseFault(kFaultAutotune);
        } else {
            // A successful run clears the current autotune fault; its history bit stays.
            const std::size_t bit = kFaultAutotune - 1;
            m_current[bit / 8] &= static_cast<std::uint8_t>(~(1U << (bit % 8)));
            SetFloat("SmartFilterTimeConstant", 2.5F);
            SetFloat("SmartFilterDeadZone", 1.5F);
            SetFloat("SmartFilterValidateWindow", 4.0F);
        }
    }
    m_procedure = Procedure::None;
}

// ---- commands
// ------------------------------------------------------------------------------------------

CommandResult Level38900Model::Execute(SimDevice& device, const CommandRequest& request) {
    // Command 42 just marks the reset. It is carried out when the next command arrives, so the
    // reply to 42 itself still goes out normally.
    if (m_resetPending) {
        m_resetPending = false;
        m_fixedCurrent = 0.0F;
        m_fixedSecondary = 0.0F;
        m_procedure = Procedure::None;
        device.Restart();
    }
    Advance(device, request.now);
    CommandResult result = Dispatch(device, request);
    // Option to cut the reply of command 136 short; 0 leaves it whole.
    if (request.command == 136 && m_options.statusReplyLength != 0 &&
        result.data.size() > m_options.statusReplyLength) {
        result.data.resize(m_options.statusReplyLength);
    }
    // The universal handlers change the device state without passing through Run, so the derived
    // fields are refreshed once more here.
    UpdateLiveValues(device);
    DeviceState& s = device.State();
    // The count is the destination's size, so the status in the reply holds the lowest fault
    // numbers and m_current must be at least that long.
    std::copy_n(m_current.begin(), s.deviceSpecificStatus.size(), s.deviceSpecificStatus.begin());
    // History does not count: clearing the last current fault also clears the more-status bit.
    const bool faulted = std::ranges::any_of(m_current, [](std::uint8_t b) { return b != 0; });
    s.extraStatusBits = static_cast<std::uint8_t>(
        (faulted ? kStatusMoreStatus : 0) | (m_fixedCurrent != 0.0F ? kStatusLoopCurrentFixed : 0));
    return result;
}

// Resolves command and sub-command to a layout and decides who answers. The tests run from
// "unknown" through "too new" to the gate.
CommandResult Level38900Model::Dispatch(SimDevice& device, const CommandRequest& request) {
    int sub = level38900::kNoSub;
    std::span<const std::uint8_t> data = request.data;
    std::vector<std::uint8_t> prefix;
    if (level38900::HasSubCommands(request.command)) {
        ByteReader in(data);
        const std::uint8_t number = in.U8();
        sub = number;
        // The sub-command byte is echoed as the first reply byte and cut from the data, so the
        // layout's fields begin right after it.
        prefix.push_back(number);
        data = data.subspan(1);
    }
    const Layout* layout = FindLayout(request.command, sub);
    if (layout == nullptr) {
        // An unknown command is not implemented, while an unknown sub-command of a known command
        // is an invalid selection.
        return {sub == level38900::kNoSub ? kRcNotImplemented : kRcInvalidSelection, {}};
    }
    // With firmware 10102, a layout that needs 10103 answers as if the command did not exist.
    if (layout->firmware > m_options.firmware) {
        return {kRcNotImplemented, {}};
    }
    if (std::ranges::find(kUniversal, request.command) != kUniversal.end()) {
        // The shared handlers do not know this device's modes and procedures, so the gate is
        // applied before they are called.
        if (layout->gate == Gate::Config) {
            if (const std::uint8_t refused = Refusal(device, *layout); refused != kRcSuccess) {
                return {refused, {}};
            }
        }
        // The result is used without a null test, so each number in kUniversal must have a HART 5
        // handler. The handler gets the whole request and decodes it itself.
        return FindUniversalCommand(request.command, 5)->handler(device, request);
    }
    return Run(device, *layout, data, std::move(prefix));
}

// The order decides which code the host sees: write protection first, then a running procedure,
// then the mode. Manual mode is refused just like normal mode; reads pass in each state.
std::uint8_t Level38900Model::Refusal(const SimDevice& device, const Layout& layout) const {
    if (layout.gate != Gate::Config || layout.kind == Kind::Read) {
        return kRcSuccess;
    }
    if (device.State().writeProtected) {
        return kRcWriteProtected;
    }
    if (m_procedure != Procedure::None) {
        return kRcBusy;
    }
    return m_mode == kSetup ? kRcSuccess : kRcWrongMode;
}

// The reply parameter may already hold the echoed sub-command byte; the reply fields are appended
// to it.
CommandResult Level38900Model::Run(SimDevice& device, const Layout& layout,
                                   std::span<const std::uint8_t> data,
                                   std::vector<std::uint8_t> reply) {
    if (const std::uint8_t refused = Refusal(device, layout); refused != kRcSuccess) {
        return {refused, {}};
    }
    // Every field is read before anything changes, so a short request (5) changes nothing.
    ByteReader in(data);
    // Stays empty until the selector field has been read, so that field has to come before those
    // that depend on it.
    std::string selector;
    Values incoming;
    for (const level38900::Field& field : layout.request) {
        const auto bytes = in.Bytes(field.size);
        if (!layout.selector.empty() && field.name == layout.selector) {
            // Refused before keys are built from it, so m_values does not gain entries for
            // channels that do not exist.
            if (!ValidSelector(layout.selector, bytes[0], m_options)) {
                return {kRcInvalidSelection, {}};
            }
            selector = std::to_string(bytes[0]);
        }
        incoming[KeyFor(field.name, layout, selector)] = {bytes.begin(), bytes.end()};
    }
    // Runs before the new values are stored, so it can compare them with the old ones still in
    // m_values.
    if (const std::uint8_t rc = Check(layout, selector, incoming); rc != kRcSuccess) {
        return {rc, {}};
    }
    // Stored before Act, which reads its inputs from m_values. A refusal that must keep the old
    // values belongs in Check.
    for (auto& [key, bytes] : incoming) {
        m_values[key] = std::move(bytes);
    }
    if (const std::uint8_t rc = Act(device, layout, selector); rc != kRcSuccess) {
        return {rc, {}};
    }
    // Reached after success alone, so a refused write does not raise the configuration-changed
    // flag.
    if (layout.gate == Gate::Config && layout.kind != Kind::Read) {
        device.MarkConfigChanged();
    }
    // The reply is read from m_values, so the effects of Act must be copied there first. Refresh
    // comes after, as it builds on stored values.
    UpdateLiveValues(device);
    Refresh(device, layout, selector);
    for (const level38900::Field& field : layout.reply) {
        auto bytes = Value(KeyFor(field.name, layout, selector));
        // Brings the value to the width of the field by cutting or adding zeros at the end; a
        // field that was never set answers zeros.
        bytes.resize(field.size);
        reply.insert(reply.end(), bytes.begin(), bytes.end());
    }
    return {kRcSuccess, std::move(reply)};
}

// Check calls this for command 135, so the mode has already changed when Act runs. The second byte
// must be the complement: 0 goes with 255, 3 with 252. Failsafe cannot be requested.
std::uint8_t Level38900Model::ChangeMode(std::uint8_t mode, std::uint8_t inverse) {
    if (mode > kNormal || mode == kFailsafe || inverse != 255 - mode) {
        return kRcInvalidSelection;
    }
    if ((Number("HART Lock Options") & kLockModeChange) != 0 && !PasswordMatches()) {
        return kRcAccessRestricted;
    }
    // The request is accepted, but the mode stays as it is.
    if (m_modeHeld) {
        return kRcSuccess;
    }
    if (mode == kNormal && m_options.controller && (Number("LC Flags") & 0x01) != 0) {
        // Setpoint tracking: normal mode starts from the present level.
        SetFloat("Local Setpoint", m_levelPercent);
        // With the error at zero and the integral set to the present output, the first controller
        // step gives 50 + 0 + (output - 50), the same output again, so the switch causes no jump.
        m_integral = m_outputPercent;
    }
    m_mode = mode;
    // A current fixed by command 40 ends with each accepted change, including one to manual mode.
    m_fixedCurrent = 0.0F;
    return kRcSuccess;
}

// Checks whether the raw calibration range, scaled by service SG over calibration SG, stays
// usable. Values missing from the request are taken from m_values, so sub-commands that send part
// of the set are checked against the rest.
std::uint8_t Level38900Model::CheckSg(std::uint8_t sub, const Values& in) {
    const auto value = [&](const char* name) { return FloatIn(in, name, FloatValue(name)); };
    double cal = 0.0;
    double ser = 0.0;
    // Sub-commands 0 and 1 use the level SG; the others use the difference between the two
    // interface SG.
    if (sub == 0 || sub == 1) {
        cal = value("SG_CalLevel");
        ser = value("SG_SerLevel");
    } else {
        cal = value("SG_CalInterfaceH") - value("SG_CalInterfaceL");
        ser = value("SG_SerInterfaceH") - value("SG_SerInterfaceL");
    }
    // A zero or negative SG (or SG difference) has no raw range at all.
    if (!(cal > 0.0) || !(ser > 0.0)) {
        return kRcParameterTooSmall;
    }
    const double span =
        std::fabs(static_cast<double>(Signed32("CalibURV")) - Signed32("CalibLRV"));
    // A span of 1200000 counts with service SG 0.8 and calibration SG 1.0 gives 960000.
    std::vector<double> ranges{span * ser / cal};
    if (sub == 0) {
        // The transmitter takes the two level SG one after the other: the range with either
        // one changed alone must hold too.
        ranges.push_back(span * ser / FloatValue("SG_CalLevel"));
        ranges.push_back(span * FloatValue("SG_SerLevel") / cal);
    }
    for (const double range : ranges) {
        // The negated comparison also catches NaN, which a plain "less than" would let through.
        if (!(range >= kMinRawRange) || range > kMaxRawRange) {
            // The fault is raised although the request is refused and its values are not stored.
            RaiseFault(kFaultSgRange);
            return range > kMaxRawRange ? kRcParameterTooLarge : kRcParameterTooSmall;
        }
    }
    return kRcSuccess;
}

// Checks the delay of the alarm being written and its distance to the alarms on the other side,
// using request values where present and stored ones otherwise.
std::uint8_t Level38900Model::CheckAlarm(const std::string& selector, const Values& in) {
    const auto threshold = [&](int i) {
        const std::string key = "Alarm Threshold#" + std::to_string(i);
        return FloatIn(in, key, FloatValue(key));
    };
    const auto enabled = [&](int i) {
        const std::string key = "Alarm Enabled#" + std::to_string(i);
        const auto it = in.find(key);
        return (it != in.end() ? it->second.at(0) : Number(key)) != 0;
    };
    const std::string timeKey = "Alarm Time#" + selector;
    const float time = FloatIn(in, timeKey, 1.0F);
    if (time < 1.0F || time > 600.0F || !std::isfinite(time)) {
        // NaN is not less than 1.0, so it is reported as too large together with infinity and
        // values above 600.
        return time < 1.0F ? kRcParameterTooSmall : kRcParameterTooLarge;
    }
    // ValidSelector has limited the selector to 0 to 3, so the conversion cannot fail.
    const int written = std::stoi(selector);
    const double span = std::fabs(static_cast<double>(m_span));
    const double hysteresis = FloatValue("Alarm Hysteresis") / 100.0 * span;
    for (int low = 0; low < 2; ++low) {
        for (int high = 2; high < 4; ++high) {
            // Looks only at pairs that include the written alarm, and only if both are enabled.
            // With 0.28 hysteresis and the high alarm at 13.0, a low threshold of 12.8 is refused,
            // since 13.08 is not below 13.0.
            if ((low == written || high == written) && enabled(low) && enabled(high) &&
                threshold(low) + hysteresis >= threshold(high)) {
                // The code is seen from the written value: a low alarm is too large, a high alarm
                // too small.
                return low == written ? kRcParameterTooLarge : kRcParameterTooSmall;
            }
        }
    }
    return kRcSuccess;
}

// Validates a decoded request and returns the response code. It compares and mostly leaves state
// alone; the exceptions are the commands that carry a password, a mode change through command 135,
// and the fault raised by CheckSg. A command without a case passes.
std::uint8_t Level38900Model::Check(const Layout& layout, const std::string& selector,
                                    const Values& in) {
    // Looks at the first byte alone, so it suits one-byte fields; a missing field counts as 0.
    const auto number = [&](const char* key) {
        const auto it = in.find(key);
        return it == in.end() || it->second.empty() ? 0U : static_cast<unsigned>(it->second[0]);
    };
    const auto real = [&](const char* key) { return FloatIn(in, key, 0.0F); };
    switch (layout.command) {
        case 35: {
            const float upper = real("PV_URV");
            const float lower = real("PV_LRV");
            // NaN compares false with everything and would pass "upper <= lower", hence the tests
            // before it. Equal or reversed ends are refused, so the span stays positive.
            if (!std::isfinite(upper) || !std::isfinite(lower) || upper <= lower) {
                return kRcSpanInvalid;
            }
            return kRcSuccess;
        }
        case 40: {
            const float current = real("Output Current");
            // Fixing the current, and releasing it with 0, works in setup and manual mode; a
            // normal loop has to be taken out of service first.
            if (m_mode != kSetup && m_mode != kManual) {
                return kRcWrongMode;
            }
            if (current != 0.0F && !(current >= 3.6F && current <= 23.0F)) {
                // NaN fails the range test above and is reported here as too large.
                return current < 3.6F ? kRcParameterTooSmall : kRcParameterTooLarge;
            }
            return kRcSuccess;
        }
        case 45:
        case 46: {
            const float value = real("Cal Value");
            // Command 45 trims around 4 mA and 46 around 20 mA, so the measured value must be near
            // that point: 3.5 to 8 or 16 to 22.
            const float low = layout.command == 45 ? 3.5F : 16.0F;
            const float high = layout.command == 45 ? 8.0F : 22.0F;
            if (!(value >= low)) {
                return kRcParameterTooSmall;
            }
            return value > high ? kRcParameterTooLarge : kRcSuccess;
        }
        case 135:
            // Stored now and not after the check, because PasswordMatches reads it from m_values.
            m_values["Device Password"] = in.at("Device Password");
            return ChangeMode(static_cast<std::uint8_t>(number("Device Mode")),
                              static_cast<std::uint8_t>(number("Device InvMode")));
        case 138:
        case 197: {
            // The password travels in the request; the check compares it before storing.
            m_values["Device Password"] = in.at("Device Password");
            // Applies to both clearing all faults and clearing a single one.
            if ((Number("HART Lock Options") & kLockFaultClearing) != 0 && !PasswordMatches()) {
                return kRcAccessRestricted;
            }
            if (layout.command == 138) {
                return number("Fault Flag") <= 1 ? kRcSuccess : kRcInvalidSelection;
            }
            const unsigned fault = number("Fault Number");
            // Guarantees a bit index of 0 to 63 in Act, which subtracts 1 without a further test.
            return fault >= 1 && fault <= kLevel38900Faults ? kRcSuccess : kRcInvalidSelection;
        }
        case 150:
            if (layout.sub == 0 || layout.sub == 1 || layout.sub == 20 || layout.sub == 21) {
                return CheckSg(static_cast<std::uint8_t>(layout.sub), in);
            }
            if (layout.sub == 10) {
                const float sg = real("SG_CalSGMeter");
                return sg >= 0.001F && sg <= 20.0F ? kRcSuccess : kRcParameterTooLarge;
            }
            return kRcSuccess;
        case 161: {
            // Sub-command 11 writes the interval; the others have nothing to check.
            if (layout.sub != 11) {
                return kRcSuccess;
            }
            const auto& bytes = in.at("Service Interval");
            const std::uint32_t seconds = static_cast<std::uint32_t>(bytes[0]) << 24 |
                                          static_cast<std::uint32_t>(bytes[1]) << 16 |
                                          static_cast<std::uint32_t>(bytes[2]) << 8 | bytes[3];
            return seconds <= kMaxServiceSeconds ? kRcSuccess : kRcParameterTooLarge;
        }
        case 171:
            if (layout.sub == 4) {
                return CheckAlarm(selector, in);
            }
            if (layout.sub == 242) {
                // These keys carry the channel, since Run has stored the request under
                // "name#selector".
                const float upper = FloatIn(in, "Output Current URV#" + selector, 0.0F);
                const float lower = FloatIn(in, "Output Current LRV#" + selector, 0.0F);
                if (!(lower >= 3.8F) || !(upper <= 20.5F)) {
                    return !(lower >= 3.8F) ? kRcParameterTooSmall : kRcParameterTooLarge;
                }
                // 4 to 20 mA passes with 16; 4 to 8.5 mA is refused because it is just 4.5 wide.
                return upper - lower >= 5.0F ? kRcSuccess : kRcSpanInvalid;
            }
            if (layout.sub == 250) {
                // The first two bytes, high byte first, must equal the key shared with the
                // host-side code.
                const auto& key = in.at("Option Config Key");
                const unsigned value = static_cast<unsigned>(key[0]) << 8 | key[1];
                return value == kv::devices::kOption38900ConfigKey ? kRcSuccess
                                                                   : kRcAccessRestricted;
            }
            return kRcSuccess;
        case 190: {
            // Three floats one after the other: start, end and step, all in mA. Act reads them the
            // same way.
            const auto& bytes = in.at("AO Sweep Param");
            const float start = AsFloat(std::span(bytes).first(4));
            const float end = AsFloat(std::span(bytes).subspan(4, 4));
            const float step = AsFloat(std::span(bytes).subspan(8, 4));
            // The buffer must have been armed with command 192 before. Starting a sweep disarms
            // it, so each sweep needs arming again.
            if (!m_sweepArmed) {
                return kRcTransmitterError;
            }
            if (!(start >= kSweepLow) || !(end >= kSweepLow) || !(step > 0.0F)) {
                return kRcParameterTooSmall;
            }
            if (start > kSweepHigh || end > kSweepHigh || step > kMaxSweepStep ||
                std::fabs(end - start) / step + 1.0F > static_cast<float>(kMaxSweepPoints)) {
                return kRcParameterTooLarge;
            }
            return kRcSuccess;
        }
        case 192: {
            const unsigned id = number("Buffer Id");
            return id == 0 || id == kBufferArm ? kRcSuccess : kRcInvalidSelection;
        }
        case 149:
            return layout.sub == 8 && number("TuneType") > 2 ? kRcInvalidSelection : kRcSuccess;
        case 226:
            // Without a second output the whole command is missing, which is a different answer
            // from a bad selection.
            if (!(m_options.secondOutput || m_options.controller)) {
                return kRcNotImplemented;
            }
            return number("Cal Type") <= 1 ? kRcSuccess : kRcInvalidSelection;
        case 230: {
            const unsigned id = number("Calibration Id");
            // Id 229 addresses the primary output, 230 the second one, which must be fitted.
            if (id == 230 && !(m_options.secondOutput || m_options.controller)) {
                return kRcInvalidSelection;
            }
            return id == 229 || id == 230 ? kRcSuccess : kRcInvalidSelection;
        }
        case 243:
            if (!(m_options.secondOutput || m_options.controller)) {
                return kRcNotImplemented;
            }
            return kRcSuccess;
        default:
            return kRcSuccess;
    }
}

// Carries out a command whose values are already in m_values. A failure code returned here is for
// conditions of the device rather than of the request, such as a missing arming step.
std::uint8_t Level38900Model::Act(SimDevice& device, const Layout& layout,
                                  const std::string& selector) {
    (void)selector;
    DeviceState& s = device.State();
    switch (layout.command) {
        case 35:
            // Range and unit live in the device state, where the universal handlers and
            // UpdateLiveValues read them.
            s.rangeUnits = static_cast<std::uint8_t>(Number("PV_Units"));
            s.upperRangeValue = FloatValue("PV_URV");
            s.lowerRangeValue = FloatValue("PV_LRV");
            return kRcSuccess;
        case 36:
        case 37: {
            // SPAN moves the upper point to the present level; ZERO moves the lower point there
            // and keeps the span, as HART's 36 and 37 do.
            const std::int32_t raw = RawCount(m_levelPercent);
            const std::int32_t lower = Signed32("CalibLRV");
            const std::int32_t span = Signed32("CalibURV") - lower;
            if (layout.command == 36) {
                // The new span would be under 5600 counts, about 0.5 % of the default one.
                if (std::abs(static_cast<double>(raw) - lower) < kMinRawRange) {
                    return kRcProcessTooHigh;
                }
                SetNumber("CalibURV", static_cast<std::uint32_t>(raw), 4);
            } else {
                SetNumber("CalibLRV", static_cast<std::uint32_t>(raw), 4);
                SetNumber("CalibURV", static_cast<std::uint32_t>(raw + span), 4);
            }
            // A new calibration point drops an earlier SG scaling: the recalculated range equals
            // the calibrated one again.
            SetNumber("RecalcURV", Number("CalibURV"), 4);
            SetNumber("RecalcLRV", Number("CalibLRV"), 4);
            SetFloat("ZeroShift", 0.0F);
            SetFloat("ReducedSpan", 0.0F);
            return kRcSuccess;
        }
        case 40:
            m_fixedCurrent = FloatValue("Output Current");
            return kRcSuccess;
        case 42:
            m_resetPending = true;
            return kRcSuccess;
        case 45:
            // The trim is what must be added to reach the target: a reading of 4.02 mA gives
            // -0.02.
            m_zeroTrim = 4.0F - FloatValue("Cal Value");
            return kRcSuccess;
        case 46:
            m_gainTrim = 20.0F - FloatValue("Cal Value");
            return kRcSuccess;
        case 138:
            // An alarm that is still beyond its threshold keeps its timer, so UpdateLevelAlarms
            // raises it again on the next step once its delay has passed.
            m_current.fill(0);
            if (Number("Fault Flag") == 1) {
                m_history.fill(0);
            }
            return kRcSuccess;
        case 197: {
            const std::size_t bit = Number("Fault Number") - 1;
            // Clears one fault in both the current bits and the history.
            const auto mask = static_cast<std::uint8_t>(~(1U << (bit % 8)));
            m_current[bit / 8] &= mask;
            m_history[bit / 8] &= mask;
            return kRcSuccess;
        }
        case 149:
            if (layout.sub == 8) {
                m_procedure = Procedure::Autotune;
                // m_last was just brought to the time of this request by Advance.
                m_procedureStart = m_last;
                m_procedureLength = m_options.autotuneTime;
            }
            return kRcSuccess;
        case 150:
            if (layout.sub == 0 || layout.sub == 1) {
                // Check has made sure the divisor is above zero. Service 0.8 over calibration 1.0
                // turns 120000 and 1320000 into 96000 and 1056000; the calibrated values
                // themselves stay.
                const double ratio = FloatValue("SG_SerLevel") / FloatValue("SG_CalLevel");
                SetNumber("RecalcURV",
                          static_cast<std::uint32_t>(
                              static_cast<std::int32_t>(std::lround(Signed32("CalibURV") * ratio))),
                          4);
                SetNumber("RecalcLRV",
                          static_cast<std::uint32_t>(
                              static_cast<std::int32_t>(std::lround(Signed32("CalibLRV") * ratio))),
                          4);
                return kRcSuccess;
            }
            if (layout.sub == 10) {
                // Allows the span step of command 204, which uses this up.
                m_sgSpanArmed = true;
                return kRcSuccess;
            }
            if (layout.sub == 101) {
                // The sgfactory option decides whether there are factory values to go back to.
                if (!m_options.factorySgMeter) {
                    return kRcTransmitterError;
                }
                SetFloat("SG_CalSGMeter", FloatValue("SG_CalSGMeterFactory"));
                SetNumber("SGmeterLRV", static_cast<std::uint32_t>(kMeterZeroRaw - 5000), 4);
                SetNumber("SGmeterURV", static_cast<std::uint32_t>(kMeterSpanRaw + 5000), 4);
            }
            return kRcSuccess;
        case 161:
            if (layout.sub == 0 || layout.sub == 1) {
                // Restarts the level statistics; the total working time and the service timer run
                // on.
                m_bandSeconds.fill(0.0);
                m_fullSeconds = m_emptySeconds = 0.0;
                m_fillings = 0;
            } else if (layout.sub == 10) {
                m_serviceSeconds = 0.0;
            }
            return kRcSuccess;
        case 190: {
            const auto bytes = Value("AO Sweep Param");
            const float start = AsFloat(std::span(bytes).first(4));
            const float end = AsFloat(std::span(bytes).subspan(4, 4));
            const float step = AsFloat(std::span(bytes).subspan(8, 4));
            // From 4 to 20 mA by 4: 16 / 4 + 1 = 5 points. The small addend makes up for a
            // quotient rounded to just below a whole number. A step that does not divide the
            // distance stops short of the end: 4 to 10 by 4 gives 4 and 8.
            const auto points = static_cast<std::size_t>(std::fabs(end - start) / step + 1e-4F) + 1;
            const float direction = end >= start ? 1.0F : -1.0F;
            m_sweep.clear();
            for (std::size_t i = 0; i < points; ++i) {
                const float mA = start + direction * step * static_cast<float>(i);
                // Thousandths of a mA; the 20 mA limit keeps this at 20000, within 16 bits.
                const auto setpoint = static_cast<std::int16_t>(std::lround(mA * 1000.0F));
                // The read-back deviates by 12, 6, 0, -6, -12 in turn, so host code sees errors of
                // both signs. The first sample has no read-back and carries the invalid word.
                const auto offset = static_cast<int>(12 - static_cast<int>(i % 5) * 6);
                m_sweep.push_back({setpoint, i == 0
                                                 ? kInvalidWord
                                                 : static_cast<std::int16_t>(setpoint + offset)});
            }
            // The ramp holds its last set point for one more sample.
            m_sweep.push_back(
                {m_sweep.back().setpoint, static_cast<std::int16_t>(m_sweep.back().setpoint + 3)});
            // Samples given in the options replace the computed ones, two words per sample; an odd
            // last word is ignored.
            if (!m_options.sweepWords.empty()) {
                m_sweep.clear();
                for (std::size_t i = 0; i + 1 < m_options.sweepWords.size(); i += 2) {
                    m_sweep.push_back({m_options.sweepWords[i], m_options.sweepWords[i + 1]});
                }
            }
            m_sweepArmed = false;
            m_procedure = Procedure::Sweep;
            m_procedureStart = m_last;
            // Taken after the list is final, so it includes the extra sample and any replacement.
            m_procedureLength = kSweepPointTime * static_cast<int>(m_sweep.size());
            return kRcSuccess;
        }
        // Arms the sweep or reads one block of its samples. Tags count from 1: tag 1 gives samples
        // 0 to 7, tag 2 gives 8 to 15. A sweep of 6 samples gives 12 words for tag 1 and 0 words
        // for tag 2, which shows the end.
        case 192: {
            const auto id = Number("Buffer Id");
            const auto tag = Number("Buffer Read Tag");
            std::vector<std::uint8_t> words(32, 0);
            std::size_t count = 0;
            if (id == kBufferArm) {
                // Arming also discards the previous sweep and the remembered block, so a stale
                // read that follows gives an empty block and no old data.
                m_sweepArmed = true;
                m_sweep.clear();
                m_lastBlock = {0, words};
                m_staleTag = 0;
            } else if (tag >= 1 && StaleBlock(static_cast<std::uint32_t>(tag))) {
                // Repeats the block of the last fresh read, with its length, even though the host
                // asked for another tag.
                SetNumber("Buffer Read Length", m_lastBlock.first, 1);
                SetBytes("Buffer Data Long", m_lastBlock.second);
                return kRcSuccess;
            } else if (tag >= 1) {
                const std::size_t first = (tag - 1) * kPairsPerBlock;
                // The count is in words, two per sample, so the loop ends at 16 words or at the
                // end of the sweep. A tag past the end gives none.
                for (std::size_t i = first; i < m_sweep.size() && count < 2 * kPairsPerBlock; ++i) {
                    for (const std::int16_t w : {m_sweep[i].setpoint, m_sweep[i].readBack}) {
                        words[2 * count] =
                            static_cast<std::uint8_t>(static_cast<std::uint16_t>(w) >> 8);
                        words[2 * count + 1] = static_cast<std::uint8_t>(w);
                        ++count;
                    }
                }
            }
            SetNumber("Buffer Read Length", static_cast<std::uint32_t>(count), 1);
            SetBytes("Buffer Data Long", words);
            // Kept for the stale reads of the next tag.
            if (tag >= 1) {
                m_lastBlock = {static_cast<std::uint32_t>(count), words};
            }
            return kRcSuccess;
        }
        case 204:
            // Sub-command 37 sets the zero point and needs no preparation.
            if (layout.sub == 37) {
                SetNumber("SGmeterLRV", static_cast<std::uint32_t>(kMeterZeroRaw), 4);
                return kRcSuccess;
            }
            // The span step needs the zero point and a reference SG from 150/10 first, in either
            // order.
            if (!m_sgSpanArmed || Signed32("SGmeterLRV") <= kNotCalibratedLow) {
                return kRcTransmitterError;
            }
            SetNumber("SGmeterURV", static_cast<std::uint32_t>(kMeterSpanRaw), 4);
            m_sgSpanArmed = false;
            return kRcSuccess;
        case 226:
            // Type 0 trims at 4 mA, type 1 at 20 mA. Both share one offset, so the later trim
            // replaces the earlier.
            m_secondaryTrim = (Number("Cal Type") == 0 ? 4.0F : 20.0F) - FloatValue("Cal Value");
            return kRcSuccess;
        case 230:
            if (Number("Calibration Id") == 229) {
                m_zeroTrim = m_gainTrim = 0.0F;
            } else {
                m_secondaryTrim = 0.0F;
            }
            return kRcSuccess;
        case 243:
            // A value of 0 lets the second output follow the loop again.
            m_fixedSecondary = FloatValue("Opt Output");
            return kRcSuccess;
        case 253:
            // Option to imitate a device that acknowledges the stop and carries on. Ending here
            // bypasses FinishProcedure, so no result is applied.
            if (!m_options.stopIgnored) {
                m_procedure = Procedure::None;
            }
            return kRcSuccess;
        default:
            return kRcSuccess;
    }
}

// Derives values at read time that depend on the trims, just before Run encodes the reply.
void Level38900Model::Refresh(SimDevice& device, const Layout& layout,
                              const std::string& selector) {
    (void)device;
    if (layout.command == 229 && layout.sub == 230) {
        // The user range follows the trims (counts of 0.001 mA at 630 counts per mA).
        const bool primary = selector == "1";
        const float low = primary ? m_zeroTrim : m_secondaryTrim;
        const float high = primary ? m_gainTrim : m_secondaryTrim;
        // The low count is in the upper 16 bits, the high count in the lower. A trim of -0.02 mA
        // at the low end gives -12.6, rounded to -13, so 3200 becomes 3187.
        const auto device0 = Number("Device Range Values#" + selector);
        const auto lowCount = static_cast<std::uint32_t>(static_cast<std::int32_t>(device0 >> 16) +
                                                         std::lround(low * 630.0F));
        const auto highCount = static_cast<std::uint32_t>(
            static_cast<std::int32_t>(device0 & 0xFFFFU) + std::lround(high * 630.0F));
        // The masks keep each count in its own half, so a negative or overlong result cannot spill
        // into the other.
        SetNumber("User Range Values#" + selector,
                  (lowCount & 0xFFFFU) << 16 | (highCount & 0xFFFFU), 4);
    }
}

// Returns the byte ranges of a request to hide in the log, as begin and end with the end excluded.
// It is registered for the line as a whole and uses no model state, so it judges by command number
// and length alone.
std::vector<std::pair<std::size_t, std::size_t>> Level38900Model::SecretRanges(
    std::uint8_t command, std::span<const std::uint8_t> data) {
    // Requests only: the replies never carry the password or the key.
    constexpr std::size_t kPasswordBytes = 8;
    // The password follows the two mode bytes. A request with extra bytes at the end is still
    // masked.
    if (command == 135 && data.size() >= 2 + kPasswordBytes) {
        return {{2, 2 + kPasswordBytes}};
    }
    if ((command == 138 || command == 197) && data.size() >= 1 + kPasswordBytes) {
        return {{1, 1 + kPasswordBytes}};
    }
    // Sub-command, key, selector and option bytes make 20. The exact length comes first in the
    // test below, so data[0] exists when it is read, and the mask covers bytes 1 and 2.
    constexpr std::size_t kOptionRequestBytes = 1 + 2 + 1 + 16;
    if (command == 171 && data.size() == kOptionRequestBytes && data[0] == 250) {
        return {{1, 3}};
    }
    return {};
}

}  // namespace kv::hartsim
