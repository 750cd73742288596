/*
 * Lets the user edit four wireless settings and reports after an edit whether they differ from the
 * device. UpdateFromDevice fills the widgets from WirelessModel, and Entries gathers them again
 * for comparison and validation. Both directions share m_showing, which keeps the panel's own
 * filling from being taken for an edit.
 */
#include "configure/CWirelessPanel.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <utility>

#include "configure/PanelWidgets.h"

namespace kv::pallas {

CWirelessPanel::CWirelessPanel(std::function<void(bool)> reportChange, QWidget* parent)
    : QWidget(parent),
      m_reportChange(std::move(reportChange)),
      m_networkId(PanelEdit(this, "wirelessNetworkId", 0, EditKind::Digits)),
      m_joinMode(PanelCombo(this, "wirelessJoinMode", kJoinModeTexts)),
      m_radioPower(PanelCombo(this, "wirelessRadioPower", kRadioPowerTexts)),
      m_otap(PanelCombo(this, "wirelessOtap", kOtapTexts)) {
    setObjectName(QStringLiteral("wirelessPanel"));
    auto* wireless = new QGroupBox(QStringLiteral("Wireless"), this);
    auto* form = new QFormLayout(wireless);
    form->addRow(QStringLiteral("Network ID"), m_networkId);
    form->addRow(QStringLiteral("Join Mode"), m_joinMode);
    form->addRow(QStringLiteral("Radio Output Power"), m_radioPower);
    auto* upgrade = new QGroupBox(QStringLiteral("Radio Upgrade"), this);
    auto* upgradeForm = new QFormLayout(upgrade);
    auto* note = new QLabel(
        QStringLiteral("Enable the Adapter radio module to be upgraded using over the air programming"),
        upgrade);
    note->setWordWrap(true);
    upgradeForm->addRow(note);
    upgradeForm->addRow(QStringLiteral("Over the Air Upgrade"), m_otap);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(wireless);
    layout->addWidget(upgrade);
    layout->addStretch();

    // Connected last, after the edit and combos are built and filled with their choices, so that
    // setting them up reports nothing.
    connect(m_networkId, &QLineEdit::textChanged, this, [this] { Changed(); });
    for (QComboBox* combo : {m_joinMode, m_radioPower, m_otap}) {
        connect(combo, &QComboBox::currentIndexChanged, this, [this] { Changed(); });
    }
}

void CWirelessPanel::Changed() {
    // Edits are compared as a whole, not counted: changing the radio power reports true, and
    // setting it back reports false, which clears the tab's mark.
    if (!m_showing && m_reportChange) {
        m_modified = WirelessModel::IsModified(Entries());
        m_reportChange(m_modified);
    }
}

void CWirelessPanel::UpdateFromDevice(bool read) {
    if (read) {
        WirelessModel::ReadFromDevice();
    }
    const WirelessEntries e = WirelessModel::Show();
    // Each setter below can fire a change signal. Without the flag, the first would compare a new
    // network id with three old combo values and report a change nobody made.
    m_showing = true;
    m_networkId->setText(PanelText(e.networkId));
    m_joinMode->setCurrentIndex(e.joinMode);
    m_radioPower->setCurrentIndex(e.radioPower);
    m_otap->setCurrentIndex(e.otap);
    m_showing = false;
}

// The combos are stored as list indexes, the same form that Show delivers; Qt gives -1 for a combo
// with nothing selected.
WirelessEntries CWirelessPanel::Entries() const {
    WirelessEntries e;
    e.networkId = EditText(m_networkId);
    e.joinMode = m_joinMode->currentIndex();
    e.radioPower = m_radioPower->currentIndex();
    e.otap = m_otap->currentIndex();
    return e;
}

}  // namespace kv::pallas
