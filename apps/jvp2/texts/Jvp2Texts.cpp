// Orlent JVP2's own texts, beside the framework texts every program library carries (the month
// abbreviations sMonthCodes and the HART unit table cPossible/sUnitName among them).

// The positioner model the pages name until the Monitor has read the device.
extern "C" const char sJVP2_MODEL[] = "JVP II";

// The main sheet and its small dialogs.
// Bottom row of the main sheet: the mode button, the mode lamp's name, Exit, Help, and the
// detached trend window's title.
extern "C" const char sBASE1[] = "Change Mode";
// A const array alone would be known inside this source file only. extern with "C" gives it
// outside linkage and a plain name, so renaming a text breaks code that asks for it by name.
extern "C" const char sBASE2[] = "Mode";
extern "C" const char sBASE3[] = "Exit";
extern "C" const char sBASE4[] = "Help";
// The trend page test compares the detached window's title with this wording, so the two change
// together.
extern "C" const char sBASE5[] = "JVP2 Trend";
// Closing the program while the positioner does not follow its input signal.
extern "C" const char sCMON1[] =
    "The JVP2 is in Manual mode. It will not respond\r\nto the input signal.  Do you still want "
    "to exit?";
extern "C" const char sCMON1a[] =
    "The JVP2 is in Setup mode. It will not respond\r\nto the input signal.  Do you still want "
    "to exit?";
// Leaving Setup mode with changes on the Configure or Calibrate page.
extern "C" const char sCL5_42[] = "Write the changes to the device before leaving Setup mode?";
// The trend page's menus and the detached trend window.
extern "C" const char sCL5_23[] = "Help";
// The trend page test finds the menu entry by exactly these words on the sheet's pages, so a new
// wording has to go into that test too.
extern "C" const char sCL5_28[] = "Detach Trend";
extern "C" const char sCL5_76[] = "Refresh";
extern "C" const char sCL5_77[] = "Stop";
// The trend page test asks for this and the next text by name and not by wording: the words are
// free to change, the names are not.
extern "C" const char sCL5_86[] = "Open Trend Data File...";
extern "C" const char sCL5_87[] = "Save Trend Data File...";
extern "C" const char sTREND1[] = "Attach";
// The lever calculator's messages.
extern "C" const char sLin1[] = "Stroke length S must be between 0.1 and 20.";
// Texts without a placeholder carry a single percent sign, and texts with one double it. This one
// must be shown as it is: a printf-style call would read "% o" as an octal conversion. By its
// wording 0 and 1 are accepted and 0.5 is refused.
extern "C" const char sLin2[] = "Valve position at horizontal T must be 0 % or between 1 and 100 %.";
extern "C" const char sLin3[] = "Lever arm length L1 must be between 0.1 and 20.";
// A format for a floating-point value: 60 becomes "60.000". With no percent sign of its own,
// nothing is doubled.
extern "C" const char sLin4[] = "Total rotation of the lever: %.3f degrees.";
extern "C" const char sLin5[] = "Lever arm length L1 of the compound lever must be between 0.1 and 20.";
extern "C" const char sLin6[] = "Lever arm 2 length L2 must be between 0.1 and 20.";
// The upper limit depends on another entry: with L1 = 5, L3 may run from 0.1 to 10.
extern "C" const char sLin7[] = "Offset length L3 must be between 0.1 and twice L1.";
extern "C" const char sLin8[] = "The linkage cannot be closed with these lengths.";

// The Monitor's HART console: prompts, refusals and reply texts. Every "%s" takes a value the
// program has already turned into text; the tables sHC200 and sHC302 hold one entry a line.
extern "C" const char sGen1[] = "Your user level does not allow this command.";
extern "C" const char sHC7[] = "Tag to look for";
extern "C" const char sHC6a[] = "Message (up to 32 characters)";
extern "C" const char sHC11a[] = "Final assembly number";
// 16777215 is 2^24 - 1, the largest number that three bytes hold.
extern "C" const char sCF3_19[] = "The assembly number must be between 0 and 16777215.";
// The values are matched to the labels by order alone. Moving a line here without moving the
// argument prints a right value under a wrong name, and nothing reports it. The same holds for the
// reply texts below.
extern "C" const char sHC1[] =
    "Manufacturer ID = %s\r\nDevice Type = %s\r\nPreambles = %s\r\nCommand Revision = %s\r\n"
    "Hardware Revision = %s\r\nTransmitter Revision = %s\r\nSoftware Revision = %s\r\n"
    "Flags = %s\r\nDevice ID = %s\r\n";
extern "C" const char sHC500[] = "No device answered with that tag.\r\n";
// Takes the value first and its unit second.
extern "C" const char sHC2[] = "Position = %s %s\r\n";
// The same signal twice, first in mA and then in percent. The doubled sign prints one: "12.0" and
// "50.0" give "Signal = 12.0 mA" and "Signal = 50.0 %".
extern "C" const char sHC3[] = "Signal = %s mA\r\nSignal = %s %%\r\n";
extern "C" const char sHC4[] = "Signal = %s mA\r\n";
extern "C" const char sHC5[] = "Variable %s = %s %s\r\n";
extern "C" const char sHC6[] = "Message = %s\r\n";
extern "C" const char sHC10[] = "Tag = %s\r\nDescriptor = %s\r\nDate = %s\r\n";
extern "C" const char sHC11[] = "Final Assembly Number = %s\r\n";
extern "C" const char sHC12a[] =
    "Position Error Band = %s %%\r\nPosition Error Time 1 = %s s\r\n"
    "Position Error Time 2 = %s s\r\nNear Closed = %s %%\r\n";
// Each value is followed by its own unit, so the order is low, unit, high, unit.
extern "C" const char sHC13a[] = "Low Signal = %s %s\r\nHigh Signal = %s %s\r\n";
extern "C" const char sHC14a[] = "Response Time Open = %s s\r\nResponse Time Closed = %s s";
// Takes eleven texts: friction, its unit and its percentage, then four pairs of value and unit.
// The percentage belongs to the first line alone.
extern "C" const char sCL5_51b[] =
    "Friction = %s %s (%s %% of the spring range)\r\nLower Spring Range = %s %s\r\n"
    "Upper Spring Range = %s %s\r\nLow Pressure = %s %s\r\nHigh Pressure = %s %s\r\n";
extern "C" const char sHC15[] =
    "Travel = %s\r\nCycles = %s\r\nTime Open = %s\r\nTime Closed = %s\r\nTime Near Closed = %s\r\n";
// Takes eight values; the dead zone is the one with a fixed unit behind it.
extern "C" const char sHC16[] =
    "P = %s\r\nI = %s\r\nD = %s\r\nP Adjust = %s\r\nBeta = %s\r\nDamping = %s\r\n"
    "Dead Zone = %s %%\r\nPosition Compensation = %s\r\n";
extern "C" const char sHC99a[] =
    "Raw Signal = %s\r\nRaw Position = %s\r\nIP Output = %s\r\nLow Position Stop = %s\r\n"
    "High Position Stop = %s\r\nLow Temperature = %s\r\nHigh Temperature = %s\r\n"
    "Temperature = %s\r\n";
// Output switch 1: its function, normal state, value and state.
extern "C" const char sHC201[] =
    "Switch 1 Function = %s\r\nSwitch 1 Normally %s\r\nSwitch 1 Value = %s %%\r\n"
    "Switch 1 is %s\r\n";
// An entry is known by its place, counted from 0: Position Error is 3 and Manual Mode is 7, as in
// sHC300. "Reserved" keeps place 2 filled; without it the later entries would move up by one. The
// \n at the end of a source line counts too, since the compiler joins the pieces.
extern "C" const char sHC200[] =
    "Disabled\nFailure Mode\nReserved\nPosition Error\nTight Shutoff\nLow Position Limit\n"
    "High Position Limit\nManual Mode";
// Place 0 is Closed and place 1 is Open; swapping them would turn the reported state round.
extern "C" const char sHC302[] = "Closed\nOpen";
extern "C" const char sHC312a[] = "The output switch is not installed.\r\n";
// Command 136: no current fault, the history heading, the fault bits.
extern "C" const char sHC18[] = "No Current Faults\r\n";
extern "C" const char sHC299[] = "Fault History:\r\n";
// Each fault text brings its own line end, so several can be put one after another without a
// separator.
extern "C" const char sHC280[] = "Reset \r\n";
extern "C" const char sHC281[] = "Low Power \r\n";
extern "C" const char sHC282[] = "Actuator Error \r\n";
extern "C" const char sHC283[] = "Air Supply Low \r\n";
extern "C" const char sHC19[] = "Position Error \r\n";
extern "C" const char sHC32[] = "Position Error Failsafe \r\n";
extern "C" const char sHC27[] = "Keypad Fault \r\n";
extern "C" const char sHC29[] = "Signal Out of Range \r\n";
extern "C" const char sHC284[] = "Calibration Failed \r\n";
extern "C" const char sHC285[] = "Find Stops Failed \r\n";
extern "C" const char sHC286[] = "Auto Tune Failed \r\n";
extern "C" const char sHC287[] = "Standard Diagnostics Failed \r\n";
extern "C" const char sHC288[] = "Extended Diagnostics Failed \r\n";
extern "C" const char sHC289[] = "HART Command Abort \r\n";
extern "C" const char sHC30[] = "Stops Out of Range \r\n";
extern "C" const char sHC290[] = "Pressure Calibration Failed \r\n";
extern "C" const char sHC291[] = "Bias Out of Range \r\n";
extern "C" const char sHC292[] = "IP Out of Range \r\n";
extern "C" const char sHC26[] = "Temperature Out of Range \r\n";
extern "C" const char sHC28[] = "Pressure Sensor Failure \r\n";
extern "C" const char sHC293[] = "Position Sensor Failure \r\n";
extern "C" const char sHC294[] = "NVM Checksum Error \r\n";
extern "C" const char sHC295[] = "RAM Checksum Error \r\n";
extern "C" const char sHC296[] = "Flash Checksum Error \r\n";
extern "C" const char sHC297[] = "Signature Failed \r\n";
extern "C" const char sHC298[] = "Factory Mode \r\n";
extern "C" const char sHC298a[] = "Watchdog Timeout \r\n";
// Command 200: the options fitted.
extern "C" const char sHC310[] = "Pressure Sensor\r\n";
// An option without a feature name is reported by its bit number.
extern "C" const char sHC311[] = "Option Bit 2\r\n";
extern "C" const char sHC312[] = "Output Switch\r\n";
extern "C" const char sHC313[] = "Option Bit 4\r\n";
extern "C" const char sHC314[] = "Option Bit 5\r\n";
extern "C" const char sHC317[] = "JVP II-1 Model\r\n";
extern "C" const char sHC318[] = "Fixed Signal Range, no Diagnostics\r\n";
extern "C" const char sHC316[] = "No Options\r\n";
// Command 210: the configuration.
extern "C" const char sHC42[] = "Air Action: Air to Open\r\n";
extern "C" const char sHC43[] = "Air Action: Air to Close\r\n";
extern "C" const char sHC44[] = "Single Acting\r\n";
extern "C" const char sHC45[] = "Double Acting\r\n";
extern "C" const char sHC52[] = "Low Position Limit = %s %%\r\n";
extern "C" const char sHC53[] = "High Position Limit = %s %%\r\n";
// Has no line end on purpose of its use: one of the names below completes the line, as in
// "Characterization: " and "Linear\r\n", and brings the line end with it.
extern "C" const char sHC54[] = "Characterization: ";
extern "C" const char sHC55[] = "Linear\r\n";
extern "C" const char sHC56[] = "Equal Percentage 1:50\r\n";
extern "C" const char sHC57[] = "Equal Percentage 1:30\r\n";
extern "C" const char sHC58[] = "Quick Opening\r\n";
extern "C" const char sHC59[] = "Custom\r\n";
// Plain text with a single percent sign, unlike sHC60 below, which is a format and doubles its
// sign. It must not be used as a format.
extern "C" const char sHC69[] = "Kelprox %\r\n";
extern "C" const char sHC60[] = "Tight Shutoff = %s %%\r\n";
extern "C" const char sHC61[] = "Bumpless Transfer: On\r\n";
// Takes text, whereas the report's sCL5_72 takes the lock level as a number in place of %d.
extern "C" const char sHC62[] = "Local Buttons Setting = %s\r\n";
extern "C" const char sHC63[] = "Signal Units = %s\r\n";
extern "C" const char sHC64[] = "Position Units = %s\r\n";
extern "C" const char sHC65[] = "Pressure Units = %s\r\n";
extern "C" const char sHC315[] = "Automatic Pressure Rezero: On\r\n";
// The console can name three languages; the Configure page's list sHC301 has the first two.
extern "C" const char sHC66[] = "Language: English\r\n";
extern "C" const char sHC67[] = "Language: French\r\n";
extern "C" const char sHC68[] = "Language: German\r\n";

// The Monitor page: the sheet's mode texts by device mode (3, 4, 5 and 8 are used), the scale's
// captions, the status note, the Transfer and No Communication displays, the bumpless-transfer
// note, the setpoint's range and a device the program does not serve.
extern "C" const char* const sJVP2ModeNames[] = {
    "", "", "", "Operating", "Manual", "Setup", "", "", "Failure",
};
extern "C" const char sQ2MON1[] = "Position";
extern "C" const char sQ2MON2[] = "Setpoint";
extern "C" const char sQ2MON3[] = "Signal";
extern "C" const char sQ2MON4[] = "More status available";
extern "C" const char sQ2MON5[] = "Transfer";
extern "C" const char sQ2MON6[] = "No Communication";
extern "C" const char sQ2MON7[] =
    "The positioner moves to the input signal without a bump.\r\nIt changes to Operating mode "
    "when it gets there.";
// The range is wider than the valve's 0 to 100 %: -20 and 180 themselves are accepted by this
// wording, 181 is not.
extern "C" const char sQ2MON8[] = "The setpoint must lie between -20 and 180 %.";
extern "C" const char sHC401[] =
    "The connected device is not a JVP2 positioner.\r\nOrlent JVP2 cannot serve it.";
// The Monitor's Tools menu and its mode commands.
extern "C" const char sCL5_15[] = "Full Open";
extern "C" const char sCL5_16[] = "Full Closed";
extern "C" const char sCL5_16a[] = "Set To Fail Position";
extern "C" const char sCL5_27[] = "Save JVP Data...";
extern "C" const char sCL5_27b[] = "Restore JVP Data...";
extern "C" const char sCL5_32[] = "Cancel Transfer";
extern "C" const char sCL5_33[] = "Reset";
extern "C" const char sCL5_34[] = "Report Setup...";
extern "C" const char sCL5_35[] = "Report...";
// One refusal for each mode change: Operating here, then Setup, then Manual. The mode names match
// those in sJVP2ModeNames.
extern "C" const char sCL5_36[] = "The positioner did not change to Operating mode.";
extern "C" const char sCL5_39[] = "The positioner did not change to Setup mode.";
extern "C" const char sCL5_40[] = "The positioner did not change to Manual mode.";
extern "C" const char sNOR1[] =
    "The positioner will stop following the input signal.\r\nMake sure the process is safe "
    "before you go on.";
// The device data file: the Monitor's Save and Restore JVP Data and the file's checks.
extern "C" const char sAP1[] =
    "The device data will be saved to a file.\r\nPress OK to choose the file.";
extern "C" const char sAP1a[] = "The device data file was saved.";
// Warns before the file is chosen, since restoring replaces what the device holds.
extern "C" const char sAP4[] =
    "The device's configuration will be overwritten by the file's.\r\nPress OK to choose the "
    "file.";
extern "C" const char sAP9[] =
    "The file is not a JVP2 device data file.\r\nPlease choose another file.";
// A notice and not a refusal: another revision is still loaded, whereas sAP9 above asks for a
// different file.
extern "C" const char sAP10[] =
    "The file was saved from a device of another hardware or transmitter revision.\r\nThe "
    "data will be loaded anyway.";

// The Configure page: its refused entries in the order it checks them, the texts cut to their
// fields, its menu and the lists whose entries match the page's own lists.
extern "C" const char sCF3_13[] = "The transfer time must be between 1 and 255 s/100 %.";
extern "C" const char sCF2_6[] = "The position error band must be between 0.5 and 199 %.";
extern "C" const char sCF2_3[] = "Time 1 must be between 1 and 328 s.";
extern "C" const char sCF2_3a[] = "Time 2 must be between 20 and 328 s.";
// Works together with the two ranges above. With Time 1 = 30, Time 2 must be at least 32; with
// Time 1 = 10 the lower limit of 20 is the stricter one. As Time 2 ends at 328, Time 1 can in
// effect reach just 326.
extern "C" const char sCF2_5[] = "Time 2 must be at least 2 s longer than Time 1.";
extern "C" const char sCF3_9[] = "The tight shutoff value must be between -1 and 20 %.";
extern "C" const char sCF3_11[] = "The position lower limit must be between -10 and 50 %.";
extern "C" const char sCF3_12[] = "The position upper limit must be between 10 and 110 %.";
// The two ranges overlap from 10 to 50 %, so each limit can pass its own check and still be
// crossed: lower 40 and upper 20 are both in range and are caught here.
extern "C" const char sCF3_12a[] = "The position upper limit must not be below the lower limit.";
extern "C" const char sCF3_14[] = "Polling Address must be between 0 and 15";
extern "C" const char sCF3_10[] = "The near closed value must be between 0 and 20 %.";
// %d is the number of the switch, not the refused value; the doubled sign prints one.
extern "C" const char sCF3_15[] = "The value of switch %d must be between 0 and 200 %%.";
// 8, 16 and 32 characters are the lengths of HART's packed texts, four characters in three bytes:
// 6, 12 and 24 bytes. A longer entry is cut and not refused.
extern "C" const char sCF3_16[] = "The tag was cut to 8 characters.";
extern "C" const char sCF3_17[] = "The descriptor was cut to 16 characters.";
extern "C" const char sCF3_18[] = "The message was cut to 32 characters.";
extern "C" const char sCL5_45[] = "Custom Linearization...";
// The number in each entry equals its place counted from 0, so an entry can be neither moved nor
// dropped without breaking the match. The places agree with the console's sHC200, though the
// wording differs.
extern "C" const char sHC300[] =
    "0. Always Normal Position\n1. Failsafe\n2. Reset\n3. Position Error\n4. Tight Shutoff Active\n"
    "5. Position Low Limit\n6. Position Upper Limit\n7. Manual Mode";
// Numbered from 1, unlike sHC300: the entry at place 0 reads "1. English", so the number shown is
// not the place.
extern "C" const char sHC301[] = "1. English\n2. French";
// The Custom Characterization dialog's questions about a segment of the curve.
extern "C" const char sCUS1[] = "The point at %.1f %% has the same input as the one before it.";
// The placeholder names the point at the end of the segment with one decimal, so 12.34 reads 12.3.
// The limits 0.08 and 12 are written into the texts and must agree with the values the check uses.
extern "C" const char sCUS2[] = "The slope up to %.1f %% is below 0.08.";
extern "C" const char sCUS3[] = "The slope up to %.1f %% is above 12.";
// Compares neighbouring segments: a slope of 1 followed by 3.5 is more than threefold, though both
// lie within 0.08 and 12.
extern "C" const char sCUS4[] = "The slope changes more than threefold at %.1f %%.";

// The Calibrate page: its menu, the procedures' questions and notices, the signal and pressure
// calibration's range messages and the tuning entries' range messages (in the page's order).
extern "C" const char sCL1_1[] = "CLOSED";
extern "C" const char sCL1_2[] = "OPEN";
// Needed beside the two ranges below: low 8 and high 12 are each in range, but their span is 4 mA.
// With the low signal at 14, the high one must be at least 19.
extern "C" const char sCL1_5[] = "The input signal span (high minus low) must be at least 5 mA.";
extern "C" const char sCL1_6[] = "The low input signal must be between 3.8 and 14 mA.";
extern "C" const char sCL1_7[] = "The high input signal must be between 8 and 20.2 mA.";
// 0 is a value of its own, apart from the range: 0 and 60 are accepted, 30 is refused.
extern "C" const char sCL1_8[] = "The open stop adjustment must be 0 or between 60 and 100 %.";
extern "C" const char sCL2_3[] = "P must be between 0 and 5000.";
extern "C" const char sCL2_4[] = "I must be between 0 and 1000.";
extern "C" const char sCL2_5[] = "D must be between 0 and 200.";
extern "C" const char sCL2_6[] = "Padj must be between -3000 and 3000.";
// Checks the sum, since each part can be in range alone: P = 2000 and Padj = -1995 both pass, but
// together give 5.
extern "C" const char sCL2_18[] = "P + Padj must be at least 10.";
extern "C" const char sCL2_7[] = "Beta must be between -9 and 9.";
extern "C" const char sCL2_8[] = "The dead zone must be between 0 and 5 %.";
extern "C" const char sCL2_9[] = "The position compensation coefficient must be between 2 and 20.";
extern "C" const char sCL2_10[] = "The damping coefficient must be between 0 and 9.";
// The same coefficient as above with a larger upper limit. The text shown has to be the one that
// fits the limit just checked: 100 is refused under the first and accepted under this one.
extern "C" const char sCL2_10a[] = "The damping coefficient must be between 0 and 250.";
// A question, not a refusal: I = 4 is within the 0 to 1000 of sCL2_4, and the user may go on with
// it.
extern "C" const char sCL2_19[] =
    "The integral term I is below 5; the tuning may take long. Continue?";
extern "C" const char sCL5_12[] = "Run Find Stops";
extern "C" const char sCL5_13[] = "Open Stop Adjustment";
extern "C" const char sCL5_14[] = "Run Auto Tune";
extern "C" const char sCL5_17[] = "Set Mid Scale";
extern "C" const char sCL5_22[] = "Reset to Factory";
// Shown before the valve is moved, so OK here is the user's consent to the movement.
extern "C" const char sCMON1b[] =
    "The valve will move. Make sure the process is safe, then press OK.";
// The Check page's I/P commands.
extern "C" const char sCL5_43[] = "Set I/P";
extern "C" const char sCL5_44[] = "UnSet I/P";
// The upper limit fits an unsigned 16-bit number, which ends at 65535, but not a signed one.
extern "C" const char sCL5_78[] = "The I/P value must be between 500 and 65000.";
extern "C" const char sCL5_79[] = "Supply pressure";
// Limits of 20 and 80 % meet neither condition; a lower limit of 40 or an upper one of 60 meets
// one of them and brings this notice.
extern "C" const char sCL5_80[] =
    "Turn off the position limits (lower above 35 % or upper below 65 %)\r\nbefore you run "
    "Auto Tune.";
// The question comes before the reset; sCL5_82 is the notice after it and sends the user on to a
// calibration, because the factory values replace the old one.
extern "C" const char sCL5_81[] =
    "All configuration of the positioner will be set back to the factory values. Continue?";
extern "C" const char sCL5_82[] =
    "The positioner was reset to its factory values. Calibrate it before use.";
// The pressure has to be applied before OK is pressed, and sCL5_85 asks the same for the signal.
extern "C" const char sCL5_83[] =
    "The pressure sensor will be calibrated. Apply the pressure to the positioner, then press OK.";
extern "C" const char sCL5_84[] = "The calibration is done.";
extern "C" const char sCL5_85[] =
    "The input signal will be calibrated. Apply the signal to the positioner, then press OK.";
// This is the range for a calibration point, not for the configured signal range, whose low end
// sCL1_6 allows from 3.8 to 14 mA. Low ends at 8 and high starts at 16, so two accepted points are
// at least 8 mA apart.
extern "C" const char sSIG6[] = "The low signal value must be between 3.5 and 8 mA.";
extern "C" const char sSIG8[] = "The raw signal is out of range: check the applied signal.";
extern "C" const char sSIG10[] = "The high signal value must be between 16 and 21 mA.";
// The pressure calibration values out of range: the unit name, then the limits.
extern "C" const char sSIG15[] = "The low pressure value in %s must be between 0 and %g.";
extern "C" const char sSIG18[] =
    "The pressure sensor reads too high for a low point: vent the sensor and try again.";
// Takes the unit, then both limits, whereas sSIG15 takes the unit and the upper limit alone. %g
// drops trailing zeros: "psi", 15.0 and 30.5 read "in psi must be between 15 and 30.5".
extern "C" const char sSIG19[] = "The high pressure value in %s must be between %g and %g.";
// The Diagnostics page: its test choice, entries and checks, menus, result lines and graph
// titles, and the diagnostic data file's messages.
extern "C" const char sDG24[] = "Std. Actuator Signature";
extern "C" const char sDG24a[] = "Response Test";
extern "C" const char sDIAG3[] = "Speed (%/s)";
extern "C" const char sDIAG4[] = "Start Position (%)";
extern "C" const char sDIAG5[] = "Stop Position (%)";
extern "C" const char sDIAG6[] = "Time (s)";
extern "C" const char sDIAG7[] = "Start Signal (mA)";
extern "C" const char sDIAG8[] = "End Signal (mA)";
extern "C" const char sDIAG9[] = "Number of Steps";
extern "C" const char sDIAG10[] = "Step size (%)";
// Asks for a whole number, so 2.5 is refused although it lies between 1 and 10.
extern "C" const char sDG2[] = "The speed must be a whole number from 1 to 10 %/s.";
extern "C" const char sDG14[] = "The start and end signals must be between 3.5 mA and 22 mA.";
// A much smaller distance than in s2DG1a below, which asks for 10 %: 40 and 45 % satisfy this text
// but not that one. The two must not be exchanged.
extern "C" const char sDG25[] = "The start and end positions must differ by at least 0.05 %.";
// Ends the attempt instead of asking, because the kept limit would hold the valve back during the
// test.
extern "C" const char sDG26[] =
    "A position limit or tight shutoff is kept during diagnostics: the test cannot run. "
    "Change the configuration first.";
extern "C" const char sDG27[] = "The number of steps must be between 1 and 200.";
extern "C" const char s2DG1[] = "Start and End positions must be between -5 % and 105 %.";
extern "C" const char s2DG1a[] = "Start and End positions must be at least 10 % apart.";
// The limit follows from the other two entries: from 20 to 50 % the step may be up to 30. By this
// wording 0 is accepted.
extern "C" const char s2DG2[] =
    "The step size must not be negative nor larger than the distance between start and end.";
// Just the upper limit is filled in, as a whole number; the lower limit of 1 is fixed in the text.
extern "C" const char s2DG3[] = "The time must be between 1 and %d seconds.";
extern "C" const char sCL5_47[] = "View Diagnostic Graph";
extern "C" const char sCL5_48[] = "Save Diagnostic Data";
extern "C" const char sCL5_48b[] = "Save as 'Last'";
extern "C" const char sCL5_48c[] = "Save as Baseline";
extern "C" const char sCL5_49[] = "Reset Continuous Diagnostics";
// A question asked before the counters are cleared, since the device's collected values are lost
// with the reset.
extern "C" const char sCL5_49b[] = "Reset the device's travel counters and times?";
// Takes numbers and rounds them to one decimal, so 3.26 reads 3.3. The console's sHC14a has the
// same labels but takes finished texts, so the two cannot share arguments.
extern "C" const char sCL5_51[] =
    "Response Time Open = %.1f s\r\nResponse Time Closed = %.1f s\r\n";
// The Diagnostic Graph's axis titles: pressure (followed by " - " and the unit), position, time
// and input signal.
extern "C" const char sGDG16[] = "Actuator Pressure";
// sDG19 has the same wording but is a text of its own; a change to one title leaves the other as
// it is.
extern "C" const char sDG16[] = "Position (%)";
extern "C" const char sDG17[] = "Time (s)";
extern "C" const char sDG19[] = "Position (%)";
extern "C" const char sDG20[] = "Input Signal (%)";
extern "C" const char sDG21[] = "Please select a record first.";
// Pairs of shown text and pattern, separated by | and closed by ||. A missing or extra | would
// shift the pairs, so that a pattern is shown as text. The .dgn pair comes first and is the one
// offered at the start.
extern "C" const char sDG32[] = "Diagnostic Data Files (*.dgn)|*.dgn|All Files (*.*)|*.*||";
// %d takes the number of the cause, so the text serves both opening and creating a file.
extern "C" const char sAP5[] = "The file could not be opened or created (cause %d).";
extern "C" const char sAP6[] =
    "This is not a diagnostic data file of this program; the data cannot be added to it.";
// Differs from sAP6: here the file is of the right kind but holds another device's records, and
// adding to it would mix two devices.
extern "C" const char sAP8[] =
    "This diagnostic data file belongs to another device; the data cannot be added to it.";
