/*
 * Runs one line of the HART console for this device and turns the reply into text.
 * RunJvp2ConsoleLine gives the shared runner the steps as functions: PrepareConsoleCommand refuses
 * or allows a command, ConsoleSend makes the exchange, PostProcessCommandData follows, and
 * FormatCommandReply writes the text. The device's own formatters do not look into the reply
 * block; they read the bound variables and the program's globals, so these must hold the reply's
 * data before formatting starts. Most wording comes from the program library by symbol, and the
 * bits and codes of the variables decide which symbol is used.
 */
#include "console/Jvp2Console.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <span>

#include "console/HartConsole.h"
#include "hart/TableCommand.h"
#include "helpers/Jvp2Bound.h"
#include "helpers/Jvp2CommandData.h"
#include "helpers/PaddedText.h"
#include "helpers/TextTable.h"
#include "helpers/UnitsCode.h"
#include "kv/hartcmds/support/StringPrintf.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/hartio/IKVHartIO.h"
#include "kv/platform/KvComError.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "startup/Jvp2Globals.h"

namespace kv::jvp2 {

namespace {

using kv::hartcmds::StringPrintf;

constexpr int kRefused = kv::appkit::kConsoleRefused;
constexpr int kSend = kv::appkit::kConsoleSend;
constexpr int kStatusAnswered = 1;

constexpr int kCmdReadIdByTag = 11;
constexpr int kCmdReadBlock = 128;
constexpr int kCmdReadContinuousDiag = 139;
constexpr int kCmdReadStandardDiag = 191;
constexpr int kCmdReadOptions = 200;
constexpr int kCmdReadOptionsEx = 202;
// A line's number from here on names a parameter of command 128 (number - 1000).
constexpr int kBlockLines = 1000;
// Parameter 93 of command 128, since 1093 - 1000 = 93.
constexpr int kChecksumLine = 1093;
// The firmware that has 202 and the memory checksum parameter.
constexpr unsigned kFirmwareWithOptionsEx = 10204;

// "OptionConfig" bits.
constexpr std::uint8_t kOptPressureSensors = 0x03;
constexpr std::uint8_t kOptSwitches = 0x08;
constexpr std::uint8_t kOptNoDiagnostics = 0x80;
// "OptionConfigEx0" bit 0; "OptionConfigEx1" bits 0..4 the I/P type, 5..7 the relay type.
constexpr std::uint8_t kOptExRemoteSensor = 0x01;
constexpr std::uint8_t kIpTypeMask = 0x1F;
constexpr int kRelayTypeShift = 5;
constexpr std::uint8_t kOptionsExUnknown = 255;
constexpr std::uint8_t kSwitchNormallyOpen = 0x80;
constexpr std::uint8_t kSwitchFunctionMask = 0x7F;

// The number that opens a line is its command. A line added here also needs a case in
// FormatCommandReply, unless StandardReplyText covers it; otherwise its reply is shown as empty
// text.
const std::vector<std::string> kLines = kv::appkit::StandardConsoleLines({
    "--------",
    "210 Read Configuration",
    "200 Read Option Configuration",
    "211 Read Custom Characterization",
    "212 Read Error Limits",
    "213 Read Calibration Data",
    "216 Read PID",
    "136 Read Status",
    "138 Clear Status",
    "137 Read Switches",
    "139 Read Continuous Diagnostic Data",
    "191 Read Standard Diagnostic Data",
    "--------",
    "154 Read Setpoint",
    "1093 Read Firmware Checksum",
    "141 Read Raw Data",
});

std::string Fill(const char* symbol, std::initializer_list<std::string> values) {
    return kv::appkit::FillProgramText(symbol, values);
}

std::string Rc(const char* symbol) {
    return std::string(kv::rc::ProgramText(symbol));
}

// Takes long long so that one format serves every integer used here; an unsigned 32-bit counter
// above 2147483647 still prints as a positive number.
std::string Int(long long value) {
    return StringPrintf("%lld", value);
}

// `format` must hold exactly one conversion for a double, because it goes to a printf-style
// function as it is.
std::string Fixed(const char* format, double value) {
    return StringPrintf(format, value);
}

std::uint8_t Byte(std::string_view name) {
    return Bound<std::uint8_t>(name);
}

std::string Float2(std::string_view name) {
    return Fixed("%.2f", static_cast<double>(Bound<float>(name)));
}

std::string Unit(std::string_view name) {
    return kv::devframework::FormatUnitsCode(Byte(name));
}

std::string BoundText(std::string_view name) {
    return Jvp2().parameters.Text(name);
}

bool PressureShown() {
    return kv::jvp2::PressureSensorFitted();
}

// The line's exchange: 200 takes the extended options first on the firmware that has them (an
// unanswered 202 ends the line as a failure); a number from 1000 on reads its block parameter.
void ConsoleSend(int command, CmdCtrlBlock& block) {
    if (command >= kBlockLines) {
        // A failed call is thrown here, so this branch has no status to test, unlike the table
        // commands below.
        KvThrowIfFailed(
            kv::appkit::RequireServer().HartCmd128(kCmdReadBlock, command - kBlockLines, &block),
            "HartCmd128");
        return;
    }
    if (command == kCmdReadOptions && Jvp2().firmwareNumber >= kFirmwareWithOptionsEx) {
        // FormatOptionText reads "OptionConfigEx0" and "OptionConfigEx1" under the same firmware
        // test, so 202 has to be done before the reply to 200 is formatted. Both exchanges use the
        // same block: an unanswered 202 leaves its status there for the caller.
        kv::appkit::SendTableCommand(kCmdReadOptionsEx, block);
        if (block.m_Status != kStatusAnswered) {
            return;
        }
    }
    kv::appkit::SendTableCommand(command, block);
}

std::string IdentityText() {
    const Jvp2Globals& g = Jvp2();
    return Fill("sHC1", {Int(Byte("MfgID")), Int(Byte("DeviceType")), Int(Byte("Preambles")),
                         Int(Byte("CmdRev")), Int(g.hwRevisionNumber), Int(Byte("TXRev")),
                         Int(Byte("SWRev")), Int(Byte("Flags")), Int(g.boundValues.DeviceID)});
}

// The signal comes first, then the numbered variables; number 2, the pressure, is left out without
// a sensor.
std::string VariablesText() {
    std::string text = Fill("sHC4", {Float2("Sig")});
    text += Fill("sHC5", {"1", Float2("Pos"), Unit("PosUnits")});
    if (PressureShown()) {
        text += Fill("sHC5", {"2", Float2("Pres"), Unit("PresUnits")});
    }
    return text;
}

// Entry `index` of the library's text table `symbol`; an entry past its end shows the number.
std::string TableEntry(const char* symbol, int index) {
    return kv::devframework::TableLine(kv::rc::ProgramText(symbol), index).value_or(Int(index));
}

std::string SwitchText() {
    if ((Byte("OptionConfig") & kOptSwitches) == 0) {
        return Rc("sHC312a");
    }
    const std::uint8_t type = Byte("Switch1Type");
    // The contact: 1 closed (the table's first entry), 0 open; another state shows its number.
    const int state = Byte("Switch1");
    // The type byte carries two things: 0x85 is function 5 (0x85 & 0x7F) with the normally-open
    // bit set, which picks entry 1 of "sHC302". The contact state counts the other way round in
    // the same table, so state 0 becomes 1 - 0 = entry 1.
    return Fill("sHC201", {TableEntry("sHC200", type & kSwitchFunctionMask),
                           TableEntry("sHC302", (type & kSwitchNormallyOpen) != 0 ? 1 : 0),
                           Float2("Switch1Value"),
                           state <= 1 ? TableEntry("sHC302", 1 - state) : Int(state)});
}

std::string DiagnosticText() {
    // The response times are held in tenths: 25 shows as 2.5.
    std::string text =
        Fill("sHC14a", {Fixed("%.1f", Bound<std::uint16_t>("ResponseOpen") * 0.1),
                        Fixed("%.1f", Bound<std::uint16_t>("ResponseClosed") * 0.1)});
    text += "\r\n";
    if (PressureShown()) {
        const float friction = Bound<float>("Friction");
        // Friction is also given as a share of the spring range: 0.6 on a range from 3 to 15 has a
        // span of 12 and gives 0.6 * 100 / 12 = 5.0 percent. The absolute value keeps the share
        // positive when the upper end lies below the lower one.
        const float span = Bound<float>("UpperSpringRange") - Bound<float>("LowerSpringRange");
        // A spring range without span gives no share of it.
        const double percent =
            span != 0.0F ? std::fabs(static_cast<double>(friction) * 100.0 / span) : 0.0;
        const std::string unit = Unit("PresUnits");
        text += Fill("sCL5_51b",
                     {Float2("Friction"), unit, Fixed("%.1f", percent), Float2("LowerSpringRange"),
                      unit, Float2("UpperSpringRange"), unit, Float2("LowPressureActual"), unit,
                      Float2("HighPressureActual"), unit});
    }
    return text;
}

std::string ErrorLimitsText() {
    const Jvp2Globals& g = Jvp2();
    // A time that is off (negative) shows -1.
    const auto seconds = [](float value) {
        return Fixed("%.2f", value < 0.0F ? -1.0 : static_cast<double>(value));
    };
    // The two times come from the globals, where they are already in seconds, while the band and
    // the near position are read straight from the bound variables.
    return Fill("sHC12a", {Float2("PositionErrorBand"), seconds(g.positionTime1Sec),
                           seconds(g.positionTime2Sec), Float2("NearPosition")});
}

std::string PidText() {
    const Jvp2Globals& g = Jvp2();
    const auto i16 = [](std::string_view name) { return Int(Bound<std::int16_t>(name)); };
    // The cast shows Damping as a signed 16-bit number like its neighbours, so the bit pattern
    // 0xFFFF prints as -1. The dead zone comes from the framework's globals, not from a bound
    // variable.
    return Fill("sHC16", {i16("P"), i16("I"), i16("D"), i16("PAdj"), i16("Beta"),
                          Int(static_cast<std::int16_t>(g.boundValues.Damping)),
                          Fixed("%.2f", g.frameworkGlobals.DeadZonePercent), i16("PosComp")});
}

std::string RawDataText() {
    const auto i16 = [](std::string_view name) { return Int(Bound<std::int16_t>(name)); };
    // "IPOutput" is the one unsigned count in this list: read through i16, 40000 would print as
    // -25536.
    return Fill("sHC99a",
                {i16("RawSignal"), i16("RawPosition"), Int(Bound<std::uint16_t>("IPOutput")),
                 i16("LowPosStop"), i16("HighPosStop"), Float2("LowTemp"), Float2("HighTemp"),
                 Float2("Temp")});
}

std::string ContinuousDiagText() {
    const auto u32 = [](std::string_view name) { return Int(Bound<std::uint32_t>(name)); };
    return Fill("sHC15", {u32("Travel"), u32("Cycles"), u32("TimeOpen"), u32("TimeClosed"),
                          u32("TimeNear")});
}

// The text of a set bit of a fault or history byte (byte 0..3); empty for a bit without one.
std::string FaultBitText(int byte, int bit) {
    using Row = std::array<const char*, 8>;
    // Rows are the bytes and columns the bits, lowest first, and nullptr marks a bit without a
    // text. There is no range check, so callers must keep byte within 0..3 and bit within 0..7.
    static constexpr std::array<Row, 4> kSymbols{{
        {"sHC280", "sHC281", "sHC282", "sHC283", "sHC19", "sHC32", "sHC27", "sHC29"},
        {"sHC284", "sHC285", "sHC286", "sHC287", "sHC288", "sHC289", "sHC30", "sHC290"},
        {"sHC291", "sHC292", "sHC26", "sHC28", "sHC293", nullptr, nullptr, nullptr},
        {"sHC294", "sHC295", "sHC296", "sHC297", "sHC298", "sHC298a", nullptr, nullptr},
    }};
    constexpr int kIControlByte = 3;
    constexpr int kIControlBit = 6;
    // This text is a literal and not a library symbol, so it is returned before the table, where
    // its place holds nullptr.
    if (byte == kIControlByte && bit == kIControlBit) {
        return "I-Control Off \r\n";
    }
    const char* symbol = kSymbols[static_cast<std::size_t>(byte)][static_cast<std::size_t>(bit)];
    return symbol != nullptr ? Rc(symbol) : std::string();
}

// Adds the texts of the set bits, from bit 0 of the first byte upwards. The variables are numbered
// from 1, so "FaultCode" reads "FaultCode1" to "FaultCode4". For the history, bits 5 to 7 of the
// fourth byte are passed over, which keeps "I-Control Off" among the present faults only.
std::string FaultBits(const char* prefix, bool history) {
    // The fourth history byte keeps bits 0..4 only.
    constexpr int kHistory4Bits = 5;
    std::string text;
    for (int byte = 0; byte < 4; ++byte) {
        const std::uint8_t bits = Byte(std::string(prefix) + Int(byte + 1));
        const int count = history && byte == 3 ? kHistory4Bits : 8;
        for (int bit = 0; bit < count; ++bit) {
            if ((bits & (1U << bit)) != 0) {
                text += FaultBitText(byte, bit);
            }
        }
    }
    return text;
}

// Tests whole bytes, whether or not each bit has a text.
bool AnySet(const char* prefix) {
    for (int byte = 1; byte <= 4; ++byte) {
        if (Byte(std::string(prefix) + Int(byte)) != 0) {
            return true;
        }
    }
    return false;
}

// The I/P and relay type names of "OptionConfigEx1"; a code past the names shows its number.
std::string TypeName(int code, int named) {
    // `named` is the last code that has a name for the type in question, and it may not exceed 3,
    // the table's last index. The I/P type passes 2, so its code 3 shows as "3" and not as "Double
    // Acting", which belongs to the relay. Code 0 gives an empty name.
    static constexpr std::array<const char*, 4> kNames{"", "Standard", "Low Cost", "Double Acting"};
    return code <= named ? std::string(kNames[static_cast<std::size_t>(code)]) : Int(code);
}

}  // namespace

const std::vector<std::string>& Jvp2ConsoleLines() {
    return kLines;
}

// Decides without any exchange, from the options and the firmware number already held in the
// program. The diagnostic commands are refused when the option bit says there are none, and the
// checksum line on firmware below the one that introduced the parameter.
int PrepareConsoleCommand(int command) {
    switch (command) {
        case kCmdReadContinuousDiag:
        case kCmdReadStandardDiag:
            return (Byte("OptionConfig") & kOptNoDiagnostics) != 0 ? kRefused : kSend;
        case kChecksumLine:
            return Jvp2().firmwareNumber < kFirmwareWithOptionsEx ? kRefused : kSend;
        default:
            return kSend;
    }
}

// The text for "no fault" and the list of faults exclude each other: when the four bytes are all
// zero, FaultBits adds nothing after it. The history gets its heading only when one of its bytes
// is set.
std::string FormatFaultText() {
    std::string text = AnySet("FaultCode") ? std::string() : Rc("sHC18");
    text += FaultBits("FaultCode", false);
    if (AnySet("FaultHistory")) {
        text += Rc("sHC299");
        text += FaultBits("FaultHistory", true);
    }
    return text;
}

std::string FormatOptionText() {
    const std::uint8_t option = Byte("OptionConfig");
    std::string text;
    // Either of the two sensor bits gives the same single line, which is why the loop below starts
    // at bit 2.
    if ((option & kOptPressureSensors) != 0) {
        text += Rc("sHC310");
    }
    static constexpr std::array<const char*, 6> kBits{"sHC311", "sHC312", "sHC313",
                                                      "sHC314", "sHC317", "sHC318"};
    // Entry i belongs to bit i + 2: the switch option 0x08 is bit 3 and picks kBits[1], "sHC312".
    // A new entry has to keep this order.
    for (std::size_t i = 0; i < kBits.size(); ++i) {
        if ((option & (1U << (i + 2))) != 0) {
            text += Rc(kBits[i]);
        }
    }
    if (Jvp2().firmwareNumber >= kFirmwareWithOptionsEx) {
        if ((Byte("OptionConfigEx0") & kOptExRemoteSensor) != 0) {
            text += "Remote Pos Sensor\r\n";
        }
        const std::uint8_t types = Byte("OptionConfigEx1");
        // The value 255 means the types are not known, so it must be caught before it is split.
        // Otherwise the byte holds both: 0x62 gives I/P type 2, "Low Cost", and 0x62 >> 5 = 3,
        // relay type "Double Acting".
        if (types != kOptionsExUnknown) {
            text += StringPrintf("IP Type = %s\r\nRelay Type = %s\r\n",
                                 TypeName(types & kIpTypeMask, 2).c_str(),
                                 TypeName(types >> kRelayTypeShift, 3).c_str());
        }
    }
    return text.empty() ? Rc("sHC316") : text;
}

std::string FormatConfigText() {
    const std::uint8_t flags1 = Byte("ConfigFlags1");
    const std::uint8_t flags2 = Byte("ConfigFlags2");
    std::string text = Rc((flags1 & 0x02) != 0 ? "sHC42" : "sHC43");
    text += Rc((flags1 & 0x04) != 0 ? "sHC44" : "sHC45");
    if ((flags2 & 0x04) != 0) {
        text += Fill("sHC52", {Float2("LowPositionLimit")});
    }
    if ((flags2 & 0x08) != 0) {
        text += Fill("sHC53", {Float2("HighPositionLimit")});
    }
    text += Rc("sHC54");
    // The index is the characterization code, and the symbols are not in numeric order: code 1 is
    // "sHC57" and code 2 is "sHC56". Sorting them would swap two curves.
    static constexpr std::array<const char*, 6> kCurves{"sHC55", "sHC57", "sHC56",
                                                        "sHC58", "sHC59", "sHC69"};
    const int curve = Jvp2().characterizationCode;
    // A code outside 1..5 shows the first curve, the same as code 0, so the index cannot leave the
    // table.
    text += Rc(curve >= 1 && curve <= 5 ? kCurves[static_cast<std::size_t>(curve)] : kCurves[0]);
    if ((flags2 & 0x80) != 0) {
        text += Fill("sHC60", {Float2("TightShutoff")});
    }
    if ((flags1 & 0x40) != 0) {
        text += Rc("sHC61");
    }
    // The two low bits are stored inverted: a stored 3 shows as 0 and a stored 1 as 2. The mask is
    // applied after the inversion because ~ works on an int and sets all the higher bits.
    text += Fill("sHC62", {Int(~Byte("ConfigFlags3") & 0x03)});
    text += Fill("sHC63", {Unit("SignalUnits")});
    text += Fill("sHC64", {Unit("PosUnits")});
    if (PressureShown()) {
        text += Fill("sHC65", {Unit("PresUnits")});
        if ((flags2 & 0x01) == 0) {
            text += Rc("sHC315");
        }
    }
    static constexpr std::array<const char*, 3> kLanguages{"sHC66", "sHC67", "sHC68"};
    const std::uint8_t language = Byte("Language");
    // A language code of 3 or more adds no line.
    if (language < kLanguages.size()) {
        text += Rc(kLanguages[language]);
    }
    return text;
}

std::string FormatCommandReply(const CmdCtrlBlock& block) {
    // The shared formatter goes first and gets this device's data through the four functions; the
    // switch below sees only the commands for which it returned nothing.
    if (std::optional<std::string> text = kv::appkit::StandardReplyText(
            block, {IdentityText, [] { return Jvp2().boundValues.AssyNumber; },
                    [](const char* name) { return BoundText(name); },
                    [](std::string_view name) { return BoundBytes(name); }})) {
        return *std::move(text);
    }
    switch (block.m_Cmd) {
        case 1:
            return Fill("sHC2", {Float2("Pos"), Unit("PosUnits")});
        case 2:
            return Fill("sHC3", {Float2("Sig"), Float2("SigPercent")});
        case 3:
            return VariablesText();
        case 136:
            return FormatFaultText();
        case 137:
            return SwitchText();
        case kCmdReadContinuousDiag:
            return ContinuousDiagText();
        case 141:
            return RawDataText();
        case 154:
            return StringPrintf("Setpoint = %.2f", static_cast<double>(Bound<float>("ManualPos")));
        case kCmdReadStandardDiag:
            return DiagnosticText();
        case kCmdReadOptions:
            return FormatOptionText();
        case 210:
            return FormatConfigText();
        case 212:
            return ErrorLimitsText();
        case 213:
            return Fill("sHC13a", {Float2("LowSignal"), "mA", Float2("HighSignal"), "mA"});
        case 216:
            return PidText();
        case kChecksumLine:
            return StringPrintf("Checksum = %u", unsigned{Bound<std::uint16_t>("Checksum")});
        default:
            // A command without a text of its own gives an empty string, not an error.
            return std::string();
    }
}

std::optional<std::string> RunJvp2ConsoleLine(std::string_view line,
                                              const kv::appkit::TableConsoleHooks& hooks) {
    kv::appkit::TableConsoleProgram program;
    program.caption = kProgramTitle;
    // The adapter drops the block, because the decision needs only the command's number.
    program.prepare = [](int command, CmdCtrlBlock&) { return PrepareConsoleCommand(command); };
    program.send = ConsoleSend;
    program.postProcess = PostProcessCommandData;
    program.format = FormatCommandReply;
    program.standard =
        kv::appkit::ConsoleStandardRequests{[](std::string_view name) { return BoundBytes(name); },
                                            [] { return Jvp2().launch.userLevel; }};
    // The tag searched for goes out from the bound tag; the connected device's tag and identity
    // (with the hardware revision taken from it) come back after.
    Jvp2Globals& g = Jvp2();
    // The guard holds spans onto the live bound bytes, not copies of them, so the variables must
    // stay where they are while the line runs.
    kv::appkit::ConsoleTagGuard guard{kCmdReadIdByTag,
                                      std::span(BoundBytes("Tag"), g.parameters.Width("Tag")),
                                      kv::appkit::TagSearchReplyBytes(BoundBytes)};
    // The hardware revision is a field of the globals, which the lookup through BoundBytes does
    // not supply, so it is added by hand. IdentityText prints it, and without this entry it would
    // not be among the bytes the guard covers.
    guard.reply.emplace_back(&g.hwRevisionNumber, sizeof g.hwRevisionNumber);
    program.tagGuard = std::move(guard);
    return kv::appkit::RunTableConsoleLine(line, program, hooks);
}

}  // namespace kv::jvp2
