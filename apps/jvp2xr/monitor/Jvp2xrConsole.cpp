/*
 * Turns a chosen console line into a HART request and the values it brings back into text.
 * RunJvp2xrConsoleLine hands the shared table console a set of callbacks: PrepareConsoleCommand
 * decides whether a request goes out, PostProcessCommandData adjusts the bound values, and
 * FormatCommandResponse builds the text. The program's own formatters read bound values and
 * globals instead of reply bytes, so they show whatever those hold at the time of the call. Many
 * lines depend on the "OptionConfig" bits and the firmware number, which must be filled before a
 * text that uses them is built.
 */
#include "monitor/Jvp2xrConsole.h"

#include <array>
#include <cmath>
#include <initializer_list>

#include "console/HartConsole.h"
#include "helpers/Jvp2xrBound.h"
#include "helpers/Jvp2xrCommandRules.h"
#include "helpers/PaddedText.h"
#include "helpers/TextTable.h"
#include "helpers/UnitsCode.h"
#include "kv/hartcmds/support/StringPrintf.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "monitor/Jvp2xrMonitorModel.h"

namespace kv::jvp2xr {

namespace {

using kv::hartcmds::StringPrintf;

// Results of PrepareConsoleCommand: the refused and send codes belong to the shared console, and
// any other value stops the request, so kStop only has to differ from those two.
constexpr int kRefused = kv::appkit::kConsoleRefused;
constexpr int kSend = kv::appkit::kConsoleSend;
constexpr int kStop = 2;
constexpr double kSecondsPerHour = 3600.0;
constexpr double kConsoleHundredth = 0.01;
constexpr double kTenth = 0.1;
// Compared with HWRev x 10000 + TXRev x 100 + SWRev, so 30105 is HWRev 3, TXRev 1, SWRev 5. Older
// firmware gets the shorter texts in VariablesText and PressuresText.
constexpr unsigned kFirmwareWithPressureLines = 30105;
constexpr int kFaultBytes = 6;
// The firmware that keeps the custom curve has this command.
constexpr int kCmdCustomCurveMemory = 172;

// "OptionConfig" byte 0 bits and byte 1 bits.
constexpr std::uint8_t kOptPressure1 = 0x01;
constexpr std::uint8_t kOptPressure2 = 0x02;
constexpr std::uint8_t kOptSupply = 0x04;
// IsCommandSupported tests this bit too: without it or byte 1 bit 5 (kOpt1DigitalInput), commands
// 134, 137 and 142 are refused.
constexpr std::uint8_t kOptSwitches = 0x08;
constexpr std::uint8_t kOptBit4 = 0x10;
constexpr std::uint8_t kOpt1Remote = 0x01;
constexpr std::uint8_t kOpt1Single = 0x02;
constexpr std::uint8_t kOpt1PvInput = 0x04;
constexpr std::uint8_t kOpt1Factory = 0x10;
constexpr std::uint8_t kOpt1DigitalInput = 0x20;
constexpr int kVersionShift = 5;

// Built during static initialization, before main loads the program texts, so the lines are
// literals and not Rc lookups.
const std::vector<std::string> kLines = kv::appkit::StandardConsoleLines({
    "--------", "072 Squawk", "--------",
    "210 Read Configuration", "200 Read Option Configuration", "211 Read Custom Characterization",
    "212 Read Error Limits", "213 Read Calibration Data", "216 Read PID", "136 Read Status",
    "138 Clear Status", "142 Read Switches", "139 Read Continuous Diagnostic Data",
    "191 Read Standard Diagnostic Data", "--------", "154 Read Setpoint", "141 Read Raw Data",
    "143 Read Temperatures", "201 Read All Pressures", "249 Read Operating Mode",
});

// The values go in by position, so their order and number must follow the program text behind the
// symbol.
std::string Fill(const char* symbol, std::initializer_list<std::string> values) {
    return kv::appkit::FillProgramText(symbol, values);
}

// The format must hold exactly one floating-point conversion, because the value is passed on as a
// double.
std::string Num(const char* format, double value) {
    return StringPrintf(format, value);
}

// Widening to long long lets one format serve every integer type used here and makes a
// std::uint8_t print as a number, not as a character.
std::string Int(long long value) {
    return StringPrintf("%lld", value);
}

// Takes the name of the bound units code, such as "PosUnits", not the code itself, so the text
// follows the value bound at the time of the call.
std::string Unit(const char* name) {
    return kv::devframework::FormatUnitsCode(BoundByte(name));
}

std::string ConsoleBoundText(const char* name) {
    return Jvp2xr().parameters.Text(name);
}

// Bytes 0 and 1 hold flags, byte 2 the IP type and byte 3 the relay type. The index must stay
// within the variable, as BoundByte indexes its bytes directly.
std::uint8_t Option(int index) {
    return BoundByte("OptionConfig", index);
}

// The same bit as kSingleSensorBit of the command rules. When it is set, the pressure texts leave
// out the second actuator pressure.
bool SingleActing() {
    return (Option(1) & kOpt1Single) != 0;
}

std::string Rc(const char* symbol) {
    return std::string(kv::rc::ProgramText(symbol));
}

// Shows the reason first and then returns kStop, so a caller can pass the result straight on. The
// box has only an OK button, which leaves no answer to evaluate.
int Refuse(const std::string& text) {
    (void)kv::platform::GetNotifier().MessageBox(text, kProgramTitle, MB_OK);
    return kStop;
}

bool WriteProtected() {
    return BoundByte("WriteProtect") != 0;
}

// A write refused while the device is write protected.
std::optional<int> WriteProtectRefusal() {
    // An empty result means go on. A value is the code PrepareConsoleCommand has to return, and by
    // then the user has already seen the message.
    if (WriteProtected()) {
        return Refuse(kWriteProtectText);
    }
    return std::nullopt;
}

// HWRev comes from boundValues, where PostProcessCommandData sets bit 2 for the HART 6 device type
// after commands 0 and 11: a reported 1 shows as 5.
std::string IdentityText() {
    const Jvp2xrGlobals& g = Jvp2xr();
    return Fill("sHC1", {Int(BoundByte("MfgID")), Int(BoundByte("DeviceType")),
                         Int(BoundByte("Preambles")), Int(BoundByte("CmdRev")),
                         Int(g.boundValues.HWRev), Int(BoundByte("TXRev")),
                         Int(BoundByte("SWRev")), Int(BoundByte("Flags")),
                         Int(g.boundValues.DeviceID)});
}

std::string VariablesText() {
    std::string text = Fill("sHC4", {Num("%.2f", Bound<float>("Sig"))});
    text += StringPrintf("Position=%5.2f %s\r\n", static_cast<double>(Bound<float>("Pos")),
                         Unit("PosUnits").c_str());
    const std::uint8_t option = Option(0);
    // Either sensor bit is enough. With both clear, PostProcessCommandData zeroes "Pres" after
    // command 3, so the line is left out instead of showing 0.00.
    if ((option & (kOptPressure1 | kOptPressure2)) != 0) {
        text += StringPrintf("Pressure=%5.2f %s\r\n", static_cast<double>(Bound<float>("Pres")),
                             Unit("PresUnits").c_str());
    }
    // "TV" carries the supply pressure and "QV" the second actuator pressure. The second one needs
    // both its sensor bit and a double-acting device; older firmware gets neither line, whatever
    // its option bits say.
    if (Jvp2xr().firmwareNumber >= kFirmwareWithPressureLines) {
        if ((option & kOptSupply) != 0) {
            text += StringPrintf("Supply Pressure = %.3f %s\r\n",
                                 static_cast<double>(Bound<float>("TV")),
                                 Unit("PresUnits").c_str());
        }
        if ((option & kOptPressure2) != 0 && !SingleActing()) {
            text += StringPrintf("Actuator Pressure 2 = %.3f %s\r\n",
                                 static_cast<double>(Bound<float>("QV")),
                                 Unit("PresUnits").c_str());
        }
    }
    return text;
}

// The switch's state among sHC302's texts (one a line); a state past them shows its number.
std::string SwitchText(std::uint8_t state) {
    return kv::devframework::TableLine(kv::rc::ProgramText("sHC302"), state).value_or(Int(state));
}

std::string SwitchesText() {
    // Without the switch option the bound switch states are not shown at all, not even the input
    // switch that byte 1 bit 5 would add below.
    if ((Option(0) & kOptSwitches) == 0) {
        return Rc("sHC312a");
    }
    // The c_str() pointers stay valid because the temporary strings live until the whole
    // StringPrintf expression ends.
    std::string text = StringPrintf(
        "Output switch 1 is %s\r\nOutput switch 2 is %s\r\nIP switch is %s\r\n",
        SwitchText(BoundByte("Switch1")).c_str(), SwitchText(BoundByte("Switch2")).c_str(),
        SwitchText(BoundByte("SwitchIP")).c_str());
    if ((Option(1) & kOpt1DigitalInput) != 0) {
        text += StringPrintf("Input switch is %s\r\n", SwitchText(BoundByte("SwitchIn")).c_str());
    }
    return text;
}

std::string DiagnosticText() {
    // Both values are bound as whole tenths: 25 shows as 2.5.
    std::string text = Fill("sHC14a", {Num("%.1f", Bound<std::uint16_t>("ResponseOpen") * kTenth),
                                       Num("%.1f", Bound<std::uint16_t>("ResponseClosed") * kTenth)});
    text += "\r\n";
    if ((Option(0) & (kOptPressure1 | kOptPressure2)) != 0) {
        const float friction = Bound<float>("Friction");
        const float lower = Bound<float>("LowerSpringRange");
        const float upper = Bound<float>("UpperSpringRange");
        const float span = upper - lower;
        // Friction as a share of the spring range: friction 2 with a range of 5 to 15 gives 2 *
        // 100 / 10 = 20.0 percent. A zero span shows 0.0 instead of dividing, and fabs keeps the
        // figure positive when the friction is negative or the range is reversed.
        const double percent = span != 0.0F ? std::fabs(friction * 100.0F / span) : 0.0;
        const std::string unit = Unit("PresUnits");
        text += Fill("sCL5_51b", {Num("%.2f", friction), unit, Num("%.1f", percent),
                                  Num("%.2f", lower), unit, Num("%.2f", upper), unit,
                                  Num("%.2f", Bound<float>("SupplyPresF")), unit});
    }
    return text;
}

std::string PressuresText() {
    const auto line = [](const char* format, const char* name) {
        return StringPrintf(format, static_cast<double>(Bound<float>(name)));
    };
    const std::uint8_t option = Option(0);
    // For older firmware only the acting type decides: the sensor bits are not consulted, and
    // neither a supply nor an IP pressure line appears.
    if (Jvp2xr().firmwareNumber < kFirmwareWithPressureLines) {
        return SingleActing() ? line("Actuator Pressure = %.3f\r\n", "Pres1")
                              : line("Actuator Pressure 1 = %.3f\r\n", "Pres1") +
                                    line("Actuator Pressure 2 = %.3f\r\n", "Pres2");
    }
    std::string text;
    if ((option & (kOptPressure1 | kOptPressure2)) != 0) {
        text += line("Actuator Pressure 1 = %.3f\r\n", "Pres1");
    }
    if ((option & kOptPressure2) != 0 && !SingleActing()) {
        text += line("Actuator Pressure 2 = %.3f\r\n", "Pres2");
    }
    if ((option & kOptSupply) != 0) {
        text += line("Supply Pressure = %.3f\r\n", "Pres3");
    }
    // From firmware 30105 on, the IP pressure depends on no option bit, so the text is never empty
    // even with all sensor bits clear.
    return text + line("IP Pressure = %.3f\r\n", "Pres4");
}

std::string PidText() {
    const Jvp2xrGlobals& g = Jvp2xr();
    // Reads the 16 bits as signed, which the negative ranges below rely on: 0xFFCE becomes -50.
    const int d = static_cast<std::int16_t>(g.boundValues.Damping);
    const char* symbol = "sHC16";
    int value = d;
    // Two negative ranges choose another text and show a positive number: -50 gives sHC16_1 with
    // 50, and -1050 gives sHC16_2 with 50. Values between or below them, such as -300 or -1000,
    // keep sHC16 and appear unchanged.
    if (d >= -250 && d < 0) {
        symbol = "sHC16_1";
        value = -d;
    } else if (d >= -1250 && d < -1000) {
        symbol = "sHC16_2";
        value = -d - 1000;
    }
    const auto i16 = [](const char* name) { return Int(Bound<std::int16_t>(name)); };
    return Fill(symbol, {i16("P"), i16("I"), i16("D"), i16("PAdj"), i16("Beta"), Int(value),
                         Num("%.2f", g.frameworkGlobals.DeadZonePercent), i16("PosComp"),
                         i16("NonLin1"), i16("NonLin2"), i16("Res1"), i16("Res2")});
}

std::string ModeReadText() {
    const int mode = BoundByte("Mode");
    const int sub = BoundByte("SubMode");
    // Only mode 0 goes on to the submode; modes 1 and 3 return at once and ignore it.
    switch (mode) {
        case 1:
            return "Manual Mode\r\n";
        case 3:
            return "Normal Mode\r\n";
        case 0:
            break;
        default:
            return "Unknown Mode\r\n";
    }
    // The setup line stands only for submode 0. The bits below are independent and add up: submode
    // 3 gives Low Power and Failsafe without the setup line, and a submode with none of the three
    // low bits set, such as 8, gives an empty text.
    std::string text = sub == 0 ? "Setup Mode\r\n" : "";
    if ((sub & 0x01) != 0) {
        text += "Low Power\r\n";
    }
    if ((sub & 0x02) != 0) {
        text += "Failsafe\r\n";
    }
    if ((sub & 0x04) != 0) {
        text += "Device Failure\r\n";
    }
    return text;
}

using FaultRow = std::array<const char*, 8>;
// The row is the fault byte counted from 0, the column the bit counted from the lowest. A null
// marks a bit without a text, which FaultLines skips. Bits 5..7 of row 4 are null because their
// names depend on the acting type and come from the two tables below.
constexpr std::array<FaultRow, kFaultBytes> kFaultTexts{{
    {"Reset", "Low Power", "Actuator Error", "Air Supply Low", "Position Error",
     "Position Error Failsafe", "Keypad Fault", nullptr},
    {"Calibration Failed", "Find Stop Failed", "Autotune Failed", "Standard Diagnostics Failed",
     "Extended Diagnostics Failed", "Hart Command Abort", nullptr, nullptr},
    {"Bias Out of Range", "IP Out of Range", "Temperature Out of Range", nullptr, nullptr,
     nullptr, nullptr, nullptr},
    {"NVM Checksum Error", "RAM Checksum Error", "Flash Checksum Error", "Stack Fault",
     "Factory Mode Fault", "NVM Test Error", nullptr, nullptr},
    {"Ref Voltage Error", "Position Sensor Failure", "Current Sensor Failure",
     "Temperature Sensor Failure", "2nd Current Sensor Failure", nullptr, nullptr, nullptr},
    {"I/P Pressure Failure", "Atmo. Pressure Failure", "Watchdog Timeout", "NVW Write Error",
     "IRQ Fault", "Data Overrun", "Self Check Error", "Software Error"},
}};
constexpr const char* kP1 = "Actuator Pressure 1 Failure";
constexpr const char* kP2 = "Actuator Pressure 2 Failure";
constexpr const char* kSupplyFail = "Supply Pressure Failure";
// Byte 5 bits 5..7 by single / double acting, current and history.
constexpr std::array<const char*, 3> kByte5Current[2] = {{kP2, kP1, kSupplyFail},
                                                         {kP1, kSupplyFail, kP2}};
constexpr std::array<const char*, 3> kByte5History[2] = {{kP2, kSupplyFail, kP1},
                                                         {kP1, kP2, kSupplyFail}};

// Writes one line for each set bit that has a name, in byte and then bit order. The prefix selects
// the bound variables, and history must match it because some names differ between the two sets.
std::string FaultLines(const char* prefix, bool history) {
    std::string text;
    for (int byte = 0; byte < kFaultBytes; ++byte) {
        // The variable names count from 1 and the loop from 0: with the prefix "FaultCode", byte 0
        // reads "FaultCode1".
        const std::uint8_t bits = BoundByte((std::string(prefix) + Int(byte + 1)).c_str());
        for (int bit = 0; bit < 8; ++bit) {
            if ((bits & (1U << bit)) == 0) {
                continue;
            }
            const char* name = kFaultTexts[byte][bit];
            // Index 4 is the fifth byte. Table row 1 is single acting, row 0 double acting: a
            // current "FaultCode5" of 0x20 on a single-acting device is bit 5, hence entry 0 of
            // row 1, kP1.
            if (byte == 4 && bit >= 5) {
                name = (history ? kByte5History : kByte5Current)[SingleActing() ? 1 : 0][bit - 5];
            } else if (byte == 5 && bit == 1 && history) {
                name = "Atom. Pressure Failure";
            }
            if (name != nullptr) {
                text += std::string(name) + " \r\n";
            }
        }
    }
    return text;
}

}  // namespace

const std::vector<std::string>& Jvp2xrConsoleLines() {
    return kLines;
}

// These codes differ from the "Mode" byte of command 249, which ModeReadText decodes: 3 is IPLow
// here but Normal Mode there. Codes without a case, such as 1, give Unknown.
std::string ModeText(int code) {
    switch (code) {
        case 0:
            return "Signal";
        case 2:
            return "Manual";
        case 3:
            return "IPLow";
        case 4:
            return "IPHigh";
        case 12:
            return "IPDiag";
        case 255:
            return "Off";
        default:
            return "Unknown";
    }
}

// Support is tested first, so an unsupported write is refused without the write-protect message.
// The test rests on the device type, firmware number, option bits and diagnostics level, which
// must already hold the connected device's values.
int PrepareConsoleCommand(int command) {
    if (IsCommandSupported(command) == 0) {
        return kRefused;
    }
    switch (command) {
        // A write-protected device takes none of these; the standard requests' dialogs and
        // checks follow in the shared console.
        case 11:
        case 17:
        case 18:
        case 19:
        case 38:
            if (const auto refusal = WriteProtectRefusal()) {
                return *refusal;
            }
            return kSend;
        case 138:
            // Set before kSend is returned, because the request takes its data from the bound
            // values.
            SetBound<std::uint8_t>("ClearFaultsFlag", 0);
            return kSend;
        case 139:
        case 191:
            return Jvp2xr().diagOptionLevel == 1 ? kRefused : kSend;
        default:
            return kSend;
    }
}

std::string FormatFaultText() {
    bool current = false;
    for (int byte = 1; byte <= kFaultBytes; ++byte) {
        // The heading looks at whole bytes, so a set bit without a text also selects the status
        // heading, with no line of its own beneath it.
        current = current || BoundByte(("FaultCode" + Int(byte)).c_str()) != 0;
    }
    std::string text = current ? "Current Fault Status: \r\n" : "Current Fault : No Fault\r\n";
    text += FaultLines("FaultCode", false);
    text += "\r\nHistory Fault Status: \r\n";
    return text + FaultLines("FaultHistory", true);
}

std::string FormatVersionText() {
    static constexpr const char* kVersions[] = {"sHCVersion_1", "sHCVersion_2", "sHCVersion_3",
                                                "sHCVersion_4", "sHCVersion_5", "sHCVersion_6"};
    const std::uint8_t option = Option(0);
    // The option byte is unsigned, so the shift leaves 0..7, of which 0 and 7 have no text. 0x2B
    // gives version 1, and its low bits then add both pressure sensors and the switches.
    const int version = option >> kVersionShift;
    std::string text = version >= 1 && version <= 6 ? Rc(kVersions[version - 1])
                                                    : std::string("Unknown Version\r\n");
    const std::pair<std::uint8_t, const char*> bits[] = {{kOptPressure1, "sHC310_1"},
                                                         {kOptPressure2, "sHC310_2"},
                                                         {kOptBit4, "sHC311"},
                                                         {kOptSwitches, "sHC312"},
                                                         {kOptSupply, "sHC313_1"}};
    // Lines follow the order of the table, not of the bits, so moving an entry changes the text
    // that the report shows as well.
    for (const auto& [bit, symbol] : bits) {
        if ((option & bit) != 0) {
            text += Rc(symbol);
        }
    }
    const std::uint8_t option1 = Option(1);
    if ((option1 & kOpt1Remote) != 0) {
        text += "Remote Pos Sensor\r\n";
    }
    text += (option1 & kOpt1Single) != 0 ? "Single Acting\r\n" : "Double Acting\r\n";
    if ((option1 & kOpt1PvInput) != 0) {
        text += "PV Input\r\n";
    }
    if ((option1 & kOpt1Factory) != 0) {
        text += "Factory Mode\r\n";
    }
    if ((option1 & kOpt1DigitalInput) != 0) {
        text += "Digital Input\r\n";
    }
    text += StringPrintf("IP Type = %d\r\n", Option(2));
    return text + StringPrintf("Relay Type = %d\r\n", Option(3));
}

std::string FormatConfigText() {
    const std::uint8_t flags1 = BoundByte("ConfigFlags1");
    const std::uint8_t flags2 = BoundByte("ConfigFlags2");
    std::string text = Rc((flags1 & 0x02) != 0 ? "sHC42" : "sHC43");
    // The bit has an inverted sense: set means the override is off.
    text += StringPrintf("Allow diagnostics/tune to override limits: %s\r\n",
                         (flags2 & 0x02) != 0 ? "Off" : "On");
    if ((flags2 & 0x04) != 0) {
        text += Fill("sHC52", {Num("%.1f", Bound<float>("LowPositionLimit"))});
    }
    if ((flags2 & 0x08) != 0) {
        text += Fill("sHC53", {Num("%.1f", Bound<float>("HighPositionLimit"))});
    }
    text += Rc("sHC54");
    static constexpr const char* kCurves[] = {"sHC55", "sHC57", "sHC56", "sHC58", "sHC59",
                                              "sHC69"};
    // PostProcessCommandData takes this index from "ConfigFlags2" bits 4..6 after command 210, so
    // it must have run before this text is built. "ConfigFlags2" 0x20 gives index 2 and sHC56; the
    // table is not in symbol order. Index 0 and the values 6 and 7 show sHC55.
    const int curve = Jvp2xr().characterizationIndex;
    text += Rc(curve >= 1 && curve <= 5 ? kCurves[curve] : kCurves[0]);
    if ((flags2 & 0x80) != 0) {
        text += Fill("sHC60", {Num("%.1f", Bound<float>("TightShutoff"))});
    }
    if ((flags1 & 0x40) != 0) {
        text += Rc("sHC61");
    }
    // The complement is taken before the mask, so the low two bits appear inverted: 0 shows as 3,
    // 1 as 2 and 3 as 0.
    text += Fill("sHC62", {Int(~BoundByte("ConfigFlags3") & 0x03)});
    text += Fill("sHC63", {Unit("SignalUnits")});
    text += Fill("sHC64", {Unit("PosUnits")});
    if ((Option(0) & (kOptPressure1 | kOptPressure2)) != 0) {
        text += Fill("sHC65", {Unit("PresUnits")});
        if ((flags2 & 0x01) == 0) {
            text += Rc("sHC315");
        }
    }
    static constexpr const char* kLanguages[] = {"sHC66", "sHC67", "sHC68"};
    const std::uint8_t language = BoundByte("Language");
    // A code past the table adds no line, which also keeps the index within kLanguages.
    if (language < 3) {
        text += Rc(kLanguages[language]);
    }
    return text;
}

// The shared console gets the first chance at the reply; only when it returns nothing does the
// switch below choose one of the program's own texts. The block supplies the command number here,
// while the values come from the bound variables.
std::string FormatCommandResponse(const CmdCtrlBlock& block) {
    if (std::optional<std::string> text = kv::appkit::StandardReplyText(
            block, {IdentityText, [] { return Jvp2xr().boundValues.AssyNumber; }, ConsoleBoundText,
                    [](std::string_view name) { return BoundBytes(name); }})) {
        return *std::move(text);
    }
    const Jvp2xrGlobals& g = Jvp2xr();
    switch (block.m_Cmd) {
        case 1:
            return Fill("sHC2", {Num("%.2f", Bound<float>("Pos")), Unit("PosUnits")});
        case 2:
            return Fill("sHC3", {Num("%.2f", Bound<float>("Sig")),
                                 Num("%.2f", Bound<float>("SigPercent"))});
        case 3:
            return VariablesText();
        case 136:
            return FormatFaultText();
        case 139:
            // The three times are bound in seconds and shown in hours: 5400 becomes 1.5. The
            // double divisor keeps the fraction that integer division would drop.
            return Fill("sHC15", {Int(Bound<std::uint32_t>("Travel")),
                                  Int(Bound<std::uint32_t>("Cycles")),
                                  Num("%.1f", Bound<std::uint32_t>("TimeOpen") / kSecondsPerHour),
                                  Num("%.1f", Bound<std::uint32_t>("TimeClosed") / kSecondsPerHour),
                                  Num("%.1f", Bound<std::uint32_t>("TimeNear") / kSecondsPerHour)});
        case 141:
            // The raw readings are shown as integers, while the temperatures are bound as signed
            // hundredths: 2350 shows as 23.50 and -550 as -5.50.
            return Fill(
                "sHC99a",
                {Int(Bound<std::int16_t>("RawSignal")), Int(Bound<std::int16_t>("RawPosition")),
                 Int(Bound<std::uint16_t>("IPOutput")), Int(Bound<std::int16_t>("LowPosStop")),
                 Int(Bound<std::int16_t>("HighPosStop")),
                 Num("%.2f", Bound<std::int16_t>("LowTemp") * kConsoleHundredth),
                 Num("%.2f", Bound<std::int16_t>("HighTemp") * kConsoleHundredth),
                 Num("%.2f", Bound<std::int16_t>("Temp") * kConsoleHundredth)});
        case 142:
            return SwitchesText();
        case 143:
            return StringPrintf(
                "Low Temperature = %.2f\r\nHigh Temperature = %.2f\r\nCircuit Board Temp. = "
                "%.2f\r\n",
                Bound<std::int16_t>("LowTemp") * kConsoleHundredth,
                Bound<std::int16_t>("HighTemp") * kConsoleHundredth,
                Bound<std::int16_t>("Temp") * kConsoleHundredth);
        case 154:
            // Offline, the manual setpoint comes from the Monitor's own state instead of the bound
            // value; the signal setpoint and control mode are read from the bound values either
            // way.
            return StringPrintf(
                "Manual Setpoint = %.2f%%\r\nSignal Setpoint = %.2f%% \r\nControl Mode = %s\r\n",
                static_cast<double>(IsOffline() ? Monitor().setpointPercent
                                                : g.boundValues.PosSetpoint),
                static_cast<double>(g.boundValues.SigSetpoint),
                ModeText(BoundByte("ControlMode")).c_str());
        case 191:
            return DiagnosticText();
        case 200:
            return FormatVersionText();
        case 201:
            return PressuresText();
        case 210:
            return FormatConfigText();
        case 212:
            return StringPrintf(
                "Position Error Band = %6.1f %%\r\nPosition Error Time 1 = %6.1f sec  Enabled = "
                "%d\r\nNear Closed Limit = %6.1f %%",
                static_cast<double>(Bound<float>("PositionErrorBand")),
                static_cast<double>(Bound<float>("PositionTime1")), BoundByte("PosErr1Enable"),
                static_cast<double>(Bound<float>("NearPosition")));
        case 213:
            return Fill("sHC13a", {Num("%.2f", Bound<float>("LowSignal")), "mA",
                                   Num("%.2f", Bound<float>("HighSignal")), "mA"});
        case 216:
            return PidText();
        case 249:
            return ModeReadText();
        default:
            // A command with neither a shared nor a program text ends up with an empty reply text,
            // not an error.
            return std::string();
    }
}

// Only wires the program's rules into the shared console, which runs the request. The callbacks
// capture nothing and reach the state through the globals, so they see the values current when
// they are called.
std::optional<std::string> RunJvp2xrConsoleLine(std::string_view line,
                                                const Jvp2xrConsoleHooks& hooks) {
    kv::appkit::TableConsoleProgram program;
    program.caption = kProgramTitle;
    program.prepare = [](int command, CmdCtrlBlock&) { return PrepareConsoleCommand(command); };
    program.send = Jvp2xrMonitorModel::Send;
    program.postProcess = [](int command) {
        PostProcessCommandData(static_cast<unsigned>(command));
    };
    program.format = FormatCommandResponse;
    // Support for command 172 answers the question, so the custom curve follows the same firmware
    // and option rules as the requests themselves.
    program.keepsCustomCurve = [] { return IsCommandSupported(kCmdCustomCurveMemory) != 0; };
    // The first callback returns a pointer to the storage itself, not a copy, so bytes written
    // through it change the bound value. The second supplies the user level from the launch data.
    program.standard = kv::appkit::ConsoleStandardRequests{
        [](std::string_view name) {
            // The assembly number is the framework's value the server is bound to.
            return name == "AssyNumber"
                       ? reinterpret_cast<std::uint8_t*>(&Jvp2xr().boundValues.AssyNumber)
                       : BoundBytes(name);
        },
        [] { return Jvp2xr().launch.userLevel; }};
    return kv::appkit::RunTableConsoleLine(line, program, hooks);
}

}  // namespace kv::jvp2xr
