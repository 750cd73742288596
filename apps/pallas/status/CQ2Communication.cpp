/*
 * Builds the Communication page from the model's field and lamp tables and shows the values it is
 * handed. Positions tie the two together: edit f belongs to row f of CommunicationFields() and
 * lamp k to row k of JoinLamps(). A timer tick runs the model's ReadCycle, which calls back
 * through CommunicationView to stop the timer, show the new values and arm the timer again.
 * Activating and leaving the page start and stop that same timer.
 */
#include "status/CQ2Communication.h"

#include <QContextMenuEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollArea>
#include <QVBoxLayout>
#include <array>
#include <chrono>

#include "startup/PallasCommon.h"
#include "status/StatusPageMenu.h"
#include "ui/IndicatorLamp.h"

namespace kv::pallas {

namespace {

// The boxes the fields sit in, in the order of CommunicationFields(), and the page's column for
// each; the join status lamps open the middle column.
constexpr CQ2Communication::FieldGroup kFieldGroups[] = {
    {"Join Details", 0, 7, 0},
    {"Burst Service Status", 7, 2, 0},
    {"Wireless Statistics", 9, 6, 2},
    {"Wired Slave Statistics", 15, 3, 1},
    {"Wired Master Statistics", 18, 9, 2},
};
constexpr int kPageColumns = 3;
constexpr int kJoinStatusColumn = 1;
// The join mode whose text sets the least width of both mode boxes.
constexpr int kLongestJoinMode = 2;
constexpr int kEditMargin = 16;
constexpr int kNumberWidth = 96;
constexpr std::uint32_t kLampUnlit = 0xC0C0C0;

}  // namespace

CQ2Communication::CQ2Communication()
    : kv::ui::PropertyPage(QStringLiteral("Communication")), m_joinList(new QListWidget(this)) {
    setObjectName(QStringLiteral("communicationPage"));
    m_joinList->setObjectName(QStringLiteral("joinStatusList"));
    m_joinList->hide();
    // The fields keep their sizes; a sheet smaller than the page scrolls it instead of
    // squeezing them.
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // The content grows with the viewport but not below its minimum size; below that the scroll
    // bars take over.
    scroll->setWidgetResizable(true);
    auto* content = new QWidget(scroll);
    scroll->setWidget(content);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
    std::array<QVBoxLayout*, kPageColumns> columns{};
    auto* boxes = new QHBoxLayout(content);
    for (QVBoxLayout*& column : columns) {
        column = new QVBoxLayout;
        boxes->addLayout(column);
    }
    // Added before the field boxes so that the lamps stand above "Wired Slave Statistics", which
    // shares this column.
    columns[kJoinStatusColumn]->addWidget(JoinStatusBox());
    for (const FieldGroup& group : kFieldGroups) {
        columns[static_cast<std::size_t>(group.column)]->addWidget(FieldBox(group));
    }
    for (QVBoxLayout* column : columns) {
        column->addStretch();
    }
    // A hidden widget takes up no room in a layout, so the list does not disturb the column.
    columns[0]->addWidget(m_joinList);
}

QGroupBox* CQ2Communication::FieldBox(const FieldGroup& group) {
    auto* box = new QGroupBox(QString::fromUtf8(group.title), this);
    auto* form = new QFormLayout(box);
    // Each group covers a run of the field table: "Wireless Statistics", first 9 and count 6,
    // takes fields 9 to 14. Together the groups must cover all 27 fields once, because ShowValues
    // writes through every pointer in m_fields and a field left out would still be null.
    for (int f = group.first; f < group.first + group.count; ++f) {
        const CommunicationField& field = CommunicationFields()[static_cast<std::size_t>(f)];
        auto* edit = new QLineEdit(this);
        edit->setReadOnly(true);
        edit->setObjectName(QStringLiteral("communicationField%1").arg(f));
        const bool text = field.kind == CommunicationKind::WirelessMode ||
                          field.kind == CommunicationKind::JoinMode;
        // The mode texts are read whole; the numbers need little room.
        if (text) {
            edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(
                                      QString::fromUtf8(JoinModeText(kLongestJoinMode).c_str())) +
                                  kEditMargin);
        } else {
            edit->setMaximumWidth(kNumberWidth);
        }
        m_fields[static_cast<std::size_t>(f)] = edit;
        form->addRow(QString::fromUtf8(field.label), edit);
    }
    return box;
}

QGroupBox* CQ2Communication::JoinStatusBox() {
    auto* box = new QGroupBox(QStringLiteral("Join Status"), this);
    auto* grid = new QGridLayout(box);
    for (std::size_t k = 0; k < m_lamps.size(); ++k) {
        const JoinLamp& spec = JoinLamps()[k];
        auto* lamp = new kv::ui::IndicatorLamp(this);
        // Named by status bit, not by position: bit 1 has no lamp, so the second lamp is
        // "joinLamp2".
        lamp->setObjectName(QStringLiteral("joinLamp%1").arg(spec.bit));
        lamp->SetUnlitColor(Colour(kLampUnlit));
        m_lamps[k] = lamp;
        grid->addWidget(lamp, static_cast<int>(k), 0);
        grid->addWidget(new QLabel(QString::fromUtf8(spec.label), this), static_cast<int>(k), 1);
        // Constructing the item with the list as its parent appends it, so row k of the list
        // matches lamp k. ShowValues relies on this when it calls item(k).
        auto* item = new QListWidgetItem(QString::fromUtf8(spec.label), m_joinList);
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        item->setCheckState(Qt::Unchecked);
    }
    return box;
}

CQ2Communication::~CQ2Communication() = default;

void CQ2Communication::OnInitDialog() {
    for (std::size_t k = 0; k < m_lamps.size(); ++k) {
        m_lamps[k]->SetLitColor(Colour(JoinLamps()[k].colour));
    }
    // Shows what the variables already hold, without sending a command; device reads come only
    // with the timer.
    ShowValues(ReadCommunicationValues());
    SetTimer(kCommunicationTimer, std::chrono::milliseconds{kCommunicationPeriodMs});
}

void CQ2Communication::OnSetActive() {
    SetTimer(kCommunicationTimer, std::chrono::milliseconds{kCommunicationFirstReadMs});
}

bool CQ2Communication::OnKillActive() {
    KillTimer(kCommunicationTimer);
    return true;
}

void CQ2Communication::OnTimer(int /*id*/) {
    m_model.ReadCycle();
}

void CQ2Communication::ShowValues(const CommunicationValues& values) {
    // Stops at the shorter of the two, so a short value list leaves the remaining boxes as they
    // were.
    for (std::size_t f = 0; f < m_fields.size() && f < values.fields.size(); ++f) {
        m_fields[f]->setText(QString::fromStdString(values.fields[f]));
    }
    for (std::size_t k = 0; k < m_lamps.size(); ++k) {
        m_lamps[k]->SetLit(values.lamps[k]);
        m_joinList->item(static_cast<int>(k))
            ->setCheckState(values.lamps[k] ? Qt::Checked : Qt::Unchecked);
    }
}

// ReadCycle passes false before its commands and true after showing the values, so the period is a
// pause between cycles and not a fixed rate: a cycle that takes 2 s starts about 7 s before the
// next.
void CQ2Communication::SetReadTimer(bool running) {
    if (running) {
        SetTimer(kCommunicationTimer, std::chrono::milliseconds{kCommunicationPeriodMs});
    } else {
        KillTimer(kCommunicationTimer);
    }
}

void CQ2Communication::contextMenuEvent(QContextMenuEvent* event) {
    ShowHelpMenu(*this, *event, "Help");
}

}  // namespace kv::pallas
