/*
 * Builds the Transmitter Diagnostics page's widgets in code and carries calls both ways between
 * them and TransmitterDiagModel. Button clicks and page events go to m_model; the model acts on
 * the page through the TransmitterDiagHost methods, which find most widgets by number in
 * m_controls. The constructor fills that map, so the numbers in the tables have to match the built
 * controls before the first host call. OnInitDialog sets up the model and prepares the meter poll,
 * whose finished passes come back through OnHartCmdDone. The worker is stopped both in OnDestroy
 * and in the destructor.
 */
#include "diag/CL1Diag.h"

#include <QContextMenuEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "controls/LevelBadge.h"
#include "diag/CL1DiagDetailDlg.h"
#include "diag/LevelDiagFile.h"
#include "diag/SweepGraph.h"
#include "diagnostics/CDiagGraphDlg.h"
#include "diagnostics/CPickDiagDataDlg.h"
#include "diagnostics/DgnFile.h"
#include "diagnostics/GraphDialogWindows.h"
#include "diagnostics/HartDiagDevice.h"
#include "dialogs/CInputValueDlg.h"
#include "dialogs/DgnFileDialog.h"
#include "dialogs/LevelInputValue.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "maintenance/DeviceValues.h"
#include "procedure/CL1RunningProcedureDlg.h"
#include "sheet/LevelPages.h"
#include "sheet/LevelSheet.h"
#include "sheet/ShellState.h"
#include "startup/LevelStartup.h"
#include "ui/ColorRef.h"
#include "ui/ExceptionBoundary.h"
#include "ui/IndicatorLamp.h"
#include "ui/LabelControl.h"
#include "ui/ModalRunner.h"

namespace kv::level38900 {

namespace {

// The page's own Help command opens the program's help here (the sheet's Help shows the page's
// topic).
constexpr int kDiagPageHelpContext = 11;
// Apart from the badge, which only takes its object name from here, these numbers are keys of
// m_controls. Each also ends its widget's object name, so 1425 gives "diag1425".
constexpr int kResetData = 1425;
constexpr int kDetail = 1577;
constexpr int kResetTime = 1573;
constexpr int kSetInterval = 7415;
constexpr int kMeterButton = 1033;
constexpr int kMeterLamp = 1031;
constexpr int kPerformDiag = 1113;
constexpr int kSaveDiag = 1115;
constexpr int kViewDiag = 1114;
constexpr int kViewSavedDiag = 1116;
constexpr int kBadge = 1035;
// The controls that follow the editing state.
constexpr int kEditingControls[] = {diag_ctl::kStartCurrent,
                                    diag_ctl::kEndCurrent,
                                    diag_ctl::kIncrement,
                                    kResetData,
                                    kResetTime,
                                    kSetInterval,
                                    kMeterButton,
                                    kMeterLamp,
                                    kPerformDiag,
                                    kViewDiag,
                                    kSaveDiag};
// COLORREF values, which keep red in the lowest byte. Green and this grey read the same in either
// byte order; another colour would have to be written as 0xBBGGRR.
constexpr std::uint32_t kLampLit = 0x00FF00;
constexpr std::uint32_t kLampUnlit = 0x808080;
constexpr int kSoftMuxConnection = 2;
constexpr int kSoftMuxType = 5;

struct LabelBinding {
    int control;
    const char* name;
    const char* text;  // shown while the variable has no display name of its own
};
// The order counts: BuildIdentity takes entries 0 to 4 by position and BuildCalibration entries 5
// to 8, each paired with its own list of value fields. An entry inserted in the middle would put
// captions beside the wrong values.
constexpr LabelBinding kLabels[] = {
    {1176, "Tag", "Tag"},
    {1184, "Descriptor", "Descriptor"},
    {1186, "Message", "Message"},
    {1180, "Date", "Date"},
    {1182, "AssyNumber", "Assembly Number"},
    {1654, "CalibLRV", "Calibrated LRV"},
    {1655, "CalibURV", "Calibrated URV"},
    {1656, "SGmeterLRV", "SG Meter LRV"},
    {1657, "SGmeterURV", "SG Meter URV"},
};

// Takes each byte as one Latin-1 character, so a degree sign held as byte 0xB0 shows as such,
// where a UTF-8 reading would reject it. The text ends at the first zero byte.
QString Text(const std::string& text) {
    return QString::fromLatin1(text.c_str());
}

}  // namespace

// m_model is handed *this before m_controls and m_labels are constructed, so the model's
// constructor must not call back into the page. Device values and display names wait for
// OnInitDialog.
CL1Diag::CL1Diag(QWidget* parent)
    : PropertyPage(QStringLiteral("Transmitter Diagnostics"), parent),
      m_chooser(std::make_unique<kv::appkit::DgnFileDialog>(this)) {
    setObjectName(QStringLiteral("levelDiagnosticsPage"));
    BuildLayout();
}

CL1Diag::~CL1Diag() {
    // The pass posts to the page: the job goes before the members do.
    StopJob();
}

// The field starts read-only, since most of them only show device values; BuildSweep opens its
// three again. The map's pointer does not own the field: adding it to the grid makes the group box
// its Qt parent, which deletes it.
QLineEdit* CL1Diag::AddEdit(QGridLayout& grid, int id, int row, int column) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QStringLiteral("diag%1").arg(id));
    edit->setReadOnly(true);
    m_controls[id] = edit;
    grid.addWidget(edit, row, column);
    return edit;
}

// Labels go into a map of their own, which keeps the QLabel type for ShowLabels; Control()
// searches both maps.
QLabel* CL1Diag::AddLabel(QGridLayout& grid, int id, const char* text, int row, int column) {
    auto* label = new QLabel(QString::fromLatin1(text), this);
    label->setObjectName(QStringLiteral("diag%1").arg(id));
    m_labels[id] = label;
    grid.addWidget(label, row, column);
    return label;
}

QPushButton* CL1Diag::AddButton(int id, const char* text, void (CL1Diag::*handler)()) {
    auto* button = new QPushButton(QString::fromLatin1(text), this);
    button->setObjectName(QStringLiteral("diag%1").arg(id));
    m_controls[id] = button;
    // A null handler makes no connection, as a call through a null member pointer would be
    // undefined. The lambda copies the pointer, and with the page as context object Qt drops the
    // connection when the page goes.
    if (handler != nullptr) {
        connect(
            button, &QPushButton::clicked, this,
            kv::ui::Guarded("Transmitter Diagnostics", [this, handler] { (this->*handler)(); }));
    }
    return button;
}

QWidget* CL1Diag::BuildIdentity() {
    auto* box = new QGroupBox(this);
    auto* grid = new QGridLayout(box);
    const int values[] = {diag_ctl::kTag, diag_ctl::kDescriptor, diag_ctl::kMessage,
                          diag_ctl::kDate, diag_ctl::kAssyNumber};
    // Row for row, the captions come from kLabels and the fields from values, so both lists must
    // stay in the same order.
    for (int row = 0; row < 5; ++row) {
        const LabelBinding& label = kLabels[row];
        AddLabel(*grid, label.control, label.text, row, 0);
        AddEdit(*grid, values[row], row, 1);
    }
    return box;
}

QWidget* CL1Diag::BuildCounters() {
    auto* box = new QWidget(this);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    struct Group {
        const char* title;
        int text;
        int first;
        const char* firstText;
        void (CL1Diag::*firstHandler)();
        int second;
        const char* secondText;
        void (CL1Diag::*secondHandler)();
    };
    // Each entry gives one group box: its text box, then the two buttons below it. Detail is the
    // one button of the four that is missing from kEditingControls, so the editing state leaves it
    // alone.
    const Group groups[] = {
        {"Continuous Diagnostic Data", diag_ctl::kContinuous, kResetData, "&Reset Data",
         &CL1Diag::OnResetData, kDetail, "&Detail...", &CL1Diag::OnDetail},
        {"Service Time", diag_ctl::kServiceTime, kResetTime, "Reset &Time", &CL1Diag::OnResetTime,
         kSetInterval, "Set &Interval", &CL1Diag::OnSetInterval}};
    for (const Group& g : groups) {
        auto* group = new QGroupBox(QString::fromLatin1(g.title), box);
        auto* column = new QVBoxLayout(group);
        auto* text = new QPlainTextEdit(group);
        text->setObjectName(QStringLiteral("diag%1").arg(g.text));
        text->setReadOnly(true);
        text->setMinimumHeight(84);
        // Registered by hand because this is a multi-line box, not an AddEdit field;
        // SetControlText has a separate branch for it.
        m_controls[g.text] = text;
        column->addWidget(text);
        auto* buttons = new QHBoxLayout;
        buttons->addWidget(AddButton(g.first, g.firstText, g.firstHandler));
        buttons->addWidget(AddButton(g.second, g.secondText, g.secondHandler));
        column->addLayout(buttons);
        layout->addWidget(group);
    }
    return box;
}

QWidget* CL1Diag::BuildRanges() {
    auto* box = new QGroupBox(QStringLiteral("Trim Ranges"), this);
    auto* grid = new QGridLayout(box);
    const char* headers[] = {"Device Low", "Device High", "User Low", "User High"};
    // Row 0 holds the headers and column 0 the row names, so the value fields start at row 1,
    // column 1.
    for (int column = 0; column < 4; ++column) {
        grid->addWidget(new QLabel(QString::fromLatin1(headers[column]), box), 0, column + 1,
                        Qt::AlignHCenter);
    }
    struct Row {
        const char* name;
        int controls[4];  // device low, device high, user low, user high
    };
    const Row rows[] = {
        {"AO1",
         {diag_ctl::kAo1DeviceLow, diag_ctl::kAo1DeviceHigh, diag_ctl::kAo1UserLow,
          diag_ctl::kAo1UserHigh}},
        {"AO0",
         {diag_ctl::kAo0DeviceLow, diag_ctl::kAo0DeviceHigh, diag_ctl::kAo0UserLow,
          diag_ctl::kAo0UserHigh}},
        {"Signal",
         {diag_ctl::kSignalDeviceLow, diag_ctl::kSignalDeviceHigh, diag_ctl::kSignalUserLow,
          diag_ctl::kSignalUserHigh}},
    };
    int row = 1;
    for (const Row& r : rows) {
        grid->addWidget(new QLabel(QString::fromLatin1(r.name), box), row, 0);
        for (int column = 0; column < 4; ++column) {
            AddEdit(*grid, r.controls[column], row, column + 1);
        }
        ++row;
    }
    return box;
}

QWidget* CL1Diag::BuildCalibration() {
    auto* box = new QGroupBox(QStringLiteral("Range of Calibration"), this);
    auto* grid = new QGridLayout(box);
    const int values[] = {diag_ctl::kCalibLrv, diag_ctl::kCalibUrv, diag_ctl::kSgMeterLrv,
                          diag_ctl::kSgMeterUrv};
    // Fills two rows downwards, with a label and field pair per half: i = 1 gives row 1 with
    // columns 0 and 1, i = 3 gives row 1 with columns 2 and 3. The calibrated range is thus on the
    // left and the SG meter's on the right.
    for (int i = 0; i < 4; ++i) {
        const LabelBinding& label = kLabels[5 + i];
        AddLabel(*grid, label.control, label.text, i % 2, (i / 2) * 2);
        AddEdit(*grid, values[i], i % 2, (i / 2) * 2 + 1);
    }
    return box;
}

QWidget* CL1Diag::BuildMeter() {
    auto* box = new QGroupBox(QStringLiteral("Specific Gravity Meter"), this);
    auto* row = new QHBoxLayout(box);
    auto* value = new QLineEdit(box);
    value->setObjectName(QStringLiteral("diag%1").arg(diag_ctl::kSgMeter));
    value->setReadOnly(true);
    m_controls[diag_ctl::kSgMeter] = value;
    m_lamp = new kv::ui::IndicatorLamp(box);
    m_lamp->setObjectName(QStringLiteral("diag%1").arg(kMeterLamp));
    // The lamp is kept twice: in the map so that EnableEditingControls can reach it by number, and
    // in m_lamp with its own type for SetLit and the colours.
    m_controls[kMeterLamp] = m_lamp;
    row->addWidget(value, 1);
    row->addWidget(AddButton(kMeterButton, "&Meter On/Off", &CL1Diag::OnSgMeter));
    row->addWidget(m_lamp);
    return box;
}

QWidget* CL1Diag::BuildSweep() {
    auto* box = new QWidget(this);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    // The sweep group is laid out but not shown; only Save Diag. and View Diag. come up, after
    // a sweep or a loaded record.
    m_sweepGroup = new QGroupBox(QStringLiteral("AO1 Sweep Test"), box);
    m_sweepGroup->setObjectName(QStringLiteral("diagSweepGroup"));
    auto* grid = new QGridLayout(m_sweepGroup);
    const char* texts[] = {"Start Current (mA)", "End Current (mA)",
                           "Increment / Sample (mA/60ms)"};
    for (int i = 0; i < 3; ++i) {
        grid->addWidget(new QLabel(QString::fromLatin1(texts[i]), m_sweepGroup), i, 0);
        // The field numbers come from the model's kSweepLimits, so its first three entries have to
        // follow the order of the captions above: start, end, increment.
        auto* edit = AddEdit(*grid, kSweepLimits[i].control, i, 1);
        edit->setReadOnly(false);
    }
    grid->addWidget(AddButton(kPerformDiag, "&Perform Diag.", &CL1Diag::OnAoSweep), 3, 0);
    grid->addWidget(AddButton(kViewSavedDiag, "View &Saved Diag.", nullptr), 3, 1);
    // Save Diag. and View Diag. sit outside the group on purpose of layout: a child of a hidden
    // widget cannot be seen, so inside it ShowSaveAndView would have no visible effect.
    m_sweepGroup->hide();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(AddButton(kSaveDiag, "&Save Diag.", &CL1Diag::OnSaveDiag));
    buttons->addWidget(AddButton(kViewDiag, "&View Diag.", &CL1Diag::OnViewDiag));
    buttons->addStretch(1);
    layout->addWidget(m_sweepGroup);
    layout->addLayout(buttons);
    return box;
}

void CL1Diag::BuildLayout() {
    m_badge = new kv::ui::LabelControl(this);
    m_badge->setObjectName(QStringLiteral("diag%1").arg(kBadge));
    auto* badgeRow = new QHBoxLayout;
    badgeRow->addWidget(BuildSweep(), 1);
    badgeRow->addWidget(m_badge, 0, Qt::AlignRight | Qt::AlignBottom);
    auto* middle = new QHBoxLayout;
    middle->addWidget(BuildRanges(), 3);
    middle->addWidget(BuildMeter(), 2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(BuildIdentity());
    layout->addWidget(BuildCounters());
    layout->addLayout(middle);
    layout->addWidget(BuildCalibration());
    layout->addStretch(1);
    layout->addLayout(badgeRow);
}

// Replaces a caption only when the variable exists and has a display name that is neither empty
// nor just its own variable name. Otherwise the built-in text stays, for example "Calibrated LRV"
// when CalibLRV reports "CalibLRV".
void CL1Diag::ShowLabels() {
    for (const LabelBinding& binding : kLabels) {
        const CKvHartVariable* variable = kv::pallas::DeviceValue(binding.name);
        const std::string name = variable != nullptr ? variable->GetDisplayName() : std::string();
        if (!name.empty() && name != binding.name) {
            m_labels[binding.control]->setText(Text(name));
        }
    }
}

void CL1Diag::OnInitDialog() {
    ShowLevelBadge(*m_badge);
    m_lamp->SetUnlitColor(kv::ui::ColorFromColorRef(kLampUnlit));
    m_lamp->SetLitColor(kv::ui::ColorFromColorRef(kLampLit));
    m_model.SetUp();
    // Only prepares the poll; the model starts it later through StartMeterPoll. The period is
    // passed as a plain number of milliseconds.
    PrepareCmdListPoll(kMeterPollList, static_cast<std::uint32_t>(kMeterPollPeriod.count()));
    ShowLabels();
}

void CL1Diag::OnSetActive() {
    m_model.OnSetActive();
}

// The answer is true in every case, so this page does not hold up a page change; the model is told
// first.
bool CL1Diag::OnKillActive() {
    m_model.OnKillActive();
    return true;
}

// The destructor calls StopJob again, so stopping has to work for a job that has already been
// stopped.
void CL1Diag::OnDestroy() {
    StopJob();
}

// Both message arguments are ignored: the model is only told that a pass has ended, and has to
// fetch the values itself.
void CL1Diag::OnHartCmdDone(std::uintptr_t, std::intptr_t) {
    kv::ui::RunGuarded("SG meter", [this] { m_model.OnMeterPollDone(); });
}

// The controls are searched before the labels, so a number used in both maps would give the
// control. The badge, the headings and the sweep captions are in neither map and cannot be found
// here.
QWidget* CL1Diag::Control(int id) const {
    if (const auto control = m_controls.find(id); control != m_controls.end()) {
        return control->second;
    }
    const auto label = m_labels.find(id);
    return label != m_labels.end() ? label->second : nullptr;
}

// The request goes through the model and not straight to the widgets; the widgets themselves are
// switched in EnableEditingControls.
void CL1Diag::EnableEditing(bool on) {
    m_model.EnableEditing(on);
}

void CL1Diag::OnResetData() {
    m_model.OnResetData();
}
void CL1Diag::OnResetTime() {
    m_model.OnResetTime();
}
void CL1Diag::OnSetInterval() {
    m_model.OnSetInterval();
}
void CL1Diag::OnSgMeter() {
    m_model.OnSgMeter();
}
void CL1Diag::OnDetail() {
    m_model.OnDetail();
}
void CL1Diag::OnViewDiag() {
    m_model.OnViewDiag();
}
void CL1Diag::OnSaveDiag() {
    m_model.OnSaveDiag();
}

// Hands over the three texts as typed, without reading them as numbers; RunSweep later receives
// floats. The static_cast holds because BuildSweep makes these three controls with AddEdit.
void CL1Diag::OnAoSweep() {
    const auto text = [this](int id) {
        return static_cast<QLineEdit*>(m_controls.at(id))->text().toStdString();
    };
    m_model.OnAoSweep(text(diag_ctl::kStartCurrent), text(diag_ctl::kEndCurrent),
                      text(diag_ctl::kIncrement));
}

void CL1Diag::SetWaitCursor(bool on) {
    m_waitCursors.Set(on);
}

// Works for single-line and multi-line fields. For a label, a button or an unknown number both
// casts give null, and the call does nothing.
void CL1Diag::SetControlText(int control, const std::string& text) {
    QWidget* widget = Control(control);
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        edit->setText(Text(text));
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(widget)) {
        plain->setPlainText(Text(text));
    }
}

void CL1Diag::EnableEditingControls(bool on) {
    // at() throws std::out_of_range for a number that was never built, so a new entry in
    // kEditingControls needs a control registered in m_controls.
    for (const int id : kEditingControls) {
        m_controls.at(id)->setEnabled(on);
    }
}

void CL1Diag::SetMeterLamp(bool lit) {
    m_lamp->SetLit(lit);
}

// Without a worker thread this does nothing and reports nothing, and the same goes for
// PauseMeterPoll.
void CL1Diag::StartMeterPoll() {
    if (Thread* thread = GetThread()) {
        thread->Start(false);
    }
}

void CL1Diag::PauseMeterPoll() {
    // The thread ends its pass and then waits until it is started again.
    if (Thread* thread = GetThread()) {
        thread->SetIdle();
    }
}

// The only place that sets the visibility of these two buttons; BuildSweep does not hide them
// itself.
void CL1Diag::ShowSaveAndView(bool shown) {
    m_controls.at(kSaveDiag)->setVisible(shown);
    m_controls.at(kViewDiag)->setVisible(shown);
}

std::optional<int> CL1Diag::AskServiceInterval(int presetDays) {
    CInputValueDlg dialog(this);
    dialog.setWindowTitle(QString::fromLatin1(kIntervalTitle));
    dialog.m_Prompt = kIntervalPrompt;
    ConfigureLevelInputValue(dialog, LevelInputKind::Minutes);
    // Set after ConfigureLevelInputValue, so the preset stands whatever that call puts into the
    // dialog.
    dialog.m_IntValue = presetDays;
    if (kv::ui::RunModal(dialog) != QDialog::Accepted) {
        // An empty result means cancelled, which keeps it apart from an entered value of 0.
        return std::nullopt;
    }
    return dialog.m_IntValue;
}

bool CL1Diag::RunSweep(float start, float end, float increment) {
    kv::appkit::RunningProcedureOptions options;
    options.boxCaption = kLevelTitle;
    // The soft mux option needs both the connection state and the mux type to match; either one
    // alone leaves it off.
    const auto& launch = kv::appkit::Shell().launch;
    options.softMux =
        launch.connectionState == kSoftMuxConnection && launch.muxType == kSoftMuxType;
    kv::appkit::CL1RunningProcedureDlg dialog(this, options);
    dialog.SetText(kSweepCaption);
    // The limits must be in the dialog's model before DoModal, which returns only when the
    // procedure's dialog has closed. Any result but IDOK counts as no sweep.
    dialog.Model().SetSweep(start, end, increment);
    return dialog.DoModal() == IDOK;
}

std::optional<kv::appkit::DiagCurveSet> CL1Diag::PickSweepRecord(kv::appkit::DgnFile& file) {
    kv::appkit::CPickDiagDataDlg dialog(file, kSweepKindFilter, "", kv::appkit::DgnFileKind::Other,
                                        LevelPickOptions(), this);
    // OK with nothing chosen is treated like Cancel, because front() on an empty list is
    // undefined. When several records are chosen, only the first one is used.
    if (dialog.DoModal() != IDOK || dialog.Model().Chosen().empty()) {
        return std::nullopt;
    }
    return dialog.Model().Chosen().front().curves;
}

void CL1Diag::ShowGraph(const std::string& title, const std::string& xTitle,
                        const std::string& yTitle) {
    // The device and the dialog windows are handed on by reference, so they are declared before
    // the graph dialog and destroyed after it.
    kv::appkit::HartDiagDevice device;
    kv::appkit::GraphDialogWindows dialogs(this, device);
    kv::appkit::DiagGraphOptions options;
    options.title = title;
    // The titles are captured by copy, so the callback does not depend on the caller's strings.
    // SweepSeries() is called anew for each drawing instead of being captured once.
    options.draw = [xTitle, yTitle](kv::appkit::DiagGraphSurface& surface) {
        return DrawSweep(surface, SweepSeries(), xTitle, yTitle);
    };
    kv::appkit::CDiagGraphDlg dialog(this, device, dialogs, std::move(options));
    dialog.Open();
}

void CL1Diag::RunDetail() {
    CL1DiagDetailDlg dialog;
    dialog.Open();
}

// The reference is to the page's own chooser and is valid only as long as the page lives.
kv::appkit::DgnFileChooser& CL1Diag::FileChooser() {
    return *m_chooser;
}

// The sheet's actions are taken first and then added in this page's order: report setup, report,
// and last trend and help.
void CL1Diag::BuildPageMenu(QMenu& tools) {
    const SheetMenuActions sheet = TakeSheetActions(tools);
    AddSheetAction(tools, sheet.reportSetup);
    AddSheetAction(tools, sheet.report);
    AddTrendAndHelp(tools, sheet);
}

void CL1Diag::OnHelp() {
    if (g_pBaseSheet != nullptr) {
        g_pBaseSheet->ShowHelp(kDiagPageHelpContext);
    }
}

void CL1Diag::contextMenuEvent(QContextMenuEvent* event) {
    ShowPageContextMenu(this, *event);
}

// The page is created without a parent and nothing here deletes it. The returned pointer is for
// access to the page just installed.
CL1Diag* InstallLevelDiagnosticsPage(LevelPages& pages) {
    auto* page = new CL1Diag;
    pages.Install(LevelPage::Diagnostics, page);
    return page;
}

}  // namespace kv::level38900
