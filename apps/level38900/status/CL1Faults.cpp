/*
 * Shows the transmitter's fault lamps and fail-direction controls and passes the user's actions to
 * the faults model. BuildLayout creates the widgets and connects their signals; OnInitDialog then
 * fills the tabs, prepares the poll and initialises the model, in that order. While the page is
 * active, a finished poll reaches OnHartCmdDone, which has the model refresh. The model answers
 * through the host methods: ShowFaultView paints rows and headers, ShowControls sets the buttons
 * and radios. m_initialised keeps tab signals from the model until set-up is complete.
 */
#include "status/CL1Faults.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QVBoxLayout>

#include "dialogs/HartValueControls.h"
#include "kv/platform/Clock.h"
#include "kv/rc/ProgramTexts.h"
#include "maintenance/DeviceValues.h"
#include "sheet/LevelPages.h"
#include "sheet/LevelSheet.h"
#include "status/FaultLampRows.h"
#include "ui/ColorRef.h"
#include "ui/ExceptionBoundary.h"
#include "ui/IndicatorLamp.h"
#include "ui/LabelControl.h"
#include "workers/HartCmdPair.h"

namespace kv::level38900 {

namespace {

// The layout and the header limits belong together: three columns of 12 give the 36 rows of
// kFaultRows, and the second and third header pairs appear from rows 13 and 25, the first row of
// each further column. A change here needs the matching change in kSecondHeaderRows and
// kThirdHeaderRows.
constexpr int kRowsPerColumn = 12;
constexpr int kCellsPerRow = 3;
constexpr int kHeaderColumns = 3;
constexpr std::uint32_t kStatusBadgeColour = 0xFF0000;
constexpr double kStatusBadgeSize = 1.5;
constexpr int kFaultPollCmd = 136;
constexpr HartCmdPair kFaultPollList[] = {{kFaultPollCmd, -1}, {0, 0}};

QString Utf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

CL1Faults::CL1Faults(LevelFaultsSheet sheet, QWidget* parent)
    : PropertyPage(QStringLiteral("Status"), parent), m_sheet(std::move(sheet)) {
    setObjectName(QStringLiteral("levelStatusPage"));
    BuildLayout();
}

CL1Faults::~CL1Faults() {
    // The pass reads the page's block: the job goes before the members do.
    StopJob();
}

void CL1Faults::BuildLayout() {
    m_tabs = new QTabBar(this);
    m_tabs->setObjectName(QStringLiteral("faultTabs"));
    auto* grid = new QGridLayout;
    for (int h = 0; h < static_cast<int>(m_headers.size()); ++h) {
        const bool his = h % 2 == 1;
        m_headers[h] = new QLabel(his ? QStringLiteral("HIS") : QStringLiteral("CUR"), this);
        m_headers[h]->setObjectName(QStringLiteral("faultHeader%1").arg(h));
        // Even headers are CUR and odd ones HIS, a pair for each column. Header 3 is the HIS of
        // the second column: (3 / 2) * 3 + 1 puts it in grid column 4.
        grid->addWidget(m_headers[h], 0, (h / 2) * kCellsPerRow + (his ? 1 : 0));
    }
    kv::appkit::AddFaultLampRows(this, *grid, m_rows,
                                 {kRowsPerColumn, kCellsPerRow, kHeaderColumns, "faultCur",
                                  "faultHis", "faultLabel"});
    m_clearCurrent = new QPushButton(QStringLiteral("Clear &Current Faults"), this);
    m_clearAll = new QPushButton(QStringLiteral("Clear &All Faults"), this);
    m_faultNumber = new QLineEdit(this);
    m_clearFault = new QPushButton(QStringLiteral("Clear &Fault"), this);
    m_clearCurrent->setObjectName(QStringLiteral("clearCurrentFaults"));
    m_clearAll->setObjectName(QStringLiteral("clearAllFaults"));
    m_faultNumber->setObjectName(QStringLiteral("faultNumber"));
    m_clearFault->setObjectName(QStringLiteral("clearFault"));
    m_faultNumber->setMaximumWidth(60);
    m_failGroup = new QGroupBox(this);
    m_failGroup->setObjectName(QStringLiteral("failDirection"));
    m_failHigh = new QRadioButton(QStringLiteral("Fail High"), m_failGroup);
    m_failLow = new QRadioButton(QStringLiteral("Fail Low"), m_failGroup);
    m_recommended = new QLabel(QStringLiteral("(recommended)"), m_failGroup);
    m_set = new QPushButton(QStringLiteral("&Set"), m_failGroup);
    m_failHigh->setObjectName(QStringLiteral("failHigh"));
    m_failLow->setObjectName(QStringLiteral("failLow"));
    m_recommended->setObjectName(QStringLiteral("recommended"));
    m_set->setObjectName(QStringLiteral("setFailDirection"));
    auto* failLayout = new QHBoxLayout(m_failGroup);
    failLayout->addWidget(m_failHigh);
    failLayout->addWidget(m_failLow);
    failLayout->addWidget(m_recommended);
    failLayout->addStretch();
    failLayout->addWidget(m_set);
    m_badge = new kv::ui::LabelControl(this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_clearCurrent);
    buttons->addWidget(m_clearAll);
    buttons->addSpacing(12);
    buttons->addWidget(m_faultNumber);
    buttons->addWidget(m_clearFault);
    buttons->addStretch();
    buttons->addWidget(m_badge);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addLayout(grid);
    layout->addWidget(m_failGroup);
    layout->addStretch();
    layout->addLayout(buttons);

    // Turns a model method into a slot that runs inside the exception boundary. The inner lambda
    // copies the text pointer and the method pointer, because the connection outlives this local
    // helper.
    const auto guarded = [this](const char* what, void (LevelFaultsModel::*call)()) {
        return [this, what, call] { kv::ui::RunGuarded(what, [this, call] { (m_model.*call)(); }); };
    };
    connect(m_clearCurrent, &QPushButton::clicked, this,
            guarded("Clear Current Faults", &LevelFaultsModel::OnClearCurrentFaults));
    connect(m_clearAll, &QPushButton::clicked, this,
            guarded("Clear All Faults", &LevelFaultsModel::OnClearAllFaults));
    connect(m_clearFault, &QPushButton::clicked, this,
            guarded("Clear Fault", &LevelFaultsModel::OnClearFault));
    connect(m_failHigh, &QRadioButton::clicked, this,
            guarded("Fail High", &LevelFaultsModel::OnFailHigh));
    connect(m_failLow, &QRadioButton::clicked, this,
            guarded("Fail Low", &LevelFaultsModel::OnFailLow));
    connect(m_set, &QPushButton::clicked, this, guarded("Set", &LevelFaultsModel::OnSet));
    // textEdited reports only the user's typing, not setText, so text written by the program does
    // not start another exchange.
    connect(m_faultNumber, &QLineEdit::textEdited, this, [this] {
        kv::ui::RunGuarded("Fault Number", [this] { OnFaultNumberChange(); });
    });
    // QTabBar also emits currentChanged when it receives its first tab. The flag drops the signals
    // of OnInitDialog's filling, which come before the model is initialised.
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int tab) {
        if (m_initialised) {
            kv::ui::RunGuarded("Status tab", [this, tab] { m_model.SelectTab(tab); });
        }
    });
}

void CL1Faults::OnInitDialog() {
    m_badge->SetColor(kv::ui::ColorFromColorRef(kStatusBadgeColour));
    m_badge->SetSizeFactor(kStatusBadgeSize);
    m_badge->SetCaption(QStringLiteral("38900"));
    kv::appkit::HideFaultLampRows(m_rows, m_headers, kv::ui::ColorFromColorRef(kFaultLampUnlit),
                                  kv::ui::ColorFromColorRef(kFaultLampLit));
    std::vector<QString> captions;
    for (const FaultTabInfo& tab : FaultTabTable()) {
        captions.push_back(QString::fromUtf8(tab.title));
    }
    kv::appkit::FillFaultTabs(*m_tabs, captions, kActiveFaultsTab);
    // Only prepares the poll; OnSetActive starts it.
    PrepareCmdListPoll(kFaultPollList, kFaultPollPeriodMs);
    m_model.Initialise();
    // Set last: from here on tab changes reach the model and SelectedTab stops answering -1.
    m_initialised = true;
}

// Refreshes before the job restarts, so the page does not wait for the first poll to be brought up
// to date. Editing is decided anew at each activation, since the device mode may have changed
// while another page was in front; only mode 0 allows it.
void CL1Faults::OnSetActive() {
    m_model.RefreshStatus(true);
    RestartJob();
    m_model.EnableEditing(kv::pallas::DeviceByte("Device Mode") == 0);
}

// Returning true lets the page be left at once. The stop is only requested here, so the worker's
// pass may still be running afterwards; OnDestroy and the destructor use StopJob before the page's
// data goes.
bool CL1Faults::OnKillActive() {
    GetThread()->Stop(0, false);
    return true;
}

void CL1Faults::OnDestroy() {
    StopJob();
}

void CL1Faults::BuildPageMenu(QMenu& tools) {
    // The sheet's own entries are taken out first, so that Reset can be placed ahead of them when
    // they are added again below.
    const SheetMenuActions sheet = TakeSheetActions(tools);
    QAction* reset = tools.addAction(Utf8(kv::rc::ProgramText("sCL5_33")), this, [this] {
        kv::ui::RunGuarded("Reset", [this] {
            if (m_sheet.reset) {
                m_sheet.reset();
            }
        });
    });
    // The mode is read when the menu is built. The test is the opposite of the one in OnSetActive:
    // where editing is allowed, Reset is greyed.
    reset->setEnabled(kv::pallas::DeviceByte("Device Mode") != 0);
    tools.addSeparator();
    AddSheetAction(tools, sheet.reportSetup);
    AddSheetAction(tools, sheet.report);
    AddTrendAndHelp(tools, sheet);
}

void CL1Faults::contextMenuEvent(QContextMenuEvent* event) {
    // The same entries as the sheet's Tools menu, at the click point.
    ShowPageContextMenu(this, *event);
}

void CL1Faults::OnHartCmdDone(std::uintptr_t, std::intptr_t) {
    kv::ui::RunGuarded("Status live values", [this] { m_model.RefreshStatus(false); });
}

int CL1Faults::SelectedTab() const {
    return m_initialised ? m_model.SelectedTab() : -1;
}

void CL1Faults::SetWaitCursor(bool on) {
    m_waitCursors.Set(on);
}

int CL1Faults::AskDevicePassword(std::uint8_t lockMask) {
    return m_sheet.askDevicePassword ? m_sheet.askDevicePassword(lockMask) : 1;
}

bool CL1Faults::CommunicationLost() {
    // Without a callback from the sheet, the connection counts as present.
    return m_sheet.communicationLost && m_sheet.communicationLost();
}

// Paints the view by position: entry r goes to lamp row r, and the view's limit of kFaultRows
// keeps the index inside m_rows. A view that is not full changes lamps only, so it must hold the
// same rows in the same order as the last full one; otherwise the lamps would stand beside the
// wrong labels.
void CL1Faults::ShowFaultView(int, const FaultTabView& view) {
    for (std::size_t r = 0; r < view.rows.size(); ++r) {
        kv::appkit::FaultLampRow& row = m_rows[r];
        const FaultRowView& shown = view.rows[r];
        row.current->SetLit(shown.curLit);
        row.history->SetLit(shown.hisLit);
        if (view.full) {
            row.name->setText(Utf8(shown.label));
            row.Show(shown.shown);
        }
    }
    if (!view.full) {
        return;
    }
    // Rows left over from a longer tab are hidden. With 16 entries, rows 16 to 35 go, and two
    // header pairs keep headers 0 to 3 visible.
    for (std::size_t r = view.rows.size(); r < m_rows.size(); ++r) {
        m_rows[r].Show(false);
    }
    for (int h = 0; h < static_cast<int>(m_headers.size()); ++h) {
        m_headers[h]->setVisible(h / 2 < view.headerPairs);
    }
    // The first HIS header doubles as the "No Error" text. An empty active view has no header
    // pairs, so the loop above has just hidden this label; it must be shown again after the loop.
    // The text is set both ways, because a later tab needs "HIS" back.
    m_headers[1]->setText(view.noError ? QStringLiteral("No Error") : QStringLiteral("HIS"));
    m_headers[1]->setVisible(view.noError || view.headerPairs > 0);
}

void CL1Faults::ShowControls(const LevelFaultsControls& controls) {
    m_clearCurrent->setEnabled(controls.clearButtonsEnabled);
    m_clearAll->setEnabled(controls.clearButtonsEnabled);
    m_clearFault->setVisible(controls.clearFaultShown);
    m_faultNumber->setVisible(controls.clearFaultShown);
    m_clearFault->setEnabled(controls.clearFaultEnabled);
    m_failGroup->setVisible(controls.userFaultShown);
    m_recommended->setVisible(controls.recommendedShown);
    m_failHigh->setEnabled(controls.radiosEnabled);
    m_failLow->setEnabled(controls.radiosEnabled);
    m_recommended->setEnabled(controls.radiosEnabled);
    m_set->setEnabled(controls.setEnabled);
    // setChecked does not emit clicked, so showing the model's selection does not call OnFailHigh
    // or OnFailLow again. The radios share a parent, which makes them exclusive: checking Fail Low
    // clears Fail High.
    m_failHigh->setChecked(controls.selection == kSelectFailHigh);
    m_failLow->setChecked(controls.selection == kSelectFailLow);
}

// Stores the typed number in the device variable first and then tells the model what was stored.
// The store flag is raised for this one exchange only.
void CL1Faults::OnFaultNumberChange() {
    kv::appkit::LineEditValue edit(*m_faultNumber);
    m_exchange.store = 1;
    const bool stored = m_exchange.Exchange(kv::appkit::ExchangeDirection::Save,
                                            {&edit, "Fault Number", LevelValueKind::Edit});
    m_exchange.store = 0;
    // A number that could not be stored leaves the previous one in "Fault Number": Clear Fault
    // must not clear that one.
    m_model.SetLastFaultNumber(stored ? kv::pallas::DeviceByte("Fault Number") : 0);
}

}  // namespace kv::level38900
