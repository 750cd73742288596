/*
 * Writes, checks and reads back the keyed values of a device data file from two tables, whose rows
 * tie a file key to a bound value by name. The shared row templates reach the program's storage
 * through a small context type that looks slots up in the device bindings. Some rows have readers
 * of their own, because a value the program derives must follow the one just loaded. The second
 * table takes part only from a certain firmware number on; in a read that number can come from the
 * base keys, so the base table goes first.
 */
#include "datafile/Jvp2DataKeys.h"

#include <array>
#include <stdexcept>
#include <string>
#include <vector>

#include "datafile/BoundDataKeys.h"
#include "datafile/KeyedDataFile.h"
#include "startup/Jvp2Globals.h"
#include "startup/Jvp2Parameters.h"

namespace kv::jvp2 {

// Named, not anonymous: the library is built in unity batches.
namespace jvp2_data_keys {

namespace ak = kv::appkit;

// Gives the shared row templates their way into this program's values. It has no state of its own:
// both members are static and forward to the program's storage, so a fresh context can be made for
// each pass.
struct Jvp2DataContext {
    static std::span<std::uint8_t> Slot(std::string_view name) { return Jvp2BoundSlot(name); }
    static ak::ReportSignatures& Signatures() { return Jvp2SignatureRecords(); }
};
using Key = ak::DataKey<Jvp2DataContext>;
using Rows = ak::BoundKeys<Jvp2DataContext>;
using RS = ak::ReportSignatures;
using SS = ak::SignatureSummary;

// The shift drops the low three bits, so they do not survive a trip through the file: a device
// byte of 43 is number 5, and reading 5 back gives 5 << 3 = 40.
constexpr int kHwRevisionShift = 3;

// The file carries the hardware revision number (HWRev >> 3), the device the whole byte.
std::string WriteHwRevision(Jvp2DataContext&) {
    // std::to_string takes the 8-bit number as an int, so 5 is written as the digit "5" and not as
    // a character code.
    return std::to_string(Jvp2().hwRevisionNumber);
}
// Sets both forms of the revision, the number and the whole byte, so that they agree after a load.
// For a connected device the caller puts its own two values back afterwards.
void ReadHwRevision(Jvp2DataContext&, const std::string& text) {
    Jvp2Globals& g = Jvp2();
    g.hwRevisionNumber = static_cast<std::uint8_t>(ak::DataLong(text));
    // The cast keeps eight bits, so the byte can only carry numbers up to 31; 32 << 3 is 256 and
    // would be stored as 0.
    g.boundValues.HWRev = static_cast<std::uint8_t>(g.hwRevisionNumber << kHwRevisionShift);
}

// The firmware number once all three revisions are the file's (TXRev comes last in the file).
void ReadTxRev(Jvp2DataContext& context, const std::string& text) {
    // The revision has to be in its slot first, since FirmwareNumber is handed only the hardware
    // number and must find the other revisions in the bound values.
    Rows::ReadInt<"TXRev", std::uint8_t>(context, text);
    Jvp2Globals& g = Jvp2();
    // ReadJvp2DataKeys tests this number after the base keys, so the value set here decides
    // whether the pressure keys of the same file are read.
    g.firmwareNumber = Rows::FirmwareNumber(g.hwRevisionNumber);
}

// The characterization code is derived from the bound values, so the flags are stored before it is
// worked out; the other order would leave the code of the previous configuration in place.
void ReadConfig4(Jvp2DataContext& context, const std::string& text) {
    Rows::ReadInt<"ConfigFlags4", std::uint8_t>(context, text);
    Jvp2().characterizationCode = Rows::CharacterizationIndex();
}

// The units the pages show position and signal in, whatever the file holds.
void ReadDeadZone(Jvp2DataContext& context, const std::string& text) {
    // DeadZone is the last row of the base table, which is why the page units are set from its
    // reader: no later base row can put the file's units over them.
    Rows::ReadInt<"DeadZone", std::int16_t>(context, text);
    Rows::PutPageUnits();
}

// The ConfigOption row stands after Pressure and Pressure2 to Pressure4 in its table, so those
// rows cannot refill what is cleared here. Moving it ahead of them would break that.
void ReadOptionConfig(Jvp2DataContext& context, const std::string& text) {
    Rows::ReadInt<"OptionConfig", std::uint8_t>(context, text);
    // Runs after the option byte is stored, because it takes no argument and can judge the options
    // only by the bound values.
    Rows::ClearPressureWithoutSensor();
}

// Keys 1 to 70. The position error times and the dead zone carry the device's own values, so a
// file restores exactly what the device held.
constexpr std::array kBaseKeys = {
    Rows::Text<"Tag">("Tag"),
    Rows::Text<"Descriptor">("Descriptor"),
    Rows::Date<"Date">("Date"),
    Rows::Text<"Message">("Message"),
    Rows::Low24<"AssyNumber">("AssemblyNumber"),
    Rows::Int<"MfgID", std::uint8_t>("MfgID"),
    Rows::Int<"DeviceType", std::uint8_t>("DeviceType"),
    Rows::Low24<"DeviceID">("DeviceID"),
    Key{"HWRev", &WriteHwRevision, &ReadHwRevision},
    Rows::Int<"SWRev", std::uint8_t>("SWRev"),
    Rows::Int<"CmdRev", std::uint8_t>("CMDRev"),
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
    Rows::Int<"FaultHistory1", std::uint8_t>("FaultCodeHistory1"),
    Rows::Int<"FaultHistory2", std::uint8_t>("FaultCodeHistory2"),
    Rows::Int<"FaultHistory3", std::uint8_t>("FaultCodeHistory3"),
    Rows::Int<"FaultHistory4", std::uint8_t>("FaultCodeHistory4"),
    Rows::Int<"Switch1Type", std::uint8_t>("Switch1Type"),
    Rows::Real<"Switch1Value">("Switch1Value"),
    Rows::Int<"Switch2Type", std::uint8_t>("Switch2Type"),
    Rows::Real<"Switch2Value">("Switch2Value"),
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
    Rows::Real<"LowTemp">("LowTemperature"),
    Rows::Real<"HighTemp">("HighTemperature"),
    Rows::Real<"Temp">("Temperature"),
    Rows::Real<"ManualPos">("PositionManual"),
    Rows::Tenths<"ResponseOpen">("ResponseOpen"),
    Rows::Tenths<"ResponseClosed">("ResponseClosed"),
    Rows::Real<"TightShutoff">("TSValue"),
    Rows::Real<"LowPositionLimit">("LLSValue"),
    Rows::Real<"HighPositionLimit">("ULSValue"),
    Rows::Int<"BumplessSpeed", std::uint8_t>("BumplessSpeed"),
    Rows::Int<"Language", std::uint8_t>("Language"),
    Rows::Bytes<"Custom", kCustomEndMark>("CurveForge"),
    Rows::Real<"PositionErrorBand">("PosErrorBand"),
    Rows::Int<"PositionTime1", std::int16_t>("PosErrorTime"),
    Rows::Int<"PositionTime2", std::int16_t>("PosErrorFailTime"),
    Rows::Real<"NearPosition">("NearClosed"),
    Rows::Real<"LowSignal">("LowSignal"),
    Rows::Real<"HighSignal">("HighSignal"),
    Rows::Int<"P", std::int16_t>("P"),
    Rows::Int<"I", std::int16_t>("I"),
    Rows::Int<"D", std::int16_t>("D"),
    Rows::Int<"PAdj", std::int16_t>("Padjust"),
    Rows::Int<"Beta", std::int16_t>("Beta"),
    Rows::Int<"Damping", std::int16_t>("Damping"),
    Rows::Int<"PosComp", std::int16_t>("PosComp"),
    Key{"DeadZone", &Rows::WriteInt<"DeadZone", std::int16_t>, &ReadDeadZone, "",
        &kv::appkit::IntegerValue<std::int16_t>},
};

// Keys 71 to 99; the signature records are read by ak::ReadSignatureRecords.
constexpr std::array kPressureKeys = {
    Rows::Int<"PresUnits", std::uint8_t>("PresUnits"),
    Key{"Pressure", &Rows::WritePressure, &Rows::ReadReal<"Pres">},
    Rows::Real<"Pres2">("Pressure2"),
    Rows::Real<"Pres3">("Pressure3"),
    Rows::Real<"Pres4">("Pressure4"),
    Rows::Real<"Friction">("Friction"),
    Rows::Real<"LowerSpringRange">("FLowerSpringRange"),
    Rows::Real<"UpperSpringRange">("FUpperSpringRange"),
    Key{"LowerSpringRange", &Rows::WriteSpring<&RS::current, &SS::lowerSpringRange>, nullptr},
    Key{"UpperSpringRange", &Rows::WriteSpring<&RS::current, &SS::upperSpringRange>, nullptr},
    Rows::Real<"LowPressureActual">("LowPressureActual"),
    Rows::Real<"HighPressureActual">("HighPressureActual"),
    Key{"Speed", &Rows::WriteInt<"Speed", std::uint8_t>, nullptr},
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
    Key{"ConfigOption", &Rows::WriteInt<"OptionConfig", std::uint8_t>, &ReadOptionConfig, "",
        &kv::appkit::IntegerValue<std::uint8_t>},
    Rows::Int<"OptionConfigEx0", std::uint8_t>("ConfigOptionEx0"),
    Rows::Int<"OptionConfigEx1", std::uint8_t>("ConfigOptionEx1"),
    Rows::Int<"OptionConfigEx2", std::uint8_t>("ConfigOptionEx2"),
    Rows::Int<"OptionConfigEx3", std::uint8_t>("ConfigOptionEx3"),
    Rows::Real<"PresSlope">("PressureSlope"),
    Rows::Real<"PresOffset">("PressureOffset"),
};

}  // namespace jvp2_data_keys

// One set of records for the whole program, made on the first call and kept until exit. Callers
// get a reference to it, so a load changes what a later save or report sees.
kv::appkit::ReportSignatures& Jvp2SignatureRecords() {
    static kv::appkit::ReportSignatures records;
    return records;
}

// Finds a bound value by its exact name and returns a view of its live bytes, so writing through
// the span changes the program's value directly. The size comes from the binding; a row's type has
// to match it.
std::span<std::uint8_t> Jvp2BoundSlot(std::string_view name) {
    Jvp2Globals& g = Jvp2();
    // The bindings are listed again on each call and searched in order, and the first match wins.
    // The returned span points at the bound storage and not into this list, so it stays usable
    // after the loop.
    for (const kv::devframework::BoundParameter& binding :
         Jvp2DeviceBindings(g.boundValues, g.parameters)) {
        if (name == binding.name) {
            return {static_cast<std::uint8_t*>(binding.address), binding.size};
        }
    }
    // An unknown name is a mistake in a table or a caller and not a fault of the file, so it
    // throws instead of returning an empty span that could pass for a value.
    throw std::logic_error("no bound variable " + std::string(name));
}

// Values of a device below the pressure firmware give a file with the base keys alone. Rows are
// written from the bound values as they stand, so anything to be read from the device must be read
// before this call.
void WriteJvp2DataKeys(const std::filesystem::path& file) {
    namespace k = jvp2_data_keys;
    k::Jvp2DataContext context;
    kv::appkit::WriteDataKeys<k::Jvp2DataContext>(file, k::kBaseKeys, context);
    if (Jvp2().firmwareNumber >= kFirmwareWithPressureKeys) {
        kv::appkit::WriteDataKeys<k::Jvp2DataContext>(file, k::kPressureKeys, context);
    }
}

// Checks the file without loading it, so the caller can turn it down while the bound values are
// still untouched.
kv::appkit::DataFileFaults CheckJvp2DataKeys(const std::filesystem::path& file) {
    namespace k = jvp2_data_keys;
    namespace ak = kv::appkit;
    std::vector<ak::DataKeyRule> rules = ak::DataKeyRules<k::Jvp2DataContext>(k::kBaseKeys);
    if (Jvp2().firmwareNumber >= kFirmwareWithPressureKeys) {
        const std::vector<ak::DataKeyRule> pressure =
            ak::DataKeyRules<k::Jvp2DataContext>(k::kPressureKeys);
        // The signature records have rules of their own because they are loaded outside the key
        // table, where their rows have no reader.
        const std::span<const ak::DataKeyRule> signatures = ak::SignatureRecordRules();
        rules.insert(rules.end(), pressure.begin(), pressure.end());
        rules.insert(rules.end(), signatures.begin(), signatures.end());
    }
    // All rules go into one check, so a single result covers the base, pressure and signature keys
    // together.
    return ak::CheckDataFile(file, rules);
}

// Overwrites the bound values row by row with no way back, so the file should have passed
// CheckJvp2DataKeys first, as LoadDeviceDataFile does.
void ReadJvp2DataKeys(const std::filesystem::path& file) {
    namespace k = jvp2_data_keys;
    k::Jvp2DataContext context;
    kv::appkit::ReadDataKeys<k::Jvp2DataContext>(file, k::kBaseKeys, context);
    // Tested only now because the TXRev row has just set the firmware number from the file;
    // testing before the base keys would use the number of the earlier values.
    if (Jvp2().firmwareNumber >= kFirmwareWithPressureKeys) {
        kv::appkit::ReadDataKeys<k::Jvp2DataContext>(file, k::kPressureKeys, context);
        // Fills the records behind the pressure rows that have a writer but a null reader, such as
        // SavedSignature and BaselineSpeed. Without this call those keys would be saved but not
        // loaded.
        kv::appkit::ReadSignatureRecords(file, &Jvp2BoundSlot, Jvp2SignatureRecords());
    }
}

}  // namespace kv::jvp2
