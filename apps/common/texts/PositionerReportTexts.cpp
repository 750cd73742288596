// The positioners' device report texts, one copy in each positioner program's text library: the
// report's messages, the mode, option and setting names of the keywords, the captions of the
// signature and characterization tables. The output switch functions are apart
// (PositionerSwitchTexts.cpp): a program whose console names them its own way keeps its table.

// The template cannot be read, the report program cannot be started (missing; not runnable); a
// file that cannot be created is told with the program's own sAP5.
extern "C" const char sRP1_1[] =
    "The report template could not be opened. Choose a template in Report Setup.";
extern "C" const char sRP1_2[] =
    "The report program was not found. Choose the program in Report Setup.";
extern "C" const char sRP1_3[] =
    "The report program could not be started: it is not a program this system can run.";

// Device modes.
extern "C" const char sCL5_55[] = "Manual";
extern "C" const char sCL5_56[] = "Normal";
extern "C" const char sCL5_57[] = "Setup";
extern "C" const char sCL5_58[] = "Fail Safe";
extern "C" const char sCL5_59[] = "Unknown";
// Air action and actuator.
extern "C" const char sCL5_60[] = "Air to Open";
extern "C" const char sCL5_61[] = "Air to Close";
extern "C" const char sCL5_62[] = "Double Acting";
extern "C" const char sCL5_63[] = "Single Acting";
// Settings that are off or on.
extern "C" const char sCL5_64[] = "Off";
extern "C" const char sCL5_64a[] = "On";
// Setpoint characterizations 1 to 5, and linear for any other.
extern "C" const char sCL5_65[] = "Equal % (30)";
extern "C" const char sCL5_66[] = "Equal % (50)";
extern "C" const char sCL5_67[] = "Quick Open";
extern "C" const char sCL5_68[] = "Custom";
extern "C" const char sCL5_69_1[] = "Kelprox %";
extern "C" const char sCL5_69[] = "Linear";
// Row captions of the custom characterization table.
extern "C" const char sCL5_70[] = "Input (%):  ";
extern "C" const char sCL5_71[] = "Output (%): ";
// Display languages.
extern "C" const char sCL5_73[] = "English";
extern "C" const char sCL5_74[] = "French";

// The signature table's three heading lines: over both columns, beside the travel caption, and
// the two strokes.
extern "C" const char sDG16a[] = "Travel %";
extern "C" const char sDG22a[] = "  Pres.";
extern "C" const char sDG22b[] = " Stroke";
extern "C" const char sDG22c[] = "  First";
extern "C" const char sDG22d[] = " Second";
