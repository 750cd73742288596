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
