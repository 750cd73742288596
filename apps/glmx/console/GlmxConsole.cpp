/*
 * Supplies the HART console with its command list, its rule on which commands may be sent, and the
 * texts that answer them. RunGlmxConsoleLine packs these as callbacks into a TableConsoleProgram
 * and leaves the sequence to RunTableConsoleLine. The formatting functions don't decode the reply
 * bytes: they read bound variables by name, along with the derived values and settings in Glmx(),
 * and put them into library texts chosen by symbol. What they show is therefore the state of that
 * shared store at the moment of the call.
 */
#include "console/GlmxConsole.h"

#include <array>
#include <initializer_list>
#include <span>

#include "console/LibraryText.h"
#include "console/TableConsole.h"
#include "hart/TableCommand.h"
#include "helpers/UnitsCode.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/rc/ProgramTexts.h"
#include "startup/GlmxGlobals.h"
#include "values/GlmxConversions.h"

namespace kv::glmx {

namespace glmx_console {

using kv::appkit::Either;
using kv::appkit::TextArg;

constexpr int kSend = kv::appkit::kConsoleSend;
// The length of the span laid over the bound "Tag" bytes for the tag search.
constexpr int kTagChars = 8;
constexpr int kCmdIdentity = 0;
constexpr int kCmdReadIdByTag = 11;
// The controller's reads exist from hardware revision 5 on.
constexpr int kControllerRevision = 5;
// The transmitter's time counts per second: 8.33 at 50 Hz (ConfigFlag3 bit 5), else 10.
constexpr double kCountsPerSecond50Hz = 8.33;
constexpr double kCountsPerSecond60Hz = 10.0;
// An alarm delay is shown rounded to two places; one that comes out negative shows as -1.
constexpr double kDelayRounding = 0.005;
constexpr double kNegativeDelay = -1.0;

const std::vector<std::string> kLines = kv::appkit::StandardConsoleLines(
    {
        "--------",
        "148 Read Status",
        "149 Clear Status",
        "155 Read Fault History",
        "-------",
        "138 Read Configuration",
        "140 Read Displacer Data",
        "142 Read Chamber Data & Options",
        "150 Read Continuous Diag Data",
        "014 Read PV Sensor Info",
        "015 Read PV Output Info",
        "132 Read Alarms",
        "134 Read Level Sp. Gr.",
        "136 Read Interface Sp. Gr.",
        "152 Read Sp. Gr. Meter",
        "200 Read Signal Calib",
        "202 Read Zero and Reduced Span",
        "-------",
        "180 Read Controller Configuration",
        "182 Read Setpoint Scale",
        "184 Read Controller PID",
        "186 Read Controller Parameters 1",
        "188 Read Controller Parameters 2",
        "-------",
        "170 Read Raw Data",
        "",
    },
    {"015 Read PV Out Info", "019 Write Assembly Number"});

std::string Rc(const char* symbol) {
    return std::string(kv::rc::ProgramText(symbol));
}

// Rc returns the library text as it stands, while Fill passes it through FillLibraryText with the
// arguments. Their number and order have to suit the text behind the symbol.
std::string Fill(const char* symbol, std::initializer_list<TextArg> args = {}) {
    return kv::appkit::FillLibraryText(kv::rc::ProgramText(symbol), args);
}

double Real(const char* name) {
    return static_cast<double>(Bound<float>(name));
}

// Yields only the first byte of the variable, widened to int so that shifts, masks and comparisons
// work without a negative value.
int Byte(const char* name) {
    return *BoundBytes(name);
}

// The signed and unsigned readers differ for the same bytes: 0xFFFF is -1 here and 65535 in
// Unsigned16. The choice has to follow the meaning of the variable, as with delays that can be
// negative.
int Signed16(const char* name) {
    return Bound<std::int16_t>(name);
}

int Unsigned16(const char* name) {
    return Bound<std::uint16_t>(name);
}

long long Signed32(const char* name) {
    return Bound<std::int32_t>(name);
}

std::string Unit(const char* name) {
    return kv::devframework::FormatUnitsCode(*BoundBytes(name));
}

// A display unit, when one is set, takes precedence over the bound SPUnits. The test is whether
// the optional holds a value, so a code of 0 would count as set too.
std::string SetpointUnit() {
    const std::optional<std::uint8_t> shown = Glmx().setpointUnitDisplay;
    return kv::devframework::FormatUnitsCode(shown ? *shown : *BoundBytes("SPUnits"));
}

std::string Text(const char* name) {
    return Glmx().parameters.Text(name);
}

// Bits count from 0 at the low end, and the shift binds tighter than the mask: for 0x20 and bit 5,
// 0x20 >> 5 is 1, so the result is true.
bool Bit(const char* name, int bit) {
    return (Byte(name) >> bit & 1) != 0;
}

double CountsPerSecond() {
    return Bit("ConfigFlag3", 5) ? kCountsPerSecond50Hz : kCountsPerSecond60Hz;
}

double AlarmDelay(const char* name) {
    // 25 counts at 50 Hz give 25 / 8.33 + 0.005, about 3.006. One count is at least 0.1 s, so the
    // added 0.005 can't lift a negative count to zero: -5 counts at 60 Hz give -0.495, shown as
    // -1.
    const double seconds = Signed16(name) / CountsPerSecond() + kDelayRounding;
    return seconds < 0.0 ? kNegativeDelay : seconds;
}

std::string IdentityText() {
    return kv::appkit::ConsoleIdentityText(BoundBytes, Byte("HWRev"));
}

std::string VariablesText() {
    const std::string levelUnit = Unit("LevUnits");
    const std::string tempUnit = Unit("TempUnits3");
    std::string text = Fill("sHC4", {Real("Sig")});
    // The two texts take different argument lists, eight values with the setpoint and its unit or
    // six without, so symbol and arguments have to be changed together.
    if (Glmx().controllerEnabled) {
        return text +
               Fill("sLEVDEV109", {Real("Level"), levelUnit, Real("TempCircuit"), tempUnit,
                                   Real("TempExternal"), tempUnit, Real("SP"), SetpointUnit()});
    }
    return text + Fill("sLEVDEV108", {Real("Level"), levelUnit, Real("TempCircuit"), tempUnit,
                                      Real("TempExternal"), tempUnit});
}

// The lines appear in the order they are appended, which is not the order of the LCFlags bits.
// OutputRate, ResetBias and CtrlDZ come from the derived values, not from bound variables, so they
// are only as current as the last conversion.
std::string ControllerParametersText() {
    const std::string unit = SetpointUnit();
    const GlmxDerivedValues& d = Glmx().derived;
    std::string text = Fill("sLEVDEV114", {Real("LSPLimit"), unit, Real("USPLimit"), unit});
    text += Fill("sLEVDEV121", {Rc(Either(Bit("LCFlags", 2), "sHC88", "sHC87"))});
    text += Fill("sLEVDEV115", {Real("LAlarm"), unit, Real("UAlarm"), unit});
    text += Fill("sLEVDEV116", {d.OutputRate, d.ResetBias, d.CtrlDZ});
    text += Fill("sLEVDEV122", {Rc(Either(Bit("LCFlags", 4), "sHC154", "sHC155"))});
    text += Fill("sLEVDEV117", {Rc(Either(Bit("LCFlags", 0), "sHC83", "sHC84"))});
    text += Fill("sLEVDEV119", {Rc(Either(Bit("LCFlags", 5), "sHC83", "sHC84"))});
    return text + Fill("sLEVDEV120", {Rc(Either(Bit("LCFlags", 1), "sHC86", "sHC85"))});
}

// One option byte of 142: its heading, the texts of its set bits, and the text when none of
// the bits in `shown` is set.
struct OptionByte {
    const char* name;
    const char* heading;
    // Mask of the bits that count when deciding whether anything is set; other bits in the byte
    // have no influence on the text.
    std::uint8_t shown;
    const char* none;
    std::array<const char*, 5> bits;  // by bit number; null: not shown
};

// The order here is the order of output. Each mask covers exactly the bits that have a text, so
// 0x0E for ConfigData4 leaves out bit 0, whose entry is null. A masked bit without a text would
// print a heading with nothing after it.
constexpr std::array<OptionByte, 5> kOptionBytes = {{
    {"ConfigData3", "sLEVDEV83", 0x07, "sLEVDEV84", {"sLEVDEV85", "sLEVDEV86", "sLEVDEV88"}},
    {"ConfigData4",
     "sLEVDEV89",
     0x0E,
     "sLEVDEV84",
     {nullptr, "sLEVDEV90", "sLEVDEV91", "sLEVDEV92"}},
    {"ConfigData5",
     "sLEVDEV93",
     0x0F,
     "sLEVDEV84",
     {"sLEVDEV94", "sLEVDEV84", "sLEVDEV95", "sLEVDEV96"}},
    {"ConfigData6",
     "sLEVDEV97",
     0x0F,
     "sLEVDEV98",
     {"sLEVDEV99", "sLEVDEV100", "sLEVDEV101", "sLEVDEV102"}},
    {"ConfigData7",
     "sLEVDEV103",
     0x1F,
     "sLEVDEV98",
     {"sLEVDEV104", "sLEVDEV105", "sLEVDEV95", "sLEVDEV106", "sLEVDEV107"}},
}};

std::string OptionText(const OptionByte& option) {
    const int value = Byte(option.name);
    std::string text = Rc(option.heading);
    // Bits outside the mask don't count: ConfigData4 equal to 0x01 gives 0x01 & 0x0E = 0, and so
    // the "none" text.
    if ((value & option.shown) == 0) {
        return text + Rc(option.none);
    }
    // Every set bit adds its text: ConfigData7 equal to 0x0A has bits 1 and 3 and appends
    // sLEVDEV105 and sLEVDEV106. Entries left out of a shorter initialiser are null and are
    // skipped like the explicit one.
    for (std::size_t bit = 0; bit < option.bits.size(); ++bit) {
        if (option.bits[bit] != nullptr && (value >> bit & 1) != 0) {
            text += Rc(option.bits[bit]);
        }
    }
    return text;
}

// A configuration flag's line: the text when the bit is set, else the other.
struct ConfigurationFlag {
    const char* name;
    int bit;
    const char* set;
    const char* clear;
};

// Printed from top to bottom, so moving a row moves its line in the answer. The rows jump between
// the three flag bytes, which is why each carries its own variable name.
constexpr std::array<ConfigurationFlag, 13> kConfigurationFlags = {{
    {"ConfigFlag1", 0, "sLEVDEV43", "sLEVDEV42"},
    {"ConfigFlag1", 1, "sLEVDEV45", "sLEVDEV44"},
    {"ConfigFlag1", 2, "sLEVDEV47", "sLEVDEV46"},
    {"ConfigFlag3", 0, "sLEVDEV48", "sLEVDEV48a"},
    {"ConfigFlag3", 1, "sLEVDEV49", "sLEVDEV49a"},
    {"ConfigFlag3", 2, "sLEVDEV50", "sLEVDEV50a"},
    {"ConfigFlag2", 0, "sLEVDEV51", "sLEVDEV52"},
    {"ConfigFlag1", 3, "sLEVDEV54", "sLEVDEV53"},
    {"ConfigFlag1", 4, "sLEVDEV55a", "sLEVDEV55"},
    {"ConfigFlag1", 5, "sLEVDEV57", "sLEVDEV56"},
    {"ConfigFlag1", 6, "sLEVDEV59", "sLEVDEV58"},
    {"ConfigFlag3", 4, "sLEVDEV61", "sLEVDEV60"},
    {"ConfigFlag3", 5, "sLEVDEV63", "sLEVDEV62"},
}};

// The fault texts: sLEVDEV12 on, one per shown bit of the four bytes in order.
constexpr std::array<int, 4> kFaultBitsShown = {8, 6, 8, 7};
// The shown bits number 8 + 6 + 8 + 7 = 29, so the fault texts run from sLEVDEV12 to sLEVDEV40,
// directly below the text for no faults.
constexpr int kFirstFaultText = 12;
constexpr char kNoFaults[] = "sLEVDEV41";

}  // namespace glmx_console

using namespace glmx_console;

// Hands out the shared list, built once at program start, so callers get a reference and no copy.
const std::vector<std::string>& GlmxConsoleLines() {
    return kLines;
}

// Called before a command is sent. The controller reads are refused with a message on hardware
// below revision 5; the other commands pass. The revision is the bound HWRev, so the verdict rests
// on the identity held at that moment.
int RunHartConsoleCommand(int command) {
    switch (command) {
        case 180:
        case 182:
        case 184:
        case 186:
        case 188:
            return Byte("HWRev") < kControllerRevision
                       ? kv::appkit::RefuseConsoleRequest(kProgramTitle, "sCL104")
                       : kSend;
        default:
            return kSend;
    }
}

std::string FormatFaultBits(std::uint8_t b1, std::uint8_t b2, std::uint8_t b3, std::uint8_t b4) {
    const std::array<std::uint8_t, 4> bytes = {b1, b2, b3, b4};
    std::string text;
    // Runs on across all four bytes and advances for clear bits too, which ties each bit to a
    // fixed text. Bit 1 of b2 is 12 + 8 + 1 = sLEVDEV21, and bit 0 of b3 is 12 + 8 + 6 =
    // sLEVDEV26.
    int symbol = kFirstFaultText;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        for (int bit = 0; bit < kFaultBitsShown[i]; ++bit, ++symbol) {
            if ((bytes[i] >> bit & 1) != 0) {
                text += Fill(("sLEVDEV" + std::to_string(symbol)).c_str());
            }
        }
    }
    // Bits beyond the shown ones add nothing, so b2 equal to 0x40 with the other bytes zero still
    // reads as no faults.
    return text.empty() ? Fill(kNoFaults) : text;
}

std::string FormatConfigurationFlags() {
    std::string text;
    // Every flag yields a line whether set or not. Bit 5 of ConfigFlag3, which also selects the
    // count rate in CountsPerSecond, gives sLEVDEV63 when set and sLEVDEV62 when clear.
    for (const ConfigurationFlag& flag : kConfigurationFlags) {
        text += Fill(Either(Bit(flag.name, flag.bit), flag.set, flag.clear));
    }
    // The last flag moved from ConfigFlag2 to ConfigFlag3 with the controller's hardware.
    const bool last =
        Byte("HWRev") >= kControllerRevision ? Bit("ConfigFlag3", 6) : Bit("ConfigFlag2", 4);
    // Appended outside the table because its byte and bit depend on the hardware revision, while a
    // table row names one fixed place.
    return text + Fill(Either(last, "sLEVDEV65", "sLEVDEV64"));
}

std::string FormatTransmitterData() {
    constexpr int kChamberModels = 10;
    constexpr int kFirstChamberModel = 47710;
    constexpr int kFittings = 12;
    constexpr int kFirstFittingText = 70;
    std::string text = Rc("sLEVDEV66");
    // Code 3 gives 47710 + 3 - 1 = 47712, the same model as item 3 of
    // GlmxDataBaseLists::Chambers(). Codes above 10 get a text of their own here and the variable
    // stays as it is, whereas the page resets such a code to 0.
    const int chamber = Byte("ConfigData1");
    if (chamber == 0) {
        text += Rc("sLEVDEV67");
    } else if (chamber <= kChamberModels) {
        text += std::to_string(kFirstChamberModel + chamber - 1);
    } else {
        text += Rc("sLEVDEV68");
    }
    text += "\r\n" + Rc("sLEVDEV69");
    // The code is added to the first symbol number: 0 gives sLEVDEV70, 5 gives sLEVDEV75 and 12
    // gives sLEVDEV82. Only the upper end needs a check, since Byte is never negative.
    const int fitting = Byte("ConfigData2");
    text += fitting <= kFittings
                ? Rc(("sLEVDEV" + std::to_string(kFirstFittingText + fitting)).c_str())
                : Rc("sLEVDEV68");
    text += "\r\n";
    for (const OptionByte& option : kOptionBytes) {
        text += OptionText(option);
    }
    return text;
}

std::string FormatConsoleResponse(const CmdCtrlBlock& block) {
    // The transmitter's identity, message, tag data and assembly number as every console reads
    // them.
    if (std::optional<std::string> text = kv::appkit::StandardReplyText(
            block, {IdentityText, [] { return Bound<std::uint32_t>("AssyNumber"); }, Text,
                    [](std::string_view name) { return BoundBytes(name); }})) {
        // A reply that the shared code can word ends here, so a case below for such a command
        // would never be reached.
        return *std::move(text);
    }
    const GlmxDerivedValues& d = Glmx().derived;
    const std::string levelUnit = Unit("LevUnits");
    // The block only tells which command was answered; the values in the texts come from the bound
    // variables and Glmx().
    switch (block.m_Cmd) {
        case 1:
            return Fill("sLEVDEV110", {Real("Level"), levelUnit});
        case 2:
            return Fill("sHC3", {Real("Sig"), Real("SigPercent")});
        case 3:
            return VariablesText();
        case 14:
            return Fill("sLEVDEV3", {Signed32("SensorNumber"), Unit("SensorUnits"),
                                     Real("SensorULim"), Real("SensorLLim"), Real("SensorSpan")});
        case 15:
            return Fill("sLEVDEV4", {Real("UpperLevel"), levelUnit, Real("Lowerlevel"), levelUnit,
                                     Real("Damping")});
        case 132:
            return Fill("sLEVDEV5",
                        {Real("AlarmSignal"), Real("LowerAlarm"), levelUnit, Real("UpperAlarm"),
                         levelUnit, AlarmDelay("LevTime1"), AlarmDelay("LevTime2")});
        case 134:
            return Fill("sLEVDEV6", {Real("SGCal"), Real("SGSer")});
        case 136:
            return Fill("sLEVDEV7", {Real("SGLowerCal"), Real("SGUpperCal"), Real("SGLowerSer"),
                                     Real("SGUpperSer")});
        case 138:
            return FormatConfigurationFlags();
        case 140:
            return Fill("sLEVDEV8",
                        {Unit("DispVolUnits"), Real("DispVol"), Unit("DispWtUnits"), Real("DispWt"),
                         Unit("DispHtUnits"), Real("DispHt"), Real("DispDiam")});
        case 142:
            return FormatTransmitterData();
        // Command 155 uses the same bit layout for the fault history, so both go through
        // FormatFaultBits and differ only in the four bytes they pass.
        case 148:
            return FormatFaultBits(*BoundBytes("FaultCode1"), *BoundBytes("FaultCode2"),
                                   *BoundBytes("FaultCode3"), *BoundBytes("FaultCode4"));
        case 150:
            return Fill("sLEVDEV1", {Real("LevelMax"), Real("LevelMin"), Unsigned16("TimeFull"),
                                     Unsigned16("TimeEmpty"), Unsigned16("TimeWorking")});
        case 152:
            // Bit 3 of ConfigFlag1 decides whether the meter values are shown at all; when it is
            // clear, a fixed text without values replaces them.
            return Bit("ConfigFlag1", 3) ? Fill("sLEVDEV9", {Real("SGMeter"), Real("SGMeterCal")})
                                         : Fill("sLEVDEV9a");
        case 155:
            return FormatFaultBits(*BoundBytes("FaultCodeHist1"), *BoundBytes("FaultCodeHist2"),
                                   *BoundBytes("FaultCodeHist3"), *BoundBytes("FaultCodeHist4"));
        case 170:
            return Fill("sLEVDEV2", {Signed32("RawLevel"), Signed32("SmoothedLevel"),
                                     Signed32("LowerLevCal"), Signed32("UpperLevCal")});
        // PCount is a count like the alarm times and becomes seconds by the same rate: 50 counts
        // at 60 Hz are 5.0. The division is in floating point because CountsPerSecond returns a
        // double. Neither the rounding nor the -1 of AlarmDelay applies here.
        case 180:
            return Fill("sLEVDEV111", {Real("SPInitial"), SetpointUnit(),
                                       Signed16("PCount") / CountsPerSecond()});
        case 182: {
            const std::string unit = SetpointUnit();
            return Fill("sLEVDEV112", {Real("LSP"), unit, Real("USP"), unit});
        }
        // The first two values are derived ones, while Td, Kd and Beta are shown as the signed
        // 16-bit numbers held in the bound variables.
        case 184:
            return Fill("sLEVDEV113",
                        {d.CtrlP, d.CtrlI, Signed16("Td"), Signed16("Kd"), Signed16("Beta")});
        case 186:
            return ControllerParametersText();
        case 188:
            return Fill("sLEVDEV123", {Real("RatioGain"), Real("RatioBias")});
        case 200:
            return Fill("sLEVDEV10", {Real("LowerSignal"), Real("UpperSignal")});
        case 202:
            return Fill("sLEVDEV11", {Real("ZeroShift"), Real("ReducedSpan")});
        default:
            // A command without a text of its own gives an empty string.
            return std::string();
    }
}

// Sets up a fresh program description for each line and runs it. The callbacks capture nothing and
// reach their data through the bound variables and Glmx(), so successive lines share state only
// there.
std::optional<std::string> RunGlmxConsoleLine(std::string_view line,
                                              const GlmxConsoleHooks& hooks) {
    kv::appkit::TableConsoleProgram program;
    program.caption = kProgramTitle;
    program.prepare = [](int command, CmdCtrlBlock&) { return RunHartConsoleCommand(command); };
    program.send = [](int command, CmdCtrlBlock& block) {
        kv::appkit::SendTableCommand(command, block);
    };
    // Only an answered command's values are converted; the tag search answers with the
    // identity of command 0. No line writes values that need converting first.
    program.postProcess = [](int command) {
        (void)PostProcessCommandData(command == kCmdReadIdByTag ? kCmdIdentity : command);
    };
    program.format = FormatConsoleResponse;
    // Read ID by Tag and the writes 17, 18 and 19 on the bound values; a write the transmitter
    // did not take leaves them as they were.
    kv::appkit::ConsoleStandardRequests standard;
    // The standard requests find their variables by name through this lookup, so they work on the
    // same storage the formatting functions read.
    standard.boundBytes = [](std::string_view name) { return BoundBytes(name); };
    standard.userLevel = [] { return Glmx().launch.userLevel; };
    standard.assemblyRangeSymbol = "sCP20";
    program.standard = standard;
    // The tag searched for goes out from the bound tag; the connected transmitter's tag and
    // identity come back.
    program.tagGuard = kv::appkit::ConsoleTagGuard{
        kCmdReadIdByTag, std::span<std::uint8_t>(BoundBytes("Tag"), kTagChars),
        kv::appkit::TagSearchReplyBytes(BoundBytes)};
    // The tag guard's span refers straight to the bound "Tag" bytes and holds no copy, so that
    // storage has to stay in place while the line runs.
    return kv::appkit::RunTableConsoleLine(line, program, hooks);
}

}  // namespace kv::glmx
