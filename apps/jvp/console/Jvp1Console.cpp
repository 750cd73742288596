/*
 * Turns a line of the HART console into a request and the device's reply into text.
 * RunJvp1ConsoleLine hands the shared console a set of callbacks, which check the command, send
 * it, post-process its data and format the reply. The reply texts are built from the bound values
 * and the derived ones in Jvp1(), hardly from the block itself, so they are right only after the
 * reply has been decoded and post-processed. Texts come from the program's library by symbol, and
 * bits of the flag bytes choose between symbols.
 */
#include "console/Jvp1Console.h"

#include <array>
#include <cmath>
#include <initializer_list>
#include <span>
#include <utility>

#include "binding/Jvp1Conversions.h"
#include "console/LibraryText.h"
#include "console/TableConsole.h"
#include "dialogs/Jvp1ModeChoices.h"
#include "hart/HartStatusText.h"
#include "hart/TableCommand.h"
#include "helpers/PaddedText.h"
#include "helpers/UnitsCode.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/rc/ProgramTexts.h"
#include "startup/Jvp1Globals.h"

namespace kv::jvp {

namespace jvp1_console {

using kv::appkit::Either;
using kv::appkit::TextArg;

constexpr int kSend = kv::appkit::kConsoleSend;
constexpr int kTagChars = 8;
constexpr int kCmdReadVariables = 3;
constexpr int kCmdReadIdByTag = 11;
// The controller's dead zone counts 25/4096 % per step.
constexpr double kCtrlDeadZoneStep = 0.006103515625;
// A count of 20 shows as 20 * 0.05 + 0.004 = 1.004; the offset is smaller than half a hundredth,
// so it does not change the value rounded to two decimals.
constexpr double kPCountStep = 0.05;
constexpr double kPCountOffset = 0.004;

// A command added here also needs a reply text, either from StandardReplyText or from a case in
// FormatConsoleResponse; with neither, its reply is an empty string. 211 and 138 have no case
// there and depend on the shared reply.
const std::vector<std::string> kLines = kv::appkit::StandardConsoleLines({
    "--------",
    "210 Read Configuration",
    "211 Read Custom Characterization",
    "212 Read Error Limits",
    "213 Read Calibration Data",
    "216 Read PID",
    "136 Read Status",
    "138 Clear Status",
    "137 Read Limit Switches",
    "139 Read Continuous Diagnostic Data",
    "191 Read Signature Results",
    "--------",
    "221 Read Configuration-2",
    "214 Read Loop Calibration",
    "217 Read Loop PID",
    "218 Read Loop Parameters 1",
    "219 Read Loop Parameters 2",
    "220 Read Loop Mode",
    "--------",
    "141 Read Raw Data",
});

std::string Rc(const char* symbol) {
    return std::string(kv::rc::ProgramText(symbol));
}

std::string Fill(const char* symbol, std::initializer_list<TextArg> args) {
    return kv::appkit::FillLibraryText(kv::rc::ProgramText(symbol), args);
}

double Real(const char* name) {
    return static_cast<double>(BoundValue<float>(name));
}

int Byte(const char* name) {
    return BoundValue<std::uint8_t>(name);
}

// The bound type has to match the variable's sign: the same 16 bits read as unsigned would show a
// small negative count as one near 65535.
int Signed16(const char* name) {
    return BoundValue<std::int16_t>(name);
}

long long Unsigned32(const char* name) {
    return BoundValue<std::uint32_t>(name);
}

std::string Unit(const char* name) {
    return kv::devframework::FormatUnitsCode(BoundValue<std::uint8_t>(name));
}

std::string Text(const char* name) {
    return Jvp1().parameters.Text(name);
}

// bit is a position from 0 to 7, not a mask. The shift binds tighter than the &, so for a byte of
// 0x20 and bit 5 this is (0x20 >> 5) & 1 = 1.
bool Bit(const char* name, int bit) {
    return (Byte(name) >> bit & 1) != 0;
}

std::string IdentityText() {
    return kv::appkit::ConsoleIdentityText(BoundBytes, Jvp1().derived.g_HardwareRevision);
}

std::string VariablesText() {
    std::string text = Fill("sHC4", {Real("Sig")});
    text += Fill("sHC5", {1, Real("Pos"), Unit("PosUnits")});
    text += Fill("sHC5", {2, Real("Pres"), Unit("PresUnits")});
    // PV and SP are listed only while the controller is on; the number in front of each line stays
    // the same either way, since it is written out here and not counted.
    if (Jvp1().derived.g_ControllerOn != 0) {
        text += Fill("sHC5", {3, Real("PV"), Unit("PVUnits")});
        text += Fill("sHC5", {4, Real("SP"), Unit("SPUnits")});
    }
    return text;
}

std::string SignatureText() {
    const float friction = BoundValue<float>("Friction");
    const float lower = BoundValue<float>("LowerSpringRange");
    const float upper = BoundValue<float>("UpperSpringRange");
    // A device without a spring range gives no friction share rather than an infinite one.
    const float span = upper - lower;
    // Friction as a share of the spring range: friction 2 with a range from 6 to 10 gives 2 * 100
    // / 4 = 50. fabs keeps the share positive when the upper value is below the lower one. Only a
    // span of exactly zero takes the 0.0 branch.
    const double percent = span != 0.0F ? std::fabs(friction * 100.0F / span) : 0.0;
    const std::string p = Unit("PresUnits");
    const Jvp1Derived& d = Jvp1().derived;
    return Fill("sHC14",
                {friction, p, percent, lower, p, upper, p, Real("LowPressureActual"), p,
                 Real("HighPressureActual"), p, d.g_ResponseOpenSec, d.g_ResponseClosedSec});
}

std::string LoopParametersText() {
    const std::string t = Unit("SPUnits");
    const std::string v = Unit("PVUnits");
    // Each limit is followed by its own unit, SP units for the setpoint limits and PV units for
    // the alarms, so values and units have to be moved together. A dead zone of 100 counts is
    // shown as 0.6103515625 %.
    std::string text =
        Fill("sHC82",
             {Real("LowSPLimit"), t, Real("HighSPLimit"), t, Real("LowAlarm"), v, Real("HighAlarm"),
              v, Jvp1().derived.g_OutputRateLimit, Signed16("CtrlDeadZone") * kCtrlDeadZoneStep});
    text += Fill("sHC89", {Rc(Either(Bit("CtrlFlags", 0), "sHC83", "sHC84"))});
    // For bits 1 and 2 the higher symbol number comes first in the pair, unlike bits 0 and 3;
    // sorting the symbols would swap the two states in the output.
    text += Fill("sHC90", {Rc(Either(Bit("CtrlFlags", 1), "sHC86", "sHC85"))});
    text += Fill("sHC91", {Rc(Either(Bit("CtrlFlags", 2), "sHC88", "sHC87"))});
    text += Fill("sHC92a", {Rc(Either(Bit("CtrlFlags", 3), "sHC83", "sHC84"))});
    return text;
}

std::string LoopConfigurationText() {
    std::string text = Fill("sHC92", {Unit("PVUnits")});
    text += Fill("sHC93", {Unit("SPUnits")});
    text += Fill("sHC94", {Signed16("PCount") * kPCountStep + kPCountOffset});
    return text + Fill("sHC100", {Real("InitialSetpoint")});
}

// The texts of the set bits of `name`, bit 0 first; null entries show nothing.
std::string BitTexts(const char* name, const std::array<const char*, 8>& symbols) {
    std::string text;
    for (int bit = 0; bit < 8; ++bit) {
        // The null test comes first because Rc needs a symbol. Null entries let a caller leave out
        // bits that it words itself or that have no text.
        if (symbols[bit] != nullptr && Bit(name, bit)) {
            text += Rc(symbols[bit]);
        }
    }
    return text;
}

}  // namespace jvp1_console

using namespace jvp1_console;

const std::vector<std::string>& Jvp1ConsoleLines() {
    return kLines;
}

// Only 138 has a rule of its own here. The test uses the bound "Mode" as last read, since nothing
// at this point asks the device for it. A refusal returns the shared console's value, which must
// differ from kSend for the request to be held back.
int PrepareConsoleCommand(int command) {
    switch (command) {
        case 138:
            return ClearFaultsAllowed(Byte("Mode"))
                       ? kSend
                       : kv::appkit::RefuseConsoleRequest(kProgramTitle, "sHC402");
        default:
            return kSend;
    }
}

std::string FaultCodeText() {
    // The "no fault" text needs all four bytes to be zero; after this test the texts of the set
    // bits are strung together in the order of bytes and bits.
    if (Byte("FaultCode1") == 0 && Byte("FaultCode2") == 0 && Byte("FaultCode3") == 0 &&
        Byte("FaultCode4") == 0) {
        return Rc("sHC18");
    }
    std::string text = Bit("FaultCode1", 0) ? Rc("sHC19") : std::string();
    // Bits 1 and 2 report the same fault.
    if (Bit("FaultCode1", 1) || Bit("FaultCode1", 2)) {
        text += Rc("sHC20");
    }
    // The first three entries stay null because bits 0 to 2 are worded above; naming them here
    // would print those faults twice.
    text += BitTexts("FaultCode1",
                     {nullptr, nullptr, nullptr, "sHC21", "sHC22", "sHC23", "sHC24", "sHC25"});
    text += BitTexts("FaultCode2",
                     {"sHC26", "sHC27", "sHC28", "sHC29", "sHC30", "sHC31", "sHC32", "sHC33"});
    text += BitTexts("FaultCode3",
                     {"sHC34", "sHC35", "sHC36", "sHC37", "sHC74", "sHC75", "sHC76", "sHC77"});
    // The six entries not given are null by aggregate initialization, so only bits 0 and 1 of this
    // byte produce text.
    return text + BitTexts("FaultCode4", {"sHC78", "sHC79"});
}

std::string LimitSwitchText() {
    // Bit 5 is the bit the controller configuration page writes as controller on (mask 0x20).
    // While it is set, one fixed text replaces both switch states and "LimitSwitch" is not looked
    // at.
    if (Bit("ConfigFlags1", 5)) {
        return Rc("sHC73");
    }
    return Rc(Either(Bit("LimitSwitch", 0), "sHC70", "sHC69")) +
           Rc(Either(Bit("LimitSwitch", 1), "sHC72", "sHC71"));
}

// Builds the reply of 210 line by line, in the order in which the symbols are appended. Some
// settings always give a line, one text per state, while others, such as the position limits and
// the tight shutoff, appear only when their flag bit is set, so the number of lines varies with
// the device.
std::string ConfigurationText() {
    std::string text = Rc(Either(Byte("CtrlEnable") != 0, "sHC41a", "sHC40"));
    static constexpr std::array<std::pair<const char*, const char*>, 5> kFlags1 = {{
        {"sHC43", "sHC42"},
        {"sHC45", "sHC44"},
        {"sHC47", "sHC46"},
        {"sHC49", "sHC48"},
        {"sHC51", "sHC50"},
    }};
    // Entry i describes bit i + 1, so the table covers bits 1 to 5 and bit 0 is not shown.
    // Inserting a pair in the middle would shift the meaning of all that follow.
    for (std::size_t i = 0; i < kFlags1.size(); ++i) {
        text += Rc(Either(Bit("ConfigFlags1", static_cast<int>(i) + 1), kFlags1[i].first,
                          kFlags1[i].second));
    }
    if (Bit("ConfigFlags2", 2)) {
        text += Fill("sHC52", {Real("LowPositionLimit")});
    }
    if (Bit("ConfigFlags2", 3)) {
        text += Fill("sHC53", {Real("HighPositionLimit")});
    }
    text += Rc("sHC54");
    static constexpr std::array<const char*, 5> kCurves = {"sHC55", "sHC56", "sHC57", "sHC58",
                                                           "sHC59"};
    const int curve = Jvp1().derived.g_CharacterizationCode;
    // Codes 1 to 4 pick their own text; 0 and anything outside that range, 7 for example, fall
    // back to the first entry, which also keeps the index inside the array.
    text += Rc(curve >= 1 && curve <= 4 ? kCurves[static_cast<std::size_t>(curve)] : kCurves[0]);
    if (Bit("ConfigFlags2", 7)) {
        text += Fill("sHC60", {Real("TightShutoff")});
    }
    if (Bit("ConfigFlags1", 6)) {
        text += Rc("sHC61");
    }
    // The two low bits count downwards: 0 is shown as 3, 1 as 2, 2 as 1 and 3 as 0. The higher
    // bits of the byte are masked off first.
    text += Fill("sHC62", {3 - (Byte("ConfigFlags3") & 3)});
    text += Fill("sHC63", {Unit("SignalUnits")});
    text += Fill("sHC64", {Unit("PosUnits")});
    text += Fill("sHC65", {Unit("PresUnits")});
    static constexpr std::array<const char*, 3> kLanguages = {"sHC66", "sHC67", "sHC68"};
    const int language = Byte("Language");
    // A byte cannot be negative, so the upper bound is enough; a code of 3 or more adds no
    // language line.
    if (language < 3) {
        text += Rc(kLanguages[static_cast<std::size_t>(language)]);
    }
    if (Bit("ConfigFlags1", 5)) {
        // 0x38 keeps bits 3 to 5, the startup choice of the controller page. Exactly one set bit,
        // or none, has a text; a combination such as 0x18 adds nothing, whereas LoadFlags4 settles
        // such a byte by priority. Bits 6 and 7 below are that page's reverse action and ratio.
        switch (Byte("ConfigFlags4") & 0x38) {
            case 0:
                text += Rc("sHC152");
                break;
            case 8:
                text += Rc("sHC150");
                break;
            case 16:
                text += Rc("sHC151");
                break;
            case 32:
                text += Rc("sHC153");
                break;
            default:
                break;
        }
        text += Rc(Either(Bit("ConfigFlags4", 6), "sHC155", "sHC154"));
        if (Bit("ConfigFlags4", 7)) {
            text += Rc("sHC156");
        }
    }
    return text;
}

// The shared console is asked first, and a text from it ends the function, so a case below for a
// command it answers would never be reached. What remains is chosen by m_Cmd and filled from the
// bound values.
std::string FormatConsoleResponse(const CmdCtrlBlock& block) {
    const kv::appkit::ConsoleBoundReader reader{
        IdentityText, [] { return BoundValue<std::uint32_t>("AssyNumber"); }, Text,
        [](std::string_view name) { return BoundBytes(name); }};
    if (std::optional<std::string> text = kv::appkit::StandardReplyText(block, reader)) {
        return *std::move(text);
    }
    const Jvp1Derived& d = Jvp1().derived;
    switch (block.m_Cmd) {
        case 1:
            return Fill("sHC2", {Real("Pos"), Unit("PosUnits")});
        case 2:
            return Fill("sHC3", {Real("Sig"), Real("SigPercent")});
        case 3:
            return VariablesText();
        case 136:
            return FaultCodeText();
        case 137:
            return LimitSwitchText();
        case 139:
            return Fill("sHC15",
                        {Unsigned32("Travel1"), Unsigned32("Cycles1"), Unsigned32("TimeOpen1"),
                         Unsigned32("TimeClosed1"), Unsigned32("TimeNear1")});
        case 141:
            // "IPOutput" is the one count here read as unsigned: through Signed16 a value of 40000
            // would show as -25536.
            return Fill("sHC99",
                        {Real("XmtrSignal"), Signed16("RawSignal"), Signed16("RawXmtrSig"),
                         Signed16("RawPosition"), Signed16("RawPressure"), Signed16("CtrlOut"),
                         BoundValue<std::uint16_t>("IPOutput"), Real("Temp")});
        case 191:
            return SignatureText();
        case 210:
            return ConfigurationText();
        case 212:
            return Fill("sHC12", {Real("PositionErrorBand"), d.g_PositionTime1Sec,
                                  d.g_PositionTime2Sec, Real("NearPosition")});
        case 213: {
            const std::string s = Unit("SignalUnits");
            const std::string p = Unit("PresUnits");
            return Fill("sHC13", {Real("LowSignal"), s, Real("HighSignal"), s, Real("LowPressure"),
                                  p, Real("HighPressure"), p});
        }
        case 214: {
            const std::string v = Unit("PVUnits");
            const std::string t = Unit("SPUnits");
            return Fill("sHC80",
                        {Real("LowPV"), v, Real("HighPV"), v, Real("LowSP"), t, Real("HighSP"), t});
        }
        case 216:
            return Fill("sHC16", {Signed16("P"), Signed16("I"), Signed16("D"), Signed16("PAdj"),
                                  Signed16("Beta"), Signed16("Damping"), d.g_DeadZonePercent,
                                  Signed16("PosComp")});
        case 217:
            return Fill("sHC81", {Signed16("KP"), Signed16("TI"), Signed16("TD"), Signed16("KD"),
                                  Signed16("CBeta")});
        case 218:
            return LoopParametersText();
        case 219:
            return Fill("sHC95", {Real("RatioGain"), Real("RatioBias")});
        case 220:
            return Fill("sHC96", {Rc(Either(Bit("CtrlMode", 1), "sHC97", "sHC98")),
                                  Rc(Either(Bit("CtrlMode", 0), "sHC101", "sHC98"))});
        case 221:
            return LoopConfigurationText();
        case kConsoleStatusOfVariables:
            // This is the only case that uses more of the block than m_Cmd: the text describes the
            // response word of the reply, not a bound value.
            return kv::appkit::HartStatusText(block.m_RspWord,
                                              kv::appkit::StatusBit1Text::NonPrimeVariable);
        default:
            return std::string();
    }
}

// Fills in the program description and leaves the order of the steps to the shared console. The
// callbacks read Jvp1() and the bound values when they are called, not when they are set up, so
// they see what an earlier step of the same run has changed.
std::optional<std::string> RunJvp1ConsoleLine(std::string_view line,
                                              const Jvp1ConsoleHooks& hooks) {
    kv::appkit::TableConsoleProgram program;
    program.caption = kProgramTitle;
    program.prepare = [](int command, CmdCtrlBlock&) { return PrepareConsoleCommand(command); };
    program.send = [](int command, CmdCtrlBlock& block) {
        // 999 is a number of this console, not one to put on the line, so command 3 goes out in
        // its place; the formatter still has its own case for 999.
        kv::appkit::SendTableCommand(
            command == kConsoleStatusOfVariables ? kCmdReadVariables : command, block);
    };
    // Read ID by Tag's reply is the identity of command 0 (for the device that answered).
    program.postProcess = [](int command) {
        (void)PostProcessCommandData(command == kCmdReadIdByTag ? kCmdReadUniqueId : command);
    };
    program.format = FormatConsoleResponse;
    kv::appkit::ConsoleStandardRequests standard;
    standard.boundBytes = [](std::string_view name) { return BoundBytes(name); };
    standard.userLevel = [] { return Jvp1().launch.userLevel; };
    standard.assemblyRangeSymbol = "sCF3_20";
    program.standard = standard;
    // The tag searched for goes out from the bound tag; the connected device's tag and identity
    // (with the hardware revision taken from it) come back after.
    kv::appkit::ConsoleTagGuard guard{kCmdReadIdByTag,
                                      std::span<std::uint8_t>(BoundBytes("Tag"), kTagChars),
                                      kv::appkit::TagSearchReplyBytes(BoundBytes)};
    // A reference, because the guard is given the address of the real field. The address of a
    // local copy would make the guard work on the copy and leave the searched device's revision in
    // Jvp1().
    std::uint8_t& hardwareRevision = Jvp1().derived.g_HardwareRevision;
    guard.reply.emplace_back(&hardwareRevision, sizeof hardwareRevision);
    program.tagGuard = std::move(guard);
    return kv::appkit::RunTableConsoleLine(line, program, hooks);
}

}  // namespace kv::jvp
