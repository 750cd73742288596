/*
 * Describes the positioner's commands as two constant tables, one of request and reply layouts by
 * command number and row set, and one giving each field name its type code. A layout holds names
 * only, so a reader takes a row from Rows() and looks up its names in Types() to get widths and
 * offsets. The tables are joined by spelling alone: a name used in a row needs an entry of exactly
 * that spelling among the types. Groups of names that occur in more than one row are macros,
 * undefined again after the tables. Nothing here changes at run time.
 */
#include "Jvp2XrRows.h"

#include <array>

namespace kv::hartsim::jvp2xr {

namespace {

using table::kSetG5;
using table::kSetG6;
using table::ParamType;
using table::Row;

// A row marked with both bits serves either set with one layout. Commands 0, 6, 11, 15 and 48
// differ between the sets and so have one row for G6 and one for G5, while 7, 20, 22, 72, 105, 107
// and 235 exist for G6 alone. Within one set a command number occurs at most once; marking one row
// of a split pair with kBoth would break that, since the other set would then find two layouts for
// the same command.
constexpr std::uint8_t kBoth = kSetG5 | kSetG6;
// Third field of a row. It is set by hand for each command and does not follow from a low number:
// 0, 6, 12 and 38 carry kUniversal, but 1, 2, 3, 15 and 48 carry kOwn. A new row has to state it
// deliberately.
constexpr bool kUniversal = true;
constexpr bool kOwn = false;
// Fourth field of a row. It is independent of whether the request carries data: 129 and 190 are
// kRead although they send parameters, and 140, 180 and 183 are kWrite with both lists empty. It
// therefore cannot be worked out from the two lists.
constexpr bool kWrite = true;
constexpr bool kRead = false;

// The lists are laid out as tables; the formatter would put one field on a line.
// clang-format off
// Type codes: 1/9 8-bit, 2/10 16-bit, 3/11 24-bit, 4 float, 5/13 32-bit (9..13 unsigned),
// 100+n bytes, 150+n words, 200+n packed characters; 103 a date (3 bytes).
constexpr auto kTypes = std::to_array<ParamType>({
    {"Dummy", 9},           {"MfgID", 9},          {"DeviceType", 9},
    {"Preambles", 1},       {"CmdRev", 9},         {"TXRev", 9},
    {"SWRev", 9},           {"HWRev", 9},          {"Flags", 9},
    {"DeviceID", 11},       {"PreamblesSTM", 9},   {"DevVariablesCount", 9},
    {"CfgChgCount", 10},    {"ExtStatus", 9},      {"PosUnits", 9},
    {"Pos", 4},             {"Sig", 4},            {"SigPercent", 4},
    {"PresUnits3", 9},      {"Pres", 4},           {"TVUnits", 9},
    {"TV", 4},              {"QVUnits", 9},        {"QV", 4},
    {"PollingAddress", 1},  {"LoopCurrentMode", 9}, {"Tag", 208},
    {"Message", 232},       {"Descriptor", 216},   {"Date", 103},
    {"AlarmCode", 9},       {"TransferFunc", 9},   {"Units", 9},
    {"URV", 4},             {"LRV", 4},            {"dummyURV", 4},
    {"dummyLRV", 4},        {"Damping15", 4},      {"WriteProtect", 9},
    {"PrivLabel", 9},       {"PVChannel", 9},      {"AssyNumber", 11},
    {"LongTag", 132},       {"FaultCode1", 9},     {"FaultCode2", 9},
    {"FaultCode3", 9},      {"FaultCode4", 9},     {"FaultCode5", 9},
    {"FaultCode6", 9},      {"DevOpMode", 9},      {"ExtDevStatus", 9},
    {"DevMode", 9},         {"AnalogChanSat", 11}, {"AnalogChanFixed", 11},
    {"BurstMode", 9},       {"BurstCmd", 9},       {"DVCodeSlot0", 9},
    {"DVCodeSlot1", 9},     {"DVCodeSlot2", 9},    {"DVCodeSlot3", 9},
    {"Address", 10},        {"Type", 9},           {"Data24", 124},
    {"ByteCount", 9},       {"Data20", 120},       {"Switch1Dir", 9},
    {"Switch1Type", 9},     {"Switch1Value", 4},   {"Switch2Dir", 9},
    {"Switch2Type", 9},     {"Switch2Value", 4},   {"SwitchInEnable", 9},
    {"WriteMode", 9},       {"FaultHistory1", 9},  {"FaultHistory2", 9},
    {"FaultHistory3", 9},   {"FaultHistory4", 9},  {"FaultHistory5", 9},
    {"FaultHistory6", 9},   {"ClearFaultsFlag", 9}, {"Travel", 13},
    {"TimeClosed", 13},     {"TimeOpen", 13},      {"TimeNear", 13},
    {"Cycles", 13},         {"RawSignal", 2},      {"RawPosition", 2},
    {"RawPressure", 2},     {"IPOutput", 10},      {"LowPosStop", 2},
    {"HighPosStop", 2},     {"Temp", 2},           {"LowTemp", 2},
    {"HighTemp", 2},        {"IPCurrent", 2},      {"Switch1", 9},
    {"Switch2", 9},         {"SwitchIP", 9},       {"SwitchIn", 9},
    {"PosSetpoint", 4},     {"SigSetpoint", 4},    {"ControlMode", 9},
    {"Setpoint", 4},        {"IPOut", 10},         {"ConfigFlags1", 9},
    {"ConfigFlags2", 9},    {"ConfigFlags3", 9},   {"ConfigFlags4", 9},
    {"TightShutoff", 4},    {"LowPositionLimit", 4}, {"HighPositionLimit", 4},
    {"BumplessSpeed", 9},   {"StrokeSpeed", 9},    {"PresUnits", 9},
    {"Language", 9},        {"OpenStopPercentage", 4}, {"ClosedStopPercentage", 4},
    {"Custom", 120},        {"P", 2},              {"I", 2},
    {"D", 2},               {"PAdj", 2},           {"Beta", 2},
    {"Damping", 2},         {"PosComp", 2},        {"DeadZone", 2},
    {"NonLin1", 2},         {"NonLin2", 2},        {"Res1", 2},
    {"Res2", 2},            {"PositionErrorBand", 4}, {"PosErr1Enable", 9},
    {"PositionTime1", 4},   {"PosErr2Enable", 9},  {"PositionTime2", 4},
    {"NearPosition", 4},    {"BufferID", 9},       {"BuffReadTag", 9},
    {"BuffReadLength", 9},  {"BuffData", 166},     {"Rotation", 4},
    {"ActualPosition", 4},  {"Dir", 9},            {"StopLowHighFlag", 1},
    {"LowSignal", 4},       {"HighSignal", 4},     {"Curve", 9},
    {"Sensor", 9},          {"CalValue", 4},       {"SupplyPres", 4},
    {"Aggressiveness", 1},  {"TuneParameter1", 1}, {"TuneParameter2", 2},
    {"TuneParameter3", 4},  {"TuneParameter4", 4}, {"DiagTest", 9},
    {"Speed", 9},           {"StartPos", 4},       {"EndPos", 4},
    {"Param", 10},          {"Param2", 9},         {"Param3", 4},
    {"ResponseOpen", 10},   {"ResponseClosed", 10}, {"Friction", 4},
    {"LowerSpringRange", 4}, {"UpperSpringRange", 4}, {"SupplyPresF", 4},
    {"SignatureIn", 118},   {"LowerSpringRangeScaled", 2}, {"UpperSpringRangeScaled", 2},
    {"Samples", 9},         {"PercentComplete", 9}, {"Data11", 161},
    {"OptionConfig", 116},  {"Pres1", 4},          {"Pres2", 4},
    {"Pres3", 4},           {"Pres4", 4},          {"HARTRevision", 9},
    {"Mode", 9},            {"SubMode", 9},        {"BusyFlag", 9},
});

// Nine single bytes and the 24-bit DeviceID, 12 bytes in all. The G5 replies to 0 and 11 end here;
// the G6 replies go on with 1 + 1 + 2 + 1 bytes and reach 17. A name added here lengthens all four
// of those replies and shifts the G6 fields behind it.
#define KV_IDENTITY "Dummy", "MfgID", "DeviceType", "Preambles", "CmdRev", "TXRev", "SWRev", \
                    "HWRev", "Flags", "DeviceID"
// Request of 134 and reply of 137, so a block read with 137 has the layout that 134 takes. Each
// switch needs 1 + 1 + 4 = 6 bytes, and the last flag brings the block to 13.
#define KV_SWITCHES "Switch1Dir", "Switch1Type", "Switch1Value", "Switch2Dir", "Switch2Type", \
                    "Switch2Value", "SwitchInEnable"
// Request of 165 and reply of 210. Four flag bytes, three floats and four more bytes make 20, with
// TightShutoff at offset 4 and PresUnits at offset 18. Sharing the list keeps the write and the
// read from drifting apart when a field is moved.
#define KV_CONFIG "ConfigFlags1", "ConfigFlags2", "ConfigFlags3", "ConfigFlags4", "TightShutoff", \
                  "LowPositionLimit", "HighPositionLimit", "BumplessSpeed", "StrokeSpeed",      \
                  "PresUnits", "Language"
// Request of 173 and reply of 216: twelve signed 16-bit values, 24 bytes. The numbers travel as
// integers, so a fraction or a value outside -32768..32767 has no place in this block.
#define KV_PID "P", "I", "D", "PAdj", "Beta", "Damping", "PosComp", "DeadZone", "NonLin1", \
               "NonLin2", "Res1", "Res2"
// Request of 175 and reply of 212, 18 bytes. The single enable bytes push the floats off 4-byte
// boundaries, to offsets 0, 5, 10 and 14, so the fields have to be walked one by one and not
// overlaid with an ordinary struct.
#define KV_LIMITS "PositionErrorBand", "PosErr1Enable", "PositionTime1", "PosErr2Enable", \
                  "PositionTime2", "NearPosition"
// Six bytes that open the replies to 48 and 136. In 48 two status bytes and two 24-bit fields
// follow, 14 bytes in either set, because the G5 and G6 rows differ there only in the names of the
// status bytes. In 136 the six history bytes follow, which makes 12.
#define KV_FAULTS "FaultCode1", "FaultCode2", "FaultCode3", "FaultCode4", "FaultCode5", "FaultCode6"

// The commands the positioner's program sends. A row that the two sets lay out differently is
// written once per set.
constexpr auto kRows = std::to_array<Row>({
    {0, kSetG6, kUniversal, kRead, {}, {KV_IDENTITY, "PreamblesSTM", "DevVariablesCount",
                                        "CfgChgCount", "ExtStatus"}},
    {0, kSetG5, kUniversal, kRead, {}, {KV_IDENTITY}},
    {1, kBoth, kOwn, kRead, {}, {"PosUnits", "Pos"}},
    {2, kBoth, kOwn, kRead, {}, {"Sig", "SigPercent"}},
    {3, kBoth, kOwn, kRead, {}, {"Sig", "PosUnits", "Pos", "PresUnits3", "Pres", "TVUnits", "TV",
                                 "QVUnits", "QV"}},
    {6, kSetG6, kUniversal, kWrite, {"PollingAddress", "LoopCurrentMode"}, {}},
    {6, kSetG5, kUniversal, kWrite, {"PollingAddress"}, {}},
    {7, kSetG6, kUniversal, kRead, {}, {"PollingAddress", "LoopCurrentMode"}},
    {11, kSetG6, kUniversal, kRead, {"Tag"}, {KV_IDENTITY, "PreamblesSTM", "DevVariablesCount",
                                              "CfgChgCount", "ExtStatus"}},
    {11, kSetG5, kUniversal, kRead, {"Tag"}, {KV_IDENTITY}},
    {12, kBoth, kUniversal, kRead, {}, {"Message"}},
    {13, kBoth, kUniversal, kRead, {}, {"Tag", "Descriptor", "Date"}},
    {15, kSetG6, kOwn, kRead, {}, {"AlarmCode", "TransferFunc", "Units", "URV", "LRV", "Damping15",
                                   "WriteProtect", "PrivLabel", "PVChannel"}},
    {15, kSetG5, kOwn, kRead, {}, {"AlarmCode", "TransferFunc", "Units", "dummyURV", "dummyLRV",
                                   "Damping15", "WriteProtect", "PrivLabel"}},
    {16, kBoth, kUniversal, kRead, {}, {"AssyNumber"}},
    {17, kBoth, kUniversal, kWrite, {"Message"}, {}},
    {18, kBoth, kUniversal, kWrite, {"Tag", "Descriptor", "Date"}, {}},
    {19, kBoth, kUniversal, kWrite, {"AssyNumber"}, {}},
    {20, kSetG6, kUniversal, kRead, {}, {"LongTag"}},
    {22, kSetG6, kUniversal, kWrite, {"LongTag"}, {"LongTag"}},
    {35, kBoth, kOwn, kWrite, {"PosUnits", "URV", "LRV"}, {}},
    {38, kBoth, kUniversal, kRead, {}, {}},
    {42, kBoth, kOwn, kRead, {}, {}},
    {48, kSetG6, kOwn, kRead, {}, {KV_FAULTS, "ExtStatus", "DevOpMode", "AnalogChanSat",
                                   "AnalogChanFixed"}},
    {48, kSetG5, kOwn, kRead, {}, {KV_FAULTS, "ExtDevStatus", "DevMode", "AnalogChanSat",
                                   "AnalogChanFixed"}},
    {72, kSetG6, kOwn, kRead, {}, {}},
    {105, kSetG6, kOwn, kRead, {}, {"BurstMode", "BurstCmd", "DVCodeSlot0", "DVCodeSlot1",
                                    "DVCodeSlot2", "DVCodeSlot3"}},
    {107, kSetG6, kOwn, kWrite, {"DVCodeSlot0", "DVCodeSlot1", "DVCodeSlot2", "DVCodeSlot3"},
     {"DVCodeSlot0", "DVCodeSlot1", "DVCodeSlot2", "DVCodeSlot3"}},
    {108, kBoth, kOwn, kWrite, {"BurstCmd"}, {}},
    {109, kBoth, kOwn, kWrite, {"BurstMode"}, {}},
    {129, kBoth, kOwn, kRead, {"Address", "Type"}, {"Data24"}},
    {130, kBoth, kOwn, kWrite, {"Address", "Type", "ByteCount", "Data20"}, {}},
    {134, kBoth, kOwn, kWrite, {KV_SWITCHES}, {}},
    {135, kBoth, kOwn, kRead, {"WriteMode"}, {}},
    {136, kBoth, kOwn, kRead, {}, {KV_FAULTS, "FaultHistory1", "FaultHistory2", "FaultHistory3",
                                   "FaultHistory4", "FaultHistory5", "FaultHistory6"}},
    {137, kBoth, kOwn, kRead, {}, {KV_SWITCHES}},
    {138, kBoth, kOwn, kRead, {"ClearFaultsFlag"}, {}},
    {139, kBoth, kOwn, kRead, {}, {"Travel", "TimeClosed", "TimeOpen", "TimeNear", "Cycles"}},
    {140, kBoth, kOwn, kWrite, {}, {}},
    {141, kBoth, kOwn, kRead, {}, {"RawSignal", "RawPosition", "RawPressure", "IPOutput",
                                   "LowPosStop", "HighPosStop", "Temp", "LowTemp", "HighTemp",
                                   "IPCurrent"}},
    {142, kBoth, kOwn, kRead, {}, {"Switch1", "Switch2", "SwitchIP", "SwitchIn"}},
    {143, kBoth, kOwn, kRead, {}, {"Temp", "LowTemp", "HighTemp"}},
    {154, kBoth, kOwn, kRead, {}, {"PosSetpoint", "SigSetpoint", "ControlMode"}},
    {155, kBoth, kOwn, kRead, {"Type", "Setpoint"}, {}},
    {160, kBoth, kOwn, kRead, {"IPOut"}, {}},
    {165, kBoth, kOwn, kWrite, {KV_CONFIG}, {}},
    {167, kBoth, kOwn, kWrite, {"OpenStopPercentage"}, {}},
    {169, kBoth, kOwn, kRead, {}, {"OpenStopPercentage", "ClosedStopPercentage"}},
    {172, kBoth, kOwn, kWrite, {"Custom"}, {}},
    {173, kBoth, kOwn, kWrite, {KV_PID}, {}},
    {175, kBoth, kOwn, kWrite, {KV_LIMITS}, {}},
    {176, kBoth, kOwn, kRead, {"BufferID", "BuffReadTag"}, {"BuffReadTag", "BuffReadLength",
                                                            "BuffData"}},
    {178, kBoth, kOwn, kWrite, {"Rotation", "ActualPosition", "Dir", "OpenStopPercentage"}, {}},
    {179, kBoth, kOwn, kWrite, {"StopLowHighFlag"}, {}},
    {180, kBoth, kOwn, kWrite, {}, {}},
    {181, kBoth, kOwn, kWrite, {"LowSignal", "HighSignal"}, {}},
    {183, kBoth, kOwn, kWrite, {}, {}},
    {184, kBoth, kOwn, kWrite, {"Curve"}, {}},
    {185, kBoth, kOwn, kWrite, {"Sensor", "Type", "CalValue"}, {}},
    {189, kBoth, kOwn, kWrite, {"SupplyPres", "Aggressiveness", "TuneParameter1", "TuneParameter2",
                                "TuneParameter3", "TuneParameter4"}, {}},
    {190, kBoth, kOwn, kRead, {"DiagTest", "Speed", "StartPos", "EndPos", "Param", "Param2",
                               "Param3"}, {}},
    {191, kBoth, kOwn, kRead, {}, {"ResponseOpen", "ResponseClosed", "Friction",
                                   "LowerSpringRange", "UpperSpringRange", "SupplyPresF"}},
    {192, kBoth, kOwn, kRead, {"Curve"}, {"SignatureIn", "LowerSpringRangeScaled",
                                          "UpperSpringRangeScaled", "Speed"}},
    {193, kBoth, kOwn, kRead, {}, {"Samples", "PercentComplete", "Data11"}},
    {200, kBoth, kOwn, kRead, {}, {"OptionConfig"}},
    {201, kBoth, kOwn, kRead, {}, {"Pres1", "Pres2", "Pres3", "Pres4"}},
    {207, kBoth, kOwn, kRead, {}, {"URV", "LRV"}},
    {210, kBoth, kOwn, kRead, {}, {KV_CONFIG}},
    {211, kBoth, kOwn, kRead, {}, {"Custom"}},
    {212, kBoth, kOwn, kRead, {}, {KV_LIMITS}},
    {213, kBoth, kOwn, kRead, {}, {"LowSignal", "HighSignal"}},
    {216, kBoth, kOwn, kRead, {}, {KV_PID}},
    {223, kBoth, kOwn, kRead, {"HARTRevision"}, {"HARTRevision"}},
    {235, kSetG6, kOwn, kWrite, {"PosUnits", "URV", "LRV"}, {}},
    {249, kBoth, kOwn, kRead, {}, {"Mode", "SubMode"}},
    {251, kBoth, kOwn, kRead, {}, {"BusyFlag", "PercentComplete"}},
    {253, kBoth, kOwn, kRead, {}, {}},
});

// clang-format on

#undef KV_IDENTITY
#undef KV_SWITCHES
#undef KV_CONFIG
#undef KV_PID
#undef KV_LIMITS
#undef KV_FAULTS

}  // namespace

// The span points at a constant array with static storage, so it stays valid for the whole run and
// the caller owns nothing. Rows stand in ascending command order, with the G6 row first where a
// command is split; a search has to compare the set bits as well as the number, or it would give a
// G5 device the G6 layout.
std::span<const table::Row> Rows() {
    return kRows;
}
// A name has one type wherever it is used, so changing a code resizes the field in every row that
// names it: Temp, for instance, is in both 141 and 143. A field of another width needs a name of
// its own. Worked sizes: Tag 208 is 8 packed characters in 6 bytes, Descriptor 216 is 16 in 12 and
// Date is 3 bytes, so the reply to 13 is 21 bytes. BuffData 166 is 16 words, or 32 bytes, which
// with the tag and length bytes makes 34 for the reply to 176.
std::span<const table::ParamType> Types() {
    return kTypes;
}

}  // namespace kv::hartsim::jvp2xr
