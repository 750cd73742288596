#pragma once
// Scratch settings and runtime folders for a test or benchmark that runs a server object: the
// Windows folder (KVSettings.ini with its [Ports] mapping) and the runtime folder (the
// system-wide lock files), so parallel processes never share them.

#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

#include "kv/platform/Paths.h"
#include "kv/platform/ProfileFile.h"

namespace kv::hartio::test {

// One environment variable set for the lifetime of the object, then restored.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : m_name(name) {
        if (const char* old = std::getenv(name)) {
            m_old = old;
        }
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (m_old) {
            ::setenv(m_name, m_old->c_str(), 1);
        } else {
            ::unsetenv(m_name);
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

// The folders themselves, removed with everything in them at the end.
class ScratchEnvironment {
public:
    ScratchEnvironment() {
        std::string pattern = (kv::platform::TempFolder() / "hartio-sim-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot create " + pattern);
        }
        m_root = pattern;
        std::filesystem::create_directories(m_root / "data" / "Windows");
        std::filesystem::create_directories(m_root / "run");
        m_data.emplace("ORLENT_COMMON_APPDATA", (m_root / "data").string());
        m_run.emplace("XDG_RUNTIME_DIR", (m_root / "run").string());
    }
    ~ScratchEnvironment() {
        m_run.reset();
        m_data.reset();
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }
    ScratchEnvironment(const ScratchEnvironment&) = delete;
    ScratchEnvironment& operator=(const ScratchEnvironment&) = delete;

    // Port `port` opens `path` (key COM<port> of section [Ports] in KVSettings.ini).
    [[nodiscard]] bool MapPort(int port, const std::string& path) const {
        return kv::platform::WritePrivateProfileString(
            "Ports", ("COM" + std::to_string(port)).c_str(), path.c_str(), "KVSettings.ini");
    }
    std::filesystem::path RuntimeFolder() const { return m_root / "run"; }
    std::filesystem::path Root() const { return m_root; }

private:
    std::filesystem::path m_root;
    std::optional<ScopedEnv> m_data;
    std::optional<ScopedEnv> m_run;
};

}  // namespace kv::hartio::test
