#pragma once
// Reads a scrambled container from an open file front to back: the check value first, then
// the document's bytes, unscrambled in place and summed. It cannot seek.

#include <cstdint>
#include <iosfwd>

#include "kv/platform/HResult.h"

class CStream2 {
public:
    CStream2();
    virtual ~CStream2();
    CStream2(const CStream2&) = delete;
    CStream2& operator=(const CStream2&) = delete;

    // Starts a container: check value and sum cleared, the check value still to read.
    void Attach(std::istream& file);
    // Up to count document bytes into buffer; S_OK also at the end (bytesRead 0). E_POINTER
    // for a null buffer or count, E_UNEXPECTED before Attach.
    HRESULT Read(void* buffer, std::uint32_t count, std::uint32_t* bytesRead);
    bool IsSumValid() const { return m_sum == m_storedSum; }

private:
    std::istream* m_file = nullptr;
    std::uint32_t m_storedSum = 0;
    std::uint32_t m_sum = 0;
    bool m_headerPending = false;
};
