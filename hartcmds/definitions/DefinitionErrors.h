#pragma once
// The definition area's raise helpers and its log writer. Messages are formatted first; a
// logged raise writes the message at ERROR before it throws the exception by value.

#include <cstdint>

class CKvLogging;

namespace kv::hartcmds {

CKvLogging& DefinitionLog();
// Whether the log writes lines of this level: a line whose text takes work to build (a list
// joined) is built only then.
bool DefinitionLogWrites(int level);

[[noreturn]] void RaiseXmlError(std::int32_t code, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
// The nesting-limit refusal is thrown without a log line.
[[noreturn]] void RaiseXmlErrorUnlogged(std::int32_t code, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

}  // namespace kv::hartcmds
