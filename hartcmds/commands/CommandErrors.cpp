/*
 * Gives the command code its log and one way to raise a formatted, logged error.
 */
#include "commands/CommandErrors.h"

#include <cstdarg>
#include <cstdio>

#include "kv/hartcmds/support/CKvHartException.h"
#include "kv/hartcmds/support/CKvLogging.h"
#include "kv/hartcmds/support/RaiseLogged.h"

namespace kv::hartcmds {

CKvLogging& CommandLog() {
    return *CKvLogging::Instance(true);
}

void RaiseHartError(std::int32_t code, const char* format, ...) {
    // vsnprintf cuts a longer message to fit and still ends it with a zero byte.
    char text[CKvDbException::kMaxMessageLength + 1];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    CKvHartException error(code);
    // The finished text goes in as an argument, so a '%' inside it is not read as a format again.
    error.Format("%s", text);
    RaiseLogged(error);
}

}  // namespace kv::hartcmds
