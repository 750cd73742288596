#pragma once
// A failed HART request or definition error. The framework fills the status and response word
// of a failed request; the library leaves them 0.

#include <cstdint>

#include "kv/hartcmds/support/CKvDbException.h"

class CKvHartException : public CKvDbException {
public:
    CKvHartException() = default;
    explicit CKvHartException(int code);
    ~CKvHartException() override;

    std::int16_t GetStatus() const { return m_status; }
    void SetStatus(std::int16_t status) { m_status = status; }
    std::uint16_t GetRspWord() const { return m_rspWord; }
    void SetRspWord(std::uint16_t rspWord) { m_rspWord = rspWord; }

private:
    std::int16_t m_status = 0;
    std::uint16_t m_rspWord = 0;
};
