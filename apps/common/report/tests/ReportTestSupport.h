/*
 * Lets report code run on real files and settings inside a scratch folder. The fixture's members
 * set up the folder, TMPDIR and the notifier in declaration order, and its constructor then
 * creates the directories, resets the settings path and registers the test section. Setting() and
 * SetSetting() work on that section at the current settings path, so the test and the code under
 * test see each other's values.
 */
#pragma once
// Shared by the report tests: a scratch settings folder, a private temporary folder (TMPDIR), the
// scripted notifier, the test text library and a registered product section, all restored at the
// end; and helpers to read and write the files involved.

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "ScratchEnvironment.h"
#include "kv/platform/Notifier.h"
#include "kv/platform/ProfileFile.h"
#include "kv/rc/ProgramTexts.h"
#include "settings/ApplicationRegistry.h"
#include "settings/ProductSettings.h"

namespace kv::appkit::reporttest {

constexpr const char* kSection = "TESTAPP";
constexpr const char* kTitle = "Orlent Test";

// 5 March 2024, 09:07:03.
inline std::tm ExampleTime() {
    std::tm time{};
    // std::tm counts years from 1900 and months from 0, so month 2 is March.
    time.tm_year = 2024 - 1900;
    time.tm_mon = 2;
    time.tm_mday = 5;
    time.tm_hour = 9;
    time.tm_min = 7;
    time.tm_sec = 3;
    return time;
}

inline std::string ReadAll(const std::filesystem::path& path) {
    // Binary mode keeps CR LF pairs as they are on disk, which exact text checks rely on; a file
    // that cannot be opened reads as empty.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteAll(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

class ReportTestBase : public ::testing::Test {
protected:
    ReportTestBase() {
        std::filesystem::create_directories(m_temp);
        std::filesystem::create_directories(kv::devframework::DefaultSettingsPath().parent_path());
        kv::devframework::SetSettingsPath({});
        kv::devframework::RegisterApplication({kSection, kTitle, nullptr, nullptr, nullptr});
        std::string error;
        // The texts stay loaded for the whole process, so only the first fixture loads them.
        // ADD_FAILURE is used because the ASSERT macros cannot return from a constructor.
        if (kv::rc::ProgramTexts() == nullptr && !kv::rc::LoadProgramTexts("rctest", error)) {
            ADD_FAILURE() << error;
        }
    }
    // Runs before the members are destroyed, so the scratch folder and the notifier still exist at
    // this point.
    ~ReportTestBase() override { kv::devframework::RegisterApplication({}); }

    std::string Setting(const char* key) const {
        // An absent key and a key stored empty both give "", so a check against "" does not tell
        // them apart.
        return kv::platform::GetPrivateProfileString(kSection, key, "",
                                                     kv::devframework::GetSettingsPath());
    }
    void SetSetting(const char* key, const std::string& value) const {
        ASSERT_TRUE(kv::platform::WritePrivateProfileString(kSection, key, value.c_str(),
                                                            kv::devframework::GetSettingsPath()));
    }
    std::vector<std::string> BoxTexts() const {
        std::vector<std::string> texts;
        for (const auto& box : m_notifier.Boxes()) {
            texts.push_back(box.text);
        }
        return texts;
    }
    static std::string Text(const char* symbol) { return std::string(kv::rc::ProgramText(symbol)); }

    // The order of these members matters: m_temp is built from m_scratch and m_tmpdir from m_temp.
    // Destruction runs the other way, so TMPDIR is put back before the scratch environment goes.
    kv::hartio::test::ScratchEnvironment m_scratch;
    std::filesystem::path m_temp = m_scratch.Root() / "tmp";
    kv::hartio::test::ScopedEnv m_tmpdir{"TMPDIR", m_temp.string()};
    kv::platform::ScriptedNotifier m_notifier;
};

}  // namespace kv::appkit::reporttest
