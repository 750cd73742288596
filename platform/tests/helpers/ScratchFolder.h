#pragma once
// Test helpers shared by the file and process tests: a fresh folder per test, removed with
// everything in it, whole-file reads and writes, and an flock that holds children back.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/file.h>
#include <unistd.h>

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

// An flock the test holds on a file; a child of the helper program that waits for it ("waitlock",
// "instance" with a gate) cannot go on before Release.
class HeldLock {
public:
    explicit HeldLock(const std::filesystem::path& path)
        : m_fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
        EXPECT_GE(m_fd, 0) << path;
        EXPECT_EQ(::flock(m_fd, LOCK_EX), 0);
    }
    ~HeldLock() { Release(); }
    HeldLock(const HeldLock&) = delete;
    HeldLock& operator=(const HeldLock&) = delete;

    void Release() {
        if (m_fd >= 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }

private:
    int m_fd;
};

// The helper program of the process tests, built beside the test program.
inline std::string ChildProgram() {
    return (ProgramFolder() / "platform_process_child").string();
}

}  // namespace kv::platform::test
