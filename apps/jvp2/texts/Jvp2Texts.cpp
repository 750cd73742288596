// Orlent JVP2's own texts, beside the framework texts every program library carries (the month
// abbreviations sMonthCodes and the HART unit table cPossible/sUnitName among them).

// The positioner model the pages name until the Monitor has read the device.
extern "C" const char sJVP2_MODEL[] = "JVP II";

// The main sheet and its small dialogs.
// Bottom row of the main sheet: the mode button, the mode lamp's name, Exit, Help, and the
// detached trend window's title.
extern "C" const char sBASE1[] = "Change Mode";
extern "C" const char sBASE2[] = "Mode";
extern "C" const char sBASE3[] = "Exit";
extern "C" const char sBASE4[] = "Help";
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
extern "C" const char sCL5_28[] = "Detach Trend";
extern "C" const char sCL5_76[] = "Refresh";
extern "C" const char sCL5_77[] = "Stop";
extern "C" const char sCL5_86[] = "Open Trend Data File...";
extern "C" const char sCL5_87[] = "Save Trend Data File...";
extern "C" const char sTREND1[] = "Attach";
// The lever calculator's messages.
extern "C" const char sLin1[] = "Stroke length S must be between 0.1 and 20.";
extern "C" const char sLin2[] = "Valve position at horizontal T must be 0 % or between 1 and 100 %.";
extern "C" const char sLin3[] = "Lever arm length L1 must be between 0.1 and 20.";
extern "C" const char sLin4[] = "Total rotation of the lever: %.3f degrees.";
extern "C" const char sLin5[] = "Lever arm length L1 of the compound lever must be between 0.1 and 20.";
extern "C" const char sLin6[] = "Lever arm 2 length L2 must be between 0.1 and 20.";
extern "C" const char sLin7[] = "Offset length L3 must be between 0.1 and twice L1.";
extern "C" const char sLin8[] = "The linkage cannot be closed with these lengths.";
