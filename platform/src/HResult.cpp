/*
 * Turns HRESULT codes into readable text, and supplies that text to KvComError when its thrower
 * gives no description.
 */
#include <cstdio>

#include "kv/platform/HResult.h"
#include "kv/platform/KvComError.h"

namespace kv::platform {

namespace {

struct HResultName {
    HRESULT code;
    const char* text;
};

constexpr HResultName kTexts[] = {
    {S_OK, "The operation completed successfully"},
    {S_FALSE, "The operation completed with a false result"},
    {E_NOTIMPL, "Not implemented"},
    {E_NOINTERFACE, "No such interface supported"},
    {E_POINTER, "Invalid pointer"},
    {E_ABORT, "Operation aborted"},
    {E_FAIL, "Unspecified error"},
    {E_UNEXPECTED, "Catastrophic failure"},
    {E_ACCESSDENIED, "General access denied error"},
    {E_HANDLE, "Invalid handle"},
    {E_OUTOFMEMORY, "Ran out of memory"},
    {E_INVALIDARG, "One or more arguments are invalid"},
    {DISP_E_TYPEMISMATCH, "Type mismatch"},
    {DISP_E_BADVARTYPE, "Bad variable type"},
    {DISP_E_OVERFLOW, "Out of present range"},
    {DISP_E_BADINDEX, "Invalid index"},
};

}  // namespace

// Searches the table in order; a code that is not listed is written in hexadecimal.
std::string HResultText(HRESULT hr) {
    for (const auto& entry : kTexts) {
        if (entry.code == hr) {
            return entry.text;
        }
    }
    char buffer[40];
    // The cast to unsigned prints a negative code as its eight hex digits. The longest text is 16
    // + 8 characters and the terminator, 25 of the 40 bytes.
    std::snprintf(buffer, sizeof buffer, "Unknown error 0x%08X", static_cast<unsigned>(hr));
    return buffer;
}

}  // namespace kv::platform

// The base class is built before the members, so what() already returns the chosen text when
// m_description copies it.
KvComError::KvComError(HRESULT hr, std::string_view description)
    : std::runtime_error(description.empty() ? kv::platform::HResultText(hr)
                                             : std::string(description)),
      m_hr(hr),
      m_description(what()) {}
