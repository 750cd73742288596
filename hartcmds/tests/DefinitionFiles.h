#pragma once
// A scratch folder of definition files for one test, and the loader's process-wide switches
// put back when the test ends.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "kv/hartcmds/commands/CHartCmdXmlLoader.h"

namespace kv::hartcmds::test {

class DefinitionFiles {
public:
    // A fresh folder per object: several may live in one test.
    DefinitionFiles() {
        static int made = 0;
        m_folder = std::filesystem::path(::testing::TempDir()) /
                   ("kvdefs_" + std::to_string(::getpid()) + "_" + std::to_string(++made));
        std::filesystem::remove_all(m_folder);
        std::filesystem::create_directories(m_folder);
    }
    ~DefinitionFiles() {
        CHartCmdXmlLoader::SetDupVarNameExcept(false);
        CHartCmdXmlLoader::SetIgnoreErrors(false);
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    DefinitionFiles(const DefinitionFiles&) = delete;
    DefinitionFiles& operator=(const DefinitionFiles&) = delete;

    // Writes text to the relative path (folders made as needed); returns the full path.
    std::string Write(const std::string& relative, const std::string& text) const {
        const std::filesystem::path path = m_folder / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
        return path.string();
    }
    // A document with the sections given as its body.
    static std::string Hart(const std::string& body) {
        return "<?xml version=\"1.0\"?>\n<HART Title=\"T\" Version=\"1\">\n" + body + "\n</HART>\n";
    }
    std::string Path(const std::string& relative) const { return (m_folder / relative).string(); }
    const std::filesystem::path& Folder() const { return m_folder; }

private:
    std::filesystem::path m_folder;
};

}  // namespace kv::hartcmds::test
