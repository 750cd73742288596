#pragma once
// The command area's raise helper and its log writer: the message is formatted, logged at ERROR
// and a CKvHartException of the code is thrown by value.

#include <cstdint>

class CKvLogging;

namespace kv::hartcmds {

CKvLogging& CommandLog();

[[noreturn]] void RaiseHartError(std::int32_t code, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

}  // namespace kv::hartcmds
