// The Diagnostics page's and the Diagnostic Graph's texts.

// Entry labels of the tests.
extern "C" const char sDIAG3[] = "Speed";
// A const at namespace scope is local to its file unless declared extern; extern "C" also keeps
// the symbol's plain name. Renaming one breaks the code that refers to it.
extern "C" const char sDIAG4[] = "Start Position (%)";
extern "C" const char sDIAG5[] = "Stop Position (%)";
extern "C" const char sDIAG6[] = "Time (s)";
extern "C" const char sDIAG7[] = "Start Signal (mA)";
extern "C" const char sDIAG8[] = "End Signal (mA)";
extern "C" const char sDIAG9[] = "Ramp Length";
extern "C" const char sDIAG10[] = "Step size (%)";
extern "C" const char sDIAG12[] = "Sample Rate (samples/s)";

// Refused test parameters and device states.
extern "C" const char sDG2[] = "The device did not accept the signature speed.";
// The limits are written into the words, so a changed range check needs a changed text too.
extern "C" const char sDG14[] = "The start and end signals must be between 3.8 mA and 20.2 mA.";
extern "C" const char sDG25[] = "The start and end positions must differ by at least 0.05 %.";
extern "C" const char sDG26[] =
    "The device cannot run a diagnostic test in its present state. Check its alarms and mode.";
extern "C" const char sDG27[] = "The ramp length must be between 1 and 200.";
// By these words a step of 0 is allowed. From 10 % to 30 % the distance is 20, so a step of 25 is
// refused.
extern "C" const char s2DG2[] =
    "The step size must not be negative nor larger than the distance between start and end.";
// The upper limit is filled in by the caller: %d needs exactly one int.
extern "C" const char s2DG3[] = "The time must be between 1 and %d seconds.";

// Axis titles of the Diagnostic Graph.
extern "C" const char sGDG16[] = "Actuator Pressure";
extern "C" const char sDG16[] = "Position (%)";
// Same words as an entry label above, but a separate symbol, so either can change alone.
extern "C" const char sDG17[] = "Time (s)";
extern "C" const char sDG19[] = "Position (%)";
extern "C" const char sDG20[] = "Input Signal (mA)";

// The Diagnostics page's context menu and its question.
extern "C" const char sCL5_47[] = "View Diagnostic Graph";
extern "C" const char sCL5_48[] = "Save Diagnostic Data";
extern "C" const char sCL5_48b[] = "Save as 'Last'";
extern "C" const char sCL5_48c[] = "Save as Baseline";
extern "C" const char sCL5_49[] = "Reset Continuous Diagnostics";
extern "C" const char sCL5_49b[] = "Reset the device's travel counters and times?";
