/*
 * Lays out three check boxes above OK and Cancel, and on OK turns their ticks into the choice that
 * the caller reads after the dialog has ended.
 */
#include "diagnostics/CSaveSignaturesDlg.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv::appkit {

CSaveSignaturesDlg::CSaveSignaturesDlg(QWidget* parent, int currentId)
    : DialogBase(parent, Frame::WithSystemMenu),
      m_current(Named(new QCheckBox(QStringLiteral("Save Current Signature")), currentId)),
      m_saved(Named(new QCheckBox(QStringLiteral("Save Saved Signature")), kIdSaved)),
      m_factory(Named(new QCheckBox(QStringLiteral("Save Factory Signature")), kIdFactory)) {
    setObjectName(QStringLiteral("saveSignaturesDialog"));
    setWindowTitle(QStringLiteral("Save Signatures to File"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(MakeButton(IDOK, QStringLiteral("OK"), true));
    buttons->addWidget(MakeButton(IDCANCEL, QStringLiteral("Cancel"), false));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_current);
    layout->addWidget(m_saved);
    layout->addWidget(m_factory);
    layout->addLayout(buttons);
}

void CSaveSignaturesDlg::OnOK() {
    // The ticks are copied before EndDialog, so the choice is complete by the time the caller sees
    // IDOK. The order is current, saved, factory.
    m_choice = {m_current->isChecked(), m_saved->isChecked(), m_factory->isChecked()};
    EndDialog(IDOK);
}

}  // namespace kv::appkit
