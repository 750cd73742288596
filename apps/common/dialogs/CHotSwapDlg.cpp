/*
 * Shows the hot swap values in a form whose visible rows depend on the layout given at
 * construction, and passes the typed text to the model. All edits exist in both layouts, so
 * OnInitDialog and OnOK handle one complete set of entries without asking which layout is shown.
 * The checks belong to the model: Take either accepts the set or names the refused field, which
 * FieldEdit turns into the edit the user has to correct.
 */
#include "dialogs/CHotSwapDlg.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kv::appkit {

CHotSwapDlg::CHotSwapDlg(QWidget* parent, HotSwapLayout fields)
    : DialogBase(parent, Frame::WithSystemMenu),
      m_model(fields),
      m_rotation(Named(new QLineEdit, kIdRotation)),
      m_clockwise(Named(new QRadioButton(QStringLiteral("Clockwise")), kIdClockwise)),
      m_counterClockwise(
          Named(new QRadioButton(QStringLiteral("Counter Clockwise")), kIdCounterClockwise)),
      m_position(Named(new QLineEdit, kIdPosition)),
      m_openStop(Named(new QLineEdit, kIdOpenStop)),
      m_range(Named(new QLineEdit, kIdRange)) {
    setObjectName(QStringLiteral("hotSwapDialog"));
    setWindowTitle(QStringLiteral("Hot Swap Parameters"));
    auto* directions = new QHBoxLayout;
    directions->addWidget(m_clockwise);
    directions->addWidget(m_counterClockwise);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Rotation (degrees)"), m_rotation);
    form->addRow(QStringLiteral("Direction"), directions);
    form->addRow(QStringLiteral("Current Position"), m_position);
    form->addRow(QStringLiteral("Range"), m_range);
    form->addRow(QStringLiteral("Open Stop Adjustment"), m_openStop);
    const bool rotation = fields == HotSwapLayout::Rotation;
    // setRowVisible hides a row's label along with its field. The rotation layout thus shows
    // rotation, direction, position and open stop, the other one position and range; the position
    // row is never switched.
    form->setRowVisible(m_rotation, rotation);
    form->setRowVisible(directions, rotation);
    form->setRowVisible(m_openStop, rotation);
    // The rotation layout keeps the range with the values but neither shows nor uses it; the
    // range layout keeps the open stop adjustment at its preset the same way.
    form->setRowVisible(m_range, !rotation);
    m_range->setEnabled(!rotation);
    m_openStop->setEnabled(rotation);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(MakeButton(IDOK, QStringLiteral("OK"), true));
    buttons->addWidget(MakeButton(IDCANCEL, QStringLiteral("Cancel"), false));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
}

void CHotSwapDlg::OnInitDialog() {
    const HotSwapEntries entries = m_model.Entries();
    // Hidden edits are filled too. OnOK reads all four back, so a field the user cannot see
    // returns to the model with the text the model gave.
    m_rotation->setText(QString::fromStdString(entries.rotation));
    m_position->setText(QString::fromStdString(entries.position));
    m_openStop->setText(QString::fromStdString(entries.openStop));
    m_range->setText(QString::fromStdString(entries.range));
    (entries.counterClockwise ? m_counterClockwise : m_clockwise)->setChecked(true);
}

void CHotSwapDlg::OnOK() {
    // The values follow the member order of HotSwapEntries. The first four are all strings, so two
    // of them swapped would still compile.
    const HotSwapEntries entries{m_rotation->text().toStdString(),
                                 m_position->text().toStdString(),
                                 m_openStop->text().toStdString(), m_range->text().toStdString(),
                                 !m_clockwise->isChecked()};
    if (const std::optional<HotSwapRefusal> refused = m_model.Take(entries)) {
        // The message comes before the focus change, so that the user returns from it to the
        // refused edit with its text selected, ready to be typed over. The return keeps the dialog
        // open.
        ShowMessage(refused->message);
        QLineEdit* edit = FieldEdit(refused->field);
        edit->setFocus();
        edit->selectAll();
        return;
    }
    EndDialog(IDOK);
}

QLineEdit* CHotSwapDlg::FieldEdit(HotSwapField field) const {
    switch (field) {
        case HotSwapField::Rotation:
            return m_rotation;
        case HotSwapField::Position:
            return m_position;
        case HotSwapField::OpenStop:
            return m_openStop;
        // Range leaves the switch for the return below, which also gives the function a result for
        // a value outside the enumeration. Without a default label, compilers can warn when a new
        // field is not handled here.
        case HotSwapField::Range:
            break;
    }
    return m_range;
}

}  // namespace kv::appkit
