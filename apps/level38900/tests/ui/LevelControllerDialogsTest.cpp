// The trend page's controller dialogs and buttons with the simulated transmitter (controller
// option) behind the real server on the fast clock: what each dialog shows and accepts, the
// busy refusal, and the writes of the three buttons, also when the device refuses or the line
// is gone (a failed write is reported and never shown as success).

#include <gtest/gtest.h>

#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <functional>
#include <memory>

#include "LevelLineFixture.h"
#include "LevelTrendSheet.h"
#include "Screenshots.h"
#include "controls/CRangeEdit.h"
#include "dialogs/CL1CtrlOutputDlg.h"
#include "dialogs/CL1PidParamDlg.h"
#include "dialogs/CL1SetpointDlg.h"
#include "sheet/LevelPages.h"
#include "sheet/LevelSheet.h"
#include "sheet/LevelSheetLink.h"
#include "trend/LevelTrendPage.h"
#include "ui/LinearGauge.h"
#include "ui/ScriptedModalRunner.h"

namespace kv::level38900::level_controller_dialogs_test {
namespace {

using kv::hartsim::FaultKind;

// Joins the two bytes high byte first, so 0x00 0x35 gives 53. An entry of another size gives -1,
// which no two-byte word can equal, so a missing or wrongly sized value fails the comparison and
// does not pass for a real reading.
std::int32_t DialogsSimWord(const kv::hartsim::Level38900Model& level, const char* key) {
    const std::vector<std::uint8_t> bytes = level.Value(key);
    return bytes.size() == 2 ? (bytes[0] << 8) | bytes[1] : -1;
}

// The tests call StartController before they build a dialog or the trend page, so the device
// object already holds the transmitter's values by then. Since that helper can fail fatally and an
// ASSERT leaves only the function it stands in, the calls are wrapped in ASSERT_NO_FATAL_FAILURE
// to end the test as well.
class LevelControllerDialogsTest : public test::LevelLineTest {
protected:
    // The controller transmitter in `mode`, its values read as the Monitor's start reads them.
    void StartController(std::uint8_t mode) {
        kv::hartsim::Level38900Options options;
        options.controller = true;
        ASSERT_NO_FATAL_FAILURE(StartLevel(options));
        // The mode is set inside the simulator, before the reads below, so the host learns it from
        // the answers and no mode write shows up among the commands.
        m_line.EditDevice(0, [this, mode](kv::hartsim::SimDevice&) { m_level->SetModeLocally(mode); });
        // Each read must end with status 1. If one failed and the loop went on, a dialog would
        // later show values that never came from the transmitter, and the test would fail far from
        // the cause.
        for (const int command : {15, 180, 182, 184, 186, 3, 2, 249}) {
            CmdCtrlBlock block(true, 0, 0);
            CHartDevice::GetInstance(false)->SendHartCmd(command, &block, -1);
            ASSERT_EQ(block.m_Status, 1) << "command " << command;
        }
        // Forgets the start's reads, so that Commands() later lists just what a button sent.
        ClearWire();
    }
    // m_page is a plain pointer into the sheet that m_trend owns. It is valid from here until
    // TearDown resets m_trend.
    void OpenTrendPage() {
        m_trend = std::make_unique<test::LevelTrendSheet>(1);
        m_page = m_trend->page;
        m_trend->sheet->Create();
    }
    void TearDown() override {
        // LevelState() outlives a single test. The busy test sets this flag, and left set it would
        // make the dialogs of the next test refuse their OK.
        LevelState().autotuneRunning = false;
        // The sheet goes before the base class takes down the line, so the page is not left alive
        // over a line that has ended.
        m_trend.reset();
        test::LevelLineTest::TearDown();
    }
    // The next dialog gets `fill`, then its OK; the script answers with what OK decided.
    template <class Dialog>
    void AnswerWithOk(std::function<void(Dialog&)> fill) {
        // The script runs later, when a button opens its dialog, so `fill` is captured by value
        // and outlives this call. The cast to a reference throws if a dialog of another type turns
        // up, where a pointer cast would give null.
        m_runner.QueueResult(QDialog::Accepted, [fill](QDialog& dialog) {
            auto& typed = dynamic_cast<Dialog&>(dialog);
            fill(typed);
            typed.OnOk();
            // The answer was queued as Accepted beforehand, so this check is what ties it to the
            // real decision: an entry that OnOk refuses fails here and does not go through as an
            // accepted one.
            ASSERT_EQ(typed.result(), QDialog::Accepted) << "OK refused in the script";
        });
    }
    void Shot(QWidget& widget, const char* name) {
        const QString folder = kv::ui::test::ArtifactsDir(QStringLiteral("level38900"));
        // Saving an image does not create a missing folder, so the folder has to be made first.
        QDir().mkpath(folder);
        widget.adjustSize();
        kv::ui::test::Render(widget, 1.0).save(folder + QStringLiteral("/") + name);
    }

    kv::ui::ScriptedModalRunner m_runner;
    std::unique_ptr<test::LevelTrendSheet> m_trend;
    LevelTrendPage* m_page = nullptr;
};

// Two separate rules are checked here. The pointer follows typed text within 4 to 20 mA, whatever
// the device's range is, while OK compares the entry with Output Current LRV and URV. So 3.9 with
// a range from 3.8 leaves the pointer still and is accepted, and the same 3.9 with a range from 4
// is refused.
TEST_F(LevelControllerDialogsTest, OutputTypingMovesThePointerOnlyFrom4To20AndOkDecidesByRange) {
    ASSERT_NO_FATAL_FAILURE(StartController(0));
    struct Case {
        const char* name;
        float rangeLow;
        const char* typed;
        bool pointerMoves;
        bool accepted;
    };
    for (const Case& c : {Case{"3.9 inside a 3.8 mA range", 3.8F, "3.9", false, true},
                          Case{"3.9 below a 4 mA range", 4.0F, "3.9", false, false},
                          Case{"16.5 mA", 4.0F, "16.5", true, true},
                          Case{"20.5 beyond 20", 3.8F, "20.5", false, false}}) {
        SCOPED_TRACE(c.name);
        SetLevelFloat("Output Current LRV", c.rangeLow);
        SetLevelFloat("Output Current URV", 20.0F);
        m_notifier.Boxes();
        CL1CtrlOutputDlg dialog;
        // Taken before typing, as the position the dialog starts with. The test looks only at
        // whether the pointer left it, not at where it went.
        const double before = dialog.Gauge()->Pointer(0);
        auto* current = dialog.findChild<CRangeEdit*>(QStringLiteral("edit1052"));
        ASSERT_NE(current, nullptr);
        current->SetNumericText(QString::fromLatin1(c.typed));
        EXPECT_EQ(dialog.Gauge()->Pointer(0) != before, c.pointerMoves);
        const std::size_t boxes = m_notifier.Boxes().size();
        dialog.OnOk();
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted);
        if (!c.accepted) {
            // A refusal adds exactly one box, and its text carries the limits with two decimals:
            // for the second case "4.00<=Output<=20.00", for the last "3.80<=Output<=20.00".
            ASSERT_EQ(m_notifier.Boxes().size(), boxes + 1);
            EXPECT_EQ(m_notifier.Boxes().back().text,
                      QString::asprintf("Input Out of Range: %.2f<=Output<=%.2f",
                                        static_cast<double>(c.rangeLow), 20.0)
                          .toStdString());
        } else {
            // 3.9 has no exact binary form, so the comparison leaves room for rounding.
            EXPECT_NEAR(dialog.Output().current, std::stod(c.typed), 1e-6);
        }
    }
}

// The first pointer report fills the percent field but leaves the milliamp text as it was. Later
// reports within the range replace both. With 4 to 20 mA, 8 mA gives (8 - 4) / 16 = 25 percent and
// 12 mA gives 50 percent.
TEST_F(LevelControllerDialogsTest, OutputsFirstPointerReportKeepsTheDevicesMilliampText) {
    ASSERT_NO_FATAL_FAILURE(StartController(0));
    SetLevelFloat("Output Current LRV", 4.0F);
    SetLevelFloat("Output Current URV", 20.0F);
    CL1CtrlOutputDlg dialog;
    auto* current = dialog.findChild<QLineEdit*>(QStringLiteral("edit1052"));
    auto* percent = dialog.findChild<QLineEdit*>(QStringLiteral("edit1051"));
    const QString deviceText = current->text();
    // An empty field would make the comparison after the first report meaningless, as it would
    // hold without a device value ever being shown.
    ASSERT_FALSE(deviceText.isEmpty());
    dialog.OnPointerChange(0, 8.0);
    EXPECT_EQ(current->text(), deviceText);
    EXPECT_EQ(percent->text(), QStringLiteral("25.000"));
    EXPECT_TRUE(dialog.BarTimer().isActive());
    dialog.OnPointerChange(0, 12.0);
    EXPECT_EQ(current->text(), QStringLiteral("12.00"));
    EXPECT_EQ(percent->text(), QStringLiteral("50.000"));
    // A drag beyond the range is put back on its end, nothing else changes.
    dialog.OnPointerChange(0, 21.0);
    EXPECT_DOUBLE_EQ(dialog.Gauge()->Pointer(0), 20.0);
    EXPECT_EQ(current->text(), QStringLiteral("12.00"));
    dialog.show();
    Shot(dialog, "level-output-dialog.png");
}

// With the setpoint's units and range equal to those of the level, both fields would show the same
// text, so one row is hidden and scaling is off. A percent setpoint of 0 to 100 needs both rows.
TEST_F(LevelControllerDialogsTest, SetpointRowHiddenForEqualTextsAndTheLimitCappedAtTheRange) {
    ASSERT_NO_FATAL_FAILURE(StartController(3));
    // The cases are built from the range the simulator reports, so they hold no fixed level
    // numbers. The cap case needs a positive PV_URV, because ten times a negative one would lie
    // below it.
    const float lrv = static_cast<float>(*kv::pallas::DeviceValue("PV_LRV"));
    const float urv = static_cast<float>(*kv::pallas::DeviceValue("PV_URV"));
    struct Case {
        const char* name;
        bool sameAsLevel;
        float upperLimit;
        bool rowShown;
        double wantHigh;
    };
    for (const Case& c : {Case{"equal texts: one row", true, urv * 10.0F, false, urv},
                          Case{"scaled: both rows", false, 50.0F, true, -1.0}}) {
        SCOPED_TRACE(c.name);
        if (c.sameAsLevel) {
            SetLevelByte("LocalSP Units", kv::pallas::DeviceValue("PV_Units")->Value(std::uint8_t{}));
            SetLevelFloat("Lower SP", lrv);
            SetLevelFloat("Upper SP", urv);
        } else {
            SetLevelFloat("Lower SP", 0.0F);
            SetLevelFloat("Upper SP", 100.0F);
            SetLevelByte("LocalSP Units", 57);  // percent
        }
        SetLevelFloat("Upper SP Limit", c.upperLimit);
        CL1SetpointDlg dialog;
        EXPECT_EQ(dialog.SetpointRowShown(), c.rowShown);
        EXPECT_EQ(dialog.Scaling().scaled, c.rowShown);
        // A negative wantHigh marks the case without a cap check. The first case sets the limit to
        // ten times PV_URV and expects PV_URV itself as the upper end.
        if (c.wantHigh >= 0) {
            EXPECT_DOUBLE_EQ(dialog.Scaling().levelHigh, c.wantHigh) << "capped at PV_URV";
            EXPECT_EQ(dialog.SetpointEdit()->text(), dialog.LevelEdit()->text());
            // Beyond the cap the pointer goes back to it and OK refuses with the range.
            dialog.OnPointerChange(0, c.wantHigh + 1.0);
            EXPECT_DOUBLE_EQ(dialog.Gauge()->Pointer(0), c.wantHigh);
            dialog.LevelEdit()->SetNumericText(QString::asprintf("%.2f", c.wantHigh + 1.0));
            dialog.OnOk();
            EXPECT_NE(dialog.result(), QDialog::Accepted);
            EXPECT_EQ(m_notifier.Boxes().back().text,
                      QString::asprintf("Input out of Range:\n %.2f<= SP <= %.2f",
                                        dialog.Scaling().levelLow, dialog.Scaling().levelHigh)
                          .toStdString());
        } else {
            // The level edit converts into the setpoint edit when it loses the focus.
            dialog.LevelEdit()->SetNumericText(QString::asprintf("%.2f", lrv));
            dialog.OnLevelKillFocus();
            EXPECT_EQ(dialog.SetpointEdit()->text(), QStringLiteral("0.00"));
            dialog.show();
            Shot(dialog, "level-setpoint-dialog.png");
        }
    }
}

TEST_F(LevelControllerDialogsTest, PidRangeLineAndTheBusyRefusalOfEveryDialog) {
    ASSERT_NO_FATAL_FAILURE(StartController(0));
    CL1PidParamDlg pid;
    EXPECT_EQ(pid.Edit(LevelPidField::P)->text(), QStringLiteral("1.50"));
    // One above the upper limit of 5000, so the box must name the range of D.
    pid.Edit(LevelPidField::D)->SetNumericText(QStringLiteral("5001"));
    pid.OnOk();
    EXPECT_NE(pid.result(), QDialog::Accepted);
    ASSERT_FALSE(m_notifier.Boxes().empty());
    EXPECT_NE(m_notifier.Boxes().back().text.find("0 <= D <= 5000"), std::string::npos);
    pid.show();
    Shot(pid, "level-pid-dialog.png");

    // `pid` was built before the flag was set and is still refused, so the flag has to be looked
    // at when OK is pressed and not just when the dialog is made.
    LevelState().autotuneRunning = true;
    CL1CtrlOutputDlg output;
    CL1SetpointDlg setpoint;
    // Puts D back into its range, so that the refusal below can come only from the busy flag and
    // not from the entry left over from the range check.
    pid.Edit(LevelPidField::D)->SetNumericText(QStringLiteral("10"));
    for (LevelControllerDialog* dialog :
         std::initializer_list<LevelControllerDialog*>{&pid, &output, &setpoint}) {
        SCOPED_TRACE(dialog->objectName().toStdString());
        const std::size_t boxes = m_notifier.Boxes().size();
        dialog->OnOk();
        EXPECT_NE(dialog->result(), QDialog::Accepted);
        ASSERT_EQ(m_notifier.Boxes().size(), boxes + 1);
        EXPECT_EQ(m_notifier.Boxes().back().text, "Device is busy now");
    }
}

// One fault script with its expected outcome: `written` is what the button's handler returns, and
// `commands` is the wire traffic with adjacent repeats folded into one. An empty `faults` leaves
// the transmitter answering normally.
struct SetpointButtonCase {
    const char* name;
    std::vector<kv::hartsim::Fault> faults;
    bool written;
    std::vector<int> commands;
};

class SetpointButtonTest : public LevelControllerDialogsTest,
                           public ::testing::WithParamInterface<SetpointButtonCase> {};

TEST_P(SetpointButtonTest, Sends191AndReadsBackWith3WhenNotAnsweredWell) {
    const SetpointButtonCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartController(3));
    ASSERT_NO_FATAL_FAILURE(OpenTrendPage());
    // Scripted only after the start and the page's creation, so their traffic cannot use up the
    // faults meant for the write.
    m_line.ScriptFaults(0, c.faults);
    AnswerWithOk<CL1SetpointDlg>([](CL1SetpointDlg& dialog) {
        // The middle of the dialog's own limits is a valid entry whatever range the transmitter
        // has.
        dialog.LevelEdit()->SetNumericText(QString::asprintf(
            "%.2f", (dialog.Scaling().levelLow + dialog.Scaling().levelHigh) / 2.0));
    });
    EXPECT_EQ(m_page->OnSetpointButton(), c.written);
    std::vector<int> commands = Commands();
    // std::unique folds only neighbours, so a command sent several times in a row counts once
    // while the order stays visible: 191, 191, 3 becomes 191, 3.
    commands.erase(std::unique(commands.begin(), commands.end()), commands.end());
    EXPECT_EQ(commands, c.commands);
}

// Ten copies of a fault mean that a repeated command meets it too, where a single copy would let a
// second attempt succeed. The case name becomes part of the test name, so it may hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Faults, SetpointButtonTest,
    ::testing::Values(
        SetpointButtonCase{"Answered", {}, true, {191}},
        SetpointButtonCase{
            "Refused", std::vector<kv::hartsim::Fault>(10, {FaultKind::ResponseCode, 16, 0}),
            false, {191, 3}},
        SetpointButtonCase{"Busy", std::vector<kv::hartsim::Fault>(10, {FaultKind::Busy}), false,
                           {191, 3}}),
    [](const ::testing::TestParamInfo<SetpointButtonCase>& info) { return info.param.name; });

// P travels as a whole number of hundredths, so 0.53 must arrive in the simulator as 53. The write
// goes out as 185 and is followed by 184, one of the reads made at the start.
TEST_F(LevelControllerDialogsTest, PidButtonWritesP53AndOutputButtonSends40Then2) {
    ASSERT_NO_FATAL_FAILURE(StartController(0));
    ASSERT_NO_FATAL_FAILURE(OpenTrendPage());
    AnswerWithOk<CL1PidParamDlg>([](CL1PidParamDlg& dialog) {
        dialog.Edit(LevelPidField::P)->SetNumericText(QStringLiteral("0.53"));
    });
    EXPECT_TRUE(m_page->OnPidButton());
    EXPECT_EQ(Commands(), (std::vector<int>{185, 184}));
    EXPECT_EQ(DialogsSimWord(*m_level, "P"), 53);

    ClearWire();
    // The range is set in the host's values before the button is pressed, so that 12 mA lies
    // inside 3.8 to 20.5 and OK accepts it.
    SetLevelByte("Device Mode", 0);
    SetLevelFloat("Output Current LRV", 3.8F);
    SetLevelFloat("Output Current URV", 20.5F);
    AnswerWithOk<CL1CtrlOutputDlg>([](CL1CtrlOutputDlg& dialog) {
        dialog.findChild<CRangeEdit*>(QStringLiteral("edit1052"))
            ->SetNumericText(QStringLiteral("12"));
    });
    EXPECT_TRUE(m_page->OnOutputButton());
    EXPECT_EQ(Commands(), (std::vector<int>{40, 2}));

    // The line gone: the write fails and is reported as failed.
    ClearWire();
    // A rate of 1.0 drops every reply, so repeating the command cannot help.
    m_line.SetFaultRate(FaultKind::NoReply, 1.0);
    AnswerWithOk<CL1PidParamDlg>([](CL1PidParamDlg& dialog) {
        dialog.Edit(LevelPidField::P)->SetNumericText(QStringLiteral("0.60"));
    });
    EXPECT_FALSE(m_page->OnPidButton());
    EXPECT_EQ(m_notifier.Boxes().back().text, "Apply PID failed.");
    EXPECT_EQ(DialogsSimWord(*m_level, "P"), 53) << "nothing reached the device";
    // The host's copy and the transmitter now differ: the entry 0.60 stays in the device object as
    // 60 while the simulator still holds 53. A failed write does not roll the entry back.
    EXPECT_EQ(kv::pallas::DeviceValue("P")->Value(std::uint16_t{}), 60) << "the entry is kept";
}

}  // namespace
}  // namespace kv::level38900::level_controller_dialogs_test
