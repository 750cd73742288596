// Orlent Pallas's own texts, beside the framework texts every program library carries.

// Status row of the main sheet: the communication lamp's name, the Exit and Help buttons.
extern "C" const char sBASE1[] = "Change Mode";
extern "C" const char sBASE2[] = "Communication";
extern "C" const char sBASE3[] = "Exit";
extern "C" const char sBASE4[] = "Help";

// Trend page commands and the detached trend window's button.
extern "C" const char sCL5_76[] = "Refresh";
extern "C" const char sCL5_77[] = "Stop";
extern "C" const char sCL5_86[] = "Open Trend Data File...";
extern "C" const char sCL5_87[] = "Save Trend Data File...";
extern "C" const char sCL5_28[] = "Detach Trend";
extern "C" const char sCL5_23[] = "Help";
extern "C" const char sTREND1[] = "Attach";

// Leaving setup mode with changes on the Configure or Maintenance page.
extern "C" const char sCL5_42[] = "Write the changes to the device before leaving Setup mode?";

// Reports: the template cannot be read, the report program cannot be started (missing; not
// runnable), and a file that cannot be opened or created (with its cause number).
extern "C" const char sRP1_1[] =
    "The report template could not be opened. Choose a template in Report Setup.";
extern "C" const char sRP1_2[] =
    "The report program was not found. Choose the program in Report Setup.";
extern "C" const char sRP1_3[] =
    "The report program could not be started: it is not a program this system can run.";
extern "C" const char sAP5[] = "The file could not be opened or created (cause %d).";
// Diagnostic data files (a file that cannot be opened is sAP5 above): a file of another
// generation or without the data marker, a file of another device, and the file dialog's filter.
extern "C" const char sAP6[] =
    "This is not a diagnostic data file of this program; the data cannot be added to it.";
extern "C" const char sAP8[] =
    "This diagnostic data file belongs to another device; the data cannot be added to it.";
extern "C" const char sDG32[] = "Diagnostic Data Files (*.dgn)|*.dgn|All Files (*.*)|*.*||";
// The record picker with nothing chosen.
extern "C" const char sDG21[] = "Please select a record first.";

// The Overview's synchronisation: a device this program does not serve, and more status waiting.
extern "C" const char sHC401[] =
    "The connected device is not a PALLAS or LANCET adapter. The program ends.";
extern "C" const char sQ2MON4[] = "More status available: see the Status page.";

// The Overview's mode changes: a mode not reached after its polls, leaving normal mode, and the
// bumpless transfer's warnings.
extern "C" const char sCL5_36[] = "The device did not change to Normal mode.";
extern "C" const char sCL5_39[] = "The device did not change to Setup mode.";
extern "C" const char sCL5_40[] = "The device did not change to Manual mode.";
extern "C" const char sNOR1[] =
    "The valve will stop following the input signal. Make sure the process is safe, then press OK.";
extern "C" const char sWARNING1[] =
    "The position rate limit is active: the valve moves to the set point at the limited rate.";
extern "C" const char sWARNING2[] =
    "The position rate limit is active and slower than the bumpless speed: the transfer takes longer.";
extern "C" const char sQ2MON7[] =
    "Bumpless transfer is running. Use Cancel Transfer in the pop-up menu to end it.";

// The Overview's context menu and its Tools menu, and the save command's notice.
extern "C" const char sCL5_33[] = "Reset...";
extern "C" const char sCL5_34[] = "Report Setup...";
extern "C" const char sCL5_35[] = "Report...";
extern "C" const char sCL5_27[] = "Save PALLAS Data...";
extern "C" const char sCL5_27b[] = "Restore PALLAS Data...";
extern "C" const char sMenu_1[] = "Update Configured Data";
extern "C" const char sAP1[] = "Saving PALLAS memory to a file will take about 20 Seconds.";
extern "C" const char sAP1a[] = "The device data were saved.";
// Device data files: a file saved from another revision of the adapter, and the restore's note.
extern "C" const char sAP10[] =
    "The file was saved from a device of another hardware or transmitter revision. Its data are "
    "loaded all the same; check them before writing them to the device.";
extern "C" const char sAP2[] = "Restoring PALLAS memory from a file will take about 20 Seconds.";

// The HART command console: a user level too low to write, the input prompts, an assembly
// number out of range, and the texts of the commands answered through resource formats.
extern "C" const char sGen1[] = "Your user level does not allow this command.";
extern "C" const char sHC7[] = "Tag to look for";
extern "C" const char sHC6a[] = "Message (up to 32 characters)";
extern "C" const char sHC11a[] = "Final assembly number";
extern "C" const char sCF3_19[] = "The assembly number must be between 0 and 16777215.";
// The Configure page's positioner fields: the checks before they are stored, in their order
// (the refused characters and the date come from the framework's texts), and the texts cut to
// their field.
extern "C" const char sCF3_13[] = "The transfer time must be between 1 and 255.";
extern "C" const char sCF2_6[] = "The position error band must be between 0.5 and 200 %.";
extern "C" const char sCF2_3[] = "Time 1 must be between 0 and 327 seconds.";
extern "C" const char sCF3_9[] = "The tight shutoff value must be between -0.99 and 19.99 %.";
extern "C" const char sCF3_11[] = "The lower position limit must be between -10 and 50 %.";
extern "C" const char sCF3_12[] = "The upper position limit must be between 10 and 110 %.";
extern "C" const char sCF3_12a[] = "The upper position limit must be above the lower limit.";
extern "C" const char sCF3_12b[] = "The rate limit must be between 0.8 and 100.1 %/s.";
extern "C" const char sCF3_14[] = "The polling address must be between 0 and 15.";
extern "C" const char sCF3_10[] = "The near closed value must be between 0 and 20 %.";
extern "C" const char sCF3_15[] = "The value of switch %d must be between -100 and 200 %%.";
extern "C" const char sCL1_5[] = "The high input signal must be at least 5 mA above the low signal.";
extern "C" const char sCL1_6[] = "The low input signal must be between 3.8 and 14 mA.";
extern "C" const char sCL1_7[] = "The high input signal must be between 8 and 20.2 mA.";
// The valve ends the I/O Configure dialog names at the low and the high input signal.
extern "C" const char sCL1_1[] = "CLOSED";
extern "C" const char sCL1_2[] = "OPEN";
extern "C" const char sCF3_16[] = "The tag is longer than 8 characters; it is cut to 8.";
extern "C" const char sCF3_17[] = "The descriptor is longer than 16 characters; it is cut to 16.";
extern "C" const char sCF3_18[] = "The message is longer than 32 characters; it is cut to 32.";

// Every value is handed over as text (%s).
extern "C" const char sHC3[] = "Loop Current=%s mA\r\nPercent of Range=%s %%\r\n";
extern "C" const char sHC6[] = "Message=%s\r\n";
extern "C" const char sHC10[] = "Tag=%s\r\nDescriptor=%s\r\nDate=%s\r\n";
extern "C" const char sHC11[] = "Final Assembly Number=%s\r\n";
// Read ID from Tag: the identity of the device that carries the tag, and a refused request.
extern "C" const char sHC1[] =
    "Mfg ID=%s\r\nMfg Device Type=%s\r\nNumber Preambles=%s\r\nUniversal Command Revision=%s\r\n"
    "Hardware Revision=%s\r\nTransmit Command Revision=%s\r\nSoftware Revision=%s\r\n"
    "Device Function Flag=%s\r\nDevice ID=%s\r\n";
extern "C" const char sHC500[] = "The device refused the request (response code not 0).\r\n";
