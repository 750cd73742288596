/*
 * Builds the Monitor page's widgets, ties them to device variables and keeps them current from a
 * background poll. The set-up lays out the widgets and bindings first, runs the model's start
 * reads next and starts the poll worker last. After a pass the worker's notice hands the block's
 * status and response word to the model, which calls back into the page through the host interface
 * to show values, units and status. Widgets are written in two ways: bound fields through the
 * value exchange, and units, status and lamp directly. The worker has to be stopped before the
 * page's members go, because its pass reads the command block they hold.
 */
#include "monitor/LevelMonitorPage.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <memory>

#include "console/LevelConsoleBox.h"
#include "dialogs/HartValueControls.h"
#include "dialogs/LevelPictureDialog.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "report/FileChoice.h"
#include "maintenance/DeviceValues.h"
#include "monitor/LevelModeCheck.h"
#include "monitor/LevelValues.h"
#include "sheet/LevelPages.h"
#include "sheet/LevelSheet.h"
#include "startup/LevelStartup.h"
#include "controls/LevelBadge.h"
#include "ui/ColorRef.h"
#include "ui/ExceptionBoundary.h"
#include "ui/IndicatorLamp.h"
#include "ui/LabelControl.h"
#include "ui/ShownText.h"
#include "ui/VerticalScale.h"
#include "workers/HartCmdPair.h"
#include "sheet/StartupReads.h"

namespace kv::level38900 {

namespace level_monitor_page {

// The poll: commands 3 and 249, every 3000 ms.
constexpr HartCmdPair kLevelPollList[] = {{3, -1}, {249, -1}, {0, 0}};

struct LevelField {
    const char* variable;
    const char* caption;  // the caption until the exchange shows the variable's display name
};
// The order is a contract: the row number is also the index into m_fields and the one FieldText
// takes. Rows below kLevelField go to the tag form and get a bound caption, so row 4 (AssyNumber)
// lands there while row 5 (Position) goes to the process form with its fixed caption. A new tag
// row means raising kLevelField and the sizes of m_fields and m_captions together.
constexpr LevelField kLevelFields[] = {
    {"Tag", "Tag"},          {"Descriptor", "Descriptor"}, {"Message", "Message"}, {"Date", "Date"},
    {"AssyNumber", "AssyNumber"}, {"Position", "Level"},   {"Signal", "Signal (mA)"},
};
// The first fields are the tag data, whose labels show their variables' display names.
constexpr std::size_t kLevelField = 5;

// The scale's pointer colour and band (COLORREF).
constexpr std::uint32_t kScaleColour = 0xCC00;
constexpr int kScaleDecimals = 2;

// The length is passed explicitly, so the text is not cut at an embedded null character.
QString FromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace level_monitor_page

using namespace level_monitor_page;

// m_dataFile is built on m_dataFileLink, so the link has to stay declared ahead of it in the
// class. The link's callbacks capture the page and reach widgets such as m_scale, which are null
// until BuildLayout has run; they must not be called during construction.
LevelMonitorPage::LevelMonitorPage(LevelMonitorHost& sheet, QWidget* parent)
    : PropertyPage(QStringLiteral("Monitor"), parent),
      m_sheet(sheet),
      m_dataFileLink({[this](bool on) { SetWaitCursor(on); }, [this] { ShowValues(false); },
                      [this] { m_model.ReadAllConfiguration(); }}),
      m_dataFile(m_dataFileLink, kv::appkit::QtFileChooser(this)) {
    BuildLayout();
}

bool LevelMonitorPage::LoadDeviceData() {
    return m_dataFile.LoadDeviceData();
}

LevelMonitorPage::~LevelMonitorPage() {
    // The pass reads the page's block: the job goes before the members do.
    StopJob();
}

// Creates the widgets once and records a binding for those the exchange fills. Qt parents own the
// widgets, while m_controls owns the adapters that the bindings point to.
void LevelMonitorPage::BuildLayout() {
    auto* layout = new QGridLayout(this);
    auto* tagBox = new QGroupBox(QStringLiteral("Tag Data"), this);
    auto* tagForm = new QFormLayout(tagBox);
    auto* valueBox = new QGroupBox(QStringLiteral("Process"), this);
    auto* valueForm = new QFormLayout(valueBox);
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        auto* edit = new QLineEdit(this);
        edit->setReadOnly(true);
        edit->setObjectName(QString::fromLatin1(kLevelFields[i].variable));
        m_fields[i] = edit;
        auto* caption = new QLabel(QString::fromLatin1(kLevelFields[i].caption), this);
        (i < kLevelField ? tagForm : valueForm)->addRow(caption, edit);
        m_controls.push_back(std::make_unique<kv::appkit::LineEditValue>(*edit));
        // The binding keeps a raw pointer to the adapter. It stays good when m_controls grows,
        // since only the unique_ptr moves and not the object it owns; removing an entry from
        // m_controls would leave its binding dangling.
        m_bindings.push_back({m_controls.back().get(), kLevelFields[i].variable, LevelValueKind::Edit});
        if (i < kLevelField) {
            m_captions[i] = caption;
            m_controls.push_back(std::make_unique<kv::appkit::LabelValue>(*caption));
            m_bindings.push_back(
                {m_controls.back().get(), kLevelFields[i].variable, LevelValueKind::DisplayName});
        }
    }
    m_units = new QLabel(this);
    valueForm->addRow(QString(), m_units);
    m_scale = new kv::ui::VerticalScale(this);
    m_scale->SetColor(kv::ui::ColorFromColorRef(kScaleColour));
    m_scale->SetDecimals(kScaleDecimals);
    m_controls.push_back(
        std::make_unique<kv::appkit::NumberSetterValue>([this](double value) { m_scale->SetValue(value); }));
    // Position is bound twice, once as text for the Level edit and once as a number for the
    // scale's pointer, so one exchange updates both.
    m_bindings.push_back({m_controls.back().get(), "Position", LevelValueKind::PropertyNumber});
    auto* statusBox = new QGroupBox(QStringLiteral("Device Status"), this);
    auto* statusLayout = new QVBoxLayout(statusBox);
    m_status = new QPlainTextEdit(statusBox);
    m_status->setReadOnly(true);
    m_lamp = new kv::ui::IndicatorLamp(statusBox);
    m_lamp->SetCaption(QStringLiteral("Additional Status Available"));
    statusLayout->addWidget(m_status);
    statusLayout->addWidget(m_lamp);
    m_badge = new kv::ui::LabelControl(this);
    layout->addWidget(tagBox, 0, 0);
    layout->addWidget(valueBox, 1, 0);
    layout->addWidget(statusBox, 2, 0);
    layout->addWidget(m_scale, 0, 1, 3, 1);
    layout->addWidget(m_badge, 3, 1, Qt::AlignRight);
    m_console = new LevelConsoleBox(ConsoleTwin::Monitor, kMonitorConsoleIds, this);
    m_console->SetHost({[this] { m_model.OnReset(); }, [this] { ShowValues(false); },
                        [this](bool on) { SetWaitCursor(on); }});
    layout->addWidget(m_console, 4, 0, 1, 2);
    layout->setColumnStretch(0, 1);
}

void LevelMonitorPage::OnInitDialog() {
    ShowLevelBadge(*m_badge);
    // The device picture shows while the page reads the device at the program's start, not
    // when a page-set rebuild sets the page up again.
    std::unique_ptr<kv::pallas::CDevicePictureDlg> picture;
    // The flag is set further down, after the first set-up has gone through. A later set-up
    // therefore leaves picture null, which also selects the direct Initialise call and skips the
    // icon step.
    if (!LevelState().monitorSetUpOnce) {
        picture = MakeLevelPictureDialog(this);
        picture->show();
        // Lets Qt handle the pending show and paint events, so the picture can appear before the
        // reads occupy the UI thread.
        QCoreApplication::processEvents();
    }
    if (picture != nullptr) {
        kv::appkit::RunStartupReads(this, [this] { m_model.Initialise(); });
    } else {
        m_model.Initialise();
    }
    m_console->FillConsoleCommandList();
    if (picture != nullptr) {
        picture->hide();
        GiveMainWindowLevelIcon(*this);
    }
    LevelState().monitorSetUpOnce = true;
    PrepareCmdListPoll(kLevelPollList, static_cast<std::uint32_t>(kLevelPollPeriod.count()));
    // Started last, so the first pass finds the list and period prepared and its notice meets a
    // page whose model has been initialised.
    GetThread()->Start(false);
}

// Starts from everything enabled and only takes entries away. Setup mode leaves Restore alone
// enabled; manual, failsafe and normal leave Reset and Save; a mode outside these four keeps all
// three.
LevelMonitorMenuState MonitorMenuState(int shownMode) {
    LevelMonitorMenuState state;
    if (shownMode == kLevelModeSetup) {
        state.resetEnabled = false;
        state.saveEnabled = false;
    } else if (shownMode == kLevelModeManual || shownMode == kLevelModeFailsafe ||
               shownMode == kLevelModeNormal) {
        state.restoreEnabled = false;
    }
    return state;
}

namespace {

QString MonitorMenuText(const char* symbol) {
    const std::string_view text = kv::rc::ProgramText(symbol);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

void BuildLevelMonitorMenu(QMenu& tools, QObject* owner, int shownMode,
                           const LevelMonitorMenuHandlers& handlers) {
    // The sheet's entries move to their places among the page's own.
    const SheetMenuActions sheet = TakeSheetActions(tools);
    const LevelMonitorMenuState state = MonitorMenuState(shownMode);
    // The inner lambda copies the handler and the where pointer because it runs long after this
    // function has returned; where must therefore be a string literal or live as long. Passing
    // owner as the context object drops the connection when the owner is destroyed.
    const auto add = [&](const char* symbol, const char* where, std::function<void()> handler) {
        return tools.addAction(MonitorMenuText(symbol), owner, [where, handler] {
            kv::ui::RunGuarded(where, handler);
        });
    };
    add("sCL5_33", "Reset", handlers.reset)->setEnabled(state.resetEnabled);
    tools.addSeparator();
    add("sCL100", "Save 38900 Data", handlers.save)->setEnabled(state.saveEnabled);
    add("sCL101", "Restore 38900 Data", handlers.restore)->setEnabled(state.restoreEnabled);
    tools.addSeparator();
    AddSheetAction(tools, sheet.reportSetup);
    AddSheetAction(tools, sheet.report);
    tools.addSeparator();
    add("sCL5_35_2", "Update Configured Data", handlers.update);
    AddTrendAndHelp(tools, sheet);
}

// The shown mode is read when the menu is built, so the greying reflects that moment and a menu
// has to be built again to follow a mode change.
void LevelMonitorPage::BuildPageMenu(QMenu& tools) {
    BuildLevelMonitorMenu(tools, this, m_model.ShownMode(),
                          {[this] { m_model.OnReset(); }, [this] { m_dataFile.OnSaveData(); },
                           [this] { m_dataFile.OnRestoreData(); },
                           [this] { m_dataFile.UpdateConfiguredData(); }});
}

void LevelMonitorPage::contextMenuEvent(QContextMenuEvent* event) {
    // The same entries as the sheet's Tools menu, at the click point.
    ShowPageContextMenu(this, *event);
}

// Stops the worker as the window goes; the destructor calls StopJob again for a page destroyed
// without passing here, so a second call has to be harmless.
void LevelMonitorPage::OnDestroy() {
    StopJob();
}

// Both message arguments are ignored, as the outcome is taken from the command block itself. The
// guard keeps an exception from the model out of the caller that delivers the notice.
void LevelMonitorPage::OnHartCmdDone(std::uintptr_t, std::intptr_t) {
    kv::ui::RunGuarded("Monitor live values", [this] {
        m_model.OnLiveValues(m_CmdCtrlBlock.m_Status, m_CmdCtrlBlock.m_RspWord);
    });
}

void LevelMonitorPage::SetWaitCursor(bool on) {
    m_waitCursors.Set(on);
}

void LevelMonitorPage::ShowStatus(const std::string& text, bool lampLit) {
    // Device text may use CR LF line ends; they become plain LF for the text widget, so StatusText
    // returns LF too.
    kv::ui::ShowPlainText(*m_status,
                          FromUtf8(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    m_lamp->SetLit(lampLit);
}

void LevelMonitorPage::ShowUnits(const std::string& text) {
    kv::ui::ShowLabelText(*m_units, FromUtf8(text));
    m_scale->SetCaption(FromUtf8(text));
}

void LevelMonitorPage::ShowValues(bool pollRefresh) {
    // The range is read again on each call, poll refreshes included, and set before the exchange
    // moves the pointer, so a changed PV_LRV or PV_URV takes effect together with the new level.
    m_scale->SetRange(kv::pallas::DeviceNumber("PV_LRV"), kv::pallas::DeviceNumber("PV_URV"));
    // A poll refresh shows only what the poll updated.
    m_exchange.polledOnly = pollRefresh ? 1 : 0;
    m_exchange.Exchange(kv::appkit::ExchangeDirection::Load, m_bindings);
    // Back to 0 so that the poll filter does not carry over to a later use of the exchange.
    m_exchange.polledOnly = 0;
}

void LevelMonitorPage::ClearValues() {
    for (QLineEdit* field : m_fields) {
        if (field != nullptr) {
            field->clear();
        }
    }
}

// The index runs from 0 to 6 in kLevelFields order. at() throws std::out_of_range beyond that, and
// a negative index turns into a huge size_t and throws as well.
QString LevelMonitorPage::FieldText(int index) const {
    return m_fields.at(static_cast<std::size_t>(index))->text();
}

// Only the tag captions are kept, so the valid range is 0 to 4; 5 (Position) throws here although
// FieldText accepts it.
QString LevelMonitorPage::CaptionText(int index) const {
    return m_captions.at(static_cast<std::size_t>(index))->text();
}

QString LevelMonitorPage::StatusText() const {
    return m_status->toPlainText();
}

bool LevelMonitorPage::StatusLampLit() const {
    return m_lamp->IsLit();
}

}  // namespace kv::level38900
