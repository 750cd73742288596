#!/usr/bin/env python3
"""Writes devices/Kv65cd.xml and the command tables of devices/README.md from one list.

The map of the WirelessHART adapter (manufacturer 0x65, device type 0xCD) is long and regular:
keeping its variables and commands here, once, keeps the file and its documentation in step.
Run it after a change: python3 devices/tools/kv65cd.py (from the repository root).
"""

from kvmap import A, B, C, DATE, F, I8, I16, L, Map, R, U8, U16, U24, U32, W, Wr

BURSTS = 3      # burst messages 0..2
EVENTS = 12     # events 0..11
SUBDEVS = 8     # sub-device list entries 1..8
ALERTS = 20     # alerts 0..19
LUT_BLOCKS = 8  # LUT commands 1..8, four rows each
LUT_ROWS = 4

MAP = Map({31: "SubCmdNumEx", 119: "SubCmdNum"},
          {31: ("Expanded Command", R), 119: ("Acknowledge Event Notification", C)})
var, v, cmd, canned, VARS = MAP.var, MAP.v, MAP.cmd, MAP.can, MAP.vars

# ---- identity and universal commands ------------------------------------------------------
IDENT = v(("ExpansionCode", U8()), ("MfgID", U8()), ("DeviceType", U8()), ("Preambles", U8()),
          ("CmdRev", U8()), ("TxRev", U8()), ("SWRev", U8()), ("HWRev", U8()), ("Flags", U8()),
          ("DeviceID", U24()), ("NumOfPreambles", U8()), ("NumOfDeviceVariables", U8()),
          ("config_change_count", U16()), ("extended_device_status", U8()))
DYN = v(("Signal", F()), ("pv_Units", U8()), ("PV", F()), ("SV Units", U8()), ("SV", F()),
        ("TV Units", U8()), ("TV", F()), ("QV Units", U8()), ("QV", F()))
OUTPUT = v(("pv_alarm_selection", U8()), ("Transfer Function", U8()), ("pv_range_units", U8()),
           ("pv_URV", F()), ("pv_LRV", F()), ("Damping", F()), ("Write Protect Code", U8()),
           ("pv_private_label", U8()), ("pv_analog_channel_flags", U8()))
STATUS48 = v(("device_specific_status", B(6)), ("extended_device_status", U8()),
             ("device_operate_mode", U8()), ("standardized_status_0", U8()),
             ("standardized_status_1", U8()), ("analog_channel_saturated", U8()),
             ("standardized_status_2", U8()), ("standardized_status_3", U8()),
             ("analog_channel_fixed", U8()), ("device_specific_status_14", B(10)))

cmd(0, "Read Unique Identifier", R, rsp=IDENT)
cmd(1, "Read Primary Variable", R, rsp=["pv_Units", "PV"])
cmd(2, "Read Loop Current And Percent Of Range", R, rsp=v(("Signal", F()), ("Signal Percent", F())))
cmd(3, "Read Dynamic Variables And Loop Current", R, rsp=DYN)
cmd(6, "Write Polling Address", Wr, v(("PollingAddress", U8()), ("loop_current_mode", U8())))
cmd(7, "Read Loop Configuration", R, rsp=["PollingAddress", "loop_current_mode"])
cmd(11, "Read Unique Identifier By Tag", R, v(("Tag", A(8))), IDENT)
cmd(12, "Read Message", R, rsp=v(("Message", A(32))))
cmd(13, "Read Tag, Descriptor, Date", R, rsp=v(("Tag", A(8)), ("Descriptor", A(16)), ("Date", DATE)))
cmd(15, "Read Device Information", R, rsp=OUTPUT)
cmd(16, "Read Final Assembly Number", R, rsp=v(("AssyNumber", U24())))
cmd(17, "Write Message", Wr, ["Message"])
cmd(18, "Write Tag, Descriptor, Date", Wr, ["Tag", "Descriptor", "Date"])
cmd(19, "Write Final Assembly Number", Wr, ["AssyNumber"])
cmd(20, "Read Long Tag", R, rsp=v(("longTag", L(32))))
cmd(22, "Write Long Tag", Wr, ["longTag"])
cmd(34, "Write PV Damping", Wr, ["Damping"])
cmd(35, "Write PV Range Values", Wr, ["pv_range_units", "pv_URV", "pv_LRV"])
cmd(38, "Reset Configuration Changed Flag", C, rsp=["config_change_count"])
cmd(41, "Perform Self Test", C)
cmd(42, "Perform Device Reset", C)
cmd(44, "Write PV Units", Wr, ["pv_Units"])
cmd(47, "Write PV Transfer Function", Wr, ["Transfer Function"])
cmd(48, "Read Additional Device Status", R, rsp=STATUS48)
cmd(53, "Write Device Variable Units", Wr, v(("dev_var_code", U8()), ("dev_var_units_code", U8())))
cmd(74, "Read I/O System Capabilities", R, rsp=v(
    ("max_num_of_io_card", U8()), ("max_num_of_channels_per_io", U8()),
    ("max_num_of_sub-devs_per_channel", U8()), ("detected_dev_num", U16()),
    ("max_num_of_delayed", U8()), ("master_mode", U8()), ("retry_count", U8())))
cmd(87, "Write I/O System Master Mode", Wr, ["master_mode"])
cmd(88, "Write I/O System Retry Count", Wr, ["retry_count"])
cmd(95, "Read Device Communication Statistics", R, rsp=v(
    ("variable_STX_count", U32()), ("variable_ACK_count", U32()), ("variable_BACK_count", U32())))

BN = var("burst_message_number", U8())
cmd(101, "Read Sub-Device to Burst Message Map", R, [BN], v(("burst_message_number", U8()), ("sub_dev_index_map", U16())),
    "burst message n+128 addresses event n")
cmd(102, "Write Sub-Device to Burst Message Map", Wr, [BN, "sub_dev_index_map"], note="as 101")
cmd(103, "Write Burst Period", Wr, [BN] + v(("burst_update_time", U32()), ("burst_max_update_time", U32())))
cmd(104, "Write Burst Trigger", Wr, [BN] + v(("burst_trigger_mode_code", U8()),
    ("dev_var_class_for_trigger_value", U8()), ("units_code", U8()), ("trigger_value", F())))
SLOTS = v(*[(f"device_var_slot{i}", U8()) for i in range(8)])
cmd(105, "Read Burst Mode Configuration", R, [BN], [BN] + v(
    ("number_of_burst_message_supported", U8()), ("burst_mode_control", U8()),
    ("burst_mode_command", U16())) + SLOTS + ["burst_update_time", "burst_max_update_time",
    "burst_trigger_mode_code", "dev_var_class_for_trigger_value", "units_code", "trigger_value"])
cmd(107, "Write Burst Device Variables", Wr, [BN] + SLOTS)
cmd(108, "Write Burst Mode Command Number", Wr, [BN, "burst_mode_command"])
cmd(109, "Write Burst Mode Control", Wr, [BN, "burst_mode_control"])

EN = var("event_number", U8())
EVT_TIMES = v(("EVENT_NOTIFICATION_RETRY_TIME", U32()), ("MAX_UDPATE_PERIOD", U32()),
              ("EVENT_DEBOUNCE_INTERVAL", U32()))
cmd(115, "Read Event Notification Summary", R, [EN], [EN] + v(
    ("number_of_event_message_supported", U8()), ("event_status_notification", U8()),
    ("event_control_code", U8())) + EVT_TIMES + v(("event_mask", B(25))))
cmd(116, "Write Event Notification Bit Mask", Wr, [EN, "event_mask"])
cmd(117, "Write Event Notification Timing", Wr, [EN] + EVT_TIMES)
cmd(118, "Write Event Notification Control", Wr, [EN, "event_control_code"])
var("SubCmdNum", U8())
var("SubCmdNumEx", U16())
var("SubCmdPacketLength", U8())
for n in range(EVENTS):
    cmd(119, f"Acknowledge Event Notification {n}", C,
        v((f"trigger_time_of_first_event_{n}", U32()), (f"config_change_count_{n}", U16()),
          (f"command_48_data_{n}", B(25))),
        ["event_status_notification"], sub=n)

cmd(128, "Read Adapter Power", R, rsp=v(("adapter_power", U8())))
cmd(129, "Write Adapter Power", Wr, ["adapter_power"],
    note="one request byte; Address and Type (3 bytes) is the memory read")
cmd(130, "Read Adapter Power Applied", R, rsp=v(("adapter_power_applied", U8())),
    note="no request; Address, Type, ByteCount, Data is the memory write")
cmd(131, "Read Last Burst Message", R, v(("dummy_variable", U8()), ("burst_message_number", U8())),
    [BN] + v(("last_burst_command", U16()), ("last_burst_value", F()), ("last_burst_units", U8()),
    ("last_burst_status", U8()), ("last_burst_date", L(10)), ("last_burst_time", L(12))))
cmd(132, "Read Event First Unacknowledged", R, [EN], [EN, "event_status_notification"] + v(
    ("DATE_OF_FIRST_UNACK_EVENT", L(10)), ("TIME_OF_FIRST_UNACK_EVENT_ASCII", L(12)),
    ("first_event_config_change_count", U16()), ("first_event_command_48_data", B(25))))
cmd(133, "Read Sub-Device Count", R, rsp=v(("sub_device_count", U8())),
    note="32/33/34 while a refresh started by 138 runs")
cmd(134, "Read Sub-Device Scan Settings", R, rsp=v(("scan_on_power_up_enable_code", U8()),
    ("start_poll_address", U8()), ("End_poll_address", U8()), ("sub_dev_time_sync_enable_code", U8())))
cmd(135, "Write Sub-Device Scan Settings", Wr, ["scan_on_power_up_enable_code", "start_poll_address",
    "End_poll_address", "sub_dev_time_sync_enable_code"])
cmd(136, "Read Procedure Status", R, rsp=v(("CurrentStatus", B(6)), ("HistoryStatus", B(6))),
    note="the server's table reads FaultCode1-6, FaultHistory1-6")
cmd(137, "Read Output Switches", R, rsp=v(("DO1 Value", U8()), ("DO2 Value", U8()), ("Input Switch Flag", U8())),
    note="positioner meaning")
cmd(138, "Refresh Sub-Device List", C, note="starts a refresh: 133 answers busy meanwhile")
cmd(139, "Read Travel Counters", R, rsp=v(("Total Travel", F()), ("Number of Cycles", U32())), note="positioner meaning")
cmd(140, "Read Sub-Device Scan State", R, rsp=v(("sub_device_scan_active", U8())))
cmd(141, "Factory Reset", C, v(("user_password", B(10))), note="wrong password: 12")
cmd(142, "Read Write Protect Mode", R, rsp=v(("write_protect_mode", U8())))
cmd(143, "Write Write Protect Mode", Wr, ["write_protect_mode"])
cmd(144, "Read Auto Burst", R, rsp=v(("auto_burst_mode", U8()), ("auto_burst_type", U8())))
cmd(145, "Write Auto Burst", Wr, ["auto_burst_mode", "auto_burst_type"])
LOOP_SET = v(("loop_power_mode", U8()), ("loop_turn_on_time_setting", U32()), ("loop_idle_time_setting", U32()))
CUTOFF = v(("loop_switch_cutoff_en", U8()), ("loop_switch_cutoff_voltage", F()))
cmd(146, "Read Loop Power", R, rsp=LOOP_SET + v(("loop_turn_on_time", U32()), ("loop_idle_time", U32())) + CUTOFF)
cmd(147, "Write Loop Power", Wr, LOOP_SET + CUTOFF)
cmd(149, "Radio Reset", Wr, v(("radio_reset_control_code", U8())), "drops the network; rejoins when join_mode is 1")
cmd(150, "Read Wired Error Counters", R, rsp=v(("parity_error_count", U32()), ("framing_error_count", U32()),
    ("checkbyte_error_count", U32()), ("gap_error_count", U32())))
cmd(154, "Read Loop Connect Estimate", R, rsp=v(("loop_connect_estimated_percent", U8())))
SP = v(("Setpoint Type", U8()), ("Setpoint Value", F()), ("Manual Setpoint", F()))
cmd(155, "Write Setpoint", Wr, SP, note="positioner meaning")
cmd(157, "Clear Alert", Wr, v(("alert_index", U8())))
cmd(159, "Read OTAP Setting", R, rsp=v(("dust_otap_setting", U8())))
cmd(160, "Write OTAP Setting", Wr, ["dust_otap_setting"])
AI = v(*[(f"alert_index{i}", U8()) for i in range(ALERTS)])
AS = v(*[(f"alert_status{i}", U8()) for i in range(ALERTS)])
cmd(161, "Read Alerts", R, AI, v(("global_alert_status", U8())) + [x for i in range(ALERTS) for x in (AI[i], AS[i])],
    note="echoes each requested index with its state")
cmd(162, "Read Alert Details", R, ["alert_index"] + v(("alert_reserved", U8())), ["alert_index"] + v(
    ("alert_start_date", L(10)), ("alert_start_time", L(8)), ("alert_stop_date", L(10)), ("alert_stop_time", L(8))))
cmd(163, "Read Adapter Summary", R, rsp=["global_alert_status"] + v(("wireless_mode", U8()), ("join_status", U16())))
cmd(165, "Read Battery", R, rsp=v(("dev_power_status", U8()), ("battery_life_remaining", U32()),
    ("battery_discharge_rate", U32()), ("battery_capacity_used", U32()), ("battery_capacity_remaining", U32()),
    ("battery_capacity", U32()), ("battery_low_voltage_threshold", F()),
    ("battery_Critical_voltage_threshold", F()), ("battery_last_changed_date", DATE)))
cmd(166, "Write Battery Settings", Wr, v(("battery_counters_reset_control_code", U8())) + ["battery_capacity",
    "battery_low_voltage_threshold", "battery_Critical_voltage_threshold"])
cmd(167, "Write Battery Change Date", Wr, ["battery_last_changed_date"], "no sub-commands (both call forms work)")
cmd(168, "Read Adapter Serial Number", R, rsp=v(("device_serial_num", L(16)), ("device_mac_address", L(24))))
cmd(169, "Read Open Stop Adjustment", R, rsp=v(("adj_OpenStopAdj", U8())), note="no sub-commands")
CURR = v(("var0_fault_current_upper", F()), ("var0_fault_current_lower", F()),
         ("var0_prop_current_upper", F()), ("var0_prop_current_lower", F()))
cmd(170, "Read Loop Current Limits", R, rsp=CURR + v(("Default Supply Pressure", F())), note="no sub-commands")
cmd(171, "Write Loop Current Limits", Wr, CURR, "no sub-commands")
cmd(172, "Write Position Limits", Wr, v(("Position Limits Lower", F()), ("Position Limits Upper", F()),
    ("Position Limits Enabled Lower", U8()), ("Position Limits Enabled Upper", U8())), "positioner meaning")
PID = v(("PIDData Selector", U8()), ("PIDData P", I16()), ("PIDData I", I16()), ("PIDData D", I16()),
        ("PIDData PADJ", I16()), ("PIDData BETA", I16()), ("PIDData DEADZONE", U16()),
        ("PIDData NONLIN1", U8()), ("PIDData POS_COMP", I16()))
cmd(173, "Write PID Slot", Wr, PID, "positioner meaning; the set goes into the selected slot")
cmd(174, "Read Wired Channel Statistics", R, v(("io_card", U8()), ("io_channel", U8())),
    ["io_card", "io_channel"] + v(("STX_message_count", U32()), ("ACK_message_count", U32()),
    ("OSTK_message_count", U32()), ("OACK_message_count", U32()), ("BACK_message_count", U32())))
cmd(175, "Write Position Error Settings", Wr, v(("Position Error Band", F()), ("Position Error 1 time", F()),
    ("Position Error 2 time", F())), "positioner meaning")
LUTR = [(f"pv_lookup_row_index_{r}", f"pv_lookup_row_ma_{r}", f"pv_lookup_row_eng_{r}") for r in range(LUT_ROWS)]
for ix, ma, eng in LUTR:
    v((ix, U8()), (ma, F()), (eng, F()))
LB = var("pv_lookup_block", U8())
cmd(176, "Read PV Lookup Rows", R, [LB], [LB] + [x for row in LUTR for x in row], "four rows of block 1..8")
cmd(177, "Write PV Lookup Rows", Wr, [LB] + [x for row in LUTR for x in row[1:]])
SUBIX = var("subdev_index", U16())
cmd(178, "Read Sub-Device Identity", R, [SUBIX], [SUBIX] + v(("subdev_manuf_id", U16()),
    ("subdev_dev_type", U16()), ("subdev_dev_id", U24()), ("subdev_univ_cmd_rev", U8()),
    ("subdev_polling_address", U8())))
cmd(179, "Read Stop Flags", R, rsp=v(("Stop Low High Flag", U8()), ("Air Action", U8())), note="positioner meaning")
cmd(180, "Find Stops", C, note="positioner procedure; 251 busy until done")
cmd(181, "Write Tight Shutoff", Wr, v(("Tight Shut Off", F()), ("Tight Shutoff Enabled", U8())), "positioner meaning")
cmd(182, "Read Sub-Device Extended Info", R, [SUBIX], [SUBIX] + v(("subdev_dev_tag", A(8)),
    ("subdev_long_tag", L(32)), ("subdev_polling_address", U8())))
cmd(183, "Reset To Factory", C)
CAL = v(("Calibration Type", U8()), ("Calibration Sensor", U8()), ("Calibration Value", F()))
cmd(185, "Calibrate Sensor", Wr, CAL, "positioner procedure")
cmd(189, "Auto Tune", Wr, v(("Tune Flags", U8()), ("Tune Aggressiveness", I8())),
    "positioner procedure; the result lands in PIDData BETA of slot 0")
cmd(190, "Read Adapter Time", R, rsp=v(("current_date", DATE), ("current_time1", L(8)), ("system_uptime", U32())))
cmd(193, "Read Diagnostic Data", R, rsp=v(("Number Of Samples", U8()), ("Diagnostic Data", W(24))),
    note="positioner step response, 24 words a call; 0 samples when done")
cmd(200, "Read Option Configuration", R, rsp=v(("OptionConfig", B(16))), note="positioner meaning")
cmd(201, "Read Pressures", R, rsp=v(("Actuator Pressure 1", F()), ("Actuator Pressure 2", F()),
    ("Supply Pressure", F()), ("IP Pressure", F())), note="positioner meaning")
cmd(216, "Read PID Slot", R, ["PIDData Selector"], PID, "positioner meaning; the selected slot")
cmd(249, "Read Device Mode", R, rsp=v(("Device Mode", U8()), ("Device Submode", U8())), note="positioner meaning")
cmd(251, "Read Busy Flag", R, rsp=v(("Busy Flag", U8())))
cmd(253, "Cancel Procedure", C)

# Command 31: expanded commands, "SubCmdNumEx" first in request and reply.
EXP = [
    (512, "Read Country Code", R, [], v(("country_code", U16()), ("si_control", U8()))),
    (513, "Write Country Code", Wr, ["country_code", "si_control"], []),
    (768, "Write Join Key", Wr, v(*[(f"join_key_{i}", U32()) for i in range(1, 5)]), []),
    (769, "Read Join Status", R, [], ["wireless_mode", "join_status"]),
    (770, "Request Advertising", R, [], v(("advertising_period", U32()), ("number_of_neighbors", U8()))),
    (771, "Force Join Mode", Wr, v(("join_mode", U8()), ("join_shed_time", U32())), []),
    (772, "Read Join Mode", R, [], ["join_mode", "join_shed_time"]),
    (773, "Write Network ID", Wr, v(("network_id", U16())), []),
    (774, "Read Network ID", R, [], ["network_id"]),
    (779, "Read Device Health", R, [], v(("wireless_duty_cycle", U8()), ("last_join_time", U32()),
        ("number_of_advertising_packets", U8()), ("number_of_available_neighbors", U8()),
        ("number_of_join_attempts", U8()), ("burst_service_requested", U32()),
        ("burst_service_granted", U32()), ("generated_packets", U32()), ("terminated_packets", U32()),
        ("detected_crc_errors", U32()), ("detected_dll_mic_failures", U8()),
        ("detected_nl_mic_failures", U8()), ("not_received_nonce_counter_values", U32()))),
    (797, "Write Radio Power Output", Wr, v(("radio_power_output1", U8())), []),
    (798, "Read Radio Power Output", R, [], ["radio_power_output1"]),
    (64512, "Read Adapter Firmware", R, [], v(("software_revision_internal", U16()),
        ("software_bootloader_revision", U16()), ("software_build_string", L(16)),
        ("wireless_module_manufacturer_id", U16()), ("wireless_module_device_type", U16()),
        ("wireless_module_transmitter_revision", U8()), ("wireless_module_software_revision", U8()),
        ("wireless_module_hardware_revision", U8()))),
]
for num, name, kind, req, rsp in EXP:
    cmd(31, name, kind, req, rsp, sub=num)

# ---- variables the programs read or set without a command of their own ---------------------
for i in range(BURSTS):
    v((f"burst_setting_sub_dev_index_map_{i}", U16()), (f"burst_update_time_clone_{i}", U32()),
      (f"burst_max_update_time_clone_{i}", U32()), (f"burst_mode_control_clone_{i}", U8()),
      (f"burst_mode_command_clone_{i}", U16()), (f"burst_trigger_mode_code_clone_{i}", U8()),
      (f"trigger_value_clone_{i}", F()), (f"dev_var_class_for_trigger_value_clone_{i}", U8()),
      (f"units_code_clone_{i}", U8()), (f"burst_message_slot_device_variable_clone_{i}", F()),
      (f"burst_message_slot_dev_var_units_code_clone_{i}", U8()),
      (f"burst_message_slot_dev_var_status_clone_{i}", U8()),
      (f"burst_message_slot_date_clone_{i}", L(10)), (f"burst_message_slot_time_clone_{i}", L(12)),
      *[(f"device_var_slot{s}_clone_{i}", U8()) for s in range(8)])
for n in range(EVENTS):
    v((f"event_mask_{n}", B(25)), (f"EVENT_NOTIFICATION_RETRY_TIME_{n}", U32()),
      (f"EVENT_DEBOUNCE_INTERVAL_{n}", U32()), (f"MAX_UDPATE_PERIOD_{n}", U32()),
      (f"event_control_code_{n}", U8()), (f"event_status_notification_{n}", U8()),
      (f"sub_dev_index_map_{n}", U16()), (f"DATE_OF_FIRST_UNACK_EVENT_{n}", L(10)),
      (f"TIME_OF_FIRST_UNACK_EVENT_ASCII_{n}", L(12)))
for k in range(1, SUBDEVS + 1):
    v((f"subdev_id1_polling_address_{k}", U8()), (f"subdev_id1_dev_tag_{k}", A(8)),
      (f"subdev_id1_long_tag_{k}", L(32)), (f"subdev_id1_manuf_id_{k}", U16()),
      (f"subdev_id1_dev_type_{k}", U16()), (f"subdev_id1_dev_id_{k}", U24()),
      (f"subdev_id1_univ_cmd_rev_{k}", U8()))
for i in range(ALERTS):
    v((f"alert_start_date_{i}", L(10)), (f"alert_start_time_{i}", L(8)),
      (f"alert_stop_date_{i}", L(10)), (f"alert_stop_time_{i}", L(8)))
for r in range(1, LUT_BLOCKS * LUT_ROWS + 1):
    v((f"pv_lookup_ma_value{r}", F()), (f"pv_lookup_eng_value{r}", F()), (f"pv_lookup_index{r}", U8()))
# Positioner names of the code the program carries (read by pages it never shows).
v(("Pressure Units", U8()), ("Position", F()), ("Signal Setpoint", F()), ("Bumpless Required", U8()),
  ("Bumpless Speed", U16()), ("Position Rate Limits Enabled Lower", U8()),
  ("Position Rate Limits Enabled Upper", U8()), ("Position Rate Limits", F()),
  ("Lower Position Stop", F()), ("Raw Position", U16()), ("Upper Position Stop", F()),
  ("Raw Signal", U16()), ("Scaled Temperature", I16()), ("Scaled Lowest Temperature", I16()),
  ("Scaled Highest Temperature", I16()), ("PWM output", U16()), ("ipValue_IPOut", U16()),
  ("Pressure", F()), ("Time Open", U32()), ("Time Closed", U32()), ("Time Near", U32()),
  ("Position Limits Protected", U8()), ("Tight Shut Off", F()), ("Near Position", F()),
  ("Position Error 1 enable", U8()), ("Position Error 2 enable", U8()), ("High Signal", F()),
  ("Low Signal", F()), ("PV_LRV", F()), ("PV_URV", F()), ("SP Characterization", U8()),
  ("DO1 Function", U8()), ("DO1 Normal State", U8()), ("DO2 Function", U8()),
  ("DO2 Normal State", U8()), ("Charact Xpoint", B(10)), ("Charact Ypoint", B(10)),
  ("Speed Level", U8()), ("Param3", F()), ("MemoryAddress", U16()), ("Curve Select", U8()),
  ("Scaled Lower Spring Range", F()), ("Scaled Upper Spring Range", F()),
  ("ConfigFlagsArray", B(8)), ("EXT Start Position", F()), ("EXT Stop Position", F()),
  ("dummy_variable", U8()))
for s in range(8):
    v(*[(f"PIDData {f}_{s}", t) for f, t in (("P", I16()), ("I", I16()), ("D", I16()),
        ("PADJ", I16()), ("DEADZONE", U16()), ("BETA", I16()), ("POS_COMP", I16()),
        ("NOLIN1", U8()))])

# ---- canned commands -------------------------------------------------------------------------
for i in range(ALERTS):
    canned(f"zRead_Alert_Details_{i}", 162, [("alert_index", str(i)), ("alert_reserved", "1")],
           [(f"alert_{f}_{i}", f"alert_{f}") for f in ("start_date", "start_time", "stop_date", "stop_time")])
for b in range(1, LUT_BLOCKS + 1):
    rows = range(LUT_ROWS * (b - 1) + 1, LUT_ROWS * b + 1)
    canned(f"zRead Primary variable LUT Values_{b}", 176, [("pv_lookup_block", str(b))],
           [x for r, n in enumerate(rows) for x in ((f"pv_lookup_index{n}", f"pv_lookup_row_index_{r}"),
            (f"pv_lookup_ma_value{n}", f"pv_lookup_row_ma_{r}"), (f"pv_lookup_eng_value{n}", f"pv_lookup_row_eng_{r}"))])
    canned(f"zWrite Primary variable LUT Values_{b}", 177, [("pv_lookup_block", str(b))] +
           [x for r, n in enumerate(rows) for x in ((f"pv_lookup_row_ma_{r}", f"pv_lookup_ma_value{n}"),
            (f"pv_lookup_row_eng_{r}", f"pv_lookup_eng_value{n}"))])
for i in range(BURSTS):
    n = ("burst_message_number", str(i))
    canned(f"Read sub_device to Burst message Map for burst setting_{i}", 101, [n],
           [(f"burst_setting_sub_dev_index_map_{i}", "sub_dev_index_map")])
    canned(f"zRead Burst Mode Configuration_{i}", 105, [n])
    canned(f"zRead Burst Mode Configuration-fast_{i}", 105, [n],
           [(f"burst_update_time_clone_{i}", "burst_update_time"),
            (f"burst_mode_control_clone_{i}", "burst_mode_control"),
            (f"burst_mode_command_clone_{i}", "burst_mode_command")])
    canned(f"zRead Last Burst message Details_{i}", 131, [("dummy_variable", "1"), n],
           [(f"burst_mode_command_clone_{i}", "last_burst_command"),
            (f"burst_message_slot_device_variable_clone_{i}", "last_burst_value"),
            (f"burst_message_slot_dev_var_units_code_clone_{i}", "last_burst_units"),
            (f"burst_message_slot_dev_var_status_clone_{i}", "last_burst_status"),
            (f"burst_message_slot_date_clone_{i}", "last_burst_date"),
            (f"burst_message_slot_time_clone_{i}", "last_burst_time")])
    canned(f"Write sub_device to Burst message Map for burst setting_{i}", 102,
           [n, ("sub_dev_index_map", f"burst_setting_sub_dev_index_map_{i}")])
    canned(f"zWrite Burst Period_{i}", 103, [n, ("burst_update_time", f"burst_update_time_clone_{i}"),
           ("burst_max_update_time", f"burst_max_update_time_clone_{i}")])
    canned(f"zWrite Burst Device Variables_{i}", 107,
           [n] + [(f"device_var_slot{s}", f"device_var_slot{s}_clone_{i}") for s in range(8)])
    canned(f"zWrite Burst Mode Command Number_{i}", 108, [n, ("burst_mode_command", f"burst_mode_command_clone_{i}")])
    canned(f"zWrite Burst Mode Control_{i}", 109, [n, ("burst_mode_control", f"burst_mode_control_clone_{i}")])
for k in range(1, SUBDEVS + 1):
    canned(f"zRead Identity Summary Sub-Device_{k}", 178, [("subdev_index", str(k))],
           [(f"subdev_id1_{f}_{k}", f"subdev_{f}") for f in ("manuf_id", "dev_type", "dev_id", "univ_cmd_rev", "polling_address")])
    canned(f"zRead Sub-Device Extended Info_{k}", 182, [("subdev_index", str(k))],
           [(f"subdev_id1_{f}_{k}", f"subdev_{f}") for f in ("dev_tag", "long_tag", "polling_address")])
for e in range(EVENTS):
    n = ("event_number", str(e))
    canned(f"zRead Event Notification Summary_{e}", 115, [n],
           [(f"event_status_notification_{e}", "event_status_notification"),
            (f"event_control_code_{e}", "event_control_code"),
            (f"event_mask_{e}", "event_mask"),
            (f"EVENT_NOTIFICATION_RETRY_TIME_{e}", "EVENT_NOTIFICATION_RETRY_TIME"),
            (f"EVENT_DEBOUNCE_INTERVAL_{e}", "EVENT_DEBOUNCE_INTERVAL"),
            (f"MAX_UDPATE_PERIOD_{e}", "MAX_UDPATE_PERIOD")])
    canned(f"zRead193 Event Notification Summary_{e}", 132, [n],
           [(f"event_status_notification_{e}", "event_status_notification"),
            (f"DATE_OF_FIRST_UNACK_EVENT_{e}", "DATE_OF_FIRST_UNACK_EVENT"),
            (f"TIME_OF_FIRST_UNACK_EVENT_ASCII_{e}", "TIME_OF_FIRST_UNACK_EVENT_ASCII"),
            (f"config_change_count_{e}", "first_event_config_change_count"),
            (f"command_48_data_{e}", "first_event_command_48_data")])
    canned(f"Read sub_device to Burst message Map_{e}", 101, [("burst_message_number", str(e + 128))],
           [(f"sub_dev_index_map_{e}", "sub_dev_index_map")])
    canned(f"Write sub_device to Burst message Map_{e}", 102,
           [("burst_message_number", str(e + 128)), ("sub_dev_index_map", f"sub_dev_index_map_{e}")])
    canned(f"zWrite Event Notification Timing_{e}", 117, [n] +
           [(x, f"{x}_{e}") for x in ("EVENT_NOTIFICATION_RETRY_TIME", "MAX_UDPATE_PERIOD", "EVENT_DEBOUNCE_INTERVAL")])
    canned(f"zWrite Event Notification Bit Mask_{e}", 116, [n, ("event_mask", f"event_mask_{e}")])
    canned(f"zWrite Event Notification Control_{e}", 118, [n, ("event_control_code", f"event_control_code_{e}")])
canned("Read PID Slot 0", 216, [("PIDData Selector", "0")])

def main():
    MAP.write("Kv65cd", [
        "<!-- The WirelessHART adapter (manufacturer 0x65, device type 0xCD; also the LANCET, 0xE0/0xAC)",
        "     with the positioner commands of the code its program carries. Written by",
        "     devices/tools/kv65cd.py; devices/README.md has one table per command. -->"],
        "PALLAS WirelessHART adapter", keep=("SubCmdNum",))


if __name__ == "__main__":
    main()
