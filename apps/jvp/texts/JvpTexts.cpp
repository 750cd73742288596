// Orlent JVP's own texts, beside the framework texts every program library carries.

// Bottom row of the main sheet: the mode button, the mode text's label, Exit, Help, and the
// detached trend window's title.
extern "C" const char sBASE1[] = "Change Mode";
extern "C" const char sBASE2[] = "Mode";
extern "C" const char sBASE3[] = "Exit";
extern "C" const char sBASE4[] = "Help";
extern "C" const char sBASE5[] = "JVP Trend";

// Leaving the program while the positioner does not follow its input signal.
extern "C" const char sCMON1[] =
    "The JVP is in Manual mode and will not respond\r\nto the input signal.  Do you still want "
    "to exit?";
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
extern "C" const char sCL5_39[] = "The JVP did not go to the setup mode.";
extern "C" const char sCL5_40[] = "The JVP did not go to Manual mode.";
extern "C" const char sNOR1[] =
    "The valve will stop following the input signal and hold its position.\r\nLeave Normal mode?";

// Saving and restoring the device data.
extern "C" const char sAP1[] = "Save the JVP's data to a file?";
extern "C" const char sHC303[] =
    "Restoring writes the file's configuration and tuning into the JVP.";
extern "C" const char sAP3[] = "Restore the JVP's data from a file?";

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
