/*
 * Builds user messages by fitting the caller's detail text into fixed sentences, with a general
 * sentence for the cases that have no text of their own.
 */
#include "core/ScanErrorText.h"

namespace kv::launcher {

// Only codes 4 and 5 use `message`: "COM3" with code 4 gives "Found a device at COM3.", while code
// 5 puts it on the first line.
std::string DeviceExceptionText(int code, const std::string& message) {
    switch (code) {
    case 1:
        return "The Mux found was not the expected type.\nPlease change the setting.";
    case 2:
        return "The Mux responded BUSY.\nPlease try again later.";
    case 3:
        return "Found a device, but could not connect to it\nbecause the master gender setting "
               "may be incompatible.\nPlease change the setting.";
    case 4:
        return "Found a device at " + message + ".\nThe device may be disconnected.";
    case 5:
        return message + "\nPlease change the protocol.";
    default:
        return "Unknown error occurred.";
    }
}

std::string ServerErrorText(const std::string& error, const std::string& serverName) {
    if (!serverName.empty()) {
        return "Server named " + serverName + " had communications error: \n" + error;
    }
    return "Server communications error occurred: \n" + error;
}

}  // namespace kv::launcher
