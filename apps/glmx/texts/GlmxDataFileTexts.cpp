// Orlent GLMX's texts of the device data file: the Monitor's Save and Restore GLMX Data and the
// file's checks on loading.

extern "C" const char sCL102[] =
    "The GLMX's configuration and calibration data will be saved to a file.\r\nPress OK to "
    "choose the file.";
extern "C" const char sCL103[] =
    "The GLMX's configuration and calibration will be overwritten by the file's.\r\nPress OK to "
    "choose the file.";
extern "C" const char sAP9[] =
    "The file is not a GLMX device data file.\r\nPlease choose another file.";
extern "C" const char sAP10[] =
    "The file was saved from a GLMX of another hardware or transmitter revision.\r\nThe data "
    "will be loaded anyway.";
