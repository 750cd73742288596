/*
 * Builds the Qt widgets of the calibration page and serves as the model's view. Button clicks go
 * straight to the command object, while menu choices pass through OnCommand, which also reaches
 * the manual mode link and the main sheet. Typed text flows to the model through ReadEntries and
 * PeekEntries, and the model answers through the Show and Enable methods. The command object opens
 * its dialogs through the callbacks that Dialogs() fills. The model has to exist before the
 * commands, and the bound tuning has to be read before the model's OnInitDialog loads it.
 */
#include "calibrate/Jvp2xrCalibratePage.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include "calibrate/Jvp2xrLiveTuningDevice.h"
#include "dialogs/CAdvTuningDlg.h"
#include "dialogs/CHotSwapDlg.h"
#include "dialogs/CInputValueDlg.h"
#include "dialogs/CLiveTuningSettingsDlg.h"
#include "dialogs/CLiveTuningWizardDlg.h"
#include "helpers/NumericEntry.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "positioner/MonitorPageParts.h"
#include "settings/ProductSettings.h"
#include "sheet/Jvp2xrSheet.h"
#include "sheet/MainSheet.h"
#include "startup/Jvp2xrGlobals.h"
#include "trend/TrendGlobals.h"
#include "ui/ExceptionBoundary.h"

namespace kv::jvp2xr {

namespace {

constexpr unsigned kFirmwareWithStrokeTime = 30104;
constexpr int kAdvancedTuningHelp = 3;
constexpr int kLiveTuningWizardHelp = 68;
constexpr char kStrokeTimeNote[] =
    "Full Open, Full Closed, and various signatures, and autotune will ignore Stroke Time.";
// Has no entry in kCalibrateMenu, yet OnCommand accepts it and passes it to the manualMode link.
constexpr int kManualModeCommand = 32811;

// Created without a parent; the box whose layout takes the field in becomes its owner.
QLineEdit* CalibrateEdit(const char* name, bool readOnly) {
    auto* edit = new QLineEdit();
    edit->setReadOnly(readOnly);
    edit->setObjectName(QString::fromUtf8(name));
    return edit;
}

QString CalibrateText(const std::string& text) {
    return QString::fromStdString(text);
}

QString CalibrateRcText(const char* symbol) {
    const std::string_view text = kv::rc::ProgramText(symbol);
    // The size is passed along because a string_view need not end in a zero byte.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The JVP II XR keeps one PID set: the Advanced Tuning dialog has no slots to browse.
class SingleSetVariables final : public kv::appkit::TuningVariables {
public:
    // Reads give zero and writes are dropped. It only satisfies the parameter RunAdvancedTuning
    // requires, and goes together with withSlots being false.
    double Get(const char* /*name*/) override { return 0.0; }
    void Set(const char* /*name*/, double /*value*/) override {}
};

// One menu line. Either symbol or text supplies the caption, and symbol wins when it is not null.
// Entries with toolsOnly set are left out of the right-click pop-up.
struct CalibrateMenuEntry {
    int id;
    const char* symbol;  // rc text, or null for `text`
    const char* text;
    bool toolsOnly;
};
// Must stay different from every command id, because BuildCalibrateMenu tells separators by it.
constexpr int kSeparator = 0;
// Array order is menu order. The separator before the update entry is marked toolsOnly as well;
// otherwise the pop-up would show two separators in a row after Hot Swap.
constexpr CalibrateMenuEntry kCalibrateMenu[] = {
    {kCmdRunFindStops, "sCL5_12", nullptr, false},
    {kCmdManualFindStops, nullptr, "Manual Find Stops", false},
    {kCmdOpenStopAdjustment, "sCL5_13", nullptr, false},
    {kSeparator, nullptr, nullptr, false},
    {kCmdRunAutoTune, "sCL5_14", nullptr, false},
    {kSeparator, nullptr, nullptr, false},
    {kCmdFullOpen, "sCL5_15", nullptr, false},
    {kCmdFullClosed, "sCL5_16", nullptr, false},
    {kCmdSetMidScale, "sCL5_17", nullptr, false},
    {kSeparator, nullptr, nullptr, false},
    {kCmdResetToFactory, "sCL5_22", nullptr, false},
    {kCmdHotSwap, nullptr, "Hot Swap", false},
    {kSeparator, nullptr, nullptr, true},
    {kCmdUpdateConfiguredData, "sMenu_1", nullptr, true},
    {kSeparator, nullptr, nullptr, false},
    {kCmdLiveTuningSetup, nullptr, "Live Tuning Setup", false},
    {kCmdDetachTrend, "sCL5_28", nullptr, false},
    {kCmdHelp, "sCL5_23", nullptr, false},
};

}  // namespace

// The model receives this page as its view while the page is still being constructed. That works
// because the model's constructor only keeps the reference; it must not call a view method.
Jvp2xrCalibratePage::Jvp2xrCalibratePage(CalibratePageLinks links, QWidget* parent)
    : kv::appkit::CalibratePageFrame(kv::appkit::ContextMenuPlace::AtClick, parent),
      m_links(std::move(links)),
      m_model(std::make_unique<Jvp2xrCalibrateModel>(*this)),
      m_tag(CalibrateEdit("tag", true)),
      m_longTag(CalibrateEdit("longTag", true)),
      m_longTagLabel(new QLabel(QStringLiteral("Long Tag"))),
      m_descriptor(CalibrateEdit("descriptor", true)),
      m_message(CalibrateEdit("message", true)),
      m_date(CalibrateEdit("date", true)),
      m_assembly(CalibrateEdit("assemblyNumber", true)),
      m_p(CalibrateEdit("p", false)),
      m_i(CalibrateEdit("i", false)),
      m_d(CalibrateEdit("d", false)),
      m_padj(CalibrateEdit("padj", false)),
      m_openStop(CalibrateEdit("openStopAdjustment", false)),
      m_signal(CalibrateEdit("inputSignal", true)),
      m_pressure(CalibrateEdit("pressure", true)),
      m_pressureLabel(new QLabel(QStringLiteral("Current Pressure"))),
      m_unitLabel(new QLabel()),
      m_setOpenStop(kv::appkit::NamedButton("Set Open Stop Adj.", "setOpenStopButton")),
      m_calibSignal(kv::appkit::NamedButton("Calib. Signal", "calibSignalButton")),
      m_calibPressure(kv::appkit::NamedButton("Calib. Pressure", "calibPressureButton")),
      m_apply(kv::appkit::NamedButton("Apply", "applyButton")),
      m_advanced(kv::appkit::NamedButton("Advanced Parameters", "advancedButton")),
      m_liveTuning(kv::appkit::NamedButton("Live Tuning", "liveTuningButton")) {
    setObjectName(QStringLiteral("calibratePage"));
    m_unitLabel->setObjectName(QStringLiteral("pressureUnitLabel"));
    // Room for the longest pressure unit name, so the unit is never cut.
    m_unitLabel->setMinimumWidth(m_unitLabel->fontMetrics().horizontalAdvance(QStringLiteral("inH2O 68F")));
    // Created in the body because it needs the finished model and the callbacks, which capture
    // this page.
    m_commands = std::make_unique<Jvp2xrCalibrateCommands>(*m_model, Dialogs());
    // The read comes first because OnInitDialog fills the page from the bound variables. Its
    // result is ignored, so the page also opens when the device does not answer, showing what is
    // bound.
    const auto init = [this] {
        // Without a Configure page to read the tuning, the page reads it first.
        if (m_links.readTuningAtStart) {
            (void)m_model->ReadDeviceTuning();
        }
        m_model->OnInitDialog();
    };
    // False selects the pop-up form of the menu, without the toolsOnly entries.
    SetHooks({m_model.get(), init, [this](QMenu& menu) { BuildCalibrateMenu(menu, false); }});
    const std::pair<QPushButton*, void (Jvp2xrCalibrateCommands::*)()> buttons[] = {
        {m_setOpenStop, &Jvp2xrCalibrateCommands::OnOpenStopAdjustment},
        {m_calibSignal, &Jvp2xrCalibrateCommands::OnCalibSignal},
        {m_calibPressure, &Jvp2xrCalibrateCommands::OnCalibPressure},
        {m_apply, &Jvp2xrCalibrateCommands::OnApply},
        {m_advanced, &Jvp2xrCalibrateCommands::OnAdvancedParameters},
        {m_liveTuning, &Jvp2xrCalibrateCommands::OnLiveTuning}};
    for (const auto& [button, handler] : buttons) {
        // Commands throw server failures as KvComError, and Qt does not support exceptions leaving
        // a slot, so each handler runs through Guarded. The handler is captured by value because
        // the table is gone once the constructor returns.
        connect(button, &QPushButton::clicked, this,
                kv::ui::Guarded(button->text().toStdString(),
                                [this, handler = handler] { (m_commands.get()->*handler)(); }));
    }
    // The open stop field is not connected, since IsTuningChanged does not compare it; it has its
    // own button.
    for (QLineEdit* gain : {m_p, m_i, m_d, m_assembly}) {
        connect(gain, &QLineEdit::textEdited, this, kv::ui::Guarded("Calibrate", [this] {
                    m_model->UpdateApplyButton();
                }));
    }
    // Padj is connected separately because its handler needs the text, to pass over a minus sign
    // typed before its digits.
    connect(m_padj, &QLineEdit::textEdited, this, [this](const QString& text) {
        kv::ui::RunGuarded("Calibrate", [&] { m_model->OnPadjChanged(text.toStdString()); });
    });
    auto* top = new QHBoxLayout();
    top->addWidget(IdentityBox(), 1);
    top->addWidget(TuningBox(), 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(CalibrationBox());
    layout->addStretch(1);
}

Jvp2xrCalibratePage::~Jvp2xrCalibratePage() = default;

QWidget* Jvp2xrCalibratePage::IdentityBox() {
    auto* box = new QGroupBox(QStringLiteral("Device"));
    box->setObjectName(QStringLiteral("identityFrame"));
    auto* form = new QFormLayout(box);
    // Kept so that ShowLongTag can later hide the whole row, label included.
    m_identityForm = form;
    form->addRow(QStringLiteral("Tag"), m_tag);
    form->addRow(m_longTagLabel, m_longTag);
    kv::appkit::AddDeviceTextRows(*form, m_descriptor, m_message, m_date, m_assembly);
    return box;
}

QWidget* Jvp2xrCalibratePage::TuningBox() {
    auto* box = new QGroupBox(QStringLiteral("PID Tuning"));
    auto* form = new QFormLayout();
    form->addRow(QStringLiteral("P (%)"), m_p);
    form->addRow(QStringLiteral("I (1/10 s)"), m_i);
    form->addRow(QStringLiteral("D (ms)"), m_d);
    form->addRow(QStringLiteral("Padj (%)"), m_padj);
    auto* buttons = new QHBoxLayout();
    buttons->addWidget(m_advanced);
    buttons->addWidget(m_liveTuning);
    // The stretch pushes Apply to the right edge, away from the two buttons that open dialogs.
    buttons->addStretch(1);
    buttons->addWidget(m_apply);
    auto* layout = new QVBoxLayout(box);
    layout->addLayout(form);
    layout->addLayout(buttons);
    return box;
}

QWidget* Jvp2xrCalibratePage::CalibrationBox() {
    auto* box = new QGroupBox(QStringLiteral("Calibration"));
    auto* grid = new QFormLayout(box);
    auto* openStop = new QHBoxLayout();
    openStop->addWidget(m_openStop, 1);
    openStop->addWidget(m_setOpenStop);
    grid->addRow(QStringLiteral("Open Stop Adjustment (%)"), openStop);
    auto* signal = new QHBoxLayout();
    signal->addWidget(m_signal, 1);
    signal->addWidget(new QLabel(QStringLiteral("mA")));
    signal->addWidget(m_calibSignal);
    grid->addRow(QStringLiteral("Current Input Signal"), signal);
    // The label, the value and the unit are members because ShowPressureControls greys them
    // together when no sensors are fitted.
    auto* pressure = new QHBoxLayout();
    pressure->addWidget(m_pressure, 1);
    pressure->addWidget(m_unitLabel);
    pressure->addWidget(m_calibPressure);
    grid->addRow(m_pressureLabel, pressure);
    return box;
}

// Each callback builds its dialog when it is called, so links, firmware number and settings are
// read at that moment, not when the page was created. The callbacks hold a pointer to this page
// and must not outlive it.
CalibrateDialogs Jvp2xrCalibratePage::Dialogs() {
    CalibrateDialogs d;
    d.inputValue = [this](const std::string& prompt, double preset,
                          bool integer) -> std::optional<double> {
        CInputValueDlg dialog(this);
        dialog.m_Prompt = prompt;
        // Both presets are filled, and the type decides which one is read back. For an integer the
        // preset loses its fraction, so 12.7 is offered as 12. A real number passes through a
        // float, so 0.1 returns as about 0.100000001.
        dialog.m_ValueType = integer ? CInputValueDlg::kIntegerType : CInputValueDlg::kFloatType;
        dialog.m_IntValue = static_cast<std::int32_t>(preset);
        dialog.m_FloatValue = static_cast<float>(preset);
        if (dialog.DoModal() != IDOK) {
            return std::nullopt;
        }
        return integer ? static_cast<double>(dialog.m_IntValue)
                       : static_cast<double>(dialog.m_FloatValue);
    };
    // One prompt dialog shows the three texts of Manual Find Stops.
    d.prompt = [this](const std::string& text) { return kv::appkit::AskManualFindStops(this, text); };
    d.signalEntry = [this]() -> std::optional<SignalCalibrationEntry> {
        const std::optional<kv::appkit::SensorPoint> point =
            kv::appkit::AskSensorPoint(this, "Signal Value", "mA");
        // An empty result means that no point was chosen, which the caller can tell apart from an
        // entered value of 0.
        return point ? std::optional(SignalCalibrationEntry{point->value, point->high})
                     : std::nullopt;
    };
    d.hotSwap = [this]() -> std::optional<kv::appkit::HotSwapValues> {
        kv::appkit::CHotSwapDlg dialog(this);
        if (dialog.DoModal() != IDOK) {
            return std::nullopt;
        }
        return dialog.Model().Values();
    };
    d.advancedTuning = [this](const kv::appkit::TuningValues& values, bool editable) {
        // Older firmware gets the dialog without the stroke time, and then without the note about
        // it.
        const bool withStrokeTime = Jvp2xr().firmwareNumber >= kFirmwareWithStrokeTime;
        kv::appkit::AdvTuningOptions options;
        options.withSlots = false;
        options.strokeTimeShown = withStrokeTime;
        options.strokeTimeNote = withStrokeTime ? kStrokeTimeNote : nullptr;
        options.helpTopic = kAdvancedTuningHelp;
        options.showHelp = m_links.showHelp;
        // Lives on the stack here, so it stays valid for the whole RunAdvancedTuning call that
        // uses it.
        SingleSetVariables variables;
        return kv::appkit::RunAdvancedTuning(variables, values, editable, this,
                                             std::move(options));
    };
    d.liveTuningSettings = [this] {
        kv::appkit::CLiveTuningSettingsDlg dialog(kv::devframework::GetSettingsPath(), "JVP2XR",
                                                  this);
        (void)dialog.DoModal();
    };
    d.liveTuningWizard = [this](bool bumplessWasOn) {
        // Declared before the dialog, so it is destroyed after it; the dialog works on this object
        // by reference. The two links let it switch the device between setup and normal mode.
        Jvp2xrLiveTuningDevice device(m_links.setSetupMode, m_links.setNormalMode);
        kv::appkit::LiveTuningWizardOptions options;
        options.helpTopic = kLiveTuningWizardHelp;
        options.showHelp = m_links.showHelp;
        // The largest allowed change is taken from the application settings as the wizard opens,
        // together with the caller's bumpless state.
        const kv::appkit::LiveTuningRules rules{kv::appkit::ApplicationLiveTuning().maxChange,
                                                bumplessWasOn};
        kv::appkit::CLiveTuningWizardDlg dialog(device, std::move(options), this, rules);
        (void)dialog.DoModal();
    };
    d.waitCursor = WaitCursor();
    return d;
}

// Tries the command table first, then the manual mode link, and last the main sheet. An id that
// none of them knows has no effect.
void Jvp2xrCalibratePage::OnCommand(int id) {
    using C = Jvp2xrCalibrateCommands;
    const std::pair<int, void (C::*)()> handlers[] = {
        {kCmdRunFindStops, &C::OnRunFindStops},     {kCmdManualFindStops, &C::OnManualFindStops},
        {kCmdOpenStopAdjustment, &C::OnOpenStopAdjustment}, {kCmdRunAutoTune, &C::OnRunAutoTune},
        {kCmdFullOpen, &C::OnFullOpen},             {kCmdFullClosed, &C::OnFullClosed},
        {kCmdSetMidScale, &C::OnSetMidScale},       {kCmdResetToFactory, &C::OnResetToFactory},
        {kCmdHotSwap, &C::OnHotSwap},               {kCmdLiveTuningSetup, &C::OnLiveTuningSetup}};
    for (const auto& [command, handler] : handlers) {
        if (command == id) {
            // The member pointer is copied into the lambda under a new name, as the loop variable
            // is a structured binding.
            kv::ui::RunGuarded("Calibrate", [this, h = handler] { (m_commands.get()->*h)(); });
            return;
        }
    }
    // If the link is not set, the id falls through to the sheet part, where nothing matches it.
    if (id == kManualModeCommand && m_links.manualMode) {
        m_links.manualMode();
        return;
    }
    // The cast gives null when the page does not sit in a MainSheet; the remaining commands are
    // then ignored.
    auto* sheet = qobject_cast<kv::appkit::MainSheet*>(GetSheet());
    if (sheet == nullptr) {
        return;
    }
    kv::ui::RunGuarded("Calibrate", [&] {
        if (id == kCmdUpdateConfiguredData) {
            sheet->UpdateConfiguredData();
        } else if (id == kCmdDetachTrend) {
            sheet->DetachTrend();
        } else if (id == kCmdHelp) {
            sheet->ShowSheetHelp();
        }
    });
}

// Enabled states are worked out once, while the menu is built. A menu kept and shown again later
// would still carry the old states, so it has to be rebuilt after a change of mode or level.
void Jvp2xrCalibratePage::BuildCalibrateMenu(QMenu& menu, bool toolsMenu) {
    // Only one trend can be detached at a time: the entry is greyed while a detached one exists.
    const bool detachable = kv::appkit::DetachedTrend() == nullptr;
    for (const CalibrateMenuEntry& entry : kCalibrateMenu) {
        if (entry.toolsOnly && !toolsMenu) {
            continue;
        }
        if (entry.id == kSeparator) {
            menu.addSeparator();
            continue;
        }
        const QString text = entry.symbol != nullptr ? CalibrateRcText(entry.symbol)
                                                     : QString::fromUtf8(entry.text);
        QAction* action = menu.addAction(text);
        // The name carries the command id, for example "calibrate32803" for full open, so an
        // action can be found without its caption.
        action->setObjectName(QStringLiteral("calibrate%1").arg(entry.id));
        action->setEnabled(m_model->IsCommandEnabled(entry.id, toolsMenu, detachable));
        const int id = entry.id;
        connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    }
}

std::optional<CalibrateEntries> Jvp2xrCalibratePage::ReadEntries() {
    return ParseEntries(true);
}

// Reports nothing, because it runs on every edit while a number may still be half typed.
std::optional<CalibrateEntries> Jvp2xrCalibratePage::PeekEntries() {
    return ParseEntries(false);
}

// Checks P, I, D and Padj in that order and stops at the first that is not an integer, so one call
// gives at most one message. No partly filled set is returned.
std::optional<CalibrateEntries> Jvp2xrCalibratePage::ParseEntries(bool report) {
    CalibrateEntries entries;
    const std::pair<QLineEdit*, int*> gains[] = {
        {m_p, &entries.p}, {m_i, &entries.i}, {m_d, &entries.d}, {m_padj, &entries.padj}};
    for (const auto& [edit, value] : gains) {
        const std::optional<std::int32_t> number =
            kv::devframework::ParseIntegerEntry(edit->text().toStdString());
        if (!number) {
            if (report) {
                (void)kv::platform::GetNotifier().MessageBox(
                    kv::devframework::kIntegerEntryMessage, kProgramTitle, MB_OK);
                // Puts the user on the offending field with its text selected, so that typing
                // replaces it.
                edit->setFocus();
                edit->selectAll();
            }
            return std::nullopt;
        }
        *value = *number;
    }
    // Passed on as typed, without a number check, so text that is no number here does not make the
    // entries fail.
    entries.openStop = m_openStop->text().toStdString();
    return entries;
}

// setText does not emit textEdited, so filling the fields from the model does not trigger another
// Apply evaluation.
void Jvp2xrCalibratePage::ShowEntries(const CalibrateEntries& entries) {
    m_p->setText(QString::number(entries.p));
    m_i->setText(QString::number(entries.i));
    m_d->setText(QString::number(entries.d));
    m_padj->setText(QString::number(entries.padj));
    m_openStop->setText(CalibrateText(entries.openStop));
}

void Jvp2xrCalibratePage::ShowInfo(const CalibrateInfo& info) {
    m_date->setText(CalibrateText(info.date));
    m_tag->setText(CalibrateText(info.tag));
    m_longTag->setText(CalibrateText(info.longTag));
    m_descriptor->setText(CalibrateText(info.descriptor));
    m_message->setText(CalibrateText(info.message));
    m_assembly->setText(CalibrateText(info.assembly));
}

void Jvp2xrCalibratePage::EnableControls(const CalibrateEnabling& enabling) {
    // The list type is spelled out because it mixes line edits and buttons, from which no common
    // type can be deduced. The Advanced Parameters button is not in it: its dialog receives an
    // editable flag instead.
    for (QWidget* widget : std::initializer_list<QWidget*>{m_openStop, m_setOpenStop, m_calibSignal,
                                                          m_p, m_i, m_d, m_padj}) {
        widget->setEnabled(enabling.edits);
    }
    // ShowPressureControls sets this button too, and the later call wins. OnInitDialog therefore
    // calls this method last.
    m_calibPressure->setEnabled(enabling.calibPressure);
    m_apply->setEnabled(enabling.apply);
}

void Jvp2xrCalibratePage::EnableApply(bool enable) {
    m_apply->setEnabled(enable);
}

void Jvp2xrCalibratePage::ShowLiveTuning(bool visible, bool enabled) {
    m_liveTuning->setVisible(visible);
    // Kept apart from visibility, so that a write-protected device shows the button greyed.
    m_liveTuning->setEnabled(enabled);
}

void Jvp2xrCalibratePage::ShowReadings(const std::string& signal, const std::string& pressure) {
    m_signal->setText(CalibrateText(signal));
    // An empty text means no pressure reading was supplied, as at the start; the field then keeps
    // what it shows.
    if (!pressure.empty()) {
        m_pressure->setText(CalibrateText(pressure));
    }
}

void Jvp2xrCalibratePage::SetUnitLabel(const std::string& unit) {
    m_unitLabel->setText(CalibrateText(unit));
}

// Looks only at whether sensors are fitted. An EnableControls call has to follow for the
// calibration button to respect the editable state as well.
void Jvp2xrCalibratePage::ShowPressureControls(bool fitted) {
    for (QWidget* widget : std::initializer_list<QWidget*>{m_pressure, m_pressureLabel,
                                                          m_unitLabel, m_calibPressure}) {
        widget->setEnabled(fitted);
    }
}

void Jvp2xrCalibratePage::ShowLongTag(bool shown) {
    // Naming the field is enough: the form layout hides its label with it and closes the gap.
    m_identityForm->setRowVisible(m_longTag, shown);
}

void Jvp2xrCalibratePage::SetTimer(int id, std::chrono::milliseconds period) {
    // The base class must be named; an unqualified call would find this method again and recurse
    // without end. KillTimer needs it for the same reason.
    kv::ui::PropertyPage::SetTimer(id, period);
}

void Jvp2xrCalibratePage::KillTimer(int id) {
    kv::ui::PropertyPage::KillTimer(id);
}

}  // namespace kv::jvp2xr
