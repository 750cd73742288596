// The Backup NVM dialog offscreen: its controls, Load NVM only online, SaveNVM only after a
// complete load, the listing shown after a load (screenshot).

#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QPushButton>
#include <memory>
#include <optional>
#include <string>

#include "Screenshots.h"
#include "dialogs/CBackupNvmDlg.h"
#include "kv/platform/Notifier.h"
#include "startup/Jvp2Globals.h"

namespace kv::jvp2::jvp2_backup_nvm_dlg_test {
namespace {

// These tests run the dialog against a reader that makes up its frames from the address, so the
// listing can be predicted without a device. The dialog takes ownership of the reader, and the
// load test keeps a reference to count the frames read. Each test sets the global Offline flag
// before it constructs the dialog.
class CountingReader final : public MemoryFrameReader {
public:
    int frames = 0;
    MemoryFrameReply Read(std::uint16_t address) override {
        ++frames;
        MemoryFrame frame{};
        for (std::size_t i = 0; i < frame.size(); ++i) {
            // Each byte is the low byte of its own address: at 0x0E00 the frame starts 00 01 02,
            // and it wraps to 00 after FF.
            frame[i] = static_cast<std::uint8_t>((address + i) & 0xFFU);
        }
        return {frame, {}};
    }
};

template <class T>
T* Control(const QWidget& dialog, int id) {
    // A fatal assertion needs a void function, so a missing control is only recorded with its id
    // and the caller gets null.
    auto* control = dialog.findChild<T*>(kv::dialogs::ControlName(id));
    EXPECT_NE(control, nullptr) << id;
    return control;
}

class Jvp2BackupNvmDlgTest : public ::testing::Test {
protected:
    // The flag is global and outlives the fixture; resetting it here also covers a test that
    // stopped at a failed ASSERT.
    ~Jvp2BackupNvmDlgTest() override { Jvp2().frameworkGlobals.Offline = 0; }
    kv::platform::ScriptedNotifier m_notifier;
};

TEST_F(Jvp2BackupNvmDlgTest, OfflineBothButtonsStayDisabled) {
    Jvp2().frameworkGlobals.Offline = 1;
    CBackupNvmDlg dialog(nullptr, std::make_unique<CountingReader>());
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Backup NVM");
    EXPECT_FALSE(Control<QPushButton>(dialog, 1278)->isEnabled());
    EXPECT_FALSE(Control<QPushButton>(dialog, 1279)->isEnabled());
    EXPECT_FALSE(Control<QPushButton>(dialog, IDCANCEL)->isVisible());
    EXPECT_TRUE(Control<QPlainTextEdit>(dialog, 1277)->isReadOnly());
}

TEST_F(Jvp2BackupNvmDlgTest, ALoadShowsTheListingAndEnablesSave) {
    Jvp2().frameworkGlobals.Offline = 0;
    auto reader = std::make_unique<CountingReader>();
    // Taken before the move, which leaves the unique_ptr empty but the object in place; valid as
    // long as the dialog keeps its reader.
    CountingReader& frames = *reader;
    std::optional<std::string> chosen;
    // Stands in for the file chooser: it notes that it was asked and returns no file, as a
    // cancelled choice would.
    CBackupNvmDlg dialog(nullptr, std::move(reader), [&](const kv::appkit::FileChoice&) {
        chosen = "asked";
        return std::optional<std::string>{};
    });
    dialog.show();
    auto* load = Control<QPushButton>(dialog, 1278);
    auto* save = Control<QPushButton>(dialog, 1279);
    ASSERT_TRUE(load->isEnabled());
    EXPECT_FALSE(save->isEnabled());
    load->click();
    EXPECT_EQ(frames.frames, 40);
    EXPECT_TRUE(save->isEnabled());
    const QString shown = Control<QPlainTextEdit>(dialog, 1277)->toPlainText();
    // The low byte of 0E00 is 00, so the first row counts up from 00, with a wider gap after the
    // eighth byte.
    EXPECT_TRUE(shown.startsWith(QStringLiteral("0E00   00 01 02 03 04 05 06 07   08 09")))
        << shown.left(80).toStdString();
    EXPECT_EQ(shown.count(QLatin1Char('\n')), 56) << "56 rows, each ending its line";
    EXPECT_FALSE(shown.contains(QLatin1Char('\r')));
    save->click();
    EXPECT_EQ(chosen, "asked");
    const QString dir = kv::ui::test::ArtifactsDir(QStringLiteral("jvp2"));
    EXPECT_TRUE(kv::ui::test::Render(dialog, 1.0).save(dir + QStringLiteral("/backup-nvm.png")));
}

}  // namespace
}  // namespace kv::jvp2::jvp2_backup_nvm_dlg_test
