// The Calibration Tools dialog offscreen against the simulated transmitter through the real
// server: the controls a trim enables, the coupling poll on the dialog's worker and its lamp,
// the reset choices across two runs, Esc, Enter and the end of the window during a fixed output
// (screenshots: idle, a trim armed, the coupling on).

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "CalibrationLineFixture.h"
#include "Screenshots.h"
#include "advsetup/AdvancedSetupDialogs.h"
#include "caltools/CL1CalibrationToolsDlg.h"
#include "ui/ColorRef.h"
#include "ui/IndicatorLamp.h"
#include "ui/ScriptedModalRunner.h"

namespace kv::level38900::calibration_tools_dialog_test {
namespace {

// Upper limit for one wait on the poll, in milliseconds; a wait ends as soon as its condition
// holds.
constexpr int kCtdPollWaitMs = 60000;

class CalibrationToolsDialogTest : public test::CalibrationLineTest {
protected:
    // The dialog goes first, because destroying it can still send commands on the line that the
    // base class takes down. The reset choices are kept outside the dialog, so they are cleared
    // here or they would reach the next test.
    void TearDown() override {
        m_dialog.reset();
        CalibrationResets() = {};
        test::CalibrationLineTest::TearDown();
    }
    // The answer has to be queued before the dialog is built, as the warning comes up during
    // opening. OnInitDialog is called by hand because the dialog is shown here, not run modally.
    // Clearing the wire last means Commands() holds only what the test itself causes; the box
    // texts are kept and still include the warning.
    void Open() {
        m_notifier.QueueAnswer(IDOK);  // the opening warning
        m_dialog = std::make_unique<CL1CalibrationToolsDlg>();
        m_dialog->OnInitDialog();
        m_dialog->show();
        ClearWire();
    }
    // The casts give null when the id belongs to another kind of control, so each id must match
    // its accessor; Enabled takes any control.
    QPushButton* Button(int id) const { return qobject_cast<QPushButton*>(m_dialog->Control(id)); }
    QLineEdit* Edit(int id) const { return qobject_cast<QLineEdit*>(m_dialog->Control(id)); }
    QCheckBox* Check(int id) const { return qobject_cast<QCheckBox*>(m_dialog->Control(id)); }
    bool Enabled(int id) const { return m_dialog->Control(id)->isEnabled(); }
    // The prefix is added to the name, so caltools-idle is saved as
    // level-caltools-caltools-idle.png. The artifacts folder is made if needed and that save is
    // checked; the second copy is written only where its folder already exists.
    void Shot(const char* name) {
        const QString image =
            QStringLiteral("level-caltools-%1.png").arg(QString::fromLatin1(name));
        const QImage picture = kv::ui::test::Render(*m_dialog, 1.0);
        const QString folder = kv::ui::test::ArtifactsDir(QStringLiteral("level38900"));
        QDir().mkpath(folder);
        EXPECT_TRUE(picture.save(folder + QStringLiteral("/") + image));
        if (QDir(kv::ui::test::ShotsDir()).exists()) {
            picture.save(kv::ui::test::ShotsDir() + QStringLiteral("/") + image);
        }
    }
    void HoldCoupling(std::optional<float> value) {
        m_line.EditDevice(0, [this, value](kv::hartsim::SimDevice&) { m_level->HoldCoupling(value); });
    }
    QColor Colour(std::uint32_t colourRef) const { return kv::ui::ColorFromColorRef(colourRef); }

    std::unique_ptr<CL1CalibrationToolsDlg> m_dialog;
};

TEST_F(CalibrationToolsDialogTest, IdleInSetupModeOnlyTheStartsOfTheProceduresAreEnabled) {
    ASSERT_NO_FATAL_FAILURE(StartCalibration(0, true));
    ASSERT_NO_FATAL_FAILURE(Open());
    EXPECT_EQ(m_dialog->windowTitle(), QStringLiteral("Calibration Tools"));
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{std::string(kCtOpeningWarning)}));
    // The entries and Set buttons of both trims wait for their start button, and Reset waits for a
    // ticked box. The id is printed on a mismatch, since the loop alone would not tell which row
    // failed.
    const struct {
        int id;
        bool enabled;
    } controls[] = {{kCtPrimaryRadio, true},      {kCtSecondaryRadio, true},
                    {kCtFourMaButton, true},      {kCtFourMaEdit, false},
                    {kCtFourMaSet, false},        {kCtTwentyMaButton, true},
                    {kCtTwentyMaEdit, false},     {kCtTwentyMaSet, false},
                    {kCtSetCurrentButton, true},  {kCtCurrentEdit, true},
                    {kCtCouplingButton, true},    {kCtResetAllCheck, true},
                    {kCtResetPrimaryCheck, true}, {kCtResetSecondaryCheck, true},
                    {kCtResetButton, false},      {kCtLamp, false},
                    {kCtCancelButton, false},     {kCtCloseButton, true}};
    for (const auto& c : controls) {
        EXPECT_EQ(Enabled(c.id), c.enabled) << c.id;
    }
    EXPECT_FALSE(m_dialog->Lamp()->IsLit());
    EXPECT_EQ(m_dialog->Lamp()->UnlitColor(), Colour(kCtLampGrey));
    EXPECT_FALSE(m_dialog->Control(kCtCancelButton)->isVisible());
    // The timer already runs while no procedure is active.
    EXPECT_EQ(m_dialog->Timer()->interval(), 3000);
    EXPECT_TRUE(m_dialog->Timer()->isActive());
    Shot("caltools-idle");
}

TEST_F(CalibrationToolsDialogTest, TheFourMaButtonArmsItsEntryAndCloseBringsTheLoopBack) {
    ASSERT_NO_FATAL_FAILURE(StartCalibration(0, false));
    ASSERT_NO_FATAL_FAILURE(Open());
    m_notifier.QueueAnswer(IDOK);
    Button(kCtFourMaButton)->click();
    // HART command 40 fixes the loop current, so from here on the dialog owes the device a return
    // to normal.
    EXPECT_EQ(Commands(), (std::vector<int>{15, 251, 40}));
    EXPECT_TRUE(Enabled(kCtFourMaEdit));
    EXPECT_TRUE(Enabled(kCtFourMaSet));
    // Arming locks the start button and the choice of sensor, so neither can change until the trim
    // is finished.
    EXPECT_FALSE(Enabled(kCtFourMaButton));
    EXPECT_FALSE(Enabled(kCtPrimaryRadio));
    EXPECT_EQ(m_dialog->focusWidget(), Edit(kCtFourMaEdit));
    Shot("caltools-trim-armed");
    // The window goes while the 4 mA output is fixed: the loop returns to normal.
    ClearWire();
    // The dialog is destroyed without a click on Close, so the clean-up has to come from its
    // teardown. A 40 carrying 0.0 is the HART request to leave fixed current mode.
    m_dialog.reset();
    EXPECT_EQ(Commands(), (std::vector<int>{15, 40}));
    EXPECT_EQ(FloatsSent(40), (std::vector<float>{0.0F}));
    EXPECT_FALSE(OutputFixed());
}

TEST_F(CalibrationToolsDialogTest, TypedReadingTravelsThroughTheEditToTheTrim) {
    ASSERT_NO_FATAL_FAILURE(StartCalibration(0, false));
    ASSERT_NO_FATAL_FAILURE(Open());
    m_notifier.QueueAnswer(IDOK);
    Button(kCtFourMaButton)->click();
    // Drops the 15, 251 and 40 of the arming, so that the next list shows the trim alone.
    ClearWire();
    Edit(kCtFourMaEdit)->setText(QStringLiteral("4.021"));
    // Answers are used in the order queued: Yes to the first box after Set, OK to the second.
    m_notifier.QueueAnswer(IDYES);
    m_notifier.QueueAnswer(IDOK);
    Button(kCtFourMaSet)->click();
    EXPECT_EQ(Commands(), (std::vector<int>{15, 45, 40}));
    // Command 45 carries the typed reading itself, 4.021, not its difference from 4 mA.
    EXPECT_EQ(FloatsSent(45), (std::vector<float>{4.021F}));
    EXPECT_FALSE(Enabled(kCtFourMaEdit));
    EXPECT_TRUE(Enabled(kCtFourMaButton));
    // Text that is no number stops the action at its box.
    Edit(kCtCurrentEdit)->setText(QStringLiteral("1x"));
    ClearWire();
    m_notifier.QueueAnswer(IDOK);
    Button(kCtSetCurrentButton)->click();
    EXPECT_EQ(BoxTexts().back(), "Please enter a number");
    // The 15 goes out before the text is checked, but no 40 follows, so the output is not touched.
    EXPECT_EQ(Commands(), (std::vector<int>{15}));
}

TEST_F(CalibrationToolsDialogTest, TheCouplingPollLightsTheLampByTheValue) {
    ASSERT_NO_FATAL_FAILURE(StartCalibration(0, false));
    ASSERT_NO_FATAL_FAILURE(Open());
    // The value is held before the poll starts, so the first reading shown is already 5.00.
    HoldCoupling(5.0F);
    Button(kCtCouplingButton)->click();
    EXPECT_EQ(Button(kCtCouplingButton)->text(), QStringLiteral("Stop Coupling"));
    // The lamp lights on the click itself, before a reading has arrived; the readings then decide
    // its colour.
    EXPECT_TRUE(m_dialog->Lamp()->IsLit());
    ASSERT_TRUE(QTest::qWaitFor([this] { return !Edit(kCtCouplingEdit)->text().isEmpty(); },
                                kCtdPollWaitMs));
    EXPECT_EQ(Edit(kCtCouplingEdit)->text(), QStringLiteral("5.00"));
    // The colour is checked with no further wait, so it must be set no later than the text that
    // ended the wait.
    EXPECT_EQ(m_dialog->Lamp()->LitColor(), Colour(kCtLampRed));
    HoldCoupling(-5.0F);
    // Waits for the exact text, because the field still shows the previous reading until a new one
    // comes in. The same 5.00 with a minus sign is red too, so a large negative value counts like
    // a positive one.
    ASSERT_TRUE(QTest::qWaitFor([this] { return Edit(kCtCouplingEdit)->text() == "-5.00"; },
                                kCtdPollWaitMs));
    EXPECT_EQ(m_dialog->Lamp()->LitColor(), Colour(kCtLampRed));
    HoldCoupling(1.25F);
    ASSERT_TRUE(QTest::qWaitFor([this] { return Edit(kCtCouplingEdit)->text() == "1.25"; },
                                kCtdPollWaitMs));
    EXPECT_EQ(m_dialog->Lamp()->LitColor(), Colour(kCtLampGreen));
    Shot("caltools-coupling");
    // The wire was cleared on opening, so this covers the whole coupling run: while it is on,
    // nothing but 199 may be sent.
    const std::vector<int> commands = Commands();
    EXPECT_EQ(std::count(commands.begin(), commands.end(), 199),
              static_cast<long>(commands.size()));
    Button(kCtCouplingButton)->click();
    EXPECT_EQ(Button(kCtCouplingButton)->text(), QStringLiteral("Coupling Method"));
    EXPECT_FALSE(m_dialog->Lamp()->IsLit());
    EXPECT_TRUE(Edit(kCtCouplingEdit)->text().isEmpty());
    // Checked straight after the click, so stopping must have ended the worker by the time the
    // click returns.
    EXPECT_EQ(m_dialog->GetThread(), nullptr);
}

TEST_F(CalibrationToolsDialogTest, ResetChoicesOutliveTheDialogAndEscKeepsAnIdleOneOpen) {
    ASSERT_NO_FATAL_FAILURE(StartCalibration(0, true));
    ASSERT_NO_FATAL_FAILURE(Open());
    Check(kCtResetPrimaryCheck)->click();
    EXPECT_TRUE(Enabled(kCtResetButton));
    // Esc would normally reject a QDialog; this one has to stay open, and only the Close button
    // hides it.
    QTest::keyClick(m_dialog.get(), Qt::Key_Escape);
    EXPECT_TRUE(m_dialog->isVisible());
    Button(kCtCloseButton)->click();
    EXPECT_FALSE(m_dialog->isVisible());
    m_dialog.reset();
    // A new dialog object, so the tick found below can only come from the choices kept outside it.
    ASSERT_NO_FATAL_FAILURE(Open());
    EXPECT_TRUE(Check(kCtResetPrimaryCheck)->isChecked());
    EXPECT_FALSE(Check(kCtResetSecondaryCheck)->isChecked());
    // Reset All ticks both; the reset clears them.
    Check(kCtResetAllCheck)->click();
    EXPECT_TRUE(Check(kCtResetSecondaryCheck)->isChecked());
    // Reset All takes over the single choices and locks them while it is ticked.
    EXPECT_FALSE(Enabled(kCtResetPrimaryCheck));
    m_notifier.QueueAnswer(IDYES);
    m_notifier.QueueAnswer(IDOK);
    Button(kCtResetButton)->click();
    // With both boxes ticked, 230 goes out twice after one 15. The wire was last cleared on
    // reopening, so the exact list also shows that ticking boxes sends nothing.
    EXPECT_EQ(Commands(), (std::vector<int>{15, 230, 230}));
    EXPECT_FALSE(Check(kCtResetAllCheck)->isChecked());
    EXPECT_FALSE(Check(kCtResetPrimaryCheck)->isChecked());
    EXPECT_FALSE(Check(kCtResetSecondaryCheck)->isChecked());
}

TEST_F(CalibrationToolsDialogTest, EnterInAnEditMovesTheFocusOn) {
    ASSERT_NO_FATAL_FAILURE(StartCalibration(0, false));
    ASSERT_NO_FATAL_FAILURE(Open());
    m_dialog->activateWindow();
    Edit(kCtCurrentEdit)->setFocus();
    // In a plain QDialog, Return could press a default button; here it must neither close the
    // dialog nor start a procedure.
    QTest::keyClick(Edit(kCtCurrentEdit), Qt::Key_Return);
    EXPECT_TRUE(m_dialog->isVisible());
    // focusWidget() is the dialog's own focus child, so the check does not depend on the offscreen
    // window being active.
    EXPECT_NE(m_dialog->focusWidget(), Edit(kCtCurrentEdit));
    EXPECT_TRUE(Commands().empty());
}

TEST_F(CalibrationToolsDialogTest, F1ShowsHelpTopic18) {
    ASSERT_NO_FATAL_FAILURE(StartCalibration(0, false));
    ASSERT_NO_FATAL_FAILURE(Open());
    std::vector<int> topics;
    m_dialog->SetHelpFunction([&topics](int topic) { topics.push_back(topic); });
    // The key is sent to an edit, not to the dialog, so this also shows that F1 gets through from
    // a child control, and exactly once.
    QTest::keyClick(Edit(kCtCurrentEdit), Qt::Key_F1);
    EXPECT_EQ(topics, (std::vector<int>{18}));
    EXPECT_TRUE(m_dialog->isVisible());
}

TEST_F(CalibrationToolsDialogTest, TheAdvancedSetupPagesButtonRunsTheDialog) {
    ASSERT_NO_FATAL_FAILURE(StartCalibration(0, false));
    // The runner must exist before the call: it records the modal dialog and returns the queued
    // result, where a real modal loop would wait for a user. Open() is not used, so the warning's
    // answer is queued here.
    kv::ui::ScriptedModalRunner runner;
    runner.QueueResult(QDialog::Rejected);
    m_notifier.QueueAnswer(IDOK);
    UnavailableAdvancedSetupDialogs().RunCalibrationTools(nullptr);
    ASSERT_EQ(runner.Records().size(), 1U);
    EXPECT_EQ(runner.Records()[0].objectName, QStringLiteral("dialog69"));
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{std::string(kCtOpeningWarning)}));
}

}  // namespace
}  // namespace kv::level38900::calibration_tools_dialog_test
