/*
 * Builds the Calibration Tools window and connects it to m_model, which receives the clicks, the
 * timer ticks and the poll results. The model is given the dialog itself, and the dialog offers
 * the operations that fill the controls, read the entries back, switch the enables and run the
 * coupling poll. Controls are registered by id in m_controls, so enabling and focusing work from
 * ids alone. RunCalibrationToolsDialog constructs the window, initializes it and then runs it
 * modally, in that order. Closing by button, Esc or window frame passes through done(), which ends
 * the timer and the model once.
 */
#include "caltools/CL1CalibrationToolsDlg.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>
#include <chrono>
#include <initializer_list>

#include "dialogs/DialogBase.h"
#include "dialogs/HartValueControls.h"
#include "kv/hartcmds/support/CKvHartException.h"
#include "settings/CKvHelp.h"
#include "ui/ColorRef.h"
#include "ui/ExceptionBoundary.h"
#include "ui/IndicatorLamp.h"
#include "ui/ModalRunner.h"
#include "ui/NumericEdit.h"
#include "workers/HartCmdPair.h"

namespace kv::level38900 {
namespace {

constexpr std::uint32_t kCtCouplingPeriodMs = 1000;
constexpr auto kCtTimerPeriod = std::chrono::milliseconds{3000};
constexpr int kCtCouplingCmd = 199;
const HartCmdPair kCtCouplingPoll[] = {{kCtCouplingCmd, -1}, {0, 0}};

// The hidden controls of the template: present, never shown or enabled.
constexpr int kCtLoopSignalId = 1287;
constexpr int kCtSignalId = 1305;

// The view's length is passed along because a string_view need not end in a null.
QString CtText(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

// m_model receives the dialog before any widget exists; the controls come with BuildLayout. The
// timer is only configured here and starts in OnInitDialog, so no tick can reach a half-built
// window.
CL1CalibrationToolsDlg::CL1CalibrationToolsDlg(QWidget* parent)
    : QDialog(parent),
      m_model(*this),
      m_timer(new QTimer(this)),
      m_showHelp([](int topic) { CKvHelp::Instance()->ShowHelp(topic); }) {
    setWindowTitle(QStringLiteral("Calibration Tools"));
    setObjectName(QStringLiteral("dialog%1").arg(IDD));
    m_timer->setInterval(kCtTimerPeriod);
    // The handlers are wrapped by Guarded because a failed device request throws, and Qt does not
    // support exceptions passing through its signal delivery.
    connect(m_timer, &QTimer::timeout, this,
            kv::ui::Guarded("Calibration Tools timer", [this] { m_model.OnTimer(); }));
    BuildLayout();
}

CL1CalibrationToolsDlg::~CL1CalibrationToolsDlg() {
    // The poll posts to this window and the model's end still sends: both before the members go.
    EndWindow();
}

QPushButton* CL1CalibrationToolsDlg::AddButton(int id, const char* text, QWidget* parent) {
    auto* button = new QPushButton(QString::fromUtf8(text), parent);
    button->setObjectName(QStringLiteral("button%1").arg(id));
    // The map holds plain pointers; the Qt parent owns the widget. An id used twice would make the
    // later control replace the earlier one in the lookups.
    m_controls[id] = button;
    return button;
}

QLineEdit* CL1CalibrationToolsDlg::AddEdit(int id, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QStringLiteral("edit%1").arg(id));
    m_controls[id] = edit;
    return edit;
}

QCheckBox* CL1CalibrationToolsDlg::AddCheck(int id, const char* text, QWidget* parent) {
    auto* box = new QCheckBox(QString::fromUtf8(text), parent);
    box->setObjectName(QStringLiteral("check%1").arg(id));
    m_controls[id] = box;
    // Connected to clicked, not toggled: setChecked does not emit clicked, so ShowEntries can
    // restore the boxes without calling back into the model.
    connect(box, &QCheckBox::clicked, this,
            kv::ui::Guarded("Calibration Tools reset choice", [this] { m_model.OnChoiceChanged(); }));
    return box;
}

template <class Action>
void CL1CalibrationToolsDlg::OnClick(QPushButton* button, const char* where, Action action) {
    connect(button, &QPushButton::clicked, this, kv::ui::Guarded(where, action));
}

QWidget* CL1CalibrationToolsDlg::BuildSignalGroup() {
    auto* box = new QGroupBox(QStringLiteral("Signal Selection"), this);
    box->setObjectName(QStringLiteral("group1559"));
    auto* layout = new QVBoxLayout(box);
    m_signal = new QButtonGroup(this);
    const struct {
        int id;
        const char* text;
    } radios[] = {{kCtPrimaryRadio, "&Primary Signal"}, {kCtSecondaryRadio, "&Secondary Signal"}};
    for (int index = 0; index < 2; ++index) {
        auto* radio = new QRadioButton(QString::fromUtf8(radios[index].text), box);
        radio->setObjectName(QStringLiteral("radio%1").arg(radios[index].id));
        m_controls[radios[index].id] = radio;
        // The button ids 0 and 1 equal kCalPrimarySignal and kCalSecondarySignal, which lets
        // TakeEntries and ShowEntries use them directly as signal numbers. Changing the order of
        // the radios array would swap the signals.
        m_signal->addButton(radio, index);
        layout->addWidget(radio);
        connect(radio, &QRadioButton::clicked, this,
                kv::ui::Guarded("Calibration Tools signal", [this] { m_model.OnChoiceChanged(); }));
    }
    return box;
}

QWidget* CL1CalibrationToolsDlg::BuildTrimGroup() {
    auto* box = new QGroupBox(QStringLiteral("4-20mA Calibration"), this);
    box->setObjectName(QStringLiteral("group1601"));
    auto* grid = new QGridLayout(box);
    // Button, reading and Set are created in the order of use, since Qt's default tab order
    // follows creation. Enter in a reading therefore moves on to its Set button when that is
    // enabled.
    QPushButton* fourMa = AddButton(kCtFourMaButton, "4 mA", box);
    m_fourMaReading = AddEdit(kCtFourMaEdit, box);
    QPushButton* fourMaSet = AddButton(kCtFourMaSet, "Set", box);
    QPushButton* twentyMa = AddButton(kCtTwentyMaButton, "20 mA", box);
    m_twentyMaReading = AddEdit(kCtTwentyMaEdit, box);
    QPushButton* twentyMaSet = AddButton(kCtTwentyMaSet, "Set", box);
    grid->addWidget(fourMa, 0, 0);
    grid->addWidget(m_fourMaReading, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("mA"), box), 0, 2);
    grid->addWidget(fourMaSet, 0, 3);
    grid->addWidget(twentyMa, 1, 0);
    grid->addWidget(m_twentyMaReading, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("mA"), box), 1, 2);
    grid->addWidget(twentyMaSet, 1, 3);
    OnClick(fourMa, "4 mA", [this] { m_model.OnFourMa(); });
    OnClick(fourMaSet, "4 mA Set", [this] { m_model.OnSetFourMa(); });
    OnClick(twentyMa, "20 mA", [this] { m_model.OnTwentyMa(); });
    OnClick(twentyMaSet, "20 mA Set", [this] { m_model.OnSetTwentyMa(); });
    return box;
}

QWidget* CL1CalibrationToolsDlg::BuildCurrentGroup() {
    auto* box = new QGroupBox(QStringLiteral("Current Generator"), this);
    box->setObjectName(QStringLiteral("group1602"));
    auto* layout = new QHBoxLayout(box);
    QPushButton* setCurrent = AddButton(kCtSetCurrentButton, "Set Current", box);
    m_fixedCurrent = AddEdit(kCtCurrentEdit, box);
    auto* units = new QLabel(QStringLiteral("mA"), box);
    units->setObjectName(QStringLiteral("label%1").arg(kCtCurrentUnits));
    layout->addWidget(setCurrent);
    layout->addWidget(m_fixedCurrent);
    layout->addWidget(units);
    OnClick(setCurrent, "Set Current", [this] { m_model.OnSetCurrent(); });
    return box;
}

QWidget* CL1CalibrationToolsDlg::BuildCouplingGroup() {
    auto* box = new QGroupBox(QStringLiteral("Coupling"), this);
    box->setObjectName(QStringLiteral("group1604"));
    auto* layout = new QHBoxLayout(box);
    m_couplingButton = AddButton(kCtCouplingButton, "C&oupling method", box);
    m_coupling = AddEdit(kCtCouplingEdit, box);
    // The user never types here: the value is loaded from the "Coupling Value" variable in
    // ShowEntries, through the adapter made on the next line.
    m_coupling->setReadOnly(true);
    m_couplingValue = std::make_unique<kv::appkit::LineEditValue>(*m_coupling);
    auto* units = new QLabel(QStringLiteral("%"), box);
    units->setObjectName(QStringLiteral("label%1").arg(kCtCouplingUnits));
    m_lamp = new kv::ui::IndicatorLamp(box);
    m_lamp->setObjectName(QStringLiteral("lamp%1").arg(kCtLamp));
    m_controls[kCtLamp] = m_lamp;
    layout->addWidget(m_couplingButton);
    layout->addWidget(m_coupling);
    layout->addWidget(units);
    layout->addWidget(m_lamp);
    OnClick(m_couplingButton, "Coupling", [this] { m_model.OnCouplingMethod(); });
    return box;
}

QWidget* CL1CalibrationToolsDlg::BuildResetGroup() {
    auto* box = new QGroupBox(QStringLiteral("Reset"), this);
    box->setObjectName(QStringLiteral("group1560"));
    auto* layout = new QVBoxLayout(box);
    // Built by hand instead of with AddCheck because its click goes to OnResetAll, whereas the two
    // single choices report to OnChoiceChanged.
    m_resetAll = new QCheckBox(QStringLiteral("Reset All"), box);
    m_resetAll->setObjectName(QStringLiteral("check%1").arg(kCtResetAllCheck));
    m_controls[kCtResetAllCheck] = m_resetAll;
    connect(m_resetAll, &QCheckBox::clicked, this,
            kv::ui::Guarded("Reset All", [this] { m_model.OnResetAll(); }));
    m_resetPrimary = AddCheck(kCtResetPrimaryCheck, "Primary Signal", box);
    m_resetSecondary = AddCheck(kCtResetSecondaryCheck, "Secondary Signal", box);
    QPushButton* reset = AddButton(kCtResetButton, "&Reset to Factory", box);
    // The element type is spelled out because the list mixes check boxes with a push button, from
    // which no common type can be deduced.
    for (QWidget* widget : std::initializer_list<QWidget*>{m_resetAll, m_resetPrimary,
                                                           m_resetSecondary, reset}) {
        layout->addWidget(widget);
    }
    OnClick(reset, "Reset to Factory", [this] { m_model.OnResetToFactory(); });
    return box;
}

void CL1CalibrationToolsDlg::BuildLayout() {
    auto* grid = new QGridLayout(this);
    grid->addWidget(BuildSignalGroup(), 0, 0);
    grid->addWidget(BuildTrimGroup(), 0, 1);
    // Spans rows 1 and 2 of the left column, beside the current generator and the coupling group.
    grid->addWidget(BuildResetGroup(), 1, 0, 2, 1);
    grid->addWidget(BuildCurrentGroup(), 1, 1);
    grid->addWidget(BuildCouplingGroup(), 2, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    QPushButton* close = AddButton(kCtCloseButton, "&Close", this);
    buttons->addWidget(close);
    // The template's hidden controls; 1325 is the dialog's cancel (Esc).
    for (const auto& [id, text] : {std::pair{kCtLoopSignalId, "Loop Signal"},
                                   std::pair{kCtSignalId, "Signal"},
                                   std::pair{static_cast<int>(kCtCancelButton), "&Cancel"}}) {
        // Hidden buttons are registered like the others: ShowEnables looks up the cancel button
        // with at(), which throws for an id that is not in the map.
        QPushButton* hidden = AddButton(id, text, this);
        hidden->hide();
        hidden->setEnabled(false);
        buttons->addWidget(hidden);
    }
    grid->addLayout(buttons, 3, 0, 1, 2);
    // The model may refuse the close, and the window then stays open. Otherwise done() ends the
    // timer and the model before the dialog goes.
    OnClick(close, "Close", [this] {
        if (m_model.OnCloseButton()) {
            done(QDialog::Rejected);
        }
    });
}

QWidget* CL1CalibrationToolsDlg::Control(int id) const {
    const auto it = m_controls.find(id);
    return it != m_controls.end() ? it->second : nullptr;
}

// Must run after construction and before the modal loop. The timer starts last, so the first
// OnTimer comes about 3 seconds after the model has been initialized.
void CL1CalibrationToolsDlg::OnInitDialog() {
    m_lamp->SetUnlitColor(kv::ui::ColorFromColorRef(kCtLampGrey));
    m_model.OnInitDialog();
    m_timer->start();
}

bool CL1CalibrationToolsDlg::TakeEntries(CalibrationToolsEntries& entries) {
    // checkedId() is -1 when no radio button is checked, which counts as the primary signal.
    entries.signal = m_signal->checkedId() == kCalSecondarySignal ? kCalSecondarySignal
                                                                   : kCalPrimarySignal;
    CalibrationResetChoices& resets = CalibrationResets();
    // The reset choices go straight into the process-wide record, before the numbers are read.
    // They and the signal are therefore taken over even when a number is refused and the result is
    // false; after a refused 20 mA reading, the 4 mA reading is not looked at.
    resets.resetAll = m_resetAll->isChecked() ? 1 : 0;
    resets.primary = m_resetPrimary->isChecked() ? 1 : 0;
    resets.secondary = m_resetSecondary->isChecked() ? 1 : 0;
    // In the template's order; the first refused entry stops the exchange with its box.
    return kv::ui::GetNumberFromEdit(*m_fixedCurrent, entries.fixedCurrent) &&
           kv::ui::GetNumberFromEdit(*m_twentyMaReading, entries.twentyMaReading) &&
           kv::ui::GetNumberFromEdit(*m_fourMaReading, entries.fourMaReading);
}

void CL1CalibrationToolsDlg::ShowEntries(const CalibrationToolsEntries& entries, bool polledOnly) {
    // A poll's refresh skips this block, so it does not overwrite a number the user is typing or a
    // choice not yet taken over.
    if (!polledOnly) {
        // entries.signal must be 0 or 1: button() returns null for an id the group does not have.
        m_signal->button(entries.signal)->setChecked(true);
        // QString::number gives up to six significant digits, so 4 mA appears as "4" and 12.34567
        // as "12.3457". TakeEntries later reads this shown text, not the float behind it.
        m_fixedCurrent->setText(QString::number(static_cast<double>(entries.fixedCurrent)));
        m_twentyMaReading->setText(QString::number(static_cast<double>(entries.twentyMaReading)));
        m_fourMaReading->setText(QString::number(static_cast<double>(entries.fourMaReading)));
        const CalibrationResetChoices& resets = CalibrationResets();
        m_resetAll->setChecked(resets.resetAll != 0);
        m_resetPrimary->setChecked(resets.primary != 0);
        m_resetSecondary->setChecked(resets.secondary != 0);
    }
    // A poll's refresh shows only what the poll brought.
    m_exchange.polledOnly = polledOnly ? 1 : 0;
    m_exchange.Exchange(kv::appkit::ExchangeDirection::Load,
                        LevelValueBinding{m_couplingValue.get(), "Coupling Value",
                                          LevelValueKind::Edit});
    m_exchange.polledOnly = 0;
}

void CL1CalibrationToolsDlg::ShowEnables(const CalibrationToolsEnables& e) {
    // Each reading shares one flag with its Set button, so the two are usable only together. The
    // lamp is fixed at false because it only displays.
    const std::pair<int, bool> enables[] = {
        {kCtPrimaryRadio, e.primary},       {kCtSecondaryRadio, e.secondary},
        {kCtFourMaButton, e.fourMa},        {kCtFourMaEdit, e.fourMaEntry},
        {kCtFourMaSet, e.fourMaEntry},      {kCtTwentyMaButton, e.twentyMa},
        {kCtTwentyMaEdit, e.twentyMaEntry}, {kCtTwentyMaSet, e.twentyMaEntry},
        {kCtCouplingButton, e.setupControls}, {kCtSetCurrentButton, e.setupControls},
        {kCtCurrentEdit, e.setupControls},  {kCtCouplingEdit, e.setupControls},
        {kCtResetAllCheck, e.setupControls}, {kCtResetPrimaryCheck, e.resetPrimary},
        {kCtResetSecondaryCheck, e.resetSecondary}, {kCtResetButton, e.reset},
        {kCtLamp, false},                   {kCtCancelButton, e.cancel}};
    for (const auto& [id, enabled] : enables) {
        // at() throws for an unregistered id, so a control added to this table must also be
        // registered while the layout is built.
        m_controls.at(id)->setEnabled(enabled);
    }
}

void CL1CalibrationToolsDlg::Focus(int control) {
    if (QWidget* widget = Control(control)) {
        widget->setFocus();
    }
}

void CL1CalibrationToolsDlg::ShowLamp(bool lit, std::uint32_t colour) {
    // The colour arrives as a COLORREF, with red in the lowest byte, and is converted for Qt. It
    // is handed over even when the lamp is to be unlit.
    m_lamp->SetLitColor(kv::ui::ColorFromColorRef(colour));
    m_lamp->SetLit(lit);
}

void CL1CalibrationToolsDlg::SetCouplingButtonText(std::string_view text) {
    m_couplingButton->setText(CtText(text));
}

void CL1CalibrationToolsDlg::StartCouplingPoll() {
    // The command list and its 1000 ms period have to be in place before the thread starts. This
    // poll runs separately from the 3000 ms dialog timer.
    PrepareCmdListPoll(kCtCouplingPoll, kCtCouplingPeriodMs);
    GetThread()->Start(false);
}

void CL1CalibrationToolsDlg::StopCouplingPoll() { StopJob(); }

void CL1CalibrationToolsDlg::OnHartCmdDone(std::uintptr_t, std::intptr_t) {
    // Guarded like the click handlers, because the model's work on a poll result may throw and
    // this call does not come through a wrapped slot.
    kv::ui::RunGuarded("Coupling value", [this] { m_model.OnCouplingPollDone(); });
}

void CL1CalibrationToolsDlg::EndWindow() {
    if (m_ended) {
        return;
    }
    // Set before the model's end runs, so a second close arriving meanwhile returns at once.
    // Stopping the timer next keeps OnTimer away from a model that is ending, and RunGuarded
    // matters because the destructor calls this too.
    m_ended = true;
    m_timer->stop();
    kv::ui::RunGuarded("Calibration Tools end", [this] { m_model.OnDestroy(); });
}

void CL1CalibrationToolsDlg::done(int result) {
    // Comes before the base call so that the model ends while the window is still there.
    EndWindow();
    QDialog::done(result);
}

void CL1CalibrationToolsDlg::reject() {
    // Esc and the hidden Cancel button: only a confirmed stop and a Yes close the window.
    bool close = false;
    // close starts as false, so a failure inside OnCancel leaves the window open, just as a
    // refusal does.
    kv::ui::RunGuarded("Calibration Tools cancel", [this, &close] { close = m_model.OnCancel(); });
    if (close) {
        done(QDialog::Rejected);
    }
}

void CL1CalibrationToolsDlg::closeEvent(QCloseEvent* event) {
    bool close = false;
    kv::ui::RunGuarded("Calibration Tools close", [this, &close] { close = m_model.OnCloseBox(); });
    if (close) {
        done(QDialog::Rejected);
    }
    // Ignored in both cases: after a Yes, done() has already closed the dialog, and after a No it
    // must stay. The base handler is not called because QDialog's would go through reject() and so
    // run OnCancel as well.
    event->ignore();
}

void CL1CalibrationToolsDlg::keyPressEvent(QKeyEvent* event) {
    // The help key is tested first and, when taken, goes no further.
    if (kv::dialogs::TakeHelpKey(*event, kHelpTopic, m_showHelp)) {
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Enter in an entry moves on to the next control instead of ending the dialog.
        if (qobject_cast<QAbstractButton*>(focusWidget()) == nullptr) {
            focusNextChild();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

void RunCalibrationToolsDialog(QWidget* parent) {
    // The dialog lives on the stack, so its destructor runs on return, and also when OnInitDialog
    // throws. RunModal's result is not used: callers learn nothing about how the window was
    // closed.
    CL1CalibrationToolsDlg dialog(parent);
    dialog.OnInitDialog();
    kv::ui::RunModal(dialog);
}

}  // namespace kv::level38900
