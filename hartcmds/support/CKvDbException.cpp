/*
 * Carries an error code with an optional printf-style message. The constructors set the code, and
 * Format replaces only the message. Both formatting paths cut the text to kMaxMessageLength.
 */
#include "kv/hartcmds/support/CKvDbException.h"

#include <cstdarg>

#include "kv/hartcmds/support/StringPrintf.h"

namespace {

std::string CutMessage(std::string text) {
    // A text of exactly kMaxMessageLength characters is kept whole; only what lies beyond is
    // dropped.
    if (text.size() > CKvDbException::kMaxMessageLength) {
        text.resize(CKvDbException::kMaxMessageLength);
    }
    return text;
}

}  // namespace

CKvDbException::CKvDbException(int code) : m_code(code) {}

CKvDbException::CKvDbException(int code, const char* format, ...) : m_code(code) {
    va_list args;
    va_start(args, format);
    m_message = CutMessage(kv::hartcmds::VStringPrintf(format, args));
    va_end(args);
}

CKvDbException::~CKvDbException() = default;

void CKvDbException::Format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // Formatted into a new string first: an argument may point into the old message.
    std::string text = CutMessage(kv::hartcmds::VStringPrintf(format, args));
    va_end(args);
    m_message = std::move(text);
}
