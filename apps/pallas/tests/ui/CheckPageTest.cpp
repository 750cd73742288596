// The Check page in a sheet of its own (Orlent Pallas never adds it), offscreen on an offline
// device object: its fields, the timer, Set I/P with its lamp and the enabled entry.

#include "maintenance/CheckPage.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <string>

#include "PallasUiSupport.h"
#include "Screenshots.h"
#include "dialogs/DialogBase.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "maintenance/DeviceValues.h"
#include "startup/PallasState.h"
#include "ui/IndicatorLamp.h"
#include "ui/PropertySheet.h"

namespace kv::pallas {
namespace check_page_test {

class CheckPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        // The program texts are loaded once for the process, and later tests find them there.
        if (kv::rc::ProgramTexts() == nullptr) {
            ASSERT_TRUE(kv::rc::LoadProgramTexts("pallas", error)) << error;
        }
        // Shell and program state are shared between tests, so both are reset first and the user
        // level is set afterwards.
        ResetShell();
        ResetPallasState();
        Shell().launch.userLevel = 9;
        ASSERT_NO_FATAL_FAILURE(test::LoadOfflinePallasDevice());
        ASSERT_NO_FATAL_FAILURE(test::SetDeviceText("Tag", "PALLAS01"));
        SetDeviceNumber("Position", 48.5);
        SetDeviceNumber("Signal", 11.76);
        SetDeviceNumber("Raw Signal", 11760);
        // Held in hundredths: 2310 shows as 23.10.
        SetDeviceNumber("Scaled Temperature", 2310);
        // One below 2 * 3600, so the field shows 1: whole hours are cut, not rounded.
        SetDeviceNumber("Time Open", 7199);
        m_page = new CheckPage;
        m_page->EnableControls(true);
        m_sheet.AddPage(m_page);
        m_sheet.Create();
        m_sheet.SetActivePage(m_page);
    }
    // The device object is shared as well, so each test gives it up and the next one loads a fresh
    // one.
    void TearDown() override { CHartDevice::DestroyInstance(); }

    // Finds a field by its control number; the result is null when the page has no such field.
    QLineEdit* Field(int id) { return m_page->findChild<QLineEdit*>(kv::dialogs::ControlName(id)); }

    kv::platform::ScriptedNotifier m_notifier;
    kv::ui::PropertySheet m_sheet{QStringLiteral("Check test")};
    CheckPage* m_page = nullptr;
};

TEST_F(CheckPageTest, ShowsTheReadingsAndRunsTimer7) {
    struct FieldCase {
        int id;
        const char* text;
    };
    for (const FieldCase& c : {FieldCase{1009, "PALLAS01"}, FieldCase{1090, "48.50"},
                               FieldCase{1094, "11.76"}, FieldCase{1095, "11760"},
                               FieldCase{1096, "23.10"}, FieldCase{1078, "1"}}) {
        SCOPED_TRACE(c.id);
        ASSERT_NE(Field(c.id), nullptr);
        EXPECT_EQ(Field(c.id)->text().toStdString(), c.text);
    }
    EXPECT_TRUE(m_page->IsTimerActive(kCheckTimer));
    EXPECT_TRUE(Field(CheckPage::kIdSetIP)->isEnabled());

    m_sheet.resize(600, 380);
    const QString dir = kv::ui::test::ArtifactsDir(QStringLiteral("pallas"));
    // save() does not make folders, so the folder has to exist first.
    QDir().mkpath(dir);
    EXPECT_TRUE(kv::ui::test::Render(m_sheet, 1.0).save(dir + "/check_page.png"));
}

TEST_F(CheckPageTest, SetIPLightsTheLampAndUnSetIPPutsItOut) {
    auto* lamp = m_page->findChild<kv::ui::IndicatorLamp*>(kv::dialogs::ControlName(CheckPage::kIdLamp));
    ASSERT_NE(lamp, nullptr);
    Field(CheckPage::kIdSetIP)->setText(QStringLiteral("30000"));
    // The answer has to be waiting when the command asks for it; IDOK lets the set go ahead.
    m_notifier.QueueAnswer(IDOK);
    m_page->OnCommand(kCmdSetIP);
    EXPECT_TRUE(m_page->Model().IPSet());
    EXPECT_TRUE(lamp->IsLit());

    m_page->UnsetIPIfSet();
    EXPECT_FALSE(m_page->Model().IPSet());
    EXPECT_FALSE(lamp->IsLit());
}

TEST_F(CheckPageTest, BelowUserLevel2TheEntryIsDisabled) {
    Shell().launch.userLevel = 1;
    // SetUp enabled the page at level 9. Asking again at level 1 turns the controls off, although
    // the argument is true.
    m_page->EnableControls(true);
    EXPECT_FALSE(m_page->ControlsEnabled());
    EXPECT_FALSE(Field(CheckPage::kIdSetIP)->isEnabled());
}

}  // namespace check_page_test
}  // namespace kv::pallas
