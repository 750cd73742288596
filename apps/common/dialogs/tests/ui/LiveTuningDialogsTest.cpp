// The Live Tuning Settings dialog and Wizard offscreen: Apply refused with the range message and
// taken into the file; the wizard's Apply enabled by a change, a refused change limit keeping it
// open, a refused mode change showing its failure, a done write closing it, F1 opening topic 162.
// The pictures are kept for people to look at.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QCheckBox>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <map>
#include <string>

#include "Screenshots.h"
#include "dialogs/CLiveTuningSettingsDlg.h"
#include "dialogs/CLiveTuningWizardDlg.h"
#include "kv/platform/Notifier.h"
#include "kv/platform/ProfileFile.h"
#include "ui/ScriptedModalRunner.h"

namespace kv::appkit {
namespace live_tuning_dialogs_test {

// The search matches both the object name built from the id and the widget type T. If either
// differs it returns null, and the tests use the pointer unchecked, so the id and type must fit
// the dialog.
template <class T>
T* LiveControl(QDialog& dialog, int id) {
    return dialog.findChild<T*>(kv::dialogs::ControlName(id));
}

void SaveLiveShot(QDialog& dialog, const char* name) {
    const QString dir = kv::ui::test::ShotsDir();
    // The folder is made first because saving a picture does not create missing directories.
    QDir().mkpath(dir);
    dialog.adjustSize();
    kv::ui::test::Render(dialog, 1.0).save(dir + "/" + name);
}

TEST(LiveTuningDialogsTest, SettingsApplyRefusesZeroAndWritesAnAllowedLimit) {
    // The process id in the name keeps test runs going on at the same time from sharing one file.
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() /
        ("appkit-live-dialog-" + std::to_string(::getpid()) + ".ini");
    // The stored 150 is deliberately more than the dialog shows: the field is expected to open
    // with 100.
    ASSERT_TRUE(kv::platform::WritePrivateProfileString("JVP2XR", "Max Change", "150", file));
    kv::platform::ScriptedNotifier notifier;
    kv::ui::ScriptedModalRunner runner;
    QString opened;
    bool stayed = false;
    // The script runs inside DoModal and fills the locals above by reference, so they are checked
    // only after DoModal returns.
    runner.QueueResult(IDOK, [&](QDialog& d) {
        opened = LiveControl<QLineEdit>(d, CLiveTuningSettingsDlg::kIdMaxChange)->text();
        LiveControl<QCheckBox>(d, CLiveTuningSettingsDlg::kIdEnable)->click();
        SaveLiveShot(d, "appkit-live-tuning-settings.png");
        LiveControl<QLineEdit>(d, CLiveTuningSettingsDlg::kIdMaxChange)->setText("0");
        LiveControl<QPushButton>(d, IDOK)->click();
        // A dialog's result stays 0 until it closes with a code, so 0 straight after the click
        // means OK was refused.
        stayed = d.result() == 0;
        LiveControl<QLineEdit>(d, CLiveTuningSettingsDlg::kIdMaxChange)->setText("40");
        LiveControl<QPushButton>(d, IDOK)->click();
    });
    CLiveTuningSettingsDlg dialog(file, "JVP2XR");
    dialog.DoModal();
    EXPECT_EQ(opened, QStringLiteral("100"));
    EXPECT_TRUE(stayed);
    // The count covers both clicks: the 0 brings one box and the 40 must add none.
    ASSERT_EQ(notifier.Boxes().size(), 1U);
    EXPECT_EQ(kv::platform::GetPrivateProfileString("JVP2XR", "Live Tuning", "", file), "ON");
    EXPECT_EQ(kv::platform::GetPrivateProfileString("JVP2XR", "Max Change", "", file), "40");
    std::filesystem::remove(file);
}

// An in-memory device: values live in a map, sent commands are logged in order, and setupWorks =
// false makes the change to setup mode fail. Pause returns at once, so waits cost the test no
// time.
class WizardLiveDevice final : public LiveTuningDevice {
public:
    // Reading a name that is not in the map adds it with 0 instead of failing.
    double Get(const char* name) override { return values[name]; }
    void Set(const char* name, double value) override { values[name] = value; }
    bool SendCommand(int command) override {
        sent.push_back(command);
        return true;
    }
    void PostProcess(int) override {}
    void Pause(std::chrono::milliseconds) override {}
    bool EnsureSetupMode() override { return setupWorks; }
    bool EnsureNormalMode() override { return true; }
    std::map<std::string, double> values{
        {"PIDData P", 20}, {"PIDData I", 0}, {"PIDData D", 8}, {"PIDData PADJ", 0}};
    std::vector<int> sent;
    bool setupWorks = true;
};

TEST(LiveTuningDialogsTest, WizardAppliesOnlyAnAllowedChange) {
    struct WizardCase {
        const char* name;
        const char* p;
        bool setupWorks;
        int wantResult;
        std::vector<int> wantSent;
    };
    // With P starting at 20, a change to 80 is taken and one to 81 is refused. The third case asks
    // for 40, inside that limit, so only the refused setup mode can stop it.
    const WizardCase cases[] = {
        {"accepted", "80", true, IDOK, {165, 173}},
        {"tooMuch", "81", true, 0, {}},
        {"setupRefused", "40", false, 0, {}},
    };
    for (const WizardCase& c : cases) {
        SCOPED_TRACE(c.name);
        kv::platform::ScriptedNotifier notifier;
        kv::ui::ScriptedModalRunner runner;
        WizardLiveDevice device;
        device.setupWorks = c.setupWorks;
        int topic = 0;
        // Both flags start at the opposite of what is expected, so a script that never ran fails
        // the checks.
        bool applyAtOpen = true, applyAfterEdit = false;
        int result = -1;
        runner.QueueResult(IDCANCEL, [&](QDialog& d) {
            applyAtOpen = LiveControl<QPushButton>(d, IDOK)->isEnabled();
            auto* p = LiveControl<QLineEdit>(d, 1080);
            // Selecting the old text makes the typed keys replace it rather than add to it. Typed
            // keys also emit textEdited, which setText does not.
            p->selectAll();
            QTest::keyClicks(p, c.p);
            applyAfterEdit = LiveControl<QPushButton>(d, IDOK)->isEnabled();
            // F1 goes in before OK is clicked, while the dialog is still open in every case.
            QTest::keyClick(&d, Qt::Key_F1);
            if (std::string(c.name) == "accepted") {
                SaveLiveShot(d, "appkit-live-tuning-wizard.png");
            }
            LiveControl<QPushButton>(d, IDOK)->click();
            result = d.result();
        });
        CLiveTuningWizardDlg dialog(device, {162, [&](int t) { topic = t; }});
        dialog.DoModal();
        EXPECT_FALSE(applyAtOpen);
        EXPECT_TRUE(applyAfterEdit);
        EXPECT_EQ(topic, 162);
        EXPECT_EQ(result, c.wantResult);
        // A refused change must stop before any command reaches the device, hence the empty lists.
        EXPECT_EQ(device.sent, c.wantSent);
        // The accepted case expects a box too, so the count alone does not tell a refusal; the
        // result and the sent commands do.
        ASSERT_EQ(notifier.Boxes().size(), 1U);
    }
}

}  // namespace live_tuning_dialogs_test
}  // namespace kv::appkit
