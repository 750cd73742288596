/*
 * Describes the data bytes of a device's commands as constant tables. Each field array lists name,
 * type and width in bytes in the order the bytes come, so a field's offset is the sum of the
 * widths before it. The rows of kCommands join a command number and a sub number to a kind, a
 * request array and a reply array; Layouts hands out the whole table and FindLayout picks one row
 * by its exact pair of numbers. Nothing here changes at run time, and the tables last as long as
 * the program, so pointers and spans to them stay valid.
 */
#include "PallasLayout.h"

#include <algorithm>

namespace kv::hartsim::pallas {

namespace {

// Request and reply have an array each, marked Req and Rsp after the command number. For a write
// the two list the same fields, so a field added to one side needs adding to the other to keep
// them alike.
constexpr Field k34Req[] = {{"Damping", FieldType::F32, 4}};
constexpr Field k34Rsp[] = {{"Damping", FieldType::F32, 4}};
// The upper range value comes before the lower one: the unit is byte 0, pv_URV bytes 1 to 4 and
// pv_LRV bytes 5 to 8, nine bytes in all. Swapping the two would keep the length and silently
// exchange the ends of the range.
constexpr Field k35Req[] = {{"pv_range_units", FieldType::U8, 1},
                            {"pv_URV", FieldType::F32, 4},
                            {"pv_LRV", FieldType::F32, 4}};
constexpr Field k35Rsp[] = {{"pv_range_units", FieldType::U8, 1},
                            {"pv_URV", FieldType::F32, 4},
                            {"pv_LRV", FieldType::F32, 4}};
// The unit here is called pv_Units and the one in 35 pv_range_units, so the tables list them as
// two different values.
constexpr Field k44Req[] = {{"pv_Units", FieldType::U8, 1}};
constexpr Field k44Rsp[] = {{"pv_Units", FieldType::U8, 1}};
constexpr Field k47Req[] = {{"Transfer Function", FieldType::U8, 1}};
constexpr Field k47Rsp[] = {{"Transfer Function", FieldType::U8, 1}};
// 24 bytes, with single status bytes between two device-specific blocks. The first block fills
// bytes 0 to 5, the eight single bytes are 6 to 13, and the last block starts at byte 14, the
// number in its name. Adding or dropping a field before it would make that name wrong.
constexpr Field k48Rsp[] = {{"device_specific_status", FieldType::Bytes, 6},
                            {"extended_device_status", FieldType::U8, 1},
                            {"device_operate_mode", FieldType::U8, 1},
                            {"standardized_status_0", FieldType::U8, 1},
                            {"standardized_status_1", FieldType::U8, 1},
                            {"analog_channel_saturated", FieldType::U8, 1},
                            {"standardized_status_2", FieldType::U8, 1},
                            {"standardized_status_3", FieldType::U8, 1},
                            {"analog_channel_fixed", FieldType::U8, 1},
                            {"device_specific_status_14", FieldType::Bytes, 10}};
constexpr Field k53Req[] = {{"dev_var_code", FieldType::U8, 1},
                            {"dev_var_units_code", FieldType::U8, 1}};
constexpr Field k53Rsp[] = {{"dev_var_code", FieldType::U8, 1},
                            {"dev_var_units_code", FieldType::U8, 1}};
// Eight bytes. detected_dev_num is the one two-byte field, at bytes 3 and 4, so master_mode is
// byte 6 and retry_count byte 7. Those two are what 87 and 88 write, and this is the only Read row
// that carries them.
constexpr Field k74Rsp[] = {{"max_num_of_io_card", FieldType::U8, 1},
                            {"max_num_of_channels_per_io", FieldType::U8, 1},
                            {"max_num_of_sub-devs_per_channel", FieldType::U8, 1},
                            {"detected_dev_num", FieldType::U16, 2},
                            {"max_num_of_delayed", FieldType::U8, 1},
                            {"master_mode", FieldType::U8, 1},
                            {"retry_count", FieldType::U8, 1}};
constexpr Field k87Req[] = {{"master_mode", FieldType::U8, 1}};
constexpr Field k87Rsp[] = {{"master_mode", FieldType::U8, 1}};
constexpr Field k88Req[] = {{"retry_count", FieldType::U8, 1}};
constexpr Field k88Rsp[] = {{"retry_count", FieldType::U8, 1}};
// Three four-byte counters, 12 bytes, and no selector in the request. The counters 174 reports for
// a card and channel have names of their own.
constexpr Field k95Rsp[] = {{"variable_STX_count", FieldType::U32, 4},
                            {"variable_ACK_count", FieldType::U32, 4},
                            {"variable_BACK_count", FieldType::U32, 4}};
// The message number goes out as the selector and comes back in byte 0, so a reply can be matched
// to the message it describes; the map follows in bytes 1 and 2. 102 writes the same pair.
constexpr Field k101Req[] = {{"burst_message_number", FieldType::U8, 1}};
constexpr Field k101Rsp[] = {{"burst_message_number", FieldType::U8, 1},
                             {"sub_dev_index_map", FieldType::U16, 2}};
constexpr Field k102Req[] = {{"burst_message_number", FieldType::U8, 1},
                             {"sub_dev_index_map", FieldType::U16, 2}};
constexpr Field k102Rsp[] = {{"burst_message_number", FieldType::U8, 1},
                             {"sub_dev_index_map", FieldType::U16, 2}};
// Both times are whole U32 numbers rather than floats, at bytes 1 to 4 and 5 to 8. The same two
// names return in the reply to 105, there from bytes 13 and 17.
constexpr Field k103Req[] = {{"burst_message_number", FieldType::U8, 1},
                             {"burst_update_time", FieldType::U32, 4},
                             {"burst_max_update_time", FieldType::U32, 4}};
constexpr Field k103Rsp[] = {{"burst_message_number", FieldType::U8, 1},
                             {"burst_update_time", FieldType::U32, 4},
                             {"burst_max_update_time", FieldType::U32, 4}};
// Four single bytes come before the float, so trigger_value starts at byte 4 and the data are 8
// bytes long. The last four fields stand in the same order at the end of the reply to 105.
constexpr Field k104Req[] = {{"burst_message_number", FieldType::U8, 1},
                             {"burst_trigger_mode_code", FieldType::U8, 1},
                             {"dev_var_class_for_trigger_value", FieldType::U8, 1},
                             {"units_code", FieldType::U8, 1},
                             {"trigger_value", FieldType::F32, 4}};
constexpr Field k104Rsp[] = {{"burst_message_number", FieldType::U8, 1},
                             {"burst_trigger_mode_code", FieldType::U8, 1},
                             {"dev_var_class_for_trigger_value", FieldType::U8, 1},
                             {"units_code", FieldType::U8, 1},
                             {"trigger_value", FieldType::F32, 4}};
constexpr Field k105Req[] = {{"burst_message_number", FieldType::U8, 1}};
// Gathers in 28 bytes what 103, 104, 107, 108 and 109 write for the selected message, so its names
// have to stay the same as theirs. The control is byte 2, the command bytes 3 and 4, the slots
// bytes 5 to 12, the two times start at 13 and 17, and the trigger fields fill 21 to 27. Apart
// from the selector, only number_of_burst_message_supported in byte 1 is in none of those writes.
constexpr Field k105Rsp[] = {{"burst_message_number", FieldType::U8, 1},
                             {"number_of_burst_message_supported", FieldType::U8, 1},
                             {"burst_mode_control", FieldType::U8, 1},
                             {"burst_mode_command", FieldType::U16, 2},
                             {"device_var_slot0", FieldType::U8, 1},
                             {"device_var_slot1", FieldType::U8, 1},
                             {"device_var_slot2", FieldType::U8, 1},
                             {"device_var_slot3", FieldType::U8, 1},
                             {"device_var_slot4", FieldType::U8, 1},
                             {"device_var_slot5", FieldType::U8, 1},
                             {"device_var_slot6", FieldType::U8, 1},
                             {"device_var_slot7", FieldType::U8, 1},
                             {"burst_update_time", FieldType::U32, 4},
                             {"burst_max_update_time", FieldType::U32, 4},
                             {"burst_trigger_mode_code", FieldType::U8, 1},
                             {"dev_var_class_for_trigger_value", FieldType::U8, 1},
                             {"units_code", FieldType::U8, 1},
                             {"trigger_value", FieldType::F32, 4}};
// The eight slots are separate fields and not one block, so each has a name. Slot n is byte 1 + n
// here and byte 5 + n in the reply to 105: slot 7 is byte 8 here and byte 12 there.
constexpr Field k107Req[] = {
    {"burst_message_number", FieldType::U8, 1}, {"device_var_slot0", FieldType::U8, 1},
    {"device_var_slot1", FieldType::U8, 1},     {"device_var_slot2", FieldType::U8, 1},
    {"device_var_slot3", FieldType::U8, 1},     {"device_var_slot4", FieldType::U8, 1},
    {"device_var_slot5", FieldType::U8, 1},     {"device_var_slot6", FieldType::U8, 1},
    {"device_var_slot7", FieldType::U8, 1}};
constexpr Field k107Rsp[] = {
    {"burst_message_number", FieldType::U8, 1}, {"device_var_slot0", FieldType::U8, 1},
    {"device_var_slot1", FieldType::U8, 1},     {"device_var_slot2", FieldType::U8, 1},
    {"device_var_slot3", FieldType::U8, 1},     {"device_var_slot4", FieldType::U8, 1},
    {"device_var_slot5", FieldType::U8, 1},     {"device_var_slot6", FieldType::U8, 1},
    {"device_var_slot7", FieldType::U8, 1}};
// The command is two bytes wide, so it can hold a number such as 512, which one byte cannot. 105
// uses the same width for it, and 131 for last_burst_command.
constexpr Field k108Req[] = {{"burst_message_number", FieldType::U8, 1},
                             {"burst_mode_command", FieldType::U16, 2}};
constexpr Field k108Rsp[] = {{"burst_message_number", FieldType::U8, 1},
                             {"burst_mode_command", FieldType::U16, 2}};
constexpr Field k109Req[] = {{"burst_message_number", FieldType::U8, 1},
                             {"burst_mode_control", FieldType::U8, 1}};
constexpr Field k109Rsp[] = {{"burst_message_number", FieldType::U8, 1},
                             {"burst_mode_control", FieldType::U8, 1}};
constexpr Field k115Req[] = {{"event_number", FieldType::U8, 1}};
// 41 bytes: four single bytes, three U32 times from bytes 4, 8 and 12, and the mask from byte 16
// to 40. 116 writes the mask, 117 the three times and 118 the control code, each with the event
// number in front. The names in capitals are spelled alike in 115 and 117 and have to be changed
// together.
constexpr Field k115Rsp[] = {{"event_number", FieldType::U8, 1},
                             {"number_of_event_message_supported", FieldType::U8, 1},
                             {"event_status_notification", FieldType::U8, 1},
                             {"event_control_code", FieldType::U8, 1},
                             {"EVENT_NOTIFICATION_RETRY_TIME", FieldType::U32, 4},
                             {"MAX_UDPATE_PERIOD", FieldType::U32, 4},
                             {"EVENT_DEBOUNCE_INTERVAL", FieldType::U32, 4},
                             {"event_mask", FieldType::Bytes, 25}};
// The mask is one raw block of 25 bytes, as wide as the command 48 data in 119 and 132. The table
// gives its bits no names, so whoever uses them has to know their layout.
constexpr Field k116Req[] = {{"event_number", FieldType::U8, 1},
                             {"event_mask", FieldType::Bytes, 25}};
constexpr Field k116Rsp[] = {{"event_number", FieldType::U8, 1},
                             {"event_mask", FieldType::Bytes, 25}};
// 13 bytes. Only the event number stands before the times, so they start at bytes 1, 5 and 9,
// three bytes earlier than in the reply to 115. All three go in one write; to change one, the
// other two have to be sent again.
constexpr Field k117Req[] = {{"event_number", FieldType::U8, 1},
                             {"EVENT_NOTIFICATION_RETRY_TIME", FieldType::U32, 4},
                             {"MAX_UDPATE_PERIOD", FieldType::U32, 4},
                             {"EVENT_DEBOUNCE_INTERVAL", FieldType::U32, 4}};
constexpr Field k117Rsp[] = {{"event_number", FieldType::U8, 1},
                             {"EVENT_NOTIFICATION_RETRY_TIME", FieldType::U32, 4},
                             {"MAX_UDPATE_PERIOD", FieldType::U32, 4},
                             {"EVENT_DEBOUNCE_INTERVAL", FieldType::U32, 4}};
// event_control_code is byte 1 here but byte 3 in the reply to 115, where two other single bytes
// come first.
constexpr Field k118Req[] = {{"event_number", FieldType::U8, 1},
                             {"event_control_code", FieldType::U8, 1}};
constexpr Field k118Rsp[] = {{"event_number", FieldType::U8, 1},
                             {"event_control_code", FieldType::U8, 1}};
// Command 119 has twelve layouts, for subs 0 to 11. They differ only in the number that ends the
// request names, which keeps the twelve sets of values apart. A request has 31 bytes: the time at
// 0 to 3, the change count at 4 and 5 and the status block at 6 to 30. The event number is not
// among the fields; the row's sub carries it.
constexpr Field k119_0Req[] = {{"trigger_time_of_first_event_0", FieldType::U32, 4},
                               {"config_change_count_0", FieldType::U16, 2},
                               {"command_48_data_0", FieldType::Bytes, 25}};
// Unlike the request, the reply has no number in its field name: all twelve subs share
// event_status_notification, the name 115 and 132 report as well.
constexpr Field k119_0Rsp[] = {{"event_status_notification", FieldType::U8, 1}};
constexpr Field k119_1Req[] = {{"trigger_time_of_first_event_1", FieldType::U32, 4},
                               {"config_change_count_1", FieldType::U16, 2},
                               {"command_48_data_1", FieldType::Bytes, 25}};
constexpr Field k119_1Rsp[] = {{"event_status_notification", FieldType::U8, 1}};
constexpr Field k119_2Req[] = {{"trigger_time_of_first_event_2", FieldType::U32, 4},
                               {"config_change_count_2", FieldType::U16, 2},
                               {"command_48_data_2", FieldType::Bytes, 25}};
constexpr Field k119_2Rsp[] = {{"event_status_notification", FieldType::U8, 1}};
constexpr Field k119_3Req[] = {{"trigger_time_of_first_event_3", FieldType::U32, 4},
                               {"config_change_count_3", FieldType::U16, 2},
                               {"command_48_data_3", FieldType::Bytes, 25}};
constexpr Field k119_3Rsp[] = {{"event_status_notification", FieldType::U8, 1}};
constexpr Field k119_4Req[] = {{"trigger_time_of_first_event_4", FieldType::U32, 4},
                               {"config_change_count_4", FieldType::U16, 2},
                               {"command_48_data_4", FieldType::Bytes, 25}};
constexpr Field k119_4Rsp[] = {{"event_status_notification", FieldType::U8, 1}};
constexpr Field k119_5Req[] = {{"trigger_time_of_first_event_5", FieldType::U32, 4},
                               {"config_change_count_5", FieldType::U16, 2},
                               {"command_48_data_5", FieldType::Bytes, 25}};
constexpr Field k119_5Rsp[] = {{"event_status_notification", FieldType::U8, 1}};
constexpr Field k119_6Req[] = {{"trigger_time_of_first_event_6", FieldType::U32, 4},
                               {"config_change_count_6", FieldType::U16, 2},
                               {"command_48_data_6", FieldType::Bytes, 25}};
constexpr Field k119_6Rsp[] = {{"event_status_notification", FieldType::U8, 1}};
constexpr Field k119_7Req[] = {{"trigger_time_of_first_event_7", FieldType::U32, 4},
                               {"config_change_count_7", FieldType::U16, 2},
                               {"command_48_data_7", FieldType::Bytes, 25}};
constexpr Field k119_7Rsp[] = {{"event_status_notification", FieldType::U8, 1}};
constexpr Field k119_8Req[] = {{"trigger_time_of_first_event_8", FieldType::U32, 4},
                               {"config_change_count_8", FieldType::U16, 2},
                               {"command_48_data_8", FieldType::Bytes, 25}};
constexpr Field k119_8Rsp[] = {{"event_status_notification", FieldType::U8, 1}};
constexpr Field k119_9Req[] = {{"trigger_time_of_first_event_9", FieldType::U32, 4},
                               {"config_change_count_9", FieldType::U16, 2},
                               {"command_48_data_9", FieldType::Bytes, 25}};
constexpr Field k119_9Rsp[] = {{"event_status_notification", FieldType::U8, 1}};
constexpr Field k119_10Req[] = {{"trigger_time_of_first_event_10", FieldType::U32, 4},
                                {"config_change_count_10", FieldType::U16, 2},
                                {"command_48_data_10", FieldType::Bytes, 25}};
constexpr Field k119_10Rsp[] = {{"event_status_notification", FieldType::U8, 1}};
// The last of the twelve. A further one would need a request and a reply array with their own
// suffix and a row {119, 12} in kCommands, because FindLayout finds a sub only if it has a row.
constexpr Field k119_11Req[] = {{"trigger_time_of_first_event_11", FieldType::U32, 4},
                                {"config_change_count_11", FieldType::U16, 2},
                                {"command_48_data_11", FieldType::Bytes, 25}};
constexpr Field k119_11Rsp[] = {{"event_status_notification", FieldType::U8, 1}};
// 128 reads what 129 writes, as both use the name adapter_power. 130 has adapter_power_applied
// instead, a value apart that no write in the table lists.
constexpr Field k128Rsp[] = {{"adapter_power", FieldType::U8, 1}};
constexpr Field k129Req[] = {{"adapter_power", FieldType::U8, 1}};
constexpr Field k129Rsp[] = {{"adapter_power", FieldType::U8, 1}};
constexpr Field k130Rsp[] = {{"adapter_power_applied", FieldType::U8, 1}};
// The message number is byte 1 here, behind dummy_variable, whereas the reply has it in byte 0.
// Dropping the dummy field would move the number to the wrong byte of the request.
constexpr Field k131Req[] = {{"dummy_variable", FieldType::U8, 1},
                             {"burst_message_number", FieldType::U8, 1}};
// 31 bytes. The two-byte command puts last_burst_value at bytes 3 to 6, with units and status in 7
// and 8. Date and time are texts of fixed width, 10 characters from byte 9 and 12 from byte 19.
constexpr Field k131Rsp[] = {
    {"burst_message_number", FieldType::U8, 1}, {"last_burst_command", FieldType::U16, 2},
    {"last_burst_value", FieldType::F32, 4},    {"last_burst_units", FieldType::U8, 1},
    {"last_burst_status", FieldType::U8, 1},    {"last_burst_date", FieldType::Text, 10},
    {"last_burst_time", FieldType::Text, 12}};
constexpr Field k132Req[] = {{"event_number", FieldType::U8, 1}};
// 51 bytes, the longest reply in the table. The date fills bytes 2 to 11, the time 12 to 23, the
// change count 24 and 25 and the status block 26 to 50. The time of the first event is text here,
// while 119 takes its trigger time as a U32, so it cannot be passed on byte for byte.
constexpr Field k132Rsp[] = {{"event_number", FieldType::U8, 1},
                             {"event_status_notification", FieldType::U8, 1},
                             {"DATE_OF_FIRST_UNACK_EVENT", FieldType::Text, 10},
                             {"TIME_OF_FIRST_UNACK_EVENT_ASCII", FieldType::Text, 12},
                             {"first_event_config_change_count", FieldType::U16, 2},
                             {"first_event_command_48_data", FieldType::Bytes, 25}};
constexpr Field k133Rsp[] = {{"sub_device_count", FieldType::U8, 1}};
// 134 reads and 135 writes the same four bytes in the same order. As the request of 135 always
// holds all four, changing only the end address means reading 134, replacing byte 2 and sending
// the other three back as they were.
constexpr Field k134Rsp[] = {{"scan_on_power_up_enable_code", FieldType::U8, 1},
                             {"start_poll_address", FieldType::U8, 1},
                             {"End_poll_address", FieldType::U8, 1},
                             {"sub_dev_time_sync_enable_code", FieldType::U8, 1}};
constexpr Field k135Req[] = {{"scan_on_power_up_enable_code", FieldType::U8, 1},
                             {"start_poll_address", FieldType::U8, 1},
                             {"End_poll_address", FieldType::U8, 1},
                             {"sub_dev_time_sync_enable_code", FieldType::U8, 1}};
constexpr Field k135Rsp[] = {{"scan_on_power_up_enable_code", FieldType::U8, 1},
                             {"start_poll_address", FieldType::U8, 1},
                             {"End_poll_address", FieldType::U8, 1},
                             {"sub_dev_time_sync_enable_code", FieldType::U8, 1}};
// Two blocks of six bytes, each with room for 48 flags, the current ones first and the history
// from byte 6. Both stay raw bytes here, so the table gives no meaning to single bits.
constexpr Field k136Rsp[] = {{"CurrentStatus", FieldType::Bytes, 6},
                             {"HistoryStatus", FieldType::Bytes, 6}};
constexpr Field k137Rsp[] = {{"DO1 Value", FieldType::U8, 1},
                             {"DO2 Value", FieldType::U8, 1},
                             {"Input Switch Flag", FieldType::U8, 1}};
// A float followed by a U32. Both are four bytes wide, so swapping them would keep the length of 8
// and still turn both values into nonsense.
constexpr Field k139Rsp[] = {{"Total Travel", FieldType::F32, 4},
                             {"Number of Cycles", FieldType::U32, 4}};
constexpr Field k140Rsp[] = {{"sub_device_scan_active", FieldType::U8, 1}};
// The password is a fixed block of 10 bytes. The row in kCommands pairs it with an empty reply, so
// the layout does not send it back, and no Read row lists it.
constexpr Field k141Req[] = {{"user_password", FieldType::Bytes, 10}};
constexpr Field k142Rsp[] = {{"write_protect_mode", FieldType::U8, 1}};
// The reply to 142 has the same single field, so 142 reads back the mode that this write sets.
constexpr Field k143Req[] = {{"write_protect_mode", FieldType::U8, 1}};
constexpr Field k143Rsp[] = {{"write_protect_mode", FieldType::U8, 1}};
constexpr Field k144Rsp[] = {{"auto_burst_mode", FieldType::U8, 1},
                             {"auto_burst_type", FieldType::U8, 1}};
constexpr Field k145Req[] = {{"auto_burst_mode", FieldType::U8, 1},
                             {"auto_burst_type", FieldType::U8, 1}};
constexpr Field k145Rsp[] = {{"auto_burst_mode", FieldType::U8, 1},
                             {"auto_burst_type", FieldType::U8, 1}};
// 22 bytes. The two _setting times at bytes 1 and 5 are values 147 writes; loop_turn_on_time and
// loop_idle_time at bytes 9 and 13 appear in this read alone. The cutoff comes after both pairs,
// the enable byte at 17 and the voltage at 18 to 21.
constexpr Field k146Rsp[] = {{"loop_power_mode", FieldType::U8, 1},
                             {"loop_turn_on_time_setting", FieldType::U32, 4},
                             {"loop_idle_time_setting", FieldType::U32, 4},
                             {"loop_turn_on_time", FieldType::U32, 4},
                             {"loop_idle_time", FieldType::U32, 4},
                             {"loop_switch_cutoff_en", FieldType::U8, 1},
                             {"loop_switch_cutoff_voltage", FieldType::F32, 4}};
// Leaves out the two times without _setting that 146 has, so the data are 14 bytes and the cutoff
// fields move up by eight: the enable byte is 9 instead of 17, and the voltage starts at 10
// instead of 18. A block copied straight from the reply to 146 would not fit.
constexpr Field k147Req[] = {{"loop_power_mode", FieldType::U8, 1},
                             {"loop_turn_on_time_setting", FieldType::U32, 4},
                             {"loop_idle_time_setting", FieldType::U32, 4},
                             {"loop_switch_cutoff_en", FieldType::U8, 1},
                             {"loop_switch_cutoff_voltage", FieldType::F32, 4}};
constexpr Field k147Rsp[] = {{"loop_power_mode", FieldType::U8, 1},
                             {"loop_turn_on_time_setting", FieldType::U32, 4},
                             {"loop_idle_time_setting", FieldType::U32, 4},
                             {"loop_switch_cutoff_en", FieldType::U8, 1},
                             {"loop_switch_cutoff_voltage", FieldType::F32, 4}};
// No Read row has this code; the reply to 149 is the one place where it comes back.
constexpr Field k149Req[] = {{"radio_reset_control_code", FieldType::U8, 1}};
constexpr Field k149Rsp[] = {{"radio_reset_control_code", FieldType::U8, 1}};
// Four counters from bytes 0, 4, 8 and 12. They share type and width, so their order is all that
// tells them apart in the data.
constexpr Field k150Rsp[] = {{"parity_error_count", FieldType::U32, 4},
                             {"framing_error_count", FieldType::U32, 4},
                             {"checkbyte_error_count", FieldType::U32, 4},
                             {"gap_error_count", FieldType::U32, 4}};
constexpr Field k154Rsp[] = {{"loop_connect_estimated_percent", FieldType::U8, 1}};
// One byte and then two floats, which start at bytes 1 and 5. Fields follow each other without
// padding, so the data cannot be laid over a C++ struct with its usual alignment, where the first
// float would start at byte 4.
constexpr Field k155Req[] = {{"Setpoint Type", FieldType::U8, 1},
                             {"Setpoint Value", FieldType::F32, 4},
                             {"Manual Setpoint", FieldType::F32, 4}};
constexpr Field k155Rsp[] = {{"Setpoint Type", FieldType::U8, 1},
                             {"Setpoint Value", FieldType::F32, 4},
                             {"Manual Setpoint", FieldType::F32, 4}};
// 162 takes its selector under the same name, alert_index. The twenty indexes of 161 are numbered
// from alert_index0 and are names apart from this one.
constexpr Field k157Req[] = {{"alert_index", FieldType::U8, 1}};
constexpr Field k157Rsp[] = {{"alert_index", FieldType::U8, 1}};
constexpr Field k159Rsp[] = {{"dust_otap_setting", FieldType::U8, 1}};
constexpr Field k160Req[] = {{"dust_otap_setting", FieldType::U8, 1}};
constexpr Field k160Rsp[] = {{"dust_otap_setting", FieldType::U8, 1}};
// Twenty index bytes at once. The table has no shorter form, so a request that is after fewer
// alerts still has twenty places to fill.
constexpr Field k161Req[] = {
    {"alert_index0", FieldType::U8, 1},  {"alert_index1", FieldType::U8, 1},
    {"alert_index2", FieldType::U8, 1},  {"alert_index3", FieldType::U8, 1},
    {"alert_index4", FieldType::U8, 1},  {"alert_index5", FieldType::U8, 1},
    {"alert_index6", FieldType::U8, 1},  {"alert_index7", FieldType::U8, 1},
    {"alert_index8", FieldType::U8, 1},  {"alert_index9", FieldType::U8, 1},
    {"alert_index10", FieldType::U8, 1}, {"alert_index11", FieldType::U8, 1},
    {"alert_index12", FieldType::U8, 1}, {"alert_index13", FieldType::U8, 1},
    {"alert_index14", FieldType::U8, 1}, {"alert_index15", FieldType::U8, 1},
    {"alert_index16", FieldType::U8, 1}, {"alert_index17", FieldType::U8, 1},
    {"alert_index18", FieldType::U8, 1}, {"alert_index19", FieldType::U8, 1}};
// 41 bytes: the global status and then twenty pairs of index and status. Pair n has its index at
// byte 1 + 2n and its status at byte 2 + 2n, so pair 19 is bytes 39 and 40. As the index stands
// beside each status, a reader need not rely on the order of the request.
constexpr Field k161Rsp[] = {
    {"global_alert_status", FieldType::U8, 1}, {"alert_index0", FieldType::U8, 1},
    {"alert_status0", FieldType::U8, 1},       {"alert_index1", FieldType::U8, 1},
    {"alert_status1", FieldType::U8, 1},       {"alert_index2", FieldType::U8, 1},
    {"alert_status2", FieldType::U8, 1},       {"alert_index3", FieldType::U8, 1},
    {"alert_status3", FieldType::U8, 1},       {"alert_index4", FieldType::U8, 1},
    {"alert_status4", FieldType::U8, 1},       {"alert_index5", FieldType::U8, 1},
    {"alert_status5", FieldType::U8, 1},       {"alert_index6", FieldType::U8, 1},
    {"alert_status6", FieldType::U8, 1},       {"alert_index7", FieldType::U8, 1},
    {"alert_status7", FieldType::U8, 1},       {"alert_index8", FieldType::U8, 1},
    {"alert_status8", FieldType::U8, 1},       {"alert_index9", FieldType::U8, 1},
    {"alert_status9", FieldType::U8, 1},       {"alert_index10", FieldType::U8, 1},
    {"alert_status10", FieldType::U8, 1},      {"alert_index11", FieldType::U8, 1},
    {"alert_status11", FieldType::U8, 1},      {"alert_index12", FieldType::U8, 1},
    {"alert_status12", FieldType::U8, 1},      {"alert_index13", FieldType::U8, 1},
    {"alert_status13", FieldType::U8, 1},      {"alert_index14", FieldType::U8, 1},
    {"alert_status14", FieldType::U8, 1},      {"alert_index15", FieldType::U8, 1},
    {"alert_status15", FieldType::U8, 1},      {"alert_index16", FieldType::U8, 1},
    {"alert_status16", FieldType::U8, 1},      {"alert_index17", FieldType::U8, 1},
    {"alert_status17", FieldType::U8, 1},      {"alert_index18", FieldType::U8, 1},
    {"alert_status18", FieldType::U8, 1},      {"alert_index19", FieldType::U8, 1},
    {"alert_status19", FieldType::U8, 1}};
// alert_reserved makes the request two bytes long; the reply gives back the index alone.
constexpr Field k162Req[] = {{"alert_index", FieldType::U8, 1},
                             {"alert_reserved", FieldType::U8, 1}};
// 37 bytes: the start date and time from bytes 1 and 11, the stop date and time from bytes 19 and
// 29. The times are 8 characters here but 12 in 131 and 132, so a reader has to take the width
// from the field.
constexpr Field k162Rsp[] = {{"alert_index", FieldType::U8, 1},
                             {"alert_start_date", FieldType::Text, 10},
                             {"alert_start_time", FieldType::Text, 8},
                             {"alert_stop_date", FieldType::Text, 10},
                             {"alert_stop_time", FieldType::Text, 8}};
// wireless_mode is byte 1 and join_status bytes 2 and 3. Sub 769 of command 31 reports the same
// two without the global status, so there each stands one byte earlier.
constexpr Field k163Rsp[] = {{"global_alert_status", FieldType::U8, 1},
                             {"wireless_mode", FieldType::U8, 1},
                             {"join_status", FieldType::U16, 2}};
// 32 bytes: the power status, five U32 values in bytes 1 to 20, the two thresholds from bytes 21
// and 25 and the date from byte 29. 166 writes battery_capacity and both thresholds, 167 the date.
// The other four U32 values and the power status are in no write of the table.
constexpr Field k165Rsp[] = {{"dev_power_status", FieldType::U8, 1},
                             {"battery_life_remaining", FieldType::U32, 4},
                             {"battery_discharge_rate", FieldType::U32, 4},
                             {"battery_capacity_used", FieldType::U32, 4},
                             {"battery_capacity_remaining", FieldType::U32, 4},
                             {"battery_capacity", FieldType::U32, 4},
                             {"battery_low_voltage_threshold", FieldType::F32, 4},
                             {"battery_Critical_voltage_threshold", FieldType::F32, 4},
                             {"battery_last_changed_date", FieldType::Bytes, 3}};
// The reset code shares its request with the capacity and the thresholds, so a reset cannot be
// sent without them. To keep them unchanged, a caller has to send back the values read with 165.
constexpr Field k166Req[] = {{"battery_counters_reset_control_code", FieldType::U8, 1},
                             {"battery_capacity", FieldType::U32, 4},
                             {"battery_low_voltage_threshold", FieldType::F32, 4},
                             {"battery_Critical_voltage_threshold", FieldType::F32, 4}};
constexpr Field k166Rsp[] = {{"battery_counters_reset_control_code", FieldType::U8, 1},
                             {"battery_capacity", FieldType::U32, 4},
                             {"battery_low_voltage_threshold", FieldType::F32, 4},
                             {"battery_Critical_voltage_threshold", FieldType::F32, 4}};
// Three raw bytes, as in 165 and for current_date in 190. The dates in 131, 132 and 162 are texts
// of ten characters, so the two forms need different conversions.
constexpr Field k167Req[] = {{"battery_last_changed_date", FieldType::Bytes, 3}};
constexpr Field k167Rsp[] = {{"battery_last_changed_date", FieldType::Bytes, 3}};
// Two texts of fixed width, 16 characters from byte 0 and 24 from byte 16, 40 bytes in all. A
// shorter serial number still takes up its 16 bytes, or the address would start too early.
constexpr Field k168Rsp[] = {{"device_serial_num", FieldType::Text, 16},
                             {"device_mac_address", FieldType::Text, 24}};
constexpr Field k169Rsp[] = {{"adj_OpenStopAdj", FieldType::U8, 1}};
// Four current limits, with the upper one before the lower in each pair, and then the pressure.
// 171 writes just the first 16 bytes of this layout; Default Supply Pressure, at bytes 16 to 19,
// is in no write.
constexpr Field k170Rsp[] = {{"var0_fault_current_upper", FieldType::F32, 4},
                             {"var0_fault_current_lower", FieldType::F32, 4},
                             {"var0_prop_current_upper", FieldType::F32, 4},
                             {"var0_prop_current_lower", FieldType::F32, 4},
                             {"Default Supply Pressure", FieldType::F32, 4}};
constexpr Field k171Req[] = {{"var0_fault_current_upper", FieldType::F32, 4},
                             {"var0_fault_current_lower", FieldType::F32, 4},
                             {"var0_prop_current_upper", FieldType::F32, 4},
                             {"var0_prop_current_lower", FieldType::F32, 4}};
constexpr Field k171Rsp[] = {{"var0_fault_current_upper", FieldType::F32, 4},
                             {"var0_fault_current_lower", FieldType::F32, 4},
                             {"var0_prop_current_upper", FieldType::F32, 4},
                             {"var0_prop_current_lower", FieldType::F32, 4}};
// Here the lower limit comes before the upper, the other way round from 170 and 171. The enable
// bytes 8 and 9 follow in the same order, lower first, so each limit has a switch of its own.
constexpr Field k172Req[] = {{"Position Limits Lower", FieldType::F32, 4},
                             {"Position Limits Upper", FieldType::F32, 4},
                             {"Position Limits Enabled Lower", FieldType::U8, 1},
                             {"Position Limits Enabled Upper", FieldType::U8, 1}};
constexpr Field k172Rsp[] = {{"Position Limits Lower", FieldType::F32, 4},
                             {"Position Limits Upper", FieldType::F32, 4},
                             {"Position Limits Enabled Lower", FieldType::U8, 1},
                             {"Position Limits Enabled Upper", FieldType::U8, 1}};
// A PID slot: 173 writes the selected slot, 216 reads it.
constexpr Field kPidSelector[] = {{"PIDData Selector", FieldType::U8, 1}};
// Serves as request and reply of 173 and as reply of 216, so a change here alters all three. The
// selector is byte 0, six two-byte values fill bytes 1 to 12, NONLIN1 is the single byte 13 and
// POS_COMP ends the 16 bytes. DEADZONE is unsigned while the other two-byte values are signed: the
// same bits FF FF are 65535 in it and -1 in the others.
constexpr Field kPidSlot[] = {
    {"PIDData Selector", FieldType::U8, 1},  {"PIDData P", FieldType::I16, 2},
    {"PIDData I", FieldType::I16, 2},        {"PIDData D", FieldType::I16, 2},
    {"PIDData PADJ", FieldType::I16, 2},     {"PIDData BETA", FieldType::I16, 2},
    {"PIDData DEADZONE", FieldType::U16, 2}, {"PIDData NONLIN1", FieldType::U8, 1},
    {"PIDData POS_COMP", FieldType::I16, 2}};
constexpr Field k174Req[] = {{"io_card", FieldType::U8, 1}, {"io_channel", FieldType::U8, 1}};
// Card and channel come back in front of the counters, so a reply shows which channel it belongs
// to. The five U32 counters fill bytes 2 to 21.
constexpr Field k174Rsp[] = {{"io_card", FieldType::U8, 1},
                             {"io_channel", FieldType::U8, 1},
                             {"STX_message_count", FieldType::U32, 4},
                             {"ACK_message_count", FieldType::U32, 4},
                             {"OSTK_message_count", FieldType::U32, 4},
                             {"OACK_message_count", FieldType::U32, 4},
                             {"BACK_message_count", FieldType::U32, 4}};
// Three floats, 12 bytes, sent together. No Read row has them, so only the reply to 175 shows the
// values.
constexpr Field k175Req[] = {{"Position Error Band", FieldType::F32, 4},
                             {"Position Error 1 time", FieldType::F32, 4},
                             {"Position Error 2 time", FieldType::F32, 4}};
constexpr Field k175Rsp[] = {{"Position Error Band", FieldType::F32, 4},
                             {"Position Error 1 time", FieldType::F32, 4},
                             {"Position Error 2 time", FieldType::F32, 4}};
constexpr Field k176Req[] = {{"pv_lookup_block", FieldType::U8, 1}};
// A block holds four rows of 9 bytes each. In row n the index is byte 1 + 9n, pv_lookup_row_ma_n
// starts at 2 + 9n and pv_lookup_row_eng_n at 6 + 9n, so row 3 starts at byte 28 and the reply is
// 37 bytes long. The names count rows within a block, so all blocks share them and pv_lookup_block
// is needed to tell which rows are meant.
constexpr Field k176Rsp[] = {
    {"pv_lookup_block", FieldType::U8, 1},       {"pv_lookup_row_index_0", FieldType::U8, 1},
    {"pv_lookup_row_ma_0", FieldType::F32, 4},   {"pv_lookup_row_eng_0", FieldType::F32, 4},
    {"pv_lookup_row_index_1", FieldType::U8, 1}, {"pv_lookup_row_ma_1", FieldType::F32, 4},
    {"pv_lookup_row_eng_1", FieldType::F32, 4},  {"pv_lookup_row_index_2", FieldType::U8, 1},
    {"pv_lookup_row_ma_2", FieldType::F32, 4},   {"pv_lookup_row_eng_2", FieldType::F32, 4},
    {"pv_lookup_row_index_3", FieldType::U8, 1}, {"pv_lookup_row_ma_3", FieldType::F32, 4},
    {"pv_lookup_row_eng_3", FieldType::F32, 4}};
// Has no row index, unlike the reply to 176: a row is known by its place. Each row therefore takes
// 8 bytes, row n starts at byte 1 + 8n, and the data are 33 bytes long; row 3 starts at 25 here
// and at 28 in 176. Changing one row means sending the other three of its block as well.
constexpr Field k177Req[] = {
    {"pv_lookup_block", FieldType::U8, 1},      {"pv_lookup_row_ma_0", FieldType::F32, 4},
    {"pv_lookup_row_eng_0", FieldType::F32, 4}, {"pv_lookup_row_ma_1", FieldType::F32, 4},
    {"pv_lookup_row_eng_1", FieldType::F32, 4}, {"pv_lookup_row_ma_2", FieldType::F32, 4},
    {"pv_lookup_row_eng_2", FieldType::F32, 4}, {"pv_lookup_row_ma_3", FieldType::F32, 4},
    {"pv_lookup_row_eng_3", FieldType::F32, 4}};
constexpr Field k177Rsp[] = {
    {"pv_lookup_block", FieldType::U8, 1},      {"pv_lookup_row_ma_0", FieldType::F32, 4},
    {"pv_lookup_row_eng_0", FieldType::F32, 4}, {"pv_lookup_row_ma_1", FieldType::F32, 4},
    {"pv_lookup_row_eng_1", FieldType::F32, 4}, {"pv_lookup_row_ma_2", FieldType::F32, 4},
    {"pv_lookup_row_eng_2", FieldType::F32, 4}, {"pv_lookup_row_ma_3", FieldType::F32, 4},
    {"pv_lookup_row_eng_3", FieldType::F32, 4}};
constexpr Field k178Req[] = {{"subdev_index", FieldType::U16, 2}};
// 11 bytes. subdev_dev_id is the one U24 in the table, at bytes 6 to 8; reading it as four bytes
// would take in subdev_univ_cmd_rev at byte 9. The index is two bytes wide in both directions, so
// it can go beyond 255.
constexpr Field k178Rsp[] = {
    {"subdev_index", FieldType::U16, 2},       {"subdev_manuf_id", FieldType::U16, 2},
    {"subdev_dev_type", FieldType::U16, 2},    {"subdev_dev_id", FieldType::U24, 3},
    {"subdev_univ_cmd_rev", FieldType::U8, 1}, {"subdev_polling_address", FieldType::U8, 1}};
constexpr Field k179Rsp[] = {{"Stop Low High Flag", FieldType::U8, 1},
                             {"Air Action", FieldType::U8, 1}};
// The value comes first, in bytes 0 to 3, and its enable flag after it in byte 4. In 147 the
// cutoff has them the other way round.
constexpr Field k181Req[] = {{"Tight Shut Off", FieldType::F32, 4},
                             {"Tight Shutoff Enabled", FieldType::U8, 1}};
constexpr Field k181Rsp[] = {{"Tight Shut Off", FieldType::F32, 4},
                             {"Tight Shutoff Enabled", FieldType::U8, 1}};
constexpr Field k182Req[] = {{"subdev_index", FieldType::U16, 2}};
// The short tag is packed text with six bits a character, so its 6 bytes are 48 bits and hold 8
// characters. The long tag is plain text of 32 bytes from byte 8. The polling address, which 178
// reports too, is the last of the 41 bytes.
constexpr Field k182Rsp[] = {{"subdev_index", FieldType::U16, 2},
                             {"subdev_dev_tag", FieldType::Packed, 6},
                             {"subdev_long_tag", FieldType::Text, 32},
                             {"subdev_polling_address", FieldType::U8, 1}};
// Two single bytes put the float at byte 2. Type and sensor travel with the value in one request,
// so no earlier command has to select them.
constexpr Field k185Req[] = {{"Calibration Type", FieldType::U8, 1},
                             {"Calibration Sensor", FieldType::U8, 1},
                             {"Calibration Value", FieldType::F32, 4}};
constexpr Field k185Rsp[] = {{"Calibration Type", FieldType::U8, 1},
                             {"Calibration Sensor", FieldType::U8, 1},
                             {"Calibration Value", FieldType::F32, 4}};
// The aggressiveness is the only signed byte in the table: -5 travels as 0xFB, and read as U8 it
// would become 251.
constexpr Field k189Req[] = {{"Tune Flags", FieldType::U8, 1},
                             {"Tune Aggressiveness", FieldType::I8, 1}};
constexpr Field k189Rsp[] = {{"Tune Flags", FieldType::U8, 1},
                             {"Tune Aggressiveness", FieldType::I8, 1}};
// 15 bytes: the date as three raw bytes, the time as a text of 8 characters from byte 3 and the
// uptime as a U32 from byte 11. Date and time have different types, so one conversion does not
// serve both.
constexpr Field k190Rsp[] = {{"current_date", FieldType::Bytes, 3},
                             {"current_time1", FieldType::Text, 8},
                             {"system_uptime", FieldType::U32, 4}};
// The block keeps its width of 48 whatever count stands in byte 0. The table cannot express a
// field whose length depends on another, so a reader has to apply the count itself.
constexpr Field k193Rsp[] = {{"Number Of Samples", FieldType::U8, 1},
                             {"Diagnostic Data", FieldType::Words, 48}};
constexpr Field k200Rsp[] = {{"OptionConfig", FieldType::Bytes, 16}};
// Four floats and no unit byte, so the unit of the pressures has to be known from elsewhere.
constexpr Field k201Rsp[] = {{"Actuator Pressure 1", FieldType::F32, 4},
                             {"Actuator Pressure 2", FieldType::F32, 4},
                             {"Supply Pressure", FieldType::F32, 4},
                             {"IP Pressure", FieldType::F32, 4}};
constexpr Field k249Rsp[] = {{"Device Mode", FieldType::U8, 1},
                             {"Device Submode", FieldType::U8, 1}};
constexpr Field k251Rsp[] = {{"Busy Flag", FieldType::U8, 1}};
// Arrays named k31_ belong to command 31 and have the sub number after the underscore. That number
// is not listed among the fields, so offsets count from the first field shown.
constexpr Field k31_512Rsp[] = {{"country_code", FieldType::U16, 2},
                                {"si_control", FieldType::U8, 1}};
constexpr Field k31_513Req[] = {{"country_code", FieldType::U16, 2},
                                {"si_control", FieldType::U8, 1}};
constexpr Field k31_513Rsp[] = {{"country_code", FieldType::U16, 2},
                                {"si_control", FieldType::U8, 1}};
// The key is 16 bytes, split into four U32 parts in the order 1 to 4. The request cannot name a
// single part, so a write always gives all four, and no Read row lists them.
constexpr Field k31_768Req[] = {{"join_key_1", FieldType::U32, 4},
                                {"join_key_2", FieldType::U32, 4},
                                {"join_key_3", FieldType::U32, 4},
                                {"join_key_4", FieldType::U32, 4}};
constexpr Field k31_768Rsp[] = {{"join_key_1", FieldType::U32, 4},
                                {"join_key_2", FieldType::U32, 4},
                                {"join_key_3", FieldType::U32, 4},
                                {"join_key_4", FieldType::U32, 4}};
constexpr Field k31_769Rsp[] = {{"wireless_mode", FieldType::U8, 1},
                                {"join_status", FieldType::U16, 2}};
constexpr Field k31_770Rsp[] = {{"advertising_period", FieldType::U32, 4},
                                {"number_of_neighbors", FieldType::U8, 1}};
// 771 writes and 772 reads the same two fields, the time at bytes 1 to 4. 773 and 774 are such a
// pair for network_id, 797 and 798 for radio_power_output1, but 513 and 512 have it the other way
// round: there the higher number writes.
constexpr Field k31_771Req[] = {{"join_mode", FieldType::U8, 1},
                                {"join_shed_time", FieldType::U32, 4}};
constexpr Field k31_771Rsp[] = {{"join_mode", FieldType::U8, 1},
                                {"join_shed_time", FieldType::U32, 4}};
constexpr Field k31_772Rsp[] = {{"join_mode", FieldType::U8, 1},
                                {"join_shed_time", FieldType::U32, 4}};
constexpr Field k31_773Req[] = {{"network_id", FieldType::U16, 2}};
constexpr Field k31_773Rsp[] = {{"network_id", FieldType::U16, 2}};
constexpr Field k31_774Rsp[] = {{"network_id", FieldType::U16, 2}};
// 34 bytes of mixed widths. last_join_time starts at byte 1, three single counts are bytes 5 to 7,
// five U32 values fill 8 to 27, the two mic failure counts are 28 and 29, and the last U32 ends at
// 33. The single-byte counts cannot show more than 255, so they do not have the range of their
// four-byte neighbours.
constexpr Field k31_779Rsp[] = {{"wireless_duty_cycle", FieldType::U8, 1},
                                {"last_join_time", FieldType::U32, 4},
                                {"number_of_advertising_packets", FieldType::U8, 1},
                                {"number_of_available_neighbors", FieldType::U8, 1},
                                {"number_of_join_attempts", FieldType::U8, 1},
                                {"burst_service_requested", FieldType::U32, 4},
                                {"burst_service_granted", FieldType::U32, 4},
                                {"generated_packets", FieldType::U32, 4},
                                {"terminated_packets", FieldType::U32, 4},
                                {"detected_crc_errors", FieldType::U32, 4},
                                {"detected_dll_mic_failures", FieldType::U8, 1},
                                {"detected_nl_mic_failures", FieldType::U8, 1},
                                {"not_received_nonce_counter_values", FieldType::U32, 4}};
constexpr Field k31_797Req[] = {{"radio_power_output1", FieldType::U8, 1}};
constexpr Field k31_797Rsp[] = {{"radio_power_output1", FieldType::U8, 1}};
constexpr Field k31_798Rsp[] = {{"radio_power_output1", FieldType::U8, 1}};
// 27 bytes. The build string fills bytes 4 to 19 at its full width of 16, and the wireless
// module's identity starts at byte 20. Its three revisions are single bytes, transmitter in 24,
// software in 25 and hardware in 26, whereas the two software revisions at the start are two bytes
// each.
constexpr Field k31_64512Rsp[] = {{"software_revision_internal", FieldType::U16, 2},
                                  {"software_bootloader_revision", FieldType::U16, 2},
                                  {"software_build_string", FieldType::Text, 16},
                                  {"wireless_module_manufacturer_id", FieldType::U16, 2},
                                  {"wireless_module_device_type", FieldType::U16, 2},
                                  {"wireless_module_transmitter_revision", FieldType::U8, 1},
                                  {"wireless_module_software_revision", FieldType::U8, 1},
                                  {"wireless_module_hardware_revision", FieldType::U8, 1}};

// A row is number, sub, kind, request and reply, with {} for a side without data. Sub is -1 except
// for 119 and 31, whose rows it tells apart. Write rows list the same fields both ways, and Read
// rows may have a request that selects what to read. Command rows are the rest, such as 41 without
// data or 141 with a request alone. Row order does not matter to the lookup, but a pair of number
// and sub may occur only once, since a second row would never be found.
constexpr CommandLayout kCommands[] = {
    {34, -1, Kind::Write, k34Req, k34Rsp},
    {35, -1, Kind::Write, k35Req, k35Rsp},
    {41, -1, Kind::Command, {}, {}},
    {42, -1, Kind::Command, {}, {}},
    {44, -1, Kind::Write, k44Req, k44Rsp},
    {47, -1, Kind::Write, k47Req, k47Rsp},
    {48, -1, Kind::Read, {}, k48Rsp},
    {53, -1, Kind::Write, k53Req, k53Rsp},
    {74, -1, Kind::Read, {}, k74Rsp},
    {87, -1, Kind::Write, k87Req, k87Rsp},
    {88, -1, Kind::Write, k88Req, k88Rsp},
    {95, -1, Kind::Read, {}, k95Rsp},
    {101, -1, Kind::Read, k101Req, k101Rsp},
    {102, -1, Kind::Write, k102Req, k102Rsp},
    {103, -1, Kind::Write, k103Req, k103Rsp},
    {104, -1, Kind::Write, k104Req, k104Rsp},
    {105, -1, Kind::Read, k105Req, k105Rsp},
    {107, -1, Kind::Write, k107Req, k107Rsp},
    {108, -1, Kind::Write, k108Req, k108Rsp},
    {109, -1, Kind::Write, k109Req, k109Rsp},
    {115, -1, Kind::Read, k115Req, k115Rsp},
    {116, -1, Kind::Write, k116Req, k116Rsp},
    {117, -1, Kind::Write, k117Req, k117Rsp},
    {118, -1, Kind::Write, k118Req, k118Rsp},
    {119, 0, Kind::Command, k119_0Req, k119_0Rsp},
    {119, 1, Kind::Command, k119_1Req, k119_1Rsp},
    {119, 2, Kind::Command, k119_2Req, k119_2Rsp},
    {119, 3, Kind::Command, k119_3Req, k119_3Rsp},
    {119, 4, Kind::Command, k119_4Req, k119_4Rsp},
    {119, 5, Kind::Command, k119_5Req, k119_5Rsp},
    {119, 6, Kind::Command, k119_6Req, k119_6Rsp},
    {119, 7, Kind::Command, k119_7Req, k119_7Rsp},
    {119, 8, Kind::Command, k119_8Req, k119_8Rsp},
    {119, 9, Kind::Command, k119_9Req, k119_9Rsp},
    {119, 10, Kind::Command, k119_10Req, k119_10Rsp},
    {119, 11, Kind::Command, k119_11Req, k119_11Rsp},
    {128, -1, Kind::Read, {}, k128Rsp},
    {129, -1, Kind::Write, k129Req, k129Rsp},
    {130, -1, Kind::Read, {}, k130Rsp},
    {131, -1, Kind::Read, k131Req, k131Rsp},
    {132, -1, Kind::Read, k132Req, k132Rsp},
    {133, -1, Kind::Read, {}, k133Rsp},
    {134, -1, Kind::Read, {}, k134Rsp},
    {135, -1, Kind::Write, k135Req, k135Rsp},
    {136, -1, Kind::Read, {}, k136Rsp},
    {137, -1, Kind::Read, {}, k137Rsp},
    {138, -1, Kind::Command, {}, {}},
    {139, -1, Kind::Read, {}, k139Rsp},
    {140, -1, Kind::Read, {}, k140Rsp},
    {141, -1, Kind::Command, k141Req, {}},
    {142, -1, Kind::Read, {}, k142Rsp},
    {143, -1, Kind::Write, k143Req, k143Rsp},
    {144, -1, Kind::Read, {}, k144Rsp},
    {145, -1, Kind::Write, k145Req, k145Rsp},
    {146, -1, Kind::Read, {}, k146Rsp},
    {147, -1, Kind::Write, k147Req, k147Rsp},
    {149, -1, Kind::Write, k149Req, k149Rsp},
    {150, -1, Kind::Read, {}, k150Rsp},
    {154, -1, Kind::Read, {}, k154Rsp},
    {155, -1, Kind::Write, k155Req, k155Rsp},
    {157, -1, Kind::Write, k157Req, k157Rsp},
    {159, -1, Kind::Read, {}, k159Rsp},
    {160, -1, Kind::Write, k160Req, k160Rsp},
    {161, -1, Kind::Read, k161Req, k161Rsp},
    {162, -1, Kind::Read, k162Req, k162Rsp},
    {163, -1, Kind::Read, {}, k163Rsp},
    {165, -1, Kind::Read, {}, k165Rsp},
    {166, -1, Kind::Write, k166Req, k166Rsp},
    {167, -1, Kind::Write, k167Req, k167Rsp},
    {168, -1, Kind::Read, {}, k168Rsp},
    {169, -1, Kind::Read, {}, k169Rsp},
    {170, -1, Kind::Read, {}, k170Rsp},
    {171, -1, Kind::Write, k171Req, k171Rsp},
    {172, -1, Kind::Write, k172Req, k172Rsp},
    {173, -1, Kind::Write, kPidSlot, kPidSlot},
    {174, -1, Kind::Read, k174Req, k174Rsp},
    {175, -1, Kind::Write, k175Req, k175Rsp},
    {176, -1, Kind::Read, k176Req, k176Rsp},
    {177, -1, Kind::Write, k177Req, k177Rsp},
    {178, -1, Kind::Read, k178Req, k178Rsp},
    {179, -1, Kind::Read, {}, k179Rsp},
    {180, -1, Kind::Command, {}, {}},
    {181, -1, Kind::Write, k181Req, k181Rsp},
    {182, -1, Kind::Read, k182Req, k182Rsp},
    {183, -1, Kind::Command, {}, {}},
    {185, -1, Kind::Write, k185Req, k185Rsp},
    {189, -1, Kind::Write, k189Req, k189Rsp},
    {190, -1, Kind::Read, {}, k190Rsp},
    {193, -1, Kind::Read, {}, k193Rsp},
    {200, -1, Kind::Read, {}, k200Rsp},
    {201, -1, Kind::Read, {}, k201Rsp},
    {216, -1, Kind::Read, kPidSelector, kPidSlot},
    {249, -1, Kind::Read, {}, k249Rsp},
    {251, -1, Kind::Read, {}, k251Rsp},
    {253, -1, Kind::Command, {}, {}},
    {31, 512, Kind::Read, {}, k31_512Rsp},
    {31, 513, Kind::Write, k31_513Req, k31_513Rsp},
    {31, 768, Kind::Write, k31_768Req, k31_768Rsp},
    {31, 769, Kind::Read, {}, k31_769Rsp},
    {31, 770, Kind::Read, {}, k31_770Rsp},
    {31, 771, Kind::Write, k31_771Req, k31_771Rsp},
    {31, 772, Kind::Read, {}, k31_772Rsp},
    {31, 773, Kind::Write, k31_773Req, k31_773Rsp},
    {31, 774, Kind::Read, {}, k31_774Rsp},
    {31, 779, Kind::Read, {}, k31_779Rsp},
    {31, 797, Kind::Write, k31_797Req, k31_797Rsp},
    {31, 798, Kind::Read, {}, k31_798Rsp},
    {31, 64512, Kind::Read, {}, k31_64512Rsp},
};

}  // namespace

// The rows are not sorted by number: those of 31 come last, after 253. A caller that goes through
// them meets 119 and 31 several times and has to look at the sub too.
std::span<const CommandLayout> Layouts() {
    return kCommands;
}

// Both numbers have to match exactly. (31, 512) finds the row that reads country_code, but (31,
// -1) and (119, 12) give nullptr, and so does (34, 0), because plain commands are listed with -1.
// Callers therefore pass -1 for a plain command and check the result before using it. sub is a
// signed 32-bit number because it has to hold -1 as well as 64512, which is too large for a signed
// 16-bit one.
const CommandLayout* FindLayout(std::uint16_t number, std::int32_t sub) {
    const auto it = std::ranges::find_if(
        kCommands, [&](const CommandLayout& c) { return c.number == number && c.sub == sub; });
    // Points at the row in the table and not at a copy: there is nothing to free, and the same
    // pair of numbers gives the same pointer each time.
    return it != std::end(kCommands) ? &*it : nullptr;
}

}  // namespace kv::hartsim::pallas
