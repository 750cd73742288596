// The Calibrate page in the program's sheet, offline with the recording server: the fields
// from the bound values, editing by the page's flag, the Tools menu's greying, the Advanced
// Tuning dialog as the page opens it (no slots; stroke time by firmware), and the pictures of the
// page and its dialogs for people to look at.

#include "calibrate/Jvp2xrCalibratePage.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <memory>

#include "Jvp2xrOfflineSheet.h"
#include "RecordingHartServer.h"
#include "Screenshots.h"
#include "dialogs/CAdvTuningDlg.h"
#include "dialogs/CHotSwapDlg.h"
#include "dialogs/CLiveTuningWizardDlg.h"
#include "dialogs/CSensorCalDlg.h"
#include "helpers/Jvp2xrBound.h"
#include "io/ProcessHartIO.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "monitor/Jvp2xrMonitorPage.h"
#include "calibrate/Jvp2xrLiveTuningDevice.h"
#include "sheet/Jvp2xrSheet.h"
#include "sheet/MainSheet.h"
#include "startup/Jvp2xrGlobals.h"
#include "ui/ScriptedModalRunner.h"

namespace kv::jvp2xr::calibrate_page_test {
namespace {

// Creates the folder on first use and overwrites nothing but the named picture. A failed save is
// reported without ending the test, so the checks after it still run.
void SaveCalibrateShot(QWidget& widget, const char* name) {
    const QString dir = kv::ui::test::ShotsDir();
    QDir().mkpath(dir);
    EXPECT_TRUE(kv::ui::test::Render(widget, 1.0).save(dir + QStringLiteral("/") +
                                                       QString::fromUtf8(name)));
}

// The JVP II XR keeps one PID set: nothing to browse.
class CalibrateNoSlots final : public kv::appkit::TuningVariables {
public:
    // Zero for every name, and writes are dropped. The dialogs here run with slots switched off,
    // so no case depends on a stored value.
    double Get(const char*) override { return 0; }
    void Set(const char*, double) override {}
};

// Finds a control by the object name made from its resource id. The result is null if the id or
// the type T does not match, and the callers below use it without a check, so both must be right.
template <class T>
T* CalControl(QWidget& dialog, int id) {
    return dialog.findChild<T*>(kv::dialogs::ControlName(id));
}

class Jvp2xrCalibratePageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The program and its server come first, then the bound values, then the page and the
        // sheet, so that the page finds its values when it is shown.
        test::StartOfflineProgram(*m_server.Get());
        Jvp2xrGlobals& g = Jvp2xr();
        // Below 40101, so the Long Tag field stays hidden in the first test.
        g.firmwareNumber = 30300;
        SetBound<std::uint8_t>("MfgID", 101);
        SetBound<std::uint8_t>("DeviceType", 202);
        BoundBytes("OptionConfig")[0] = 0x57;
        SetBound<std::uint8_t>("PresUnits", 6);
        SetBound("LowSignal", 4.0F);
        SetBound("HighSignal", 20.0F);
        SetBound("Sig", 12.0F);
        SetBound<std::int16_t>("P", 3000);
        SetBound<std::int16_t>("I", 40);
        SetBound<std::int16_t>("D", 10);
        SetBound<std::int16_t>("PAdj", 250);
        SetBound<std::int16_t>("Beta", 2);
        SetBound<std::int16_t>("PosComp", 8);
        SetBound("OpenStopPercentage", 100.0F);
        // Damping is unsigned, so the cast stores the 16-bit pattern of -1005, which is 65536 -
        // 1005 = 64531.
        g.boundValues.Damping = static_cast<std::uint16_t>(-1005);
        g.frameworkGlobals.DeadZonePercent = 0.25F;
        // The text fields have a fixed width filled up with blanks, 8 bytes here and 16 below, and
        // no terminator is copied. The check of the tag trims the blanks for this reason.
        std::memcpy(BoundBytes("Tag"), "JVP2XR  ", 8);
        std::memcpy(BoundBytes("Descriptor"), "SIM POSITIONER  ", 16);
        test::UseProgramMonitor(m_pages);
        m_page = new Jvp2xrCalibratePage(CalibratePageLinks{});
        // The same page is handed over in two roles. The menu lambda goes through this fixture to
        // reach the page, so it must not run after the fixture is gone.
        m_pages.UseCalibratePage(m_page, m_page,
                                 [this](QMenu& menu) { m_page->BuildCalibrateMenu(menu, true); });
        m_sheet = test::ShowOfflineSheet(m_pages, 900, 600);
        ASSERT_NE(m_sheet, nullptr);
        ASSERT_TRUE(m_sheet->SetActivePage(m_page));
    }
    // gtest also runs TearDown after a fatal failure in SetUp, so the sheet may still be null
    // here.
    void TearDown() override { test::CloseOfflineSheet(m_sheet); }
    // Returns null for an unknown name; the first test asserts on "p" before it uses the fields.
    QLineEdit* Edit(const char* name) {
        return m_page->findChild<QLineEdit*>(QString::fromUtf8(name));
    }

    kv::platform::ScriptedNotifier m_notifier;
    KvComPtr<kv::launcher::test::RecordingHartServer> m_server =
        KvComPtr<kv::launcher::test::RecordingHartServer>::Adopt(
            new kv::launcher::test::RecordingHartServer());
    Jvp2xrPages m_pages;
    Jvp2xrCalibratePage* m_page = nullptr;
    // Declared last and so destroyed first, ahead of the pages and the server that it was built
    // on.
    std::unique_ptr<kv::appkit::MainSheet> m_sheet;
};

TEST_F(Jvp2xrCalibratePageTest, ShowsTheBoundValuesAndEditsByTheFlag) {
    ASSERT_NE(Edit("p"), nullptr);
    EXPECT_EQ(Edit("p")->text(), QStringLiteral("3000"));
    EXPECT_EQ(Edit("padj")->text(), QStringLiteral("250"));
    EXPECT_EQ(Edit("openStopAdjustment")->text(), QStringLiteral("100.0"));
    EXPECT_EQ(Edit("tag")->text().trimmed(), QStringLiteral("JVP2XR"));
    EXPECT_EQ(m_page->Model().Values().strokeTime, 5);
    EXPECT_TRUE(Edit("longTag")->isHidden()) << "no Long Tag before firmware 40101";
    m_page->EnableControls(true);
    EXPECT_TRUE(Edit("p")->isEnabled());
    auto* apply = m_page->findChild<QPushButton*>(QStringLiteral("applyButton"));
    ASSERT_NE(apply, nullptr);
    // Being editable is not enough for Apply: it stays grey until a field has been edited.
    EXPECT_FALSE(apply->isEnabled());
    Edit("p")->setText(QStringLiteral("3100"));
    // QLineEdit sends textEdited for typing but not for setText, so the signal is sent by hand to
    // make the change count as the user's.
    emit Edit("p")->textEdited(QStringLiteral("3100"));
    EXPECT_TRUE(apply->isEnabled());
    SaveCalibrateShot(*m_sheet, "jvp2xr-calibrate-editable.png");
    m_page->EnableControls(false);
    EXPECT_FALSE(Edit("p")->isEnabled());
    // Apply goes grey with the fields, even though the edit to 3100 has not been applied.
    EXPECT_FALSE(apply->isEnabled());
    SaveCalibrateShot(*m_sheet, "jvp2xr-calibrate-readonly.png");
}

TEST_F(Jvp2xrCalibratePageTest, TheToolsMenuGreysByEditability) {
    // Set before the menu is built, because the greying is read from the finished menu.
    m_page->EnableControls(false);
    QMenu menu;
    m_page->BuildCalibrateMenu(menu, true);
    int enabled = 0;
    for (QAction* action : menu.actions()) {
        // Separators are actions too and count as enabled by default, so they would spoil the
        // number.
        if (!action->isSeparator() && action->isEnabled()) {
            ++enabled;
        }
    }
    // Live Tuning Setup, Detach Trend, Help and Update Configured Data (the mode is manual).
    EXPECT_EQ(enabled, 4);
    // Menu actions carry the object name "calibrate" followed by their command number, which finds
    // them whatever their caption or place.
    auto* fullOpen = menu.findChild<QAction*>(QStringLiteral("calibrate%1").arg(kCmdFullOpen));
    ASSERT_NE(fullOpen, nullptr);
    EXPECT_FALSE(fullOpen->isEnabled());
}

struct AdvancedCase {
    const char* name;
    const char* deadZone;
    const char* posComp;
    const char* strokeTime;
    const char* refusal;  // rc symbol; null: accepted
};

// The cases sit on the edges of the limits: a dead zone of 5.00 passes and 5.01 does not, a stroke
// time of 250 passes and 251 does not, and position compensation 1 is refused where 2 passes. Each
// refused case has one bad value, so the message can be tied to it.
TEST(Jvp2xrAdvancedTuning, ChecksTheFiveValuesWithoutSlots) {
    const AdvancedCase cases[] = {
        {"dead zone 5.00", "5.00", "2", "250", nullptr},
        {"dead zone 5.01", "5.01", "2", "0", "sCL2_8"},
        {"position compensation 1", "1", "1", "0", "sCL2_9"},
        {"stroke time 251", "1", "2", "251", "sCL2_10a"},
    };
    for (const AdvancedCase& c : cases) {
        SCOPED_TRACE(c.name);
        kv::platform::ScriptedNotifier notifier;
        kv::ui::ScriptedModalRunner runner;
        bool stayed = false;
        // A refused OK leaves the dialog open, so the script queues Cancel to end it and the call
        // then returns no values.
        runner.QueueResult(c.refusal == nullptr ? IDOK : IDCANCEL, [&](QDialog& d) {
            CalControl<QLineEdit>(d, 1084)->setText(QString::fromUtf8(c.deadZone));
            CalControl<QLineEdit>(d, 1086)->setText(QString::fromUtf8(c.posComp));
            CalControl<QLineEdit>(d, 1087)->setText(QString::fromUtf8(c.strokeTime));
            CalControl<QPushButton>(d, IDOK)->click();
            // QDialog's result is 0 until the dialog is accepted, so 0 right after the click on OK
            // means that the values were turned down.
            stayed = d.result() == 0;
        });
        CalibrateNoSlots variables;
        kv::appkit::TuningValues values;
        values.p = 100;
        values.positionCompensation = 2;
        values.direction = 0;
        kv::appkit::AdvTuningOptions options;
        options.withSlots = false;
        // The stroke time field has to be shown here, as one of the cases is refused for its
        // value.
        options.strokeTimeShown = true;
        const auto taken =
            kv::appkit::RunAdvancedTuning(variables, values, true, nullptr, std::move(options));
        EXPECT_EQ(taken.has_value(), c.refusal == nullptr);
        EXPECT_EQ(stayed, c.refusal != nullptr);
        if (c.refusal != nullptr) {
            // Fatal, because front() on an empty list is undefined.
            ASSERT_FALSE(notifier.Boxes().empty());
            EXPECT_EQ(notifier.Boxes().front().text, std::string(kv::rc::ProgramText(c.refusal)));
        }
    }
}

TEST(Jvp2xrAdvancedTuning, StrokeControlsAndTheirNoteFollowTheFirmware) {
    for (const bool withStrokeTime : {false, true}) {
        SCOPED_TRACE(withStrokeTime);
        kv::platform::ScriptedNotifier notifier;
        kv::ui::ScriptedModalRunner runner;
        // Both flags start at the opposite of what the first pass expects, so a script that never
        // ran would fail the test.
        bool strokeVisible = true;
        bool slotsHidden = false;
        runner.QueueResult(IDOK, [&](QDialog& d) {
            // isHidden tells whether the control itself was hidden, and does not depend on the
            // dialog being on the screen.
            strokeVisible = !CalControl<QLineEdit>(d, 1087)->isHidden();
            slotsHidden = CalControl<QLineEdit>(d, 1080)->isHidden();
            if (withStrokeTime) {
                d.adjustSize();
                SaveCalibrateShot(d, "jvp2xr-advanced-tuning.png");
            }
            CalControl<QPushButton>(d, IDOK)->click();
        });
        CalibrateNoSlots variables;
        kv::appkit::TuningValues values;
        values.positionCompensation = 2;
        values.strokeTime = 5;
        values.direction = 1;
        kv::appkit::AdvTuningOptions options;
        options.withSlots = false;
        options.strokeTimeShown = withStrokeTime;
        options.strokeTimeNote = withStrokeTime ? "Stroke Time note" : nullptr;
        (void)kv::appkit::RunAdvancedTuning(variables, values, true, nullptr, std::move(options));
        EXPECT_EQ(strokeVisible, withStrokeTime);
        EXPECT_TRUE(slotsHidden);
        // The note comes up as one message box when stroke time is shown. The notifier is new in
        // each pass, so the count is that of one dialog.
        EXPECT_EQ(notifier.Boxes().size(), withStrokeTime ? 1U : 0U);
    }
}

TEST(Jvp2xrCalibrateDialogs, WizardSensorCalibrationAndHotSwapRender) {
    // This test has no fixture, so it clears the program's state itself before setting the tuning
    // values the wizard's device works with.
    ResetJvp2xr();
    SetBound<std::int16_t>("P", 3000);
    SetBound<std::int16_t>("I", 40);
    SetBound<std::int16_t>("D", 10);
    SetBound<std::int16_t>("PAdj", 250);
    Jvp2xrLiveTuningDevice device([] { return true; }, [] { return true; });
    kv::appkit::CLiveTuningWizardDlg wizard(device, {68, {}}, nullptr, {20, true});
    // One runner serves all three dialogs. Each result is queued just before its DoModal, and
    // Cancel closes the dialog once the picture is saved.
    kv::ui::ScriptedModalRunner runner;
    runner.QueueResult(IDCANCEL, [](QDialog& d) {
        d.adjustSize();
        SaveCalibrateShot(d, "jvp2xr-live-tuning-wizard.png");
    });
    (void)wizard.DoModal();
    kv::appkit::CSensorCalDlg sensor;
    // Prompt and units belong to the model and are filled in before DoModal, so that the picture
    // shows them.
    sensor.Model().prompt = "Signal Value";
    sensor.Model().units = "mA";
    runner.QueueResult(IDCANCEL, [](QDialog& d) {
        d.adjustSize();
        SaveCalibrateShot(d, "jvp2xr-sensor-calibration.png");
    });
    (void)sensor.DoModal();
    kv::appkit::CHotSwapDlg hotSwap;
    runner.QueueResult(IDCANCEL, [](QDialog& d) {
        d.adjustSize();
        SaveCalibrateShot(d, "jvp2xr-hot-swap.png");
    });
    (void)hotSwap.DoModal();
}

}  // namespace
}  // namespace kv::jvp2xr::calibrate_page_test
