#pragma once
// The texts a connection scan shows when the connection gives up: by the code of the device
// exception, or for a failed server call. Pure functions; any thread.

#include <string>

namespace kv::launcher {

std::string DeviceExceptionText(int code, const std::string& message);
// `serverName` is the server's name for a connection through another server, else empty.
std::string ServerErrorText(const std::string& error, const std::string& serverName);

}  // namespace kv::launcher
