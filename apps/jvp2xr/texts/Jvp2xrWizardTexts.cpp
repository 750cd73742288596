// Orlent JVP II XR's texts of the Setup Wizard: nothing chosen, and the confirmation's heading and
// one line per chosen step.

extern "C" const char sWiz2[] = "Choose at least one step before pressing Apply.";
extern "C" const char sWiz3[] = "The following steps will be performed:\r\n";
extern "C" const char sWiz4[] = " - Set Tag and Descriptor\r\n";
extern "C" const char sWiz5[] = " - Set Air Action\r\n";
extern "C" const char sWiz6[] = " - Calibrate Travel\r\n";
extern "C" const char sWiz7[] = " - Autotune\r\n";
