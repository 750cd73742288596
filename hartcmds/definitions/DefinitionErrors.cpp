/*
 * Formats definition errors into exceptions and throws them, with or without a log line first, and
 * answers whether the shared log would write a given level.
 */
#include "definitions/DefinitionErrors.h"

#include <cstdarg>
#include <cstdio>

#include "kv/hartcmds/support/CKvLogging.h"
#include "kv/hartcmds/support/CKvXmlException.h"
#include "kv/hartcmds/support/RaiseLogged.h"

namespace kv::hartcmds {

namespace {

// Text beyond kMaxMessageLength is cut off. The finished text then goes through "%s", so a percent
// sign that came from the XML is not taken as a format directive.
CKvXmlException Formatted(std::int32_t code, const char* format, va_list args) {
    char text[CKvDbException::kMaxMessageLength + 1];
    std::vsnprintf(text, sizeof text, format, args);
    CKvXmlException error(code);
    error.Format("%s", text);
    return error;
}

}  // namespace

CKvLogging& DefinitionLog() {
    return *CKvLogging::Instance(true);
}

bool DefinitionLogWrites(int level) {
    // At kLogNone nothing is written, whatever the level asked for.
    const int traceLevel = DefinitionLog().GetTraceLevel();
    return traceLevel > kLogNone && level <= traceLevel;
}

void RaiseXmlError(std::int32_t code, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const CKvXmlException error = Formatted(code, format, args);
    // Must precede the raise, which does not return.
    va_end(args);
    RaiseLogged(error);
}

void RaiseXmlErrorUnlogged(std::int32_t code, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const CKvXmlException error = Formatted(code, format, args);
    va_end(args);
    throw error;
}

}  // namespace kv::hartcmds
