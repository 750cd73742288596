// Orlent GLMX's Running Procedure dialog, offscreen: its text alone (no progress bar, no button),
// Enter and Escape ending it without a command before the first tick, and the Monitor's poll
// resting while it is open in connection state 1 only.

#include <gtest/gtest.h>

#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <string>
#include <vector>

#include "RecordingHartServer.h"
#include "Screenshots.h"
#include "cmdline/LaunchParameters.h"
#include "dialogs/GlmxRunningProcedure.h"
#include "io/ProcessHartIO.h"
#include "kv/rc/ProgramTexts.h"
#include "procedure/CL1RunningProcedureDlg.h"
#include "startup/GlmxGlobals.h"

namespace kv::glmx::glmx_running_procedure_dialog_test {
namespace {

using kv::appkit::CL1RunningProcedureDlg;
using kv::launcher::test::RecordingHartServer;
using Log = std::vector<std::string>;

// The recording server stands in as the process's HART connection, and polling requests go to
// m_log, so a test can see both what was sent and when the poll rested.
class GlmxProcedureDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetGlmx();
        kv::devframework::SetProcessHartIO(m_server.Get());
    }
    void TearDown() override {
        // The server is taken out before m_server, which belongs to the fixture, lets go of it.
        kv::devframework::SetProcessHartIO(nullptr);
        ResetGlmx();
    }
    kv::appkit::RunningProcedureOptions Options() {
        return GlmxRunningProcedureOptions([this] { m_log.push_back("stop polling"); },
                                           [this] { m_log.push_back("start polling"); });
    }
    // Only calls named "HartCmd" count; other calls the dialog may make on the server do not.
    int HartCommands() const {
        int n = 0;
        for (const auto& call : m_server->Calls()) {
            n += call.name == "HartCmd" ? 1 : 0;
        }
        return n;
    }

    KvComPtr<RecordingHartServer> m_server =
        KvComPtr<RecordingHartServer>::Adopt(new RecordingHartServer());
    Log m_log;
};

TEST_F(GlmxProcedureDialogTest, ShowsItsTextAloneWithoutBarOrButton) {
    CL1RunningProcedureDlg dialog(nullptr, Options());
    dialog.SetText(std::string(kv::rc::ProgramText("sLDIAG7")));
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Running Procedure"));
    const auto* text = dialog.findChild<QLabel*>(QStringLiteral("idc1043"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text().toStdString(), std::string(kv::rc::ProgramText("sLDIAG7")));
    // The comparison above would also hold if the program text and the label were both empty.
    EXPECT_FALSE(text->text().isEmpty());
    EXPECT_EQ(dialog.findChild<QProgressBar*>(), nullptr);
    EXPECT_EQ(dialog.findChild<QPushButton*>(), nullptr);
    const QString dir = kv::ui::test::ArtifactsDir(QStringLiteral("glmx"));
    // Saving a picture does not create its folder.
    QDir().mkpath(dir);
    EXPECT_TRUE(
        kv::ui::test::Render(dialog, 1.0).save(dir + QStringLiteral("/running-procedure.png")));
}

struct GpdKeyCase {
    const char* name;
    Qt::Key key;
    int result;
    std::int32_t connectionState;
    // The complete log once the dialog is gone; its first entry is what must be there right after
    // construction.
    Log log;
};

const GpdKeyCase kGpdKeys[] = {
    {"EnterInSnapOn",
     Qt::Key_Return,
     IDOK,
     kv::devframework::ConnAmsSnapOn,
     {"stop polling", "start polling"}},
    {"EscapeInSnapOn",
     Qt::Key_Escape,
     IDCANCEL,
     kv::devframework::ConnAmsSnapOn,
     {"stop polling", "start polling"}},
    {"EnterOnTheModem", Qt::Key_Return, IDOK, kv::devframework::ConnModem, {}},
    {"EscapeOnTheModem", Qt::Key_Escape, IDCANCEL, kv::devframework::ConnModem, {}},
};

// The base already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class GpdKeyTest : public GlmxProcedureDialogTest,
                   public ::testing::WithParamInterface<GpdKeyCase> {};

TEST_P(GpdKeyTest, EndsTheDialogWithoutACommand) {
    const GpdKeyCase& c = GetParam();
    // Set before the dialog is made, because the poll is already stopped while the dialog is being
    // constructed.
    Glmx().launch.connectionState = c.connectionState;
    {
        CL1RunningProcedureDlg dialog(nullptr, Options());
        // In snap-on the log holds just "stop polling" here, before DoModal. On the modem the
        // expected log is empty, and front() must not be called on it.
        EXPECT_EQ(m_log, c.log.empty() ? Log{} : Log{c.log.front()});
        // DoModal blocks, so the key press is queued beforehand and delivered once the dialog's
        // event loop runs. With the dialog as context the timer is dropped if the dialog goes
        // first.
        QTimer::singleShot(0, &dialog, [&dialog, &c] { QTest::keyClick(&dialog, c.key); });
        EXPECT_EQ(dialog.DoModal(), c.result);
    }
    // Checked after the inner scope, so "start polling" may come as late as the dialog's
    // destructor.
    EXPECT_EQ(m_log, c.log);
    EXPECT_EQ(HartCommands(), 0);
}

INSTANTIATE_TEST_SUITE_P(Keys, GpdKeyTest, ::testing::ValuesIn(kGpdKeys),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kv::glmx::glmx_running_procedure_dialog_test
