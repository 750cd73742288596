// Orlent 38900's own texts, beside the framework texts every program library carries.

// Bottom row of the main sheet: the mode button, the communication lamp's name, Exit, Help, and
// the detached trend window's title.
extern "C" const char sBASE1[] = "Change Mode";
extern "C" const char sBASE2[] = "Communication";
extern "C" const char sBASE3[] = "Exit";
extern "C" const char sBASE4[] = "Help";
extern "C" const char sBASE5[] = "38900 Trend";

// The Tools menu of the sheet: Help, Detach Trend, Report Setup and Report.
extern "C" const char sCL5_23[] = "Help";
extern "C" const char sCL5_28[] = "Detach Trend";
extern "C" const char sCL5_34[] = "Report Setup";
extern "C" const char sCL5_35[] = "Report";

// The trend page's commands (Tools menu and right-click menu) and the detached trend window's
// button.
extern "C" const char sCL5_76[] = "Refresh";
extern "C" const char sCL5_77[] = "Stop";
extern "C" const char sCL5_86[] = "Open";
extern "C" const char sCL5_87[] = "Save";
extern "C" const char sTREND1[] = "Attach";

// Device modes: the names the sheet shows by index (3 normal, 4 manual, 5 setup, 8 failsafe),
// lost communication, and the questions and warnings of the mode changes, Reset and exit.
extern "C" const char* const sLevModeNames[] = {
    "", "", "", "Normal Mode", "Manual Mode", "Setup Mode", "", "", "Failsafe Mode",
};
extern "C" const char sCL107[] = "Communication Lost";
extern "C" const char sLev1[] =
    "The transmitter will be reset. Its output may change while it restarts.\r\n"
    "Make sure the loop is in manual control. Continue?";
extern "C" const char sLNOR1[] =
    "The transmitter will leave Normal mode: its output no longer follows the level.\r\n"
    "Make sure the loop is in manual control. Continue?";
extern "C" const char sCL5_39b[] = "The device did not change to Setup mode.";
extern "C" const char sCL5_40[] = "The device did not change to Manual mode.";
extern "C" const char sCL5_36[] = "The device did not change to Normal mode.";
extern "C" const char sCL5_42[] = "Settings were changed in Setup mode. Write them to the device?";
extern "C" const char sCMON1c[] =
    "The transmitter stays in Manual mode: its output does not follow the level.\r\n"
    "Do you still want to exit?";

// The Monitor page's Tools menu.
extern "C" const char sCL5_33[] = "Reset";
extern "C" const char sCL100[] = "Save 38900 Data";
extern "C" const char sCL101[] = "Restore 38900 Data";
extern "C" const char sCL5_35_2[] = "Update Configured Data";

// Save and Restore 38900 Data: the questions before them.
extern "C" const char sCL102[] =
    "The device variables will be saved to a data file. Continue?";
extern "C" const char sCL103[] =
    "The configuration in the data file you choose will be written to the transmitter, which\r\n"
    "is put into Setup mode for it. Make sure the loop is in manual control. Continue?";

// Basic Setup's ZERO and SPAN questions: level service (ZERO, SPAN), then interface service.
extern "C" const char sLCAL001[] =
    "The present level becomes the lower range value (ZERO). Press OK to continue.";
extern "C" const char sLCAL002[] =
    "The present level becomes the upper range value (SPAN). Press OK to continue.";
extern "C" const char sLCAL003[] =
    "The present interface level becomes the lower range value (ZERO). Press OK to continue.";
extern "C" const char sLCAL004[] =
    "The present interface level becomes the upper range value (SPAN). Press OK to continue.";
// Basic Setup: Record SG, ZERO or SPAN done.
extern "C" const char sLEV218[] = "The device has taken the new values.";
