/*
 * Builds the wizard's window and carries values between its widgets and SetupWizardModel. DoModal
 * fills the widgets from the model's Open before the window runs. Apply ends in accept, which
 * collects the widgets into a WizardEntries, lets the model check and complete that copy, and
 * closes only on a true answer. DoModal then returns this completed copy rather than a fresh
 * reading of the widgets, so it includes what the model changed. The step check boxes drive
 * EnableSteps, which greys fields out but leaves their contents alone.
 */
#include "setup/SetupWizardDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "kv/platform/Notifier.h"
#include "settings/CKvHelp.h"
#include "ui/ExceptionBoundary.h"
#include "ui/ModalRunner.h"

namespace kv::appkit {

namespace {

// The limit also holds for text set by code: setText cuts a longer string to it. The edit is made
// without a parent and gets one through the layout it is put into.
QLineEdit* LimitedEdit(int chars, const char* name) {
    auto* edit = new QLineEdit();
    edit->setMaxLength(chars);
    edit->setObjectName(QString::fromLatin1(name));
    return edit;
}

// Reads the string as UTF-8; S below writes UTF-8 back, so text keeps its characters on the way
// through a widget.
QString WizardQ(const std::string& text) {
    return QString::fromStdString(text);
}

std::string S(const QLineEdit* edit) {
    return edit->text().toStdString();
}

}  // namespace

// The initializer list makes every input except the key edits, which stay null until the loop in
// the body has run. EnableSteps touches them all, so it may be called only after that loop. The
// doubled ampersand in the last caption shows as one; a single one would mark a shortcut key.
SetupWizardDialog::SetupWizardDialog(SetupWizardModel& model, std::vector<std::string> powerModes,
                                     QWidget* parent)
    : QDialog(parent),
      m_model(model),
      m_tagStep(new QCheckBox(QStringLiteral("Step 1: Set Tag and Descriptor"))),
      m_tag(LimitedEdit(kWizardTagChars, "tagEdit")),
      m_longTag(LimitedEdit(kWizardLongTagChars, "longTagEdit")),
      m_descriptor(LimitedEdit(kWizardDescriptorChars, "descriptorEdit")),
      m_message(LimitedEdit(kWizardMessageChars, "messageEdit")),
      m_powerStep(new QCheckBox(QStringLiteral("Step 2: Configure Power Mode"))),
      m_power(new QComboBox()),
      m_joinStep(new QCheckBox(QStringLiteral("Step 3: Join Device to Network"))),
      m_networkId(new QSpinBox()),
      m_reportStep(new QCheckBox(QStringLiteral("Step 4: Report && Backup"))) {
    setObjectName(QStringLiteral("setupWizardDialog"));
    setWindowTitle(QStringLiteral("Setup Wizard"));
    m_tagStep->setObjectName(QStringLiteral("tagStep"));
    m_powerStep->setObjectName(QStringLiteral("powerStep"));
    m_joinStep->setObjectName(QStringLiteral("joinStep"));
    m_reportStep->setObjectName(QStringLiteral("reportStep"));
    m_power->setObjectName(QStringLiteral("powerMode"));
    m_networkId->setObjectName(QStringLiteral("networkId"));
    for (const std::string& mode : powerModes) {
        m_power->addItem(WizardQ(mode));
    }
    // Must come before Show sets a value: a spin box starts with the range 0 to 99 and clamps what
    // lies outside, so an id of 1229 would turn into 99.
    m_networkId->setRange(0, kWizardMaxNetworkId);

    auto* tagForm = new QFormLayout();
    tagForm->addRow(QStringLiteral("Tag"), m_tag);
    tagForm->addRow(QStringLiteral("Long Tag"), m_longTag);
    tagForm->addRow(QStringLiteral("Descriptor"), m_descriptor);
    tagForm->addRow(QStringLiteral("Message"), m_message);
    auto* powerForm = new QFormLayout();
    powerForm->addRow(QStringLiteral("Power Mode"), m_power);
    auto* joinForm = new QFormLayout();
    joinForm->addRow(QStringLiteral("Network ID"), m_networkId);
    // Object names and labels count from 1, the arrays from 0: k = 0 gives keyHigh1 and keyLow1 in
    // the row "Join Key 1".
    for (int k = 0; k < kWizardKeys; ++k) {
        const std::string high = "keyHigh" + std::to_string(k + 1);
        const std::string low = "keyLow" + std::to_string(k + 1);
        m_keyHigh[static_cast<std::size_t>(k)] = LimitedEdit(kWizardKeyHalfChars, high.c_str());
        m_keyLow[static_cast<std::size_t>(k)] = LimitedEdit(kWizardKeyHalfChars, low.c_str());
        auto* halves = new QHBoxLayout();
        halves->addWidget(m_keyHigh[static_cast<std::size_t>(k)]);
        halves->addWidget(m_keyLow[static_cast<std::size_t>(k)]);
        joinForm->addRow(QStringLiteral("Join Key %1").arg(k + 1), halves);
    }

    // The layout belongs to the dialog, and adding the forms to it makes the dialog the parent of
    // their widgets too, so they are deleted with it.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tagStep);
    layout->addLayout(tagForm);
    layout->addWidget(m_powerStep);
    layout->addLayout(powerForm);
    layout->addWidget(m_joinStep);
    layout->addLayout(joinForm);
    layout->addWidget(m_reportStep);
    auto* buttons = new QDialogButtonBox();
    QPushButton* apply = buttons->addButton(QStringLiteral("Apply"), QDialogButtonBox::AcceptRole);
    apply->setObjectName(QStringLiteral("applyButton"));
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &SetupWizardDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &SetupWizardDialog::reject);
    // The report step is left out because it has no fields to enable.
    for (QCheckBox* step : {m_tagStep, m_powerStep, m_joinStep}) {
        connect(step, &QCheckBox::toggled, this, [this] { EnableSteps(); });
    }
    // The boxes start unchecked and have sent no signal yet, so the fields are matched to them
    // here.
    EnableSteps();
}

// The model reads the device before the window appears. Whatever closes the window other than a
// confirmed Apply gives nullopt, so m_confirmed is returned only after accept has set it.
std::optional<WizardEntries> SetupWizardDialog::DoModal() {
    Show(m_model.Open());
    if (kv::ui::RunModal(*this) != QDialog::Accepted) {
        return std::nullopt;
    }
    return m_confirmed;
}

void SetupWizardDialog::Show(const WizardEntries& e) {
    m_tagStep->setChecked(e.setTag);
    m_tag->setText(WizardQ(e.tag));
    m_longTag->setText(WizardQ(e.longTag));
    m_descriptor->setText(WizardQ(e.descriptor));
    m_message->setText(WizardQ(e.message));
    m_powerStep->setChecked(e.powerMode);
    // The device's value is used directly as a position in the list, so the order of powerModes
    // passed to the constructor decides which mode is shown.
    m_power->setCurrentIndex(e.powerIndex);
    m_joinStep->setChecked(e.join);
    m_networkId->setValue(e.networkId);
    for (std::size_t k = 0; k < kWizardKeys; ++k) {
        m_keyHigh[k]->setText(WizardQ(e.keyHigh[k]));
        m_keyLow[k]->setText(WizardQ(e.keyLow[k]));
    }
    m_reportStep->setChecked(e.reportAndBackup);
    // setChecked signals only when the state changes; this call sets the fields whichever boxes
    // changed.
    EnableSteps();
}

// Fields of unchecked steps are read as well. The step flags, not empty fields, tell which values
// are meant to be used.
WizardEntries SetupWizardDialog::Entries() const {
    WizardEntries e;
    e.setTag = m_tagStep->isChecked();
    e.tag = S(m_tag);
    e.longTag = S(m_longTag);
    e.descriptor = S(m_descriptor);
    e.message = S(m_message);
    e.powerMode = m_powerStep->isChecked();
    e.powerIndex = m_power->currentIndex();
    e.join = m_joinStep->isChecked();
    e.networkId = m_networkId->value();
    for (std::size_t k = 0; k < kWizardKeys; ++k) {
        e.keyHigh[k] = S(m_keyHigh[k]);
        e.keyLow[k] = S(m_keyLow[k]);
    }
    e.reportAndBackup = m_reportStep->isChecked();
    return e;
}

void SetupWizardDialog::EnableSteps() {
    for (QWidget* w : {static_cast<QWidget*>(m_tag), static_cast<QWidget*>(m_longTag),
                       static_cast<QWidget*>(m_descriptor), static_cast<QWidget*>(m_message)}) {
        w->setEnabled(m_tagStep->isChecked());
    }
    m_power->setEnabled(m_powerStep->isChecked());
    m_networkId->setEnabled(m_joinStep->isChecked());
    for (std::size_t k = 0; k < kWizardKeys; ++k) {
        m_keyHigh[k]->setEnabled(m_joinStep->isChecked());
        m_keyLow[k]->setEnabled(m_joinStep->isChecked());
    }
}

// Works on a local copy because the model's Apply changes its argument even when it then refuses.
// On refusal the widgets keep what the user typed, m_confirmed stays as it was and the window
// remains open for corrections.
void SetupWizardDialog::accept() {
    kv::ui::RunGuarded("Setup Wizard", [this] {
        WizardEntries entries = Entries();
        if (m_model.Apply(entries)) {
            m_confirmed = entries;
            // The base class is named because a plain accept() would call this override again.
            QDialog::accept();
        }
    });
}

// F1 is used up here. Other keys go on to QDialog, which handles Escape and Enter.
void SetupWizardDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        kv::ui::RunGuarded("help", [] { CKvHelp::Instance(true)->ShowHelp(kWizardHelpContext); });
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace kv::appkit
