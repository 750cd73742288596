/*
 * Checks the firmware information dialog in two ways: opened from the sheet's menu action with
 * values taken from the device object, and built directly from a fixed set of values for a
 * picture. In the first way the device bytes and the offline flag are set before the sheet is
 * created, and a scripted runner answers the modal dialog and inspects its fields while it is
 * open. Both ways share one field comparison.
 */
#include "dialogs/CFirmwareInfoDlg.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <memory>
#include <string>

#include "PallasUiSupport.h"
#include "Screenshots.h"
#include "kv/platform/Notifier.h"
#include "sheet/MainSheet.h"
#include "sheet/PallasSheet.h"
#include "startup/PallasState.h"
#include "ui/ScriptedModalRunner.h"

namespace kv::pallas::firmware_info_dialog_test {
namespace {

using Dlg = CFirmwareInfoDlg;

struct FieldTexts {
    const char* manufacturer;
    const char* model;
    const char* hwRev;
};

class FirmwareInfoDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetShell();
        ResetPallasState();
        test::LoadOfflinePallasDevice();
    }
    void TearDown() override {
        // No event loop runs between tests, so objects waiting on deleteLater would linger; this
        // deletes them while the device object still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CHartDevice::DestroyInstance();
    }

    static void ExpectFields(const Dlg& dialog, const FieldTexts& want) {
        EXPECT_EQ(dialog.Field(Dlg::kManufacturer)->text().toStdString(), want.manufacturer);
        EXPECT_EQ(dialog.Field(Dlg::kModel)->text().toStdString(), want.model);
        EXPECT_EQ(dialog.Field(Dlg::kHwRev)->text().toStdString(), want.hwRev);
    }

    kv::platform::ScriptedNotifier m_notifier;
    kv::ui::ScriptedModalRunner m_runner;
};

// Help > Firmware Info reads the device object's values; offline it shows nothing.
TEST_F(FirmwareInfoDialogTest, TheHelpMenuShowsTheDevicesValuesOnlyWhenOnline) {
    struct Case {
        const char* name;
        std::uint8_t mfgId;
        int offline;
        FieldTexts want;  // manufacturer null: no dialog
    };
    // The manufacturer id decides both names, 101 or 224. The revision 5 comes from 0x2A, binary
    // 00101 010: the upper five bits are 5, and the lower three are not shown.
    const Case cases[] = {
        {"PALLAS", 101, 0, {"Quendrabor-Brokmar", "Pallas", "5"}},
        {"LANCET", 224, 0, {"Harrowgate Corporation", "Lancet", "5"}},
        {"offline", 101, 1, {nullptr, nullptr, nullptr}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::SetDeviceByte("MfgID", c.mfgId);
        test::SetDeviceByte("HWRev", 0x2A);
        Shell().offlineMode = c.offline;
        PallasPages pages;
        auto sheet = CreatePallasSheet(pages);
        sheet->Create();
        // The runner serves all cases and its records add up, so each case compares with the count
        // before its own trigger.
        const std::size_t before = m_runner.Records().size();
        bool checked = false;
        // An answer is queued only where a dialog is due; one left over from the offline case
        // could be used up by a later dialog.
        if (c.want.manufacturer != nullptr) {
            m_runner.QueueResult(IDOK, [&](QDialog& shown) {
                const auto* dialog = qobject_cast<Dlg*>(&shown);
                // A fatal assertion in a lambda leaves just the lambda. That is why checked is set
                // last and tested after the trigger: it proves the callback ran to its end.
                ASSERT_NE(dialog, nullptr);
                ExpectFields(*dialog, c.want);
                checked = true;
            });
        }
        sheet->FirmwareInfoAction()->trigger();
        if (c.want.manufacturer == nullptr) {
            EXPECT_EQ(m_runner.Records().size(), before);
        } else {
            ASSERT_EQ(m_runner.Records().size(), before + 1);
            EXPECT_EQ(m_runner.Records().back().title, "Firmware Information");
            EXPECT_TRUE(checked);
        }
    }
    EXPECT_EQ(m_runner.Unexpected(), 0);
}

TEST_F(FirmwareInfoDialogTest, Screenshot) {
    const FirmwareValues values{101, 0x0A0B0C, "PA0012345", "00:1B:1E:00:00:2A:0C:11", 7, 10,
                                0x2A, 3};
    Dlg dialog(values, nullptr);
    dialog.show();
    ExpectFields(dialog, {"Quendrabor-Brokmar", "Pallas", "5"});
    // The id is shown in decimal: 0x0A0B0C is 10 * 65536 + 11 * 256 + 12 = 658188.
    EXPECT_EQ(dialog.Field(Dlg::kDeviceId)->text(), "658188");
    EXPECT_TRUE(dialog.Field(Dlg::kSerialNumber)->isReadOnly());
    const QString dir = kv::ui::test::ArtifactsDir(QStringLiteral("pallas"));
    // Saving a picture doesn't create directories, so the folder has to exist first.
    QDir().mkpath(dir);
    EXPECT_TRUE(kv::ui::test::Render(dialog, 1.0).save(dir + QStringLiteral("/firmware_info.png")));
}

}  // namespace
}  // namespace kv::pallas::firmware_info_dialog_test
