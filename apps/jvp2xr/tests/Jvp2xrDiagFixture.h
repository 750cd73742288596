/*
 * Sets up and clears the process-wide state that the diagnostic tests share: the settings path,
 * the registered application, the program's texts, the globals and the collected signature
 * records. The constructor prepares all of it before a test body runs, and the destructor clears
 * it again, so one test's leftovers don't reach the next. In between, a test writes settings and
 * files through the helpers, runs the code under test, and reads back stored settings or the texts
 * of the notifier's boxes.
 */
#pragma once
// The diagnostic dialogs' tests without a line: scratch settings and folders, the program's
// texts, a scripted notifier, and the program's and the diagnostics' state fresh for each test.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "DgnTestFiles.h"
#include "ScratchEnvironment.h"
#include "datafile/Jvp2xrDataKeys.h"
#include "diagnostics/DiagnosticsState.h"
#include "kv/platform/Notifier.h"
#include "kv/platform/ProfileFile.h"
#include "kv/rc/ProgramTexts.h"
#include "monitor/Jvp2xrMonitorModel.h"
#include "settings/ApplicationRegistry.h"
#include "settings/ProductSettings.h"
#include "startup/Jvp2xrGlobals.h"
#include "startup/Jvp2xrStartup.h"

namespace kv::jvp2xr::test {

// A signature record header of a kind 4 file: firmware 30105, speed 8, supply 45.00 in `units`,
// double acting, response times 1.20 and 1.40 s, friction 2.50, spring range 6.00 to 18.00.
inline std::string SignatureRecordLine(const std::string& kind, const std::string& date,
                                       const std::string& units = "6") {
    return kv::appkit::dgn_test_files::DgnRecordLine(kind, date,
                                                     {{26, "30105"},
                                                      {35, "8"},
                                                      {45, "45.00"},
                                                      {55, units},
                                                      {65, "1"},
                                                      {75, "1.20"},
                                                      {85, "1.40"},
                                                      {95, "2.50"},
                                                      {105, "6.00"},
                                                      {115, "18.00"}});
}

class Jvp2xrDiagScratch : public ::testing::Test {
protected:
    // Members are constructed before this body runs, so m_scratch is in place when the default
    // settings path is first asked for.
    Jvp2xrDiagScratch() {
        std::filesystem::create_directories(kv::devframework::DefaultSettingsPath().parent_path());
        kv::devframework::SetSettingsPath(kv::devframework::DefaultSettingsPath());
        kv::devframework::RegisterApplication(
            {kProductSection, kProgramTitle, &Jvp2xr().frameworkGlobals, &Jvp2xr().boundValues});
        // The window tests' binary keeps the program's texts loaded for all its tests.
        if (kv::rc::ProgramTexts() == nullptr) {
            std::string error;
            // The result is kept so that the destructor unloads only texts loaded here, not those
            // shared by a whole binary. A failure is reported with EXPECT because gtest's fatal
            // assertions can't be used in a constructor.
            m_ownTexts = kv::rc::LoadProgramTexts("jvp2xr", error);
            EXPECT_TRUE(m_ownTexts) << error;
        }
        ResetJvp2xr();
        ResetMonitorState();
        kv::appkit::ResetDiagnostics();
        ReportSignatureRecords() = {};
    }
    // The body runs before the members are destroyed, so m_scratch still exists while the settings
    // path and the registration are cleared.
    ~Jvp2xrDiagScratch() override {
        kv::appkit::ResetDiagnostics();
        ReportSignatureRecords() = {};
        if (m_ownTexts) {
            kv::rc::SetProgramTexts(nullptr);
        }
        kv::devframework::SetSettingsPath({});
        kv::devframework::RegisterApplication({});
    }

    // A failed ASSERT returns from this helper only; the calling test carries on.
    static void SetXr(const char* key, const char* value) {
        ASSERT_TRUE(kv::platform::WritePrivateProfileString("JVP2XR", key, value,
                                                            kv::devframework::GetSettingsPath()));
    }
    static std::string GetXr(const char* key) {
        return kv::platform::GetPrivateProfileString("JVP2XR", key, "<none>",
                                                     kv::devframework::GetSettingsPath());
    }
    std::filesystem::path Scratch(const std::string& name) const {
        return kv::devframework::GetSettingsPath().parent_path() / name;
    }
    // Binary mode keeps line ends such as "\r\n" exactly as given on every platform.
    static void WriteFile(const std::filesystem::path& file, const std::string& text) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
    }
    std::vector<std::string> Told() const {
        std::vector<std::string> texts;
        for (const auto& box : m_notifier.Boxes()) {
            texts.push_back(box.text);
        }
        return texts;
    }

    kv::hartio::test::ScratchEnvironment m_scratch;
    kv::platform::ScriptedNotifier m_notifier;
    bool m_ownTexts = false;
};

}  // namespace kv::jvp2xr::test
