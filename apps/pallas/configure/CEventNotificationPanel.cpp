/*
 * Shows the settings of one event at a time and moves them between the widgets and m_model.
 * SelectEvent stores the widgets under the event shown before and then fills them for the new one,
 * while both apply methods hand the model the fields as they stand on screen. ShowFields and
 * Fields mirror each other and rely on the same order of time edits and list rows. m_current names
 * the event whose values are in the widgets, and m_showing keeps filling by code from being
 * reported as a user's edit.
 */
#include "configure/CEventNotificationPanel.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

#include "configure/CEventStatusDlg.h"
#include "configure/ConfigureValues.h"
#include "ui/ExceptionBoundary.h"
#include "ui/ModalRunner.h"

namespace kv::pallas {

namespace {

constexpr const char* kListTitles[] = {"Standard Event Mask", "Device-Specific Event Mask 1",
                                       "Device-Specific Event Mask 2"};
// The index is shared with ShowFields and Fields: 0 is retry, 1 is debounce, 2 is maximum update.
// Reordering the labels alone would put them beside the wrong values.
constexpr const char* kTimeLabels[] = {"Retry Time (s)", "Debounce Interval (s)",
                                       "Max Update Time (s)"};

}  // namespace

CEventNotificationPanel::CEventNotificationPanel(std::function<void(bool)> reportChange,
                                                 QWidget* parent)
    : QWidget(parent),
      m_reportChange(std::move(reportChange)),
      m_event(new QComboBox(this)),
      m_subDevice(new QComboBox(this)),
      m_mode(new QComboBox(this)),
      m_status(new QPushButton(QStringLiteral("Status"), this)) {
    setObjectName(QStringLiteral("eventNotificationPanel"));
    m_event->setObjectName(QStringLiteral("eventNumber"));
    m_subDevice->setObjectName(QStringLiteral("eventSubDevice"));
    m_mode->setObjectName(QStringLiteral("eventMode"));
    m_status->setObjectName(QStringLiteral("eventStatus"));
    for (const char* mode : kEventModes) {
        m_mode->addItem(QString::fromUtf8(mode));
    }
    auto* settings = new QFormLayout;
    settings->addRow(QStringLiteral("Event Number"), m_event);
    settings->addRow(QStringLiteral("Subdevice Tag"), m_subDevice);
    settings->addRow(QStringLiteral("Mode"), m_mode);
    for (std::size_t t = 0; t < m_times.size(); ++t) {
        m_times[t] = new QLineEdit(this);
        // The upper bound is the largest whole number of seconds that still fits 32 bits after
        // multiplication by kCountsPerSecond.
        m_times[t]->setValidator(new QIntValidator(0, static_cast<int>(0xFFFFFFFFU / kCountsPerSecond), this));
        m_times[t]->setObjectName(QStringLiteral("eventTime%1").arg(t));
        settings->addRow(QString::fromUtf8(kTimeLabels[t]), m_times[t]);
        connect(m_times[t], &QLineEdit::textChanged, this, [this] { Changed(); });
    }
    settings->addRow(QString(), m_status);
    auto* lists = new QHBoxLayout;
    for (std::size_t l = 0; l < m_lists.size(); ++l) {
        auto* box = new QGroupBox(QString::fromUtf8(kListTitles[l]), this);
        auto* boxLayout = new QVBoxLayout(box);
        m_lists[l] = new QListWidget(box);
        m_lists[l]->setObjectName(QStringLiteral("eventMaskList%1").arg(l));
        for (const EventMaskEntry& e : EventMaskList(static_cast<int>(l))) {
            // Giving the list as parent appends the item, so row i stands for entry i of
            // EventMaskList(l). ShowFields and Fields match checks to rows by that position alone.
            auto* item = new QListWidgetItem(QString::fromStdString(e.text), m_lists[l]);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
        boxLayout->addWidget(m_lists[l]);
        lists->addWidget(box, 1);
        // Connected after the rows are filled: setCheckState on an item already in the list emits
        // itemChanged, which would report a change during construction.
        connect(m_lists[l], &QListWidget::itemChanged, this, [this] { Changed(); });
    }
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(settings);
    layout->addLayout(lists, 1);
    connect(m_mode, &QComboBox::currentIndexChanged, this, [this] { Changed(); });
    connect(m_subDevice, &QComboBox::currentIndexChanged, this, [this] { Changed(); });
    // The activated signal comes from a user's choice and not from setCurrentIndex, so
    // ShowEventZero can refill the combo without SelectEvent storing anything.
    connect(m_event, &QComboBox::activated, this,
            kv::ui::Guarded("Event", [this](int event) { SelectEvent(event); }));
    connect(m_status, &QPushButton::clicked, this, kv::ui::Guarded("Status", [this] { OnStatus(); }));
}

// Reports true without comparing with the model, so typing a value back to what it was still
// counts as a change.
void CEventNotificationPanel::Changed() {
    if (!m_showing && m_reportChange) {
        m_reportChange(true);
    }
}

// Refilling the sub-device combo, setting texts and ticking rows all emit change signals, which
// m_showing silences until the last row is done. Each f.checks[l] needs an entry for every row of
// its list, because at() throws past the end.
void CEventNotificationPanel::ShowFields(const EventFields& f) {
    m_showing = true;
    m_subDevice->clear();
    for (const std::string& name : m_model.SubDevices()) {
        m_subDevice->addItem(QString::fromStdString(name));
    }
    m_subDevice->setCurrentIndex(f.subDevice);
    m_mode->setCurrentIndex(f.mode);
    m_times[0]->setText(QString::number(f.retrySeconds));
    m_times[1]->setText(QString::number(f.debounceSeconds));
    m_times[2]->setText(QString::number(f.maxUpdateSeconds));
    for (std::size_t l = 0; l < m_lists.size(); ++l) {
        for (int i = 0; i < m_lists[l]->count(); ++i) {
            m_lists[l]->item(i)->setCheckState(f.checks[l].at(static_cast<std::size_t>(i))
                                                   ? Qt::Checked
                                                   : Qt::Unchecked);
        }
    }
    m_showing = false;
}

EventFields CEventNotificationPanel::Fields() const {
    EventFields f;
    f.mode = m_mode->currentIndex();
    // An empty edit reads as 0, which is what toUInt returns for text it cannot convert.
    f.retrySeconds = m_times[0]->text().toUInt();
    f.debounceSeconds = m_times[1]->text().toUInt();
    f.maxUpdateSeconds = m_times[2]->text().toUInt();
    f.subDevice = m_subDevice->currentIndex();
    for (std::size_t l = 0; l < m_lists.size(); ++l) {
        for (int i = 0; i < m_lists[l]->count(); ++i) {
            f.checks[l].push_back(m_lists[l]->item(i)->checkState() == Qt::Checked);
        }
    }
    return f;
}

void CEventNotificationPanel::ShowEventZero() {
    m_showing = true;
    m_event->clear();
    for (int n = 0; n < m_model.EventCount(); ++n) {
        m_event->addItem(QString::number(n));
    }
    m_event->setCurrentIndex(0);
    m_showing = false;
    m_current = 0;
    ShowFields(m_model.ShowFirstEvent());
}

void CEventNotificationPanel::InitPanel() {
    ShowEventZero();
}

// With or without a read the panel goes back to event 0, and the widgets are refilled without a
// StoreEvent, so edits still on screen are replaced.
void CEventNotificationPanel::UpdateFromDevice(bool read) {
    if (read) {
        m_model.ReadSummaries();
    }
    ShowEventZero();
}

void CEventNotificationPanel::SelectEvent(int event) {
    SetConfigNumber("event_number", event);
    if (event < 0) {
        return;
    }
    // The combo has already moved when this runs, so the old event is known only from m_current.
    // With event 2 shown and 5 chosen, the widgets are stored under 2, m_current becomes 5, and
    // only then are the widgets overwritten with event 5.
    m_model.StoreEvent(m_current, Fields());
    m_current = event;
    ShowFields(m_model.ShowEvent(event));
}

bool CEventNotificationPanel::ApplyToDevice() {
    // The fields are passed along because edits to the shown event have not gone through
    // StoreEvent yet. ApplyAllToDevice differs only in the first argument.
    return m_model.Apply(true, m_event->currentIndex(), Fields());
}

bool CEventNotificationPanel::ApplyAllToDevice() {
    return m_model.Apply(false, m_event->currentIndex(), Fields());
}

void CEventNotificationPanel::OnStatus() {
    // The dialog works on this panel's own model by reference, and lives on the stack until the
    // modal run returns.
    CEventStatusDlg dialog(m_model, this);
    kv::ui::RunModal(dialog);
}

}  // namespace kv::pallas
