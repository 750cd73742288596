// The device report's texts: its messages and the values of keywords that do not apply or that
// only the report names.

// The template cannot be read, the report program cannot be started (missing; not runnable), the
// report file cannot be written (with the cause number).
extern "C" const char sRP1_1[] =
    "The report template could not be opened. Choose a template in Report Setup.";
extern "C" const char sRP1_2[] =
    "The report program was not found. Choose the program in Report Setup.";
extern "C" const char sRP1_3[] =
    "The report program could not be started: it is not a program this system can run.";
extern "C" const char sAP5[] = "The file could not be opened or created (cause %d).";

// A specific gravity of the other service, and a value the transmitter does not have.
extern "C" const char sREPORT1[] = "N/A (other service)";
extern "C" const char sCP19[] = "N/A";

// The display language and a mode number the transmitter does not know.
extern "C" const char sCF3_3[] = "English";
extern "C" const char sCF3_4[] = "French";
extern "C" const char sCF3_8[] = "Unknown";

// The chamber's connections of both kinds (the others are the console's).
extern "C" const char sLEVDEV87[] = "   Drain and Vent Connections\r\n";
