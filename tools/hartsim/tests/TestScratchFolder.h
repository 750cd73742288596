#pragma once
// A fresh folder under the temporary folder for a test's files, removed with everything in it.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace kv::hartsim::test {

class ScratchFolder {
public:
    ScratchFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "hartsim-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) {
            m_path = pattern;
        }
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // Writes a file of the folder and returns its path.
    std::string Write(const std::string& name, const std::string& text) const {
        const auto path = m_path / name;
        std::ofstream(path) << text;
        return path.string();
    }

private:
    std::filesystem::path m_path;
};

}  // namespace kv::hartsim::test
