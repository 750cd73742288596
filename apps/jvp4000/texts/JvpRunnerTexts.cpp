// Orlent JVp4000's texts of the set-up task runner and the automatic PID tuning.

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
