#include "kv/hartcmds/support/CKvWlqException.h"

#include <cstring>

namespace {

// The longest system text kept, as the message buffer of the original call allowed.
constexpr std::size_t kMaxSystemText = 511;
// Only the low 16 bits name the error; the high ones carry facility bits on some platforms.
constexpr std::uint32_t kErrorNumberMask = 0xFFFFu;

}  // namespace

CKvWlqException::CKvWlqException(int code, std::uint32_t systemError)
    : CKvDbException(code), m_systemError(systemError) {}

CKvWlqException::~CKvWlqException() = default;

std::string CKvWlqException::GetSystemErrorText() const {
    if (m_systemError == 0) {
        return {};
    }
    char buffer[kMaxSystemText + 1] = {};
    // The GNU strerror_r returns the text, which may or may not be the buffer.
    const char* text =
        strerror_r(static_cast<int>(m_systemError & kErrorNumberMask), buffer, sizeof buffer);
    std::string result = text != nullptr ? text : "";
    if (result.size() > kMaxSystemText) {
        result.resize(kMaxSystemText);
    }
    return result;
}
