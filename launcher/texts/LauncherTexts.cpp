// The launcher's own texts, beside the framework texts every library carries.

extern "C" {
extern const char sLG1[] = "The user file is damaged. Ask your administrator for a new one.";
extern const char sLG2[] = "Unknown user name or wrong password.";
extern const char sLG5[] = "The user file is missing. Ask your administrator to set up users.";
extern const char sDL5_2a[] = "About Orlent...";
extern const char sDL5_2[] = "Help";
extern const char sAP120[] = "Orlent runs in offline mode.";
extern const char sMuxo1[] = "Device list files (*.dev)|*.dev|All files (*)|*||";
}
