#include "datafile/Jvp2xrDataKeys.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "datafile/KeyedDataFile.h"
#include "monitor/Jvp2xrMonitorModel.h"
#include "server/DeviceBindings.h"
#include "startup/Jvp2xrGlobals.h"

namespace kv::jvp2xr {

// Named, not anonymous: the library is built in unity batches.
namespace data_keys {

namespace ak = kv::appkit;

// What a conversion on reading depends on.
struct DataFileContext {
    bool olderFile = false;  // [DATA] DeviceType 201
};
using Key = ak::DataKey<DataFileContext>;

// A parameter name as a template argument, so each row's functions are plain function pointers.
template <std::size_t N>
struct Name {
    char text[N];
    constexpr Name(const char (&name)[N]) { std::copy_n(name, N, text); }
    constexpr std::string_view view() const { return {text, N - 1}; }
};

constexpr std::uint8_t kSwitchDirBit = 0x80;
constexpr std::uint8_t kSwitchTypeMask = 0x7F;
constexpr std::uint32_t kLow24Bits = 0xFFFFFF;
constexpr double kOlderTimeScale = 0.0416666679;  // hours to days: the older firmware's unit
constexpr float kOlderDisabledFailTime = 20.0F;
constexpr double kDeadZoneCounts = 163.84;  // counts per percent
constexpr double kDeadZoneTenths = 0.0610351525;
constexpr std::uint8_t kPercentUnits = 57;
constexpr std::uint8_t kMilliampUnits = 39;
constexpr std::uint8_t kPressureSensorBits = 0x03;
constexpr std::size_t kCustomNumbers = 20;
constexpr char kLongTagKey[] = "LongTag";

std::span<std::uint8_t> Slot(std::string_view name) {
    return BoundSlot(name);
}

template <class T>
T Get(std::string_view name) {
    const std::span<std::uint8_t> slot = Slot(name);
    T value{};
    std::memcpy(&value, slot.data(), std::min(sizeof(T), slot.size()));
    return value;
}

template <class T>
void Put(std::string_view name, T value) {
    const std::span<std::uint8_t> slot = Slot(name);
    std::memcpy(slot.data(), &value, std::min(sizeof(T), slot.size()));
}

std::string TextOf(std::string_view name) {
    const std::span<std::uint8_t> slot = Slot(name);
    const auto end = std::find(slot.begin(), slot.end(), std::uint8_t{0});
    return std::string(slot.begin(), end);
}

// Cut to the field's characters; the rest of the field, terminator included, is zero.
void PutText(std::string_view name, const std::string& text) {
    const std::span<std::uint8_t> slot = Slot(name);
    std::fill(slot.begin(), slot.end(), std::uint8_t{0});
    std::memcpy(slot.data(), text.data(), std::min(text.size(), slot.size() - 1));
}

template <Name N, class T>
std::string WriteInt(DataFileContext&) {
    return std::to_string(static_cast<long>(Get<T>(N.view())));
}
template <Name N, class T>
void ReadInt(DataFileContext&, const std::string& text) {
    Put<T>(N.view(), static_cast<T>(ak::DataLong(text)));
}
template <Name N>
std::string WriteReal(DataFileContext&) {
    return ak::RealValue(Get<float>(N.view()));
}
template <Name N>
void ReadReal(DataFileContext&, const std::string& text) {
    Put<float>(N.view(), static_cast<float>(ak::DataReal(text)));
}
template <Name N>
std::string WriteText(DataFileContext&) {
    return ak::QuotedValue(TextOf(N.view()));
}
template <Name N>
void ReadText(DataFileContext&, const std::string& text) {
    PutText(N.view(), text);
}
template <Name N, class T>
constexpr Key IntKey(const char* key) {
    return {key, &WriteInt<N, T>, &ReadInt<N, T>};
}
template <Name N>
constexpr Key RealKey(const char* key) {
    return {key, &WriteReal<N>, &ReadReal<N>};
}
template <Name N>
constexpr Key TextKey(const char* key, const char* absent = "") {
    return {key, &WriteText<N>, &ReadText<N>, absent};
}

// Program values that travel with the bound ones.
template <float& (*Value)()>
std::string WriteGlobal(DataFileContext&) {
    return ak::RealValue(Value());
}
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

// Date: day, month, year - 1900 in three bytes; "%02d%02d%04d" day, month, year.
std::string WriteDate(DataFileContext&) {
    const std::span<std::uint8_t> date = Slot("Date");
    char text[40];
    std::snprintf(text, sizeof text, "%02d%02d%04d", date[0], date[1], date[2] + 1900);
    return text;
}
void ReadDate(DataFileContext&, const std::string& text) {
    static constexpr int kWidths[] = {2, 2, 4};
    const std::vector<int> numbers = ak::FieldNumbers(text, kWidths);
    const std::span<std::uint8_t> date = Slot("Date");
    date[0] = static_cast<std::uint8_t>(numbers[0]);
    date[1] = static_cast<std::uint8_t>(numbers[1]);
    date[2] = static_cast<std::uint8_t>(numbers[2] - 1900);
}

template <Name N>
std::string WriteLow24(DataFileContext&) {
    return std::to_string(Get<std::uint32_t>(N.view()));
}
template <Name N>
void ReadLow24(DataFileContext&, const std::string& text) {
    Put<std::uint32_t>(N.view(), static_cast<std::uint32_t>(ak::DataLong(text)) & kLow24Bits);
}

// The older positioner's device type is kept as this one's.
std::string WriteDeviceType(DataFileContext&) {
    const int type = Get<std::uint8_t>("DeviceType");
    return std::to_string(type == kOlderDeviceType ? kDeviceCode : type);
}
void ReadDeviceType(DataFileContext& context, const std::string& text) {
    const int type = ak::DataInt(text);
    context.olderFile = type == kOlderDeviceType;
    Put<std::uint8_t>("DeviceType",
                      static_cast<std::uint8_t>(context.olderFile ? kDeviceCode : type));
}

void ReadTxRev(DataFileContext& context, const std::string& text) {
    ReadInt<"TXRev", std::uint8_t>(context, text);
    Jvp2xr().firmwareNumber = static_cast<std::uint16_t>(
        Get<std::uint8_t>("HWRev") * 10000 + Get<std::uint8_t>("TXRev") * 100 +
        Get<std::uint8_t>("SWRev"));
}

void ReadConfig4(DataFileContext& context, const std::string& text) {
    ReadInt<"ConfigFlags4", std::uint8_t>(context, text);
    Jvp2xr().characterizationIndex =
        static_cast<std::int16_t>((Get<std::uint8_t>("ConfigFlags2") >> 4) & 0x07);
}

// The older file keeps the switch direction in bit 7 of the type.
template <Name Type, Name Dir>
void ReadSwitchType(DataFileContext& context, const std::string& text) {
    const auto value = static_cast<std::uint8_t>(ak::DataLong(text));
    if (!context.olderFile) {
        Put<std::uint8_t>(Type.view(), value);
        return;
    }
    Put<std::uint8_t>(Dir.view(), (value & kSwitchDirBit) != 0 ? 1 : 0);
    Put<std::uint8_t>(Type.view(), value & kSwitchTypeMask);
}
template <Name Dir>
void ReadSwitchDir(DataFileContext& context, const std::string& text) {
    if (!context.olderFile) {
        ReadInt<Dir, std::uint8_t>(context, text);
    }
}

// The older firmware counts temperatures in degrees, this one in hundredths.
template <Name N>
void ReadTemperature(DataFileContext& context, const std::string& text) {
    if (!context.olderFile) {
        ReadInt<N, std::int16_t>(context, text);
        return;
    }
    Put<std::int16_t>(N.view(), static_cast<std::int16_t>(ak::DataReal(text) * 100));
}

// Response times: tenths of a second in the device, seconds in the file.
template <Name N>
std::string WriteTenths(DataFileContext&) {
    return ak::RealValue(Get<std::uint16_t>(N.view()) * 0.1);
}
template <Name N>
void ReadTenths(DataFileContext&, const std::string& text) {
    Put<std::uint16_t>(N.view(), static_cast<std::uint16_t>(ak::DataReal(text) * 10));
}

std::string WriteCurve(DataFileContext&) {
    return ak::ThreeDigitList(Slot("Custom"));
}
// Pairs of zeros are passed over; the others fill the list from its start, later bytes stay.
void ReadCurve(DataFileContext&, const std::string& text) {
    const std::vector<int> numbers = ak::ThreeDigitNumbers(text, kCustomNumbers);
    const std::span<std::uint8_t> custom = Slot("Custom");
    std::size_t at = 0;
    for (std::size_t i = 0; i + 1 < numbers.size() && at + 1 < custom.size(); i += 2) {
        if (numbers[i] == 0 && numbers[i + 1] == 0) {
            continue;
        }
        custom[at++] = static_cast<std::uint8_t>(numbers[i]);
        custom[at++] = static_cast<std::uint8_t>(numbers[i + 1]);
    }
}

// The older file's position-error times are in hours, with a negative time for "disabled".
template <Name Time, Name Enable, int DisabledTime>
void ReadErrorTime(DataFileContext& context, const std::string& text) {
    if (!context.olderFile) {
        ReadReal<Time>(context, text);
        return;
    }
    const auto time = static_cast<float>(ak::DataReal(text) * kOlderTimeScale);
    const bool enabled = !(time < 0.0F);
    Put<std::uint8_t>(Enable.view(), enabled ? 1 : 0);
    Put<float>(Time.view(), enabled ? time : static_cast<float>(DisabledTime));
}
template <Name Enable>
void ReadErrorEnable(DataFileContext& context, const std::string& text) {
    if (!context.olderFile) {
        ReadInt<Enable, std::uint8_t>(context, text);
    }
}

std::string WriteDeadZone(DataFileContext& context) {
    Put<std::int16_t>("DeadZone", static_cast<std::int16_t>(
                                      Jvp2xr().frameworkGlobals.DeadZonePercent * kDeadZoneCounts));
    return WriteInt<"DeadZone", std::int16_t>(context);
}
void ReadDeadZone(DataFileContext& context, const std::string& text) {
    ReadInt<"DeadZone", std::int16_t>(context, text);
    const int tenths = static_cast<int>(Get<std::int16_t>("DeadZone") * kDeadZoneTenths + 0.5);
    Jvp2xr().frameworkGlobals.DeadZonePercent = static_cast<float>(tenths * 0.1);
}

template <Name N>
std::string WriteReal1(DataFileContext&) {
    return ak::RealValue1(Get<float>(N.view()));
}
template <Name N>
constexpr Key Real1Key(const char* key) {
    return {key, &WriteReal1<N>, &ReadReal<N>};
}
void ReadOpenStop(DataFileContext& context, const std::string& text) {
    ReadReal<"OpenStopPercentage">(context, text);
    Put<std::uint8_t>("PosUnits", kPercentUnits);
    Put<std::uint8_t>("SignalUnits", kMilliampUnits);
}

bool NoPressureSensor() {
    return (Slot("OptionConfig")[0] & kPressureSensorBits) == 0;
}
std::string WritePressure(DataFileContext& context) {
    if (NoPressureSensor()) {
        Put<float>("Pres", 0.0F);
    }
    return WriteReal<"Pres">(context);
}
template <Name N, Name Also>
void ReadPressureTwice(DataFileContext& context, const std::string& text) {
    ReadReal<N>(context, text);
    ReadReal<Also>(context, text);
}

template <std::size_t Byte>
std::string WriteOption(DataFileContext&) {
    return std::to_string(Slot("OptionConfig")[Byte]);
}
template <std::size_t Byte>
void ReadOption(DataFileContext&, const std::string& text) {
    Slot("OptionConfig")[Byte] = static_cast<std::uint8_t>(ak::DataLong(text));
    if (Byte == 0 && NoPressureSensor()) {
        Put<float>("Pres", 0.0F);
    }
}

// Signature records: written from the report's records, read by ReadSignatureBlocks.
template <SignatureSummary ReportSignatures::*Record>
std::string WriteSignature(DataFileContext&) {
    return ak::ThreeDigitList((ReportSignatureRecords().*Record).signature);
}
template <SignatureSummary ReportSignatures::*Record, std::int16_t SignatureSummary::*Field>
std::string WriteSpring(DataFileContext&) {
    return std::to_string((ReportSignatureRecords().*Record).*Field);
}
template <SignatureSummary ReportSignatures::*Record>
std::string WriteSpeed(DataFileContext&) {
    return std::to_string((ReportSignatureRecords().*Record).speed);
}
std::string WriteSpeedKey(DataFileContext& context) {
    return WriteSpeed<&ReportSignatures::current>(context);
}

using RS = ReportSignatures;
using SS = SignatureSummary;

constexpr std::array kDataKeys = {
    TextKey<"Tag">("Tag"),
    TextKey<"LongTag">(kLongTagKey, "N/A"),
    TextKey<"Descriptor">("Descriptor"),
    Key{"Date", &WriteDate, &ReadDate},
    TextKey<"Message">("Message"),
    Key{"AssemblyNumber", &WriteLow24<"AssyNumber">, &ReadLow24<"AssyNumber">},
    IntKey<"MfgID", std::uint8_t>("MfgID"),
    Key{"DeviceType", &WriteDeviceType, &ReadDeviceType},
    Key{"DeviceID", &WriteLow24<"DeviceID">, &ReadLow24<"DeviceID">},
    IntKey<"HWRev", std::uint8_t>("HWRev"),
    IntKey<"SWRev", std::uint8_t>("SWRev"),
    Key{"TXRev", &WriteInt<"TXRev", std::uint8_t>, &ReadTxRev},
    IntKey<"PollingAddress", std::uint8_t>("PollingAddress"),
    RealKey<"Pos">("Position"),
    RealKey<"Sig">("Signal"),
    RealKey<"SigPercent">("SignalPercent"),
    IntKey<"ConfigFlags1", std::uint8_t>("Config1"),
    IntKey<"ConfigFlags2", std::uint8_t>("Config2"),
    IntKey<"ConfigFlags3", std::uint8_t>("Config3"),
    Key{"Config4", &WriteInt<"ConfigFlags4", std::uint8_t>, &ReadConfig4},
    IntKey<"FaultCode1", std::uint8_t>("FaultCode1"),
    IntKey<"FaultCode2", std::uint8_t>("FaultCode2"),
    IntKey<"FaultCode3", std::uint8_t>("FaultCode3"),
    IntKey<"FaultCode4", std::uint8_t>("FaultCode4"),
    IntKey<"FaultCode5", std::uint8_t>("FaultCode5"),
    IntKey<"FaultCode6", std::uint8_t>("FaultCode6"),
    IntKey<"FaultHistory1", std::uint8_t>("FaultCodeHistory1"),
    IntKey<"FaultHistory2", std::uint8_t>("FaultCodeHistory2"),
    IntKey<"FaultHistory3", std::uint8_t>("FaultCodeHistory3"),
    IntKey<"FaultHistory4", std::uint8_t>("FaultCodeHistory4"),
    IntKey<"FaultHistory5", std::uint8_t>("FaultCodeHistory5"),
    IntKey<"FaultHistory6", std::uint8_t>("FaultCodeHistory6"),
    Key{"Switch1Type", &WriteInt<"Switch1Type", std::uint8_t>,
        &ReadSwitchType<"Switch1Type", "Switch1Dir">},
    RealKey<"Switch1Value">("Switch1Value"),
    Key{"Switch1Dir", &WriteInt<"Switch1Dir", std::uint8_t>, &ReadSwitchDir<"Switch1Dir">},
    Key{"Switch2Type", &WriteInt<"Switch2Type", std::uint8_t>,
        &ReadSwitchType<"Switch2Type", "Switch2Dir">},
    RealKey<"Switch2Value">("Switch2Value"),
    Key{"Switch2Dir", &WriteInt<"Switch2Dir", std::uint8_t>, &ReadSwitchDir<"Switch2Dir">},
    IntKey<"Switch1", std::uint8_t>("Switch1"),
    IntKey<"Switch2", std::uint8_t>("Switch2"),
    IntKey<"Travel", std::int32_t>("Travel"),
    IntKey<"TimeClosed", std::int32_t>("TimeClosed"),
    IntKey<"TimeOpen", std::int32_t>("TimeOpen"),
    IntKey<"TimeNear", std::int32_t>("TimeNearClosed"),
    IntKey<"Cycles", std::int32_t>("Cycles"),
    IntKey<"RawSignal", std::int16_t>("RawSignal"),
    IntKey<"RawPosition", std::int16_t>("RawPosition"),
    IntKey<"IPOutput", std::uint16_t>("IPOutput"),
    IntKey<"LowPosStop", std::int16_t>("PositionStopLow"),
    IntKey<"HighPosStop", std::int16_t>("PositionStopHigh"),
    Key{"LowTemperature", &WriteInt<"LowTemp", std::int16_t>, &ReadTemperature<"LowTemp">},
    Key{"HighTemperature", &WriteInt<"HighTemp", std::int16_t>, &ReadTemperature<"HighTemp">},
    Key{"Temperature", &WriteInt<"Temp", std::int16_t>, &ReadTemperature<"Temp">},
    Key{"PositionManual", &WriteGlobal<&SetpointPercent>, &ReadGlobal<&SetpointPercent>},
    Key{"ResponseOpen", &WriteTenths<"ResponseOpen">, &ReadTenths<"ResponseOpen">},
    Key{"ResponseClosed", &WriteTenths<"ResponseClosed">, &ReadTenths<"ResponseClosed">},
    RealKey<"TightShutoff">("TSValue"),
    RealKey<"LowPositionLimit">("LLSValue"),
    RealKey<"HighPositionLimit">("ULSValue"),
    IntKey<"BumplessSpeed", std::uint8_t>("BumplessSpeed"),
    IntKey<"Language", std::uint8_t>("Language"),
    Key{"CurveForge", &WriteCurve, &ReadCurve},
    RealKey<"PositionErrorBand">("PosErrorBand"),
    Key{"PosErrorTime", &WriteReal<"PositionTime1">,
        &ReadErrorTime<"PositionTime1", "PosErr1Enable", 0>},
    Key{"PosErrorFailTime", &WriteReal<"PositionTime2">,
        &ReadErrorTime<"PositionTime2", "PosErr2Enable", 20>},
    Key{"PosErrorEnable", &WriteInt<"PosErr1Enable", std::uint8_t>,
        &ReadErrorEnable<"PosErr1Enable">},
    Key{"PosError2Enable", &WriteInt<"PosErr2Enable", std::uint8_t>,
        &ReadErrorEnable<"PosErr2Enable">},
    RealKey<"NearPosition">("NearClosed"),
    RealKey<"LowSignal">("LowSignal"),
    RealKey<"HighSignal">("HighSignal"),
    IntKey<"P", std::int16_t>("P"),
    IntKey<"I", std::int16_t>("I"),
    IntKey<"D", std::int16_t>("D"),
    IntKey<"PAdj", std::int16_t>("Padjust"),
    IntKey<"Beta", std::int16_t>("Beta"),
    IntKey<"Damping", std::int16_t>("Damping"),
    IntKey<"NonLin1", std::int16_t>("Boost"),
    IntKey<"PosComp", std::int16_t>("PosComp"),
    Key{"DeadZone", &WriteDeadZone, &ReadDeadZone},
    Key{"OpenStopAdj", &WriteReal1<"OpenStopPercentage">, &ReadOpenStop},
    Real1Key<"LRV">("LRV"),
    Real1Key<"URV">("URV"),
    IntKey<"PresUnits", std::uint8_t>("PresUnits"),
    Key{"Pressure", &WritePressure, &ReadReal<"Pres">},
    Key{"Pressure2", &WriteReal<"Pres2">, &ReadPressureTwice<"Pres2", "QV">},
    Key{"Pressure3", &WriteReal<"Pres3">, &ReadPressureTwice<"Pres3", "TV">},
    RealKey<"Pres4">("Pressure4"),
    RealKey<"Friction">("Friction"),
    RealKey<"LowerSpringRange">("FLowerSpringRange"),
    RealKey<"UpperSpringRange">("FUpperSpringRange"),
    Key{"LowerSpringRange", &WriteSpring<&RS::current, &SS::lowerSpringRange>, nullptr},
    Key{"UpperSpringRange", &WriteSpring<&RS::current, &SS::upperSpringRange>, nullptr},
    RealKey<"SupplyPresF">("SupplyPressureF"),
    Key{"Speed", &WriteSpeedKey, nullptr},
    Key{"Signature", &WriteSignature<&RS::current>, nullptr},
    Key{"SavedSignature", &WriteSignature<&RS::saved>, nullptr},
    Key{"BaselineSignature", &WriteSignature<&RS::baseline>, nullptr},
    Key{"LowerSavedSpringRange", &WriteSpring<&RS::saved, &SS::lowerSpringRange>, nullptr},
    Key{"UpperSavedSpringRange", &WriteSpring<&RS::saved, &SS::upperSpringRange>, nullptr},
    Key{"LowerBaselineSpringRange", &WriteSpring<&RS::baseline, &SS::lowerSpringRange>, nullptr},
    Key{"UpperBaselineSpringRange", &WriteSpring<&RS::baseline, &SS::upperSpringRange>, nullptr},
    Key{"SavedSpeed", &WriteSpeed<&RS::saved>, nullptr},
    Key{"BaselineSpeed", &WriteSpeed<&RS::baseline>, nullptr},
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

// One record through the bound scratch values, as the device's signature commands fill them:
// spring ranges, speed, then the 18 bytes; an absent key gives 0.
struct SignatureBlockKeys {
    const char* lower;
    const char* upper;
    const char* speed;
    const char* signature;
    SignatureSummary ReportSignatures::*record;
};
constexpr SignatureBlockKeys kSignatureBlocks[] = {
    {"LowerSavedSpringRange", "UpperSavedSpringRange", "SavedSpeed", "SavedSignature",
     &RS::saved},
    {"LowerBaselineSpringRange", "UpperBaselineSpringRange", "BaselineSpeed",
     "BaselineSignature", &RS::baseline},
    {"LowerSpringRange", "UpperSpringRange", "Speed", "Signature", &RS::current},
};

void ReadSignatureBlocks(const std::filesystem::path& file) {
    for (const SignatureBlockKeys& block : kSignatureBlocks) {
        Put<std::int16_t>("LowerSpringRangeScaled",
                          static_cast<std::int16_t>(ak::DataLong(ak::ReadDataValue(file, block.lower))));
        Put<std::int16_t>("UpperSpringRangeScaled",
                          static_cast<std::int16_t>(ak::DataLong(ak::ReadDataValue(file, block.upper))));
        Put<std::uint8_t>("Speed",
                          static_cast<std::uint8_t>(ak::DataLong(ak::ReadDataValue(file, block.speed))));
        const std::vector<int> bytes =
            ak::ThreeDigitNumbers(ak::ReadDataValue(file, block.signature), kSignatureBytes);
        const std::span<std::uint8_t> scratch = Slot("SignatureIn");
        for (std::size_t i = 0; i < kSignatureBytes && i < scratch.size(); ++i) {
            scratch[i] = static_cast<std::uint8_t>(bytes[i]);
        }
        SignatureSummary& record = ReportSignatureRecords().*block.record;
        std::copy_n(scratch.begin(), kSignatureBytes, record.signature.begin());
        record.lowerSpringRange = Get<std::int16_t>("LowerSpringRangeScaled");
        record.upperSpringRange = Get<std::int16_t>("UpperSpringRangeScaled");
        record.speed = Get<std::uint8_t>("Speed");
    }
}

// The bound names of the device's identity; a data file carries another device's.
constexpr std::string_view kIdentityNames[] = {"DeviceType", "DeviceID", "MfgID",         "HWRev",
                                               "SWRev",      "TXRev",    "PollingAddress"};

}  // namespace data_keys

KeptDeviceIdentity::KeptDeviceIdentity() : m_firmwareNumber(Jvp2xr().firmwareNumber) {
    for (const std::string_view name : data_keys::kIdentityNames) {
        const std::span<std::uint8_t> slot = data_keys::Slot(name);
        m_bytes.emplace_back(slot.begin(), slot.end());
    }
}

void KeptDeviceIdentity::PutBack() const {
    for (std::size_t i = 0; i < m_bytes.size(); ++i) {
        std::ranges::copy(m_bytes[i], data_keys::Slot(data_keys::kIdentityNames[i]).begin());
    }
    Jvp2xr().firmwareNumber = m_firmwareNumber;
}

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
    static ReportSignatures records;
    return records;
}

void WriteDeviceDataKeys(const std::filesystem::path& file, LongTagKey longTag) {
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
    data_keys::DataFileContext context;
    kv::appkit::ReadDataKeys<data_keys::DataFileContext>(file, data_keys::kDataKeys, context);
    data_keys::ReadSignatureBlocks(file);
}

}  // namespace kv::jvp2xr
