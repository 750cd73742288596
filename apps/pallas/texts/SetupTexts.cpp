// Orlent Pallas's texts of the set-up runner and the Setup Wizard.

// AutoTune: the failure heading and the tuning's result codes 55, 66, 77, 45 and 46.
extern "C" const char sCL2_15[] = "Automatic PID tuning failed. ";
extern "C" const char sCL2_12[] = "The valve did not move far enough during the tuning.";
extern "C" const char sCL2_13[] = "The valve did not settle during the tuning.";
extern "C" const char sCL2_14[] = "The supply pressure is too low for the tuning.";
extern "C" const char sCL2_16[] = "The valve moved too slowly; the tuning was stopped.";
extern "C" const char sCL2_17[] = "The valve moved too fast; the tuning was stopped.";

// A device procedure that would not stop after ten abort commands.
extern "C" const char sWAIT1[] =
    "The device did not stop its procedure. Wait until it has finished before going on.";

// The Setup Wizard: nothing chosen, the confirmation's heading and its tag line.
extern "C" const char sWiz2[] = "Choose at least one step before pressing Apply.";
extern "C" const char sWiz3[] = "The following steps will be performed:\r\n";
extern "C" const char sWiz4[] = " - Set Tag and Descriptor\r\n";
