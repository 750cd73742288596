/*
 * Puts the controller model on screen with Qt widgets and feeds it the user's actions. Clicks,
 * drags, finished entries, timers and ended poll passes go into m_model; the model answers through
 * the host calls, chiefly ShowView for a complete display state and SetEditText for the entry
 * texts. m_edits finds an edit by its ControllerEdit key, m_shownText keeps the text last set by
 * the model, and m_shown keeps the last view so that a resize can place the edits again. The
 * widgets must exist before the model shows anything, so the constructor builds the layout and
 * OnInitDialog later fills it and starts the poll.
 */
#include "controller/ControllerMonitorPage.h"

#include <algorithm>

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <limits>

#include "console/LevelConsoleBox.h"
#include "controls/CRangeEdit.h"
#include "controls/LevelBadge.h"
#include "dialogs/LevelPictureDialog.h"
#include "monitor/LevelMonitorPage.h"
#include "monitor/LevelValues.h"
#include "report/FileChoice.h"
#include "sheet/LevelPages.h"
#include "sheet/LevelSheet.h"
#include "ui/ColorRef.h"
#include "ui/ExceptionBoundary.h"
#include "ui/ShownText.h"
#include "ui/IndicatorLamp.h"
#include "ui/LabelControl.h"
#include "ui/LinearGauge.h"
#include "workers/HartCmdPair.h"

namespace kv::level38900 {

namespace controller_monitor_page {

// The poll: the dynamic variables, the mode and the loop current, every 3000 ms.
constexpr HartCmdPair kCmpControllerPollList[] = {{3, -1}, {249, -1}, {2, -1}, {0, 0}};
constexpr int kCmpControllerHelpContext = 1;
// The placed edits: 45 x 20 pixels, 5 pixels right of the level gauge, left of the output gauge.
constexpr int kCmpPlacedEditWidth = 45;
// A minimum only: BuildGauges makes the edits taller when their style asks for it, and PlaceEdits
// therefore limits the position by the real height.
constexpr int kCmpPlacedEditHeight = 20;
constexpr int kCmpPlacedEditGap = 5;
constexpr int kCmpGaugeWidth = 90;
constexpr int kCmpGaugeAreaHeight = 300;

// Model texts are UTF-8. The length is passed along, so the conversion does not depend on a
// terminating null.
QString CmQt(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// An empty style sheet for the unlit state gives the button its normal look back; a lit one gets
// the COLORREF as background with black text.
QString CmButtonStyle(bool lit, std::uint32_t colour) {
    if (!lit) {
        return {};
    }
    return QStringLiteral("background-color: %1; color: black;")
        .arg(kv::ui::ColorFromColorRef(colour).name());
}

// Without a colour the lamp keeps the lit colour it had and is only switched off. An unknown level
// or setpoint therefore shows as a dark lamp and not as a hidden one; visibility is a separate
// flag.
void CmShowLamp(kv::ui::IndicatorLamp& lamp, const ControllerLamp& state) {
    lamp.setVisible(state.visible);
    if (state.colour) {
        lamp.SetLitColor(kv::ui::ColorFromColorRef(*state.colour));
    }
    lamp.SetLit(state.colour.has_value());
}

// Replaces the gauge's bands as a whole, so an empty list is passed on too and no band needs to be
// matched with an earlier one.
void CmShowBands(kv::ui::LinearGauge& gauge, const std::vector<ControllerBand>& bands) {
    std::vector<kv::ui::LinearControl::Band> shown;
    shown.reserve(bands.size());
    for (const ControllerBand& band : bands) {
        shown.push_back({band.from, band.to, kv::ui::ColorFromColorRef(band.colour),
                         band.showLowEnd, band.showHighEnd});
    }
    gauge.SetBands(shown);
}

}  // namespace controller_monitor_page

using namespace controller_monitor_page;

ControllerMonitorPage::ControllerMonitorPage(LevelMonitorHost& sheet, ControllerMonitorLinks links,
                                             QWidget* parent)
    : PropertyPage(QStringLiteral("Controller Monitor"), parent),
      m_sheet(sheet),
      m_links(std::move(links)),
      m_dataFileLink({[this](bool on) { SetWaitCursor(on); },
                      [this] {
                          m_model.ShowAlarmIndicators();
                          m_model.ShowControllerValues();
                      },
                      [this] {
                          // The link is optional; without it this step of the data file work does
                          // nothing.
                          if (m_links.readAllConfiguration) {
                              m_links.readAllConfiguration();
                          }
                      }}),
      m_dataFile(m_dataFileLink, kv::appkit::QtFileChooser(this),
                 LevelDataFilePage::ControllerMonitor) {
    BuildLayout();
}

ControllerMonitorPage::~ControllerMonitorPage() {
    // The pass reads the page's block: the job goes before the members do.
    StopJob();
}

// The build order matters: BuildValues creates all the m_pvUnitsParen labels, and BuildAlarms puts
// the second and third of them into its own grid. Building the alarms first would hand that grid
// labels not yet created.
void ControllerMonitorPage::BuildLayout() {
    auto* layout = new QGridLayout(this);
    layout->addWidget(BuildGauges(), 0, 0, 3, 1);
    layout->addWidget(BuildValues(), 0, 1);
    layout->addWidget(BuildAlarms(), 1, 1);
    layout->addWidget(BuildPidGroup(), 2, 1);
    m_console = new LevelConsoleBox(ConsoleTwin::Controller, kControllerConsoleIds, this);
    m_console->SetHost({[this] { m_model.OnReset(); }, [this] { ShowControllerValues(); },
                        [this](bool on) { SetWaitCursor(on); }});
    layout->addWidget(m_console, 3, 0, 1, 2);
    layout->setColumnStretch(1, 1);
}

// Builds the mode buttons, both gauges and the two edits standing beside them. The gauges and
// edits are children of m_gaugeArea, which has no layout, so they have no useful position until
// PlaceEdits runs.
QWidget* ControllerMonitorPage::BuildGauges() {
    auto* box = new QWidget(this);
    auto* column = new QVBoxLayout(box);
    auto* buttons = new QHBoxLayout();
    m_autoButton = new QPushButton(QStringLiteral("AUTO"), box);
    m_autoButton->setObjectName(QStringLiteral("button1113"));
    m_manualButton = new QPushButton(QStringLiteral("MANUAL"), box);
    m_manualButton->setObjectName(QStringLiteral("button1114"));
    connect(m_autoButton, &QPushButton::clicked, this, [this] { Guard("AUTO", [this] { m_model.OnAuto(); }); });
    connect(m_manualButton, &QPushButton::clicked, this,
            [this] { Guard("MANUAL", [this] { m_model.OnManual(); }); });
    buttons->addWidget(m_autoButton);
    buttons->addWidget(m_manualButton);
    column->addLayout(buttons);
    m_gaugeArea = new QWidget(box);
    // Room for two gauges, each with its edit and gap, plus 20 spare pixels: 2 x (90 + 45 + 5) +
    // 20 = 300 wide.
    m_gaugeArea->setMinimumSize(2 * (kCmpGaugeWidth + kCmpPlacedEditWidth + kCmpPlacedEditGap) + 20,
                                kCmpGaugeAreaHeight);
    m_outputGauge = new kv::ui::LinearGauge(m_gaugeArea);
    m_outputGauge->setObjectName(QStringLiteral("gauge7422"));
    m_outputGauge->SetCaption(QStringLiteral("Output"));
    m_outputGauge->SetUnits(QStringLiteral("mA"));
    // Set once, because the output scale is fixed. The level gauge gets its range from the view in
    // ShowView.
    m_outputGauge->SetRange(kOutputScaleLow, kOutputScaleHigh);
    m_levelGauge = new kv::ui::LinearGauge(m_gaugeArea);
    m_levelGauge->setObjectName(QStringLiteral("gauge7423"));
    m_levelGauge->SetCaption(QStringLiteral("Level"));
    const std::array<std::pair<ControllerEdit, CRangeEdit*>, 2> placed = {
        std::pair{ControllerEdit::Output, new CRangeEdit(-3, 2, m_gaugeArea)},
        std::pair{ControllerEdit::SetpointLevel, new CRangeEdit(3, 2, m_gaugeArea)}};
    for (const auto& [which, edit] : placed) {
        // Never lower than the edit needs to show its text in this style.
        edit->resize(kCmpPlacedEditWidth,
                     std::max(kCmpPlacedEditHeight, edit->minimumSizeHint().height()));
        m_edits[which] = edit;
    }
    m_edits[ControllerEdit::Output]->setObjectName(QStringLiteral("edit1073"));
    m_edits[ControllerEdit::SetpointLevel]->setObjectName(QStringLiteral("edit1072"));
    // Only pointer 0 is an entry pointer for the model; reports with another index are dropped
    // here, and likewise for the output gauge below.
    connect(m_levelGauge, &kv::ui::LinearControl::PointerMoving, this, [this](int index, double value) {
        if (index == 0) {
            Guard("Level pointer", [this, value] { m_model.OnLevelPointerChange(value); });
        }
    });
    connect(m_outputGauge, &kv::ui::LinearControl::PointerMoving, this,
            [this](int index, double value) {
                if (index == 0) {
                    Guard("Output pointer", [this, value] { m_model.OnOutputPointerChange(value); });
                }
            });
    // Both edits must already be in m_edits: ConnectEntry takes the signal's sender from there,
    // and a missing key would yield a null pointer.
    ConnectEntry(ControllerEdit::Output, &ControllerMonitorModel::OnOutputKillFocus);
    ConnectEntry(ControllerEdit::SetpointLevel, &ControllerMonitorModel::OnSetpointKillFocus);
    column->addWidget(m_gaugeArea, 1);
    m_pvUnits = new QLabel(box);
    m_pvUnits->setAlignment(Qt::AlignRight);
    column->addWidget(m_pvUnits);
    return box;
}

void ControllerMonitorPage::ConnectEntry(ControllerEdit edit,
                                         void (ControllerMonitorModel::*check)()) {
    connect(m_edits[edit], &QLineEdit::editingFinished, this, [this, edit, check] {
        // The focus only passing through an edit the user did not change checks nothing.
        if (m_edits.at(edit)->text() == m_shownText[edit]) {
            return;
        }
        Guard("Controller entry", [this, check] { (m_model.*check)(); });
    });
}

QWidget* ControllerMonitorPage::BuildValues() {
    auto* box = new QGroupBox(QStringLiteral("Process"), this);
    auto* form = new QFormLayout(box);
    const char* const names[] = {"Tag", "Position", "Signal", "Signal Percent"};
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        m_fields[i] = new QLineEdit(box);
        // The tag is read-only but enabled, so its text can still be selected and copied. The
        // other three fields are disabled instead, which also keeps the user from typing in them.
        m_fields[i]->setReadOnly(i == 0);
        m_fields[i]->setEnabled(i == 0);
        m_fields[i]->setObjectName(QString::fromLatin1(names[i]));
    }
    auto* setpoint = new CRangeEdit(3, 2, box);
    setpoint->setObjectName(QStringLiteral("edit1053"));
    m_edits[ControllerEdit::Setpoint] = setpoint;
    ConnectEntry(ControllerEdit::Setpoint, &ControllerMonitorModel::OnLocalSetpointKillFocus);
    m_setpointUnits = new QLabel(box);
    // The first label goes beside Level below; the other two wait for BuildAlarms.
    for (QLabel*& label : m_pvUnitsParen) {
        label = new QLabel(box);
    }
    const auto row = [&](const QString& caption, QWidget* field, QLabel* units) {
        auto* line = new QHBoxLayout();
        line->addWidget(field);
        if (units != nullptr) {
            line->addWidget(units);
        }
        form->addRow(caption, line);
    };
    row(QStringLiteral("Tag"), m_fields[0], nullptr);
    row(QStringLiteral("Setpoint"), setpoint, m_setpointUnits);
    row(QStringLiteral("Level"), m_fields[1], m_pvUnitsParen[0]);
    row(QStringLiteral("Output (mA)"), m_fields[2], nullptr);
    row(QStringLiteral("Output (%)"), m_fields[3], nullptr);
    m_status = new QPlainTextEdit(box);
    m_status->setReadOnly(true);
    m_status->setMaximumHeight(60);
    m_statusLamp = new kv::ui::IndicatorLamp(box);
    m_statusLamp->SetCaption(QStringLiteral("Additional Status Available"));
    form->addRow(QStringLiteral("Device Status"), m_status);
    m_badge = new kv::ui::LabelControl(box);
    auto* last = new QHBoxLayout();
    last->addWidget(m_statusLamp);
    last->addStretch();
    last->addWidget(m_badge);
    form->addRow(last);
    return box;
}

QWidget* ControllerMonitorPage::BuildAlarms() {
    auto* box = new QGroupBox(QStringLiteral("Controller Alarms"), this);
    auto* grid = new QGridLayout(box);
    m_lowLamp = new kv::ui::IndicatorLamp(box);
    m_lowLamp->setObjectName(QStringLiteral("lamp7424"));
    m_lowLamp->SetCaption(QStringLiteral("Low Controller Alarm"));
    m_highLamp = new kv::ui::IndicatorLamp(box);
    m_highLamp->setObjectName(QStringLiteral("lamp7425"));
    m_highLamp->SetCaption(QStringLiteral("High Controller Alarm"));
    for (QLabel*& label : m_alarmTypes) {
        label = new QLabel(box);
    }
    grid->addWidget(m_lowLamp, 0, 0);
    grid->addWidget(m_alarmTypes[0], 0, 1);
    grid->addWidget(m_highLamp, 1, 0);
    grid->addWidget(m_alarmTypes[1], 1, 1);
    grid->addWidget(m_pvUnitsParen[1], 0, 2);
    grid->addWidget(m_pvUnitsParen[2], 1, 2);
    return box;
}

// Builds the five PID edits from a table. Entries with decimals get a CRangeEdit, those with none
// a CRangeIntEdit; the id only forms the object name, such as edit1064 for P.
QWidget* ControllerMonitorPage::BuildPidGroup() {
    auto* box = new QGroupBox(QStringLiteral("PID Parameters Settings"), this);
    auto* grid = new QGridLayout(box);
    struct PidEdit {
        ControllerEdit which;
        const char* caption;
        int id;
        int whole;
        int decimals;
    };
    constexpr PidEdit kPidEdits[] = {{ControllerEdit::P, "P", 1064, -2, 2},
                                     {ControllerEdit::I, "I (s)", 1065, -3, 1},
                                     {ControllerEdit::D, "D (ms)", 1066, -4, 0},
                                     {ControllerEdit::Kd, "Kd", 1067, -3, 0},
                                     {ControllerEdit::Beta, "Beta", 1068, 1, 0}};
    int column = 0;
    for (const PidEdit& pid : kPidEdits) {
        CRangeEdit* edit = pid.decimals > 0 ? new CRangeEdit(pid.whole, pid.decimals, box)
                                            : new CRangeIntEdit(pid.whole, box);
        edit->setObjectName(QStringLiteral("edit%1").arg(pid.id));
        m_edits[pid.which] = edit;
        // textChanged also fires when the program sets the text. Without the m_settingText test,
        // showing device values would count as a user's edit and call OnPidEditChange.
        connect(edit, &QLineEdit::textChanged, this, [this] {
            if (!m_settingText) {
                Guard("PID entry", [this] { m_model.OnPidEditChange(); });
            }
        });
        grid->addWidget(new QLabel(QString::fromLatin1(pid.caption), box), 0, column);
        grid->addWidget(edit, 1, column);
        ++column;
    }
    m_applyPid = new QPushButton(QStringLiteral("Apply PID"), box);
    m_applyPid->setObjectName(QStringLiteral("button1223"));
    m_cancelPid = new QPushButton(QStringLiteral("Cancel"), box);
    m_cancelPid->setObjectName(QStringLiteral("button1573"));
    connect(m_applyPid, &QPushButton::clicked, this,
            [this] { Guard("Apply PID", [this] { m_model.OnApplyPid(); }); });
    connect(m_cancelPid, &QPushButton::clicked, this,
            [this] { Guard("Cancel PID", [this] { m_model.OnCancelPid(); }); });
    // column is 5 after the loop, so Apply PID stands in column 3 under Kd and Cancel in column 4
    // under Beta.
    grid->addWidget(m_applyPid, 2, column - 2);
    grid->addWidget(m_cancelPid, 2, column - 1);
    return box;
}

// Entry into the model from signals, timers and page events. Model work can throw, as
// ReadOutputRange does on a failed read, and Qt does not support exceptions leaving a slot, so a
// new handler should come through here. The name tells the boundary which work was running.
void ControllerMonitorPage::Guard(const char* where, const std::function<void()>& body) {
    kv::ui::RunGuarded(where, body);
}

// Fills the page, then starts the poll. Initialise comes first because the sheet title takes the
// tag from the model's view, and because the first pass should meet a page that is already set up.
void ControllerMonitorPage::OnInitDialog() {
    std::unique_ptr<kv::pallas::CDevicePictureDlg> picture;
    if (!LevelState().monitorSetUpOnce) {
        picture = MakeLevelPictureDialog(this);
        picture->show();
        // Lets the picture paint now; the set-up that follows holds this thread, and no paint
        // event would be handled until it returned.
        QCoreApplication::processEvents();
    }
    SetWaitCursor(true);
    ShowLevelBadge(*m_badge);
    Guard("Controller Monitor set-up", [this] { m_model.Initialise(); });
    m_console->FillConsoleCommandList();
    // The list must be in place before the worker starts. Its {0, 0} entry marks the end, so a new
    // command goes in front of that entry.
    PrepareCmdListPoll(kCmpControllerPollList,
                       static_cast<std::uint32_t>(kControllerPollPeriod.count()));
    GetThread()->Start(false);
    if (picture != nullptr) {
        picture->hide();
    }
    // Kept in LevelState and not in the page, so a later set-up skips the picture even if the page
    // was created anew.
    LevelState().monitorSetUpOnce = true;
    GiveMainWindowLevelIcon(*this);
    if (g_pBaseSheet != nullptr) {
        g_pBaseSheet->SetTitleText(m_model.View().tag);
    }
    SetWaitCursor(false);
}

void ControllerMonitorPage::OnSetActive() {
    Guard("Controller Monitor", [this] { m_model.OnSetActive(); });
}

// Hands the PID texts to Controller Setup so that both pages show the same entries, applied or
// not; the model's TakePidTexts is the way back. The result is true in every case, also when there
// is no sheet or no Controller Setup page.
bool ControllerMonitorPage::OnKillActive() {
    if (g_pBaseSheet != nullptr) {
        if (auto* setup = g_pBaseSheet->Pages().Find<ControllerPidTextHooks>(LevelPage::ControllerSetup)) {
            setup->TakePidEditTexts(m_model.PidTexts());
        }
    }
    return true;
}

// Stops the poll as soon as the page is destroyed as a dialog; the destructor's own stop covers a
// page that goes without this call.
void ControllerMonitorPage::OnDestroy() {
    StopJob();
}

// Receives the model's delayed writes: a drag arms timer 1 for the setpoint or 2 for the output,
// and the model tells them apart by the id.
void ControllerMonitorPage::OnTimer(int id) {
    Guard("Controller write", [this, id] { m_model.OnTimer(id); });
}

bool ControllerMonitorPage::OnEnterKey() {
    // Enter in an entry edit has run its check (the edit's editingFinished, as leaving it does);
    // it never ends the sheet.
    for (const ControllerEdit which :
         {ControllerEdit::Setpoint, ControllerEdit::SetpointLevel, ControllerEdit::Output}) {
        // The PID edits are not in the list, so Enter in one of them gives false, as for any other
        // widget.
        if (focusWidget() == m_edits[which]) {
            return true;
        }
    }
    return false;
}

void ControllerMonitorPage::OnHelp() {
    if (g_pBaseSheet != nullptr) {
        g_pBaseSheet->ShowHelp(kCmpControllerHelpContext);
    }
}

// Both arguments are unused: the result of the pass is read from the page's own command block,
// which is why the block must outlive the job.
void ControllerMonitorPage::OnHartCmdDone(std::uintptr_t, std::intptr_t) {
    Guard("Controller Monitor live values", [this] {
        m_model.OnLiveValues(m_CmdCtrlBlock.m_Status, m_CmdCtrlBlock.m_RspWord);
    });
}

void ControllerMonitorPage::BuildPageMenu(QMenu& tools) {
    // The mode is read once, while the menu is being built, so the menu has to be built again to
    // follow a mode change.
    BuildLevelMonitorMenu(tools, this, m_model.Mode(),
                          {[this] { m_model.OnReset(); }, [this] { m_dataFile.OnSaveData(); },
                           [this] { m_dataFile.OnRestoreData(); },
                           [this] { m_dataFile.UpdateConfiguredData(); }});
}

void ControllerMonitorPage::contextMenuEvent(QContextMenuEvent* event) {
    ShowPageContextMenu(this, *event);
}

void ControllerMonitorPage::ShowControllerValues() {
    Guard("Controller values", [this] { m_model.ShowControllerValues(); });
}

void ControllerMonitorPage::ShowAlarmIndicators() {
    Guard("Controller alarms", [this] { m_model.ShowAlarmIndicators(); });
}

// Passes the event to the sheet first, then stops the editing on Controller Setup, if that page
// exists.
void ControllerMonitorPage::DeviceLeftSetup() {
    m_sheet.DeviceLeftSetup();
    if (g_pBaseSheet != nullptr) {
        if (auto* setup = g_pBaseSheet->Pages().Find<ControllerSetupModeHooks>(LevelPage::ControllerSetup)) {
            setup->EnableEditing(false);
        }
    }
}

// Without a linked prompt the answer is 1, go on; 0 would mean a cancelled prompt and hold the
// mode change back.
int ControllerMonitorPage::AskDevicePassword() {
    return m_links.askDevicePassword ? m_links.askDevicePassword() : 1;
}

void ControllerMonitorPage::RefreshTrendModeButtons() {
    if (g_pBaseSheet == nullptr) {
        return;
    }
    if (auto* trend = g_pBaseSheet->Pages().Find<TrendPageHooks>(LevelPage::Trend)) {
        trend->RefreshModeButtons();
    }
}

// Carries the host's timer call to the page's timers. The base must be named: an unqualified call
// would find this method again and never end.
void ControllerMonitorPage::SetTimer(int id, std::chrono::milliseconds delay) {
    PropertyPage::SetTimer(id, delay);
}

void ControllerMonitorPage::KillTimer(int id) {
    PropertyPage::KillTimer(id);
}

// at() throws for an edit that was not built, where operator[] would quietly add a null entry; it
// also works in a const method.
QLineEdit& ControllerMonitorPage::Edit(ControllerEdit edit) const {
    return *m_edits.at(edit);
}

// The flag is up only while the text changes, so the PID edits' textChanged is ignored. The shown
// text is read back from the edit and not copied from the argument, so ConnectEntry compares like
// with like even if the edit holds it in another form.
void ControllerMonitorPage::SetEditText(ControllerEdit edit, const std::string& text) {
    m_settingText = true;
    kv::ui::ShowEditText(*m_edits.at(edit), CmQt(text));
    m_shownText[edit] = m_edits.at(edit)->text();
    m_settingText = false;
}

std::string ControllerMonitorPage::EditText(ControllerEdit edit) const {
    return m_edits.at(edit)->text().toStdString();
}

// Selecting the whole text lets the next key replace a refused entry. Taking the focus from
// another entry edit makes that one finish its editing, so its check may run too.
void ControllerMonitorPage::FocusEdit(ControllerEdit edit) {
    m_edits.at(edit)->setFocus();
    m_edits.at(edit)->selectAll();
}

// Applies the whole view on every call, with no record of what changed. The entry texts are not
// part of it; they come through SetEditText, so a refresh of the view does not overwrite what the
// user is typing.
void ControllerMonitorPage::ShowView(const ControllerMonitorView& view) {
    kv::ui::ShowStyleSheet(*m_autoButton, CmButtonStyle(view.autoLit, kControllerGreen));
    kv::ui::ShowStyleSheet(*m_manualButton, CmButtonStyle(view.manualLit, kControllerRed));
    m_edits[ControllerEdit::Output]->setEnabled(view.outputEditEnabled);
    m_edits[ControllerEdit::SetpointLevel]->setEnabled(view.setpointEditsEnabled);
    m_edits[ControllerEdit::Setpoint]->setEnabled(view.setpointEditsEnabled);
    m_outputGauge->SetPointersDraggable(view.outputDraggable);
    m_levelGauge->SetPointersDraggable(view.levelDraggable);
    m_applyPid->setEnabled(view.applyPidEnabled);
    m_cancelPid->setEnabled(view.cancelPidEnabled);
    // The range goes in before the bands and the pointer, whose values are on this scale.
    m_levelGauge->SetRange(view.levelLow, view.levelHigh);
    CmShowBands(*m_levelGauge, view.levelBands);
    m_levelGauge->SetPointer(0, view.levelPointer);
    // An absent value goes to the gauge as NaN, because 0 could be a real level.
    m_levelGauge->SetValue(view.levelBar.value_or(std::numeric_limits<double>::quiet_NaN()));
    m_levelGauge->SetUnits(CmQt(view.pvUnits));
    m_outputGauge->SetPointer(0, view.outputPointer);
    m_outputGauge->SetValue(view.outputBar.value_or(std::numeric_limits<double>::quiet_NaN()));
    kv::ui::ShowLabelText(*m_pvUnits, CmQt(view.pvUnits));
    for (QLabel* label : m_pvUnitsParen) {
        kv::ui::ShowLabelText(*label, CmQt(view.pvUnitsParen));
    }
    kv::ui::ShowLabelText(*m_setpointUnits, CmQt(view.setpointUnitsParen));
    for (QLabel* label : m_alarmTypes) {
        kv::ui::ShowLabelText(*label, CmQt(view.alarmType));
    }
    CmShowLamp(*m_lowLamp, view.lowAlarm);
    CmShowLamp(*m_highLamp, view.highAlarm);
    // CR LF becomes a single LF, the line end QPlainTextEdit uses in the text it returns.
    kv::ui::ShowPlainText(*m_status,
                          CmQt(view.statusText).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    m_statusLamp->SetLit(view.statusLamp);
    // The order must match the names in BuildValues, since the fields are paired by index alone.
    const std::array<const std::string*, 4> fields = {&view.tag, &view.position, &view.signal,
                                                      &view.signalPercent};
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        kv::ui::ShowEditText(*m_fields[i], CmQt(*fields[i]));
    }
    // Stored before PlaceEdits, which takes the edit positions and the level scale from m_shown.
    m_shown = view;
    PlaceEdits();
}

void ControllerMonitorPage::resizeEvent(QResizeEvent* event) {
    PropertyPage::resizeEvent(event);
    PlaceEdits();
}

// Sets the gauges and edits by hand after each new view or page resize. In an area 300 wide the
// output edit starts at x = 5, its gauge covers 50..139, the level gauge 150..239, and the level
// edit starts at 244, since QRect::right() is the last pixel inside.
void ControllerMonitorPage::PlaceEdits() {
    const int height = m_gaugeArea->height();
    const int half = m_gaugeArea->width() / 2;
    m_outputGauge->setGeometry(kCmpPlacedEditWidth + kCmpPlacedEditGap, 0, kCmpGaugeWidth, height);
    m_levelGauge->setGeometry(half, 0, kCmpGaugeWidth, height);
    const QRect output = m_outputGauge->geometry();
    const QRect level = m_levelGauge->geometry();
    // 0.0625 is 1/16, the inverse of the 4..20 mA span: 12 mA gives (12 - 4) x 0.0625 = 0.5, the
    // middle of the gauge.
    const double outputFraction = (m_shown.outputEditAt - kOutputScaleLow) * 0.0625;
    // An edit taller than the gauges' spacing stays inside the area at the scale's bottom.
    const auto place = [height](QLineEdit* edit, int x, int y) {
        // At 4 mA in an area 300 high, bottom() is 299 and ControllerEditTop gives 281; an edit 20
        // high is then moved to 280 to fit. The outer max wins when the edit is taller than the
        // area, so its top stays visible.
        edit->move(x, std::max(0, std::min(y, height - edit->height())));
    };
    place(m_edits[ControllerEdit::Output], output.left() - kCmpPlacedEditWidth,
          ControllerEditTop(output.top(), output.bottom(), outputFraction));
    const double span = m_shown.levelHigh - m_shown.levelLow;
    // On a scale of 0..200 a setpoint of 50 gives 0.25. Equal ends would divide by zero, so the
    // edit then goes to the bottom; a fraction outside 0..1 is held within the gauge by
    // ControllerEditTop.
    const double levelFraction = span != 0 ? (m_shown.setpointEditAt - m_shown.levelLow) / span : 0;
    place(m_edits[ControllerEdit::SetpointLevel], level.right() + kCmpPlacedEditGap,
          ControllerEditTop(level.top(), level.bottom(), levelFraction));
}

}  // namespace kv::level38900
