#pragma once
// Test helpers shared by the file and process tests: a fresh folder per test, removed with
// everything in it, and whole-file reads and writes.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "kv/platform/Paths.h"

namespace kv::platform::test {

class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& prefix) {
        std::string pattern = (TempFolder() / (prefix + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            ADD_FAILURE() << "cannot create " << pattern;
            return;
        }
        m_path = std::filesystem::canonical(pattern);
    }
    ~ScratchFolder() {
        std::error_code ignored;  // leftovers in /tmp are no reason to fail a test
        std::filesystem::remove_all(m_path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

inline std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// The helper program of the process tests, built beside the test program.
inline std::string ChildProgram() { return (ProgramFolder() / "platform_process_child").string(); }

}  // namespace kv::platform::test
