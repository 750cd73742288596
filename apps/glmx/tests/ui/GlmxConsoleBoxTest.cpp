// Orlent GLMX's console box offscreen over the recording server: a line sends its command and
// shows its reply with the program's texts, a separator or the empty last line and a refused
// request leave the output as it was; and a picture for people to look at.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPlainTextEdit>
#include <string>
#include <vector>

#include "GlmxShots.h"
#include "RecordingHartServer.h"
#include "console/GlmxConsoleBox.h"
#include "io/ProcessHartIO.h"
#include "kv/platform/Notifier.h"
#include "startup/GlmxGlobals.h"

namespace kv::glmx::console_box_test {
namespace {

class GlmxConsoleBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetGlmx();
        m_server->AnswerCommands(true);
        kv::devframework::SetProcessHartIO(m_server.Get());
    }
    void TearDown() override {
        kv::devframework::SetProcessHartIO(nullptr);
        ResetGlmx();
    }
    std::vector<std::string> Commands() const {
        std::vector<std::string> commands;
        for (const std::string& call : m_server->CallTexts()) {
            if (call.rfind("HartCmd(", 0) == 0) {
                commands.push_back(call);
            }
        }
        return commands;
    }
    static void Choose(GlmxConsoleBox& box, const char* line) {
        const int index = box.Lines()->findText(QString::fromUtf8(line));
        ASSERT_GE(index, 0) << line;
        box.Lines()->setCurrentIndex(index);
    }

    kv::platform::ScriptedNotifier m_notifier;
    KvComPtr<kv::launcher::test::RecordingHartServer> m_server =
        KvComPtr<kv::launcher::test::RecordingHartServer>::Adopt(
            new kv::launcher::test::RecordingHartServer());
};

TEST_F(GlmxConsoleBoxTest, ALineShowsItsReplyAndNothingElseChangesIt) {
    *BoundBytes("ConfigData1") = 3;
    *BoundBytes("ConfigData2") = 2;
    *BoundBytes("ConfigData3") = 0x03;
    *BoundBytes("ConfigData7") = 0x01;
    int tagUpdates = 0;
    GlmxConsoleBox box([&] { ++tagUpdates; });
    box.resize(460, 360);
    ASSERT_EQ(box.Lines()->count(), 39);
    ASSERT_NO_FATAL_FAILURE(Choose(box, "142 Read Chamber Data & Options"));
    box.OnSendCmd();
    EXPECT_EQ(Commands(), std::vector<std::string>{"HartCmd(142)"});
    const QString reply = box.Output()->toPlainText();
    EXPECT_TRUE(
        reply.startsWith(QStringLiteral("Chamber: 47712\nProcess Connection: 2 in. Screwed\n")))
        << reply.toStdString();
    EXPECT_TRUE(reply.contains(QStringLiteral("   Drain Connection\n   Vent Connection\n")))
        << reply.toStdString();
    test::GlmxSaveShot(box, QStringLiteral("glmx-console.png"));

    // Nothing sent and the reply stays: the separators, the empty last line, a refused write.
    Glmx().launch.userLevel = 1;
    for (const char* line : {"--------", "-------", "", "019 Write Assembly Number"}) {
        SCOPED_TRACE(line);
        ASSERT_NO_FATAL_FAILURE(Choose(box, line));
        box.OnSendCmd();
        EXPECT_EQ(Commands().size(), 1U);
        EXPECT_EQ(box.Output()->toPlainText(), reply);
    }
    ASSERT_EQ(m_notifier.Boxes().size(), 1U);
    EXPECT_EQ(m_notifier.Boxes().front().text,
              "Your access level does not allow writing to the transmitter.");
    EXPECT_EQ(tagUpdates, 0);
}

}  // namespace
}  // namespace kv::glmx::console_box_test
