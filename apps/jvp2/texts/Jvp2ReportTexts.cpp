// The device report's texts of this program beside the positioners' shared ones.

// Asked before the device report (OK goes on, Cancel ends it).
extern "C" const char sAP4a[] =
    "The device report reads the positioner's data and opens the report in the word processor. "
    "Continue?";
// The local buttons' lock level (its number is put in place of %d).
extern "C" const char sCL5_72[] = "Level %d";
