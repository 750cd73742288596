/*
 * Holds two constant tables that describe a positioner's commands as data: one gives a type code
 * for each field name, the other gives each command's number, flags and the names of its request
 * and reply fields in order. A row holds names only, so a field's width comes from looking its
 * name up in the type table, and a name used by several commands has one type throughout. Groups
 * of names shared by two rows are macros, defined just before the rows and undefined after them.
 * Callers reach both tables through the two functions at the end; nothing here changes at run
 * time.
 */
#include "JvpRows.h"

#include <array>

namespace kv::hartsim::jvp {

namespace {

using table::kSetJ;
using table::ParamType;
using table::Row;

// Third field of a row. The flag is set row by row and can't be derived from the command number:
// 38 is universal, while 1, 2, 3, 14 and 15 are not, although their neighbours 0, 6, 11 to 13 and
// 16 to 19 are.
constexpr bool kUniversal = true;
// Marks rows that belong to this device alone, which includes low numbers such as 3, whose reply
// has nine fields of 24 bytes in total: four one-byte unit codes and five floats.
constexpr bool kOwn = false;
// Fourth field of a row. Rows marked as writes name their fields in the request list and leave the
// reply list empty, so a reader of the table can't learn from it what the device answers to a
// write.
constexpr bool kWrite = true;
// Doesn't mean that the request is empty: 155, 156, 160, 190 and 195 are marked as reads and carry
// values, for instance 195 with two floats, a 16-bit speed and two single bytes, 12 bytes in all.
// Rows such as 38 or 150 have both lists empty.
constexpr bool kRead = false;

// The lists are laid out as tables; the formatter would put one field on a line.
// clang-format off
// Type codes: 1/9 8-bit, 2/10 16-bit, 3/11 24-bit, 4 float, 5/13 32-bit (9..13 unsigned),
// 100+n bytes, 200+n packed characters; 103 a date (3 bytes). On this device Param is 8-bit,
// Speed and RawPressure 16-bit unsigned, Temp a float, TuneParameter1/2 floats.
constexpr auto kTypes = std::to_array<ParamType>({
    // identity and universal values
    {"Dummy", 1},               {"MfgID", 9},                {"DeviceType", 9},
    {"Preambles", 1},           {"CmdRev", 9},               {"TXRev", 9},
    {"SWRev", 9},               {"HWRev", 9},                {"Flags", 9},
    {"DeviceID", 11},           {"PollingAddress", 1},       {"Tag", 208},
    {"Message", 232},           {"Descriptor", 216},         {"Date", 103},
    {"AssyNumber", 11},         {"TSerial", 3},              {"TUnits", 9},
    {"TULim", 4},               {"TLLim", 4},                {"TSpan", 4},
    {"AlarmCode", 1},           {"TransferFunc", 9},         {"Units", 9},
    {"URV", 4},                 {"LRV", 4},                  {"Damping15", 4},
    {"WriteProtect", 9},        {"PrivLabel", 9},            {"BurstCmd", 9},
    {"BurstMode", 9},
    // live values
    {"PosUnits", 9},            {"Pos", 4},                  {"Sig", 4},
    {"SigPercent", 4},          {"PresUnits3", 9},           {"Pres", 4},
    {"PVUnits3", 9},            {"PV", 4},                   {"SPUnits3", 9},
    {"SP", 4},                  {"Mode", 9},                 {"LimitSwitch", 9},
    {"XmtrSignal", 4},          {"RawSignal", 2},            {"RawXmtrSig", 2},
    {"RawPosition", 2},         {"RawPressure", 10},         {"CtrlOut", 2},
    {"IPOutput", 10},           {"Temp", 4},
    // status and continuous diagnostics
    {"FaultCode1", 9},          {"FaultCode2", 9},           {"FaultCode3", 9},
    {"FaultCode4", 9},          {"Travel1", 11},             {"TimeClosed1", 11},
    {"TimeOpen1", 11},          {"TimeNear1", 11},           {"Cycles1", 11},
    // configuration
    {"ConfigFlags1", 9},        {"ConfigFlags2", 9},         {"ConfigFlags3", 9},
    {"ConfigFlags4", 9},        {"TightShutoff", 4},         {"LowPositionLimit", 4},
    {"HighPositionLimit", 4},   {"SignalUnits", 9},          {"PresUnits", 9},
    {"Language", 9},            {"Custom", 120},             {"PositionErrorBand", 4},
    {"PositionTime1", 2},       {"PositionTime2", 2},        {"PressureTime", 2},
    {"NearPosition", 4},        {"LowSignal", 4},            {"HighSignal", 4},
    {"LowPressure", 4},         {"HighPressure", 4},
    // positioner tuning
    {"P", 2},                   {"I", 2},                    {"D", 2},
    {"PAdj", 2},                {"Beta", 2},                 {"Damping", 2},
    {"PosComp", 2},             {"DeadZone", 2},
    // set points
    {"ManualSig", 4},           {"ManualPos", 4},            {"IPOut", 10},
    // procedures and calibration
    {"OpenStopPercentage", 4},  {"Range", 2},                {"ActualPosition", 4},
    {"Password", 2},            {"LowCalSignal", 4},         {"HighCalSignal", 4},
    {"LowCalPressure", 4},      {"HighCalPressure", 4},      {"LowCalXMtr", 4},
    {"HighCalXMtr", 4},         {"TuneParameter1", 4},       {"TuneParameter2", 4},
    {"Speed", 10},              {"StartPos", 4},             {"EndPos", 4},
    {"Param", 9},               {"Type", 9},
    // diagnostic results and signatures
    {"Friction", 4},            {"LowerSpringRange", 4},     {"UpperSpringRange", 4},
    {"LowPressureActual", 4},   {"HighPressureActual", 4},   {"ResponseOpen", 10},
    {"ResponseClosed", 10},     {"SignatureIn", 118},        {"SignatureSaved", 118},
    {"SavedLowerSpringRangeScaled", 2},                      {"SavedUpperSpringRangeScaled", 2},
    {"SavedSpeed", 9},          {"SignatureFactory", 118},
    {"FactoryLowerSpringRangeScaled", 2},                    {"FactoryUpperSpringRangeScaled", 2},
    {"FactorySpeed", 9},
    // process controller
    {"KP", 2},                  {"TI", 2},                   {"TD", 2},
    {"KD", 2},                  {"CBeta", 2},                {"PVUnits", 9},
    {"SPUnits", 9},             {"PCount", 2},               {"InitialSetpoint", 4},
    {"LowPV", 4},               {"HighPV", 4},               {"LowSP", 4},
    {"HighSP", 4},              {"LowSPLimit", 4},           {"HighSPLimit", 4},
    {"LowAlarm", 4},            {"HighAlarm", 4},            {"OutRateLimit", 2},
    {"ManualResetBias", 2},     {"CtrlFlags", 9},            {"CtrlDeadZone", 2},
    {"RatioGain", 4},           {"RatioBias", 4},            {"CtrlMode", 9},
    {"LocalPV", 4},             {"LocalSP", 4},              {"CtrlEnable", 9},
    // block and memory access
    {"ParamNumber", 9},         {"ByteCount", 9},            {"Data22", 122},
    {"Address", 10},            {"Data24", 124},
});

// Reply of 0 and of 11, which differ only in that 11 asks by tag. Nine single bytes and the 24-bit
// DeviceID make 12 bytes. A macro is used because the names have to expand inside the braces of a
// row's list.
#define KV_IDENTITY "Dummy", "MfgID", "DeviceType", "Preambles", "CmdRev", "TXRev", "SWRev", \
                    "HWRev", "Flags", "DeviceID"
// Four status bytes, returned alike by 48 and by 136, so both commands report the same fields.
#define KV_FAULTS "FaultCode1", "FaultCode2", "FaultCode3", "FaultCode4"
// Read by 210 and written by 165. Sharing the list keeps the two layouts identical; a field added
// for one alone would shift everything behind it in the other. Four flag bytes, three floats and
// four more single bytes make 20 bytes. PosUnits is the same name that 1 and 3 return, whereas
// PresUnits is a different name from the PresUnits3 of command 3.
#define KV_CONFIG "ConfigFlags1", "ConfigFlags2", "ConfigFlags3", "ConfigFlags4", "TightShutoff", \
                  "LowPositionLimit", "HighPositionLimit", "SignalUnits", "PosUnits",           \
                  "PresUnits", "Language"
// Read by 212 and written by 175: a float, three signed 16-bit times and a float, 4 + 6 + 4 = 14
// bytes.
#define KV_LIMITS "PositionErrorBand", "PositionTime1", "PositionTime2", "PressureTime", \
                  "NearPosition"
// Read by 213 and written by 181. Each unit code comes before the two floats that follow it, so
// the group is 2 * (1 + 4 + 4) = 18 bytes. SignalUnits is also part of KV_CONFIG, so two pairs of
// commands carry it.
#define KV_SIGNAL "SignalUnits", "LowSignal", "HighSignal", "PresUnits3", "LowPressure", \
                  "HighPressure"
// Read by 216 and written by 173: eight signed 16-bit values, 16 bytes. The order is the layout,
// so sorting the names would swap values without any error at build time.
#define KV_PID "P", "I", "D", "PAdj", "Beta", "Damping", "PosComp", "DeadZone"
// Read by 217 and written by 174: five signed 16-bit values, 10 bytes. These names are distinct
// from P, I, D and Beta above, which keeps the controller's tuning apart from the positioner's.
#define KV_CTRL_PID "KP", "TI", "TD", "KD", "CBeta"
// Read by 221 and written by 179: two unit bytes, a 16-bit count and a float, 8 bytes. PVUnits and
// SPUnits are separate names from the PVUnits3 and SPUnits3 that command 3 returns.
#define KV_CTRL_CONFIG "PVUnits", "SPUnits", "PCount", "InitialSetpoint"
// Read by 214 and written by 182: four floats, 16 bytes, the low end before the high end in both
// pairs.
#define KV_SCALE "LowPV", "HighPV", "LowSP", "HighSP"
// Read by 218 and written by 176. Four floats, two 16-bit values, the CtrlFlags byte and one more
// 16-bit value make 16 + 4 + 1 + 2 = 23 bytes; the single byte leaves CtrlDeadZone at the odd
// offset 21, so the group can't be overlaid with an aligned struct.
#define KV_LOOP "LowSPLimit", "HighSPLimit", "LowAlarm", "HighAlarm", "OutRateLimit", \
                "ManualResetBias", "CtrlFlags", "CtrlDeadZone"

// The commands of the positioner's table, in the table's order.
constexpr auto kRows = std::to_array<Row>({
    {0, kSetJ, kUniversal, kRead, {}, {KV_IDENTITY}},
    {1, kSetJ, kOwn, kRead, {}, {"PosUnits", "Pos"}},
    {2, kSetJ, kOwn, kRead, {}, {"Sig", "SigPercent"}},
    {3, kSetJ, kOwn, kRead, {}, {"Sig", "PosUnits", "Pos", "PresUnits3", "Pres", "PVUnits3", "PV",
                                 "SPUnits3", "SP"}},
    {6, kSetJ, kUniversal, kWrite, {"PollingAddress"}, {}},
    {11, kSetJ, kUniversal, kRead, {"Tag"}, {KV_IDENTITY}},
    {12, kSetJ, kUniversal, kRead, {}, {"Message"}},
    {13, kSetJ, kUniversal, kRead, {}, {"Tag", "Descriptor", "Date"}},
    {14, kSetJ, kOwn, kRead, {}, {"TSerial", "TUnits", "TULim", "TLLim", "TSpan"}},
    {15, kSetJ, kOwn, kRead, {}, {"AlarmCode", "TransferFunc", "Units", "URV", "LRV", "Damping15",
                                  "WriteProtect", "PrivLabel"}},
    {16, kSetJ, kUniversal, kRead, {}, {"AssyNumber"}},
    {17, kSetJ, kUniversal, kWrite, {"Message"}, {}},
    {18, kSetJ, kUniversal, kWrite, {"Tag", "Descriptor", "Date"}, {}},
    {19, kSetJ, kUniversal, kWrite, {"AssyNumber"}, {}},
    {38, kSetJ, kUniversal, kRead, {}, {}},
    {42, kSetJ, kOwn, kRead, {}, {}},
    {48, kSetJ, kOwn, kRead, {}, {KV_FAULTS}},
    {108, kSetJ, kOwn, kWrite, {"BurstCmd"}, {}},
    {109, kSetJ, kOwn, kWrite, {"BurstMode"}, {}},
    {249, kSetJ, kOwn, kRead, {}, {"Mode"}},
    {135, kSetJ, kOwn, kRead, {}, {}},
    {136, kSetJ, kOwn, kRead, {}, {KV_FAULTS}},
    {137, kSetJ, kOwn, kRead, {}, {"LimitSwitch"}},
    {138, kSetJ, kOwn, kRead, {}, {}},
    {139, kSetJ, kOwn, kRead, {}, {"Travel1", "TimeClosed1", "TimeOpen1", "TimeNear1", "Cycles1"}},
    {140, kSetJ, kOwn, kWrite, {}, {}},
    {210, kSetJ, kOwn, kRead, {}, {KV_CONFIG}},
    {211, kSetJ, kOwn, kRead, {}, {"Custom"}},
    {212, kSetJ, kOwn, kRead, {}, {KV_LIMITS}},
    {213, kSetJ, kOwn, kRead, {}, {KV_SIGNAL}},
    {216, kSetJ, kOwn, kRead, {}, {KV_PID}},
    {217, kSetJ, kOwn, kRead, {}, {KV_CTRL_PID}},
    {150, kSetJ, kOwn, kRead, {}, {}},
    {151, kSetJ, kOwn, kRead, {}, {}},
    {152, kSetJ, kOwn, kRead, {}, {}},
    {153, kSetJ, kOwn, kRead, {}, {}},
    {155, kSetJ, kOwn, kRead, {"ManualSig"}, {}},
    {156, kSetJ, kOwn, kRead, {"ManualPos"}, {}},
    {157, kSetJ, kOwn, kRead, {}, {}},
    {158, kSetJ, kOwn, kRead, {}, {}},
    {159, kSetJ, kOwn, kRead, {}, {}},
    {160, kSetJ, kOwn, kRead, {"IPOut"}, {}},
    {165, kSetJ, kOwn, kWrite, {KV_CONFIG}, {}},
    {172, kSetJ, kOwn, kWrite, {"Custom"}, {}},
    {173, kSetJ, kOwn, kWrite, {KV_PID}, {}},
    {174, kSetJ, kOwn, kWrite, {KV_CTRL_PID}, {}},
    {175, kSetJ, kOwn, kWrite, {KV_LIMITS}, {}},
    {180, kSetJ, kOwn, kWrite, {"OpenStopPercentage", "Range", "ActualPosition"}, {}},
    {181, kSetJ, kOwn, kWrite, {KV_SIGNAL}, {}},
    {183, kSetJ, kOwn, kWrite, {}, {}},
    {184, kSetJ, kOwn, kWrite, {"Password"}, {}},
    {185, kSetJ, kOwn, kWrite, {"LowCalSignal"}, {}},
    {186, kSetJ, kOwn, kWrite, {"HighCalSignal"}, {}},
    {187, kSetJ, kOwn, kWrite, {"LowCalPressure"}, {}},
    {188, kSetJ, kOwn, kWrite, {"HighCalPressure"}, {}},
    {196, kSetJ, kOwn, kWrite, {"LowCalXMtr"}, {}},
    {197, kSetJ, kOwn, kWrite, {"HighCalXMtr"}, {}},
    {189, kSetJ, kOwn, kWrite, {"TuneParameter1", "TuneParameter2"}, {}},
    {190, kSetJ, kOwn, kRead, {"Speed"}, {}},
    {191, kSetJ, kOwn, kRead, {}, {"Friction", "LowerSpringRange", "UpperSpringRange",
                                   "LowPressureActual", "HighPressureActual", "ResponseOpen",
                                   "ResponseClosed"}},
    {192, kSetJ, kOwn, kRead, {}, {"SignatureIn"}},
    {193, kSetJ, kOwn, kRead, {}, {"SignatureSaved", "SavedLowerSpringRangeScaled",
                                   "SavedUpperSpringRangeScaled", "SavedSpeed"}},
    {194, kSetJ, kOwn, kRead, {}, {"SignatureFactory", "FactoryLowerSpringRangeScaled",
                                   "FactoryUpperSpringRangeScaled", "FactorySpeed"}},
    {195, kSetJ, kOwn, kRead, {"StartPos", "EndPos", "Speed", "Param", "Type"}, {}},
    {221, kSetJ, kOwn, kRead, {}, {KV_CTRL_CONFIG}},
    {179, kSetJ, kOwn, kWrite, {KV_CTRL_CONFIG}, {}},
    {214, kSetJ, kOwn, kRead, {}, {KV_SCALE}},
    {182, kSetJ, kOwn, kWrite, {KV_SCALE}, {}},
    {218, kSetJ, kOwn, kRead, {}, {KV_LOOP}},
    {176, kSetJ, kOwn, kWrite, {KV_LOOP}, {}},
    {219, kSetJ, kOwn, kRead, {}, {"RatioGain", "RatioBias"}},
    {177, kSetJ, kOwn, kWrite, {"RatioGain", "RatioBias"}, {}},
    {220, kSetJ, kOwn, kRead, {}, {"CtrlMode", "LocalPV", "LocalSP"}},
    {178, kSetJ, kOwn, kWrite, {"CtrlMode", "LocalPV", "LocalSP"}, {}},
    {141, kSetJ, kOwn, kRead, {}, {"XmtrSignal", "RawSignal", "RawXmtrSig", "RawPosition",
                                   "RawPressure", "CtrlOut", "IPOutput", "Temp"}},
    {253, kSetJ, kOwn, kRead, {}, {}},
    // The server's table J has no "ParamNumber", so it cannot build 128 from this row; the
    // program reads block parameter 6 through its command-128 parameter table instead, which
    // sends the same two bytes (the parameter number, then the byte count asked for).
    {128, kSetJ, kOwn, kRead, {"ParamNumber", "ByteCount"}, {"Data22"}},
    {129, kSetJ, kOwn, kWrite, {"ParamNumber", "Data22"}, {}},
    {252, kSetJ, kOwn, kRead, {"Address"}, {"Data24"}},
});
// clang-format on

#undef KV_IDENTITY
#undef KV_FAULTS
#undef KV_CONFIG
#undef KV_LIMITS
#undef KV_SIGNAL
#undef KV_PID
#undef KV_CTRL_PID
#undef KV_CTRL_CONFIG
#undef KV_SCALE
#undef KV_LOOP

}  // namespace

// The span views a constant array with static storage, so it stays valid for the whole run and
// costs no copy. Each command number occurs once, but the rows are not sorted (249 stands before
// 135, and 128 comes near the end), so a lookup has to scan and can't use a binary search.
std::span<const table::Row> Rows() {
    return kRows;
}
// Each name used in a row must have an entry here, or its field has no width. The reverse doesn't
// hold: CtrlEnable has a type but stands in no row, because it is the block parameter that 128
// reads by number.
std::span<const table::ParamType> Types() {
    return kTypes;
}

}  // namespace kv::hartsim::jvp
