// The device report's texts of this program beside the positioners' shared ones.

// The local buttons' lock level (its number is put in place of %d).
extern "C" const char sCL5_72[] = "Level %d";
