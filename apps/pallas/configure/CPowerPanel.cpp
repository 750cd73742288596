/*
 * Presents the adapter's power mode as radio buttons and the field device's power control as a
 * form, both exchanged with PowerModel as one PowerEntries value. UpdateFromDevice fills the
 * widgets under m_showing, and a later edit makes Changed compare them with the model through
 * IsModified. Check serves both validation methods and differs only in whether the model stores
 * the entries. Applying goes through the storing variant first, since WriteToDevice is given no
 * entries.
 */
#include "configure/CPowerPanel.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QVBoxLayout>
#include <utility>

#include "configure/PanelWidgets.h"

namespace kv::pallas {

namespace {

QLabel* Note(const char* text, QWidget* parent) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setWordWrap(true);
    return label;
}

}  // namespace

// Creates the widgets, arranges them in two columns and connects the signals last, so the initial
// filling of the combos is not reported.
CPowerPanel::CPowerPanel(std::function<void(bool)> reportChange, QWidget* parent)
    : QWidget(parent),
      m_reportChange(std::move(reportChange)),
      m_adapterGroup(new QButtonGroup(this)),
      m_powerControl(PanelCombo(this, "powerControl", kPowerControlTexts)),
      m_turnOnTime(PanelEdit(this, "powerTurnOnTime", 0, EditKind::Decimal)),
      m_idleTime(PanelEdit(this, "powerIdleTime", 0, EditKind::Decimal)),
      m_onPercent(PanelEdit(this, "powerOnPercent", 0, EditKind::Text)),
      m_cutoffEnable(PanelCombo(this, "powerCutoffEnable", kCutoffEnableTexts)),
      m_cutoffVoltage(PanelEdit(this, "powerCutoffVoltage", kCutoffVoltageChars, EditKind::Decimal)) {
    setObjectName(QStringLiteral("powerPanel"));
    // The percentage is for display only: it cannot be typed into, and its textChanged is not
    // connected below.
    m_onPercent->setReadOnly(true);
    m_adapterGroup->setExclusive(true);

    auto* adapter = new QGroupBox(QStringLiteral("Adapter Power Setting"), this);
    auto* adapterLayout = new QVBoxLayout(adapter);
    adapterLayout->addWidget(Note("Set the Adapter Power Mode:", adapter));
    adapterLayout->addWidget(Note("Loop  Power: Choose the highest voltage step possible", adapter));
    adapterLayout->addWidget(Note("Direct Power: Choose the setting based on available power", adapter));
    auto* radios = new QGroupBox(QStringLiteral("Adapter Power"), adapter);
    auto* radioLayout = new QVBoxLayout(radios);
    for (std::size_t i = 0; i < m_adapterPower.size(); ++i) {
        auto* radio = new QRadioButton(QString::fromUtf8(kAdapterPowerTexts[i]), radios);
        radio->setObjectName(QStringLiteral("adapterPower%1").arg(i));
        // The button's id is its index in kAdapterPowerTexts, so checkedId gives the value for
        // adapterPower without a lookup.
        m_adapterGroup->addButton(radio, static_cast<int>(i));
        radioLayout->addWidget(radio);
        m_adapterPower[i] = radio;
    }
    adapterLayout->addWidget(radios);
    adapterLayout->addStretch();

    auto* field = new QGroupBox(QStringLiteral("Field Device Power Control"), this);
    auto* form = new QFormLayout(field);
    form->addRow(Note("Set the Field Device Power Control Setting", field));
    form->addRow(QStringLiteral("Field Device Power Control"), m_powerControl);
    form->addRow(Note("Set the Field Device turn on time", field));
    form->addRow(QStringLiteral("Field Device Turn On Time (s)"), m_turnOnTime);
    form->addRow(Note("Set the time the Field Device remains powered when an external HART master "
                      "is detected",
                      field));
    form->addRow(QStringLiteral("Field Device Idle Time (s)"), m_idleTime);
    form->addRow(QStringLiteral("Field Device On Estimated Percent (%)"), m_onPercent);
    form->addRow(Note("Enable the Field Device Cutoff", field));
    form->addRow(QStringLiteral("Field Device Cutoff Enable"), m_cutoffEnable);
    form->addRow(Note("Set the Field Device Cutoff Voltage", field));
    form->addRow(QStringLiteral("Field Device Cutoff Voltage (V)"), m_cutoffVoltage);

    auto* columns = new QHBoxLayout;
    columns->addWidget(adapter, 1);
    columns->addWidget(field, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns, 1);
    layout->addWidget(Note("NOTE:These settings are only used when the device is wired in the Field "
                           "Device Power Control Configuration",
                           this));

    // The idClicked signal comes from clicks and not from setChecked, so UpdateFromDevice can set
    // the buttons without triggering it.
    connect(m_adapterGroup, &QButtonGroup::idClicked, this, [this] { Changed(); });
    for (QComboBox* combo : {m_powerControl, m_cutoffEnable}) {
        connect(combo, &QComboBox::currentIndexChanged, this, [this] { Changed(); });
    }
    for (QLineEdit* edit : {m_turnOnTime, m_idleTime, m_cutoffVoltage}) {
        connect(edit, &QLineEdit::textChanged, this, [this] { Changed(); });
    }
}

// Reports whether the entries differ from the model now, so undoing an edit can withdraw an
// earlier report. The check of m_showing comes first, which avoids comparing a panel that is only
// partly filled.
void CPowerPanel::Changed() {
    if (!m_showing && m_reportChange) {
        m_reportChange(IsModified());
    }
}

void CPowerPanel::UpdateFromDevice(bool read) {
    if (read) {
        PowerModel::ReadFromDevice();
    }
    const PowerEntries e = PowerModel::Show();
    m_showing = true;
    // A device value outside the list leaves every button unchecked.
    m_adapterGroup->setExclusive(false);
    // An exclusive group refuses to uncheck its checked button, which is why exclusivity is lifted
    // around this loop. If button 1 was checked and e.adapterPower matches no index, each button
    // gets setChecked(false) and none stays checked.
    for (std::size_t i = 0; i < m_adapterPower.size(); ++i) {
        m_adapterPower[i]->setChecked(static_cast<int>(i) == e.adapterPower);
    }
    // Exclusivity has to be back before the user clicks again, or two modes could be checked at
    // once.
    m_adapterGroup->setExclusive(true);
    m_powerControl->setCurrentIndex(e.powerControl);
    m_turnOnTime->setText(PanelText(e.turnOnTime));
    m_idleTime->setText(PanelText(e.idleTime));
    m_onPercent->setText(PanelText(e.onPercent));
    m_cutoffEnable->setCurrentIndex(e.cutoffEnable);
    m_cutoffVoltage->setText(PanelText(e.cutoffVoltage));
    m_showing = false;
}

PowerEntries CPowerPanel::Entries() const {
    PowerEntries e;
    // With no button checked checkedId returns -1, so a device value outside the list comes back
    // as -1 and not as the original number.
    e.adapterPower = m_adapterGroup->checkedId();
    e.powerControl = m_powerControl->currentIndex();
    e.turnOnTime = EditText(m_turnOnTime);
    e.idleTime = EditText(m_idleTime);
    // The read-only percentage is included as well, so the entries handed to the model are
    // complete.
    e.onPercent = EditText(m_onPercent);
    e.cutoffEnable = m_cutoffEnable->currentIndex();
    e.cutoffVoltage = EditText(m_cutoffVoltage);
    return e;
}

bool CPowerPanel::ValidateEntries() {
    return Check(true);
}

bool CPowerPanel::CheckEntries() {
    return Check(false);
}

// Runs the model's validation, with store deciding whether valid entries are kept for a later
// write. A cutoff voltage out of range puts the focus on its edit and selects the text, so that
// typing replaces it; this happens for CheckEntries too, which means that even the non-storing
// check can move the focus. Any other failure just returns false.
bool CPowerPanel::Check(bool store) {
    const PowerCheck check = PowerModel::ValidateEntries(Entries(), store);
    if (check == PowerCheck::CutoffOutOfRange) {
        m_cutoffVoltage->setFocus();
        m_cutoffVoltage->selectAll();
    }
    return check == PowerCheck::Valid;
}

bool CPowerPanel::ApplyToDevice() {
    // The order matters: validation hands the current entries to the model, and a failure stops
    // the write through the short-circuit of &&.
    return ValidateEntries() && PowerModel::WriteToDevice();
}

}  // namespace kv::pallas
