#pragma once
// A shared library loaded at run time (plug-ins, the curve editor, provider libraries), the
// stand-in for LoadLibrary / GetProcAddress / FreeLibrary. The library stays loaded while the
// object lives; symbols taken from it must not be used after that. Move-only; one object is not
// used from two threads at once.

#include <filesystem>
#include <string>
#include <string_view>

namespace kv::platform {

class DynamicLibrary {
public:
    DynamicLibrary() = default;
    ~DynamicLibrary();
    DynamicLibrary(DynamicLibrary&& other) noexcept;
    DynamicLibrary& operator=(DynamicLibrary&& other) noexcept;
    DynamicLibrary(const DynamicLibrary&) = delete;
    DynamicLibrary& operator=(const DynamicLibrary&) = delete;

    // The file a name stands for: a bare name ("CurveForge") is "lib<name>.so" in the program
    // folder; a name with a '/' is taken as the path it is.
    static std::filesystem::path LibraryPath(std::string_view nameOrPath);

    // Loads the library of LibraryPath(nameOrPath), unloading the one held before. Only absolute
    // paths are loaded, so neither the loader's search path nor the current folder can put
    // another library in its place. False on failure, with the reason in ErrorText().
    [[nodiscard]] bool Load(std::string_view nameOrPath);
    void Unload();
    bool IsLoaded() const { return m_handle != nullptr; }
    // The absolute path of the loaded library (or of the last one tried).
    const std::filesystem::path& Path() const { return m_path; }
    // The loader's text of the last failure (dlerror()), or ours for a refused path.
    const std::string& ErrorText() const { return m_error; }

    // The address of an exported symbol, or nullptr with the reason in ErrorText().
    void* RawSymbol(const char* name);
    // The symbol as a function or object pointer type, e.g. Symbol<int (*)(int)>("Create").
    template <class T>
    T Symbol(const char* name) {
        return reinterpret_cast<T>(RawSymbol(name));
    }

private:
    void* m_handle = nullptr;
    std::filesystem::path m_path;
    std::string m_error;
};

}  // namespace kv::platform
