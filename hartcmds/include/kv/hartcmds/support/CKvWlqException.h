#pragma once
// A failure of an operating-system call; carries the system error number (errno here).

#include <cstdint>
#include <string>

#include "kv/hartcmds/support/CKvDbException.h"

class CKvWlqException : public CKvDbException {
public:
    CKvWlqException() = default;
    CKvWlqException(int code, std::uint32_t systemError);
    ~CKvWlqException() override;

    std::uint32_t GetSystemError() const { return m_systemError; }
    // The system's text for the low 16 bits of the error; "" when the error is 0.
    std::string GetSystemErrorText() const;

private:
    std::uint32_t m_systemError = 0;
};
