/*
 * Turns device variables into the Communication page's texts and lamp states, and runs its read
 * cycle. ReadCommunicationValues walks the field table in order, FieldText converts each variable
 * according to its kind, and JoinLampStates splits the join status into lamps. ReadCycle does not
 * take values from the command block: it sends the commands, then reads the variables afresh and
 * passes them to the view. The view's timer is stopped for the whole cycle.
 */
#include "status/CommunicationModel.h"

#include "device/CHartDevice.h"
#include "kv/hartcmds/support/StringPrintf.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "startup/PallasCommon.h"
#include "status/PageValues.h"

namespace kv::pallas {

namespace {

// The row order is part of the contract with the page, whose boxes pick fields by index: row 9,
// "Generated packets", opens "Wireless Statistics". Inserting a row shifts all later ones, so the
// page's group ranges and kCommunicationFields must change with it.
constexpr std::array<CommunicationField, kCommunicationFields> kFields{{
    {"Wireless Mode", "wireless_mode", CommunicationKind::WirelessMode},
    {"Join Mode", "join_mode", CommunicationKind::JoinMode},
    {"Join Duty Cycle", "wireless_duty_cycle", CommunicationKind::DutyCycle},
    {"Join Time", "last_join_time", CommunicationKind::Integer},
    {"Advertisement Count", "number_of_advertising_packets", CommunicationKind::FirstByte},
    {"Neighbor Count", "number_of_available_neighbors", CommunicationKind::FirstByte},
    {"Join Attempts", "number_of_join_attempts", CommunicationKind::FirstByte},
    {"Burst Service Requested", "burst_service_requested", CommunicationKind::BurstService},
    {"Burst Service Granted", "burst_service_granted", CommunicationKind::BurstService},
    {"Generated packets", "generated_packets", CommunicationKind::Integer},
    {"Terminated packets", "terminated_packets", CommunicationKind::Integer},
    {"CRC errors", "detected_crc_errors", CommunicationKind::Integer},
    {"DLL failures", "detected_dll_mic_failures", CommunicationKind::FirstByte},
    {"NL(Session) failures", "detected_nl_mic_failures", CommunicationKind::FirstByte},
    {"Nouce Counter Values", "not_received_nonce_counter_values", CommunicationKind::Integer},
    {"STX Count", "variable_STX_count", CommunicationKind::Integer},
    {"ACK Count", "variable_ACK_count", CommunicationKind::Integer},
    {"BACK Count", "variable_BACK_count", CommunicationKind::Integer},
    {"STX Sent", "STX_message_count", CommunicationKind::Integer},
    {"ACK Received", "ACK_message_count", CommunicationKind::Integer},
    {"OSTX Received", "OSTK_message_count", CommunicationKind::Integer},
    {"OACK Received", "OACK_message_count", CommunicationKind::Integer},
    {"BACK Received", "BACK_message_count", CommunicationKind::Integer},
    {"Parity Errors Received", "parity_error_count", CommunicationKind::Integer},
    {"Framing Errors Received", "framing_error_count", CommunicationKind::Integer},
    {"CheckByte Errors Received", "checkbyte_error_count", CommunicationKind::Integer},
    {"Gap Errors Received", "gap_error_count", CommunicationKind::Integer},
}};

constexpr std::uint32_t kGreen = 0x00FF00;
constexpr std::uint32_t kYellow = 0xFFFF00;
constexpr std::uint32_t kRed = 0xFF0000;

// Bit 1 of the join status has no lamp.
constexpr std::array<JoinLamp, kJoinLamps> kLamps{{
    {"Wireless Signal Found", 0, kGreen},
    {"Wireless Time Sychronized", 2, kGreen},
    {"WirelessHart Signal Identified", 3, kGreen},
    {"Network Admission Requested", 4, kGreen},
    {"Join Retrying", 5, kYellow},
    {"Join Failed", 6, kRed},
    {"Network Security Clearance Granted", 7, kGreen},
    {"Network Joined", 8, kGreen},
    {"Network Bandwidth Requested", 9, kGreen},
    {"Join Complete", 10, kGreen},
}};

// The position is the mode number, so mode 4 reads "Operational".
constexpr std::array<const char*, 7> kWirelessModes = {
    "Idle",        "Active search", "Negotiating", "Quarantined",
    "Operational", "Suspended",     "Deep sleep"};

constexpr float kDutyCycleScale = 0.39216F;

// The read cycle's commands in order: command and sub-command (-1: none).
constexpr std::pair<int, int> kReads[] = {{31, 779}, {174, -1}, {95, -1}, {150, -1}};

// A value outside the table is shown as its number instead of being used as an index: with seven
// texts, 6 gives the last one and 7 gives "7". Negative values take the same way out.
template <std::size_t N>
std::string TextOf(const std::array<const char*, N>& texts, int value) {
    return value >= 0 && value < static_cast<int>(N) ? texts[static_cast<std::size_t>(value)]
                                                     : std::to_string(value);
}

std::string FieldText(const CommunicationField& field) {
    switch (field.kind) {
        case CommunicationKind::WirelessMode:
            return WirelessModeText(PageByte(field.variable));
        case CommunicationKind::JoinMode:
            return JoinModeText(PageByte(field.variable));
        case CommunicationKind::DutyCycle:
            return DutyCycleText(PageByte(field.variable));
        case CommunicationKind::FirstByte:
            return std::to_string(PageByte(field.variable));
        case CommunicationKind::BurstService:
            // Scaled as a float and widened only for the variable argument list: an integer of
            // 1500 shows as "1.5".
            return kv::hartcmds::StringPrintf(
                "%0.1f",
                static_cast<double>(static_cast<float>(PageInteger(field.variable)) * kMilli));
        // Leaves the switch for the plain integer return below, which also gives a result for a
        // kind that matches no case.
        case CommunicationKind::Integer:
            break;
    }
    return std::to_string(PageInteger(field.variable));
}

}  // namespace

const std::array<CommunicationField, kCommunicationFields>& CommunicationFields() {
    return kFields;
}

const std::array<JoinLamp, kJoinLamps>& JoinLamps() {
    return kLamps;
}

std::string WirelessModeText(int mode) {
    return TextOf(kWirelessModes, mode);
}

std::string JoinModeText(int mode) {
    return TextOf(kJoinModes, mode);
}

// Examples: 0 gives "0.0", 128 gives 50.196 and so "50.2", and 255 gives "100.0".
std::string DutyCycleText(std::uint8_t duty) {
    return kv::hartcmds::StringPrintf(
        "%0.1f", static_cast<double>(static_cast<float>(duty) * kDutyCycleScale));
}

std::array<bool, kJoinLamps> JoinLampStates(std::uint32_t joinStatus) {
    std::array<bool, kJoinLamps> lit{};
    for (std::size_t k = 0; k < kLamps.size(); ++k) {
        // The shift binds tighter than the mask, so this moves the lamp's bit to position 0 and
        // tests it. A status of 0x105 has bits 0, 2 and 8 set and lights lamps 0, 1 and 7, the
        // last being "Network Joined".
        lit[k] = (joinStatus >> kLamps[k].bit & 1U) != 0;
    }
    return lit;
}

CommunicationValues ReadCommunicationValues() {
    CommunicationValues values;
    // Appended in table order, which lets the page match text f to edit f without carrying names
    // along.
    for (const CommunicationField& field : kFields) {
        values.fields.push_back(FieldText(field));
    }
    // Made unsigned so that the shifts in JoinLampStates work on plain bits, with no sign to
    // extend.
    values.lamps = JoinLampStates(static_cast<std::uint32_t>(PageInteger("join_status")));
    return values;
}

void CommunicationModel::ReadCycle() {
    // Must come before the commands. A modal box runs its own event loop, and a tick delivered
    // there would start a second cycle inside this one.
    m_view.SetReadTimer(false);
    // A failure's box is modal: the next cycle is armed only after it is closed.
    SendShowingFailure([](CmdCtrlBlock& block) {
        CHartDevice* device = CHartDevice::GetInstance(true);
        // The four commands go out in table order and share one control block; -1 is passed on
        // where a command has no sub-command.
        for (const auto& [command, subCommand] : kReads) {
            device->SendHartCmd(command, &block, subCommand);
        }
    });
    // Outside the guarded send, so the page is updated after a failed cycle too, with whatever the
    // variables hold by then.
    m_view.ShowValues(ReadCommunicationValues());
    // Armed whether or not the commands succeeded, so one failed cycle does not end the polling.
    m_view.SetReadTimer(true);
}

}  // namespace kv::pallas
