// Orlent GLMX's texts of the calibration pages: the procedures' questions and completion
// messages, the range messages of their fields, the transmitter's refusals of a range end.

// The questions before a ZERO or SPAN: the transmitter takes the present level as a range end.
extern "C" const char sLCAL001[] =
    "Set the process to its ZERO condition (lowest level or gravity) before you continue.\r\n"
    "Press OK when the process is ready.";
extern "C" const char sLCAL002[] =
    "Set the process to its SPAN condition (highest level or gravity) before you continue.\r\n"
    "Press OK when the process is ready.";
extern "C" const char sLCAL003[] =
    "Fill the displacer's chamber with the lower liquid only (interface at the top of the "
    "displacer) before you continue.\r\nPress OK when the process is ready.";
extern "C" const char sLCAL004[] =
    "Fill the displacer's chamber with the upper liquid only (interface at the bottom of the "
    "displacer) before you continue.\r\nPress OK when the process is ready.";

// Entries the transmitter would refuse.
extern "C" const char sLEV200[] =
    "The low calibration gravity must be 0 or more and not above the high calibration gravity.";
extern "C" const char sLEV201[] = "The high calibration gravity must not be above 10.";
extern "C" const char sLEV202[] = "The specific gravity must lie between 0.001 and 10.";
extern "C" const char sLEV203[] =
    "The low service gravity must be 0 or more and not above the high service gravity.";
extern "C" const char sLEV204[] = "The high service gravity must not be above 10.";
extern "C" const char sLEV205[] = "The damping must lie between 0 and 32 seconds.";
extern "C" const char sLEV206[] =
    "The low current must be 3.8 mA or more and not above the high current.";
extern "C" const char sLEV207[] = "The high current must not be above 20.5 mA.";
extern "C" const char sLEV208[] =
    "The low level must be -9999.9 or more and not above the high level.";
extern "C" const char sLEV209[] = "The high level must not be above 9999.9.";
extern "C" const char sLEV210[] = "The zero shift must lie between -9999.9 and 9999.9 %.";
extern "C" const char sLEV211[] = "The reduced span must lie between 0 and 99 %.";
extern "C" const char sLEV212[] = "The meter's calibration gravity must lie between 0 and 10.";

// Completion of a procedure, and the meter's return to its factory calibration.
extern "C" const char sLEV218[] = "The calibration is complete.";
extern "C" const char sLEV219[] =
    "The gravity meter goes back to its factory calibration; its user calibration is lost.\r\n"
    "Do you want to continue?";
extern "C" const char sLEV219a[] = "The gravity meter has its factory calibration again.";
extern "C" const char sLEV220[] =
    "The GLMX has computed a new zero shift from the new service gravities.\r\n"
    "Press OK to write this page's zero shift and reduced span instead, Cancel to keep the "
    "computed zero shift.";

// A range end the transmitter refused, by its response code 7, 9, 10 and 14.
extern "C" const char sUTIL10[] = "The GLMX is write protected: the range was not changed.";
extern "C" const char sUTIL11[] = "The applied process is too high: the range was not changed.";
extern "C" const char sUTIL12[] = "The applied process is too low: the range was not changed.";
extern "C" const char sUTIL13[] = "The span is too small: the range was not changed.";

// Set Current outside the loop's range.
extern "C" const char sCL3_100[] = "The loop current must lie between 3.6 and 23 mA.";
