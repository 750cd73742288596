/*
 * Owns one dlopen handle and resolves symbols from it. Load, Unload and RawSymbol share m_handle,
 * where null means nothing is loaded, and failures leave their text in m_error. Addresses obtained
 * from RawSymbol must not be used after the library is unloaded, which a new Load, a move
 * assignment and the destructor also do.
 */
#include "kv/platform/DynamicLibrary.h"

#include <dlfcn.h>

#include <utility>

#include "kv/platform/Paths.h"

namespace kv::platform {

namespace {

std::string LastLoaderError(const char* fallback) {
    // dlerror hands over the pending error and clears it, so it is called once and its text copied
    // at once.
    const char* text = ::dlerror();
    return text ? std::string(text) : std::string(fallback);
}

}  // namespace

DynamicLibrary::~DynamicLibrary() {
    Unload();
}

// Nulls the source's handle, so that only one object closes the library.
DynamicLibrary::DynamicLibrary(DynamicLibrary&& other) noexcept
    : m_handle(std::exchange(other.m_handle, nullptr)),
      m_path(std::move(other.m_path)),
      m_error(std::move(other.m_error)) {}

DynamicLibrary& DynamicLibrary::operator=(DynamicLibrary&& other) noexcept {
    if (this != &other) {
        Unload();
        m_handle = std::exchange(other.m_handle, nullptr);
        m_path = std::move(other.m_path);
        m_error = std::move(other.m_error);
    }
    return *this;
}

std::filesystem::path DynamicLibrary::LibraryPath(std::string_view nameOrPath) {
    // A slash marks a path, taken as it stands; a bare name such as "abc" becomes libabc.so in the
    // program folder.
    if (nameOrPath.find('/') != std::string_view::npos) {
        return std::filesystem::path(nameOrPath);
    }
    return ProgramFolder() / ("lib" + std::string(nameOrPath) + ".so");
}

bool DynamicLibrary::Load(std::string_view nameOrPath) {
    Unload();
    m_error.clear();
    m_path = LibraryPath(nameOrPath);
    // The empty name needs its own test, since LibraryPath would turn it into "lib.so".
    if (nameOrPath.empty() || !m_path.is_absolute()) {
        m_error = "not an absolute library path: \"" + m_path.string() + "\"";
        return false;
    }
    // RTLD_NOW: a library with an unresolved symbol fails here, with the loader's text, rather
    // than at the first call into it.
    m_handle = ::dlopen(m_path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (m_handle == nullptr) {
        m_error = LastLoaderError("the library could not be loaded");
        return false;
    }
    return true;
}

void DynamicLibrary::Unload() {
    if (m_handle != nullptr) {
        ::dlclose(m_handle);
        m_handle = nullptr;
    }
}

void* DynamicLibrary::RawSymbol(const char* name) {
    if (m_handle == nullptr || name == nullptr) {
        m_error = m_handle == nullptr ? "no library is loaded" : "no symbol name given";
        return nullptr;
    }
    ::dlerror();  // clears an older error, so that the one read below belongs to this lookup
    void* address = ::dlsym(m_handle, name);
    // A symbol may exist with a null address; dlerror then has no text and the fallback is used.
    if (address == nullptr) {
        m_error = LastLoaderError("the symbol has a null address");
    }
    return address;
}

}  // namespace kv::platform
