// Orlent GLMX's own texts, beside the framework texts every program library carries.

// Bottom row of the main sheet: the mode button, the device mode's name, Exit, Help, and the
// detached trend window's title.
extern "C" const char sBASE1[] = "Change Mode";
extern "C" const char sBASE2[] = "Mode:";
extern "C" const char sBASE3[] = "Exit";
extern "C" const char sBASE4[] = "Help";
extern "C" const char sBASE5[] = "GLMX Trend";

// The Trend page: its level axis title (followed by the level unit), its Refresh and Stop
// commands, and the detached trend window's button that puts the trend back on the sheet.
extern "C" const char sCL5_75[] = "Level";
extern "C" const char sCL5_76[] = "Refresh";
extern "C" const char sCL5_77[] = "Stop";
extern "C" const char sTREND1[] = "Attach";

// Leaving Configuration or Calibration mode with changes on its pages.
extern "C" const char sCL5_42[] =
    "The data on this page has been changed.\r\nDo you want to write the changes to the device?";

// Leaving the program while the transmitter's output does not follow the level.
extern "C" const char sCMON1c[] =
    "The GLMX is in Manual mode. Its output does not follow the level.\r\n"
    "Do you still want to exit?";
extern "C" const char sCMON1d[] =
    "The GLMX is not in Operating mode. Its output does not follow the level.\r\n"
    "Do you still want to exit?";

// Device modes by number; 0 to 2 are not modes of the transmitter.
extern "C" const char* const sLevModeNames[] = {
    "", "", "", "Operating", "Manual", "Configuration", "Calibration", "Diagnostic", "Procedure",
};

// The Running Procedure dialog's text while the transmitter runs the sensor test and the
// autotune.
extern "C" const char sLDIAG2[] = "Sensor test in progress, please wait...";
extern "C" const char sLDIAG7[] = "Autotune in progress, please wait...";

// The Monitor page: a device that is not a GLMX, more status in the device, and the mode shown
// while the transmitter does not answer.
extern "C" const char sHC401[] = "The connected device is not a GLMX.";
extern "C" const char sCL106[] = "More status available.";
extern "C" const char sCL107[] = "Communication Lost";

// The Monitor's mode commands: leaving Operating mode, the modes the transmitter did not take,
// and the device reset.
extern "C" const char sLNOR1[] =
    "The GLMX will leave Operating mode: its output no longer follows the level.\r\n"
    "Make sure the loop is in manual control. Continue?";
extern "C" const char sCL5_36[] = "The GLMX did not change to Operating mode.";
extern "C" const char sCL5_40[] = "The GLMX did not change to Manual mode.";
extern "C" const char sCL5_39a[] = "The GLMX did not change to Calibration mode.";
extern "C" const char sCL5_39b[] = "The GLMX did not change to Configuration mode.";
extern "C" const char sCL5_39c[] = "The GLMX did not change to Diagnostic mode.";
extern "C" const char sLev1[] =
    "The GLMX will be reset. Its output may change while it restarts.\r\n"
    "Make sure the loop is in manual control. Continue?";

// The Monitor's Tools and context menu.
extern "C" const char sCL5_33[] = "Reset";
extern "C" const char sCL100[] = "Save GLMX Data...";
extern "C" const char sCL101[] = "Restore GLMX Data...";
extern "C" const char sCL5_34[] = "Report Setup...";
extern "C" const char sCL5_35[] = "Report";
extern "C" const char sCL5_28[] = "Detach Trend";
extern "C" const char sCL5_23[] = "Help";

// The Configuration page's checks of its entries.
extern "C" const char sLEV213[] = "The failsafe current must lie between 3.6 and 23 mA.";
extern "C" const char sLEV214[] = "The low alarm level must lie within the level range.";
extern "C" const char sLEV215[] = "The high alarm level must lie within the level range.";
extern "C" const char sLEV216[] = "Time 1 must lie between -1 and 100 seconds.";
extern "C" const char sLEV217[] = "Time 2 must lie between -1 and 100 seconds.";
extern "C" const char sCF2_5[] = "Time 2 must be longer than Time 1.";
extern "C" const char sCP15[] = "The initial setpoint must lie between the low and high setpoint.";
extern "C" const char sCP16[] = "The low setpoint must be below the high setpoint.";
extern "C" const char sCP17[] = "The controller rate must lie between 0.2 and 10 seconds.";
extern "C" const char sCP18[] = "The button lock password must be an odd number from 1 to 255.";
extern "C" const char sGlmxPollingRange[] = "Please enter an integer between 0 and 255.";
