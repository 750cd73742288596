/*
 * Carries the device data between the program's values and the file's [DATA] section through one
 * constexpr table, where a row joins a file key to the functions that write, read and check it.
 * Writing, checking and reading all walk that table, so a new row takes part in the three at once.
 * The values live in the Glmx() globals: the Derived rows use Glmx().derived, the others a bound
 * variable's bytes. A load has to run the check first, since reading overwrites the live values,
 * and it ends by turning the derived values into counts.
 */
#include "datafile/GlmxDataKeys.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string>

#include "datafile/BoundDataKeys.h"
#include "datafile/KeyedDataFile.h"
#include "kv/hartcmds/support/StringPrintf.h"
#include "startup/GlmxGlobals.h"
#include "values/GlmxConversions.h"

namespace kv::glmx {

// Named, not anonymous: the library is built in unity batches.
namespace glmx_data_keys {

namespace ak = kv::appkit;

// Holds no data: the values are globals, so the shared key templates need only a static way from a
// parameter name to its bytes.
struct GlmxDataContext {
    static std::span<std::uint8_t> Slot(std::string_view name) { return GlmxBoundSlot(name); }
};
using Key = ak::DataKey<GlmxDataContext>;
using Rows = ak::BoundKeys<GlmxDataContext>;

// The commands whose conversions turn the derived controller values into the device's counts.
constexpr int kCmdWritePid = 185;
constexpr int kCmdWriteControl = 187;

// Texts are written blank-padded to their field ("%8.8s"), and read whole: the reader drops the
// padding and the trailing blanks, keeps inner blanks ("TANK 1 LEVEL") and cuts to the field.
template <ak::BoundName N, int Width>
std::string WritePadded(GlmxDataContext&) {
    // Width is both the minimum and the maximum, so the text comes out at exactly that many
    // characters. The padding goes in front: with a Width of 8, TANK is written as four blanks and
    // then TANK, and a longer text loses its end.
    return kv::hartcmds::StringPrintf("%*.*s", Width, Width,
                                      ak::BoundFieldText(GlmxBoundSlot(N.view())).c_str());
}
template <ak::BoundName N>
void ReadWhole(GlmxDataContext&, const std::string& text) {
    // Only trailing blanks are cut here. For TANK 1 followed by two blanks the last other
    // character is at index 5, so six characters stay; a text that is empty or all blanks is
    // stored as empty.
    const std::size_t end = text.find_last_not_of(' ');
    ak::PutBoundFieldText(GlmxBoundSlot(N.view()),
                          end == std::string::npos ? std::string() : text.substr(0, end + 1));
}
template <ak::BoundName N, int Width>
constexpr Key Text(const char* key) {
    return {key, &WritePadded<N, Width>, &ReadWhole<N>};
}

// An empty date reads as zero bytes: the year's conversion (year - 1900, modulo 256) would turn
// the missing year 0 into 2048.
void ReadDate(GlmxDataContext& context, const std::string& text) {
    if (text.empty()) {
        // 0 - 1900 is 148 modulo 256, and 1900 + 148 gives that 2048. Filling the slot directly
        // goes round the conversion.
        const std::span<std::uint8_t> date = GlmxBoundSlot("Date");
        std::fill(date.begin(), date.end(), std::uint8_t{0});
        return;
    }
    Rows::ReadDate<"Date">(context, text);
}

// "SPUnits": the setpoint unit of command 3, which the console shows once a file restored it.
void ReadSetpointUnits(GlmxDataContext& context, const std::string& text) {
    // The names cross over: the file's SPUnits is the bound SPUnits3, while the bound SPUnits is
    // stored under LocalSPUnits. Swapping them would restore one unit into the other.
    Rows::ReadInt<"SPUnits3", std::uint8_t>(context, text);
    Glmx().setpointUnitDisplay = Rows::Get<std::uint8_t>("SPUnits3");
}

// The controller values the file holds in engineering form, with their formats.
template <float GlmxDerivedValues::*Value, int Places>
std::string WriteDerived(GlmxDataContext&) {
    // The file keeps only Places decimals, so a load gives back the rounded value: 12.34 in a row
    // with one decimal is written, and comes back, as 12.3.
    return kv::hartcmds::StringPrintf("%.*f", Places, static_cast<double>(Glmx().derived.*Value));
}
template <float GlmxDerivedValues::*Value>
void ReadDerived(GlmxDataContext&, const std::string& text) {
    // Changes the engineering value alone; the matching count stays as it was until
    // ReadGlmxDataKeys runs the conversions at its end.
    Glmx().derived.*Value = static_cast<float>(ak::DataReal(text));
}
template <float GlmxDerivedValues::*Value, int Places>
constexpr Key Derived(const char* key) {
    return {key, &WriteDerived<Value, Places>, &ReadDerived<Value>, "", &ak::RealNumberValue};
}

// N names the bound variable and key the entry in the file, and the two can differ. Take care with
// look-alikes: the file's LAlarm holds the bound LowerAlarm, while the bound LAlarm is stored as
// LCAlarm.
template <ak::BoundName N>
constexpr Key Byte(const char* key) {
    return Rows::Int<N, std::uint8_t>(key);
}
template <ak::BoundName N>
constexpr Key Int16(const char* key) {
    return Rows::Int<N, std::int16_t>(key);
}
template <ak::BoundName N>
constexpr Key Int32(const char* key) {
    return Rows::Int<N, std::int32_t>(key);
}

using D = GlmxDerivedValues;

// The order matters on reading: "CtrlRate" (PCount) and "Config3" (the line frequency) come
// before "OutputRate", whose conversion uses them.
constexpr std::array kKeys = {
    Text<"Tag", 8>("Tag"),
    Text<"Descriptor", 16>("Descriptor"),
    Key{"Date", &Rows::WriteDate<"Date">, &ReadDate, "", &ak::HartDateText},
    Text<"Message", 32>("Message"),
    Rows::Low24<"AssyNumber">("AssemblyNumber"),
    Byte<"MfgID">("MfgID"),
    Byte<"DeviceType">("DeviceType"),
    Rows::Low24<"DeviceID">("DeviceID"),
    Byte<"HWRev">("HWRev"),
    Byte<"SWRev">("SWRev"),
    Byte<"TXRev">("TXRev"),
    Byte<"CmdRev">("CMDRev"),
    Byte<"PollingAddress">("PollingAddress"),
    Byte<"LevUnits">("LevelUnits"),
    Rows::Real<"Level">("Level"),
    Rows::Real<"Sig">("Signal"),
    Rows::Real<"SigPercent">("SignalPercent"),
    Byte<"TempUnits3">("TempUnits"),
    Rows::Real<"TempCircuit">("CircuitTemp"),
    Rows::Real<"TempExternal">("ExternalTemp"),
    Key{"SPUnits", &Rows::WriteInt<"SPUnits3", std::uint8_t>, &ReadSetpointUnits, "",
        &ak::IntegerValue<std::uint8_t>},
    Byte<"SPUnits">("LocalSPUnits"),
    Rows::Real<"SP">("LocalSP"),
    Rows::Real<"UpperLevel">("ULevel"),
    Rows::Real<"Lowerlevel">("LLevel"),
    Rows::Real<"UpperSignal">("USignal"),
    Rows::Real<"LowerSignal">("LSignal"),
    Rows::Real<"Damping">("Damping"),
    Rows::Real<"FixedSignal">("FixedSignal"),
    Rows::Real<"AlarmSignal">("AlarmSignal"),
    Rows::Real<"LowerAlarm">("LAlarm"),
    Rows::Real<"UpperAlarm">("UAlarm"),
    Int16<"LevTime1">("AlarmTime1"),
    Int16<"LevTime2">("AlarmTime2"),
    Rows::Real<"SGCal">("SGCal"),
    Rows::Real<"SGLowerCal">("LSGCal"),
    Rows::Real<"SGUpperCal">("USGCal"),
    Rows::Real<"SGSer">("SGSer"),
    Byte<"ConfigFlag1">("Config1"),
    Byte<"ConfigFlag2">("Config2"),
    Byte<"ConfigFlag3">("Config3"),
    Byte<"ConfigData1">("ConfigData1"),
    Byte<"ConfigData2">("ConfigData2"),
    Byte<"ConfigData3">("ConfigData3"),
    Byte<"ConfigData4">("ConfigData4"),
    Byte<"ConfigData5">("ConfigData5"),
    Byte<"ConfigData6">("ConfigData6"),
    Byte<"ConfigData7">("ConfigData7"),
    Byte<"Language">("Language"),
    Byte<"LCFlags">("LCFlags"),
    Byte<"DispVolUnits">("DisplVUnits"),
    Rows::Real<"DispVol">("DisplVolume"),
    Byte<"DispWtUnits">("DisplWUnits"),
    Rows::Real<"DispWt">("DisplWeight"),
    Byte<"DispHtUnits">("DisplHUnits"),
    Rows::Real<"DispHt">("DisplHeight"),
    Rows::Real<"DispDiam">("DisplDiam"),
    Int16<"TimeFull">("TimeFull"),
    Int16<"TimeEmpty">("TimeEmpty"),
    Rows::Real<"LevelMax">("Fills"),
    Int16<"TimeWorking">("TimeWorking"),
    Byte<"SensorUnits">("SensorUnits"),
    Rows::Real<"SensorLLim">("LSensorLimit"),
    Rows::Real<"SensorULim">("USensorLimit"),
    Rows::Real<"SensorSpan">("SensorSpan"),
    Rows::Real<"ZeroShift">("ZeroShift"),
    Rows::Real<"ReducedSpan">("ReducedSpan"),
    Int16<"PCount">("CtrlRate"),
    Rows::Real<"SPInitial">("SPInitial"),
    Rows::Real<"LSP">("LSP"),
    Rows::Real<"USP">("USP"),
    Derived<&D::CtrlP, 2>("CtrlP"),
    Derived<&D::CtrlI, 1>("CtrlI"),
    Int16<"Td">("CtrlDt"),
    Int16<"Kd">("CtrlDk"),
    Int16<"Beta">("CtrlBeta"),
    Rows::Real<"LSPLimit">("LSPLimit"),
    Rows::Real<"USPLimit">("USPLimit"),
    Rows::Real<"LAlarm">("LCAlarm"),
    Rows::Real<"UAlarm">("UCAlarm"),
    Derived<&D::OutputRate, 1>("OutputRate"),
    Derived<&D::ResetBias, 1>("ResetBias"),
    Derived<&D::CtrlDZ, 2>("CtrlDZ"),
    Rows::Real<"RatioGain">("RatioGain"),
    Rows::Real<"RatioBias">("RatioBias"),
    Rows::Real<"SmartSm">("SmartSm"),
    Int32<"SmartSmDB">("SmartSmDb"),
    Int16<"ValCount">("ValidCt"),
    Int32<"LowerLevCal">("LowLevelCal"),
    Int32<"UpperLevCal">("UpperLevelCal"),
};
// A row added or dropped without changing kGlmxDataKeyCount stops the build. Only the number of
// rows is compared, so a repeated key or a changed order passes.
static_assert(kKeys.size() == kGlmxDataKeyCount);

}  // namespace glmx_data_keys

std::span<std::uint8_t> GlmxBoundSlot(std::string_view name) {
    GlmxGlobals& g = Glmx();
    void* address = g.parameters.Address(name);
    // Names are looked up at run time, so a misspelt one in a row is found here, when that row is
    // used.
    if (address == nullptr) {
        throw std::logic_error("no bound variable " + std::string(name));
    }
    // The span lies over the variable itself and is no copy: a write through it changes the
    // program's value at once.
    return {static_cast<std::uint8_t*>(address), g.parameters.Width(name)};
}

void WriteGlmxDataKeys(const std::filesystem::path& file) {
    namespace k = glmx_data_keys;
    k::GlmxDataContext context;
    kv::appkit::WriteDataKeys<k::GlmxDataContext>(file, k::kKeys, context);
}

kv::appkit::DataFileFaults CheckGlmxDataKeys(const std::filesystem::path& file) {
    namespace k = glmx_data_keys;
    const std::vector<kv::appkit::DataKeyRule> rules =
        kv::appkit::DataKeyRules<k::GlmxDataContext>(k::kKeys);
    return kv::appkit::CheckDataFile(file, rules);
}

void ReadGlmxDataKeys(const std::filesystem::path& file) {
    namespace k = glmx_data_keys;
    k::GlmxDataContext context;
    kv::appkit::ReadDataKeys<k::GlmxDataContext>(file, k::kKeys, context);
    // Kp and Ti, and the dead band, reset bias and output rate limit in counts: the rounding of
    // the controller's writes, so a restore writes what the file says.
    PostProcessCommandData(k::kCmdWritePid);
    // Both conversions wait until the whole table is read, so PCount, ConfigFlag3 and the derived
    // values are the file's. Run earlier, they would make counts from what the program held
    // before.
    PostProcessCommandData(k::kCmdWriteControl);
}

}  // namespace kv::glmx
