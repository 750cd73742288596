
// Orlent JVP's device report texts beside the positioners' shared ones: the question before the
// report, a report file that cannot be made, and the keyword texts of the JVP's settings.

// Asked before the device report (OK makes it).
extern "C" const char sAP1a[] =
    "The report shows the values last read from the JVP; it does not read the device again.\r\n"
    "Create the report?";
// A file that cannot be made, after its path.
extern "C" const char sAP5[] = "The file could not be opened or created (cause %d).";
// The button lock level.
extern "C" const char sCL5_72[] = "Level %d";

// Action of the positioner and of the process controller, and the fail direction.
extern "C" const char sSDEV5[] = "Direct";
extern "C" const char sSDEV6[] = "Reverse";
extern "C" const char sSDEV7[] = "Fail Closed";
extern "C" const char sSDEV8[] = "Fail Open";

// The signature table: after the travel heads 10 to 90, the caption of the first stroke's
// pressures, of the second stroke's, and the table's end; in RTF templates and in the others.
extern "C" const char sSDEV19[] = "  % travel\\par Pressure, first stroke:\\par ";
extern "C" const char sSDEV20[] = "  % travel\r\nPressure, first stroke:\r\n";
extern "C" const char sSDEV21[] = "\\par Pressure, second stroke:\\par ";
extern "C" const char sSDEV22[] = "\r\nPressure, second stroke:\r\n";
extern "C" const char sSDEV23[] = "\\par ";
extern "C" const char sSDEV24[] = "\r\n";

// The process controller's derivative source and alarm type.
extern "C" const char sSDEV25[] = "Process Variable";
extern "C" const char sSDEV26[] = "Error";
extern "C" const char sSDEV27[] = "Process Variable";
extern "C" const char sSDEV28[] = "Deviation";
