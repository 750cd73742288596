#pragma once
// Captures what the library's own log writer writes during one test: a fresh folder, every
// level, one line per write. The library writes nothing again once the capture ends.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "kv/hartcmds/support/HartDllLogSettings.h"

namespace kv::hartcmds::test {

class LibraryLog {
public:
    LibraryLog() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = info != nullptr ? info->name() : "none";
        for (char& c : name) {
            if (c == '/') {
                c = '_';
            }
        }
        m_folder = std::filesystem::path(::testing::TempDir()) /
                   ("kvlib_" + std::to_string(::getpid()) + "_" + name);
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
        HartDllSetFolder(m_folder.string().c_str());
        HartDllSetFileName("library.log");
        HartDllSetLogOutputType(kLogToFilePerLine);
        HartDllSetTraceLevel(kLogInfo3);
    }
    ~LibraryLog() {
        HartDllSetTraceLevel(kLogNone);
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    LibraryLog(const LibraryLog&) = delete;
    LibraryLog& operator=(const LibraryLog&) = delete;

    std::string Text() const {
        std::ifstream in(m_folder / "library.log", std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // True when a line starts with the level prefix and text and ends in the time stamp.
    bool HasLine(const std::string& prefix, const std::string& text) const {
        const std::string all = "\n" + Text();
        return all.find("\n" + prefix + text + " <") != std::string::npos;
    }
    void Clear() const { std::filesystem::remove(m_folder / "library.log"); }

private:
    std::filesystem::path m_folder;
};

}  // namespace kv::hartcmds::test
