#pragma once
// A failed result code turned into an exception, as callers of the server interface do.

#include <stdexcept>
#include <string>
#include <string_view>

#include "kv/platform/HResult.h"

class KvComError : public std::runtime_error {
public:
    explicit KvComError(HRESULT hr, std::string_view description = {});

    HRESULT Error() const noexcept { return m_hr; }
    // The caller's description when one was given, else the code's own text.
    const std::string& Description() const noexcept { return m_description; }

private:
    HRESULT m_hr;
    std::string m_description;
};

// Throws KvComError for a negative code; returns the code otherwise (S_FALSE passes).
inline HRESULT KvThrowIfFailed(HRESULT hr, std::string_view description = {}) {
    if (FAILED(hr)) {
        throw KvComError(hr, description);
    }
    return hr;
}
