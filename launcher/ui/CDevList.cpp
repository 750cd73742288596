/*
 * Runs the page that lists the devices of the HART line and starts commands on the selected one.
 * The rows live in m_rows, filled from a list file or by a scan; ShowRows() copies them into the
 * grid, whose row numbers are one lower than those of m_rows. A scan sets up m_connection where
 * the settings ask for one and runs in a modal dialog, while devices reported on the scan thread
 * are queued to the UI thread as new rows. Commands that work on the line or a device ask
 * Refused() first and then fetch the process's HART server, ending quietly if there is none. The
 * selected row's texts also go to the shared multiplexer parameters, through GetDeviceRow().
 */
#include "ui/CDevList.h"

#include <QAction>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSocketNotifier>
#include <QTableWidget>
#include <QVBoxLayout>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>

#include "connections/CHartConnection.h"
#include "connections/CHartSvrConnection.h"
#include "connections/CKvDelegateDeviceUpdate.h"
#include "connections/CKvDelegateOpcDeviceUpdate.h"
#include "connections/CMuxConnection.h"
#include "connections/CreateMuxHandler.h"
#include "connections/LauncherMuxHandler.h"
#include "connections/MuxParameters.h"
#include "core/BoundRowTexts.h"
#include "core/BurstModeControl.h"
#include "core/DecimalText.h"
#include "core/DeviceApplicationStarter.h"
#include "core/DeviceCommandLine.h"
#include "core/DeviceListFile.h"
#include "core/HartLine.h"
#include "core/LauncherDeviceNames.h"
#include "core/LauncherSettings.h"
#include "core/LauncherTexts.h"
#include "io/ProcessHartIO.h"
#include "kv/hartio/CmdCtrlBlock.h"
#include "kv/hartio/IKVHartIO.h"
#include "kv/platform/DebugOutput.h"
#include "kv/platform/KvComError.h"
#include "kv/platform/Notifier.h"
#include "kv/platform/Paths.h"
#include "ui/CBurst.h"
#include "ui/CDevStop.h"
#include "ui/CDeviceAddress.h"
#include "ui/CInput.h"
#include "ui/CMainSheet.h"
#include "ui/CMuxSetup.h"
#include "ui/COptions.h"
#include "ui/ColorRef.h"
#include "ui/ExceptionBoundary.h"
#include "ui/LabelControl.h"
#include "ui/LauncherLook.h"
#include "ui/ModalRunner.h"
#include "ui/QtNotifier.h"

using kv::launcher::DeviceRow;
using kv::launcher::GuardedCommand;
using kv::launcher::LineMode;
using kv::launcher::LauncherText;
namespace text = kv::launcher::text;

namespace {

using kv::launcher::kProductBlue;
using kv::launcher::kProductLabelSize;
using kv::launcher::kTrademarkLabelSize;
using kv::launcher::LauncherQText;

// Column widths are kept in twips so that they follow the screen's resolution: at 96 dots per inch
// the 1700 twips of the tag column become 1700 * 96 / 1440 = 113 pixels.
constexpr double kTwipsPerInch = 1440.0;
constexpr int kFindScrollRows = 10;
constexpr int kRowPadding = 6;
constexpr int kDeviceResetHartCommand = 42;  // to the multiplexer itself

struct Column {
    int twips;
    const char* header;  // text symbol, null for none
};

// Columns 1 to 6 must stand in the order in which ShowRows() lists the texts of a row. The first
// and last columns are narrow margins without header or text.
constexpr std::array<Column, CDevList::kColumns> kGridColumns = {{
    {20, nullptr},
    {1700, text::kTagHeader},
    {2800, text::kDescriptorHeader},
    {1800, text::kAddressHeader},
    {800, text::kManufacturerHeader},
    {1000, text::kDeviceTypeHeader},
    {1200, text::kDeviceIdHeader},
    {200, nullptr},
}};

struct ContextMenuItem {
    int command;  // 0: separator
    const char* textSymbol;
};

// The entries in menu order. BuildContextMenu() turns command 0 into a separator, so a real
// command cannot have that number.
constexpr ContextMenuItem kContextItems[] = {
    {kv::launcher::kSetOptionsCommand, text::kSetOptionsItem},
    {0, nullptr},
    {kv::launcher::kMuxSetupCommand, text::kMuxSetupItem},
    {kv::launcher::kMuxResetCommand, text::kMuxResetItem},
    {0, nullptr},
    {kv::launcher::kBurstModeCommand, text::kBurstModeItem},
};

// The wait cursor for the length of a command.
class WaitCursor {
public:
    // Qt keeps override cursors on a stack, so each set needs exactly one restore. Tying the pair
    // to an object's life restores the cursor on early returns and exceptions too, and a copy
    // would restore once too often.
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace

// Creates and connects the widgets; captions, colours and column widths follow in OnInitDialog().
// The handlers are wrapped in Guarded() because an exception must not travel through Qt's signal
// delivery, and several of them make calls checked by KvThrowIfFailed().
CDevList::CDevList(kv::launcher::LauncherSettings& settings, CMainSheet* sheet)
    : PropertyPage(QStringLiteral("Connected Devices"), sheet),
      m_settings(settings),
      m_mainSheet(sheet),
      m_productLabel(new kv::ui::LabelControl(this)),
      m_trademarkLabel(new kv::ui::LabelControl(this)),
      m_grid(new QTableWidget(kInitialGridRows - 1, kColumns, this)),
      m_findButton(new QPushButton(tr("Find by Tag"), this)),
      m_reScanButton(new QPushButton(tr("Re-Scan"), this)),
      m_selectButton(new QPushButton(tr("Select"), this)) {
    setObjectName(QStringLiteral("devListPage"));
    m_productLabel->setObjectName(QStringLiteral("productLabel"));
    m_trademarkLabel->setObjectName(QStringLiteral("trademarkLabel"));
    m_grid->setObjectName(QStringLiteral("deviceGrid"));
    m_findButton->setObjectName(QStringLiteral("findByTagButton"));
    m_reScanButton->setObjectName(QStringLiteral("reScanButton"));
    m_selectButton->setObjectName(QStringLiteral("selectButton"));

    auto* labels = new QHBoxLayout;
    labels->addWidget(m_productLabel);
    labels->addWidget(m_trademarkLabel, 0, Qt::AlignTop);
    labels->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_selectButton);
    buttons->addWidget(m_findButton);
    buttons->addWidget(m_reScanButton);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(labels);
    layout->addWidget(m_grid, 1);
    layout->addLayout(buttons);

    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->hide();
    // Rows as tight as a list of devices reads well: more of a multidrop line at one glance.
    m_grid->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + kRowPadding);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_findButton, &QPushButton::clicked, this,
            kv::ui::Guarded("Find by Tag", [this] { OnFindByTag(); }));
    connect(m_reScanButton, &QPushButton::clicked, this,
            kv::ui::Guarded("Re-Scan", [this] { ScanDevices(); }));
    connect(m_selectButton, &QPushButton::clicked, this,
            kv::ui::Guarded("Select", [this] { StartDeviceApplication(); }));
    connect(m_grid, &QTableWidget::cellDoubleClicked, this,
            kv::ui::Guarded("Select", [this] { StartDeviceApplication(); }));
    connect(m_grid, &QTableWidget::itemSelectionChanged, this,
            kv::ui::Guarded("Device list", [this] { OnGridSelChange(); }));
    connect(m_grid, &QWidget::customContextMenuRequested, this,
            kv::ui::Guarded("Device list menu",
                            [this](const QPoint& position) { OnGridContextMenu(position); }));
    ShowRows();
}

CDevList::~CDevList() = default;

// Finishes the look of the page and then fills the list: from the list file if one is set, in use
// and can be opened, otherwise by asking the sheet for a scan.
void CDevList::OnInitDialog() {
    PropertyPage::OnInitDialog();
    for (kv::ui::LabelControl* label : {m_productLabel, m_trademarkLabel}) {
        label->SetColor(kv::ui::ColorFromColorRef(kProductBlue));
    }
    m_productLabel->SetSizeFactor(kProductLabelSize);
    m_productLabel->SetCaption(QStringLiteral("Orlent"));
    m_trademarkLabel->SetSizeFactor(kTrademarkLabelSize);
    m_trademarkLabel->SetCaption(QStringLiteral("TM"));
    const double pixelsPerTwip = logicalDpiX() / kTwipsPerInch;
    for (int c = 0; c < kColumns; ++c) {
        const Column& column = kGridColumns[static_cast<std::size_t>(c)];
        m_grid->setColumnWidth(c, static_cast<int>(column.twips * pixelsPerTwip));
        m_grid->setHorizontalHeaderItem(
            c, new QTableWidgetItem(column.header != nullptr ? LauncherQText(column.header)
                                                             : QString()));
    }
    m_grid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Needs the header texts and designed widths set above, since it compares the two and widens
    // where a header does not fit.
    FitColumns();

    // Clears the flag in the shared settings, not just for this call, so the list file stays out
    // of use until something sets it again.
    if (m_settings.lineMode == LineMode::Offline) {
        m_settings.useDeviceListFile = false;
    }
    // ReadListFile() is false only when the file cannot be opened. A file with a bad line still
    // counts as read: the user gets a message and the page shows what is in m_rows, without a
    // scan.
    if (!m_settings.deviceListFile.empty() && m_settings.useDeviceListFile &&
        ReadListFile(m_settings.deviceListFile)) {
        SelectGridRow(1);
        return;
    }
    // The sheet runs it once the line is open.
    m_mainSheet->OnReScan();
}

// The Tools menu follows this page: it is enabled here and disabled again in OnKillActive().
void CDevList::OnSetActive() {
    EnableToolsMenu(true);
}

bool CDevList::OnKillActive() {
    EnableToolsMenu(false);
    return true;
}

void CDevList::EnableToolsMenu(bool enable) {
    // Before the sheet is initialised it has no menu yet; it builds it for its first page.
    if (m_mainSheet->Initialised() && m_mainSheet->ToolsMenu() != nullptr) {
        m_mainSheet->ToolsMenu()->setEnabled(enable);
    }
}

// Passing the page's window token ties the box to this window. The result is the button pressed,
// which OfferToSave() compares with IDOK.
int CDevList::Box(const std::string& text, unsigned type) const {
    return kv::platform::GetNotifier().MessageBox(text, m_settings.productTitle, type,
                                                  kv::ui::QtNotifier::WindowToken(this));
}

// Offline the answer is false even while started programs run, so they do not count as a reason
// for GuardRefusal() then.
bool CDevList::IsDeviceModuleRunning() {
    return m_settings.lineMode != LineMode::Offline && m_processes.AnyRunning();
}

// True means that the command must stop and that the user has already been told why. The user's
// level is checked first, and the running programs and HART server mode only if the level allows
// the command, so one message at most appears.
bool CDevList::Refused(GuardedCommand command) {
    // The menus grey what the user's level refuses; the handlers refuse it all the same.
    std::optional<std::string> refusal = kv::launcher::LevelRefusal(command, m_settings);
    if (!refusal) {
        refusal = kv::launcher::GuardRefusal(command, IsDeviceModuleRunning(),
                                             m_settings.hartServerMode);
    }
    if (refusal) {
        Box(*refusal, MB_OK);
    }
    return refusal.has_value();
}

void CDevList::SetBurstSeen(bool burst) {
    m_settings.burstSeen = burst;
}

// ---- rows and grid

void CDevList::AddDevice(kv::launcher::RowKind kind, const kv::launcher::RowAddress& address,
                         std::string_view tag, std::string_view descriptor,
                         std::string_view manufacturer, std::string_view deviceType,
                         std::uint32_t deviceId) {
    // The grid is redrawn only if the model returns true. During a scan this runs from the event
    // loop of the modal scan dialog, so devices show up one by one.
    if (m_rows.AddDevice(kind, address, tag, descriptor, manufacturer, deviceType, deviceId)) {
        ShowRows();
    }
}

void CDevList::AddDeviceRow(DeviceRow row) {
    if (m_rows.AddDeviceRow(std::move(row))) {
        ShowRows();
    }
}

void CDevList::FitColumns() {
    // The designed widths are the least; a text that needs more widens its column, so no
    // manufacturer name or tag is cut.
    // QTableView hides the view's public size hint; the item view's is the same function.
    const QAbstractItemView& view = *m_grid;
    // Room for the vertical scroll bar is counted even while it is hidden, so that its appearance
    // in a long list does not cover part of the last column.
    int gridWidth = 2 * m_grid->frameWidth() + m_grid->verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < kColumns; ++c) {
        const int wanted =
            std::max(view.sizeHintForColumn(c), m_grid->horizontalHeader()->sectionSizeHint(c));
        // Columns grow but do not shrink: one of 113 pixels that needs 150 for a long tag stays at
        // 150 when the next list has shorter texts.
        if (m_grid->columnWidth(c) < wanted) {
            m_grid->setColumnWidth(c, wanted);
        }
        gridWidth += m_grid->columnWidth(c);
    }
    // Wide enough for every column, so the sheet grows to show the device ids.
    m_grid->setMinimumWidth(gridWidth);
}

// Rebuilds the whole grid from m_rows. It has to follow each change of the model, since the grid
// does not watch it; setItem() takes ownership of the new item and deletes the one it replaces.
void CDevList::ShowRows() {
    const int count = m_rows.RowCount();
    // The grid keeps its first rows even when empty, and grows one row at a time after that.
    m_grid->setRowCount(std::max(count + 1, kInitialGridRows) - 1);
    for (int r = 0; r < m_grid->rowCount(); ++r) {
        // The model counts from 1 and the grid from 0. Grid rows past the end of the list get null
        // here and are filled with empty texts, which also wipes what a longer list left behind.
        const DeviceRow* row = m_rows.Row(r + 1);
        const std::array<const std::string*, 6> texts = {
            row ? &row->tag : nullptr,          row ? &row->descriptor : nullptr,
            row ? &row->address : nullptr,      row ? &row->manufacturer : nullptr,
            row ? &row->deviceType : nullptr,   row ? &row->deviceId : nullptr};
        for (int c = 1; c <= static_cast<int>(texts.size()); ++c) {
            const std::string* t = texts[static_cast<std::size_t>(c - 1)];
            m_grid->setItem(r, c, new QTableWidgetItem(t ? QString::fromStdString(*t) : QString()));
        }
    }
    FitColumns();
}

// Does more than look up: it also copies the row's texts into the shared multiplexer parameters,
// which the commands hand on. The pointer leads into m_rows, so use it before the rows change. Row
// 0, as SelectedRow() gives for no selection, yields null.
const DeviceRow* CDevList::GetDeviceRow(int row) const {
    const DeviceRow* found = m_rows.Row(row);
    if (found != nullptr) {
        kv::launcher::CopyRowTextsToBound(*found, kv::devframework::SharedMuxParameters());
    }
    return found;
}

void CDevList::ClearGrid() {
    m_rows.Clear();
    ShowRows();
}

// Takes a row counted from 1 and ignores numbers outside the grid, so callers can pass on the 0 of
// SelectedRow() unchecked. Column 1 becomes the current cell because column 0 is just a margin.
void CDevList::SelectGridRow(int row) {
    if (row < 1 || row > m_grid->rowCount()) {
        return;
    }
    m_grid->setCurrentCell(row - 1, 1);
    m_grid->selectRow(row - 1);
}

int CDevList::SelectedRow() const {
    // currentRow() is -1 without a current cell, which makes 0 here. A blank grid row below the
    // list has no entry in m_rows and gives 0 as well.
    const int row = m_grid->currentRow() + 1;
    return m_rows.Row(row) != nullptr ? row : 0;
}

// Keeps the selection on listed rows: with 3 rows in the list, a click on the seventh grid row
// gives min(3, 7) and selects row 3. SelectGridRow() changes the selection and so raises this
// signal again; m_inSelChange ends that nested call at once.
void CDevList::OnGridSelChange() {
    if (m_inSelChange || m_rows.RowCount() == 0) {
        return;
    }
    m_inSelChange = true;
    SelectGridRow(std::min(m_rows.RowCount(), m_grid->currentRow() + 1));
    m_inSelChange = false;
}

// Returns false, without a message, only if the file cannot be opened, so that the caller can scan
// instead. The other problems are reported here and still return true, after the grid has been
// brought in line with m_rows.
bool CDevList::ReadListFile(const std::string& path) {
    std::size_t badLine = 0;
    switch (kv::launcher::ReadDeviceListFile(path, m_rows, &badLine)) {
        case kv::launcher::ListFileRead::CannotOpen:
            return false;
        case kv::launcher::ListFileRead::InvalidFormat:
        case kv::launcher::ListFileRead::Damaged:
            Box(kv::launcher::ListFileProblemText(kv::launcher::kInvalidFileFormatText, path,
                                                  badLine),
                MB_OK);
            break;
        case kv::launcher::ListFileRead::ReadError:
            // A read error belongs to no particular line, hence 0 in place of badLine.
            Box(kv::launcher::ListFileProblemText(LauncherText(text::kListFileReadError), path, 0),
                MB_OK);
            break;
        case kv::launcher::ListFileRead::Read:
            break;
    }
    ShowRows();
    return true;
}

// ---- commands

void CDevList::OnReScan() {
    // Counts the scans asked for through this method; the page's own button calls ScanDevices()
    // directly and is not counted.
    ++m_reScans;
    ScanDevices();
}

// Sets up the connection, empties the list, runs the scan dialog and completes the list with a
// message row, if needed, and the offline entries. Multiplexer mode takes precedence when HART
// server mode is set as well.
void CDevList::ScanDevices() {
    if (m_settings.muxOn) {
        CreateMuxConnection(m_settings.muxType);
    } else if (m_settings.hartServerMode) {
        CreateHartServerConnection();
    }
    if (Refused(GuardedCommand::ReScan)) {
        return;
    }
    m_reScanButton->setEnabled(false);
    // Must come before the dialog runs, because the rows arrive during the scan and clearing later
    // would drop them.
    ClearGrid();
    WaitCursor wait;
    int found = 0;
    bool incomplete = false;
    if (m_settings.lineMode != LineMode::Offline) {
        CDevStop dialog(this, m_settings);
        if (m_connection) {
            // The dialog gets a plain pointer and the page stays the owner, so m_connection must
            // not be replaced while the dialog runs.
            dialog.AttachConnection(m_connection.get());
        }
        kv::ui::RunModal(dialog);
        found = dialog.Found();
        incomplete = dialog.Incomplete();
    }
    // A scan that ended on an error says so in the list itself, not only in its message box; the
    // row stands where "no device found" would (the list keeps one row without an address).
    if (incomplete) {
        m_rows.AddDeviceRow({"", kv::launcher::kScanIncompleteText, "", "", "", ""});
    } else if (found == 0) {
        m_rows.AddDeviceRow({"", std::string(LauncherText(text::kNoDeviceFound)), "", "", "", ""});
    }
    // Added after the devices or the message row, so that the offline entries close the list. The
    // results of the AddDeviceRow() calls can be ignored, as ShowRows() follows in any case.
    m_rows.AddOfflineEntries(LauncherText(text::kOfflineDescriptor));
    ShowRows();
    if (found != 0) {
        SelectGridRow(1);
        // An incomplete list is not offered as the line's list file.
        if (found == 1 && !incomplete && m_settings.useDeviceListFile) {
            OfferToSave();
        }
    } else {
        // Row 1 holds the message that no device was found or that the scan is incomplete, so the
        // selection goes to the entry after it.
        SelectGridRow(2);
    }
    m_reScanButton->setEnabled(true);
}

void CDevList::OfferToSave() {
    if (Box(std::string(LauncherText(text::kSaveListOffer)), MB_OKCANCEL) != IDOK) {
        return;
    }
    // The default name serves just this write; it is not stored in the settings.
    const std::string path = m_settings.deviceListFile.empty()
                                 ? std::string(kv::launcher::kDefaultDeviceListFile)
                                 : m_settings.deviceListFile;
    if (!kv::launcher::WriteDeviceListFile(path, m_rows)) {
        Box(std::string(LauncherText(text::kListFileNotCreated)), MB_OK);
    }
}

// Finds a row by its tag, scrolls it into view if needed and selects it. Cancelling the prompt
// changes nothing, and an unknown tag keeps the current selection.
void CDevList::OnFindByTag() {
    CInput input(LauncherQText(text::kFindByTagPrompt), this);
    if (kv::ui::RunModal(input) != QDialog::Accepted) {
        return;
    }
    const std::optional<int> row = m_rows.FindByTag(input.Text().toStdString());
    if (!row) {
        Box(std::string(LauncherText(text::kTagNotFound)), MB_OK);
        return;
    }
    QScrollBar* scroll = m_grid->verticalScrollBar();
    // The first visible row, counted from 1 as in m_rows. The scroll bar's value is the top row
    // counted from 0, hence the extra -1 below.
    const int top = m_grid->rowAt(0) + 1;
    // With row 1 on top and a match in row 15, 15 > 11 scrolls to value 4: row 5 is then on top
    // and the match ten rows below it. A match above the top row becomes the top row, and one in
    // between needs no scrolling.
    if (*row > top + kFindScrollRows) {
        scroll->setValue(*row - kFindScrollRows - 1);
    } else if (*row < top) {
        scroll->setValue(*row - 1);
    }
    SelectGridRow(*row);
}

void CDevList::OnCommand(int command) {
    switch (command) {
    case kv::launcher::kSetOptionsCommand:
        OnSetOptions();
        break;
    case kv::launcher::kMuxResetCommand:
        OnMuxReset();
        break;
    case kv::launcher::kMuxSetupCommand:
        OnMuxSetup();
        break;
    case kv::launcher::kBurstModeCommand:
        OnBurstModeControl();
        break;
    default:
        // An unknown number is only logged; the user sees no message.
        kv::platform::DebugOutput("Orlent: command " + std::to_string(command) +
                                  " is not offered by this build");
        break;
    }
}

void CDevList::OnSetOptions() {
    if (Refused(GuardedCommand::SetOptions)) {
        return;
    }
    const KvComPtr<IKVHartIO> server = kv::devframework::ProcessHartIO();
    if (!server) {
        return;
    }
    COptions options(m_settings, *server, this);
    // The line is set up again only after OK; cancelling the dialog leaves it as it is.
    if (kv::ui::RunModal(options) == QDialog::Accepted) {
        kv::launcher::ReapplyHartLine(*server, m_settings, this);
    }
}

// Resets the multiplexer at the node the user enters. The order is fixed: the address and
// MuxCommand(1) have to be set before Connect(), and the reset command goes out only over a
// connection that was answered.
void CDevList::OnMuxReset() {
    if (Refused(GuardedCommand::MuxReset)) {
        return;
    }
    CDeviceAddress address(1, this);
    if (kv::ui::RunModal(address) != QDialog::Accepted) {
        return;
    }
    const KvComPtr<IKVHartIO> server = kv::devframework::ProcessHartIO();
    if (!server) {
        return;
    }
    kv::devframework::MuxParameters& bound = kv::devframework::SharedMuxParameters();
    const int node = address.Value(CDeviceAddress::Node);
    // The node stays in the shared parameters even if nothing answers. Subnode and loop are not
    // asked for but taken from there.
    bound.MuxNode = static_cast<std::uint8_t>(node);
    KvThrowIfFailed(server->SetMuxAddress(node, bound.SubNode, bound.Loop), "SetMuxAddress");
    KvThrowIfFailed(server->MuxCommand(1), "MuxCommand");
    std::int16_t error = 0;
    std::int16_t status = 0;
    KvThrowIfFailed(server->Connect(&error, &status), "Connect");
    // KvThrowIfFailed() covers just the call itself. Whether the multiplexer answered shows in the
    // two values it filled: both the error and the response code taken from the status must be 0.
    if (error == 0 && kv::launcher::ConnectResponseCode(status) == 0) {
        CmdCtrlBlock block(1, 0);
        KvThrowIfFailed(server->HartCmd(kDeviceResetHartCommand, &block), "HartCmd(42)");
    } else {
        Box(std::string(LauncherText(text::kMuxNoAnswer)), MB_OK);
    }
}

void CDevList::OnMuxSetup() {
    if (Refused(GuardedCommand::MuxSetup)) {
        return;
    }
    CDeviceAddress address(1, this);
    if (kv::ui::RunModal(address) != QDialog::Accepted) {
        return;
    }
    kv::devframework::MuxParameters& bound = kv::devframework::SharedMuxParameters();
    bound.MuxNode = static_cast<std::uint8_t>(address.Value(CDeviceAddress::Node));
    // Null without a connection or with one of another kind, such as the HART server connection.
    // The command then ends quietly, with the entered node already stored.
    auto* mux = dynamic_cast<CMuxConnection*>(m_connection.get());
    const KvComPtr<IKVHartIO> server = kv::devframework::ProcessHartIO();
    if (mux == nullptr || !server) {
        return;
    }
    CMuxSetup setup(*mux, *server, bound, m_settings.productTitle, this);
    // Run by hand before the dialog is shown, so that a failed initialisation keeps it from
    // opening at all.
    if (setup.OnInitDialog()) {
        kv::ui::RunModal(setup);
    }
}

// Starts the program for the selected device, from the Select button or a double click. Fetching
// the row through GetDeviceRow() matters here, as it also loads the shared parameters that the
// starter is given.
void CDevList::StartDeviceApplication() {
    if (Refused(GuardedCommand::Select)) {
        return;
    }
    const int row = SelectedRow();
    const DeviceRow* listed = GetDeviceRow(row);
    if (listed == nullptr) {
        Box(std::string(LauncherText(text::kNoDeviceSelected)), MB_OK);
        return;
    }
    const KvComPtr<IKVHartIO> server = kv::devframework::ProcessHartIO();
    kv::launcher::LauncherParameters* own = m_mainSheet->Parameters();
    if (!server || own == nullptr) {
        return;
    }
    kv::launcher::LaunchTarget target;
    // The address text is passed on twice: parsed into its numbers, and unchanged as the server
    // path, because rows found through the HART server hold the device's path in that column. A
    // device id that is not a decimal number becomes 0.
    target.address = kv::launcher::ParseRowAddress(listed->address);
    target.manufacturer = listed->manufacturer;
    target.deviceType = listed->deviceType;
    target.deviceId = kv::launcher::DecimalLow32(listed->deviceId).value_or(0);
    target.serverPath = listed->address;
    kv::launcher::DeviceApplicationStarter starter(*server, m_settings,
                                                   kv::devframework::SharedMuxParameters(), *own,
                                                   m_processes, kv::platform::ProgramFolder());
    starter.SetConnection(m_connection.get());
    // Start() returns a text when it refuses and nothing when it succeeds. The last id in
    // m_processes is then taken as that of the new program.
    if (const std::optional<std::string> refusal = starter.Start(target)) {
        Box(*refusal, MB_OK);
    } else if (!m_processes.Ids().empty()) {
        ReapWhenEnded(m_processes.Ids().back());
    }
    SelectGridRow(row);
}

void CDevList::ReapWhenEnded(pid_t id) {
    // A process descriptor becomes readable when the process ends: no polling while it runs.
    const int fd = static_cast<int>(::syscall(SYS_pidfd_open, id, 0));
    if (fd < 0) {
        return;  // an old kernel: the next check of the running programs reaps it
    }
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this, notifier, fd] {
        // The descriptor stays readable once the process has ended, so the notifier is switched
        // off first or it would fire again. It is deleted later because this code runs inside its
        // own signal, and the descriptor is closed only after nothing watches it any more.
        notifier->setEnabled(false);
        m_processes.ReapEnded();
        notifier->deleteLater();
        ::close(fd);
    });
}

// Lets the user set burst mode for the selected device. The current choice and the command
// revision are fetched first, since the dialog needs them for its preselection and for enabling
// commands 9 and 33.
void CDevList::OnBurstModeControl() {
    if (Refused(GuardedCommand::BurstModeControl)) {
        return;
    }
    const int row = SelectedRow();
    const DeviceRow* listed = GetDeviceRow(row);
    // With no row selected, address and id get empty values, so the single check below can cover
    // that case together with rows that are no real device.
    const kv::launcher::RowAddress address =
        listed ? kv::launcher::ParseRowAddress(listed->address) : kv::launcher::RowAddress{};
    const std::uint32_t id = listed ? kv::launcher::DecimalLow32(listed->deviceId).value_or(0) : 0;
    if (listed == nullptr || !kv::launcher::IsRealDevice(address, id)) {
        Box(std::string(LauncherText(text::kNoDeviceSelected)), MB_OK);
        SelectGridRow(row);
        return;
    }
    const KvComPtr<IKVHartIO> server = kv::devframework::ProcessHartIO();
    kv::launcher::LauncherParameters* own = m_mainSheet->Parameters();
    if (!server || own == nullptr) {
        return;
    }
    kv::launcher::BurstModeControl control(*server, m_settings,
                                           kv::devframework::SharedMuxParameters(), *own);
    const kv::launcher::BurstPreselection pre = control.Preselect(address, id);
    CBurst dialog(listed->tag, pre.choice, pre.commandRevision, this);
    const bool accepted = kv::ui::RunModal(dialog) == QDialog::Accepted;
    // Selects the row again whether the dialog was accepted or cancelled, and before the choice is
    // applied.
    SelectGridRow(row);
    if (accepted) {
        (void)control.Apply(address, dialog.Choice());
    }
}

// ---- menus

void CDevList::UpdateMenuState(QMenu& tools) const {
    const DeviceRow* selected = GetDeviceRow(SelectedRow());
    for (QAction* action : tools.actions()) {
        const int command = action->data().toInt();
        // Actions without a command number, such as separators, read as 0 and keep their state.
        if (command != 0) {
            action->setEnabled(
                kv::launcher::DeviceListItemEnabled(command, m_settings, selected));
        }
    }
}

// Returns null if no listed row is selected, and then no menu opens. Items are enabled by the same
// rule as in UpdateMenuState(), and the handlers behind OnCommand() still check Refused()
// themselves.
std::unique_ptr<QMenu> CDevList::BuildContextMenu() {
    const DeviceRow* selected = GetDeviceRow(SelectedRow());
    if (selected == nullptr) {
        return nullptr;
    }
    auto menu = std::make_unique<QMenu>(this);
    menu->setObjectName(QStringLiteral("devListContextMenu"));
    for (const ContextMenuItem& item : kContextItems) {
        if (item.command == 0) {
            menu->addSeparator();
            continue;
        }
        QAction* action = menu->addAction(LauncherQText(item.textSymbol));
        action->setData(item.command);
        action->setEnabled(
            kv::launcher::DeviceListItemEnabled(item.command, m_settings, selected));
        connect(action, &QAction::triggered, this,
                kv::ui::Guarded("Device list command",
                                [this, command = item.command] { OnCommand(command); }));
    }
    return menu;
}

void CDevList::OnGridContextMenu(const QPoint& position) {
    if (std::unique_ptr<QMenu> menu = BuildContextMenu()) {
        // The position comes in coordinates of the grid's viewport, not of the grid, so the
        // viewport has to map it.
        const QPoint global = m_grid->viewport()->mapToGlobal(position);
        // Opens the menu to the left of the pointer: for a click at x = 500 and a menu 180 wide,
        // the left edge is at 320. exec() returns once the menu has closed, so the menu can be
        // freed right after.
        menu->exec(global - QPoint(menu->sizeHint().width(), 0));
    }
}

// ---- connections

void CDevList::CreateMuxConnection(int muxType) {
    // Ends the old connection before the new one is created, so the two never exist side by side.
    m_connection.reset();
    // Without a sheet or its parameters, the general CreateMuxHandler() is used, which needs only
    // the type.
    kv::launcher::LauncherParameters* own = m_mainSheet ? m_mainSheet->Parameters() : nullptr;
    m_connection = own ? kv::launcher::CreateLauncherMuxHandler(muxType, *own, m_settings)
                       : CreateMuxHandler(muxType);
    if (muxType == kv::launcher::kWirelessGatewayMuxType) {
        // The wireless gateway is reached over the network, so the server also needs the UDP
        // address and port. Without a server this step is left out.
        if (const KvComPtr<IKVHartIO> server = kv::devframework::ProcessHartIO()) {
            KvThrowIfFailed(server->SetHartIPMode(m_settings.udpAddress,
                                                  static_cast<std::uint16_t>(m_settings.udpPort)),
                            "SetHartIPMode");
        }
    }
    // The list shows the launcher's own names, as its list file and "Devices.ini" know them.
    m_connection->SetNameFunctions(
        {&kv::launcher::ManufacturerName, &kv::launcher::DeviceTypeName});
    // The connection owns the callback object, which points back to this page, so the connection
    // must not report devices once the page is gone.
    m_connection->SetDeviceFoundCallback(std::make_unique<CKvDelegateDeviceUpdate<CDevList>>(
        this, &CDevList::OnConnectionDeviceFound));
}

void CDevList::CreateHartServerConnection() {
    // The old connection goes first: its end switches the server's HART-server mode off.
    m_connection.reset();
    auto connection = std::make_unique<CHartSvrConnection>();
    // Set through the concrete type before the pointer moves into m_connection, so the connection
    // is complete when a scan gets to see it.
    connection->SetOpcDeviceFoundCallback(std::make_unique<CKvDelegateOpcDeviceUpdate<CDevList>>(
        this, &CDevList::OnOpcDeviceFound));
    m_connection = std::move(connection);
}

void CDevList::ReleaseConnection() {
    // Leaves the page without a connection until a scan in multiplexer or HART server mode creates
    // one. Until then OnMuxSetup() ends early. Calling this twice does no harm.
    m_connection.reset();
}

void CDevList::OnConnectionDeviceFound(int kind, int node, int subNode, int loop,
                                       int pollingAddress, const char* tag,
                                       const char* descriptor, const char* manufacturerName,
                                       const char* deviceTypeName, std::uint32_t deviceId) {
    // On the scan thread: the texts are copied before the call returns.
    QMetaObject::invokeMethod(
        this,
        [this, kind, address = kv::launcher::RowAddress{node, subNode, loop, pollingAddress},
         t = std::string(tag ? tag : ""), d = std::string(descriptor ? descriptor : ""),
         m = std::string(manufacturerName ? manufacturerName : ""),
         y = std::string(deviceTypeName ? deviceTypeName : ""), deviceId] {
            AddDevice(static_cast<kv::launcher::RowKind>(kind), address, t, d, m, y, deviceId);
        },
        Qt::QueuedConnection);
}

void CDevList::OnOpcDeviceFound(const char* serverPath, const char* tag, const char* descriptor,
                                const char* manufacturerName, const char* deviceTypeName,
                                const char* deviceIdText) {
    // On the scan thread: the texts are copied before the call returns. The row's address is
    // the device's path on the other server.
    const auto text = [](const char* t) { return std::string(t ? t : ""); };
    // The fields are filled by position, so the server path stands third, in the address column.
    // The queued call runs AddDeviceRow() on the UI thread, the only one that may touch the grid;
    // null texts have become empty ones by then.
    QMetaObject::invokeMethod(
        this,
        [this, row = kv::launcher::DeviceRow{text(tag), text(descriptor), text(serverPath),
                                             text(manufacturerName), text(deviceTypeName),
                                             text(deviceIdText)}] { AddDeviceRow(row); },
        Qt::QueuedConnection);
}
