/*
 * Moves text between the battery page's line edits and BatteryModel. The constructor builds the
 * edits from one table, and the rest of the code reaches them by their Field index. RefreshDisplay
 * rewrites every box from the model and disables Apply, and typing in an editable box enables it
 * again. Apply hands the four editable texts to the model, and the page is redrawn only when the
 * model reports success.
 */
#include "status/CQ2BatteryInfo.h"

#include <QContextMenuEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <string>

#include "status/StatusPageMenu.h"
#include "ui/ExceptionBoundary.h"

namespace kv::pallas {

namespace {

struct FieldSpec {
    const char* label;
    const char* unit;  // nullptr: none
    const char* objectName;
};
// Indexed by CQ2BatteryInfo::Field, so the rows must follow the enum's order and number
// kFieldCount: row 4, "Power Status", is kPowerStatus. The first kEditableFields rows become the
// writable settings, so a new read-only row belongs after row 3.
constexpr FieldSpec kFieldSpecs[] = {
    {"Battery Capacity", "mAh", "batteryCapacity"},
    {"Battery Low Voltage", "V", "batteryLowVoltage"},
    {"Battery Critical Voltage", "V", "batteryCriticalVoltage"},
    {"Battery Changed Date", nullptr, "batteryChangedDate"},
    {"Power Status", nullptr, "powerStatus"},
    {"Battery Life Remaining", "Days", "batteryLifeRemaining"},
    {"Battery Comsumption Rate", "mAh", "batteryConsumptionRate"},
    {"Battery Capacity Used", "mAh", "batteryCapacityUsed"},
    {"Battery Capacity Remaining", "mAh", "batteryCapacityRemaining"},
    {"Last Battery Changed", nullptr, "lastBatteryChanged"},
};

}  // namespace

CQ2BatteryInfo::CQ2BatteryInfo()
    : kv::ui::PropertyPage(QStringLiteral("Battery")),
      m_apply(new QPushButton(QStringLiteral("Apply"), this)) {
    setObjectName(QStringLiteral("batteryPage"));
    m_apply->setObjectName(QStringLiteral("batteryApply"));
    auto* settings = new QGroupBox(QStringLiteral("Battery Settings"), this);
    auto* status = new QGroupBox(QStringLiteral("Battery Status"), this);
    auto* settingsForm = new QFormLayout(settings);
    auto* statusForm = new QFormLayout(status);
    for (int f = 0; f < kFieldCount; ++f) {
        const FieldSpec& spec = kFieldSpecs[f];
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::fromUtf8(spec.objectName));
        m_fields[f] = edit;
        auto* row = new QHBoxLayout;
        row->addWidget(edit);
        if (spec.unit != nullptr) {
            row->addWidget(new QLabel(QString::fromUtf8(spec.unit), this));
        }
        if (f < kEditableFields) {
            settingsForm->addRow(QString::fromUtf8(spec.label), row);
            // textEdited reports only what the user types, not setText, so RefreshDisplay can fill
            // the boxes without enabling Apply.
            connect(edit, &QLineEdit::textEdited, this, [this] { m_apply->setEnabled(true); });
        } else {
            edit->setReadOnly(true);
            statusForm->addRow(QString::fromUtf8(spec.label), row);
        }
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_apply);
    auto* layout = new QVBoxLayout(this);
    auto* boxes = new QHBoxLayout;
    boxes->addWidget(settings);
    boxes->addWidget(status);
    layout->addLayout(boxes);
    layout->addLayout(buttons);
    layout->addStretch();
    connect(m_apply, &QPushButton::clicked, this,
            kv::ui::Guarded("Apply", [this] { OnApplyButton(); }));
}

CQ2BatteryInfo::~CQ2BatteryInfo() = default;

void CQ2BatteryInfo::OnInitDialog() {
    RefreshDisplay();
}

void CQ2BatteryInfo::RefreshDisplay() {
    const BatteryFields fields = m_model.Refresh();
    // Listed in Field order, so that index f names the same value here as in m_fields; a swapped
    // pair would show values under the wrong captions.
    const std::string* texts[kFieldCount] = {
        &fields.capacity,        &fields.lowVoltage,   &fields.criticalVoltage,
        &fields.changedDate,     &fields.powerStatus,  &fields.lifeRemaining,
        &fields.consumptionRate, &fields.capacityUsed, &fields.capacityRemaining,
        &fields.lastChanged,
    };
    for (int f = 0; f < kFieldCount; ++f) {
        m_fields[f]->setText(QString::fromStdString(*texts[f]));
    }
    // The boxes now match the model, so there is nothing to write until the next edit.
    m_apply->setEnabled(false);
}

void CQ2BatteryInfo::OnApplyButton() {
    // Only the four editable members are filled; the status members keep their defaults.
    BatteryFields entries;
    entries.capacity = m_fields[kCapacity]->text().toStdString();
    entries.lowVoltage = m_fields[kLowVoltage]->text().toStdString();
    entries.criticalVoltage = m_fields[kCriticalVoltage]->text().toStdString();
    entries.changedDate = m_fields[kChangedDate]->text().toStdString();
    // When the model returns false the boxes keep the typed text and Apply stays enabled, so the
    // user can correct the entry and try again.
    if (m_model.Apply(entries)) {
        RefreshDisplay();
    }
}

void CQ2BatteryInfo::ReadBatteryInfo() {
    m_model.ReadBatteryInfo();
    // Replaces every box, so text typed but not yet applied is lost here.
    RefreshDisplay();
}

void CQ2BatteryInfo::contextMenuEvent(QContextMenuEvent* event) {
    ShowHelpMenu(*this, *event, "Help");
}

}  // namespace kv::pallas
