/*
 * Keeps the names and byte widths of the bound variables in one constant array and hands it out as
 * a read-only view. No value lives here: conversions and pages reach a variable by name through
 * BoundValue and SetBoundValue, and the C++ type they use has to fit the width in the table.
 * "DeviceID", for instance, has 4 bytes because its 24-bit number is read and masked as a
 * uint32_t, and "PCount" has 2 because it is read as an int16_t.
 */
#include "binding/Jvp1Parameters.h"

#include <array>

namespace kv::jvp {

namespace {

using kv::appkit::ParameterWidth;

// Widths: char and uchar 1, int16 and uint16 2, uint24 and float 4, ASCII n + 1, bytes n.
// Grouped by the device-200 command that fills or sends them; a name already bound by an
// earlier command is not repeated.
constexpr std::array<ParameterWidth, 159> kParameters = {{
    // 0 and 11: the identity
    {"Dummy", 1}, {"MfgID", 1}, {"DeviceType", 1}, {"Preambles", 1}, {"CmdRev", 1},
    {"TXRev", 1}, {"SWRev", 1}, {"HWRev", 1}, {"Flags", 1}, {"DeviceID", 4},
    // 6
    {"PollingAddress", 1},
    // 1, 2, 3
    {"PosUnits", 1}, {"Pos", 4}, {"Sig", 4}, {"SigPercent", 4}, {"PresUnits3", 1},
    {"Pres", 4}, {"PVUnits3", 1}, {"PV", 4}, {"SPUnits3", 1}, {"SP", 4},
    // 12/17, 13/18, 16/19
    {"Message", 33}, {"Tag", 9}, {"Descriptor", 17}, {"Date", 3}, {"AssyNumber", 4},
    // 48 and 136, 108, 109, 249, 137
    {"FaultCode1", 1}, {"FaultCode2", 1}, {"FaultCode3", 1}, {"FaultCode4", 1},
    {"BurstCmd", 1}, {"BurstMode", 1}, {"Mode", 1}, {"LimitSwitch", 1},
    // 139
    {"Travel1", 4}, {"TimeClosed1", 4}, {"TimeOpen1", 4}, {"TimeNear1", 4}, {"Cycles1", 4},
    // 210/165
    {"ConfigFlags1", 1}, {"ConfigFlags2", 1}, {"ConfigFlags3", 1}, {"ConfigFlags4", 1},
    {"TightShutoff", 4}, {"LowPositionLimit", 4}, {"HighPositionLimit", 4},
    {"SignalUnits", 1}, {"PresUnits", 1}, {"Language", 1},
    // 211/172
    {"Custom", 20},
    // 212/175
    {"PositionErrorBand", 4}, {"PositionTime1", 2}, {"PositionTime2", 2},
    {"PressureTime", 2}, {"NearPosition", 4},
    // 213/181
    {"LowSignal", 4}, {"HighSignal", 4}, {"LowPressure", 4}, {"HighPressure", 4},
    // 216/173
    {"P", 2}, {"I", 2}, {"D", 2}, {"PAdj", 2}, {"Beta", 2}, {"Damping", 2}, {"PosComp", 2},
    {"DeadZone", 2},
    // 217/174
    {"KP", 2}, {"TI", 2}, {"TD", 2}, {"KD", 2}, {"CBeta", 2},
    // 155, 156, 160, 180, 184
    {"ManualSig", 4}, {"ManualPos", 4}, {"IPOut", 2}, {"OpenStopPercentage", 4},
    {"Range", 2}, {"ActualPosition", 4}, {"Password", 2},
    // 185-188, 196, 197
    {"LowCalSignal", 4}, {"HighCalSignal", 4}, {"LowCalPressure", 4},
    {"HighCalPressure", 4}, {"LowCalXMtr", 4}, {"HighCalXMtr", 4},
    // 189, 190, 195
    {"TuneParameter1", 4}, {"TuneParameter2", 4}, {"Speed", 2}, {"StartPos", 4},
    {"EndPos", 4}, {"Param", 1}, {"Type", 1},
    // 191
    {"Friction", 4}, {"LowerSpringRange", 4}, {"UpperSpringRange", 4},
    {"LowPressureActual", 4}, {"HighPressureActual", 4}, {"ResponseOpen", 2},
    {"ResponseClosed", 2},
    // 192, 193, 194
    {"SignatureIn", 18}, {"SignatureSaved", 18}, {"SavedLowerSpringRangeScaled", 2},
    {"SavedUpperSpringRangeScaled", 2}, {"SavedSpeed", 1}, {"SignatureFactory", 18},
    {"FactoryLowerSpringRangeScaled", 2}, {"FactoryUpperSpringRangeScaled", 2},
    {"FactorySpeed", 1},
    // 221/179, 214/182
    {"PVUnits", 1}, {"SPUnits", 1}, {"PCount", 2}, {"InitialSetpoint", 4}, {"LowPV", 4},
    {"HighPV", 4}, {"LowSP", 4}, {"HighSP", 4},
    // 218/176, 219/177, 220/178
    {"LowSPLimit", 4}, {"HighSPLimit", 4}, {"LowAlarm", 4}, {"HighAlarm", 4},
    {"OutRateLimit", 2}, {"ManualResetBias", 2}, {"CtrlFlags", 1}, {"CtrlDeadZone", 2},
    {"RatioGain", 4}, {"RatioBias", 4}, {"CtrlMode", 1}, {"LocalPV", 4}, {"LocalSP", 4},
    // 141
    {"XmtrSignal", 4}, {"RawSignal", 2}, {"RawXmtrSig", 2}, {"RawPosition", 2},
    {"RawPressure", 2}, {"CtrlOut", 2}, {"IPOutput", 2}, {"Temp", 4},
    // 128/129 and block parameter 6, 252
    {"ByteCount", 1}, {"Data22", 22}, {"CtrlEnable", 1}, {"Address", 2}, {"Data24", 24},
    // carried by no command the program sends
    {"LowerSpringRangeScaled", 2}, {"UpperSpringRangeScaled", 2}, {"LowPosStop", 2},
    {"HighPosStop", 2}, {"Data21", 21}, {"AICMode", 2}, {"AICHWVer", 1},
    // not in the device-200 table: their binding has no effect
    {"TNumber", 1}, {"SmoothTime", 4}, {"ValidationCount", 1}, {"Deadband", 4},
    {"SmoothValue", 4}, {"EEPROMInited", 1}, {"PWMZero", 2}, {"PWMFull", 2}, {"PWMURV", 4},
    {"PWMLRV", 4},
}};

}  // namespace

// The view carries the array's declared size, 159, which has to change together with the list. An
// entry too many does not compile, but one too few does: the last element is then
// value-initialized, and a caller walks over it like the others.
std::span<const kv::appkit::ParameterWidth> Jvp1Parameters() {
    // The span owns nothing and points at a constexpr array of static storage, so it stays valid
    // for the whole run. A changed width has to keep step with the code that uses the variable:
    // ApplyCharacterization copies "Custom" out with the size of its curve type, which must not
    // exceed the 20 bytes given here.
    return kParameters;
}

}  // namespace kv::jvp
