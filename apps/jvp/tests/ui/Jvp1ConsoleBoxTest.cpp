// The console's box offscreen over the recording server: a line sends its command and shows its
// reply, a separator leaves the output as it was; and a picture for people to look at.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QPlainTextEdit>
#include <string>
#include <vector>

#include "RecordingHartServer.h"
#include "Screenshots.h"
#include "console/Jvp1ConsoleBox.h"
#include "io/ProcessHartIO.h"
#include "kv/platform/Notifier.h"
#include "startup/Jvp1Globals.h"

namespace kv::jvp::console_box_test {
namespace {

class Jvp1ConsoleBoxTest : public ::testing::Test {
protected:
    // The server is installed before a test creates the box, so the first line it sends is already
    // recorded.
    void SetUp() override {
        ResetJvp1();
        m_server->AnswerCommands(true);
        kv::devframework::SetProcessHartIO(m_server.Get());
    }
    void TearDown() override {
        // Clears the process-wide pointer while m_server still exists; the member is destroyed
        // after this.
        kv::devframework::SetProcessHartIO(nullptr);
        ResetJvp1();
    }
    // Keeps the whole text of each command call, so a comparison covers the arguments too, not
    // only the number.
    std::vector<std::string> Commands() const {
        std::vector<std::string> commands;
        for (const std::string& call : m_server->CallTexts()) {
            if (call.rfind("HartCmd(", 0) == 0) {
                commands.push_back(call);
            }
        }
        return commands;
    }

    kv::platform::ScriptedNotifier m_notifier;
    KvComPtr<kv::launcher::test::RecordingHartServer> m_server =
        KvComPtr<kv::launcher::test::RecordingHartServer>::Adopt(
            new kv::launcher::test::RecordingHartServer());
};

TEST_F(Jvp1ConsoleBoxTest, ALineShowsItsReplyAndASeparatorLeavesIt) {
    // These two values are set by hand because the reply shown for command 0 must contain them, as
    // 101 and 200.
    SetBoundValue<std::uint8_t>("MfgID", 101);
    SetBoundValue<std::uint8_t>("DeviceType", 200);
    Jvp1ConsoleBox box({});
    box.resize(420, 320);
    ASSERT_EQ(box.Lines()->count(), 32);
    box.Lines()->setCurrentIndex(0);
    box.OnSendCmd();
    EXPECT_EQ(Commands(), std::vector<std::string>{"HartCmd(0)"});
    // Kept to compare with the output after the separator.
    const QString reply = box.Output()->toPlainText();
    EXPECT_TRUE(reply.contains(QStringLiteral("Manufacturer ID = 101"))) << reply.toStdString();
    EXPECT_TRUE(reply.contains(QStringLiteral("Device Type = 200"))) << reply.toStdString();

    const QString dir = kv::ui::test::ArtifactsDir(QStringLiteral("jvp"));
    // Saving a picture doesn't create missing folders, so the directory is made first.
    QDir().mkpath(dir);
    EXPECT_TRUE(kv::ui::test::Render(box, 1.0).save(dir + QStringLiteral("/jvp-console.png")));

    // Picks the first separator in the list by its text, so its position may change.
    box.Lines()->setCurrentIndex(box.Lines()->findText(QStringLiteral("--------")));
    box.OnSendCmd();
    // The recorded calls were not cleared, so the one command is still the first line's.
    EXPECT_EQ(Commands().size(), 1U) << "a separator sends nothing";
    EXPECT_EQ(box.Output()->toPlainText(), reply);
}

}  // namespace
}  // namespace kv::jvp::console_box_test
