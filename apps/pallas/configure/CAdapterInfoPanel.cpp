/*
 * Carries the adapter's identity between a form and the model as one AdapterInfoEntries. A refresh
 * fills the controls from the model; validating and applying go the other way, collecting the
 * controls into a fresh copy, handing it to the model and putting the tag back from it. Filling a
 * control fires the same Qt signals as typing, so m_showing is raised around such writes and
 * Changed reports only while it is down. Two further flags remember whether the user picked a
 * country or a temperature unit since the last refresh.
 */
#include "configure/CAdapterInfoPanel.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <utility>

#include "ui/ExceptionBoundary.h"

namespace kv::pallas {

namespace {

// Zero for maxLength leaves Qt's default limit in place. A positive limit also cuts text set by
// the program: a long tag of 40 characters would show its first 32.
QLineEdit* Edit(QWidget* parent, const char* name, int maxLength) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromUtf8(name));
    if (maxLength > 0) {
        edit->setMaxLength(maxLength);
    }
    return edit;
}

// An item's position in the list equals its index in the array, and that index is the number
// exchanged with the model, so reordering an array changes what a choice means.
template <std::size_t N>
QComboBox* Combo(QWidget* parent, const char* name, const char* const (&items)[N]) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::fromUtf8(name));
    for (const char* item : items) {
        combo->addItem(QString::fromUtf8(item));
    }
    return combo;
}

constexpr const char* kSiItems[] = {"None", "SI Only"};
constexpr const char* kProtectItems[] = {"Disabled", "Enabled"};

}  // namespace

// The combo boxes are filled before any signal is connected, so building the form reports no
// change.
CAdapterInfoPanel::CAdapterInfoPanel(std::function<void(bool)> reportChange, QWidget* parent)
    : QWidget(parent),
      m_reportChange(std::move(reportChange)),
      m_tag(Edit(this, "infoTag", 8)),
      m_longTag(Edit(this, "infoLongTag", 32)),
      m_descriptor(Edit(this, "infoDescriptor", 16)),
      m_message(Edit(this, "infoMessage", 32)),
      m_assembly(Edit(this, "infoAssemblyNumber", 0)),
      m_date(Edit(this, "infoDate", 0)),
      m_country(Combo(this, "infoCountry", kCountryNames)),
      m_siControl(Combo(this, "infoSiControl", kSiItems)),
      m_temperature(Combo(this, "infoTemperatureUnit", kTemperatureUnitNames)),
      m_writeProtect(Combo(this, "infoWriteProtect", kProtectItems)) {
    setObjectName(QStringLiteral("adapterInfoPanel"));
    auto* editable = new QGroupBox(QStringLiteral("Adapter"), this);
    auto* form = new QFormLayout(editable);
    form->addRow(QStringLiteral("Tag"), m_tag);
    form->addRow(QStringLiteral("Long Tag"), m_longTag);
    form->addRow(QStringLiteral("Descriptor"), m_descriptor);
    form->addRow(QStringLiteral("Message"), m_message);
    form->addRow(QStringLiteral("Assembly Number"), m_assembly);
    form->addRow(QStringLiteral("Date"), m_date);
    form->addRow(QStringLiteral("Country"), m_country);
    form->addRow(QStringLiteral("SI Unit Control"), m_siControl);
    form->addRow(QStringLiteral("Electronics Temperature Unit"), m_temperature);
    form->addRow(QStringLiteral("Write Protect"), m_writeProtect);

    auto* identity = new QGroupBox(QStringLiteral("Identification"), this);
    auto* identityForm = new QFormLayout(identity);
    auto* module = new QGroupBox(QStringLiteral("Wireless Module"), this);
    auto* moduleForm = new QFormLayout(module);
    // Field f gets label f, and the fields from kInfoModuleManufacturer on go to the module group,
    // so the order of the field numbers decides the grouping.
    for (int f = 0; f < kInfoFieldCount; ++f) {
        auto* field = Edit(this, "", 0);
        field->setObjectName(QStringLiteral("infoField%1").arg(f));
        field->setReadOnly(true);
        m_readOnly[static_cast<std::size_t>(f)] = field;
        (f >= kInfoModuleManufacturer ? moduleForm : identityForm)
            ->addRow(QString::fromUtf8(kAdapterInfoLabels[f]), field);
    }
    auto* right = new QVBoxLayout;
    right->addWidget(identity);
    right->addWidget(module);
    right->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(editable, 1);
    layout->addLayout(right, 1);

    for (QLineEdit* edit : {m_tag, m_longTag, m_descriptor, m_message, m_assembly, m_date}) {
        connect(edit, &QLineEdit::textChanged, this, [this] { Changed(); });
    }
    for (QComboBox* combo : {m_country, m_siControl, m_temperature, m_writeProtect}) {
        connect(combo, &QComboBox::currentIndexChanged, this, [this] { Changed(); });
    }
    // activated fires only when the user chooses, even if it is the item already shown, while
    // currentIndexChanged follows setCurrentIndex too and stays silent when the index is the same.
    // The flags thus record a deliberate choice that comparing indexes would miss.
    connect(m_country, &QComboBox::activated, this, [this] { m_countryChosen = true; });
    connect(m_temperature, &QComboBox::activated, this, [this] { m_unitChosen = true; });
}

void CAdapterInfoPanel::Changed() {
    if (!m_showing && m_reportChange) {
        m_reportChange(true);
    }
}

void CAdapterInfoPanel::UpdateFromDevice(bool /*read*/) {
    // The values come from the variables the configuration read left; nothing is sent.
    const AdapterInfoEntries e = m_model.Show();
    // Has to stay up until the last control is filled, and every way out must lower it again, or
    // later edits would go unreported.
    m_showing = true;
    m_tag->setText(QString::fromStdString(e.tag));
    m_longTag->setText(QString::fromStdString(e.longTag));
    m_descriptor->setText(QString::fromStdString(e.descriptor));
    m_message->setText(QString::fromStdString(e.message));
    m_assembly->setText(QString::fromStdString(e.assemblyNumber));
    m_date->setText(QString::fromStdString(e.date));
    m_country->setCurrentIndex(e.country);
    m_siControl->setCurrentIndex(e.siControl);
    m_temperature->setCurrentIndex(e.temperatureUnit);
    m_writeProtect->setCurrentIndex(e.writeProtect);
    const auto fields = m_model.ReadOnlyFields();
    // The model must give the fields in the order of the labels, and no more than kInfoFieldCount
    // of them, since m_readOnly has no room for more.
    for (std::size_t f = 0; f < fields.size(); ++f) {
        m_readOnly[f]->setText(QString::fromStdString(fields[f]));
    }
    // The controls now show the model's values, so earlier choices no longer count. Only a refresh
    // clears these flags; validating and applying leave them as they are.
    m_countryChosen = false;
    m_unitChosen = false;
    m_showing = false;
}

// A combo box without a selection gives index -1 here.
AdapterInfoEntries CAdapterInfoPanel::Entries() {
    AdapterInfoEntries e;
    e.tag = m_tag->text().toStdString();
    e.longTag = m_longTag->text().toStdString();
    e.descriptor = m_descriptor->text().toStdString();
    e.message = m_message->text().toStdString();
    e.assemblyNumber = m_assembly->text().toStdString();
    e.date = m_date->text().toStdString();
    e.country = m_country->currentIndex();
    e.siControl = m_siControl->currentIndex();
    e.temperatureUnit = m_temperature->currentIndex();
    e.writeProtect = m_writeProtect->currentIndex();
    e.countryChosen = m_countryChosen;
    e.unitChosen = m_unitChosen;
    return e;
}

// The tag is put back whether or not the check passes, so the edit shows what the model left in
// the copy. Changes to other entries of the copy are not shown.
bool CAdapterInfoPanel::ValidateEntries() {
    AdapterInfoEntries e = Entries();
    const bool valid = m_model.ValidateEntries(e);
    m_showing = true;
    m_tag->setText(QString::fromStdString(e.tag));
    m_showing = false;
    return valid;
}

// Collects the controls anew instead of relying on an earlier ValidateEntries, so edits made in
// between are included.
bool CAdapterInfoPanel::ApplyToDevice() {
    AdapterInfoEntries e = Entries();
    const bool applied = m_model.ApplyToDevice(e);
    m_showing = true;
    m_tag->setText(QString::fromStdString(e.tag));
    m_showing = false;
    return applied;
}

}  // namespace kv::pallas
