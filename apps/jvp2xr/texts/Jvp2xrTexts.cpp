// Orlent JVP II XR's own texts, beside the framework texts every program library carries.

// Bottom row of the main sheet: the mode button, the mode lamp's name, Exit, Help, and the
// detached trend window's title.
extern "C" const char sBASE1[] = "Change Mode";
extern "C" const char sBASE2[] = "Mode";
extern "C" const char sBASE3[] = "Exit";
extern "C" const char sBASE4[] = "Help";
extern "C" const char sBASE5[] = "JVP II XR Trend";

// The Trend page's commands and the detached trend window's button.
extern "C" const char sCL5_76[] = "Refresh";
extern "C" const char sCL5_77[] = "Stop";
extern "C" const char sCL5_86[] = "Open Trend Data File...";
extern "C" const char sCL5_87[] = "Save Trend Data File...";
extern "C" const char sTREND1[] = "Attach";

// Leaving the program while the positioner does not follow its input signal.
extern "C" const char sCMON1[] =
    "The JVP is in Manual mode. The JVPA will not respond\r\nto the input signal.  Do you still "
    "want to exit?";
extern "C" const char sCMON1a[] =
    "The JVP is in Setup mode. The JVPA will not respond\r\nto the input signal.  Do you still "
    "want to exit?";

// Leaving Setup mode with changes on the Configure or Calibrate page.
extern "C" const char sCL5_42[] = "Write the changes to the device before leaving Setup mode?";

// Monitor page: the scale's captions, the status note, the Transfer and No Communication
// displays, the bumpless-transfer note and the slider's range.
extern "C" const char sQ2MON1[] = "Position";
extern "C" const char sQ2MON2[] = "Setpoint";
extern "C" const char sQ2MON3[] = "Expected Position";
extern "C" const char sQ2MON4[] = "More status available";
extern "C" const char sQ2MON5[] = "Transfer";
extern "C" const char sQ2MON6[] = "No Communication";
extern "C" const char sQ2MON7[] =
    "The positioner moves to the input signal without a bump.\r\nIt changes to Normal mode "
    "when it gets there.";
extern "C" const char sQ2MON8[] = "The setpoint must lie between -5 and 160 %.";
extern "C" const char sHC401[] =
    "The connected device is not a JVP II XR positioner.\r\nOrlent JVP2XR cannot serve it.";

// The Monitor pop-up and the mode commands.
extern "C" const char sCL5_15[] = "Full Open";
extern "C" const char sCL5_16[] = "Full Closed";
extern "C" const char sCL5_16a[] = "Set To Fail Position";
extern "C" const char sCL5_23[] = "Help";
extern "C" const char sCL5_27[] = "Save JVP Data...";
extern "C" const char sCL5_27b[] = "Restore JVP Data...";
extern "C" const char sCL5_28[] = "Detach Trend";
extern "C" const char sCL5_32[] = "Cancel Transfer";
extern "C" const char sCL5_33[] = "Reset";
extern "C" const char sCL5_34[] = "Report Setup...";
extern "C" const char sCL5_35[] = "Report...";
extern "C" const char sMenu_1[] = "Update Configured Data";
extern "C" const char sCL5_36[] = "The positioner did not change to Normal mode.";
extern "C" const char sCL5_39[] = "The positioner did not change to Setup mode.";
extern "C" const char sCL5_40[] = "The positioner did not change to Manual mode.";
extern "C" const char sNOR1[] =
    "The positioner will stop following the input signal.\r\nMake sure the process is safe "
    "before you go on.";
extern "C" const char sAP1[] =
    "The device data will be saved to a file.\r\nPress OK to choose the file.";
extern "C" const char sAP1a[] = "The device data file was saved.";
extern "C" const char sAP9[] =
    "The file is not a JVP II XR device data file.\r\nPlease choose another file.";
extern "C" const char sAP10[] =
    "The file was saved from a device of another hardware or transmitter revision.\r\nThe "
    "data will be loaded anyway.";
extern "C" const char sAP4[] =
    "The device's configuration will be overwritten by the file's.\r\nPress OK to choose the "
    "file.";

// The Monitor's HART console: prompts, refusals and reply texts. Every "%s" takes a value the
// program has already turned into text.
extern "C" const char sGen1[] = "Your user level does not allow this command.";
extern "C" const char sHC7[] = "Tag to look for";
extern "C" const char sHC6a[] = "Message (up to 32 characters)";
extern "C" const char sHC11a[] = "Final assembly number";
extern "C" const char sCF3_19[] = "The assembly number must be between 0 and 16777215.";
extern "C" const char sHC1[] =
    "Manufacturer ID = %s\r\nDevice Type = %s\r\nPreambles = %s\r\nCommand Revision = %s\r\n"
    "Hardware Revision = %s\r\nTransmitter Revision = %s\r\nSoftware Revision = %s\r\n"
    "Flags = %s\r\nDevice ID = %s\r\n";
extern "C" const char sHC500[] = "No device answered with that tag.\r\n";
extern "C" const char sHC2[] = "Position = %s %s\r\n";
extern "C" const char sHC3[] = "Signal = %s mA\r\nSignal = %s %%\r\n";
extern "C" const char sHC4[] = "Signal = %s mA\r\n";
extern "C" const char sHC6[] = "Message = %s\r\n";
extern "C" const char sHC10[] = "Tag = %s\r\nDescriptor = %s\r\nDate = %s\r\n";
extern "C" const char sHC11[] = "Final Assembly Number = %s\r\n";
extern "C" const char sHC13a[] = "Low Signal = %s %s\r\nHigh Signal = %s %s\r\n";
extern "C" const char sHC14a[] = "Response Time Open = %s s\r\nResponse Time Closed = %s s";
extern "C" const char sCL5_51b[] =
    "Friction = %s %s (%s %%)\r\nLower Spring Range = %s %s\r\nUpper Spring Range = %s %s\r\n"
    "Supply Pressure = %s %s\r\n";
extern "C" const char sHC15[] =
    "Travel = %s %%\r\nCycles = %s\r\nTime Open = %s h\r\nTime Closed = %s h\r\n"
    "Time Near Closed = %s h\r\n";
extern "C" const char sHC99a[] =
    "Raw Signal = %s\r\nRaw Position = %s\r\nIP Output = %s\r\nLow Position Stop = %s\r\n"
    "High Position Stop = %s\r\nLow Temperature = %s\r\nHigh Temperature = %s\r\n"
    "Temperature = %s\r\n";
// Switch states by the device's number, one a line.
extern "C" const char sHC302[] = "Off\nOn";
extern "C" const char sHC312a[] = "The output switches are not installed.\r\n";
extern "C" const char sHC16[] =
    "P = %s\r\nI = %s\r\nD = %s\r\nP Adjust = %s\r\nBeta = %s\r\nDamping = %s\r\n"
    "Dead Zone = %s %%\r\nPosition Compensation = %s\r\nNon-linear 1 = %s\r\n"
    "Non-linear 2 = %s\r\nReserved 1 = %s\r\nReserved 2 = %s\r\n";
extern "C" const char sHC16_1[] =
    "P = %s\r\nI = %s\r\nD = %s\r\nP Adjust = %s\r\nBeta = %s\r\nDamping (set) = %s\r\n"
    "Dead Zone = %s %%\r\nPosition Compensation = %s\r\nNon-linear 1 = %s\r\n"
    "Non-linear 2 = %s\r\nReserved 1 = %s\r\nReserved 2 = %s\r\n";
extern "C" const char sHC16_2[] =
    "P = %s\r\nI = %s\r\nD = %s\r\nP Adjust = %s\r\nBeta = %s\r\nDamping (set, fast) = %s\r\n"
    "Dead Zone = %s %%\r\nPosition Compensation = %s\r\nNon-linear 1 = %s\r\n"
    "Non-linear 2 = %s\r\nReserved 1 = %s\r\nReserved 2 = %s\r\n";
extern "C" const char sHCVersion_1[] = "Standard Version\r\n";
extern "C" const char sHCVersion_2[] = "Advanced Diagnostics Version\r\n";
extern "C" const char sHCVersion_3[] = "Online Diagnostics Version\r\n";
extern "C" const char sHCVersion_4[] = "Version 4\r\n";
extern "C" const char sHCVersion_5[] = "Version 5\r\n";
extern "C" const char sHCVersion_6[] = "Version 6\r\n";
extern "C" const char sHC310_1[] = "Actuator Pressure Sensor 1\r\n";
extern "C" const char sHC310_2[] = "Actuator Pressure Sensor 2\r\n";
extern "C" const char sHC311[] = "Range Commands\r\n";
extern "C" const char sHC312[] = "Output Switches\r\n";
extern "C" const char sHC313_1[] = "Supply Pressure Sensor\r\n";
extern "C" const char sHC42[] = "Air Action: Air to Open\r\n";
extern "C" const char sHC43[] = "Air Action: Air to Close\r\n";
extern "C" const char sHC52[] = "Low Position Limit = %s %%\r\n";
extern "C" const char sHC53[] = "High Position Limit = %s %%\r\n";
extern "C" const char sHC54[] = "Characterization: ";
extern "C" const char sHC55[] = "Linear\r\n";
extern "C" const char sHC56[] = "Equal Percentage 1:50\r\n";
extern "C" const char sHC57[] = "Equal Percentage 1:30\r\n";
extern "C" const char sHC58[] = "Quick Opening\r\n";
extern "C" const char sHC59[] = "Custom\r\n";
extern "C" const char sHC69[] = "Camflex\r\n";
extern "C" const char sHC60[] = "Tight Shutoff = %s %%\r\n";
extern "C" const char sHC61[] = "Bumpless Transfer: On\r\n";
extern "C" const char sHC62[] = "Output Switch Setting = %s\r\n";
extern "C" const char sHC63[] = "Signal Units = %s\r\n";
extern "C" const char sHC64[] = "Position Units = %s\r\n";
extern "C" const char sHC65[] = "Pressure Units = %s\r\n";
extern "C" const char sHC315[] = "Pressure Control: Off\r\n";
extern "C" const char sHC66[] = "Language: English\r\n";
extern "C" const char sHC67[] = "Language: French\r\n";
extern "C" const char sHC68[] = "Language: German\r\n";

// The Calibrate page: its menu items, the questions before a command moves the valve or resets
// the positioner, and the range messages of its entries.
extern "C" const char sCL5_12[] = "Run Find Stops";
extern "C" const char sCL5_13[] = "Open Stop Adjustment";
extern "C" const char sCL5_14[] = "Run Auto Tune";
extern "C" const char sCL5_17[] = "Set Mid Scale";
extern "C" const char sCL5_22[] = "Reset to Factory";
extern "C" const char sCMON1b[] =
    "The valve will move. Make sure the process is safe, then press OK.";
// The Check page: Set I/P and UnSet I/P, and the I/P value out of range.
extern "C" const char sCL5_43[] = "Set I/P";
extern "C" const char sCL5_44[] = "UnSet I/P";
extern "C" const char sCL5_78[] = "The I/P value must be between 500 and 65000.";
extern "C" const char sCL2_19[] =
    "The integral term I is below 5; the tuning may take long. Continue?";
extern "C" const char sCL5_79[] = "Supply pressure";
extern "C" const char sCL5_81[] =
    "All configuration of the positioner will be set back to the factory values. Continue?";
extern "C" const char sCL5_82[] =
    "The positioner was reset to its factory values. Calibrate it before use.";
extern "C" const char sCL5_84[] = "The calibration is done.";
extern "C" const char sCL5_85[] =
    "The input signal will be calibrated. Apply the signal to the positioner, then press OK.";
extern "C" const char sCL1_8[] = "The open stop adjustment must be 0 or between 60 and 100 %.";
extern "C" const char sSIG6[] = "The low signal value must be between 3.5 and 8 mA.";
extern "C" const char sSIG8[] = "The raw signal is out of range: check the applied signal.";
extern "C" const char sSIG10[] = "The high signal value must be between 16 and 21 mA.";
// The pressure calibration value out of range: the unit name, then the limit.
extern "C" const char sSIG15[] = "The pressure value in %s must be between 0 and %g.";
extern "C" const char sCL2_3[] = "P must be between 0 and 5000.";
extern "C" const char sCL2_4[] = "I must be between 0 and 1000.";
extern "C" const char sCL2_5[] = "D must be between 0 and 200.";
extern "C" const char sCL2_6[] = "Padj must be between -3000 and 3000.";
extern "C" const char sCL2_18[] = "P + Padj must be at least 10.";
extern "C" const char sCL2_7[] = "Beta must be between -9 and 9.";
extern "C" const char sCL2_8[] = "The dead zone must be between 0 and 5 %.";
extern "C" const char sCL2_9[] = "The position compensation coefficient must be between 2 and 20.";
extern "C" const char sCL2_10a[] = "The stroke time must be between 0 and 250 s.";

// The Configure page: the range messages of its entries (in the order the page checks them),
// the notices of texts too long for their fields, its menu entry and its language names.
extern "C" const char sCF3_13[] = "The transfer time must be between 1 and 255 s/100 %.";
extern "C" const char sCF2_6[] = "The position error band must be between 0.5 and 199 %.";
extern "C" const char sCF2_3[] = "Time 1 must be between 1 and 328 s.";
extern "C" const char sCF3_9[] = "The tight shutoff value must be between -0.99 and 19.99 %.";
extern "C" const char sCF3_11[] = "The position lower limit must be between -9.99 and 50 %.";
extern "C" const char sCF3_12[] = "The position upper limit must be between 10 and 110 %.";
extern "C" const char sCF3_12a[] =
    "The position upper limit must not be below the position lower limit.";
extern "C" const char sCF3_14[] = "Polling Address must be between 0 and 15";
extern "C" const char sCF3_10[] = "The near closed value must be between 0 and 20 %.";
extern "C" const char sCF3_16[] = "The tag was cut to 8 characters.";
extern "C" const char sCF3_17[] = "The descriptor was cut to 16 characters.";
extern "C" const char sCF3_18[] = "The message was cut to 32 characters.";
extern "C" const char sCL5_45[] = "Custom Linearization...";
extern "C" const char sHC301[] = "1. English\n2. French";

// The I/O Configure dialog: a switch's limit value (the switch's number), the input signal
// range, and the labels of the signal ends by the air action.
extern "C" const char sCF3_15[] = "The limit value of switch %d must be between 0 and 199.99 %%.";
extern "C" const char sCL1_1[] = "Closed at";
extern "C" const char sCL1_2[] = "Open at";
extern "C" const char sCL1_5[] = "The input signal span (high minus low) must be at least 5 mA.";
extern "C" const char sCL1_6[] = "The low input signal must be between 3.8 and 14 mA.";
extern "C" const char sCL1_7[] = "The high input signal must be between 8 and 20.2 mA.";

// The lever calculator: its range checks, the lever's turn over the stroke (degrees) and a
// compound linkage that cannot be closed.
extern "C" const char sLin1[] = "Stroke length S must be between 0.1 and 20.";
extern "C" const char sLin2[] = "Valve position at horizontal T must be 0 % or between 1 and 100 %.";
extern "C" const char sLin3[] = "Lever arm length L1 must be between 0.1 and 20.";
extern "C" const char sLin4[] = "Total rotation of the lever: %.3f degrees.";
extern "C" const char sLin5[] = "Lever arm length L1 of the compound lever must be between 0.1 and 20.";
extern "C" const char sLin6[] = "Lever arm 2 length L2 must be between 0.1 and 20.";
extern "C" const char sLin7[] = "Offset length L3 must be between 0.1 and twice L1.";
extern "C" const char sLin8[] = "The linkage cannot be closed with these lengths.";

// The Custom Characterization dialog's segment checks, each at the point's input (%).
extern "C" const char sCUS1[] = "The point at %.1f %% has the same input as the one before it.";
extern "C" const char sCUS2[] = "The slope up to %.1f %% is below 0.08.";
extern "C" const char sCUS3[] = "The slope up to %.1f %% is above 12.";
extern "C" const char sCUS4[] = "The slope changes more than threefold at %.1f %%.";

// Diagnostic data files: a file that cannot be opened, a file of another generation or without
// the data marker, a file of another device, the file dialog's filter; and the record picker
// with nothing chosen.
extern "C" const char sAP5[] = "The file could not be opened or created (cause %d).";
extern "C" const char sAP6[] =
    "This is not a diagnostic data file of this program; the data cannot be added to it.";
extern "C" const char sAP8[] =
    "This diagnostic data file belongs to another device; the data cannot be added to it.";
extern "C" const char sDG32[] = "Diagnostic Data Files (*.dgn)|*.dgn|All Files (*.*)|*.*||";
extern "C" const char sDG21[] = "Please select a record first.";

// The Diagnostic Graph's axis titles: pressure (followed by " - " and the unit), position, the
// step test's time, and the ramp test's position and input signal.
extern "C" const char sGDG16[] = "Actuator Pressure";
extern "C" const char sDG16[] = "Position (%)";
extern "C" const char sDG17[] = "Time (s)";
extern "C" const char sDG19[] = "Position (%)";
extern "C" const char sDG20[] = "Input Signal (%)";

// The Diagnostics page: the first test's caption with and without the signature option, the
// entries' labels, the refused parameters and device states, the menus and their question.
extern "C" const char sDG24[] = "Std. Actuator Signature";
extern "C" const char sDG24a[] = "Response Test";
extern "C" const char sDIAG3[] = "Speed (%/s, steps of 0.25)";
extern "C" const char sDIAG4[] = "Start Position (%)";
extern "C" const char sDIAG5[] = "Stop Position (%)";
extern "C" const char sDIAG6[] = "Time (s)";
extern "C" const char sDIAG7[] = "Start Signal (mA)";
extern "C" const char sDIAG8[] = "End Signal (mA)";
extern "C" const char sDIAG9[] = "Number of Steps";
extern "C" const char sDIAG10[] = "Step size (%)";
extern "C" const char sDIAG12[] = "Sample Rate (samples/s)";
extern "C" const char sDG2[] = "The speed must be between 1 and 10 %/s in steps of 0.25.";
extern "C" const char sDG14[] = "The start and end signals must be between 3.8 mA and 20.2 mA.";
extern "C" const char sDG25[] = "The start and end positions must differ by at least 0.05 %.";
extern "C" const char sDG26[] =
    "A position limit or tight shutoff is kept during diagnostics: the test cannot run. "
    "Change the configuration first.";
extern "C" const char sDG27[] = "The number of steps must be between 1 and 200.";
extern "C" const char s2DG1a[] = "Start and End positions must be at least 10 % apart.";
extern "C" const char s2DG2[] =
    "The step size must not be negative nor larger than the distance between start and end.";
extern "C" const char s2DG3[] = "The time must be between 1 and %d seconds.";
extern "C" const char sCL5_47[] = "View Diagnostic Graph";
extern "C" const char sCL5_48[] = "Save Diagnostic Data";
extern "C" const char sCL5_48b[] = "Save as 'Last'";
extern "C" const char sCL5_48c[] = "Save as Baseline";
extern "C" const char sCL5_49[] = "Reset Continuous Diagnostics";
extern "C" const char sCL5_49b[] = "Reset the device's travel counters and times?";

// The results of a signature: response times, and the extended signature's spring range and
// friction.
extern "C" const char sCL5_51[] =
    "Response Time Open = %.1f s\r\nResponse Time Closed = %.1f s\r\n";
extern "C" const char sCL5_51_ExtSig[] =
    "High Spring Range = %6.2f %s\r\nLow Spring Range = %6.2f %s\r\n"
    "Max Friction = %6.2f %s (%.1f %%)\r\nMin Friction = %6.2f %s (%.1f %%)\r\n"
    "Mean Friction = %6.2f %s (%.1f %%)\r\n";
