// The test library's own text, beside the framework texts every library carries.

extern "C" const char sRcTestText[] = "Text from the test library";

// A text table with a missing entry, for the table lookup.
extern "C" const char* const sRcTestTable[] = {"zero", nullptr, "two"};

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
extern "C" const char sDG21[] = "test: no record chosen";

// The Diagnostics page and the Diagnostic Graph: entry labels, refusals, axis titles, menu.
extern "C" const char sDIAG3[] = "test: speed";
extern "C" const char sDIAG4[] = "test: start";
extern "C" const char sDIAG5[] = "test: stop";
extern "C" const char sDIAG6[] = "test: time";
extern "C" const char sDIAG7[] = "test: start mA";
extern "C" const char sDIAG8[] = "test: end mA";
extern "C" const char sDIAG9[] = "test: ramp length";
extern "C" const char sDIAG10[] = "test: step size";
extern "C" const char sDIAG12[] = "test: sample rate";
extern "C" const char sDG2[] = "test: speed refused";
extern "C" const char sDG14[] = "test: signal out of range";
extern "C" const char sDG25[] = "test: positions too close";
extern "C" const char sDG26[] = "test: device state";
extern "C" const char sDG27[] = "test: ramp length out of range";
extern "C" const char s2DG2[] = "test: step size out of range";
extern "C" const char s2DG3[] = "test: time up to %d";
extern "C" const char sGDG16[] = "test: pressure";
extern "C" const char sDG16[] = "test: position";
extern "C" const char sDG17[] = "test: time axis";
extern "C" const char sDG19[] = "test: ramp position";
extern "C" const char sDG20[] = "test: ramp signal";
extern "C" const char sCMON1b[] = "test: the valve will move";
extern "C" const char sCL5_47[] = "test: view graph";
extern "C" const char sCL5_48[] = "test: save data";
extern "C" const char sCL5_48b[] = "test: save last";
extern "C" const char sCL5_48c[] = "test: save baseline";
extern "C" const char sCL5_49[] = "test: reset counters";
extern "C" const char sCL5_49b[] = "test: reset counters?";

// The lever calculator and the Custom Characterization dialog.
extern "C" const char sLin1[] = "test: stroke";
extern "C" const char sLin2[] = "test: horizontal";
extern "C" const char sLin3[] = "test: lever";
extern "C" const char sLin4[] = "test: rotation %.3f degrees";
extern "C" const char sLin5[] = "test: lever 1";
extern "C" const char sLin6[] = "test: lever 2";
extern "C" const char sLin7[] = "test: offset";
extern "C" const char sLin8[] = "test: linkage";
extern "C" const char sCUS1[] = "test: same input %.1f";
extern "C" const char sCUS2[] = "test: too flat %.1f";
extern "C" const char sCUS3[] = "test: too steep %.1f";
extern "C" const char sCUS4[] = "test: slope change %.1f";

// The I/O Configure dialog: a switch's limit value, the signal range, the valve-end labels.
extern "C" const char sCF3_15[] = "test: switch %d value";
extern "C" const char sCL1_5[] = "test: span";
extern "C" const char sCL1_6[] = "test: low signal";
extern "C" const char sCL1_7[] = "test: high signal";
extern "C" const char sCL1_8[] = "test: open stop range";
extern "C" const char sCL1_1[] = "test: CLOSED";
extern "C" const char sCL1_2[] = "test: OPEN";

// The older controller pages: range refusals, apply questions, mode texts, alarm states, menus.
extern "C" const char sCP2[] = "test: P 0..50";
extern "C" const char sCP3[] = "test: I 0..1000";
extern "C" const char sCP4[] = "test: Td 0..5000";
extern "C" const char sCP5[] = "test: Kd 0..100";
extern "C" const char sCP6[] = "test: Beta -9..9";
extern "C" const char sCP7[] = "test: reset bias 0..100";
extern "C" const char sCP8[] = "test: dead zone 0..20";
extern "C" const char sCP9[] = "test: rate limit 0..%.3f";
extern "C" const char sCP10[] = "test: low limit >= %.2f";
extern "C" const char sCP11[] = "test: high limit <= %.2f";
extern "C" const char sCP12[] = "test: low limit below high limit";
extern "C" const char sCP22[] = "test: write the parameters?";
extern "C" const char sCP23[] = "test: mode not confirmed";
extern "C" const char sCTL_1[] = "test: Set Local";
extern "C" const char sCTL_2[] = "test: 4 mA";
extern "C" const char sCTL_2a[] = "test: 20 mA";
extern "C" const char sCTL_3[] = "test: Local";
extern "C" const char sCTL_4[] = "test: Manual";
extern "C" const char sCTL_5[] = "test: Level (";
extern "C" const char sCTL_6[] = "test: Setpoint";
extern "C" const char sCTL_7[] = "test: Other mode";
extern "C" const char sCTL_8[] = "test: mode refuses PID write";
extern "C" const char sAbs[] = "test: absolute alarm";
extern "C" const char sDev[] = "test: deviation alarm";
extern "C" const char sLEV206b[] = "test: current 3.8..23 mA";
extern "C" const char sCL5_11[] = "test: Set Manual";
extern "C" const char sCL5_34[] = "test: Report Setup";
extern "C" const char sCL5_35[] = "test: Report";

// A console reply format with a conversion other than %s, which the console's fill keeps as text.
extern "C" const char sConsoleFillTest[] = "Position = %s %s\r\nBand = %d %%\r\n";

// The standard reads' reply texts of the table-driven consoles.
extern "C" const char sHC6[] = "msg %s;";
extern "C" const char sHC10[] = "tag %s|%s|%s;";
extern "C" const char sHC11[] = "assembly %u;";
extern "C" const char sHC500[] = "nobody;";
