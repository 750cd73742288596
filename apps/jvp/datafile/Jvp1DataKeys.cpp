/*
 * Carries the device's values between the program and the [DATA] section of a data file, with one
 * table of keys serving the writing, the checking and the reading. A row ties a file key to a
 * bound variable, whose bytes are found by name through Jvp1BoundSlot; rows that need a derived
 * value or another format use the small functions ahead of the table. Reading overwrites the
 * program's values, so FirstDamagedJvp1DataKey and CheckJvp1DataKeys have to come before
 * ReadJvp1DataKeys. Nothing is kept here between calls.
 */
#include "datafile/Jvp1DataKeys.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "datafile/BoundDataKeys.h"
#include "datafile/KeyedDataFile.h"
#include "startup/Jvp1Globals.h"

namespace kv::jvp {

// Named, not anonymous: the library is built in unity batches.
namespace jvp1_data_keys {

namespace ak = kv::appkit;

// Connects the shared row templates to this program's bound values through Slot. It has no data
// members, so each function below can make a fresh one and nothing passes from one save or load to
// the next.
struct Jvp1DataContext {
    static std::span<std::uint8_t> Slot(std::string_view name) { return Jvp1BoundSlot(name); }
};
using Key = ak::DataKey<Jvp1DataContext>;
using Rows = ak::BoundKeys<Jvp1DataContext>;

// Used in both directions and for the limit: 0xFF >> 3 gives 31, the largest revision that
// survives the shift back into one byte.
constexpr int kHwRevisionShift = 3;
// The table's row and the damage check share this name, so the value tested is the one a load
// reads.
constexpr char kHwRevisionKey[] = "HWRev";
// The revision is the HWRev byte's upper five bits.
constexpr long kLargestHardwareRevision = 0xFF >> kHwRevisionShift;
// The dead zone in tenths of a percent as the hardware before revision 4 counts it.
constexpr double kDeadZoneTenthsPerCount = 0.0610351525;
// Brings the rounded tenths to percent.
constexpr double kTenth = 0.1;

// The file carries the hardware revision (HWRev >> 3), the device the whole byte.
std::string WriteHwRevision(Jvp1DataContext&) {
    // Taken from the derived value, not from the HWRev byte, so the two must agree when a save
    // starts.
    return std::to_string(Jvp1().derived.g_HardwareRevision);
}
// Sets the derived revision and the byte together, since other code may use either. The byte's
// lower three bits are not in the file and become 0: a byte of 43 is saved as revision 5 and comes
// back as 40.
void ReadHwRevision(Jvp1DataContext&, const std::string& text) {
    Jvp1Derived& d = Jvp1().derived;
    d.g_HardwareRevision = static_cast<std::uint8_t>(ak::DataLong(text));
    // The shift is done in int and then cut to a byte. Revision 31 gives 248 and fits, while 32
    // would give 256 and be stored as 0; hence the limit tested before a load.
    SetBoundValue<std::uint8_t>(
        "HWRev", static_cast<std::uint8_t>(d.g_HardwareRevision << kHwRevisionShift));
}

// The percent the pages show, as the older hardware counts it; from revision 4 on the load's
// conversion of 216 derives it again from the count.
void ReadDeadZone(Jvp1DataContext& context, const std::string& text) {
    // The count has to be stored first, because the next line takes it back from the bound
    // variable.
    Rows::ReadInt<"DeadZone", std::int16_t>(context, text);
    const double count = BoundValue<std::int16_t>("DeadZone");
    // Rounded while still in tenths, so the percent has one decimal: a count of 82 gives 5.005,
    // rounded to 5, shown as 0.5. Counts up to 8 stay below half a tenth and show 0.
    Jvp1().derived.g_DeadZonePercent =
        static_cast<float>(std::round(count * kDeadZoneTenthsPerCount) * kTenth);
}

// Fixed at three decimals, so a save and a load may change the value slightly: 4.12345 returns as
// 4.123. Even the largest float needs fewer than 50 characters this way, so the buffer holds any
// value.
std::string WriteXmtrSignal(Jvp1DataContext&) {
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", static_cast<double>(BoundValue<float>("XmtrSignal")));
    return text;
}

// The on state is a derived value with no bound variable behind its row, which is why it needs its
// own pair of functions. It is separate from CtrlEnable, which has a row of its own.
std::string WriteControllerOn(Jvp1DataContext&) {
    return std::to_string(Jvp1().derived.g_ControllerOn);
}
// The cast keeps the low eight bits only: 1 stays 1, but 256 would become 0.
void ReadControllerOn(Jvp1DataContext&, const std::string& text) {
    Jvp1().derived.g_ControllerOn = static_cast<std::uint8_t>(ak::DataLong(text));
}

// The file's keys in order. Counts of the device (error times, dead zone, rate limit) are
// written as they stand: the save converts the pages' values into them first.
constexpr std::array kKeys = {
    Rows::Text<"Tag">("Tag"),
    Rows::Text<"Descriptor">("Descriptor"),
    Rows::Date<"Date">("Date"),
    Rows::Text<"Message">("Message"),
    Rows::Low24<"AssyNumber">("AssemblyNumber"),
    Rows::Int<"MfgID", std::uint8_t>("MfgID"),
    Rows::Int<"DeviceType", std::uint8_t>("DeviceType"),
    Rows::Low24<"DeviceID">("DeviceID"),
    Key{kHwRevisionKey, &WriteHwRevision, &ReadHwRevision},
    Rows::Int<"SWRev", std::uint8_t>("SWRev"),
    Rows::Int<"CmdRev", std::uint8_t>("CMDRev"),
    Rows::Int<"TXRev", std::uint8_t>("TXRev"),
    Rows::Int<"PollingAddress", std::int8_t>("PollingAddress"),
    Rows::Real<"Pos">("Position"),
    Rows::Real<"Sig">("Signal"),
    Rows::Real<"Pres">("Pressure"),
    Rows::Real<"PV">("PV"),
    Rows::Real<"SP">("SP"),
    Rows::Real<"SigPercent">("SignalPercent"),
    Rows::Int<"PresUnits", std::uint8_t>("PresUnits"),
    Rows::Int<"PVUnits", std::uint8_t>("PVUnits"),
    Rows::Int<"SPUnits", std::uint8_t>("SPUnits"),
    Rows::Int<"LimitSwitch", std::uint8_t>("LimitSwitch"),
    // The characterization code of Config2 is derived by the load's conversion of 210.
    Rows::Int<"ConfigFlags1", std::uint8_t>("Config1"),
    Rows::Int<"ConfigFlags2", std::uint8_t>("Config2"),
    Rows::Int<"ConfigFlags3", std::uint8_t>("Config3"),
    Rows::Int<"ConfigFlags4", std::uint8_t>("Config4"),
    Rows::Int<"FaultCode1", std::uint8_t>("FaultCode1"),
    Rows::Int<"FaultCode2", std::uint8_t>("FaultCode2"),
    Rows::Int<"FaultCode3", std::uint8_t>("FaultCode3"),
    Rows::Int<"FaultCode4", std::uint8_t>("FaultCode4"),
    Rows::Int<"Travel1", std::uint32_t>("Travel"),
    Rows::Int<"TimeClosed1", std::uint32_t>("TimeClosed"),
    Rows::Int<"TimeOpen1", std::uint32_t>("TimeOpen"),
    Rows::Int<"TimeNear1", std::uint32_t>("TimeNearClosed"),
    Rows::Int<"Cycles1", std::uint32_t>("Cycles"),
    Rows::Int<"RawSignal", std::int16_t>("RawSignal"),
    Rows::Int<"RawPosition", std::int16_t>("RawPosition"),
    Rows::Int<"IPOutput", std::uint16_t>("IPOutput"),
    Rows::Real<"Temp">("Temperature"),
    Rows::Real<"ManualPos">("PositionManual"),
    Rows::Tenths<"ResponseOpen">("ResponseOpen"),
    Rows::Tenths<"ResponseClosed">("ResponseClosed"),
    Rows::Real<"TightShutoff">("TSValue"),
    Rows::Real<"LowPositionLimit">("LLSValue"),
    Rows::Real<"HighPositionLimit">("ULSValue"),
    Rows::Int<"Language", std::uint8_t>("Language"),
    Rows::Bytes<"Custom", kCustomEndMark>("CurveForge"),
    Rows::Real<"PositionErrorBand">("PosErrorBand"),
    Rows::Int<"PositionTime1", std::int16_t>("PosErrorTime"),
    Rows::Int<"PositionTime2", std::int16_t>("PosErrorFailTime"),
    Rows::Real<"NearPosition">("NearClosed"),
    Rows::Real<"LowSignal">("LowSignal"),
    Rows::Real<"HighSignal">("HighSignal"),
    Rows::Real<"LowPressure">("LowPressure"),
    Rows::Real<"HighPressure">("HighPressure"),
    Rows::Int<"P", std::int16_t>("P"),
    Rows::Int<"I", std::int16_t>("I"),
    Rows::Int<"D", std::int16_t>("D"),
    Rows::Int<"PAdj", std::int16_t>("Padjust"),
    Rows::Int<"Beta", std::int16_t>("Beta"),
    Rows::Int<"Damping", std::int16_t>("Damping"),
    Rows::Int<"PosComp", std::int16_t>("PosComp"),
    Key{"DeadZone", &Rows::WriteInt<"DeadZone", std::int16_t>, &ReadDeadZone, "",
        &kv::appkit::IntegerValue<std::int16_t>},
    Rows::Int<"KP", std::int16_t>("CtrlP"),
    Rows::Int<"TI", std::int16_t>("CtrlI"),
    Rows::Int<"TD", std::int16_t>("CtrlTD"),
    Rows::Int<"KD", std::int16_t>("CtrlKD"),
    Rows::Int<"CBeta", std::int16_t>("CtrlBeta"),
    Rows::Real<"Friction">("Friction"),
    Rows::Real<"LowerSpringRange">("FLowerSpringRange"),
    Rows::Real<"UpperSpringRange">("FUpperSpringRange"),
    Rows::Real<"LowPressureActual">("LowPressureActual"),
    Rows::Real<"HighPressureActual">("HighPressureActual"),
    Rows::Bytes<"SignatureIn", 0>("Signature"),
    Rows::Bytes<"SignatureSaved", 0>("SavedSignature"),
    Rows::Bytes<"SignatureFactory", 0>("BaselineSignature"),
    Rows::Int<"SavedLowerSpringRangeScaled", std::int16_t>("LowerSavedSpringRange"),
    Rows::Int<"SavedUpperSpringRangeScaled", std::int16_t>("UpperSavedSpringRange"),
    Rows::Int<"FactoryLowerSpringRangeScaled", std::int16_t>("LowerBaselineSpringRange"),
    Rows::Int<"FactoryUpperSpringRangeScaled", std::int16_t>("UpperBaselineSpringRange"),
    Rows::Int<"SavedSpeed", std::uint8_t>("SavedSpeed"),
    Rows::Int<"FactorySpeed", std::uint8_t>("BaselineSpeed"),
    Rows::Int<"Speed", std::uint16_t>("Speed"),
    Rows::Int<"PCount", std::int16_t>("PCount"),
    Rows::Real<"InitialSetpoint">("InitialSetpoint"),
    Rows::Real<"LowPV">("LowPV"),
    Rows::Real<"HighPV">("HighPV"),
    Rows::Real<"LowSP">("LowSP"),
    Rows::Real<"HighSP">("HighSP"),
    Rows::Real<"LowSPLimit">("LowerSPLimit"),
    Rows::Real<"HighSPLimit">("UpperSPLimit"),
    Rows::Real<"LowAlarm">("LowAlarm"),
    Rows::Real<"HighAlarm">("HighAlarm"),
    Rows::Int<"OutRateLimit", std::int16_t>("OutputRateLimit"),
    Rows::Int<"ManualResetBias", std::int16_t>("ManualResetBias"),
    Rows::Int<"CtrlDeadZone", std::int16_t>("ControllerDeadZone"),
    Rows::Int<"CtrlFlags", std::uint8_t>("ControllerFlags"),
    Rows::Int<"CtrlMode", std::uint8_t>("ControllerMode"),
    Rows::Real<"RatioGain">("RatioGain"),
    Rows::Real<"RatioBias">("RatioBias"),
    Rows::Real<"LocalPV">("LocalPV"),
    Rows::Real<"LocalSP">("LocalSP"),
    Key{"TransmitterSignal", &WriteXmtrSignal, &Rows::ReadReal<"XmtrSignal">},
    Rows::Int<"RawXmtrSig", std::int16_t>("RawTransmitterSignal"),
    Rows::Int<"RawPressure", std::uint16_t>("RawPressure"),
    Rows::Int<"CtrlOut", std::int16_t>("ControllerOutput"),
    Rows::Int<"CtrlEnable", std::uint8_t>("ControllerEnabled"),
    Key{"ControllerOn", &WriteControllerOn, &ReadControllerOn},
};
// Adding or removing a row stops the build until this count is changed too. It guards the number
// of rows only; a wrong name, type or order passes.
static_assert(kKeys.size() == 109, "the JVP data file has 109 keys");

}  // namespace jvp1_data_keys

// The span is a view of the variable's own bytes, not a copy, so writing through it changes the
// bound value at once. Its length is the width the parameter store gives for the same name, which
// keeps a row from running into a neighbouring variable.
std::span<std::uint8_t> Jvp1BoundSlot(std::string_view name) {
    return {BoundBytes(name), Jvp1().parameters.Width(name)};
}

// Changes no value itself: what the bound and derived values hold at the call is what goes into
// the file.
void WriteJvp1DataKeys(const std::filesystem::path& file) {
    namespace k = jvp1_data_keys;
    k::Jvp1DataContext context;
    kv::appkit::WriteDataKeys<k::Jvp1DataContext>(file, k::kKeys, context);
}

std::optional<Jvp1DamagedKey> FirstDamagedJvp1DataKey(const std::filesystem::path& file) {
    namespace k = jvp1_data_keys;
    // Not const, so that the text can be moved into the result once the number has been taken from
    // it.
    std::string text = kv::appkit::ReadDataValue(file, k::kHwRevisionKey);
    const long revision = kv::appkit::DataLong(text);
    // Tested as a long, before any narrowing: as a byte, 256 would already look like a valid 0.
    // Both ends, 0 and 31, are accepted.
    if (revision < 0 || revision > k::kLargestHardwareRevision) {
        // The key is a pointer to a constant that lives as long as the program, so the result may
        // outlive this call; the value is an owned string.
        return Jvp1DamagedKey{k::kHwRevisionKey, std::move(text)};
    }
    return std::nullopt;
}

kv::appkit::DataFileFaults CheckJvp1DataKeys(const std::filesystem::path& file) {
    namespace k = jvp1_data_keys;
    // The rules come from the same table the load reads by, so a new row is covered by the check
    // without a second list to maintain. The five-bit limit of the hardware revision is tested
    // separately, in FirstDamagedJvp1DataKey.
    const std::vector<kv::appkit::DataKeyRule> rules =
        kv::appkit::DataKeyRules<k::Jvp1DataContext>(k::kKeys);
    return kv::appkit::CheckDataFile(file, rules);
}

// The row functions store straight into the live values and keep no earlier ones, so a load that
// should leave the program untouched has to be refused before this call.
void ReadJvp1DataKeys(const std::filesystem::path& file) {
    namespace k = jvp1_data_keys;
    k::Jvp1DataContext context;
    kv::appkit::ReadDataKeys<k::Jvp1DataContext>(file, k::kKeys, context);
}

}  // namespace kv::jvp
