/*
 * Turns a console line into a HART command and the device's answer into display text.
 * RunJvpConsoleLine parses the line, maps 999 and passes it to the shared core with the callbacks
 * of JvpConsoleOptions, which fill the request, send it, post-process the answer and format it.
 * Apart from the status check of command 11, the formatters work from named device variables and
 * not from the reply block, so those must be filled before a text is built. Finished texts go
 * through one static buffer that the next text replaces, and an array with too few elements
 * surfaces as CKvHartRspOvrException.
 */
#include "monitor/JvpConsole.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <optional>
#include <string_view>

#include "console/HartConsole.h"
#include "console/TableConsole.h"
#include "device/CHartDevice.h"
#include "faults/FaultsModel.h"
#include "helpers/CommandRules.h"
#include "helpers/HartDate.h"
#include "helpers/JvpCodes.h"
#include "helpers/JvpFaults.h"
#include "helpers/JvpHelpers.h"
#include "helpers/UnitsCode.h"
#include "kv/hartcmds/support/CKvHartRspOvrException.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/rc/ProgramTexts.h"
#include "settings/ApplicationRegistry.h"
#include "sheet/ShellState.h"
#include "workers/HartCmdPasses.h"

namespace kv::jvp4000 {

namespace {

namespace df = kv::devframework;

constexpr int kReadIdFromTag = 11;
constexpr int kClearStatus = 138;
constexpr int kPneumatics = 170;
constexpr int kPneumaticsSubCommand = 167;
constexpr int kCustomCurve = 211;
// The curve opens only if this number passes df::IsCommandAllowed with the first option byte; the
// check is made under 172 although the answered command is 211.
constexpr int kCustomCurveAllowed = 172;
constexpr int kTakenAsDynamic = 999;
// Lines from 1000 up travel as command 128 with the remainder as sub-command: 1167 % 1000 sends
// 128 with sub-command 167.
constexpr int kExtendedBase = 1000;
constexpr int kExtendedCommand = 128;
constexpr int kHwRevShift = 3;
constexpr int kMuxTypeShifted1 = 3;
constexpr int kMuxTypeShifted2 = 5;
constexpr int kByteMask = 0xFF;
constexpr int kDeviceIdMask = 0xFFFFFF;
// The two switch options sit in different bytes of "OptionConfig": 0x08 is tested in element 0 and
// 0x20 in element 1. Either one is enough for command 142 to list the switches.
constexpr int kSwitchOption0 = 0x08;
constexpr int kSwitchOption1 = 0x20;
constexpr int kVersionOption = 0x08;
constexpr double kHundredths = 0.01;
// One dead zone count is 1/16384 of full scale, so 8192 counts make 50 %.
constexpr double kDeadZoneToPercent = 0.006103515625;  // 100 / 16384

CKvHartVariable* Variable(const char* name) {
    return df::FindDeviceVariable(name, true);
}

// For single-byte variables only; a float read this way would not give its value, so those go
// through ConsoleFloat.
int Byte(const char* name) {
    return Variable(name)->Value(std::uint8_t{});
}

long Long(const char* name) {
    return static_cast<long>(static_cast<std::uint32_t>(*Variable(name)));
}

double ConsoleFloat(const char* name) {
    return static_cast<float>(*Variable(name));
}

std::string Text(const char* name) {
    return Variable(name)->AsString(nullptr);
}

std::string Name(const char* name) {
    return Variable(name)->Name();
}

// Element `index` of a byte array; too few elements is a short reply.
int Element(const char* name, int index) {
    CKvHartVariable* variable = Variable(name);
    // Index 2 needs at least three elements. Throwing here keeps callers from printing a zero that
    // the device never sent.
    if (variable->ActualCount() <= index) {
        throw CKvHartRspOvrException();
    }
    std::uint8_t value = 0;
    variable->GetValueAt(&value, index, 1);
    return value;
}

// Formats into a fixed 1024-character array, so snprintf cuts longer results at 1023 characters
// instead of overrunning. The arguments pass through C varargs without conversion: a std::string
// has to be given as c_str(), and %d needs a real int, hence the casts at the callers. The
// temporaries behind c_str() live until the whole call ends, which is long enough.
std::string Printf(const char* format, auto... values) {
    char text[kConsoleTextSize];
    std::snprintf(text, sizeof text, format, values...);
    return text;
}

std::string Fill(const char* symbol, std::initializer_list<std::string> values) {
    return kv::appkit::FillProgramText(symbol, values);
}

std::string Number(long value) {
    return std::to_string(value);
}

std::string Fixed2(double value) {
    return Printf("%.2f", value);
}

std::string IdentityText() {
    const kv::appkit::ShellState& g = kv::appkit::Shell();
    // The low three bits of the byte do not belong to the revision and are shifted out: 0x2B (43)
    // gives 5.
    int hwRev = Byte("HWRev") >> kHwRevShift;
    const int muxType = g.launch.muxType;
    // With a ConnMux connection and mux type 3 or 5 the value is shifted three bits further, six
    // in all: 200 becomes 25, then 3.
    if (g.launch.connectionState == df::ConnMux &&
        (muxType == kMuxTypeShifted1 || muxType == kMuxTypeShifted2)) {
        hwRev >>= kHwRevShift;
    }
    // The last value keeps only the low 24 bits of "DeviceID", the length of a HART device
    // identifier.
    return Fill("sHC1", {Number(Byte("MfgID")), Number(Byte("DeviceType")),
                         Number(Byte("Preambles")), Number(Byte("CmdRev")), Number(hwRev),
                         Number(Byte("TxRev")), Number(Byte("SWRev")), Number(Byte("Flags")),
                         Number(Long("DeviceID") & kDeviceIdMask)});
}

std::string DateText() {
    // All three elements are needed; a "Date" holding only two throws from Element instead of
    // giving a partial date.
    return df::FormatHartDate(static_cast<std::uint8_t>(Element("Date", 0)),
                              static_cast<std::uint8_t>(Element("Date", 1)),
                              static_cast<std::uint8_t>(Element("Date", 2)));
}

// The name of a switch state: sHC302's lines, by the device's byte; a state the table lacks
// shows as its number.
std::string SwitchStateText(int state) {
    return TableLine(kv::rc::ProgramText("sHC302"), state).value_or(std::to_string(state));
}

// Codes outside this table, 1 included, read as "Unknown", so an unfamiliar mode does not fail the
// whole response.
std::string ControlModeText(int mode) {
    switch (mode) {
        case 0: return "Signal";
        case 2: return "Manual";
        case 3: return "IPLow";
        case 4: return "IPHigh";
        case 12: return "IPDiag";
        case 255: return "Off";
        default: return "Unknown";
    }
}

// Mode 0 is refined by the submode, whose three low bits are independent and can each add a line:
// submode 5 (binary 101) gives Low Power and Device Failure. Submode 0 means plain set-up, and a
// submode with only higher bits, such as 8, leaves the text empty.
std::string ModeLines() {
    switch (Byte("Device Mode")) {
        case 1:
            return "Manual Mode\r\n";
        case 3:
            return "Normal Mode\r\n";
        case 0: {
            const int submode = Byte("Device Submode");
            std::string text = submode == 0 ? "Setup Mode\r\n" : "";
            if ((submode & 0x01) != 0) {
                text += "Low Power\r\n";
            }
            if ((submode & 0x02) != 0) {
                text += "Failsafe\r\n";
            }
            if ((submode & 0x04) != 0) {
                text += "Device Failure\r\n";
            }
            return text;
        }
        default:
            return "Unknown Mode\r\n";
    }
}


// Maps an answered command to its text. A command without a case, such as 138, gives an empty
// string, so a new line in JvpConsoleLines also needs a case here if its answer is to be shown.
std::string ResponseText(int command, const CmdCtrlBlock& block) {
    switch (command) {
        case 0:
            return IdentityText();
        case kReadIdFromTag: {
            // The mask first drops everything above the lower 16 bits, then the response code is
            // cut out as one byte. The identity is shown only for status 1 together with code 0;
            // either one failing gives sHC500 instead.
            const int responseCode = ((block.m_RspWord & 0xFFFF) >> kResponseCodeShift) & kByteMask;
            return block.m_Status != 1 || responseCode != 0 ? Fill("sHC500", {}) : IdentityText();
        }
        case 1:
            return Fill("sHC2",
                        {Fixed2(ConsoleFloat("Position")),
                         df::FormatUnitsCode(static_cast<std::uint8_t>(Byte("Position Units")))});
        case 2:
            return Fill("sHC3",
                        {Fixed2(ConsoleFloat("Signal")), Fixed2(ConsoleFloat("Signal Percent"))});
        case kReadDynamic:
            return Fill("sHC4", {Fixed2(ConsoleFloat("Signal"))}) +
                   Printf("Position=%5.2f %%\r\n", ConsoleFloat("Position"));
        case 12:
            return Fill("sHC6", {Text("Message")});
        case 13:
            return Fill("sHC10", {Text("Tag"), Text("Descriptor"), DateText()});
        case 16:
            return Fill("sHC11", {Number(Long("AssyNumber"))});
        case 136:
            return JvpFaultStatusText(ReadFaultBytes("CurrentStatus", true),
                                      ReadFaultBytes("HistoryStatus", true));
        // The raw counts are held as floats, and the casts drop any fraction to suit %d. The three
        // temperatures are in hundredths and print without decimals: 2310 shows as 23.
        case 141:
            return Printf(
                "%s = %d\r\n%s = %d\r\n%s = %d\r\n%s = %d\r\n%s = %d\r\n%s = %5.0f\r\n"
                "%s = %5.0f\r\n%s = %5.0f",
                Name("Raw Signal").c_str(), static_cast<int>(ConsoleFloat("Raw Signal")),
                Name("Raw Position").c_str(), static_cast<int>(ConsoleFloat("Raw Position")),
                Name("PWM output").c_str(), static_cast<int>(ConsoleFloat("PWM output")),
                Name("Lower Position Stop").c_str(),
                static_cast<int>(ConsoleFloat("Lower Position Stop")),
                Name("Upper Position Stop").c_str(),
                static_cast<int>(ConsoleFloat("Upper Position Stop")),
                Name("Scaled Lowest Temperature").c_str(),
                ConsoleFloat("Scaled Lowest Temperature") * kHundredths,
                Name("Scaled Highest Temperature").c_str(),
                ConsoleFloat("Scaled Highest Temperature") * kHundredths,
                Name("Scaled Temperature").c_str(),
                ConsoleFloat("Scaled Temperature") * kHundredths);
        case 142: {
            const int option0 = Element("OptionConfig", 0);
            const int option1 = Element("OptionConfig", 1);
            // Both option bytes have been read by now, so an "OptionConfig" shorter than two
            // elements ends in the exception and not in this text.
            if ((option0 & kSwitchOption0) == 0 && (option1 & kSwitchOption1) == 0) {
                return Fill("sHC312a", {});
            }
            return Printf("Output switch 1 is %s\r\nOutput switch 2 is %s\r\n",
                          SwitchStateText(Element("DO Switch State", 0)).c_str(),
                          SwitchStateText(Element("DO Switch State", 1)).c_str());
        }
        // These temperatures are held in hundredths too, but keep two decimals: 2350 prints as
        // 23.50.
        case 143:
            return Printf(
                "Low Temperature = %.2f\r\nHigh Temperature = %.2f\r\n"
                "Circuit Board Temp. = %.2f\r\n",
                ConsoleFloat("Min Temperature") * kHundredths,
                ConsoleFloat("Max Temperature") * kHundredths,
                ConsoleFloat("Board Temperature") * kHundredths);
        case 154:
            return Printf(
                "Manual Setpoint = %.2f%%\r\nSignal Setpoint = %.2f%% \r\n"
                "Control Mode = %s\r\n",
                ConsoleFloat("Manual Setpoint"), ConsoleFloat("Signal Setpoint"),
                ControlModeText(Byte("Control Algorithm Mode")).c_str());
        case 212:
            return Printf(
                "Position Error Band = %6.2f %%\r\nPosition Error Time 1 = %6.2f sec  "
                "Enabled = %d\r\n",
                ConsoleFloat("Position Error Band"), ConsoleFloat("Position Error 1 time"),
                Byte("Position Error 1 enable"));
        case 213:
            return Fill("sHC13a", {Fixed2(ConsoleFloat("Low Signal")), "mA",
                                   Fixed2(ConsoleFloat("High Signal")), "mA"});
        // The dead zone is the one value scaled here: half a count is added before the conversion,
        // so 163 gives 163.5 * 100 / 16384 = 0.998, printed as 1.00. The "PIDData Boost" label is
        // a literal because its value comes from "PIDData NONLIN1", whose own name would differ.
        case 216:
            return Printf(
                "%s = %d (%%)\r\n%s = %d (1/10 s).\r\n%s = %d (ms).\r\n%s = %d (%%)\r\n"
                "%s = %d\r\n%s = %7.2f (%%)\r\n%s = %d\r\n%s = %d %%\r\n",
                Name("PIDData P").c_str(), static_cast<int>(ConsoleFloat("PIDData P")),
                // "PIDData I" is a float in the device's definition: its value, not its
                // first byte.
                Name("PIDData I").c_str(), static_cast<int>(ConsoleFloat("PIDData I")),
                Name("PIDData D").c_str(), Byte("PIDData D"), Name("PIDData PADJ").c_str(),
                static_cast<int>(ConsoleFloat("PIDData PADJ")), Name("PIDData BETA").c_str(),
                static_cast<int>(ConsoleFloat("PIDData BETA")), Name("PIDData DEADZONE").c_str(),
                (ConsoleFloat("PIDData DEADZONE") + 0.5) * kDeadZoneToPercent,
                Name("PIDData POS_COMP").c_str(), Byte("PIDData POS_COMP"), "PIDData Boost",
                Byte("PIDData NONLIN1"));
        case 249:
            return ModeLines();
        default:
            return {};
    }
}

// The first option byte for a permission check; a device not yet read has none.
std::uint8_t OptionByteOrZero() {
    CKvHartVariable* variable = Variable("OptionConfig");
    // The count is tested first because Element throws on an empty variable, and a permission
    // check must not cost the caller a response text that is already built.
    return variable->ActualCount() > 0 ? static_cast<std::uint8_t>(Element("OptionConfig", 0))
                                       : std::uint8_t{0};
}

// Both elements of "Boost Threshold" are required, or Element throws. Only the formatting callback
// for 170 uses this text; ResponseText has no case for that command.
std::string PneumaticsText() {
    return Printf("Read Pneumatic Parameters :\r\nCmd is 170 sub cmd is 167\r\n"
                  "Boost Threshold Lower: %d,\r\nBoost Threshold Upper:%d\r\nBoost offset:%d\r\n"
                  "Pilot Pressure Saturation Limits Lower:%d\r\n"
                  "Pilot Pressure Saturation Limits Upper:%d\r\n"
                  "Suplly Pressure Supply Threshold Lower:%d\r\n",
                  Element("Boost Threshold", 0), Element("Boost Threshold", 1),
                  Byte("Boost Offset"), Byte("Pilot Pressure Saturation Limit Lower"),
                  Byte("Pilot Pressure Saturation Limit Upper"),
                  Byte("Low Supply Pressure Pilot Threshold"));
}

// The console text keeps what the buffer holds.
std::string& Keep(std::string text) {
    // The returned reference is the shared buffer itself, which the next text overwrites. A caller
    // that needs the text for longer takes a copy, as JvpConsoleResponse does by returning a
    // value.
    std::string& buffer = ConsoleText();
    buffer = std::move(text);
    if (buffer.size() >= kConsoleTextSize) {
        buffer.resize(kConsoleTextSize - 1);
    }
    return buffer;
}

// In HART, 17, 18 and 19 write the message, the tag with descriptor and date, and the final
// assembly number, so pages showing these would otherwise keep the old values.
bool RefreshesPages(int command) {
    return command == 17 || command == 18 || command == 19;
}

}  // namespace

// The function-local static is created on first use and keeps its text between calls. A reader
// gets the last text stored, or an empty one if JvpConsoleResponse or FormatVersionText threw
// while building theirs.
std::string& ConsoleText() {
    static std::string text;
    return text;
}

const std::vector<std::string>& JvpConsoleLines() {
    static const std::vector<std::string> lines = kv::appkit::StandardConsoleLines(
        {"--------", "211 Read Custom Characterization", "212 Read Error Limits",
         "213 Read Calibration Data", "216 Read PID", "136 Read Status", "138 Clear Status",
         "142 Read Switches", "--------", "154 Read Setpoint", "141 Read Raw Data",
         "143 Read Temperatures", "249 Read Operating Mode"},
        {"003 Read Dynamic Variables"});
    return lines;
}

int JvpConsoleRequest(const kv::appkit::ConsoleLine& line, CmdCtrlBlock& block,
                      const kv::pallas::ConsolePrompts& prompts) {
    const int result = kv::pallas::PallasConsoleRequest(line, block, prompts);
    // The flag is cleared only when the request is going to be sent, so a refused or abandoned 138
    // leaves it as it was.
    if (result == kv::appkit::kConsoleSend && line.command == kClearStatus) {
        CKvHartVariable* flag = Variable("Fault Flag");
        flag->SetValue(std::uint8_t{0});
        flag->SetInitialized(true);
    }
    return result;
}

std::string JvpConsoleResponse(int command, const CmdCtrlBlock& block) {
    // Cleared before formatting because ResponseText can throw on a short reply; the buffer then
    // stays empty instead of still showing the previous command's text.
    ConsoleText().clear();
    return Keep(ResponseText(command, block));
}

std::string FormatVersionText() {
    ConsoleText().clear();
    std::string text(kv::rc::ProgramText("sHCVersion_1"));
    // At least one option byte is needed, or Element throws with the buffer already empty. The
    // fallback sHC316 is used only when the pieces before it gave no characters at all.
    if ((Element("OptionConfig", 0) & kVersionOption) != 0) {
        text += kv::rc::ProgramText("sHC312");
    }
    if (text.empty()) {
        text = kv::rc::ProgramText("sHC316");
    }
    return Keep(std::move(text));
}

// The callbacks capture the hooks by value, so the options may outlive the caller's
// JvpConsoleHooks, but whatever the hooks refer to must live as long as the options do. Command
// 170 is singled out in all four callbacks: no prompts, a fixed sub-command, no post-processing
// and a text of its own.
kv::appkit::HartConsoleOptions JvpConsoleOptions(JvpConsoleHooks hooks) {
    kv::appkit::HartConsoleOptions options;
    options.caption = df::RegisteredApplication().productTitle;
    options.requestValues = [prompts = hooks.prompts](const kv::appkit::ConsoleLine& line,
                                                      CmdCtrlBlock& block) {
        if (line.command == kPneumatics) {
            return kv::appkit::kConsoleSend;
        }
        return JvpConsoleRequest(line, block, prompts);
    };
    options.send = [](const kv::appkit::ConsoleLine& line, CmdCtrlBlock& block) {
        CHartDevice* device = CHartDevice::GetInstance(true);
        // The test for 170 comes first and replaces any sub-command on the line with 167. Numbers
        // below 1000 go out unchanged with the line's own sub-command.
        if (line.command == kPneumatics) {
            device->SendHartCmd(kPneumatics, &block, kPneumaticsSubCommand);
        } else if (line.command >= kExtendedBase) {
            device->SendHartCmd(kExtendedCommand, &block, line.command % kExtendedBase);
        } else {
            device->SendHartCmd(line.command, &block, line.subCommand);
        }
    };
    options.afterAnswer = [hooks](const kv::appkit::ConsoleLine& line) {
        if (line.command != kPneumatics) {
            df::PostProcessCommandData(line.command);
        }
        // Placed after the post-processing so that the pages are refreshed once it has run. The
        // hook is optional.
        if (hooks.refreshPages && RefreshesPages(line.command)) {
            hooks.refreshPages();
        }
    };
    options.formatResponse = [hooks](const kv::appkit::ConsoleLine& line,
                                     const CmdCtrlBlock& block) {
        if (line.command == kPneumatics) {
            return Keep(PneumaticsText());
        }
        std::string text = JvpConsoleResponse(line.command, block);
        // The text is already copied into a local string, so a hook that changes the console
        // buffer cannot alter this answer. A missing hook or a refused permission only skips the
        // curve; the text is returned either way.
        if (line.command == kCustomCurve && hooks.showCurve &&
            df::IsCommandAllowed(kCustomCurveAllowed, OptionByteOrZero())) {
            hooks.showCurve();
        }
        return text;
    };
    return options;
}

std::optional<std::string> RunJvpConsoleLine(const std::string& text,
                                             const JvpConsoleHooks& hooks) {
    std::optional<kv::appkit::ConsoleLine> line = kv::appkit::ParseConsoleLine(text);
    if (!line) {
        return std::nullopt;
    }
    // Has to happen before the line reaches the send callback: 999 is below 1000, so it would
    // otherwise go out as a command number of its own.
    if (line->command == kTakenAsDynamic) {
        line->command = kReadDynamic;
    }
    // The core takes text, so the parsed line is written back after the mapping: command 170 with
    // sub-command 5 becomes "170,5", and a negative sub-command means none was given. Anything
    // else on the line is dropped.
    const std::string normalised =
        line->subCommand >= 0 ? Printf("%d,%d", line->command, line->subCommand)
                              : std::to_string(line->command);
    return kv::appkit::RunConsoleLine(normalised, JvpConsoleOptions(hooks));
}

}  // namespace kv::jvp4000
