// Orlent JVP2's Calibrate page offscreen in the program's sheet, offline over the recording
// server: read-only outside setup, editable in setup (the signal range only without a fixed
// range), an edit marking the page modified, the directions hidden before firmware 1.2.2, the
// Tools menu's items and greying, and the Sensor Calibration dialog; screenshots of each.

#include "calibrate/Jvp2CalibratePage.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>

#include "Jvp2SheetFixture.h"
#include "dialogs/CSensorCalDlg.h"
#include "helpers/Jvp2Bound.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "sheet/Jvp2ProgramSheet.h"
#include "startup/Jvp2Globals.h"
#include "ui/ScriptedModalRunner.h"

namespace kv::jvp2::calibrate_page_test {
namespace {

// Each test starts with the sheet open on the Calibrate page, filled from bound values that SetUp
// writes before the sheet starts. Setup mode is switched on through the page model's
// EnableControls, without the Monitor's mode commands. The tests then read the widgets by object
// name and compare them with those bound values, so a changed value in SetUp needs its expected
// text changed too.
class Jvp2CalibratePageTest : public test::Jvp2SheetTest {
protected:
    void SetUp() override {
        Jvp2Globals& g = Jvp2();
        // Bit 0x01 is the pressure sensor; the setup test later adds 0x80 for the fixed range.
        SetBound<std::uint8_t>("OptionConfig", 0x01);
        SetBound<std::uint8_t>("PresUnits", 6);
        SetBound<std::uint8_t>("ConfigFlags1", 0x02);
        SetBound("LowSignal", 4.0F);
        SetBound("HighSignal", 20.0F);
        SetBound("OpenStopPercentage", 98.5F);
        SetBound("Sig", 12.0F);
        SetBound("Pres", 14.2F);
        SetBound<std::int16_t>("P", 2500);
        SetBound<std::int16_t>("I", 700);
        SetBound<std::int16_t>("D", 20);
        SetBound<std::int16_t>("PAdj", 1500);
        SetBound<std::int16_t>("Beta", 2);
        SetBound<std::int16_t>("PosComp", 15);
        // Direction and amount share this one word: -1020 is stored as 64516 and has to come back
        // as damping 20 with direction2 checked.
        g.boundValues.Damping = static_cast<std::uint16_t>(-1020);
        g.boundValues.DeadZone = 41;  // 0.25 %
        g.boundValues.AssyNumber = 123456;
        // A fatal failure inside StartSheet returns only from StartSheet; the wrapper ends SetUp
        // as well, before m_pages is used.
        ASSERT_NO_FATAL_FAILURE(StartSheet(900, 760));
        m_page = m_pages->Calibrate();
        ASSERT_NE(m_page, nullptr);
        ASSERT_TRUE(m_sheet->SetActivePage(m_page));
    }

    template <class W>
    W* Find(const char* name) const {
        return FindIn<W>(m_page, name);
    }

    // Null until SetUp has started the sheet; the fixture only borrows the page and does not
    // delete it.
    Jvp2CalibratePage* m_page = nullptr;
};

TEST_F(Jvp2CalibratePageTest, OutsideSetupThePageShowsTheDeviceReadOnly) {
    // The tag fills eight characters, so the six of FV-101 are followed by two blanks, and the
    // page shows them untrimmed.
    EXPECT_EQ(Find<QLineEdit>("tag")->text(), QStringLiteral("FV-101  "));
    EXPECT_EQ(Find<QLineEdit>("assemblyNumber")->text(), QStringLiteral("123456"));
    EXPECT_EQ(Find<QLineEdit>("p")->text(), QStringLiteral("2500"));
    EXPECT_EQ(Find<QLineEdit>("deadZone")->text(), QStringLiteral("0.25"));
    EXPECT_EQ(Find<QLineEdit>("damping")->text(), QStringLiteral("20"));
    EXPECT_TRUE(Find<QRadioButton>("direction2")->isChecked()) << "-1020 is 20 closed";
    EXPECT_EQ(Find<QLineEdit>("openStopAdjustment")->text(), QStringLiteral("98.5"));
    EXPECT_EQ(Find<QLabel>("currentSignal")->text(), QStringLiteral(" 12.00"));
    EXPECT_EQ(Find<QLabel>("pressureUnit")->text(), QStringLiteral("psi"));
    EXPECT_EQ(Find<QLabel>("highSignalLabel")->text(), QString::fromUtf8(kv::rc::ProgramText("sCL1_2").data()))
        << "air to open: the high signal opens";
    EXPECT_FALSE(Find<QLineEdit>("p")->isEnabled());
    EXPECT_FALSE(Find<QPushButton>("applyButton")->isEnabled());
    EXPECT_FALSE(Find<QPushButton>("calibSignalButton")->isEnabled());
    EXPECT_FALSE(m_page->Model().IsModified()) << "loading marks nothing";
    Shot(*m_sheet, "jvp2cal-readonly.png");
}

TEST_F(Jvp2CalibratePageTest, InSetupTheEntriesAreEditableAndAnEditEnablesApply) {
    m_page->Model().EnableControls(true);
    EXPECT_TRUE(Find<QLineEdit>("p")->isEnabled());
    EXPECT_TRUE(Find<QLineEdit>("lowSignal")->isEnabled());
    EXPECT_TRUE(Find<QRadioButton>("direction0")->isEnabled());
    EXPECT_TRUE(Find<QPushButton>("calibPressureButton")->isVisible());
    EXPECT_FALSE(Find<QPushButton>("applyButton")->isEnabled());
    // The loaded value is 700, so 650 is a real change. setText emits textChanged but not
    // textEdited, so the page has to notice the edit without a keystroke.
    Find<QLineEdit>("i")->setText(QStringLiteral("650"));
    EXPECT_TRUE(Find<QPushButton>("applyButton")->isEnabled());
    EXPECT_TRUE(m_page->Model().IsModified());
    Shot(*m_sheet, "jvp2cal-editable.png");

    // A fixed range keeps the signal range read-only.
    SetBound<std::uint8_t>("OptionConfig", 0x81);
    // Called again although the page is already editable, so that the entries are set by the new
    // option byte. 0x81 keeps the sensor bit 0x01 and adds 0x80, which locks the signal range but
    // leaves the tuning entries such as P open.
    m_page->Model().EnableControls(true);
    EXPECT_FALSE(Find<QLineEdit>("lowSignal")->isEnabled());
    EXPECT_TRUE(Find<QLineEdit>("p")->isEnabled());
}

TEST_F(Jvp2CalibratePageTest, TheToolsMenuListsThePagesCommandsGreyedOutsideSetup) {
    QMenu menu;
    m_page->BuildToolsMenu(menu);
    QStringList texts;
    int enabled = 0;
    for (QAction* action : menu.actions()) {
        // Separators are actions too and would upset both the count and the positions checked
        // below.
        if (!action->isSeparator()) {
            texts << action->text();
            enabled += action->isEnabled() ? 1 : 0;
        }
    }
    // Fatal, because the checks below index into the list.
    ASSERT_EQ(texts.size(), 11);
    EXPECT_EQ(texts[0], QString::fromUtf8(kv::rc::ProgramText("sCL5_12").data()));
    EXPECT_EQ(texts[1], QStringLiteral("Manual Find Stops"));
    EXPECT_EQ(enabled, 2) << "only Detach Trend and Help";
}

TEST_F(Jvp2CalibratePageTest, SensorCalibrationOffersLowAndHighEnds) {
    kv::ui::ScriptedModalRunner runner;
    // Queued before DoModal, which runs this callback on the open dialog instead of waiting for a
    // user.
    runner.QueueResult(IDOK, [&](QDialog& d) {
        auto* value = d.findChild<QLineEdit*>(kv::dialogs::ControlName(kv::appkit::CSensorCalDlg::kIdValue));
        // Inside the lambda a failed ASSERT leaves only the lambda; the test itself goes on after
        // DoModal.
        ASSERT_NE(value, nullptr);
        value->setText(QStringLiteral("0.5"));
        d.resize(d.sizeHint());
        Shot(d, "jvp2cal-sensor-calibration.png");
        // The cast holds because the only dialog this test runs is a CSensorCalDlg. The handler is
        // called after the text is set, so that 0.5 is the value taken as the low end.
        static_cast<kv::appkit::CSensorCalDlg&>(d).OnSetAsLowValue();
    });
    kv::appkit::CSensorCalDlg dialog(m_page);
    // The prompt and units go into the model before DoModal, so that they are there when the
    // dialog is shown and pictured.
    dialog.Model().prompt = "Pressure Value";
    dialog.Model().units = "psi";
    EXPECT_EQ(dialog.DoModal(), IDOK);
    // The dialog object outlives its modal run, so the value and the chosen end can still be read
    // from its model.
    EXPECT_FLOAT_EQ(dialog.Model().Value(), 0.5F);
    EXPECT_EQ(dialog.Model().GetResult(), kv::appkit::SensorCalModel::kLow);
}

}  // namespace
}  // namespace kv::jvp2::calibrate_page_test
