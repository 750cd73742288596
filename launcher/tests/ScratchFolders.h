#pragma once
// Fresh common-data, Windows and runtime folders for one test (the server tests' scratch
// environment), with the launcher's files in them named.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "ScratchEnvironment.h"
#include "kv/platform/ProfileFile.h"

namespace kv::launcher::test {

using kv::hartio::test::ScopedEnv;

class ScratchFolders : public kv::hartio::test::ScratchEnvironment {
public:
    ScratchFolders() { std::filesystem::create_directories(OrlentFolder()); }

    std::filesystem::path OrlentFolder() const { return Root() / "data" / "Brokmar" / "Orlent"; }
    std::filesystem::path Settings() const { return OrlentFolder() / "KVSettings.ini"; }
    std::filesystem::path OldSettings() const { return Root() / "data" / "Windows" / "JVP.ini"; }
    std::filesystem::path UserFile() const { return OrlentFolder() / "jvpxx.001"; }

    static void Write(const std::filesystem::path& file, const std::string& text) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    }
    static std::string Read(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
};

// A key's value in an INI file, "<missing>" when the file has none.
inline std::string Key(const char* section, const char* key, const std::filesystem::path& file) {
    return kv::platform::GetPrivateProfileString(section, key, "<missing>", file);
}

}  // namespace kv::launcher::test
