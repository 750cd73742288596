// The Configure page in the program's sheet, offline with the recording server: the fields from
// the bound values, the HART 6 and HART 5 layouts, editing by the page's flag, the check boxes'
// hidden values, the Apply state, the page's dialogs as it opens them (Custom Characterization,
// I/O Configure with its reminder, Custom Linearization), and the pictures of the page and its
// dialogs for people to look at.

#include "configure/Jvp2xrConfigurePage.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <memory>

#include "Jvp2xrOfflineSheet.h"
#include "RecordingHartServer.h"
#include "Screenshots.h"
#include "dialogs/CCustomCharDlg.h"
#include "dialogs/CIOConfigDlg.h"
#include "dialogs/CLeverCalcDlg.h"
#include "helpers/Jvp2xrBound.h"
#include "io/ProcessHartIO.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "monitor/Jvp2xrMonitorPage.h"
#include "sheet/Jvp2xrSheet.h"
#include "sheet/MainSheet.h"
#include "startup/Jvp2xrGlobals.h"
#include "ui/ScriptedModalRunner.h"

namespace kv::jvp2xr::configure_page_test {
namespace {

void SaveConfigureShot(QWidget& widget, const char* name) {
    const QString dir = kv::ui::test::ShotsDir();
    QDir().mkpath(dir);
    EXPECT_TRUE(kv::ui::test::Render(widget, 1.0).save(dir + QStringLiteral("/") +
                                                       QString::fromUtf8(name)));
}

// The dialogs name their widgets after the resource id, so id and type together find the control;
// if either does not match, the result is null.
template <class T>
T* ConfigureControl(QWidget& dialog, int id) {
    return dialog.findChild<T*>(kv::dialogs::ControlName(id));
}

// Opens the Configure page over one simulated device. The tests choose the device type, so they
// call Open first instead of relying on SetUp. Dialogs opened by the page go to m_runner and
// message boxes to m_notifier; both are declared before the sheet and so outlive it.
class Jvp2xrConfigurePageTest : public ::testing::Test {
protected:
    // Type 206 gives the HART 6 layout and 202 the HART 5 one. The program is started and the
    // bound values are filled before the page is made, so the page opens on the device's values.
    // Returns void because the ASSERT_ macros need it.
    void Open(std::uint8_t deviceType) {
        test::StartOfflineProgram(*m_server.Get());
        Jvp2xrGlobals& g = Jvp2xr();
        g.firmwareNumber = 30300;
        SetBound<std::uint8_t>("MfgID", 101);
        SetBound<std::uint8_t>("DeviceType", deviceType);
        BoundBytes("OptionConfig")[0] = 0x5F;
        BoundBytes("OptionConfig")[1] = 0x20;
        SetBound<std::uint8_t>("PresUnits", 7);
        SetBound<std::uint8_t>("ConfigFlags1", 0x42);
        SetBound<std::uint8_t>("ConfigFlags2", 0x0C | 0x80);
        SetBound<std::uint8_t>("BumplessSpeed", 40);
        SetBound("LowSignal", 4.0F);
        SetBound("HighSignal", 20.0F);
        SetBound("LRV", 0.0F);
        SetBound("URV", 100.0F);
        SetBound("PositionErrorBand", 5.0F);
        SetBound("NearPosition", 1.0F);
        SetBound("LowPositionLimit", 2.0F);
        SetBound("HighPositionLimit", 98.0F);
        SetBound("TightShutoff", 1.5F);
        SetBound<std::uint8_t>("Switch1Type", 5);
        SetBound("Switch1Value", 20.0F);
        SetBound<std::uint8_t>("PollingAddress", 0);
        // The lengths count the characters without the terminating zero: 8, 16, 19 and 20. Tag and
        // descriptor carry padding blanks; the page is expected to show the tag without them.
        std::memcpy(BoundBytes("Tag"), "JVP2XR  ", 8);
        std::memcpy(BoundBytes("Descriptor"), "SIM POSITIONER  ", 16);
        std::memcpy(BoundBytes("Message"), "JVP II XR SIMULATED", 19);
        std::memcpy(BoundBytes("LongTag"), "JVP II XR POSITIONER", 20);
        BoundBytes("Date")[0] = 14;
        BoundBytes("Date")[1] = 12;
        BoundBytes("Date")[2] = 126;
        g.boundValues.AssyNumber = 4711;
        // Six curve values and fourteen of 255, twenty in all. They differ from what the
        // linearization test expects, so a change can be seen: 40, 30 at the start become 32, 23.
        g.boundValues.Custom = {40, 30, 100, 90, 180, 200, 255, 255, 255, 255,
                                255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
        test::UseProgramMonitor(m_pages);
        ConfigurePageLinks links;
        // Set before the page is constructed, as the links go in through the constructor; the help
        // topics asked for then collect in m_help.
        links.showHelp = [this](int topic) { m_help.push_back(topic); };
        m_page = new Jvp2xrConfigurePage(links);
        m_pages.UseConfigurePage(m_page, &m_page->Model(),
                                 [this](QMenu& menu) { m_page->BuildConfigureMenu(menu, true); });
        m_sheet = test::ShowOfflineSheet(m_pages, 1100, 760);
        ASSERT_NE(m_sheet, nullptr);
        ASSERT_TRUE(m_sheet->SetActivePage(m_page));
    }
    void TearDown() override { test::CloseOfflineSheet(m_sheet); }
    template <class T = QLineEdit>
    T* Field(const char* name) {
        return m_page->findChild<T*>(QString::fromUtf8(name));
    }
    QPushButton* Apply() { return Field<QPushButton>("applyButton"); }
    // setText() does not emit textEdited(), which Qt keeps for edits by the user, so the helper
    // emits it itself to make the page take the entry as typed.
    void TypeInto(const char* name, const QString& text) {
        Field(name)->setText(text);
        emit Field(name)->textEdited(text);
    }

    kv::platform::ScriptedNotifier m_notifier;
    kv::ui::ScriptedModalRunner m_runner;
    KvComPtr<kv::launcher::test::RecordingHartServer> m_server =
        KvComPtr<kv::launcher::test::RecordingHartServer>::Adopt(
            new kv::launcher::test::RecordingHartServer());
    Jvp2xrPages m_pages;
    Jvp2xrConfigurePage* m_page = nullptr;
    std::unique_ptr<kv::appkit::MainSheet> m_sheet;
    std::vector<int> m_help;
};

TEST_F(Jvp2xrConfigurePageTest, ShowsTheConfigurationAndEditsByTheFlag) {
    Open(206);
    ASSERT_NE(Field("tag"), nullptr);
    EXPECT_EQ(Field("tag")->text(), QStringLiteral("JVP2XR"));
    EXPECT_EQ(Field("longTag")->text(), QStringLiteral("JVP II XR POSITIONER"));
    EXPECT_FALSE(Field("longTag")->isHidden()) << "a HART 6 device has the long tag";
    EXPECT_FALSE(Field<QPushButton>("burstSettingsButton")->isHidden());
    EXPECT_EQ(Field("assemblyNumber")->text(), QStringLiteral("4711"));
    EXPECT_EQ(Field("transferTime")->text(), QStringLiteral("40"));
    EXPECT_EQ(Field<QComboBox>("pressureUnits")->currentText(), QStringLiteral("bar"));
    EXPECT_TRUE(Field<QRadioButton>("airAction0")->isChecked());
    EXPECT_TRUE(Field<QCheckBox>("upperLimitCheck")->isChecked());
    EXPECT_FALSE(Field("tag")->isEnabled()) << "read-only until the sheet enables it";
    m_page->Model().EnableEditing(true);
    EXPECT_TRUE(Field("tag")->isEnabled());
    EXPECT_FALSE(Apply()->isEnabled());
    // The device holds 1, so 3 is a change and enables Apply; typing 1 again disables it. Apply
    // thus follows the comparison with the device's value, not the fact that something was typed.
    TypeInto("nearClosed", QStringLiteral("3"));
    EXPECT_TRUE(Apply()->isEnabled());
    SaveConfigureShot(*m_sheet, "jvp2xr-configure-editable.png");
    TypeInto("nearClosed", QStringLiteral("1"));
    EXPECT_FALSE(Apply()->isEnabled()) << "back to the device's value";
    m_page->Model().EnableEditing(false);
    EXPECT_FALSE(Field("nearClosed")->isEnabled());
    SaveConfigureShot(*m_sheet, "jvp2xr-configure-readonly.png");
}

TEST_F(Jvp2xrConfigurePageTest, AHart5DeviceHasNoLongTagNorBurstSettings) {
    Open(202);
    EXPECT_TRUE(Field("longTag")->isHidden());
    EXPECT_TRUE(Field<QPushButton>("burstSettingsButton")->isHidden());
    m_page->Model().EnableEditing(true);
    SaveConfigureShot(*m_sheet, "jvp2xr-configure-hart5.png");
}

TEST_F(Jvp2xrConfigurePageTest, CheckBoxesHideTheirValuesAndSetThem) {
    Open(206);
    m_page->Model().EnableEditing(true);
    struct CheckCase {
        const char* check;
        const char* value;
        QString hiddenValue;
    };
    // Open starts the four values at 98, 2, 1.5 and 40, and one click turns the matching box off.
    // The value then goes to 100, 0, 0 or 200, in a field that is hidden but still holds the text.
    const CheckCase cases[] = {
        {"upperLimitCheck", "upperLimit", QStringLiteral("100")},
        {"lowerLimitCheck", "lowerLimit", QStringLiteral("0")},
        {"tightShutoffCheck", "tightShutoff", QStringLiteral("0")},
        {"bumplessCheck", "transferTime", QStringLiteral("200")},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.check);
        Field<QCheckBox>(c.check)->click();
        EXPECT_TRUE(Field(c.value)->isHidden());
        EXPECT_EQ(Field(c.value)->text(), c.hiddenValue);
        EXPECT_TRUE(Apply()->isEnabled());
    }
}

TEST_F(Jvp2xrConfigurePageTest, ApplyWritesTheEntriesAndRefusesABadOne) {
    Open(202);
    m_page->Model().EnableEditing(true);
    TypeInto("nearClosed", QStringLiteral("30"));
    Apply()->click();
    ASSERT_EQ(m_notifier.Boxes().size(), 1U);
    EXPECT_EQ(m_notifier.Boxes()[0].text, std::string(kv::rc::ProgramText("sCF3_10")));
    // The refused 30 has not replaced the device's value of 1, so there is still something to
    // apply.
    EXPECT_TRUE(Apply()->isEnabled());
    TypeInto("nearClosed", QStringLiteral("3"));
    // Drops what was recorded so far, so that the calls checked below can only come from the
    // accepted Apply.
    m_server->ClearCalls();
    Apply()->click();
    EXPECT_FALSE(Apply()->isEnabled());
    EXPECT_FLOAT_EQ(Bound<float>("NearPosition"), 3.0F);
    EXPECT_FALSE(m_server->Calls().empty()) << "the writes went to the server";
}

TEST_F(Jvp2xrConfigurePageTest, TheCustomRadioOpensTheCurveEditable) {
    Open(206);
    m_page->Model().EnableEditing(true);
    bool editable = false;
    // The callback gets the dialog while it is open, so what the test wants to know is copied into
    // a local there; the click below returns only after the dialog has been run and cancelled.
    m_runner.QueueResult(IDCANCEL, [&](QDialog& d) {
        auto* dialog = qobject_cast<kv::appkit::CCustomCharDlg*>(&d);
        ASSERT_NE(dialog, nullptr);
        editable = !dialog->readOnly;
        d.resize(760, 520);
        SaveConfigureShot(d, "jvp2xr-custom-characterization.png");
        // Goes from the dialog through the page's showHelp link into m_help, as topic 41.
        QTest::keyClick(&d, Qt::Key_F1);
    });
    Field<QRadioButton>("characterization4")->click();
    EXPECT_TRUE(editable);
    EXPECT_EQ(m_help, (std::vector<int>{41}));
    EXPECT_EQ(m_runner.Unexpected(), 0);
}

TEST_F(Jvp2xrConfigurePageTest, ConfigureIOTakesTheValuesAndReminds) {
    Open(206);
    m_page->Model().EnableEditing(true);
    m_runner.QueueResult(IDOK, [&](QDialog& d) {
        d.resize(640, 420);
        SaveConfigureShot(d, "jvp2xr-io-configure.png");
        // Index 0 is switch 1, which Open set to type 5 with the value 20; the 30 typed here is
        // expected in switches[0] afterwards.
        auto* value = ConfigureControl<QLineEdit>(d, kv::appkit::CIOConfigDlg::kIdValue[0]);
        ASSERT_NE(value, nullptr);
        EXPECT_TRUE(value->isEnabled()) << "switch 1 is a limit switch";
        value->setText(QStringLiteral("30"));
        ConfigureControl<QPushButton>(d, IDOK)->click();
    });
    Field<QPushButton>("configureIOButton")->click();
    EXPECT_FLOAT_EQ(m_page->Model().Values().io.switches[0].value, 30.0F);
    ASSERT_FALSE(m_notifier.Boxes().empty());
    // The new value is in the page's model, and Apply is still to be pressed: the last box reminds
    // the user of that, and the button is enabled.
    EXPECT_EQ(m_notifier.Boxes().back().text, kApplyReminderText);
    EXPECT_TRUE(Apply()->isEnabled());
}

TEST_F(Jvp2xrConfigurePageTest, CustomLinearizationChoosesTheCustomCurve) {
    Open(206);
    m_page->Model().EnableEditing(true);
    // Two dialogs open one after the other within the single command, so both results are queued
    // first and in that order: IDOK for the lever, IDCANCEL for the curve.
    m_runner.QueueResult(IDOK, [&](QDialog& d) {
        d.resize(760, 560);
        SaveConfigureShot(d, "jvp2xr-lever.png");
        ConfigureControl<QLineEdit>(d, kv::appkit::CLeverCalcDlg::kIdStroke)->setText("4");
        ConfigureControl<QLineEdit>(d, kv::appkit::CLeverCalcDlg::kIdLever1)->setText("2");
        ConfigureControl<QLineEdit>(d, kv::appkit::CLeverCalcDlg::kIdHorizontal)->setText("50");
        ConfigureControl<QPushButton>(d, kv::appkit::CLeverCalcDlg::kIdSimple)->click();
    });
    m_runner.QueueResult(IDCANCEL);
    m_page->OnCommand(kCmdCustomLinearization);
    EXPECT_EQ(m_runner.Records().size(), 2U) << "the lever, then the curve";
    // The curve dialog was cancelled, yet the computed curve stays: 32, 23 replace the 40, 30 from
    // Open, and 224, 232 at indexes 12 and 13 replace 255, 255. Cancel there does not take back
    // the lever's result.
    const kv::appkit::CustomCurve& curve = m_page->Model().Values().custom;
    EXPECT_EQ(curve[0], 32);
    EXPECT_EQ(curve[1], 23);
    EXPECT_EQ(curve[12], 224);
    EXPECT_EQ(curve[13], 232);
    EXPECT_TRUE(Field<QRadioButton>("characterization4")->isChecked());
    EXPECT_TRUE(Apply()->isEnabled());
}

TEST_F(Jvp2xrConfigurePageTest, TheToolsMenuGreysByEditabilityAndLevel) {
    Open(206);
    // Two menus, as the greying is decided while a menu is built: this one is built before editing
    // is on, the other after it. The second argument is true both times, so editing alone makes
    // the difference.
    QMenu readOnly;
    m_page->BuildConfigureMenu(readOnly, true);
    auto* linearization =
        readOnly.findChild<QAction*>(QStringLiteral("configure%1").arg(kCmdCustomLinearization));
    ASSERT_NE(linearization, nullptr);
    EXPECT_FALSE(linearization->isEnabled());
    m_page->Model().EnableEditing(true);
    QMenu editable;
    m_page->BuildConfigureMenu(editable, true);
    EXPECT_TRUE(editable.findChild<QAction*>(QStringLiteral("configure%1").arg(kCmdCustomLinearization))
                    ->isEnabled());
}

}  // namespace
}  // namespace kv::jvp2xr::configure_page_test
