// The launcher's own texts, beside the framework texts every library carries.

extern "C" {
// A const at namespace scope is private to its source file in C++ unless it is declared extern, so
// the keyword is what lets other files link to these texts by name. With C linkage the plain name
// is the symbol: a renamed text breaks its users at link time, and a second definition of the same
// name clashes.
extern const char sLG1[] = "The user file is damaged. Ask your administrator for a new one.";
// One text for both causes, in line with the login, which gives the same NoSuchUser result for an
// unknown name and a wrong password.
extern const char sLG2[] = "Unknown user name or wrong password.";
extern const char sLG5[] = "The user file is missing. Ask your administrator to set up users.";
extern const char sDL5_2a[] = "About Orlent...";
extern const char sDL5_2[] = "Help";
extern const char sAP120[] = "Orlent runs in offline mode.";
extern const char sDev100[] = "Address";
extern const char sDev101[] = "Tag";
extern const char sDev102[] = "Descriptor";
extern const char sDev103[] = "Mfr";
extern const char sDev104[] = "Type";
extern const char sDev105[] = "Device ID";
extern const char sDev106[] = "Enter the tag to find:";
extern const char sDev107[] = "No device with this tag is listed.";
extern const char sDev108[] = "Offline configuration";
extern const char sDev19[] = "The device application could not be started.";
extern const char sDev20[] = "Select a device in the list first.";
extern const char sDev21[] = "The device reports an error in its status.";
extern const char sDev22[] = "The device is in burst mode. Switch burst mode off first.";
extern const char sDev23[] = "Burst mode cannot be controlled through a multiplexer.";
extern const char sDevl2[] = "The device list file could not be created.";
extern const char sDevl3[] = "No device found";
extern const char sDevl4[] = "Save this device list to the device list file?";
extern const char sDevl5[] = "Not enough memory to read the device list file.";
extern const char sDevl6[] = "The device list file could not be read completely.";
extern const char sDevN_1[] = "A device application is still running. Close it first.";
extern const char sMuxs1[] = "The multiplexer did not answer.";
extern const char sDL5_1[] = "Set Options";
extern const char sDL5_3[] = "Burst Mode Control";
extern const char sDL5_4[] = "Mux Setup";
extern const char sDL5_5[] = "Mux Reset";
// A file dialog filter: label and pattern alternate, separated by bars, and two bars end the list.
// The "(*.dev)" is only shown to the user; the "*.dev" behind the bar does the filtering.
extern const char sMuxo1[] = "Device list files (*.dev)|*.dev|All files (*)|*||";
}
