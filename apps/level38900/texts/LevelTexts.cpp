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

// The HART command console: the refusal of a write below user level 2, the prompts of the
// message and assembly-number dialogs, and the assembly number's range.
extern "C" const char sGen1[] = "Your user level does not allow this command.";
extern "C" const char sHC6a[] = "Message (up to 32 characters)";
extern "C" const char sHC11a[] = "Final assembly number";
extern "C" const char sCP20[] = "The assembly number must be between 0 and 16777215.";

// The device report: no template, the report program not found or not runnable.
extern "C" const char sRP1_1[] =
    "The report template could not be opened. Choose one with Report Setup.";
extern "C" const char sRP1_2[] =
    "The report program was not found. Choose one with Report Setup.";
extern "C" const char sRP1_3[] = "The report program could not be started.";

// Report keyword texts: a specific gravity of the other service, an alarm limit the transmitter
// does not have, and the transmitter's configuration by name.
extern "C" const char sREPORT1[] = "N/A (other service)";
extern "C" const char sREPORT2[] = "N/A";
extern "C" const char sLEVDEV42[] = "Level";
extern "C" const char sLEVDEV43[] = "Interface";
extern "C" const char sLEVDEV44[] = "Right of displacer";
extern "C" const char sLEVDEV45[] = "Left of displacer";
extern "C" const char sLEVDEV46[] = "Direct";
extern "C" const char sLEVDEV47[] = "Reverse";
extern "C" const char sLEVDEV53[] = "Not calibrated";
extern "C" const char sLEVDEV54[] = "Calibrated";
extern "C" const char sLEVDEV67[] = "No chamber";
extern "C" const char sLEVDEV68[] = "Other";
extern "C" const char sLEVDEV70[] = "Inconel";
extern "C" const char sLEVDEV71[] = "Stainless steel 316";
extern "C" const char sLEVDEV72[] = "Monel";
extern "C" const char sLEVDEV73[] = "Hastelloy C";
extern "C" const char sLEVDEV74[] = "Hastelloy B";
extern "C" const char sLEVDEV75[] = "Titanium";
extern "C" const char sLEVDEV76[] = "Duplex";
extern "C" const char sLEVDEV77[] = "Super duplex";
extern "C" const char sLEVDEV78[] = "Incoloy";
extern "C" const char sLEVDEV79[] = "Stainless steel 304";
extern "C" const char sLEVDEV80[] = "Nickel";
extern "C" const char sLEVDEV81[] = "Zirconium";
extern "C" const char sLEVDEV82[] = "Tantalum";
extern "C" const char sLEVDEV84[] = "Standard";
extern "C" const char sLEVDEV85[] = "Heavy";
extern "C" const char sLEVDEV86[] = "Light";
extern "C" const char sLEVDEV88[] = "Extra light";
extern "C" const char sLEVDEV90[] = "8 in";
extern "C" const char sLEVDEV91[] = "16 in";
extern "C" const char sLEVDEV92[] = "32 in";
extern "C" const char sLEVDEV94[] = "Hollow";
extern "C" const char sLEVDEV95[] = "Special";
extern "C" const char sLEVDEV96[] = "Heat shield";
extern "C" const char sLEVDEV98[] = "None";
extern "C" const char sLEVDEV99[] = "Local display";
extern "C" const char sLEVDEV102[] = "Remote mounting";
extern "C" const char sLEVDEV104[] = "Side-side";
extern "C" const char sLEVDEV105[] = "Top-bottom";
extern "C" const char sLEVDEV106[] = "Drain";
extern "C" const char sLEVDEV107[] = "Vent";
// Advanced Setup: write protection, the range checks of the reduced span and the calibration SG,
// and the SG meter's Reset to Factory question and notice.
extern "C" const char sUTIL10[] = "The device is write protected. Nothing was written.";
extern "C" const char sLEV211[] = "Reduced Span must be between 0 and 99.";
extern "C" const char sLEV212[] = "The calibration SG must be between 0.001 and 20.";
extern "C" const char sLEV219[] =
    "The SG meter calibration will be set back to the factory values. Continue?";
extern "C" const char sLEV219a[] = "The SG meter calibration is back at the factory values.";
extern "C" const char sLDIAG6[] = "The values will be reset in the device. Continue?";
extern "C" const char sLDIAG7[] = "Autotune in progress, please wait...";
