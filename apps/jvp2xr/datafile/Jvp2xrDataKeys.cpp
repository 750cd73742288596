/*
 * Translates between the [DATA] keys of a device data file and the program's bound values. Each
 * row of kDataKeys pairs a file key with a function that writes its text and, for values that can
 * be loaded, one that reads it. Reading shares a DataFileContext: the DeviceType row marks a file
 * of the older positioner, and later rows then convert its units and packed fields.
 * CheckDeviceDataKeys is the separate test to run before a load, and KeptDeviceIdentity saves the
 * connected device's identity around one.
 */
#include "datafile/Jvp2xrDataKeys.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "datafile/BoundDataKeys.h"
#include "datafile/KeyedDataFile.h"
#include "monitor/Jvp2xrMonitorModel.h"
#include "server/DeviceBindings.h"
#include "startup/Jvp2xrGlobals.h"

namespace kv::jvp2xr {

// Named, not anonymous: the library is built in unity batches.
namespace data_keys {

namespace ak = kv::appkit;

// What a conversion on reading depends on, and where the rows find their values.
struct DataFileContext {
    // Set by ReadDeviceType while a file is read. Until that row has run, values are taken in this
    // positioner's own format; the writers do not look at it.
    bool olderFile = false;  // [DATA] DeviceType 201

    static std::span<std::uint8_t> Slot(std::string_view name) { return BoundSlot(name); }
    static ReportSignatures& Signatures() { return ReportSignatureRecords(); }
};
using Key = ak::DataKey<DataFileContext>;
using Rows = ak::BoundKeys<DataFileContext>;

constexpr std::uint8_t kSwitchDirBit = 0x80;
constexpr std::uint8_t kSwitchTypeMask = 0x7F;
constexpr double kOlderTimeScale = 0.0416666679;  // hours to days: the older firmware's unit
constexpr float kOlderDisabledFailTime = 20.0F;
constexpr double kDeadZoneCounts = 163.84;  // counts per percent
// Tenths of a percent per count, that is 10 / 163.84, the inverse of the constant above on a scale
// of tenths.
constexpr double kDeadZoneTenths = 0.0610351525;
constexpr std::size_t kCustomNumbers = 20;
constexpr char kLongTagKey[] = "LongTag";

std::span<std::uint8_t> Slot(std::string_view name) {
    return BoundSlot(name);
}

// Program values that travel with the bound ones.
template <float& (*Value)()>
std::string WriteGlobal(DataFileContext&) {
    return ak::RealValue(Value());
}
// The accessor returns a reference, so the same template argument serves WriteGlobal for reading
// the value and this function for assigning it.
template <float& (*Value)()>
void ReadGlobal(DataFileContext&, const std::string& text) {
    Value() = static_cast<float>(ak::DataReal(text));
}
float& SetpointPercent() {
    return Monitor().setpointPercent;
}
float& PressureSlope() {
    return Monitor().pressureSlope;
}
float& PressureOffset() {
    return Monitor().pressureOffset;
}

// The older positioner's device type is kept as this one's.
std::string WriteDeviceType(DataFileContext&) {
    // The older type is replaced on writing as well, so a file saved here is read back without the
    // older-file conversions.
    const int type = Rows::Get<std::uint8_t>("DeviceType");
    return std::to_string(type == kOlderDeviceType ? kDeviceCode : type);
}
void ReadDeviceType(DataFileContext& context, const std::string& text) {
    const int type = ak::DataInt(text);
    // Compared as a full integer, before the value is narrowed to a byte. The flag is what the
    // switch, temperature and error-time readers test, so this row has to be read before theirs.
    context.olderFile = type == kOlderDeviceType;
    Rows::Put<std::uint8_t>("DeviceType",
                            static_cast<std::uint8_t>(context.olderFile ? kDeviceCode : type));
}

// The firmware number is derived once TXRev is stored, and it also takes HWRev from the bound
// values. The HWRev row must therefore come earlier in the table, or the number would be based on
// the revision held before the load.
void ReadTxRev(DataFileContext& context, const std::string& text) {
    Rows::ReadInt<"TXRev", std::uint8_t>(context, text);
    Jvp2xr().firmwareNumber = Rows::FirmwareNumber(Rows::Get<std::uint8_t>("HWRev"));
}

void ReadConfig4(DataFileContext& context, const std::string& text) {
    Rows::ReadInt<"ConfigFlags4", std::uint8_t>(context, text);
    // Recomputed here because the index is a separate program value that would otherwise still
    // describe the configuration held before the load.
    Jvp2xr().characterizationIndex = Rows::CharacterizationIndex();
}

// The older file keeps the switch direction in bit 7 of the type.
template <ak::BoundName Type, ak::BoundName Dir>
void ReadSwitchType(DataFileContext& context, const std::string& text) {
    const auto value = static_cast<std::uint8_t>(ak::DataLong(text));
    if (!context.olderFile) {
        Rows::Put<std::uint8_t>(Type.view(), value);
        return;
    }
    // For example, 131 (0x83) in an older file gives direction 1 and type 3, while 3 gives
    // direction 0 and type 3.
    Rows::Put<std::uint8_t>(Dir.view(), (value & kSwitchDirBit) != 0 ? 1 : 0);
    Rows::Put<std::uint8_t>(Type.view(), value & kSwitchTypeMask);
}
template <ak::BoundName Dir>
void ReadSwitchDir(DataFileContext& context, const std::string& text) {
    // In an older file ReadSwitchType has already set the direction from the type byte, so a
    // direction key is ignored there rather than allowed to overwrite it.
    if (!context.olderFile) {
        Rows::ReadInt<Dir, std::uint8_t>(context, text);
    }
}

// The older firmware counts temperatures in degrees, this one in hundredths.
template <ak::BoundName N>
void ReadTemperature(DataFileContext& context, const std::string& text) {
    if (!context.olderFile) {
        Rows::ReadInt<N, std::int16_t>(context, text);
        return;
    }
    // Parsed as a real number so that a fraction survives the scaling: 21.5 degrees becomes 2150.
    // The 16-bit result can hold up to 327.67 degrees.
    Rows::Put<std::int16_t>(N.view(), static_cast<std::int16_t>(ak::DataReal(text) * 100));
}

std::string WriteCurve(DataFileContext&) {
    return ak::ThreeDigitList(Slot("Custom"));
}
// Pairs of zeros are passed over; the others fill the list from its start, later bytes stay.
void ReadCurve(DataFileContext&, const std::string& text) {
    const std::vector<int> numbers = ak::ThreeDigitNumbers(text, kCustomNumbers);
    const std::span<std::uint8_t> custom = Slot("Custom");
    std::size_t at = 0;
    // Reading and filling advance separately. The numbers 0 0 10 5 0 0 20 30 put 10 5 20 30 into
    // the first four bytes and leave the rest alone. An odd last number is dropped, and the test
    // on the slot's size keeps a pair from being written past its end.
    for (std::size_t i = 0; i + 1 < numbers.size() && at + 1 < custom.size(); i += 2) {
        if (numbers[i] == 0 && numbers[i + 1] == 0) {
            continue;
        }
        custom[at++] = static_cast<std::uint8_t>(numbers[i]);
        custom[at++] = static_cast<std::uint8_t>(numbers[i + 1]);
    }
}

// The older file's position-error times are in hours, with a negative time for "disabled".
template <ak::BoundName Time, ak::BoundName Enable, int DisabledTime>
void ReadErrorTime(DataFileContext& context, const std::string& text) {
    if (!context.olderFile) {
        Rows::ReadReal<Time>(context, text);
        return;
    }
    // An older value of 48 hours becomes about 2 days with the enable flag set. A value of -1
    // clears the flag and stores DisabledTime in place of the negative time, which is 0 for the
    // first error time and 20 for the second. Zero counts as enabled.
    const auto time = static_cast<float>(ak::DataReal(text) * kOlderTimeScale);
    const bool enabled = !(time < 0.0F);
    Rows::Put<std::uint8_t>(Enable.view(), enabled ? 1 : 0);
    Rows::Put<float>(Time.view(), enabled ? time : static_cast<float>(DisabledTime));
}
template <ak::BoundName Enable>
void ReadErrorEnable(DataFileContext& context, const std::string& text) {
    // The flag of an older file comes from the sign of its time in ReadErrorTime, so a separate
    // enable key is ignored there.
    if (!context.olderFile) {
        Rows::ReadInt<Enable, std::uint8_t>(context, text);
    }
}

std::string WriteDeadZone(DataFileContext& context) {
    // The percentage is the leading value, so saving first refreshes the bound count from it. The
    // cast cuts the fraction off: 0.5 % is 81.92 counts and is stored as 81.
    Rows::Put<std::int16_t>(
        "DeadZone",
        static_cast<std::int16_t>(Jvp2xr().frameworkGlobals.DeadZonePercent * kDeadZoneCounts));
    return Rows::WriteInt<"DeadZone", std::int16_t>(context);
}
void ReadDeadZone(DataFileContext& context, const std::string& text) {
    Rows::ReadInt<"DeadZone", std::int16_t>(context, text);
    // Rounds to the nearest tenth, which makes up for the fraction lost on writing: 81 counts give
    // 4.94 tenths, adding 0.5 and truncating gives 5, and the percentage is 0.5 again. The added
    // half rounds correctly for counts of zero and above.
    const int tenths =
        static_cast<int>(Rows::Get<std::int16_t>("DeadZone") * kDeadZoneTenths + 0.5);
    Jvp2xr().frameworkGlobals.DeadZonePercent = static_cast<float>(tenths * 0.1);
}

template <ak::BoundName N>
std::string WriteReal1(DataFileContext&) {
    return ak::RealValue1(Rows::Get<float>(N.view()));
}
template <ak::BoundName N>
constexpr Key Real1Key(const char* key) {
    return {key, &WriteReal1<N>, &Rows::ReadReal<N>};
}
void ReadOpenStop(DataFileContext& context, const std::string& text) {
    Rows::ReadReal<"OpenStopPercentage">(context, text);
    Rows::PutPageUnits();
}

// One file key fills two bound values, Pres2 with QV and Pres3 with TV, so both agree after a
// load. Only the first of each pair is written to a file.
template <ak::BoundName N, ak::BoundName Also>
void ReadPressureTwice(DataFileContext& context, const std::string& text) {
    Rows::ReadReal<N>(context, text);
    Rows::ReadReal<Also>(context, text);
}

// The key names run one behind the byte index: ConfigOption is byte 0, ConfigOptionEx0 is byte 1
// and ConfigOptionEx6 is byte 7. Indexing a span is not range-checked, so the OptionConfig slot
// must be at least eight bytes wide.
template <std::size_t Byte>
std::string WriteOption(DataFileContext&) {
    return std::to_string(Slot("OptionConfig")[Byte]);
}
template <std::size_t Byte>
void ReadOption(DataFileContext&, const std::string& text) {
    Slot("OptionConfig")[Byte] = static_cast<std::uint8_t>(ak::DataLong(text));
    // Byte 0 is the one that triggers the clearing. Its row stands after the pressure rows, so the
    // clearing comes after the file's pressures have been stored; moved ahead of them, those rows
    // would fill the values in again.
    if (Byte == 0) {
        Rows::ClearPressureWithoutSensor();
    }
}

std::string WriteSpeedKey(DataFileContext& context) {
    return Rows::WriteSpeed<&ReportSignatures::current>(context);
}

using RS = ReportSignatures;
using SS = SignatureSummary;

// The template argument is the bound name and the string is the key in the file, and the two can
// differ, as with NonLin1 and Boost. The order of the rows matters: DeviceType before the rows
// that convert older values, HWRev before TXRev, and the pressures before ConfigOption. A row with
// a null reader is written but not loaded; the signature records come back through
// ReadSignatureRecords instead.
constexpr std::array kDataKeys = {
    Rows::Text<"Tag">("Tag"),
    Rows::Text<"LongTag">(kLongTagKey, "N/A"),
    Rows::Text<"Descriptor">("Descriptor"),
    Rows::Date<"Date">("Date"),
    Rows::Text<"Message">("Message"),
    Rows::Low24<"AssyNumber">("AssemblyNumber"),
    Rows::Int<"MfgID", std::uint8_t>("MfgID"),
    Key{"DeviceType", &WriteDeviceType, &ReadDeviceType},
    Rows::Low24<"DeviceID">("DeviceID"),
    Rows::Int<"HWRev", std::uint8_t>("HWRev"),
    Rows::Int<"SWRev", std::uint8_t>("SWRev"),
    Key{"TXRev", &Rows::WriteInt<"TXRev", std::uint8_t>, &ReadTxRev, "",
        &kv::appkit::IntegerValue<std::uint8_t>},
    Rows::Int<"PollingAddress", std::uint8_t>("PollingAddress"),
    Rows::Real<"Pos">("Position"),
    Rows::Real<"Sig">("Signal"),
    Rows::Real<"SigPercent">("SignalPercent"),
    Rows::Int<"ConfigFlags1", std::uint8_t>("Config1"),
    Rows::Int<"ConfigFlags2", std::uint8_t>("Config2"),
    Rows::Int<"ConfigFlags3", std::uint8_t>("Config3"),
    Key{"Config4", &Rows::WriteInt<"ConfigFlags4", std::uint8_t>, &ReadConfig4, "",
        &kv::appkit::IntegerValue<std::uint8_t>},
    Rows::Int<"FaultCode1", std::uint8_t>("FaultCode1"),
    Rows::Int<"FaultCode2", std::uint8_t>("FaultCode2"),
    Rows::Int<"FaultCode3", std::uint8_t>("FaultCode3"),
    Rows::Int<"FaultCode4", std::uint8_t>("FaultCode4"),
    Rows::Int<"FaultCode5", std::uint8_t>("FaultCode5"),
    Rows::Int<"FaultCode6", std::uint8_t>("FaultCode6"),
    Rows::Int<"FaultHistory1", std::uint8_t>("FaultCodeHistory1"),
    Rows::Int<"FaultHistory2", std::uint8_t>("FaultCodeHistory2"),
    Rows::Int<"FaultHistory3", std::uint8_t>("FaultCodeHistory3"),
    Rows::Int<"FaultHistory4", std::uint8_t>("FaultCodeHistory4"),
    Rows::Int<"FaultHistory5", std::uint8_t>("FaultCodeHistory5"),
    Rows::Int<"FaultHistory6", std::uint8_t>("FaultCodeHistory6"),
    Key{"Switch1Type", &Rows::WriteInt<"Switch1Type", std::uint8_t>,
        &ReadSwitchType<"Switch1Type", "Switch1Dir">, "", &kv::appkit::IntegerValue<std::uint8_t>},
    Rows::Real<"Switch1Value">("Switch1Value"),
    Key{"Switch1Dir", &Rows::WriteInt<"Switch1Dir", std::uint8_t>, &ReadSwitchDir<"Switch1Dir">, "",
        &kv::appkit::IntegerValue<std::uint8_t>},
    Key{"Switch2Type", &Rows::WriteInt<"Switch2Type", std::uint8_t>,
        &ReadSwitchType<"Switch2Type", "Switch2Dir">, "", &kv::appkit::IntegerValue<std::uint8_t>},
    Rows::Real<"Switch2Value">("Switch2Value"),
    Key{"Switch2Dir", &Rows::WriteInt<"Switch2Dir", std::uint8_t>, &ReadSwitchDir<"Switch2Dir">, "",
        &kv::appkit::IntegerValue<std::uint8_t>},
    Rows::Int<"Switch1", std::uint8_t>("Switch1"),
    Rows::Int<"Switch2", std::uint8_t>("Switch2"),
    Rows::Int<"Travel", std::int32_t>("Travel"),
    Rows::Int<"TimeClosed", std::int32_t>("TimeClosed"),
    Rows::Int<"TimeOpen", std::int32_t>("TimeOpen"),
    Rows::Int<"TimeNear", std::int32_t>("TimeNearClosed"),
    Rows::Int<"Cycles", std::int32_t>("Cycles"),
    Rows::Int<"RawSignal", std::int16_t>("RawSignal"),
    Rows::Int<"RawPosition", std::int16_t>("RawPosition"),
    Rows::Int<"IPOutput", std::uint16_t>("IPOutput"),
    Rows::Int<"LowPosStop", std::int16_t>("PositionStopLow"),
    Rows::Int<"HighPosStop", std::int16_t>("PositionStopHigh"),
    Key{"LowTemperature", &Rows::WriteInt<"LowTemp", std::int16_t>, &ReadTemperature<"LowTemp">, "",
        &kv::appkit::IntegerValue<std::int16_t>},
    Key{"HighTemperature", &Rows::WriteInt<"HighTemp", std::int16_t>, &ReadTemperature<"HighTemp">,
        "", &kv::appkit::IntegerValue<std::int16_t>},
    Key{"Temperature", &Rows::WriteInt<"Temp", std::int16_t>, &ReadTemperature<"Temp">, "",
        &kv::appkit::IntegerValue<std::int16_t>},
    Key{"PositionManual", &WriteGlobal<&SetpointPercent>, &ReadGlobal<&SetpointPercent>},
    Rows::Tenths<"ResponseOpen">("ResponseOpen"),
    Rows::Tenths<"ResponseClosed">("ResponseClosed"),
    Rows::Real<"TightShutoff">("TSValue"),
    Rows::Real<"LowPositionLimit">("LLSValue"),
    Rows::Real<"HighPositionLimit">("ULSValue"),
    Rows::Int<"BumplessSpeed", std::uint8_t>("BumplessSpeed"),
    Rows::Int<"Language", std::uint8_t>("Language"),
    Key{"CurveForge", &WriteCurve, &ReadCurve},
    Rows::Real<"PositionErrorBand">("PosErrorBand"),
    Key{"PosErrorTime", &Rows::WriteReal<"PositionTime1">,
        &ReadErrorTime<"PositionTime1", "PosErr1Enable", 0>, "", &kv::appkit::RealNumberValue},
    Key{"PosErrorFailTime", &Rows::WriteReal<"PositionTime2">,
        &ReadErrorTime<"PositionTime2", "PosErr2Enable", 20>, "", &kv::appkit::RealNumberValue},
    Key{"PosErrorEnable", &Rows::WriteInt<"PosErr1Enable", std::uint8_t>,
        &ReadErrorEnable<"PosErr1Enable">, "", &kv::appkit::IntegerValue<std::uint8_t>},
    Key{"PosError2Enable", &Rows::WriteInt<"PosErr2Enable", std::uint8_t>,
        &ReadErrorEnable<"PosErr2Enable">, "", &kv::appkit::IntegerValue<std::uint8_t>},
    Rows::Real<"NearPosition">("NearClosed"),
    Rows::Real<"LowSignal">("LowSignal"),
    Rows::Real<"HighSignal">("HighSignal"),
    Rows::Int<"P", std::int16_t>("P"),
    Rows::Int<"I", std::int16_t>("I"),
    Rows::Int<"D", std::int16_t>("D"),
    Rows::Int<"PAdj", std::int16_t>("Padjust"),
    Rows::Int<"Beta", std::int16_t>("Beta"),
    Rows::Int<"Damping", std::int16_t>("Damping"),
    Rows::Int<"NonLin1", std::int16_t>("Boost"),
    Rows::Int<"PosComp", std::int16_t>("PosComp"),
    Key{"DeadZone", &WriteDeadZone, &ReadDeadZone},
    Key{"OpenStopAdj", &WriteReal1<"OpenStopPercentage">, &ReadOpenStop},
    Real1Key<"LRV">("LRV"),
    Real1Key<"URV">("URV"),
    Rows::Int<"PresUnits", std::uint8_t>("PresUnits"),
    Key{"Pressure", &Rows::WritePressure, &Rows::ReadReal<"Pres">},
    Key{"Pressure2", &Rows::WriteReal<"Pres2">, &ReadPressureTwice<"Pres2", "QV">, "",
        &kv::appkit::RealNumberValue},
    Key{"Pressure3", &Rows::WriteReal<"Pres3">, &ReadPressureTwice<"Pres3", "TV">, "",
        &kv::appkit::RealNumberValue},
    Rows::Real<"Pres4">("Pressure4"),
    Rows::Real<"Friction">("Friction"),
    Rows::Real<"LowerSpringRange">("FLowerSpringRange"),
    Rows::Real<"UpperSpringRange">("FUpperSpringRange"),
    Key{"LowerSpringRange", &Rows::WriteSpring<&RS::current, &SS::lowerSpringRange>, nullptr},
    Key{"UpperSpringRange", &Rows::WriteSpring<&RS::current, &SS::upperSpringRange>, nullptr},
    Rows::Real<"SupplyPresF">("SupplyPressureF"),
    Key{"Speed", &WriteSpeedKey, nullptr},
    Key{"Signature", &Rows::WriteSignature<&RS::current>, nullptr},
    Key{"SavedSignature", &Rows::WriteSignature<&RS::saved>, nullptr},
    Key{"BaselineSignature", &Rows::WriteSignature<&RS::baseline>, nullptr},
    Key{"LowerSavedSpringRange", &Rows::WriteSpring<&RS::saved, &SS::lowerSpringRange>, nullptr},
    Key{"UpperSavedSpringRange", &Rows::WriteSpring<&RS::saved, &SS::upperSpringRange>, nullptr},
    Key{"LowerBaselineSpringRange", &Rows::WriteSpring<&RS::baseline, &SS::lowerSpringRange>,
        nullptr},
    Key{"UpperBaselineSpringRange", &Rows::WriteSpring<&RS::baseline, &SS::upperSpringRange>,
        nullptr},
    Key{"SavedSpeed", &Rows::WriteSpeed<&RS::saved>, nullptr},
    Key{"BaselineSpeed", &Rows::WriteSpeed<&RS::baseline>, nullptr},
    Key{"ConfigOption", &WriteOption<0>, &ReadOption<0>},
    Key{"ConfigOptionEx0", &WriteOption<1>, &ReadOption<1>},
    Key{"ConfigOptionEx1", &WriteOption<2>, &ReadOption<2>},
    Key{"ConfigOptionEx2", &WriteOption<3>, &ReadOption<3>},
    Key{"ConfigOptionEx3", &WriteOption<4>, &ReadOption<4>},
    Key{"ConfigOptionEx4", &WriteOption<5>, &ReadOption<5>},
    Key{"ConfigOptionEx5", &WriteOption<6>, &ReadOption<6>},
    Key{"ConfigOptionEx6", &WriteOption<7>, &ReadOption<7>},
    Key{"PressureSlope", &WriteGlobal<&PressureSlope>, &ReadGlobal<&PressureSlope>},
    Key{"PressureOffset", &WriteGlobal<&PressureOffset>, &ReadGlobal<&PressureOffset>},
};

// The bound names of the device's identity; a data file carries another device's.
constexpr std::string_view kIdentityNames[] = {"DeviceType", "DeviceID", "MfgID",         "HWRev",
                                               "SWRev",      "TXRev",    "PollingAddress"};

// The keys a file may lack: this program's automatic backup leaves the long tag out; a file of
// the older positioner has neither this one's keys nor, below its firmware with a pressure
// sensor, the pressure keys and signature records.
constexpr std::string_view kMayLack[] = {kLongTagKey};
// These are file keys, not bound names. For an older file the missing Switch1Dir, Switch2Dir,
// PosErrorEnable and PosError2Enable cost nothing, because ReadSwitchType and ReadErrorTime derive
// those values from other keys.
constexpr std::string_view kOlderMayLack[] = {
    kLongTagKey, "FaultCode5", "FaultCode6", "FaultCodeHistory5", "FaultCodeHistory6",
    "Switch1Dir", "Switch2Dir", "PosErrorEnable", "PosError2Enable", "Boost", "OpenStopAdj",
    "LRV", "URV", "SupplyPressureF", "ConfigOptionEx4", "ConfigOptionEx5", "ConfigOptionEx6",
    "PresUnits", "Pressure", "Pressure2", "Pressure3", "Pressure4", "Friction",
    "FLowerSpringRange", "FUpperSpringRange", "ConfigOption", "ConfigOptionEx0",
    "ConfigOptionEx1", "ConfigOptionEx2", "ConfigOptionEx3", "PressureSlope", "PressureOffset"};

}  // namespace data_keys

// Builds the rules from the same table that drives reading and writing, so a new row is checked as
// well; a key that files may lack must also be named in the matching list above.
// LoadDeviceDataFile refuses the file unless the returned faults report it as whole.
kv::appkit::DataFileFaults CheckDeviceDataKeys(const std::filesystem::path& file) {
    namespace ak = kv::appkit;
    // Looked up directly in the file, because the context that carries this fact exists only
    // during a load, and the check comes before that.
    const bool older =
        ak::DataLong(ak::ReadDataValue(file, "DeviceType")) == kOlderDeviceType;
    std::vector<ak::DataKeyRule> rules = ak::DataKeyRules<data_keys::DataFileContext>(
        data_keys::kDataKeys, older ? std::span<const std::string_view>(data_keys::kOlderMayLack)
                                    : std::span<const std::string_view>(data_keys::kMayLack));
    // The signature records are demanded only of this positioner's own files, as an older file may
    // lack them.
    if (!older) {
        const std::span<const ak::DataKeyRule> signatures = ak::SignatureRecordRules();
        rules.insert(rules.end(), signatures.begin(), signatures.end());
    }
    return ak::CheckDataFile(file, rules);
}

// Takes its copy at construction, so the object must be created before ReadDeviceDataKeys
// overwrites the values. The firmware number is kept separately because it is a program value
// outside the bound slots, and ReadTxRev replaces it during a load.
KeptDeviceIdentity::KeptDeviceIdentity()
    : m_bytes(data_keys::kIdentityNames, &BoundSlot), m_firmwareNumber(Jvp2xr().firmwareNumber) {}

// Meant to run after the file has been read. LoadDeviceDataFile calls it only when online, and
// before the fix-ups, so those already work with the connected device's identity. Offline, the
// file's identity stays in place.
void KeptDeviceIdentity::PutBack() const {
    m_bytes.PutBack();
    Jvp2xr().firmwareNumber = m_firmwareNumber;
}

// Looks among the fields of the boundValues structure first and falls back to the parameters
// registered by name. The span is a view of the live storage, not a copy: writing through it
// changes the bound value at once, and its length is that value's width.
std::span<std::uint8_t> BoundSlot(std::string_view name) {
    Jvp2xrGlobals& g = Jvp2xr();
    for (const kv::devframework::BoundParameter& field :
         kv::appkit::BoundDeviceValueFields(g.boundValues)) {
        if (name == field.name) {
            return {static_cast<std::uint8_t*>(field.address), field.size};
        }
    }
    return {BoundBytes(name), g.parameters.Width(name)};
}

ReportSignatures& ReportSignatureRecords() {
    // Created on the first call and kept until the program ends, so saving, loading and other
    // callers share one set of records.
    static ReportSignatures records;
    return records;
}

void WriteDeviceDataKeys(const std::filesystem::path& file, LongTagKey longTag) {
    // Works on a copy, because the table itself is constant and the long tag may have to be
    // dropped for this one file. The remaining rows keep their order.
    std::vector<data_keys::Key> keys(data_keys::kDataKeys.begin(), data_keys::kDataKeys.end());
    if (longTag == LongTagKey::LeftOut) {
        std::erase_if(keys, [](const data_keys::Key& key) {
            return std::string_view(key.key) == data_keys::kLongTagKey;
        });
    }
    data_keys::DataFileContext context;
    kv::appkit::WriteDataKeys<data_keys::DataFileContext>(file, keys, context);
}

void ReadDeviceDataKeys(const std::filesystem::path& file) {
    // A fresh context for each file, so that the older-file flag of one load cannot carry over
    // into the next.
    data_keys::DataFileContext context;
    kv::appkit::ReadDataKeys<data_keys::DataFileContext>(file, data_keys::kDataKeys, context);
    // Fills the records that the table's write-only signature rows save. Values derived from the
    // loaded ones are not all up to date yet when this returns; LoadDeviceDataFile runs the
    // command fix-ups afterwards.
    kv::appkit::ReadSignatureRecords(file, &BoundSlot, ReportSignatureRecords());
}

}  // namespace kv::jvp2xr
