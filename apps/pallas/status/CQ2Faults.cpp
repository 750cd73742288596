/*
 * Shows the status bits of the selected tab in a fixed grid of slots and runs the model's periodic
 * refresh. The slots are created once and reused by every tab: LayoutCurrentTab gets the wanted
 * state of each slot from LayoutStatusTab and applies it to the lamps and labels. A tab change or
 * an activation asks for a full layout. OnInitDialog hides the slots and selects the first tab
 * silently, and OnSetActive then makes the tab visible. Once the page is left, m_inactive drops
 * any further tick.
 */
#include "status/CQ2Faults.h"

#include <QContextMenuEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QTabBar>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <utility>

#include "kv/rc/ProgramTexts.h"
#include "startup/PallasCommon.h"
#include "status/PageValues.h"
#include "status/StatusPageMenu.h"
#include "ui/IndicatorLamp.h"

namespace kv::pallas {

namespace {

constexpr int kSlotRows = 12;
constexpr int kSlotColumns = 3;
// Grid columns for one slot: lamp, second lamp, label. The three slot columns therefore span nine
// grid columns.
constexpr int kCellsPerSlot = 3;
constexpr int kHeadingColumns = 3;
// This heading doubles as the place where LayoutCurrentTab writes "No Error".
constexpr int kNoErrorHeading = 3;  // the first "H" heading
constexpr char kNoError[] = "No Error";

std::string HelpText() {
    return std::string(kv::rc::ProgramText("sCL5_23"));
}

}  // namespace

CQ2Faults::CQ2Faults(std::function<std::uint8_t()> offlineDeviceStatus)
    : kv::ui::PropertyPage(QStringLiteral("Status")),
      m_model(std::make_unique<StatusModel>(*this, std::move(offlineDeviceStatus))),
      m_tabs(new QTabBar(this)),
      m_counter(new QLabel(QStringLiteral("0"), this)) {
    setObjectName(QStringLiteral("statusPage"));
    m_tabs->setObjectName(QStringLiteral("statusTabs"));
    auto* grid = new QGridLayout;
    for (int h = 0; h < static_cast<int>(m_headings.size()); ++h) {
        m_headings[h] =
            new QLabel(h < kHeadingColumns ? QStringLiteral("C") : QStringLiteral("H"), this);
        m_headings[h]->setObjectName(QStringLiteral("statusHeading%1").arg(h));
        const int column = h % kHeadingColumns;
        // A "C" goes over the lamp and an "H" over the second lamp of the same slot column:
        // heading 4 has column 1 and lands in grid column 1 * 3 + 1 = 4.
        grid->addWidget(m_headings[h], 0, column * kCellsPerSlot + (h < kHeadingColumns ? 0 : 1));
    }
    for (int k = 0; k < kStatusSlots; ++k) {
        Slot& slot = m_slots[k];
        slot.lamp = new kv::ui::IndicatorLamp(this);
        slot.secondLamp = new kv::ui::IndicatorLamp(this);
        slot.label = new QLabel(QStringLiteral("Fault1"), this);
        slot.lamp->setObjectName(QStringLiteral("statusLamp%1").arg(k));
        slot.secondLamp->setObjectName(QStringLiteral("statusSecondLamp%1").arg(k));
        slot.label->setObjectName(QStringLiteral("statusLabel%1").arg(k));
        // Slots run down a column first, and row 0 is kept for the headings. Slot 14 gets row 1 +
        // 14 % 12 = 3 and column 14 / 12 * 3 = 3, so its lamps sit in columns 3 and 4 and its
        // label in 5.
        const int row = 1 + k % kSlotRows;
        const int column = (k / kSlotRows) * kCellsPerSlot;
        grid->addWidget(slot.lamp, row, column);
        grid->addWidget(slot.secondLamp, row, column + 1);
        grid->addWidget(slot.label, row, column + 2);
    }
    // Only the label columns, 2, 5 and 8, take up spare width, which keeps the lamps next to their
    // texts.
    for (int c = 0; c < kSlotColumns; ++c) {
        grid->setColumnStretch(c * kCellsPerSlot + 2, 1);
    }
    // The page asks for the same room on every tab, and before it is first shown (the sheet
    // opens at its size): the tabs are there from the start, and each label is as wide as the
    // longest bit name of any tab.
    for (const char* caption : StatusTabCaptions()) {
        m_tabs->addTab(QString::fromUtf8(caption));
    }
    int widest = 0;
    for (const StatusBitRow& row : StatusBitRows()) {
        if (row.text != nullptr) {
            widest = std::max(widest, m_slots[0].label->fontMetrics().horizontalAdvance(
                                          QString::fromUtf8(row.text)));
        }
    }
    for (Slot& slot : m_slots) {
        slot.label->setMinimumWidth(widest);
    }
    m_counter->setObjectName(QStringLiteral("configChangeCount"));
    m_counter->setAlignment(Qt::AlignCenter);
    auto* counterRow = new QHBoxLayout;
    counterRow->addStretch();
    counterRow->addWidget(new QLabel(QStringLiteral("Configure Change Count"), this));
    counterRow->addWidget(m_counter);
    counterRow->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addLayout(grid);
    layout->addStretch();
    layout->addLayout(counterRow);
    // Connected after the tabs were added: the first addTab changes the current index and would
    // otherwise run a layout in the middle of construction.
    connect(m_tabs, &QTabBar::currentChanged, this, [this] { LayoutCurrentTab(true); });
}

CQ2Faults::~CQ2Faults() = default;

void CQ2Faults::OnInitDialog() {
    for (Slot& slot : m_slots) {
        for (kv::ui::IndicatorLamp* lamp : {slot.lamp, slot.secondLamp}) {
            lamp->SetUnlitColor(Colour(kStatusLampUnlit));
            lamp->SetLitColor(Colour(kStatusLampLit));
        }
        ShowSlot(slot, false);
    }
    for (QLabel* heading : m_headings) {
        heading->hide();
    }
    // Removing and adding tabs moves the current index, and each move would run a full layout. The
    // blocker lasts to the end of the function, so it silences setCurrentIndex too.
    const QSignalBlocker quiet(m_tabs);
    while (m_tabs->count() > 0) {
        m_tabs->removeTab(0);
    }
    for (const char* caption : StatusTabCaptions()) {
        m_tabs->addTab(QString::fromUtf8(caption));
    }
    m_tabs->setCurrentIndex(kActiveFaultsTab);
    SetTimer(kStatusRefreshTimer, std::chrono::milliseconds{kStatusRefreshPeriodMs});
    m_counter->setText(QStringLiteral("0"));
}

void CQ2Faults::OnSetActive() {
    SetTimer(kStatusRefreshTimer, std::chrono::milliseconds{kStatusRefreshPeriodMs});
    // OnInitDialog left every slot hidden, so only a full pass brings the tab's lamps and labels
    // into view.
    LayoutCurrentTab(true);
    m_inactive = false;
}

bool CQ2Faults::OnKillActive() {
    // Stopping the timer alone would not be enough, since OnRefreshTimer can also be called
    // directly; the flag makes OnTimer ignore that call as well.
    m_inactive = true;
    KillTimer(kStatusRefreshTimer);
    return true;
}

void CQ2Faults::OnDestroy() {
    KillTimer(kStatusRefreshTimer);
}

void CQ2Faults::OnTimer(int id) {
    if (m_inactive || id != kStatusRefreshTimer) {
        return;
    }
    m_model->Refresh();
}

void CQ2Faults::ShowSlot(Slot& slot, bool shown) {
    slot.lamp->setVisible(shown);
    slot.label->setVisible(shown);
    // The second lamp stays hidden even when the slot is shown.
    slot.secondLamp->hide();
}

// With fullMode false, tabs other than kActiveFaultsTab only have the lamps of their taken slots
// updated; labels, visibility and headings stay as the last full pass left them.
void CQ2Faults::LayoutCurrentTab(bool fullMode) {
    // QTabBar reports -1 when it has no tabs; that case is treated as the active faults tab.
    const int tab = m_tabs->currentIndex() < 0 ? kActiveFaultsTab : m_tabs->currentIndex();
    const StatusTabLayout layout = LayoutStatusTab(tab, m_model->Shown());
    // Tab 0 is laid out in full whatever the mode: its slots follow the set bits.
    const bool full = fullMode || tab == kActiveFaultsTab;
    for (std::size_t k = 0; k < m_slots.size(); ++k) {
        Slot& slot = m_slots[k];
        const StatusSlot& wanted = layout.cells[k];
        if (wanted.taken) {
            // An unlit lamp does not show its lit colour, so the colour is set only when the lamp
            // is about to light.
            if (wanted.lit) {
                slot.lamp->SetLitColor(Colour(wanted.colour));
            }
            slot.lamp->SetLit(wanted.lit);
        }
        if (full) {
            ShowSlot(slot, wanted.taken);
            if (wanted.taken) {
                slot.label->setText(QString::fromUtf8(wanted.text.c_str()));
            }
        }
    }
    QLabel* noError = m_headings[kNoErrorHeading];
    if (tab == kActiveFaultsTab) {
        // When there is something to report the text is emptied, not the label hidden.
        noError->setText(layout.noError ? QString::fromUtf8(kNoError) : QString());
        if (layout.noError) {
            noError->show();
            // Leaves "No Error" as the only heading on view.
            for (QLabel* heading : m_headings) {
                heading->setVisible(heading == noError);
            }
        }
    } else if (fullMode) {
        for (QLabel* heading : m_headings) {
            heading->hide();
        }
    }
}

void CQ2Faults::ShowChangeCount(int count) {
    m_counter->setText(QString::number(count));
}

void CQ2Faults::BuildToolsMenu(QMenu& tools) {
    BuildHelpMenu(tools, *this, HelpText().c_str());
}

void CQ2Faults::contextMenuEvent(QContextMenuEvent* event) {
    ShowHelpMenu(*this, *event, HelpText().c_str());
}

}  // namespace kv::pallas
