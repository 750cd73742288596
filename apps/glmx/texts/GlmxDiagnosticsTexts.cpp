// Orlent GLMX's texts of the Transmitter Diagnostics page: the questions before the sensor test
// and the reset of the continuous data, the results of the sensor test and the autotune, the
// ranges of the smoothing coefficients and the missing specific-gravity meter. The Running
// Procedure texts (sLDIAG2, sLDIAG7) are with the program's own texts.

extern "C" const char sLDIAG1[] =
    "The sensor test takes the GLMX off line for a while: its output does not follow the level.\r\n"
    "Make sure the loop is in manual control. Continue?";
extern "C" const char sLDIAG3[] = "Sensor test failed: the sensor does not respond.";
extern "C" const char sLDIAG4[] = "Sensor test failed: the sensor reading is out of range.";
extern "C" const char sLDIAG5[] = "Sensor test passed.";
extern "C" const char sLDIAG6[] =
    "The continuous diagnostic data will be reset in the device. Continue?";
extern "C" const char sLDIAG8[] = "W Integ. must lie between 0.1 and 32 seconds.";
extern "C" const char sLDIAG9[] = "DZ Integ. must lie between 0.01 and 10 %.";
extern "C" const char sLDIAG10[] =
    "W Val is out of range: it must give 1 to 320 counts (0.1 to 32 seconds at 60 Hz, 0.12 to "
    "38.4 seconds at 50 Hz).";
extern "C" const char sHC295[] = "Autotune failed. The smoothing coefficients are unchanged.";
extern "C" const char sHC295a[] = "Autotune completed. The new smoothing coefficients are shown.";
extern "C" const char sDIAG100[] = "This GLMX has no specific gravity meter.";
