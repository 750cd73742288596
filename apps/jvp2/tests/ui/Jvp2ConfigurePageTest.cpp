// Orlent JVP2's Configure page in the program's sheet offscreen, on an offline start over a
// recording server: the device values on the page (a language beyond the list as the first one,
// the switch and pressure controls by the option bits), read-only outside setup mode; and end to
// end through the Monitor's mode commands: setup mode shows the Configure page editable, a change
// enables Apply, and the manual-mode command asks to save it: Yes writes it, No drops it, Cancel
// stays in setup mode, and a write the device does not take keeps the device in setup mode with
// the change. The Custom Characterization editor from the "Custom" radio saves a curve without
// an inner point as the JVP2 keeps it and writes it at once. Pictures of the page and the editor.

#include "configure/Jvp2ConfigurePage.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <cmath>
#include <string>
#include <vector>

#include "Jvp2SheetFixture.h"
#include "dialogs/CCustomCharDlg.h"
#include "dialogs/DialogBase.h"
#include "helpers/HartDate.h"
#include "helpers/Jvp2Bound.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "monitor/Jvp2MonitorPage.h"
#include "sheet/Jvp2ProgramSheet.h"
#include "startup/Jvp2Globals.h"
#include "ui/ScriptedModalRunner.h"

namespace kv::jvp2::jvp2_configure_page_test {
namespace {

constexpr int kSetupState = 5;

class Jvp2ConfigurePageTest : public test::Jvp2SheetTest {
protected:
    void SetUp() override {
        m_clock.SetFactor(200.0);
        Jvp2Globals& g = Jvp2();
        SetBound<std::uint8_t>("OptionConfig", 0x09);  // a pressure sensor and the switch
        SetBound<std::uint8_t>("PresUnits", 7);
        SetBound<std::uint8_t>("Language", 3);
        SetBound<std::uint8_t>("ConfigFlags1", 0x46);
        SetBound<std::uint8_t>("ConfigFlags2", 0x8C);
        SetBound<std::uint8_t>("BumplessSpeed", 40);
        SetBound("TightShutoff", 1.0F);
        SetBound("HighPositionLimit", 95.0F);
        SetBound("LowPositionLimit", 5.0F);
        SetBound("PositionErrorBand", 5.0F);
        SetBound("NearPosition", 1.0F);
        SetBound<std::uint8_t>("Switch1Type", 0x05);
        SetBound("Switch1Value", 25.0F);
        SetBound<std::uint8_t>("Switch2Type", 0x05);
        SetBound("Switch2Value", 25.0F);
        // 10 s and 30 s in 1/24 s, as the Monitor's reads convert them.
        SetBound<std::int16_t>("PositionTime1", 240);
        SetBound<std::int16_t>("PositionTime2", 720);
        g.boundValues.AssyNumber = 4711;
        g.boundValues.Custom = {64,  40,  128, 100, 192, 180, 255, 255, 255,  255,
                                255, 255, 255, 255, 255, 255, 255, 255, 0x11, 0x11};
        std::uint8_t* date = BoundBytes("Date");
        date[0] = 14;
        date[1] = 12;
        date[2] = 126;
        ASSERT_NO_FATAL_FAILURE(StartSheet(1000, 760));
        m_page = m_pages->Configure();
        ASSERT_NE(m_page, nullptr);
        ASSERT_NE(m_pages->Monitor(), nullptr);
    }

    template <class W>
    W* Find(const char* name) const {
        return FindIn<W>(m_page, name);
    }

    Jvp2MonitorModel& Monitor() { return m_pages->Monitor()->Model(); }

    // The Monitor's setup-mode command, then a typed tag.
    void EnterSetupAndType(const char* tag) {
        ASSERT_TRUE(Monitor().OnSetupMode());
        QCoreApplication::processEvents();
        ASSERT_EQ(m_sheet->GetActivePage(), m_page) << "setup mode shows the Configure page";
        Find<QLineEdit>("tag")->setText(QString::fromUtf8(tag));
        EXPECT_TRUE(Find<QPushButton>("applyButton")->isEnabled());
        m_server->ClearCalls();
    }

    std::vector<std::string> Writes() const {
        std::vector<std::string> writes;
        for (const std::string& call : m_server->CallTexts()) {
            if (call.rfind("HartCmd(", 0) == 0 && call != "HartCmd(249)" &&
                call != "HartCmd(135)" && call != "HartCmd(154)") {
                writes.push_back(call);
            }
        }
        return writes;
    }

    kv::ui::ScriptedModalRunner m_runner;
    Jvp2ConfigurePage* m_page = nullptr;
};

TEST_F(Jvp2ConfigurePageTest, ThePageShowsTheDeviceValuesReadOnlyOutsideSetup) {
    ASSERT_TRUE(m_sheet->SetActivePage(m_page));
    QCoreApplication::processEvents();
    EXPECT_EQ(Find<QLineEdit>("tag")->text(), "FV-101");
    EXPECT_EQ(Find<QLineEdit>("date")->text().toStdString(),
              kv::devframework::FormatHartDate(14, 12, 126));
    EXPECT_EQ(Find<QComboBox>("language")->currentText(), "1. English");
    EXPECT_EQ(Bound<std::uint8_t>("Language"), 0);
    EXPECT_EQ(Find<QComboBox>("pressureUnits")->currentText(), "bar");
    EXPECT_EQ(Find<QComboBox>("switchFunction")->currentText(), "5. Position Low Limit");
    EXPECT_TRUE(Find<QLineEdit>("switchValue")->isVisible());
    EXPECT_TRUE(Find<QRadioButton>("characterization0")->isChecked());
    EXPECT_FALSE(Find<QLineEdit>("tag")->isEnabled());
    EXPECT_FALSE(Find<QPushButton>("applyButton")->isEnabled());
    EXPECT_FALSE(Find<QLabel>("noSwitchText")->isVisible());
    EXPECT_EQ(Find<QLineEdit>("time2")->text(), "30");
    Shot(*m_sheet, "jvp2cfg-configure-readonly.png");
}

// Floats the device holds that were not typed with seven digits or fewer are shown as the
// shortest text that reads back as the same float: the untouched page in setup mode finds no
// change, so leaving setup neither asks to save nor writes a rounded value.
TEST_F(Jvp2ConfigurePageTest, LongFloatsOfTheDeviceLoadUnchanged) {
    ASSERT_TRUE(Monitor().OnSetupMode());
    QCoreApplication::processEvents();
    const std::pair<float, const char*> cases[] = {
        {-250.38368F, "-250.38368"}, {std::nextafter(0.1F, 1.0F), "0.10000001"}, {12.5F, "12.5"}};
    for (const auto& [value, shown] : cases) {
        SCOPED_TRACE(shown);
        SetBound("PositionErrorBand", value);
        SetBound("NearPosition", value);
        SetBound("Switch1Value", value);
        m_page->Model().LoadDeviceValues();
        for (const char* name : {"errorBand", "nearClosed", "switchValue"}) {
            EXPECT_EQ(Find<QLineEdit>(name)->text(), QString::fromUtf8(shown)) << name;
        }
        EXPECT_TRUE(Find<QLineEdit>("errorBand")->isEnabled()) << "editable in setup mode";
        EXPECT_FALSE(m_page->Model().IsModified());
        EXPECT_FALSE(Find<QPushButton>("applyButton")->isEnabled());
    }
    m_server->ClearCalls();
    EXPECT_TRUE(Monitor().OnManualMode());
    EXPECT_TRUE(m_notifier.Boxes().empty()) << "nothing to save";
    EXPECT_TRUE(Writes().empty());
}

TEST_F(Jvp2ConfigurePageTest, WithoutTheSwitchTheGroupSaysSo) {
    SetBound<std::uint8_t>("OptionConfig", 0x00);
    m_page->Model().LoadDeviceValues();
    ASSERT_TRUE(m_sheet->SetActivePage(m_page));
    QCoreApplication::processEvents();
    EXPECT_TRUE(Find<QLabel>("noSwitchText")->isVisible());
    EXPECT_FALSE(Find<QComboBox>("switchFunction")->isVisible());
    EXPECT_FALSE(Find<QComboBox>("pressureUnits")->isVisible());
}

TEST_F(Jvp2ConfigurePageTest, SetupShowsTheConfigurePageEditableAndYesWritesTheChange) {
    EnterSetupAndType("new tag");
    Shot(*m_sheet, "jvp2cfg-configure-setup.png");
    m_notifier.QueueAnswer(IDYES);
    EXPECT_TRUE(Monitor().OnManualMode());
    ASSERT_FALSE(m_notifier.Boxes().empty());
    EXPECT_EQ(m_notifier.Boxes()[0].text, std::string(kv::rc::ProgramText("sCL5_42")));
    // The Calibrate page's tuning follows the configuration (181, 173).
    EXPECT_EQ(Writes(),
              (std::vector<std::string>{"HartCmd(165)", "HartCmd(175)", "HartCmd(172)",
                                        "HartCmd(18)", "HartCmd(17)", "HartCmd(19)", "HartCmd(134)",
                                        "HartCmd(6)", "HartCmd(181)", "HartCmd(173)"}));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(BoundBytes("Tag")), 8), "NEW TAG ");
    EXPECT_FALSE(Find<QLineEdit>("tag")->isEnabled()) << "the pages left setup mode";
    EXPECT_EQ(m_sheet->GetActivePage(), m_pages->Monitor());
}

TEST_F(Jvp2ConfigurePageTest, NoDropsTheChangeAndCancelStaysInSetup) {
    EnterSetupAndType("dropped");
    m_notifier.QueueAnswer(IDCANCEL);
    EXPECT_FALSE(Monitor().OnManualMode());
    EXPECT_EQ(Monitor().DisplayState(), kSetupState);
    EXPECT_TRUE(Find<QLineEdit>("tag")->isEnabled());
    EXPECT_EQ(Find<QLineEdit>("tag")->text(), "dropped") << "Cancel keeps the entries";
    EXPECT_TRUE(Writes().empty());

    m_notifier.QueueAnswer(IDNO);
    EXPECT_TRUE(Monitor().OnManualMode());
    EXPECT_TRUE(Writes().empty()) << "No writes nothing";
    EXPECT_EQ(Find<QLineEdit>("tag")->text(), "FV-101") << "the page shows the device again";
    EXPECT_EQ(std::string(reinterpret_cast<char*>(BoundBytes("Tag")), 8), "FV-101  ");
}

TEST_F(Jvp2ConfigurePageTest, AWriteTheDeviceRefusesKeepsItInSetupWithTheChange) {
    EnterSetupAndType("refused");
    m_server->AnswerCommands(false);
    m_notifier.QueueAnswer(IDYES);
    EXPECT_FALSE(Monitor().OnManualMode());
    EXPECT_EQ(Monitor().DisplayState(), kSetupState);
    EXPECT_EQ(Writes().front(), "HartCmd(165)");
    EXPECT_TRUE(Find<QLineEdit>("tag")->isEnabled());
    EXPECT_TRUE(Find<QPushButton>("applyButton")->isEnabled()) << "the change is still to apply";
    EXPECT_TRUE(m_page->Model().IsModified());
    EXPECT_EQ(Jvp2().launch.pollingAddress, 0);
}

TEST_F(Jvp2ConfigurePageTest, TheCustomRadioSavesACurveWithoutInnerPointAndWritesItAtOnce) {
    // A curve without inner points; the last pair holds what the device had there.
    kv::appkit::CustomCurve none{};
    none.fill(255);
    none[18] = 0x11;
    none[19] = 0x22;
    Jvp2().boundValues.Custom = none;
    ASSERT_TRUE(Monitor().OnSetupMode());
    QCoreApplication::processEvents();
    m_server->ClearCalls();
    bool editable = false;
    m_runner.QueueResult(IDOK, [&](QDialog& d) {
        d.resize(d.sizeHint());
        Shot(d, "jvp2cfg-custom-characterization.png");
        editable = !dynamic_cast<kv::appkit::CCustomCharDlg&>(d).readOnly;
        auto* ok = d.findChild<QPushButton*>(kv::dialogs::ControlName(IDOK));
        ASSERT_NE(ok, nullptr);
        ok->click();
    });
    m_notifier.QueueAnswer(IDOK);  // the save question
    Find<QRadioButton>("characterization4")->click();
    ASSERT_EQ(m_runner.Records().size(), 1U);
    EXPECT_TRUE(editable);
    ASSERT_FALSE(m_notifier.Boxes().empty());
    EXPECT_EQ(m_notifier.Boxes().back().text, kSaveCurveQuestion);
    kv::appkit::CustomCurve expected{};
    expected.fill(255);
    expected[0] = expected[1] = 128;
    expected[18] = 0x11;
    expected[19] = 0x22;
    EXPECT_EQ(Jvp2().boundValues.Custom, expected) << "128, 128, 255 up to byte 17; 18, 19 kept";
    EXPECT_EQ(m_page->Model().Values().custom, expected);
    EXPECT_EQ(Writes(), std::vector<std::string>{"HartCmd(172)"});
    EXPECT_TRUE(Find<QPushButton>("applyButton")->isEnabled());
}

}  // namespace
}  // namespace kv::jvp2::jvp2_configure_page_test
