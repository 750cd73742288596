/*
 * Asks for one line of text under a caller's prompt, with Ok and Cancel.
 */
#include "ui/CInput.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

CInput::CInput(const QString& prompt, QWidget* parent)
    : QDialog(parent), m_prompt(new QLabel(prompt, this)), m_edit(new QLineEdit(this)) {
    setObjectName(QStringLiteral("inputDialog"));
    setWindowTitle(tr("Input Value"));
    m_edit->setObjectName(QStringLiteral("inputEdit"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_prompt);
    layout->addWidget(m_edit);
    layout->addWidget(buttons);
}

// Returns the text exactly as typed, possibly empty. It is also there after Cancel, so the caller
// must check the dialog's result first.
QString CInput::Text() const {
    return m_edit->text();
}
