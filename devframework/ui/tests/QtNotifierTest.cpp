/*
 * Checks a notifier whose modal boxes are never answered by hand. A test queues a result with the
 * scripted runner, optionally with a callback that sees the dialog, then asks the notifier for a
 * box and compares the returned value or the record the runner kept. The tests that use a second
 * thread rely on the test's own thread being the UI thread, so queued work runs only when that
 * thread processes events.
 */
#include "ui/QtNotifier.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMessageBox>
#include <QThread>
#include <QWidget>
#include <atomic>
#include <thread>

#include "ui/PropertySheet.h"
#include "ui/ScriptedModalRunner.h"

namespace kv::ui {
namespace {

class QtNotifierTest : public ::testing::Test {
protected:
    // The object name is what the runner's records are compared with in the parenting test.
    QtNotifierTest() {
        mainWindow.setObjectName("mainWindow");
        notifier.SetMainWindow(&mainWindow);
    }

    // Members are destroyed in reverse order: the window goes first, then the notifier, and the
    // runner last.
    ScriptedModalRunner runner;
    QtNotifier notifier;
    QWidget mainWindow;
};

TEST_F(QtNotifierTest, InstallsItselfAsThePlatformNotifier) {
    EXPECT_EQ(&platform::GetNotifier(), &notifier);
}

TEST_F(QtNotifierTest, BoxKindsAnswerWithTheWindowsValues) {
    struct Case {
        const char* name;
        unsigned type;
        int clicked;  // what the box's exec() returns
        int want;
    };
    // The last two rows cover answers the box has no button for: Ok on a yes/no box gives IDNO,
    // and 0 on an ok/cancel box gives IDCANCEL.
    const Case cases[] = {
        {"ok", MB_OK, QMessageBox::Ok, IDOK},
        {"ok/cancel cancel", MB_OKCANCEL, QMessageBox::Cancel, IDCANCEL},
        {"yes/no yes", MB_YESNO | MB_ICONQUESTION, QMessageBox::Yes, IDYES},
        {"yes/no/cancel no", MB_YESNOCANCEL, QMessageBox::No, IDNO},
        {"abort/retry/ignore retry", MB_ABORTRETRYIGNORE, QMessageBox::Retry, IDRETRY},
        {"abort/retry/ignore ignore", MB_ABORTRETRYIGNORE, QMessageBox::Ignore, IDIGNORE},
        {"abort/retry/ignore abort", MB_ABORTRETRYIGNORE, QMessageBox::Abort, IDABORT},
        {"retry/cancel retry", MB_RETRYCANCEL, QMessageBox::Retry, IDRETRY},
        {"a button the box lacks", MB_YESNO, QMessageBox::Ok, IDNO},
        {"box closed without a button", MB_OKCANCEL, 0, IDCANCEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The result must be queued before the call, since the box asks for it while MessageBox
        // runs.
        runner.QueueResult(c.clicked);
        EXPECT_EQ(notifier.MessageBox("text", "caption", c.type), c.want);
    }
}

TEST_F(QtNotifierTest, BoxShowsTheTextWithUnixLineEndsAndTheCaption) {
    QMessageBox::StandardButtons buttons;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // The button set and icon are copied out while the dialog exists, because the assertions run
    // after the box has returned.
    runner.QueueResult(QMessageBox::Yes, [&](QDialog& dialog) {
        auto& box = static_cast<QMessageBox&>(dialog);
        buttons = box.standardButtons();
        icon = box.icon();
    });

    notifier.MessageBox("Line one.\r\nLine two.", "Orlent", MB_YESNO | MB_ICONWARNING);

    ASSERT_EQ(runner.Records().size(), 1u);
    EXPECT_EQ(runner.Records()[0].text, "Line one.\nLine two.");
    EXPECT_EQ(runner.Records()[0].title, "Orlent");
    EXPECT_EQ(buttons, QMessageBox::Yes | QMessageBox::No);
    EXPECT_EQ(icon, QMessageBox::Warning);
}

TEST_F(QtNotifierTest, TheDefaultButtonIsTheFirstUnlessTheTypeNamesAnother) {
    struct Case {
        const char* name;
        unsigned type;
        QMessageBox::StandardButton want;
    };
    // These are OR-ed into the type beside the button set and icon. For MB_OK with the second
    // default there is no second button, so Ok is still expected.
    constexpr unsigned kSecondDefault = 0x100;
    constexpr unsigned kThirdDefault = 0x200;
    const Case cases[] = {
        {"yes/no", MB_YESNO, QMessageBox::Yes},
        {"yes/no, second", MB_YESNO | MB_ICONQUESTION | kSecondDefault, QMessageBox::No},
        {"ok/cancel, second", MB_OKCANCEL | kSecondDefault, QMessageBox::Cancel},
        {"yes/no/cancel, third", MB_YESNOCANCEL | kThirdDefault, QMessageBox::Cancel},
        {"ok, a second it lacks", MB_OK | kSecondDefault, QMessageBox::Ok},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // NoButton matches no expected value, so a callback that did not run or a box without a
        // default button fails the comparison.
        QMessageBox::StandardButton shown = QMessageBox::NoButton;
        // Ok is queued even for boxes without that button; the answer is ignored here and only the
        // default button is compared.
        runner.QueueResult(QMessageBox::Ok, [&shown](QDialog& dialog) {
            auto& box = static_cast<QMessageBox&>(dialog);
            shown = box.standardButton(box.defaultButton());
        });
        notifier.MessageBox("text", "caption", c.type);
        EXPECT_EQ(shown, c.want);
    }
}

TEST_F(QtNotifierTest, BoxIsParentedToTheOwnerOrTheMainWindow) {
    QWidget other;
    other.setObjectName("otherWindow");
    auto* child = new QWidget(&other);
    runner.QueueResult(QMessageBox::Ok);
    runner.QueueResult(QMessageBox::Ok);
    runner.QueueResult(QMessageBox::Ok);

    // The token names a child widget, yet the recorded parent must be the top-level window holding
    // it.
    notifier.MessageBox("owned", "", MB_OK, QtNotifier::WindowToken(child));
    notifier.MessageBox("no owner", "", MB_OK);
    // One past a real token serves as an owner that matches no window, and the main window must
    // take its place.
    notifier.MessageBox("stale owner", "", MB_OK, QtNotifier::WindowToken(child) + 1);

    ASSERT_EQ(runner.Records().size(), 3u);
    EXPECT_EQ(runner.Records()[0].parentWindow, "otherWindow");
    EXPECT_EQ(runner.Records()[1].parentWindow, "mainWindow");
    EXPECT_EQ(runner.Records()[2].parentWindow, "mainWindow");
}

TEST_F(QtNotifierTest, BoxFromAWorkerThreadRunsOnTheUiThreadAndAnswersTheWorker) {
    runner.QueueResult(QMessageBox::Retry);
    std::atomic<int> answer{0};
    std::atomic<bool> done{false};
    std::jthread worker([&] {
        answer = notifier.MessageBox("No answer from the device.", "HART", MB_RETRYCANCEL);
        // Set after the answer is stored, so leaving the wait loop means the answer can be read.
        done = true;
    });

    // The UI thread serves the worker's box from its event queue.
    while (!done) {
        // Joining the worker before this loop would deadlock: it waits for an answer that only
        // this thread can produce.
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QThread::yieldCurrentThread();
    }
    worker.join();

    EXPECT_EQ(answer, IDRETRY);
    ASSERT_EQ(runner.Records().size(), 1u);
    EXPECT_TRUE(runner.Records()[0].onUiThread);
    EXPECT_EQ(runner.Records()[0].text, "No answer from the device.");
}

TEST_F(QtNotifierTest, PumpEventsRunsQueuedCallsOnTheUiThreadOnly) {
    bool queuedRan = false;
    // The queued connection matters: with the default one, a call from the window's own thread
    // would run at once and leave nothing to pump.
    QMetaObject::invokeMethod(
        &mainWindow, [&] { queuedRan = true; }, Qt::QueuedConnection);

    // Joining the temporary thread at once means its pump has finished before the flag is read.
    std::jthread([&] { notifier.PumpEvents(); }).join();
    EXPECT_FALSE(queuedRan) << "a worker cannot run the UI thread's events";

    notifier.PumpEvents();
    EXPECT_TRUE(queuedRan);
}

TEST_F(QtNotifierTest, RequestCloseIsPostedToTheMainSheetWithItsCode) {
    class Sheet : public PropertySheet {
    public:
        Sheet() : PropertySheet("Main") {}
        std::vector<int> codes;

    protected:
        // Records the code instead of closing, so the test can see both when the request arrives
        // and what it carries.
        void OnCloseRequest(int code) override { codes.push_back(code); }
    };
    Sheet sheet;
    notifier.SetMainWindow(&sheet);

    // No events are processed between this call and the check, so a code seen there could only
    // come from a direct call.
    std::jthread([&] { notifier.RequestClose(100); }).join();
    EXPECT_TRUE(sheet.codes.empty()) << "the close is posted, not called";
    QCoreApplication::processEvents();

    EXPECT_EQ(sheet.codes, std::vector<int>{100});
}

TEST_F(QtNotifierTest, RequestCloseClosesAnOrdinaryWindow) {
    mainWindow.show();
    // The fixture's window is a plain QWidget, so the request shows up as the window being hidden
    // once events have run.
    notifier.RequestClose(0);
    QCoreApplication::processEvents();
    EXPECT_FALSE(mainWindow.isVisible());
}

}  // namespace
}  // namespace kv::ui
