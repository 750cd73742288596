/*
 * Fixes at compile time which names the program binds, how wide each variable is and in what order
 * the server gets them. One table gives names and widths; the binding order is computed from it by
 * slipping in the two aliases, so the two cannot drift apart. GlmxGlobals builds its store from
 * the widths, and DeviceBindings joins order, store and aliases into the list for the server.
 */
#include "startup/GlmxParameters.h"

#include <array>
#include <cstddef>

namespace kv::glmx {

namespace {

// Widths by the server's parameter type.
constexpr std::size_t kByte = 1;   // char, uchar
constexpr std::size_t kInt16 = 2;  // int16, uint16
constexpr std::size_t kInt32 = 4;  // int32, and uint24 in a 32-bit variable
constexpr std::size_t kFloat = 4;  // IEEE single
constexpr std::size_t kDate = 3;   // day, month, year - 1900
constexpr std::size_t kTag = 9;    // ASCII 8 and its terminator
// 16 characters and the terminator.
constexpr std::size_t kDescriptor = 17;
// 32 characters and the terminator.
constexpr std::size_t kMessage = 33;
constexpr std::size_t kMemoryBlock = 24;  // bytes 24 of command 172

// The row order matters, because the binding order is derived from it. A new row needs
// kBoundParameterCount raised with it and must come before "Address", or the checks below stop the
// build. Each width must match the server's type for that name, since it sets how many bytes the
// variable has.
constexpr kv::appkit::ParameterWidth kGlmxParameters[] = {
    {"PollingAddress", kByte},
    {"Dummy", kByte},
    {"MfgID", kByte},
    {"DeviceType", kByte},
    {"Preambles", kByte},
    {"CmdRev", kByte},
    {"TXRev", kByte},
    {"SWRev", kByte},
    {"HWRev", kByte},
    {"Flags", kByte},
    {"DeviceID", kInt32},
    {"BurstCmd", kByte},
    {"BurstMode", kByte},
    {"LevUnits3", kByte},
    {"LevUnits", kByte},
    {"Level", kFloat},
    {"Sig", kFloat},
    {"SigPercent", kFloat},
    {"TempUnits3", kByte},
    {"TempCircuit", kFloat},
    {"TempExternal", kFloat},
    {"SPUnits3", kByte},
    {"SPUnits", kByte},
    {"SP", kFloat},
    {"Tag", kTag},
    {"Message", kMessage},
    {"Descriptor", kDescriptor},
    {"Date", kDate},
    {"AssyNumber", kInt32},
    {"SensorNumber", kInt32},
    {"SensorUnits", kByte},
    {"SensorULim", kFloat},
    {"SensorLLim", kFloat},
    {"SensorSpan", kFloat},
    {"AlarmCode", kByte},
    {"TransferFunc", kByte},
    {"Damping", kFloat},
    {"WriteProtect", kByte},
    {"PrivLabel", kByte},
    {"FixedSignal", kFloat},
    {"MeasuredSignal", kFloat},
    {"NumberPreambles", kByte},
    {"AlarmSignal", kFloat},
    {"LowerAlarm", kFloat},
    {"UpperAlarm", kFloat},
    {"LevTime1", kInt16},
    {"LevTime2", kInt16},
    {"SGCal", kFloat},
    {"SGSer", kFloat},
    {"SGLowerCal", kFloat},
    {"SGUpperCal", kFloat},
    {"SGLowerSer", kFloat},
    {"SGUpperSer", kFloat},
    {"ConfigFlag1", kByte},
    {"ConfigFlag2", kByte},
    {"ConfigFlag3", kByte},
    {"Language", kByte},
    {"DispVolUnits", kByte},
    {"DispVol", kFloat},
    {"DispWtUnits", kByte},
    {"DispWt", kFloat},
    {"DispHtUnits", kByte},
    {"DispHt", kFloat},
    {"DispDiam", kFloat},
    {"ConfigData1", kByte},
    {"ConfigData2", kByte},
    {"ConfigData3", kByte},
    {"ConfigData4", kByte},
    {"ConfigData5", kByte},
    {"ConfigData6", kByte},
    {"ConfigData7", kByte},
    {"A1Head", kFloat},
    {"A2Head", kFloat},
    {"B1Head", kFloat},
    {"B2Head", kFloat},
    {"ATube", kFloat},
    {"BTube", kFloat},
    {"FaultCode1", kByte},
    {"FaultCode2", kByte},
    {"FaultCode3", kByte},
    {"FaultCode4", kByte},
    {"LevelMin", kFloat},
    {"LevelMax", kFloat},
    {"TimeFull", kInt16},
    {"TimeEmpty", kInt16},
    {"TimeWorking", kInt16},
    {"SGMeter", kFloat},
    {"SGMeterCal", kFloat},
    {"SGCalibrate", kByte},
    {"FaultCodeHist1", kByte},
    {"FaultCodeHist2", kByte},
    {"FaultCodeHist3", kByte},
    {"FaultCodeHist4", kByte},
    {"Mode", kByte},
    {"LowerSignal", kFloat},
    {"UpperSignal", kFloat},
    {"ZeroShift", kFloat},
    {"ReducedSpan", kFloat},
    {"SmartSm", kFloat},
    {"SmartSmDB", kInt32},
    {"ValCount", kInt16},
    {"TempHallCal", kFloat},
    {"TempTubeCal", kFloat},
    {"TempTube", kFloat},
    {"CodeNumber", kInt16},
    {"UpperLevel", kFloat},
    {"Lowerlevel", kFloat},
    {"SGMeterFactCal", kFloat},
    {"SPSet", kFloat},
    {"PCount", kInt16},
    {"SPInitial", kFloat},
    {"LSP", kFloat},
    {"USP", kFloat},
    {"Kp", kInt16},
    {"Ti", kInt16},
    {"Td", kInt16},
    {"Kd", kInt16},
    {"Beta", kInt16},
    {"LSPLimit", kFloat},
    {"USPLimit", kFloat},
    {"LAlarm", kFloat},
    {"UAlarm", kFloat},
    {"OutRateLimit", kInt16},
    {"ManualResetBias", kInt16},
    {"LCFlags", kByte},
    {"DeadBand", kInt16},
    {"RatioGain", kFloat},
    {"RatioBias", kFloat},
    {"RawLevel", kInt32},
    {"SmoothedLevel", kInt32},
    {"LowerLevCal", kInt32},
    {"UpperLevCal", kInt32},
    {"Data24", kMemoryBlock},
    {"Address", kInt16},
};

// The storage names are looked up in the store made from the table above, so they must be spelled
// as they are there, including the lower-case l in "Lowerlevel".
constexpr ParameterAlias kGlmxAliases[] = {
    {"URV", "UpperLevel"},
    {"LRV", "Lowerlevel"},
};

// The order of the server's bindings: the store's order with the two range aliases after
// "TransferFunc".
constexpr std::array<std::string_view, kBoundParameterCount> MakeBindingOrder() {
    // Counting from 0, "TransferFunc" lands at 35, "URV" at 36 and "LRV" at 37, so "Damping", row
    // 36 of the table, moves to 38, as does each later row by two.
    std::array<std::string_view, kBoundParameterCount> order{};
    std::size_t next = 0;
    for (const kv::appkit::ParameterWidth& parameter : kGlmxParameters) {
        order[next++] = parameter.name;
        if (parameter.name == "TransferFunc") {
            for (const ParameterAlias& alias : kGlmxAliases) {
                order[next++] = alias.name;
            }
        }
    }
    return order;
}

// Evaluated by the compiler, so writing past the end of the array would be a build error rather
// than a fault at run time.
constexpr std::array<std::string_view, kBoundParameterCount> kGlmxBindingOrder = MakeBindingOrder();

// 134 rows and 2 aliases make 136. With fewer, the array would end in empty names.
static_assert(std::size(kGlmxParameters) + std::size(kGlmxAliases) == kBoundParameterCount);
// Catches what the sum cannot: were "TransferFunc" renamed in the table alone, the aliases would
// never be inserted, and the last two entries would stay empty although the count still fits.
static_assert(kGlmxBindingOrder.back() == "Address");

}  // namespace

// The spans returned here and below view static arrays, so callers may keep them for the life of
// the program.
std::span<const kv::appkit::ParameterWidth> GlmxParameters() {
    return kGlmxParameters;
}

std::span<const std::string_view> GlmxBindingOrder() {
    return kGlmxBindingOrder;
}

std::span<const ParameterAlias> GlmxParameterAliases() {
    return kGlmxAliases;
}

}  // namespace kv::glmx
