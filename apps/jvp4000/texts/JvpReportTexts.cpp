// The report's texts of this program beside the positioners' shared ones.

// A file that cannot be opened or created (with its cause number).
extern "C" const char sAP5[] = "The file could not be opened or created (cause %d).";
