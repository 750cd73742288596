/*
 * Drives the progress dialog without a user: a scripted runner stands in for the modal loop, and
 * its callback fires the dialog's timer handler by hand. DoModal asks the model for a file, runs
 * the dialog, and the tick starts the backup lambda, which reports percentages back to the caption
 * and bar. Runner and notifier must be in place before DoModal is called. The outcome is then read
 * from the return code, the recorded boxes and the number of backups started.
 */
#include "nvm/CNvmProgressDlg.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <optional>
#include <string>

#include "Screenshots.h"
#include "kv/platform/KvComError.h"
#include "kv/platform/Notifier.h"
#include "ui/ScriptedModalRunner.h"

namespace kv::appkit {
namespace nvm_progress_dialog_test {

constexpr char kChosenPath[] = "/tmp/orlent/PALLAS-101 backup.nvm";

// The dialog as a window shows it: its caption in a title strip above its contents.
QImage WithTitle(QWidget& dialog) {
    const QImage body = kv::ui::test::Render(dialog, 1.0);
    const int strip = dialog.fontMetrics().height() + 10;
    QImage framed(body.width(), body.height() + strip, QImage::Format_ARGB32);
    framed.fill(QColor(0x3C, 0x3F, 0x41));
    QPainter painter(&framed);
    painter.setPen(Qt::white);
    painter.drawText(QRect(8, 0, body.width() - 16, strip), Qt::AlignVCenter | Qt::AlignLeft,
                     dialog.windowTitle());
    painter.drawImage(0, strip, body);
    return framed;
}

// Stands in for the file dialog: a path is the user's choice, and std::nullopt is a cancel.
FileChooser Answer(std::optional<std::string> path) {
    return [path](const FileChoice&) { return path; };
}

TEST(NvmProgressDialogTest, CancelInTheFileDialogEndsWithoutTheBackup) {
    int backups = 0;
    NvmProgressModel model(Answer(std::nullopt), [&](const std::string&, const NvmProgress&) {
        ++backups;
        return 0;
    }, "Orlent PALLAS");
    CNvmProgressDlg dialog(model);
    kv::ui::ScriptedModalRunner runner;

    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_TRUE(runner.Records().empty()) << "the dialog itself never ran";
    EXPECT_EQ(backups, 0);
    EXPECT_EQ(dialog.windowTitle(), kNvmTemplateCaption);
}

// The first tick runs the backup; the caption and the bar follow it, and the result is told.
TEST(NvmProgressDialogTest, TheFirstTickRunsTheBackupAndShowsItsProgress) {
    const struct {
        const char* name;
        int result;
        std::string box;
    } cases[] = {{"saved", kNvmSaved, std::string(kNvmSavedText) + kChosenPath},
                 {"failed", kNvmFailed, kNvmFailedText},
                 {"declined", kNvmDeclined, kNvmFailedText}};
    // Each case builds its own model, dialog, runner and notifier, so the single box and single
    // run counted at the end belong to that case.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The model has to exist before the dialog, so the lambda captures this pointer by
        // reference and it is set once the dialog is built. It must be set before DoModal, as the
        // backup uses it.
        CNvmProgressDlg* shown = nullptr;
        QString midTitle;
        int midValue = -1;
        NvmProgressModel model(
            Answer(kChosenPath),
            [&](const std::string& path, const NvmProgress& progress) {
                EXPECT_EQ(path, kChosenPath);
                for (const int percent : {25, 50}) {
                    progress(percent);
                }
                // Sampled inside the backup, between 50 and 100 percent, because these values
                // cannot be seen once DoModal has returned. Reading them right after the calls
                // shows that progress updates the widgets at once.
                midTitle = shown->windowTitle();
                midValue = shown->findChild<QProgressBar*>(QStringLiteral("nvmProgressBar"))->value();
                // One picture is enough, so only the first case saves it; the dialog must be shown
                // for this because the scripted runner does not do so.
                if (std::string(c.name) == "saved") {
                    shown->show();
                    const QString dir = kv::ui::test::ArtifactsDir(QStringLiteral("appkit"));
                    QDir().mkpath(dir);
                    EXPECT_TRUE(WithTitle(*shown).save(
                        dir + QStringLiteral("/nvm_progress.png")));
                }
                progress(100);
                return c.result;
            },
            "Orlent PALLAS");
        CNvmProgressDlg dialog(model);
        shown = &dialog;
        kv::ui::ScriptedModalRunner runner;
        // The callback runs within DoModal and takes the place of the timer event, so the whole
        // backup has finished when the runner returns its result.
        runner.QueueResult(QDialog::Accepted, [](QDialog& d) {
            static_cast<CNvmProgressDlg&>(d).OnTimer();
        });
        kv::platform::ScriptedNotifier notifier;

        // IDOK is expected for the failed and declined cases too: it says that the backup was run,
        // and the box tells how it ended.
        EXPECT_EQ(dialog.DoModal(), IDOK);

        EXPECT_EQ(midTitle.toStdString(), "Backing up NVM ... 50% completed");
        EXPECT_EQ(midValue, 50);
        EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("nvmPath"))->text().toStdString(),
                  kChosenPath);
        ASSERT_EQ(notifier.Boxes().size(), 1U);
        EXPECT_EQ(notifier.Boxes()[0].text, c.box);
        ASSERT_EQ(runner.Records().size(), 1U);
        EXPECT_EQ(runner.Records()[0].objectName, "nvmProgressDialog");
    }
}

// A failed server call inside the backup ends it as a failure: "Failed", and the dialog closes.
TEST(NvmProgressDialogTest, AnExceptionInTheBackupEndsWithFailed) {
    NvmProgressModel model(
        Answer(kChosenPath),
        [](const std::string&, const NvmProgress& progress) -> int {
            progress(40);
            throw KvComError(static_cast<HRESULT>(0x80004005), "HartCmd");
        },
        "Orlent JVP2XR");
    CNvmProgressDlg dialog(model);
    kv::ui::ScriptedModalRunner runner;
    runner.QueueResult(QDialog::Accepted, [](QDialog& d) {
        static_cast<CNvmProgressDlg&>(d).OnTimer();
    });
    kv::platform::ScriptedNotifier notifier;

    // The exception must be caught on its way out of the backup, since neither the timer handler
    // nor DoModal may let it through to the caller.
    EXPECT_EQ(dialog.DoModal(), IDOK);

    ASSERT_EQ(notifier.Boxes().size(), 1U);
    EXPECT_EQ(notifier.Boxes()[0].text, kNvmFailedText);
}

// The Cancel button while the backup runs: the backup ends at its next step, the dialog closes
// and the user is told nothing was written.
TEST(NvmProgressDialogTest, CancelWhileTheBackupRunsStopsItAtTheNextStep) {
    CNvmProgressDlg* shown = nullptr;
    int reportedAfterCancel = 0;
    NvmProgressModel model(
        Answer(kChosenPath),
        [&](const std::string&, const NvmProgress& progress) {
            progress(10);
            auto* cancel = shown->findChild<QPushButton*>(QStringLiteral("nvmCancelButton"));
            EXPECT_TRUE(cancel->isEnabled());
            // click() calls the handler directly, so the request is made while the backup is still
            // on the stack. The button is disabled at once, and a second request cannot follow.
            cancel->click();
            EXPECT_FALSE(cancel->isEnabled());
            // This call must not return: the counter stays 0 only if the cancel leaves the lambda
            // by an exception. Code that runs as a backup therefore has to release what it holds
            // when progress throws.
            progress(20);
            ++reportedAfterCancel;
            progress(100);
            return kNvmSaved;
        },
        "Orlent JVP2XR");
    CNvmProgressDlg dialog(model);
    shown = &dialog;
    kv::ui::ScriptedModalRunner runner;
    runner.QueueResult(QDialog::Accepted, [](QDialog& d) {
        static_cast<CNvmProgressDlg&>(d).OnTimer();
    });
    kv::platform::ScriptedNotifier notifier;

    EXPECT_EQ(dialog.DoModal(), IDOK);

    // The lambda's kNvmSaved is never reached, so the box must hold the cancel text and not the
    // saved one.
    EXPECT_EQ(reportedAfterCancel, 0);
    ASSERT_EQ(notifier.Boxes().size(), 1U);
    EXPECT_EQ(notifier.Boxes()[0].text, kNvmCancelledText);
}

TEST(NvmProgressDialogTest, ClosedBeforeTheFirstTickItEndsWithCancel) {
    int backups = 0;
    NvmProgressModel model(Answer(kChosenPath), [&](const std::string&, const NvmProgress&) {
        ++backups;
        return 0;
    }, "Orlent PALLAS");
    CNvmProgressDlg dialog(model);
    kv::ui::ScriptedModalRunner runner;
    // Queued without a callback, so no tick ever happens and the dialog closes with the backup
    // still not started.
    runner.QueueResult(QDialog::Rejected);

    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(backups, 0);
}

}  // namespace nvm_progress_dialog_test
}  // namespace kv::appkit
