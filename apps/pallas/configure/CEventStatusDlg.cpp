/*
 * Builds a dialog that displays one status snapshot and can clear it. The constructor first
 * creates the lamps, edits and lists, then calls ReadStatus once and spreads the result over them;
 * nothing refreshes them afterwards. Lamps, lists and captions are matched by index with the
 * pending flags and status bits. The model belongs to the caller and must outlive the dialog.
 */
#include "configure/CEventStatusDlg.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/ColorRef.h"
#include "ui/ExceptionBoundary.h"
#include "ui/IndicatorLamp.h"

namespace kv::pallas {

namespace {

constexpr const char* kLampTexts[] = {"Configuration changed event pending",
                                      "Device status event pending",
                                      "More status available event pending"};
constexpr const char* kStatusListTitles[] = {"Standard Status", "Device-Specific Status",
                                             "Device-Specific Status 2"};
// Colours are in COLORREF order, 0x00BBGGRR, with red in the lowest byte. So 0x00FF00 is green and
// 0x0000FF is red, not blue as it would be in RGB notation.
constexpr std::uint32_t kUnlitColorRef = 0x00FF00;
constexpr std::uint32_t kLitColorRef = 0x0000FF;

}  // namespace

CEventStatusDlg::CEventStatusDlg(EventModel& model, QWidget* parent)
    : QDialog(parent), m_model(model), m_date(new QLineEdit(this)), m_time(new QLineEdit(this)) {
    setObjectName(QStringLiteral("eventStatusDialog"));
    setWindowTitle(QStringLiteral("Event Status"));
    m_date->setReadOnly(true);
    m_time->setReadOnly(true);
    auto* lamps = new QFormLayout;
    for (std::size_t i = 0; i < m_lamps.size(); ++i) {
        auto* lamp = new kv::ui::IndicatorLamp(this);
        lamp->setFixedSize(18, 18);
        lamp->SetUnlitColor(kv::ui::ColorFromColorRef(kUnlitColorRef));
        lamp->SetLitColor(kv::ui::ColorFromColorRef(kLitColorRef));
        // Kept by index so that pending[i] lights the lamp whose caption is kLampTexts[i].
        m_lamps[i] = lamp;
        lamps->addRow(lamp, new QLabel(QString::fromUtf8(kLampTexts[i]), this));
    }
    lamps->addRow(QStringLiteral("Date of First Unack Event Triggered"), m_date);
    lamps->addRow(QStringLiteral("Time of First Unack Event Triggered"), m_time);
    auto* lists = new QHBoxLayout;
    for (std::size_t l = 0; l < m_lists.size(); ++l) {
        auto* box = new QGroupBox(QString::fromUtf8(kStatusListTitles[l]), this);
        auto* boxLayout = new QVBoxLayout(box);
        m_lists[l] = new QListWidget(box);
        boxLayout->addWidget(m_lists[l]);
        lists->addWidget(box);
    }
    auto* clear = new QPushButton(QStringLiteral("Clear"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    clear->setObjectName(QStringLiteral("eventStatusClear"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(clear);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lamps);
    layout->addLayout(lists, 1);
    layout->addLayout(buttons);
    connect(clear, &QPushButton::clicked, this, kv::ui::Guarded("Clear", [this] { OnClear(); }));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Read after all widgets exist, since the one result fills lamps, edits and lists below. The
    // call also acts on the adapter, so building this dialog is not a passive step.
    const EventStatus status = m_model.ReadStatus();
    for (std::size_t i = 0; i < m_lamps.size(); ++i) {
        m_lamps[i]->SetLit(status.pending[i]);
    }
    m_date->setText(QString::fromStdString(status.date));
    m_time->setText(QString::fromStdString(status.time));
    for (int l = 0; l < 3; ++l) {
        // The rows come from the same EventMaskList tables as the check lists of the notification
        // panel, so a given row has the same text in both places. Row e shows bits[l][e], which
        // means the bits must cover at least as many positions as the table has entries.
        const auto& entries = EventMaskList(l);
        for (std::size_t e = 0; e < entries.size(); ++e) {
            auto* item = new QListWidgetItem(QString::fromStdString(entries[e].text),
                                             m_lists[static_cast<std::size_t>(l)]);
            // Without Qt::ItemIsEnabled the user cannot toggle the box, while setCheckState still
            // works from code.
            item->setFlags(Qt::ItemIsUserCheckable);  // checked by its bit, not enabled
            item->setCheckState(status.bits[static_cast<std::size_t>(l)][e] ? Qt::Checked
                                                                           : Qt::Unchecked);
        }
    }
    resize(900, 520);
}

// The dialog closes only after ClearStatus has returned, and does not read the status again, so
// the widgets keep the old snapshot until they go away.
void CEventStatusDlg::OnClear() {
    m_model.ClearStatus();
    accept();
}

}  // namespace kv::pallas
