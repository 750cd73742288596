/*
 * Turns one finished HART exchange into console text. FormatConsoleResponse checks the outcome,
 * finds a format line by twin, command and sub-command, evaluates that line's arguments from the
 * current device's variable map, and appends the filled text to one process-wide string. The
 * values come from the variables and not from the passed block, so the reply must already be
 * stored there when the formatter runs. Both twins write into the same string, each at its own
 * running length. Page refreshes go through the caller's hooks and run only after the text is
 * written.
 */
#include "console/LevelConsoleFormatter.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include "device/CHartDevice.h"
#include "helpers/HardwareRevision.h"
#include "helpers/UnitsCode.h"
#include "kv/hartcmds/support/CKvHartException.h"
#include "kv/hartcmds/support/CKvHartRspOvrException.h"
#include "kv/hartcmds/support/StringPrintf.h"
#include "kv/hartcmds/variables/CHartVariableMap.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "sheet/LevelPageHooks.h"
#include "sheet/LevelPages.h"
#include "sheet/LevelSheet.h"
#include "sheet/ShellState.h"

namespace kv::level38900 {

namespace level_console_formatter {

using kv::hartcmds::StringPrintf;

constexpr int kMissingVariableCode = 10003;
// Negative because 0 is a real sub-command in the table (148, 151 and 160 have lines for it) and
// so cannot stand for every one.
constexpr int kAnySub = -2;  // a table line for every sub-command of its command
constexpr int kStatusAnswered = 1;
// The response code is the high byte of the response word: 0x0510 gives 5, a failure, while 0x0010
// gives 0 and is formatted as an answer.
constexpr int kFormatterResponseShift = 8;
constexpr std::uint32_t kFormatterSecondsPerHour = 3600;
constexpr std::uint32_t kFormatterSecondsPerDay = 86400;
constexpr std::int32_t kTemperatureUnitCount = 2;
// The controller reads' factors: single precision where the device's counts are scaled in
// single precision, 100 / 16384 for the bias and dead band, and 163.84 x 0.06f for the rate.
constexpr float kRateFactor = 0.06F;
constexpr float kPFactor = 0.01F;
constexpr float kIFactor = 0.1F;
constexpr double kBiasFactor = 0.006103515625;
constexpr double kOutputRateFactor = 9.830399780273437;

// The kinds fall into two groups that must match the conversion in the format. Text, Unit,
// Element, ElementUnit and Name fill ArgValue::text and belong to "%s"; the others fill
// ArgValue::number and belong to "%d" or a floating conversion. A number under "%s" prints as
// nothing and a text under "%d" prints as 0, without an error. A new kind also needs its case in
// Evaluate.
enum class Arg : std::uint8_t {
    Text,         // the variable's own text
    Unit,         // the unit name of its first byte
    Element,      // the text of element `element`
    ElementUnit,  // the unit name of element `element`
    Name,         // the literal name
    HwRev,        // "HWRev" shifted by the connection's revision shift
    Hours,        // 32-bit seconds / 3600
    Days,         // 32-bit seconds / 86400
    Command,
    SubCommand,
    Float,        // the value as float
    FloatTimes,   // float x single-precision factor
    DoubleTimes,  // float x double factor
    Byte,         // unsigned byte
    SignedByte,
    OutputRate,  // "Output Rate Limit" / ("P Count" x kOutputRateFactor)
};

// The name stays null for HwRev, Command, SubCommand and OutputRate, which need none or have it
// fixed in Evaluate. The element counts only for Element and ElementUnit, the factor only for
// FloatTimes and DoubleTimes. The factor is a double even for single-precision scaling: widening a
// float and narrowing it again gives the same float.
struct FormatArg {
    Arg kind;
    const char* name = nullptr;
    int element = 0;
    double factor = 1.0;
};

// The arguments belong to the conversions by position, so adding or removing a conversion means
// the same change at the same place in args. A "%%" takes no argument.
struct FormatLine {
    int command;
    int sub;
    const char* format;
    std::vector<FormatArg> args;
};

FormatArg T(const char* name) {
    return {Arg::Text, name};
}
FormatArg U(const char* name) {
    return {Arg::Unit, name};
}
FormatArg E(const char* name, int element) {
    return {Arg::Element, name, element};
}
FormatArg EU(const char* name, int element) {
    return {Arg::ElementUnit, name, element};
}
FormatArg N(const char* name) {
    return {Arg::Name, name};
}
FormatArg H(const char* name) {
    return {Arg::Hours, name};
}

// The table both twins use. It is searched from the top, so the order is part of its meaning: 157
// with sub-command 1 stands before the 157 line for every sub-command, which would otherwise win.
// A new line for a single sub-command must likewise come before a kAnySub line of its command.
const std::vector<FormatLine>& MonitorLines() {
    // Built on the first call and then kept to the end of the program, so the pointers FindLine
    // returns into it stay valid.
    static const std::vector<FormatLine> lines = {
        {0, kAnySub,
         "Mfg ID=%s\r\nDevice Type=%s\r\nNumber Preambles=%s\r\nUniversal Command Revision=%s\r\n"
         "Transmit Command Revision=%s\r\nSoftware Revision=%s\r\nHardware Revision=%d\r\n"
         "Device Function Flag=%s\r\nDevice ID=%s\r\n\r\n",
         {T("MfgID"), T("DeviceType"), T("Preambles"), T("CmdRev"), T("TxRev"), T("SWRev"),
          {Arg::HwRev}, T("Flags"), T("DeviceID")}},
        {12, kAnySub, "Message=%s\r\n\r\n", {T("Message")}},
        {13, kAnySub, "Tag=%s\r\nDescriptor=%s\r\nDate=%s\r\n\r\n",
         {T("Tag"), T("Descriptor"), T("Date")}},
        {16, kAnySub, "Final Assembly Number=%s\r\n\r\n", {T("AssyNumber")}},
        {14, kAnySub,
         "Sensor Number=%s\r\nSensor Units=%s\r\nSensor Upper Limit=%s\r\nSensor Lower Limit=%s\r\n"
         "Sensor Span=%s\r\n\r\n",
         {T("SENSOR_NUMBER"), U("SENSOR_UNITS"), T("SENSOR_UPPERLIM"), T("SENSOR_LOWERLIM"),
          T("SENSOR_SPAN")}},
        {15, kAnySub,
         "Alarm Code=%s\r\nTransfer Function=%s\r\nLevel Units=%s\r\nLevel URV=%s\r\nLevel LRV=%s\r\n"
         "Damping=%s sec\r\nWrite Protect Code=%s\r\nPrivate Label=%s\r\n\r\n",
         {T("Alarm Code"), T("Transfer Function"), U("PV_Units"), T("PV_URV"), T("PV_LRV"),
          T("Damping"), T("Write Protect Code"), T("Private Label")}},
        {38, kAnySub, "Cmd %d,%d executed OK\r\n\r\n", {{Arg::Command}, {Arg::SubCommand}}},
        {1, kAnySub, "Level Units=%s\r\nLevel=%s\r\n\r\n", {U("Position Units"), T("Position")}},
        {2, kAnySub, "Signal=%s\r\nSignal Percent=%s\r\n", {T("Signal"), T("Signal Percent")}},
        {3, kAnySub,
         "Signal=%s\r\nLevel Units=%s\r\nLevel=%s\r\nCurrent board temperature=%s %s\r\n"
         "Current sensor temperature=%s %s\r\n\r\n",
         {T("Signal"), U("Position Units"), T("Position"), E("Current Temperature", 0),
          EU("Tempr Units", 0), E("Current Temperature", 1), EU("Tempr Units", 1)}},
        {142, kAnySub, "DO Switch state=%s\r\n\r\n", {T("DO Switch State")}},
        {143, kAnySub,
         "Current board temperature=%s %s\r\nCurrent sensor temperature=%s %s\r\n"
         "Min Temperature=%s\r\nMax Temperature=%s\r\n\r\n",
         {E("Current Temperature", 0), EU("Tempr Units", 0), E("Current Temperature", 1),
          EU("Tempr Units", 1), T("Min Temperature"), T("Max Temperature")}},
        {152, kAnySub,
         "Calib URV=%s\r\nCalib LRV=%s\r\nRecalc URV=%s\r\nRecalc LRV=%s\r\nSG Meter URV=%s\r\n"
         "SG MeterLRV=%s\r\n\r\n",
         {T("CalibURV"), T("CalibLRV"), T("RecalcURV"), T("RecalcLRV"), T("SGmeterURV"),
          T("SGmeterLRV")}},
        {199, kAnySub, "Coupling Value=%s\r\n\r\n", {T("Coupling Value")}},
        {202, kAnySub, "Zero Shift=%s\r\nReduced Span=%s\r\n\r\n", {T("ZeroShift"), T("ReducedSpan")}},
        {210, kAnySub, "%s=%s degC\r\n\r\n", {N("Process Temperature"), T("Process Temperature")}},
        {220, kAnySub,
         "TC Main Tempr=%s\r\nTC Sensor Tempr=%s\r\nAMR Voltage=%s\r\nAMR Output=%s\r\n"
         "AMR Ratio=%s\r\nAMR TCompMain=%s\r\nAMR TCompSensor=%s\r\nAMR Linearized=%s\r\n"
         "Loop Current=%s\r\nV Loop=%s\r\nVS Diag=%s\r\nV HART=%s\r\nV Core=%s\r\nRaw AO=%s\r\n\r\n",
         {T("TC Main Tempr"), T("TC Sensor Tempr"), T("AMRVoltage"), T("AMROutput"), T("AMRRatio"),
          T("AMRTCompMain"), T("AMRTCompSensor"), T("AMRLinearized"), T("Loop Current"),
          T("V Loop"), T("VS Diag"), T("V HART"), T("V Core"), T("RawAO")}},
        {221, kAnySub,
         "TMP100 Main=%s\r\nTMP100 Sensor=%s\r\nAMR Ratio=%s\r\nAMR TComp Main=%s\r\n"
         "AMR TComp Sensor=%s\r\nAMR Linearized=%s\r\nLoop Current TC=%s\r\nV Loop TC=%s\r\n"
         "VS Diag=%s\r\nV HART=%s\r\nV Core=%s\r\nAOpre TC=%s\r\n\r\n",
         {T("TMP100 Main"), T("TMP100 Sensor"), T("AMRRatio"), T("AMRTCompMain"),
          T("AMRTCompSensor"), T("AMRLinearized"), T("Loop Current TC"), T("V Loop TC"),
          T("VS Diag"), T("V HART"), T("V Core"), T("AOpreTC")}},
        {249, kAnySub, "Device Mode=%s\r\n\r\n", {T("Device Mode")}},
        {148, 0, "Ratio Filter Status=%s\r\n\r\n", {T("RatioFilterStatus")}},
        {148, 1, "Smart Filter Status=%s\r\n\r\n", {T("SmartFilterStatus")}},
        {148, 2, "A1 Filter Status=%s\r\n\r\n", {T("A1FilterStatus")}},
        {148, 4, "Ratio Filter Time Constant=%s\r\n\r\n", {T("RatioFilterTimeConstant")}},
        {148, 5,
         "Smart Filter Time Constant=%s\r\nSmart Filter Dead Zone=%s\r\n"
         "Smart Filter Validate Window=%s\r\n\r\n",
         {T("SmartFilterTimeConstant"), T("SmartFilterDeadZone"), T("SmartFilterValidateWindow")}},
        {148, 6, "A1 Filter Time Constant=%s\r\n\r\n", {T("A1FilterTimeConstant")}},
        {151, 0, "Level Cal SG=%s\r\n\r\n", {T("SG_CalLevel")}},
        {151, 1, "Level Ser SG=%s\r\n\r\n", {T("SG_SerLevel")}},
        {151, 10, "SG Meter Cal SG=%s\r\n\r\n", {T("SG_CalSGMeter")}},
        {151, 11, "SG Meter Cal Factory SG=%s\r\n\r\n", {T("SG_CalSGMeterFactory")}},
        {151, 15, "Measure SG=%s\r\n\r\n", {T("SG_SerSGMeter")}},
        {151, 20, "Interface Cal SG Low=%s\r\nInterface Cal SG High=%s\r\n\r\n",
         {T("SG_CalInterfaceL"), T("SG_CalInterfaceH")}},
        {151, 21, "Interface Ser SG Low=%s\r\nInterface Ser SG High=%s\r\n\r\n",
         {T("SG_SerInterfaceL"), T("SG_SerInterfaceH")}},
        {157, 1, "Disp Vol=%s %s\r\nDisp Weight=%s %s\r\nDisp Height=%s %s\r\nDisp Diameter=%s\r\n\r\n",
         {T("Disp Vol"), U("Disp Vol Units"), T("Disp Weight"), U("Disp Weight Units"),
          T("Disp Height"), U("Disp Height Units"), T("Disp Diameter")}},
        {157, kAnySub,
         "Chamber type=%s\r\nMaterials=%s\r\nForce=%s\r\nArm Length=%s\r\nDisplacer Options=%s\r\n"
         "General Options=%s\r\nChamber Options=%s\r\n\r\n",
         {T("Chamber Type"), T("Materials"), T("Force"), T("Arm Length"), T("Displacer Options"),
          T("General Options"), T("Chamber Options")}},
        {160, 0,
         "Number Filling=%s\r\nTime Full=%d hrs\r\nTime Empty=%d hrs\r\nTime Working=%d hrs\r\n\r\n",
         {T("dgNumberFilling"), H("dgTimeFull"), H("dgTimeEmpty"), H("dgTimeWorking")}},
        {160, 1,
         "Time 0 to 9%%=%d hrs\r\nTime 10%% to 19%%=%d hrs\r\nTime 20%% to 29%%=%d hrs\r\n"
         "Time 30%% to 39%%=%d hrs\r\nTime 40%% to 49%%=%d hrs\r\n\r\n",
         {H("dgTime_0to9_Percent"), H("dgTime_10to19_Percent"), H("dgTime_20to29_Percent"),
          H("dgTime_30to39_Percent"), H("dgTime_40to49_Percent")}},
        {160, 2,
         "Time 50%% to 59%%=%d hrs\r\nTime 60%% to 69%%=%d hrs\r\nTime 70%% to 79%%=%d hrs\r\n"
         "Time 80%% to 89%%=%d hrs\r\nTime 90%% to 99%%=%d hrs\r\n\r\n",
         {H("dgTime_50to59_Percent"), H("dgTime_60to69_Percent"), H("dgTime_70to79_Percent"),
          H("dgTime_80to89_Percent"), H("dgTime_90to99_Percent")}},
        {160, 10, "Time Since Service=%d days\r\nService Interval=%d days\r\n",
         {{Arg::Days, "Time Since Service"}, {Arg::Days, "Service Interval"}}},
        {170, 1, "UI Language=%s\r\n\r\n", {T("UI Language")}},
        {170, 2, "UI Lock Level=%s\r\nUI Password Enabled Flag=%s\r\nUI Password=%s\r\n\r\n",
         {T("UI Lock Level"), T("UI Password Enabled Flag"), T("UI password")}},
        {170, 4,
         "Alarm Selector=%s\r\nAlarm Enabled=%s\r\nAlarm Threshold=%s%s\r\nAlarm Time=%s sec\r\n\r\n",
         {T("Alarm Selector"), T("Alarm Enabled"), T("Alarm Threshold"), U("PV_Units"),
          T("Alarm Time")}},
        {170, 5, "Alarm Hysteresis=%s\r\n\r\n", {T("Alarm Hysteresis")}},
        {170, 100, "DO Number=%s\r\nNormal State=%s\r\nDO Function=%s\r\n\r\n",
         {T("DO Under Config"), T("DO Normal State"), T("DO Function")}},
        {170, 155, "AO Type Selector=%s\r\nTransmitter Action=%s\r\n\r\n",
         {T("AO_type_Selector"), T("confDirectionFlag")}},
        {170, 157, "Transmitter Mounting=%s\r\n\r\n", {T("confMountingFlag")}},
        {170, 158, "Transmitter Mode=%s\r\n\r\n", {T("confServiceFlag")}},
        {170, 242, "AO Type Selector=%s\r\nTransmitter Action=%s\r\nURV=%s\r\nLRV=%s\r\n\r\n",
         {T("AO_type_Selector"), T("confDirectionFlag"), T("Output Current URV"),
          T("Output Current LRV")}},
    };
    return lines;
}

// The controller twin's own lines; they come before the Monitor's, so its 3 wins.
const std::vector<FormatLine>& ControllerLines() {
    // From 180 on the labels are arguments too: each value takes two, the Name first, and leaving
    // one out shifts all that follow in the line. The precision in conversions such as "%.3f"
    // reaches the output as written here.
    static const std::vector<FormatLine> lines = {
        {3, kAnySub,
         "Signal=%s\r\nLevel Units=%s\r\nLevel=%s\r\nCurrent board temperature=%s %s\r\n"
         "Current sensor temperature=%s %s\r\nLocalSP Units=%s\r\nLocal Setpoint=%s\r\n\r\n",
         {T("Signal"), U("Position Units"), T("Position"), E("Current Temperature", 0),
          EU("Tempr Units", 0), E("Current Temperature", 1), EU("Tempr Units", 1),
          U("LocalSP Units"), T("Local Setpoint")}},
        {180, kAnySub, "%s=%s\r\n%s=%.2f\r\n%s=%s\r\n",
         {N("LocalSP Units"), U("LocalSP Units"), N("Controller Rate"),
          {Arg::FloatTimes, "P Count", 0, kRateFactor}, N("Initial SP"), T("Initial SP")}},
        {182, kAnySub, "%s=%s\r\n%s=%s\r\n",
         {N("Lower SP"), T("Lower SP"), N("Upper SP"), T("Upper SP")}},
        {184, kAnySub, "%s=%.2f\r\n%s=%.1f s\r\n%s=%.0f ms\r\n%s=%d\r\n%s=%d\r\n",
         {N("P"), {Arg::FloatTimes, "P", 0, kPFactor}, N("I"), {Arg::FloatTimes, "I", 0, kIFactor},
          N("D"), {Arg::Float, "D"}, N("Kd"), {Arg::Byte, "Kd"}, N("Beta"),
          {Arg::SignedByte, "Beta"}}},
        {186, kAnySub, "%s=%s\r\n%s=%s\r\n%s=%s\r\n%s=%s\r\n%s=%.3f\r\n%s=%.2f\r\n%s=%d\r\n%s=%.3f\r\n",
         {N("Lower SP Limit"), T("Lower SP Limit"), N("Upper SP Limit"), T("Upper SP Limit"),
          N("Lower Alarm"), T("Lower Alarm"), N("Upper Alarm"), T("Upper Alarm"),
          N("Output Rate Limit"), {Arg::OutputRate}, N("Reset Bias"),
          {Arg::DoubleTimes, "Reset Bias", 0, kBiasFactor}, N("LC Flags"), {Arg::Byte, "LC Flags"},
          N("Dead Zone"), {Arg::DoubleTimes, "Dead Band", 0, kBiasFactor}}},
        {188, kAnySub, "%s=%s\r\n%s=%s\r\n",
         {N("Ratio Gain"), T("Ratio Gain"), N("Ratio Bias"), T("Ratio Bias")}},
    };
    return lines;
}

// Asks the device object for its current map at each look-up, so no variable is held from one
// exchange to the next. Failure comes as an exception, so the helpers below and Evaluate work on a
// reference and need no null test.
CKvHartVariable& Variable(const char* name) {
    CHartVariableMap* map = CHartDevice::GetInstance(true)->GetCurrentVariableMap();
    if (map == nullptr) {
        // The same exception the map throws for a name it does not have.
        throw CKvHartException(kMissingVariableCode);
    }
    return *map->FindVariableByName(name, true);
}

// The result is 0 to 255; a variable that holds a signed byte must be narrowed again, as the
// SignedByte case does.
std::uint8_t ByteOf(const char* name) {
    return static_cast<unsigned char>(Variable(name));
}

float FloatOf(const char* name) {
    return static_cast<float>(Variable(name));
}

std::uint8_t ElementByte(const char* name, int element) {
    std::uint8_t value = 0;
    return Variable(name).ValueAt(value, element);
}

// One argument: a text for "%s", a number for the numeric conversions.
struct ArgValue {
    std::string text;
    // A double holds any 32-bit unsigned number, byte or float exactly, so the numeric kinds can
    // share this one field without loss.
    double number = 0.0;
};

// Reads one argument from the variables at the moment of the call; a missing variable throws out
// of here. Text results leave the number at 0, numeric results leave the text empty. The command
// and subCommand are those that were sent, not the number FormatCommand maps to, because the line
// for 38 prints them.
ArgValue Evaluate(const FormatArg& arg, int command, int subCommand) {
    const auto& launch = kv::appkit::Shell().launch;
    switch (arg.kind) {
        case Arg::Text:
            return {Variable(arg.name).AsString(nullptr)};
        case Arg::Unit:
            return {kv::devframework::FormatUnitsCode(ByteOf(arg.name))};
        case Arg::Element:
            return {Variable(arg.name).AsStringAt(arg.element, nullptr)};
        case Arg::ElementUnit:
            return {kv::devframework::FormatUnitsCode(ElementByte(arg.name, arg.element))};
        case Arg::Name:
            return {arg.name};
        case Arg::HwRev:
            return {{}, static_cast<double>(kv::devframework::DisplayedHardwareRevision(
                            ByteOf("HWRev"), launch.connectionState, launch.muxType))};
        case Arg::Hours:
            // Integer division drops the started hour: 7300 seconds give 2 and 3599 give 0.
            return {{},
                    static_cast<double>(static_cast<std::uint32_t>(Variable(arg.name)) /
                                        kFormatterSecondsPerHour)};
        case Arg::Days:
            // Whole days in the same way: 100000 seconds give 1.
            return {{},
                    static_cast<double>(static_cast<std::uint32_t>(Variable(arg.name)) /
                                        kFormatterSecondsPerDay)};
        case Arg::Command:
            return {{}, static_cast<double>(command)};
        case Arg::SubCommand:
            return {{}, static_cast<double>(subCommand)};
        case Arg::Float:
            return {{}, static_cast<double>(FloatOf(arg.name))};
        case Arg::FloatTimes:
            // The product is formed in single precision and only then widened, so its rounding can
            // differ from that of DoubleTimes. A "P Count" of 50 gives a rate of 3.00.
            return {{}, static_cast<double>(FloatOf(arg.name) * static_cast<float>(arg.factor))};
        case Arg::DoubleTimes:
            // Here the float is widened first and the product is formed in double precision: a
            // "Dead Band" of 16384 prints as 100.000 and one of 164 as 1.001.
            return {{}, static_cast<double>(FloatOf(arg.name)) * arg.factor};
        case Arg::Byte:
            return {{}, static_cast<double>(ByteOf(arg.name))};
        // The byte 0xF7, which is 247 unsigned, comes out as -9.
        case Arg::SignedByte:
            // Beta runs from -9 to 9: the byte is a signed number.
            return {{}, static_cast<double>(static_cast<std::int8_t>(ByteOf(arg.name)))};
        case Arg::OutputRate:
            // Relates the limit to the present "P Count", so the same stored limit prints
            // differently after that count changes. A limit of 983 with a "P Count" of 100 gives
            // 983 / 983.04, printed as 1.000.
            return {{}, static_cast<double>(FloatOf("Output Rate Limit")) /
                            (static_cast<double>(FloatOf("P Count")) * kOutputRateFactor)};
    }
    return {};
}

// The format with its conversions filled one by one from the evaluated arguments, so no
// argument list can disagree with its format.
std::string Fill(const char* format, const std::vector<ArgValue>& values) {
    std::string out;
    // Index of the next unused value. It moves on a real conversion only, so a "%%" does not use
    // one up.
    std::size_t next = 0;
    for (const char* at = format; *at != '\0'; ++at) {
        if (*at != '%') {
            out += *at;
            continue;
        }
        const char* start = at++;
        // Only digits and a point may stand between the percent sign and the conversion letter, as
        // in "%.2f". A flag such as "-" or a length such as "l" would itself be taken for the
        // conversion letter, so the tables must not use them.
        while (*at == '.' || (*at >= '0' && *at <= '9')) {
            ++at;
        }
        if (*at == '%') {
            out += '%';
            continue;
        }
        const std::string spec(start, at + 1);
        // With more conversions than values the rest get an empty ArgValue, which prints as empty
        // text or 0, instead of reading past the vector. Surplus values are ignored.
        const ArgValue value = next < values.size() ? values[next++] : ArgValue{};
        if (*at == 's') {
            out += value.text;
        } else if (*at == 'd') {
            // The number is cut to an integer and printed as long long, so a 32-bit unsigned count
            // above 2147483647 does not turn negative. The spec is not used here, so a width
            // written in a "%d" has no effect.
            out += StringPrintf("%lld", static_cast<long long>(value.number));
        } else {
            // The spec goes to the printf call as the table has it, with a double as its argument,
            // so only floating conversions may reach this branch.
            out += StringPrintf(spec.c_str(), value.number);
        }
    }
    return out;
}

// Returns the first line that fits, or null. It sets commandKnown as soon as the command occurs,
// even when no sub-command fits, and never clears it, so LineFor can search two tables and keep
// what either of them found.
const FormatLine* FindLine(const std::vector<FormatLine>& lines, int command, int subCommand,
                           bool& commandKnown) {
    for (const FormatLine& line : lines) {
        if (line.command != command) {
            continue;
        }
        commandKnown = true;
        if (line.sub == kAnySub || line.sub == subCommand) {
            return &line;
        }
    }
    return nullptr;
}

// The line of the command for the twin, null when there is none; commandKnown tells whether
// the command has any line.
const FormatLine* LineFor(ConsoleTwin twin, int command, int subCommand, bool& commandKnown) {
    commandKnown = false;
    // A fitting controller line ends the search, so for 3 this twin gets the line with the local
    // setpoint. A miss falls through to the shared table, which is how the controller twin also
    // formats the Monitor's commands. The Monitor twin never sees 180, 182, 184, 186 and 188.
    if (twin == ConsoleTwin::Controller) {
        if (const FormatLine* line = FindLine(ControllerLines(), command, subCommand, commandKnown)) {
            return line;
        }
    }
    return FindLine(MonitorLines(), command, subCommand, commandKnown);
}

// The commands whose lines share a format with another (11 with 0, 17 with 12, ...).
int FormatCommand(int command) {
    // The mapping only selects the table line; the failure text and the hooks use the number that
    // was sent. So 17 prints the "Message=" line of 12 and still asks for the Basic Setup refresh,
    // which 12 does not.
    switch (command) {
        case 11:
            return 0;
        case 17:
            return 12;
        case 18:
            return 13;
        case 19:
            return 16;
        default:
            return command;
    }
}

// Returns the twin's length by reference, so that Append and FormatConsoleResponse change it in
// place. Both lengths start at 0 and live as long as the text they index.
std::size_t& RunningLength(ConsoleTwin twin) {
    static std::size_t monitor = 0;
    static std::size_t controller = 0;
    return twin == ConsoleTwin::Monitor ? monitor : controller;
}

// Writes `text` at the twin's running length and advances it, within the text's limit.
void Append(ConsoleTwin twin, const std::string& text) {
    std::string& output = ConsoleOutputText();
    std::size_t& length = RunningLength(twin);
    // Drops what the other twin wrote beyond this twin's length: with 100 characters in the text
    // and a length of 40, the text is cut to 40 before the new part goes on. The min keeps resize
    // from padding with null characters when the other twin has emptied or shortened the text in
    // the meantime.
    output.resize(std::min(length, output.size()));
    // With 2040 characters already there, 7 of a new text of 20 are kept. The inner min keeps the
    // unsigned subtraction from wrapping round.
    output += text.substr(0, kConsoleTextLimit - std::min(output.size(), kConsoleTextLimit));
    length = output.size();
}

// The lines for 3 and 143 print elements 0 and 1 of "Tempr Units". The check comes before the
// arguments are evaluated, so a variable that is too short ends in the exception and not in a read
// of a missing element.
void CheckTemperatureUnits(int command) {
    if ((command == 3 || command == 143) &&
        Variable("Tempr Units").MaxCount() < kTemperatureUnitCount) {
        throw CKvHartRspOvrException();
    }
}

}  // namespace level_console_formatter

using namespace level_console_formatter;

std::string& ConsoleOutputText() {
    static std::string text;
    return text;
}

ConsoleFormatterHooks SheetFormatterHooks() {
    ConsoleFormatterHooks hooks;
    // The hook reads the sheet pointer when it runs, not when it is made. Hooks made while there
    // is no sheet therefore work once there is one, and do nothing while the pointer is null.
    hooks.refreshBasicSetup = [] {
        if (g_pBaseSheet != nullptr) {
            g_pBaseSheet->RefreshBasicSetup();
        }
    };
    hooks.cancelPid = [] {
        if (g_pBaseSheet == nullptr) {
            return;
        }
        // The request is dropped when the sheet yields no controller monitor page.
        if (auto* page = g_pBaseSheet->Pages().Find<ControllerConsoleHooks>(
                LevelPage::ControllerMonitor)) {
            page->OnCancelPid();
        }
    };
    return hooks;
}

// A response is written in one piece or not at all: all arguments are evaluated before Append, so
// an exception from a look-up leaves no half-filled line and skips the hooks. A failed exchange,
// an unknown command and an unlisted sub-command also return before the hooks, so pages refresh
// only after a formatted answer.
void FormatConsoleResponse(ConsoleTwin twin, const CmdCtrlBlock& block, int command,
                           int subCommand, bool first, const ConsoleFormatterHooks& hooks) {
    if (first) {
        // Only the calling twin's length goes back to 0. The other twin's length may now lie
        // beyond the end of the text, which Append allows for.
        ConsoleOutputText().clear();
        RunningLength(twin) = 0;
    }
    const int responseCode = (block.m_RspWord >> kFormatterResponseShift) & 0xFF;
    // Both tests are needed: an exchange can complete with status 1 while the device refuses the
    // command through a non-zero response code.
    if (block.m_Status != kStatusAnswered || responseCode != 0) {
        Append(twin, StringPrintf("Send cmd %d,%d failed:%s\r\n\r\n", command, subCommand,
                                  CmdCtrlBlock::GetStatusText(block.m_Status, block.m_RspWord,
                                                              command)));
        return;
    }
    bool commandKnown = false;
    const FormatLine* line = LineFor(twin, FormatCommand(command), subCommand, commandKnown);
    // Two kinds of miss are told apart: 180 on the Monitor twin gets this text, while 148 with
    // sub-command 3 is a known command without a line and passes silently below.
    if (!commandKnown) {
        Append(twin, "Not implemented\r\n");
        return;
    }
    if (line == nullptr) {
        return;
    }
    CheckTemperatureUnits(command);
    std::vector<ArgValue> values;
    values.reserve(line->args.size());
    for (const FormatArg& arg : line->args) {
        values.push_back(Evaluate(arg, command, subCommand));
    }
    Append(twin, Fill(line->format, values));
    // An empty std::function tests as false, so a caller without pages can leave a hook unset;
    // calling an empty one would throw.
    if ((command == 17 || command == 18 || command == 19) && hooks.refreshBasicSetup) {
        hooks.refreshBasicSetup();
    }
    // 184 has its line in the controller table alone, so the Monitor twin has already returned by
    // now.
    if (twin == ConsoleTwin::Controller && command == 184 && hooks.cancelPid) {
        hooks.cancelPid();
    }
}

}  // namespace kv::level38900
