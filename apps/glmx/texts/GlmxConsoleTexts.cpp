// Orlent GLMX's HART console: its prompts and refusals, and the replies, each filled with the
// command's values in the order the console gives them.

// Prompts of the console's dialogs and the refusals before a request.
extern "C" const char sHC7[] = "Enter the tag of the transmitter to find:";
// The dialog prompts and refusals from here to sCL104 have no closing line break, while the
// console's replies further down end each line with \r\n. The extern gives these arrays external
// linkage: a plain const array at file scope is private to its own file, and a declaration
// elsewhere would find nothing to link to.
extern "C" const char sHC6a[] = "Enter the new message:";
extern "C" const char sHC11a[] = "Enter the new assembly number:";
extern "C" const char sGen1[] = "Your access level does not allow writing to the transmitter.";
// The upper limit is 2^24 - 1, the largest number that fits in the three bytes HART uses for the
// final assembly number.
extern "C" const char sCP20[] = "The assembly number must be between 0 and 16777215.";
extern "C" const char sCL104[] =
    "This transmitter has no controller option: the controller commands are not available.";
// Unlike the refusals above, this text closes its own line, as the replies do, so whatever is
// written after it starts on a new line.
extern "C" const char sHC500[] = "No transmitter answered with that tag.\r\n";

// The universal commands' replies.
extern "C" const char sHC1[] =
    "Manufacturer ID = %d\r\nDevice Type = %d\r\nPreambles = %d\r\nCommand Revision = %d\r\n"
    "Transmitter Revision = %d\r\nSoftware Revision = %d\r\nHardware Revision = %d\r\n"
    "Flags = %d\r\nDevice ID = %d\r\n";
// Both values are passed as floating point; the doubled percent sign prints one. With 12 mA on a 4
// to 20 mA loop the lines read "Loop Current = 12.00 mA" and "Percent of Range = 50.00 %".
extern "C" const char sHC3[] = "Loop Current = %.2f mA\r\nPercent of Range = %.2f %%\r\n";
extern "C" const char sHC4[] = "Loop Current = %.2f mA\r\n";
extern "C" const char sHC6[] = "Message = %s\r\n";
// All three arguments are strings, so the date must already be formatted as text before it is
// filled in.
extern "C" const char sHC10[] = "Tag = %s\r\nDescriptor = %s\r\nDate = %s\r\n";
// The number is taken as an unsigned int, so the three bytes of a reply have to be joined into one
// value first.
extern "C" const char sHC11[] = "Assembly Number = %u\r\n";

// Words the controller's replies put in their lines.
extern "C" const char sHC83[] = "On";
extern "C" const char sHC84[] = "Off";
extern "C" const char sHC85[] = "Direct";
extern "C" const char sHC86[] = "Reverse";
extern "C" const char sHC87[] = "Local";
extern "C" const char sHC88[] = "Remote";
extern "C" const char sHC154[] = "Proportional on Error";
extern "C" const char sHC155[] = "Proportional on Level";

// The transmitter's own replies.
extern "C" const char sLEVDEV1[] =
    "Maximum Level = %.2f\r\nMinimum Level = %.2f\r\nTime Full = %d min\r\n"
    "Time Empty = %d min\r\nTime Working = %d min\r\n";
// All four values print as whole numbers and must be passed as int. A floating-point argument here
// would not be converted but misread.
extern "C" const char sLEVDEV2[] =
    "Raw Level = %d\r\nSmoothed Level = %d\r\nLower Level Calibration = %d\r\n"
    "Upper Level Calibration = %d\r\n";
// The unit is a single string given second, after the serial number; the two limits and the span
// that follow are printed without repeating it.
extern "C" const char sLEVDEV3[] =
    "Sensor Serial Number = %d\r\nSensor Units = %s\r\nUpper Sensor Limit = %.2f\r\n"
    "Lower Sensor Limit = %.2f\r\nMinimum Span = %.2f\r\n";
// Each range value is followed by its own unit string, then the damping stands alone: number,
// string, number, string, number. The compiler may not notice a swapped pair, and %s would then
// take a number for a pointer.
extern "C" const char sLEVDEV4[] =
    "Upper Range Value = %.2f %s\r\nLower Range Value = %.2f %s\r\nDamping = %.2f s\r\n";
extern "C" const char sLEVDEV5[] =
    "Alarm Current = %.2f mA\r\nLow Level Alarm = %.2f %s\r\nHigh Level Alarm = %.2f %s\r\n"
    "Low Alarm Delay = %.2f s\r\nHigh Alarm Delay = %.2f s\r\n";
// Specific gravities are shown with four decimals, where levels and currents mostly have two, so
// small density differences stay visible.
extern "C" const char sLEVDEV6[] =
    "Calibration Specific Gravity = %.4f\r\nService Specific Gravity = %.4f\r\n";
extern "C" const char sLEVDEV7[] =
    "Lower Liquid Calibration SG = %.4f\r\nUpper Liquid Calibration SG = %.4f\r\n"
    "Lower Liquid Service SG = %.4f\r\nUpper Liquid Service SG = %.4f\r\n";
// The unit comes before the number in the first three lines, the reverse of the range and alarm
// replies. The order is string, number three times, then the diameter's number alone, seven
// arguments in all.
extern "C" const char sLEVDEV8[] =
    "Displacer Volume (%s) = %.2f\r\nDisplacer Weight (%s) = %.2f\r\n"
    "Displacer Length (%s) = %.2f\r\nDisplacer Diameter = %.2f\r\n";
extern "C" const char sLEVDEV9[] =
    "Specific Gravity Meter = %.4f\r\nSpecific Gravity Meter Calibration = %.4f\r\n";
// Stands in place of sLEVDEV9 when there is no meter to report. It has no conversions and needs no
// arguments.
extern "C" const char sLEVDEV9a[] = "No specific gravity meter is fitted.\r\n";
extern "C" const char sLEVDEV10[] = "Lower Signal = %.3f mA\r\nUpper Signal = %.3f mA\r\n";
extern "C" const char sLEVDEV11[] = "Zero Shift = %.2f %%\r\nReduced Span = %.2f %%\r\n";

// The fault bits of 148 and 155: FaultCode1 bits 0 to 7, FaultCode2 bits 0 to 5, FaultCode3 bits
// 0 to 7, FaultCode4 bits 0 to 6; then the text when none is set.
extern "C" const char sLEVDEV12[] = "Hall sensor failure\r\n";
extern "C" const char sLEVDEV13[] = "Level sensor out of range\r\n";
extern "C" const char sLEVDEV14[] = "Temperature sensor failure\r\n";
extern "C" const char sLEVDEV15[] = "External temperature sensor failure\r\n";
extern "C" const char sLEVDEV16[] = "Loop current readback error\r\n";
extern "C" const char sLEVDEV17[] = "Reference voltage error\r\n";
extern "C" const char sLEVDEV18[] = "Analog to digital converter failure\r\n";
extern "C" const char sLEVDEV19[] = "Supply voltage low\r\n";
// FaultCode2 starts here with bit 0. Within each byte the names rise with the bit number, so bit 3
// of this byte is sLEVDEV23. Inserting a text in the middle would break that correspondence for
// the ones after it.
extern "C" const char sLEVDEV20[] = "RAM failure\r\n";
extern "C" const char sLEVDEV21[] = "ROM checksum error\r\n";
extern "C" const char sLEVDEV22[] = "EEPROM checksum error\r\n";
extern "C" const char sLEVDEV23[] = "EEPROM write failure\r\n";
extern "C" const char sLEVDEV24[] = "Watchdog reset\r\n";
extern "C" const char sLEVDEV25[] = "Calibration data lost\r\n";
// FaultCode3 starts here with bit 0; bit 5, for example, is sLEVDEV31, "Temperature below limit".
extern "C" const char sLEVDEV26[] = "Level above high alarm\r\n";
extern "C" const char sLEVDEV27[] = "Level below low alarm\r\n";
extern "C" const char sLEVDEV28[] = "Level above upper range value\r\n";
extern "C" const char sLEVDEV29[] = "Level below lower range value\r\n";
extern "C" const char sLEVDEV30[] = "Temperature above limit\r\n";
extern "C" const char sLEVDEV31[] = "Temperature below limit\r\n";
extern "C" const char sLEVDEV32[] = "Displacer stuck\r\n";
extern "C" const char sLEVDEV33[] = "Torque tube limit reached\r\n";
// FaultCode4 starts here with bit 0 and ends at bit 6 with sLEVDEV40.
extern "C" const char sLEVDEV34[] = "Controller setpoint out of limits\r\n";
extern "C" const char sLEVDEV35[] = "Controller output saturated\r\n";
extern "C" const char sLEVDEV36[] = "Controller high alarm\r\n";
extern "C" const char sLEVDEV37[] = "Controller low alarm\r\n";
extern "C" const char sLEVDEV38[] = "Autotune failed\r\n";
extern "C" const char sLEVDEV39[] = "Sensor test failed\r\n";
extern "C" const char sLEVDEV40[] = "Configuration changed\r\n";
// Belongs to no bit: it applies when all four fault bytes have none of the listed bits set.
extern "C" const char sLEVDEV41[] = "No faults\r\n";

// The configuration flags of 138, each line by one bit (set / clear).
extern "C" const char sLEVDEV42[] = "Service: Level\r\n";
extern "C" const char sLEVDEV43[] = "Service: Interface\r\n";
extern "C" const char sLEVDEV44[] = "Mounting: Right of Displacer\r\n";
extern "C" const char sLEVDEV45[] = "Mounting: Left of Displacer\r\n";
extern "C" const char sLEVDEV46[] = "Action: Direct\r\n";
extern "C" const char sLEVDEV47[] = "Action: Reverse\r\n";
// The names with an "a" suffix interrupt the numbering, so a flag's text cannot be found by
// counting up from sLEVDEV42; each pair has to be named explicitly.
extern "C" const char sLEVDEV48[] = "Local Display: On\r\n";
extern "C" const char sLEVDEV48a[] = "Local Display: Off\r\n";
extern "C" const char sLEVDEV49[] = "Display Shows: Percent\r\n";
extern "C" const char sLEVDEV49a[] = "Display Shows: Level\r\n";
extern "C" const char sLEVDEV50[] = "Local Pushbuttons: Locked\r\n";
extern "C" const char sLEVDEV50a[] = "Local Pushbuttons: Enabled\r\n";
extern "C" const char sLEVDEV51[] = "Alarm Current: High\r\n";
extern "C" const char sLEVDEV52[] = "Alarm Current: Low\r\n";
extern "C" const char sLEVDEV53[] = "Specific Gravity Meter: Not Fitted\r\n";
extern "C" const char sLEVDEV54[] = "Specific Gravity Meter: Fitted\r\n";
// Here the "Off" text comes first, while the Local Display pair begins with "On". The order within
// a pair follows the flag's bit, not the wording, so check each pair separately before changing
// one.
extern "C" const char sLEVDEV55[] = "Controller: Off\r\n";
extern "C" const char sLEVDEV55a[] = "Controller: On\r\n";
extern "C" const char sLEVDEV56[] = "Temperature Compensation: Off\r\n";
extern "C" const char sLEVDEV57[] = "Temperature Compensation: On\r\n";
extern "C" const char sLEVDEV58[] = "External Temperature Sensor: Not Fitted\r\n";
extern "C" const char sLEVDEV59[] = "External Temperature Sensor: Fitted\r\n";
extern "C" const char sLEVDEV60[] = "Smart Smoothing: Off\r\n";
extern "C" const char sLEVDEV61[] = "Smart Smoothing: On\r\n";
// The line frequency also sets the time one smoothing count stands for, as sLDIAG10 shows: 320
// counts are 32 seconds at 60 Hz (0.1 s each) and 38.4 seconds at 50 Hz (0.12 s each).
extern "C" const char sLEVDEV62[] = "Line Frequency: 60 Hz\r\n";
extern "C" const char sLEVDEV63[] = "Line Frequency: 50 Hz\r\n";
extern "C" const char sLEVDEV64[] = "Write Protection Jumper: Off\r\n";
extern "C" const char sLEVDEV65[] = "Write Protection Jumper: On\r\n";

// The chamber and option bytes of 142.
extern "C" const char sLEVDEV66[] = "Chamber: ";
// The chamber and connection values have no line break, and neither do their labels, so label and
// value join on one line and the break must be added after the value.
extern "C" const char sLEVDEV67[] = "None";
extern "C" const char sLEVDEV68[] = "Unknown";
extern "C" const char sLEVDEV69[] = "Process Connection: ";
extern "C" const char sLEVDEV70[] = "None";
extern "C" const char sLEVDEV71[] = "1 1/2 in. Screwed";
extern "C" const char sLEVDEV72[] = "2 in. Screwed";
extern "C" const char sLEVDEV73[] = "1 1/2 in. Socket Weld";
extern "C" const char sLEVDEV74[] = "2 in. Socket Weld";
extern "C" const char sLEVDEV75[] = "1 1/2 in. Flanged 150 lb";
extern "C" const char sLEVDEV76[] = "2 in. Flanged 150 lb";
extern "C" const char sLEVDEV77[] = "1 1/2 in. Flanged 300 lb";
extern "C" const char sLEVDEV78[] = "2 in. Flanged 300 lb";
extern "C" const char sLEVDEV79[] = "1 1/2 in. Flanged 600 lb";
extern "C" const char sLEVDEV80[] = "2 in. Flanged 600 lb";
extern "C" const char sLEVDEV81[] = "Top Mounted Flange";
extern "C" const char sLEVDEV82[] = "Special";
// From here the layout changes: a heading on its own line, then one line for each option, indented
// by three spaces and closed by its own break. Several options can therefore follow one heading.
extern "C" const char sLEVDEV83[] = "Chamber Options:\r\n";
extern "C" const char sLEVDEV84[] = "   None\r\n";
extern "C" const char sLEVDEV85[] = "   Drain Connection\r\n";
extern "C" const char sLEVDEV86[] = "   Vent Connection\r\n";
// The text between this one and the vent connection, sLEVDEV87, is defined in GlmxReportTexts.cpp.
// Defining it here as well would give the linker two definitions of one name.
extern "C" const char sLEVDEV88[] = "   Gauge Glass Connections\r\n";
extern "C" const char sLEVDEV89[] = "Displacer Options:\r\n";
extern "C" const char sLEVDEV90[] = "   Stainless Steel Displacer\r\n";
extern "C" const char sLEVDEV91[] = "   Heat Extension\r\n";
extern "C" const char sLEVDEV92[] = "   Stem Extension\r\n";
extern "C" const char sLEVDEV93[] = "Torque Tube Options:\r\n";
extern "C" const char sLEVDEV94[] = "   Inconel Torque Tube\r\n";
extern "C" const char sLEVDEV95[] = "   Special\r\n";
extern "C" const char sLEVDEV96[] = "   Thin Wall Torque Tube\r\n";
extern "C" const char sLEVDEV97[] = "Housing Options:\r\n";
extern "C" const char sLEVDEV98[] = "   Standard\r\n";
extern "C" const char sLEVDEV99[] = "   Explosion Proof\r\n";
extern "C" const char sLEVDEV100[] = "   Intrinsically Safe\r\n";
extern "C" const char sLEVDEV101[] = "   Remote Display\r\n";
extern "C" const char sLEVDEV102[] = "   Stainless Steel Housing\r\n";
extern "C" const char sLEVDEV103[] = "Electronics Options:\r\n";
extern "C" const char sLEVDEV104[] = "   Local Display\r\n";
extern "C" const char sLEVDEV105[] = "   Level Controller\r\n";
extern "C" const char sLEVDEV106[] = "   External Temperature Sensor\r\n";
extern "C" const char sLEVDEV107[] = "   Specific Gravity Meter\r\n";

// Variables, the primary variable and the controller's replies.
extern "C" const char sLEVDEV108[] =
    "Level = %.2f %s\r\nCircuit Temperature = %.1f %s\r\nProcess Temperature = %.1f %s\r\n";
// The same three lines as sLEVDEV108 plus the setpoint, so it takes eight arguments instead of
// six, each number followed by its unit.
extern "C" const char sLEVDEV109[] =
    "Level = %.2f %s\r\nCircuit Temperature = %.1f %s\r\nProcess Temperature = %.1f %s\r\n"
    "Setpoint = %.2f %s\r\n";
extern "C" const char sLEVDEV110[] = "Level = %.2f %s\r\n";
extern "C" const char sLEVDEV111[] = "Initial Setpoint = %.2f %s\r\nPeriod = %.2f s\r\n";
extern "C" const char sLEVDEV112[] = "Low Setpoint = %.2f %s\r\nHigh Setpoint = %.2f %s\r\n";
// The types are mixed: gain and integral time are floating point, while derivative time,
// derivative gain and beta are int.
extern "C" const char sLEVDEV113[] =
    "Gain = %.2f\r\nIntegral Time = %.1f s\r\nDerivative Time = %d\r\nDerivative Gain = %d\r\n"
    "Beta = %d\r\n";
extern "C" const char sLEVDEV114[] =
    "Low Setpoint Limit = %.2f %s\r\nHigh Setpoint Limit = %.2f %s\r\n";
extern "C" const char sLEVDEV115[] = "Low Alarm = %.2f %s\r\nHigh Alarm = %.2f %s\r\n";
// In the first line %%/s prints as a rate, so 5 gives "Output Rate Limit = 5.00 %/s".
extern "C" const char sLEVDEV116[] =
    "Output Rate Limit = %.2f %%/s\r\nReset Bias = %.2f %%\r\nDead Band = %.2f %%\r\n";
// This line and the four other controller lines with %s take one of the words from sHC83 to
// sHC155. The word must suit the line: On or Off here, Direct or Reverse for the action, Local or
// Remote for the setpoint source.
extern "C" const char sLEVDEV117[] = "Setpoint Tracking: %s\r\n";
extern "C" const char sLEVDEV119[] = "Ratio Control: %s\r\n";
extern "C" const char sLEVDEV120[] = "Controller Action: %s\r\n";
extern "C" const char sLEVDEV121[] = "Setpoint Source: %s\r\n";
extern "C" const char sLEVDEV122[] = "Algorithm: %s\r\n";
extern "C" const char sLEVDEV123[] = "Ratio Gain = %.3f\r\nRatio Bias = %.3f\r\n";
