// Orlent 38900's own texts, beside the framework texts every program library carries.

// Bottom row of the main sheet: the mode button, the communication lamp's name, Exit, Help, and
// the detached trend window's title.
extern "C" const char sBASE1[] = "Change Mode";
extern "C" const char sBASE2[] = "Communication";
extern "C" const char sBASE3[] = "Exit";
extern "C" const char sBASE4[] = "Help";
extern "C" const char sBASE5[] = "38900 Trend";

// Trend commands: Help, Detach Trend, and the two menu entries of the reports.
extern "C" const char sCL5_23[] = "Help";
extern "C" const char sCL5_28[] = "Detach Trend";
extern "C" const char sCL5_34[] = "Report";
extern "C" const char sCL5_35[] = "Report Setup";
