// Orlent JVP's texts of the Setup Wizard (nothing chosen; the confirmation's heading and one line
// per chosen step) and of the Setup Progress runner (the automatic tuning's failure heading and
// the reasons of its result codes 45, 55, 66 and 77; a device procedure that would not stop).

extern "C" const char sWiz2[] = "Choose at least one step before pressing Apply.";
extern "C" const char sWiz3[] = "The following steps will be performed:\r\n";
extern "C" const char sWiz4[] = " - Set Tag and Descriptor\r\n";
extern "C" const char sWiz5[] = " - Set Air Action\r\n";
extern "C" const char sWiz6[] = " - Calibrate Travel\r\n";
extern "C" const char sWiz7[] = " - Autotune\r\n";

extern "C" const char sCL2_15[] = "Automatic PID tuning failed. ";
extern "C" const char sCL2_12[] = "The valve did not move far enough during the tuning.";
extern "C" const char sCL2_13[] = "The valve did not settle during the tuning.";
extern "C" const char sCL2_14[] = "The supply pressure is too low for the tuning.";
extern "C" const char sCL2_16[] = "The valve moved too slowly; the tuning was stopped.";
extern "C" const char sWAIT1[] =
    "The positioner did not stop its procedure. Wait until it has finished before going on.";
