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
