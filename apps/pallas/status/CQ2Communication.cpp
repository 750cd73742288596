#include "status/CQ2Communication.h"

#include <QContextMenuEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>
#include <chrono>

#include "status/StatusPageMenu.h"
#include "ui/IndicatorLamp.h"

namespace kv::pallas {

namespace {

// The boxes the fields sit in: first field and count, in the order of CommunicationFields(), and
// the column of the page (the wireless status, then the statistics); the join status lamps close
// the first column.
struct FieldGroup {
    const char* title;
    int first;
    int count;
    int column;
};
constexpr FieldGroup kFieldGroups[] = {
    {"Join Details", 0, 7, 0},
    {"Burst Service Status", 7, 2, 0},
    {"Wireless Statistics", 9, 6, 1},
    {"Wired Slave Statistics", 15, 3, 1},
    {"Wired Master Statistics", 18, 9, 2},
};
constexpr int kPageColumns = 3;
constexpr int kJoinStatusColumn = 0;
constexpr std::uint32_t kLampUnlit = 0xC0C0C0;

QColor Colour(std::uint32_t rgb) {
    return QColor::fromRgb(static_cast<QRgb>(rgb));
}

}  // namespace

CQ2Communication::CQ2Communication()
    : kv::ui::PropertyPage(QStringLiteral("Communication")), m_joinList(new QListWidget(this)) {
    setObjectName(QStringLiteral("communicationPage"));
    m_joinList->setObjectName(QStringLiteral("joinStatusList"));
    m_joinList->hide();
    std::array<QVBoxLayout*, kPageColumns> columns{};
    auto* boxes = new QHBoxLayout;
    for (QVBoxLayout*& column : columns) {
        column = new QVBoxLayout;
        boxes->addLayout(column, 1);
    }
    for (const FieldGroup& group : kFieldGroups) {
        auto* box = new QGroupBox(QString::fromUtf8(group.title), this);
        auto* form = new QFormLayout(box);
        for (int f = group.first; f < group.first + group.count; ++f) {
            auto* edit = new QLineEdit(this);
            edit->setReadOnly(true);
            edit->setObjectName(QStringLiteral("communicationField%1").arg(f));
            m_fields[static_cast<std::size_t>(f)] = edit;
            form->addRow(
                QString::fromUtf8(CommunicationFields()[static_cast<std::size_t>(f)].label), edit);
        }
        columns[static_cast<std::size_t>(group.column)]->addWidget(box);
    }
    auto* joinBox = new QGroupBox(QStringLiteral("Join Status"), this);
    auto* joinLayout = new QGridLayout(joinBox);
    for (std::size_t k = 0; k < m_lamps.size(); ++k) {
        const JoinLamp& spec = JoinLamps()[k];
        auto* lamp = new kv::ui::IndicatorLamp(this);
        lamp->setObjectName(QStringLiteral("joinLamp%1").arg(spec.bit));
        lamp->SetUnlitColor(Colour(kLampUnlit));
        m_lamps[k] = lamp;
        const int row = static_cast<int>(k);
        joinLayout->addWidget(lamp, row, 0);
        joinLayout->addWidget(new QLabel(QString::fromUtf8(spec.label), this), row, 1);
        auto* item = new QListWidgetItem(QString::fromUtf8(spec.label), m_joinList);
        item->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled);
        item->setCheckState(Qt::Unchecked);
    }
    columns[kJoinStatusColumn]->addWidget(joinBox);
    for (QVBoxLayout* column : columns) {
        column->addStretch();
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(boxes);
    layout->addWidget(m_joinList);
    layout->addStretch();
}

CQ2Communication::~CQ2Communication() = default;

void CQ2Communication::OnInitDialog() {
    for (std::size_t k = 0; k < m_lamps.size(); ++k) {
        m_lamps[k]->SetLitColor(Colour(JoinLamps()[k].colour));
    }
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
    for (std::size_t f = 0; f < m_fields.size() && f < values.fields.size(); ++f) {
        m_fields[f]->setText(QString::fromStdString(values.fields[f]));
    }
    for (std::size_t k = 0; k < m_lamps.size(); ++k) {
        m_lamps[k]->SetLit(values.lamps[k]);
        m_joinList->item(static_cast<int>(k))
            ->setCheckState(values.lamps[k] ? Qt::Checked : Qt::Unchecked);
    }
}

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
