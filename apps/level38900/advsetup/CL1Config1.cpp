/*
 * Builds the Advanced Setup page's widgets and keeps them in line with m_model, which holds the
 * entries and decides what is enabled or visible. A user action goes through Run, which hands it
 * to the model and then calls ShowEntries to redraw the page from the model's state. The widgets
 * are therefore only a view: a value set on a widget alone is lost at the next redraw. The
 * constructor must create all controls before the first ShowEntries, and OnInitDialog must run
 * before OnSetActive has any effect. The remaining methods turn requests into sheet calls or modal
 * dialogs.
 */
#include "advsetup/CL1Config1.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "advsetup/AdvancedSetupDialogs.h"
#include "advsetup/CL1UserFaultDlg.h"
#include "controls/CRangeEdit.h"
#include "controls/LevelBadge.h"
#include "dialogs/CInputValueDlg.h"
#include "dialogs/LevelInputValue.h"
#include "maintenance/DeviceValues.h"
#include "sheet/LevelPages.h"
#include "sheet/LevelSheet.h"
#include "ui/ExceptionBoundary.h"
#include "ui/LabelControl.h"
#include "ui/ModalRunner.h"

namespace kv::level38900 {

namespace {

// An AdvEntry value doubles as the index into m_edits, and ShowControls casts the other way, so
// the entries must count up from 0 without gaps.
constexpr std::size_t Cfg(AdvEntry entry) { return static_cast<std::size_t>(entry); }

// The edits' control ids, in the order of AdvEntry.
constexpr std::array<int, kAdvEntryCount> kCfgEditIds = {
    1327, 5051, 1323, 1324, 1646, 1332, 5410, 5130, 5411, 5131, 5412, 5132, 7413, 5133, 6413, 1395};

// The variable serves twice: its display name may replace the label when the page is built, and
// its value fills the edit in ShowTagData.
struct CfgTagRow {
    int labelId;
    const char* label;
    int editId;
    const char* variable;
};
constexpr std::array<CfgTagRow, 5> kCfgTagRows = {{
    {1176, "Tag Name", 1027, "Tag"},
    {1177, "Descriptor", 1168, "Descriptor"},
    {1178, "Message", 1170, "Message"},
    {1180, "Date (DD/MM/YY)", 1029, "Date"},
    {1182, "Assembly Number", 1172, "AssyNumber"},
}};

constexpr double kCfgSnappedSize = 0.65;
constexpr int kCfgProcessTemperatureDigits = 6;
constexpr int kCfgProcessTemperatureDecimals = 2;
constexpr int kCfgProcessTemperatureWhole = 3;
constexpr int kCfgProcessTemperaturePlaces = 1;

// Passes the length explicitly because a string_view need not end in a null character.
QString CfgText(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Names a widget by kind and id, for example "button1013", and returns it with its own type, so
// that a new expression can be wrapped in place.
template <class Widget>
Widget* CfgNamed(Widget* widget, const char* kind, int id) {
    widget->setObjectName(QStringLiteral("%1%2").arg(QLatin1String(kind)).arg(id));
    return widget;
}

// A label that shows a variable's display name once the variable has one of its own (not just
// its name).
QLabel* CfgNameLabel(const char* fallback, const char* variable, QWidget* parent) {
    auto* label = new QLabel(QString::fromLatin1(fallback), parent);
    // The null test has to come first, since the later conditions use v. The last one compares
    // characters, not pointers, because one side is a string_view.
    if (const CKvHartVariable* v = kv::pallas::DeviceValue(variable);
        v != nullptr && *v->GetDisplayName() != '\0' &&
        std::string_view(v->GetDisplayName()) != variable) {
        label->setText(QString::fromLatin1(v->GetDisplayName()));
    }
    return label;
}

}  // namespace

void BuildSetupPageMenu(QMenu& tools) {
    // Has to run first: its result supplies the actions that the calls below put in the menu.
    const SheetMenuActions sheet = TakeSheetActions(tools);
    AddSheetAction(tools, sheet.reportSetup);
    AddSheetAction(tools, sheet.report);
    AddTrendAndHelp(tools, sheet);
}

// m_dialogs is a plain pointer to the object m_ownDialogs holds, so m_ownDialogs must be
// initialised first; C++ follows the order of declaration in the class, not the order written
// here. The dialogs factory gets *this before any control exists, so it must not touch the widgets
// yet.
CL1Config1::CL1Config1(LevelSheet* sheet, std::function<int()> shownMode, QWidget* parent)
    : kv::ui::PropertyPage(QStringLiteral("Advanced Setup"), parent),
      m_sheet(sheet),
      m_shownMode(std::move(shownMode)),
      m_ownDialogs(MakeLevelAdvancedSetupDialogs(*this)),
      m_dialogs(m_ownDialogs.get()) {
    setObjectName(QStringLiteral("dialog%1").arg(IDD));
    m_readyTimer.setSingleShot(true);
    m_readyTimer.setInterval(kReadyDelay);
    connect(&m_readyTimer, &QTimer::timeout, this, [this] { m_model.OnReadyTimer(); });

    auto* layout = new QGridLayout(this);
    auto* left = new QVBoxLayout;
    // The Build calls set the member pointers that ShowEntries later uses without a null test. The
    // order in which they create controls is also Qt's default tab order, so moving a call changes
    // keyboard navigation as well.
    left->addWidget(BuildTagBlock());
    left->addWidget(BuildButtons());
    left->addWidget(BuildSilGroup());
    left->addWidget(BuildUiLockGroup());
    left->addWidget(BuildSgGroup());
    left->addStretch();
    auto* right = new QVBoxLayout;
    right->addWidget(BuildAlarmGroup());
    right->addWidget(BuildDoGroup());
    right->addWidget(BuildRangeGroup());
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(BuildTorqueTubeGroup());
    bottom->addWidget(BuildControllerGroup());
    right->addLayout(bottom);
    auto* badge = CfgNamed(new kv::ui::LabelControl(this), "label", 1035);
    ShowLevelBadge(*badge);
    m_apply = CfgNamed(new QPushButton(QStringLiteral("Apply"), this), "button", 1013);
    // Stays off until ShowEnables first applies the model's own flag.
    m_apply->setEnabled(false);
    connect(m_apply, &QPushButton::clicked, this, [this] { Run("Apply", [this] { m_model.OnApply(); }); });
    auto* top = new QHBoxLayout;
    top->addStretch();
    top->addWidget(badge);
    layout->addLayout(top, 0, 0, 1, 2);
    layout->addLayout(left, 1, 0);
    layout->addLayout(right, 1, 1);
    layout->addWidget(m_apply, 2, 1, Qt::AlignRight);
}

CL1Config1::~CL1Config1() = default;

// Creates the edit for one entry and records it in m_edits. Call it once for each entry: a second
// call would replace the pointer, and the first edit would no longer be refreshed or enabled. An
// entry without a call would leave ShowControls with no widget to use.
QLineEdit* CL1Config1::MakeEdit(AdvEntry entry, int id, QWidget* parent) {
    QLineEdit* edit = entry == AdvEntry::ProcessTemperature
                          ? new CRangeEdit(kCfgProcessTemperatureDigits, kCfgProcessTemperatureDecimals, parent)
                          : new QLineEdit(parent);
    // Only the Process Temperature edit is a CRangeEdit, so the cast gives null for the other
    // entries and they stay free text.
    if (auto* range = qobject_cast<CRangeEdit*>(edit)) {
        range->SetMaxDigits(kCfgProcessTemperatureWhole);
        range->SetDecimals(kCfgProcessTemperaturePlaces);
    }
    CfgNamed(edit, "edit", id);
    m_edits[Cfg(entry)] = edit;
    // textEdited fires for typing but not for setText, so the refresh in ShowControls does not
    // come back here as user input. Capturing the text by reference works only while Run carries
    // out the action before it returns.
    connect(edit, &QLineEdit::textEdited, this, [this, entry](const QString& text) {
        Run("Edit", [this, entry, &text] {
            // The model must hold the new text before either call below, so that both work on what
            // was just typed.
            m_model.SetText(entry, text.toStdString());
            if (entry == AdvEntry::ProcessTemperature) {
                // This entry has a handler of its own, which takes the place of the plain
                // MarkModified.
                m_model.OnProcessTemperatureChange();
            } else {
                m_model.MarkModified();
            }
        });
    });
    return edit;
}

// These edits are read-only and have no AdvEntry: their texts bypass the model and come straight
// from the device variables in ShowTagData.
QWidget* CL1Config1::BuildTagBlock() {
    auto* box = new QGroupBox(this);
    auto* grid = new QGridLayout(box);
    for (std::size_t i = 0; i < kCfgTagRows.size(); ++i) {
        const CfgTagRow& row = kCfgTagRows[i];
        grid->addWidget(CfgNamed(CfgNameLabel(row.label, row.variable, box), "label", row.labelId),
                        static_cast<int>(i), 0);
        m_tagEdits[i] = CfgNamed(new QLineEdit(box), "edit", row.editId);
        m_tagEdits[i]->setReadOnly(true);
        grid->addWidget(m_tagEdits[i], static_cast<int>(i), 1);
    }
    return box;
}

QWidget* CL1Config1::BuildButtons() {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    m_database = CfgNamed(new QPushButton(QStringLiteral("Database"), row), "button", 1018);
    m_filters = CfgNamed(new QPushButton(QStringLiteral("Filters and Tuning"), row), "button", 1643);
    m_calibrationTools =
        CfgNamed(new QPushButton(QStringLiteral("Calibration Tools"), row), "button", 1020);
    // All three start disabled. The first ShowEnables turns Database and Filters on for good,
    // while Calibration Tools follows the editing flag.
    for (QPushButton* button : {m_database, m_filters, m_calibrationTools}) {
        button->setEnabled(false);
        layout->addWidget(button);
    }
    connect(m_database, &QPushButton::clicked, this, [this] {
        Run("Database", [this] {
            // A true result marks the page as modified. The other two dialogs return nothing to
            // this page, so opening them leaves the modified flag as it was.
            if (m_dialogs->RunDatabase(this)) {
                m_model.MarkModified();
            }
        });
    });
    connect(m_filters, &QPushButton::clicked, this,
            [this] { Run("Filters and Tuning", [this] { m_dialogs->RunFiltersAndTuning(this); }); });
    connect(m_calibrationTools, &QPushButton::clicked, this,
            [this] { Run("Calibration Tools", [this] { m_dialogs->RunCalibrationTools(this); }); });
    return row;
}

QWidget* CL1Config1::BuildSilGroup() {
    auto* box = CfgNamed(new QGroupBox(QStringLiteral("SIL2"), this), "group", 7420);
    auto* grid = new QGridLayout(box);
    auto* timeoutLabel =
        CfgNamed(new QLabel(QStringLiteral("Fault Timeout( x10 sec)"), box), "label", 7421);
    auto* silLabel = CfgNamed(new QLabel(QStringLiteral("SIL2 Configuration"), box), "label", 7419);
    QLineEdit* timeout = MakeEdit(AdvEntry::FaultTimeout, 1327, box);
    m_sil = CfgNamed(new QComboBox(box), "combo", 1228);
    for (const std::string_view item : kSilItems) {
        m_sil->addItem(CfgText(item));
    }
    // The activated signal reports a choice by the user only, even when the same item is picked
    // again; setCurrentIndex in ShowControls does not raise it.
    connect(m_sil, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        Run("SIL", [this, index] {
            m_model.SetSilIndex(index);
            m_model.MarkModified();
        });
    });
    grid->addWidget(timeoutLabel, 0, 0);
    grid->addWidget(timeout, 0, 1);
    grid->addWidget(silLabel, 1, 0);
    grid->addWidget(m_sil, 1, 1);
    // ShowEntries shows or hides these together, according to the model's blocks.sil.
    m_silBlock = {box, timeoutLabel, timeout, silLabel, m_sil};
    return box;
}

QWidget* CL1Config1::BuildUiLockGroup() {
    auto* box = new QGroupBox(QStringLiteral("Local User Interface"), this);
    auto* layout = new QVBoxLayout(box);
    auto* group = new QButtonGroup(box);
    for (std::size_t i = 0; i < kUiLockRadios.size(); ++i) {
        const UiLockRadio& radio = kUiLockRadios[i];
        m_uiLockRadios[i] = CfgNamed(new QRadioButton(CfgText(radio.text), box), "radio", radio.id);
        // With the level as button id, idClicked delivers the lock level itself and no lookup is
        // needed.
        group->addButton(m_uiLockRadios[i], radio.level);
        layout->addWidget(m_uiLockRadios[i]);
        // A hidden radio still belongs to the exclusive group. If the level is 2, ShowControls
        // checks the hidden "Lock Out Setup", and both visible radios show as unchecked.
        m_uiLockRadios[i]->setVisible(radio.shown);
    }
    connect(group, &QButtonGroup::idClicked, this, [this](int level) {
        Run("UI lock", [this, level] {
            // The level is stored before the model acts on it. If the model ends up with another
            // level, the redraw after the action checks that level's radio instead of the clicked
            // one.
            m_model.SetUiLockLevel(level);
            m_model.OnUiLockLevel(level);
        });
    });
    return box;
}

// The buttons run model actions directly and do not mark the page as modified here, whereas typing
// in the SG edit does so through MakeEdit.
QWidget* CL1Config1::BuildSgGroup() {
    auto* box = new QGroupBox(QStringLiteral("SG Meter Calibration"), this);
    auto* grid = new QGridLayout(box);
    m_zero = CfgNamed(new QPushButton(QStringLiteral("ZERO"), box), "button", 1113);
    m_span = CfgNamed(new QPushButton(QStringLiteral("SPAN"), box), "button", 1645);
    m_reset = CfgNamed(new QPushButton(QStringLiteral("Reset to Factory"), box), "button", 1574);
    grid->addWidget(m_zero, 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("SG Calibration"), box), 0, 1);
    grid->addWidget(MakeEdit(AdvEntry::Sg, 5051, box), 0, 2);
    grid->addWidget(m_span, 1, 0);
    grid->addWidget(m_reset, 1, 2);
    connect(m_zero, &QPushButton::clicked, this, [this] { Run("ZERO", [this] { m_model.OnSgMeterZero(); }); });
    connect(m_span, &QPushButton::clicked, this, [this] { Run("SPAN", [this] { m_model.OnSgMeterSpan(); }); });
    connect(m_reset, &QPushButton::clicked, this,
            [this] { Run("Reset to Factory", [this] { m_model.OnSgMeterReset(); }); });
    return box;
}

// The index i ties everything in a row together: the table row, the check box, ThresholdEntry(i)
// and TimeEntry(i). Reordering kLevelAlarmRows alone would put a label beside another alarm's
// values.
QWidget* CL1Config1::BuildAlarmGroup() {
    auto* box = new QGroupBox(QStringLiteral("Alarms"), this);
    auto* grid = new QGridLayout(box);
    grid->addWidget(CfgNamed(new QLabel(QStringLiteral("Threshold"), box), "label", 5631), 0, 1);
    m_rangeUnit = CfgNamed(new QLabel(QStringLiteral("(CuMtr)"), box), "label", 1008);
    grid->addWidget(m_rangeUnit, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Time (sec)"), box), 0, 3);
    for (std::size_t i = 0; i < kLevelAlarmCount; ++i) {
        const LevelAlarmRow& row = kLevelAlarmRows[i];
        const int line = static_cast<int>(i) + 1;
        m_alarmChecks[i] = CfgNamed(
            new QCheckBox(QStringLiteral("Alarm %1").arg(CfgText(row.name)), box), "check", row.checkId);
        grid->addWidget(m_alarmChecks[i], line, 0);
        grid->addWidget(MakeEdit(ThresholdEntry(i), row.thresholdId, box), line, 1, 1, 2);
        grid->addWidget(MakeEdit(TimeEntry(i), row.timeId, box), line, 3);
        // Only the index is passed, not the new check state, so the model has to work out the
        // change itself. The redraw then sets the box to AlarmEnabled(i), whatever the click did
        // to it.
        connect(m_alarmChecks[i], &QCheckBox::clicked, this,
                [this, i] { Run("Alarm", [this, i] { m_model.OnAlarmCheck(i); }); });
    }
    const int last = static_cast<int>(kLevelAlarmCount) + 1;
    grid->addWidget(new QLabel(QStringLiteral("Alarm Hysteresis"), box), last, 0);
    grid->addWidget(MakeEdit(AdvEntry::Hysteresis, 6413, box), last, 1);
    grid->addWidget(CfgNamed(new QLabel(QStringLiteral("%"), box), "label", 1010), last, 2);
    // The badge's colour, smaller.
    m_snapped = CfgNamed(new kv::ui::LabelControl(box), "label", 1036);
    ShowLevelBadge(*m_snapped);
    m_snapped->SetSizeFactor(kCfgSnappedSize);
    m_snapped->SetCaption(CfgText(kAdvSnappedText));
    // Hidden until the model's SnappedNoticeShown() reports true in ShowControls.
    m_snapped->hide();
    grid->addWidget(m_snapped, last + 1, 0, 1, 4);
    return box;
}

QWidget* CL1Config1::BuildDoGroup() {
    auto* box = new QGroupBox(QStringLiteral("DO Switches"), this);
    auto* grid = new QGridLayout(box);
    for (std::size_t i = 0; i < kDoSwitchCount; ++i) {
        const DoSwitchRow& row = kDoSwitchRows[i];
        const int line = static_cast<int>(i);
        // Each switch needs its own group. All the radios share one parent, and without groups Qt
        // would let only one of the four be checked.
        auto* group = new QButtonGroup(box);
        // The radios lie in pairs, Closed at 2 * i and Open at 2 * i + 1, so the second switch
        // uses elements 2 and 3. The button ids 0 and 1 are the same offsets, which ShowControls
        // relies on to find the radio for a state.
        m_doRadios[2 * i] = CfgNamed(new QRadioButton(QStringLiteral("Closed"), box), "radio", row.closedId);
        m_doRadios[2 * i + 1] = CfgNamed(new QRadioButton(QStringLiteral("Open"), box), "radio", row.openId);
        group->addButton(m_doRadios[2 * i], 0);
        group->addButton(m_doRadios[2 * i + 1], 1);
        m_doLists[i] = CfgNamed(new QComboBox(box), "combo", row.listId);
        // Items are added in table order, so a list index is the position that DoFunctionCode
        // expects and DoFunctionListIndex returns.
        for (const DoFunctionItem& item : kDoFunctionItems) {
            m_doLists[i]->addItem(CfgText(item.text));
        }
        grid->addWidget(new QLabel(QStringLiteral("Switch #%1").arg(i + 1), box), line, 0);
        grid->addWidget(new QLabel(QStringLiteral("Normally"), box), line, 1);
        grid->addWidget(m_doRadios[2 * i], line, 2);
        grid->addWidget(m_doRadios[2 * i + 1], line, 3);
        grid->addWidget(m_doLists[i], line, 4);
        connect(group, &QButtonGroup::idClicked, this, [this, i](int state) {
            Run("DO", [this, i, state] {
                m_model.SetDoNormalState(i, state);
                m_model.MarkModified();
            });
        });
        connect(m_doLists[i], qOverload<int>(&QComboBox::activated), this, [this, i](int index) {
            Run("DO", [this, i, index] {
                m_model.SetDoFunctionIndex(i, index);
                m_model.MarkModified();
            });
        });
    }
    return box;
}

// Lays the rows out from a local table, with the unit list slipped in between the levels and the
// two percentage entries.
QWidget* CL1Config1::BuildRangeGroup() {
    auto* box = new QGroupBox(QStringLiteral("Range"), this);
    auto* grid = new QGridLayout(box);
    struct RangeRow {
        int labelId;
        const char* label;
        const char* variable;
        AdvEntry entry;
        int editId;
    };
    const RangeRow rows[] = {{1658, "Low Level", "PV_LRV", AdvEntry::Lower, 1323},
                             {1659, "Upper Level", "PV_URV", AdvEntry::Upper, 1324},
                             {1661, "ZeroShift", "ZeroShift", AdvEntry::ZeroShift, 1646},
                             {1662, "ReducedSpan", "ReducedSpan", AdvEntry::ReducedSpan, 1332}};
    int line = 0;
    for (const RangeRow& row : rows) {
        if (row.entry == AdvEntry::ZeroShift) {
            grid->addWidget(CfgNamed(CfgNameLabel("Level Units", "PV_Units", box), "label", 1660), line, 0);
            m_units = CfgNamed(new QComboBox(box), "combo", 1322);
            connect(m_units, qOverload<int>(&QComboBox::activated), this, [this](int index) {
                Run("Level Units", [this, index] {
                    m_model.SetUnitIndex(index);
                    m_model.MarkModified();
                });
            });
            grid->addWidget(m_units, line++, 1);
        }
        grid->addWidget(CfgNamed(CfgNameLabel(row.label, row.variable, box), "label", row.labelId),
                        line, 0);
        grid->addWidget(MakeEdit(row.entry, row.editId, box), line, 1);
        if (row.entry == AdvEntry::ZeroShift || row.entry == AdvEntry::ReducedSpan) {
            grid->addWidget(new QLabel(QStringLiteral("%"), box), line, 2);
        }
        ++line;
    }
    return box;
}

QWidget* CL1Config1::BuildTorqueTubeGroup() {
    auto* box = CfgNamed(new QGroupBox(QStringLiteral("Torque Tube Compensation"), this), "group", 7453);
    auto* grid = new QGridLayout(box);
    m_ttActivation = CfgNamed(new QCheckBox(QStringLiteral("TT Activation"), box), "check", 1280);
    m_processTemperature =
        CfgNamed(new QCheckBox(QStringLiteral("Process Temperature"), box), "check", 1637);
    QLineEdit* temperature = MakeEdit(AdvEntry::ProcessTemperature, 1395, box);
    auto* degC = CfgNamed(new QLabel(QStringLiteral("degC"), box), "label", 7452);
    grid->addWidget(m_ttActivation, 0, 0, 1, 3);
    grid->addWidget(m_processTemperature, 1, 0);
    grid->addWidget(temperature, 1, 1);
    grid->addWidget(degC, 1, 2);
    connect(m_ttActivation, &QCheckBox::clicked, this, [this](bool on) {
        Run("TT Activation", [this, on] {
            // The new check state must reach the model first, since OnTtActivation receives no
            // argument. The Process Temperature and Controller boxes follow the same two steps.
            m_model.SetTtChecked(on);
            m_model.OnTtActivation();
        });
    });
    connect(m_processTemperature, &QCheckBox::clicked, this, [this](bool on) {
        Run("Process Temperature", [this, on] {
            m_model.SetPtChecked(on);
            m_model.OnProcessTemperature();
        });
    });
    // Visibility of these follows blocks.torqueTube, while their enabled states come separately
    // from ShowEnables.
    m_torqueTubeBlock = {box, m_ttActivation, m_processTemperature, temperature, degC};
    return box;
}

QWidget* CL1Config1::BuildControllerGroup() {
    m_controllerGroup =
        CfgNamed(new QGroupBox(QStringLiteral("Controller Activation"), this), "group", 7446);
    auto* layout = new QVBoxLayout(m_controllerGroup);
    m_controller = CfgNamed(new QCheckBox(QStringLiteral("Controller Activation"), m_controllerGroup),
                            "check", 1279);
    layout->addWidget(m_controller);
    // The box shows the model's ControllerChecked() after the action, so a click the model does
    // not keep is undone on screen.
    connect(m_controller, &QCheckBox::clicked, this, [this](bool on) {
        Run("Controller Activation", [this, on] {
            m_model.SetControllerChecked(on);
            m_model.OnControllerActivation();
        });
    });
    return m_controllerGroup;
}

// Common path for user actions. The redraw is part of the guarded call, so it also covers errors
// from ShowEntries, and an action that throws skips it. Handlers capture local values by
// reference, so the action must not be stored for later.
void CL1Config1::Run(const char* what, const std::function<void()>& action) {
    // Signals raised while ShowEntries is updating the widgets are not user input and must not
    // change the model.
    if (m_showing) {
        return;
    }
    kv::ui::RunGuarded(what, [this, &action] {
        action();
        ShowEntries();
    });
}

void CL1Config1::OnInitDialog() {
    // A page without a sheet is treated as one whose offline load did not fail.
    m_model.OnInitDialog(m_sheet != nullptr && m_sheet->OfflineLoadFailed());
    ShowEntries();
}

void CL1Config1::OnSetActive() {
    // The page can be activated before it is initialised; the model then has nothing prepared to
    // show.
    if (!m_model.Initialized()) {
        return;
    }
    m_model.OnSetActive();
    // The tag texts are read again on each activation, because ShowEntries does not cover them.
    ShowTagData();
    ShowEntries();
}

void CL1Config1::ShowTagData() {
    for (std::size_t i = 0; i < kCfgTagRows.size(); ++i) {
        m_tagEdits[i]->setText(QString::fromStdString(kv::pallas::DeviceText(kCfgTagRows[i].variable)));
    }
}

// Copies values one way, from the model to the widgets. A new control with a value must be added
// here, or it keeps showing what the user last did to it.
void CL1Config1::ShowControls() {
    for (std::size_t i = 0; i < kAdvEntryCount; ++i) {
        const QString text = QString::fromStdString(m_model.Text(static_cast<AdvEntry>(i)));
        // setText moves the cursor to the end. Since this runs after each keystroke, setting an
        // equal text would throw the cursor out of place when the user types in the middle.
        if (m_edits[i]->text() != text) {
            m_edits[i]->setText(text);
        }
    }
    for (std::size_t i = 0; i < kLevelAlarmCount; ++i) {
        m_alarmChecks[i]->setChecked(m_model.AlarmEnabled(i));
    }
    for (std::size_t i = 0; i < kDoSwitchCount; ++i) {
        const int state = m_model.DoNormalState(i);
        // A state other than 0 or 1 matches no radio and would index the wrong element, so the
        // radios then stay as they are.
        if (state == 0 || state == 1) {
            m_doRadios[2 * i + static_cast<std::size_t>(state)]->setChecked(true);
        }
        m_doLists[i]->setCurrentIndex(m_model.DoFunctionIndex(i));
    }
    for (std::size_t i = 0; i < kUiLockRadios.size(); ++i) {
        // Compares levels rather than positions, so the radio table may be reordered. A level that
        // no row has leaves the current choice in place.
        if (kUiLockRadios[i].level == m_model.UiLockLevel()) {
            m_uiLockRadios[i]->setChecked(true);
        }
    }
    const LevelUnitList& units = m_model.Units();
    if (m_units->count() != static_cast<int>(units.names.size())) {
        m_units->clear();
        for (const std::string_view name : units.names) {
            m_units->addItem(CfgText(name));
        }
    }
    // Must come after the refill: Qt selects the first item by itself when an empty combo gets
    // one. An index of -1 leaves no unit selected.
    m_units->setCurrentIndex(m_model.UnitIndex());
    m_sil->setCurrentIndex(m_model.SilIndex());
    m_controller->setChecked(m_model.ControllerChecked());
    m_ttActivation->setChecked(m_model.TtChecked());
    m_processTemperature->setChecked(m_model.PtChecked());
    m_rangeUnit->setText(QString::fromStdString(m_model.RangeUnitLabel()));
    m_snapped->setVisible(m_model.SnappedNoticeShown());
}

// Applies the model's enable flags. Visibility is handled apart from this in ShowEntries, so a
// control can be enabled and still be hidden.
void CL1Config1::ShowEnables() {
    const AdvancedSetupEnables& e = m_model.Enables();
    m_controller->setEnabled(e.controller);
    for (std::size_t i = 0; i < kLevelAlarmCount; ++i) {
        m_alarmChecks[i]->setEnabled(e.alarmCheck[i]);
        // An alarm's threshold and time share one flag, separate from the check box, so the values
        // can be locked while the alarm can still be switched.
        m_edits[Cfg(ThresholdEntry(i))]->setEnabled(e.alarmValues[i]);
        m_edits[Cfg(TimeEntry(i))]->setEnabled(e.alarmValues[i]);
    }
    m_edits[Cfg(AdvEntry::Hysteresis)]->setEnabled(e.hysteresis);
    for (QRadioButton* radio : m_doRadios) {
        radio->setEnabled(e.doSwitches);
    }
    for (QComboBox* list : m_doLists) {
        list->setEnabled(e.doSwitches);
    }
    // The element type is spelled out because the list mixes buttons, edits and a combo, from
    // which C++ cannot deduce a common pointer type.
    for (QWidget* control :
         std::initializer_list<QWidget*>{m_zero, m_edits[Cfg(AdvEntry::Sg)], m_reset, m_span,
                                         m_edits[Cfg(AdvEntry::Lower)], m_edits[Cfg(AdvEntry::Upper)],
                                         m_units, m_edits[Cfg(AdvEntry::ZeroShift)],
                                         m_edits[Cfg(AdvEntry::ReducedSpan)], m_calibrationTools}) {
        control->setEnabled(e.editing);
    }
    for (QRadioButton* radio : m_uiLockRadios) {
        radio->setEnabled(e.editing);
    }
    // These two do not depend on the model's flags, so both dialogs can be opened even when
    // editing is off.
    m_database->setEnabled(true);
    m_filters->setEnabled(true);
    m_apply->setEnabled(e.apply);
    m_sil->setEnabled(e.sil);
    m_edits[Cfg(AdvEntry::FaultTimeout)]->setEnabled(e.faultTimeout);
    m_ttActivation->setEnabled(e.ttActivation);
    m_processTemperature->setEnabled(e.processTemperatureCheck);
    m_edits[Cfg(AdvEntry::ProcessTemperature)]->setEnabled(e.processTemperature);
}

// Redraws the whole page from the model. m_showing is set for the duration, which makes a nested
// call return at once and makes Run ignore signals caused by the update.
void CL1Config1::ShowEntries() {
    if (m_showing) {
        return;
    }
    m_showing = true;
    ShowControls();
    ShowEnables();
    const AdvancedSetupBlocks& blocks = m_model.Blocks();
    for (QWidget* widget : m_silBlock) {
        widget->setVisible(blocks.sil);
    }
    for (QWidget* widget : m_torqueTubeBlock) {
        widget->setVisible(blocks.torqueTube);
    }
    m_controllerGroup->setVisible(blocks.controller);
    // Handlers only mark the model as modified; this is where that state reaches the property
    // page.
    SetModified(m_model.Modified());
    m_showing = false;
}

void CL1Config1::FocusEntry(AdvEntry entry) {
    if (QLineEdit* edit = Edit(entry)) {
        edit->setFocus();
        // With the whole text selected, the next keystroke replaces the entry.
        edit->selectAll();
    }
}

// Only posts a notice to the sheet; without a sheet the request is dropped.
void CL1Config1::RescaleTrend() {
    if (m_sheet != nullptr) {
        m_sheet->PostBasicSetupNotice(BasicSetupNotice::RescaleLevelAxis);
    }
}

// Without a sheet the flag reads as 0.
int CL1Config1::ControllerFlag() { return m_sheet != nullptr ? m_sheet->ControllerFlag() : 0; }

void CL1Config1::ChangePageSet(int controllerFlag) {
    if (m_sheet == nullptr) {
        return;
    }
    // Both values are stored before the rebuild, so that the sheet already has the new state when
    // it puts its pages together.
    m_sheet->SetPageSetChanged(1);
    m_sheet->SetControllerFlag(controllerFlag);
    m_sheet->RebuildPageSet();
}

void CL1Config1::RefreshControllerPages() {
    if (m_sheet == nullptr) {
        return;
    }
    // The pages are reached through a shared interface, so this page need not know their classes.
    // Either lookup may give null, and that page is then skipped without affecting the other.
    if (auto* monitor = m_sheet->Pages().Find<ControllerAlarmRefreshHooks>(LevelPage::ControllerMonitor)) {
        monitor->ShowAlarmIndicators();
        monitor->ShowControllerValues();
    }
    if (auto* setup = m_sheet->Pages().Find<ControllerAlarmRefreshHooks>(LevelPage::ControllerSetup)) {
        setup->ShowAlarmValues();
    }
}

// An empty result means the dialog was not accepted, which keeps a cancel apart from a timeout of
// 0.
std::optional<int> CL1Config1::RunUserFaultDialog() {
    CL1UserFaultDlg dialog;
    if (kv::ui::RunModal(dialog) != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.FaultTimeout();
}

std::optional<int> CL1Config1::AskUiPassword(int current) {
    CInputValueDlg dialog(this);
    dialog.setWindowTitle(CfgText(kAdvUiPasswordCaption));
    dialog.m_Prompt = std::string(kAdvUiPasswordPrompt);
    ConfigureLevelInputValue(dialog, LevelInputKind::Signed);
    // The field works both ways: it carries the current value in and the entered one out. After a
    // cancel the field is not read, so a partly typed number never reaches the caller.
    dialog.m_IntValue = current;
    if (kv::ui::RunModal(dialog) != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.m_IntValue;
}

// Both calls go to the same dialogs object that the Database button uses, so they affect what that
// button opens.
void CL1Config1::SetDatabaseEditable(bool editable) { m_dialogs->SetDatabaseEditable(editable); }
void CL1Config1::ClearDatabaseChanged() { m_dialogs->ClearDatabaseChanged(); }

void CL1Config1::contextMenuEvent(QContextMenuEvent* event) {
    // The same entries as the Tools menu, at the click point.
    ShowPageContextMenu(this, *event);
}

CL1Config1* InstallLevelAdvancedSetupPage(LevelPages& pages, LevelSheet& sheet,
                                          std::function<int()> shownMode) {
    // The new page has its widgets but no values yet; they are filled in when OnInitDialog runs.
    // The caller gets the same pointer that was handed to the page collection.
    auto* page = new CL1Config1(&sheet, std::move(shownMode));
    pages.Install(LevelPage::AdvancedSetup, page);
    return page;
}

}  // namespace kv::level38900
