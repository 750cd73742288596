// The Basic Setup page in the program's sheet against the simulated transmitter: the sheet's
// setup-mode calls and the restore reach the page through its hooks, the controls follow the
// model, and pictures of the level and interface layouts.

#include "basicsetup/CBasicSetup.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <memory>
#include <string>

#include "LevelLineFixture.h"
#include "maintenance/DeviceValues.h"
#include "sheet/LevelPageHooks.h"
#include "sheet/LevelPages.h"
#include "sheet/LevelSheet.h"
#include "sheet/LevelSheetLink.h"

namespace kv::level38900::basic_setup_page_test {
namespace {

class BasicSetupPageTest : public test::LevelLineTest {
protected:
    void StartSheet() {
        ASSERT_NO_FATAL_FAILURE(StartLevel());
        m_line.EditDevice(0, [this](kv::hartsim::SimDevice&) { m_level->SetModeLocally(0); });
        CmdCtrlBlock block(true, 1, 0);
        CHartDevice::GetInstance(false)->SendHartCmd(249, &block, -1);
        m_pages = std::make_unique<LevelPages>();
        m_link = std::make_unique<LevelSheetLink>(*m_pages);
        m_sheet = std::make_unique<LevelSheet>("Orlent 38900 - ", *m_pages, *m_link,
                                               kv::appkit::SheetOptions{});
        m_page = InstallLevelBasicSetupPage(*m_pages, *m_sheet);
        m_link->Attach(*m_sheet, m_modes);
        m_sheet->resize(760, 560);
        m_sheet->Create();
        // The start of setup mode as the sheet runs it.
        m_link->BasicReadAllFromDevice();
        m_link->BasicDiscardChanges();
        m_link->BasicEnableEditing(true);
        ClearWire();
    }
    void TearDown() override {
        m_sheet.reset();
        m_link.reset();
        m_pages.reset();
        test::LevelLineTest::TearDown();
    }
    void Shot(const char* name) {
        const QString folder = QStringLiteral("/work/measure/shots");
        if (QDir(folder).exists()) {
            m_page->grab().save(folder + "/" + name);
        }
    }

    test::FixedModeFunctions m_modes;
    std::unique_ptr<LevelPages> m_pages;
    std::unique_ptr<LevelSheetLink> m_link;
    std::unique_ptr<LevelSheet> m_sheet;
    CBasicSetup* m_page = nullptr;
};

TEST_F(BasicSetupPageTest, TheSheetFindsThePageForSetupModeAndTheRestore) {
    ASSERT_NO_FATAL_FAILURE(StartSheet());
    EXPECT_EQ(m_pages->Find<BasicSetupModeHooks>(LevelPage::BasicSetup), m_page);
    EXPECT_EQ(m_pages->Find<BasicSetupRestoreHooks>(LevelPage::BasicSetup), m_page);
    EXPECT_EQ(m_pages->Find<BasicSetupHooks>(LevelPage::BasicSetup), m_page);
}

TEST_F(BasicSetupPageTest, YesAtTheEndOfSetupModeWritesTheTypedChanges) {
    ASSERT_NO_FATAL_FAILURE(StartSheet());
    QLineEdit* descriptor = m_page->Edit(SetupEntry::Descriptor);
    ASSERT_NE(descriptor, nullptr);
    EXPECT_TRUE(descriptor->isEnabled());
    descriptor->clear();
    QTest::keyClicks(descriptor, "tank 4");
    EXPECT_TRUE(m_page->ApplyButton()->isEnabled());
    // The end of setup mode, answered Yes: the sheet's calls in their order.
    ASSERT_TRUE(m_link->BasicCollectChanges());
    ASSERT_TRUE(m_link->BasicCheckSgConstraints());
    m_link->BasicStoreTagTexts();
    EXPECT_TRUE(m_link->BasicWriteChanges());
    m_link->BasicDiscardChanges();
    m_link->BasicEnableEditing(false);
    EXPECT_EQ(Commands().back(), 18);
    EXPECT_EQ(kv::pallas::DeviceText("Descriptor"), "TANK 4          ");
    EXPECT_EQ(descriptor->text().toStdString(), kv::pallas::DeviceText("Descriptor"));
    EXPECT_FALSE(descriptor->isEnabled());
    EXPECT_TRUE(BoxTexts().empty());
}

TEST_F(BasicSetupPageTest, ARestoreWithAnInvalidLevelPairWritesTheRestAndKeepsTheDevicesPair) {
    ASSERT_NO_FATAL_FAILURE(StartSheet());
    SetLevelFloat("SG_SerLevel", 0.001F);
    kv::pallas::DeviceValue("Message")->Update("restored message");
    m_link->BasicDiscardChanges();
    m_pages->Find<BasicSetupRestoreHooks>(LevelPage::BasicSetup)->WriteRestoredValues();
    EXPECT_FLOAT_EQ(m_level->FloatValue("SG_SerLevel"), 1.0F);
    const auto wire = Requests();
    EXPECT_EQ(std::count(wire.begin(), wire.end(), test::LevelRequest{150, 0}), 0);
    EXPECT_EQ(std::count(wire.begin(), wire.end(), test::LevelRequest{17, -1}), 1);
    EXPECT_EQ(kv::pallas::DeviceText("Message").substr(0, 16), "RESTORED MESSAGE");
}

TEST_F(BasicSetupPageTest, TheLayoutFollowsTheServiceAndNoPutsTheListBack) {
    ASSERT_NO_FATAL_FAILURE(StartSheet());
    m_sheet->show();
    m_sheet->SetActivePage(m_page);
    EXPECT_EQ(m_page->ServiceGroup()->title(), "Level transmitter");
    EXPECT_FALSE(m_page->Edit(SetupEntry::CalLevel)->isHidden());
    EXPECT_TRUE(m_page->Edit(SetupEntry::CalInterfaceL)->isHidden());
    Shot("n63-basic-setup-level.png");
    QComboBox* service = m_page->List(SetupEntry::Service);
    ASSERT_GE(service->count(), 2);
    m_notifier.QueueAnswer(IDNO);
    service->setCurrentIndex(1);
    emit service->activated(1);
    EXPECT_EQ(service->currentIndex(), 0);
    // The question as the program's box shows it (the test's notifier only records it).
    const auto boxes = m_notifier.Boxes();
    ASSERT_EQ(boxes.size(), 1U);
    QMessageBox question(QMessageBox::Question, QStringLiteral("Orlent 38900"),
                         QString::fromStdString(boxes[0].text),
                         QMessageBox::Yes | QMessageBox::No);
    question.adjustSize();
    const QString folder = QStringLiteral("/work/measure/shots");
    if (QDir(folder).exists()) {
        question.grab().save(folder + "/n63-basic-setup-question.png");
    }
    EXPECT_TRUE(m_page->ApplyButton()->isEnabled());
    m_notifier.QueueAnswer(IDYES);
    service->setCurrentIndex(1);
    emit service->activated(1);
    EXPECT_EQ(m_page->ServiceGroup()->title(), "Interface transmitter");
    EXPECT_TRUE(m_page->Edit(SetupEntry::CalLevel)->isHidden());
    EXPECT_FALSE(m_page->Edit(SetupEntry::CalInterfaceL)->isHidden());
    EXPECT_EQ(m_page->Edit(SetupEntry::CalInterfaceL)->text(), "0.800");
    Shot("n63-basic-setup-interface.png");
}

}  // namespace
}  // namespace kv::level38900::basic_setup_page_test
