// Kv65cd, the PALLAS adapter's map: it loads from both forms, holds every name the adapter's
// program looks up, and agrees with the simulated adapter on every command. The round trip is
// one table: the library builds each request, the real server sends it over a pseudo-terminal,
// the model answers from its own tables, and the library unpacks the model's values.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "KvMemoryLayout.h"
#include "MapRoundTrip.h"
#include "PallasMemory.h"
#include "PallasModel.h"
#include "SimulatedLineFixture.h"
#include "device/CHartDevice.h"
#include "io/CHartIoLink.h"
#include "kv/hartcmds/commands/CHartCannedCmdMap.h"
#include "kv/hartcmds/commands/CHartCmdMap.h"
#include "kv/hartcmds/commands/CHartCmdXmlLoader.h"

namespace kv::devframework::test {
namespace {

// KV_DEVICES_FOLDER is a macro that must be defined when this is compiled, so the location of the
// map files is fixed at build time. The load test appends a file name to this path, while the
// round trip hands the whole folder to ConnectWithMap.
std::filesystem::path DevicesFolder() {
    return std::filesystem::path(KV_DEVICES_FOLDER);
}

// Every name the adapter's program, its report and its hidden positioner pages look up.
const std::vector<std::string>& InventoryNames() {
    // A lambda called on the spot lets the list be const although loops fill most of it. As a
    // function-local static it is built once, on the first call, and the reference returned stays
    // valid for both parameter runs of the load test.
    static const std::vector<std::string> names = [] {
        // These strings are lookup keys, so case, spaces and spelling count: pv_URV and PV_URV are
        // separate entries, and so are loop_idle_time and loop_idle_time_setting. A spelling
        // tidied here alone would no longer be the name that the map is asked for.
        std::vector<std::string> n{
            "MfgID", "DeviceType", "Preambles", "CmdRev", "TxRev", "SWRev", "HWRev", "Flags",
            "DeviceID", "NumOfPreambles", "NumOfDeviceVariables", "config_change_count",
            "SubCmdNum", "SubCmdNumEx", "SubCmdPacketLength", "Tag", "Descriptor", "Message",
            "longTag", "Date", "AssyNumber", "Signal", "PV", "pv_Units", "SV", "SV Units", "TV",
            "TV Units", "QV", "QV Units", "Signal Percent", "device_specific_status",
            "extended_device_status", "device_operate_mode", "standardized_status_0",
            "standardized_status_1", "analog_channel_saturated", "standardized_status_2",
            "standardized_status_3", "global_alert_status", "alert_reserved", "alert_index",
            "battery_capacity", "battery_low_voltage_threshold",
            "battery_Critical_voltage_threshold", "battery_last_changed_date", "dev_power_status",
            "battery_life_remaining", "battery_discharge_rate", "battery_capacity_used",
            "battery_capacity_remaining", "battery_counters_reset_control_code", "wireless_mode",
            "join_status", "join_mode", "join_shed_time", "network_id", "join_key_1", "join_key_2",
            "join_key_3", "join_key_4", "radio_power_output1", "dust_otap_setting",
            "radio_reset_control_code", "advertising_period", "number_of_neighbors",
            "wireless_duty_cycle", "last_join_time", "number_of_advertising_packets",
            "number_of_available_neighbors", "number_of_join_attempts", "burst_service_requested",
            "burst_service_granted", "generated_packets", "terminated_packets",
            "detected_crc_errors", "not_received_nonce_counter_values", "detected_dll_mic_failures",
            "detected_nl_mic_failures", "variable_STX_count", "variable_ACK_count",
            "variable_BACK_count", "STX_message_count", "ACK_message_count", "OSTK_message_count",
            "OACK_message_count", "BACK_message_count", "parity_error_count", "framing_error_count",
            "checkbyte_error_count", "gap_error_count", "io_card", "io_channel", "user_password",
            "Pressure Units", "adapter_power", "loop_power_mode", "loop_turn_on_time_setting",
            "loop_idle_time_setting", "loop_turn_on_time", "loop_idle_time",
            "loop_connect_estimated_percent", "loop_switch_cutoff_en", "loop_switch_cutoff_voltage",
            "master_mode", "retry_count", "scan_on_power_up_enable_code", "start_poll_address",
            "End_poll_address", "sub_dev_time_sync_enable_code", "PollingAddress",
            "loop_current_mode", "max_num_of_io_card", "max_num_of_channels_per_io",
            "max_num_of_sub-devs_per_channel", "detected_dev_num", "max_num_of_delayed",
            "sub_device_count", "number_of_burst_message_supported", "burst_message_number",
            "dummy_variable", "auto_burst_mode", "auto_burst_type", "burst_trigger_mode_code",
            "trigger_value", "burst_max_update_time", "dev_var_class_for_trigger_value",
            "units_code", "number_of_event_message_supported", "event_number", "sub_dev_index_map",
            "country_code", "si_control", "write_protect_mode", "Write Protect Code",
            "dev_var_code", "dev_var_units_code", "device_serial_num", "device_mac_address",
            "software_revision_internal", "software_bootloader_revision", "software_build_string",
            "wireless_module_manufacturer_id", "wireless_module_device_type",
            "wireless_module_transmitter_revision", "wireless_module_software_revision",
            "wireless_module_hardware_revision", "Transfer Function", "Damping", "pv_URV", "pv_LRV",
            "var0_fault_current_upper", "var0_fault_current_lower", "var0_prop_current_upper",
            "var0_prop_current_lower", "current_date", "current_time1", "system_uptime",
            "CurrentStatus", "HistoryStatus", "Busy Flag",
            // hidden positioner paths
            "Device Mode", "Device Submode", "Setpoint Type", "Setpoint Value", "Manual Setpoint",
            "Position", "Signal Setpoint", "Bumpless Required", "Bumpless Speed",
            "Position Rate Limits Enabled Lower", "Position Rate Limits Enabled Upper",
            "Position Rate Limits", "Lower Position Stop", "Raw Position", "Upper Position Stop",
            "Raw Signal", "Scaled Temperature", "Scaled Lowest Temperature",
            "Scaled Highest Temperature", "PWM output", "ipValue_IPOut", "Pressure", "Total Travel",
            "Number of Cycles", "Time Open", "Time Closed", "Time Near", "OptionConfig",
            "adj_OpenStopAdj", "Stop Low High Flag", "Air Action", "PIDData Selector",
            "Position Limits Protected", "PIDData P", "PIDData I", "PIDData D", "PIDData PADJ",
            "PIDData DEADZONE", "PIDData BETA", "PIDData NONLIN1", "PIDData POS_COMP",
            "Default Supply Pressure", "Tune Flags", "Supply Pressure", "Tune Aggressiveness",
            "Calibration Value", "Calibration Sensor", "Calibration Type", "Actuator Pressure 1",
            "Actuator Pressure 2", "IP Pressure", "Tight Shut Off", "Tight Shutoff Enabled",
            "Position Limits Lower", "Position Limits Enabled Lower", "Position Limits Upper",
            "Position Limits Enabled Upper", "Near Position", "Position Error Band",
            "Position Error 1 time", "Position Error 2 time", "High Signal", "Low Signal", "PV_LRV",
            "PV_URV", "Position Error 1 enable", "Position Error 2 enable", "SP Characterization",
            "DO1 Function", "DO1 Value", "DO1 Normal State", "DO2 Function", "DO2 Value",
            "DO2 Normal State", "Input Switch Flag", "Charact Xpoint", "Charact Ypoint",
            "Speed Level", "Param3", "Diagnostic Data", "Number Of Samples", "MemoryAddress",
            "Curve Select", "Scaled Lower Spring Range", "Scaled Upper Spring Range",
            "ConfigFlagsArray", "EXT Start Position", "EXT Stop Position"};
        // Appends one name per index to n, which is captured by reference, so the calls below must
        // run before n is returned. Both ends are included: (p, 0, 19) gives twenty names. A last
        // below first would add nothing.
        const auto indexed = [&n](const char* pattern, int first, int last) {
            for (int i = first; i <= last; ++i) {
                // The longest pattern below is under fifty characters, so 96 leaves ample room.
                // snprintf would cut a longer name instead of overrunning the buffer, and the test
                // would then look for the shortened name.
                char name[96];
                // The pattern itself is the format string, so it must hold exactly one conversion,
                // and that one must take an int. A literal percent sign in a name would have to be
                // doubled.
                std::snprintf(name, sizeof name, pattern, i);
                n.emplace_back(name);
            }
        };
        // Six patterns over indexes 0 to 19 give 120 names. The range matches the twenty
        // zRead_Alert_Details_ commands in InventoryCanned, so the two have to change together.
        for (const char* p : {"alert_index%d", "alert_status%d", "alert_start_date_%d",
                              "alert_start_time_%d", "alert_stop_date_%d", "alert_stop_time_%d"}) {
            indexed(p, 0, 19);
        }
        // The lookup table counts from 1, unlike the alert, slot, burst and event families, which
        // count from 0. Its 32 points are shared out among eight canned reads and eight canned
        // writes.
        for (const char* p :
             {"pv_lookup_ma_value%d", "pv_lookup_eng_value%d", "pv_lookup_index%d"}) {
            indexed(p, 1, 32);
        }
        // The plain slot names cover 0 to 7, while the clones in the next list exist for slots 0
        // and 7. The rows depend on both: canned_burst_slots writes 246 and 9 through the clones,
        // and canned_burst_config reads them back through device_var_slot0 and device_var_slot7.
        for (const char* p : {"device_var_slot%d"}) {
            indexed(p, 0, 7);
        }
        // The last number in each name is the burst message, 0 to 2, in step with the value 3 that
        // the burst_config row expects for number_of_burst_message_supported. In
        // device_var_slot7_clone_2 the 7 is therefore the slot and the 2 is the message.
        for (const char* p :
             {"burst_setting_sub_dev_index_map_%d", "burst_update_time_clone_%d",
              "burst_max_update_time_clone_%d", "burst_mode_control_clone_%d",
              "burst_mode_command_clone_%d", "burst_trigger_mode_code_clone_%d",
              "trigger_value_clone_%d", "dev_var_class_for_trigger_value_clone_%d",
              "units_code_clone_%d", "burst_message_slot_device_variable_clone_%d",
              "burst_message_slot_dev_var_units_code_clone_%d",
              "burst_message_slot_dev_var_status_clone_%d", "burst_message_slot_date_clone_%d",
              "burst_message_slot_time_clone_%d", "device_var_slot0_clone_%d",
              "device_var_slot7_clone_%d"}) {
            indexed(p, 0, 2);
        }
        // One set per event, 0 to 11, in step with the value 12 that the event_summary row expects
        // for number_of_event_message_supported. MAX_UDPATE_PERIOD is spelled this way in the rows
        // as well, so it has to stay the same in both places.
        for (const char* p :
             {"event_mask_%d", "EVENT_NOTIFICATION_RETRY_TIME_%d", "EVENT_DEBOUNCE_INTERVAL_%d",
              "MAX_UDPATE_PERIOD_%d", "event_control_code_%d", "event_status_notification_%d",
              "sub_dev_index_map_%d", "DATE_OF_FIRST_UNACK_EVENT_%d",
              "TIME_OF_FIRST_UNACK_EVENT_ASCII_%d", "config_change_count_%d", "command_48_data_%d",
              "trigger_time_of_first_event_%d"}) {
            indexed(p, 0, 11);
        }
        // The part id1 is constant in these names and the trailing number picks the sub-device.
        // The canned_extended row shows this: the command ending in _2 fills subdev_id1_dev_tag_2
        // and the other names ending in _2.
        for (const char* p :
             {"subdev_id1_polling_address_%d", "subdev_id1_dev_tag_%d", "subdev_id1_long_tag_%d",
              "subdev_id1_manuf_id_%d", "subdev_id1_dev_type_%d", "subdev_id1_dev_id_%d",
              "subdev_id1_univ_cmd_rev_%d"}) {
            indexed(p, 1, 8);
        }
        // These are the per-slot names for slots 0 to 7. The names without a suffix in the first
        // list hold one slot at a time, chosen by PIDData Selector: the pid_slot row sends
        // selector 2 and expects its result in plain PIDData P.
        for (const char* p : {"PIDData P_%d", "PIDData I_%d", "PIDData D_%d", "PIDData PADJ_%d",
                              "PIDData DEADZONE_%d", "PIDData BETA_%d", "PIDData POS_COMP_%d",
                              "PIDData NOLIN1_%d"}) {
            indexed(p, 0, 7);
        }
        return n;
    }();
    return names;
}

// Builds the names of the canned commands, which are found by name instead of by number. Each name
// is a stem that already ends in its separator, followed by an index, so the stems must keep their
// trailing underscore and their inner spaces exactly.
std::vector<std::string> InventoryCanned() {
    std::vector<std::string> n;
    const auto indexed = [&n](const std::string& stem, int first, int last) {
        for (int i = first; i <= last; ++i) {
            n.push_back(stem + std::to_string(i));
        }
    };
    indexed("zRead_Alert_Details_", 0, 19);
    // Eight commands cover the 32 lookup points, four to each, so command k holds points 4k-3 to
    // 4k. The rows follow this: command 2 carries points 5 to 8, and command 8 returns
    // pv_lookup_index32.
    indexed("zRead Primary variable LUT Values_", 1, 8);
    indexed("zWrite Primary variable LUT Values_", 1, 8);
    // Nine stems for three burst messages give 27 names. Not all of them start with z, and the two
    // sub_device map stems here differ from the event ones further down by the words "for burst
    // setting", so one cannot stand in for the other.
    for (const char* stem :
         {"Read sub_device to Burst message Map for burst setting_",
          "zRead Burst Mode Configuration_", "zRead Burst Mode Configuration-fast_",
          "zRead Last Burst message Details_",
          "Write sub_device to Burst message Map for burst setting_", "zWrite Burst Period_",
          "zWrite Burst Device Variables_", "zWrite Burst Mode Command Number_",
          "zWrite Burst Mode Control_"}) {
        indexed(stem, 0, 2);
    }
    // Sub-devices count from 1 here, like the subdev_id1_ variables these commands fill. The range
    // reaches 8 although the simulated adapter reports a sub_device_count of 2, because the map
    // has to hold the commands whether or not a sub-device is present.
    indexed("zRead Identity Summary Sub-Device_", 1, 8);
    indexed("zRead Sub-Device Extended Info_", 1, 8);
    // Seven stems for events 0 to 11 give 84 names. The same index ends the variable names: the
    // command ending in _5 writes EVENT_NOTIFICATION_RETRY_TIME_5 and its neighbours, which the
    // summary command ending in _5 then reads back.
    for (const char* stem :
         {"zRead Event Notification Summary_", "Read sub_device to Burst message Map_",
          "zRead193 Event Notification Summary_", "Write sub_device to Burst message Map_",
          "zWrite Event Notification Timing_", "zWrite Event Notification Bit Mask_",
          "zWrite Event Notification Control_"}) {
        indexed(stem, 0, 11);
    }
    return n;
}

// The parameter is the file extension with its dot, so one test body checks both stored forms of
// the map against the same lists. A name present in one form and absent from the other fails just
// that form's run.
class Kv65cdLoadTest : public ::testing::TestWithParam<const char*> {};

TEST_P(Kv65cdLoadTest, LoadsWithEveryNameCommandAndCannedCommand) {
    // A fresh map for each parameter run, so nothing loaded from the .xml form can satisfy a
    // lookup meant for the .kvx form.
    CHartCmdMap map;
    // A fatal failure inside a helper ends only the helper. This wrapper ends the test too, so the
    // lookups below do not run on a map that failed to load. The std::string around the stem is
    // needed because two character pointers cannot be added; the result is, for example,
    // Kv65cd.xml.
    ASSERT_NO_FATAL_FAILURE(
        ExpectMapLoadsWith(map, (DevicesFolder() / (std::string("Kv65cd") + GetParam())).string(),
                           InventoryNames(), InventoryCanned()));
    // The check is EXPECT with the number streamed, so one run lists all the missing commands
    // instead of stopping at the first. This loop asks for the number alone; the sub-commands of
    // 31 are looked up separately below.
    for (const int cmd :
         {0,   1,   2,   3,   6,   7,   11,  12,  13,  15,  16,  17,  18,  19,  20,  22,  31,  34,
          35,  38,  41,  42,  44,  47,  48,  53,  74,  87,  88,  95,  101, 104, 105, 119, 128, 129,
          130, 133, 134, 135, 136, 137, 138, 139, 140, 141, 142, 143, 144, 145, 146, 147, 149, 150,
          154, 155, 157, 159, 160, 161, 163, 165, 166, 167, 168, 169, 170, 171, 172, 173, 174, 175,
          179, 180, 181, 183, 185, 189, 190, 193, 200, 201, 216, 249, 251, 253}) {
        EXPECT_NE(map.FindHartCmdInfoFor(cmd, false), nullptr) << cmd;
    }
    // Command 31 carries extended command numbers, which are too large for the one-byte command
    // field: the smallest here is 512. They are therefore found by the pair of 31 and sub-command.
    // Each of these thirteen also has at least one row in the round trip.
    for (const int sub : {512, 513, 768, 769, 770, 771, 772, 773, 774, 779, 797, 798, 64512}) {
        EXPECT_NE(map.FindHartCmdInfoFor(31, sub, false), nullptr) << sub;
    }
    // Both call forms of the numbers that two code paths send.
    for (const int cmd : {167, 169, 170, 171}) {
        // The rows send 170 both without a sub-command and with 189, and expect Default Supply
        // Pressure to be 40 either way; 167 and 169 are likewise sent with -1 and with 0. The
        // entry found for the bare number must therefore not be one that is split into
        // sub-commands.
        EXPECT_FALSE(map.FindHartCmdInfoFor(cmd, true)->HasSubCmds()) << cmd;
    }
}

// The generator skips the first character because a GoogleTest name may not contain a dot, so
// ".xml" becomes the suffix xml. An extension given without its dot would lose its first letter
// instead.
INSTANTIATE_TEST_SUITE_P(Forms, Kv65cdLoadTest, ::testing::Values(".xml", ".kvx"),
                         [](const auto& info) { return std::string(info.param + 1); });

// ---- the round trip ------------------------------------------------------------------------

using Row = MapRow;

// In table order: reads of the model's values, writes, then the reads that show them.
std::vector<Row> Rows() {
    // A row holds its name, command, sub-command, canned name, the texts to set before sending and
    // the values expected after. A sub-command of -1 means none. A canned row has -1 for both
    // numbers and gives the name instead. Inputs are texts, as "1.5"; expected values are doubles
    // or strings, so integers must be written as 4.0 or wrapped in double(). An empty expectation
    // list checks no value for that row. Rows share one adapter, so moving one changes what later
    // rows read.
    return {
        {"identity",
         0,
         -1,
         nullptr,
         {},
         {{"MfgID", 101.0}, {"DeviceType", 205.0}, {"CmdRev", 7.0}, {"NumOfDeviceVariables", 4.0}}},
        {"pv", 1, -1, nullptr, {}, {{"pv_Units", 39.0}}},
        {"current", 2, -1, nullptr, {}, {}},
        {"dynamic",
         3,
         -1,
         nullptr,
         {},
         {{"SV Units", 58.0}, {"TV Units", 32.0}, {"QV Units", 58.0}}},
        {"loop_config", 7, -1, nullptr, {}, {{"PollingAddress", 0.0}, {"loop_current_mode", 1.0}}},
        {"message", 12, -1, nullptr, {}, {{"Message", std::string("SIMULATED PALLAS")}}},
        {"tag",
         13,
         -1,
         nullptr,
         {},
         {{"Tag", std::string("PALLAS1")}, {"Descriptor", std::string("WIRELESS ADAPTER")}}},
        {"identity_by_tag", 11, -1, nullptr, {}, {{"DeviceID", double(0x00A105)}}},
        {"output",
         15,
         -1,
         nullptr,
         {},
         {{"Write Protect Code", 0.0},
          {"pv_URV", 20.0},
          {"pv_LRV", 4.0},
          {"pv_range_units", 39.0}}},
        {"assembly", 16, -1, nullptr, {}, {{"AssyNumber", double(0x0A0B0C)}}},
        {"long_tag", 20, -1, nullptr, {}, {{"longTag", std::string("PALLAS WIRELESS ADAPTER")}}},
        {"status48",
         48,
         -1,
         nullptr,
         {},
         {{"extended_device_status", 0.0}, {"standardized_status_3", 0.0}}},
        {"io_system",
         74,
         -1,
         nullptr,
         {},
         {{"max_num_of_io_card", 1.0},
          {"detected_dev_num", 2.0},
          {"master_mode", 1.0},
          {"retry_count", 3.0}}},
        {"wired_slave", 95, -1, nullptr, {}, {}},
        {"burst_config",
         105,
         -1,
         nullptr,
         {{"burst_message_number", "0"}},
         {{"number_of_burst_message_supported", 3.0},
          {"burst_mode_command", 3.0},
          {"device_var_slot1", 1.0},
          {"burst_update_time", 1920000.0}}},
        {"event_summary",
         115,
         -1,
         nullptr,
         {{"event_number", "1"}},
         {{"number_of_event_message_supported", 12.0},
          {"EVENT_NOTIFICATION_RETRY_TIME", 256000.0},
          {"MAX_UDPATE_PERIOD", 115200000.0}}},
        {"adapter_power", 128, -1, nullptr, {}, {{"adapter_power", 4.0}}},
        {"power_applied", 130, -1, nullptr, {}, {{"adapter_power_applied", 4.0}}},
        {"sub_device_count", 133, -1, nullptr, {}, {{"sub_device_count", 2.0}}},
        {"scan_settings",
         134,
         -1,
         nullptr,
         {},
         {{"scan_on_power_up_enable_code", 1.0}, {"End_poll_address", 15.0}}},
        {"procedure_status", 136, -1, nullptr, {}, {}},
        {"switches", 137, -1, nullptr, {}, {{"DO1 Value", 0.0}}},
        {"refresh", 138, -1, nullptr, {}, {}},
        {"travel", 139, -1, nullptr, {}, {{"Number of Cycles", 0.0}}},
        {"scan_state", 140, -1, nullptr, {}, {{"sub_device_scan_active", 1.0}}},
        {"write_protect", 142, -1, nullptr, {}, {{"write_protect_mode", 0.0}}},
        {"auto_burst", 144, -1, nullptr, {}, {{"auto_burst_mode", 0.0}}},
        {"loop_power",
         146,
         -1,
         nullptr,
         {},
         {{"loop_power_mode", 1.0},
          {"loop_turn_on_time_setting", 64000.0},
          {"loop_idle_time", 320000.0},
          {"loop_switch_cutoff_voltage", 6.5}}},
        {"wired_errors", 150, -1, nullptr, {}, {{"parity_error_count", 0.0}}},
        {"loop_estimate", 154, -1, nullptr, {}, {{"loop_connect_estimated_percent", 200.0}}},
        {"otap", 159, -1, nullptr, {}, {{"dust_otap_setting", 0.0}}},
        {"alerts",
         161,
         -1,
         nullptr,
         {{"alert_index0", "0"}, {"alert_index1", "1"}, {"alert_index19", "19"}},
         {{"global_alert_status", 0.0}, {"alert_index19", 19.0}, {"alert_status19", 0.0}}},
        {"summary", 163, -1, nullptr, {}, {{"global_alert_status", 0.0}, {"wireless_mode", 1.0}}},
        {"battery",
         165,
         -1,
         nullptr,
         {},
         {{"battery_capacity", 19000.0},
          {"battery_low_voltage_threshold", 7.2},
          {"battery_Critical_voltage_threshold", 6.0},
          {"dev_power_status", 0.0}}},
        {"serial", 168, -1, nullptr, {}, {{"device_serial_num", std::string("PAL-000A105")}}},
        {"open_stop", 169, -1, nullptr, {}, {{"adj_OpenStopAdj", 100.0}}},
        {"open_stop_positioner_form", 169, 0, nullptr, {}, {{"adj_OpenStopAdj", 100.0}}},
        {"loop_limits",
         170,
         -1,
         nullptr,
         {},
         {{"var0_fault_current_upper", 21.75},
          {"var0_prop_current_lower", 3.8},
          {"Default Supply Pressure", 40.0}}},
        {"loop_limits_positioner_form", 170, 189, nullptr, {}, {{"Default Supply Pressure", 40.0}}},
        {"pid_slot",
         216,
         -1,
         nullptr,
         {{"PIDData Selector", "2"}},
         {{"PIDData P", 122.0}, {"PIDData DEADZONE", 82.0}}},
        {"channel_stats",
         174,
         -1,
         nullptr,
         {{"io_card", "0"}, {"io_channel", "0"}},
         {{"io_card", 0.0}}},
        {"stop_flags", 179, -1, nullptr, {}, {{"Air Action", 0.0}}},
        {"time", 190, -1, nullptr, {}, {}},
        {"diagnostic_data", 193, -1, nullptr, {}, {{"Number Of Samples", 0.0}}},
        {"option_config", 200, -1, nullptr, {}, {}},
        {"pressures", 201, -1, nullptr, {}, {{"Supply Pressure", 40.0}, {"IP Pressure", 9.0}}},
        {"device_mode", 249, -1, nullptr, {}, {{"Device Mode", 3.0}}},
        {"busy_flag", 251, -1, nullptr, {}, {{"Busy Flag", 0.0}}},
        {"country", 31, 512, nullptr, {}, {{"country_code", double(0x5553)}, {"si_control", 0.0}}},
        {"join_status", 31, 769, nullptr, {}, {{"wireless_mode", 1.0}}},
        {"advertise", 31, 770, nullptr, {}, {{"advertising_period", 128000.0}}},
        {"join_mode", 31, 772, nullptr, {}, {{"join_mode", 2.0}, {"join_shed_time", 115200000.0}}},
        {"network_id", 31, 774, nullptr, {}, {{"network_id", 1229.0}}},
        {"health",
         31,
         779,
         nullptr,
         {},
         {{"wireless_duty_cycle", 26.0}, {"number_of_join_attempts", 1.0}}},
        {"radio_power", 31, 798, nullptr, {}, {{"radio_power_output1", 10.0}}},
        {"firmware",
         31,
         64512,
         nullptr,
         {},
         {{"software_revision_internal", 312.0},
          {"wireless_module_device_type", double(0xE0A3)},
          {"software_build_string", std::string("2026-11-30")}}},
        // writes, each echoed
        {"write_message",
         17,
         -1,
         nullptr,
         {{"Message", "ROUND TRIP"}},
         {{"Message", std::string("ROUND TRIP")}}},
        {"write_tag",
         18,
         -1,
         nullptr,
         {{"Tag", "RT1"}, {"Descriptor", "TABLE"}},
         {{"Tag", std::string("RT1")}}},
        {"write_assembly", 19, -1, nullptr, {{"AssyNumber", "4660"}}, {{"AssyNumber", 4660.0}}},
        {"write_long_tag",
         22,
         -1,
         nullptr,
         {{"longTag", "round trip long tag, 32 letters."}},
         {{"longTag", std::string("round trip long tag, 32 letters.")}}},
        {"write_damping", 34, -1, nullptr, {{"Damping", "1.5"}}, {{"Damping", 1.5}}},
        {"write_range",
         35,
         -1,
         nullptr,
         {{"pv_range_units", "39"}, {"pv_URV", "18"}, {"pv_LRV", "5"}},
         {{"pv_URV", 18.0}}},
        {"write_units", 44, -1, nullptr, {{"pv_Units", "39"}}, {{"pv_Units", 39.0}}},
        {"write_transfer",
         47,
         -1,
         nullptr,
         {{"Transfer Function", "4"}},
         {{"Transfer Function", 4.0}}},
        {"write_tv_units",
         53,
         -1,
         nullptr,
         {{"dev_var_code", "2"}, {"dev_var_units_code", "33"}},
         {{"dev_var_units_code", 33.0}}},
        {"write_master", 87, -1, nullptr, {{"master_mode", "0"}}, {{"master_mode", 0.0}}},
        {"write_retries", 88, -1, nullptr, {{"retry_count", "4"}}, {{"retry_count", 4.0}}},
        {"write_trigger",
         104,
         -1,
         nullptr,
         {{"burst_message_number", "1"},
          {"burst_trigger_mode_code", "2"},
          {"dev_var_class_for_trigger_value", "0"},
          {"units_code", "0"},
          {"trigger_value", "7.5"}},
         {{"trigger_value", 7.5}}},
        {"write_power", 129, -1, nullptr, {{"adapter_power", "5"}}, {{"adapter_power", 5.0}}},
        {"write_scan",
         135,
         -1,
         nullptr,
         {{"scan_on_power_up_enable_code", "0"},
          {"start_poll_address", "2"},
          {"End_poll_address", "9"},
          {"sub_dev_time_sync_enable_code", "1"}},
         {{"End_poll_address", 9.0}}},
        {"write_auto_burst",
         145,
         -1,
         nullptr,
         {{"auto_burst_mode", "3"}, {"auto_burst_type", "1"}},
         {{"auto_burst_mode", 3.0}}},
        {"write_loop_power",
         147,
         -1,
         nullptr,
         {{"loop_power_mode", "2"},
          {"loop_turn_on_time_setting", "96000"},
          {"loop_idle_time_setting", "32000"},
          {"loop_switch_cutoff_en", "0"},
          {"loop_switch_cutoff_voltage", "7.25"}},
         {{"loop_switch_cutoff_voltage", 7.25}}},
        {"write_setpoint",
         155,
         -1,
         nullptr,
         {{"Setpoint Type", "1"}, {"Setpoint Value", "60"}, {"Manual Setpoint", "60"}},
         {{"Setpoint Value", 60.0}}},
        {"clear_alert", 157, -1, nullptr, {{"alert_index", "3"}}, {{"alert_index", 3.0}}},
        {"write_otap",
         160,
         -1,
         nullptr,
         {{"dust_otap_setting", "1"}},
         {{"dust_otap_setting", 1.0}}},
        {"write_battery",
         166,
         -1,
         nullptr,
         {{"battery_counters_reset_control_code", "1"},
          {"battery_capacity", "17000"},
          {"battery_low_voltage_threshold", "7.5"},
          {"battery_Critical_voltage_threshold", "6.25"}},
         {{"battery_capacity", 17000.0}}},
        {"write_battery_date", 167, -1, nullptr, {}, {}},
        {"write_battery_date_positioner_form", 167, 0, nullptr, {}, {}},
        {"write_loop_limits",
         171,
         -1,
         nullptr,
         {{"var0_fault_current_upper", "22"},
          {"var0_fault_current_lower", "3.5"},
          {"var0_prop_current_upper", "20.25"},
          {"var0_prop_current_lower", "3.75"}},
         {{"var0_fault_current_upper", 22.0}}},
        {"write_limits",
         172,
         -1,
         nullptr,
         {{"Position Limits Lower", "2"}, {"Position Limits Upper", "98"}},
         {{"Position Limits Upper", 98.0}}},
        {"write_error_band",
         175,
         -1,
         nullptr,
         {{"Position Error Band", "5"}},
         {{"Position Error Band", 5.0}}},
        {"write_shutoff",
         181,
         -1,
         nullptr,
         {{"Tight Shut Off", "1.5"}, {"Tight Shutoff Enabled", "1"}},
         {{"Tight Shutoff Enabled", 1.0}}},
        {"calibrate",
         185,
         -1,
         nullptr,
         {{"Calibration Type", "1"}, {"Calibration Sensor", "2"}, {"Calibration Value", "12.5"}},
         {{"Calibration Value", 12.5}}},
        {"write_pid",
         173,
         -1,
         nullptr,
         {{"PIDData Selector", "3"}, {"PIDData P", "150"}},
         {{"PIDData P", 150.0}}},
        {"read_pid_back", 216, -1, nullptr, {{"PIDData Selector", "3"}}, {{"PIDData P", 150.0}}},
        {"write_country",
         31,
         513,
         nullptr,
         {{"country_code", "17477"}, {"si_control", "1"}},
         {{"country_code", 17477.0}}},
        {"write_keys",
         31,
         768,
         nullptr,
         {{"join_key_1", "1"}, {"join_key_2", "2"}, {"join_key_3", "3"}, {"join_key_4", "4"}},
         {{"join_key_4", 4.0}}},
        {"write_join_mode",
         31,
         771,
         nullptr,
         {{"join_mode", "0"}, {"join_shed_time", "115200000"}},
         {{"join_mode", 0.0}}},
        {"write_network", 31, 773, nullptr, {{"network_id", "4097"}}, {{"network_id", 4097.0}}},
        {"write_radio_power",
         31,
         797,
         nullptr,
         {{"radio_power_output1", "0"}},
         {{"radio_power_output1", 0.0}}},
        {"ack_event",
         119,
         4,
         nullptr,
         {{"trigger_time_of_first_event_4", "4294967295"}},
         {{"SubCmdNum", 4.0}}},
        {"radio_reset",
         149,
         -1,
         nullptr,
         {{"radio_reset_control_code", "1"}},
         {{"radio_reset_control_code", 1.0}}},
        {"self_test", 41, -1, nullptr, {}, {}},
        {"auto_tune",
         189,
         -1,
         nullptr,
         {{"Tune Flags", "0"}, {"Tune Aggressiveness", "-2"}},
         {{"Tune Aggressiveness", -2.0}}},
        {"cancel", 253, -1, nullptr, {}, {}},
        {"find_stops", 180, -1, nullptr, {}, {}},
        {"cancel_again", 253, -1, nullptr, {}, {}},
        {"reset_flag", 38, -1, nullptr, {}, {}},
        // the writes read back
        {"read_scan_back",
         134,
         -1,
         nullptr,
         {},
         {{"start_poll_address", 2.0}, {"End_poll_address", 9.0}}},
        {"read_power_back", 128, -1, nullptr, {}, {{"adapter_power", 5.0}}},
        {"read_output_back",
         15,
         -1,
         nullptr,
         {},
         {{"Damping", 1.5}, {"pv_URV", 18.0}, {"Transfer Function", 4.0}}},
        {"read_loop_power_back",
         146,
         -1,
         nullptr,
         {},
         {{"loop_power_mode", 2.0},
          {"loop_turn_on_time_setting", 96000.0},
          {"loop_switch_cutoff_en", 0.0}}},
        {"read_battery_back",
         165,
         -1,
         nullptr,
         {},
         {{"battery_capacity", 17000.0}, {"battery_Critical_voltage_threshold", 6.25}}},
        {"read_limits_back",
         170,
         -1,
         nullptr,
         {},
         {{"var0_fault_current_lower", 3.5}, {"var0_prop_current_upper", 20.25}}},
        {"read_country_back",
         31,
         512,
         nullptr,
         {},
         {{"country_code", 17477.0}, {"si_control", 1.0}}},
        {"read_network_back", 31, 774, nullptr, {}, {{"network_id", 4097.0}}},
        {"read_radio_back", 31, 798, nullptr, {}, {{"radio_power_output1", 0.0}}},
        {"read_join_mode_back", 31, 772, nullptr, {}, {{"join_mode", 0.0}}},
        {"read_auto_burst_back",
         144,
         -1,
         nullptr,
         {},
         {{"auto_burst_mode", 3.0}, {"auto_burst_type", 1.0}}},
        {"read_otap_back", 159, -1, nullptr, {}, {{"dust_otap_setting", 1.0}}},
        {"read_master_back", 74, -1, nullptr, {}, {{"max_num_of_channels_per_io", 250.0}}},
        {"read_trigger_back",
         105,
         -1,
         nullptr,
         {{"burst_message_number", "1"}},
         {{"burst_trigger_mode_code", 2.0}, {"trigger_value", 7.5}}},
        {"procedure_result", 136, -1, nullptr, {}, {}},
        {"write_protect_on",
         143,
         -1,
         nullptr,
         {{"write_protect_mode", "1"}},
         {{"write_protect_mode", 1.0}}},
        {"protect_shows_in_15", 15, -1, nullptr, {}, {{"Write Protect Code", 1.0}}},
        {"write_protect_off",
         143,
         -1,
         nullptr,
         {{"write_protect_mode", "0"}},
         {{"write_protect_mode", 0.0}}},
        // canned commands, one of each family
        {"canned_alert_details",
         -1,
         -1,
         "zRead_Alert_Details_2",
         {},
         {{"alert_start_date_2", std::string("")}}},
        {"canned_lut_write",
         -1,
         -1,
         "zWrite Primary variable LUT Values_2",
         {{"pv_lookup_ma_value5", "6.5"}, {"pv_lookup_eng_value8", "42"}},
         {}},
        {"canned_lut_read",
         -1,
         -1,
         "zRead Primary variable LUT Values_2",
         {},
         {{"pv_lookup_index5", 5.0},
          {"pv_lookup_ma_value5", 6.5},
          {"pv_lookup_eng_value8", 42.0},
          {"pv_lookup_ma_value6", 0.0}}},
        {"canned_lut_read_last",
         -1,
         -1,
         "zRead Primary variable LUT Values_8",
         {},
         {{"pv_lookup_index32", 32.0}, {"pv_lookup_ma_value32", 19.5}}},
        {"canned_burst_map_write",
         -1,
         -1,
         "Write sub_device to Burst message Map for burst setting_1",
         {{"burst_setting_sub_dev_index_map_1", "2"}},
         {}},
        {"canned_burst_map_read",
         -1,
         -1,
         "Read sub_device to Burst message Map for burst setting_1",
         {},
         {{"burst_setting_sub_dev_index_map_1", 2.0}}},
        {"canned_burst_period",
         -1,
         -1,
         "zWrite Burst Period_2",
         {{"burst_update_time_clone_2", "320000"}, {"burst_max_update_time_clone_2", "640000"}},
         {}},
        {"canned_burst_slots",
         -1,
         -1,
         "zWrite Burst Device Variables_2",
         {{"device_var_slot0_clone_2", "246"}, {"device_var_slot7_clone_2", "9"}},
         {}},
        {"canned_burst_command",
         -1,
         -1,
         "zWrite Burst Mode Command Number_2",
         {{"burst_mode_command_clone_2", "778"}},
         {}},
        {"canned_burst_control",
         -1,
         -1,
         "zWrite Burst Mode Control_2",
         {{"burst_mode_control_clone_2", "2"}},
         {}},
        {"canned_burst_config",
         -1,
         -1,
         "zRead Burst Mode Configuration_2",
         {},
         {{"device_var_slot0", 246.0},
          {"device_var_slot7", 9.0},
          {"burst_max_update_time", 640000.0}}},
        {"canned_burst_fast",
         -1,
         -1,
         "zRead Burst Mode Configuration-fast_2",
         {},
         {{"burst_update_time_clone_2", 320000.0},
          {"burst_mode_control_clone_2", 2.0},
          {"burst_mode_command_clone_2", 778.0}}},
        {"canned_last_burst",
         -1,
         -1,
         "zRead Last Burst message Details_0",
         {},
         {{"burst_mode_command_clone_0", 3.0},
          {"burst_message_slot_dev_var_units_code_clone_0", 39.0},
          {"burst_message_slot_dev_var_status_clone_0", 192.0}}},
        {"canned_identity",
         -1,
         -1,
         "zRead Identity Summary Sub-Device_1",
         {},
         {{"subdev_id1_manuf_id_1", 101.0},
          {"subdev_id1_dev_id_1", double(0x00B201)},
          {"subdev_id1_univ_cmd_rev_1", 5.0}}},
        {"canned_extended",
         -1,
         -1,
         "zRead Sub-Device Extended Info_2",
         {},
         {{"subdev_id1_polling_address_2", 65.0},
          {"subdev_id1_dev_tag_2", std::string("FAR65")},
          {"subdev_id1_long_tag_2", std::string("DEVICE AT ADDRESS 65")}}},
        {"canned_event_timing",
         -1,
         -1,
         "zWrite Event Notification Timing_5",
         {{"EVENT_NOTIFICATION_RETRY_TIME_5", "96000"},
          {"MAX_UDPATE_PERIOD_5", "192000"},
          {"EVENT_DEBOUNCE_INTERVAL_5", "64000"}},
         {}},
        {"canned_event_mask", -1, -1, "zWrite Event Notification Bit Mask_5", {}, {}},
        {"canned_event_control",
         -1,
         -1,
         "zWrite Event Notification Control_5",
         {{"event_control_code_5", "2"}},
         {}},
        {"canned_event_map_write",
         -1,
         -1,
         "Write sub_device to Burst message Map_5",
         {{"sub_dev_index_map_5", "1"}},
         {}},
        {"canned_event_summary",
         -1,
         -1,
         "zRead Event Notification Summary_5",
         {},
         {{"EVENT_NOTIFICATION_RETRY_TIME_5", 96000.0},
          {"MAX_UDPATE_PERIOD_5", 192000.0},
          {"EVENT_DEBOUNCE_INTERVAL_5", 64000.0},
          {"event_control_code_5", 2.0}}},
        {"canned_event_map_read",
         -1,
         -1,
         "Read sub_device to Burst message Map_5",
         {},
         {{"sub_dev_index_map_5", 1.0}}},
        {"canned_event_first",
         -1,
         -1,
         "zRead193 Event Notification Summary_5",
         {},
         {{"DATE_OF_FIRST_UNACK_EVENT_5", std::string("")}}},
        // Slot 0, whichever slot the selector held (3 above).
        {"canned_pid_slot",
         -1,
         -1,
         "Read PID Slot 0",
         {},
         {{"PIDData Selector", 0.0}, {"PIDData P", 120.0}}},
        {"polling_address",
         6,
         -1,
         nullptr,
         {{"PollingAddress", "0"}, {"loop_current_mode", "1"}},
         {{"PollingAddress", 0.0}, {"loop_current_mode", 1.0}}},
        {"reset_to_factory", 183, -1, nullptr, {}, {}},
        {"power_after_factory_reset", 128, -1, nullptr, {}, {{"adapter_power", 4.0}}},
        {"master_reset", 42, -1, nullptr, {}, {}},
    };
}

// Puts a simulated adapter behind the base fixture's line and connects a library device to it with
// the Kv65cd map. GoogleTest builds a new fixture for each test, so written values, scripted
// faults and a changed device type do not carry over from one test to the next.
class Kv65cdRoundTripTest : public SimulatedLineTest {
protected:
    void SetUp() override {
        // The device goes on the line at address 0 first, since the model is then installed for
        // that same address and the line is started only after both. The rows, the ScriptFaults
        // calls and the polling_address row all rely on the address staying 0.
        m_line.AddDevice(
            kv::hartsim::PallasDeviceState(kv::hartsim::PallasOptions::Variant::Pallas, 0));
        // A join that outlasts the test keeps the join state fixed.
        kv::hartsim::PallasOptions options;
        // The rows join_status and summary expect wireless_mode 1, and health expects one join
        // attempt. A join that completed during the run could change those values depending on how
        // fast the machine is. The other options keep their defaults.
        options.joinTime = std::chrono::hours{1};
        // The model is kept as a member so that a test can look at the adapter's stored bytes
        // directly, without going through the library whose unpacking is being tested.
        m_model = kv::hartsim::PallasModel::Install(m_line, 0, options);
        // If the line does not start, SetUp returns here and does not try to connect over it.
        // GoogleTest skips the test body after a fatal failure in SetUp, which is why the bodies
        // use m_device without checking it for null.
        ASSERT_NO_FATAL_FAILURE(StartLine());
        // 101 and 205 are the manufacturer and device type that the identity row expects from the
        // adapter, so they have to agree with the simulated device for the Kv65cd map to be the
        // one in use. m_device starts as null and is set by this call.
        ASSERT_NO_FATAL_FAILURE(ConnectWithMap(*m_server, m_device, DevicesFolder().string(), 101,
                                               205, m_notifier.Boxes()));
    }

    // Looks the variable up in the device's current map on each call. Callers use the result
    // without a null check, so the name must exist in that map. The name HartCmdStatus, used below
    // for the adapter's answer, is not one of those in InventoryNames.
    CKvHartVariable* Var(const char* name) {
        return m_device->GetCurrentVariableMap()->FindVariableByName(name, true);
    }

    std::shared_ptr<kv::hartsim::PallasModel> m_model;
    // A plain pointer that this fixture never deletes. It is usable from the end of SetUp until
    // the fixture is torn down.
    CHartDevice* m_device = nullptr;
};

// All rows run in one test because they form one history: later rows read what earlier ones wrote.
// Splitting them would give each part a newly built adapter, and the read-back rows would then see
// its starting values instead of the written ones.
TEST_F(Kv65cdRoundTripTest, EveryCommandBuildsAndUnpacksTheModelsValues) {
    // The event page writes a whole mask (an array the rows' texts cannot set).
    const std::uint8_t mask[25] = {0x10, 0xFF, 0x03};
    // The array names three bytes and the language fills the other 22 with zeros, making up the
    // full length of 25. It must be set before the rows run, because the canned_event_mask row has
    // no inputs of its own and sends what the variable holds.
    Var("event_mask_5")->SetValue(mask, 25);
    // The rows' texts do not touch this variable, so the test marks it as initialized itself. The
    // password test does the same after setting its byte array.
    Var("event_mask_5")->SetInitialized(true);
    // The order carries meaning. write_pid puts 150 in slot 3 before read_pid_back asks for it;
    // canned_pid_slot then expects slot 0 and its 120. write_protect_off precedes the canned
    // writes. auto_tune is cancelled before find_stops starts. reset_to_factory stands near the
    // end because it undoes the writes: adapter_power goes from 5 back to 4.
    RunMapRows(*m_device, Rows());
    // Values can match while the library still raises a message box on the way, so the test also
    // requires that none was shown. On failure the text of the first box is printed, and the
    // condition keeps element 0 from being read when the list is empty.
    EXPECT_TRUE(m_notifier.Boxes().empty())
        << (m_notifier.Boxes().empty() ? "" : m_notifier.Boxes()[0].text);
}

// This test drives the server directly by parameter names, without the library's map. It reads 24
// bytes of adapter memory, checks the layout record inside them, and then reads the fault bytes to
// see that the adapter reports no checksum error either.
TEST_F(Kv65cdRoundTripTest, TheServersMemoryReadGetsALayoutRecordWhoseCrcChecks) {
    // The device type decides what a command number means to the server. Under this one, 129 is a
    // memory read with Address, Type and Data24; in the other tests 129 goes out through the
    // Kv65cd map and writes adapter_power. The type must therefore be set before the parameters
    // are bound.
    ASSERT_EQ(m_server->SetDeviceType(202, 1, 1, 1), S_OK);
    std::uint16_t address = 0;
    std::uint8_t type = kv::hartsim::kPallasMemoryDataType;
    std::uint8_t data[24] = {};
    // The server is given the address and size of each local variable, not a value. Inputs are
    // taken from them and the reply is written into data, so they must stay alive until HartCmd
    // returns, and the size must match the variable.
    ASSERT_EQ(m_server->SetParamAddress("Address", &address, sizeof address), S_OK);
    ASSERT_EQ(m_server->SetParamAddress("Type", &type, sizeof type), S_OK);
    ASSERT_EQ(m_server->SetParamAddress("Data24", data, sizeof data), S_OK);
    CmdCtrlBlock block(1, 0);
    ASSERT_EQ(m_server->HartCmd(129, &block), S_OK);
    // A status of 1 is what the tests here expect from a completed exchange. It has to hold before
    // the buffer is examined, because data starts as zeros and the two address checks below would
    // pass on a buffer that was never filled.
    ASSERT_EQ(block.m_Status, 1);
    EXPECT_EQ(data[0], 0);  // the address
    EXPECT_EQ(data[1], 0);
    // The layout record: the version and the family tag "KV" (each a 16-bit little-endian
    // value), then the CRC of both.
    namespace mem = kv::hartsim::kvmemory;
    // The reply begins with the two address bytes, which leaves 22 bytes of memory from data[2]
    // on. The record offsets count from the start of the memory, so checking the whole buffer
    // would place each field two bytes off.
    const auto memory = std::span<const std::uint8_t>(data + 2, sizeof data - 2);
    // Little-endian order puts the low byte first, so the tag appears reversed in memory. "KV" as
    // a 16-bit value is 0x4B56: 0x56, the letter V, lies at offset 2 and 0x4B, the letter K, at
    // offset 3.
    EXPECT_EQ(memory[2], 'V');
    EXPECT_EQ(memory[3], 'K');
    // The version fills offsets 0 and 1, and its low byte at offset 0 picks the layout. The
    // expected records thus follow the version the adapter reports instead of one fixed in the
    // test.
    const auto records = mem::Records({mem::Family::Kv, memory[0]});
    // This has to be an ASSERT, since the next check takes the first record out of the result.
    // int{} makes the message show the version as a number; a uint8_t would be streamed as a
    // character.
    ASSERT_TRUE(records) << "no layout KV" << int{memory[0]};
    EXPECT_TRUE(mem::RecordChecks(memory, records->front()));
    // The status the table reads holds no checksum error.
    std::uint8_t faults[12] = {};
    // The position in this list is the index into faults, so FaultCode4 lands in faults[3], the
    // byte checked at the end. Reordering the names would move that check to another fault byte.
    const char* names[] = {"FaultCode1", "FaultCode2", "FaultCode3",
                           "FaultCode4", "FaultCode5", "FaultCode6"};
    for (std::size_t i = 0; i < 6; ++i) {
        ASSERT_EQ(m_server->SetParamAddress(names[i], &faults[i], 1), S_OK);
    }
    // All six targets are bound before the command is sent, so the one reply fills them together.
    // The control block from the memory read is used again, and its status is checked anew.
    ASSERT_EQ(m_server->HartCmd(136, &block), S_OK);
    ASSERT_EQ(block.m_Status, 1);
    // Bit 0 must be clear while the other bits are left unchecked. The status assertion above
    // matters here: faults starts as zeros, so a command that brought no reply would leave this
    // bit clear as well.
    EXPECT_EQ(faults[3] & 0x01, 0);
}

// The adapter behind a line that loses, spoils and refuses replies: the server's retries reach
// the model's answer, and a write goes through once.
TEST_F(Kv65cdRoundTripTest, RetriesThroughLostCorruptAndBusyRepliesReachTheModel) {
    using kv::hartsim::Fault;
    using kv::hartsim::FaultKind;
    // Three faulty replies followed by a good one make four attempts, so a count of 4 is enough
    // for the script below. Adding faults to the script means raising this number with it.
    ASSERT_EQ(m_server->SetRetryCount(4), S_OK);
    // The faults are scripted for address 0, where the adapter sits. They cover three different
    // ways to fail: a reply that says busy, one that arrives damaged, and one that never comes,
    // which costs the server a timeout.
    m_line.ScriptFaults(
        0, {Fault{FaultKind::Busy}, Fault{FaultKind::BadChecksum}, Fault{FaultKind::NoReply}});
    CmdCtrlBlock block(false, 1, 0);
    Var("adapter_power")->Update("6");
    m_device->SendHartCmd(129, &block, -1);
    EXPECT_EQ(block.m_Status, 1);
    // The two checks look at different things. The block status tells whether the exchange
    // completed, and HartCmdStatus holds the adapter's own answer, where 0 means it accepted the
    // command. The password test below shows a nonzero answer to a command that was delivered.
    EXPECT_EQ(Var("HartCmdStatus")->Value(std::uint8_t{}), 0);
    // The read gets a fault of its own, a reply that stops early, so both directions are tested
    // under retries: first a write and then the read that fetches its result.
    m_line.ScriptFaults(0, {Fault{FaultKind::CutShort}});
    // The library's copy still holds 6 from the write. Overwriting it with 0 means that the 6
    // expected below can come only from the adapter's reply, not from a value left behind.
    Var("adapter_power")->Update("0");
    m_device->SendHartCmd(128, &block, -1);
    EXPECT_EQ(block.m_Status, 1);
    EXPECT_EQ(Var("adapter_power")->AsString(nullptr), "6");
    // This looks at the model's stored byte directly. Together with the read above it shows that
    // the library and the adapter agree, and that the library is not merely repeating its own
    // value.
    EXPECT_EQ(m_model->Value("adapter_power"), (std::vector<std::uint8_t>{6}));
}

// The steps build on one another: store a value that differs from the factory one, try to reset
// with a wrong password and see the value kept, then reset with the right password and see the
// factory value return.
TEST_F(Kv65cdRoundTripTest, AWrongFactoryResetPasswordIsRefusedAndTheRightOneResets) {
    CmdCtrlBlock block(false, 1, 0);
    // The value must differ from the factory setting of 4, or the reads after the two reset
    // attempts would look the same. 2 is what a refused reset leaves in place and 4 is what a
    // successful one restores.
    Var("adapter_power")->Update("2");
    Var("adapter_power")->SetInitialized(true);
    m_device->SendHartCmd(129, &block, -1);
    // An ASSERT, because the rest of the test means nothing unless the adapter has really stored
    // the 2.
    ASSERT_EQ(Var("HartCmdStatus")->Value(std::uint8_t{}), 0);
    // Four letters are given and the remaining six bytes are zeros, so the full length of 10
    // passed to SetValue is well defined. The right password below is padded the same way, with
    // four zeros after its six letters.
    const std::uint8_t wrong[10] = {'N', 'O', 'P', 'E'};
    Var("user_password")->SetValue(wrong, 10);
    Var("user_password")->SetInitialized(true);
    m_device->SendHartCmd(141, &block, -1);
    // 12 is the answer this test expects for a refused password. Checking the exact code, not just
    // a nonzero one, keeps a refusal for some other reason from passing.
    EXPECT_EQ(Var("HartCmdStatus")->Value(std::uint8_t{}), 12);
    m_device->SendHartCmd(128, &block, -1);
    EXPECT_EQ(Var("adapter_power")->AsString(nullptr), "2");
    const std::uint8_t right[10] = {'P', 'A', 'L', 'L', 'A', 'S'};
    // SetInitialized is not repeated here, because the call made for the wrong password already
    // marked this same variable. Only the bytes change between the two attempts.
    Var("user_password")->SetValue(right, 10);
    m_device->SendHartCmd(141, &block, -1);
    EXPECT_EQ(Var("HartCmdStatus")->Value(std::uint8_t{}), 0);
    m_device->SendHartCmd(128, &block, -1);
    // The 4 is the adapter's starting value, the same one that the adapter_power row reads before
    // any write and that power_after_factory_reset expects. Changing the model's default means
    // changing all three places.
    EXPECT_EQ(Var("adapter_power")->AsString(nullptr), "4");
}

}  // namespace
}  // namespace kv::devframework::test
