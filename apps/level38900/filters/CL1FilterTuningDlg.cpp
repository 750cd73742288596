/*
 * Builds the filter dialog and carries values between its widgets and the model. OnInitDialog
 * shows what the model loads; Apply and Autotune collect the widgets with Take, hand the entries
 * over and show them again once the model has reloaded them. While Show fills the widgets,
 * m_showing mutes their change signals, so an enabled Apply button means edits not yet applied,
 * which is what closeEvent looks at. The dialog is also the model's host and lends it the wait
 * cursor and the Running Procedure dialog.
 */
#include "filters/CL1FilterTuningDlg.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "controls/CRangeEdit.h"
#include "kv/hartcmds/variables/CKvHartVariable.h"
#include "maintenance/DeviceValues.h"
#include "monitor/LevelValues.h"
#include "procedure/CL1RunningProcedureDlg.h"
#include "sheet/LevelSheet.h"
#include "startup/LevelStartup.h"
#include "ui/ExceptionBoundary.h"

namespace kv::level38900 {
namespace {

constexpr int kFdDampingDigits = 6;
constexpr int kFdDampingDecimals = 2;

// The display name and units of a variable for the labels ("" when the map lacks it).
QString FdName(const char* name, const char* fallback) {
    const CKvHartVariable* variable = kv::pallas::DeviceValue(name);
    // A missing variable and an empty display name both take the fallback, so these rows keep a
    // readable label without a device.
    if (variable == nullptr || *variable->GetDisplayName() == '\0') {
        return QString::fromUtf8(fallback);
    }
    return QString::fromUtf8(variable->GetDisplayName());
}

QString FdUnits(const char* name) {
    CKvHartVariable* variable = kv::pallas::DeviceValue(name);
    // A missing variable and null units both end as an empty label.
    const char* units = variable != nullptr ? variable->GetUnitsStr() : nullptr;
    return units != nullptr ? QString::fromUtf8(units) : QString();
}

}  // namespace

CL1FilterTuningDlg::CL1FilterTuningDlg(QWidget* parent)
    : DialogBase(parent, Frame::WithSystemMenu),
      m_smartOn(Named(new QCheckBox(QStringLiteral("&Smart Filter Enable")), kIdSmartEnable)),
      m_smartTime(Named(new QLineEdit, kIdSmartTime)),
      m_smartDeadZone(Named(new QLineEdit, kIdSmartDeadZone)),
      m_smartWindow(Named(new QLineEdit, kIdSmartWindow)),
      m_ratioOn(Named(new QCheckBox(QStringLiteral("&Ratio Filter Enable")), kIdRatioEnable)),
      m_ratioTime(Named(new QLineEdit, kIdRatioTime)),
      m_dampingOn(Named(new QCheckBox(QStringLiteral(" &Damping Time Enable")), kIdDampingEnable)),
      m_damping(Named(new CRangeEdit(kFdDampingDigits, kFdDampingDecimals), kIdDamping)),
      m_autotune(MakeButton(kIdAutotune, QStringLiteral("&Autotune"), false)),
      m_apply(MakeButton(IDOK, QStringLiteral("&Apply"), true)) {
    setObjectName(QStringLiteral("filterTuningDialog"));
    setWindowTitle(QStringLiteral("Filters and Tuning"));
    auto* grid = new QGridLayout;
    // Each row's last widget advances the counter: smart switch in row 0, the four numbers in rows
    // 1 to 4, the hidden ratio switch in 5, damping in 6.
    int row = 0;
    grid->addWidget(m_smartOn, row++, 0, 1, 3);
    const struct {
        QLineEdit* edit;
        const char* name;
        const char* fallback;
    } rows[] = {{m_smartTime, "SmartFilterTimeConstant", "Smart Filter Constant"},
                {m_smartDeadZone, "SmartFilterDeadZone", "Smart Filter Dead Zone"},
                {m_smartWindow, "SmartFilterValidateWindow", "Smart Filter Test Window"},
                {m_ratioTime, "RatioFilterTimeConstant", "Ratio Filter Time Constant"}};
    // Names and units are read from the variable map once, here; units that change later do not
    // reach an open dialog.
    for (const auto& r : rows) {
        grid->addWidget(new QLabel(FdName(r.name, r.fallback)), row, 0);
        grid->addWidget(r.edit, row, 1);
        grid->addWidget(new QLabel(FdUnits(r.name)), row++, 2);
    }
    grid->addWidget(m_ratioOn, row++, 0, 1, 3);
    // The ratio filter's switch is kept but not offered.
    m_ratioOn->setVisible(false);
    grid->addWidget(m_dampingOn, row, 0);
    grid->addWidget(m_damping, row, 1);
    grid->addWidget(new QLabel(FdUnits("A1FilterTimeConstant")), row++, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_autotune);
    buttons->addStretch(1);
    buttons->addWidget(m_apply);
    buttons->addWidget(MakeButton(IDCANCEL, QStringLiteral("&Cancel"), false));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    // toggled also fires for setChecked, so the handler tests m_showing; otherwise filling the
    // dialog would count as an edit.
    for (QCheckBox* box : {m_smartOn, m_dampingOn}) {
        connect(box, &QCheckBox::toggled, this, [this] {
            if (!m_showing) {
                UpdateControls();
                Changed();
            }
        });
    }
    // Needs no test of its own, because Changed checks m_showing. The same holds for the text
    // fields below, whose textChanged also fires on setText.
    connect(m_ratioOn, &QCheckBox::toggled, this, [this] { Changed(); });
    for (QLineEdit* edit : {m_smartTime, m_smartDeadZone, m_smartWindow, m_ratioTime, m_damping}) {
        connect(edit, &QLineEdit::textChanged, this, [this] { Changed(); });
    }
    connect(m_autotune, &QPushButton::clicked, this,
            [this] { kv::ui::RunGuarded("Autotune", [this] { OnAutotune(); }); });
    SetHelp(kFiltersHelpTopic, [](int topic) {
        // The help callback can run without a main sheet, and then does nothing.
        if (g_pBaseSheet != nullptr) {
            g_pBaseSheet->ShowHelp(topic);
        }
    });
}

CL1FilterTuningDlg::~CL1FilterTuningDlg() {
    // Override cursors belong to the whole application, so any this dialog still holds must be
    // popped here or the wait cursor would outlive it. Each call lowers the count, which ends the
    // loop.
    while (m_waitCursors > 0) {
        SetWaitCursor(false);
    }
}

bool CL1FilterTuningDlg::ApplyEnabled() const { return m_apply->isEnabled(); }

void CL1FilterTuningDlg::OnInitDialog() {
    Show(m_model.Load());
    // Freshly loaded values are not edits, so Apply starts disabled and waits for the first
    // change.
    m_apply->setEnabled(false);
    UpdateControls();
}

void CL1FilterTuningDlg::Show(const FilterEntries& entries) {
    // The setters emit their signals before they return, so the flag has to stay set until the
    // last of them is done.
    m_showing = true;
    m_smartOn->setChecked(entries.smartOn);
    m_ratioOn->setChecked(entries.ratioOn);
    m_dampingOn->setChecked(entries.dampingOn);
    m_smartTime->setText(QString::fromStdString(entries.smartTimeConstant));
    m_smartDeadZone->setText(QString::fromStdString(entries.smartDeadZone));
    m_smartWindow->setText(QString::fromStdString(entries.smartValidateWindow));
    m_ratioTime->setText(QString::fromStdString(entries.ratioTimeConstant));
    m_damping->setText(QString::fromStdString(entries.damping));
    m_showing = false;
}

FilterEntries CL1FilterTuningDlg::Take() const {
    FilterEntries entries;
    entries.smartOn = m_smartOn->isChecked();
    entries.ratioOn = m_ratioOn->isChecked();
    entries.dampingOn = m_dampingOn->isChecked();
    // Only the ends are trimmed: " 2.5 " becomes "2.5", while "2 5" keeps its inner space and is
    // later refused as a number.
    entries.smartTimeConstant = m_smartTime->text().trimmed().toStdString();
    entries.smartDeadZone = m_smartDeadZone->text().trimmed().toStdString();
    entries.smartValidateWindow = m_smartWindow->text().trimmed().toStdString();
    entries.ratioTimeConstant = m_ratioTime->text().trimmed().toStdString();
    entries.damping = m_damping->text().trimmed().toStdString();
    return entries;
}

void CL1FilterTuningDlg::UpdateControls() {
    // The Apply button is left out on purpose of this method: its state follows the edits, not the
    // device mode.
    const bool enabled = FilterTuningModel::ControlsEnabled();
    // The element type is spelled out because the list mixes check boxes, edits and buttons, from
    // which no common type is deduced.
    for (QWidget* control : std::initializer_list<QWidget*>{
             m_smartOn, m_smartTime, m_smartDeadZone, m_smartWindow, m_dampingOn, m_damping,
             m_ratioTime, m_autotune}) {
        control->setEnabled(enabled);
    }
    // Disabled in every mode, so Take hands back the ratio state that Show last put there.
    m_ratioOn->setEnabled(false);
}

void CL1FilterTuningDlg::Changed() {
    if (!m_showing) {
        m_apply->setEnabled(true);
    }
}

void CL1FilterTuningDlg::OnOK() {
    FilterEntries entries = Take();
    // The entries go in as typed and, on Applied, come back as read from the device, so the fields
    // then show what it really holds. Stay leaves the typed texts and the enabled Apply button for
    // another try.
    switch (m_model.Apply(entries)) {
        case FilterTuningModel::ApplyEnd::Close:
            EndDialog(IDCANCEL);
            break;
        case FilterTuningModel::ApplyEnd::Applied:
            Show(entries);
            m_apply->setEnabled(false);
            break;
        case FilterTuningModel::ApplyEnd::Stay:
            break;
    }
}

void CL1FilterTuningDlg::OnAutotune() {
    FilterEntries entries = Take();
    // The typed entries are not written by the autotune. After a run they are replaced by the
    // reloaded values, which drops pending edits; when it answers false the widgets and the Apply
    // button stay as they were.
    if (m_model.Autotune(entries)) {
        Show(entries);
        m_apply->setEnabled(false);
    }
    // Done after either result, since the mode in the variable map may have changed meanwhile.
    UpdateControls();
}

void CL1FilterTuningDlg::closeEvent(QCloseEvent* event) {
    // The question appears only with edits pending; No keeps the window open, as the text asks
    // whether to discard the changes.
    if (m_apply->isEnabled() &&
        LevelMessageBox(std::string(kFilterCloseQuestion), MB_YESNO | MB_ICONQUESTION) == IDNO) {
        event->ignore();
        return;
    }
    DialogBase::closeEvent(event);
}

void CL1FilterTuningDlg::SetWaitCursor(bool on) {
    if (on) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        ++m_waitCursors;
    } else if (m_waitCursors > 0) {
        QGuiApplication::restoreOverrideCursor();
        --m_waitCursors;
    }
}

bool CL1FilterTuningDlg::RunProcedure(const std::string& text) {
    kv::appkit::RunningProcedureOptions options;
    options.boxCaption = kLevelTitle;
    kv::appkit::CL1RunningProcedureDlg dialog(nullptr, options);
    dialog.SetText(text);
    // Blocks until the procedure dialog closes, so the model can ask for the outcome right after
    // the call.
    return dialog.DoModal() == IDOK;
}

void RunFiltersAndTuningDialog(QWidget* parent) {
    CL1FilterTuningDlg dialog(parent);
    dialog.DoModal();
}

}  // namespace kv::level38900
