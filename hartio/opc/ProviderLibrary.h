#pragma once
// A provider library of an outside server (OPC, outside HART server), loaded by name on first
// use and kept loaded until the name changes or the owner goes. A library that cannot be loaded,
// or lacks its entry, is reported once to the debug output with its path and the loader's text,
// and not tried again until the name is set anew. Used from one thread at a time.

#include <string>

#include "kv/platform/DynamicLibrary.h"
#include "kv/platform/HResult.h"

namespace kv::hartio {

// What creating an object of a server without a provider gives: the class is not registered.
inline constexpr HRESULT kClassNotRegistered = static_cast<HRESULT>(0x80040154u);

class ProviderLibrary {
public:
    ProviderLibrary(std::string name, const char* entry);

    // A bare name is "lib<name>.so" in the program folder; a name with a '/' is a path.
    void SetName(std::string nameOrPath);
    // The provider's entry point, or nullptr when the library or the entry is missing.
    void* Entry();
    void Unload();

private:
    std::string m_name;
    const char* m_entryName;
    kv::platform::DynamicLibrary m_library;
    void* m_entry = nullptr;
    bool m_failed = false;
};

}  // namespace kv::hartio
