/*
 * Shows a procedure of several steps that ProcedureStepModel drives. Each accepted Continue copies
 * the edit's text and the combo's choice into the model and lets it advance; the model answers
 * through the callback set in the constructor, and Show paints the view it passes. The model
 * decides which fields are visible and which buttons work, and the window closes with IDOK once
 * Continue reports that no step is left.
 */
#include "maintenance/CProcedureStepDlg.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "hart/HartLock.h"

namespace kv::pallas {

namespace {

// Wide enough for the longest clue (the advertising outcome) on three lines.
constexpr int kClueWidth = 360;

}  // namespace

CProcedureStepDlg::CProcedureStepDlg(QWidget* parent)
    : DialogBase(parent, Frame::WithoutSystemMenu),
      m_clue(Named(new QLabel(QStringLiteral("Process clue information like WARN etc")), kIdClue)),
      m_edit(Named(new QLineEdit, kIdEdit)),
      m_status(Named(new QLabel(QStringLiteral("Process status info etc")), kIdStatus)),
      m_combo(Named(new QComboBox, kIdCombo)),
      m_cancel(MakeButton(kIdCancel, QStringLiteral("Cancel"), false)),
      m_continue(MakeButton(kIdContinue, QStringLiteral("Continue"), true)) {
    setObjectName(QStringLiteral("procedureStepDialog"));
    m_clue->setWordWrap(true);
    m_clue->setMinimumWidth(kClueWidth);
    m_clue->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The order fixes the index handed to the model: 0 is No, 1 is Yes.
    m_combo->addItems({QStringLiteral("No"), QStringLiteral("Yes")});
    m_combo->hide();
    QPushButton* help = MakeButton(kIdHelp, QStringLiteral("Help"), false);
    help->hide();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_clue, 1);
    layout->addWidget(m_edit);
    layout->addWidget(m_combo);
    layout->addWidget(m_status);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(help);
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_continue);
    layout->addLayout(buttons);

    connect(m_cancel, &QPushButton::clicked, this, &CProcedureStepDlg::reject);
    connect(m_continue, &QPushButton::clicked, this, [this] { OnContinue(); });
    m_model.SetShowState([this](const ProcedureStepView& view) { Show(view); });
}

void CProcedureStepDlg::OnInitDialog() {
    m_edit->clear();
    m_edit->setMaxLength(ProcedureStepModel::kEditLimit);
    // Only whether a character is set counts; Qt draws its own mask.
    if (m_model.PasswordChar() != 0) {
        m_edit->setEchoMode(QLineEdit::Password);
    }
    m_combo->setCurrentIndex(0);
    // Comes last, so that a view shown by the start finds the fields already reset.
    m_model.Start();
}

void CProcedureStepDlg::OnContinue() {
    // The model has no access to the widgets, so the input must be copied before the step that may
    // read it runs.
    HandOver();
    if (!m_model.Continue()) {
        EndDialog(IDOK);
    }
}

// Enter presses Continue, as the default button.
void CProcedureStepDlg::OnOK() {
    // Enter arrives here without a click, so the button's disabled state has to be checked by
    // hand.
    if (m_continue->isEnabled()) {
        OnContinue();
    }
}

// Esc and the close box cancel only while Cancel may be pressed.
void CProcedureStepDlg::OnCancel() {
    if (m_cancel->isEnabled()) {
        EndDialog(IDCANCEL);
    }
}

void CProcedureStepDlg::HandOver() {
    m_model.SetEditText(m_edit->text().toStdString());
    m_model.SetComboSelection(m_combo->currentIndex());
}

void CProcedureStepDlg::Show(const ProcedureStepView& view) {
    setWindowTitle(QString::fromStdString(view.caption));
    m_clue->setText(QString::fromStdString(view.clue));
    m_status->setText(QString::fromStdString(view.status));
    m_edit->setVisible(view.editVisible);
    m_combo->setVisible(view.comboVisible);
    // Set before the pump below, which can deliver waiting clicks: they then meet the new view's
    // states.
    m_continue->setEnabled(view.continueEnabled);
    m_cancel->setEnabled(view.cancelEnabled);
    // The window shows the running step while its action holds the UI thread.
    kv::appkit::PumpMessages();
}

}  // namespace kv::pallas
