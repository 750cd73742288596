#!/usr/bin/env python3
"""Writes devices/Kv6565.xml and the 38900 command tables of devices/README.md from one list.

The 38900 level transmitter (manufacturer 0x65, device type 0x65) loads this one map for every
firmware level (10101 to 10104). The simulator's model `level38900` answers the same tables
from its own code (tools/hartsim/models/Level38900Layout.cpp, written by hand), so a layout the
two read differently fails the round-trip test.
Run it after a change: python3 devices/tools/kv6565.py (from the repository root).
"""

import pathlib

ROOT = pathlib.Path(__file__).resolve().parents[1]

# Wire types: (DataType, MaxSize or None, bytes, README text). Texts: A = packed ASCII,
# L = Latin-1 bytes.
def U8(): return ("H_UCHAR", None, 1, "U8")
def I8(): return ("H_CHAR", None, 1, "I8")
def U16(): return ("H_UINT", None, 2, "U16")
def I16(): return ("H_INT", None, 2, "I16")
def U24(): return ("H_UINT3", None, 3, "U24")
def U32(): return ("H_UINT4", None, 4, "U32")
def I32(): return ("H_INT4", None, 4, "I32")
def F(): return ("H_FLOAT", None, 4, "F32")
def A(n): return (f"H_ASCII+{n}", None, n * 3 // 4, f"packed {n}")
def L(n): return (f"H_ASCII+{n}", None, n, f"text {n}")
def B(n): return (f"H_ARRAY+{n}", None, n, f"bytes {n}")
def W(n): return (f"H_INTARR+{n}", None, 2 * n, f"I16 x{n}")
def FN(n): return ("H_FLOAT", n, 4 * n, f"F32 x{n}")
def U32N(n): return ("H_UINT4", n, 4 * n, f"U32 x{n}")
def U16N(n): return ("H_UINT", n, 2 * n, f"U16 x{n}")
def I32N(n): return ("H_INT4", n, 4 * n, f"I32 x{n}")

VARS = {}    # name -> type
EXTRA = {}   # name -> dict of attributes and children (display name, units, format, range, enum)

def var(name, t, **extra):
    if name in VARS and VARS[name] != t:
        raise SystemExit(f"{name} typed twice")
    VARS[name] = t
    if extra:
        EXTRA.setdefault(name, {}).update(extra)
    return name

def v(*pairs):
    return [var(n, t) for n, t in pairs]

# The struct of command 3 and 143: unit and value of the two temperatures (element 0 the
# electronics, element 1 the sensor), in HART's unit-before-value order.
TEMP_STRUCT = "Temperature Reading"
TEMP_ROWS = 2
var("Tempr Units", ("H_UCHAR", TEMP_ROWS, TEMP_ROWS, f"U8 x{TEMP_ROWS}"), DisplayName="Temperature Units")
var("Current Temperature", ("H_FLOAT", TEMP_ROWS, 4 * TEMP_ROWS, f"F32 x{TEMP_ROWS}"),
    DisplayName="Temperature", Printf="%.1f")
STRUCT_TEXT = f"{TEMP_STRUCT} x{TEMP_ROWS} (Tempr Units[i] (U8), Current Temperature[i] (F32))"

R, Wr, C = "R", "W", "C"
FLAGS = {R: "HC_READ_COMMAND", Wr: "HC_WRITE_COMMAND|HC_CONFIG_CHANGED", C: "HC_COMMAND_COMMAND"}
SUBCMD_PARENT = {}  # number -> (name, kind)
CMDS = []  # (number, sub or None, name, kind, request, response, note)

def cmd(num, name, kind, req=(), rsp=(), note="", sub=None):
    req, rsp = list(req), list(rsp)
    if kind == Wr and not rsp:
        rsp = list(req)
    CMDS.append((num, sub, name, kind, req, rsp, note))

def parent(num, name, kind):
    SUBCMD_PARENT[num] = (name, kind)

# ---- identity and universal commands (HART 5 layouts) --------------------------------------
IDENT = v(("ExpansionCode", U8()), ("MfgID", U8()), ("DeviceType", U8()), ("Preambles", U8()),
          ("CmdRev", U8()), ("TxRev", U8()), ("SWRev", U8()), ("HWRev", U8()), ("Flags", U8()),
          ("DeviceID", U24()))
EXTRA["DeviceID"] = {"Printf": "%07ld"}
var("Position Units", U8(), DisplayName="Level Units")
var("Position", F(), DisplayName="Level", Printf="%.2f")
var("Signal", F(), DisplayName="Output Current", Units="mA", Printf="%.3f")
var("Signal Percent", F(), DisplayName="Output", Units="%", Printf="%.2f")
var("LocalSP Units", U8(), DisplayName="Setpoint Units")
var("Local Setpoint", F(), DisplayName="Local Setpoint", Printf="%.2f")
cmd(0, "Read Unique Identifier", R, rsp=IDENT)
cmd(1, "Read Primary Variable", R, rsp=["Position Units", "Position"])
cmd(2, "Read Loop Current And Percent Of Range", R, rsp=["Signal", "Signal Percent"])
cmd(3, "Read Dynamic Variables And Loop Current", R,
    rsp=["Signal", "Position Units", "Position", TEMP_STRUCT, "LocalSP Units", "Local Setpoint"],
    note="SV and TV are the two temperatures; QV the controller's local setpoint")
cmd(6, "Write Polling Address", Wr, v(("PollingAddress", U8())))
cmd(11, "Read Unique Identifier By Tag", R, v(("Tag", A(8))), IDENT)
cmd(12, "Read Message", R, rsp=v(("Message", A(32))))
cmd(13, "Read Tag, Descriptor, Date", R, rsp=v(("Tag", A(8)), ("Descriptor", A(16)), ("Date", B(3))))
cmd(14, "Read Primary Variable Transducer Information", R, rsp=v(
    ("SENSOR_NUMBER", U24()), ("SENSOR_UNITS", U8()), ("SENSOR_UPPERLIM", F()),
    ("SENSOR_LOWERLIM", F()), ("SENSOR_SPAN", F())))
cmd(15, "Read Device Information", R, rsp=v(
    ("Alarm Code", U8()), ("Transfer Function", U8()), ("PV_Units", U8()), ("PV_URV", F()),
    ("PV_LRV", F()), ("Damping", F()), ("Write Protect Code", U8()), ("Private Label", U8())))
cmd(16, "Read Final Assembly Number", R, rsp=v(("AssyNumber", U24())))
cmd(17, "Write Message", Wr, ["Message"])
cmd(18, "Write Tag, Descriptor, Date", Wr, ["Tag", "Descriptor", "Date"])
cmd(19, "Write Final Assembly Number", Wr, ["AssyNumber"])
cmd(35, "Write PV Range Values", Wr, ["PV_Units", "PV_URV", "PV_LRV"])
cmd(36, "Set PV Upper Range Value", C, note="SPAN: the present level becomes the upper range")
cmd(37, "Set PV Lower Range Value", C, note="ZERO: the present level becomes the lower range")
cmd(38, "Reset Configuration Changed Flag", C)
cmd(40, "Enter/Exit Fixed Current Mode", Wr, v(("Output Current", F())), note="0 ends the fixed current")
cmd(42, "Perform Device Reset", C, note="answered first; the device restarts (cold start)")
cmd(45, "Trim Loop Current Zero", Wr, v(("Cal Value", F())), note="the measured current at 4 mA")
cmd(46, "Trim Loop Current Gain", Wr, ["Cal Value"], note="the measured current at 20 mA")
cmd(48, "Read Additional Device Status", R, rsp=v(("DeviceSpecificStatus", B(6))),
    note="the first six bytes of CurrentStatus")

# ---- device-specific commands without sub-commands ---------------------------------------------
MODE = var("Device Mode", U8(), DisplayName="Device Mode",
           EnumValues=["Setup", "Manual", "Failsafe", "Normal"])
var("Device InvMode", U8())
var("Device Password", U32N(2))
cmd(135, "Write Device Mode", Wr, [MODE, "Device InvMode", "Device Password"], [MODE, "Device InvMode"],
    note="InvMode = 255 - mode; 16 when the password is asked for and wrong")
cmd(136, "Read Faults", R, rsp=v(("CurrentStatus", B(16)), ("HistoryStatus", B(16))),
    note="fault n is bit (n-1) mod 8 of byte (n-1) div 8")
cmd(138, "Clear Faults", Wr, [var("Fault Flag", U8()), "Device Password"], ["Fault Flag"],
    note="0 current faults, 1 all (history too)")
cmd(142, "Read DO Switch State", R, rsp=v(("DO Switch State", U8())), note="bit 0 DO1, bit 1 DO2 closed")
cmd(143, "Read Temperatures", R, rsp=[TEMP_STRUCT] + v(("Min Temperature", FN(2)), ("Max Temperature", FN(2))))
CAL_RANGE = v(("CalibURV", I32()), ("CalibLRV", I32()), ("RecalcURV", I32()), ("RecalcLRV", I32()),
              ("SGmeterURV", I32()), ("SGmeterLRV", I32()))
cmd(152, "Read Calibration Ranges", R, rsp=CAL_RANGE, note="raw counts; -5000000/5000000 = not calibrated")
C180 = v(("P Count", U8()), ("Initial SP", F()))
cmd(180, "Read Controller Setpoint Setup", R, rsp=["LocalSP Units"] + C180)
cmd(181, "Write Controller Setpoint Setup", Wr, ["LocalSP Units"] + C180)
C182 = v(("Lower SP", F()), ("Upper SP", F()))
cmd(182, "Read Setpoint Range", R, rsp=C182)
cmd(183, "Write Setpoint Range", Wr, C182)
C184 = v(("P", U16()), ("I", U16()), ("D", U16()), ("Kd", U8()), ("Beta", I8()))
cmd(184, "Read PID", R, rsp=C184, note="P = gain x 100, I = s x 10, D in ms")
cmd(185, "Write PID", Wr, C184)
C186 = v(("Lower SP Limit", F()), ("Upper SP Limit", F()), ("Lower Alarm", F()), ("Upper Alarm", F()),
         ("Output Rate Limit", U16()), ("Reset Bias", U16()), ("LC Flags", U8()), ("Dead Band", U16()))
cmd(186, "Read Controller Limits", R, rsp=C186, note="Reset Bias and Dead Band: 16384 = 100 %")
cmd(187, "Write Controller Limits", Wr, C186)
C188 = v(("Ratio Gain", F()), ("Ratio Bias", F()))
cmd(188, "Read Ratio", R, rsp=C188)
cmd(189, "Write Ratio", Wr, C188)
cmd(191, "Write Local Setpoint", Wr, v(("Change LocalSP", U8())) + ["Local Setpoint"],
    note="in any mode (the controller's setpoint, not configuration)")
BUF_REQ = v(("Buffer Id", U8()), ("Buffer Read Tag", U8()))
cmd(192, "Read Buffer", R, BUF_REQ, BUF_REQ + v(("Buffer Read Length", U8()), ("Buffer Data Long", W(16))),
    note="id 128 tag 0 arms the sweep buffer; id 0 tag 1, 2, ... blocks of (set point, read-back) "
         "in 0.001 mA, -32768 invalid; fewer than 16 words ends")
cmd(197, "Clear Fault", Wr, [var("Fault Number", U8()), "Device Password"], ["Fault Number"],
    note="1..64; 2 outside")
var("Coupling Value", F(), DisplayName="Coupling", Units="%", Printf="%.2f")
cmd(199, "Read Coupling", R, rsp=["Coupling Value"])
C202 = [var("ZeroShift", F(), DisplayName="Zero Shift", Printf="%.2f",
            Range=("-199", "199")),
        var("ReducedSpan", F(), DisplayName="Reduced Span", Printf="%.2f", Range=("0", "99"))]
cmd(202, "Read Zero Shift", R, rsp=C202)
cmd(203, "Write Zero Shift", Wr, C202)
var("Process Temperature", F(), DisplayName="Process Temperature", Units="degC", Printf="%.1f",
    Range=("-210", "450"))
cmd(210, "Read Process Temperature", R, rsp=["Process Temperature"], note="firmware 10104 and later")
cmd(211, "Write Process Temperature", Wr, ["Process Temperature"], note="firmware 10104 and later")
RAW_SHARED = v(("AMRRatio", I32()), ("AMRTCompMain", I32()), ("AMRTCompSensor", I32()),
               ("AMRLinearized", I32()))
VOLTS = v(("VS Diag", I32()), ("V HART", I32()), ("V Core", I32()))
cmd(220, "Read Raw Values", R, rsp=v(("TC Main Tempr", I32()), ("TC Sensor Tempr", I32()),
    ("AMRVoltage", I32()), ("AMROutput", I32())) + RAW_SHARED + v(("Loop Current", I32()),
    ("V Loop", I32())) + VOLTS + v(("RawAO", U16N(2))))
cmd(221, "Read Compensated Values", R, rsp=v(("TMP100 Main", I32()), ("TMP100 Sensor", I32())) +
    RAW_SHARED + v(("Loop Current TC", I32()), ("V Loop TC", I32())) + VOLTS + v(("AOpreTC", I32N(2))),
    note="TMP100: degC x 256; Loop Current TC and AOpreTC in 0.001 mA ([1] primary); V Loop TC in 0.01 V")
cmd(226, "Trim Secondary Output", Wr, v(("Cal Type", U8())) + ["Cal Value"], note="Cal Type 0 = 4 mA, 1 = 20 mA")
cmd(230, "Reset Output Trim", Wr, v(("Calibration Id", U8())), note="229 primary, 230 secondary")
cmd(243, "Enter/Exit Fixed Secondary Current", Wr, v(("Opt Output", F())),
    note="setup mode and the secondary output only; 0 ends it")
cmd(249, "Read Device Mode", R, rsp=[MODE])
cmd(251, "Read Procedure Status", R, rsp=v(("Percent Complete", U8()), ("Process Id", U8())),
    note="Process Id 1 autotune, 2 AO1 sweep, 0 none")
cmd(253, "Stop Procedure", C)

# ---- commands with sub-commands: "SubCmdNum" (U8) leads request and reply, echoed -----------------
var("SubCmdNum", U8())
var("SubCmdNumEx", U16())
var("SubCmdPacketLength", U8())
var("RqstPadding", U8())
var("RspPadding", U8())

parent(129, "Read Option Block", R)
var("Firmware CRC", U16(), Printf="%04X")
cmd(129, "Read Firmware Info", R, rsp=v(("zFramSignature", B(4))) + ["Firmware CRC"] +
    v(("BuildDate", L(12))) + ["DeviceID"], sub=1)
cmd(129, "Read Factory Options", R, rsp=v(("Factory Options", B(16))), sub=248,
    note="byte 0: bit 3 DO, bit 4 secondary output, 184 with the controller")
cmd(129, "Read Eng Units Options", R, rsp=v(("Eng Units Options", B(32))), sub=249,
    note="bit per unit code; set = not offered")

parent(148, "Read Filter", R)
parent(149, "Write Filter", Wr)
FILTERS = [
    (0, "Ratio Filter Status", v(("RatioFilterStatus", U8()))),
    (1, "Smart Filter Status", v(("SmartFilterStatus", U8()))),
    (2, "A1 Filter Status", v(("A1FilterStatus", U8()))),
    (4, "Ratio Filter Time Constant", v(("RatioFilterTimeConstant", F()))),
    (5, "Smart Filter Parameters", v(("SmartFilterTimeConstant", F()), ("SmartFilterDeadZone", F()),
                                       ("SmartFilterValidateWindow", F()))),
    (6, "A1 Filter Time Constant", v(("A1FilterTimeConstant", F()))),
]
for sub, name, fields in FILTERS:
    cmd(148, f"Read {name}", R, rsp=fields, sub=sub)
for sub, name, fields in FILTERS:
    cmd(149, f"Write {name}", Wr, fields, sub=sub)
cmd(149, "Start Autotune", Wr, v(("TuneType", U8())), sub=8, note="runs about 40 s; 251 shows it")

parent(150, "Write Specific Gravity", Wr)
parent(151, "Read Specific Gravity", R)
SGS = [
    (0, "Level SG", v(("SG_CalLevel", F()), ("SG_SerLevel", F())), True),
    (1, "Service Level SG", ["SG_SerLevel"], True),
    (10, "SG Meter Calibration SG", v(("SG_CalSGMeter", F())), True),
    (11, "SG Meter Factory SG", v(("SG_CalSGMeterFactory", F())), False),
    (15, "Measured SG", v(("SG_SerSGMeter", F())), False),
    (20, "Interface SG", v(("SG_CalInterfaceL", F()), ("SG_CalInterfaceH", F()),
                             ("SG_SerInterfaceL", F()), ("SG_SerInterfaceH", F())), True),
    (21, "Service Interface SG", ["SG_SerInterfaceL", "SG_SerInterfaceH"], True),
]
for sub, name, fields, writable in SGS:
    if writable:
        cmd(150, f"Write {name}", Wr, fields, sub=sub,
            note="4 when the recalculated raw range is below 5600 counts, 3 above 2^31 - 1, 4 for an SG (difference) not above 0; fault 57" if sub in (0, 1, 20, 21) else "")
cmd(150, "Restore Factory SG Meter", C, sub=101, note="6 when the factory data is not available")
for sub, name, fields, _ in SGS:
    cmd(151, f"Read {name}", R, rsp=fields, sub=sub)

parent(157, "Read Database", R)
parent(158, "Write Database", Wr)
DISP = v(("Disp Vol", F()), ("Disp Vol Units", U8()), ("Disp Weight", F()), ("Disp Weight Units", U8()),
         ("Disp Height", F()), ("Disp Height Units", U8()), ("Disp Diameter", F()))
CHAMBER = v(("Chamber Type", U8()), ("Materials", U8()), ("Force", U8()), ("Arm Length", U8()),
            ("Displacer Options", U8()), ("General Options", U8()), ("Chamber Options", U8()))
cmd(157, "Read Displacer Data", R, rsp=DISP, sub=1)
cmd(157, "Read Chamber Data", R, rsp=CHAMBER, sub=2)
cmd(158, "Apply Database", C, sub=0, note="stores sub 1 and 2 as the device's data base")
cmd(158, "Write Displacer Data", Wr, DISP, sub=1)
cmd(158, "Write Chamber Data", Wr, CHAMBER, sub=2)

parent(160, "Read Diagnostics", R)
parent(161, "Reset Diagnostics", Wr)
cmd(160, "Read Filling Counters", R, rsp=v(("dgNumberFilling", U32()), ("dgTimeFull", U32()),
    ("dgTimeEmpty", U32()), ("dgTimeWorking", U32())), sub=0, note="seconds")
BANDS = [f"dgTime_{lo}to{lo + 9}_Percent" for lo in range(0, 100, 10)]
for n in BANDS:
    var(n, U32())
cmd(160, "Read Level Histogram Low", R, rsp=BANDS[:5], sub=1, note="seconds at each 10 % band")
cmd(160, "Read Level Histogram High", R, rsp=BANDS[5:], sub=2)
cmd(160, "Read Service Time", R, rsp=v(("Time Since Service", U32()), ("Service Interval", U32())), sub=10)
cmd(161, "Reset Filling Counters", C, sub=0)
cmd(161, "Reset Level Histogram", C, sub=1)
cmd(161, "Reset Service Time", C, sub=10)
cmd(161, "Write Service Interval", Wr, ["Service Interval"], sub=11, note="seconds, at most 24855 days")

parent(170, "Read Configuration", R)
parent(171, "Write Configuration", Wr)
var("UI Language", U8(), DisplayName="Language",
    EnumValues=["English", "French", "Spanish", "Portuguese", "Japanese", "Italian", "German"])
UI = [var("UI Lock Level", U8(), DisplayName="UI Lock Level"),
      var("UI Password Enabled Flag", U8()), var("UI password", I16(), Range=("-32766", "32766"))]
ALSEL = var("Alarm Selector", U8())
ALARM = v(("Alarm Enabled", U8()), ("Alarm Threshold", F()), ("Alarm Time", F()))
var("Alarm Hysteresis", F(), DisplayName="Alarm Hysteresis", Units="%", Printf="%.2f",
    Range=("0.49", "50"))
SIL = [var("SIL Configuration", U8(), EnumValues=["Non-SIL Device", "SIL 2 Device"]),
       var("ErrorCounterLimit", U8(), DisplayName="Fault Timeout", Range=("1", "100"))]
DOSEL = var("DO Under Config", U8())
DO = v(("DO Normal State", U8()), ("DO Function", U8()), ("DO Modes map", U8()),
       ("DO Fault attributes map", U8()), ("DO Detailed Faults Map", B(16)))
AOSEL = var("AO_type_Selector", U8())
DIRECTION = var("confDirectionFlag", U8(), DisplayName="Action", EnumValues=["Reversed", "Direct"])
MOUNTING = var("confMountingFlag", U8(), DisplayName="Mounting",
               EnumValues=["Left Mounted", "Right Mounted"])
SERVICE = var("confServiceFlag", U8(), DisplayName="Service", EnumValues=["Level", "Interface"])
CURRENT_RANGE = [var("Output Current URV", F(), DisplayName="Output Current URV", Units="mA",
                     Printf="%.2f", Range=("3.8", "20.5")),
                 var("Output Current LRV", F(), DisplayName="Output Current LRV", Units="mA",
                     Printf="%.2f", Range=("3.8", "20.5"))]
FAILSAFE = v(("AO Fail Low Current", F()), ("AO Fail High Current", F()))
UFSEL = var("User Fault Index", U8())
UF = var("User Fault FailLowHigh", U8())
OPTION_KEY = var("Option Config Key", U16())
CONTROLLER = var("controller status", U8())
CONFIG = [
    (1, "UI Language", [], ["UI Language"], ""),
    (2, "UI Access", [], UI, ""),
    (4, "Level Alarm", [ALSEL], ALARM, "Alarm Selector 0 Low 1, 1 Low 2, 2 High 1, 3 High 2; a write "
        "that puts a low alarm (+ hysteresis) above an enabled high alarm is refused (3)"),
    (5, "Alarm Hysteresis", [], ["Alarm Hysteresis"], ""),
    (20, "SIL Options", [], SIL, "firmware 10102 and later"),
    (60, "User Fault Category", [UFSEL], [UF], "User Fault Index 1 or 2; 3 Fail Low, 4 Fail High; "
        "firmware 10102 and later"),
    (100, "DO Config", [DOSEL], DO, "DO Under Config 0 (DO1) or 1 (DO2); 2 without the DO option"),
    (155, "AO Direction", [AOSEL], [DIRECTION], "AO_type_Selector 1 primary, 0 secondary"),
    (157, "Mounting", [], [MOUNTING], ""),
    (158, "Service", [], [SERVICE], ""),
    (242, "AO Current Subrange", [AOSEL], [DIRECTION] + CURRENT_RANGE, "URV - LRV >= 5 mA"),
    (243, "AO Failsafe Currents", [], FAILSAFE, "firmware 10102 and later"),
]
for sub, name, sel, fields, note in CONFIG:
    cmd(170, f"Read {name}", R, sel, sel + fields, sub=sub, note=note)
cmd(170, "Read HART Lock Options", R, rsp=v(("HART Lock Options", U8())), sub=30,
    note="bit 1 password for mode changes, bit 2 for clearing faults")
cmd(170, "Read Controller Status", R, rsp=[CONTROLLER], sub=250)
for sub, name, sel, fields, note in CONFIG:
    rsp = sel + fields
    if sub == 242:  # the action of an output is written by 155 only
        fields, rsp = CURRENT_RANGE, sel + CURRENT_RANGE
    cmd(171, f"Write {name}", Wr, sel + fields, rsp, sub=sub, note=note)
cmd(171, "Write Controller Option", Wr, [OPTION_KEY, CONTROLLER, "Factory Options"],
    [CONTROLLER, "Factory Options"], sub=250,
    note="16 with a wrong Option Config Key; firmware 10103 and later")

parent(190, "Start Procedure", Wr)
cmd(190, "Start AO1 Sweep", Wr, v(("AO Sweep Param", FN(3))), sub=9,
    note="start, end, increment (mA); 192 with id 128 first; one point per 60 ms")
parent(204, "SG Meter Calibration", C)
cmd(204, "SG Meter Span", C, sub=36, note="after 150/10: the present SG is the span point")
cmd(204, "SG Meter Zero", C, sub=37, note="the present reading is the meter's zero")
parent(229, "Read Trim Ranges", R)
RANGES = v(("Device Range Values", U16N(2)), ("User Range Values", U16N(2)))
cmd(229, "Read Output Trim Ranges", R, v(("AO Channel Selector", U8())), ["AO Channel Selector"] + RANGES,
    sub=230, note="selector 0 AO0, 1 AO1")
cmd(229, "Read Input Trim Ranges", R, rsp=RANGES, sub=231)

# ---- variables the programs read or set without a command of their own ---------------------------
for i in range(4):
    kind = "LO" if i < 2 else "HI"
    var(f"Alarm Enabled{i}", U8(), EnumValues=["OFF", "ON"])
    var(f"Alarm Enabled {i}", U8(), EnumValues=["OFF", "ON"])
    var(f"Alarm {kind} Threshold{i}", F(), Printf="%.2f")
    var(f"Alarm Time{i}", F(), Units="s", Printf="%.0f", Range=("1", "600"))
for d in (1, 2):
    var(f"DO{d} Normal State", U8(), EnumValues=["Closed", "Open"])
    var(f"DO{d} Function", U8())
    var(f"DO{d} Modes map", U8())
    var(f"DO{d} Fault attributes map", U8())
    var(f"DO{d} Detailed Faults Map", B(16))
    var(f"User Fault {d} FailLowHigh", U8())
for p in ("AO1", "AO0"):
    var(f"{p} Output Current LRV", F(), Units="mA", Printf="%.2f")
    var(f"{p} Output Current URV", F(), Units="mA", Printf="%.2f")
var("AO0 confDirectionFlag", U8(), EnumValues=["Reversed", "Direct"])
EXTRA["PV_URV"] = {"DisplayName": "Upper Range Value", "Printf": "%.2f", "Range": ("-9999.9", "9999.9")}
EXTRA["PV_LRV"] = {"DisplayName": "Lower Range Value", "Printf": "%.2f", "Range": ("-9999.9", "9999.9")}
EXTRA["SG_SerSGMeter"] = {"DisplayName": "Measured SG", "Printf": "%.3f"}
EXTRA["SG_CalSGMeter"] = {"DisplayName": "Calibration SG", "Printf": "%.3f", "Range": ("0.001", "20")}
for n in ("SG_CalLevel", "SG_SerLevel", "SG_CalInterfaceL", "SG_CalInterfaceH", "SG_SerInterfaceL",
          "SG_SerInterfaceH", "SG_CalSGMeterFactory"):
    EXTRA[n] = {"Printf": "%.3f"}
EXTRA["A1FilterTimeConstant"] = {"DisplayName": "Damping", "Units": "s", "Printf": "%.1f", "Range": ("0.1", "60")}
EXTRA["RatioFilterTimeConstant"] = {"DisplayName": "Ratio Filter Time Constant", "Units": "s", "Printf": "%.1f",
                                    "Range": ("0.1", "60")}
EXTRA["SmartFilterTimeConstant"] = {"DisplayName": "Smart Filter Time Constant", "Units": "s", "Printf": "%.1f",
                                    "Range": ("0.1", "60")}
EXTRA["SmartFilterDeadZone"] = {"DisplayName": "Smart Filter Dead Zone", "Units": "%", "Printf": "%.2f",
                                "Range": ("0", "50")}
EXTRA["SmartFilterValidateWindow"] = {"DisplayName": "Smart Filter Validate Window", "Units": "s",
                                      "Printf": "%.1f", "Range": ("0", "60")}
EXTRA["TuneType"] = {"EnumValues": ["Maximum Range Tune", "Standard Range Tune", "Refine Tune "]}
EXTRA["Output Current"] = {"Units": "mA", "Printf": "%.3f"}
EXTRA["Opt Output"] = {"Units": "mA", "Printf": "%.3f", "Range": ("0", "22")}
EXTRA["Cal Value"] = {"Units": "mA", "Printf": "%.3f"}
EXTRA["Damping"] = {"Units": "s", "Printf": "%.1f"}
EXTRA["Service Interval"] = {"Units": "s"}
EXTRA["Time Since Service"] = {"Units": "s"}
EXTRA["Fault Number"] = {"Range": ("1", "64")}
# What the controller, data base and calibration pages show and check (their UI limits).
for name, extra in {
    "P Count": {"DisplayName": "Controller Period", "Range": ("1", "170")},
    "Initial SP": {"DisplayName": "Initial Setpoint", "Printf": "%.2f"},
    "Lower SP": {"DisplayName": "Lower Setpoint", "Printf": "%.2f"},
    "Upper SP": {"DisplayName": "Upper Setpoint", "Printf": "%.2f"},
    "P": {"DisplayName": "Gain x 100", "Range": ("0", "5000")},
    "I": {"DisplayName": "Reset (0.1 s)", "Range": ("0", "1000")},
    "D": {"DisplayName": "Rate", "Units": "ms", "Range": ("0", "5000")},
    "Kd": {"DisplayName": "Kd", "Range": ("0", "100")},
    "Beta": {"DisplayName": "Beta", "Range": ("-9", "9")},
    "Lower SP Limit": {"DisplayName": "Lower Setpoint Limit", "Printf": "%.2f"},
    "Upper SP Limit": {"DisplayName": "Upper Setpoint Limit", "Printf": "%.2f"},
    "Lower Alarm": {"DisplayName": "Lower Controller Alarm", "Printf": "%.2f"},
    "Upper Alarm": {"DisplayName": "Upper Controller Alarm", "Printf": "%.2f"},
    "Reset Bias": {"DisplayName": "Reset Bias", "Range": ("0", "16384")},
    "Dead Band": {"DisplayName": "Dead Band", "Range": ("0", "3277")},
    "Ratio Gain": {"Printf": "%.4f"},
    "Ratio Bias": {"Printf": "%.4f"},
    "Disp Vol": {"DisplayName": "Displacer Volume", "Printf": "%.2f", "Range": ("0", "2441")},
    "Disp Weight": {"DisplayName": "Displacer Weight", "Printf": "%.2f", "Range": ("0", "100000")},
    "Disp Height": {"DisplayName": "Displacer Height", "Printf": "%.2f", "Range": ("0", "100000")},
    "Disp Diameter": {"DisplayName": "Displacer Diameter", "Printf": "%.2f", "Range": ("0", "500")},
    "Cal Value": {"DisplayName": "Measured Current", "Units": "mA", "Printf": "%.3f",
                  "Range": ("3.5", "22")},
    "Coupling Value": {"DisplayName": "Coupling", "Units": "%", "Printf": "%.2f"},
    "Percent Complete": {"DisplayName": "Percent Complete", "Units": "%"},
    "CalibURV": {"DisplayName": "Calibrated URV"},
    "CalibLRV": {"DisplayName": "Calibrated LRV"},
    "SGmeterURV": {"DisplayName": "SG Meter URV"},
    "SGmeterLRV": {"DisplayName": "SG Meter LRV"},
    "Alarm Threshold": {"Printf": "%.2f"},
    "Alarm Time": {"Units": "s", "Printf": "%.0f", "Range": ("1", "600")},
}.items():
    EXTRA.setdefault(name, {}).update(extra)

# ---- canned commands and the sequence ----------------------------------------------------------
CANNED = []  # (name, number, sub, [(request var, value)], [(target, source)])

def canned(name, num, sub, req=(), rsp=()):
    CANNED.append((name, num, sub, list(req), list(rsp)))

canned("Get Firmware Info", 129, 1)
for i in range(4):
    kind = "LO" if i < 2 else "HI"
    canned(f"Sel{i} Read Level Alarm Settings", 170, 4, [(ALSEL, str(i))],
           [(f"Alarm Enabled{i}", "Alarm Enabled"), (f"Alarm Enabled {i}", "Alarm Enabled"),
            (f"Alarm {kind} Threshold{i}", "Alarm Threshold"), (f"Alarm Time{i}", "Alarm Time")])
for i in range(4):
    kind = "LO" if i < 2 else "HI"
    canned(f"Sel{i} Write Level Alarm Settings", 171, 4,
           [(ALSEL, str(i)), ("Alarm Enabled", f"Alarm Enabled{i}"),
            ("Alarm Threshold", f"Alarm {kind} Threshold{i}"), ("Alarm Time", f"Alarm Time{i}")])
canned("zRead AO1 Direction", 170, 155, [(AOSEL, "1")])
canned("zRead AO0 Direction", 170, 155, [(AOSEL, "0")], [("AO0 confDirectionFlag", DIRECTION)])
canned("zRead AO1 Current Subrange", 170, 242, [(AOSEL, "1")],
       [("AO1 Output Current LRV", "Output Current LRV"), ("AO1 Output Current URV", "Output Current URV")])
canned("zRead AO0 Current Subrange", 170, 242, [(AOSEL, "0")],
       [("AO0 Output Current LRV", "Output Current LRV"), ("AO0 Output Current URV", "Output Current URV")])
for d in (1, 2):
    canned(f"zRead User Fault{d} Category", 170, 60, [(UFSEL, str(d))], [(f"User Fault {d} FailLowHigh", UF)])
for d in (1, 2):
    canned(f"zWrite User Fault{d} Category", 171, 60, [(UFSEL, str(d)), (UF, f"User Fault {d} FailLowHigh")])
DO_FIELDS = ["Normal State", "Function", "Modes map", "Fault attributes map", "Detailed Faults Map"]
for d in (1, 2):
    canned(f"zRead Output Switch DO{d} Config", 170, 100, [(DOSEL, str(d - 1))],
           [(f"DO{d} {f}", f"DO {f}") for f in DO_FIELDS])
for d in (1, 2):
    canned(f"zWrite Output Switch DO{d} Config", 171, 100,
           [(DOSEL, str(d - 1))] + [(f"DO {f}", f"DO{d} {f}") for f in DO_FIELDS])
SEQUENCES = [("Read All Level Alarm Settings", [f"Sel{i} Read Level Alarm Settings" for i in range(4)])]

# ---- checks ------------------------------------------------------------------------------------
def size(names):
    return sum(2 + 5 * TEMP_ROWS - 2 if n == TEMP_STRUCT else VARS[n][2] for n in names)

for num, sub, name, kind, req, rsp, _ in CMDS:
    for n in req + rsp:
        assert n == TEMP_STRUCT or n in VARS, (num, sub, n)
    assert size(rsp) + (1 if sub is not None else 0) <= 253, (num, sub)
for name, num, sub, req, rsp in CANNED:
    assert any(c[0] == num and c[1] == sub for c in CMDS), (name, num, sub)
    for n, _ in req:
        assert n in VARS, (name, n)
    for t, s in rsp:
        assert t in VARS and s in VARS, (t, s)

# ---- XML ---------------------------------------------------------------------------------------
def esc(s):
    return s.replace("&", "&amp;").replace('"', "&quot;").replace("<", "&lt;")

def params(tag, names, indent):
    if not names:
        return []
    out = [f"{indent}<{tag}>"]
    for n in names:
        if n == TEMP_STRUCT:
            out.append(f'{indent}  <StructArray MaxSize="{TEMP_ROWS}">{esc(n)}</StructArray>')
        else:
            out.append(f"{indent}  <Param>{esc(n)}</Param>")
    out.append(f"{indent}</{tag}>")
    return out

def command_xml(num, name, kind, req, rsp, indent):
    head = (f'{indent}<Command Name="{esc(name)}" CmdNum="{num}" CmdFlags="{FLAGS[kind]}" '
            f'AllowedModes="HC_ALLOWED_MODE_ALL"')
    body = params("RequestParams", req, indent + "  ") + params("ResponseParams", rsp, indent + "  ")
    return [head + ("/>" if not body else ">")] + (body + [f"{indent}</Command>"] if body else [])

def variable_xml(n):
    dt, count, _, text = VARS[n]
    attrs = f'Name="{esc(n)}" DataType="{dt}"'
    if count:
        attrs += f' MaxSize="{count}"'
    if text.startswith("text"):
        attrs += ' NoCompressAscii="1"'
    extra = EXTRA.get(n, {})
    for key in ("DisplayName", "Units", "Printf"):
        if key in extra:
            attrs += f' {key}="{esc(extra[key])}"'
    children = []
    if "EnumValues" in extra:
        values = " ".join(f'_{i}="{esc(t)}"' for i, t in enumerate(extra["EnumValues"]))
        children.append(f"<EnumValues {values}/>")
    if "Range" in extra:
        lo, hi = extra["Range"]
        children.append(f'<Range Model="Standard" MinValue="{lo}" MaxValue="{hi}"/>')
    if not children:
        return f"    <Variable {attrs}/>"
    return f"    <Variable {attrs}>" + "".join(children) + "</Variable>"

def xml():
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           "<!-- The 38900 level transmitter (manufacturer 0x65, device type 0x65), one map for firmware",
           "     10101 to 10104. Written by devices/tools/kv6565.py; devices/README.md has one table per",
           "     command. -->",
           '<HART Title="38900 level transmitter" Version="1.0">',
           "  <Include>", "    <FileName>KvUniversal.xml</FileName>", "  </Include>", "", "  <Variables>"]
    out += [variable_xml(n) for n in VARS]
    out += ["  </Variables>", "", "  <Structs>", f'    <Struct Name="{TEMP_STRUCT}">',
            "      <Param>Tempr Units</Param>", "      <Param>Current Temperature</Param>",
            "    </Struct>", "  </Structs>", "", "  <Commands>"]
    done = set()
    for num, sub, name, kind, req, rsp, _ in CMDS:
        if sub is None:
            out += command_xml(num, name, kind, req, rsp, "    ")
        elif num not in done:
            done.add(num)
            title, kind0 = SUBCMD_PARENT[num]
            out.append(f'    <Command Name="{esc(title)}" CmdNum="{num}" CmdFlags="{FLAGS[kind0]}" '
                       f'AllowedModes="HC_ALLOWED_MODE_ALL">')
            out += params("RequestParams", ["SubCmdNum"], "      ")
            out += params("ResponseParams", ["SubCmdNum"], "      ")
            out.append("      <SubCommands>")
            for num2, sub2, name2, kind2, req2, rsp2, _ in CMDS:
                if num2 == num and sub2 is not None:
                    out += command_xml(sub2, name2, kind2, req2, rsp2, "        ")
            out += ["      </SubCommands>", "    </Command>"]
    out += ["  </Commands>", "", "  <CannedCommands>"]
    for name, num, sub, req, rsp in CANNED:
        body = []
        if req:
            body += ["        <RequestParams>"] + [f'          <Param Value="{esc(val)}">{esc(n)}</Param>'
                                                   for n, val in req] + ["        </RequestParams>"]
        if rsp:
            body += ["        <ResponseParams>"] + [f'          <Param Value="{esc(t)}">{esc(s)}</Param>'
                                                    for t, s in rsp] + ["        </ResponseParams>"]
        out.append(f'    <Command Name="{esc(name)}" CmdNum="{num}">')
        head = f'      <SubCommand Name="{esc(name)}" CmdNum="{sub}"'
        out += [head + ("/>" if not body else ">")] + (body + ["      </SubCommand>"] if body else [])
        out.append("    </Command>")
    out += ["  </CannedCommands>", "", "  <Sequences>"]
    for name, steps in SEQUENCES:
        out += [f'    <Sequence Name="{esc(name)}">', "      <Steps>"]
        out += [f"        <Step>{esc(s)}</Step>" for s in steps]
        out += ["      </Steps>", "    </Sequence>"]
    out += ["  </Sequences>", "</HART>", ""]
    return "\n".join(out)

# ---- README tables -------------------------------------------------------------------------------
def fields(names):
    if not names:
        return "-"
    return ", ".join(STRUCT_TEXT if n == TEMP_STRUCT else f"{n} ({VARS[n][3]})" for n in names)

def readme_tables():
    out = ["| cmd | sub | name | kind | request | reply | note |", "|---|---|---|---|---|---|---|"]
    for num, sub, name, kind, req, rsp, note in CMDS:
        lead = [] if sub is None else ["SubCmdNum"]
        out.append(f"| {num} | {'' if sub is None else sub} | {name} | {kind} | {fields(lead + req)} | "
                   f"{fields(lead + rsp)} | {note} |")
    out += ["", "Canned commands (each one exchange; request values are fixed texts or the variable whose",
            "value is copied; after the exchange each target takes its source's value) and the sequence:", "",
            "| name | cmd | sub | request values | copied after |", "|---|---|---|---|---|"]
    for name, num, sub, req, rsp in CANNED:
        rq = ", ".join(f"{n} = {val}" for n, val in req) or "-"
        rp = ", ".join(f"{t} <- {s}" for t, s in rsp) or "-"
        out.append(f"| {name} | {num} | {sub} | {rq} | {rp} |")
    for name, steps in SEQUENCES:
        out.append(f"| {name} (sequence) | | | {', '.join(steps)} | |")
    out += ["", "Enumerations (value = position in the list, from 0):", ""]
    for n, extra in EXTRA.items():
        if "EnumValues" in extra:
            out.append(f"- {n}: " + ", ".join(f"{i} {t.strip()}" for i, t in enumerate(extra["EnumValues"])))
    return "\n".join(out)

def main():
    (ROOT / "Kv6565.xml").write_text(xml())
    readme = ROOT / "README.md"
    text = readme.read_text()
    begin, end = "<!-- kv6565 tables -->", "<!-- end of kv6565 tables -->"
    head, rest = text.split(begin)
    _, tail = rest.split(end)
    readme.write_text(head + begin + "\n" + readme_tables() + "\n" + end + tail)
    print(f"{len(VARS)} variables, {len(CMDS)} command definitions, {len(CANNED)} canned commands")

if __name__ == "__main__":
    main()
