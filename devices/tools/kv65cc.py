#!/usr/bin/env python3
"""Writes devices/Kv65cc.xml and its command tables in devices/README.md from one list.

The map of the JVp4000 positioner (manufacturer 0x65, device type 0xCC, revision 0). The
simulator's model jvp4000 answers the same layouts from its own hand-written code, so the
round-trip test compares two independent readings of the README.
Run it after a change: python3 devices/tools/kv65cc.py (from the repository root).
"""

from kvmap import A, B, C, DATE, F, I8, I16, L, Map, R, U8, U16, U24, U32, W, Wr

PID_SLOTS = 8         # "PIDData X_n", n = 0..7
RECORD_WORDS = 30     # "Diagnostic Data" words in one 193 reply
SIGNATURE_BYTES = 18  # "Signature Data" of 192

MAP = Map({129: "SubCmdNum", 167: "SubCmdNum", 169: "SubCmdNum", 170: "SubCmdNum", 171: "SubCmdNum"},
          {129: ("Read Firmware Data", R), 167: ("Write Stop Adjustment", Wr),
           169: ("Read Stop Adjustment", R), 170: ("Read Settings", R), 171: ("Write Settings", Wr)})
var, v, cmd, canned = MAP.var, MAP.v, MAP.cmd, MAP.can
var("SubCmdNum", U8())
var("SubCmdNumEx", U16())
var("SubCmdPacketLength", U8())

# ---- universal commands (revision 5 layouts) ------------------------------------------------
IDENT = v(("ExpansionCode", U8()), ("MfgID", U8()), ("DeviceType", U8()), ("Preambles", U8()),
          ("CmdRev", U8()), ("TxRev", U8()), ("SWRev", U8()), ("HWRev", U8()), ("Flags", U8()),
          ("DeviceID", U24()))
POS = v(("Position Units", U8()), ("Position", F()))
cmd(0, "Read Unique Identifier", R, rsp=IDENT)
cmd(1, "Read Primary Variable", R, rsp=POS)
cmd(2, "Read Loop Current And Percent Of Range", R, rsp=v(("Signal", F()), ("Signal Percent", F())))
cmd(3, "Read Dynamic Variables And Loop Current", R, rsp=["Signal"] + POS + v(
    ("Pressure Units", U8()), ("Pressure", F()), ("Actuator Pressure 2 Units", U8()),
    ("Actuator Pressure 2", F())),
    note="PV position, SV actuator pressure 1, TV actuator pressure 2; no supply pressure")
cmd(6, "Write Polling Address", Wr, v(("PollingAddress", U8())), "the device answers at the new address")
cmd(11, "Read Unique Identifier By Tag", R, v(("Tag", A(8))), IDENT)
cmd(12, "Read Message", R, rsp=v(("Message", A(32))))
cmd(13, "Read Tag, Descriptor, Date", R, rsp=v(("Tag", A(8)), ("Descriptor", A(16)), ("Date", DATE)))
cmd(15, "Read Device Information", R, rsp=v(
    ("AlarmSelection", U8()), ("TransferFunction", U8()), ("RangeUnits", U8()), ("UpperRange", F()),
    ("LowerRange", F()), ("PVDamping", F()), ("Write Protect Code", U8()),
    ("PrivateLabelDistributor", U8())), note="Write Protect Code 1 = protected")
cmd(16, "Read Final Assembly Number", R, rsp=v(("AssyNumber", U24())))
cmd(17, "Write Message", Wr, ["Message"])
cmd(18, "Write Tag, Descriptor, Date", Wr, ["Tag", "Descriptor", "Date"])
cmd(19, "Write Final Assembly Number", Wr, ["AssyNumber"])
cmd(38, "Reset Configuration Changed Flag", C)
cmd(42, "Perform Device Reset", C, note="cold start (status 0x20) until read; mode and procedures reset")
cmd(48, "Read Additional Device Status", R, rsp=v(("DeviceSpecificStatus", B(6))),
    note="CurrentStatus bytes 0-5")

# ---- firmware data (129) ----------------------------------------------------------------------
cmd(129, "Read Memory", R, v(("MemoryAddress", U32())), ["MemoryAddress"] + v(("Memory Data", B(16))),
    sub=0, note="16 bytes from the address")
cmd(129, "Read NVM Signature", R, v(("NVMEM Volume Id", U8())), ["NVMEM Volume Id"] + v(
    ("NVMEM Signature", B(4))), sub=126, note="signature little-endian: number, number, letter, letter")
cmd(129, "Read Firmware Description", R, rsp=v(("Firmware CRC", F()), ("BuildDate", L(12))), sub=131,
    note="BuildDate YYMMDD-HH:MM")

# ---- modes, switches, status ----------------------------------------------------------------
SWITCHES = v(("DO1 Function", U8()), ("DO1 Value", F()), ("DO1 Normal State", U8()),
             ("DO2 Function", U8()), ("DO2 Value", F()), ("DO2 Normal State", U8()),
             ("Input Switch Flag", U8()))
cmd(134, "Write Output Switches", Wr, SWITCHES)
cmd(135, "Write Device Mode", Wr, v(("Device Mode", U8())), "0 setup, 1 manual, 3 normal; 249 confirms")
cmd(136, "Read Status", R, rsp=v(("CurrentStatus", B(16)), ("HistoryStatus", B(16))),
    note="bytes 0-5 the 48 fault bits, 6-15 zero")
cmd(137, "Read Output Switches", R, rsp=SWITCHES)
cmd(138, "Clear Status", Wr, v(("Fault Flag", U8())), "0 clears the current faults, 1 the history too")
cmd(139, "Read Travel Counters", R, rsp=v(("Total Travel", U32()), ("Number of Cycles", U32()),
    ("Time Open", U32()), ("Time Closed", U32()), ("Time Near", U32())),
    note="travel in % of full stroke, times in seconds")
cmd(140, "Reset Travel Counters", C)
cmd(141, "Read Raw Data", R, rsp=v(("Raw Signal", U16()), ("Raw Position", U16()), ("PWM output", U16()),
    ("Lower Position Stop", U16()), ("Upper Position Stop", U16()), ("Scaled Lowest Temperature", I16()),
    ("Scaled Highest Temperature", I16()), ("Scaled Temperature", I16())),
    note="Raw Signal 1000 counts/mA; temperatures 1/100 degC")
cmd(142, "Read Switches", R, rsp=v(("DO Switch State", B(2))), note="0 open, 1 closed")
cmd(143, "Read Temperatures", R, rsp=v(("Min Temperature", I16()), ("Max Temperature", I16()),
    ("Board Temperature", I16())), note="1/100 degC")

# ---- setpoints ----------------------------------------------------------------------------------
cmd(154, "Read Setpoint", R, rsp=v(("Manual Setpoint", F()), ("Signal Setpoint", F()),
    ("Control Algorithm Mode", U8())), note="0 signal, 2 manual, 255 off")
cmd(155, "Write Setpoint", Wr, v(("Setpoint Type", U8()), ("Setpoint Value", F())),
    "0 signal mA, 1 manual %, 2 closed, 3 open, 4 fail position")
cmd(160, "Set I/P Output", Wr, v(("ipValue_IPOut", U16())), "500-65000; 0 gives the output back")

# ---- stops and settings (167, 169, 170, 171) ------------------------------------------------------
cmd(167, "Write Open Stop Adjustment", Wr, v(("adj_OpenStopAdj", F())), "60-100 %", sub=0)
cmd(169, "Read Open Stop Adjustment", R, rsp=["adj_OpenStopAdj"], sub=0)
PNEUMATIC = v(("Boost Threshold", B(2)), ("Boost Offset", U8()),
              ("Pilot Pressure Saturation Limit Lower", U8()),
              ("Pilot Pressure Saturation Limit Upper", U8()),
              ("Low Supply Pressure Pilot Threshold", U8()))
TRANSFER = v(("Bumpless Required", U8()), ("Bumpless Speed", U8()),
             ("Position Rate Limits Enabled Lower", U8()), ("Position Rate Limits Enabled Upper", U8()),
             ("Position Rate Limits", F()))
CHARACT = v(("SP Characterization", I8()), ("Pressure Units", U8()), ("PV_LRV", F()), ("PV_URV", F()))
LIMITS = v(("Position Limits Enabled Lower", U8()), ("Position Limits Enabled Upper", U8()),
           ("Position Limits Lower", F()), ("Position Limits Upper", F()),
           ("Position Limits Protected", U8()), ("Tight Shutoff Enabled", U8()), ("Tight Shut Off", F()))
EXTENDED = v(("EXT Start Position", F()), ("EXT Stop Position", F()))
SELECTOR = v(("PIDData Selector", U8()))
cmd(170, "Read Pneumatic Parameters", R, rsp=PNEUMATIC, sub=167)
cmd(170, "Read Transfer Settings", R, rsp=TRANSFER, sub=177, note="bumpless transfer and rate limits")
cmd(170, "Read Characterization", R, rsp=CHARACT + v(("Air Action", U8())), sub=179,
    note="Air Action 1 air-to-open, 0 air-to-close (read only)")
cmd(170, "Read Tuning Defaults", R, rsp=v(("Default Supply Pressure", F()), ("Tune Aggressiveness", I8())),
    sub=189)
cmd(170, "Read Position Limits", R, rsp=LIMITS, sub=210, note="limits and tight shutoff")
cmd(170, "Read Extended Signature Range", R, rsp=EXTENDED, sub=217)
cmd(170, "Read PID Selector", R, rsp=SELECTOR, sub=218, note="the slot the current set came from")
cmd(171, "Write Transfer Settings", Wr, TRANSFER, sub=177)
cmd(171, "Write Characterization", Wr, CHARACT, sub=179)
cmd(171, "Write Position Limits", Wr, LIMITS, sub=210)
cmd(171, "Write PID Selector", Wr, SELECTOR, sub=218, note="0-7; the slot becomes the current set")

# ---- characterization, PID, limits ----------------------------------------------------------------
CURVE = v(("Charact Xpoint", B(10)), ("Charact Ypoint", B(10)))
cmd(172, "Write Custom Characterization", Wr, CURVE, "points b/255 of full scale, 255 ends the list")
PID = v(("PIDData P", F()), ("PIDData I", F()), ("PIDData D", U8()), ("PIDData PADJ", F()),
        ("PIDData BETA", F()), ("PIDData DEADZONE", U16()), ("PIDData POS_COMP", U8()),
        ("PIDData NONLIN1", U8()), ("Damping", U8()))
cmd(173, "Write PID", Wr, PID, "the current set; also stored in the selected slot")
SLOT = [("P", F()), ("I", F()), ("D", U8()), ("PADJ", F()), ("BETA", F()), ("DEADZONE", U16()),
        ("POS_COMP", U8()), ("NOLIN1", U8())]
SLOT_FIELDS = v(("PID Slot", U8()), *[(f"PID Slot {f}", t) for f, t in SLOT])
cmd(174, "Read PID Slot", R, ["PID Slot"], SLOT_FIELDS, note="slot 0-7; the selector is left alone")
ERRORS = v(("Position Error Band", F()), ("Position Error 1 enable", U8()), ("Position Error 1 time", F()),
           ("Position Error 2 enable", U8()), ("Position Error 2 time", F()), ("Near Position", F()))
cmd(175, "Write Error Limits", Wr, ERRORS)
cmd(176, "Write PID Slot", Wr, SLOT_FIELDS, "slot 0-7")
cmd(179, "Set Stop", Wr, v(("Stop Low High Flag", U8())), "0 low, 1 high stop at the present position")
cmd(180, "Find Stops", C, note="251 busy until done; failure: CurrentStatus byte 1 bit 0x02")
SIGNAL = v(("Low Signal", F()), ("High Signal", F()))
cmd(181, "Write Signal Range", Wr, SIGNAL, "mA; high - low at least 5")
cmd(183, "Reset To Factory", C)
cmd(184, "Save Signature", Wr, v(("Curve Select", U8())), "1 as 'Last', 2 as baseline")
cmd(185, "Calibrate", Wr, v(("Calibration Sensor", U8()), ("Calibration Type", U8()),
    ("Calibration Value", F())), "sensor 0 signal, 1 pressures; type 0 low, 1 high")
cmd(189, "Start Auto Tune", Wr, ["Default Supply Pressure", "Tune Aggressiveness"] + v(("Tune Flags", U8())),
    "251 busy until done; failure: bit 0x04 or a code of 10 or more in PIDData BETA")
cmd(190, "Start Signature", Wr, v(("Speed Level", U8()), ("Param3", U8())),
    "busy at once; failure: bit 0x08")
cmd(191, "Prepare Signature Read", C)
cmd(192, "Read Signature", R, ["Curve Select"], ["Curve Select"] + v(("Signature Data", B(SIGNATURE_BYTES)),
    ("Scaled Lower Spring Range", U16()), ("Scaled Upper Spring Range", U16())) + ["Speed Level"],
    note="0 current, 1 'Last', 2 baseline")
cmd(193, "Read Recorded Data", R, rsp=v(("Number Of Samples", U8()), ("Diagnostic Data", W(RECORD_WORDS))),
    note=f"words of this block (0: done), {RECORD_WORDS} words always sent")
cmd(200, "Read Option Configuration", R, rsp=v(("OptionConfig", B(16))))
cmd(201, "Read Pressures", R, rsp=v(("Actuator Pressure 1", F())) + ["Actuator Pressure 2"] + v(
    ("Supply Pressure", F()), ("IP Pressure", F())), note="the measured supply pressure")
cmd(211, "Read Custom Characterization", R, rsp=CURVE)
cmd(212, "Read Error Limits", R, rsp=ERRORS)
cmd(213, "Read Signal Range", R, rsp=SIGNAL)
cmd(216, "Read PID", R, rsp=PID, note="the current set")
cmd(249, "Read Operating Mode", R, rsp=v(("Device Mode", U8()), ("Device Submode", U8())))
cmd(251, "Read Busy Flag", R, rsp=v(("Busy Flag", U8())), note="1 while a procedure or transfer runs")
cmd(253, "Stop Process", C, note="stops any procedure and the bumpless transfer")

# ---- names the program reads or sets without a command of their own -------------------------------
v(("ConfigFlagsArray", B(8)))
for s in range(PID_SLOTS):
    v(*[(f"PIDData {f}_{s}", t) for f, t in SLOT])

# ---- canned commands ------------------------------------------------------------------------------
canned("Read Position Control Limits", 170, sub=210)
canned("Write Position Control Limits", 171, sub=210)
for s in range(PID_SLOTS):
    canned(f"Read PID Slot {s}", 174, [("PID Slot", str(s))],
           [(f"PIDData {f}_{s}", f"PID Slot {f}") for f, _ in SLOT])
canned("Write PID Slot 0", 176, [("PID Slot", "0")] + [(f"PID Slot {f}", f"PIDData {f}_0") for f, _ in SLOT])


def main():
    MAP.write("Kv65cc", [
        "<!-- The JVp4000 positioner (manufacturer 0x65, device type 0xCC, revision 0). Written by",
        "     devices/tools/kv65cc.py; devices/README.md has one table per command. -->"],
        "JVp4000 positioner", keep=("SubCmdNum",))


if __name__ == "__main__":
    main()
