// The Basic Setup page in the program's sheet against the simulated transmitter: the sheet's
// setup-mode calls and the restore reach the page through its hooks, the controls follow the
// model, and pictures of the level and interface layouts.

#include "basicsetup/CBasicSetup.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "LevelNoticeAnswer.h"
#include "LevelPageSheetFixture.h"
#include "Screenshots.h"
#include "exchange/LevelValueExchange.h"
#include "maintenance/DeviceValues.h"
#include "monitor/LevelMonitorPage.h"
#include "sheet/LevelPageHooks.h"
#include "sheet/LevelPages.h"
#include "sheet/LevelSheet.h"
#include "sheet/LevelSheetLink.h"
#include "ui/LabelControl.h"
#include "ui/ScriptedModalRunner.h"

namespace kv::level38900::basic_setup_page_test {
namespace {

// Tests the Basic Setup page from two sides. The first fixture puts the page in a sheet and makes
// the setup-mode calls itself through m_link; the second builds the Monitor beside it and lets the
// Monitor's model change modes, so the calls come along the program's own path. Typed text stays a
// pending change of the page until the write calls send it, after which the entry is filled again
// from the program's device variables. The tests therefore compare four places: the widgets, those
// variables, the recorded requests and the simulated device. StartSheet or OpenSheet must run
// first, as they create the page.
class BasicSetupPageTest : public test::LevelPageSheetTest {
protected:
    void StartSheet() {
        ASSERT_NO_FATAL_FAILURE(StartLevelInMode({}, 0));
        // The connection's polling address, as the Monitor's start sets it.
        kv::pallas::DeviceValue("PollingAddress")->UpdateAt(0, "0");
        m_page =
            CreateSheet([](LevelPages& pages,
                           LevelSheet& sheet) { return InstallLevelBasicSetupPage(pages, sheet); },
                        0, 760, 560);
        // The start of setup mode as the sheet runs it.
        m_link->BasicReadAllFromDevice();
        // Comes after the read, so that the entries take the values just read and the test starts
        // with no pending change.
        m_link->BasicDiscardChanges();
        m_link->BasicEnableEditing(true);
        // Last on purpose: several tests expect Requests() to be empty, which would fail if the
        // requests of the start were still recorded.
        ClearWire();
    }

    CBasicSetup* m_page = nullptr;
};

TEST_F(BasicSetupPageTest, TheSheetFindsThePageForSetupModeAndTheRestore) {
    ASSERT_NO_FATAL_FAILURE(StartSheet());
    // One page serves three hook interfaces, and each lookup must return that same object, or the
    // sheet's calls would miss the page.
    EXPECT_EQ(m_pages->Find<BasicSetupModeHooks>(LevelPage::BasicSetup), m_page);
    EXPECT_EQ(m_pages->Find<BasicSetupRestoreHooks>(LevelPage::BasicSetup), m_page);
    EXPECT_EQ(m_pages->Find<BasicSetupHooks>(LevelPage::BasicSetup), m_page);
}

TEST_F(BasicSetupPageTest, YesAtTheEndOfSetupModeWritesTheTypedChanges) {
    ASSERT_NO_FATAL_FAILURE(StartSheet());
    // The user goes to the page to type.
    m_sheet->show();
    m_sheet->SetActivePage(m_page);
    QLineEdit* descriptor = m_page->Edit(SetupEntry::Descriptor);
    ASSERT_NE(descriptor, nullptr);
    EXPECT_TRUE(descriptor->isEnabled());
    descriptor->clear();
    QTest::keyClicks(descriptor, "tank 4");
    EXPECT_TRUE(m_page->ApplyButton()->isEnabled());
    // The end of setup mode, answered Yes: the sheet's calls in their order.
    ASSERT_TRUE(m_link->BasicCollectChanges());
    // The steps after this one write to the device, so the test stops here if the check refuses;
    // the texts of the boxes then tell why.
    ASSERT_TRUE(m_link->BasicCheckSgConstraints()) << ::testing::PrintToString(BoxTexts());
    m_link->BasicStoreTagTexts();
    EXPECT_TRUE(m_link->BasicWriteChanges());
    // After the write this no longer loses anything: it fills the entries from the variables,
    // which is why the descriptor below shows the stored form and not the typed one.
    m_link->BasicDiscardChanges();
    m_link->BasicEnableEditing(false);
    // 18 is the tag write. Being the last command, it also shows that discarding and disabling
    // sent nothing after it.
    EXPECT_EQ(Commands().back(), 18);
    // The descriptor is held as 16 capital characters: the 6 of "tank 4" are turned to upper case
    // and followed by 10 spaces.
    EXPECT_EQ(kv::pallas::DeviceText("Descriptor"), "TANK 4          ");
    EXPECT_EQ(descriptor->text().toStdString(), kv::pallas::DeviceText("Descriptor"));
    EXPECT_FALSE(descriptor->isEnabled());
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(BasicSetupPageTest, ARestoreWithAnInvalidLevelPairWritesTheRestAndKeepsTheDevicesPair) {
    ASSERT_NO_FATAL_FAILURE(StartSheet());
    // Changes the program's variable, not the transmitter, just as a restore puts its values in
    // the variables before they are written.
    SetLevelFloat("SG_SerLevel", 0.001F);
    kv::pallas::DeviceValue("Message")->Update("restored message");
    m_link->BasicDiscardChanges();
    m_pages->Find<BasicSetupRestoreHooks>(LevelPage::BasicSetup)->WriteRestoredValues();
    // The simulated device still has its own 1.0, so the 0.001 was never taken over there.
    EXPECT_FLOAT_EQ(m_level->FloatValue("SG_SerLevel"), 1.0F);
    const auto wire = Requests();
    // The level pair's request must be absent altogether, while the message write, 17, goes out
    // exactly once: one refused group does not hold up the others.
    EXPECT_EQ(std::count(wire.begin(), wire.end(), test::LevelRequest{150, 0}), 0);
    EXPECT_EQ(std::count(wire.begin(), wire.end(), test::LevelRequest{17, -1}), 1);
    // "restored message" is 16 characters long, so the comparison leaves out whatever follows it
    // in the variable.
    EXPECT_EQ(kv::pallas::DeviceText("Message").substr(0, 16), "RESTORED MESSAGE");
}

TEST_F(BasicSetupPageTest, TheLayoutFollowsTheServiceAndNoPutsTheListBack) {
    ASSERT_NO_FATAL_FAILURE(StartSheet());
    m_sheet->show();
    m_sheet->SetActivePage(m_page);
    EXPECT_EQ(m_page->ServiceGroup()->title(), "Level transmitter");
    // isHidden looks at the widget's own state, so these checks tell which entries the layout has
    // put away, whatever the state of their parents.
    EXPECT_FALSE(m_page->Edit(SetupEntry::CalLevel)->isHidden());
    EXPECT_TRUE(m_page->Edit(SetupEntry::CalInterfaceL)->isHidden());
    Shot(*m_page, "level-basic-setup-level.png");
    QComboBox* service = m_page->List(SetupEntry::Service);
    ASSERT_GE(service->count(), 2);
    // Queued before the signal, because the question is asked and answered while activated is
    // being handled.
    m_notifier.QueueAnswer(IDNO);
    service->setCurrentIndex(1);
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so
    // the test emits it by hand to play that choice.
    emit service->activated(1);
    // The No has moved the list from 1 back to 0, which is why the index has to be set again
    // before the second try.
    EXPECT_EQ(service->currentIndex(), 0);
    // The question as the program's box shows it (the test's notifier only records it).
    const auto boxes = m_notifier.Boxes();
    ASSERT_EQ(boxes.size(), 1U);
    QMessageBox question(QMessageBox::Question, QStringLiteral("Orlent 38900"),
                         QString::fromStdString(boxes[0].text),
                         QMessageBox::Yes | QMessageBox::No);
    question.adjustSize();
    const QString folder = kv::ui::test::ShotsDir();
    // The picture is an extra: with no folder for it the test carries on and checks the same
    // things.
    if (QDir(folder).exists()) {
        question.grab().save(folder + "/p63-basic-setup-question.png");
    }
    EXPECT_TRUE(m_page->ApplyButton()->isEnabled());
    m_notifier.QueueAnswer(IDYES);
    service->setCurrentIndex(1);
    emit service->activated(1);
    EXPECT_EQ(m_page->ServiceGroup()->title(), "Interface transmitter");
    EXPECT_TRUE(m_page->Edit(SetupEntry::CalLevel)->isHidden());
    EXPECT_FALSE(m_page->Edit(SetupEntry::CalInterfaceL)->isHidden());
    // The interface entries are filled as well as shown when the layout changes.
    EXPECT_EQ(m_page->Edit(SetupEntry::CalInterfaceL)->text(), "0.800");
    Shot(*m_page, "level-basic-setup-interface.png");
}

TEST_F(BasicSetupPageTest, AnEntryOutsideItsRangeIsReportedByTheExchangeAndStopsTheCheck) {
    ASSERT_NO_FATAL_FAILURE(StartSheet());
    m_sheet->show();
    m_sheet->SetActivePage(m_page);
    QLineEdit* lrv = m_page->Edit(SetupEntry::Lrv);
    lrv->clear();
    QTest::keyClicks(lrv, "3.7");
    // The check reads the entries itself, so no collecting call is needed before it; 3.7 is
    // refused in that step.
    EXPECT_FALSE(m_link->BasicCheckSgConstraints());
    const auto boxes = m_notifier.Boxes();
    ASSERT_EQ(boxes.size(), 1U);
    EXPECT_NE(boxes[0].text.find("3.7"), std::string::npos) << boxes[0].text;
    EXPECT_EQ(boxes[0].caption, "Orlent 38900");
    // The refused text is left in place and selected, so that the next key typed replaces it.
    EXPECT_EQ(lrv->selectedText(), QStringLiteral("3.7"));
    // The exchange stopped the check before the device's ranges were read.
    EXPECT_TRUE(Requests().empty());
    // The variable keeps its 4.0: a refused entry is not stored even for a moment that could
    // outlast the check.
    EXPECT_FLOAT_EQ(kv::pallas::DeviceFloat("Output Current LRV"), 4.0F);
}

TEST_F(BasicSetupPageTest, LeavingAnEditWithTooManyDecimalsBringsTheNoticeUntilItIsTicked) {
    ASSERT_NO_FATAL_FAILURE(StartSheet());
    m_sheet->show();
    m_sheet->SetActivePage(m_page);
    // The ticks live outside the fixture. They are cleared here so that an earlier tick cannot
    // suppress the notice, and again at the end so that this test's tick does not silence it for a
    // later one.
    ResetPrecisionNoticeSwitches();
    kv::ui::ScriptedModalRunner runner;
    std::vector<std::string> texts;
    // Answers the notice with its box ticked and adds its text to the list, which must exist as
    // long as the runner may call the step.
    runner.QueueResult(IDOK, test::AnswerLevelNotice(texts, true));
    QLineEdit* urv = m_page->Edit(SetupEntry::Urv);
    urv->clear();
    QTest::keyClicks(urv, "19.123");
    // Stands in for leaving the edit. 19.123 has three decimals and the entry allows two, so the
    // notice is due.
    emit urv->editingFinished();
    ASSERT_EQ(texts.size(), 1U);
    EXPECT_EQ(texts[0],
              "The value exceeds the precision for Output Current URV.\nThe value will get "
              "rounded to 2 decimal places");
    // The focus loss collected the change; nothing was stored or sent.
    EXPECT_TRUE(m_page->Model().Changed(SetupEntry::Urv));
    // The change is known to the page's model alone; the variable still has the 20.0 from the
    // device.
    EXPECT_FLOAT_EQ(kv::pallas::DeviceFloat("Output Current URV"), 20.0F);
    EXPECT_TRUE(Requests().empty());
    // The same signal a second time: the record count stays at 1 because of the tick, and
    // Unexpected at 0 shows that no unscripted dialog came up instead.
    emit urv->editingFinished();
    EXPECT_EQ(runner.Records().size(), 1U) << "ticked: the page asks no more";
    EXPECT_EQ(runner.Unexpected(), 0);
    ResetPrecisionNoticeSwitches();
}

TEST_F(BasicSetupPageTest, LabelsUnitsListsAndTheTemplatesHiddenControls) {
    ASSERT_NO_FATAL_FAILURE(StartSheet());
    m_sheet->show();
    m_sheet->SetActivePage(m_page);
    EXPECT_EQ(m_page->Label(SetupEntry::Lrv)->text(), "Output Current LRV");
    EXPECT_EQ(m_page->Label(SetupEntry::Service)->text(), "Service");
    EXPECT_EQ(m_page->UnitsLabel(false)->text(), "mA");
    EXPECT_EQ(m_page->UnitsLabel(true)->text(), "mA");
    // The product badge, editable with the page.
    EXPECT_EQ(m_page->Badge()->Caption(), "38900");
    EXPECT_EQ(m_page->Badge()->Color(), QColor(0, 0, 255));
    EXPECT_TRUE(m_page->Badge()->isEnabled());
    m_link->BasicEnableEditing(false);
    EXPECT_FALSE(m_page->Badge()->isEnabled());
    // Editing goes back on because the message is typed further down, and so that the hidden lists
    // are seen to stay disabled even with the page editable.
    m_link->BasicEnableEditing(true);
    // The long names of the signal range keep their whole width.
    for (const SetupEntry entry : {SetupEntry::Lrv, SetupEntry::Urv}) {
        QLabel* label = m_page->Label(entry);
        // The size hint is the width the text needs, so a narrower label would cut the name off.
        EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
    }
    // Each list drops as wide as its widest entry and the frame's edges.
    QComboBox* mounting = m_page->List(SetupEntry::Mounting);
    ASSERT_EQ(mounting->count(), 2);
    EXPECT_EQ(mounting->currentText(), "Right Mounted");
    EXPECT_GE(mounting->view()->minimumWidth(),
              mounting->fontMetrics().horizontalAdvance(QStringLiteral("Right Mounted")) + 2);
    struct HiddenCase {
        const char* name;
        int items;
    };
    for (const HiddenCase c : {HiddenCase{"control1563", 2}, HiddenCase{"control1565", 2},
                               HiddenCase{"control1568", 2}, HiddenCase{"control1571", 7}}) {
        SCOPED_TRACE(c.name);
        // The lists are found by name and must exist with their items, though the user never sees
        // them: hiding them does not mean leaving them out.
        const auto* list = m_page->findChild<QComboBox*>(QString::fromLatin1(c.name));
        ASSERT_NE(list, nullptr);
        EXPECT_TRUE(list->isHidden());
        EXPECT_FALSE(list->isEnabled());
        EXPECT_EQ(list->count(), c.items);
    }
    // The hidden Cancel puts the variables' values back.
    auto* cancel = m_page->findChild<QPushButton*>(QStringLiteral("control1325"));
    ASSERT_NE(cancel, nullptr);
    EXPECT_TRUE(cancel->isHidden());
    QLineEdit* message = m_page->Edit(SetupEntry::Message);
    message->clear();
    QTest::keyClicks(message, "typed");
    // click() works on a hidden button as long as it is enabled, so this runs the same handler a
    // visible Cancel would.
    cancel->click();
    EXPECT_EQ(message->text().toStdString(), kv::pallas::DeviceText("Message"));
    EXPECT_FALSE(m_page->Model().Changed(SetupEntry::Message));
    // Cancel takes the values from the variables, so nothing is asked of the device; the record
    // covers the whole test since StartSheet.
    EXPECT_TRUE(Requests().empty());
}

TEST_F(BasicSetupPageTest, ItsToolsMenuIsTheSheets) {
    ASSERT_NO_FATAL_FAILURE(StartSheet());
    m_sheet->show();
    m_sheet->SetActivePage(m_page);
    m_sheet->RebuildToolsMenu();
    QStringList entries;
    for (const QAction* action : m_sheet->ToolsMenu()->actions()) {
        // A separator has an empty text, which is the "" between Report and Detach Trend in the
        // expected list.
        entries << action->text();
    }
    EXPECT_EQ(entries, (QStringList{"Report Setup", "Report", "", "Detach Trend", "Help"}));
}

// --- Setup mode from the Monitor, end to end --------------------------------------------------

class BasicSetupMonitorTest : public test::LevelLineTest {
protected:
    // The order follows what each part is built from: the link takes the pages, the Monitor takes
    // the link, and the sheet takes both pages and link. The Monitor is installed before the sheet
    // is made, this page after it.
    void OpenSheet() {
        ASSERT_NO_FATAL_FAILURE(StartLevel());
        m_pages = std::make_unique<LevelPages>();
        m_link = std::make_unique<LevelSheetLink>(*m_pages);
        m_monitor = new LevelMonitorPage(*m_link);
        m_pages->Install(LevelPage::Monitor, m_monitor);
        m_sheet = std::make_unique<LevelSheet>("Orlent 38900 - ", *m_pages, *m_link,
                                               kv::appkit::SheetOptions{});
        m_page = InstallLevelBasicSetupPage(*m_pages, *m_sheet);
        // The link has to exist before the Monitor and the sheet, yet needs both of them, so they
        // are handed to it here once they are there.
        m_link->Attach(*m_sheet, m_monitor->Model());
        m_sheet->resize(760, 620);
        m_sheet->show();
        m_sheet->Create();
    }
    void TearDown() override {
        // Taken down in the reverse of the order in OpenSheet, since the sheet was given the link
        // and the pages by reference. It is done before the base TearDown because the members
        // would otherwise live on until after it.
        m_sheet.reset();
        m_link.reset();
        m_pages.reset();
        test::LevelLineTest::TearDown();
    }
    int SimulatedMode() {
        // Stays -1 if the callback does not run, so a failed read is not mistaken for a mode just
        // read.
        int mode = -1;
        m_line.EditDevice(0, [&](kv::hartsim::SimDevice&) { mode = m_level->Mode(); });
        return mode;
    }
    std::vector<std::uint8_t> SimulatedDescriptor() {
        // The raw bytes from the simulated device, which stay independent of what the program's
        // own variable says.
        std::vector<std::uint8_t> held;
        m_line.EditDevice(0, [&](kv::hartsim::SimDevice&) { held = m_level->Value("Descriptor"); });
        return held;
    }
    // Setup mode from the Monitor, then a new descriptor typed on the Basic Setup page.
    void EnterSetupAndType(const char* descriptor) {
        ASSERT_EQ(m_monitor->Model().GoToSetupMode(), 1);
        ASSERT_EQ(SimulatedMode(), kLevelModeSetup);
        // Entering setup mode leaves the Monitor in front, so the page has to be activated before
        // anything can be typed in it.
        ASSERT_EQ(m_sheet->GetActivePage(), m_monitor);
        m_sheet->SetActivePage(m_page);
        QLineEdit* edit = m_page->Edit(SetupEntry::Descriptor);
        ASSERT_TRUE(edit->isEnabled());
        edit->clear();
        QTest::keyClicks(edit, descriptor);
        // Drops the requests made while entering setup mode, so a test sees those of leaving it
        // from the first position on.
        ClearWire();
    }
    // The requests in order without the Monitor's poll (3 and 249).
    std::vector<test::LevelRequest> PageRequests() {
        std::vector<test::LevelRequest> wire = Requests(true);
        // The poll can fall between the page's requests, and checks by position such as wire[3]
        // would then hit the wrong one.
        std::erase_if(wire, [](const test::LevelRequest& r) {
            return r.first == 3 || r.first == 249;
        });
        return wire;
    }

    std::unique_ptr<LevelPages> m_pages;
    std::unique_ptr<LevelSheetLink> m_link;
    LevelMonitorPage* m_monitor = nullptr;
    std::unique_ptr<LevelSheet> m_sheet;
    CBasicSetup* m_page = nullptr;
};

TEST_F(BasicSetupMonitorTest, LeavingSetupFromTheMonitorWritesTheChangesThenGoesNormal) {
    ASSERT_NO_FATAL_FAILURE(OpenSheet());
    ASSERT_NO_FATAL_FAILURE(EnterSetupAndType("tank 7"));
    m_notifier.QueueAnswer(IDYES);  // write the changes
    EXPECT_EQ(m_monitor->Model().GoToNormalMode(), 1);
    EXPECT_EQ(BoxTexts(), (std::vector<std::string>{std::string(kv::rc::ProgramText("sCL5_42"))}));
    // The check, the busy test and the tag write, then the mode: the writes before it leaves.
    const auto wire = PageRequests();
    // Stops the test on a short record, because the range of three and wire[3] below would
    // otherwise reach past its end.
    ASSERT_GE(wire.size(), 4U) << ::testing::PrintToString(wire);
    EXPECT_EQ((std::vector<test::LevelRequest>(wire.begin(), wire.begin() + 3)),
              (std::vector<test::LevelRequest>{{152, -1}, {251, -1}, {18, -1}}));
    EXPECT_EQ(wire[3].first, 135);
    // Six characters and ten spaces make up the 16 of the stored descriptor.
    EXPECT_EQ(kv::pallas::DeviceText("Descriptor"), "TANK 7" + std::string(10, ' '));
    EXPECT_EQ(SimulatedMode(), kLevelModeNormal);
    // The Monitor's normal state: the mode shown, the Monitor active, editing off.
    EXPECT_EQ(m_monitor->Model().ShownMode(), kLevelModeNormal);
    EXPECT_EQ(m_sheet->GetActivePage(), m_monitor);
    EXPECT_FALSE(m_page->Edit(SetupEntry::Descriptor)->isEnabled());
    EXPECT_FALSE(m_page->Model().Changed(SetupEntry::Descriptor));
}

TEST_F(BasicSetupMonitorTest, AFailedWriteKeepsTheChangeAndSetupMode) {
    ASSERT_NO_FATAL_FAILURE(OpenSheet());
    ASSERT_NO_FATAL_FAILURE(EnterSetupAndType("tank 8"));
    // Taken before the attempt, so that the comparison afterwards can show that the lost write
    // left the device unchanged.
    const std::vector<std::uint8_t> before = SimulatedDescriptor();
    // The check's and the busy test's requests answered, then the tag write lost with all its
    // retries.
    std::vector<kv::hartsim::Fault> faults(2);
    // The first two entries are default faults, which let a request through; growing the list to
    // six adds four with no reply, for the tries of the tag write.
    faults.resize(6, kv::hartsim::Fault{kv::hartsim::FaultKind::NoReply});
    m_line.ScriptFaults(0, faults);
    m_notifier.QueueAnswer(IDYES);
    EXPECT_EQ(m_monitor->Model().GoToNormalMode(), 0);
    // The question answered with Yes is one of the two; the other comes up because the write
    // failed.
    ASSERT_EQ(BoxTexts().size(), 2U) << ::testing::PrintToString(BoxTexts());
    const auto wire = PageRequests();
    // No mode request at all: after a failed write the change of mode is not even tried, so the
    // device cannot leave setup mode with the entry unsaved.
    EXPECT_EQ(std::count_if(wire.begin(), wire.end(),
                            [](const test::LevelRequest& r) { return r.first == 135; }),
              0);
    EXPECT_EQ(SimulatedMode(), kLevelModeSetup);
    EXPECT_EQ(m_monitor->Model().ShownMode(), kLevelModeSetup);
    // The entry and its change stay, editable, for another try.
    QLineEdit* edit = m_page->Edit(SetupEntry::Descriptor);
    // Still in lower case as typed. A refill from the variables, as after a successful write,
    // would have replaced it.
    EXPECT_EQ(edit->text(), QStringLiteral("tank 8"));
    EXPECT_TRUE(edit->isEnabled());
    EXPECT_TRUE(m_page->Model().Changed(SetupEntry::Descriptor));
    EXPECT_EQ(SimulatedDescriptor(), before);
    // Tried again with the line back: written, and setup mode ends.
    m_notifier.QueueAnswer(IDYES);
    // Nothing is typed again: the change kept from the first attempt is what gets written now that
    // the scripted faults are used up.
    EXPECT_EQ(m_monitor->Model().GoToNormalMode(), 1);
    EXPECT_EQ(kv::pallas::DeviceText("Descriptor"), "TANK 8" + std::string(10, ' '));
    EXPECT_EQ(SimulatedMode(), kLevelModeNormal);
}

}  // namespace
}  // namespace kv::level38900::basic_setup_page_test
