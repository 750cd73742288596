// Orlent Pallas's texts of the Maintenance and Check pages.

// Reset to Factory: its menu item, the question before command 183 and the notice after it.
extern "C" const char sCL5_22[] = "Reset to Factory...";
extern "C" const char sCL5_81[] =
    "All configuration of the adapter will be set back to the factory defaults. Continue?";
extern "C" const char sCL5_82[] =
    "The reset to factory defaults was sent. Check the configuration before using the adapter.";
