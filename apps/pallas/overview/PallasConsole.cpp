/*
 * Runs one console command through the device variables, the state that the request and response
 * halves share. PallasConsoleRequest decides whether a line may go out and, for commands that
 * carry typed values, stores them in those variables before the send. After an answer,
 * PallasConsoleResponse reads the variables back by name and builds the text, either from a
 * library format or from the table in Responses(). PallasConsoleOptions hands both halves to the
 * console core as callbacks. Adding a command therefore means checking its line, its table entry
 * or library text, and its request rules together.
 */
#include "overview/PallasConsole.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "console/HartConsole.h"
#include "console/TableConsole.h"
#include "device/CHartDevice.h"
#include "hart/HartLock.h"
#include "helpers/CommandRules.h"
#include "helpers/HartDate.h"
#include "helpers/PaddedText.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "maintenance/DeviceValues.h"
#include "report/UnitCodeTable.h"
#include "settings/ApplicationRegistry.h"
#include "startup/PallasCommon.h"
#include "startup/PallasState.h"
#include "status/PageValues.h"
#include "workers/HartCmdPasses.h"

namespace kv::pallas {

namespace {

// Selects how Value() turns a variable into text. Int and Long print alike, both through Whole(),
// so the choice between them does not change the output.
enum class ConsoleKind { Int, Long, Float2, Text, Unit, Hex, HwRev, Date };

// `variable` is the name passed to DeviceValue(), so it must match the device's spelling exactly,
// including blanks and case as in "SV Units". `label` is only printed by PallasConsoleResponse;
// entries built just to call Value() leave it empty.
struct ConsoleField {
    const char* label;
    const char* variable;
    ConsoleKind kind;
};

// One answer's layout: the fields print in vector order. The sub-command tells the command-31
// entries apart, since 772, 774, 798 and 769 each bring different variables.
struct ConsoleResponse {
    int command;
    int subCommand;  // -1: any
    std::vector<ConsoleField> fields;
};

// Goes through float, which is exact for whole numbers only up to 16777216; 16777217 would come
// back as 16777216. Use it for readings and unit codes, and Whole() for counts and identifiers. A
// missing variable gives 0, which looks the same as a real zero.
double ConsoleNumber(const char* name) {
    const CKvHartVariable* variable = DeviceValue(name);
    return variable != nullptr ? static_cast<float>(*variable) : 0.0;
}

// Whole numbers keep all their digits (a float would round a 32-bit count).
long Whole(const char* name) {
    const CKvHartVariable* variable = DeviceValue(name);
    return variable != nullptr ? static_cast<long>(static_cast<std::uint32_t>(*variable)) : 0;
}

// Reads the three raw bytes in the order day, month, year minus 1900, so 15 March 2024 is 15, 3,
// 124. With no such variable the bytes stay zero and are formatted as they are.
std::string ConsoleDate(const char* name) {
    const CKvHartVariable* variable = DeviceValue(name);
    std::array<std::uint8_t, 3> date{};
    if (variable != nullptr) {
        variable->GetValueAt(date.data(), 0, 3);
    }
    return kv::devframework::FormatHartDate(date[0], date[1], date[2]);
}

// A code without a name in the unit table is shown as its number, so an unknown unit still tells
// the reader something. to_string takes the byte as an integer and yields digits such as "57", not
// the character with that code.
std::string UnitText(const char* name) {
    const auto code = static_cast<std::uint8_t>(ConsoleNumber(name));
    const char* unit = UnitNameOf(code);
    return unit != nullptr ? unit : std::to_string(code);
}

// Shared by the table responses, the library texts and the starting values of the tag dialog, so a
// change to one format shows in all of them. Missing variables give 0 for the numeric kinds and an
// empty string for Text.
std::string Value(const ConsoleField& field) {
    char text[64];
    switch (field.kind) {
        case ConsoleKind::Int:
        case ConsoleKind::Long:
            return std::to_string(Whole(field.variable));
        case ConsoleKind::Float2:
            // The largest float has 39 digits before the point; with a sign, the point and two
            // decimals that is 43 characters, so 64 leaves room.
            std::snprintf(text, sizeof text, "%.02f", ConsoleNumber(field.variable));
            return text;
        case ConsoleKind::Hex:
            std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(Whole(field.variable)));
            return text;
        case ConsoleKind::HwRev:
            // The revision is the part above the lowest kHwRevShift bits; the bits below it are
            // dropped and not shown.
            return std::to_string(Whole(field.variable) >> kHwRevShift);
        case ConsoleKind::Unit:
            return UnitText(field.variable);
        case ConsoleKind::Date:
            return ConsoleDate(field.variable);
        case ConsoleKind::Text: {
            const CKvHartVariable* variable = DeviceValue(field.variable);
            return variable != nullptr ? variable->AsString(nullptr) : std::string();
        }
    }
    // Every enumerator returns inside the switch, so this line serves only a value outside the
    // enumeration. A new kind without a case would end here and print nothing after its "=".
    return {};
}

// Built once, on the first call, and then shared by reference. The order of fields in the entry
// for command 0 matters beyond its own response: IdentityByTag takes the first nine by position,
// so inserting or moving one there shifts the values in the command 11 text.
const std::vector<ConsoleResponse>& Responses() {
    static const std::vector<ConsoleResponse> responses = {
        {0,
         -1,
         {{"Mfg ID", "MfgID", ConsoleKind::Int},
          {"Mfg Device Type", "DeviceType", ConsoleKind::Int},
          {"Number Preambles", "Preambles", ConsoleKind::Int},
          {"Universal Command Revision", "CmdRev", ConsoleKind::Int},
          {"Hardware Revision", "HWRev", ConsoleKind::HwRev},
          {"Transmit Command Revision", "TxRev", ConsoleKind::Int},
          {"Software Revision", "SWRev", ConsoleKind::Int},
          {"Device Function Flag", "Flags", ConsoleKind::Hex},
          {"Device ID", "DeviceID", ConsoleKind::Long},
          {"NumOfPreambles", "NumOfPreambles", ConsoleKind::Int},
          {"NumOfDeviceVariables", "NumOfDeviceVariables", ConsoleKind::Int},
          {"config_change_count", "config_change_count", ConsoleKind::Int}}},
        {1,
         -1,
         {{"Loop Current Unit", "pv_Units", ConsoleKind::Unit},
          {"Loop Current Reading", "PV", ConsoleKind::Float2}}},
        {3,
         -1,
         {{"Signal", "Signal", ConsoleKind::Float2},
          {"Loop Current Unit", "pv_Units", ConsoleKind::Unit},
          {"Loop Current Reading", "PV", ConsoleKind::Float2},
          {"Direct Power Voltage Unit", "SV Units", ConsoleKind::Unit},
          {"Direct Power Voltage Input", "SV", ConsoleKind::Float2},
          {"Electronics Temperature Unit", "TV Units", ConsoleKind::Unit},
          {"Electronics Temperature", "TV", ConsoleKind::Float2},
          {"Internal Storage Voltage Unit", "QV Units", ConsoleKind::Unit},
          {"Internal Storage Voltage", "QV", ConsoleKind::Float2}}},
        {7,
         -1,
         {{"Polling Address", "PollingAddress", ConsoleKind::Int},
          {"loop_current_mode", "loop_current_mode", ConsoleKind::Int}}},
        {20, -1, {{"Long Tag", "longTag", ConsoleKind::Text}}},
        {31,
         772,
         {{"join_mode", "join_mode", ConsoleKind::Int},
          {"join_shed_time", "join_shed_time", ConsoleKind::Long}}},
        {31, 774, {{"network_id", "network_id", ConsoleKind::Long}}},
        {31, 798, {{"radio_power_output1", "radio_power_output1", ConsoleKind::Int}}},
        {31,
         769,
         {{"wireless_mode", "wireless_mode", ConsoleKind::Int},
          {"join_status", "join_status", ConsoleKind::Int}}},
        {74,
         -1,
         {{"max_num_of_io_card", "max_num_of_io_card", ConsoleKind::Int},
          {"max_num_of_channels_per_io", "max_num_of_channels_per_io", ConsoleKind::Int},
          {"max_num_of_sub-devs_per_channel", "max_num_of_sub-devs_per_channel", ConsoleKind::Int},
          {"detected_dev_num", "detected_dev_num", ConsoleKind::Int},
          {"max_num_of_delayed", "max_num_of_delayed", ConsoleKind::Int},
          {"master_mode", "master_mode", ConsoleKind::Int},
          {"retry_count", "retry_count", ConsoleKind::Int}}},
        {128, -1, {{"adapter_power", "adapter_power", ConsoleKind::Int}}},
        {134,
         -1,
         {{"scan_on_power_up_enable_code", "scan_on_power_up_enable_code", ConsoleKind::Int},
          {"start_poll_address", "start_poll_address", ConsoleKind::Int},
          {"End_poll_address", "End_poll_address", ConsoleKind::Int},
          {"sub_dev_time_sync_enable_code", "sub_dev_time_sync_enable_code", ConsoleKind::Int}}},
        {142, -1, {{"write_protect_mode", "write_protect_mode", ConsoleKind::Int}}},
        {144,
         -1,
         {{"auto_burst_mode", "auto_burst_mode", ConsoleKind::Int},
          {"auto_burst_type", "auto_burst_type", ConsoleKind::Int}}},
        {146,
         -1,
         {{"loop_power_mode", "loop_power_mode", ConsoleKind::Int},
          {"loop_turn_on_time_setting", "loop_turn_on_time_setting", ConsoleKind::Long},
          {"loop_idle_time_setting", "loop_idle_time_setting", ConsoleKind::Long},
          {"loop_turn_on_time", "loop_turn_on_time", ConsoleKind::Long},
          {"loop_idle_time", "loop_idle_time", ConsoleKind::Long},
          {"loop_switch_cutoff_en", "loop_switch_cutoff_en", ConsoleKind::Int},
          {"loop_switch_cutoff_voltage", "loop_switch_cutoff_voltage", ConsoleKind::Float2}}},
        {159, -1, {{"dust_otap_setting", "dust_otap_setting", ConsoleKind::Int}}},
        {48,
         -1,
         {{"device_specific_status", "device_specific_status", ConsoleKind::Long},
          {"extended_device_status", "extended_device_status", ConsoleKind::Int},
          {"device_operate_mode", "device_operate_mode", ConsoleKind::Int},
          {"standardized_status_0", "standardized_status_0", ConsoleKind::Int},
          {"standardized_status_1", "standardized_status_1", ConsoleKind::Int},
          {"analog_channel_saturated", "analog_channel_saturated", ConsoleKind::Int},
          {"standardized_status_2", "standardized_status_2", ConsoleKind::Int},
          {"standardized_status_3", "standardized_status_3", ConsoleKind::Int}}},
        {161,
         -1,
         {{"global_alert_status", "global_alert_status", ConsoleKind::Int},
          {"alert_index0", "alert_index0", ConsoleKind::Int},
          {"alert_status0", "alert_status0", ConsoleKind::Int},
          {"alert_index1", "alert_index1", ConsoleKind::Int},
          {"alert_status1", "alert_status1", ConsoleKind::Int},
          {"alert_index2", "alert_index2", ConsoleKind::Int},
          {"alert_status2", "alert_status2", ConsoleKind::Int},
          {"alert_index3", "alert_index3", ConsoleKind::Int},
          {"alert_status3", "alert_status3", ConsoleKind::Int}}},
        {165,
         -1,
         {{"dev_power_status", "dev_power_status", ConsoleKind::Int},
          {"battery_life_remaining", "battery_life_remaining", ConsoleKind::Int},
          {"battery_discharge_rate", "battery_discharge_rate", ConsoleKind::Long},
          {"battery_capacity_used", "battery_capacity_used", ConsoleKind::Long},
          {"battery_capacity_remaining", "battery_capacity_remaining", ConsoleKind::Long},
          {"battery_capacity", "battery_capacity", ConsoleKind::Long},
          {"battery_low_voltage_threshold", "battery_low_voltage_threshold", ConsoleKind::Float2},
          {"battery_Critical_voltage_threshold", "battery_Critical_voltage_threshold",
           ConsoleKind::Float2},
          {"Battery Last Changed Date (dd/mm/yyyy)", "battery_last_changed_date",
           ConsoleKind::Date}}},
    };
    return responses;
}

}  // namespace

// Built once and returned by reference. The leading numbers are the command and, after the comma,
// the sub-command: "031, 772" belongs to the {31, 772} entry in Responses(). A read line added
// here also needs an entry there or a case in LibraryResponse, otherwise its response text is
// empty.
const std::vector<std::string>& PallasConsoleLines() {
    static const std::vector<std::string> lines = kv::appkit::StandardConsoleLines(
        {"--------",
         "007 Read Loop Configuration",
         "031, 772 Read Join Mode Configuration",
         "031, 774 Read Network ID ",
         "031, 798 Read Radio Output Power1 ",
         "074 Read IO System Capabilities",
         "128 Read Device Power Mode ",
         "134 Read Sub Device Scan At Power-Up Enable",
         "142 Read Write Protect Mode",
         "144 Read Automatic Burst Mode Setting",
         "146 Read Loop Switch Parameters",
         "159 Read Radio OTAP Enable Setting",
         "--------",
         "031, 769 Read Join Status ",
         "048 Read Device Variables With Status ",
         "161 Read Alert Status ",
         "165 Read Battery Status"},
        {"003 Read Dynamic Variables", "020 Read Long Tag"});
    return lines;
}

namespace {

// The texts whose wording comes from the program's text library: each "%s" takes the next
// value, "%%" is a percent sign; nothing else is interpreted, so a text with other fields
// cannot read past the values.
std::string LibraryText(const char* symbol, const std::vector<std::string>& values) {
    // Example: the format "Tag %s, 50%%" with the value "A1" gives "Tag A1, 50%". Inserted values
    // are not scanned again, so a percent sign inside a device text stays as it is.
    const std::string_view format = kv::rc::ProgramText(symbol);
    std::size_t next = 0;
    std::string text;
    for (std::size_t i = 0; i < format.size(); ++i) {
        // Tested before "%s" so that both characters of a pair are consumed; "%%s" therefore gives
        // "%s" as plain text and takes no value.
        if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == '%') {
            text += '%';
            ++i;
        } else if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == 's') {
            // When the format has more "%s" fields than there are values, the extra ones become
            // empty; surplus values are ignored.
            text += next < values.size() ? values[next++] : std::string();
            ++i;
        } else {
            // Any other percent sequence is copied unchanged, and so is a percent sign at the very
            // end, where there is no next character to look at.
            text += format[i];
        }
    }
    return text;
}

constexpr int kReadIdentifier = 0;
// Counts the command 0 fields from "Mfg ID" to "Device ID"; the three after them are left out of
// the command 11 text.
constexpr std::size_t kIdentityByTagValues = 9;  // up to the device id

// The identity that command 11 found: the first values of the identifier's answer.
std::string IdentityByTag(int responseCode) {
    // With a nonzero response code no identity is built, since the variables could still describe
    // a device found earlier.
    if (responseCode != 0) {
        return std::string(kv::rc::ProgramText("sHC500"));
    }
    std::vector<std::string> values;
    for (const ConsoleResponse& response : Responses()) {
        if (response.command != kReadIdentifier) {
            continue;
        }
        // The second bound keeps the loop inside the entry if its field list ever becomes shorter
        // than nine.
        for (std::size_t i = 0; i < kIdentityByTagValues && i < response.fields.size(); ++i) {
            values.push_back(Value(response.fields[i]));
        }
    }
    return LibraryText("sHC1", values);
}

// Commands whose wording comes from the text library. The order of values in each list must follow
// the order of "%s" fields in that text. An empty optional means the command has no such text and
// sends the caller on to the table, which differs from a text that happens to be empty.
std::optional<std::string> LibraryResponse(int command, int responseCode) {
    switch (command) {
        case 11:
            return IdentityByTag(responseCode);
        case 2:
            return LibraryText("sHC3", {Value({"", "Signal", ConsoleKind::Float2}),
                                        Value({"", "Signal Percent", ConsoleKind::Float2})});
        case 12:
            return LibraryText("sHC6", {Value({"", "Message", ConsoleKind::Text})});
        case 13:
            return LibraryText("sHC10",
                               {Value({"", "Tag", ConsoleKind::Text}),
                                Value({"", "Descriptor", ConsoleKind::Text}), ConsoleDate("Date")});
        case 16:
            return LibraryText("sHC11", {std::to_string(Whole("AssyNumber"))});
        default:
            return std::nullopt;
    }
}

}  // namespace

// Takes its values from the device variables and uses `block` only for the response code: a
// response word of 0x0540 gives code 5.
std::string PallasConsoleResponse(const kv::appkit::ConsoleLine& line, const CmdCtrlBlock& block) {
    // The response code is the high byte of the response word.
    const int responseCode = (block.m_RspWord >> 8) & 0xFF;
    if (std::optional<std::string> text = LibraryResponse(line.command, responseCode)) {
        return *text;
    }
    // The first entry that matches wins, so a general entry with sub-command -1 placed ahead of a
    // specific one for the same command would hide it.
    for (const ConsoleResponse& response : Responses()) {
        if (response.command != line.command ||
            (response.subCommand != -1 && response.subCommand != line.subCommand)) {
            continue;
        }
        std::string text;
        for (const ConsoleField& field : response.fields) {
            // Gives one line for each field, such as "Polling Address=0", ended by carriage return
            // and line feed.
            text += std::string(field.label) + "=" + Value(field) + "\r\n";
        }
        return text;
    }
    // Commands 17, 19 and 38 have neither a library text nor a table entry and end here too.
    return {};
}

namespace {

// Tells the console core that nothing goes out, without the meaning of kConsoleRefused. It must
// stay different from kConsoleSend and kConsoleRefused.
constexpr int kDoNotSend = 2;  // the dialogs' Cancel
constexpr int kMinWriteLevel = 2;
// This and the two lengths below serve as the width of the stored field; for the tag and message
// they are also the limit given to the prompt.
constexpr int kTagLength = 8;
constexpr int kDescriptorLength = 16;
constexpr int kMessageLength = 32;

// Any nonzero code counts as protected. A missing variable reads as 0 and so counts as not
// protected.
bool WriteProtected() {
    return Whole("Write Protect Code") != 0;
}

// Upper-cased and laid into a blank-filled field of `length` characters.
std::string Padded(std::string text, int length) {
    // The lambda takes unsigned char because toupper is undefined for negative values, which a
    // plain char above 127 can be.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    // The blanks come first so that positions the text does not reach are already filled: "tank1"
    // with length 8 becomes "TANK1" and three blanks, and an empty answer becomes eight blanks.
    std::string field(static_cast<std::size_t>(length), ' ');
    kv::devframework::CopyPaddedText(text, field);
    return field;
}

// Puts a request value where the send will find it and marks the variable as initialised. A
// variable the device lacks is skipped without a message.
void Store(const char* name, const std::string& text) {
    if (CKvHartVariable* variable = DeviceValue(name); variable != nullptr) {
        variable->UpdateAt(0, text.c_str());
        variable->SetInitialized(true);
    }
}

// Shows the message itself, so the caller only has to stop. Levels 0 and 1 are refused, 2 and
// above pass.
bool LevelTooLow() {
    if (Shell().launch.userLevel < kMinWriteLevel) {
        ShowPageMessage(std::string(kv::rc::ProgramText("sGen1")));
        return true;
    }
    return false;
}

// Cancel returns before anything is stored, so the variable keeps its old tag; the other prompts
// follow the same rule.
int AskTag(CmdCtrlBlock& block, const ConsolePrompts& prompts) {
    const auto tag = prompts.text(std::string(kv::rc::ProgramText("sHC7")), kTagLength);
    if (!tag) {
        return kDoNotSend;
    }
    Store("Tag", Padded(*tag, kTagLength));
    // A nonzero response code to command 11 gets its own text in IdentityByTag. The other prompts
    // leave this setting alone.
    block.m_ShowErrors = 0;
    return kv::appkit::kConsoleSend;
}

int AskMessage(const ConsolePrompts& prompts) {
    const auto message = prompts.text(std::string(kv::rc::ProgramText("sHC6a")), kMessageLength);
    if (!message) {
        return kDoNotSend;
    }
    Store("Message", Padded(*message, kMessageLength));
    return kv::appkit::kConsoleSend;
}

// Edits local copies that start from the current variables, and writes tag, descriptor and date
// back only after the dialog is accepted. Cancel therefore leaves all three untouched.
int AskTagData(const ConsolePrompts& prompts) {
    std::string tag = Value({"", "Tag", ConsoleKind::Text});
    std::string descriptor = Value({"", "Descriptor", ConsoleKind::Text});
    CKvHartVariable* date = DeviceValue("Date");
    std::array<std::uint8_t, 3> bytes{};
    if (date != nullptr) {
        date->GetValueAt(bytes.data(), 0, 3);
    }
    // The dialog edits integers while the variable holds bytes, hence the copy in and the copy
    // back below. The values returned have to fit 0 to 255, because the cast back keeps only the
    // low byte.
    int dmy[3] = {bytes[0], bytes[1], bytes[2]};
    if (!prompts.tagData(tag, descriptor, dmy)) {
        return kDoNotSend;
    }
    Store("Tag", Padded(tag, kTagLength));
    Store("Descriptor", Padded(descriptor, kDescriptorLength));
    if (date != nullptr) {
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            bytes[i] = static_cast<std::uint8_t>(dmy[i]);
        }
        date->SetValueAt(bytes.data(), 0, 3);
        date->SetInitialized(true);
    }
    return kv::appkit::kConsoleSend;
}

int AskAssembly(const ConsolePrompts& prompts) {
    const auto number = prompts.number(std::string(kv::rc::ProgramText("sHC11a")));
    if (!number) {
        return kDoNotSend;
    }
    // Both ends are allowed: 0 and 16777215 pass, while -1 and 16777216 bring the message.
    // 16777215 is the largest value three bytes can hold. The check comes before Store so that a
    // refused number never reaches the variable.
    if (*number < 0 || *number > kMaxAssemblyNumber) {
        ShowPageMessage(std::string(kv::rc::ProgramText("sCF3_19")));
        return kDoNotSend;
    }
    Store("AssyNumber", std::to_string(*number));
    return kv::appkit::kConsoleSend;
}

}  // namespace

int PallasConsoleRequest(const kv::appkit::ConsoleLine& line, CmdCtrlBlock& block,
                         const ConsolePrompts& prompts) {
    // The command rules come first, so a forbidden command is refused before any message or dialog
    // appears. They receive only the low byte of "OptionConfig".
    if (!kv::devframework::IsCommandAllowed(line.command,
                                            static_cast<std::uint8_t>(Whole("OptionConfig")))) {
        return kv::appkit::kConsoleRefused;
    }
    const int command = line.command;
    const bool writes =
        command == 11 || command == 17 || command == 18 || command == 19 || command == 38;
    // Reads leave here, which means that write protection and the user level have no effect on
    // them.
    if (!writes) {
        return kv::appkit::kConsoleSend;
    }
    // Command 11 only reads, but the device takes its tag as a request like a write.
    if (WriteProtected()) {
        ShowPageMessage(kWriteProtectedText);
        return kDoNotSend;
    }
    if (command == 11) {
        return AskTag(block, prompts);
    }
    // Commands 11 and 38 are settled before the level check, so they need no particular user
    // level; 38 also has no values to ask for.
    if (command == 38) {
        return kv::appkit::kConsoleSend;
    }
    if (LevelTooLow()) {
        return kDoNotSend;
    }
    if (command == 17) {
        return AskMessage(prompts);
    }
    // Command 19 is reached by elimination. A further command added to `writes` would open the
    // assembly number prompt unless it gets its own branch above.
    return command == 18 ? AskTagData(prompts) : AskAssembly(prompts);
}

namespace {

// The writes that change values typed into a prompt. Command 38 counts as a write in
// PallasConsoleRequest but causes no page refresh, and neither does 11.
bool RefreshesPages(int command) {
    return command == 17 || command == 18 || command == 19;
}

}  // namespace

// The callbacks own their copies of `prompts` and `refreshPages`, because the console calls them
// after this function has returned. The three functions in `prompts` must be set, since calling an
// empty std::function throws; `refreshPages` may be empty.
kv::appkit::HartConsoleOptions PallasConsoleOptions(ConsolePrompts prompts,
                                                    std::function<void()> refreshPages) {
    kv::appkit::HartConsoleOptions options;
    options.lock = kv::appkit::g_hartLock;
    options.caption = kv::devframework::RegisteredApplication().productTitle;
    options.requestValues = [prompts = std::move(prompts)](const kv::appkit::ConsoleLine& line,
                                                           CmdCtrlBlock& block) {
        return PallasConsoleRequest(line, block, prompts);
    };
    options.send = [](const kv::appkit::ConsoleLine& line, CmdCtrlBlock& block) {
        // The device object is looked up at each send rather than captured, so the options hold no
        // pointer to it.
        CHartDevice::GetInstance(true)->SendHartCmd(line.command, &block, line.subCommand);
    };
    options.afterAnswer = [refreshPages =
                               std::move(refreshPages)](const kv::appkit::ConsoleLine& line) {
        // Runs before the refresh so that the pages are redrawn after the command's data has been
        // processed.
        kv::devframework::PostProcessCommandData(line.command);
        if (refreshPages && RefreshesPages(line.command)) {
            refreshPages();
        }
    };
    options.formatResponse = &PallasConsoleResponse;
    return options;
}

}  // namespace kv::pallas
