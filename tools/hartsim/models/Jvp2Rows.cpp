/*
 * Describes the positioner's command set as constant data, with the only executable code being
 * three views and one search. Three tables are tied together by variable names: the type table
 * gives each variable its code, the command rows list variables for request and reply, and the
 * block parameters list those carried inside 128 and 129. A caller therefore goes from a command
 * or block number to a list of names, and from each name to its type. Nothing here changes at run
 * time, so the tables keep no device state and need no set-up call.
 */
#include "Jvp2Rows.h"

#include <algorithm>

namespace kv::hartsim::jvp2 {

namespace {

using table::kSetK0;
using table::kSetK1;
using table::kSetK4;
using table::ParamType;
using table::Row;

// The set constants are joined with a bitwise OR, so a row's second field is a mask and one row
// can serve several firmware sets. A command whose layout is the same throughout is written once
// with this mask. Giving it to one of two rows with the same number would make both match in some
// set.
constexpr std::uint8_t kAll = kSetK0 | kSetK1 | kSetK4;  // every firmware
// Covers the newest set too, because a command added at this level stays available later. For 190
// and 191 it is the exact complement of `kSetK0`: the oldest set sees 190 without request values,
// the other two see it with `Speed`, and no set sees both forms. Keep the masks of such a pair
// free of overlap.
constexpr std::uint8_t kFrom121 = kSetK1 | kSetK4;       // from firmware 1.2.1
// Has a name of its own although it is a single set, so that a newer set can be added in one
// place. It marks 202, 203, 204 and 207; with either older set the mask test leaves these four
// rows out.
constexpr std::uint8_t kFrom124 = kSetK4;                // from firmware 1.2.4
// Fills a row's third field. The command number does not decide it: 0, 6, 11 to 13, 16 to 19 and
// 38 carry this mark, while 1, 2, 3, 14, 15, 42 and 48 are low numbers too and are marked as the
// device's own. Choose it for each new row instead of deriving it from a range.
constexpr bool kUniversal = true;
// The counterpart of `kUniversal`. Both are plain bools, as are the two access marks below, so the
// compiler does not notice when the third and fourth fields of a row are swapped.
constexpr bool kOwn = false;
// Fills a row's fourth field and has to be stated, since the value lists do not reveal it.
// Commands 140, 180 and 183 have neither request nor reply values and are still writes.
constexpr bool kWrite = true;
// A read row may well have request values. In 11, 128, 192 and 252 they select what is answered
// (`Tag`, `ParamNumber`, `Curve`, `Address`), and 155, 156 and 160 carry a set point yet are
// marked as reads. Code that took a filled request list for a write would misjudge all of these.
constexpr bool kRead = false;
// Second field of a block parameter, set for 92, 93, 94 and 255; the entries from 0 to 88 write a
// plain false. It is a single flag and not a set mask, so a block entry does not itself say which
// firmware set it begins with.
constexpr bool kLate = true;

// The lists are laid out as tables; the formatter would put one field on a line.
// clang-format off
// Type codes: 1/9 8-bit, 2/10 16-bit, 3/11 24-bit, 4 float, 5/13 32-bit (9..13 unsigned),
// 100+n bytes, 150+n words, 200+n packed characters; 103 a date (3 bytes).
constexpr auto kTypes = std::to_array<ParamType>({
    // identity and universal values
    {"Dummy", 1},             {"MfgID", 9},             {"DeviceType", 9},
    {"Preambles", 1},         {"CmdRev", 9},            {"TXRev", 9},
    {"SWRev", 9},             {"HWRev", 9},             {"Flags", 9},
    {"DeviceID", 11},         {"PollingAddress", 1},    {"Tag", 208},
    {"Message", 232},         {"Descriptor", 216},      {"Date", 103},
    {"AssyNumber", 11},       {"TSerial", 3},           {"TUnits", 9},
    {"TULim", 4},             {"TLLim", 4},             {"TSpan", 4},
    {"AlarmCode", 1},         {"TransferFunc", 9},      {"Units", 9},
    {"URV", 4},               {"LRV", 4},               {"Damping15", 4},
    {"WriteProtect", 9},      {"PrivLabel", 9},         {"BurstCmd", 9},
    {"BurstMode", 9},
    // live values
    {"PosUnits", 9},          {"Pos", 4},               {"Sig", 4},
    {"SigPercent", 4},        {"PresUnits3", 9},        {"Pres", 4},
    {"Pres2", 4},             {"Pres3", 4},             {"Pres4", 4},
    {"Mode", 9},
    // status
    {"FaultCode1", 9},        {"FaultCode2", 9},        {"FaultCode3", 9},
    {"FaultCode4", 9},        {"FaultHistory1", 9},     {"FaultHistory2", 9},
    {"FaultHistory3", 9},     {"FaultHistory4", 9},     {"ExtDevStatus", 9},
    {"DevMode", 9},           {"AnalogChanSat", 11},    {"AnalogChanFixed", 11},
    // switches, counters, raw values
    {"Switch1Type", 9},       {"Switch1Value", 4},      {"Switch2Type", 9},
    {"Switch2Value", 4},      {"Switch1", 9},           {"Switch2", 9},
    {"Travel", 13},           {"TimeClosed", 13},       {"TimeOpen", 13},
    {"TimeNear", 13},         {"Cycles", 13},           {"RawSignal", 2},
    {"RawPosition", 2},       {"IPOutput", 10},         {"LowPosStop", 2},
    {"HighPosStop", 2},       {"LowTemp", 4},           {"HighTemp", 4},
    {"Temp", 4},
    // manual set points
    {"ManualPos", 4},         {"ManualSig", 4},         {"IPOut", 10},
    // configuration
    {"ConfigFlags1", 9},      {"ConfigFlags2", 9},      {"ConfigFlags3", 9},
    {"ConfigFlags4", 9},      {"TightShutoff", 4},      {"LowPositionLimit", 4},
    {"HighPositionLimit", 4}, {"BumplessSpeed", 9},     {"SignalUnits", 9},
    {"PresUnits", 9},         {"Language", 9},          {"OpenStopPercentage", 4},
    {"Custom", 120},          {"P", 2},                 {"I", 2},
    {"D", 2},                 {"PAdj", 2},              {"Beta", 2},
    {"Damping", 2},           {"PosComp", 2},           {"DeadZone", 2},
    {"PositionErrorBand", 4}, {"PositionTime1", 2},     {"PositionTime2", 2},
    {"NearPosition", 4},      {"Range", 2},             {"ActualPosition", 4},
    {"StopLowHighFlag", 1},   {"LowSignal", 4},         {"HighSignal", 4},
    // calibration and procedures
    {"LowCalSignal", 4},      {"HighCalSignal", 4},     {"LowCalPressure", 4},
    {"HighCalPressure", 4},   {"TuneParameter1", 4},    {"TuneParameter2", 4},
    {"ResponseOpen", 10},     {"ResponseClosed", 10},   {"Friction", 4},
    {"LowerSpringRange", 4},  {"UpperSpringRange", 4},  {"LowPressureActual", 4},
    {"HighPressureActual", 4}, {"Speed", 9},            {"Curve", 9},
    {"SignatureIn", 118},     {"LowerSpringRangeScaled", 2}, {"UpperSpringRangeScaled", 2},
    {"StartPos", 4},          {"EndPos", 4},            {"Param", 10},
    {"Type", 9},              {"OptionConfig", 9},      {"OptionConfigEx0", 9},
    {"OptionConfigEx1", 9},   {"OptionConfigEx2", 9},   {"OptionConfigEx3", 9},
    {"PWMSignal", 4},
    // memory and blocks
    {"ParamNumber", 9},       {"ByteCount", 9},         {"Data22", 122},
    {"Address", 10},          {"Data21", 121},          {"Data24", 124},
    // values only the block parameters carry
    {"AICMode", 10},          {"AICHWVer", 9},          {"FlashMode", 9},
    {"TNumber", 9},           {"SmoothTime", 4},        {"ValidationCount", 9},
    {"Deadband", 13},         {"SmoothValue", 4},       {"ControllerEnable", 1},
    {"EEPROMInited", 1},      {"PWMZero", 2},           {"PWMFull", 2},
    {"PWMURV", 4},            {"PWMLRV", 4},            {"ResetCounter", 1},
    {"PreTaskCt", 1},         {"CPUCounter", 2},        {"ADValue", 160},
    {"Spare", 1},             {"NormalOpen", 1},        {"StdTightShutoff", 2},
    {"ResetMode", 9},         {"bRev", 9},              {"bConfigured", 9},
    {"StdLowerPositionLimit", 2}, {"StdUpperPositionLimit", 2}, {"StdPositionErrorBand", 2},
    {"StdNearPosition", 2},   {"StdLowSignal", 2},      {"StdHighSignal", 2},
    {"StdLowCalSignal", 2},   {"SignalSlope", 4},       {"SignalConstant", 4},
    {"StdHighCalSignal", 2},  {"StdLowPosStop", 2},     {"StdHighPosStop", 2},
    {"Bias", 10},             {"StdSwitch1Value", 2},   {"StdSwitch2Value", 2},
    {"NumCalPoints", 1},      {"bManual", 1},           {"HWVersionInFlash", 9},
    {"PushButtons", 1},       {"CurrentStack", 2},      {"SmallestStack", 2},
    {"StdPos", 2},            {"HallX0", 4},            {"HallX1", 4},
    {"HallX2", 4},            {"HallX3", 4},            {"HallX4", 4},
    {"HallStartupTCIR", 5},   {"SensorSerialNumber", 3}, {"LabelCode", 1},
    {"Message1", 208},        {"Message2", 208},        {"Message3", 208},
    {"Message4", 208},        {"Descriptor1", 208},     {"Descriptor2", 208},
    {"StackValue", 1},        {"StdSignal", 2},         {"LinearCor0", 158},
    {"LinearCor8", 158},      {"LinearCor16", 158},     {"LinearCor24", 158},
    {"Custom0", 158},         {"Custom8", 158},         {"Custom16", 158},
    {"Custom24", 158},        {"ExtraPosLow", 2},       {"ExtraPosHigh", 2},
    {"LowCalPressureAD", 2},  {"HighCalPressureAD", 2}, {"PresSlope", 4},
    {"PresOffset", 4},        {"Checksum", 10},         {"Zero", 1},
    {"Key", 4},
});

// The reply of both 0 and 11, kept in one place so the two cannot drift apart. By the type codes
// it takes 12 bytes: nine values of one byte, then `DeviceID` with three. These lists are macros
// because the names must expand into separate initialisers within a row's braces, sometimes with
// more names after them, which an array object could not do.
#define KV_IDENTITY "Dummy", "MfgID", "DeviceType", "Preambles", "CmdRev", "TXRev", "SWRev", \
                    "HWRev", "Flags", "DeviceID"
// Shared by the write 134, the reply of 137 and block 13. The list takes 1 + 4 + 1 + 4 = 10 bytes;
// 137 appends `Switch1` and `Switch2` and so answers 12. A change to the list moves those two
// along with it, and alters the block as well.
#define KV_SWITCHES "Switch1Type", "Switch1Value", "Switch2Type", "Switch2Value"
// Written by 165, read back by 210 and carried as block 15, so all three share one order. Laid end
// to end it takes 21 bytes: four flag bytes, three floats from offset 4 to 15, then five single
// bytes. The data field of 128 and 129 has 22 bytes, which leaves room for just one more byte
// before block 15 outgrows it. `PosUnits` is the same variable that 1, 3, 203 and 207 name.
#define KV_CONFIG "ConfigFlags1", "ConfigFlags2", "ConfigFlags3", "ConfigFlags4", "TightShutoff", \
                  "LowPositionLimit", "HighPositionLimit", "BumplessSpeed", "SignalUnits",      \
                  "PosUnits", "PresUnits", "Language"
// Eight signed 16-bit values, 16 bytes in all, used by the write 173, the read 216 and block 17.
// As every entry has the same width, swapping two names keeps the length right and puts the values
// in the wrong variables, so a length check would not reveal it.
#define KV_PID "P", "I", "D", "PAdj", "Beta", "Damping", "PosComp", "DeadZone"
// Shared by the write 175, the read 212 and block 18. It takes 4 + 2 + 2 + 4 = 12 bytes, so
// `NearPosition` starts at offset 8. The two floats stand around two 16-bit integers, and the
// order matters for decoding as much as the names do.
#define KV_LIMITS "PositionErrorBand", "PositionTime1", "PositionTime2", "NearPosition"

// The commands of the positioner's table, in the table's order; a row the later firmware lays
// out anew (190, 191) is written once per set.
constexpr auto kRows = std::to_array<Row>({
    {0, kAll, kUniversal, kRead, {}, {KV_IDENTITY}},
    {1, kAll, kOwn, kRead, {}, {"PosUnits", "Pos"}},
    {2, kAll, kOwn, kRead, {}, {"Sig", "SigPercent"}},
    {3, kAll, kOwn, kRead, {}, {"Sig", "PosUnits", "Pos", "PresUnits3", "Pres"}},
    {6, kAll, kUniversal, kWrite, {"PollingAddress"}, {}},
    {11, kAll, kUniversal, kRead, {"Tag"}, {KV_IDENTITY}},
    {12, kAll, kUniversal, kRead, {}, {"Message"}},
    {13, kAll, kUniversal, kRead, {}, {"Tag", "Descriptor", "Date"}},
    {14, kAll, kOwn, kRead, {}, {"TSerial", "TUnits", "TULim", "TLLim", "TSpan"}},
    {15, kAll, kOwn, kRead, {}, {"AlarmCode", "TransferFunc", "Units", "URV", "LRV", "Damping15",
                                 "WriteProtect", "PrivLabel"}},
    {16, kAll, kUniversal, kRead, {}, {"AssyNumber"}},
    {17, kAll, kUniversal, kWrite, {"Message"}, {}},
    {18, kAll, kUniversal, kWrite, {"Tag", "Descriptor", "Date"}, {}},
    {19, kAll, kUniversal, kWrite, {"AssyNumber"}, {}},
    {38, kAll, kUniversal, kRead, {}, {}},
    {42, kAll, kOwn, kRead, {}, {}},
    {48, kAll, kOwn, kRead, {}, {"FaultCode1", "FaultHistory1", "FaultCode2", "FaultHistory2",
                                 "FaultCode3", "FaultHistory3", "ExtDevStatus", "DevMode",
                                 "AnalogChanSat", "AnalogChanFixed", "FaultCode4",
                                 "FaultHistory4"}},
    {108, kAll, kOwn, kWrite, {"BurstCmd"}, {}},
    {109, kAll, kOwn, kWrite, {"BurstMode"}, {}},
    {134, kAll, kOwn, kWrite, {KV_SWITCHES}, {}},
    {135, kAll, kOwn, kRead, {}, {}},
    {136, kAll, kOwn, kRead, {}, {"FaultCode1", "FaultCode2", "FaultCode3", "FaultCode4",
                                  "FaultHistory1", "FaultHistory2", "FaultHistory3",
                                  "FaultHistory4"}},
    {137, kAll, kOwn, kRead, {}, {KV_SWITCHES, "Switch1", "Switch2"}},
    {138, kAll, kOwn, kRead, {}, {}},
    {139, kAll, kOwn, kRead, {}, {"Travel", "TimeClosed", "TimeOpen", "TimeNear", "Cycles"}},
    {140, kAll, kOwn, kWrite, {}, {}},
    {141, kAll, kOwn, kRead, {}, {"RawSignal", "RawPosition", "IPOutput", "LowPosStop",
                                  "HighPosStop", "LowTemp", "HighTemp", "Temp"}},
    {150, kAll, kOwn, kRead, {}, {}},
    {153, kAll, kOwn, kRead, {}, {}},
    {154, kAll, kOwn, kRead, {}, {"ManualPos"}},
    {155, kAll, kOwn, kRead, {"ManualSig"}, {}},
    {156, kAll, kOwn, kRead, {"ManualPos"}, {}},
    {157, kAll, kOwn, kRead, {}, {}},
    {158, kAll, kOwn, kRead, {}, {}},
    {159, kAll, kOwn, kRead, {}, {}},
    {160, kAll, kOwn, kRead, {"IPOut"}, {}},
    {165, kAll, kOwn, kWrite, {KV_CONFIG}, {}},
    {167, kAll, kOwn, kWrite, {"OpenStopPercentage"}, {}},
    {172, kAll, kOwn, kWrite, {"Custom"}, {}},
    {173, kAll, kOwn, kWrite, {KV_PID}, {}},
    {175, kAll, kOwn, kWrite, {KV_LIMITS}, {}},
    {178, kAll, kOwn, kWrite, {"OpenStopPercentage", "Range", "ActualPosition"}, {}},
    {179, kAll, kOwn, kWrite, {"StopLowHighFlag"}, {}},
    {180, kAll, kOwn, kWrite, {}, {}},
    {181, kAll, kOwn, kWrite, {"LowSignal", "HighSignal"}, {}},
    {183, kAll, kOwn, kWrite, {}, {}},
    {185, kAll, kOwn, kWrite, {"LowCalSignal"}, {}},
    {186, kAll, kOwn, kWrite, {"HighCalSignal"}, {}},
    {189, kAll, kOwn, kWrite, {"TuneParameter1", "TuneParameter2"}, {}},
    {190, kSetK0, kOwn, kRead, {}, {}},
    {191, kSetK0, kOwn, kRead, {}, {"ResponseOpen", "ResponseClosed"}},
    {195, kAll, kOwn, kRead, {"StartPos", "EndPos", "Param", "Type"}, {}},
    {210, kAll, kOwn, kRead, {}, {KV_CONFIG}},
    {211, kAll, kOwn, kRead, {}, {"Custom"}},
    {212, kAll, kOwn, kRead, {}, {KV_LIMITS}},
    {213, kAll, kOwn, kRead, {}, {"LowSignal", "HighSignal"}},
    {216, kAll, kOwn, kRead, {}, {KV_PID}},
    {249, kAll, kOwn, kRead, {}, {"Mode"}},
    {128, kAll, kOwn, kRead, {"ParamNumber", "ByteCount"}, {"Data22"}},
    {129, kAll, kOwn, kWrite, {"ParamNumber", "Data22"}, {}},
    {251, kAll, kOwn, kRead, {}, {}},
    {248, kAll, kOwn, kWrite, {"ByteCount", "Address", "Data21"}, {}},
    {252, kAll, kOwn, kRead, {"Address"}, {"Data24"}},
    {253, kAll, kOwn, kRead, {}, {}},
    // from firmware 1.2.1
    {184, kFrom121, kOwn, kWrite, {"Curve"}, {}},
    {187, kFrom121, kOwn, kWrite, {"LowCalPressure"}, {}},
    {188, kFrom121, kOwn, kWrite, {"HighCalPressure"}, {}},
    {200, kFrom121, kOwn, kRead, {}, {"OptionConfig"}},
    {201, kFrom121, kOwn, kRead, {}, {"Pres", "Pres2", "Pres3", "Pres4"}},
    {192, kFrom121, kOwn, kRead, {"Curve"}, {"SignatureIn", "LowerSpringRangeScaled",
                                              "UpperSpringRangeScaled", "Speed"}},
    {190, kFrom121, kOwn, kRead, {"Speed"}, {}},
    {191, kFrom121, kOwn, kRead, {}, {"ResponseOpen", "ResponseClosed", "Friction",
                                      "LowerSpringRange", "UpperSpringRange",
                                      "LowPressureActual", "HighPressureActual"}},
    // from firmware 1.2.4
    {202, kFrom124, kOwn, kRead, {}, {"OptionConfigEx0", "OptionConfigEx1", "OptionConfigEx2",
                                      "OptionConfigEx3"}},
    {203, kFrom124, kOwn, kWrite, {"PosUnits", "URV", "LRV"}, {}},
    {204, kFrom124, kOwn, kRead, {"PWMSignal"}, {}},
    {207, kFrom124, kOwn, kRead, {}, {"PosUnits", "URV", "LRV"}},
});

// The block parameters of 128 and 129: number, description, values in order.
constexpr auto kBlockParams = std::to_array<BlockParam>({
    {0, false, "DiagOutput", {"AICMode"}},
    {1, false, "HWVersion", {"AICHWVer"}},
    {2, false, "FlashMode", {"FlashMode"}},
    {3, false, "TNumber", {"TNumber"}},
    {4, false, "SmartSmoothTime", {"SmoothTime", "ValidationCount", "Deadband"}},
    {5, false, "SmartSmoothValue", {"SmoothValue"}},
    {6, false, "Controller", {"ControllerEnable"}},
    {7, false, "EEPROMInited", {"EEPROMInited"}},
    {8, false, "SecmAZero", {"PWMZero", "PWMFull", "PWMURV", "PWMLRV"}},
    {9, false, "SecmAFull", {"PWMFull"}},
    {10, false, "RamResetCounter", {"ResetCounter"}},
    {11, false, "SchedulerPreTaskCt", {"PreTaskCt"}},
    {12, false, "CPUResource", {"CPUCounter"}},
    {13, false, "NVM134_137Data", {KV_SWITCHES}},
    {14, false, "NVM139Data", {"Travel", "TimeClosed", "TimeOpen", "TimeNear", "Cycles"}},
    {15, false, "NVM165_210Data", {KV_CONFIG}},
    {16, false, "ADStdMeas", {"ADValue"}},
    {17, false, "NVM173_216Data", {KV_PID}},
    {18, false, "NVM175_212Data", {KV_LIMITS}},
    {19, false, "NVM167Data", {"OpenStopPercentage"}},
    {20, false, "NVM_181_213Data", {"LowSignal", "HighSignal"}},
    {21, false, "MiscData", {"Spare", "Spare", "Spare", "Spare", "NormalOpen", "StdTightShutoff",
                             "ResetMode", "bRev", "bConfigured"}},
    {22, false, "NVMPosData", {"StdLowerPositionLimit", "StdUpperPositionLimit",
                               "StdPositionErrorBand", "StdNearPosition"}},
    {23, false, "NVMSigData", {"StdLowSignal", "StdHighSignal"}},
    {24, false, "NVMSigLCData", {"LowCalSignal", "StdLowCalSignal", "SignalSlope",
                                 "SignalConstant"}},
    {25, false, "NVMSigHCData", {"HighCalSignal", "StdHighCalSignal"}},
    {26, false, "MiscData1", {"StdLowPosStop", "StdHighPosStop", "Range", "Bias",
                              "StdSwitch1Value", "StdSwitch2Value"}},
    {27, false, "MiscData2", {"LowTemp", "HighTemp", "ResponseOpen", "ResponseClosed"}},
    {28, false, "NumCalPoints", {"NumCalPoints"}},
    {29, false, "ValidationCount", {"ValidationCount"}},
    {30, false, "ControlMode", {"bManual"}},
    {31, false, "HardwareVersionInFlash", {"HWVersionInFlash"}},
    {32, false, "SmoothingDeadband", {"Deadband"}},
    {33, false, "IPOut", {"IPOutput"}},
    {34, false, "ADStdMeasBuffer", {"ADValue"}},
    {35, false, "PushButtons", {"PushButtons"}},
    {36, false, "StackCheckCurrent", {"CurrentStack"}},
    {37, false, "StackCheckSmallest", {"SmallestStack"}},
    {38, false, "RawPosition", {"RawPosition"}},
    {39, false, "Position", {"StdPos"}},
    {40, false, "HallX0", {"HallX0"}},
    {41, false, "HallX1", {"HallX1"}},
    {42, false, "HallX2", {"HallX2"}},
    {43, false, "HallX3", {"HallX3"}},
    {44, false, "HallX4", {"HallX4"}},
    {45, false, "HallStartupTCIR", {"HallStartupTCIR"}},
    {46, false, "BurstCmdNumber", {"BurstCmd"}},
    {47, false, "BurstControl", {"BurstMode"}},
    {48, false, "SensorSerial", {"SensorSerialNumber"}},
    {49, false, "DeviceID", {"DeviceID"}},
    {50, false, "FinalAssyNumber", {"AssyNumber"}},
    {51, false, "Message", {"Message"}},
    {52, false, "Preambles", {"Preambles"}},
    {53, false, "PollingAddress", {"PollingAddress"}},
    {54, false, "PrivateLabel", {"LabelCode"}},
    {55, false, "Tag", {"Tag"}},
    {56, false, "Descriptor", {"Descriptor"}},
    {57, false, "Date", {"Date"}},
    {58, false, "MessagePart1", {"Message1"}},
    {59, false, "MessagePart2", {"Message2"}},
    {60, false, "MessagePart3", {"Message3"}},
    {61, false, "MessagePart4", {"Message4"}},
    {62, false, "DescriptorPart1", {"Descriptor1"}},
    {63, false, "DescriptorPart2", {"Descriptor2"}},
    {64, false, "SWRev", {"SWRev"}},
    {65, false, "MfgID", {"MfgID"}},
    {66, false, "StackPart1", {"StackValue"}},
    {67, false, "StackPart2", {"StackValue"}},
    {68, false, "StackPart3", {"StackValue"}},
    {69, false, "StackPart4", {"StackValue"}},
    {70, false, "StackPart5", {"StackValue"}},
    {71, false, "StackUnderFlow1", {"StackValue"}},
    {72, false, "StackUnderFlow2", {"StackValue"}},
    {73, false, "DeviceType", {"DeviceType"}},
    {74, false, "RawSignal", {"RawSignal"}},
    {75, false, "Signal", {"StdSignal"}},
    {76, false, "HallLinearCorr1", {"LinearCor0"}},
    {77, false, "HallLinearCorr2", {"LinearCor8"}},
    {78, false, "HallLinearCorr3", {"LinearCor16"}},
    {79, false, "HallLinearCorr4", {"LinearCor24"}},
    {80, false, "Custom1", {"Custom0"}},
    {81, false, "Custom2", {"Custom8"}},
    {82, false, "Custom3", {"Custom16"}},
    {83, false, "Custom4", {"Custom24"}},
    {84, false, "StdMeasBufferMax", {"ADValue"}},
    {85, false, "StdMeasBufferMin", {"ADValue"}},
    {86, false, "ExtraPos", {"ExtraPosLow", "ExtraPosHigh"}},
    {87, false, "PresCal", {"LowCalPressureAD", "HighCalPressureAD", "LowCalPressure",
                            "HighCalPressure"}},
    {88, false, "PresCalSlope", {"PresSlope", "PresOffset"}},
    {92, kLate, "ChecksumCalculated", {"Checksum"}},
    {93, kLate, "ChecksumInMemory", {"Checksum"}},
    {94, kLate, "OptionConfigEx", {"OptionConfigEx0", "OptionConfigEx1", "OptionConfigEx2",
                                   "OptionConfigEx3"}},
    {255, kLate, "Allow129", {"Zero", "Key", "Zero"}},
});
// clang-format on

#undef KV_IDENTITY
#undef KV_SWITCHES
#undef KV_CONFIG
#undef KV_PID
#undef KV_LIMITS

}  // namespace

// The view stays valid for the whole run, because the array has static storage. Rows are not
// sorted by number (128 follows 249, and 184 follows 253), so a binary search would fail. Nor is
// the number unique: 191 occurs twice, answering 4 bytes for the oldest set and 2 + 2 + 5 * 4 = 24
// for the later ones. A lookup must match both the number and the set mask.
std::span<const table::Row> Rows() {
    return kRows;
}
// Each name occurs once, so a variable has the same width in every row and block that uses it. The
// code holds kind and length together: 124 is 24 raw bytes, 158 is eight words or 16 bytes, and
// 232 is 32 packed characters. A name added to a row or block also needs an entry here. Changing a
// code changes the layout of every command that names the variable, so search both other tables
// first.
std::span<const table::ParamType> Types() {
    return kTypes;
}
// Shows the whole table, late entries included, so whoever walks it has to look at the flag.
// Several blocks name variables that commands use too, such as block 14 with the counters of 139
// and block 20 with the signals of 181 and 213. Names may also recur: blocks 66 to 72 all list
// `StackValue`, and block 21 lists `Spare` four times, where each mention takes up its own byte.
std::span<const BlockParam> BlockParams() {
    return kBlockParams;
}

// Looks a block up by its number for callers that have only the number byte of a request. A null
// result means the number is not in the table, as with 89 to 91 or 95 to 254, and has to be
// checked before use. Number 0 is a real block and no sign of absence. A late entry is returned
// like the others, since the search does not know the firmware; the caller has to test the flag.
const BlockParam* FindBlockParam(std::uint8_t number) {
    // Compares the number field of each entry through the projection and stops at the first match,
    // so a repeated number would hide the later entry. Indexing the table directly would work only
    // up to 88: number 92 sits at index 89 because of the gap, and index 92 holds block 255.
    const auto it = std::ranges::find(kBlockParams, number, &BlockParam::number);
    // The end test must come first, as dereferencing the end iterator is undefined. `&*it` turns
    // the iterator into a plain pointer to the table's own constant entry, not to a copy, so it
    // stays valid after the return and must not be freed.
    return it == kBlockParams.end() ? nullptr : &*it;
}

}  // namespace kv::hartsim::jvp2
