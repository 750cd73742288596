#include "faults/CQ2Faults.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>
#include <string>
#include <utility>

#include "helpers/WaitCursor.h"
#include "kv/rc/ProgramTexts.h"
#include "status/StatusPageMenu.h"
#include "ui/ExceptionBoundary.h"
#include "ui/IndicatorLamp.h"
#include "workers/HartCmdPair.h"

namespace kv::jvp4000 {

namespace {

constexpr int kFaultCellsPerRow = 3;
constexpr int kFaultColumns = 3;
constexpr int kFaultNoErrorHeader = 3;  // "H" of column 1, which also says "No Error"
constexpr int kFaultReadStatusCmd = 136;
constexpr HartCmdPair kFaultPollCommands[] = {{kFaultReadStatusCmd, -1}, {0, 0}};

QColor FaultLampColour(std::uint32_t rgb) {
    return QColor::fromRgb(static_cast<QRgb>(rgb));
}

std::string FaultHelpText() {
    return std::string(kv::rc::ProgramText("sCL5_23"));
}

}  // namespace

CQ2Faults::CQ2Faults(QWidget* parent)
    : kv::ui::PropertyPage(QStringLiteral("Status"), parent), m_tabs(new QTabBar(this)) {
    setObjectName(QStringLiteral("statusPage"));
    m_tabs->setObjectName(QStringLiteral("faultTabs"));
    auto* grid = new QGridLayout;
    for (int h = 0; h < static_cast<int>(m_headers.size()); ++h) {
        const bool history = h >= kFaultColumns;
        m_headers[h] = new QLabel(history ? QStringLiteral("H") : QStringLiteral("C"), this);
        m_headers[h]->setObjectName(QStringLiteral("faultHeader%1").arg(h));
        grid->addWidget(m_headers[h], 0, (h % kFaultColumns) * kFaultCellsPerRow + (history ? 1 : 0));
    }
    for (int n = 0; n < kFaultRows; ++n) {
        Row& row = m_rows[n];
        row.current = new kv::ui::IndicatorLamp(this);
        row.history = new kv::ui::IndicatorLamp(this);
        row.name = new QLabel(this);
        row.current->setObjectName(QStringLiteral("faultCurrent%1").arg(n));
        row.history->setObjectName(QStringLiteral("faultHistory%1").arg(n));
        row.name->setObjectName(QStringLiteral("faultName%1").arg(n));
        const int line = 1 + n % kFaultRowsPerColumn;
        const int column = (n / kFaultRowsPerColumn) * kFaultCellsPerRow;
        grid->addWidget(row.current, line, column);
        grid->addWidget(row.history, line, column + 1);
        grid->addWidget(row.name, line, column + 2);
    }
    for (int c = 0; c < kFaultColumns; ++c) {
        grid->setColumnStretch(c * kFaultCellsPerRow + 2, 1);
    }
    auto* clearCurrent = new QPushButton(QStringLiteral("Clear &Current Faults"), this);
    auto* clearAll = new QPushButton(QStringLiteral("Clear &All Faults"), this);
    clearCurrent->setObjectName(QStringLiteral("clearCurrentFaults"));
    clearAll->setObjectName(QStringLiteral("clearAllFaults"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(clearCurrent);
    buttons->addWidget(clearAll);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addLayout(buttons);
    connect(m_tabs, &QTabBar::currentChanged, this,
            kv::ui::Guarded("Status tab", [this] { ReadStatus(true); }));
    connect(clearCurrent, &QPushButton::clicked, this,
            kv::ui::Guarded("Clear Current Faults", [this] { ClearFaults(false); }));
    connect(clearAll, &QPushButton::clicked, this,
            kv::ui::Guarded("Clear All Faults", [this] { ClearFaults(true); }));
}

// The poll reads into this page's members: it stops before they go.
CQ2Faults::~CQ2Faults() {
    StopPoll();
}

// The page may go inside its parent's destruction, where the window layer's pumping stop would
// deliver events to widgets half destroyed; a pass only posts its notice, so the plain wait
// ends without the window's help.
void CQ2Faults::StopPoll() {
    if (Thread* thread = GetThread(); thread != nullptr) {
        thread->kv::devframework::WorkerThreadCore::Stop(kv::platform::kInfinite, true);
    }
    StopJob();
}

void CQ2Faults::OnInitDialog() {
    for (Row& row : m_rows) {
        for (kv::ui::IndicatorLamp* lamp : {row.current, row.history}) {
            lamp->SetUnlitColor(FaultLampColour(kFaultLampUnlit));
            lamp->SetLitColor(FaultLampColour(kFaultLampLit));
        }
        ShowRow(row, false);
    }
    for (QLabel* header : m_headers) {
        header->hide();
    }
    {
        const QSignalBlocker quiet(m_tabs);
        while (m_tabs->count() > 0) {
            m_tabs->removeTab(0);
        }
        for (const char* caption : FaultTabCaptions()) {
            m_tabs->addTab(QString::fromUtf8(caption));
        }
        m_tabs->setCurrentIndex(kActiveFaultsTab);
    }
    PrepareCmdListPoll(kFaultPollCommands, kFaultPollPeriodMs);
}

void CQ2Faults::OnSetActive() {
    ReadStatus(true);
    if (GetThread() != nullptr) {
        GetThread()->Start(false);
    }
}

bool CQ2Faults::OnKillActive() {
    // The idle bit pauses the poll: the thread skips its passes until the next start.
    if (GetThread() != nullptr) {
        GetThread()->SetIdle();
    }
    return true;
}

void CQ2Faults::OnDestroy() {
    StopPoll();
}

void CQ2Faults::OnHartCmdDone(std::uintptr_t, std::intptr_t) {
    kv::ui::RunGuarded("Status poll", [this] { ReadStatus(false); });
}

void CQ2Faults::ReadStatus(bool showRows) {
    m_model.ReadStatus();
    const int tab = m_tabs->currentIndex() < 0 ? kActiveFaultsTab : m_tabs->currentIndex();
    // The Active Faults tab always lays its rows out again: they follow the set bits.
    ShowTab(tab, showRows || tab == kActiveFaultsTab);
}

void CQ2Faults::ShowTab(int tab, bool showRows) {
    const FaultTabLayout layout = m_model.Layout(tab);
    for (std::size_t n = 0; n < m_rows.size(); ++n) {
        Row& row = m_rows[n];
        if (n < layout.rows.size()) {
            const FaultRow& wanted = layout.rows[n];
            for (auto [lamp, lit] : {std::pair{row.current, wanted.currentLit},
                                     std::pair{row.history, wanted.historyLit}}) {
                if (lit) {
                    lamp->SetLitColor(FaultLampColour(wanted.colour));
                }
                lamp->SetLit(lit);
            }
            if (showRows) {
                row.name->setText(QString::fromStdString(wanted.name));
            }
        }
        if (showRows) {
            ShowRow(row, n < layout.rows.size());
        }
    }
    if (showRows) {
        ShowHeaders(layout);
    }
}

void CQ2Faults::ShowHeaders(const FaultTabLayout& layout) {
    for (int h = 0; h < static_cast<int>(m_headers.size()); ++h) {
        m_headers[h]->setVisible(h % kFaultColumns < layout.columns);
    }
    QLabel* first = m_headers[kFaultNoErrorHeader];
    first->setText(layout.noError ? QStringLiteral("No Error") : QStringLiteral("H"));
    if (layout.noError) {
        first->show();
    }
}

void CQ2Faults::ShowRow(Row& row, bool shown) {
    row.current->setVisible(shown);
    row.history->setVisible(shown);
    row.name->setVisible(shown);
}

void CQ2Faults::ClearFaults(bool all) {
    {
        const WaitCursor wait;
        m_model.ClearFaults(all);
    }
    ReadStatus(false);
}

void CQ2Faults::contextMenuEvent(QContextMenuEvent* event) {
    kv::pallas::ShowHelpMenu(*this, *event, FaultHelpText().c_str());
}

}  // namespace kv::jvp4000
