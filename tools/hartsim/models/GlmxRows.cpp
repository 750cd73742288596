/*
 * Holds the level transmitter's command layouts as constant data: one list gives each value name a
 * wire type, the other says for each command number which named values the request carries and
 * which the answer carries. The two lists meet only through the names, so the byte layout of a
 * command follows from the types of its names in row order. Macros keep groups of names in one
 * place while the rows are built and are undefined after them. Rows and Types hand the lists out
 * as read-only views; nothing here changes at run time.
 */
#include "GlmxRows.h"

#include <array>

namespace kv::hartsim::glmx {

namespace {

using table::kSetL;
using table::ParamType;
using table::Row;

// These two fill the first flag of a row, so a table line reads as words instead of true and
// false. The mark cannot be told from the command number: 0, 6, 11 to 13, 16 to 19 and 38 are
// universal here, while 1, 2, 3, 14 and 15 are the device's own.
constexpr bool kGlmxUniversal = true;
constexpr bool kGlmxOwn = false;
// The second flag of a row. It has to be given by hand because the value lists do not imply it:
// 36, 37, 149, 151, 243, 245 and 247 are writes that carry no values at all, while 11 and 172
// carry a request value and are still reads.
constexpr bool kGlmxWrite = true;
constexpr bool kGlmxRead = false;

// The lists are laid out as tables; the formatter would put one field on a line.
// clang-format off
// Type codes: 1/9 8-bit, 2/10 16-bit, 3/11 24-bit, 4 float, 5 32-bit (9..13 unsigned), 100+n
// bytes, 200+n packed characters; 103 a date (3 bytes). On this device Damping and AlarmCode
// differ from the positioners: Damping is a float, AlarmCode unsigned.
constexpr auto kGlmxTypes = std::to_array<ParamType>({
    // identity and universal values
    {"Dummy", 1},               {"MfgID", 9},                {"DeviceType", 9},
    {"Preambles", 1},           {"CmdRev", 9},               {"TXRev", 9},
    {"SWRev", 9},               {"HWRev", 9},                {"Flags", 9},
    {"DeviceID", 11},           {"PollingAddress", 1},       {"Tag", 208},
    {"Message", 232},           {"Descriptor", 216},         {"Date", 103},
    {"AssyNumber", 11},         {"NumberPreambles", 9},      {"BurstCmd", 9},
    {"BurstMode", 9},
    // live values
    {"LevUnits3", 9},           {"Level", 4},                {"Sig", 4},
    {"SigPercent", 4},          {"TempUnits3", 9},           {"TempCircuit", 4},
    {"TempExternal", 4},        {"SPUnits3", 9},             {"SP", 4},
    {"Mode", 9},
    // sensor and output information
    {"SensorNumber", 11},       {"SensorUnits", 9},          {"SensorULim", 4},
    {"SensorLLim", 4},          {"SensorSpan", 4},           {"AlarmCode", 9},
    {"TransferFunc", 9},        {"LevUnits", 9},             {"UpperLevel", 4},
    {"Lowerlevel", 4},          {"Damping", 4},              {"WriteProtect", 9},
    {"PrivLabel", 9},
    // loop current
    {"FixedSignal", 4},         {"MeasuredSignal", 4},       {"LowerSignal", 4},
    {"UpperSignal", 4},
    // alarms, specific gravities, configuration
    {"AlarmSignal", 4},         {"LowerAlarm", 4},           {"UpperAlarm", 4},
    {"LevTime1", 2},            {"LevTime2", 2},             {"SGCal", 4},
    {"SGSer", 4},               {"SGLowerCal", 4},           {"SGUpperCal", 4},
    {"SGLowerSer", 4},          {"SGUpperSer", 4},           {"ConfigFlag1", 9},
    {"ConfigFlag2", 9},         {"ConfigFlag3", 9},          {"Language", 9},
    // displacer and transmitter data base
    {"DispVolUnits", 9},        {"DispVol", 4},              {"DispWtUnits", 9},
    {"DispWt", 4},              {"DispHtUnits", 9},          {"DispHt", 4},
    {"DispDiam", 4},            {"ConfigData1", 9},          {"ConfigData2", 9},
    {"ConfigData3", 9},         {"ConfigData4", 9},          {"ConfigData5", 9},
    {"ConfigData6", 9},         {"ConfigData7", 9},
    // temperature compensation and torque tube
    {"A1Head", 4},              {"B1Head", 4},               {"A2Head", 4},
    {"B2Head", 4},              {"ATube", 4},                {"BTube", 4},
    {"TempHallCal", 4},         {"TempTubeCal", 4},          {"TempTube", 4},
    // faults and continuous diagnostics
    {"FaultCode1", 9},          {"FaultCode2", 9},           {"FaultCode3", 9},
    {"FaultCode4", 9},          {"FaultCodeHist1", 9},       {"FaultCodeHist2", 9},
    {"FaultCodeHist3", 9},      {"FaultCodeHist4", 9},       {"LevelMin", 4},
    {"LevelMax", 4},            {"TimeFull", 2},             {"TimeEmpty", 2},
    {"TimeWorking", 2},
    // specific-gravity meter
    {"SGMeter", 4},             {"SGMeterCal", 4},           {"SGCalibrate", 9},
    {"SGMeterFactCal", 4},
    // reduced span and smoothing
    {"ZeroShift", 4},           {"ReducedSpan", 4},          {"SmartSm", 4},
    {"SmartSmDB", 5},           {"ValCount", 2},             {"CodeNumber", 2},
    // level controller
    {"SPUnits", 9},             {"PCount", 2},               {"SPInitial", 4},
    {"LSP", 4},                 {"USP", 4},                  {"Kp", 2},
    {"Ti", 2},                  {"Td", 2},                   {"Kd", 2},
    {"Beta", 2},                {"LSPLimit", 4},             {"USPLimit", 4},
    {"LAlarm", 4},              {"UAlarm", 4},               {"OutRateLimit", 2},
    {"ManualResetBias", 2},     {"LCFlags", 9},              {"DeadBand", 2},
    {"RatioGain", 4},           {"RatioBias", 4},            {"SPSet", 4},
    // raw data and memory
    {"RawLevel", 5},            {"SmoothedLevel", 5},        {"LowerLevCal", 5},
    {"UpperLevCal", 5},         {"Address", 10},             {"Data24", 124},
});

// Shared by the answers of 0 and 11, which must stay identical whether the device is asked by
// address or by tag. By the type codes it takes 12 bytes: nine single bytes and the three of
// DeviceID.
#define KV_GLMX_IDENTITY "Dummy", "MfgID", "DeviceType", "Preambles", "CmdRev", "TXRev", \
                         "SWRev", "HWRev", "Flags", "DeviceID"
// The answer of 148, four unsigned bytes in the order of their numbers, which is also the order of
// the faults array in GlmxOptions.
#define KV_GLMX_FAULTS "FaultCode1", "FaultCode2", "FaultCode3", "FaultCode4"
// The answer of 155. The names differ from the current fault codes, so the two sets are separate
// values, and a change to one does not show in the other by itself.
#define KV_GLMX_HISTORY "FaultCodeHist1", "FaultCodeHist2", "FaultCodeHist3", "FaultCodeHist4"
// Read by 14 and written by 153. One macro for both rows means that what is read can be written
// back unchanged: 3 + 1 + 4 + 4 + 4 = 16 bytes.
#define KV_GLMX_SENSOR "SensorNumber", "SensorUnits", "SensorULim", "SensorLLim", "SensorSpan"
// Read by 132 and written by 133. Three floats come first, then two signed 16-bit times, so the
// block is 12 + 4 = 16 bytes.
#define KV_GLMX_ALARMS "AlarmSignal", "LowerAlarm", "UpperAlarm", "LevTime1", "LevTime2"
// Read by 136 and written by 137. The order is both Cal values, then both Ser values. All four are
// floats, so a swapped pair would keep the length of 16 bytes and go unnoticed.
#define KV_GLMX_ISG "SGLowerCal", "SGUpperCal", "SGLowerSer", "SGUpperSer"
// Read by 138 and written by 139 as four single bytes. A write always carries all of them, so a
// program that wants to change one bit has to send the other flags along with it.
#define KV_GLMX_CONFIG "ConfigFlag1", "ConfigFlag2", "ConfigFlag3", "Language"
// Read by 140 and written by 141. Each unit byte stands directly before the value it belongs to,
// and DispDiam follows DispHt without a unit byte of its own: 5 + 5 + 5 + 4 = 19 bytes.
#define KV_GLMX_DISPLACER "DispVolUnits", "DispVol", "DispWtUnits", "DispWt", "DispHtUnits", \
                          "DispHt", "DispDiam"
// Read by 142 and written by 143: seven single bytes, numbered in the order they are sent.
#define KV_GLMX_XMTR "ConfigData1", "ConfigData2", "ConfigData3", "ConfigData4", "ConfigData5", \
                     "ConfigData6", "ConfigData7"
// Read by 144 and written by 145. The pairs are interleaved, A1 and B1 before A2 and B2, and not
// grouped by letter; as all are floats, only this order tells them apart.
#define KV_GLMX_HEAD "A1Head", "B1Head", "A2Head", "B2Head"
// Read by 206 and written by 207 as three floats, 12 bytes.
#define KV_GLMX_CALTEMP "TempHallCal", "TempTubeCal", "TempTube"
// Read by 204 and written by 205. SmartSmDB is a 32-bit integer although it has the width of the
// float before it, so the types matter here and not just the lengths: 4 + 4 + 2 = 10 bytes.
#define KV_GLMX_SMOOTH "SmartSm", "SmartSmDB", "ValCount"
// Read by 184 and written by 185. All five are signed 16-bit integers, 10 bytes together, so any
// fraction of a tuning value has to be carried by a scale that the two ends agree on.
#define KV_GLMX_PID "Kp", "Ti", "Td", "Kd", "Beta"
// Read by 186 and written by 187. Four floats and two 16-bit values put LCFlags at offset 20, so
// the 16-bit DeadBand starts at the odd offset 21 and the block ends at 23 bytes; the values are
// packed without padding.
#define KV_GLMX_CTRL "LSPLimit", "USPLimit", "LAlarm", "UAlarm", "OutRateLimit", \
                     "ManualResetBias", "LCFlags", "DeadBand"

// The commands of the level transmitter's table, in the table's order.
constexpr auto kGlmxRows = std::to_array<Row>({
    {0, kSetL, kGlmxUniversal, kGlmxRead, {}, {KV_GLMX_IDENTITY}},
    {1, kSetL, kGlmxOwn, kGlmxRead, {}, {"LevUnits3", "Level"}},
    {2, kSetL, kGlmxOwn, kGlmxRead, {}, {"Sig", "SigPercent"}},
    {3, kSetL, kGlmxOwn, kGlmxRead, {}, {"Sig", "LevUnits3", "Level", "TempUnits3", "TempCircuit",
                                         "TempUnits3", "TempExternal", "SPUnits3", "SP"}},
    {6, kSetL, kGlmxUniversal, kGlmxWrite, {"PollingAddress"}, {}},
    {11, kSetL, kGlmxUniversal, kGlmxRead, {"Tag"}, {KV_GLMX_IDENTITY}},
    {12, kSetL, kGlmxUniversal, kGlmxRead, {}, {"Message"}},
    {13, kSetL, kGlmxUniversal, kGlmxRead, {}, {"Tag", "Descriptor", "Date"}},
    {14, kSetL, kGlmxOwn, kGlmxRead, {}, {KV_GLMX_SENSOR}},
    {15, kSetL, kGlmxOwn, kGlmxRead, {}, {"AlarmCode", "TransferFunc", "LevUnits", "UpperLevel",
                                          "Lowerlevel", "Damping", "WriteProtect", "PrivLabel"}},
    {16, kSetL, kGlmxUniversal, kGlmxRead, {}, {"AssyNumber"}},
    {17, kSetL, kGlmxUniversal, kGlmxWrite, {"Message"}, {}},
    {18, kSetL, kGlmxUniversal, kGlmxWrite, {"Tag", "Descriptor", "Date"}, {}},
    {19, kSetL, kGlmxUniversal, kGlmxWrite, {"AssyNumber"}, {}},
    {34, kSetL, kGlmxOwn, kGlmxWrite, {"Damping"}, {}},
    {36, kSetL, kGlmxOwn, kGlmxWrite, {}, {}},
    {37, kSetL, kGlmxOwn, kGlmxWrite, {}, {}},
    {38, kSetL, kGlmxUniversal, kGlmxRead, {}, {}},
    {40, kSetL, kGlmxOwn, kGlmxWrite, {"FixedSignal"}, {}},
    {42, kSetL, kGlmxOwn, kGlmxRead, {}, {}},
    {44, kSetL, kGlmxOwn, kGlmxWrite, {"LevUnits"}, {}},
    {45, kSetL, kGlmxOwn, kGlmxWrite, {"MeasuredSignal"}, {}},
    {46, kSetL, kGlmxOwn, kGlmxWrite, {"MeasuredSignal"}, {}},
    {59, kSetL, kGlmxOwn, kGlmxWrite, {"NumberPreambles"}, {}},
    {108, kSetL, kGlmxOwn, kGlmxWrite, {"BurstCmd"}, {}},
    {109, kSetL, kGlmxOwn, kGlmxWrite, {"BurstMode"}, {}},
    {132, kSetL, kGlmxOwn, kGlmxRead, {}, {KV_GLMX_ALARMS}},
    {134, kSetL, kGlmxOwn, kGlmxRead, {}, {"SGCal", "SGSer"}},
    {136, kSetL, kGlmxOwn, kGlmxRead, {}, {KV_GLMX_ISG}},
    {138, kSetL, kGlmxOwn, kGlmxRead, {}, {KV_GLMX_CONFIG}},
    {140, kSetL, kGlmxOwn, kGlmxRead, {}, {KV_GLMX_DISPLACER}},
    {142, kSetL, kGlmxOwn, kGlmxRead, {}, {KV_GLMX_XMTR}},
    {144, kSetL, kGlmxOwn, kGlmxRead, {}, {KV_GLMX_HEAD}},
    {146, kSetL, kGlmxOwn, kGlmxRead, {}, {"ATube", "BTube"}},
    {148, kSetL, kGlmxOwn, kGlmxRead, {}, {KV_GLMX_FAULTS}},
    {149, kSetL, kGlmxOwn, kGlmxWrite, {}, {}},
    {150, kSetL, kGlmxOwn, kGlmxRead, {}, {"LevelMin", "LevelMax", "TimeFull", "TimeEmpty",
                                           "TimeWorking"}},
    {152, kSetL, kGlmxOwn, kGlmxRead, {}, {"SGMeter", "SGMeterCal", "SGCalibrate"}},
    {155, kSetL, kGlmxOwn, kGlmxRead, {}, {KV_GLMX_HISTORY}},
    {160, kSetL, kGlmxOwn, kGlmxRead, {}, {"Mode"}},
    {163, kSetL, kGlmxOwn, kGlmxRead, {}, {}},
    {200, kSetL, kGlmxOwn, kGlmxRead, {}, {"LowerSignal", "UpperSignal"}},
    {202, kSetL, kGlmxOwn, kGlmxRead, {}, {"ZeroShift", "ReducedSpan"}},
    {204, kSetL, kGlmxOwn, kGlmxRead, {}, {KV_GLMX_SMOOTH}},
    {206, kSetL, kGlmxOwn, kGlmxRead, {}, {KV_GLMX_CALTEMP}},
    {161, kSetL, kGlmxOwn, kGlmxRead, {}, {}},
    {165, kSetL, kGlmxOwn, kGlmxRead, {}, {}},
    {167, kSetL, kGlmxOwn, kGlmxRead, {}, {}},
    {169, kSetL, kGlmxOwn, kGlmxRead, {}, {}},
    {133, kSetL, kGlmxOwn, kGlmxWrite, {KV_GLMX_ALARMS}, {}},
    {139, kSetL, kGlmxOwn, kGlmxWrite, {KV_GLMX_CONFIG}, {}},
    {141, kSetL, kGlmxOwn, kGlmxWrite, {KV_GLMX_DISPLACER}, {}},
    {143, kSetL, kGlmxOwn, kGlmxWrite, {KV_GLMX_XMTR}, {}},
    {145, kSetL, kGlmxOwn, kGlmxWrite, {KV_GLMX_HEAD}, {}},
    {147, kSetL, kGlmxOwn, kGlmxWrite, {"ATube", "BTube"}, {}},
    {153, kSetL, kGlmxOwn, kGlmxWrite, {KV_GLMX_SENSOR}, {}},
    {154, kSetL, kGlmxOwn, kGlmxWrite, {"CodeNumber"}, {}},
    {135, kSetL, kGlmxOwn, kGlmxWrite, {"SGCal", "SGSer"}, {}},
    {137, kSetL, kGlmxOwn, kGlmxWrite, {KV_GLMX_ISG}, {}},
    {156, kSetL, kGlmxOwn, kGlmxWrite, {"LevUnits", "UpperLevel", "Lowerlevel"}, {}},
    {201, kSetL, kGlmxOwn, kGlmxWrite, {"LowerSignal", "UpperSignal"}, {}},
    {203, kSetL, kGlmxOwn, kGlmxWrite, {"ZeroShift", "ReducedSpan"}, {}},
    {207, kSetL, kGlmxOwn, kGlmxWrite, {KV_GLMX_CALTEMP}, {}},
    {243, kSetL, kGlmxOwn, kGlmxWrite, {}, {}},
    {244, kSetL, kGlmxOwn, kGlmxWrite, {"SGMeterFactCal"}, {}},
    {245, kSetL, kGlmxOwn, kGlmxWrite, {}, {}},
    {246, kSetL, kGlmxOwn, kGlmxWrite, {"SGMeterCal"}, {}},
    {247, kSetL, kGlmxOwn, kGlmxWrite, {}, {}},
    {151, kSetL, kGlmxOwn, kGlmxWrite, {}, {}},
    {173, kSetL, kGlmxOwn, kGlmxRead, {}, {}},
    {174, kSetL, kGlmxOwn, kGlmxRead, {}, {}},
    {205, kSetL, kGlmxOwn, kGlmxWrite, {KV_GLMX_SMOOTH}, {}},
    {180, kSetL, kGlmxOwn, kGlmxRead, {}, {"SPUnits", "PCount", "SPInitial"}},
    {181, kSetL, kGlmxOwn, kGlmxWrite, {"SPUnits", "PCount", "SPInitial"}, {}},
    {182, kSetL, kGlmxOwn, kGlmxRead, {}, {"LSP", "USP"}},
    {183, kSetL, kGlmxOwn, kGlmxWrite, {"LSP", "USP"}, {}},
    {184, kSetL, kGlmxOwn, kGlmxRead, {}, {KV_GLMX_PID}},
    {185, kSetL, kGlmxOwn, kGlmxWrite, {KV_GLMX_PID}, {}},
    {186, kSetL, kGlmxOwn, kGlmxRead, {}, {KV_GLMX_CTRL}},
    {187, kSetL, kGlmxOwn, kGlmxWrite, {KV_GLMX_CTRL}, {}},
    {188, kSetL, kGlmxOwn, kGlmxRead, {}, {"RatioGain", "RatioBias"}},
    {189, kSetL, kGlmxOwn, kGlmxWrite, {"RatioGain", "RatioBias"}, {}},
    {191, kSetL, kGlmxOwn, kGlmxWrite, {"SPSet"}, {}},
    {170, kSetL, kGlmxOwn, kGlmxRead, {}, {"RawLevel", "SmoothedLevel", "LowerLevCal",
                                           "UpperLevCal"}},
    {172, kSetL, kGlmxOwn, kGlmxRead, {"Address"}, {"Data24"}},
});
// clang-format on

#undef KV_GLMX_IDENTITY
#undef KV_GLMX_FAULTS
#undef KV_GLMX_HISTORY
#undef KV_GLMX_SENSOR
#undef KV_GLMX_ALARMS
#undef KV_GLMX_ISG
#undef KV_GLMX_CONFIG
#undef KV_GLMX_DISPLACER
#undef KV_GLMX_XMTR
#undef KV_GLMX_HEAD
#undef KV_GLMX_CALTEMP
#undef KV_GLMX_SMOOTH
#undef KV_GLMX_PID
#undef KV_GLMX_CTRL

}  // namespace

// The rows are not sorted by command number: 206 is followed by 161, and 207 by 243. Code that
// looks a command up must therefore compare numbers and cannot use a binary search.
std::span<const table::Row> Rows() {
    // The array has static storage, so the view stays valid for the whole run and callers need no
    // copy.
    return kGlmxRows;
}
// A name used in a row has to be present here with the very same spelling. The compiler sees only
// strings and does not report a mismatch, so a new row with a new name needs its entry in this
// list too.
std::span<const table::ParamType> Types() {
    // Lowerlevel, with its small l, is spelt this way here and in rows 15 and 156; renaming it
    // means changing all three together.
    return kGlmxTypes;
}

}  // namespace kv::hartsim::glmx
