#include "configure/Jvp2xrConfigurePage.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCursor>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "configure/Jvp2xrCurveDialogs.h"
#include "dialogs/CBurstSettingsDlg.h"
#include "helpers/NumericEntry.h"
#include "kv/platform/Notifier.h"
#include "kv/rc/ProgramTexts.h"
#include "positioner/ConfigurePageParts.h"
#include "sheet/MainSheet.h"
#include "startup/Jvp2xrGlobals.h"
#include "trend/TrendGlobals.h"
#include "ui/ExceptionBoundary.h"

namespace kv::jvp2xr {

namespace {

constexpr char kWhere[] = "Configure";

QString ConfigureRcText(const char* symbol) {
    const std::string_view text = kv::rc::ProgramText(symbol);
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

struct ConfigureMenuEntry {
    int id;
    const char* symbol;
    bool toolsOnly;
};
constexpr int kConfigureSeparator = 0;
constexpr ConfigureMenuEntry kConfigureMenu[] = {
    {kCmdCustomLinearization, "sCL5_45", false}, {kConfigureSeparator, nullptr, true},
    {kCmdConfigureUpdateData, "sMenu_1", true},  {kConfigureSeparator, nullptr, false},
    {kCmdConfigureDetachTrend, "sCL5_28", false}, {kCmdConfigureHelp, "sCL5_23", false},
};

}  // namespace

Jvp2xrConfigurePage::Jvp2xrConfigurePage(ConfigurePageLinks links, QWidget* parent)
    : kv::ui::PropertyPage(QStringLiteral("Configure"), parent),
      m_links(std::move(links)),
      m_model(std::make_unique<Jvp2xrConfigureModel>(this, m_links.model)),
      m_tag(kv::appkit::ConfigureEdit("tag", 8)),
      m_descriptor(kv::appkit::ConfigureEdit("descriptor", 16)),
      m_message(kv::appkit::ConfigureEdit("message", 32)),
      m_date(kv::appkit::ConfigureEdit("date")),
      m_assembly(kv::appkit::ConfigureEdit("assemblyNumber")),
      m_polling(kv::appkit::ConfigureEdit("pollingAddress")),
      m_longTag(kv::appkit::ConfigureEdit("longTag", 32)),
      m_longTagLabel(new QLabel(QStringLiteral("Long Tag"))),
      m_burst(new QPushButton(QStringLiteral("Burst Settings"))),
      m_bumpless(kv::appkit::ConfigureCheck("Bumpless Transfer", "bumplessCheck")),
      m_transferTime(kv::appkit::ConfigureEdit("transferTime")),
      m_transferLabel(new QLabel(QStringLiteral("Transfer time (s/100 %)"))),
      m_errorBand(kv::appkit::ConfigureEdit("errorBand")),
      m_time1Enable(kv::appkit::ConfigureCheck("Enable", "time1Check")),
      m_time1(kv::appkit::ConfigureEdit("time1")),
      m_nearClosed(kv::appkit::ConfigureEdit("nearClosed")),
      m_tightEnable(kv::appkit::ConfigureCheck("Tight Shutoff Below (%)", "tightShutoffCheck")),
      m_tight(kv::appkit::ConfigureEdit("tightShutoff")),
      m_lowerEnable(kv::appkit::ConfigureCheck("Position Lower Limit (%)", "lowerLimitCheck")),
      m_lower(kv::appkit::ConfigureEdit("lowerLimit")),
      m_upperEnable(kv::appkit::ConfigureCheck("Position Upper Limit (%)", "upperLimitCheck")),
      m_upper(kv::appkit::ConfigureEdit("upperLimit")),
      m_allowOverride(
          kv::appkit::ConfigureCheck("Allow diag/tune to override limits", "allowOverrideCheck")),
      m_units(new QComboBox()),
      m_language(new QComboBox()),
      m_configureIO(new QPushButton(QStringLiteral("Configure I/O"))),
      m_apply(new QPushButton(QStringLiteral("Apply"))) {
    setObjectName(QStringLiteral("configurePage"));
    m_burst->setObjectName(QStringLiteral("burstSettingsButton"));
    m_configureIO->setObjectName(QStringLiteral("configureIOButton"));
    m_apply->setObjectName(QStringLiteral("applyButton"));
    m_units->setObjectName(QStringLiteral("pressureUnits"));
    m_language->setObjectName(QStringLiteral("language"));
    for (const char* unit : {"psi", "bar", "kPa"}) {
        m_units->addItem(QString::fromUtf8(unit));
    }
    for (const QString& name : ConfigureRcText("sHC301").split(QLatin1Char('\n'))) {
        m_language->addItem(name);
    }
    m_floats = {{{m_errorBand, &ConfigureValues::errorBand},
                 {m_time1, &ConfigureValues::time1},
                 {m_nearClosed, &ConfigureValues::nearClosed},
                 {m_tight, &ConfigureValues::tightShutoff},
                 {m_lower, &ConfigureValues::lowerLimit},
                 {m_upper, &ConfigureValues::upperLimit},
                 {nullptr, nullptr}}};
    // Three columns of frames, each as tall as its fields: without the long tag the
    // identification frame is shorter.
    const std::initializer_list<std::initializer_list<QGroupBox*>> columns = {
        {IdentityBox(),
         kv::appkit::RadioGroupBox("Actuator", "acting", m_acting,
                                   {"Single Acting", "Double Acting"}),
         ErrorBox()},
        {kv::appkit::RadioGroupBox(
             "Characterization", "characterization", m_characterization,
             {"Linear", "Equal % (30)", "Equal % (50)", "Quick Open", "Custom", "Kelprox %"}),
         kv::appkit::RadioGroupBox("Air Action", "airAction", m_airAction,
                                   {"Air-to-Open", "Air-to-Close"}),
         LimitsBox()},
        {kv::appkit::RadioGroupBox("Local Buttons", "buttonLock", m_buttonLock,
                                   {"Allow Local Buttons", "Lock out Local Cal-Config",
                                    "Lock out Local Manual", "Lock out all Buttons"}),
         TransferBox(), UnitsBox()},
    };
    auto* grid = new QHBoxLayout();
    for (const auto& column : columns) {
        auto* frames = new QVBoxLayout();
        for (QGroupBox* box : column) {
            frames->addWidget(box);
        }
        frames->addStretch(1);
        grid->addLayout(frames, 1);
    }
    auto* buttons = new QHBoxLayout();
    buttons->addWidget(m_configureIO);
    buttons->addStretch(1);
    buttons->addWidget(m_apply);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    layout->addStretch(1);
    for (QAbstractButton* acting : m_acting->buttons()) {
        acting->setEnabled(false);
    }
    ConnectChanges();
}

Jvp2xrConfigurePage::~Jvp2xrConfigurePage() = default;

QGroupBox* Jvp2xrConfigurePage::IdentityBox() {
    auto* box = new QGroupBox(QStringLiteral("Identification"));
    box->setObjectName(QStringLiteral("identityFrame"));
    auto* form = new QFormLayout(box);
    m_identityForm = form;
    form->addRow(QStringLiteral("Tag Name"), m_tag);
    form->addRow(QStringLiteral("Descriptor"), m_descriptor);
    form->addRow(QStringLiteral("Message"), m_message);
    form->addRow(QStringLiteral("Date"), m_date);
    form->addRow(QStringLiteral("Final Assy Number"), m_assembly);
    form->addRow(QStringLiteral("Polling Address"), m_polling);
    form->addRow(m_longTagLabel, m_longTag);
    form->addRow(QString(), m_burst);
    return box;
}

QGroupBox* Jvp2xrConfigurePage::TransferBox() {
    auto* box = new QGroupBox(QStringLiteral("Bumpless Transfer"));
    auto* form = new QFormLayout(box);
    form->addRow(m_bumpless);
    form->addRow(m_transferLabel, m_transferTime);
    return box;
}

QGroupBox* Jvp2xrConfigurePage::ErrorBox() {
    QFormLayout* form = nullptr;
    QGroupBox* box =
        kv::appkit::PositionErrorBox(m_errorBand, {{"Time 1 (s)", {m_time1Enable, m_time1}}}, form);
    form->addRow(QStringLiteral("Near Closed Value (%)"), m_nearClosed);
    return box;
}

QGroupBox* Jvp2xrConfigurePage::LimitsBox() {
    QFormLayout* form = nullptr;
    QGroupBox* box = kv::appkit::PositionLimitsBox(
        {{m_tightEnable, m_tight}, {m_lowerEnable, m_lower}, {m_upperEnable, m_upper}}, form);
    form->addRow(m_allowOverride);
    return box;
}

QGroupBox* Jvp2xrConfigurePage::UnitsBox() {
    auto* box = new QGroupBox(QStringLiteral("Units and Language"));
    auto* form = new QFormLayout(box);
    form->addRow(QStringLiteral("Pressure Units"), m_units);
    form->addRow(QStringLiteral("Language"), m_language);
    return box;
}

void Jvp2xrConfigurePage::ConnectChanges() {
    const auto changed = [this] {
        if (!m_showing) {
            kv::ui::RunGuarded(kWhere, [this] { m_model->UpdateApplyButton(); });
        }
    };
    for (QLineEdit* edit : {m_tag, m_descriptor, m_message, m_date, m_assembly, m_polling,
                            m_longTag, m_transferTime, m_errorBand, m_time1, m_nearClosed, m_tight,
                            m_lower, m_upper}) {
        connect(edit, &QLineEdit::textEdited, this, changed);
    }
    for (QButtonGroup* group : {m_characterization, m_airAction, m_buttonLock}) {
        connect(group, &QButtonGroup::idClicked, this, changed);
    }
    connect(m_allowOverride, &QCheckBox::clicked, this, changed);
    for (QComboBox* combo : {m_units, m_language}) {
        connect(combo, &QComboBox::activated, this, changed);
    }
    const std::pair<QCheckBox*, void (Jvp2xrConfigureModel::*)()> checks[] = {
        {m_bumpless, &Jvp2xrConfigureModel::OnBumplessTransferEnable},
        {m_time1Enable, &Jvp2xrConfigureModel::OnEnablePositionTime1},
        {m_tightEnable, &Jvp2xrConfigureModel::OnLimitCheck},
        {m_lowerEnable, &Jvp2xrConfigureModel::OnLimitCheck},
        {m_upperEnable, &Jvp2xrConfigureModel::OnLimitCheck}};
    for (const auto& [box, handler] : checks) {
        connect(box, &QCheckBox::clicked, this,
                kv::ui::Guarded(kWhere, [this, h = handler] { (m_model.get()->*h)(); }));
    }
    // The Custom radio opens the curve whatever was chosen before.
    connect(m_characterization->button(kCharacterizationCustom), &QAbstractButton::clicked, this,
            kv::ui::Guarded(kWhere, [this] { OnCustom(); }));
    const std::pair<QPushButton*, void (Jvp2xrConfigurePage::*)()> buttons[] = {
        {m_apply, &Jvp2xrConfigurePage::OnApplyButton},
        {m_configureIO, &Jvp2xrConfigurePage::OnConfigureIO},
        {m_burst, &Jvp2xrConfigurePage::OnBurstSettings}};
    for (const auto& [button, handler] : buttons) {
        connect(button, &QPushButton::clicked, this,
                kv::ui::Guarded(button->text().toStdString(), [this, h = handler] { (this->*h)(); }));
    }
}

void Jvp2xrConfigurePage::OnInitDialog() {
    kv::ui::RunGuarded(kWhere, [this] { m_model->OnInitDialog(); });
}

void Jvp2xrConfigurePage::OnSetActive() {
    kv::ui::RunGuarded(kWhere, [this] { m_model->OnSetActive(); });
}

bool Jvp2xrConfigurePage::OnKillActive() {
    bool leave = true;
    kv::ui::RunGuarded(kWhere, [&] { leave = m_model->OnKillActive(); });
    return leave;
}

void Jvp2xrConfigurePage::OnApplyButton() {
    if (!m_model->ValidateEdits()) {
        return;
    }
    if (!m_model->IsModified()) {
        m_model->UpdateApplyButton();
        return;
    }
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    const bool done = kv::ui::RunGuarded(kWhere, [this] {
        m_model->StoreEdits();
        (void)m_model->WriteDeviceValues();
    });
    QApplication::restoreOverrideCursor();
    (void)done;
}

void Jvp2xrConfigurePage::Remind() {
    (void)kv::platform::GetNotifier().MessageBox(kApplyReminderText, kProgramTitle,
                                                 MB_OK | MB_ICONINFORMATION);
}

void Jvp2xrConfigurePage::OnCustom() {
    if (!m_model->ReadValues()) {
        return;
    }
    (void)RunCustomCharacterization(m_model->Values().custom, true, this, m_links.showHelp);
    m_model->UpdateApplyButton();
}

void Jvp2xrConfigurePage::OnConfigureIO() {
    if (!m_model->ReadValues()) {
        return;
    }
    kv::appkit::IOConfigValues& io = m_model->Values().io;
    io.editing = m_model->Editable();
    if (RunIOConfigure(io, Jvp2xrConfigureModel::IOBits(), m_links.showHelp, this) &&
        m_model->AfterDialog()) {
        Remind();
    }
}

void Jvp2xrConfigurePage::OnBurstSettings() {
    if (!Jvp2xrConfigureModel::BurstSettingsAvailable() || !m_model->ReadValues()) {
        return;
    }
    ConfigureValues& v = m_model->Values();
    CBurstSettingsDlg dialog(this, m_links.showHelp);
    dialog.m_editable = m_model->Editable() ? 1 : 0;
    dialog.m_burstCommand = v.burstIndex;
    dialog.m_burstMode = v.burstMode;
    for (std::size_t i = 0; i < v.burstSlots.size(); ++i) {
        dialog.m_burstSlot[i] = v.burstSlots[i];
    }
    if (dialog.DoModal() != IDOK) {
        return;
    }
    v.burstIndex = dialog.m_burstCommand;
    v.burstMode = dialog.m_burstMode;
    for (std::size_t i = 0; i < v.burstSlots.size(); ++i) {
        v.burstSlots[i] = static_cast<std::uint8_t>(dialog.m_burstSlot[i]);
    }
    if (m_model->AfterDialog()) {
        Remind();
    }
}

void Jvp2xrConfigurePage::OnCustomLinearization() {
    if (!m_model->ReadValues()) {
        return;
    }
    kv::appkit::CustomCurve& curve = m_model->Values().custom;
    if (!RunLeverCalculator(curve, m_links.showHelp, this)) {
        return;
    }
    (void)RunCustomCharacterization(curve, true, this, m_links.showHelp);
    m_model->ChooseCustomCharacterization();
}

void Jvp2xrConfigurePage::OnCommand(int id) {
    if (id == kCmdCustomLinearization) {
        kv::ui::RunGuarded(kWhere, [this] { OnCustomLinearization(); });
        return;
    }
    if (id == kCmdConfigureManualMode && m_links.manualMode) {
        m_links.manualMode();
        return;
    }
    auto* sheet = qobject_cast<kv::appkit::MainSheet*>(GetSheet());
    if (sheet == nullptr) {
        return;
    }
    kv::ui::RunGuarded(kWhere, [&] {
        if (id == kCmdConfigureUpdateData) {
            sheet->UpdateConfiguredData();
        } else if (id == kCmdConfigureDetachTrend) {
            sheet->DetachTrend();
        } else if (id == kCmdConfigureHelp) {
            sheet->ShowSheetHelp();
        }
    });
}

void Jvp2xrConfigurePage::BuildConfigureMenu(QMenu& menu, bool toolsMenu) {
    const bool detached = kv::appkit::DetachedTrend() != nullptr;
    for (const ConfigureMenuEntry& entry : kConfigureMenu) {
        if (entry.toolsOnly && !toolsMenu) {
            continue;
        }
        if (entry.id == kConfigureSeparator) {
            menu.addSeparator();
            continue;
        }
        QAction* action = menu.addAction(ConfigureRcText(entry.symbol));
        action->setObjectName(QStringLiteral("configure%1").arg(entry.id));
        action->setEnabled(m_model->IsCommandEnabled(entry.id, toolsMenu, detached));
        const int id = entry.id;
        connect(action, &QAction::triggered, this, [this, id] { OnCommand(id); });
    }
}

void Jvp2xrConfigurePage::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    BuildConfigureMenu(menu, false);
    menu.exec(event->globalPos());
}

std::optional<ConfigureValues> Jvp2xrConfigurePage::ReadValues(const ConfigureValues& values) {
    return Parse(values, true);
}

std::optional<ConfigureValues> Jvp2xrConfigurePage::PeekValues(const ConfigureValues& values) {
    return Parse(values, false);
}

std::optional<ConfigureValues> Jvp2xrConfigurePage::Parse(const ConfigureValues& values,
                                                          bool report) {
    ConfigureValues v = values;
    std::vector<kv::appkit::NumberEdit> edits;
    for (const FloatField& field : m_floats) {
        if (field.edit != nullptr) {
            edits.push_back({field.edit, &(v.*field.member)});
        }
    }
    edits.push_back({m_polling, nullptr, &v.pollingAddress});
    edits.push_back({m_transferTime, nullptr, &v.transferTime});
    edits.push_back({m_assembly, nullptr, nullptr, &v.assembly});
    const char* message = nullptr;
    if (QLineEdit* refused = kv::appkit::ReadNumberEdits(edits, message)) {
        if (report) {
            kv::appkit::RefuseEntry(*refused, message, kProgramTitle);
        }
        return std::nullopt;
    }
    v.tag = m_tag->text().toStdString();
    v.descriptor = m_descriptor->text().toStdString();
    v.message = m_message->text().toStdString();
    v.date = m_date->text().toStdString();
    v.longTag = m_longTag->text().toStdString();
    v.characterization = m_characterization->checkedId();
    v.airAction = m_airAction->checkedId();
    v.buttonLock = m_buttonLock->checkedId();
    v.bumpless = m_bumpless->isChecked();
    v.time1Enable = m_time1Enable->isChecked();
    v.tightShutoffEnable = m_tightEnable->isChecked();
    v.lowerLimitEnable = m_lowerEnable->isChecked();
    v.upperLimitEnable = m_upperEnable->isChecked();
    v.allowOverride = m_allowOverride->isChecked();
    v.pressureUnit = m_units->currentText().toStdString();
    v.language = m_language->currentIndex();
    return v;
}

void Jvp2xrConfigurePage::ShowValues(const ConfigureValues& v) {
    m_showing = true;
    for (const FloatField& field : m_floats) {
        if (field.edit != nullptr) {
            field.edit->setText(kv::appkit::ConfigureFloatText(v.*field.member));
        }
    }
    m_tag->setText(QString::fromStdString(v.tag));
    m_descriptor->setText(QString::fromStdString(v.descriptor));
    m_message->setText(QString::fromStdString(v.message));
    m_date->setText(QString::fromStdString(v.date));
    m_longTag->setText(QString::fromStdString(v.longTag));
    m_assembly->setText(QString::number(v.assembly));
    m_polling->setText(QString::number(v.pollingAddress));
    m_transferTime->setText(QString::number(v.transferTime));
    const std::pair<QButtonGroup*, int> radios[] = {{m_characterization, v.characterization},
                                                    {m_airAction, v.airAction},
                                                    {m_buttonLock, v.buttonLock},
                                                    {m_acting, v.acting}};
    for (const auto& [group, id] : radios) {
        kv::appkit::CheckRadio(*group, id);
    }
    const std::pair<QCheckBox*, bool> checks[] = {
        {m_bumpless, v.bumpless},       {m_time1Enable, v.time1Enable},
        {m_tightEnable, v.tightShutoffEnable}, {m_lowerEnable, v.lowerLimitEnable},
        {m_upperEnable, v.upperLimitEnable},   {m_allowOverride, v.allowOverride}};
    for (const auto& [box, on] : checks) {
        box->setChecked(on);
    }
    const std::pair<QWidget*, bool> shown[] = {
        {m_transferTime, v.bumpless}, {m_transferLabel, v.bumpless}, {m_time1, v.time1Enable},
        {m_tight, v.tightShutoffEnable}, {m_lower, v.lowerLimitEnable},
        {m_upper, v.upperLimitEnable}};
    for (const auto& [widget, visible] : shown) {
        widget->setVisible(visible);
    }
    m_units->setCurrentIndex(m_units->findText(QString::fromStdString(v.pressureUnit)));
    m_language->setCurrentIndex(v.language);
    m_showing = false;
}

void Jvp2xrConfigurePage::EnableControls(const ConfigureEnabling& e) {
    for (QWidget* widget :
         std::initializer_list<QWidget*>{m_tag, m_descriptor, m_message, m_date, m_assembly,
                                         m_longTag, m_errorBand, m_time1Enable, m_time1,
                                         m_nearClosed, m_tightEnable, m_tight, m_lowerEnable,
                                         m_lower, m_upperEnable, m_upper, m_allowOverride,
                                         m_units, m_language}) {
        widget->setEnabled(e.edits);
    }
    for (QButtonGroup* group : {m_characterization, m_airAction, m_buttonLock}) {
        for (QAbstractButton* button : group->buttons()) {
            button->setEnabled(e.edits);
        }
    }
    m_bumpless->setEnabled(e.bumpless);
    m_transferTime->setEnabled(e.bumpless);
    m_polling->setEnabled(e.pollingAddress);
    m_apply->setEnabled(e.apply);
}

void Jvp2xrConfigurePage::EnableApply(bool enable) {
    m_apply->setEnabled(enable);
}

void Jvp2xrConfigurePage::ApplyLayout(const ConfigureLayout& layout) {
    m_identityForm->setRowVisible(m_longTag, layout.longTag);
    m_identityForm->setRowVisible(m_burst, layout.burstSettings);
}

}  // namespace kv::jvp2xr
