// Orlent JVp4000's texts of the Calibrate page and the Advanced Tuning dialog.

// The Calibrate page's Tools and context menus.
extern "C" const char sCL5_12[] = "Run Find Stops";
extern "C" const char sCL5_13[] = "Open Stop Adjustment";
extern "C" const char sCL5_14[] = "Run Auto Tune";
extern "C" const char sCL5_17[] = "Set Mid Scale";
extern "C" const char sCL5_22[] = "Reset to Factory";

// Reset to Factory: the question before command 183 and the notice after it.
extern "C" const char sCL5_81[] =
    "All configuration and calibration of the positioner will be set back to the factory "
    "defaults. Continue?";
extern "C" const char sCL5_82[] =
    "The reset to factory defaults was sent. Calibrate and configure the positioner before "
    "using it.";

// Before the valve moves for find stops or auto tune, a small integral term before auto tune,
// and the supply-pressure prompt.
extern "C" const char sCMON1b[] =
    "The valve will move. Make sure the process is safe, then press OK.";
extern "C" const char sCL2_19[] =
    "The integral term I is very small; the tuning may take long. Continue?";
extern "C" const char sCL5_79[] = "Supply pressure";

// Signal calibration: the question before it, the notice after it, the low and high windows and
// a raw signal out of range.
extern "C" const char sCL5_85[] =
    "The input signal will be calibrated. Apply the signal to the device, then press OK.";
extern "C" const char sCL5_84[] = "The calibration is done.";
extern "C" const char sSIG6[] = "The low signal value must be between 3.5 and 8 mA.";
extern "C" const char sSIG10[] = "The high signal value must be between 16 and 21 mA.";
extern "C" const char sSIG8[] = "The raw signal is out of range: check the applied signal.";

// The tuning parameters' checks of the Calibrate page and the Advanced Tuning dialog.
extern "C" const char sCL2_3[] = "P must be between 0 and 5000.";
extern "C" const char sCL2_4[] = "I must be between 0 and 1000.";
extern "C" const char sCL2_5[] = "D must be between 0 and 200.";
extern "C" const char sCL2_6[] = "Padj must be between -3000 and 3000.";
extern "C" const char sCL2_18[] = "P + Padj must be at least 10.";
extern "C" const char sCL2_7[] = "Beta must be between -9 and 9.";
extern "C" const char sCL2_8[] = "The dead zone must be between 0 and 5 %.";
extern "C" const char sCL2_9[] = "The position compensation coefficient must be between 2 and 20.";
extern "C" const char sCL2_10a[] = "The stroke time must be between 0 and 250 s.";
