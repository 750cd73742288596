/*
 * Loads a named library on first demand, looks up one entry symbol and remembers either the
 * pointer or the failure until SetName or Unload clears both.
 */
#include "opc/ProviderLibrary.h"

#include <utility>

#include "kv/platform/DebugOutput.h"

namespace kv::hartio {

ProviderLibrary::ProviderLibrary(std::string name, const char* entry)
    : m_name(std::move(name)), m_entryName(entry) {}

void ProviderLibrary::SetName(std::string nameOrPath) {
    Unload();
    m_name = std::move(nameOrPath);
}

void ProviderLibrary::Unload() {
    // Cleared together with the unload, since the pointer would dangle once the library is gone.
    m_entry = nullptr;
    m_failed = false;
    m_library.Unload();
}

void* ProviderLibrary::Entry() {
    if (m_entry != nullptr || m_failed) {
        return m_entry;
    }
    if (m_library.Load(m_name)) {
        m_entry = m_library.RawSymbol(m_entryName);
    }
    if (m_entry == nullptr) {
        // Reported once: the IO loop asks again on every pass while its transport is selected.
        m_failed = true;
        kv::platform::DebugOutput("KvHartComm: provider " + m_library.Path().string() +
                                  " not usable: " + m_library.ErrorText() + "\r\n");
        // Also reached when the library loaded but lacks the entry. It comes after the message,
        // which still takes its path and error text from the library object.
        m_library.Unload();
    }
    return m_entry;
}

}  // namespace kv::hartio
