/*
 * Shows the alert list, the two global lamps and the selection buttons, and passes clicks and
 * timer ticks to an AlertsModel. The model calls back through the AlertsView methods, which redraw
 * the grid, set the lamps and control the read timer. Two timers drive the page: one starts a read
 * cycle, the other keeps the Clear button in step with the ticks. Grid row and model row share the
 * same index, so ShowRows must keep the order it is given.
 */
#include "status/CQ2Alerts.h"

#include <QContextMenuEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <chrono>

#include "startup/PallasCommon.h"
#include "status/StatusPageMenu.h"
#include "ui/ExceptionBoundary.h"
#include "ui/IndicatorLamp.h"

namespace kv::pallas {

namespace {

// kSpareColumn also serves as the number of text columns and kColumns as the total, so new text
// columns go before the spare one.
enum Column { kStartColumn, kNameColumn, kStopColumn, kDescriptionColumn, kSpareColumn, kColumns };

struct ColumnSpec {
    const char* title;
    Qt::Alignment alignment;
    int widthNinths;  // of the grid's width; the spare column takes half a ninth
};
// The widths add up to 12 ninths plus the spare half, more than the grid is wide, so it scrolls
// sideways. With a 900-pixel viewport a ninth is 100 and the columns take 200, 300, 200, 500 and
// 50.
constexpr ColumnSpec kColumnSpecs[kColumns] = {
    {"Start Date and Time ", Qt::AlignCenter, 2},
    {"Alert Name", Qt::AlignLeft, 3},
    {"Stop Date and Time ", Qt::AlignCenter, 2},
    {"Alert Description", Qt::AlignLeft, 5},
    {"", Qt::AlignLeft, 0},
};
constexpr int kNinths = 9;

constexpr std::uint32_t kLampGreen = 0x00FF00;
constexpr std::uint32_t kLampRed = 0xFF0000;

// The flags leave out editing, so a double click cannot change a cell's text. The item has no
// owner until setItem hands it to the table.
QTableWidgetItem* Cell(const std::string& text, const AlertRow& row, Qt::Alignment alignment) {
    auto* item = new QTableWidgetItem(QString::fromStdString(text));
    item->setForeground(Colour(kAlertTextColour));
    item->setBackground(Colour(row.background));
    item->setTextAlignment(alignment | Qt::AlignVCenter);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

kv::ui::IndicatorLamp* GlobalLamp(QWidget* parent, const QString& name) {
    auto* lamp = new kv::ui::IndicatorLamp(parent);
    lamp->setObjectName(name);
    lamp->SetUnlitColor(Colour(kLampGreen));
    lamp->SetLitColor(Colour(kLampRed));
    return lamp;
}

}  // namespace

// The model is built before the widgets, which works because its constructor only keeps the
// reference to the view; a call back from there would meet members not yet set. The widgets belong
// to their Qt parents and are deleted with them.
CQ2Alerts::CQ2Alerts()
    : kv::ui::PropertyPage(QStringLiteral("Alerts")),
      m_model(std::make_unique<AlertsModel>(*this)),
      m_occurredLamp(GlobalLamp(this, QStringLiteral("alertOccurredLamp"))),
      m_activeLamp(GlobalLamp(this, QStringLiteral("alertActiveLamp"))),
      m_occurredLabel(new QLabel(QStringLiteral("Alert Occurred "), this)),
      m_activeLabel(new QLabel(QStringLiteral("Alert Active"), this)),
      m_list(new QTableWidget(0, kColumns, this)),
      m_reselect(new QPushButton(QStringLiteral("Re Select"), this)),
      m_selectAll(new QPushButton(QStringLiteral("Select All"), this)),
      m_clear(new QPushButton(QStringLiteral("Clear Alerts"), this)) {
    setObjectName(QStringLiteral("alertsPage"));
    m_list->setObjectName(QStringLiteral("alertList"));
    m_reselect->setObjectName(QStringLiteral("reselectButton"));
    m_selectAll->setObjectName(QStringLiteral("selectAllButton"));
    m_clear->setObjectName(QStringLiteral("clearAlertsButton"));
    auto* global = new QGroupBox(QStringLiteral("Alert Global Status"), this);
    auto* globalRow = new QHBoxLayout(global);
    globalRow->addWidget(m_occurredLamp);
    globalRow->addWidget(m_occurredLabel);
    globalRow->addSpacing(24);
    globalRow->addWidget(m_activeLamp);
    globalRow->addWidget(m_activeLabel);
    globalRow->addStretch();
    auto* statusBox = new QGroupBox(QStringLiteral("Alert Status"), this);
    auto* statusLayout = new QVBoxLayout(statusBox);
    statusLayout->addWidget(m_list);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_reselect);
    buttons->addWidget(m_selectAll);
    buttons->addWidget(m_clear);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(global);
    layout->addWidget(statusBox, 1);
    layout->addLayout(buttons);
    connect(m_reselect, &QPushButton::clicked, this,
            kv::ui::Guarded("Re Select", [this] { OnDeselectAll(); }));
    connect(m_selectAll, &QPushButton::clicked, this,
            kv::ui::Guarded("Select All", [this] { OnSelectAll(); }));
    connect(m_clear, &QPushButton::clicked, this,
            kv::ui::Guarded("Clear Alerts", [this] { m_model->ClearAlerts(); }));
    // This signal also fires when the program fills cells, not just on a user's click; m_filling
    // tells the two apart.
    connect(m_list, &QTableWidget::cellChanged, this,
            [this](int row, int column) { OnItemChanged(row, column); });
}

CQ2Alerts::~CQ2Alerts() = default;

void CQ2Alerts::SetupAlertList() {
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setShowGrid(true);
    m_list->verticalHeader()->hide();
    for (int c = 0; c < kColumns; ++c) {
        auto* header = new QTableWidgetItem(QString::fromUtf8(kColumnSpecs[c].title));
        header->setTextAlignment(kColumnSpecs[c].alignment);
        m_list->setHorizontalHeaderItem(c, header);
    }
    // Stretching takes up room only when the columns are narrower than the viewport.
    m_list->horizontalHeader()->setStretchLastSection(true);
    SizeColumns();
}

void CQ2Alerts::SizeColumns() {
    const int ninth = m_list->viewport()->width() / kNinths;
    for (int c = 0; c < kColumns; ++c) {
        m_list->setColumnWidth(c,
                               c == kSpareColumn ? ninth / 2 : ninth * kColumnSpecs[c].widthNinths);
    }
}

void CQ2Alerts::showEvent(QShowEvent* event) {
    kv::ui::PropertyPage::showEvent(event);
    // The columns share the grid's width, which is known once the page is laid out.
    SizeColumns();
}

// The grid starts empty with its buttons off; they come on only once a read cycle has listed at
// least one alert.
void CQ2Alerts::OnInitDialog() {
    SetupAlertList();
    ShowRows({});
    m_reselect->setEnabled(false);
    m_selectAll->setEnabled(false);
    m_clear->setEnabled(false);
    StartTimers();
}

// The first read has a delay of its own; later ones use the period set in SetReadTimer, once a
// cycle has ended.
void CQ2Alerts::StartTimers() {
    SetTimer(kAlertsReadTimer, std::chrono::milliseconds{kAlertsFirstReadMs});
    SetTimer(kAlertsButtonTimer, std::chrono::milliseconds{kAlertsButtonPeriodMs});
}

void CQ2Alerts::OnSetActive() {
    StartTimers();
}

// Stopping both timers ends the polling of the device while another page is in front; OnSetActive
// starts it again.
bool CQ2Alerts::OnKillActive() {
    KillTimer(kAlertsReadTimer);
    KillTimer(kAlertsButtonTimer);
    return true;
}

void CQ2Alerts::OnDestroy() {
    KillTimer(kAlertsReadTimer);
    KillTimer(kAlertsButtonTimer);
}

void CQ2Alerts::OnTimer(int id) {
    if (id == kAlertsReadTimer) {
        m_model->ReadCycle();
    } else if (id == kAlertsButtonTimer) {
        // Polling the ticks covers single clicks in the grid, which do not touch the button
        // themselves, and turns it off after a clear has removed the ticked rows.
        m_clear->setEnabled(m_model->AnyTicked());
    }
}

// The Clear button goes off at once instead of waiting for the button timer.
void CQ2Alerts::OnDeselectAll() {
    m_model->TickAll(false);
    m_reselect->setEnabled(true);
    m_selectAll->setEnabled(true);
    m_clear->setEnabled(false);
}

void CQ2Alerts::OnSelectAll() {
    m_model->TickAll(true);
    // With no rows there is nothing to tick, so the Clear button stays as it is.
    if (!m_model->Rows().empty()) {
        m_clear->setEnabled(true);
    }
}

// Only the start column carries a check box, so changes elsewhere say nothing about ticks.
void CQ2Alerts::OnItemChanged(int row, int column) {
    if (m_filling || column != kStartColumn) {
        return;
    }
    const QTableWidgetItem* item = m_list->item(row, column);
    m_model->SetTicked(static_cast<std::size_t>(row),
                       item != nullptr && item->checkState() == Qt::Checked);
}

void CQ2Alerts::ShowGlobalStatus(bool occurred, bool active) {
    m_activeLabel->setText(QStringLiteral("Active Alerts"));
    m_occurredLabel->setText(QStringLiteral("Alert Occurred"));
    m_activeLamp->SetLit(active);
    m_occurredLamp->SetLit(occurred);
}

void CQ2Alerts::ShowRows(const std::vector<AlertRow>& rows) {
    // Without this flag the list would lose its ticks: setItem puts in a start cell with no check
    // state yet, the signal would report it as unticked, and SetTicked would clear the model's
    // flag before it is read below. The flag must stay set until the last cell is done.
    m_filling = true;
    m_list->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const AlertRow& row = rows[static_cast<std::size_t>(r)];
        const std::string* texts[kSpareColumn] = {&row.start, &row.name, &row.stop,
                                                  &row.description};
        for (int c = 0; c < kSpareColumn; ++c) {
            // setItem deletes the item it replaces, so refilling the same rows each cycle does not
            // pile up cells.
            m_list->setItem(r, c, Cell(*texts[c], row, kColumnSpecs[c].alignment));
        }
        m_list->setItem(r, kSpareColumn, Cell("", row, Qt::AlignLeft));
        QTableWidgetItem* tick = m_list->item(r, kStartColumn);
        // Cell builds its items without a check box, so the flag is added to the start cell alone.
        tick->setFlags(tick->flags() | Qt::ItemIsUserCheckable);
        tick->setCheckState(row.ticked ? Qt::Checked : Qt::Unchecked);
    }
    m_filling = false;
}

// Turning selection on leaves the Clear button alone, since that depends on ticks and not on rows
// being present.
void CQ2Alerts::EnableSelection(bool enable) {
    m_reselect->setEnabled(enable);
    m_selectAll->setEnabled(enable);
    if (!enable) {
        m_clear->setEnabled(false);
    }
}

void CQ2Alerts::SetReadTimer(bool running) {
    if (running) {
        SetTimer(kAlertsReadTimer, std::chrono::milliseconds{kAlertsReadPeriodMs});
    } else {
        KillTimer(kAlertsReadTimer);
    }
}

void CQ2Alerts::contextMenuEvent(QContextMenuEvent* event) {
    ShowHelpMenu(*this, *event, "Help");
}

}  // namespace kv::pallas
