/*
 * Builds a form of four number fields, of which the mode decides how many are shown, and returns
 * their values by field index.
 */
#include "ui/CDeviceAddress.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSpinBox>

namespace {

struct FieldText {
    const char* label;
    const char* objectName;
};

// The order must match the Field enum, since one index selects the text here and the spin box in
// m_fields.
constexpr FieldText kFields[] = {
    {"Node", "nodeEdit"},
    {"Sub-node", "subNodeEdit"},
    {"Loop", "loopEdit"},
    {"Polling address", "pollingEdit"},
};
constexpr int kMaxFieldValue = 255;

}  // namespace

CDeviceAddress::CDeviceAddress(int mode, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("deviceAddressDialog"));
    setWindowTitle(QStringLiteral("37. Device Address"));
    auto* form = new QFormLayout(this);
    for (int i = 0; i < static_cast<int>(m_fields.size()); ++i) {
        auto* edit = new QSpinBox(this);
        edit->setRange(0, kMaxFieldValue);
        edit->setObjectName(QString::fromLatin1(kFields[i].objectName));
        m_fields[static_cast<std::size_t>(i)] = edit;
        // Mode 2 shows Node and Sub-node. The other spin boxes are still created, only hidden, so
        // Value() works for them too and gives 0 unless code sets them.
        if (i < mode) {
            form->addRow(tr(kFields[i].label), edit);
        } else {
            edit->hide();
        }
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

int CDeviceAddress::Value(Field field) const {
    return m_fields[field]->value();
}
