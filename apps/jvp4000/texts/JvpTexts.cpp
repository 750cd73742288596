// Orlent JVp4000's own texts, beside the framework texts every program library carries.

// Bottom bar of the main sheet: the mode button, the communication lamp's name, Exit, Help, and
// the detached trend window's title.
extern "C" const char sBASE1[] = "Change Mode";
extern "C" const char sBASE2[] = "Communication";
extern "C" const char sBASE3[] = "Exit";
extern "C" const char sBASE4[] = "Help";
extern "C" const char sBASE5[] = "JVp4000 Trend";

// Leaving the program while the positioner does not follow its input signal.
extern "C" const char sCMON1[] =
    "The JVP is in Manual mode. The JVPA will not respond\r\nto the input signal.  Do you still "
    "want to exit?";
extern "C" const char sCMON1a[] =
    "The JVP is in Setup mode. The JVPA will not respond\r\nto the input signal.  Do you still "
    "want to exit?";

// Leaving Setup mode with changes on the Configure or Calibrate page.
extern "C" const char sCL5_42[] = "Write the changes to the device before leaving Setup mode?";

// Trend page commands and the detached trend window's button.
extern "C" const char sCL5_76[] = "Refresh";
extern "C" const char sCL5_77[] = "Stop";
extern "C" const char sCL5_86[] = "Open Trend Data File...";
extern "C" const char sCL5_87[] = "Save Trend Data File...";
extern "C" const char sCL5_28[] = "Detach Trend";
extern "C" const char sCL5_23[] = "Help";
extern "C" const char sTREND1[] = "Attach";

// The Monitor page's start: a device other than a JVp4000, the scale's captions and the note of
// additional status.
extern "C" const char sHC401[] =
    "The connected device is not a JVp4000 positioner. The program ends.";
extern "C" const char sS2MON1[] = "Position";
extern "C" const char sS2MON2[] = "Setpoint";
extern "C" const char sS2MON3[] = "Signal";
extern "C" const char sS2MON4[] = "More status available: see the Status page.";

// The displayed modes of a bumpless transfer and of a lost device.
extern "C" const char sQ2MON5[] = "Transfer";
extern "C" const char sQ2MON6[] = "No Communication";
// A manual setpoint outside the positioner's range.
extern "C" const char sQ2MON8[] = "The setpoint must lie between -5 and 160 %.";

// The Monitor's mode changes: a mode not reached after its polls, leaving normal mode, and the
// bumpless transfer's notes.
extern "C" const char sCL5_36[] = "The positioner did not change to Normal mode.";
extern "C" const char sCL5_39[] = "The positioner did not change to Setup mode.";
extern "C" const char sCL5_40[] = "The positioner did not change to Manual mode.";
extern "C" const char sNOR1[] =
    "The valve will stop following the input signal. Make sure the process is safe, then press OK.";
extern "C" const char sWARNING1[] =
    "The position rate limit is active: the valve moves to the set point at the limited rate.";
extern "C" const char sWARNING2[] =
    "The position rate limit is active and slower than the bumpless speed: the transfer takes longer.";
extern "C" const char sS2MON7[] =
    "Bumpless transfer is running. Use Cancel Transfer in the pop-up menu to end it.";

// The Monitor's menu items, and the device data file's notes.
extern "C" const char sCL5_15[] = "Full Open";
extern "C" const char sCL5_16[] = "Full Closed";
extern "C" const char sCL5_16a[] = "Set To Fail Position";
extern "C" const char sCL5_32[] = "Cancel Transfer";
extern "C" const char sCL5_33[] = "Reset...";
extern "C" const char sCL5_34[] = "Report Setup...";
extern "C" const char sCL5_35[] = "Report...";
extern "C" const char sCL5_27[] = "Save JVP Data...";
extern "C" const char sCL5_27b[] = "Restore JVP Data...";
extern "C" const char sMenu_1[] = "Update Configured Data";
extern "C" const char sAP1[] = "Saving the positioner's data to a file takes a few seconds.";
extern "C" const char sAP1a[] = "The device data were saved.";
extern "C" const char sAP4[] =
    "The positioner's configuration will be replaced by the file's. Press OK to go on.";
extern "C" const char sAP10[] =
    "This file was saved from a device of another hardware or transmitter revision.";

// The command console's answers. The "%s" places take the values in order, already as text.
extern "C" const char sHC1[] =
    "Manufacturer ID = %s\r\nDevice Type = %s\r\nPreambles = %s\r\nUniversal Revision = %s\r\n"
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
// Names of the output switch states by the device's state byte, one a line.
extern "C" const char sHC302[] = "Off\nOn";
extern "C" const char sHC312a[] = "The output switches are not configured.\r\n";
extern "C" const char sHCVersion_1[] = "JVp4000 positioner";
extern "C" const char sHC312[] = " with output switches";
extern "C" const char sHC316[] = "JVp4000";
// The console's prompts and refusals.
extern "C" const char sHC7[] = "Tag to look for";
extern "C" const char sHC6a[] = "Message (up to 32 characters)";
extern "C" const char sHC11a[] = "Final assembly number";
extern "C" const char sGen1[] = "Your user level does not allow this command.";
extern "C" const char sCF3_19[] = "The assembly number must be between 0 and 16777215.";

// The Configure page: its checks, the texts cut to their fields, the valve ends beside the
// input signals and the display languages (one a line).
extern "C" const char sCF3_13[] = "The transfer time must be between 1 and 255.";
extern "C" const char sCF2_6[] = "The position error band must be between 0.5 and 200 %.";
extern "C" const char sCF2_3[] = "Time 1 must be between 1 and 327 seconds.";
extern "C" const char sCF3_9[] = "The tight shutoff value must be between -0.99 and 19.99 %.";
extern "C" const char sCF3_11[] = "The lower position limit must be between -10 and 50 %.";
extern "C" const char sCF3_12[] = "The upper position limit must be between 10 and 110 %.";
extern "C" const char sCF3_12a[] = "The upper position limit must be above the lower limit.";
extern "C" const char sCF3_12b[] = "The rate limit must be between 0.8 and 100.1 %/s.";
extern "C" const char sCF3_14[] = "The polling address must be between 0 and 15.";
extern "C" const char sCF3_10[] = "The near closed value must be between 0 and 20 %.";
extern "C" const char sCF3_15[] = "The value of switch %d must be between -100 and 200 %%.";
extern "C" const char sCL1_5[] = "The high input signal must be at least 5 mA above the low signal.";
extern "C" const char sCL1_6[] = "The low input signal must be between 3.8 and 14 mA.";
extern "C" const char sCL1_7[] = "The high input signal must be between 8 and 20.2 mA.";
extern "C" const char sCL1_1[] = "CLOSED";
extern "C" const char sCL1_2[] = "OPEN";
extern "C" const char sCF3_16[] = "The tag is longer than 8 characters; it is cut to 8.";
extern "C" const char sCF3_17[] = "The descriptor is longer than 16 characters; it is cut to 16.";
extern "C" const char sCF3_18[] = "The message is longer than 32 characters; it is cut to 32.";
extern "C" const char sHC301[] = "1. English\n2. French";
