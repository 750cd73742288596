// The output switch functions of the positioners' device report, for the programs that take the
// report's table as it is.

// Functions of the output switches by the device's code, one a line.
extern "C" const char sHC200[] =
    "Always Normal Position\nFailsafe\nReset\nPosition Error\nTight Shutoff Active\n"
    "Position Low Limit\nPosition Upper Limit\nManual Mode";
