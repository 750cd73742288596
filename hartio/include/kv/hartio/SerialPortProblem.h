#pragma once
// Why a COM port does not open, for the message a program shows after the server's
// OpenComPort failed: the port's device (from the [Ports] mapping) and the reason, such as
// "COM3 (/dev/ttyS2): Permission denied" or "COM1 (/dev/pts/4) is in use by process 4711
// (minicom)". It looks at the port again, so call it right after the failure. Any thread.

#include <string>

namespace kv::hartio {

std::string SerialPortProblem(int comPort);

}  // namespace kv::hartio
