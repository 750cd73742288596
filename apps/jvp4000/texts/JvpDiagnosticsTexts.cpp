// The diagnostic dialogs' texts: the Diagnostic Graph's axis titles, the record picker with
// nothing chosen and the diagnostic data files' filter.

extern "C" const char sGDG16[] = "Actuator Pressure";
extern "C" const char sDG16[] = "Position (%)";
extern "C" const char sDG17[] = "Time (s)";
extern "C" const char sDG19[] = "Position (%)";
extern "C" const char sDG20[] = "Input Signal (mA)";
extern "C" const char sDG21[] = "Please select a record first.";
extern "C" const char sDG32[] = "Diagnostic Data Files (*.dgn)|*.dgn|All Files (*.*)|*.*||";
