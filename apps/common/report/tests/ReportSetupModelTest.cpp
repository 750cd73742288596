/*
 * Exercises the report setup model against a real settings file: loading, storing on accept,
 * browsing through scripted file dialogs and looking up a registered program. Most tests take a
 * fresh model from Model(), drive it, and then check its fields or read the file back with
 * Setting(), so they can tell what was stored from what the model merely holds. Registered
 * programs live in a section of their own in the same file, which Register() fills. The free
 * functions for shipped templates and raw registered values are tested directly, without a model.
 */
#include "report/ReportSetupModel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "ReportTestSupport.h"
#include "kv/platform/Paths.h"
#include "report/FindWordProcessor.h"
#include "report/TemplateCopy.h"

namespace kv::appkit {
namespace reportsetupmodeltest {

// Answers file dialogs from a queue and records what each asked for.
struct ScriptedChooser {
    // Kept in call order; a request is recorded even when no answer is left for it.
    std::vector<FileChoice> asked;
    // Taken from the front, one for each dialog; nullopt plays a cancelled dialog.
    std::vector<std::optional<std::string>> answers;
    FileChooser Chooser() {
        // The returned function points back to this object, so the object must stay alive and in
        // place for as long as the chooser is used.
        return [this](const FileChoice& choice) -> std::optional<std::string> {
            asked.push_back(choice);
            // An unplanned dialog fails the test yet still answers like a cancel, since front() on
            // an empty vector is undefined.
            if (answers.empty()) {
                ADD_FAILURE() << "unexpected file dialog";
                return std::nullopt;
            }
            auto answer = answers.front();
            answers.erase(answers.begin());
            return answer;
        };
    }
};

class ReportSetupModelTest : public reporttest::ReportTestBase {
protected:
    ReportSetupModel Model() {
        return ReportSetupModel(DefaultReportSetupOptions(reporttest::kSection));
    }
    void Register(const char* program, const std::string& value) {
        // A failed assertion leaves only this helper; the calling test carries on with the value
        // unregistered.
        ASSERT_TRUE(kv::platform::WritePrivateProfileString(
            kAppPathsSection, program, value.c_str(), kv::devframework::GetSettingsPath()));
    }
};

TEST_F(ReportSetupModelTest, LoadsBothPathsAndOkWritesBoth) {
    SetSetting("Report", "/t/old.rtf");
    SetSetting("Program", "/usr/bin/old");
    ReportSetupModel model = Model();
    model.Load();
    EXPECT_EQ(model.TemplatePath(), "/t/old.rtf");
    EXPECT_EQ(model.ProgramPath(), "/usr/bin/old");

    // Both values differ from the stored ones, so the checks after Accept() cannot pass on the old
    // settings.
    model.SetTemplatePath("/t/new.rtf");
    model.SetProgramPath("/usr/bin/new");
    ASSERT_TRUE(model.Accept());
    EXPECT_EQ(Setting("Report"), "/t/new.rtf");
    EXPECT_EQ(Setting("Program"), "/usr/bin/new");
}

// A program's shipped template sits in "Reports" beside it, named after the program file; a
// missing file or a folder of that name is no template.
TEST_F(ReportSetupModelTest, TheShippedTemplateIsTheProgramsOwnFileInReports) {
    const std::filesystem::path program = m_scratch.Root() / "bin" / "orlent-sample";
    // Makes "orlent-other.rtf" itself a folder, for the second check below. The program files are
    // never created: the lookup works from the path alone.
    std::filesystem::create_directories(program.parent_path() / "Reports" / "orlent-other.rtf");
    // In turn: Reports exists but holds no file of that name, the name belongs to a folder, and
    // there is no program path at all.
    EXPECT_EQ(ShippedReportTemplate(program), "");
    EXPECT_EQ(ShippedReportTemplate(program.parent_path() / "orlent-other"), "");
    EXPECT_EQ(ShippedReportTemplate({}), "");
    const std::filesystem::path shipped = program.parent_path() / "Reports" / "orlent-sample.rtf";
    // The unnamed stream closes at the end of the statement, so the file is complete before the
    // lookup that follows.
    std::ofstream(shipped) << "{\\rtf1 $$Tag}";
    EXPECT_EQ(ShippedReportTemplate(program), shipped.string());

    // The build ships one beside each device program.
    for (const char* name : {"orlent-pallas", "orlent-jvp4000", "orlent-38900", "orlent-glmx",
                             "orlent-jvp", "orlent-jvp2", "orlent-jvp2xr"}) {
        SCOPED_TRACE(name);
        // Only the template has to exist beside the program folder, under Reports with the
        // program's name, so this loop depends on the build having put the files there.
        const std::string path = ShippedReportTemplate(kv::platform::ProgramFolder() / name);
        ASSERT_FALSE(path.empty());
        std::ifstream in(path, std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
        // A template must be recognised as RTF, or outside text would not be escaped for it, and
        // must hold at least the Tag keyword to be of use for a device.
        EXPECT_EQ(DetectTemplateKind(text), TemplateKind::Rtf);
        EXPECT_NE(text.find("$$Tag"), std::string::npos);
    }
}

TEST_F(ReportSetupModelTest, OkFailsWhenTheSettingsCannotBeWritten) {
    ReportSetupModel model = Model();
    // The line break is what makes the write fail; everything else about the settings file is in
    // order.
    model.SetProgramPath("line\nbreak");
    EXPECT_FALSE(model.Accept());
    EXPECT_EQ(Setting("Report"), "");
}

TEST_F(ReportSetupModelTest, BrowseRemembersTheTemplateAndTheNextBrowseStartsInItsFolder) {
    ScriptedChooser chooser;
    // The first dialog chooses a file, the second is cancelled.
    chooser.answers = {m_scratch.Root().string() + "/forms/device.rtf", std::nullopt};
    ReportSetupModel model = Model();

    ASSERT_TRUE(model.BrowseTemplate(chooser.Chooser()));
    EXPECT_EQ(model.TemplatePath(), m_scratch.Root().string() + "/forms/device.rtf");
    // Browsing stores the chosen path at once under a key of its own. That is separate from
    // "Report", which waits for Accept().
    EXPECT_EQ(Setting(kv::devframework::kReportTemplateKey), model.TemplatePath());
    EXPECT_EQ(Setting("Report"), "") << "only OK writes the template setting";

    // A cancelled browse returns false and leaves the field as it was.
    EXPECT_FALSE(model.BrowseTemplate(chooser.Chooser()));
    EXPECT_EQ(model.TemplatePath(), m_scratch.Root().string() + "/forms/device.rtf");
    ASSERT_EQ(chooser.asked.size(), 2U);
    // With nothing remembered, the first dialog starts in the section's own Report folder. The
    // second starts in the folder part of the remembered path, here "forms", although the test
    // never creates that folder.
    EXPECT_EQ(chooser.asked[0].folder,
              (m_scratch.Root() / "data" / "Brokmar" / "Orlent" / reporttest::kSection / "Report")
                  .string());
    EXPECT_EQ(chooser.asked[1].folder, m_scratch.Root().string() + "/forms");
    EXPECT_EQ(chooser.asked[0].fileName, "*.rtf");
    EXPECT_EQ(chooser.asked[0].defaultExtension, "rtf");
    // Label and pattern alternate between bars and a double bar ends the list, so this string
    // offers three filters.
    EXPECT_EQ(
        chooser.asked[0].filter,
        "Rich Text Format Files (*.rtf)|*.rtf|Text Files (*.txt)|*.txt|All Files (*.*)|*.*||");
}

TEST_F(ReportSetupModelTest, BrowseForTheProgramUsesTheProgramFilter) {
    ScriptedChooser chooser;
    chooser.answers = {std::string("/opt/writer/bin/writer")};
    ReportSetupModel model = Model();
    ASSERT_TRUE(model.BrowseProgram(chooser.Chooser()));
    EXPECT_EQ(model.ProgramPath(), "/opt/writer/bin/writer");
    ASSERT_EQ(chooser.asked.size(), 1U);
    EXPECT_EQ(chooser.asked[0].filter, "Exe Files (*.exe)|*.exe|All Files (*.*)|*.*||");
    EXPECT_EQ(chooser.asked[0].defaultExtension, "exe");
}

TEST_F(ReportSetupModelTest, AutoFindTakesTheRegisteredPathOrEmptiesTheField) {
    // Set for this test only; the cases below name it between percent marks.
    kv::hartio::test::ScopedEnv variable("KV_REPORT_TEST_ROOT", "/opt/office");
    struct FindCase {
        const char* name;
        const char* registered;  // null: not registered
        const char* want;
    };
    // Quotes and blanks are stripped from both ends, and a name between two percent marks is
    // replaced by its environment value, blanks inside the marks ignored. So
    // "%KV_REPORT_TEST_ROOT%\x.exe" becomes "/opt/office\x.exe" with its backslash kept. An unset
    // variable becomes nothing, and a single percent mark leaves the text alone.
    const FindCase cases[] = {
        {"plain", "/usr/bin/abiword", "/usr/bin/abiword"},
        {"quoted", "\" \"/opt/word/winword\" \"", "/opt/word/winword"},
        {"variable", "%KV_REPORT_TEST_ROOT%\\x.exe", "/opt/office\\x.exe"},
        {"variableWithBlanks", "% KV_REPORT_TEST_ROOT%/bin/w", "/opt/office/bin/w"},
        {"unsetVariable", "%KV_REPORT_TEST_UNSET%/w", "/w"},
        {"oneMarkOnly", "%KV_REPORT_TEST_ROOT", "%KV_REPORT_TEST_ROOT"},
        {"notRegistered", nullptr, ""},
    };
    for (const FindCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.registered != nullptr) {
            Register("winword.exe", c.registered);
        } else {
            // A null value removes the key. This is needed because the earlier cases left
            // winword.exe registered in the same file.
            ASSERT_TRUE(kv::platform::WritePrivateProfileString(
                kAppPathsSection, "winword.exe", nullptr, kv::devframework::GetSettingsPath()));
        }
        ReportSetupModel model = Model();
        // Filled beforehand so that the unregistered case shows AutoFind() emptying the field, not
        // just leaving it empty.
        model.SetProgramPath("/usr/bin/before");
        model.AutoFind("winword.exe");
        EXPECT_EQ(model.ProgramPath(), c.want);
    }
}

TEST_F(ReportSetupModelTest, EachProgramHasItsOwnKey) {
    Register("wordpad.exe", "/usr/bin/pad");
    ReportSetupModel model = Model();
    // Another program is registered, but under its own key, so this search must not pick it up.
    model.AutoFind("winword.exe");
    EXPECT_EQ(model.ProgramPath(), "");
    model.AutoFind("wordpad.exe");
    EXPECT_EQ(model.ProgramPath(), "/usr/bin/pad");
}

TEST_F(ReportSetupModelTest, TheRegisteredValueComesAsWrittenAndCutToTheBuffer) {
    // The quotes, the variable and the trailing argument all come back untouched here; cleaning
    // them up is part of AutoFind(), not of this read.
    Register("wordpad.exe", "\"%ProgramFiles%\\pad.exe\" /p");
    EXPECT_EQ(RegisteredProgramValue("wordpad.exe"), "\"%ProgramFiles%\\pad.exe\" /p");
    // A buffer of 8 characters holds 7 and the terminator.
    EXPECT_EQ(RegisteredProgramValue("wordpad.exe", 8), "\"%Progr");
    EXPECT_EQ(RegisteredProgramValue("winword.exe"), "");
}

}  // namespace reportsetupmodeltest
}  // namespace kv::appkit
