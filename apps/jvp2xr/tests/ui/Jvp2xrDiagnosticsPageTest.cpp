// The Diagnostics page in the program's sheet, offline with the recording server: each test's
// record loaded and shown with its result, the identity block with and without the long tag,
// the radios by the signature option, the Tools menu with its report item, and the page's
// pictures for people to look at.

#include "diagnostics/Jvp2xrDiagnosticsPage.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <cstring>
#include <memory>

#include "Jvp2xrOfflineSheet.h"
#include "RecordingHartServer.h"
#include "Screenshots.h"
#include "diagnostics/DgnRecordReader.h"
#include "diagnostics/DiagnosticsPageModel.h"
#include "diagnostics/DiagnosticsState.h"
#include "dialogs/DialogBase.h"
#include "helpers/Jvp2xrBound.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "sheet/Jvp2xrSheet.h"
#include "sheet/MainSheet.h"
#include "startup/Jvp2xrGlobals.h"
#include "ui/ColorRef.h"
#include "ui/LabelControl.h"

namespace kv::jvp2xr::diagnostics_page_test {
namespace {

namespace ak = kv::appkit;

// Sets the bound values first, then builds the page, registers it, shows the sheet and activates
// the page. Graph and picker are replaced by recorders, so performing a test opens no window. A
// derived fixture changes the option, firmware or device type members before it calls this SetUp.
class Jvp2xrDiagnosticsWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::StartOfflineProgram(*m_server.Get());
        Jvp2xr().firmwareNumber = m_firmware;
        SetBound<std::uint8_t>("MfgID", 101);
        SetBound<std::uint8_t>("DeviceType", m_deviceType);
        BoundBytes("OptionConfig")[0] = m_optionConfig;
        SetBound<std::uint8_t>("PresUnits", 6);
        SetBound<std::uint8_t>("Mode", 1);
        // Response times are held in tenths of a second: 12 is shown as 1.2 s in the result lines.
        SetBound<std::uint16_t>("ResponseOpen", 12);
        SetBound<std::uint16_t>("ResponseClosed", 11);
        SetBound("Friction", 1.5F);
        SetBound("LowerSpringRange", 6.0F);
        SetBound("UpperSpringRange", 18.0F);
        SetBound("SupplyPresF", 30.0F);
        // The scaled springs are the plain ones times 250: 6.0 gives 1500 and 18.0 gives 4500.
        // Change both forms together.
        SetBound<std::int16_t>("LowerSpringRangeScaled", 1500);
        SetBound<std::int16_t>("UpperSpringRangeScaled", 4500);
        SetBound<float>("OpenStopPercentage", 100.0F);
        Jvp2xr().boundValues.AssyNumber = 123456;
        // Day, month and years since 1900: 14 December 2026.
        const std::uint8_t date[] = {14, 12, 126};
        std::memcpy(BoundBytes("Date"), date, sizeof date);
        // The texts fill their fields with blanks and are copied without a terminating zero: 8
        // bytes for the tag, 16 for the descriptor. A test that reads the tag back has to trim it.
        std::memcpy(BoundBytes("Tag"), "FV-101  ", 8);
        std::memcpy(BoundBytes("Descriptor"), "FEED VALVE      ", 16);
        std::memcpy(BoundBytes("LongTag"), "FEED WATER VALVE 101", 20);
        // Two strokes of nine values, the first rising from 20 to 220, the second falling from 230
        // to 30. At each position the second lies 10 above the first: 220 against 230, 20 against
        // 30.
        ak::Diagnostics().context.signatureIn = {20,  45,  70,  95,  120, 145, 170, 195, 220,
                                                 230, 205, 180, 155, 130, 105, 80,  55,  30};
        test::UseProgramMonitor(m_pages);
        m_page = new Jvp2xrDiagnosticsPage(DiagnosticsLinks{});
        // Keeps the request instead of opening the graph, so a test can check which kind was asked
        // for.
        m_page->Dialogs().SetGraph(
            [this](const ak::DiagGraphRequest& request) { graphs.push_back(request); });
        // Notes the record kind asked for and answers with whatever pick holds at that moment. A
        // test has to set pick before it performs; left empty, it means no record.
        m_page->Dialogs().SetPicker([this](const char* kind) {
            picked.emplace_back(kind);
            return pick;
        });
        // Registered before the sheet is shown, since the sheet is built from m_pages.
        m_pages.UseDiagnosticsPage(m_page, m_page,
                                   [this](QMenu& menu) { m_page->BuildToolsMenu(menu); });
        m_sheet = test::ShowOfflineSheet(m_pages, 1000, 620);
        // A fatal failure here skips the test body, which would otherwise use a null sheet.
        // TearDown still runs.
        ASSERT_NE(m_sheet, nullptr);
        // The offline start takes the firmware number from the identity it has.
        Jvp2xr().firmwareNumber = m_firmware;
        ASSERT_TRUE(m_sheet->SetActivePage(m_page));
        // Switches the test radios and the perform button on. With false they are greyed, as the
        // Tools menu test shows.
        m_page->EnableTests(true);
    }
    void TearDown() override { test::CloseOfflineSheet(m_sheet); }

    template <class T>
    T* Control(int id) {
        return m_page->findChild<T*>(kv::dialogs::ControlName(id));
    }
    // Pictures the whole sheet, not just the page, under a name with the xrdiag- prefix.
    void Shot(const char* name) {
        const QString dir = kv::ui::test::ShotsDir();
        QDir().mkpath(dir);
        EXPECT_TRUE(kv::ui::test::Render(*m_sheet, 1.0)
                        .save(dir + QStringLiteral("/xrdiag-") + QString::fromUtf8(name) +
                              QStringLiteral(".png")));
    }

    // Initialised here and not in SetUp, so that a derived fixture can overwrite it first. 0x57
    // and the 0x54 of the fixture without the option differ in the two lowest bits.
    std::uint8_t m_optionConfig = 0x57;
    std::uint16_t m_firmware = 40101;
    std::uint8_t m_deviceType = 202;
    kv::platform::ScriptedNotifier m_notifier;
    KvComPtr<kv::launcher::test::RecordingHartServer> m_server =
        KvComPtr<kv::launcher::test::RecordingHartServer>::Adopt(
            new kv::launcher::test::RecordingHartServer());
    Jvp2xrPages m_pages;
    // Raw pointer: the page is handed to m_pages and the sheet, and the fixture never deletes it.
    Jvp2xrDiagnosticsPage* m_page = nullptr;
    std::unique_ptr<ak::MainSheet> m_sheet;
    // The record that the picker returns next; it stays set until a test replaces it.
    std::optional<ak::DgnRecord> pick;
    std::vector<std::string> picked;
    std::vector<ak::DiagGraphRequest> graphs;
};

// One row of the table: the radio to click, the record to offer and the graph kind expected. The
// start, end and curves count just for rows that have a record kind.
struct ShownTest {
    const char* name;
    int radio;
    const char* kind;  // the record kind picked; none for the signature
    ak::DiagCurveSet curves;
    float start;
    float end;
    int graphKind;
};

TEST_F(Jvp2xrDiagnosticsWindowTest, EachTestShowsItsResult) {
    // The extended test must stay last, because the checks after the loop read its start and end
    // from the entries. The step record has the position overshoot to 50.5 before it settles at
    // 50, against a command that jumps from 40 to 50 at 0.2.
    const std::vector<ShownTest> tests{
        {"signature", 1030, nullptr, {}, 0, 0, 1},
        {"step",
         1041,
         "STEP",
         {{0.0F, 0.2F, 0.4F, 0.6F, 0.8F, 1.0F, 1.2F, 1.4F, 1.6F, 1.8F, 2.0F},
          {40.0F, 40.0F, 42.0F, 46.0F, 49.0F, 50.5F, 50.2F, 50.0F, 50.0F, 50.0F, 50.0F},
          {0.0F, 0.2F, 0.2F, 2.0F},
          {40.0F, 40.0F, 50.0F, 50.0F}},
         40,
         50,
         2},
        {"ramp",
         1042,
         "SIG-POS",
         {{4, 8, 12, 16, 20}, {0, 24, 49, 74, 100}, {20, 16, 12, 8, 4}, {100, 76, 51, 26, 0}},
         0,
         0,
         3},
        {"extended",
         1043,
         "SIG-EXT",
         {{10, 12, 14, 16, 18, 20},
          {20, 32, 44, 56, 68, 80},
          {19, 17, 15, 13, 11, 9},
          {80, 68, 56, 44, 32, 20}},
         20,
         80,
         6},
    };
    for (const ShownTest& t : tests) {
        SCOPED_TRACE(t.name);
        // Emptied for each row, so that exactly one request is expected after each perform.
        graphs.clear();
        // The signature has no record to pick. Its result comes from the values bound in SetUp,
        // and pick is left alone.
        if (t.kind != nullptr) {
            ak::DgnRecord record;
            record.firmwareVersion = 40101;
            record.start = t.start;
            record.end = t.end;
            record.curves = t.curves;
            pick = record;
        }
        auto* radio = Control<QRadioButton>(t.radio);
        ASSERT_NE(radio, nullptr);
        ASSERT_TRUE(radio->isEnabled());
        // Choosing a test comes before performing it: the choice decides which record kind is
        // asked for and which graph is requested.
        radio->click();
        auto* perform = Control<QPushButton>(1127);
        ASSERT_TRUE(perform->isEnabled());
        perform->click();
        ASSERT_EQ(graphs.size(), 1U);
        EXPECT_EQ(graphs[0].kind, t.graphKind);
        // Both buttons are in view once a test has a result.
        EXPECT_FALSE(Control<QPushButton>(1167)->isHidden());
        EXPECT_FALSE(Control<QPushButton>(1128)->isHidden());
        Shot(t.name);
    }
    // Three entries for four tests: the signature asked for no record.
    EXPECT_EQ(picked, (std::vector<std::string>{"STEP", "SIG-POS", "SIG-EXT"}));
    // The extended record's start and end are in the entries.
    EXPECT_EQ(Control<QLineEdit>(1031)->text(), QStringLiteral("20"));
    EXPECT_EQ(Control<QLineEdit>(1032)->text(), QStringLiteral("80"));
}

TEST_F(Jvp2xrDiagnosticsWindowTest, TheSignatureShowsItsResultLines) {
    Control<QRadioButton>(1030)->click();
    // With the signature option the first radio has this caption; the fixture without the option
    // expects sDG24a on the same radio.
    EXPECT_EQ(Control<QRadioButton>(1030)->text().toStdString(),
              std::string(kv::rc::ProgramText("sDG24")));
    Control<QPushButton>(1127)->click();
    // The first line comes from ResponseOpen, 12 tenths.
    const QString results = Control<QPlainTextEdit>(1003)->toPlainText();
    EXPECT_TRUE(results.startsWith(QStringLiteral("Response Time Open = 1.2 s")))
        << results.toStdString();
    EXPECT_TRUE(results.contains(QStringLiteral("Upper Spring Range"))) << results.toStdString();
}

TEST_F(Jvp2xrDiagnosticsWindowTest, TheIdentityShowsTheLongTagFromFirmware40101) {
    m_page->ShowDeviceIdentity();
    // Trimmed because the bound tag is padded with blanks to eight characters.
    EXPECT_EQ(Control<QLineEdit>(1009)->text().trimmed(), QStringLiteral("FV-101"));
    EXPECT_EQ(Control<QLineEdit>(1107)->text(), QStringLiteral("123456"));
    EXPECT_FALSE(Control<QLineEdit>(1109)->isHidden());
    EXPECT_TRUE(Control<QLineEdit>(1109)->text().startsWith(QStringLiteral("FEED WATER VALVE")));
    Shot("identity");
    struct Case {
        std::uint16_t firmware;
        std::uint8_t type;
        bool shown;
    };
    // 40100 is one below the limit, so type 202 hides the long tag. Type 206 shows it even at
    // 30300, which proves that the device type counts too. The rows go from hidden to shown, so a
    // field once hidden must come back.
    for (const Case c : {Case{40100, 202, false}, Case{30300, 206, true}, Case{40101, 202, true}}) {
        SCOPED_TRACE(c.firmware);
        Jvp2xr().firmwareNumber = c.firmware;
        SetBound<std::uint8_t>("DeviceType", c.type);
        m_page->ShowDeviceIdentity();
        // The field and its label 1314 have to appear and vanish together.
        EXPECT_EQ(!Control<QLineEdit>(1109)->isHidden(), c.shown);
        EXPECT_EQ(!Control<QLabel>(1314)->isHidden(), c.shown);
    }
}

TEST_F(Jvp2xrDiagnosticsWindowTest, TheSheetsToolsMenuIsThePagesWithItsReport) {
    QMenu tools;
    m_pages.BuildToolsMenu(m_page, tools);
    std::vector<std::string> texts;
    for (QAction* action : tools.actions()) {
        // Separators are left out, so the positions checked below count just the commands.
        if (!action->isSeparator()) {
            texts.push_back(action->text().toStdString());
        }
    }
    // Must be fatal, as the lines below index into the list.
    ASSERT_EQ(texts.size(), 10U);
    EXPECT_EQ(texts[2], "Diagnostic Report");
    EXPECT_EQ(texts[6], "Update Configured Data");
    // Tests off in setup mode: Update Configured Data greyed.
    SetBound<std::uint8_t>("Mode", 0);
    m_page->EnableTests(false);
    // A new menu is built because the greying is decided while the menu is built; the first one
    // keeps its old state.
    QMenu off;
    m_pages.BuildToolsMenu(m_page, off);
    for (QAction* action : off.actions()) {
        if (action->text() == QStringLiteral("Update Configured Data")) {
            EXPECT_FALSE(action->isEnabled());
        }
    }
    EXPECT_FALSE(Control<QRadioButton>(1041)->isEnabled());
    EXPECT_FALSE(Control<QPushButton>(1127)->isEnabled());
}

// Before a test is chosen: every radio shows its whole caption, the label names the positioner
// model in blue at 1.5 times the text size.
TEST_F(Jvp2xrDiagnosticsWindowTest, NoTestChosenShowsWholeCaptionsAndTheModel) {
    for (const int id : {1030, 1041, 1042, 1043}) {
        SCOPED_TRACE(id);
        auto* radio = Control<QRadioButton>(id);
        ASSERT_NE(radio, nullptr);
        // A radio narrower than its size hint would cut off its caption.
        EXPECT_GE(radio->width(), radio->sizeHint().width()) << radio->text().toStdString();
    }
    auto* model = Control<kv::ui::LabelControl>(1179);
    ASSERT_NE(model, nullptr);
    EXPECT_FALSE(model->isHidden());
    EXPECT_EQ(model->Caption().toStdString(), Jvp2xr().productName);
    // A Windows colour value has blue in its high byte, so 0xFF0000 is blue and not red.
    EXPECT_EQ(model->Color(), kv::ui::ColorFromColorRef(0xFF0000));
    EXPECT_EQ(model->SizeFactor(), 1.5);
    Shot("no-test");
}

// Command 32791 performs the chosen test as the button does: offline, a record of its kind.
TEST_F(Jvp2xrDiagnosticsWindowTest, ThePerformCommandRunsTheChosenTest) {
    ak::DgnRecord ramp;
    ramp.curves = {{4, 12, 20}, {0, 50, 100}, {20, 12, 4}, {100, 50, 0}};
    // The offline run takes its data from this record, so it is set before the command.
    pick = ramp;
    Control<QRadioButton>(1042)->click();
    // No button is clicked here: the command alone must ask for the record and request the graph.
    m_page->OnCommand(32791);
    EXPECT_EQ(picked, std::vector<std::string>{"SIG-POS"});
    ASSERT_EQ(graphs.size(), 1U);
    EXPECT_EQ(graphs[0].kind, 3);
    EXPECT_FALSE(Control<QPushButton>(1128)->isHidden());
}

// What the user typed or clicked and the page has not read yet stays through the page's
// activation and the menu's commands; a new choice of test writes its defaults.
TEST_F(Jvp2xrDiagnosticsWindowTest, TypedEntriesStayUntilTheyAreRead) {
    Control<QRadioButton>(1041)->click();
    // Both entries are set to something other than the step test's defaults, which are 10 and
    // radio 1040. Had the page rewritten its defaults, the checks below would see it.
    Control<QLineEdit>(1033)->setText(QStringLiteral("7"));
    Control<QRadioButton>(1039)->click();
    m_page->OnSetActive();
    for (const int command : {32792, 32795, 32826}) {
        SCOPED_TRACE(command);
        m_page->OnCommand(command);
        EXPECT_EQ(Control<QLineEdit>(1033)->text(), QStringLiteral("7"));
        EXPECT_TRUE(Control<QRadioButton>(1039)->isChecked());
    }
    // A new choice overwrites the typed 7 with the extended test's 4. Going back to the step test
    // then gives 10, so the typed value is not remembered for each test.
    Control<QRadioButton>(1043)->click();
    EXPECT_EQ(Control<QLineEdit>(1033)->text(), QStringLiteral("4"));
    Control<QRadioButton>(1041)->click();
    EXPECT_EQ(Control<QLineEdit>(1033)->text(), QStringLiteral("10"));
    EXPECT_TRUE(Control<QRadioButton>(1040)->isChecked()) << "the step test's default: two way";
}

class Jvp2xrDiagnosticsNoOptionTest : public Jvp2xrDiagnosticsWindowTest {
protected:
    void SetUp() override {
        // Set before the base SetUp, which writes both values to the program. Set later, they
        // would miss the building of the page.
        m_optionConfig = 0x54;
        m_firmware = 30104;
        Jvp2xrDiagnosticsWindowTest::SetUp();
    }
};

// Without the option the extended test's radio is gone and the first test has no start entry. The
// long tag is hidden as well, since firmware 30104 is below 40101 and the device type is still
// 202.
TEST_F(Jvp2xrDiagnosticsNoOptionTest, TheFirstTestIsTheResponseTestWithoutEntries) {
    EXPECT_EQ(Control<QRadioButton>(1030)->text().toStdString(),
              std::string(kv::rc::ProgramText("sDG24a")));
    EXPECT_TRUE(Control<QRadioButton>(1043)->isHidden());
    Control<QRadioButton>(1030)->click();
    EXPECT_TRUE(Control<QLineEdit>(1031)->isHidden());
    EXPECT_TRUE(Control<QLineEdit>(1109)->isHidden());
    Shot("response-test");
}

}  // namespace
}  // namespace kv::jvp2xr::diagnostics_page_test
