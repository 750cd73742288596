// Orlent JVP2's own texts, beside the framework texts every program library carries (the month
// abbreviations sMonthCodes and the HART unit table cPossible/sUnitName among them).

// The positioner model the pages name until the Monitor has read the device.
extern "C" const char sJVP2_MODEL[] = "JVP II";
