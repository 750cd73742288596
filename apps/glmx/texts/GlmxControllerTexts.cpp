// Orlent GLMX's texts of the two controller pages: the Controller page's modes, scale and output
// bar, its alarm states and menu entries, and the Controller Parameters page's range refusals and
// questions. A "%.1f"-style conversion is filled with the limit the check found.

extern "C" const char sCTL_1[] = "Set Local";
extern "C" const char sCL5_11[] = "Set Manual";
extern "C" const char sCTL_2[] = "4 mA";
extern "C" const char sCTL_2a[] = "20 mA";
extern "C" const char sCTL_3[] = "Local (automatic)";
extern "C" const char sCTL_4[] = "Manual";
extern "C" const char sCTL_5[] = "(";
extern "C" const char sCTL_6[] = "Level";
extern "C" const char sCTL_7[] = "Controller not running";
extern "C" const char sCTL_8[] =
    "The PID gains can be written only in Operating, Manual or Configuration mode.";
extern "C" const char sAbs[] = "Absolute alarm";
extern "C" const char sDev[] = "Deviation alarm";
extern "C" const char sLEV206b[] = "The output current must be between 3.8 and 23 mA.";

extern "C" const char sCP2[] = "The proportional gain must be between 0 and 50 %.";
extern "C" const char sCP3[] = "The integral time must be between 0 and 1000 s.";
extern "C" const char sCP4[] = "The derivative time must be between 0 and 5000 ms.";
extern "C" const char sCP5[] = "The derivative gain must be between 0 and 100.";
extern "C" const char sCP6[] = "Beta must be between -9 and 9.";
extern "C" const char sCP7[] = "The manual reset bias must be between 0 and 100 %.";
extern "C" const char sCP8[] = "The controller dead zone must be between 0 and 20 %.";
extern "C" const char sCP9[] = "The output rate limit must be between 0 and %.1f %%/s.";
extern "C" const char sCP10[] = "The set point low limit must not be below %.2f.";
extern "C" const char sCP11[] = "The set point high limit must not be above %.2f.";
extern "C" const char sCP12[] = "The set point low limit must be below the set point high limit.";
extern "C" const char sCP22[] =
    "The controller parameters will be written to the GLMX. The transmitter goes through Manual "
    "and Configuration mode and back to its present mode.\r\nDo you want to continue?";
extern "C" const char sCP23[] = "The GLMX has not changed its mode yet.\r\nRetry?";
