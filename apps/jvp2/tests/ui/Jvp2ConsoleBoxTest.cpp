// The HART console's box of Orlent JVP2's Monitor page offscreen: the 28 lines, a reply shown
// after Send Cmd (picture for people to look at), a separator that sends nothing, and the dialog
// a write asks for.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QPlainTextEdit>
#include <QPushButton>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "RecordingHartServer.h"
#include "Screenshots.h"
#include "console/Jvp2Console.h"
#include "console/Jvp2ConsoleBox.h"
#include "helpers/Jvp2Bound.h"
#include "io/ProcessHartIO.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "startup/Jvp2Globals.h"
#include "ui/ScriptedModalRunner.h"

namespace kv::jvp2::jvp2_console_box_test {
namespace {

// Drives the HART console box as a user would, by picking a line and clicking the button, while a
// recording server stands in as the process's HART IO. The tests put device values into the bound
// variables, send a line, and compare the commands the server recorded and the text in the output
// pane. The fixture sets up the global state, the server and the box afresh for each test.
class Jvp2ConsoleBoxTest : public ::testing::Test {
protected:
    Jvp2ConsoleBoxTest() {
        ResetJvp2();
        m_server->AnswerCommands(true);
        kv::devframework::SetProcessHartIO(m_server.Get());
        m_box.reset(CreateJvp2ConsoleBox(nullptr, [this] { ++m_refreshes; }));
        m_box->resize(460, 300);
        m_box->show();
    }
    // The box goes first, while the server is still installed, and the process's pointer is
    // cleared before m_server lets go of the object it points to.
    ~Jvp2ConsoleBoxTest() override {
        m_box.reset();
        kv::devframework::SetProcessHartIO(nullptr);
        ResetJvp2();
    }

    // A combo box that cannot be edited ignores a text it does not list, so the assertion catches
    // a misspelt line before the click. A failed assertion leaves Send only; the test goes on.
    void Send(const std::string& line) {
        m_box->Lines()->setCurrentText(QString::fromStdString(line));
        ASSERT_EQ(m_box->Lines()->currentText().toStdString(), line);
        m_box->SendButton()->click();
    }
    std::string Output() const { return m_box->Output()->toPlainText().toStdString(); }

    kv::platform::ScriptedNotifier m_notifier;
    kv::ui::ScriptedModalRunner m_runner;
    KvComPtr<kv::launcher::test::RecordingHartServer> m_server =
        KvComPtr<kv::launcher::test::RecordingHartServer>::Adopt(
            new kv::launcher::test::RecordingHartServer());
    std::unique_ptr<kv::appkit::ConsoleBox> m_box;
    int m_refreshes = 0;
};

TEST_F(Jvp2ConsoleBoxTest, TheBoxListsTheLinesAndShowsAReply) {
    ASSERT_EQ(m_box->Lines()->count(), 28);
    EXPECT_EQ(m_box->Lines()->itemText(0).toStdString(), "000 Read Identifier");
    EXPECT_EQ(m_box->Lines()->itemText(26).toStdString(), "1093 Read Firmware Checksum");
    EXPECT_TRUE(m_box->Output()->isReadOnly());

    Jvp2().firmwareNumber = 10204;
    // The reply text is built from the bound values, so the fault bits must be in place before
    // Send.
    SetBound<std::uint8_t>("FaultCode1", 0x10);
    SetBound<std::uint8_t>("FaultHistory2", 0x02);
    Send("136 Read Status");
    EXPECT_EQ(m_server->CallTexts(), std::vector<std::string>{"HartCmd(136)"});
    std::string want = std::string(kv::rc::ProgramText("sHC19")) +
                       std::string(kv::rc::ProgramText("sHC299")) +
                       std::string(kv::rc::ProgramText("sHC285"));
    // The text widget hands back bare \n line ends, so the carriage returns have to leave the
    // expected text.
    std::erase(want, '\r');
    EXPECT_EQ(Output(), want);

    const QString dir = kv::ui::test::ArtifactsDir(QStringLiteral("jvp2"));
    // Saving an image does not create folders, so this has to come before the save.
    QDir().mkpath(dir);
    EXPECT_TRUE(kv::ui::test::Render(*m_box, 1.0).save(dir + QStringLiteral("/console-136.png")));

    // A separator sends nothing and leaves the reply.
    Send("--------");
    EXPECT_EQ(m_server->CallTexts().size(), 1U);
    EXPECT_EQ(Output(), want);
}

TEST_F(Jvp2ConsoleBoxTest, AConfigurationReplyForThePicture) {
    Jvp2().firmwareNumber = 10204;
    SetBound<std::uint8_t>("OptionConfig", 0x01);
    SetBound<std::uint8_t>("ConfigFlags1", 0x42);
    SetBound<std::uint8_t>("ConfigFlags2", 0x14);
    SetBound<std::uint8_t>("PosUnits", 57);
    SetBound<std::uint8_t>("SignalUnits", 39);
    SetBound<std::uint8_t>("PresUnits", 6);
    // The type is deduced from the argument here, so the F matters: plain 2.5 would be a double.
    SetBound("LowPositionLimit", 2.5F);
    Send("210 Read Configuration");
    EXPECT_EQ(m_server->CallTexts(), std::vector<std::string>{"HartCmd(210)"});
    const std::string text = Output();
    // Searching backwards from position 0 can match only at the start, so this checks the opening
    // four lines and leaves the rest of the reply free.
    EXPECT_EQ(text.rfind("Air Action: Air to Open\nDouble Acting\nLow Position Limit = 2.50 %\n"
                         "Characterization: Equal Percentage 1:30\n",
                         0),
              0U)
        << text;
    const QString dir = kv::ui::test::ArtifactsDir(QStringLiteral("jvp2"));
    QDir().mkpath(dir);
    EXPECT_TRUE(kv::ui::test::Render(*m_box, 1.0).save(dir + QStringLiteral("/console-210.png")));
}

TEST_F(Jvp2ConsoleBoxTest, AWriteAsksItsDialogAndCancelSendsNothing) {
    // The dialog runs inside the click, so its answer must be queued before Send.
    m_runner.QueueResult(IDCANCEL);
    Send("017 Write Message");
    ASSERT_EQ(m_runner.Records().size(), 1U);
    EXPECT_EQ(m_runner.Unexpected(), 0);
    EXPECT_TRUE(m_server->CallTexts().empty());
    EXPECT_EQ(m_refreshes, 0);
}

}  // namespace
}  // namespace kv::jvp2::jvp2_console_box_test
