/*
 * Runs a calibration entry whose two outcomes share one path. OnInitDialog copies the model's
 * prompt and units into the labels, so the caller must fill the model before the dialog opens.
 * Both "Set as" buttons then go through Choose, which hands the typed text and the chosen end to
 * the model and closes the dialog only when the model accepts the entry.
 */
#include "dialogs/CSensorCalDlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "helpers/NumericEntry.h"

namespace kv::appkit {

CSensorCalDlg::CSensorCalDlg(QWidget* parent)
    : DialogBase(parent, Frame::WithSystemMenu),
      m_prompt(Named(new QLabel, kIdPrompt)),
      m_value(Named(new QLineEdit, kIdValue)),
      m_units(Named(new QLabel, kIdUnits)),
      m_setHigh(MakeButton(kIdSetHigh, QStringLiteral("Set as High Value"), false)) {
    setObjectName(QStringLiteral("sensorCalDialog"));
    setWindowTitle(QStringLiteral("Sensor Calibration"));
    QPushButton* setLow = MakeButton(kIdSetLow, QStringLiteral("Set as Low Value"), false);
    // Hidden and disabled, so the only buttons that lead to IDOK are the two that name an end.
    QPushButton* ok = MakeButton(IDOK, QStringLiteral("OK"), false);
    ok->setEnabled(false);
    ok->hide();
    QPushButton* cancel = MakeButton(IDCANCEL, QStringLiteral("Cancel"), false);

    auto* entry = new QHBoxLayout;
    entry->addWidget(m_prompt);
    entry->addWidget(m_value, 1);
    entry->addWidget(m_units);
    auto* ends = new QHBoxLayout;
    ends->addWidget(setLow);
    ends->addWidget(new QLabel(QStringLiteral("or")));
    ends->addWidget(m_setHigh);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(entry);
    layout->addLayout(ends);
    layout->addLayout(buttons);
    connect(setLow, &QPushButton::clicked, this, [this] { OnSetAsLowValue(); });
    connect(m_setHigh, &QPushButton::clicked, this, [this] { OnSetAsHighValue(); });
}

void CSensorCalDlg::OnInitDialog() {
    m_prompt->setText(QString::fromStdString(m_model.prompt));
    m_units->setText(QString::fromStdString(m_model.units));
    m_setHigh->setEnabled(!m_model.disableHigh);
}

// A refused entry leaves the dialog open with the text selected for retyping; IDOK therefore tells
// the caller that the model took the value and the end.
void CSensorCalDlg::Choose(SensorCalModel::Result end) {
    if (!m_model.Choose(m_value->text().toStdString(), end)) {
        ShowMessage(kv::devframework::kNumberEntryMessage);
        m_value->setFocus();
        m_value->selectAll();
        return;
    }
    EndDialog(IDOK);
}

}  // namespace kv::appkit
