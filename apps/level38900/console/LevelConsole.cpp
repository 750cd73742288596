/*
 * Runs one picked list item as a HART console action and leaves its answer in the shared output
 * text. RunLevelConsoleItem handles separators and Reset itself and passes other items to the
 * console core through callbacks. The request callback chooses between a fixed series and a single
 * command and, for a write, fills the request variables. The send callback then exchanges and
 * formats, and the failure callback turns an exception into text. The callbacks share the local
 * step list, so the request values must be prepared before anything is sent.
 */
#include "console/LevelConsole.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "console/HartConsole.h"
#include "device/CHartDevice.h"
#include "kv/hartcmds/support/CKvHartException.h"
#include "kv/hartcmds/support/StringPrintf.h"
#include "kv/hartcmds/variables/CHartVariableMap.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/platform/Clock.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "monitor/LevelValues.h"
#include "settings/FrameworkLog.h"
#include "sheet/ShellState.h"

namespace kv::level38900 {

namespace level_console {

// The lowest user level that may send the three write commands.
constexpr int kWriteLevel = 2;
constexpr int kCmdReset = 42;
constexpr int kCmdWriteMessage = 17;
constexpr int kCmdWriteTagData = 18;
constexpr int kCmdWriteAssembly = 19;
constexpr unsigned kOptionDiscreteOutputs = 3;
constexpr unsigned kOptionSecondOutput = 4;
constexpr std::uint16_t kFirmwareProcessTemperature = 10104;
constexpr char kWriteProtectText[] = "Write protect mode";
// This one and the shorter dash line in the list are both recognised by their first character
// alone, so their lengths may differ.
constexpr char kSeparator[] = "---------";

// The full list, from which LevelConsoleItems works on a copy. The number at the start of an item
// is what gets parsed and sent, and RemoveFirst finds items by it, so the text is more than a
// caption.
const std::vector<std::string>& MonitorItems() {
    static const std::vector<std::string> items = {
        "000 Read Identifier",
        "001 Read Primary Variable",
        "002 Read Current",
        "003 Read All Variables",
        "--------",
        "011 Read ID from Tag",
        "012 Read Message",
        "013 Read Tag & Descriptor",
        "014 Read Sensor Info",
        "015 Read Device Info",
        "016 Read Assembly Number",
        "017 Write Message",
        "018 Write Tag & Descriptor",
        "019 Write Assembly Number",
        "038 Reset Configuration Changed Flag",
        kSeparator,
        "042 Reset",
        kSeparator,
        "142 Read DO Switches",
        "143 Read Temperatures",
        kSeparator,
        "148 Read Filter Information",
        kSeparator,
        "151 Read Specific Gravities",
        kSeparator,
        "152 Read Raw Level Range Values",
        kSeparator,
        "157 Read Data Base",
        kSeparator,
        "160 Read Diagnostic Information",
        kSeparator,
        "170 Read Configurations",
        kSeparator,
        "199 Read Coupling Value",
        "202 Read Zero Shift And Reduced Span",
        "210 Read Process Temperature",
        "220 Read Raw Values",
        "221 Read TCorrected Values",
        "249 Read Device Mode",
    };
    return items;
}

// The controller reads come after the separator that follows "170".
const std::vector<std::string>& ControllerReads() {
    // The closing separator sets the block off from "199", since it is inserted after the
    // separator that already follows "170".
    static const std::vector<std::string> items = {
        "180 Read PC Configuration",       "182 Read SP Range",
        "184 Read PID Loop",               "186 Read Process Controller Param1",
        "188 Read Process Controller Param2", kSeparator,
    };
    return items;
}

bool StartsWith(const std::string& item, std::string_view prefix) {
    return item.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), item.begin(), [](char a, char b) {
               // The cast keeps characters above 127 from reaching tolower as negative values, for
               // which its behaviour is undefined.
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

// Erases one item at most and leaves the list alone when nothing matches. Separators next to the
// erased item stay.
void RemoveFirst(std::vector<std::string>& items, std::string_view prefix) {
    const auto found = std::find_if(items.begin(), items.end(), [prefix](const std::string& item) {
        return StartsWith(item, prefix);
    });
    if (found != items.end()) {
        items.erase(found);
    }
}

// Gives a reference that needs no null check: a missing variable map and an unknown name both end
// in exception 10003. RunLevelConsoleItem turns that into output text for the look-ups made during
// an action.
CKvHartVariable& Variable(const char* name) {
    CHartVariableMap* map = CHartDevice::GetInstance(true)->GetCurrentVariableMap();
    CKvHartVariable* variable = map != nullptr ? map->FindVariableByName(name, true) : nullptr;
    if (variable == nullptr) {
        throw CKvHartException(10003);
    }
    return *variable;
}

bool FactoryOption(unsigned bit) {
    return Variable("Factory Options").GetBit(bit) != 0;
}

std::string Upper(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
}

std::string Rc(const char* symbol) {
    return std::string(kv::rc::ProgramText(symbol));
}

// Shows the reason in a box and answers as if the user had cancelled, so a refusal and a Cancel
// take the same path in the caller.
int Refuse(const std::string& text, unsigned icon) {
    LevelMessageBox(text, MB_OK | icon);
    return kConsoleCancelled;
}

// Update gets a local copy, so the caller's text stays as it was whatever happens to the argument.
void Store(const char* name, const std::string& text) {
    std::string value = text;
    Variable(name).Update(value);
}

// An absent dialog and a Cancel both leave an empty optional, and the variable is then not
// touched. An empty text that was confirmed is a real value and does get sent.
int WriteMessage(const LevelConsolePrompts& prompts) {
    const auto text = prompts.message
                          ? prompts.message(Rc("sHC6a"), Variable("Message").AsString(nullptr))
                          : std::nullopt;
    if (!text) {
        return kConsoleCancelled;
    }
    // The device's packed text has no empty form: an empty message is one blank.
    Store("Message", text->empty() ? std::string(" ") : Upper(*text));
    return kv::appkit::kConsoleSend;
}

int WriteTagData(const LevelConsolePrompts& prompts) {
    // The dialog edits local copies, so a Cancel leaves the three device variables as they were.
    // They are stored together only after it is confirmed.
    std::string tag = Variable("Tag").AsString(nullptr);
    std::string descriptor = Variable("Descriptor").AsString(nullptr);
    std::uint8_t date[3] = {};
    CKvHartVariable& dateVariable = Variable("Date");
    dateVariable.GetValue(date, 3);
    if (!prompts.tagData || !prompts.tagData(tag, descriptor, date)) {
        return kConsoleCancelled;
    }
    Store("Tag", Upper(tag));
    Store("Descriptor", Upper(descriptor));
    dateVariable.SetValue(date, 3);
    // SetValue passes raw bytes here instead of going through Store, and the initialized mark is
    // set explicitly beside it, as SetSelector does.
    dateVariable.SetInitialized(true);
    return kv::appkit::kConsoleSend;
}

int WriteAssemblyNumber(const LevelConsolePrompts& prompts) {
    CKvHartVariable& assembly = Variable("AssyNumber");
    // The dialog starts from the whole stored number, the one it would write back.
    const auto current = static_cast<long long>(static_cast<std::uint32_t>(assembly));
    const auto number = prompts.number ? prompts.number(Rc("sHC11a"), current) : std::nullopt;
    if (!number) {
        return kConsoleCancelled;
    }
    // The check runs on the wide type before anything is stored. The limit 16777215 is the largest
    // number three bytes hold, so 16777215 is sent and 16777216 is refused with a box.
    if (*number < 0 || *number > kMaxAssemblyNumber) {
        return Refuse(Rc("sCP20"), MB_ICONWARNING);
    }
    Store("AssyNumber", std::to_string(*number));
    return kv::appkit::kConsoleSend;
}

// Does nothing for a step without a selector. Otherwise the value stays in the device variable
// after the exchange, which is why each step that depends on a selector names its own.
void SetSelector(const ConsoleStep& step) {
    if (step.selector != nullptr) {
        CKvHartVariable& selector = Variable(step.selector);
        selector.SetValue(step.selectorValue);
        selector.SetInitialized(true);
    }
}

// A failed exchange ends the action: the status text at ERROR for a HART failure (a look-up of
// a missing variable included), nothing for another exception; no box. The output shows the
// failure ("Send cmd 0 failed: Timeout"), never the output of a command before: the exchange's
// status when a sent command failed, else the error's own text.
std::string ConsoleFailure(int command, CKvDbException& error, const CmdCtrlBlock& block,
                           bool sent) {
    // The block's status is used only if the block belongs to this command and reports a failure.
    // Otherwise, as with a look-up that failed before the send, its status says nothing about this
    // error and the exception's text is taken.
    const bool lineFailed = sent && block.m_Cmd == command && !block.IsResponseOk();
    const std::string reason =
        lineFailed ? std::string(CmdCtrlBlock::GetStatusText(block.m_Status, block.m_RspWord, command))
                   : error.GetErrorMessage();
    if (dynamic_cast<CKvHartException*>(&error) != nullptr) {
        kv::devframework::FrameworkLog(
            kLogError, "%s", CmdCtrlBlock::GetStatusText(block.m_Status, block.m_RspWord, block.m_Cmd));
    }
    error.SetReported(true);
    // Replaces the whole output text, unlike ConsoleSeriesFailure, which returns it untouched.
    ConsoleOutputText() = kv::hartcmds::StringPrintf("Send cmd %d failed: %s\r\n\r\n", command,
                                                     reason.c_str());
    return ConsoleOutputText();
}

// A failed step of a series: logged as any failure; the output keeps the steps before it.
std::string ConsoleSeriesFailure(CKvDbException& error, const CmdCtrlBlock& block) {
    if (dynamic_cast<CKvHartException*>(&error) != nullptr) {
        kv::devframework::FrameworkLog(
            kLogError, "%s", CmdCtrlBlock::GetStatusText(block.m_Status, block.m_RspWord, block.m_Cmd));
    }
    error.SetReported(true);
    return ConsoleOutputText();
}

// Sends the steps in order with one shared block, formatting each answer before the next exchange
// reuses it. An exception from any step leaves the loop, so later steps are not sent.
void SendSeries(int command, const std::vector<ConsoleStep>& steps, CmdCtrlBlock& block,
                const LevelConsoleHooks& hooks) {
    CHartDevice* device = CHartDevice::GetInstance(true);
    bool first = true;
    for (const ConsoleStep& step : steps) {
        // Must come before the send, since the selector is part of the request: command 170 with
        // sub-command 4 is sent four times and differs only in "Alarm Selector".
        SetSelector(step);
        device->SendHartCmd(command, &block, step.subCommand);
        // Only the first step passes true, which lets the formatter tell the opening answer of a
        // series from those that follow.
        FormatConsoleResponse(hooks.twin, block, command, step.subCommand, first, hooks.formatter);
        first = false;
    }
}

void SendSingle(int command, CmdCtrlBlock& block, const LevelConsoleHooks& hooks) {
    kv::platform::Sleep(kConsoleSendPause);
    // Sub-command -1 stands for a command without one, and the formatter gets the same value.
    CHartDevice::GetInstance(true)->SendHartCmd(command, &block, -1);
    FormatConsoleResponse(hooks.twin, block, command, -1, true, hooks.formatter);
}

}  // namespace level_console

using namespace level_console;

std::vector<std::string> LevelConsoleItems(ConsoleTwin twin, bool discreteOutputs,
                                           std::uint16_t firmware) {
    std::vector<std::string> items = MonitorItems();
    if (twin == ConsoleTwin::Controller) {
        // The position is found before the optional items are removed. Adding 2 steps over "170"
        // and its separator, so both must stay in the list, in that order.
        const auto after170 = std::find(items.begin(), items.end(), "170 Read Configurations");
        items.insert(after170 + 2, ControllerReads().begin(), ControllerReads().end());
    }
    if (!discreteOutputs) {
        RemoveFirst(items, "142");
    }
    // Firmware 10103 loses the item and 10104 keeps it.
    if (firmware < kFirmwareProcessTemperature) {
        RemoveFirst(items, "210");
    }
    return items;
}

// Throws when "Factory Options" cannot be found, and nothing here catches it.
std::vector<std::string> ReadLevelConsoleItems(ConsoleTwin twin) {
    return LevelConsoleItems(twin, FactoryOption(kOptionDiscreteOutputs),
                             LevelState().firmwareVersion);
}

// An empty result is also the signal for a single command, which RunLevelConsoleItem uses to pick
// the way of sending and of reporting a failure. Only 170 goes past the switch and depends on the
// options: it has 11 steps without either and 15 with both.
std::vector<ConsoleStep> ConsoleSeries(int command, bool discreteOutputs, bool secondOutput) {
    switch (command) {
        case 148:
            return {{0}, {1}, {2}, {4}, {5}, {6}};
        case 151:
            return {{0}, {1}, {10}, {11}, {15}, {20}, {21}};
        case 157:
            return {{1}, {2}};
        case 160:
            return {{0}, {1}, {2}, {10}};
        case 170:
            break;
        default:
            return {};
    }
    std::vector<ConsoleStep> steps = {{1}, {2}};
    for (std::uint8_t alarm = 0; alarm < 4; ++alarm) {
        steps.push_back({4, "Alarm Selector", alarm});
    }
    steps.push_back({5});
    if (discreteOutputs) {
        steps.push_back({100, "DO Under Config", 0});
        steps.push_back({100, "DO Under Config", 1});
    }
    // The primary output first; the secondary one only on a transmitter that has it.
    const auto outputs = [&steps, secondOutput](int sub) {
        steps.push_back({sub, "AO_type_Selector", 1});
        if (secondOutput) {
            steps.push_back({sub, "AO_type_Selector", 0});
        }
    };
    // Sub-commands 155 and 242 are asked per output, so each becomes two steps when there is a
    // second output. 157 and 158 are asked once, between them.
    outputs(155);
    steps.push_back({157});
    steps.push_back({158});
    outputs(242);
    return steps;
}

// Checks the user level first, then write protection, and opens a dialog only when both allow it.
// Commands that write nothing return before any check.
int WriteConsoleCommand(int command, const LevelConsoleHooks& hooks) {
    if (command != kCmdWriteMessage && command != kCmdWriteTagData &&
        command != kCmdWriteAssembly) {
        return kv::appkit::kConsoleSend;
    }
    if (kv::appkit::Shell().launch.userLevel < kWriteLevel) {
        return Refuse(Rc("sGen1"), MB_ICONERROR);
    }
    // A missing "Write Protect Code" throws instead of counting as unprotected, so the write is
    // not sent.
    if (static_cast<unsigned char>(Variable("Write Protect Code")) != 0) {
        return Refuse(kWriteProtectText, MB_ICONERROR);
    }
    switch (command) {
        case kCmdWriteMessage:
            return WriteMessage(hooks.prompts);
        case kCmdWriteTagData:
            return WriteTagData(hooks.prompts);
        // Can only be the assembly number, because the test at the top let just three commands
        // through.
        default:
            return WriteAssemblyNumber(hooks.prompts);
    }
}

std::optional<std::string> RunLevelConsoleItem(std::string_view item,
                                               const LevelConsoleHooks& hooks) {
    if (item.empty()) {
        return std::nullopt;
    }
    // Separators can be picked like any item, so they are answered here, before parsing, and send
    // nothing.
    if (item.front() == '-') {
        ConsoleOutputText() = kSelectCommandText;
        return ConsoleOutputText();
    }
    const std::optional<kv::appkit::ConsoleLine> line = kv::appkit::ParseConsoleLine(item);
    if (!line) {
        return std::nullopt;
    }
    const int command = line->command;
    // Reset leaves before the console core is involved. The page's own command does the sending,
    // and the output is emptied even when no reset hook is set.
    if (command == kCmdReset) {
        if (hooks.reset) {
            hooks.reset();
        }
        ConsoleOutputText().clear();
        return ConsoleOutputText();
    }
    // Shared by reference with the callbacks below, which is valid because they are used only
    // while this function runs. The list stays empty for a single command.
    std::vector<ConsoleStep> steps;
    int request = kv::appkit::kConsoleSend;
    kv::appkit::HartConsoleOptions options;
    options.requestValues = [&](const kv::appkit::ConsoleLine&, CmdCtrlBlock& block) {
        // Failures are logged by the console, never boxed by the device object.
        block.m_ShowErrors = 0;
        // The option bits are read for every command, so a missing "Factory Options" fails even a
        // plain read before it is sent.
        steps = ConsoleSeries(command, FactoryOption(kOptionDiscreteOutputs),
                              FactoryOption(kOptionSecondOutput));
        if (steps.empty()) {
            request = WriteConsoleCommand(command, hooks);
        }
        return request;
    };
    options.send = [&](const kv::appkit::ConsoleLine&, CmdCtrlBlock& block) {
        if (steps.empty()) {
            SendSingle(command, block, hooks);
        } else {
            SendSeries(command, steps, block, hooks);
        }
    };
    // Both ways of sending have already written their answers to the shared text, so nothing is
    // formatted a second time.
    options.formatResponse = [](const kv::appkit::ConsoleLine&, const CmdCtrlBlock&) {
        return ConsoleOutputText();
    };
    options.failure = [command, &steps](CKvDbException& error, const CmdCtrlBlock& block) {
        // A series keeps the answers of its steps before the failed one.
        return steps.empty() ? ConsoleFailure(command, error, block, true)
                             : ConsoleSeriesFailure(error, block);
    };
    try {
        std::optional<std::string> text = kv::appkit::RunConsoleLine(item, options);
        // No text has two causes, and `request` tells them apart: a refused or cancelled write
        // gets the cancel line, anything else passes on as nothing.
        if (!text && request != kv::appkit::kConsoleSend) {
            // The output text keeps its contents; only the box shows the cancel.
            return kv::hartcmds::StringPrintf("Cmd%d has been cancelled.", command);
        }
        return text;
    } catch (CKvDbException& error) {
        // A look-up before the send (the request values, the options' bits).
        return ConsoleFailure(command, error, CmdCtrlBlock(1, 1), false);
    }
}

}  // namespace kv::level38900
