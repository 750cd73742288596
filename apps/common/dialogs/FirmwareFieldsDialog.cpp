/*
 * Builds a read-only form from a table of rows and fills it by position. The row ids tie the two
 * steps together: the constructor names each field by its id, and ShowTexts finds it again through
 * Field.
 */
#include "dialogs/FirmwareFieldsDialog.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "dialogs/DialogLayout.h"

namespace kv::appkit {

// The rows are held as a span, not copied, so the array behind them must outlive the dialog.
FirmwareFieldsDialog::FirmwareFieldsDialog(std::span<const FirmwareFieldRow> rows, int fieldWidth,
                                           QWidget* parent)
    : DialogBase(parent, Frame::WithSystemMenu), m_rows(rows) {
    setObjectName(QStringLiteral("firmwareInfoDialog"));
    setWindowTitle(QStringLiteral("Firmware Information"));
    auto* form = new QFormLayout;
    for (const FirmwareFieldRow& row : m_rows) {
        auto* field = Named(new QLineEdit(this), row.id);
        field->setReadOnly(true);
        field->setMinimumWidth(fieldWidth);
        form->addRow(QString::fromUtf8(row.label), field);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(kv::dialogs::ButtonRow({MakeButton(IDOK, QStringLiteral("OK"), true)}));
}

// Gives null for an id that no row has.
QLineEdit* FirmwareFieldsDialog::Field(int id) const {
    return findChild<QLineEdit*>(kv::dialogs::ControlName(id));
}

void FirmwareFieldsDialog::ShowTexts(const std::vector<std::string>& texts) {
    // The shorter list decides: surplus texts are ignored, and rows without a text keep what they
    // show.
    const std::size_t n = std::min(texts.size(), m_rows.size());
    for (std::size_t i = 0; i < n; ++i) {
        Field(m_rows[i].id)->setText(QString::fromStdString(texts[i]));
    }
}

}  // namespace kv::appkit
