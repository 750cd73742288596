// Orlent Pallas's own texts, beside the framework texts every program library carries.

// Status row of the main sheet: the communication lamp's name, the Exit and Help buttons.
extern "C" const char sBASE2[] = "Communication";
extern "C" const char sBASE3[] = "Exit";
extern "C" const char sBASE4[] = "Help";

// Trend page commands and the detached trend window's button.
extern "C" const char sCL5_76[] = "Refresh";
extern "C" const char sCL5_77[] = "Stop";
extern "C" const char sCL5_86[] = "Open Trend Data File...";
extern "C" const char sCL5_87[] = "Save Trend Data File...";
extern "C" const char sCL5_28[] = "Detach Trend";
extern "C" const char sCL5_23[] = "Help";
extern "C" const char sTREND1[] = "Attach";

// Leaving setup mode with changes on the Configure or Maintenance page.
extern "C" const char sCL5_42[] = "Write the changes to the device before leaving Setup mode?";
