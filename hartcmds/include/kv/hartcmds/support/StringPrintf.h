#pragma once
// printf-style formatting into a string that grows to fit, always in the "C" locale so that
// numbers look the same whatever locale the host program set.

#include <cstdarg>
#include <string>

namespace kv::hartcmds {

std::string StringPrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string VStringPrintf(const char* format, va_list args);

}  // namespace kv::hartcmds
