/*
 * Runs a memory backup on the UI thread while its modal dialog stays painted and can be cancelled.
 * DoModal arms a one-shot timer and enters the modal loop; the tick hands the model ShowProgress
 * as the backup's callback, and ShowProgress processes events so that a click reaches OnCancel
 * from inside the backup. The model's Running state decides whether a cancel goes to the backup or
 * closes the dialog.
 */
#include "nvm/CNvmProgressDlg.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "kv/platform/Notifier.h"
#include "ui/ExceptionBoundary.h"
#include "ui/ModalRunner.h"

namespace kv::appkit {

namespace {

constexpr int kMinimumWidthChars = 48;  // room for a path and the caption

}  // namespace

CNvmProgressDlg::CNvmProgressDlg(NvmProgressModel& model, QWidget* parent)
    : QDialog(parent), m_model(model), m_bar(new QProgressBar()), m_path(new QLabel()),
      m_cancel(new QPushButton(tr("Cancel"))), m_timer(new QTimer(this)) {
    setObjectName(QStringLiteral("nvmProgressDialog"));
    m_bar->setObjectName(QStringLiteral("nvmProgressBar"));
    m_path->setObjectName(QStringLiteral("nvmPath"));
    m_bar->setRange(0, 100);
    m_bar->setValue(0);
    m_path->setWordWrap(true);
    m_cancel->setObjectName(QStringLiteral("nvmCancelButton"));
    m_cancel->setAutoDefault(false);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_bar);
    layout->addWidget(m_path);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, &CNvmProgressDlg::OnCancel);
    setMinimumWidth(fontMetrics().averageCharWidth() * kMinimumWidthChars);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &CNvmProgressDlg::OnTimer);
    ShowProgress();
}

int CNvmProgressDlg::DoModal() {
    if (!m_model.ChooseFile()) {
        return IDCANCEL;
    }
    ShowProgress();
    m_timer->start(kNvmProgressDelayMs);
    // Clearing this after the start is in time: the tick needs the event loop, which RunModal
    // runs.
    m_ran = false;
    kv::ui::RunModal(*this);
    // A dialog closed before the tick would otherwise leave the timer armed, and the backup could
    // start with no dialog shown.
    m_timer->stop();
    // Closed before the first tick: nothing was sent.
    return m_ran ? IDOK : IDCANCEL;
}

void CNvmProgressDlg::OnTimer() {
    m_timer->stop();
    m_ran = true;
    kv::ui::RunGuarded("memory backup", [this] { m_model.RunBackup([this] { ShowProgress(); }); });
    accept();
}

void CNvmProgressDlg::ShowProgress() {
    setWindowTitle(QString::fromStdString(m_model.Caption()));
    m_bar->setValue(m_model.Percent());
    m_path->setText(QString::fromStdString(m_model.Path()));
    // Painted directly, since the backup holds the UI thread between callbacks.
    m_bar->repaint();
    repaint();
    if (m_model.Running()) {
        // The dialog is modal: of the user's input only its own Cancel can arrive here.
        QCoreApplication::processEvents();
    }
}

void CNvmProgressDlg::OnCancel() {
    if (m_model.Running()) {
        m_model.RequestCancel();
        // The dialog stays open because OnTimer is still on the stack; its accept ends the dialog
        // once RunBackup returns.
        m_cancel->setEnabled(false);
        return;
    }
    // The base class is named because this class's reject calls OnCancel, which would recurse
    // without end.
    QDialog::reject();
}

void CNvmProgressDlg::reject() {
    OnCancel();
}

}  // namespace kv::appkit
