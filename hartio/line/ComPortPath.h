#pragma once
// Which device a port number opens: key "COM<n>" of section [Ports] in KVSettings.ini, else the
// n-th standard serial port (/dev/ttyS<n-1>). Tests map a port number to a pseudo-terminal the
// same way.

#include <string>

namespace kv::hartio {

std::string ComPortPath(int port);

}  // namespace kv::hartio
