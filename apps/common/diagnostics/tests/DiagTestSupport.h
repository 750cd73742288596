#pragma once
// Shared by the diagnostics tests: a fresh scratch folder with a registered product section and
// settings file, the diagnostics state reset around each test, and small file helpers.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ScratchFolders.h"
#include "diagnostics/DiagnosticsState.h"
#include "kv/platform/ProfileFile.h"
#include "kv/rc/ProgramTexts.h"
#include "settings/ApplicationRegistry.h"
#include "settings/ProductSettings.h"

namespace kv::appkit::diag_test {

class DiagScratch {
public:
    DiagScratch() {
        kv::devframework::RegisterApplication({"PALLAS", "Orlent PALLAS"});
        kv::devframework::SetSettingsPath(m_folders.Settings());
        ResetDiagnostics();
        Diagnostics().context.settingsPath = m_folders.Settings();
        Diagnostics().context.appTitle = "Orlent PALLAS";
        // The messages come from the test text library (kept loaded for the whole binary).
        std::string error;
        if (kv::rc::ProgramTexts() == nullptr && !kv::rc::LoadProgramTexts("rctest", error)) {
            ADD_FAILURE() << error;
        }
    }
    ~DiagScratch() {
        ResetDiagnostics();
        kv::devframework::SetSettingsPath({});
        kv::devframework::RegisterApplication({});
    }
    DiagScratch(const DiagScratch&) = delete;
    DiagScratch& operator=(const DiagScratch&) = delete;

    std::filesystem::path Settings() const { return m_folders.Settings(); }
    std::filesystem::path Folder() const { return m_folders.Root(); }

    void SetDiag(const char* key, const char* value) const {
        ASSERT_TRUE(kv::platform::WritePrivateProfileString("JVP2XR", key, value, Settings()));
    }
    std::string GetDiag(const char* key) const {
        return kv::platform::GetPrivateProfileString("JVP2XR", key, "<none>", Settings());
    }

    static void WriteFile(const std::filesystem::path& file, const std::string& text) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    }
    static std::string ReadFile(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    kv::launcher::test::ScratchFolders m_folders;
};

// One step from `before` to `after` commanded at 0.2 s; `positions` sampled every 0.1 s from
// 0.2 s, and two samples before it.
inline DiagCurveSet OneStep(float before, float after, const std::vector<float>& positions) {
    DiagCurveSet set;
    for (std::size_t i = 0; i < positions.size(); ++i) {
        set.A1.push_back(0.2F + 0.1F * static_cast<float>(i));
        set.A2.push_back(positions[i]);
    }
    set.A3 = {0.0F, 0.2F, 0.2F, 5.0F};
    set.A4 = {before, before, after, after};
    return set;
}

}  // namespace kv::appkit::diag_test
