// Orlent JVP II XR's own texts, beside the framework texts every program library carries.

// Bottom row of the main sheet: the mode button, the mode lamp's name, Exit, Help, and the
// detached trend window's title.
extern "C" const char sBASE1[] = "Change Mode";
extern "C" const char sBASE2[] = "Mode";
extern "C" const char sBASE3[] = "Exit";
extern "C" const char sBASE4[] = "Help";
extern "C" const char sBASE5[] = "JVP II XR Trend";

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
extern "C" const char sAP4[] =
    "The device's configuration will be overwritten by the file's.\r\nPress OK to choose the "
    "file.";
