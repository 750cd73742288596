/*
 * Simulates a HART wireless adapter command by command on top of a SimDevice. Requests enter
 * through Execute, which first brings the time-driven state up to date, then lets Dispatch pick a
 * hand-written handler, a table layout run by RunLayout, or the universal handler. Field values
 * live as big-endian bytes in m_values, keyed by field name and optional index, so most commands
 * need only their layout, with Gate refusing, AfterWrite applying side effects and Prepare filling
 * computed fields. No timer runs: joins and procedures advance only when a request arrives.
 */
#include "PallasModel.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "PallasLayout.h"
#include "PallasMemory.h"
#include "kv/hartsim/ByteReader.h"
#include "kv/hartsim/ByteWriter.h"
#include "kv/hartsim/DeviceClock.h"
#include "kv/hartsim/Gateway.h"
#include "kv/hartsim/LineSimulator.h"
#include "kv/hartsim/PackedAscii.h"
#include "kv/hartsim/SimDevice.h"
#include "kv/hartsim/UniversalCommands.h"

namespace kv::hartsim {

namespace {

using pallas::CommandLayout;
using pallas::Field;
using pallas::FieldType;
using pallas::FindLayout;
using pallas::Kind;

constexpr std::uint8_t kMfgPallas = 101;
constexpr std::uint8_t kTypePallas = 205;
constexpr std::uint8_t kMfgLancet = 224;
constexpr std::uint8_t kTypeLancet = 172;
constexpr std::uint8_t kMfgWrong = 0x26;
constexpr std::uint8_t kTypeWrong = 0x77;

constexpr std::uint8_t kCmdExpanded = 31;
constexpr std::uint8_t kCmdAdditionalStatus = 48;
constexpr std::uint8_t kCmdAckEvent = 119;
constexpr std::uint8_t kCmdMemoryRead = 129;
constexpr std::uint8_t kCmdMemoryWrite = 130;
constexpr std::uint8_t kCmdFactoryReset = 141;
constexpr std::uint8_t kCmdWriteProtect = 143;
constexpr std::uint8_t kCmdAlerts = 161;
constexpr std::uint8_t kCmdDiagnosticData = 193;
constexpr std::uint32_t kTunedP = 135;
constexpr std::uint32_t kTunedI = 36;
constexpr float kTuneStepLow = 40.0F;
constexpr float kTuneStepHigh = 45.0F;
constexpr std::uint16_t kSubJoinKeys = 768;
// The largest size_t, so an index that was never set also fails every upper-bound check in Gate.
constexpr std::size_t kNoIndex = static_cast<std::size_t>(-1);
constexpr std::size_t kBurstMessages = 3;
// Burst messages and event maps share the key sub_dev_index_map: event 0 is stored under #128,
// event 3 under #131, clear of the burst messages #0 to #2.
constexpr std::size_t kEventBurstOffset = 128;  // burst message n+128 maps event n
constexpr std::size_t kKnownSubDevices = 3;
// Where 74's answer carries the master mode and the retry count.
constexpr std::size_t kMasterModeByte = 6;
constexpr std::size_t kRetryCountByte = 7;
constexpr std::size_t kLutBlocks = 8;
constexpr std::size_t kLutRows = 4;
constexpr std::size_t kPidSlots = 8;
constexpr std::size_t kPasswordBytes = 10;
constexpr std::size_t kMaxEvents = 12;
constexpr std::size_t kExtraStatusBytes = 10;  // command 48 bytes 14..23
// The one refusal code of Gate that does not stop the command: RunLayout carries on and sends this
// code along with the data.
constexpr std::uint8_t kRcWarning = 8;
constexpr std::uint8_t kRcAccessRestricted = 16;  // done, with a warning: the data comes back

// Join status bits (31/769).
constexpr std::uint16_t kJoinSignalFound = 0x001;
constexpr std::uint16_t kJoinTimeSynchronized = 0x004;
constexpr std::uint16_t kJoinSignalIdentified = 0x008;
constexpr std::uint16_t kJoinAdmissionRequested = 0x010;
constexpr std::uint16_t kJoinClearanceGranted = 0x080;
constexpr std::uint16_t kJoinNetworkJoined = 0x100;
constexpr std::uint16_t kJoinBandwidthRequested = 0x200;
constexpr std::uint16_t kJoinComplete = 0x400;
enum WirelessMode : std::uint8_t {
    kIdle = 0,
    kSearching = 1,
    kNegotiating = 2,
    kQuarantined = 3,
    kOperational = 4
};
// Commands 149 and 31/771 start a new join only in this mode, while the reset command 42 joins in
// any mode but 0.
constexpr std::uint8_t kJoinModeNow = 1;
constexpr std::uint8_t kJoinModeOnPowerUp = 2;

// Event status notification: low nibble = control, bits 4-6 pending events.
constexpr std::uint8_t kEventPendingBits = 0x70;
constexpr std::uint8_t kEventStatusPending = 0x20;
constexpr std::uint8_t kEventControlBits = 0x0F;

// Alerts: state bits and which alerts are two-state.
constexpr std::uint8_t kAlertOccurred = 0x01;
constexpr std::uint8_t kAlertActive = 0x02;
// Indexed by alert number: 0 to 3, 11, 12 and 15 to 19 are two-state. Alerts 3 and 18 must stay
// two-state, because SetAlert tells whether they stand by their active bit and would otherwise
// raise them anew at each check.
constexpr std::array<bool, kPallasAlerts> kTwoState{true,  true,  true,  true,  false, false, false,
                                                    false, false, false, false, true,  true,  false,
                                                    false, true,  true,  true,  true,  true};
// The command 48 bit each alert lights: byte (0 or 1 of the device-specific status) and mask.
struct StatusBit {
    std::size_t alert;
    std::size_t byte;
    std::uint8_t mask;
};
// Each entry is alert, status byte, mask: alert 15 lights bit 0x01 of byte 1. Alerts missing here,
// such as 0, can be raised but light no status bit.
constexpr std::array<StatusBit, 9> kAlertStatusBits{{{5, 0, 0x01},
                                                     {10, 0, 0x02},
                                                     {3, 0, 0x04},
                                                     {13, 0, 0x10},
                                                     {9, 0, 0x20},
                                                     {6, 0, 0x40},
                                                     {14, 0, 0x80},
                                                     {15, 1, 0x01},
                                                     {18, 1, 0x02}}};

// Procedure result bits in CurrentStatus byte 1, and the memory checksum bit of byte 3.
constexpr std::size_t kResultByte = 1;
constexpr std::size_t kChecksumByte = 3;
constexpr std::uint8_t kChecksumError = 0x01;

// Step response (193): 50 ms samples of a first-order lag with a dead time.
constexpr std::size_t kStepSamples = 96;
constexpr std::size_t kWordsPerRead = 24;
constexpr int kSampleMs = 50;
constexpr double kStepDeadS = 0.15;
constexpr double kStepTauS = 0.6;

// Builds the key under which m_values holds a field: Key("subdev_dev_id", 2) gives
// "subdev_dev_id#2", and kNoIndex gives the bare name. FieldSize cuts at the '#' again, so field
// names must not contain one.
std::string Key(std::string_view name, std::size_t index) {
    std::string key(name);
    if (index != kNoIndex) {
        key += '#' + std::to_string(index);
    }
    return key;
}

// These request fields choose which copy of the other fields a command works on. RunLayout turns
// them into the index and does not store them, except in a write whose only field is one of them.
bool IsIndexField(std::string_view name) {
    constexpr std::array<std::string_view, 6> kIndexFields{
        "burst_message_number", "event_number", "subdev_index",
        "pv_lookup_block",      "alert_index",  "PIDData Selector"};
    return std::ranges::find(kIndexFields, name) != kIndexFields.end();
}

// Takes the size from the first layout that mentions the name, looking at the request before the
// reply. Fields sharing a name therefore need the same size in every layout. A name in no layout
// throws, which turns a mistyped key in SetNumber into an error on its first use.
std::size_t FieldSize(std::string_view name) {
    const std::string_view base = name.substr(0, name.find('#'));
    for (const CommandLayout& c : pallas::Layouts()) {
        for (const auto list : {c.request, c.reply}) {
            const auto it = std::ranges::find(list, base, &Field::name);
            if (it != list.end()) {
                return it->size;
            }
        }
    }
    throw std::logic_error("no field " + std::string(base));
}

// Reads at most the first four bytes: 01 02 gives 258 and an empty span gives 0. A longer field
// yields its leading bytes, not its low-order ones.
std::uint32_t BigEndian(std::span<const std::uint8_t> bytes) {
    std::uint32_t value = 0;
    for (const std::uint8_t b : bytes.first(std::min<std::size_t>(bytes.size(), 4))) {
        value = value << 8 | b;
    }
    return value;
}

// Range checks of written values the adapter refuses (response code 3, too large).
struct Limit {
    std::string_view name;
    std::uint32_t max;
};
// Matched by field name, so a limit holds for every layout whose request has that field. The
// maximum itself is allowed: adapter_power 6 passes, 7 is refused.
constexpr std::array<Limit, 10> kLimits{{{"adapter_power", 6},
                                         {"join_mode", 2},
                                         {"loop_power_mode", 2},
                                         {"write_protect_mode", 1},
                                         {"dust_otap_setting", 1},
                                         {"si_control", 1},
                                         {"auto_burst_mode", 12},
                                         {"auto_burst_type", 3},
                                         {"burst_trigger_mode_code", 4},
                                         {"End_poll_address", 63}}};

// For a step from 40 to 45 the words start 4000, 4500, 50, 96. The samples stay at 4000 through
// the 150 ms dead time, reach 4316 at 750 ms, one time constant later, and end at 4500. A downward
// step gives falling samples, but the two leading readings still come low first.
std::vector<std::int16_t> StepResponse(float from, float to) {
    // Words: the raw readings of the low and the high set point, sample interval (ms), sample
    // count, then the position in 0.01 % steps.
    const auto reading = [](float percent) {
        // Hundredths of a percent in 16 bits leave room for readings up to 327.67 %.
        return static_cast<std::int16_t>(std::lround(percent * 100.0));
    };
    std::vector<std::int16_t> words{reading(std::min(from, to)), reading(std::max(from, to)),
                                    kSampleMs, static_cast<std::int16_t>(kStepSamples)};
    for (std::size_t i = 0; i < kStepSamples; ++i) {
        const double t = static_cast<double>(i) * kSampleMs / 1000.0;
        const double progress =
            t < kStepDeadS ? 0.0 : 1.0 - std::exp(-(t - kStepDeadS) / kStepTauS);
        words.push_back(
            static_cast<std::int16_t>(std::lround((from + (to - from) * progress) * 100.0)));
    }
    return words;
}

}  // namespace

// Builds the identity and start values the simulated device reports. The variant changes the
// manufacturer, the device type and, for Lancet, the long tag; the rest is common to all variants.
DeviceState PallasDeviceState(PallasOptions::Variant variant, std::uint8_t polling) {
    DeviceState s = DefaultDevice(0);
    s.manufacturerId = kMfgPallas;
    s.deviceType = kTypePallas;
    if (variant == PallasOptions::Variant::Lancet) {
        s.manufacturerId = kMfgLancet;
        s.deviceType = kTypeLancet;
    } else if (variant == PallasOptions::Variant::WrongIdentity) {
        s.manufacturerId = kMfgWrong;
        s.deviceType = kTypeWrong;
    }
    // Copied after the variant is settled, so the distributor follows the manufacturer chosen
    // above.
    s.privateLabelDistributor = s.manufacturerId;
    s.universalRevision = kHighestUniversalRevision;
    s.deviceRevision = 1;
    s.softwareRevision = 3;
    s.hardwareRevision = 5;
    s.deviceId = 0x00A105;
    s.pollingAddress = polling;
    // As usual in HART, only a device at polling address 0 signals on the loop current; any other
    // address means multidrop.
    s.loopCurrentEnabled = polling == 0;
    s.tag = "PALLAS1";
    s.descriptor = "WIRELESS ADAPTER";
    s.message = "SIMULATED PALLAS";
    SetLongTag(s, variant == PallasOptions::Variant::Lancet ? "LANCET WIRELESS ADAPTER"
                                                            : "PALLAS WIRELESS ADAPTER");
    // Day, month and years since 1900: 13 December 2026, the same day from which DateText starts
    // counting.
    s.date = {13, 12, 126};
    s.finalAssemblyNumber = 0x0A0B0C;
    // PV: the wired device's loop current; SV direct power voltage; TV electronics temperature;
    // QV internal storage voltage.
    s.variables = {{
        {kUnitMilliampere,
         12.0F,
         kClassNone,
         {ValueBehaviour::Shape::Sine, 0.5F, std::chrono::seconds{30}}},
        {kUnitVolt,
         24.0F,
         kClassNone,
         {ValueBehaviour::Shape::Sine, 0.2F, std::chrono::seconds{45}}},
        {kUnitDegreeCelsius,
         31.5F,
         kClassTemperature,
         {ValueBehaviour::Shape::Sine, 1.5F, std::chrono::seconds{120}}},
        {kUnitVolt,
         3.6F,
         kClassNone,
         {ValueBehaviour::Shape::Ramp, 0.05F, std::chrono::seconds{60}}},
    }};
    s.rangeUnits = kUnitMilliampere;
    s.upperRangeValue = 20.0F;
    s.lowerRangeValue = 4.0F;
    s.upperTransducerLimit = 24.0F;
    s.lowerTransducerLimit = 0.0F;
    return s;
}

// The options are checked before anything uses them, because SetDefaults loops over the events,
// RaiseAlert indexes the alerts and FactoryReset copies the password into a fixed array. Members
// are initialised in declaration order, so m_options must be declared ahead of
// m_eventWriteBusyLeft, which reads it.
PallasModel::PallasModel(PallasOptions options, TimePoint start)
    : m_options(std::move(options)),
      m_start(start),
      m_eventWriteBusyLeft(m_options.eventWriteBusyAnswers) {
    if (m_options.events == 0 || m_options.events > kMaxEvents) {
        throw std::invalid_argument("events must be 1 to 12");
    }
    if (std::ranges::any_of(m_options.alerts, [](std::size_t a) { return a >= kPallasAlerts; })) {
        throw std::invalid_argument("alerts are numbered 0 to 19");
    }
    if (m_options.password.size() > kPasswordBytes) {
        throw std::invalid_argument("the password has at most 10 characters");
    }
    SetDefaults();
    BuildMemory();
    StartJoin(start);  // join mode 2: joins on power-up
    m_batterySince = start;
    // Comes after m_start is set, since the alert's start text is counted from there. These alerts
    // reach the device-specific status with the first request, at the end of Execute.
    for (const std::size_t alert : m_options.alerts) {
        RaiseAlert(alert, start);
    }
}

PallasModel::~PallasModel() = default;

// Sets up the adapter together with its wired side: a gateway with one sub-device, and the model
// installed on the same line index after it.
std::shared_ptr<PallasModel> PallasModel::Install(LineSimulator& line, std::size_t index,
                                                  PallasOptions options) {
    auto gateway =
        std::make_shared<Gateway>(GatewayOptions{.responseDelay = std::chrono::milliseconds{0}});
    gateway->Install(line, index);
    // The wired positioner on channel 1 at polling address 0.
    DeviceState positioner = DefaultDevice(0);
    // Keep this in step with the first entry of kList in SetDefaults, which describes the same
    // positioner. There the type is the two-byte form, manufacturer 0x65 followed by 0xCA.
    positioner.manufacturerId = kMfgPallas;
    positioner.deviceType = 0xCA;
    positioner.deviceId = 0x00B201;
    positioner.tag = "POS1";
    positioner.universalRevision = 5;
    positioner.coldStart = false;
    SetLongTag(positioner, "WIRED POSITIONER");
    gateway->AddSubDevice({0, 1}, positioner);
    auto model = InstallOn(line, index, std::move(options));
    // Dispatch asks this gateway for the data of command 74. A model made by InstallOn alone has
    // none and answers 74 as not implemented.
    model->m_gateway = std::move(gateway);
    return model;
}

// Routes the universal commands and every command with a layout to one model. Only numbers from
// these two lists are routed here, so a command added to Special or Dispatch also needs an entry
// in one of them.
std::shared_ptr<PallasModel> PallasModel::InstallOn(LineSimulator& line, std::size_t index,
                                                    PallasOptions options) {
    auto model = std::make_shared<PallasModel>(std::move(options), DeviceClock().Now());
    line.AddLogMask(&PallasModel::SecretRanges);
    line.EditDevice(index, [&model](SimDevice& device) {
        // Every request passes the model (its clock, a pending reset); the universal commands
        // it leaves to their common handlers.
        std::vector<std::uint8_t> numbers;
        for (const UniversalCommand& u : UniversalCommands()) {
            numbers.push_back(u.number);
        }
        for (const CommandLayout& c : pallas::Layouts()) {
            // 84 is the gateway's; 74 is the gateway's answer with the adapter's own master
            // mode and retry count (87, 88); the universal commands stay as they are.
            numbers.push_back(static_cast<std::uint8_t>(c.number));
        }
        for (const std::uint8_t number : numbers) {
            // Each handler holds its own shared pointer, so the model lives as long as the device
            // keeps any of them, even if the caller drops the returned one.
            device.SetCommand(number, [model](SimDevice& d, const CommandRequest& r) {
                return model->Execute(d, r);
            });
        }
    });
    return model;
}

// ---- values ------------------------------------------------------------------------------------

std::vector<std::uint8_t>& PallasModel::Slot(const Field& field, std::size_t index) {
    auto& bytes = m_values[Key(field.name, index)];
    bytes.resize(field.size);
    return bytes;
}

// Writes the value big-endian into the field's own width, starting from the last byte: 1229 in a
// two-byte field becomes 04 CD. Higher bytes that do not fit are dropped and a wider field gets
// leading zeros. Number reads only the first four bytes, so the two match for fields of up to four
// bytes.
void PallasModel::SetNumber(std::string_view key, std::uint32_t value) {
    auto& bytes = m_values[std::string(key)];
    bytes.resize(FieldSize(key));
    for (std::size_t i = bytes.size(); i-- > 0; value >>= 8) {
        bytes[i] = static_cast<std::uint8_t>(value);
    }
}

// Stores the IEEE 754 bits as a number: 6.5 becomes 40 D0 00 00. The field must be four bytes
// wide, and reading it back takes a bit_cast of Number.
void PallasModel::SetFloat(std::string_view key, float value) {
    SetNumber(key, std::bit_cast<std::uint32_t>(value));
}

// Pads with spaces and cuts what is too long. The size comes from the caller, not from the layout;
// if the two differ, Slot later cuts the text or extends it with zeros.
void PallasModel::SetText(std::string_view key, std::string_view text, std::size_t size) {
    auto& bytes = m_values[std::string(key)];
    bytes.assign(size, ' ');
    std::copy_n(text.begin(), std::min(size, text.size()), bytes.begin());
}

// A key that was never set counts as 0 and is not created by asking.
std::uint32_t PallasModel::Number(std::string_view key) const {
    const auto it = m_values.find(key);
    return it == m_values.end() ? 0 : BigEndian(it->second);
}

std::vector<std::uint8_t> PallasModel::Value(std::string_view key) const {
    const auto it = m_values.find(key);
    return it == m_values.end() ? std::vector<std::uint8_t>{} : it->second;
}

// Used at construction and by the two reset commands, 141 and 183. Clearing first also drops
// whatever clients wrote and whatever Prepare computed. The wireless mode and join status vanish
// with the rest until UpdateJoin sets them on the next request. The memory image, the alerts and
// the join timer are separate state and stay as they are.
void PallasModel::SetDefaults() {
    m_values.clear();
    SetNumber("adapter_power", 4);
    SetNumber("country_code", 0x5553);
    SetNumber("join_mode", kJoinModeOnPowerUp);
    SetNumber("join_shed_time", 115200000);
    SetNumber("network_id", 1229);
    SetNumber("radio_power_output1", 10);
    SetNumber("master_mode", 1);
    SetNumber("retry_count", 3);
    SetNumber("scan_on_power_up_enable_code", 1);
    SetNumber("End_poll_address", 15);
    SetNumber("loop_power_mode", 1);
    // Times are in 1/32 ms, the HART time unit, so 32000 is one second and this is 2 s. By the
    // same count the join shed time above is 3600 s.
    SetNumber("loop_turn_on_time_setting", 2 * 32000);
    SetNumber("loop_idle_time_setting", 10 * 32000);
    SetNumber("loop_switch_cutoff_en", 1);
    SetFloat("loop_switch_cutoff_voltage", 6.5F);
    SetNumber("battery_capacity", 19000);
    SetFloat("battery_low_voltage_threshold", 7.2F);
    SetFloat("battery_Critical_voltage_threshold", 6.0F);
    m_values["battery_last_changed_date"] = {1, 6, 124};
    SetText("device_serial_num", "PAL-000A105", 16);
    SetText("device_mac_address", "00-1B-1E-00-00-0A-10-05", 24);
    SetNumber("software_revision_internal", 312);
    SetNumber("software_bootloader_revision", 104);
    SetText("software_build_string", "2026-11-30", 16);
    SetNumber("wireless_module_manufacturer_id", 0x6016);
    SetNumber("wireless_module_device_type", 0xE0A3);
    SetNumber("wireless_module_transmitter_revision", 2);
    SetNumber("wireless_module_software_revision", 9);
    SetNumber("wireless_module_hardware_revision", 1);
    SetFloat("var0_fault_current_upper", 21.75F);
    SetFloat("var0_fault_current_lower", 3.6F);
    SetFloat("var0_prop_current_upper", 20.5F);
    SetFloat("var0_prop_current_lower", 3.8F);
    SetFloat("Default Supply Pressure", 40.0F);
    SetNumber("adj_OpenStopAdj", 100);
    SetNumber("Device Mode", 3);
    SetText("last_burst_date", "", 10);
    for (std::size_t n = 0; n < kBurstMessages; ++n) {
        // Message 0 bursts command 3 for the first sub-device, the others command 48 with map
        // entry 0, so the messages can be told apart.
        SetNumber(Key("burst_mode_command", n), n == 0 ? 3 : 48);
        SetNumber(Key("burst_update_time", n), 60 * 32000);
        SetNumber(Key("burst_max_update_time", n), 120 * 32000);
        SetNumber(Key("sub_dev_index_map", n), n == 0 ? 1 : 0);
        SetNumber(Key("device_var_slot0", n), 0);
        SetNumber(Key("device_var_slot1", n), 1);
    }
    // Depends on m_options.events, which the constructor has already checked. The map entry goes
    // under the shifted index e + 128, the other fields under the plain event number.
    for (std::size_t e = 0; e < m_options.events; ++e) {
        SetNumber(Key("sub_dev_index_map", e + kEventBurstOffset), 0xFFFF);
        SetNumber(Key("EVENT_NOTIFICATION_RETRY_TIME", e), 8 * 32000);
        SetNumber(Key("MAX_UDPATE_PERIOD", e), 3600 * 32000);
        SetNumber(Key("EVENT_DEBOUNCE_INTERVAL", e), 2 * 32000);
        SetText(Key("DATE_OF_FIRST_UNACK_EVENT", e), "", 10);
        SetText(Key("TIME_OF_FIRST_UNACK_EVENT_ASCII", e), "", 12);
    }
    struct SubDevice {
        std::uint16_t manufacturer, type;
        std::uint32_t id;
        std::uint8_t revision, polling;
        const char* tag;
        const char* longTag;
    };
    // The wired positioner, a device the adapter found above the HART polling range and one at
    // the range's end; the adapter lists the first PallasOptions::subDevices of them.
    constexpr std::array<SubDevice, kKnownSubDevices> kList{{
        {kMfgPallas, 0x65CA, 0x00B201, 5, 0, "POS1", "WIRED POSITIONER"},
        {0x0026, 0x2677, 0x001F41, 7, 65, "FAR65", "DEVICE AT ADDRESS 65"},
        {0x0026, 0x2678, 0x001F42, 7, 64, "EDGE64", "DEVICE AT ADDRESS 64"},
    }};
    // All known devices are stored whatever the options say; SubDevices() decides how many a
    // client can reach. Numbering starts at 1, since Gate refuses sub-device index 0.
    for (std::size_t i = 0; i < kList.size(); ++i) {
        const auto& d = kList[i];
        const std::size_t k = i + 1;
        SetNumber(Key("subdev_manuf_id", k), d.manufacturer);
        SetNumber(Key("subdev_dev_type", k), d.type);
        SetNumber(Key("subdev_dev_id", k), d.id);
        SetNumber(Key("subdev_univ_cmd_rev", k), d.revision);
        SetNumber(Key("subdev_polling_address", k), d.polling);
        // Packed ASCII holds four characters in three bytes, so the tag is stored as packed bytes
        // and not through SetText.
        const auto packed = PackAscii(d.tag, kTagChars);
        m_values[Key("subdev_dev_tag", k)].assign(packed.begin(), packed.end());
        SetText(Key("subdev_long_tag", k), d.longTag, kLongTagBytes);
    }
    for (std::size_t b = 1; b <= kLutBlocks; ++b) {
        for (std::size_t r = 0; r < kLutRows; ++r) {
            // Numbers the rows through all blocks, 0 to 31, giving a straight line from 4.0 mA and
            // 0 up to 19.5 mA and 96.875. Block 3, r 2 is row 10: 9.0 mA and 31.25.
            const auto row = static_cast<float>((b - 1) * kLutRows + r);
            SetFloat(Key("pv_lookup_row_ma_" + std::to_string(r), b), 4.0F + row * 0.5F);
            SetFloat(Key("pv_lookup_row_eng_" + std::to_string(r), b), row * 3.125F);
        }
    }
    for (std::size_t s = 0; s < kPidSlots; ++s) {
        // P differs from slot to slot, 120 to 127, so an answer from the wrong slot shows.
        SetNumber(Key("PIDData P", s), 120 + s);
        SetNumber(Key("PIDData I", s), 40);
        SetNumber(Key("PIDData D", s), 8);
        SetNumber(Key("PIDData BETA", s), 0);
        SetNumber(Key("PIDData DEADZONE", s), 82);
    }
}

// Called only at construction: bytes written with command 130 outlive both the reset command and
// the return to defaults.
void PallasModel::BuildMemory() {
    const bool corrupt = m_options.variant == PallasOptions::Variant::MemoryChecksumError;
    m_memory = kvmemory::BuildImage(m_options.memoryLayout, {}, corrupt);
}

// ---- time-driven state --------------------------------------------------------------------------

void PallasModel::StartJoin(TimePoint now) {
    m_joinStarted = now;
}

// Derives the join stage from the time since the join began, so nothing has to tick in between.
// With a join time of 10 s, a request after 5 s has fraction 0.5 and sees negotiating with status
// 0x01D. Both fields are rewritten on every request, before the command runs. A command that stops
// or starts a join therefore shows its effect only from the next request on.
void PallasModel::UpdateJoin(TimePoint now) {
    struct Stage {
        double until;  // fraction of the join time
        std::uint8_t mode;
        std::uint16_t status;
    };
    constexpr std::uint16_t kSearch = kJoinSignalFound;
    constexpr std::uint16_t kSynced = kSearch | kJoinTimeSynchronized | kJoinSignalIdentified;
    constexpr std::uint16_t kAdmitted = kSynced | kJoinAdmissionRequested;
    constexpr std::uint16_t kJoined = kAdmitted | kJoinClearanceGranted | kJoinNetworkJoined;
    constexpr std::array<Stage, 5> kStages{
        {{0.2, kSearching, kSearch},
         {0.4, kSearching, kSynced},
         {0.6, kNegotiating, kAdmitted},
         {1.0, kQuarantined, kJoined},
         {INFINITY, kOperational, kJoined | kJoinBandwidthRequested | kJoinComplete}}};
    std::uint8_t mode = kIdle;
    std::uint16_t status = 0;
    // Without a start time the radio is idle with no status bits.
    if (m_joinStarted) {
        const double fraction = std::chrono::duration<double>(now - *m_joinStarted).count() /
                                std::chrono::duration<double>(m_options.joinTime).count();
        const auto stage =
            std::ranges::find_if(kStages, [&](const Stage& s) { return fraction < s.until; });
        mode = stage->mode;
        status = stage->status;
    }
    SetNumber("wireless_mode", mode);
    SetNumber("join_status", status);
}

// Used when a running procedure is cancelled. Calibrate falls into the default, so cancelling it
// leaves no bit behind.
std::uint8_t PallasModel::ResultBit(Procedure procedure) {
    switch (procedure) {
        case Procedure::FindStops:
            return 0x02;
        case Procedure::AutoTune:
            return 0x04;
        case Procedure::StepTest:
            return 0x10;
        default:
            return 0;
    }
}

// Replaces any procedure still running; the replaced one never reaches UpdateProcedure and leaves
// no result.
void PallasModel::StartProcedure(Procedure procedure, TimePoint now) {
    m_procedure = procedure;
    m_procedureEnd = now + m_options.procedureTime;
}

bool PallasModel::Busy(TimePoint now) const {
    return m_procedure != Procedure::None && now < m_procedureEnd;
}

std::size_t PallasModel::SubDevices() const {
    return std::min(m_options.subDevices, kKnownSubDevices);
}

std::size_t PallasModel::BurstMessages() const {
    return std::clamp<std::size_t>(m_options.burstMessages, 1, kBurstMessages);
}

// Completes a procedure on the first request at or after its end time, and does nothing while it
// still runs. Execute calls it before Dispatch, so that same request already sees the results.
void PallasModel::UpdateProcedure(TimePoint now) {
    if (m_procedure == Procedure::None || Busy(now)) {
        return;
    }
    if (m_procedure == Procedure::AutoTune) {
        // The tuned gains of slot 0, and the result code in its beta.
        SetNumber(Key("PIDData P", 0), kTunedP);
        SetNumber(Key("PIDData I", 0), kTunedI);
        // The cast keeps the 16-bit two's complement pattern if the result code is negative.
        SetNumber(Key("PIDData BETA", 0), static_cast<std::uint16_t>(m_options.autoTuneBeta));
        // The tuning ends with its test step from 40 % to 45 %, recorded for 193.
        m_stepResponse = StepResponse(kTuneStepLow, kTuneStepHigh);
        // Starts the reading over, since 193 moves this position forward and a finished procedure
        // must be readable from its first word.
        m_diagnosticRead = 0;
    }
    if (m_procedure == Procedure::StepTest) {
        m_diagnosticRead = 0;
    }
    m_resultBits = 0;  // every procedure succeeds
    m_procedure = Procedure::None;
}

// Simulated date, counted in whole days since the start. The day runs from 13 to 30 and then
// begins again at 13, so the month never has to change.
std::string PallasModel::DateText(TimePoint now) const {
    const auto days = std::chrono::duration_cast<std::chrono::days>(now - m_start).count();
    char text[16];
    std::snprintf(text, sizeof text, "%02d/12/2026", static_cast<int>(13 + days % 18));
    return text;
}

// The simulated clock starts at 08:00:00. A request 3725 s after the start gives 09:02:05.
std::string PallasModel::TimeText(TimePoint now) const {
    const auto s =
        std::chrono::duration_cast<std::chrono::seconds>(now - m_start).count() + 8 * 3600;
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(s / 3600 % 24),
                  static_cast<int>(s / 60 % 60), static_cast<int>(s % 60));
    return text;
}

// ---- alerts and events
// ---------------------------------------------------------------------------

void PallasModel::RaiseAlert(std::size_t alert, TimePoint now) {
    Alert& a = m_alerts.at(alert);
    a.state = kTwoState[alert] ? kAlertOccurred | kAlertActive : kAlertOccurred;
    a.start = DateText(now) + ' ' + TimeText(now);
    a.stop.clear();
}

// Acts only on a change, so repeated checks leave the start and stop times of an unchanged alert
// alone.
void PallasModel::SetAlert(std::size_t alert, bool active, TimePoint now) {
    const bool isActive = (m_alerts.at(alert).state & kAlertActive) != 0;
    if (active && !isActive) {
        RaiseAlert(alert, now);
    } else if (!active && isActive) {
        EndAlert(alert, now);
    }
}

// Runs after commands 129 and 147, so the alerts follow the settings only when one of those is
// written. With the defaults both are off: adapter power 4 is not loop powered, and the cutoff of
// 6.5 V is below the supply of about 24 V. Writing a cutoff of 30 V would raise alert 18.
void PallasModel::CheckConfigurationAlerts(SimDevice& device, TimePoint now) {
    constexpr std::uint32_t kLastLoopPowered = 3;  // adapter power 0..3: loop powered
    constexpr std::size_t kPowerMisconfigured = 3;
    constexpr std::size_t kCutoffTripped = 18;
    constexpr std::size_t kDirectPowerVoltage = 1;  // SV
    SetAlert(kPowerMisconfigured,
             Number("adapter_power") <= kLastLoopPowered && Number("loop_power_mode") == 0, now);
    const float cutoff = std::bit_cast<float>(Number("loop_switch_cutoff_voltage"));
    SetAlert(kCutoffTripped,
             Number("loop_switch_cutoff_en") == 1 &&
                 cutoff > device.VariableValue(kDirectPowerVoltage, now),
             now);
}

// An ended alert keeps its occurred bit, and with it its status bit, until command 157
// acknowledges it. Alerts without an active state are left alone.
void PallasModel::EndAlert(std::size_t alert, TimePoint now) {
    Alert& a = m_alerts.at(alert);
    if ((a.state & kAlertActive) != 0) {
        a.state = kAlertOccurred;
        a.stop = DateText(now) + ' ' + TimeText(now);
    }
}

std::uint8_t PallasModel::GlobalAlertStatus() const {
    std::uint8_t global = 0;
    for (const Alert& a : m_alerts) {
        if ((a.state & kAlertOccurred) != 0) {
            global |= kAlertOccurred;
        }
        if ((a.state & kAlertActive) != 0) {
            global |= kAlertActive;
        }
    }
    return global;
}

// Date and time belong to the first event not yet acknowledged, so they are taken only while no
// pending bit is set. The control nibble is kept: 0x03 becomes 0x23. Command 119 clears the
// pending bits and so lets the next event be timed again.
void PallasModel::TriggerEvent(std::size_t event, TimePoint now) {
    if (event >= m_options.events) {
        throw std::out_of_range("no such event");
    }
    const std::string key = Key("event_status_notification", event);
    if ((Number(key) & kEventPendingBits) == 0) {
        SetText(Key("DATE_OF_FIRST_UNACK_EVENT", event), DateText(now), 10);
        SetText(Key("TIME_OF_FIRST_UNACK_EVENT_ASCII", event), TimeText(now), 12);
    }
    SetNumber(key, Number(key) | kEventStatusPending);
}

// The pairs are begin and end offsets, not offset and length: a join key write of 18 bytes gives 2
// and 18. The end is held to the data size, so a short request gives a range within its data.
std::vector<std::pair<std::size_t, std::size_t>> PallasModel::SecretRanges(
    std::uint8_t command, std::span<const std::uint8_t> data) {
    constexpr std::size_t kJoinKeyBytes = 16;
    constexpr std::size_t kSubBytes = 2;
    if (command == kCmdFactoryReset) {
        return {{0, std::min(data.size(), kPasswordBytes)}};
    }
    if (command == kCmdExpanded && data.size() >= kSubBytes &&
        BigEndian(data.first(2)) == kSubJoinKeys) {
        return {{kSubBytes, std::min(data.size(), kSubBytes + kJoinKeyBytes)}};
    }
    return {};
}

// ---- commands --------------------------------------------------------------------------------

CommandResult PallasModel::Execute(SimDevice& device, const CommandRequest& request) {
    ++m_requests;
    if (m_resetPending) {
        m_resetPending = false;
        device.Restart();
    }
    UpdateJoin(request.now);
    UpdateProcedure(request.now);
    CommandResult result = Dispatch(device, request);
    // The device-specific status follows the alerts, so "more status available" (0x10) comes
    // with a new alert.
    auto& status = device.State().deviceSpecificStatus;
    // Rebuilt from nothing each time, so a bit goes out once no alert holds it. An alert that has
    // ended but is not acknowledged still counts, since its state is not 0.
    status[0] = status[1] = 0;
    for (const StatusBit& bit : kAlertStatusBits) {
        if (m_alerts[bit.alert].state != 0) {
            status[bit.byte] |= bit.mask;
        }
    }
    return result;
}

// The order decides who answers when a number appears in several places: hand-written handlers
// first, then commands with a sub-number, then the gateway's command, then plain layouts, and the
// universal handler last. A layout therefore takes the place of a universal command of the same
// number.
CommandResult PallasModel::Dispatch(SimDevice& device, const CommandRequest& request) {
    if (auto special = Special(device, request)) {
        return *special;
    }
    ByteReader in(request.data);
    if (request.command == kCmdExpanded) {
        // Read before the subspan below, which needs these two bytes to be there.
        const std::uint16_t sub = in.U16();
        const CommandLayout* layout = FindLayout(kCmdExpanded, sub);
        if (layout == nullptr) {
            return {kRcNotImplemented, {}};
        }
        // The reply repeats the sub-number ahead of the layout's fields; the fields themselves are
        // read from the data behind it.
        ByteWriter echo;
        echo.U16(sub);
        return RunLayout(device, *layout, request, request.data.subspan(2), echo.Take());
    }
    if (request.command == kCmdAckEvent) {
        const std::uint8_t event = in.U8();
        const CommandLayout* layout = FindLayout(kCmdAckEvent, event);
        // The layouts are per event number, so one may exist for an event this adapter is not set
        // up to have; both checks are needed.
        if (layout == nullptr || event >= m_options.events) {
            return {kRcInvalidSelection, {}};
        }
        return RunLayout(device, *layout, request, request.data.subspan(1), {event});
    }
    if (request.command == kCmdReadIoSystemCapabilities) {
        // An adapter installed behind a gateway has no wired side of its own here.
        if (m_gateway == nullptr) {
            return {kRcNotImplemented, {}};
        }
        CommandResult result = m_gateway->Capabilities();
        // Both bytes are patched only if the answer reaches byte 7, so a shorter one is passed on
        // as it is.
        if (result.data.size() > kRetryCountByte) {
            result.data[kMasterModeByte] = static_cast<std::uint8_t>(Number("master_mode"));
            result.data[kRetryCountByte] = static_cast<std::uint8_t>(Number("retry_count"));
        }
        return result;
    }
    const CommandLayout* layout = FindLayout(request.command);
    if (layout != nullptr) {
        return RunLayout(device, *layout, request, request.data, {});
    }
    if (const auto* universal = FindUniversalCommand(request.command, kHighestUniversalRevision)) {
        return universal->handler(device, request);
    }
    return {kRcNotImplemented, {}};
}

// Returns nothing when the command should go the ordinary way. Commands answered here bypass
// RunLayout, and so Gate, AfterWrite and Prepare as well.
std::optional<CommandResult> PallasModel::Special(SimDevice& device,
                                                  const CommandRequest& request) {
    switch (request.command) {
        case kCmdAdditionalStatus:
            return AdditionalStatus(device, request);
        case kCmdMemoryRead:
            // Command 129 has two meanings, told apart by length: with two or more bytes it is a
            // memory read, with fewer it goes on to its layout.
            if (request.data.size() > 1) {
                return MemoryRead(request.data);
            }
            break;
        case kCmdMemoryWrite:
            // Likewise 130 with data writes memory, and without data it runs its layout, for which
            // Prepare fills in the applied adapter power.
            if (!request.data.empty()) {
                return MemoryWrite(request.data);
            }
            break;
        case kCmdFactoryReset:
            return FactoryReset(device, request.data);
        case kCmdAlerts:
            return Alerts(request.data);
        case kCmdDiagnosticData:
            return DiagnosticData(request.now);
        default:
            break;
    }
    return std::nullopt;
}

// Runs a command from its table entry: read the request fields, ask Gate, store the values and
// apply their effects if it is not a read, refresh the computed fields, then build the reply from
// storage. As Prepare runs after the write, the reply shows the values now in force. The prefix
// goes out first and carries the sub-number or event number.
CommandResult PallasModel::RunLayout(SimDevice& device, const CommandLayout& layout,
                                     const CommandRequest& request,
                                     std::span<const std::uint8_t> data,
                                     std::vector<std::uint8_t> prefix) {
    // Every field is read before anything changes: a short request changes nothing.
    ByteReader in(data);
    std::vector<std::pair<const Field*, std::span<const std::uint8_t>>> fields;
    // Command 119 gets its index from the layout itself, as its event number was already taken off
    // the data.
    std::size_t index =
        layout.number == kCmdAckEvent ? static_cast<std::size_t>(layout.sub) : kNoIndex;
    std::string_view indexName;
    // Only the event number of 119 matters: the rest may come with any count.
    const auto wanted = layout.number == kCmdAckEvent ? std::span<const Field>{} : layout.request;
    // When an index field is all a write has, it is the value being written. It is then stored
    // under its bare name and the index stays kNoIndex, which is how command 157 finds its alert.
    const bool plainWrite = layout.kind == Kind::Write && wanted.size() == 1;
    for (const Field& f : wanted) {
        const auto bytes = in.Bytes(f.size);
        fields.emplace_back(&f, bytes);
        // If a request has more than one index field, the last one counts.
        if (IsIndexField(f.name) && !plainWrite) {
            index = BigEndian(bytes);
            indexName = f.name;
        }
    }
    std::uint8_t code = kRcSuccess;
    if (const auto refused = Gate(layout, index, device, data)) {
        // Anything but the warning ends the command here, before a value has changed.
        if (*refused != kRcWarning) {
            return {*refused, {}};
        }
        code = *refused;
    }
    if (layout.kind != Kind::Read) {
        for (const auto& [f, bytes] : fields) {
            // The index field selects the copy and is not stored itself. With index 2, a burst
            // command lands under burst_mode_command#2.
            if (f->name != indexName && layout.number != kCmdAckEvent) {
                Slot(*f, index).assign(bytes.begin(), bytes.end());
            }
        }
        AfterWrite(layout, index, device, request.now);
    }
    Prepare(layout, index, device, request.now);
    ByteWriter out;
    out.Bytes(prefix);
    for (const Field& f : layout.reply) {
        // Taken from the request, because the index field has no stored value.
        if (f.name == indexName) {
            out.Bytes(std::ranges::find(fields, f.name, [](const auto& p) {
                          return p.first->name;
                      })->second);
        } else {
            out.Bytes(Slot(f, index));
        }
    }
    return {code, out.Take()};
}

// Decides whether a command may run: nothing means go on, kRcWarning means go on with a warning,
// any other code refuses. The checks run from write protection over value limits and index ranges
// to the scripted busy answers. A request refused early therefore does not use up one of the busy
// answers.
std::optional<std::uint8_t> PallasModel::Gate(const CommandLayout& layout, std::size_t index,
                                              const SimDevice& device,
                                              std::span<const std::uint8_t> data) {
    const std::uint16_t n = layout.number;
    // Command 143 is exempt, or write protection could never be switched off again.
    if (layout.kind == Kind::Write && n != kCmdWriteProtect && device.State().writeProtected) {
        return kRcWriteProtected;
    }
    for (const Limit& limit : kLimits) {
        // Adds up the sizes of the fields before the limited one to find its bytes in the request.
        std::size_t offset = 0;
        for (const Field& f : layout.request) {
            if (f.name == limit.name && BigEndian(data.subspan(offset, f.size)) > limit.max) {
                return kRcParameterTooLarge;
            }
            offset += f.size;
        }
    }
    const bool burst = (n >= 101 && n <= 109) || n == 131;
    // For 101 and 102 an index from 128 on means an event, not a burst message. With four events,
    // 131 is event 3 and passes, while 132 is refused.
    const bool eventMap = (n == 101 || n == 102) && index >= kEventBurstOffset;
    const bool event = (n >= 115 && n <= 118) || n == 132;
    // Sub-devices and lookup blocks count from 1, so 0 is refused for them; burst messages,
    // events, PID slots and alerts count from 0.
    if ((burst && !eventMap && index >= BurstMessages()) ||
        (eventMap && index - kEventBurstOffset >= m_options.events) ||
        (event && index >= m_options.events) ||
        ((n == 178 || n == 182) && (index == 0 || index > SubDevices())) ||
        ((n == 176 || n == 177) && (index == 0 || index > kLutBlocks)) ||
        ((n == 173 || n == 216) && index >= kPidSlots) || (n == 162 && index >= kPallasAlerts)) {
        return kRcInvalidSelection;
    }
    // Command 138 sets the counter, and each refused 133 uses up one answer. Only 133 counts it
    // down: asking 140 for the scan state does not bring the end nearer.
    if (n == 133 && m_refreshBusyLeft > 0) {
        --m_refreshBusyLeft;
        return m_options.refreshBusyCode;
    }
    const bool eventWrite = (n >= 116 && n <= 118) || (n == 102 && eventMap);
    // A scripted sequence gives one answer per event write and comes before the plain busy
    // counter, which stays untouched until the sequence is used up. A success entry must turn into
    // no refusal, so that the write is carried out.
    if (eventWrite && m_eventWriteSequenceAt < m_options.eventWriteSequence.size()) {
        const std::uint8_t answer = m_options.eventWriteSequence[m_eventWriteSequenceAt++];
        return answer == kRcSuccess ? std::nullopt : std::optional<std::uint8_t>(answer);
    }
    if (eventWrite && m_eventWriteBusyLeft > 0) {
        --m_eventWriteBusyLeft;
        return m_options.eventWriteCode == kRcWarning ? kRcWarning : m_options.eventWriteCode;
    }
    return std::nullopt;
}

// Called once RunLayout has stored the request fields, so the new values are read back from
// storage here. Settings that DeviceState also holds are copied there to keep the two in
// agreement.
void PallasModel::AfterWrite(const CommandLayout& layout, std::size_t index, SimDevice& device,
                             TimePoint now) {
    DeviceState& s = device.State();
    const std::uint16_t n = layout.number;
    // Command 149 only ends or restarts the join, so it is not counted as a configuration change.
    if (layout.kind == Kind::Write && n != 149) {
        device.MarkConfigChanged();
    }
    switch (n) {
        case 34:
            s.damping = std::bit_cast<float>(Number("Damping"));
            break;
        case 35:
            s.rangeUnits = static_cast<std::uint8_t>(Number("pv_range_units"));
            s.upperRangeValue = std::bit_cast<float>(Number("pv_URV"));
            s.lowerRangeValue = std::bit_cast<float>(Number("pv_LRV"));
            break;
        case 44:
            s.variables[0].units = static_cast<std::uint8_t>(Number("pv_Units"));
            break;
        case 47:
            s.transferFunction = static_cast<std::uint8_t>(Number("Transfer Function"));
            break;
        case 42:
            // The restart itself waits for the next request, so this one is still answered by the
            // running device. Until then the guard is already closed, and a running procedure is
            // dropped without a result.
            m_resetPending = true;
            m_guardOpen = false;
            m_procedure = Procedure::None;
            m_joinStarted.reset();
            if (Number("join_mode") != 0) {
                StartJoin(now);
            }
            break;
        case 119:
            // Clears the pending bits and keeps the control nibble: 0x23 becomes 0x03. With no
            // event pending, the next TriggerEvent records a new first time.
            SetNumber(Key("event_status_notification", index),
                      Number(Key("event_status_notification", index)) & ~kEventPendingBits);
            SetText(Key("DATE_OF_FIRST_UNACK_EVENT", index), "", 10);
            SetText(Key("TIME_OF_FIRST_UNACK_EVENT_ASCII", index), "", 12);
            break;
        case 118: {
            const std::string key = Key("event_status_notification", index);
            // Takes only the low nibble of the new control code and leaves pending events alone:
            // status 0x25 with code 0x03 becomes 0x23.
            SetNumber(key, (Number(key) & ~kEventControlBits) |
                               (Number(Key("event_control_code", index)) & kEventControlBits));
            break;
        }
        case 138:
            m_refreshBusyLeft = m_options.refreshBusyAnswers;
            break;
        case 143:
            s.writeProtected = Number("write_protect_mode") != 0;
            break;
        case 129:
        case 147:
            CheckConfigurationAlerts(device, now);
            break;
        case 166:
            // Any other control code leaves the counters running.
            if (Number("battery_counters_reset_control_code") == 1) {
                m_batteryUsedBase = 0;
                m_batterySince = now;
            }
            break;
        case 149:
            // The radio drops off the network and comes back by itself only in join mode 1.
            m_joinStarted.reset();
            if (Number("join_mode") == kJoinModeNow) {
                StartJoin(now);
            }
            break;
        case 155: {
            const float setpoint = std::bit_cast<float>(Number("Setpoint Value"));
            // Must come before m_setpoint is replaced, as the step starts from the old set point.
            // The recording exists at once, but 193 holds it back until the procedure time is
            // over.
            m_stepResponse = StepResponse(m_setpoint, setpoint);
            m_setpoint = setpoint;
            m_diagnosticRead = 0;
            StartProcedure(Procedure::StepTest, now);
            break;
        }
        case 157:
            if (index == kNoIndex && Number("alert_index") < kPallasAlerts) {
                Alert& a = m_alerts[Number("alert_index")];
                // An active alert goes from 3 to 3; one that has ended, or never had an active
                // state, goes from 1 to 0 and loses its status bit.
                a.state &= kAlertActive;  // an active alert stays active
                a.state |= (a.state & kAlertActive) != 0 ? kAlertOccurred : 0;
            }
            break;
        case 180:
            StartProcedure(Procedure::FindStops, now);
            break;
        case 183:
            // Runs after the request fields were stored and wipes them with the rest. Unlike 141
            // it asks for no password and leaves write protection as it is.
            SetDefaults();
            device.MarkConfigChanged();
            break;
        case 185:
            StartProcedure(Procedure::Calibrate, now);
            break;
        case 189:
            StartProcedure(Procedure::AutoTune, now);
            break;
        case 253:
            // Cancelling leaves the procedure's bit, for example 0x04 for the automatic tuning, in
            // the status of command 136 until a later procedure runs to its end. With nothing
            // running it changes nothing.
            if (Busy(now)) {
                m_resultBits = ResultBit(m_procedure);
                m_procedure = Procedure::None;
            }
            break;
        case kCmdExpanded:
            if (layout.sub == 771) {
                m_joinStarted.reset();
                if (Number("join_mode") == kJoinModeNow) {
                    StartJoin(now);
                }
            }
            break;
        default:
            break;
    }
}

// Brings computed fields up to date just before the reply is built, for reads and writes alike.
// Values set here overwrite whatever a client stored under the same key. Commands not listed
// simply answer from storage.
void PallasModel::Prepare(const CommandLayout& layout, std::size_t index, SimDevice& device,
                          TimePoint now) {
    const auto uptime = std::chrono::duration_cast<std::chrono::seconds>(now - m_start).count();
    const auto seconds = static_cast<std::uint32_t>(uptime);
    switch (layout.number) {
        case 105:
            SetNumber(Key("number_of_burst_message_supported", index), BurstMessages());
            break;
        case 115:
            SetNumber(Key("number_of_event_message_supported", index), m_options.events);
            break;
        case 130:
            SetNumber("adapter_power_applied", Number("adapter_power"));
            break;
        case 131: {
            const std::uint8_t command =
                static_cast<std::uint8_t>(Number(Key("burst_mode_command", index)));
            SetNumber(Key("last_burst_command", index), command);
            SetFloat(Key("last_burst_value", index), device.VariableValue(0, now));
            SetNumber(Key("last_burst_units", index), device.State().variables[0].units);
            SetNumber(Key("last_burst_status", index), 0xC0);
            SetText(Key("last_burst_date", index), DateText(now), 10);
            // The added milliseconds bring the text to the 12 characters of the field, as in
            // 08:00:00.000.
            SetText(Key("last_burst_time", index), TimeText(now) + ".000", 12);
            break;
        }
        case 132: {
            SetNumber(Key("first_event_config_change_count", index),
                      device.State().configChangeCounter);
            break;
        }
        case 133:
            SetNumber("sub_device_count", static_cast<std::uint32_t>(SubDevices()));
            break;
        case 136: {
            auto& current = m_values["CurrentStatus"];
            // Built anew each time, with the checksum tested on the memory as it is now, so a
            // write through command 130 shows at once. A cancelled tuning with intact memory gives
            // 00 04 00 00 00 00.
            current.assign(6, 0);
            current[kResultByte] = m_resultBits;
            if (!kvmemory::ImageChecks(m_memory)) {
                current[kChecksumByte] |= kChecksumError;
            }
            m_values["HistoryStatus"] = current;
            break;
        }
        case 140:
            SetNumber("sub_device_scan_active", m_refreshBusyLeft > 0 ? 1 : 0);
            break;
        case 142:
            SetNumber("write_protect_mode", device.State().writeProtected ? 1 : 0);
            break;
        case 146:
            SetNumber("loop_turn_on_time", Number("loop_turn_on_time_setting"));
            SetNumber("loop_idle_time", Number("loop_idle_time_setting"));
            break;
        case 150:
            SetNumber("framing_error_count", m_requests / 50);
            break;
        case 154:
            SetNumber("loop_connect_estimated_percent", 200);
            break;
        case 162: {
            // Gate has already refused an index beyond the last alert, so the access stays within
            // the array.
            const Alert& a = m_alerts[index];
            const auto part = [](const std::string& when, bool date) {
                const std::size_t blank = when.find(' ');
                return when.empty() ? std::string()
                       : date       ? when.substr(0, blank)
                                    : when.substr(blank + 1);
            };
            SetText(Key("alert_start_date", index), part(a.start, true), 10);
            SetText(Key("alert_start_time", index), part(a.start, false), 8);
            SetText(Key("alert_stop_date", index), part(a.stop, true), 10);
            SetText(Key("alert_stop_time", index), part(a.stop, false), 8);
            break;
        }
        case 163:
            SetNumber("global_alert_status", GlobalAlertStatus());
            break;
        case 165: {
            // 40 µAh an hour drawn from the cell; counters in µAh.
            const auto since = std::chrono::duration_cast<std::chrono::seconds>(now - m_batterySince);
            // One µAh every 90 s makes the 40 µAh an hour, or 960 a day. After one hour 40 of the
            // 19000000 µAh are used, and the remaining life is 18999960 / 960 = 19791 days.
            const auto used = static_cast<std::uint32_t>(m_batteryUsedBase + since.count() / 90);
            const std::uint32_t capacity = Number("battery_capacity") * 1000;
            SetNumber("battery_capacity_used", used);
            // The comparison keeps the unsigned difference from wrapping once more has been used
            // than the cell holds.
            SetNumber("battery_capacity_remaining", capacity > used ? capacity - used : 0);
            SetNumber("battery_discharge_rate", 960);
            SetNumber("battery_life_remaining", capacity > used ? (capacity - used) / 960 : 0);
            break;
        }
        case 174:
            SetNumber("STX_message_count", m_requests);
            SetNumber("ACK_message_count", m_requests);
            break;
        case 176:
            for (std::size_t r = 0; r < kLutRows; ++r) {
                // Row numbers count from 1 through all blocks, so block 2 has rows 5 to 8. Gate
                // has refused block 0, which keeps index - 1 from wrapping.
                SetNumber(Key("pv_lookup_row_index_" + std::to_string(r), index),
                          static_cast<std::uint32_t>((index - 1) * kLutRows + r + 1));
            }
            break;
        case 190:
            m_values["current_date"] = {
                static_cast<std::uint8_t>(std::stoi(DateText(now).substr(0, 2))), 12, 126};
            SetText("current_time1", TimeText(now), 8);
            SetNumber("system_uptime", seconds);
            break;
        case 201:
            SetFloat("Supply Pressure", 40.0F);
            SetFloat("Actuator Pressure 1", 22.5F);
            SetFloat("IP Pressure", 9.0F);
            break;
        case 251:
            SetNumber("Busy Flag", Busy(now) ? 1 : 0);
            break;
        case 95:
            SetNumber("variable_STX_count", m_requests);
            SetNumber("variable_ACK_count", m_requests);
            break;
        case kCmdExpanded:
            if (layout.sub == 770) {
                SetNumber("advertising_period", 4 * 32000);
                // The mode was set by UpdateJoin for this very request, so neighbours appear as
                // soon as the join is complete.
                SetNumber("number_of_neighbors", Number("wireless_mode") == kOperational ? 3 : 0);
            } else if (layout.sub == 779) {
                SetNumber("generated_packets", m_requests);
                SetNumber("wireless_duty_cycle", 26);
                SetNumber("number_of_join_attempts", 1);
            }
            break;
        default:
            break;
    }
}

// Answers the global status and then number and state for each of the 20 requested alerts, in the
// order asked, 41 bytes in all. A number beyond the last alert is not refused but gets state 0, so
// a client can fill unused places with one.
CommandResult PallasModel::Alerts(std::span<const std::uint8_t> data) {
    ByteReader in(data);
    const auto indexes = in.Bytes(kPallasAlerts);
    ByteWriter out;
    out.U8(GlobalAlertStatus());
    for (const std::uint8_t i : indexes) {
        out.U8(i).U8(i < kPallasAlerts ? m_alerts[i].state : 0);
    }
    return {kRcSuccess, out.Take()};
}

// Lets the universal handler answer first and then appends the adapter's own ten bytes. They land
// on bytes 14 to 23 only if the universal part is 14 bytes long.
CommandResult PallasModel::AdditionalStatus(SimDevice& device, const CommandRequest& request) {
    CommandResult result = FindUniversalCommand(kCmdAdditionalStatus, kHighestUniversalRevision)
                               ->handler(device, request);
    // An answer without data stays as it is, since the extra bytes alone would be read as the
    // first status bytes.
    if (CarriesData(result.responseCode)) {
        const auto extra = Value("device_specific_status_14");
        result.data.resize(result.data.size() + kExtraStatusBytes, 0);
        // The new bytes are already zero, so a value that was never set leaves them so. The stored
        // value may have at most ten bytes, or the copy would run past the end.
        std::ranges::copy(extra, result.data.end() - kExtraStatusBytes);
    }
    return result;
}

// Takes a two-byte address and a type. On guarded firmware only the memory bytes wait for the
// guard value; other types go straight to PallasMemoryRead, which gets the guarded flag and
// decides for itself.
CommandResult PallasModel::MemoryRead(std::span<const std::uint8_t> data) const {
    ByteReader in(data);
    const std::uint16_t address = in.U16();
    const std::uint8_t type = in.U8();
    const bool guarded = m_options.variant == PallasOptions::Variant::GuardedFirmware;
    // Guarded firmware shows its memory only after the guard value.
    if (guarded && type == kPallasMemoryDataType && !m_guardOpen) {
        return {kRcAccessRestricted, {}};
    }
    const auto reply = PallasMemoryRead(m_memory, address, type, guarded);
    if (!reply) {
        return {kRcInvalidSelection, {}};
    }
    return {kRcSuccess, *reply};
}

// Takes a two-byte address, a type, a count and then that many bytes; bytes beyond the count are
// ignored. The image's checksum is not recomputed, so changed data can make command 136 report a
// checksum error.
CommandResult PallasModel::MemoryWrite(std::span<const std::uint8_t> data) {
    ByteReader in(data);
    const std::uint16_t address = in.U16();
    const std::uint8_t type = in.U8();
    const std::uint8_t count = in.U8();
    // Held to what is left, so that a count that is too large gets a response code of its own
    // below instead of asking the reader for missing bytes.
    const auto bytes = in.Bytes(std::min<std::size_t>(count, in.Remaining()));
    if (bytes.size() < count) {
        return {kRcTooFewDataBytes, {}};
    }
    // Handled ahead of the guard check, as this is the write that opens the guard.
    if (type == kPallasMemoryGuardType) {
        // The length is compared first, because std::equal would otherwise read kPallasGuard past
        // its end.
        const bool match = count == kPallasGuard.size() &&
                           std::equal(bytes.begin(), bytes.end(), kPallasGuard.begin());
        // Once open, the guard stays open even after a wrong value; command 42 closes it again.
        m_guardOpen = m_guardOpen || match;
        return {match ? kRcSuccess : kRcAccessRestricted, {}};
    }
    if (m_options.variant == PallasOptions::Variant::GuardedFirmware && !m_guardOpen) {
        return {kRcAccessRestricted, {}};
    }
    // A write may end exactly at the end of the image: with 512 bytes, two bytes at 510 fit and
    // three do not. The sum is formed in size_t, so an address near 65535 does not wrap.
    if (type != kPallasMemoryDataType || address + bytes.size() > m_memory.size()) {
        return {kRcInvalidSelection, {}};
    }
    std::ranges::copy(bytes, m_memory.begin() + address);
    return {kRcSuccess, {}};
}

// Compares all ten bytes, with a shorter password filled up with zeros, and changes nothing on a
// mismatch. Being called from Special, it is not stopped by write protection, which it then lifts.
// The memory image and the alerts stay as they are.
CommandResult PallasModel::FactoryReset(SimDevice& device, std::span<const std::uint8_t> data) {
    ByteReader in(data);
    const auto given = in.Bytes(kPasswordBytes);
    std::array<std::uint8_t, kPasswordBytes> expected{};
    // Fits because the constructor refuses passwords longer than the array.
    std::ranges::copy(m_options.password, expected.begin());
    if (!std::ranges::equal(given, expected)) {
        return {kRcInvalidModeSelection, {}};  // 12: invalid password
    }
    SetDefaults();
    device.State().writeProtected = false;
    device.MarkConfigChanged();
    return {kRcSuccess, {}};
}

// Hands out the recorded step response in pieces, each call going on where the last one stopped.
// The reply always has a count byte and 24 words, with zeros behind the valid ones. The 100 words
// take five calls with counts 24, 24, 24, 24 and 4.
CommandResult PallasModel::DiagnosticData(TimePoint now) {
    // While a procedure runs, before any recording and after its last word the count is 0. The
    // reading starts over when a step test or tuning ends.
    if (Busy(now) || m_stepResponse.empty() || m_diagnosticRead >= m_stepResponse.size()) {
        ByteWriter none;
        none.U8(0);
        for (std::size_t i = 0; i < kWordsPerRead; ++i) {
            none.U16(0);
        }
        return {kRcSuccess, none.Take()};
    }
    const std::size_t count = std::min(kWordsPerRead, m_stepResponse.size() - m_diagnosticRead);
    ByteWriter out;
    out.U8(static_cast<std::uint8_t>(count));
    for (std::size_t i = 0; i < kWordsPerRead; ++i) {
        const std::size_t at = m_diagnosticRead + i;
        out.U16(static_cast<std::uint16_t>(i < count ? m_stepResponse[at] : 0));
    }
    m_diagnosticRead += count;
    return {kRcSuccess, out.Take()};
}

}  // namespace kv::hartsim
