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
