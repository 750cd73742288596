/*
 * Checks the scan dialog when the scan is done by an attached connection: the node mask handed
 * over, the count of found devices, the boxes for errors and the stop request. A scripted
 * connection reports its progress and then runs a function given by the test on the scan thread.
 * The fixture runs the dialog's own loop and steps in from a timer when the expected progress line
 * shows. Results are read after that loop has ended, which it does together with the scan.
 */
#include "ui/CDevStop.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTimer>
#include <functional>

#include "LauncherUiSupport.h"
#include "connections/CHartConnection.h"
#include "device/CKvHartDeviceException.h"
#include "kv/platform/KvComError.h"
#include "kv/platform/ProfileFile.h"
#include "ui/CDevList.h"
#include "ui/CMainSheet.h"

namespace kv::launcher {
namespace {

using test::LauncherUiEnvironment;
using test::ScratchFolders;

using test::kPollMs;

// A connection whose scan is a script: report progress, then run `body` on the scan thread.
class ScriptedConnection : public CHartConnection {
public:
    std::function<void(ScriptedConnection&)> body;
    std::uint32_t maskSeen = 0;

    void DiscoverDevices() override {
        // The mask is noted before the progress report, so it is known even when the body throws.
        maskSeen = GetNodeMask();
        if (Progress() != nullptr) {
            Progress()->Invoke("Scanning node 00");
        }
        if (body) {
            body(*this);
        }
    }
    // Found and Stopped give the script, which is a plain function outside the class, a way to
    // what the connection's base class offers to its subclasses.
    void Found() { MarkDeviceFound(); }
    bool Stopped() const { return IsStopRequested(); }
};

struct StopFixture {
    explicit StopFixture(LauncherUiEnvironment& env)
        : sheet(env.settings, env.Factory()), dialog(sheet.DevListPage(), env.settings) {
        // The multiplexer settings are made after the dialog is constructed but before Run, so the
        // dialog has to look at them when the scan starts.
        env.settings.muxOn = true;
        env.settings.lineMode = LineMode::Multiplexer;
        dialog.AttachConnection(&connection);
    }
    // Runs the dialog's own loop; `during` once when the progress line shows `progress`.
    void Run(const QString& progress, const std::function<void()>& during = {}) {
        QTimer poll;
        bool done = false;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!done && dialog.ProgressText() == progress) {
                done = true;
                if (during) {
                    during();
                }
            }
        });
        poll.start(kPollMs);
        dialog.exec();
    }
    // Declared first and so destroyed last: the dialog holds a pointer to the connection, which
    // must outlive it.
    ScriptedConnection connection;
    CMainSheet sheet;
    CDevStop dialog;
};

TEST(CDevStopTest, ConnectionScanTakesTheNodeMaskAndTheFoundCount) {
    // The stored selection is a decimal number with one bit for each node: 5 is 1 + 4, nodes 0 and
    // 2. Node 31 is 2147483648, one more than a signed 32-bit number can hold, so the cases fail
    // if the text is read as signed and cut off.
    const struct {
        const char* name;
        const char* selection;
        std::uint32_t want;
    } cases[] = {
        {"nodes 0 and 2", "5", 5u},
        {"all nodes, 0 to 31", "4294967295", 0xFFFFFFFFu},
        {"node 31 alone", "2147483648", 0x80000000u},
        {"nodes 30 and 31", "3221225472", 0xC0000000u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LauncherUiEnvironment env;
        ScratchFolders::Write(env.settings.settingsPath,
                              std::string("[Mux]\nNodes Selection=") + c.selection + "\n");
        StopFixture f(env);
        f.connection.body = [](ScriptedConnection& connection) { connection.Found(); };
        f.Run(QStringLiteral("Scanning node 00"));
        EXPECT_EQ(f.connection.maskSeen, c.want);
        EXPECT_EQ(f.dialog.Found(), 1);
        EXPECT_TRUE(env.notifier.Boxes().empty());
    }
}

TEST(CDevStopTest, ConnectionScanErrorsAreShown) {
    const struct {
        const char* name;
        std::function<void()> fail;
        std::string want;
    } cases[] = {
        {"busy multiplexer", [] { throw CKvHartDeviceException(2); },
         "The Mux responded BUSY.\nPlease try again later."},
        {"device gone",
         [] {
             // The formatted text "node 3" is put into the message for code 4, while code 2 does
             // without one.
             CKvHartDeviceException e(4);
             e.Format("node %d", 3);
             throw e;
         },
         "Found a device at node 3.\nThe device may be disconnected."},
        {"server call", [] { throw KvComError(E_FAIL, "Unspecified error"); },
         "Server communications error occurred: \nUnspecified error"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LauncherUiEnvironment env;
        StopFixture f(env);
        // The error leaves DiscoverDevices on the scan thread. The dialog has to catch it there,
        // show one box and still end its loop.
        f.connection.body = [&](ScriptedConnection&) { c.fail(); };
        f.Run(QStringLiteral("Scanning node 00"));
        ASSERT_EQ(env.notifier.Boxes().size(), 1u);
        EXPECT_EQ(env.notifier.Boxes()[0].text, c.want);
        EXPECT_EQ(f.dialog.Found(), 0);
    }
}

TEST(CDevStopTest, StopAsksTheConnectionToStopAndTheDialogEndsWithTheScan) {
    LauncherUiEnvironment env;
    StopFixture f(env);
    std::atomic<bool> sawStop{false};
    f.connection.body = [&](ScriptedConnection& c) {
        // The body ends on the stop request and on nothing else, so the dialog closing at all
        // shows that the click reached the connection.
        while (!c.Stopped()) {
            std::this_thread::yield();
        }
        sawStop = true;
    };
    bool openAfterStop = false;
    f.Run(QStringLiteral("Scanning node 00"), [&] {
        test::SaveShot(f.dialog, QStringLiteral("scan-dialog-connection-scan"));
        f.dialog.findChild<QPushButton*>(QStringLiteral("stopButton"))->click();
        // Stop only asks: the dialog ends when the scan does.
        openAfterStop = f.dialog.isVisible();
    });
    EXPECT_TRUE(sawStop);
    EXPECT_TRUE(openAfterStop);
    EXPECT_FALSE(f.dialog.isVisible());
}

}  // namespace
}  // namespace kv::launcher
