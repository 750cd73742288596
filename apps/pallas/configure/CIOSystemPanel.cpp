/*
 * Lays out the wired settings in four group boxes and exchanges them with IOSystemModel as one
 * IOSystemEntries value. UpdateFromDevice fills the widgets from the model's Show, and Entries
 * collects them again for validation and for the comparison behind IsModified. Each edit runs that
 * comparison, so the reported state can return to unmodified when the user undoes a change.
 * Applying validates first, because WriteToDevice takes no entries and so depends on what the
 * model already holds.
 */
#include "configure/CIOSystemPanel.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <utility>

#include "configure/PanelWidgets.h"

namespace kv::pallas {

namespace {

constexpr int kRetryChars = 1;
constexpr int kAddressChars = 2;

// A group box with its explanatory text above its fields.
QFormLayout* Group(QGridLayout* grid, int row, int column, const char* title, const char* note,
                   QWidget* parent) {
    auto* box = new QGroupBox(QString::fromUtf8(title), parent);
    auto* form = new QFormLayout(box);
    auto* label = new QLabel(QString::fromUtf8(note), box);
    label->setWordWrap(true);
    // A row added with a single widget spans both form columns, which gives the wrapped note the
    // full width of the box.
    form->addRow(label);
    grid->addWidget(box, row, column);
    return form;
}

}  // namespace

// The editing widgets are created in the initializer list with the panel as parent, and the forms
// below only arrange them. Putting them into a group box's form reparents them to that box, and
// the member pointers stay valid.
CIOSystemPanel::CIOSystemPanel(std::function<void(bool)> reportChange, QWidget* parent)
    : QWidget(parent),
      m_reportChange(std::move(reportChange)),
      m_masterMode(PanelCombo(this, "wiredMasterMode", kMasterModeTexts)),
      m_retryCount(PanelEdit(this, "wiredRetryCount", kRetryChars, EditKind::Digits)),
      m_scanOnPowerUp(PanelCombo(this, "wiredScanOnPowerUp", kDisabledEnabledTexts)),
      m_scanStart(PanelEdit(this, "wiredScanStart", kAddressChars, EditKind::Digits)),
      m_scanEnd(PanelEdit(this, "wiredScanEnd", kAddressChars, EditKind::Digits)),
      m_timeSync(PanelCombo(this, "wiredTimeSync", kDisabledEnabledTexts)),
      m_pollAddress(PanelEdit(this, "wiredPollAddress", kAddressChars, EditKind::Digits)) {
    setObjectName(QStringLiteral("wiredPanel"));
    auto* grid = new QGridLayout(this);
    QFormLayout* master = Group(grid, 0, 0, "HART Master",
                                "Set the HART master mode for the Adapter when communicated with "
                                "wired devices",
                                this);
    master->addRow(QStringLiteral("Master Mode"), m_masterMode);
    auto* retryNote = new QLabel(
        QStringLiteral("Set the number of retries the Adapter will perform for wired communications"),
        this);
    retryNote->setWordWrap(true);
    // Added between the two fields so the explanation stands directly above the retry count it
    // describes.
    master->addRow(retryNote);
    master->addRow(QStringLiteral("Retry Count"), m_retryCount);
    QFormLayout* scan = Group(grid, 0, 1, "Device Scan Mode",
                              "Set the Adapter to scan for wired devices on power up or reset", this);
    scan->addRow(QStringLiteral("Sub-Device Scan On Power-up"), m_scanOnPowerUp);
    scan->addRow(QStringLiteral("Scan Start Address"), m_scanStart);
    scan->addRow(QStringLiteral("Scan End Address"), m_scanEnd);
    QFormLayout* sync = Group(grid, 1, 0, "Sub-device Time Sync",
                              "Set to the allow the Adapter to synchronize wired devices to the "
                              "WirelessHART time if the device supports a clock",
                              this);
    sync->addRow(QStringLiteral("Sub-device Time Sync"), m_timeSync);
    QFormLayout* polling = Group(grid, 1, 1, "Polling",
                                 "Set the HART address for the Adapter when using the wired-HART "
                                 "interface",
                                 this);
    polling->addRow(QStringLiteral("Poll Address"), m_pollAddress);
    // Row 2 holds no widget; giving it the stretch sends spare height there and keeps the boxes
    // together at the top.
    grid->setRowStretch(2, 1);

    // Connected last, after the combos have been created with their texts, so that construction
    // reports no change.
    for (QComboBox* combo : {m_masterMode, m_scanOnPowerUp, m_timeSync}) {
        connect(combo, &QComboBox::currentIndexChanged, this, [this] { Changed(); });
    }
    for (QLineEdit* edit : {m_retryCount, m_scanStart, m_scanEnd, m_pollAddress}) {
        connect(edit, &QLineEdit::textChanged, this, [this] { Changed(); });
    }
}

// The callback receives the result of the comparison, not a fixed true: changing a start address
// from 1 to 2 and back to 1 compares again on each edit. An empty callback is skipped, since
// calling an empty std::function throws.
void CIOSystemPanel::Changed() {
    if (!m_showing && m_reportChange) {
        m_reportChange(IsModified());
    }
}

void CIOSystemPanel::UpdateFromDevice(bool read) {
    if (read) {
        // Only a read contacts the device; a plain refresh goes straight to Show and displays what
        // the model holds.
        IOSystemModel::ReadFromDevice();
    }
    const IOSystemEntries e = IOSystemModel::Show();
    // Each setter below may emit a change signal while later widgets still hold old values.
    // Without the flag, Changed would compare such a half-filled panel with the model and report a
    // false difference.
    m_showing = true;
    m_masterMode->setCurrentIndex(e.masterMode);
    m_retryCount->setText(PanelText(e.retryCount));
    m_scanOnPowerUp->setCurrentIndex(e.scanOnPowerUp);
    m_scanStart->setText(PanelText(e.scanStart));
    m_scanEnd->setText(PanelText(e.scanEnd));
    m_timeSync->setCurrentIndex(e.timeSync);
    m_pollAddress->setText(PanelText(e.pollAddress));
    m_showing = false;
}

// Gathers the widgets as they stand, without checking them; the callers pass the result to
// ValidateEntries or IsModified. A combo with no selection gives -1.
IOSystemEntries CIOSystemPanel::Entries() const {
    IOSystemEntries e;
    e.masterMode = m_masterMode->currentIndex();
    e.retryCount = EditText(m_retryCount);
    e.scanOnPowerUp = m_scanOnPowerUp->currentIndex();
    e.scanStart = EditText(m_scanStart);
    e.scanEnd = EditText(m_scanEnd);
    e.timeSync = m_timeSync->currentIndex();
    e.pollAddress = EditText(m_pollAddress);
    return e;
}

}  // namespace kv::pallas
