// Orlent Pallas's texts of the Maintenance and Check pages.

// Reset to Factory: its menu item, the question before command 183 and the notice after it.
extern "C" const char sCL5_22[] = "Reset to Factory...";
extern "C" const char sCL5_81[] =
    "All configuration of the adapter will be set back to the factory defaults. Continue?";
extern "C" const char sCL5_82[] =
    "The reset to factory defaults was sent. Check the configuration before using the adapter.";

// The Check page's menu items, the I/P value out of range, and the question before the valve
// moves.
extern "C" const char sCL5_43[] = "Set I/P";
extern "C" const char sCL5_44[] = "UnSet I/P";
extern "C" const char sCL5_15[] = "Full Open";
extern "C" const char sCL5_16[] = "Full Closed";
extern "C" const char sCL5_78[] = "The I/P value must be between 500 and 65000.";
extern "C" const char sCMON1b[] =
    "The valve will move. Make sure the process is safe, then press OK.";

// The positioner procedures: a small integral term before auto tune, the supply-pressure prompt,
// a setpoint out of range, the question before the signal calibration, a calibration done, the
// signal and raw-signal windows.
extern "C" const char sCL2_19[] =
    "The integral term I is very small; the tuning may take long. Continue?";
extern "C" const char sCL5_79[] = "Supply pressure";
extern "C" const char sQ2MON8[] = "The setpoint must be between -5 and 160 %.";
extern "C" const char sCL5_85[] =
    "The input signal will be calibrated. Apply the signal to the device, then press OK.";
extern "C" const char sCL5_84[] = "The calibration is done.";
extern "C" const char sSIG6[] = "The low signal value must be between 3.5 and 8 mA.";
extern "C" const char sSIG10[] = "The high signal value must be between 16 and 21 mA.";
// The pressure calibration value out of range: the units text, then the maximum.
extern "C" const char sSIG15[] = "The pressure value in %s must be between 0 and %g.";
extern "C" const char sSIG8[] = "The raw signal is out of range: check the applied signal.";

// The tuning parameters' checks of the Advanced Tuning dialog and the Live Tuning Wizard.
extern "C" const char sCL2_3[] = "P must be between 0 and 5000.";
extern "C" const char sCL2_4[] = "I must be between 0 and 1000.";
extern "C" const char sCL2_5[] = "D must be between 0 and 200.";
extern "C" const char sCL2_6[] = "Padj must be between -3000 and 3000.";
extern "C" const char sCL2_18[] = "P + Padj must be at least 10.";
extern "C" const char sCL2_7[] = "Beta must be between -9 and 9.";
extern "C" const char sCL2_8[] = "The dead zone must be between 0 and 5 %.";
extern "C" const char sCL2_9[] = "The position compensation coefficient must be between 2 and 20.";
extern "C" const char sCL2_10a[] = "The stroke time must be between 0 and 250 s.";
