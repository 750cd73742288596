// The Configure page in Orlent JVP's sheet, offscreen over the recording server: the fields from
// the bound values, editing in Configure mode, Apply, the reverse-action question, the page's
// menus, and the characterization dialogs as the page and the console open them (the curve's
// edge cases, the save with 172 taken or refused, read-only, the lever case S = 2, L1 = 4,
// T = 50), with pictures of the page and both dialogs for people to look at.

#include "configure/Jvp1ConfigurePage.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "RecordingHartServer.h"
#include "Screenshots.h"
#include "configure/Jvp1CurveDialogs.h"
#include "controller/Jvp1ControllerSettingsModel.h"
#include "dialogs/CCustomCharDlg.h"
#include "dialogs/CLeverCalcDlg.h"
#include "io/ProcessHartIO.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "sheet/Jvp1ProgramPages.h"
#include "sheet/Jvp1Sheet.h"
#include "sheet/MainSheet.h"
#include "startup/Jvp1Globals.h"
#include "ui/ScriptedModalRunner.h"

namespace kv::jvp::configure_page_test {
namespace {

using kv::appkit::CCustomCharDlg;
using kv::appkit::CLeverCalcDlg;
using kv::appkit::CustomCurve;

// A picture that can't be written fails the test but doesn't end it, so the checks after the shot
// still run.
void SaveShot(QWidget& widget, const char* name) {
    const QString dir = kv::ui::test::ShotsDir();
    EXPECT_TRUE(kv::ui::test::Render(widget, 1.0)
                    .save(dir + QStringLiteral("/") + QString::fromUtf8(name)));
}

// Gives null when the dialog has no child of type T under that id. The tests use the result at
// once, so both the id and the widget type must match.
template <class T>
T* Control(QWidget& dialog, int id) {
    return dialog.findChild<T*>(kv::dialogs::ControlName(id));
}

// Ten pairs of input and position, one byte each: 40 to 30, 100 to 90, 180 to 200, and the
// remaining pairs at 255, 255. The curve tests compare against it to see whether an edit was kept.
constexpr CustomCurve kCurve{40,  30,  100, 90,  180, 200, 255, 255, 255, 255,
                             255, 255, 255, 255, 255, 255, 255, 255, 255, 255};

// Nothing is built in SetUp: each test calls Open itself, so it can choose the access level and
// fill m_beforePages first. Device traffic ends in m_server, message boxes in m_notifier and modal
// dialogs in m_runner, so a test scripts the answers before the action that needs them.
class Jvp1ConfigurePageTest : public ::testing::Test {
protected:
    // The order matters: globals are reset, the server is installed, the bound values are set, and
    // only then are the pages created, because they load from those values. A failed ASSERT in
    // here leaves only this helper, so a caller that must stop too wraps the call in
    // ASSERT_NO_FATAL_FAILURE.
    void Open(int level = 4) {
        ResetJvp1();
        m_server->AnswerCommands(true);
        kv::devframework::SetProcessHartIO(m_server.Get());
        Jvp1().launch.userLevel = level;
        Jvp1().sheetCaption = "Orlent JVP - ";
        *BoundBytes("Mode") = 5;
        SetBoundValue<std::uint8_t>("PresUnits", 7);
        SetBoundValue<std::uint8_t>("ConfigFlags1", 0x42);  // bumpless, air to close
        SetBoundValue<std::uint8_t>("ConfigFlags2", 0x1C);  // equal % (50), both limits
        SetBoundValue<std::uint8_t>("ConfigFlags3", 0x01);
        SetBoundValue("PositionErrorBand", 5.0F);
        SetBoundValue("NearPosition", 1.0F);
        SetBoundValue("LowPositionLimit", 2.0F);
        SetBoundValue("HighPositionLimit", 98.0F);
        SetBoundValue("TightShutoff", 1.5F);
        Jvp1().derived.g_PositionTime1Sec = 10.0F;
        // The negative time stands for a second position time that is not in use: the page shows
        // its box unchecked and hides the field.
        Jvp1().derived.g_PositionTime2Sec = -1.0F;
        // The texts have fixed widths of 8, 16 and 32 bytes, padded with blanks, and are copied
        // without a terminating null. The page shows the tag without its padding, as FV-101.
        std::memcpy(BoundBytes("Tag"), "FV-101  ", 8);
        std::memcpy(BoundBytes("Descriptor"), "FEED WATER VALVE", 16);
        std::memcpy(BoundBytes("Message"), "JVP SIMULATED                   ", 32);
        SetBoundValue<std::uint32_t>("AssyNumber", 4711);
        // Day, month and years since 1900: 126 is 2026, so the page shows 14 DEC 2026.
        const std::uint8_t date[3] = {14, 12, 126};
        std::memcpy(BoundBytes("Date"), date, sizeof date);
        std::memcpy(BoundBytes("Custom"), kCurve.data(), kCurve.size());
        // Runs after the defaults above so that a test can overwrite them, and before the pages
        // exist so that they load the test's values.
        if (m_beforePages) {
            m_beforePages();
        }
        m_pages = std::make_unique<Jvp1Pages>();
        InstallJvp1Pages(*m_pages);
        m_sheet = CreateJvp1Sheet(*m_pages, [](int) {});
        ASSERT_NE(m_sheet, nullptr);
        m_sheet->resize(1100, 720);
        m_sheet->Create();
        m_sheet->show();
        m_pages->Routines()->AddPages();
        m_page = qobject_cast<Jvp1ConfigurePage*>(m_pages->Page(Jvp1Page::Configure));
        ASSERT_NE(m_page, nullptr);
        m_pages->ActivatePage(Jvp1Page::Configure);
        QCoreApplication::processEvents();
    }
    // Safe to run twice: the long-float test calls it after each case and the framework calls it
    // once more at the end, when both owning pointers are already empty.
    void TearDown() override {
        // The sheet was created on the pages, so it goes first.
        m_sheet.reset();
        m_pages.reset();
        // The process-wide pointer is cleared while m_server still exists, since the fixture's
        // members are destroyed only after TearDown.
        kv::devframework::SetProcessHartIO(nullptr);
        // Objects given to deleteLater wait for an event loop that a test doesn't run, so their
        // deletion is carried out here, before the globals are reset.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ResetJvp1();
    }
    // Looks a widget up by its object name below the Configure page, as a line edit unless another
    // type is given. A wrong name or type gives null.
    template <class T = QLineEdit>
    T* Field(const char* name) {
        return m_page->findChild<T*>(QString::fromUtf8(name));
    }
    QPushButton* Apply() { return Field<QPushButton>("applyButton"); }
    // setText raises textChanged but not textEdited, so this reaches the page only through
    // handlers of the former.
    void TypeInto(const char* name, const QString& text) { Field(name)->setText(text); }
    // Gives the command numbers in the order sent and skips the server's other recorded calls. The
    // prefix is eight characters long, and stoi stops at the first character that is not a digit,
    // so arguments after the number do no harm.
    std::vector<int> SentCommands() const {
        std::vector<int> commands;
        for (const std::string& call : m_server->CallTexts()) {
            if (call.rfind("HartCmd(", 0) == 0) {
                commands.push_back(std::stoi(call.substr(8)));
            }
        }
        return commands;
    }
    std::vector<std::string> Boxes() const {
        std::vector<std::string> texts;
        for (const auto& box : m_notifier.Boxes()) {
            texts.push_back(box.text);
        }
        return texts;
    }
    // Reads the curve from the bound Custom bytes, which is separate from the page's own copy in
    // Model().Values() and from the curve a caller hands to the dialog.
    CustomCurve BoundCurve() const {
        CustomCurve curve{};
        std::memcpy(curve.data(), BoundBytes("Custom"), curve.size());
        return curve;
    }

    kv::platform::ScriptedNotifier m_notifier;
    kv::ui::ScriptedModalRunner m_runner;
    KvComPtr<kv::launcher::test::RecordingHartServer> m_server =
        KvComPtr<kv::launcher::test::RecordingHartServer>::Adopt(
            new kv::launcher::test::RecordingHartServer());
    // Declared before the sheet, so the sheet is destroyed first even without TearDown, in the
    // same order as there.
    std::unique_ptr<Jvp1Pages> m_pages;
    std::unique_ptr<kv::appkit::MainSheet> m_sheet;
    Jvp1ConfigurePage* m_page = nullptr;
    // Bound values set after Open's own, before the pages load them.
    std::function<void()> m_beforePages;
};

// Floats the device holds that were not typed with seven digits or fewer (set by another tool,
// a data file, a computation) are shown as the shortest text that reads back as the same float:
// the untouched Configure, Controller Config and Controller Settings pages find no change, so
// nothing asks to save or writes a rounded value. Short decimals are shown as they are.
TEST_F(Jvp1ConfigurePageTest, LongFloatsOfTheDeviceLoadUnchangedOnEveryPage) {
    struct Case {
        float value;
        const char* shown;
    };
    // The first two need eight digits. Rounded to seven, the float just above 0.1 would become 0.1
    // and read back as its neighbour, which the page would take for a change. The third checks
    // that a short decimal gets no extra digits.
    const Case cases[] = {
        {-250.38368F, "-250.38368"}, {std::nextafter(0.1F, 1.0F), "0.10000001"}, {12.5F, "12.5"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        // The hook stays in a member beyond this statement, so the value is copied into it instead
        // of referring to the loop's variable.
        m_beforePages = [value = c.value] {
            SetBoundValue("PositionErrorBand", value);
            SetBoundValue("NearPosition", value);
            SetBoundValue<std::uint8_t>("CtrlEnable", 1);
            // Open's 0x42 with 0x20 added, the bit for the controller.
            SetBoundValue<std::uint8_t>("ConfigFlags1", 0x62);  // and the controller on
            Jvp1().derived.g_ControllerOn = 1;
            SetBoundValue("InitialSetpoint", value);
            SetBoundValue<std::int16_t>("PCount", 7);
            SetBoundValue("LowPV", 0.0F);
            SetBoundValue("HighPV", 100.0F);
            SetBoundValue("LowSPLimit", value);
            SetBoundValue("HighSPLimit", 100.0F);
            SetBoundValue("LowAlarm", value);
            SetBoundValue("HighAlarm", 95.0F);
            SetBoundValue("RatioGain", value);
            SetBoundValue("RatioBias", value);
        };
        ASSERT_NO_FATAL_FAILURE(Open());
        // Each page loads its values when it is first shown.
        m_pages->ActivatePage(Jvp1Page::ControllerConfig);
        m_pages->ActivatePage(Jvp1Page::ControllerSettings);
        QWidget& settings = *m_pages->Page(Jvp1Page::ControllerSettings);
        for (const char* name : {"spLowLimit", "lowAlarm", "ratioGain", "ratioBias"}) {
            EXPECT_EQ(settings.findChild<QLineEdit*>(QString::fromUtf8(name))->text(),
                      QString::fromUtf8(c.shown))
                << name;
        }
        PageHooks* controllerSettings = m_pages->Hooks().controllerSettings;
        auto* settingsModel = dynamic_cast<Jvp1ControllerSettingsModel*>(controllerSettings);
        ASSERT_NE(settingsModel, nullptr);
        // Makes sure the check below is made on an editable page, not on one that reports no
        // change because it is locked.
        ASSERT_TRUE(settingsModel->Editable()) << "the controller runs";
        EXPECT_FALSE(settingsModel->IsModified());

        m_pages->ActivatePage(Jvp1Page::Configure);
        m_pages->Routines()->EnterConfigureMode();
        QCoreApplication::processEvents();
        EXPECT_EQ(Field("errorBand")->text(), QString::fromUtf8(c.shown));
        EXPECT_EQ(Field("nearClosed")->text(), QString::fromUtf8(c.shown));
        QWidget& config = *m_pages->Page(Jvp1Page::ControllerConfig);
        EXPECT_EQ(config.findChild<QLineEdit*>(QStringLiteral("initialSetpoint"))->text(),
                  QString::fromUtf8(c.shown));
        EXPECT_FALSE(m_pages->Hooks().configure->IsModified());
        EXPECT_FALSE(m_pages->Hooks().controllerConfig->IsModified());
        // Drops what opening the pages sent, so that only the commands of Apply are counted.
        m_server->ClearCalls();
        // click() does nothing on a disabled button, so the empty list below holds whether Apply
        // is greyed or finds nothing to write.
        Apply()->click();
        EXPECT_TRUE(SentCommands().empty()) << "nothing to write";
        EXPECT_TRUE(m_notifier.Boxes().empty());
        // Takes the sheet and pages down inside the loop, so the next case opens new ones on
        // freshly reset globals.
        TearDown();
    }
}

TEST_F(Jvp1ConfigurePageTest, ShowsTheConfigurationAndEditsInConfigureMode) {
    Open();
    EXPECT_EQ(Field("tag")->text(), QStringLiteral("FV-101"));
    EXPECT_EQ(Field("assemblyNumber")->text(), QStringLiteral("4711"));
    EXPECT_EQ(Field("date")->text(), QStringLiteral("14 DEC 2026"));
    EXPECT_EQ(Field<QComboBox>("pressureUnits")->currentText(), QStringLiteral("bar"));
    EXPECT_EQ(Field<QComboBox>("language")->currentText(), QStringLiteral("1. English"));
    EXPECT_TRUE(Field<QRadioButton>("airAction1")->isChecked());
    EXPECT_TRUE(Field<QRadioButton>("characterization1")->isChecked());
    EXPECT_TRUE(Field<QRadioButton>("buttonLock1")->isChecked());
    EXPECT_TRUE(Field<QCheckBox>("bumplessCheck")->isChecked());
    EXPECT_TRUE(Field<QCheckBox>("time1Check")->isChecked());
    EXPECT_FALSE(Field<QCheckBox>("time2Check")->isChecked());
    EXPECT_TRUE(Field("time2")->isHidden());
    EXPECT_TRUE(Field("tightShutoff")->isHidden());
    EXPECT_TRUE(Field<QWidget>("failFrame")->isHidden()) << "direct action has no fail choice";
    EXPECT_FALSE(Field("tag")->isEnabled()) << "read-only until Configure mode";
    SaveShot(*m_sheet, "jvp-configure-readonly.png");

    m_pages->Routines()->EnterConfigureMode();
    // Configure mode unlocks the fields, but Apply stays greyed until a value differs from what
    // was loaded.
    EXPECT_TRUE(Field("tag")->isEnabled());
    EXPECT_FALSE(Apply()->isEnabled());
    TypeInto("nearClosed", QStringLiteral("3"));
    EXPECT_TRUE(Apply()->isEnabled());
    // Checking the box proposes a time as well as showing the field: Time 1 is 10, so 12 appears.
    Field<QCheckBox>("time2Check")->click();
    EXPECT_FALSE(Field("time2")->isHidden());
    EXPECT_EQ(Field("time2")->text(), QStringLiteral("12")) << "Time 1 + 2";
    SaveShot(*m_sheet, "jvp-configure-editable.png");

    m_server->ClearCalls();
    Apply()->click();
    // The whole configuration goes out in this fixed order although only two settings changed. 172
    // is also what saving a curve sends; 18, 17 and 19 are HART's writes of tag, message and
    // assembly number, and 6, the polling address, comes last.
    EXPECT_EQ(SentCommands(), (std::vector<int>{165, 175, 172, 18, 17, 19, 6}));
    EXPECT_FALSE(Apply()->isEnabled());
    // After the commands are answered, the applied values are also in the bound values and the
    // globals, so Apply is greyed again.
    EXPECT_EQ(BoundValue<float>("NearPosition"), 3.0F);
    EXPECT_EQ(Jvp1().derived.g_PositionTime2Sec, 12.0F);
}

// The checks run before the first command, so a refused value leaves the device as it was: one
// box, nothing sent, and Apply still enabled for a corrected value.
TEST_F(Jvp1ConfigurePageTest, AnApplyTheChecksRefuseKeepsThePageChanged) {
    Open();
    m_pages->Routines()->EnterConfigureMode();
    TypeInto("pollingAddress", QStringLiteral("16"));
    m_server->ClearCalls();
    Apply()->click();
    EXPECT_EQ(Boxes(), std::vector<std::string>{std::string(kv::rc::ProgramText("sCF3_14"))});
    EXPECT_TRUE(SentCommands().empty());
    EXPECT_TRUE(Apply()->isEnabled());
}

TEST_F(Jvp1ConfigurePageTest, ReverseActionAsksAndShowsTheFailChoice) {
    Open();
    m_pages->Routines()->EnterConfigureMode();
    m_notifier.QueueAnswer(IDCANCEL);
    // The page asks on a click. Cancel puts the choice back to direction0, the direct action Open
    // started with, and doesn't count as a change.
    Field<QRadioButton>("direction2")->click();
    EXPECT_TRUE(Field<QRadioButton>("direction0")->isChecked());
    EXPECT_FALSE(Apply()->isEnabled());
    m_notifier.QueueAnswer(IDOK);
    Field<QRadioButton>("direction1")->click();
    EXPECT_TRUE(Field<QRadioButton>("direction1")->isChecked());
    EXPECT_FALSE(Field<QWidget>("failFrame")->isHidden());
    EXPECT_TRUE(Apply()->isEnabled());
    EXPECT_EQ(m_notifier.Unexpected(), 0);
}

TEST_F(Jvp1ConfigurePageTest, APressureUnitIsAChangeWithItsNote) {
    Open();
    m_pages->Routines()->EnterConfigureMode();
    auto* units = Field<QComboBox>("pressureUnits");
    units->setCurrentIndex(2);
    // setCurrentIndex alone doesn't raise activated, which Qt keeps for a choice made by the user,
    // so the test raises it itself.
    emit units->activated(2);
    EXPECT_EQ(Boxes(), std::vector<std::string>{std::string(kv::rc::ProgramText("sCF3_21"))});
    EXPECT_TRUE(Apply()->isEnabled());
    m_page->Model().StoreVariables();
    // What is stored is the unit's code, 12, and not its list position, 2. In the same way the
    // code 7 set in Open is shown as bar.
    EXPECT_EQ(BoundValue<std::uint8_t>("PresUnits"), 12);
}

TEST_F(Jvp1ConfigurePageTest, TheMenuGreysCustomLinearizationByLevelAndEditing) {
    Open(3);
    // Builds a new menu on each call, so each result reflects the page's state at that moment. The
    // item texts and their order are checked every time, with separators left out.
    const auto linearization = [this] {
        QMenu menu;
        m_page->BuildConfigureMenu(menu);
        std::vector<std::string> items;
        for (QAction* action : menu.actions()) {
            if (!action->isSeparator()) {
                items.push_back(action->text().toStdString());
            }
        }
        EXPECT_EQ(items, (std::vector<std::string>{"Custom Linearization...", "Report Setup",
                                                   "Report", "Detach Trend", "Help"}));
        return menu.findChild<QAction*>(QStringLiteral("command%1").arg(kCmdCustomLinearization))
            ->isEnabled();
    };
    EXPECT_FALSE(linearization()) << "editing off";
    m_pages->Routines()->EnterConfigureMode();
    EXPECT_TRUE(linearization());
    Jvp1().launch.userLevel = 2;
    // Editing is kept on while the level drops, so only the level can grey the item now.
    m_page->Model().EnableControls(true);
    EXPECT_FALSE(linearization()) << "below level 3";
}

TEST_F(Jvp1ConfigurePageTest, TheCustomRadioOpensTheCurveEditableAndSavesIt) {
    Open();
    m_pages->Routines()->EnterConfigureMode();
    // Starts false, so the check after the click also fails if the dialog never opens.
    bool editable = false;
    m_runner.QueueResult(IDOK, [&](QDialog& d) {
        auto* dialog = qobject_cast<CCustomCharDlg*>(&d);
        ASSERT_NE(dialog, nullptr);
        editable = !dialog->readOnly;
        d.resize(760, 520);
        SaveShot(d, "jvp-custom-characterization.png");
        m_notifier.QueueAnswer(IDOK);  // the save question
        Control<QPushButton>(d, IDOK)->click();
    });
    m_server->ClearCalls();
    // The queued step runs inside this click, which returns only when the dialog has ended. Saving
    // there sends 172 at once, without waiting for Apply.
    Field<QRadioButton>("characterization4")->click();
    EXPECT_TRUE(editable);
    EXPECT_EQ(SentCommands(), std::vector<int>{172});
    EXPECT_EQ(Boxes(), std::vector<std::string>{kSaveCurveQuestion});
    EXPECT_TRUE(Apply()->isEnabled()) << "the page counts the choice as a change";
}

TEST_F(Jvp1ConfigurePageTest, CustomLinearizationWritesTheLeverCurveAndChoosesCustom) {
    Open();
    m_pages->Routines()->EnterConfigureMode();
    m_runner.QueueResult(IDOK, [&](QDialog& d) {
        d.resize(760, 560);
        SaveShot(d, "jvp-lever.png");
        Control<QLineEdit>(d, CLeverCalcDlg::kIdStroke)->setText("2");
        Control<QLineEdit>(d, CLeverCalcDlg::kIdLever1)->setText("4");
        Control<QLineEdit>(d, CLeverCalcDlg::kIdHorizontal)->setText("50");
        m_notifier.QueueAnswer(IDOK);  // the rotation
        Control<QPushButton>(d, CLeverCalcDlg::kIdSimple)->click();
    });
    // The curve dialog that follows the lever is cancelled, and the lever's curve stays in the
    // page's model all the same.
    m_runner.QueueResult(IDCANCEL);
    QMenu menu;
    m_page->BuildConfigureMenu(menu);
    menu.findChild<QAction*>(QStringLiteral("command%1").arg(kCmdCustomLinearization))->trigger();
    ASSERT_EQ(m_runner.Records().size(), 2U) << "the lever, then the curve";
    // The single box is the one with the rotation, so cancelling the curve dialog raised no save
    // question.
    ASSERT_EQ(Boxes().size(), 1U);
    EXPECT_NE(Boxes()[0].find("28.078"), std::string::npos) << Boxes()[0];
    // Eight pairs with inputs in steps of 32, one eighth of 256. The last would be 256 and is held
    // to 255, the largest byte.
    const CustomCurve expected{32,  31,  64,  63,  96,  95,  128, 128, 160, 160,
                               192, 192, 224, 224, 255, 255, 255, 255, 255, 255};
    EXPECT_EQ(m_page->Model().Values().custom, expected) << "bytes 16..19 kept";
    EXPECT_TRUE(Field<QRadioButton>("characterization4")->isChecked());
    EXPECT_TRUE(Apply()->isEnabled());
}

// ---- the characterization dialog as the program runs it ----

class Jvp1CurveDialogTest : public Jvp1ConfigurePageTest {
protected:
    // The dialog on `curve`, editable, with `act` run in it (which ends it with `result`).
    int Run(CustomCurve& curve, int result, const std::function<void(CCustomCharDlg&)>& act) {
        m_runner.QueueResult(result, [&](QDialog& d) {
            auto* dialog = qobject_cast<CCustomCharDlg*>(&d);
            ASSERT_NE(dialog, nullptr);
            // Shown and active, so that the cells' focus changes apply their columns.
            d.show();
            QApplication::setActiveWindow(&d);
            act(*dialog);
        });
        // The commands sent by Open are dropped, so SentCommands covers the dialog alone.
        m_server->ClearCalls();
        // The dialog works on the caller's curve through the reference, so tests compare `curve`
        // afterwards as well as the bound one.
        return RunJvp1CustomCharacterization(curve, true, m_page);
    }
    // In these tests 1095 is the input and 1091 the position of the column being edited, both in
    // percent. The dialog counts 2.56 units to a percent.
    static QLineEdit* Cell(CCustomCharDlg& d, int id) { return Control<QLineEdit>(d, id); }
};

TEST_F(Jvp1CurveDialogTest, AFirstInputOf255SavesTheMidpoint) {
    Open();
    CustomCurve curve{};
    curve.fill(255);
    // The position 10 belongs to a first pair whose input is 255. It is not kept: the dialog shows
    // the input as 0.0 and saves the pair as 128, 128.
    curve[1] = 10;
    curve[19] = 0;  // the tenth pair is not the dialog's
    m_notifier.QueueAnswer(IDOK);
    EXPECT_EQ(Run(curve, IDOK,
                  [](CCustomCharDlg& d) {
                      EXPECT_EQ(Cell(d, 1095)->text(), QStringLiteral(" 0.0"));
                      Control<QPushButton>(d, IDOK)->click();
                  }),
              IDOK);
    const CustomCurve expected{128, 128, 255, 255, 255, 255, 255, 255, 255, 255,
                               255, 255, 255, 255, 255, 255, 255, 255, 255, 0};
    EXPECT_EQ(curve, expected);
    EXPECT_EQ(BoundCurve(), expected);
    EXPECT_EQ(SentCommands(), std::vector<int>{172});
}

TEST_F(Jvp1CurveDialogTest, ATooLowSlopeIsAskedAtItsEndAndSavedWhenAccepted) {
    Open();
    CustomCurve curve{};
    curve.fill(255);
    m_notifier.QueueAnswer(IDOK);  // sCUS2 at 10 %
    m_notifier.QueueAnswer(IDOK);  // sCUS4 at 100 %: the next segment is far steeper
    m_notifier.QueueAnswer(IDOK);  // the save question
    EXPECT_EQ(Run(curve, IDOK,
                  [](CCustomCharDlg& d) {
                      Cell(d, 1095)->setText("10");
                      // Moving the focus makes 1095 lose it, which applies the typed 10 to its
                      // column before the position is entered.
                      Cell(d, 1091)->setFocus();
                      Cell(d, 1091)->setText("0.5");
                      // click() doesn't move the focus, so 0.5 is still in the focused cell when
                      // OK is handled, and it is saved nevertheless.
                      Control<QPushButton>(d, IDOK)->click();
                  }),
              IDOK);
    // Only the first and the last box are pinned; the text of the question between them is left
    // open.
    ASSERT_GE(Boxes().size(), 1U);
    EXPECT_EQ(Boxes()[0], "Invalid segment at X= 10.0:\r\nSlope too low.");
    EXPECT_EQ(Boxes().back(), kSaveCurveQuestion);
    // 10 % is 25.6 units and 0.5 % is 1.28, and the fraction is cut off, which gives the bytes 25
    // and 1.
    EXPECT_EQ(curve[0], 25);
    EXPECT_EQ(curve[1], 1);
    EXPECT_EQ(SentCommands(), std::vector<int>{172});
}

TEST_F(Jvp1CurveDialogTest, LeavingAFreeSlotsPositionCellAddsAPointAtOneTenthPercent) {
    Open();
    CustomCurve curve{};
    curve.fill(255);
    EXPECT_EQ(Run(curve, IDCANCEL,
                  [](CCustomCharDlg& d) {
                      Cell(d, 1091)->setFocus();
                      Cell(d, 1095)->setFocus();  // the position cell loses the focus
                      // The new point sorts behind the free slots, into column 9.
                      EXPECT_EQ(d.Model().Columns()[9].x, 0.256F);
                      EXPECT_EQ(d.Model().Columns()[9].y, 0.256F);
                      EXPECT_EQ(Cell(d, 1109)->text(), QStringLiteral(" 0.1"));
                      EXPECT_TRUE(Cell(d, 1095)->hasFocus()) << "the focus goes to 1095";
                      Control<QPushButton>(d, IDCANCEL)->click();
                  }),
              IDCANCEL);
    EXPECT_TRUE(SentCommands().empty());
}

TEST_F(Jvp1CurveDialogTest, ACurveTheDeviceRefusesIsToldAndNotKept) {
    Open();
    // Set after Open, so only the save meets the refusal: 172 gets -3, while every other command
    // still gets 1.
    m_server->SetDevice([](int command) { return command == 172 ? -3 : 1; });
    CustomCurve curve = kCurve;
    m_notifier.QueueAnswer(IDOK);  // the save question
    // The result is IDOK although the device refused the curve, so a caller can't tell from it
    // whether the save succeeded.
    EXPECT_EQ(Run(curve, IDOK,
                  [](CCustomCharDlg& d) {
                      Cell(d, 1095)->setText("20");
                      Cell(d, 1091)->setFocus();
                      Cell(d, 1091)->setText("15");
                      Control<QPushButton>(d, IDOK)->click();
                  }),
              IDOK);
    ASSERT_EQ(Boxes().size(), 2U);
    EXPECT_NE(Boxes()[1].find("not saved"), std::string::npos) << Boxes()[1];
    EXPECT_EQ(BoundCurve(), kCurve) << "Custom stays what the device holds";
    EXPECT_NE(curve, kCurve) << "the caller's curve keeps the edit";
}

TEST_F(Jvp1CurveDialogTest, TheConsolesViewIsReadOnlyAndSendsNothing) {
    Open();
    CustomCurve curve = kCurve;
    // Queued here and not through Run, which always opens the dialog editable. OK only closes a
    // read-only dialog, so no answer to a save question is queued.
    m_runner.QueueResult(IDOK, [&](QDialog& d) {
        auto* dialog = qobject_cast<CCustomCharDlg*>(&d);
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->readOnly);
        Control<QPushButton>(d, IDOK)->click();
    });
    m_server->ClearCalls();
    EXPECT_EQ(RunJvp1CustomCharacterization(curve, false, m_page), IDOK);
    EXPECT_EQ(curve, kCurve);
    EXPECT_TRUE(SentCommands().empty());
    EXPECT_TRUE(Boxes().empty());
}

}  // namespace
}  // namespace kv::jvp::configure_page_test
