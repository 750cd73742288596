// The test library's own text, beside the framework texts every library carries.

extern "C" const char sRcTestText[] = "Text from the test library";

// Trend page commands and the detached trend window's button, as the applications' libraries
// name them.
extern "C" const char sCL5_76[] = "Refresh";
extern "C" const char sCL5_77[] = "Stop";
extern "C" const char sCL5_86[] = "Open Trend Data File...";
extern "C" const char sCL5_87[] = "Save Trend Data File...";
extern "C" const char sCL5_28[] = "Detach Trend";
extern "C" const char sCL5_23[] = "Help";
extern "C" const char sTREND1[] = "Attach";

// Report messages: no template, program missing, program not runnable, file failure with cause.
extern "C" const char sRP1_1[] = "test: no report template";
extern "C" const char sRP1_2[] = "test: report program not found";
extern "C" const char sRP1_3[] = "test: report program not runnable";
extern "C" const char sAP5[] = "test: file failure %d";

// Diagnostic data files: another generation, another device, the file dialog's filter.
extern "C" const char sAP6[] = "test: not a data file of this program";
extern "C" const char sAP8[] = "test: another device";
extern "C" const char sDG32[] = "test: Data|*.dgn||";
