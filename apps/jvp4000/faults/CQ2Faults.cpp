/*
 * Shows the fault status as lamps on tabs and keeps it current with a background poll. Poll
 * notices, tab changes and the clear buttons all end in ReadStatus, which has the model copy the
 * status bytes and then has ShowTab put the model's layout into a fixed set of row widgets.
 * OnInitDialog prepares the poll, OnSetActive starts it, OnKillActive idles it and StopPoll ends
 * it. The widgets are made once in the constructor and afterwards only relabelled, lit, shown or
 * hidden.
 */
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
#include "status/FaultLampRows.h"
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
    // The colour constants carry no alpha byte; fromRgb ignores alpha and gives an opaque colour.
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
        // Headers 0 to 2 are "C" and 3 to 5 are "H". Each fault column takes three grid cells, so
        // header 4 lands in cell (4 % 3) * 3 + 1 = 4, right beside the "C" of the same column in
        // cell 3.
        grid->addWidget(m_headers[h], 0, (h % kFaultColumns) * kFaultCellsPerRow + (history ? 1 : 0));
    }
    kv::appkit::AddFaultLampRows(this, *grid, m_rows,
                                 {kFaultRowsPerColumn, kFaultCellsPerRow, kFaultColumns,
                                  "faultCurrent", "faultHistory", "faultName"});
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
    // Another tab means other names and another number of rows, so this path asks for the full
    // layout and not just the lamps.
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
        // The qualified name calls the base class's Stop directly; an unqualified call would go to
        // an override if there is one.
        thread->kv::devframework::WorkerThreadCore::Stop(kv::platform::kInfinite, true);
    }
    StopJob();
}

void CQ2Faults::OnInitDialog() {
    kv::appkit::HideFaultLampRows(m_rows, m_headers, FaultLampColour(kFaultLampUnlit),
                                  FaultLampColour(kFaultLampLit));
    std::vector<QString> captions;
    for (const char* caption : FaultTabCaptions()) {
        captions.push_back(QString::fromUtf8(caption));
    }
    // A tab's index is also the group number that the layout filters on, so the captions must go
    // in unsorted and without gaps.
    kv::appkit::FillFaultTabs(*m_tabs, captions, kActiveFaultsTab);
    PrepareCmdListPoll(kFaultPollCommands, kFaultPollPeriodMs);
}

void CQ2Faults::OnSetActive() {
    // The bytes already held are shown at once, so the page need not wait for the first poll pass.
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

// The lamps are enough here: a group tab's rows come from the fixed table and do not change with
// the status, and ReadStatus lays out the Active Faults tab by itself.
void CQ2Faults::OnHartCmdDone(std::uintptr_t, std::intptr_t) {
    kv::ui::RunGuarded("Status poll", [this] { ReadStatus(false); });
}

void CQ2Faults::ReadStatus(bool showRows) {
    m_model.ReadStatus();
    // QTabBar reports -1 while it has no tabs; that counts as the Active Faults tab.
    const int tab = m_tabs->currentIndex() < 0 ? kActiveFaultsTab : m_tabs->currentIndex();
    // The Active Faults tab always lays its rows out again: they follow the set bits.
    ShowTab(tab, showRows || tab == kActiveFaultsTab);
}

void CQ2Faults::ShowTab(int tab, bool showRows) {
    const FaultTabLayout layout = m_model.Layout(tab);
    // Widget n shows layout row n. Widgets past the end of the layout keep their old lamps and
    // name, and are only hidden, which happens when showRows is set.
    for (std::size_t n = 0; n < m_rows.size(); ++n) {
        kv::appkit::FaultLampRow& row = m_rows[n];
        if (n < layout.rows.size()) {
            const FaultRow& wanted = layout.rows[n];
            for (auto [lamp, lit] : {std::pair{row.current, wanted.currentLit},
                                     std::pair{row.history, wanted.historyLit}}) {
                // Both lamps of a row share the fault's class colour but follow their own bits.
                // The colour is set before lighting, and an unlit lamp keeps the colour it last
                // had.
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
            row.Show(n < layout.rows.size());
        }
    }
    if (showRows) {
        ShowHeaders(layout);
    }
}

void CQ2Faults::ShowHeaders(const FaultTabLayout& layout) {
    for (int h = 0; h < static_cast<int>(m_headers.size()); ++h) {
        // The remainder pairs each "C" with its "H": with two columns in use, headers 0, 1, 3 and
        // 4 show.
        m_headers[h]->setVisible(h % kFaultColumns < layout.columns);
    }
    QLabel* first = m_headers[kFaultNoErrorHeader];
    // The label keeps its text between tabs, so "H" has to be put back. With no error there are
    // zero columns and the loop has just hidden all the headers, so this one must be shown after
    // it.
    first->setText(layout.noError ? QStringLiteral("No Error") : QStringLiteral("H"));
    if (layout.noError) {
        first->show();
    }
}

void CQ2Faults::ClearFaults(bool all) {
    {
        const WaitCursor wait;
        m_model.ClearFaults(all);
    }
    // The status is copied again whatever ClearFaults returned, so the lamps follow the variables
    // as they now stand.
    ReadStatus(false);
}

void CQ2Faults::contextMenuEvent(QContextMenuEvent* event) {
    // The temporary string lives until the call returns, so the pointer is valid only during
    // ShowHelpMenu.
    kv::pallas::ShowHelpMenu(*this, *event, FaultHelpText().c_str());
}

}  // namespace kv::jvp4000
