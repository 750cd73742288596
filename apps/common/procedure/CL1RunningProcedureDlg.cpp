/*
 * Drives RunningProcedureModel from a timer and turns the outcome of a tick into a new timer start
 * or the end of the dialog. A tick may pump events, so OnCancel can run in the middle of one;
 * m_ticking and m_ended tell the handlers which of them has to act. Polling is paused by the
 * constructor and resumed by the destructor, so it stays paused for the lifetime of the object,
 * not just while the dialog is shown.
 */
#include "procedure/CL1RunningProcedureDlg.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <utility>

#include "ui/ExceptionBoundary.h"

namespace kv::appkit {

// The options are moved into the model first, so the later initialisers must read
// m_model.Options() and not the moved-from parameter. This relies on m_model being declared before
// the widgets.
CL1RunningProcedureDlg::CL1RunningProcedureDlg(QWidget* parent, RunningProcedureOptions options)
    : DialogBase(parent, Frame::WithSystemMenu),
      m_model(std::move(options)),
      m_text(Named(new QLabel, m_model.Options().textId)),
      m_progress(m_model.Options().progressId != 0
                     ? Named(new QProgressBar, m_model.Options().progressId)
                     : nullptr),
      m_timer(new QTimer(this)) {
    setObjectName(QStringLiteral("runningProcedureDialog"));
    setWindowTitle(QStringLiteral("Running Procedure"));
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrap(true);
    if (m_progress != nullptr) {
        m_progress->setRange(0, 100);
        m_progress->setValue(0);
        // An empty format keeps Qt's default percentage text off the bar until ShowProgress
        // supplies a caption.
        m_progress->setFormat(QString());
        m_progress->setTextVisible(true);
        m_progress->setAlignment(Qt::AlignCenter);
        m_progress->setMinimumWidth(280);
    } else {
        m_text->setMinimumWidth(280);
    }
    // Single shot, so a slow tick cannot pile up further ones: the next is started only after the
    // last has returned.
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, [this] { OnTimer(); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    if (m_progress != nullptr) {
        layout->addWidget(m_progress);
    }
    if (m_model.Options().cancelButton) {
        auto* buttons = new QHBoxLayout;
        buttons->addStretch(1);
        buttons->addWidget(MakeButton(IDCANCEL, QStringLiteral("Cancel"), false));
        buttons->addStretch(1);
        layout->addLayout(buttons);
    }
    m_model.SetProgressListener([this] { ShowProgress(); });
    if (m_model.Options().pausePolling) {
        m_model.Options().pausePolling();
    }
}

CL1RunningProcedureDlg::~CL1RunningProcedureDlg() {
    m_timer->stop();
    if (m_model.Options().resumePolling) {
        m_model.Options().resumePolling();
    }
}

void CL1RunningProcedureDlg::SetText(const std::string& text) {
    m_text->setText(QString::fromStdString(text));
}

// Nothing ticks before this point, so the text and the model's sweep can still be set after
// construction.
void CL1RunningProcedureDlg::OnInitDialog() {
    if (m_progress != nullptr) {
        m_progress->setValue(0);
        m_progress->setFormat(QString());
    }
    m_timer->start(m_model.Options().firstTickMs);
}

void CL1RunningProcedureDlg::ShowProgress() {
    if (m_progress == nullptr) {
        return;
    }
    m_progress->setValue(m_model.Progress());
    m_progress->setFormat(QString::fromStdString(m_model.ProgressCaption()));
}

void CL1RunningProcedureDlg::OnTimer() {
    if (m_ended) {
        return;
    }
    m_ticking = true;
    // Starts as Cancel, so a tick that leaves the guard without a result closes the dialog as
    // cancelled instead of rearming the timer.
    RunningProcedureModel::TickEnd end = RunningProcedureModel::TickEnd::Cancel;
    kv::ui::RunGuarded("Running Procedure", [&] { end = m_model.Tick(); });
    m_ticking = false;
    switch (end) {
        case RunningProcedureModel::TickEnd::Again:
            m_timer->start(m_model.Options().nextTickMs);
            break;
        case RunningProcedureModel::TickEnd::Ok:
            // Set before EndDialog, so that a late timeout or Cancel finds the dialog already
            // finished.
            m_ended = true;
            EndDialog(IDOK);
            break;
        case RunningProcedureModel::TickEnd::Cancel:
            m_ended = true;
            EndDialog(IDCANCEL);
            break;
    }
}

void CL1RunningProcedureDlg::OnOK() {
    // Enter must not report a procedure as done while it runs; a dialog without Cancel (whose
    // keys end it without a command) takes it as OK.
    if (!m_model.Options().cancelButton) {
        EndDialog(IDOK);
    }
}

void CL1RunningProcedureDlg::keyPressEvent(QKeyEvent* event) {
    // Without any button there is no default one to take Enter: it is the dialog's OK.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && !m_model.Options().cancelButton && event->modifiers() == Qt::NoModifier) {
        accept();
        return;
    }
    DialogBase::keyPressEvent(event);
}

void CL1RunningProcedureDlg::OnCancel() {
    if (!m_model.Options().cancelButton) {
        EndDialog(IDCANCEL);
        return;
    }
    // A second Cancel must not send the stop again while the first is being worked off.
    if (m_ended || m_model.CancelRequested()) {
        return;
    }
    // Stops the device's procedure; the running tick, or the next one, closes the dialog.
    kv::ui::RunGuarded("Running Procedure", [this] { m_model.Cancel(); });
    // Within a tick, OnTimer acts on the outcome itself, and an active timer will bring the next
    // tick anyway. Only when neither holds must the timer be started here, or the dialog would
    // stay open.
    if (!m_ticking && !m_timer->isActive()) {
        m_timer->start(m_model.Options().nextTickMs);
    }
}

}  // namespace kv::appkit
