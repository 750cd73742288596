// Orlent JVP's own texts, beside the framework texts every program library carries.

// Bottom row of the main sheet: the mode button, the mode text's label, Exit, Help, and the
// detached trend window's title.
extern "C" const char sBASE1[] = "Change Mode";
// An array that is const at namespace scope has internal linkage by default; the extern "C" on
// each definition is what lets other source files link to it. The linker sees only the bare name,
// so a name must be unique in the whole program, and a user must declare it as an array: declared
// as a pointer it would still link, but the first letters would be read as an address.
extern "C" const char sBASE2[] = "Mode";
extern "C" const char sBASE3[] = "Exit";
extern "C" const char sBASE4[] = "Help";
extern "C" const char sBASE5[] = "JVP Trend";

// Leaving the program while the positioner does not follow its input signal.
extern "C" const char sCMON1[] =
    "The JVP is in Manual mode and will not respond\r\nto the input signal.  Do you still want "
    "to exit?";
// Speaks for modes 5 to 7 of sJVPModeNames, where sCMON1 speaks for mode 4, Manual. Mode 8,
// Failure, is named by neither text.
extern "C" const char sCMON1a[] =
    "The JVP is in a setup mode (Configure, Calibrate or Diagnostic) and will not respond\r\n"
    "to the input signal.  Do you still want to exit?";

// Leaving Configure or Calibrate mode with changes on the page.
extern "C" const char sCL5_42[] = "Write the changes to the device before leaving this mode?";

// The Monitor page: the scale's three marker names, the more-status note, the procedure and
// no-answer states, the bumpless transfer and a setpoint off the scale.
extern "C" const char sQ1MON1[] = "Position";
extern "C" const char sQ1MON2[] = "Setpoint";
extern "C" const char sQ1MON3[] = "Signal";
extern "C" const char sQ1MON4[] = "More status available";
extern "C" const char sQ1MON5[] = "Procedure";
extern "C" const char sQ1MON6[] = "No Communication";
extern "C" const char sQ1MON7[] =
    "The bumpless transfer to Normal mode has started.\r\nThe JVP moves to its input signal "
    "slowly; use Cancel Transfer to stop it.";
// The limits are spelled out in the sentence, so a changed range needs a changed text. The single
// percent signs suit plain display only: a printf-style call would take "% a" in "-20 % and" for a
// conversion and look for a number that was not passed.
extern "C" const char sQ1MON8[] = "The setpoint must lie between -20 % and 180 %.";

// Device modes by number; 0 to 2 are not modes of the positioner.
extern "C" const char* const sJVPModeNames[] = {
    "", "", "", "Normal", "Manual", "Configure", "Calibrate", "Diagnostic", "Failure",
};

// The device found at start is not a JVP.
extern "C" const char sHC401[] = "The connected device is not a JVP.";

// The mode commands: the device did not report the mode asked for; leaving Normal mode.
extern "C" const char sCL5_36[] = "The JVP did not go to Normal mode.";
extern "C" const char sCL5_37[] = "The JVP did not go to Diagnostic mode.";
// Names no mode, so the same words fit Configure and Calibrate; Diagnostic and Manual have texts
// of their own.
extern "C" const char sCL5_39[] = "The JVP did not go to the setup mode.";
extern "C" const char sCL5_40[] = "The JVP did not go to Manual mode.";
extern "C" const char sNOR1[] =
    "The valve will stop following the input signal and hold its position.\r\nLeave Normal mode?";

// Saving and restoring the device data.
extern "C" const char sAP1[] = "Save the JVP's data to a file?";
extern "C" const char sHC303[] =
    "Restoring writes the file's configuration and tuning into the JVP.";
extern "C" const char sAP3[] = "Restore the JVP's data from a file?";
// This one turns the file away and asks for another, while sAP10 only gives notice and the loading
// goes on. The two must not be exchanged.
extern "C" const char sAP9[] =
    "The file is not a JVP device data file.\r\nPlease choose another file.";
extern "C" const char sAP10[] =
    "The file was saved from a JVP of another hardware or transmitter revision.\r\nThe data "
    "will be loaded anyway.";

// The Monitor's Tools and context menu.
extern "C" const char sCL5_15[] = "Full Open";
extern "C" const char sCL5_16[] = "Full Closed";
extern "C" const char sCL5_32[] = "Cancel Transfer";
extern "C" const char sCL5_33[] = "Reset";
extern "C" const char sCL5_34[] = "Report Setup";
extern "C" const char sCL5_35[] = "Report";
extern "C" const char sCL5_27[] = "Save JVP Data";
extern "C" const char sCL5_27b[] = "Restore JVP Data";
extern "C" const char sCL5_28[] = "Detach Trend";
extern "C" const char sCL5_23[] = "Help";

// The Trend page's Refresh and Stop, and the detached trend window's button that puts it back.
extern "C" const char sCL5_76[] = "Refresh";
extern "C" const char sCL5_77[] = "Stop";
extern "C" const char sTREND1[] = "Attach";

// The HART console: its prompts and refusals.
extern "C" const char sHC7[] = "Enter the tag of the device to find:";
extern "C" const char sHC6a[] = "Enter the new message:";
extern "C" const char sHC11a[] = "Enter the new final assembly number:";
extern "C" const char sGen1[] = "Your access level does not allow writing to the device.";
// 16777215 is 2 to the power 24 minus 1, the largest number that fits the three bytes HART gives
// the final assembly number. The value is unsigned, which is why sHC11 prints it with %u.
extern "C" const char sCF3_20[] = "The final assembly number must lie between 0 and 16777215.";
extern "C" const char sHC402[] =
    "The status can only be cleared in Normal, Manual or the device's own held mode.";
// Ends with a line break, unlike the prompts and refusals above, so that whatever is written next
// starts on a new line.
extern "C" const char sHC500[] = "No device answered with that tag.\r\n";

// The console's replies, filled with the command's values in the order given.
extern "C" const char sHC1[] =
    "Manufacturer ID = %d\r\nDevice Type = %d\r\nPreambles = %d\r\nCommand Revision = %d\r\n"
    "Transmitter Revision = %d\r\nSoftware Revision = %d\r\nHardware Revision = %d\r\n"
    "Flags = %d\r\nDevice ID = %d\r\n";
// The values must be passed in the order and type of the conversions: a floating-point number for
// %.2f, then a character pointer for %s. A caller that sees only the array's declaration gets no
// compiler check of this, and a mismatch is undefined behaviour.
extern "C" const char sHC2[] = "Position = %.2f %s\r\n";
// Takes the same signal twice, first in mA and then in percent; %% prints one percent sign. With
// 12.0 and 50.0 the lines read "Signal = 12.00 mA" and "Signal = 50.00 %".
extern "C" const char sHC3[] = "Signal = %.2f mA\r\nSignal = %.2f %%\r\n";
extern "C" const char sHC4[] = "Signal = %.2f mA\r\n";
// The variable's number comes first, then its value and unit: 1, 3.5 and "psi" give "Variable 1 =
// 3.50 psi".
extern "C" const char sHC5[] = "Variable %d = %.2f %s\r\n";
extern "C" const char sHC6[] = "Message = %s\r\n";
extern "C" const char sHC10[] = "Tag = %s\r\nDescriptor = %s\r\nDate = %s\r\n";
extern "C" const char sHC11[] = "Final Assembly Number = %u\r\n";
// The units are part of the text here, so only the four numbers are passed, without unit names
// between them.
extern "C" const char sHC12[] =
    "Position Error Band = %.1f %%\r\nPosition Error Time 1 = %.1f s\r\n"
    "Position Error Time 2 = %.1f s\r\nNear Closed = %.1f %%\r\n";
// Each value is followed by its own unit argument, eight arguments in all, even where two lines
// show the same unit.
extern "C" const char sHC13[] =
    "Low Signal = %.2f %s\r\nHigh Signal = %.2f %s\r\nLow Pressure = %.2f %s\r\n"
    "High Pressure = %.2f %s\r\n";
// Takes thirteen arguments: friction needs three (value, unit, share in percent), the two spring
// ranges and two pressures need a value and a unit each, and the response times one number each.
// The share must be a number here; sHC14b takes texts instead, so it can show "n/a".
extern "C" const char sHC14[] =
    "Friction = %.2f %s (%.1f %%)\r\nLower Spring Range = %.2f %s\r\n"
    "Upper Spring Range = %.2f %s\r\nLow Pressure = %.2f %s\r\nHigh Pressure = %.2f %s\r\n"
    "Response Time Open = %.1f s\r\nResponse Time Closed = %.1f s\r\n";
extern "C" const char sHC15[] =
    "Travel = %d %%\r\nCycles = %d\r\nTime Open = %d h\r\nTime Closed = %d h\r\n"
    "Time Near Closed = %d h\r\n";
// The dead zone is the one floating-point value among integers: six integers come before it and
// one after. An integer passed in its place would spoil that line and possibly the next.
extern "C" const char sHC16[] =
    "P = %d\r\nI = %d\r\nD = %d\r\nP Adjust = %d\r\nBeta = %d\r\nDamping = %d\r\n"
    "Dead Zone = %.2f %%\r\nPosition Compensation = %d\r\n";
// The types are mixed: a floating-point current, five signed integers, the unsigned I/P value and
// a floating-point temperature.
extern "C" const char sHC99[] =
    "2nd Current = %.2f mA\r\nRaw Signal = %d\r\nRaw 2nd Signal = %d\r\nRaw Position = %d\r\n"
    "Raw Pressure = %d\r\nController Output = %d\r\nI/P = %u\r\nBoard Temperature = %.1f C\r\n";

// Read Status: no fault, then one line per fault bit.
extern "C" const char sHC18[] = "No faults\r\n";
// Each fault text closes its own line, so several set bits can be reported by writing their texts
// one after another, with no separator to add.
extern "C" const char sHC19[] = "Position Error\r\n";
extern "C" const char sHC20[] = "Non-Prime Variable Out of Limits\r\n";
extern "C" const char sHC21[] = "IP Voltage Error\r\n";
extern "C" const char sHC22[] = "Position Sensor Fault\r\n";
extern "C" const char sHC23[] = "Pressure Sensor Fault\r\n";
extern "C" const char sHC24[] = "Signal Sensor Fault\r\n";
extern "C" const char sHC25[] = "Reference Voltage Error\r\n";
extern "C" const char sHC26[] = "Bias Out of Range\r\n";
extern "C" const char sHC27[] = "Self Check Error\r\n";
extern "C" const char sHC28[] = "Hart Error\r\n";
extern "C" const char sHC29[] = "Software Error\r\n";
extern "C" const char sHC30[] = "Reset\r\n";
extern "C" const char sHC31[] = "Reserved\r\n";
extern "C" const char sHC32[] = "Data Overrun\r\n";
extern "C" const char sHC33[] = "Find Stops Failed\r\n";
extern "C" const char sHC34[] = "Circuit Temperature Fault\r\n";
extern "C" const char sHC35[] = "System EEPROM Fault\r\n";
// Five faults have both a plain text and a latch text: the position sensor (sHC22, sHC36), the
// pressure sensor (sHC23, sHC37), the reference voltage (sHC25, sHC74), the circuit temperature
// (sHC34, sHC75) and the position error (sHC19, sHC78). The numbers in the names do not run in
// step, so pair them by wording.
extern "C" const char sHC36[] = "Position Sensor Fault Latch\r\n";
extern "C" const char sHC37[] = "Pressure Sensor Fault Latch\r\n";
extern "C" const char sHC74[] = "Reference Voltage Error Latch\r\n";
extern "C" const char sHC75[] = "Circuit Temperature Fault Latch\r\n";
extern "C" const char sHC76[] = "Watchdog Timer Timeout\r\n";
extern "C" const char sHC77[] = "Calibrate Failed\r\n";
extern "C" const char sHC78[] = "Position Error Latch\r\n";
extern "C" const char sHC79[] = "Standard Diagnostic Failed\r\n";

// Read Limit Switches.
extern "C" const char sHC69[] = "Switch 1 Off\r\n";
extern "C" const char sHC70[] = "Switch 1 On\r\n";
extern "C" const char sHC71[] = "Switch 2 Off\r\n";
extern "C" const char sHC72[] = "Switch 2 On\r\n";
extern "C" const char sHC73[] = "The limit switches are not read while the controller is on.\r\n";

// Read Configuration.
extern "C" const char sHC40[] = "Controller Option: Not Installed\r\n";
// Installed tells only that the option is present; whether the controller is running is a separate
// line, sHC50 or sHC51.
extern "C" const char sHC41a[] = "Controller Option: Installed\r\n";
extern "C" const char sHC42[] = "Air Action: Air to Open\r\n";
extern "C" const char sHC43[] = "Air Action: Air to Close\r\n";
extern "C" const char sHC44[] = "Signal: Direct\r\n";
extern "C" const char sHC45[] = "Signal: Reverse\r\n";
extern "C" const char sHC46[] = "Split Range: Off\r\n";
extern "C" const char sHC47[] = "Split Range: On\r\n";
extern "C" const char sHC48[] = "Pressure Control: Off\r\n";
extern "C" const char sHC49[] = "Pressure Control: On\r\n";
extern "C" const char sHC50[] = "Controller: Off\r\n";
extern "C" const char sHC51[] = "Controller: On\r\n";
extern "C" const char sHC52[] = "Low Position Limit = %.1f %%\r\n";
extern "C" const char sHC53[] = "High Position Limit = %.1f %%\r\n";
// Has no line break on purpose: one of the five curve names from sHC55 to sHC59 follows and ends
// the line, as in "Characterization: Equal Percentage 50:1".
extern "C" const char sHC54[] = "Characterization: ";
extern "C" const char sHC55[] = "Linear\r\n";
extern "C" const char sHC56[] = "Equal Percentage 30:1\r\n";
extern "C" const char sHC57[] = "Equal Percentage 50:1\r\n";
extern "C" const char sHC58[] = "Quick Open\r\n";
extern "C" const char sHC59[] = "Custom\r\n";
extern "C" const char sHC60[] = "Tight Shutoff = %.1f %%\r\n";
// There is only an On text for this setting, unlike split range, pressure control and the
// controller, which have a text for either state.
extern "C" const char sHC61[] = "Bumpless Transfer: On\r\n";
extern "C" const char sHC62[] = "Auto Tune Level = %d\r\n";
extern "C" const char sHC63[] = "Signal Units = %s\r\n";
extern "C" const char sHC64[] = "Position Units = %s\r\n";
extern "C" const char sHC65[] = "Pressure Units = %s\r\n";
extern "C" const char sHC66[] = "Language: English\r\n";
extern "C" const char sHC67[] = "Language: French\r\n";
extern "C" const char sHC68[] = "Language: German\r\n";
extern "C" const char sHC150[] = "Controller Input: Second Current\r\n";
extern "C" const char sHC151[] = "Controller Input: Pressure\r\n";
extern "C" const char sHC152[] = "Controller Input: Signal\r\n";
extern "C" const char sHC153[] = "Controller Input: Digital\r\n";
extern "C" const char sHC154[] = "Controller Action: Direct\r\n";
extern "C" const char sHC155[] = "Controller Action: Reverse\r\n";
extern "C" const char sHC156[] = "Controller Output: Analog\r\n";

// The controller's reads.
extern "C" const char sHC80[] =
    "Low PV = %.2f %s\r\nHigh PV = %.2f %s\r\nLow SP = %.2f %s\r\nHigh SP = %.2f %s\r\n";
extern "C" const char sHC81[] = "KP = %d\r\nTI = %d\r\nTD = %d\r\nKD = %d\r\nBeta = %d\r\n";
// Four pairs of value and unit come first, then the output rate limit as an integer and the dead
// zone as a floating-point number, ten arguments in all.
extern "C" const char sHC82[] =
    "Low SP Limit = %.2f %s\r\nHigh SP Limit = %.2f %s\r\nLow Alarm = %.2f %s\r\n"
    "High Alarm = %.2f %s\r\nOutput Rate Limit = %d\r\nDead Zone = %.2f %%\r\n";
// The six words from here to sHC88 carry no line break, because they fill the %s of a line text
// that ends the line itself: On or Off suits "Alarms: %s", Direct or Reverse suits "Action: %s",
// Local or Remote suits "Setpoint Source: %s".
extern "C" const char sHC83[] = "On";
extern "C" const char sHC84[] = "Off";
extern "C" const char sHC85[] = "Direct";
extern "C" const char sHC86[] = "Reverse";
extern "C" const char sHC87[] = "Local";
extern "C" const char sHC88[] = "Remote";
extern "C" const char sHC89[] = "Alarms: %s\r\n";
extern "C" const char sHC90[] = "Action: %s\r\n";
extern "C" const char sHC91[] = "Setpoint Source: %s\r\n";
extern "C" const char sHC92a[] = "Setpoint Tracking: %s\r\n";
extern "C" const char sHC92[] = "PV Units = %s\r\n";
extern "C" const char sHC93[] = "SP Units = %s\r\n";
extern "C" const char sHC94[] = "Sample Time = %.2f s\r\n";
extern "C" const char sHC100[] = "Initial Setpoint = %.2f\r\n";
extern "C" const char sHC95[] = "Ratio Gain = %.3f\r\nRatio Bias = %.3f\r\n";
// Takes two words, the setpoint's state first and the control's second, for example "Remote" and
// "Automatic". sHC97 and sHC98 repeat the wording of sHC88 and sHC87 under other names, so a
// change to one pair leaves the other as it was.
extern "C" const char sHC96[] = "Setpoint: %s\r\nControl: %s\r\n";
extern "C" const char sHC97[] = "Remote";
extern "C" const char sHC98[] = "Local";
extern "C" const char sHC101[] = "Automatic";

// The Check page: its menu items and the I/P entry's range; the question before the valve moves
// (also before the Calibrate page's procedures).
extern "C" const char sCL5_43[] = "Set I/P";
extern "C" const char sCL5_44[] = "UnSet I/P";
extern "C" const char sCL5_92[] = "The I/P value must lie between 1 and 5500.";
extern "C" const char sCMON1b[] =
    "The valve will move and no longer follow its input signal.\r\nContinue?";

// The Controller page: its menu items and the Set Output prompt, the controller's modes by the
// page's mode index - 2, the alarm's low/high and absolute/deviation words, the question before
// the PV is simulated, and the names of the PV scale's value and pointer.
extern "C" const char sCL5_82[] = "Set Local";
extern "C" const char sCL5_83[] = "Set Remote";
extern "C" const char sCL5_84[] = "Set Manual";
extern "C" const char sCL5_86[] = "Set Output (%)";
// Mode index 2 gives element 0, "Remote", 3 gives "Local" and 4 gives "Manual". A lower index
// would reach in front of the array and a higher one past its end, so it must be checked before
// the subtraction is used.
extern "C" const char* const sCL5_87[] = {"Remote", "Local", "Manual"};
// Indexed by 0 or 1, as is sCL5_89 below: 0 is low or absolute, 1 is high or deviation. The order
// of the words is therefore part of the meaning.
extern "C" const char* const sCL5_88[] = {"Low", "High"};
extern "C" const char* const sCL5_89[] = {"Absolute", "Deviation"};
extern "C" const char sCL6_1[] =
    "The controller will use a simulated PV that follows the valve instead of the measured "
    "one.\r\nSwitch the PV simulation on?";
extern "C" const char sVSCL_1[] = "PV";
extern "C" const char sVSCL_2[] = "Setpoint";

// The Configure page: the reverse-action question, the unit note, the entries' range messages (in
// the page's order), the cut texts, the language names (one a line) and the menu item.
extern "C" const char sCF2_2[] =
    "Reverse action changes the direction in which the JVP moves the valve for its input "
    "signal.\r\nUse reverse action?";
extern "C" const char sCF3_21[] =
    "The new pressure unit takes effect once the configuration is applied.";
extern "C" const char sCF2_6[] = "The position error band must lie between 0.5 and 200 %.";
// The outer limits are those of a signed 16-bit number counted in hundredths of a second: 32767 /
// 100 = 327.67 and -32768 / 100 = -327.68. A negative time means off, and the values between -1
// and 1, zero included, are not allowed.
extern "C" const char sCF2_3[] =
    "Time 1 and Time 2 must lie between 1 and 327.67 s, or between -327.68 and -1 s (off).";
// Compares the two times with each other, beyond the range each must keep: with Time 1 at 10 s,
// the smallest Time 2 is 12 s.
extern "C" const char sCF2_5[] = "Time 2 must be at least 2 s longer than Time 1.";
extern "C" const char sCF3_9[] = "The tight shutoff value must lie between -1 and 20 %.";
extern "C" const char sCF3_11[] = "The position lower limit must lie between -10 and 50 %.";
extern "C" const char sCF3_12[] = "The position upper limit must lie between 10 and 110 %.";
extern "C" const char sCF3_14[] = "The polling address must lie between 0 and 15.";
extern "C" const char sCF3_10[] = "The near closed value must lie between 0 and 20 %.";
// Tells of a change already made to the entry instead of refusing it. The lengths 8, 16 and 32 are
// those of the HART fields, which pack four characters into three bytes: 6, 12 and 24 bytes.
extern "C" const char sCF3_16[] = "The tag was cut to 8 characters.";
extern "C" const char sCF3_17[] = "The descriptor was cut to 16 characters.";
extern "C" const char sCF3_18[] = "The message was cut to 32 characters.";
// One text holds the whole list. The items are parted by a bare \n, not by the \r\n of the message
// texts, and the leading number belongs to the shown name.
extern "C" const char sHC301[] = "1. English\n2. French";
extern "C" const char sCL5_45[] = "Custom Linearization...";

// The lever calculator's messages.
extern "C" const char sLin1[] = "The stroke length S is out of range (0.1 to 20, compound 500).";
// Zero is allowed as a single value apart from the range: 0 and 1 pass, 0.5 does not.
extern "C" const char sLin2[] =
    "The valve position at horizontal T must be 0 % or between 1 and 100 %.";
// L1 has two range texts. This one stops at 20, while sLin5 goes up to 500, the limit sLin1 gives
// for the compound case, so the message must match the kind of linkage being checked.
extern "C" const char sLin3[] = "The lever arm length L1 must lie between 0.1 and 20.";
extern "C" const char sLin4[] = "Total rotation of the lever: %.3f degrees.";
extern "C" const char sLin5[] = "The lever arm length L1 must lie between 0.1 and 500.";
extern "C" const char sLin6[] = "The lever arm 2 length L2 must lie between 0.1 and 500.";
// The upper limit moves with another entry: for L1 = 5 the offset may be at most 10. L1 therefore
// has to be valid before L3 can be judged.
extern "C" const char sLin7[] = "The offset length L3 must lie between 0.1 and twice L1.";
extern "C" const char sLin8[] = "The linkage cannot be assembled with these lengths.";

// The Custom Characterization dialog's questions about a segment of the curve.
extern "C" const char sCUS1[] =
    "Invalid segment at X=%5.1f:\r\nthe point has the input of the one before it.";
// %5.1f pads the input to five characters, so 7.5 shows as "X=  7.5" and 100 as "X=100.0". The
// first line is the same in all four questions; only the reason after the line break differs.
extern "C" const char sCUS2[] = "Invalid segment at X=%5.1f:\r\nSlope too low.";
extern "C" const char sCUS3[] = "Invalid segment at X=%5.1f:\r\nSlope too high.";
// Compares neighbouring slopes: a step from 1 to 3.5 is more than threefold and is asked about,
// one from 1 to 3 is not.
extern "C" const char sCUS4[] =
    "Invalid segment at X=%5.1f:\r\nthe slope changes more than threefold.";

// The Calibrate page: the signal rows' ends, its entries' ranges, its menu items, the questions
// before a procedure or calibration and the notices after them.
extern "C" const char sCL1_1[] = "CLOSED";
extern "C" const char sCL1_2[] = "OPEN";
// Each limit comes before its unit: low value, unit, high value, unit. %g drops trailing zeros, so
// 15.0 shows as 15.
extern "C" const char sCL1_4[] = "The high pressure must be between %g %s and %g %s.";
// The span is a condition of its own: a low signal of 6 mA and a high one of 10 mA both lie in the
// ranges of the next two texts, yet their span is only 4 mA.
extern "C" const char sCL1_5[] = "The input signal span (high minus low) must be at least 5 mA.";
extern "C" const char sCL1_6[] = "The low signal must be between 3.5 and 14 mA.";
extern "C" const char sCL1_7[] = "The high signal must be between 8 and 22 mA.";
// An empty entry is valid and must not be read as zero, which would be out of range. The text
// after this one differs only in its lower limit, 80 instead of 60 %.
extern "C" const char sCL1_8[] = "The open stop adjustment must be empty or between 60 and 100 %.";
extern "C" const char sCL1_8a[] = "The open stop adjustment must be empty or between 80 and 100 %.";
extern "C" const char sCL2_3[] = "P must be between 0 and 5000.";
extern "C" const char sCL2_4[] = "I must be between 0 and 1000.";
extern "C" const char sCL2_5[] = "D must be between 0 and 200.";
extern "C" const char sCL2_6[] = "Padj must be between -3000 and 3000.";
extern "C" const char sCL2_7[] = "Beta must be between -9 and 9.";
extern "C" const char sCL2_8[] = "The dead zone must be between 0 and 1 %.";
extern "C" const char sCL2_9[] = "The position compensation coefficient must be between 0 and 9.";
extern "C" const char sCL2_10[] = "The damping coefficient must be between 0 and 9.";
// A question, not a refusal: I = 3 lies within the range of sCL2_4, and the user may still go on.
extern "C" const char sCL2_19[] =
    "The integral term I is below 5; the tuning may take long.\r\nContinue?";
extern "C" const char sCL5_12[] = "Run Find Stops";
extern "C" const char sCL5_14[] = "Run Auto Tune";
extern "C" const char sCL5_22[] = "Reset to Factory";
extern "C" const char sCL5_93[] =
    "All calibration and tuning values of the JVP go back to their factory values.\r\nContinue?";
extern "C" const char sCL5_94[] = "The JVP has its factory values again.";
extern "C" const char sCL5_95[] =
    "Apply a known pressure to the JVP's pressure sensor, then click OK.";
extern "C" const char sCL5_96[] = "The calibration is done.";
extern "C" const char sCL5_97[] = "Apply a known current to the input signal, then click OK.";
extern "C" const char sCL5_98[] = "Apply a known current to the 2nd input signal, then click OK.";
// With a PV range of 0 to 100 the remote setpoint may span at most 200, in the same unit.
extern "C" const char sCL5_99[] =
    "The remote setpoint span must not be more than twice the PV span.";
// A narrower range than in sCL1_6, which allows a low signal up to 14 mA: this text is for the
// signal value of a calibration, that one for the configured low signal.
extern "C" const char sSIG6[] = "The low signal value must be between 3.5 and 8 mA.";
extern "C" const char sSIG8[] = "The raw signal is out of range: check the applied signal.";
extern "C" const char sSIG10[] = "The high signal value must be between 12 and 20 mA.";
// The unit comes before the number here and in sSIG19, the reverse of sCL1_4. Arguments copied
// from a call for that text would hand a number to %s, which is then used as an address.
extern "C" const char sSIG15[] = "The low pressure value in %s must be between 0 and %g.";
extern "C" const char sSIG18[] = "The raw pressure is out of range: check the applied pressure.";
extern "C" const char sSIG19[] = "The high pressure value in %s must be between %g and %g.";

// The Controller Config page's checks, in the page's order.
extern "C" const char sCF4_1[] =
    "Without ratio control the PV units and the remote setpoint units must be the same.";
// Lets the user keep the value, unlike the checks before and after it, which state a condition
// that must be met.
extern "C" const char sCF4_2[] =
    "The initial setpoint lies outside the setpoint limits.\r\nUse it anyway?";
extern "C" const char sCF4_3[] = "The controller period must lie between 0.15 and 10.00 s.";

// The Controller Settings page's checks; sCP10 and sCP11 take the allowed limit.
extern "C" const char sCP1[] =
    "The ratio gain and bias are out of range for the PV and setpoint ranges.";
extern "C" const char sCP2[] = "The proportional gain must lie between 0 and 1000 %.";
// In seconds, while the derivative time in the next text is in milliseconds: its limit of 32000 ms
// is only 32 s.
extern "C" const char sCP3[] = "The integral time must lie between 0 and 1000 s.";
extern "C" const char sCP4[] = "The derivative time must lie between 0 and 32000 ms.";
extern "C" const char sCP5[] = "The derivative gain must lie between 2 and 100.";
extern "C" const char sCP6[] = "Beta must lie between -9 and 9.";
extern "C" const char sCP7[] = "The manual reset bias must lie between 0 and 90 %.";
extern "C" const char sCP8[] = "The controller dead zone must lie between 0 and 20 %.";
extern "C" const char sCP9[] = "The output rate limit must lie between 1 and 200 %/s.";
// A real format text, as is sCP11: %g takes the limit as a floating-point number. The neighbouring
// texts with a plain "%" or "%/s" are not formats and must be shown as they are.
extern "C" const char sCP10[] = "The set point low limit must not be below %g.";
extern "C" const char sCP11[] = "The set point high limit must not be above %g.";
// Equal limits are refused too, since the low one must be below the high one.
extern "C" const char sCP12[] = "The set point low limit must be below the set point high limit.";
extern "C" const char sCP13[] =
    "With this ratio gain and bias the setpoint range reaches beyond the PV range.";
// A second ceiling beside the 200 %/s of sCP9. A period count of 10 allows 1220 / 10 = 122 %/s; up
// to a count of 6 the quotient is above 200, so sCP9 sets the limit, and from 7 on (about 174)
// this one does.
extern "C" const char sCP14[] =
    "The output rate limit is too high for the controller period (1220 / period count %/s at "
    "most).";

// The Diagnostic Graph's pressure axis title (" - " and the pressure unit follow).
extern "C" const char sGDLG2[] = "Pressure";

// The Diagnostics page: its entries and checks, the step test's results, the menus, the graph's
// axis titles and the diagnostic data file's messages.
extern "C" const char sDIAG2[] = "The JVP did not go to Diagnostic mode after the test.";
extern "C" const char sDIAG3[] = "Speed (%/s)";
extern "C" const char sDIAG4[] = "Start Position (%)";
extern "C" const char sDIAG5[] = "End Position (%)";
extern "C" const char sDIAG6[] = "Step Time (s)";
extern "C" const char sDIAG7[] = "Start Signal (mA)";
extern "C" const char sDIAG8[] = "End Signal (mA)";
extern "C" const char sDIAG9[] = "Time (s)";
extern "C" const char sDG1[] =
    "The configuration keeps the valve at a stop during diagnostics: the standard actuator "
    "signature cannot run. Change the configuration first.";
extern "C" const char sDG2[] = "The speed must be a whole number from 1 to 10 %/s.";
extern "C" const char sDG14[] = "The start and end signals must be between 3.5 mA and 22 mA.";
extern "C" const char sDG14a[] = "The time must be between 1 and 200 seconds.";
// Stricter than s2DG1, which only asks that the positions differ: 50 % and 55 % satisfy that text
// but not this one.
extern "C" const char sDG22[] = "Start and End positions must be at least 10 % apart.";
extern "C" const char s2DG1[] =
    "Start and End positions must be between -5 % and 105 % and must differ.";
// The upper limit is filled in as an integer when the message is made, whereas sDG14a has its 200
// seconds fixed in the text.
extern "C" const char s2DG3[] = "The step time must be between 1 and %d seconds.";
// Friction (unit, its share of the spring range), lower and upper spring range (each with the
// unit); the share is "n/a" when both ends of the spring range are equal.
extern "C" const char sHC14b[] =
    "Friction = %s %s (%s %%)\r\nLower Spring Range = %s %s\r\nUpper Spring Range = %s %s";
extern "C" const char sCL5_47[] = "View Diagnostic Graph";
extern "C" const char sCL5_48[] = "Save Diagnostic Data";
extern "C" const char sCL5_49[] = "Reset Continuous Diagnostics";
extern "C" const char sCL5_49b[] = "Reset the JVP's travel counters and times?";
extern "C" const char sCL5_90[] = "Save Current Sig. as Factory";
extern "C" const char sCL5_91[] = "Save Current Sig. as Saved";
extern "C" const char sDG16[] = "Position (%)";
extern "C" const char sDG17[] = "Time (s)";
// The same words as sDG16 under a name of its own, so one graph's axis title can be changed
// without touching the other's.
extern "C" const char sDG19[] = "Position (%)";
extern "C" const char sDG20[] = "Input Signal (mA)";
extern "C" const char sDG21[] = "Please select a record first.";
// Pairs of a shown name and its pattern, parted by | and closed by ||. The "(*.dgn)" in the name
// is only for the reader; the pattern after it does the filtering, so both change together.
extern "C" const char sDG32[] = "Diagnostic Data Files (*.dgn)|*.dgn|All Files (*.*)|*.*||";
// Concerns the kind of file; sAP8 is about a file of the right kind whose tag differs. Both guard
// adding data to an existing file, so that one file holds the records of one tag.
extern "C" const char sAP6[] =
    "This is not a JVP diagnostic data file; the data cannot be added to it.";
extern "C" const char sAP8[] =
    "This diagnostic data file belongs to a JVP with another tag; the data cannot be added to "
    "it.";
